#pragma once

// Ayudas de las pruebas de punta a punta contra tarin-tienda: esperar tareas del cliente, leer lo que
// quedó guardado en el servidor y encontrar lo que está a la vista.

#include "app/ui/aviso.h"
#include "core/checkout/resultado_venta.h"
#include "core/selling/mapa_carrito.h"
#include "core/server/odoo.h"
#include "tests/support/tarea.h"
#include "tests/support/buscar.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>

namespace e2e {

// Espera una tarea del cliente (entrar, leer del servidor) sin que la prueba se quede colgada.
template <typename T> auto esperar(QCoro::Task<T> tarea, int ms = 30000)
{
    auto d = arrancar(std::move(tarea));
    if (!QTest::qWaitFor([&d] { return d->listo; }, ms)) qWarning("la tarea no terminó en %d ms", ms);
    return d;
}

// Sesión de admin en la tienda "demo" que sirve TARIN_SERVIDOR; nula si no entra (el porqué, en la consola).
inline OdooPtr entrarDemo(const QString& clave)
{
    auto entrada = esperar(Odoo::entrar(QStringLiteral("demo"), QStringLiteral("admin"), clave));
    if (!entrada->valor) {
        qWarning("no se pudo entrar a la demostración: %s", qPrintable(entrada->textoError()));
        return {};
    }
    return *entrada->valor;
}

// Lo que guarda el servidor, leído con la sesión de la caja: así se comprueba el efecto real de lo
// que se hizo en pantalla. Undefined si la llamada falla.
inline QJsonValue consultar(const OdooPtr& odoo, const QString& modelo, const QString& metodo,
                            const QJsonArray& args, const QJsonObject& kwargs = {})
{
    auto d = esperar(odoo->_call(modelo, metodo, args, kwargs));
    if (!d->listo || d->error) {
        qWarning("%s.%s falló: %s", qPrintable(modelo), qPrintable(metodo), qPrintable(d->textoError()));
        return QJsonValue(QJsonValue::Undefined);
    }
    return *d->valor;
}

// search_read con los términos dados (unidos con «y»).
inline QJsonArray filas(const OdooPtr& odoo, const QString& modelo,
                        std::initializer_list<QJsonArray> terminos, const QStringList& campos,
                        const QString& orden = QStringLiteral("id asc"))
{
    QJsonArray dominio;
    for (const QJsonArray& t : terminos)
        dominio.append(t);
    return consultar(odoo, modelo, QStringLiteral("search_read"),
                     QJsonArray{dominio, QJsonArray::fromStringList(campos)},
                     QJsonObject{{QStringLiteral("order"), orden}})
        .toArray();
}

// Una venta de `cantidad` de un producto por el cliente real; da su nombre ("Venta 0012"), vacío si falla
// (el porqué, en la consola). `credito`: los datos de la cuenta de una venta fiada.
inline QString vender(const OdooPtr& odoo, int producto, double cantidad, const QString& metodo,
                      std::optional<QJsonObject> credito = std::nullopt)
{
    MapaCarrito items;
    items.fijar(producto, cantidad);
    auto venta = esperar(odoo->registrarVenta(items, metodo, std::nullopt, std::nullopt, {}, {}, std::nullopt, credito,
                                              std::nullopt, std::nullopt));
    if (!venta->valor) qWarning("la venta falló: %s", qPrintable(venta->textoError()));
    return venta->valor ? venta->valor->name : QString();
}

using ::avisos;
using ::hijo;
using ::visible;

} // namespace e2e
