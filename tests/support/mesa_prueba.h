#pragma once

// Mesa de las pruebas de pantallas de caja: ajustes y credenciales aislados, el servidor falso, una
// sesión contra él y un navegador activo con una pantalla de fondo donde se abren diálogos y pantallas.

#include "app/shell/navegador.h"
#include "app/shell/pantalla.h"
#include "app/shell/tarin_app.h"
#include "core/server/odoo.h"
#include "tests/support/entorno_prueba.h"
#include "tests/support/servidor_falso.h"

#include <QPointer>
#include <QtTest>

#include <memory>

class MesaPrueba : public QObject
{
protected:
    std::unique_ptr<EntornoPrueba> _entorno;
    std::unique_ptr<ServidorFalso> _falso;
    OdooPtr _odoo;
    std::unique_ptr<Navegador> _nav;
    QPointer<Pantalla> _host;

    // Para init(): lo que cada prueba programa en el servidor va después.
    void montar()
    {
        _entorno = std::make_unique<EntornoPrueba>();
        _falso = std::make_unique<ServidorFalso>();
        _odoo = Odoo::crear(_falso->base(), QStringLiteral("tienda_prueba"), 2, QStringLiteral("session_id=x"),
                            QStringLiteral("admin"), QStringLiteral("clave"));
        _nav = std::make_unique<Navegador>();
        _nav->resize(1000, 800);
        _host = new Pantalla;
        _nav->mostrar(_host);
        _nav->show();
        QVERIFY(QTest::qWaitForWindowActive(_nav.get()));
    }
    // Muestra la pantalla y espera a que termine su primera carga (la pantalla dice cargando()).
    template <typename P> P* mostrarCargada(P* p)
    {
        _nav->mostrar(p);
        if (!QTest::qWaitFor([p] { return !p->cargando(); }, 10000)) qWarning("la carga no terminó");
        return p;
    }
    // Para cleanup(): la ventana antes que la sesión, la sesión antes que su servidor y sus ajustes.
    void desmontar()
    {
        _nav.reset();
        _odoo.reset();
        _falso.reset();
        _entorno.reset();
    }
};
