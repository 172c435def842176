#include "app/accounting/pantalla_conciliacion.h"

#include "app/inventory/piezas_inventario.h"
#include "app/ui/aviso.h"
#include "app/ui/barra_app.h"
#include "app/ui/barra_mes.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/etiqueta_recortada.h"
#include "app/ui/hoja_inferior.h"
#include "app/ui/iconos.h"
#include "app/ui/lista_refrescable.h"
#include "app/ui/teclado.h"
#include "core/server/errores.h"
#include "core/shell/tarin.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// The row keeps only the id. marcada is emitted from the checkbox's clicked signal, so the
// setChecked calls in _mostrarMarcas do not emit it again.
_FilaConciliacion::_FilaConciliacion(const MovimientoPendiente& m, QWidget* parent)
    : QFrame(parent), _id(m.id)
{
    setObjectName(QStringLiteral("filaConciliacion"));
    setProperty("rol", QStringLiteral("tarjeta"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    Teclado::recorrerConFlechas(this);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(12, 8, 16, 8);
    fila->setSpacing(12);

    _casilla = new QCheckBox(this);
    _casilla->setObjectName(QStringLiteral("casillaMovimiento"));
    // El foco lo lleva la fila: así las flechas pasan de un movimiento a otro.
    _casilla->setFocusPolicy(Qt::NoFocus);
    connect(_casilla, &QCheckBox::clicked, this, [this](bool si) { Q_EMIT marcada(_id, si); });
    fila->addWidget(_casilla);

    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* descripcion = new EtiquetaRecortada(m.descripcion, this);
    descripcion->setObjectName(QStringLiteral("descripcionMovimiento"));
    descripcion->setProperty("rol", QStringLiteral("tituloFila"));
    textos->addWidget(descripcion);
    const QString detalle = m.detalle();
    if (!detalle.isEmpty())
        textos->addWidget(
            Etiqueta::con(detalle, QStringLiteral("detalleFila"), QStringLiteral("detalleMovimiento"), this));
    fila->addLayout(textos, 1);

    auto* monto = Etiqueta::con(Tarin::pesos(m.monto), QStringLiteral("valorFila"),
                                QStringLiteral("montoMovimiento"), this);
    // A zero or positive amount gets the "exito" tone and a negative one gets "error".
    monto->setProperty("tono", m.monto >= 0 ? QStringLiteral("exito") : QStringLiteral("error"));
    fila->addWidget(monto);
}

void _FilaConciliacion::keyPressEvent(QKeyEvent* e)
{
    // Space, Return and Enter go through click(), so the box toggles and marcada is emitted just
    // as with a tap. Every other key is handled by QFrame.
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        _casilla->click();
        return;
    }
    QFrame::keyPressEvent(e);
}

void _FilaConciliacion::mouseReleaseEvent(QMouseEvent* e)
{
    // Only a release inside the row toggles the box, so a press dragged out of the row and
    // released elsewhere changes nothing.
    if (rect().contains(e->position().toPoint())) _casilla->click();
    QFrame::mouseReleaseEvent(e);
}

void _FilaConciliacion::focusInEvent(QFocusEvent* e)
{
    // Con las flechas el foco salta sin pasar por la lista: que la fila quede a la vista.
    for (QWidget* a = parentWidget(); a; a = a->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(a)) {
            // Only the nearest enclosing scroll area is asked to scroll.
            area->ensureWidgetVisible(this);
            break;
        }
    QFrame::focusInEvent(e);
}

PantallaConciliacion::PantallaConciliacion(OdooPtr odoo, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("pantallaConciliacion"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    auto* barra = new BarraApp(QStringLiteral("Conciliación bancaria"), this);
    _todos = barra->agregarAccion(QStringLiteral("Todos"), QStringLiteral("Marcar todos o ninguno (Ctrl+A)"),
                                  QStringLiteral("botonTodos"));
    _todos->setProperty("rol", QStringLiteral("accionTexto"));
    connect(_todos, &QToolButton::clicked, this, &PantallaConciliacion::_alternarTodos);
    caja->addWidget(barra);

    auto* franjaMes = new QWidget(this);
    auto* cajaMes = new QHBoxLayout(franjaMes);
    cajaMes->setContentsMargins(16, 8, 16, 0);
    _barraMes = new BarraMes(true, franjaMes);
    _barraMes->setMaximumWidth(420);
    cajaMes->addWidget(_barraMes);
    // Changing the month and pulling to refresh both start a new _cargar. An older load still in
    // flight is ignored when it finishes.
    connect(_barraMes, &BarraMes::mesCambiado, this, [this] { tarin::lanzar(_cargar()); });
    caja->addWidget(franjaMes);

    _lista = new ListaRefrescable(this);
    _lista->setObjectName(QStringLiteral("listaConciliacion"));
    connect(_lista, &ListaRefrescable::refrescar, this, [this] { tarin::lanzar(_cargar()); });
    _lista->refrescarConF5De(this);
    caja->addWidget(_lista, 1);
    QVBoxLayout* columna = PiezasInventario::columna(_lista->cuerpo());

    // The spinner and the error label are created without a parent; adding them to columna's
    // layout reparents them.
    auto* giro = new Cargando(nullptr, 32);
    columna->addWidget(giro, 0, Qt::AlignHCenter);
    // _cargas is built only here, and cargando() and _cargar dereference it, so neither may run
    // before this line.
    _cargas.emplace(_lista, giro);
    _textoError =
        Etiqueta::con({}, QStringLiteral("textoError"), QStringLiteral("errorConciliacion"), nullptr);
    _textoError->setAlignment(Qt::AlignCenter);
    _textoError->setWordWrap(true);
    _textoError->setContentsMargins(0, 24, 0, 0);
    columna->addWidget(_textoError);

    // Holds the summary, the empty state and the rows. _mostrar shows it only when there is no
    // load error.
    _contenido = new QWidget;
    auto* cajaContenido = new QVBoxLayout(_contenido);
    cajaContenido->setContentsMargins(0, 0, 0, 0);
    cajaContenido->setSpacing(12);
    auto* resumen = new QFrame(_contenido);
    resumen->setObjectName(QStringLiteral("resumenConciliacion"));
    resumen->setProperty("rol", QStringLiteral("tarjetaOscura"));
    auto* cajaResumen = new QVBoxLayout(resumen);
    cajaResumen->setContentsMargins(20, 16, 20, 16);
    cajaResumen->setSpacing(2);
    _total = Etiqueta::con({}, QStringLiteral("montoGrande"), QStringLiteral("totalPendiente"), resumen);
    cajaResumen->addWidget(_total);
    _conteo = Etiqueta::con({}, QStringLiteral("secundario"), QStringLiteral("conteoPendientes"), resumen);
    cajaResumen->addWidget(_conteo);
    cajaContenido->addWidget(resumen);

    QLabel* icono = nullptr;
    QLabel* titulo = nullptr;
    QLabel* texto = nullptr;
    // estado fills the three label pointers it is given, and they are set right after.
    _vacio = PiezasInventario::estado(_contenido, &icono, &titulo, &texto);
    _vacio->setObjectName(QStringLiteral("todoConciliado"));
    icono->setPixmap(Iconos::imagen(Icono::listo, Colores::verde, 56));
    titulo->setText(QStringLiteral("Todo conciliado."));
    texto->setText(QStringLiteral("No hay movimientos pendientes de confirmar contra el banco este mes."));
    cajaContenido->addWidget(_vacio);
    _filas = new QVBoxLayout;
    _filas->setSpacing(8);
    cajaContenido->addLayout(_filas);
    columna->addWidget(_contenido);

    _barraConfirmar = new QWidget(this);
    _barraConfirmar->setObjectName(QStringLiteral("barraConfirmar"));
    _barraConfirmar->setProperty("rol", QStringLiteral("barraInferior"));
    _barraConfirmar->setAttribute(Qt::WA_StyledBackground, true);
    auto* cajaBarra = new QHBoxLayout(_barraConfirmar);
    cajaBarra->setContentsMargins(16, 10, 16, 10);
    _botonConfirmar = new QPushButton(_barraConfirmar);
    _botonConfirmar->setObjectName(QStringLiteral("botonConfirmar"));
    _botonConfirmar->setProperty("rol", QStringLiteral("exito"));
    connect(_botonConfirmar, &QPushButton::clicked, this, [this] { tarin::lanzar(_confirmar()); });
    cajaBarra->addWidget(_botonConfirmar);
    caja->addWidget(_barraConfirmar);

    // Paints the default, empty summary before the first load answers.
    _mostrar();
    tarin::lanzar(_cargar());
}

QDate PantallaConciliacion::mes() const
{
    return _barraMes->mes();
}

void PantallaConciliacion::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::SelectAll)) {
        if (_todos->isVisible()) _alternarTodos();
        return;
    }
    Pantalla::keyPressEvent(e);
}

QCoro::Task<> PantallaConciliacion::_cargar()
{
    // vivo turns null if the screen is destroyed during a co_await. The request goes through a
    // local copy of _odoo instead of the member.
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    const int numero = _cargas->empezar();
    // Clearing the marks first hides the confirm bar, so ids from the previous list can't be
    // confirmed while loading.
    _marcas.limpiar();
    _mostrarMarcas();
    // Al tirar de la lista lo que se ve se queda hasta que llegue lo nuevo.
    if (!_lista->refrescando()) {
        _textoError->hide();
        _contenido->hide();
    }
    std::optional<ResumenConciliacion> resumen;
    QString fallo;
    try {
        resumen = co_await odoo->conciliacionResumen(BarraMes::aTexto(_barraMes->mes()));
    } catch (...) {
        fallo = textoDeError(std::current_exception());
    }
    // Checks come in order: a destroyed screen first, then a load that a newer one has replaced.
    if (!vivo) co_return;
    // Lo de un mes que ya se dejó atrás no se muestra: la carga más nueva es la que manda.
    if (!_cargas->terminar(numero)) co_return;
    // On failure the summary falls back to a default ResumenConciliacion and _error carries the
    // message. _mostrar then shows that text and hides the content.
    _resumen = resumen.value_or(ResumenConciliacion{});
    _error = fallo;
    // The marks are rebuilt from the new pending list, so nothing marked before the load stays
    // marked.
    _marcas = MarcasConciliacion(_resumen.pendientes);
    _mostrar();
}

void PantallaConciliacion::_mostrar()
{
    // Rows are rebuilt from scratch on every call, and the old ones are removed first.
    PiezasInventario::vaciar(_filas);
    _textoError->setVisible(!_error.isEmpty());
    _textoError->setText(QStringLiteral("No se pudo cargar.\n") + _error);
    _contenido->setVisible(_error.isEmpty());
    _total->setText(Tarin::pesos(_resumen.totalPendiente));
    _conteo->setText(QString::number(_resumen.pendientes.size()) +
                     QStringLiteral(" movimiento(s) por conciliar"));
    _vacio->setVisible(_resumen.pendientes.isEmpty());
    // Each row's toggle updates _marcas and then resyncs every row and the bars.
    for (const MovimientoPendiente& m : std::as_const(_resumen.pendientes)) {
        auto* fila = new _FilaConciliacion(m, _contenido);
        connect(fila, &_FilaConciliacion::marcada, this, [this](int id, bool si) {
            _marcas.marcar(id, si);
            _mostrarMarcas();
        });
        _filas->addWidget(fila);
        // Sin esperar a la próxima vuelta del bucle de eventos, que es cuando la mostraría la distribución.
        fila->show();
    }
    _mostrarMarcas();
}

void PantallaConciliacion::_mostrarMarcas()
{
    // Walks every layout item; any item that is not a _FilaConciliacion fails the cast and is
    // skipped.
    for (int i = 0; i < _filas->count(); ++i)
        if (auto* f = qobject_cast<_FilaConciliacion*>(_filas->itemAt(i)->widget()))
            f->casilla()->setChecked(_marcas.marcado(f->id()));
    _todos->setVisible(!_marcas.pendientes().isEmpty());
    // Shows "Ninguno" when everything is marked, because the next press clears all of them.
    _todos->setText(_marcas.todos() ? QStringLiteral("Ninguno") : QStringLiteral("Todos"));
    const int n = _marcas.cantidad();
    _barraConfirmar->setVisible(n > 0);
    // For example, 3 marked movements totalling 4500 read "Confirmar 3 en banco  ·  " followed by
    // Tarin::pesos(4500).
    _botonConfirmar->setText(QStringLiteral("Confirmar ") + QString::number(n) +
                             QStringLiteral(" en banco  ·  ") + Tarin::pesos(_marcas.monto()));
    // Stays disabled while a confirmation is in flight.
    _botonConfirmar->setEnabled(!_ocupada);
}

void PantallaConciliacion::_alternarTodos()
{
    _marcas.alternarTodos();
    _mostrarMarcas();
}

QCoro::Task<> PantallaConciliacion::_confirmar()
{
    // A second tap while busy, or a tap with nothing marked, does nothing.
    if (_ocupada || _marcas.cantidad() == 0) co_return;
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    // Without destination accounts from the server, only a notice is shown and nothing is sent.
    if (_resumen.destinos.isEmpty()) {
        Aviso::mostrar(this, QStringLiteral("No hay cuenta de banco/caja configurada."));
        co_return;
    }
    QList<OpcionHoja> opciones;
    for (const CuentaDestino& d : std::as_const(_resumen.destinos))
        opciones.append({d.nombre});
    const std::optional<int> elegida =
        co_await elegirOpcion(this, QStringLiteral("¿En qué banco/caja está este dinero?"), opciones);
    // A load may replace _resumen while the sheet is open, so the index is checked again against
    // the current destinos before at().
    if (!vivo || !elegida || *elegida < 0 || *elegida >= _resumen.destinos.size()) co_return;
    const CuentaDestino destino = _resumen.destinos.at(*elegida);
    // Lo que se confirma es lo marcado al elegir la cuenta.
    const QList<int> ids = _marcas.ids();
    const double monto = _marcas.monto();
    // Setting _ocupada and then calling _mostrarMarcas disables the confirm button for the length
    // of the request.
    _ocupada = true;
    _mostrarMarcas();
    std::optional<QString> rechazo;
    QString fallo;
    try {
        rechazo = co_await odoo->conciliarLineas(ids, destino.id);
    } catch (...) {
        fallo = textoDeError(std::current_exception());
    }
    // If the screen is gone, it returns without resetting _ocupada or showing a notice.
    if (!vivo) co_return;
    _ocupada = false;
    _mostrarMarcas();
    // There are three outcomes. An exception shows an error notice. A refusal text from the server
    // is shown as is. Otherwise a success notice reports the amount taken before the request, and
    // a reload clears the marks.
    if (!fallo.isEmpty()) {
        Aviso::mostrar(this, QStringLiteral("No se pudo conciliar: ") + fallo);
    } else if (rechazo) {
        // Un rechazo deja la lista y lo marcado como estaban.
        Aviso::mostrar(this, *rechazo);
    } else {
        Aviso::mostrar(this, QStringLiteral("Conciliado ") + Tarin::pesos(monto) + QStringLiteral(" en ") +
                                 destino.nombre + QStringLiteral("."));
        tarin::lanzar(_cargar());
    }
}
