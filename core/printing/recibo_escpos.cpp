/*
 * Turns sale, return and test data into ESC/POS byte tickets: each builder appends titles, rows,
 * rules, a feed and a cut to a caller-supplied EscPos generator and returns gen.bytes(). Text is
 * folded through two lazily built lookup tables: the sale one keeps unmapped characters, while the
 * return one keeps only printable ASCII. Money goes through Tarin::_miles, with an RD$ prefix and
 * no thousands separator on sales and plain grouped digits on returns. The drawer preference comes
 * from Ajustes, and any storage failure reads as no.
 */
#include "core/printing/recibo_escpos.h"

#include "core/platform/ajustes.h"
#include "core/printing/fecha_recibo.h"
#include "core/shell/tarin.h"

#include <QHash>
#include <QList>

#include <cmath>

using Estilo = EscPos::Estilo;

namespace {

// Joins the contact fields, and also the order name and its date, on one centered line.
const QString kSeparador = QStringLiteral("  -  ");

using Plegado = QHash<char32_t, QString>;

// Plegados: letras que el papel no lleva bien pasan a su forma sin acento. Esto lo comparten los dos; el de
// venta suma los signos de apertura y el de devolución los guiones, la cedilla y los puntos suspensivos.
Plegado plegadoComun()
{
    return {
        {U'á', QStringLiteral("a")},  {U'é', QStringLiteral("e")},  {U'í', QStringLiteral("i")},
        {U'ó', QStringLiteral("o")},  {U'ú', QStringLiteral("u")},  {U'ü', QStringLiteral("u")},
        {U'Á', QStringLiteral("A")},  {U'É', QStringLiteral("E")},  {U'Í', QStringLiteral("I")},
        {U'Ó', QStringLiteral("O")},  {U'Ú', QStringLiteral("U")},  {U'Ü', QStringLiteral("U")},
        {U'ñ', QStringLiteral("n")},  {U'Ñ', QStringLiteral("N")},  {U'°', QStringLiteral("o")},
        {U'“', QStringLiteral("\"")}, {U'”', QStringLiteral("\"")}, {U'’', QStringLiteral("'")},
    };
}

// Function-local static, so the table is built on the first call and shared by every later _ascii
// call.
const Plegado& tablaVenta()
{
    static const Plegado t = [] {
        Plegado p = plegadoComun();
        p.insert(U'¡', QStringLiteral("!"));
        p.insert(U'¿', QStringLiteral("?"));
        return p;
    }();
    return t;
}

const Plegado& tablaDevolucion()
{
    static const Plegado t = [] {
        Plegado p = plegadoComun();
        p.insert(U'ç', QStringLiteral("c"));
        p.insert(U'Ç', QStringLiteral("C"));
        // Middle dot, em dash and en dash all print as a plain hyphen.
        for (const char32_t guion : {U'·', U'—', U'–'})
            p.insert(guion, QStringLiteral("-"));
        p.insert(U'‘', QStringLiteral("'"));
        p.insert(U'…', QStringLiteral("..."));
        return p;
    }();
    return t;
}

// Fila de totales: etiqueta a la izquierda, cifra a la derecha, mitad y mitad.
void filaTotal(EscPos& gen, const QString& etiqueta, double valor)
{
    gen.fila(etiqueta, _money(valor), 6, Estilo::Normal, Estilo::Derecha);
}

// Builds "qty x name", leaving the name blank when the id is missing from the receipt's articles
// map, and appends the discount rounded to a whole percent: 12.6 prints as " (-13%)", while zero
// or negative adds nothing.
QString etiquetaArticulo(const DatosRecibo& recibo, int id, double cantidad)
{
    const auto articulo = recibo.articulos.constFind(id);
    QString t = Tarin::cant(cantidad) + QStringLiteral(" x ") +
                (articulo != recibo.articulos.cend() ? articulo->nombreMostrar() : QString());
    const double desc = recibo.descDe(id);
    if (desc > 0) t += QStringLiteral(" (-%1%)").arg(Tarin::cant(std::round(desc)));
    return t;
}

} // namespace

EscPos _gen(int anchoMm)
{
    return EscPos(anchoMm);
}

QByteArray construirTicketVenta(EscPos& gen, const DatosRecibo& recibo, bool abreGaveta)
{
    const ResultadoVenta& venta = recibo.venta;
    // The drawer pulse goes first, ahead of any text.
    if (abreGaveta) gen.gaveta();
    gen.linea(_ascii(recibo.tienda), Estilo::Titulo);

    QStringList contacto;
    // RNC and phone share one line, and each is omitted when empty; with both empty the line is
    // skipped.
    if (!recibo.rnc.isEmpty()) contacto << QStringLiteral("RNC: ") + recibo.rnc;
    if (!recibo.telefono.isEmpty()) contacto << QStringLiteral("Tel: ") + recibo.telefono;
    if (!contacto.isEmpty()) gen.linea(_ascii(contacto.join(kSeparador)), Estilo::Centro);
    if (!recibo.direccion.isEmpty()) gen.linea(_ascii(recibo.direccion), Estilo::Centro);
    gen.linea(_ascii(venta.name + kSeparador + _fecha(venta.fecha)), Estilo::Centro);
    gen.regla();

    // One row per item, with the label on the left and recibo.importe(id) on the right.
    for (const auto& [id, cantidad] : recibo.items)
        gen.fila(_ascii(etiquetaArticulo(recibo, id, cantidad)), _money(recibo.importe(id)), 8,
                 Estilo::Normal, Estilo::Derecha);
    gen.regla();

    const double itbis = venta.itbis.value_or(0);
    // Without a server subtotal, it falls back to total minus ITBIS.
    const double subtotal = venta.subtotal.value_or(recibo.total - itbis);
    // The 18% tax is backed out to its taxed base. ITBIS 18 gives gravado 100; with subtotal 150
    // the exempt part is 50, so Gravado 100, ITBIS 18 and Exento 50 print. With subtotal 100 only
    // Subtotal and ITBIS print.
    const double gravado = itbis > 0 ? itbis / 0.18 : 0;
    const double exento = subtotal - gravado;
    // The half-cent threshold absorbs floating residue from the division, so a fully taxed sale
    // shows no exempt line.
    const bool hayExento = exento > 0.005;
    if (itbis > 0) {
        if (hayExento)
            filaTotal(gen, QStringLiteral("Gravado"), gravado);
        else
            filaTotal(gen, QStringLiteral("Subtotal"), subtotal);
        filaTotal(gen, QStringLiteral("ITBIS (18%)"), itbis);
    }
    if (hayExento) filaTotal(gen, QStringLiteral("Exento de ITBIS"), exento);
    // TOTAL prints in every case, even with no ITBIS and no exempt amount.
    gen.fila(QStringLiteral("TOTAL"), _money(recibo.total), 6, Estilo::IzquierdaNegrita, Estilo::TotalCifra);

    gen.linea(_ascii(QStringLiteral("Pago: ") + recibo.pago));
    // An empty client name counts as no client, which also decides whether the fiscal block prints
    // Consumidor Final.
    const bool hayCliente = recibo.cliente && !recibo.cliente->isEmpty();
    if (hayCliente) gen.linea(_ascii(QStringLiteral("Cliente: ") + *recibo.cliente));
    if (recibo.recibido) gen.linea(_ascii(QStringLiteral("Recibido: ") + _money(*recibo.recibido)));
    if (recibo.vuelto) gen.linea(_ascii(QStringLiteral("Vuelto: ") + _money(*recibo.vuelto)));

    // The fiscal block uses a generic title when the server sends none. It prints the security
    // code and the QR only when they are present and non-empty.
    if (venta.tieneECF()) {
        gen.regla();
        gen.linea(_ascii(venta.ecfTitulo.value_or(QStringLiteral("Comprobante Fiscal Electronico"))),
                  Estilo::CentroNegrita);
        gen.linea(_ascii(*venta.encf), Estilo::CentroNegrita);
        if (!hayCliente) gen.linea(QStringLiteral("Consumidor Final"), Estilo::Centro);
        if (venta.codigoSeguridad && !venta.codigoSeguridad->isEmpty())
            gen.linea(_ascii(QStringLiteral("Codigo de seguridad: ") + *venta.codigoSeguridad),
                      Estilo::Centro);
        if (venta.qrUrl && !venta.qrUrl->isEmpty()) gen.qr(*venta.qrUrl);
    }
    gen.regla();
    gen.linea(QStringLiteral("Gracias por su compra"), Estilo::Centro);
    // Every builder ends with a feed and a cut before taking the bytes.
    gen.avanzar();
    gen.cortar();
    return gen.bytes();
}

QByteArray construirTicketDevolucion(EscPos& gen, const QString& tienda, const QList<LineaDevuelta>& lineas,
                                     const QString& nombre, double total)
{
    // Every variable text field here is folded with the return table, so only printable ASCII
    // reaches the printer; the fixed labels are already ASCII.
    gen.linea(_asciiDevolucion(tienda), Estilo::Titulo);
    gen.linea(QStringLiteral("DEVOLUCION"), Estilo::CentroNegrita);
    gen.linea(_asciiDevolucion(nombre), Estilo::Centro);
    gen.regla();
    for (const LineaDevuelta& l : lineas) {
        // Sin decimales, el medio lejos del cero (1.5 → 2, −1.5 → −2); el + 0.0 quita el "-0".
        const double unidades = std::isfinite(l.qty) ? std::round(l.qty) + 0.0 : 0;
        gen.fila(Tarin::cant(unidades) + QStringLiteral(" x ") + _asciiDevolucion(l.nombre),
                 _moneyDevolucion(l.monto), 8, Estilo::Normal, Estilo::Derecha);
    }
    gen.regla();
    // The returned total prints as given, with grouped digits and no currency prefix.
    gen.fila(QStringLiteral("DEVUELTO"), _moneyDevolucion(total), 6, Estilo::IzquierdaNegrita,
             Estilo::TotalCifra);
    gen.regla();
    gen.linea(QStringLiteral("Comprobante de devolucion"), Estilo::Centro);
    gen.avanzar();
    gen.cortar();
    return gen.bytes();
}

// The flag only picks the wording for the USB or network printer; the layout is the same.
QByteArray construirTicketPrueba(EscPos& gen, bool usb)
{
    gen.linea(QStringLiteral("Tarin"), Estilo::Titulo);
    gen.linea(usb ? QStringLiteral("Prueba de impresion (USB)") : QStringLiteral("Prueba de impresion (red)"),
              Estilo::Centro);
    gen.regla();
    gen.linea(usb ? QStringLiteral("Si lees esto, la impresora USB quedo lista.")
                  : QStringLiteral("Si lees esto, la impresora de red quedo lista."),
              Estilo::Centro);
    gen.avanzar();
    gen.cortar();
    return gen.bytes();
}

bool abreGavetaPref()
{
    try {
        return Ajustes::de().booleano(QStringLiteral("impresora_abre_gaveta"));
    } catch (...) {
        // Un almacén que falla no abre el cajón ni impide el ticket.
        return false;
    }
}

// Walks UTF-16 units. A character outside the BMP passes through as its two surrogates, like any
// character with no table entry.
QString _ascii(const QString& texto)
{
    const auto& tabla = tablaVenta();
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        const auto i = tabla.constFind(char32_t(c.unicode()));
        if (i != tabla.cend())
            r += *i;
        else
            r += c;
    }
    return r;
}

QString _asciiDevolucion(const QString& texto)
{
    const auto& tabla = tablaDevolucion();
    QString r;
    r.reserve(texto.size());
    // Walks whole code points, and after folding drops anything outside 32..126: 'ç' becomes 'c',
    // while an unmapped '€' or a tab disappears.
    for (const char32_t c : texto.toUcs4()) {
        const auto i = tabla.constFind(c);
        const QString plegado = i != tabla.cend() ? *i : QString::fromUcs4(&c, 1);
        for (const QChar p : plegado)
            if (p.unicode() >= 32 && p.unicode() <= 126) r += p;
    }
    return r;
}

// With the header's example, _miles giving "1,234.50" becomes "RD$1234.50".
QString _money(double x)
{
    // Los mismos dígitos y redondeo que el dinero en pantalla, sin separador de miles.
    return QStringLiteral("RD$") + Tarin::_miles(x).remove(u',');
}

QString _moneyDevolucion(double x)
{
    return Tarin::_miles(x);
}

// An absent or unreadable date falls back to the current time, then shows as day/month/year
// hours:minutes.
QString _fecha(const std::optional<QString>& fecha)
{
    return _momentoRecibo(fecha).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}
