/*
 * Builds a showcase of the UI kit: an app bar over a scroll area whose canvas holds ten cards,
 * each made by its own private builder. The constructor builds the cards once, in single-column
 * order, and keeps them in _tarjetas. _acomodar sorts them into one or three column layouts and
 * runs again on each formaCambiada signal from Adaptable. The dialog demos are coroutines started
 * from button clicks, and they check a QPointer after each await. The file ends by registering the
 * screen under "muestrario_ui" for the walkthrough.
 */
#include "app/ui/pantalla_muestrario.h"

#include "app/shell/recorrido.h"
#include "app/ui/adaptable.h"
#include "app/ui/aviso.h"
#include "app/ui/aviso_error.h"
#include "app/ui/barra_app.h"
#include "app/ui/barra_mes.h"
#include "app/ui/barra_progreso.h"
#include "app/ui/cargando.h"
#include "app/ui/chips.h"
#include "app/ui/dialogo_texto.h"
#include "app/ui/etiqueta.h"
#include "app/ui/hoja_inferior.h"
#include "app/ui/insignia.h"
#include "app/ui/interruptor.h"
#include "app/ui/lista_refrescable.h"
#include "app/ui/tarjeta.h"
#include "app/ui/teclado_numerico.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The "rol" property lets the style sheet pick the secondary look. Word wrap lets long text grow
// taller inside narrow cards instead of widening them.
QLabel* secundario(const QString& texto, QWidget* padre)
{
    auto* l = new Etiqueta(texto, padre);
    l->setProperty("rol", QStringLiteral("secundario"));
    l->setWordWrap(true);
    return l;
}

// Fila de ajuste: texto a la izquierda, control a la derecha.
void fila(QVBoxLayout* caja, const QString& texto, QWidget* control)
{
    // Stretch 1 on the label pushes the control to the right edge of the row.
    auto* f = new QHBoxLayout;
    f->addWidget(new Etiqueta(texto, control->parentWidget()), 1);
    f->addWidget(control);
    caja->addLayout(f);
}

} // namespace

PantallaMuestrario::PantallaMuestrario(QWidget* parent) : Pantalla(parent)
{
    setObjectName(QStringLiteral("pantallaMuestrario"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    caja->addWidget(new BarraApp(QStringLiteral("Componentes"), this, false));

    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("areaMuestrario"));
    // A resizable widget makes the canvas follow the viewport size, so the columns split the
    // visible width.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The canvas is created without a parent; setWidget gives it to the area.
    auto* lienzo = new QWidget;
    lienzo->setObjectName(QStringLiteral("pagina"));
    _columnas = new QHBoxLayout(lienzo);
    _columnas->setContentsMargins(20, 20, 20, 20);
    _columnas->setSpacing(16);
    area->setWidget(lienzo);
    caja->addWidget(area, 1);

    // This order is the single-column order. The three-column cut points in _acomodar are indices
    // into this list, so adding or reordering cards changes which cards land in which column.
    _tarjetas = {_avisos(), _dialogos(),  _filtros(), _forma(),    _teclado(),
                 _mes(),    _insignias(), _ajustes(), _cargando(), _lista()};
    _adaptable = new Adaptable(this);
    connect(_adaptable, &Adaptable::formaCambiada, this, &PantallaMuestrario::_acomodar);
    // Lays out the screen once for its current shape; later changes come through formaCambiada.
    _acomodar(_adaptable->ancha());
}

void PantallaMuestrario::_acomodar(bool ancha)
{
    // Las columnas son cajas sin dueño propio; las tarjetas siguen siendo hijas del lienzo.
    while (QLayoutItem* e = _columnas->takeAt(0))
        delete e;
    // Number of column layouts to build: 3 when wide, 1 when narrow.
    const int n = ancha ? 3 : 1;
    // Bloques de tarjetas por columna, pensados para alturas parecidas.
    const QList<int> cortes = ancha ? QList<int>{4, 7, 10} : QList<int>{10};
    // desde carries each column's start index from the previous cut. When wide, column 0 takes
    // indices 0–3 (avisos, dialogos, filtros, forma), column 1 takes 4–6 (teclado, mes, insignias)
    // and column 2 takes 7–9 (ajustes, cargando, lista). When narrow, a single column takes 0–9.
    int desde = 0;
    for (int c = 0; c < n; ++c) {
        auto* columna = new QVBoxLayout;
        columna->setSpacing(16);
        for (int i = desde; i < cortes.at(c); ++i)
            columna->addWidget(_tarjetas.at(i));
        // The trailing stretch keeps the cards at their natural height at the top of each column
        // instead of spreading them to match the tallest column.
        columna->addStretch();
        desde = cortes.at(c);
        // Equal stretch gives every column the same share of the width.
        _columnas->addLayout(columna, 1);
    }
    // The label built by _forma is found by object name. It already exists here because all cards
    // are built before the first call.
    if (auto* forma = findChild<QLabel*>(QStringLiteral("textoForma")))
        forma->setText(ancha ? QStringLiteral("Ancha: tres columnas.")
                             : QStringLiteral("Estrecha: una columna."));
}

Tarjeta* PantallaMuestrario::_avisos()
{
    auto* t = new Tarjeta(QStringLiteral("Avisos"), this);
    auto* error = new AvisoError(t);
    error->fijarTexto(QStringLiteral("No se pudo conectar con la tienda. Revisa tu conexión."));
    t->cuerpo()->addWidget(error);
    auto* botones = new QHBoxLayout;
    // Each table entry pairs a button's text and style role with a notice type and its message.
    // The lambda copies the entry, and the string literals it points to live for the whole
    // program.
    const struct
    {
        const char* texto;
        const char* rol;
        Aviso::Tipo tipo;
        const char* mensaje;
    } tipos[] = {
        {"Info", "secundario", Aviso::Info, "Venta en espera."},
        {"Éxito", "exito", Aviso::Exito, "Venta registrada."},
        {"Error", "peligro", Aviso::Error, "No se pudo imprimir."},
    };
    for (const auto& tipo : tipos) {
        auto* b = new QPushButton(QString::fromUtf8(tipo.texto), t);
        // Roles are plain ASCII and use fromLatin1. Button texts and messages use fromUtf8 because
        // of accented text such as "Éxito".
        b->setProperty("rol", QString::fromLatin1(tipo.rol));
        connect(b, &QPushButton::clicked, this,
                [this, tipo] { Aviso::mostrar(this, QString::fromUtf8(tipo.mensaje), tipo.tipo); });
        botones->addWidget(b);
    }
    t->cuerpo()->addLayout(botones);
    return t;
}

Tarjeta* PantallaMuestrario::_dialogos()
{
    auto* t = new Tarjeta(QStringLiteral("Diálogos y hojas"), this);
    auto* cantidad = new QPushButton(QStringLiteral("Pedir cantidad"), t);
    // Each click starts one of the coroutine demos through tarin::lanzar.
    connect(cantidad, &QPushButton::clicked, this, [this] { tarin::lanzar(_pedirCantidad()); });
    auto* metodo = new QPushButton(QStringLiteral("Elegir método de pago"), t);
    metodo->setProperty("rol", QStringLiteral("secundario"));
    connect(metodo, &QPushButton::clicked, this, [this] { tarin::lanzar(_elegirMetodo()); });
    t->cuerpo()->addWidget(cantidad);
    t->cuerpo()->addWidget(metodo);
    return t;
}

QCoro::Task<> PantallaMuestrario::_pedirCantidad()
{
    // The screen may be destroyed while the dialog is open. vivo is checked after the await,
    // before this is used again.
    QPointer vivo(this);
    OpcionesTexto o;
    o.titulo = QStringLiteral("Cantidad");
    o.etiqueta = QStringLiteral("¿Cuántas unidades?");
    o.pista = QStringLiteral("Ej.: 2.5");
    o.tipo = TipoTexto::Decimal;
    o.obligatorio = true;
    o.tecladoEnPantalla = true;
    const auto texto = co_await pedirTexto(this, o);
    // Stops when the screen is gone or when no text came back.
    if (!vivo || !texto) co_return;
    Aviso::mostrar(this, QStringLiteral("Cantidad: ") + *texto, Aviso::Info);
}

QCoro::Task<> PantallaMuestrario::_elegirMetodo()
{
    QPointer vivo(this);
    const QList<OpcionHoja> opciones = {{QStringLiteral("Efectivo")},
                                        {QStringLiteral("Tarjeta")},
                                        {QStringLiteral("Transferencia")},
                                        {QStringLiteral("Crédito")},
                                        {QStringLiteral("Anular la venta"), {}, true}};
    const auto i = co_await elegirOpcion(this, QStringLiteral("Método de pago"), opciones);
    if (!vivo || !i) co_return;
    // *i is an index into the same opciones list passed to elegirOpcion.
    Aviso::mostrar(this, QStringLiteral("Elegiste ") + opciones.at(*i).texto, Aviso::Exito);
}

Tarjeta* PantallaMuestrario::_filtros()
{
    auto* t = new Tarjeta(QStringLiteral("Filtros"), this);
    auto* periodo = new Chips(Chips::Unica, t);
    for (const char* p : {"Hoy", "Ayer", "Semana", "Mes"})
        periodo->agregar(QString::fromUtf8(p));
    // The single-choice group starts on "Hoy" (index 0). The multiple-choice group below starts
    // with "Efectivo" and "Tarjeta" (indices 0 and 1).
    periodo->fijarSeleccion({0});
    t->cuerpo()->addWidget(periodo);
    auto* metodos = new Chips(Chips::Multiple, t);
    for (const char* m : {"Efectivo", "Tarjeta", "Transferencia", "Crédito"})
        metodos->agregar(QString::fromUtf8(m));
    metodos->fijarSeleccion({0, 1});
    t->cuerpo()->addWidget(metodos);
    return t;
}

Tarjeta* PantallaMuestrario::_ajustes()
{
    auto* t = new Tarjeta(QStringLiteral("Ajustes"), this);
    auto* gaveta = new Interruptor(t);
    gaveta->setChecked(true);
    fila(t->cuerpo(), QStringLiteral("Abrir la gaveta al cobrar"), gaveta);
    fila(t->cuerpo(), QStringLiteral("Imprimir el ticket"), new Interruptor(t));
    auto* balanza = new Interruptor(t);
    balanza->setChecked(true);
    // The switch is checked but disabled, to show how a setting that cannot be changed looks.
    balanza->setEnabled(false);
    fila(t->cuerpo(), QStringLiteral("Balanza (sin conectar)"), balanza);
    return t;
}

Tarjeta* PantallaMuestrario::_insignias()
{
    auto* t = new Tarjeta(QStringLiteral("Insignias"), this);
    auto* alertas = new Insignia(t);
    alertas->fijarConteo(3);
    fila(t->cuerpo(), QStringLiteral("Alertas de inventario"), alertas);
    auto* vencidos = new Insignia(t, 9, Insignia::Naranja);
    vencidos->fijarConteo(12);
    fila(t->cuerpo(), QStringLiteral("Créditos vencidos"), vencidos);
    return t;
}

Tarjeta* PantallaMuestrario::_mes()
{
    auto* t = new Tarjeta(QStringLiteral("Mes"), this);
    auto* barra = new BarraMes(false, t);
    t->cuerpo()->addWidget(barra);
    auto* envio = secundario(QStringLiteral("Se envía como ") + barra->mesTexto(), t);
    // Using envio as the connection context drops the connection if the label is destroyed. The
    // lambda reformats the chosen month with BarraMes::aTexto, the same format as the initial
    // text.
    connect(barra, &BarraMes::mesCambiado, envio, [envio](const QDate& mes) {
        envio->setText(QStringLiteral("Se envía como ") + BarraMes::aTexto(mes));
    });
    t->cuerpo()->addWidget(envio, 0, Qt::AlignHCenter);
    return t;
}

Tarjeta* PantallaMuestrario::_cargando()
{
    auto* t = new Tarjeta(QStringLiteral("Esperas"), this);
    auto* f = new QHBoxLayout;
    f->addWidget(new Cargando(t));
    f->addWidget(secundario(QStringLiteral("Cargando ventas…"), t), 1);
    t->cuerpo()->addLayout(f);
    auto* parcial = new BarraProgreso(t);
    // 65 shows a partly filled bar; the second bar below shows the indeterminate state.
    parcial->setValue(65);
    t->cuerpo()->addWidget(parcial);
    auto* indeterminada = new BarraProgreso(t);
    indeterminada->fijarIndeterminada(true);
    t->cuerpo()->addWidget(indeterminada);
    return t;
}

Tarjeta* PantallaMuestrario::_teclado()
{
    auto* t = new Tarjeta(QStringLiteral("Teclado"), this);
    auto* visor = new Etiqueta(QStringLiteral("0"), t);
    visor->setObjectName(QStringLiteral("visorTeclado"));
    visor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    visor->setStyleSheet(Tarin::titulo(28).css());
    t->cuerpo()->addWidget(visor);
    auto* teclado =
        new TecladoNumerico({QStringLiteral("."), QStringLiteral("0"), TecladoNumerico::Borrar}, t);
    // A leading "0" is replaced by the first digit but kept before a point. For example: "0" then
    // "7" gives "7", "0" then "." gives "0.", and "7" then "5" gives "75".
    connect(teclado, &TecladoNumerico::tecla, visor, [visor](const QString& k) {
        visor->setText(visor->text() == QLatin1String("0") && k != QLatin1String(".") ? k
                                                                                      : visor->text() + k);
    });
    connect(teclado, &TecladoNumerico::borrar, visor, [visor] {
        // Removes the last character and falls back to "0" when nothing is left: "75" gives "7",
        // then "0". Pressing delete on "0" also leaves "0".
        const QString s = visor->text().chopped(1);
        visor->setText(s.isEmpty() ? QStringLiteral("0") : s);
    });
    t->cuerpo()->addWidget(teclado);
    return t;
}

Tarjeta* PantallaMuestrario::_lista()
{
    auto* t = new Tarjeta(QStringLiteral("Lista (tira hacia abajo o F5)"), this);
    auto* lista = new ListaRefrescable(t);
    // The height is fixed at 220, so six rows of at least 40 (240 or more) overflow. The list can
    // then scroll and be pulled down.
    lista->setFixedHeight(220);
    const char* ventas[][2] = {{"Venta 0012", "RD$1,250.00"}, {"Venta 0011", "RD$380.50"},
                               {"Venta 0010", "RD$2,015.00"}, {"Venta 0009", "RD$95.00"},
                               {"Venta 0008", "RD$640.00"},   {"Venta 0007", "RD$1,120.75"}};
    for (const auto& v : ventas) {
        auto* renglon = new QWidget;
        renglon->setMinimumHeight(40);
        auto* f = new QHBoxLayout(renglon);
        f->setContentsMargins(4, 0, 12, 0);
        f->addWidget(new Etiqueta(QString::fromLatin1(v[0]), renglon), 1);
        f->addWidget(new Etiqueta(QString::fromLatin1(v[1]), renglon));
        lista->agregar(renglon);
    }
    // Simulates a load: the refresh ends 1200 ms later through terminarRefresco. With lista as the
    // timer context, the call is dropped if the list is destroyed first.
    connect(lista, &ListaRefrescable::refrescar, lista,
            [lista] { QTimer::singleShot(1200, lista, &ListaRefrescable::terminarRefresco); });
    t->cuerpo()->addWidget(lista);
    return t;
}

Tarjeta* PantallaMuestrario::_forma()
{
    auto* t = new Tarjeta(QStringLiteral("Forma de la pantalla"), this);
    // The label starts empty; _acomodar fills it by its object name "textoForma" on every change
    // of shape.
    auto* texto = secundario({}, t);
    texto->setObjectName(QStringLiteral("textoForma"));
    t->cuerpo()->addWidget(texto);
    return t;
}

// Registers a factory under "muestrario_ui"; the walkthrough context is not used.
TARIN_RECORRIDO("muestrario_ui", [](ContextoRecorrido&) { return new PantallaMuestrario; })
