#pragma once

// Una caja de prueba: pantalla de venta real dentro de un navegador y una ventana, contra el
// servidor falso por HTTP real, con ajustes en archivo y un reloj que la prueba adelanta.

#include "app/selling/pantalla_vender.h"
#include "app/shell/navegador.h"
#include "app/ui/aviso.h"
#include "core/platform/reloj.h"
#include "core/server/odoo.h"
#include "tests/support/buscar.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace caja {

inline QJsonObject producto(int id, const QString& nombre, double precio, double existencia = 10)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("display_name"), nombre},
            {QStringLiteral("default_code"), false},
            {QStringLiteral("lst_price"), precio},
            {QStringLiteral("qty_available"), existencia},
            {QStringLiteral("uom_id"), QJsonArray{1, QStringLiteral("Unidades")}},
            {QStringLiteral("image_128"), false}};
}

// Ids 1 a 4 de la grilla.
inline QJsonArray catalogo()
{
    return {producto(1, QStringLiteral("[A-1] Arroz Selecto"), 50), producto(2, QStringLiteral("Leche entera"), 80),
            producto(3, QStringLiteral("Queso de freír"), 400), producto(4, QStringLiteral("Pan sobao"), 10, 0)};
}

inline QJsonObject categoria(int id, const QString& nombre, int padre = 0)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), nombre},
            {QStringLiteral("parent_id"), padre ? QJsonValue(QJsonArray{padre, nombre}) : QJsonValue(false)}};
}

using ::hijo;

class Caja
{
public:
    explicit Caja(int ancho = 1280, const QJsonArray& categorias = {})
    {
        falso.responder(QStringLiteral("product.product"), QStringLiteral("search_read"), catalogo());
        falso.responder(QStringLiteral("pos.category"), QStringLiteral("search_read"), categorias);
        falso.responder(QStringLiteral("product.template"), QStringLiteral("giro_app"),
                        QJsonObject{{QStringLiteral("giro"), QStringLiteral("farmacia")}});
        auto r = std::make_unique<RelojPrueba>(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
        reloj = r.get();
        Reloj::instalar(std::move(r));
        odoo = Odoo::crear(falso.base(), QStringLiteral("tienda"), 2, QStringLiteral("session_id=x"),
                           QStringLiteral("admin"), QStringLiteral("clave-admin"));
        ventana.resize(ancho, 800);
        auto* capa = new QVBoxLayout(&ventana);
        capa->setContentsMargins(0, 0, 0, 0);
        nav = new Navegador(&ventana);
        capa->addWidget(nav);
        p = new PantallaVender(odoo, QStringLiteral("Colmado La Esquina"), 7);
        nav->mostrar(p);
        ventana.show();
        ventana.activateWindow();
        activa = QTest::qWaitForWindowActive(&ventana);
        p->setFocus();
    }
    ~Caja() { Reloj::instalar(nullptr); }

    // La grilla ya llegó del servidor.
    bool cargada() const { return !p->cargando() && !p->productos().isEmpty(); }

    // Una tecla del teclado físico, `pausa` ms después de la anterior.
    void tecla(char c, qint64 pausa = 500)
    {
        reloj->avanzar(pausa);
        QTest::keyClick(p, c);
    }
    void especial(Qt::Key k, qint64 pausa = 500)
    {
        reloj->avanzar(pausa);
        QTest::keyClick(p, k);
    }
    // El lector: ráfaga a 8 ms por carácter y Enter.
    void escanear(const QString& codigo, qint64 entre = 8)
    {
        tecla(codigo.at(0).toLatin1(), 500);
        for (const QChar c : codigo.mid(1))
            tecla(c.toLatin1(), entre);
        especial(Qt::Key_Return, entre);
    }

    void tocar(const QString& nombre)
    {
        QWidget* w = nullptr;
        // Lo recién puesto en un layout se muestra en la vuelta siguiente del bucle de eventos
        QTRY_VERIFY2((w = hijo<QWidget>(p, nombre)) && w->isVisible(), qPrintable(nombre));
        QTest::mouseClick(w, Qt::LeftButton);
    }
    void agregar(int id) { tocar(QStringLiteral("tarjeta_%1").arg(id)); }

    double cantidad(int id) const { return p->carrito().items().valor(id); }
    QString aviso() const
    {
        for (Aviso* a : p->findChildren<Aviso*>())
            if (a->isVisible()) return a->texto();
        return {};
    }

    ServidorFalso falso;
    EntornoPrueba entorno;
    RelojPrueba* reloj;
    bool activa = false;
    OdooPtr odoo;
    QWidget ventana;
    Navegador* nav;
    PantallaVender* p;
};

} // namespace caja
