#include "app/shell/pantalla_principal.h"

#include "app/server/pantalla_entrar.h"
#include "app/server/sesion.h"
#include "app/shell/navegador.h"
#include "app/shell/recorrido.h"
#include "app/ui/barra_app.h"

#include <QLabel>
#include <QToolButton>
#include <QPushButton>
#include <QVBoxLayout>

PantallaPrincipal::PantallaPrincipal(OdooPtr odoo, QString empresa, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo)), _empresa(std::move(empresa))
{
    setObjectName(QStringLiteral("pantallaPrincipal"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    auto* barra = new BarraApp(_empresa.isEmpty() ? QStringLiteral("Tarín") : _empresa, this, false);
    auto* salir = barra->agregarAccion(QStringLiteral("Cerrar sesión"), QStringLiteral("Cerrar sesión"),
                                       QStringLiteral("botonCerrarSesion"));
    connect(salir, &QToolButton::clicked, this, [this] { tarin::lanzar(_salir()); });
    caja->addWidget(barra);
    auto* nombre = new QLabel(_empresa, this);
    nombre->setObjectName(QStringLiteral("nombreEmpresa"));
    nombre->setProperty("rol", QStringLiteral("titulo"));
    nombre->setStyleSheet(QStringLiteral("font-size: 26px;"));
    nombre->setAlignment(Qt::AlignCenter);
    caja->addStretch();
    caja->addWidget(nombre);
    caja->addStretch();
}

QCoro::Task<> PantallaPrincipal::_salir()
{
    QPointer vivo(this);
    co_await cerrarSesionTarin();
    if (!vivo) co_return;
    if (auto* nav = navegador()) nav->reemplazarTodo(new PantallaEntrar);
}

TARIN_RECORRIDO("principal", [](ContextoRecorrido& c) {
    return new PantallaPrincipal(c.odoo, QStringLiteral("Colmado La Esquina"));
})
