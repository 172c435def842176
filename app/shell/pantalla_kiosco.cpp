/*
 * Builds the kiosk settings screen: an app bar over a centred column with explanatory texts and
 * one toggle row bound to Kiosco. The row starts from Kiosco::activo(). Each user toggle writes
 * through Kiosco::fijar and then reads the stored value back. It is registered as "kiosco" and
 * needs no canned server responses.
 */
#include "app/shell/pantalla_kiosco.h"

#include "app/shell/fila_funcion.h"
#include "app/shell/recorrido.h"
#include "app/ui/barra_app.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/iconos.h"
#include "core/shell/kiosco.h"
#include "core/shell/tarin.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

PantallaKiosco::PantallaKiosco(QWidget* parent) : Pantalla(parent)
{
    setObjectName(QStringLiteral("pantallaKiosco"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    fuera->setSpacing(0);
    fuera->addWidget(new BarraApp(QStringLiteral("Modo kiosco"), this));
    auto* cuerpo = new QWidget(this);
    fuera->addWidget(cuerpo, 1);
    // The body takes all the space under the bar (stretch 1). Its items go into the column that
    // Formulario::columnaCentrada builds with width 560.
    QVBoxLayout* caja = Formulario::columnaCentrada(cuerpo, 560);

    auto* titulo = new Etiqueta(QStringLiteral("Modo kiosco (caja fija)"), cuerpo);
    titulo->setProperty("rol", QStringLiteral("tituloGrande"));
    caja->addWidget(titulo);
    auto* texto = new Etiqueta(QStringLiteral("Para las cajas del mostrador: la app ocupa toda la pantalla sin barra de "
                                            "título y no se cierra por accidente (pide confirmación para salir)."),
                             cuerpo);
    texto->setWordWrap(true);
    caja->addWidget(texto);
    _fila = new FilaFuncion(Icono::kiosco, QStringLiteral("Activar modo kiosco"),
                            QStringLiteral("Aplica al reiniciar la app."), cuerpo);
    _fila->setObjectName(QStringLiteral("filaKiosco"));
    // Leer un INI local es inmediato: no hace falta indicador de espera.
    _fila->fijarValor(Kiosco::activo());
    // Reading the value back after fijar makes the switch show what was actually stored, even if
    // the write did not take. fijarValor blocks signals, so this does not run the handler again.
    connect(_fila, &FilaFuncion::cambiado, this, [this](bool v) {
        Kiosco::fijar(v);
        _fila->fijarValor(Kiosco::activo());
    });
    caja->addWidget(_fila);
    auto* info = new Etiqueta(QStringLiteral("Con kiosco activo, para salir de la app se usa el botón Salir (arriba) o "
                                           "cerrar con confirmación. Cierra y vuelve a abrir Tarín para que el cambio "
                                           "tome efecto."),
                            cuerpo);
    info->setObjectName(QStringLiteral("infoKiosco"));
    info->setProperty("rol", QStringLiteral("cajaInfo"));
    info->setWordWrap(true);
    caja->addWidget(info);
    // The trailing stretch keeps the items packed at the top of the column.
    caja->addStretch();
}

TARIN_RECORRIDO("kiosco", [](ContextoRecorrido&) { return new PantallaKiosco; })
