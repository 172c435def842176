/*
 * Shows the cash result for the month picked in the month bar. A dark header holds the cash
 * result, five tiles hold income, operating expense, operating profit, investment and committed
 * amounts, and a card lists expenses by category. Every widget is built once in the constructor.
 * _cargar asks the server for the month as JSON and keeps the last good answer in _resultado, and
 * _mostrar rewrites the labels and category rows from it. Changing month, pulling the list or
 * pressing F5 starts a new load, and only the latest one is shown.
 */
#include "app/register/pantalla_corte_mensual.h"

#include "app/register/piezas_caja.h"
#include "app/register/piezas_mes.h"
#include "app/ui/barra_app.h"
#include "app/ui/barra_mes.h"
#include "app/ui/cargando.h"
#include "app/ui/etiqueta.h"
#include "app/ui/etiqueta_recortada.h"
#include "app/ui/lista_refrescable.h"
#include "app/ui/tarjeta.h"
#include "core/shell/tarin.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Reads a numeric field, giving 0 when the key is missing or not a number, so a partial answer
// still paints.
double numero(const QJsonObject& m, const QString& clave)
{
    const QJsonValue v = m.value(clave);
    return v.isDouble() ? v.toDouble() : 0;
}

// Baldosa con su rótulo y su monto; da la etiqueta del monto.
QLabel* baldosa(QGridLayout* rejilla, int fila, int columna, int ancho, const QString& rotulo,
                const QString& nombre, QWidget* padre)
{
    // Tile at row fila spanning ancho columns; the amount reads pesos(0) until the first answer
    // arrives.
    auto* t = new Tarjeta({}, padre);
    t->cuerpo()->addWidget(Etiqueta::con(rotulo, QStringLiteral("secundario"), {}, t));
    QLabel* monto = Etiqueta::con(Tarin::pesos(0), QStringLiteral("montoMediano"), nombre, t);
    t->cuerpo()->addWidget(monto);
    rejilla->addWidget(t, fila, columna, 1, ancho);
    return monto;
}

} // namespace

PantallaCorteMensual::PantallaCorteMensual(OdooPtr odoo, QWidget* parent)
    : Pantalla(parent), _odoo(std::move(odoo))
{
    setObjectName(QStringLiteral("pantallaCorteMensual"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    caja->addWidget(new BarraApp(QStringLiteral("Corte del mes"), this));

    _barraMes = PiezasMes::franjaMes(caja, this);
    connect(_barraMes, &BarraMes::mesCambiado, this, [this] { tarin::lanzar(_cargar()); });

    _lista = new ListaRefrescable(this);
    _lista->setObjectName(QStringLiteral("listaCorteMensual"));
    QVBoxLayout* col = PiezasMes::columnaDeLista(_lista);
    QWidget* columna = col->parentWidget();
    connect(_lista, &ListaRefrescable::refrescar, this, [this] { tarin::lanzar(_cargar()); });
    _lista->refrescarConF5De(this);
    caja->addWidget(_lista, 1);

    auto* giro = new Cargando(columna, 32);
    col->addWidget(giro, 0, Qt::AlignHCenter);
    _cargas.emplace(_lista, giro);

    auto* cab = new QFrame(columna);
    cab->setProperty("rol", QStringLiteral("tarjetaOscura"));
    auto* cajaCab = new QVBoxLayout(cab);
    cajaCab->setContentsMargins(20, 18, 20, 18);
    cajaCab->addWidget(
        Etiqueta::con(QStringLiteral("Resultado de caja"), QStringLiteral("secundario"), {}, cab));
    _resultadoCaja = Etiqueta::con({}, QStringLiteral("montoGrande"), QStringLiteral("resultadoCaja"), cab);
    cajaCab->addWidget(_resultadoCaja);
    cajaCab->addWidget(Etiqueta::con(QStringLiteral("Ingresos − gastos − inversión del mes"),
                                     QStringLiteral("secundario"), {}, cab));
    col->addWidget(cab);

    auto* rejilla = new QGridLayout;
    rejilla->setSpacing(12);
    _ingresos = baldosa(rejilla, 0, 0, 1, QStringLiteral("Ingresos (ventas)"),
                        QStringLiteral("valorIngresos"), columna);
    _operativos = baldosa(rejilla, 0, 1, 1, QStringLiteral("Gasto operativo"),
                          QStringLiteral("valorOperativos"), columna);
    _beneficio = baldosa(rejilla, 1, 0, 1, QStringLiteral("Beneficio operativo"),
                         QStringLiteral("valorBeneficio"), columna);
    _inversion = baldosa(rejilla, 1, 1, 1, QStringLiteral("Inversión (materiales)"),
                         QStringLiteral("valorInversion"), columna);
    // Width 2: the committed tile spans both columns of row 2.
    _comprometido = baldosa(rejilla, 2, 0, 2, QStringLiteral("Comprometido (por pagar)"),
                            QStringLiteral("valorComprometido"), columna);
    col->addLayout(rejilla);

    auto* categorias = new Tarjeta(QStringLiteral("Gastos por categoría"), columna);
    categorias->setObjectName(QStringLiteral("seccionCategorias"));
    _categorias = categorias;
    _filasCategoria = categorias->cuerpo();
    col->addWidget(categorias);

    auto* pie = Etiqueta::con(
        QStringLiteral("El corte va del 1 al último día del mes. El anticipo (préstamo) no cuenta "
                       "como gasto; los materiales cuentan como inversión."),
        QStringLiteral("secundario"), QStringLiteral("pieCorteMensual"), columna);
    pie->setWordWrap(true);
    col->addWidget(pie);

    // Paints the empty _resultado before any answer arrives, so every amount reads 0 and the
    // categories card is hidden.
    _mostrar();
    tarin::lanzar(_cargar());
}

QDate PantallaCorteMensual::mes() const
{
    return _barraMes->mes();
}

// Requests the month currently shown in the bar, passed as text from BarraMes::aTexto. A failed
// request leaves _resultado and all labels as they were.
QCoro::Task<> PantallaCorteMensual::_cargar()
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    const int numero = _cargas->empezar();
    std::optional<QJsonObject> r;
    try {
        r = co_await odoo->corteMensual(BarraMes::aTexto(_barraMes->mes()));
    } catch (...) {
        // Sin aviso: se queda lo que ya se veía.
    }
    if (!vivo) co_return;
    // La respuesta de un mes que ya se dejó atrás no se muestra.
    if (!_cargas->terminar(numero) || !r) co_return;
    _resultado = *r;
    _mostrar();
}

// Tones: the cash result gets the error tone below zero and none otherwise. Operating profit gets
// error below zero and success at zero or above, so -1 is error and 0 is success.
void PantallaCorteMensual::_mostrar()
{
    const QJsonObject& m = _resultado;
    const double resultado = numero(m, QStringLiteral("resultado_caja"));
    _resultadoCaja->setText(Tarin::pesos(resultado));
    // Sobre la tarjeta oscura el tono de error se pinta en rojo claro.
    PiezasCaja::fijarTono(_resultadoCaja, resultado < 0 ? QStringLiteral("error") : QString());
    _ingresos->setText(Tarin::pesos(numero(m, QStringLiteral("ingresos"))));
    _operativos->setText(Tarin::pesos(numero(m, QStringLiteral("operativos"))));
    const double beneficio = numero(m, QStringLiteral("beneficio_operativo"));
    _beneficio->setText(Tarin::pesos(beneficio));
    PiezasCaja::fijarTono(_beneficio, beneficio < 0 ? QStringLiteral("error") : QStringLiteral("exito"));
    _inversion->setText(Tarin::pesos(numero(m, QStringLiteral("inversion"))));
    _comprometido->setText(Tarin::pesos(numero(m, QStringLiteral("comprometido"))));

    // Old category rows are taken out of the layout and deleted later, before the new ones are
    // built.
    while (QLayoutItem* item = _filasCategoria->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    int filas = 0;
    const QJsonArray lista = m.value(QStringLiteral("por_categoria")).toArray();
    for (const QJsonValue& v : lista) {
        // Entries that are not objects are skipped and not counted. A missing or non-string
        // categoria shows an empty name, and a missing monto shows 0.
        if (!v.isObject()) continue;
        const QJsonObject c = v.toObject();
        auto* fila = new QWidget(_categorias);
        fila->setObjectName(QStringLiteral("filaCategoria"));
        auto* h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 2, 0, 2);
        h->setSpacing(12);
        const QJsonValue nombre = c.value(QStringLiteral("categoria"));
        auto* n = new EtiquetaRecortada(nombre.isString() ? nombre.toString() : QString(), fila);
        n->setObjectName(QStringLiteral("nombreCategoria"));
        h->addWidget(n, 1);
        h->addWidget(Etiqueta::con(Tarin::pesos(numero(c, QStringLiteral("monto"))),
                                   QStringLiteral("valorFila"), QStringLiteral("montoCategoria"), fila));
        _filasCategoria->addWidget(fila);
        // Shown now instead of waiting for the layout to show it on the next turn of the event
        // loop.
        fila->show();
        ++filas;
    }
    // The categories card appears only when at least one valid row was added.
    _categorias->setVisible(filas > 0);
}
