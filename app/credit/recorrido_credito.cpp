// Capturas de las cuentas de crédito y de los recordatorios para el recorrido.

#include "app/credit/pantalla_credito.h"
#include "app/credit/pantalla_recordatorios_credito.h"
#include "app/shell/recorrido.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTimer>

namespace {

// Builds one sample account object with the keys id, cliente, whatsapp, saldo, vence and
// dias_vencido, plus a reminder message that greets the client by name.
QJsonObject cuenta(int id, const char* cliente, const char* whatsapp, double saldo, const char* vence,
                   int dias)
{
    const QString nombre = QString::fromUtf8(cliente);
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("cliente"), nombre},
        {QStringLiteral("whatsapp"), QString::fromUtf8(whatsapp)},
        {QStringLiteral("saldo"), saldo},
        {QStringLiteral("vence"), QString::fromUtf8(vence)},
        {QStringLiteral("dias_vencido"), dias},
        {QStringLiteral("mensaje"), QStringLiteral("Hola, ") + nombre +
                                        QStringLiteral(". Te recordamos que tienes un saldo pendiente.\n"
                                                       "Puedes pasar a abonar cuando gustes. ¡Gracias!")}};
}

// The four samples cover every due state: -5 days (not due yet), 0 (due today, with an empty
// WhatsApp), then 17 and 1 days overdue; the numbers are written with dashes, with +1 and
// parentheses, and with spaces.
QJsonArray cuentasMuestra()
{
    return {cuenta(1, "Doña Carmen Rodríguez", "809-555-0142", 2350, "20/12/2026", -5),
            cuenta(2, "José Miguel Peña", "", 1250.5, "15/12/2026", 0),
            cuenta(3, "Ferretería El Tornillo", "+1 (829) 555-0199", 8400, "28/11/2026", 17),
            cuenta(4, "Ana Luisa Martínez", "849 555 0123", 640.75, "14/12/2026", 1)};
}

} // namespace

// The sample list is registered as the reply to tarin.credito / creditos_pendientes before the
// screen is created.
TARIN_RECORRIDO("credito", [](ContextoRecorrido& c) -> Pantalla* {
    c.responder(QStringLiteral("tarin.credito"), QStringLiteral("creditos_pendientes"), cuentasMuestra());
    return new PantallaCredito(c.odoo);
})
TARIN_RECORRIDO("credito_nuevo", [](ContextoRecorrido& c) -> Pantalla* {
    c.responder(QStringLiteral("tarin.credito"), QStringLiteral("creditos_pendientes"), cuentasMuestra());
    auto* p = new PantallaCredito(c.odoo);
    // The zero-delay timer clicks the Nuevo button once the event loop runs, after the screen has
    // been returned; because the timer is parented to p, it is dropped if the screen goes away
    // first.
    QTimer::singleShot(0, p,
                       [p] { p->findChild<QPushButton*>(QStringLiteral("botonNuevoCredito"))->click(); });
    return p;
})
TARIN_RECORRIDO("recordatorios_credito", [](ContextoRecorrido& c) -> Pantalla* {
    c.responder(QStringLiteral("tarin.credito"), QStringLiteral("creditos_pendientes"), cuentasMuestra());
    // false asks for all pending accounts rather than only the overdue ones; this constructor
    // starts loading at once, which is why the reply is registered first.
    return new PantallaRecordatoriosCredito(c.odoo, false);
})
