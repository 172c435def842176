/*
 * Builds the widgets of the financial statement screens. The free functions return standalone
 * frames or labels without a parent, with object names and "rol"/"tono" properties that the style
 * sheet and lookups rely on. The caller places them and so gives them their parent. `Panel` wraps
 * one `Tarjeta` and appends each line, section, subtotal or total to its body in call order. All
 * rows go through `_fila`, which stretches the label to the left and aligns the peso amount right
 * and top. A `Tono` becomes a "tono" property only when it is not `Normal`.
 */
#include "app/accounting/piezas_estados.h"

#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "app/ui/tarjeta.h"
#include "core/shell/tarin.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace PiezasEstados {

namespace {

QString tonoDe(Tono t)
{
    // `Normal` maps to an empty string, which tells `_fila` not to set the property at all.
    switch (t) {
    case Tono::Exito:
        return QStringLiteral("exito");
    case Tono::Error:
        return QStringLiteral("error");
    case Tono::Normal:
        break;
    }
    return {};
}

QLabel* icono(Icono i, const QColor& color, int lado, QWidget* padre)
{
    // Square label of `lado` pixels. Its size is fixed so it does not stretch with the layout.
    auto* l = new Etiqueta(padre);
    l->setPixmap(Iconos::imagen(i, color, lado));
    l->setFixedSize(lado, lado);
    return l;
}

} // namespace

QFrame* encabezado(const QString& rotulo, double monto, const QString& nombre)
{
    // Created without a parent, so whoever adds it to a layout takes ownership.
    auto* cab = new QFrame;
    cab->setObjectName(nombre);
    cab->setProperty("rol", QStringLiteral("tarjetaOscura"));
    auto* caja = new QVBoxLayout(cab);
    caja->setContentsMargins(20, 16, 20, 16);
    caja->setSpacing(4);
    caja->addWidget(
        Etiqueta::con(rotulo, QStringLiteral("secundario"), QStringLiteral("rotuloEncabezado"), cab));
    caja->addWidget(Etiqueta::con(Tarin::pesos(monto), QStringLiteral("montoGrande"),
                                  QStringLiteral("montoEncabezado"), cab));
    return cab;
}

QFrame* insigniaResultado(bool ganancia)
{
    auto* f = new QFrame;
    f->setObjectName(QStringLiteral("insigniaResultado"));
    f->setProperty("rol", QStringLiteral("insigniaResultado"));
    // A fixed size policy keeps the badge as wide as its icon and word, instead of filling the row
    // it sits in.
    f->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* fila = new QHBoxLayout(f);
    fila->setContentsMargins(10, 4, 12, 4);
    fila->setSpacing(6);
    // Sobre la tarjeta oscura el rojo se pinta claro, como el texto de al lado.
    fila->addWidget(ganancia ? icono(Icono::tendencia, Colores::verde, 18, f)
                             : icono(Icono::tendenciaBaja, Colores::rojoClaro, 18, f));
    auto* texto = Etiqueta::con(ganancia ? QStringLiteral("Ganancia") : QStringLiteral("Pérdida"), {},
                                QStringLiteral("textoInsignia"), f);
    // The property gives the word the same colour as the icon.
    texto->setProperty("tono", ganancia ? QStringLiteral("exito") : QStringLiteral("error"));
    fila->addWidget(texto);
    return f;
}

QFrame* cuadre(bool cuadra, const QString& texto)
{
    auto* f = new QFrame;
    f->setObjectName(QStringLiteral("cuadreBalance"));
    f->setProperty("rol", QStringLiteral("cuadre"));
    f->setProperty("tono", cuadra ? QStringLiteral("exito") : QStringLiteral("error"));
    auto* fila = new QHBoxLayout(f);
    fila->setContentsMargins(16, 12, 16, 12);
    fila->setSpacing(12);
    // Aligned to the top so the icon stays next to the first line when long text wraps.
    fila->addWidget(cuadra ? icono(Icono::listo, Colores::verde, 28, f)
                           : icono(Icono::advertencia, Colores::rojo, 28, f),
                    0, Qt::AlignTop);
    auto* t = Etiqueta::con(texto, QStringLiteral("textoCuadre"), QStringLiteral("textoCuadre"), f);
    t->setWordWrap(true);
    fila->addWidget(t, 1);
    return f;
}

QLabel* nota(const QString& texto, const QString& nombre, const QString& rol)
{
    // No parent. The caller's layout adopts the label.
    auto* l = Etiqueta::con(texto, rol, nombre, nullptr);
    l->setWordWrap(true);
    return l;
}

// The card is created without a parent, and `Panel` has no destructor that deletes it. Whoever
// places `tarjeta()` in a layout keeps it alive.
Panel::Panel(const QString& titulo, const QString& nombre) : _tarjeta(new Tarjeta(titulo))
{
    _tarjeta->setObjectName(nombre);
    _tarjeta->cuerpo()->setSpacing(6);
}

void Panel::vacio(const QString& texto)
{
    _tarjeta->cuerpo()->addWidget(
        Etiqueta::con(texto, QStringLiteral("secundario"), QStringLiteral("vacioPanel"), _tarjeta));
}

void Panel::linea(const QString& cuenta, double monto, Tono tono)
{
    _fila(cuenta, {}, QStringLiteral("cuentaLinea"), monto, QStringLiteral("valorFila"),
          QStringLiteral("montoLinea"), tono);
}

void Panel::lineas(const QList<LineaCuenta>& l, Tono tono)
{
    // Every line of the list gets the same tone, in list order.
    for (const LineaCuenta& c : l)
        linea(c.cuenta, c.monto, tono);
}

void Panel::secciones(const QList<LineaCuenta>& corrientes, const QList<LineaCuenta>& noCorrientes, Tono tono)
{
    // The lists are held by pointer, so neither is copied.
    const std::pair<QString, const QList<LineaCuenta>*> partes[] = {
        {QStringLiteral("Corrientes"), &corrientes}, {QStringLiteral("No corrientes"), &noCorrientes}};
    for (const auto& [titulo, l] : partes) {
        // A section with no lines gets neither its title nor any rows.
        if (l->isEmpty()) continue;
        _tarjeta->cuerpo()->addWidget(Etiqueta::con(titulo.toUpper(), QStringLiteral("seccion"),
                                                    QStringLiteral("seccionPanel"), _tarjeta));
        lineas(*l, tono);
    }
}

void Panel::subtotal(const QString& rotulo, double monto, Tono tono)
{
    // The divider goes in before the row, so a subtotal always appears under a rule.
    auto* raya = new QFrame(_tarjeta);
    raya->setProperty("rol", QStringLiteral("divisor"));
    raya->setFrameShape(QFrame::HLine);
    _tarjeta->cuerpo()->addWidget(raya);
    _fila(rotulo, QStringLiteral("subtotalEstado"), QStringLiteral("rotuloSubtotal"), monto,
          QStringLiteral("subtotalEstado"), QStringLiteral("montoSubtotal"), tono);
}

void Panel::total(const QString& rotulo, double monto)
{
    _fila(rotulo, QStringLiteral("filaFuerte"), QStringLiteral("rotuloTotal"), monto,
          QStringLiteral("filaFuerte"), QStringLiteral("montoTotal"), monto < 0 ? Tono::Error : Tono::Normal);
}

void Panel::_fila(const QString& rotulo, const QString& rolRotulo, const QString& nombreRotulo, double monto,
                  const QString& rolMonto, const QString& nombreMonto, Tono tono)
{
    auto* w = new QWidget(_tarjeta);
    auto* fila = new QHBoxLayout(w);
    fila->setContentsMargins(0, 2, 0, 2);
    fila->setSpacing(12);
    auto* r = Etiqueta::con(rotulo, rolRotulo, nombreRotulo, w);
    // The label has stretch 1 and wraps, while the amount has stretch 0. A long account name
    // therefore breaks into lines while the amount stays right-aligned on the first line.
    r->setWordWrap(true);
    fila->addWidget(r, 1);
    auto* m = Etiqueta::con(Tarin::pesos(monto), rolMonto, nombreMonto, w);
    m->setAlignment(Qt::AlignRight | Qt::AlignTop);
    const QString t = tonoDe(tono);
    if (!t.isEmpty()) m->setProperty("tono", t);
    fila->addWidget(m, 0, Qt::AlignTop);
    _tarjeta->cuerpo()->addWidget(w);
}

} // namespace PiezasEstados
