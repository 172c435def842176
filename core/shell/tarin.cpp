/*
 * Supplies the app's look and its number formatting: money and quantity text, font styles together
 * with their CSS, the bundled fonts, and a theme made of a palette and a stylesheet. Money goes
 * from pesos to _miles to fijo, which rounds exact halves away from zero on the binary value and
 * leaves all other rounding to snprintf; cant also uses fijo, for quantities. tema holds the
 * stylesheet as a raw string with {name} placeholders. Before returning, it replaces them with
 * Colores hex values and the two font families, and widgets pick their rules through properties
 * such as rol, tipo and tono.
 */
#include "core/shell/tarin.h"

#include <QFontDatabase>
#include <QDir>
#include <cmath>
#include <cstdio>

namespace {

// Punto fijo sobre el valor binario exacto, sin corrección decimal (1.005 es 1.00499… y da 1.00).
// En un empate exacto (0.125 a dos decimales) se aleja del cero, no al par como printf.
QString fijo(double v, int decimales)
{
    // m is v scaled by 2 to the power decimales+1. Only values that fall exactly halfway between
    // two printed results make m an odd integer. For example, 0.125 at two decimals gives m =
    // 0.125·8 = 1, which is whole and odd, so it counts as a tie. Any other value gives either a
    // fraction or an even integer and goes to snprintf unchanged.
    const double m = v * std::ldexp(1.0, decimales + 1);
    // isfinite filters out an overflowed m, and fabs lets negative ties match as well. On a tie,
    // nextafter moves v one representable step away from zero, just past the midpoint, so snprintf
    // rounds outward: 0.125 prints "0.13" and -0.125 prints "-0.13".
    if (std::isfinite(m) && std::floor(m) == m && std::fmod(std::fabs(m), 2.0) == 1.0)
        v = std::nextafter(v, v > 0 ? HUGE_VAL : -HUGE_VAL);
    // A finite double has at most 309 integer digits, so 512 bytes hold one with its sign, point
    // and the two or three decimals that callers here request.
    char buf[512];
    // %.*f takes its precision from decimales. snprintf never writes past sizeof buf and always
    // ends the text with a terminator.
    std::snprintf(buf, sizeof buf, "%.*f", decimales, v);
    // The digits and sign are ASCII. The decimal point comes from the C numeric locale, and _miles
    // splits on '.'.
    return QString::fromLatin1(buf);
}

// Produces the "#rrggbb" form and drops alpha, so every colour substituted into the stylesheet is
// opaque.
QString hex(const QColor& c) { return c.name(QColor::HexRgb); }

} // namespace

QString EstiloTexto::css() const
{
    // The pixel size is used when the font has one. A font sized in points reports a pixel size of
    // -1, so its rounded point size is written with a px unit instead; for example, 10.5 points
    // becomes "11px". The family is quoted so that names containing spaces still work.
    return QStringLiteral("font-family: \"%1\"; font-size: %2px; font-weight: %3; color: %4;")
        .arg(fuente.family())
        .arg(fuente.pixelSize() > 0 ? fuente.pixelSize() : qRound(fuente.pointSizeF()))
        .arg(fuente.weight())
        .arg(hex(color));
}

// Formats an amount with two decimals and comma thousands groups. The sign is removed first, so
// fijo rounds the magnitude and the grouping loop sees only digits; the sign is put back at the
// end. Trace: -1234567.891 gives fijo "1234567.89", then entero "1234567" and decimales "89", then
// "1,234,567", then "-1,234,567.89".
QString Tarin::_miles(double monto)
{
    // NaN and the infinities print as 0.00 instead of reaching fijo and coming out as "nan" or
    // "inf".
    if (!std::isfinite(monto)) monto = 0;
    // The sign is read from the input, not from the rounded text. So -0.004 rounds to "0.00" but
    // still prints "-0.00", while -0.0 is not less than zero and prints "0.00".
    const bool negativo = monto < 0;
    const QString texto = fijo(std::fabs(monto), 2);
    // "%.2f" always writes a point, so punto is never -1 here; the left and mid calls split
    // exactly around it.
    const qsizetype punto = texto.indexOf(u'.');
    const QString entero = texto.left(punto);
    const QString decimales = texto.mid(punto + 1);

    QString agrupado;
    // At most one comma is needed per three digits, and the extra one is slack. Seven digits
    // reserve 7 + 2 + 1 = 10 characters, while only 9 are used.
    agrupado.reserve(entero.size() + entero.size() / 3 + 1);
    for (qsizetype i = 0; i < entero.size(); ++i) {
        const qsizetype quedan = entero.size() - i;
        // quedan counts the digits still to write, including this one. A comma goes before each
        // digit that starts a group of three from the right, except the first digit. For
        // "1234567", commas land before i=1 (quedan 6) and i=4 (quedan 3). For "123", the only
        // quedan divisible by 3 is at i=0, so no comma is added.
        if (i > 0 && quedan % 3 == 0) agrupado += u',';
        agrupado += entero.at(i);
    }
    // The minus sign precedes the grouped digits, so there is never a "-," artefact.
    return (negativo ? QStringLiteral("-") : QString()) + agrupado + u'.' + decimales;
}

QString Tarin::pesos(double monto) { return QStringLiteral("RD$") + _miles(monto); }

QString Tarin::cant(double cantidad)
{
    // Same guard as _miles: NaN and the infinities become 0 rather than text from snprintf.
    if (!std::isfinite(cantidad)) cantidad = 0;
    // Only exact integers take this path. 3.0000001 continues below, prints "3.000" at three
    // decimals, and is trimmed to "3".
    if (cantidad == std::round(cantidad)) return fijo(cantidad, 0);
    // Three decimals is the finest precision shown, so 0.0004 prints "0.000" and is trimmed to
    // "0". The zero-trimming loop can't eat integer digits, because the point, always present at
    // three decimals, stops it: "10.500" becomes "10.5" and "10.000" becomes "10." and then "10".
    QString t = fijo(cantidad, 3);
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    return t;
}

// Builds a heading style. The size is rounded to whole pixels (13.5 becomes 14), w is cast
// straight to QFont::Weight, and an invalid colour, such as a default-constructed QColor, falls
// back to Colores::navy.
EstiloTexto Tarin::titulo(qreal tam, const QColor& c, int w)
{
    // The constructor only names the family; Qt's font matching chooses another face when no
    // installed or registered font has that name.
    QFont f(familiaTitulo);
    f.setPixelSize(qRound(tam));
    f.setWeight(QFont::Weight(w));
    return {f, c.isValid() ? c : Colores::navy};
}

// Same recipe as titulo, but with the body family. Styles from the two functions differ only in
// family, so size and weight carry the rest of the visual hierarchy.
EstiloTexto Tarin::cuerpo(qreal tam, const QColor& c, int w)
{
    QFont f(familiaCuerpo);
    f.setPixelSize(qRound(tam));
    f.setWeight(QFont::Weight(w));
    return {f, c.isValid() ? c : Colores::navy};
}

// Registers every .ttf in the ":/fuentes" resource folder with the application font database and
// returns how many were accepted. Files Qt rejects return -1 and are not counted, so a result of 0
// means nothing was added. No error is raised, and the theme still names the families either way.
int Tarin::cargarFuentes()
{
    int n = 0;
    // The name filter only looks at this folder, not subfolders; other formats such as .otf are
    // not picked up.
    const auto archivos = QDir(QStringLiteral(":/fuentes")).entryList({QStringLiteral("*.ttf")});
    for (const QString& a : archivos)
        if (QFontDatabase::addApplicationFont(QStringLiteral(":/fuentes/") + a) >= 0) ++n;
    return n;
}

// Builds the palette, the default font and the stylesheet into one Tema value. Nothing is cached,
// so every call repeats the fifteen placeholder replacements over the whole sheet.
Tema Tarin::tema()
{
    using namespace Colores;
    Tema t;
    // p is a reference, so every setColor below writes straight into t.paleta.
    QPalette& p = t.paleta;
    // Calls without a colour group set all groups: a light window with navy text, white input
    // fields, and navy buttons and tooltips with white text.
    p.setColor(QPalette::Window, fondo);
    p.setColor(QPalette::WindowText, navy);
    p.setColor(QPalette::Base, blanco);
    p.setColor(QPalette::AlternateBase, fondo);
    p.setColor(QPalette::Text, navy);
    p.setColor(QPalette::PlaceholderText, pizarra);
    p.setColor(QPalette::Button, navy);
    p.setColor(QPalette::ButtonText, blanco);
    p.setColor(QPalette::Highlight, cyan);
    p.setColor(QPalette::HighlightedText, blanco);
    p.setColor(QPalette::ToolTipBase, navy);
    p.setColor(QPalette::ToolTipText, blanco);
    p.setColor(QPalette::Link, cyan);
    p.setColor(QPalette::Mid, grisClaro);
    // These three calls come after the group-wide ones, so they override only the Disabled group;
    // reordering them would let the group-wide calls overwrite them.
    p.setColor(QPalette::Disabled, QPalette::Text, pizarra);
    p.setColor(QPalette::Disabled, QPalette::WindowText, pizarra);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, azulPalido);

    // Default application font: the body family at 14 pixels. Many stylesheet rules set their own
    // size, such as 15px on fields and buttons.
    t.fuente = QFont(familiaCuerpo);
    t.fuente.setPixelSize(14);

    // Una sola hoja de estilo: las pantallas no llevan colores propios, solo objectName o propiedades.
    t.hojaEstilo = QStringLiteral(R"CSS(
QWidget { font-family: "{cuerpo}"; color: {navy}; }
QWidget#pagina, Pantalla { background: {fondo}; }
QLabel { background: transparent; }

/* Barra superior */
QWidget[rol="barraApp"] { background: {navy}; min-height: 56px; }
QWidget[rol="barraApp"] QLabel { color: {blanco}; font-family: "{titulo}"; font-size: 18px; }
QWidget[rol="barraApp"] QToolButton { color: {blanco}; background: transparent; border: none; min-width: 40px; min-height: 40px; font-size: 20px; }

/* Campos */
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox {
    background: {blanco}; border: 1px solid {gris}; border-radius: 10px; padding: 14px; font-size: 15px; color: {navy};
    selection-background-color: {cyan};
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 1.6px solid {cyan}; }
QLineEdit:disabled, QComboBox:disabled { color: {pizarra}; }
QComboBox::drop-down { border: none; width: 32px; }
QComboBox QAbstractItemView { background: {blanco}; border: 1px solid {gris}; selection-background-color: {fondo}; selection-color: {navy}; padding: 4px; }
QLabel[rol="etiquetaCampo"] { color: {pizarra}; font-size: 14px; }

/* Botones */
QPushButton { font-family: "{titulo}"; font-size: 15px; border-radius: 12px; min-height: 50px; padding: 0 18px;
              background: {navy}; color: {blanco}; border: none; }
QPushButton:hover { background: #16345c; }
QPushButton:pressed { background: #081628; }
QPushButton:disabled { background: {gris}; color: {pizarra}; }
QPushButton[rol="secundario"] { background: {blanco}; color: {navy}; border: 1px solid {gris}; }
QPushButton[rol="secundario"]:hover { background: {fondo}; }
QPushButton[rol="peligro"] { background: {rojo}; color: {blanco}; }
QPushButton[rol="exito"] { background: {verde}; color: {blanco}; }
QPushButton[rol="whatsapp"] { background: {whatsapp}; color: {blanco}; }
QPushButton[rol="texto"] { background: transparent; color: {cyan}; min-height: 40px; padding: 0 10px; }
QPushButton[rol="texto"]:hover { background: {fondo}; }
QPushButton[rol="textoPeligro"] { background: transparent; color: {rojo}; min-height: 40px; padding: 0 10px; }
QCheckBox { spacing: 10px; min-height: 40px; font-size: 14px; }
QCheckBox::indicator { width: 20px; height: 20px; }

/* Tarjetas */
QFrame[rol="tarjeta"] { background: {blanco}; border: 1px solid {gris}; border-radius: 14px; }

/* Aviso rojo en formularios */
QFrame[rol="avisoError"] { background: #FDECEC; border: 1px solid {rojo}; border-radius: 10px; }
QFrame[rol="avisoError"] QLabel { color: {rojo}; font-size: 14px; }

/* Avisos flotantes (snack bars) */
QFrame[rol="snack"] { border-radius: 10px; background: {navy}; }
QFrame[rol="snack"][tipo="exito"] { background: {verde}; }
QFrame[rol="snack"][tipo="error"] { background: {rojo}; }
QFrame[rol="snack"] QLabel { color: {blanco}; font-family: "{cuerpo}"; font-size: 14px; }
QFrame[rol="snack"] QPushButton { background: transparent; color: {cyan}; font-weight: 600; min-height: 36px; padding: 0 8px; }

/* Capas: velo, diálogos y hojas inferiores */
QWidget[rol="velo"] { background: rgba(13, 35, 64, 110); }
QFrame[rol="dialogo"] { background: {blanco}; border-radius: 16px; }
QFrame[rol="hoja"] { background: {blanco}; border-top-left-radius: 18px; border-top-right-radius: 18px; }
QLabel[rol="tituloDialogo"] { font-family: "{titulo}"; font-size: 18px; font-weight: 600; color: {navy}; }

/* Textos */
QLabel[rol="secundario"] { color: {pizarra}; }
QLabel[rol="titulo"] { font-family: "{titulo}"; font-weight: 600; color: {navy}; }
QLabel[rol="marca"] { font-family: "{titulo}"; font-weight: 700; color: {navy}; }

QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; }
QScrollBar::handle:vertical { background: {gris}; border-radius: 5px; min-height: 30px; }
QScrollBar:horizontal { background: transparent; height: 6px; }
QScrollBar::handle:horizontal { background: {gris}; border-radius: 3px; min-width: 30px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
QToolTip { background: {navy}; color: {blanco}; border: none; padding: 6px; }
QProgressBar { background: {gris}; border: none; border-radius: 3px; max-height: 6px; }
QProgressBar::chunk { background: {cyan}; border-radius: 3px; }

/* Kit de interfaz: tarjetas, chips, teclado, barra de mes, insignias y hojas */
QLabel[rol="tituloTarjeta"] { font-family: "{titulo}"; font-size: 16px; font-weight: 600; color: {navy}; }
QPushButton[rol="chip"] { font-family: "{cuerpo}"; font-size: 14px; font-weight: 500; min-height: 40px; max-height: 40px;
    padding: 0 16px; border-radius: 20px; background: {blanco}; color: {navy}; border: 1px solid {gris}; }
QPushButton[rol="chip"]:hover { background: {fondo}; }
QPushButton[rol="chip"]:checked { background: {navy}; color: {blanco}; border-color: {navy}; }
QPushButton[rol="chip"]:focus { border: 2px solid {cyan}; }
QPushButton[rol="chip"]:disabled { background: {fondo}; color: {pizarra}; }
QPushButton[rol="tecla"] { font-family: "{titulo}"; font-size: 24px; font-weight: 500; min-height: 56px; padding: 0;
    border-radius: 12px; background: {blanco}; color: {navy}; border: 1px solid {gris}; }
QPushButton[rol="tecla"]:hover { background: {fondo}; }
QPushButton[rol="tecla"]:pressed { background: {gris}; }
QPushButton[rol="tecla"][tipo="accion"] { background: {fondo}; }
QPushButton[rol="tecla"][tipo="aceptar"] { background: {verde}; border-color: {verde}; }
QPushButton[rol="tecla"]:disabled { background: {fondo}; border-color: {gris}; }
QPushButton[rol="flechaMes"] { background: transparent; border: none; border-radius: 22px; padding: 0;
    min-height: 44px; max-height: 44px; min-width: 44px; max-width: 44px; }
QPushButton[rol="flechaMes"]:hover { background: {fondo}; }
QPushButton[rol="flechaMes"]:pressed { background: {gris}; }
QPushButton[rol="flechaMes"]:disabled { background: transparent; }
QLabel[rol="textoMes"] { font-family: "{titulo}"; font-size: 16px; font-weight: 600; color: {navy}; }
QLabel[rol="insignia"] { background: {rojo}; color: {blanco}; border-radius: 10px; padding: 0 6px;
    font-family: "{cuerpo}"; font-size: 11px; font-weight: 700; }
QLabel[rol="insignia"][tipo="naranja"] { background: {naranja}; }
QWidget[rol="asaHoja"] { background: {gris}; border-radius: 2px; }
QPushButton[rol="opcionHoja"], QPushButton[rol="opcionHojaPeligro"] { background: transparent; color: {navy}; border: none;
    text-align: left; font-family: "{cuerpo}"; font-size: 15px; font-weight: 400; min-height: 52px; padding: 0 12px;
    border-radius: 10px; }
QPushButton[rol="opcionHojaPeligro"] { color: {rojo}; }
QPushButton[rol="opcionHoja"]:hover, QPushButton[rol="opcionHojaPeligro"]:hover { background: {fondo}; }
QPushButton[rol="opcionHoja"]:focus, QPushButton[rol="opcionHojaPeligro"]:focus { background: {fondo}; }

/* Caja: cajeros, PIN, arqueo y auditoría */
QLabel[rol="inicial"] { background: {navy}; color: {blanco}; border-radius: 20px; font-family: "{titulo}"; font-size: 16px; font-weight: 600; }
QPushButton[rol="filaCajero"] { background: {blanco}; color: {navy}; border: 1px solid {gris}; border-radius: 12px; min-height: 60px; padding: 0 12px; }
QPushButton[rol="filaCajero"]:hover, QPushButton[rol="filaCajero"]:focus { background: {fondo}; }
QLabel[rol="nombreCajero"] { font-family: "{titulo}"; font-size: 16px; font-weight: 600; color: {navy}; }
QLabel[rol="flechaFila"] { color: {pizarra}; font-size: 20px; }
QLabel[rol="filaFuerte"] { font-family: "{titulo}"; font-size: 16px; font-weight: 600; color: {navy}; }
QLabel[rol="valorFila"] { color: {navy}; font-weight: 500; }
QLabel[rol="prefijoMonto"] { color: {pizarra}; font-family: "{titulo}"; font-size: 16px; }
QLabel[rol="errorCampo"] { color: {rojo}; font-size: 13px; }
QLabel[tono="exito"] { color: {verde}; }
QLabel[tono="error"] { color: {rojo}; }
QLabel[tono="gris"] { color: {pizarra}; }
QFrame[rol="tarjeta"][destacada="true"] { border: 2px solid {cyan}; }
QFrame[rol="tarjetaOscura"] { background: {navy}; border-radius: 14px; }
QFrame[rol="tarjetaOscura"] QLabel { color: {blanco}; }
QFrame[rol="tarjetaOscura"] QLabel[rol="secundario"] { color: {azulPalido}; }
QLabel[rol="montoGrande"] { font-family: "{titulo}"; font-size: 30px; font-weight: 700; }
QFrame[rol="cuadre"] { background: {fondo}; border: 1px solid {gris}; border-radius: 12px; }
QFrame[rol="cuadre"][tono="exito"] { border-color: {verde}; }
QFrame[rol="cuadre"][tono="error"] { border-color: {rojo}; }
QFrame[rol="cuadre"][tono="exito"] QLabel { color: {verde}; font-family: "{titulo}"; font-size: 18px; font-weight: 600; }
QFrame[rol="cuadre"][tono="error"] QLabel { color: {rojo}; font-family: "{titulo}"; font-size: 18px; font-weight: 600; }
QPushButton[rol="flotante"] { border-radius: 28px; min-height: 56px; padding: 0 22px; background: {navy}; color: {blanco}; }
QToolButton[rol="volverPin"] { background: transparent; border: none; color: {navy}; font-size: 22px; min-width: 40px; min-height: 40px; }
QToolButton[rol="volverPin"]:hover { background: {fondo}; border-radius: 20px; }

/* Catálogo y clientes: renglones de las listas, ficha de producto y foto ampliada */
QPushButton[rol="fila"] { background: transparent; color: {navy}; border: none; border-bottom: 1px solid {gris};
    border-radius: 0; min-height: 56px; padding: 0; text-align: left; font-family: "{cuerpo}"; font-weight: 400; }
QPushButton[rol="fila"]:hover, QPushButton[rol="fila"]:focus { background: {fondo}; }
QPushButton[rol="fila"]:pressed { background: {gris}; }
QLabel[rol="tituloFila"] { font-family: "{cuerpo}"; font-size: 15px; font-weight: 600; color: {navy}; }
QLabel[rol="detalleFila"] { font-size: 13px; color: {pizarra}; }
QLabel[rol="finalFila"] { font-family: "{titulo}"; font-size: 15px; font-weight: 600; color: {navy}; }
QToolButton[rol="botonCampo"] { background: transparent; border: 1px solid {gris}; border-radius: 10px;
    min-width: 48px; min-height: 48px; color: {navy}; font-size: 18px; }
QToolButton[rol="botonCampo"]:hover { background: {fondo}; }
QLabel[rol="precioGrande"] { font-family: "{titulo}"; font-size: 24px; font-weight: 700; color: {navy}; }
QLabel[rol="agotado"] { color: {rojo}; font-weight: 600; }
QLabel[rol="textoError"] { color: {rojo}; font-size: 14px; }
QWidget[rol="veloZoom"] { background: rgba(0, 0, 0, 222); }
QToolButton[rol="cerrarZoom"] { background: rgba(255, 255, 255, 40); color: {blanco}; border: none; border-radius: 24px;
    font-size: 22px; }

/* Pantalla de venta: carrito lateral, teclado, baldosas, barra de categorías */
QFrame[rol="carritoLateral"] { background: {blanco}; border: none; border-right: 1px solid {gris}; }
QLabel[rol="tituloCarrito"] { font-family: "{titulo}"; font-size: 18px; font-weight: 600; color: {navy}; }
QLabel[rol="totalCarrito"] { font-family: "{titulo}"; font-size: 26px; font-weight: 700; color: {navy}; }
QLabel[rol="marcaCarrito"] { font-family: "{titulo}"; font-size: 12px; color: {pizarra}; }
QLabel[rol="totalGrande"] { font-family: "{titulo}"; font-size: 30px; font-weight: 700; color: {navy}; }
QFrame[rol="renglonCarrito"] { background: {blanco}; border: 1px solid {gris}; border-radius: 10px; }
QFrame[rol="renglonCarrito"][seleccionado="true"] { background: {fondo}; border: 2px solid {cyan}; }
QLabel[rol="nombreRenglon"] { font-size: 14px; font-weight: 600; color: {navy}; }
QLabel[rol="detalleRenglon"] { font-size: 12px; color: {pizarra}; }
QLabel[rol="detalleRenglon"][conMarca="true"] { color: {verde}; }
QLabel[rol="importeRenglon"] { font-family: "{titulo}"; font-size: 15px; font-weight: 600; color: {navy}; }
QPushButton[rol="quitarRenglon"] { background: transparent; color: {rojo}; border: none; min-height: 40px; padding: 0;
    font-size: 16px; }
QPushButton[rol="quitarRenglon"]:hover { background: {fondo}; }
QPushButton[rol="pasoCarrito"] { background: {fondo}; color: {navy}; border: 1px solid {gris}; border-radius: 20px;
    min-height: 40px; padding: 0; font-size: 20px; }
QFrame[rol="fichaVenta"] { background: {fondo}; border: 1px solid {gris}; border-radius: 20px; min-height: 40px; }
QPushButton[rol="accionVenta"] { font-family: "{cuerpo}"; font-size: 13px; font-weight: 500; min-height: 40px;
    padding: 0 6px; border-radius: 10px; background: {blanco}; color: {navy}; border: 1px solid {gris}; }
QPushButton[rol="accionVenta"]:hover { background: {fondo}; }
QPushButton[rol="accionVenta"][apagada="true"] { color: {azulPalido}; }
QPushButton[rol="teclaVenta"] { font-family: "{titulo}"; font-size: 20px; font-weight: 500; min-height: 40px; padding: 0;
    border-radius: 10px; background: {blanco}; color: {navy}; border: 1px solid {gris}; }
QPushButton[rol="teclaVenta"]:hover { background: {fondo}; }
QPushButton[rol="teclaVenta"]:disabled { background: {fondo}; color: {azulPalido}; }
QPushButton[rol="teclaVenta"][tipo="modo"] { font-size: 14px; background: {fondo}; }
QPushButton[rol="teclaVenta"][tipo="modo"]:checked { background: {navy}; color: {blanco}; border-color: {navy}; }
QPushButton[rol="teclaVenta"][tipo="cliente"] { font-size: 15px; background: {fondo}; }
QPushButton[rol="teclaVenta"][tipo="cobrar"] { font-size: 17px; font-weight: 600; background: {verde}; color: {blanco};
    border-color: {verde}; }
QPushButton[rol="teclaVenta"][tipo="cobrar"]:disabled { background: {gris}; color: {pizarra}; border-color: {gris}; }
QPushButton[rol="pestanaCategoria"] { font-family: "{cuerpo}"; font-size: 14px; font-weight: 500; min-height: 40px;
    max-height: 40px; padding: 0 14px; border-radius: 20px; background: {blanco}; color: {navy}; border: 1px solid {gris}; }
QPushButton[rol="pestanaCategoria"]:hover { background: {fondo}; }
QPushButton[rol="pestanaCategoria"][tipo="ruta"] { background: {fondo}; }
QPushButton[rol="pestanaCategoria"]:checked { background: {navy}; color: {blanco}; border-color: {navy}; }
QLabel[rol="errorRejilla"] { color: {rojo}; font-size: 15px; }
QToolButton[rol="infoTarjeta"] { background: transparent; border: none; }
QPushButton[rol="barraCarrito"] { background: {verde}; border-radius: 0; min-height: 56px; padding: 0; }
QPushButton[rol="barraCarrito"]:hover { background: {verde}; }
QLabel[rol="textoBarraCarrito"] { color: {blanco}; font-family: "{titulo}"; font-size: 16px; font-weight: 600; }
QPushButton[rol="filaEspera"] { background: {blanco}; color: {navy}; border: 1px solid {gris}; border-radius: 12px;
    text-align: left; padding: 0; }
QPushButton[rol="filaEspera"]:hover { background: {fondo}; }
QLabel[rol="tituloEspera"] { font-family: "{titulo}"; font-size: 15px; font-weight: 600; color: {navy}; }
QToolButton[rol="descartarEspera"] { background: transparent; border: none; border-radius: 22px; }
QToolButton[rol="descartarEspera"]:hover { background: {fondo}; }
QLabel[rol="sufijoCampo"] { font-family: "{titulo}"; font-size: 18px; color: {pizarra}; }
QWidget[rol="barraApp"] QToolButton[rol="lectorListo"] { font-family: "{cuerpo}"; font-size: 13px; color: {azulPalido}; }

/* Pantalla principal: franjas, barra inferior y botón central */
QWidget[rol="franja"] { background: {navy}; min-height: 44px; }
QWidget[rol="franja"][tono="cian"] { background: {cyan}; }
QWidget[rol="franja"][tono="cian"] QPushButton[rol="franja"] { color: {blanco}; border-color: {blanco}; }
QWidget[rol="franja"] QLabel { color: {blanco}; font-family: "{titulo}"; font-size: 14px; }
QPushButton[rol="franja"] { background: transparent; color: {azulPalido}; border: 1px solid {azulPalido};
                            border-radius: 10px; min-height: 40px; font-size: 13px; padding: 0 12px; }
QWidget[rol="barraInferior"] { background: {blanco}; border-top: 1px solid {gris}; }
QToolButton[rol="itemBarra"] { background: transparent; border: none; color: {pizarra}; font-size: 14px; }
QToolButton[rol="itemBarra"][elegido="true"] { color: {verde}; font-weight: 700; }
QPushButton[rol="central"] { background: {blanco}; border: 2px solid {gris}; border-radius: 24px; min-height: 0;
                             padding: 0; }
QPushButton[rol="central"][elegido="true"] { border: 3px solid {verde}; }

/* Pestaña Más y ajustes */
QLabel[rol="baldosaIcono"] { background: #E0F4F9; border-radius: 10px; }
QLabel[rol="seccion"] { color: {pizarra}; font-family: "{titulo}"; font-size: 12px; font-weight: 600;
                        letter-spacing: 1px; }
QLabel[rol="tituloGrande"] { font-family: "{titulo}"; font-size: 24px; font-weight: 700; color: {navy}; }
QLabel[rol="cajaInfo"] { background: #E0F4F9; border: 1px solid {cyan}; border-radius: 10px; padding: 12px; }
QFrame[rol="divisor"] { color: {gris}; }

/* Tablero de inicio, alertas y lo que se está acabando */
QLabel[rol="montoMediano"] { font-family: "{titulo}"; font-size: 20px; font-weight: 700; color: {navy}; }
QFrame[rol="tarjetaOscura"] QLabel[rol="chipHoy"] { background: rgba(255, 255, 255, 30); border-radius: 14px;
                                                     padding: 6px 12px; font-weight: 600; }
QFrame[rol="tarjeta"][tono="aviso"] { background: #FFF4E0; border-color: {naranja}; }
QLabel[rol="textoAviso"] { color: {navy}; font-weight: 600; }
QLabel[rol="tituloAlerta"] { font-family: "{titulo}"; font-size: 15px; font-weight: 600; color: {navy}; }
QLabel[rol="detalleAlerta"] { font-size: 13px; color: {pizarra}; }
QLabel[rol="montoAlerta"] { font-family: "{titulo}"; font-size: 15px; font-weight: 700; color: {cyan}; }
QLabel[rol="conteoAlerta"] { color: {blanco}; background: {cyan}; border-radius: 11px; padding: 0 7px;
                             font-weight: 700; }
QLabel[rol="montoAlerta"][tono="alta"] { color: {rojo}; }
QLabel[rol="montoAlerta"][tono="media"] { color: {naranja}; }
QLabel[rol="conteoAlerta"][tono="alta"] { background: {rojo}; }
QLabel[rol="conteoAlerta"][tono="media"] { background: {naranja}; }
QLabel[rol="estadoBajo"] { border-radius: 12px; padding: 0 10px; font-weight: 600; color: {blanco}; }
QLabel[rol="estadoBajo"][tono="agotado"] { background: {rojo}; }
QLabel[rol="estadoBajo"][tono="quedan"] { background: {ambar}; }
QLabel[rol="tituloVacio"] { font-family: "{titulo}"; font-size: 18px; font-weight: 600; color: {navy}; }

/* Cortes: montos con tono (el rojo sobre la tarjeta oscura, claro) */
QLabel[rol="montoMediano"][tono="exito"] { color: {verde}; }
QLabel[rol="montoMediano"][tono="error"] { color: {rojo}; }
QFrame[rol="tarjetaOscura"] QLabel[tono="error"] { color: {rojoClaro}; }

/* Cobro y venta hecha */
QPushButton[rol="metodoLista"] { background: {blanco}; color: {navy}; border: 1px solid {gris}; text-align: left;
                                 padding: 0 14px; }
QPushButton[rol="metodoLista"]:checked, QPushButton[rol="metodoBoton"]:checked { background: {navy}; color: {blanco};
                                 border-color: {navy}; }
QPushButton[rol="metodoBoton"] { background: {blanco}; color: {navy}; border: 1px solid {gris}; padding: 0 6px; }
QLineEdit[rol="campoMonto"] { font-family: "{titulo}"; font-size: 22px; font-weight: 600; min-height: 48px; }
QLabel[rol="vuelto"] { color: {verde}; font-family: "{titulo}"; font-size: 18px; font-weight: 700; }
QLabel[rol="falta"] { color: {rojo}; font-family: "{titulo}"; font-size: 18px; font-weight: 700; }
QLabel[rol="textoExito"] { color: {verde}; font-size: 14px; font-weight: 600; }
QLabel[rol="clienteCobro"] { background: {fondo}; border-radius: 10px; padding: 10px; color: {navy};
                             font-family: "{titulo}"; font-weight: 600; }
QLabel[rol="tituloHecho"] { font-family: "{titulo}"; font-size: 26px; font-weight: 700; color: {navy}; }
QLabel[rol="cajaProvisional"] { background: #FFF4E0; border: 1px solid {naranja}; border-radius: 10px; padding: 12px;
                                color: {navy}; }
QFrame[rol="cajaFiscal"] { background: {fondo}; border-radius: 12px; }
QFrame[rol="cajaFiscal"][emitido="true"] { background: #E6F6EC; }
QFrame[rol="cajaFiscal"][emitido="true"] QLabel { color: {verde}; }

/* Caja sin cerrar: página azul marino */
QWidget[rol="paginaMarino"] { background: {navy}; }
QLabel[rol="tituloMarino"] { color: {blanco}; font-family: "{titulo}"; font-size: 24px; font-weight: 700; }
QLabel[rol="textoMarino"] { color: {azulPalido}; font-size: 15px; }

/* Recibo en pantalla: tarjeta blanca como el papel del ticket */
QFrame[rol="recibo"] { background: {blanco}; border: 1px solid {gris}; border-radius: 12px; }
QFrame[rol="recibo"] QLabel { color: {navy}; font-size: 13px; }
QFrame[rol="recibo"] QLabel[rol="tiendaRecibo"] { font-family: "{titulo}"; font-size: 20px; font-weight: 700; }
QFrame[rol="recibo"] QLabel[rol="detalleRecibo"] { color: {pizarra}; font-size: 12px; }
QFrame[rol="recibo"] QLabel[rol="notaRecibo"] { color: {pizarra}; font-size: 11px; }
QFrame[rol="recibo"] QLabel[rol="importeRecibo"] { font-weight: 600; }
QFrame[rol="recibo"] QLabel[rol="totalRecibo"] { font-family: "{titulo}"; font-size: 17px; font-weight: 700; }
QFrame[rol="recibo"] QLabel[rol="encfRecibo"] { font-family: "{titulo}"; font-size: 17px; font-weight: 700; }
QFrame[rol="recibo"] QLabel[rol="graciasRecibo"] { font-family: "{titulo}"; font-size: 14px; font-weight: 600; }
QFrame[rol="recibo"] QLabel[rol="firmaRecibo"] { color: {azulPalido}; font-size: 10px; }
QFrame[rol="reglaRecibo"] { background: {gris}; border: none; }

/* Crédito: cuentas por cobrar y recordatorios */
QFrame[rol="tarjeta"][vencida="true"] { border: 2px solid {rojo}; }
QLabel[rol="venceCredito"] { font-size: 14px; color: {pizarra}; }
QLabel[rol="venceCredito"][vencida="true"] { color: {rojo}; font-weight: 600; }
QLabel[rol="debeCredito"] { font-family: "{titulo}"; font-size: 15px; font-weight: 600; color: {navy}; }
QLabel[rol="debeCredito"][vencida="true"] { color: {rojo}; }
QLabel[rol="estadoCredito"] { font-size: 13px; color: {pizarra}; }
QLabel[rol="estadoCredito"][tono="hoy"] { color: {naranja}; }
QLabel[rol="estadoCredito"][tono="vencida"] { color: {rojo}; }
QPushButton[rol="whatsapp"]:disabled { background: {gris}; color: {pizarra}; }

/* Entrada de mercancía: el cartel mientras lee, la línea de la factura y la barra gris del pie */
QLabel[rol="cartelLectura"] { background: #E0F4F9; color: {navy}; font-weight: 600; border-radius: 10px;
                              padding: 10px 12px; }
QLabel[rol="cabeceraFactura"] { color: {navy}; font-weight: 600; }
QLabel[rol="barraLeyendo"] { background: {gris}; color: {pizarra}; font-weight: 600; border-radius: 12px;
                             padding: 14px; }

/* Estados financieros y conciliación (sin color propio: lo pone el tono de cada monto) */
QLabel[rol="subtotalEstado"] { font-weight: 600; }
QFrame[rol="insigniaResultado"] { background: rgba(255, 255, 255, 30); border-radius: 14px; }
QFrame[rol="tarjetaOscura"] QLabel[tono="exito"] { color: {verde}; }
QFrame[rol="cuadre"] QLabel[rol="textoCuadre"] { font-size: 15px; }
QWidget[rol="barraApp"] QToolButton[rol="accionTexto"] { font-family: "{titulo}"; font-size: 15px; font-weight: 600; padding: 0 12px; }

/* Contabilidad: gastos y cuentas por pagar, abonos y movimientos de dinero */
QLabel[rol="finalFila"][tono="vencida"] { color: {rojo}; }
QLabel[rol="finalFila"][tono="pendiente"] { color: {naranja}; }
QLabel[rol="venceMovimiento"] { font-size: 13px; color: {rojo}; font-weight: 600; }
QLabel[rol="finalFila"][tono="exito"] { color: {verde}; }
QLabel[rol="finalFila"][tono="error"] { color: {rojo}; }

/* Marca de foco del teclado, al final para ganar a las reglas de cada rol: el borde cian del acento en
   todo lo que toma el foco (muchas cajas no tienen ratón) */
QPushButton:focus, QPushButton[rol]:focus, QPushButton[rol][tipo]:focus, QToolButton:focus, QToolButton[rol]:focus,
QFrame[rol="tarjeta"]:focus { border: 2px solid {cyan}; }
QPushButton[rol="central"]:focus, QPushButton[rol="central"][elegido="true"]:focus { border: 3px solid {cyan}; }
QWidget[rol="barraApp"] QToolButton:focus { border: 2px solid {cyan}; border-radius: 10px; }
QWidget[rol="franja"] QPushButton[rol="franja"]:focus { border: 2px solid {blanco}; }
QCheckBox:focus { border: 2px solid {cyan}; border-radius: 8px; padding: 0 6px; }
QSpinBox:focus, QDoubleSpinBox:focus { border: 1.6px solid {cyan}; }
ListaRefrescable:focus { border: 2px solid {cyan}; border-radius: 12px; }
)CSS");
    // Maps each brace token to a value. Most tokens become a Colores hex string and two become
    // font families. {gris} takes grisClaro, not a colour named gris. Hardcoded colours in the
    // sheet, such as #16345c, #E0F4F9 and the rgba veils, are not tokens and don't follow Colores.
    const std::pair<const char*, QString> valores[] = {
        {"{navy}", hex(navy)},       {"{cyan}", hex(cyan)},          {"{rojo}", hex(rojo)},
        {"{verde}", hex(verde)},     {"{pizarra}", hex(pizarra)},    {"{gris}", hex(grisClaro)},
        {"{ambar}", hex(ambar)},     {"{fondo}", hex(fondo)},        {"{blanco}", hex(blanco)},
        {"{whatsapp}", hex(whatsapp)}, {"{titulo}", familiaTitulo}, {"{cuerpo}", familiaCuerpo},
        {"{naranja}", hex(naranja)},   {"{azulPalido}", hex(azulPalido)},
        {"{rojoClaro}", hex(rojoClaro)},
    };
    // replace changes every occurrence of each token across the sheet, one full pass per entry. A
    // token written in the sheet but absent from this table stays there as literal braced text.
    for (const auto& [clave, valor] : valores) t.hojaEstilo.replace(QLatin1String(clave), valor);
    return t;
}
