/*
 * Builds the final step of a goods entry. It shows a heading, the count of applied products, a
 * money card and one correction row per item, with a footer "Listo" button that emits listo. The
 * constructor fills _items from the result and keeps _filas aligned with it index by index. Each
 * row's signals carry that index into the category, barcode and expiry coroutines, and each
 * coroutine updates _items and redraws its row. _resumirDinero reads _modo, _total and _suplidor,
 * so fijarSuplidor redraws the card once the supplier is known.
 */
#include "app/inventory/paso_hecho.h"

#include "app/inventory/correccion_categoria.h"
#include "app/inventory/elegir_con_busqueda.h"
#include "app/inventory/piezas_producto.h"
#include "app/inventory/tarjeta_propuesta.h"
#include "app/selling/pantalla_escaner.h"
#include "app/ui/aviso.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/tarjeta.h"
#include "core/async/espera.h"
#include "core/server/errores.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

PasoHecho::PasoHecho(OdooPtr odoo, ResultadoEntrada resultado, QList<CategoriaOpcion> categorias,
                     double totalAplicado, QString modoAplicado, QString giro, QWidget* parent)
    : QWidget(parent), _odoo(std::move(odoo)), _resultado(std::move(resultado)),
      _categorias(std::move(categorias)), _total(totalAplicado), _modo(std::move(modoAplicado))
{
    setObjectName(QStringLiteral("pasoHecho"));
    // Items are listed with creados first, then sumados. Index i means the same item in _items, in
    // _filas and in the lambdas below.
    _items = _resultado.creados + _resultado.sumados;
    QVBoxLayout* columna = Formulario::columnaCentrada(this, 760);
    columna->setSpacing(12);
    columna->addWidget(Etiqueta::con(QStringLiteral("Entrada aplicada"), QStringLiteral("tituloHecho"),
                                     QStringLiteral("tituloHecho"), this));
    // n is the server's applied count, which need not equal _items.size(). The singular "producto"
    // is used only when n is exactly 1, so 0 gives "0 productos".
    const int n = _resultado.aplicadas;
    auto* aplicadas = Etiqueta::con(
        QString::number(n) + u' ' + (n == 1 ? QStringLiteral("producto") : QStringLiteral("productos")) +
            QStringLiteral(" al inventario. Revisa la categoría y cámbiala si hace falta."),
        QStringLiteral("secundario"), QStringLiteral("resumenAplicadas"), this);
    aplicadas->setWordWrap(true);
    columna->addWidget(aplicadas);

    auto* dinero = new Tarjeta({}, this);
    dinero->setObjectName(QStringLiteral("resumenDinero"));
    _tituloDinero = Etiqueta::con({}, QStringLiteral("titulo"), QStringLiteral("tituloDinero"), dinero);
    _tituloDinero->setWordWrap(true);
    _detalleDinero = Etiqueta::con({}, QStringLiteral("secundario"), QStringLiteral("detalleDinero"), dinero);
    _detalleDinero->setWordWrap(true);
    _montoDinero = Etiqueta::con({}, QStringLiteral("montoMediano"), QStringLiteral("montoDinero"), dinero);
    dinero->cuerpo()->addWidget(_tituloDinero);
    dinero->cuerpo()->addWidget(_detalleDinero);
    dinero->cuerpo()->addWidget(_montoDinero);
    columna->addWidget(dinero);
    // Called once here so the card has text even if fijarSuplidor is never called.
    _resumirDinero();

    auto* escanea =
        Etiqueta::con(QStringLiteral("Escanea cada producto para pegarle su código y confirmar que llegó."),
                      QStringLiteral("secundario"), QStringLiteral("textoEscanea"), this);
    escanea->setWordWrap(true);
    columna->addWidget(escanea);
    // Only the exact giro "farmacia" turns on pharmacy mode for the rows.
    const bool farmacia = giro == u"farmacia";
    for (int i = 0; i < _items.size(); ++i) {
        auto* f = new _CorreccionCategoria(farmacia, this);
        f->mostrar(_items.at(i));
        // i is captured by value, so each row acts on its own item. tarin::lanzar starts the
        // coroutine without the constructor waiting for it.
        connect(f, &_CorreccionCategoria::elegirCategoria, this,
                [this, i] { tarin::lanzar(_cambiarCategoria(i)); });
        connect(f, &_CorreccionCategoria::escanear, this, [this, i] { tarin::lanzar(_escanearItem(i)); });
        connect(f, &_CorreccionCategoria::elegirVencimiento, this,
                [this, i] { tarin::lanzar(_elegirVencimientoItem(i)); });
        _filas.append(f);
        columna->addWidget(f);
    }
    columna->addStretch();

    auto* pie = new QWidget(this);
    auto* cajaPie = new QHBoxLayout(pie);
    cajaPie->setContentsMargins(20, 10, 20, 14);
    auto* boton = new QPushButton(QStringLiteral("Listo"), pie);
    boton->setObjectName(QStringLiteral("botonListo"));
    boton->setMinimumHeight(52);
    boton->setMaximumWidth(760);
    connect(boton, &QPushButton::clicked, this, &PasoHecho::listo);
    cajaPie->addWidget(boton);
    // Added to this widget's own layout rather than to columna, so the footer sits after the
    // centred column.
    layout()->addWidget(pie);
}

void PasoHecho::fijarSuplidor(const QString& suplidor)
{
    _suplidor = suplidor.trimmed();
    _resumirDinero();
}

void PasoHecho::fijarItem(int i, const ItemEntrada& item)
{
    // Out-of-range indexes are ignored, so callers need not check bounds.
    if (i < 0 || i >= _items.size()) return;
    _items[i] = item;
    _filas.at(i)->mostrar(item);
}

void PasoHecho::_resumirDinero()
{
    // Soporte mode, or a total that is zero, negative or NaN, shows only the "no money" title and
    // hides the detail and amount. The negated comparison is what also catches NaN.
    if (_modo == u"soporte" || !(_total > 0)) {
        _tituloDinero->setText(QStringLiteral("Soporte guardado. No se registró dinero."));
        _detalleDinero->hide();
        _montoDinero->hide();
        return;
    }
    // Any mode other than "soporte" and "contado" is shown as a payable. For a supplier S, cash
    // reads "Salió de caja · S" and credit reads "Quedas debiendo a S". An empty supplier leaves
    // only the first part.
    const bool contado = _modo == u"contado";
    _tituloDinero->setText(contado ? QStringLiteral("Pagado al contado")
                                   : QStringLiteral("Cuenta por pagar"));
    QString detalle = contado ? QStringLiteral("Salió de caja") : QStringLiteral("Quedas debiendo");
    if (!_suplidor.isEmpty())
        detalle += (contado ? QStringLiteral(" · ") : QStringLiteral(" a ")) + _suplidor;
    _detalleDinero->setText(detalle);
    _montoDinero->setText(Tarin::pesos(_total));
    _detalleDinero->show();
    _montoDinero->show();
}

QCoro::Task<> PasoHecho::_cambiarCategoria(int i)
{
    // vivo becomes null if the widget is destroyed while the coroutine is suspended. Each resume
    // checks it before touching members.
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    QList<EntradaLista> entradas;
    // An entry shows "madre › nombre" when the category has a non-empty parent, otherwise just
    // nombre. The second field is the plain name that the picker returns.
    for (const CategoriaOpcion& c : _categorias)
        entradas.append(
            {c.madre && !c.madre->isEmpty() ? *c.madre + QStringLiteral(" › ") + c.nombre : c.nombre,
             c.nombre});
    const std::optional<QString> nombre =
        co_await elegirConBusqueda(pantallaDe(this), QStringLiteral("Elegir categoría"), entradas);
    if (!vivo || !nombre) co_return;
    // The chosen name is matched back by name, so the first category with that name wins when
    // names repeat. A name not found ends without changes.
    const auto c = std::find_if(_categorias.cbegin(), _categorias.cend(),
                                [&](const CategoriaOpcion& x) { return x.nombre == *nombre; });
    if (c == _categorias.cend()) co_return;
    const CategoriaOpcion elegida = *c;
    // The id and the previous category are saved before the await so a failed save can put the old
    // category back.
    const int id = _items.at(i).id;
    const QString antes = _items.at(i).categoria;
    // Se ve al momento; si el servidor no la toma, vuelve la de antes sin más.
    _items[i].categoria = elegida.nombre;
    _filas.at(i)->mostrar(_items.at(i));
    _filas.at(i)->fijarGuardando(true);
    // Any exception from the server counts as a failed save. No error text is shown; the row
    // simply returns to the previous category.
    bool guardada = true;
    try {
        co_await odoo->aplicarCategorias(id, elegida);
    } catch (...) {
        guardada = false;
    }
    // The widget may have been destroyed during the server call, so the rollback and redraw only
    // happen while it is still alive.
    if (!vivo) co_return;
    if (!guardada) _items[i].categoria = antes;
    _filas.at(i)->mostrar(_items.at(i));
    _filas.at(i)->fijarGuardando(false);
}

QCoro::Task<> PasoHecho::_escanearItem(int i)
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    // The scanner opens titled with the product name. Cancelling gives nullopt and leaves the item
    // unchanged.
    const std::optional<QString> codigo = co_await escanearCodigo(this, _items.at(i).nombre);
    if (!vivo || !codigo) co_return;
    std::optional<QString> error;
    try {
        // A refusal comes back as error text, and exceptions are turned into the same text, so
        // both paths end in one error notice.
        error = co_await odoo->asignarBarcode(_items.at(i).id, *codigo);
    } catch (...) {
        error = textoDeError(std::current_exception());
    }
    if (!vivo) co_return;
    if (error) {
        Aviso::mostrar(pantallaDe(this), *error, Aviso::Error);
        co_return;
    }
    // The code is stored and the item marked confirmed only after the server accepts. On error the
    // row keeps its previous state.
    _items[i].codigo = *codigo;
    _items[i].confirmado = true;
    _filas.at(i)->mostrar(_items.at(i));
}

QCoro::Task<> PasoHecho::_elegirVencimientoItem(int i)
{
    QPointer vivo(this);
    OdooPtr odoo = _odoo;
    // This reference is only used to build the picker's arguments, which are evaluated before the
    // coroutine suspends.
    const ItemEntrada& item = _items.at(i);
    const std::optional<QDate> fecha = co_await PiezasProducto::elegirVencimiento(
        pantallaDe(this),
        PiezasProducto::inicioVencimiento(item.vencimiento, PiezasProducto::CampoVencimiento::Inicio::Hoy),
        QStringLiteral("Vencimiento de ") + item.nombre);
    if (!vivo || !fecha) co_return;
    const QString texto = PiezasProducto::textoVencimiento(*fecha);
    // Unlike the category, the expiry is shown before the server call and is not rolled back if
    // that call fails.
    _items[i].vencimiento = texto;
    _filas.at(i)->mostrar(_items.at(i));
    try {
        co_await odoo->fijarVencimiento(_items.at(i).id, texto);
    } catch (...) {
        // La fecha mostrada se queda: el aviso dice que no llegó al servidor.
        if (vivo)
            Aviso::mostrar(pantallaDe(this), QStringLiteral("No se pudo guardar el vencimiento."),
                           Aviso::Error, 4000);
    }
}
