/*
 * Builds synthetic supplier invoices as images for tests of invoice reading. An index n picks a
 * supplier layout, a date, a numbering style and a shuffled set of article lines. The page is then
 * painted through Pintor, which records each painted word and its ink box next to the image.
 * facturaDibujada returns the image together with the values a reader should recover (number,
 * date, lines, total) and those word boxes. comoFoto and comoPng encode a page; comoFoto first
 * rotates, shades and adds noise to it.
 */
#include "facturas_dibujadas.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

using TarinTienda::Palabra;

namespace {

// Page size in pixels; 2200 × √2 ≈ 3111 keeps the A4 proportion.
constexpr int ancho = 2200;
constexpr int alto = 3111; // A4

// The column kind drives both the cell content and the alignment: Desc and Codigo are anchored on
// their left edge, all other kinds on their right edge.
enum class Col
{
    Cant,
    Desc,
    Costo,
    Importe,
    Codigo,
    Unidad
};

// izquierda and derecha are page x coordinates in pixels. Only one of them is used, depending on
// the alignment chosen by col.
struct Columna
{
    Col col;
    QString titulo;
    int izquierda, derecha;
};

// rncImpreso is the RNC as printed with dashes, rnc the digits-only value expected from reading.
// itbisEncima adds 18 % on top of the line sum, pesos prefixes RD$ on amounts and totals, and
// dosColumnas puts the invoice data to the right of the supplier header instead of below it.
struct Proveedor
{
    QString nombre, rncImpreso, rnc, familia, direccion;
    QList<Columna> columnas;
    enum
    {
        Ncf,
        FacturaNo,
        NoFactura,
        FacturaNumeral,
        ECf
    } numeracion;
    bool itbisEncima, pesos, dosColumnas;
};

// The invoice index picks one of these layouts by n modulo the list size. Every layout ends its
// last column at x 2080, which the footer totals align to.
const QList<Proveedor>& proveedores()
{
    static const QList<Proveedor> p = {
        {QStringLiteral("Distribuidora del Cibao, SRL"),
         QStringLiteral("1-01-54321-8"),
         QStringLiteral("101543218"),
         QStringLiteral("DejaVu Sans"),
         QStringLiteral("Av. Duarte No. 45, Santiago"),
         {{Col::Cant, QStringLiteral("Cant."), 120, 260},
          {Col::Desc, QStringLiteral("Descripción"), 320, 1300},
          {Col::Costo, QStringLiteral("Precio"), 1400, 1700},
          {Col::Importe, QStringLiteral("Importe"), 1760, 2080}},
         Proveedor::Ncf,
         true,
         false,
         true},
        {QStringLiteral("Comercial Hermanos Peña"),
         QStringLiteral("130-45678-2"),
         QStringLiteral("130456782"),
         QStringLiteral("DejaVu Serif"),
         QStringLiteral("Calle El Conde 112, Santo Domingo"),
         {{Col::Codigo, QStringLiteral("Código"), 120, 330},
          {Col::Desc, QStringLiteral("Descripción"), 380, 1250},
          {Col::Cant, QStringLiteral("Cant."), 1290, 1440},
          {Col::Costo, QStringLiteral("P. Unit."), 1490, 1760},
          {Col::Importe, QStringLiteral("Total"), 1800, 2080}},
         Proveedor::FacturaNo,
         false,
         false,
         false},
        {QStringLiteral("Almacenes La Económica"),
         QStringLiteral("101-98765-3"),
         QStringLiteral("101987653"),
         QStringLiteral("Inter"),
         QStringLiteral("Carretera Mella Km 9, Santo Domingo Este"),
         {{Col::Desc, QStringLiteral("Descripción"), 120, 1150},
          {Col::Cant, QStringLiteral("Cantidad"), 1200, 1420},
          {Col::Costo, QStringLiteral("Costo"), 1470, 1740},
          {Col::Importe, QStringLiteral("Importe"), 1780, 2080}},
         Proveedor::Ncf,
         true,
         true,
         true},
        {QStringLiteral("Farmacéutica del Caribe"),
         QStringLiteral("131-22334-5"),
         QStringLiteral("131223345"),
         QStringLiteral("Poppins"),
         QStringLiteral("Av. 27 de Febrero 301, Santo Domingo"),
         {{Col::Desc, QStringLiteral("Descripción"), 120, 1400},
          {Col::Cant, QStringLiteral("Cant"), 1500, 1700},
          {Col::Costo, QStringLiteral("Precio"), 1760, 2080}},
         Proveedor::NoFactura,
         false,
         false,
         false},
        {QStringLiteral("Importadora Quisqueya"),
         QStringLiteral("1-30-99887-1"),
         QStringLiteral("130998871"),
         QStringLiteral("DejaVu Sans Mono"),
         QStringLiteral("Zona Franca Las Américas, Nave 4"),
         {{Col::Codigo, QStringLiteral("Cód."), 120, 290},
          {Col::Desc, QStringLiteral("Descripción"), 330, 1120},
          {Col::Unidad, QStringLiteral("Und"), 1150, 1260},
          {Col::Cant, QStringLiteral("Cant"), 1290, 1420},
          {Col::Costo, QStringLiteral("Precio Unit."), 1460, 1750},
          {Col::Importe, QStringLiteral("Valor Total"), 1790, 2080}},
         Proveedor::ECf,
         true,
         false,
         true},
        {QStringLiteral("Ferretería Bisonó Hnos."),
         QStringLiteral("102-33445-9"),
         QStringLiteral("102334459"),
         QStringLiteral("DejaVu Serif"),
         QStringLiteral("Calle Restauración 8, La Vega"),
         {{Col::Cant, QStringLiteral("Cantidad"), 120, 330},
          {Col::Codigo, QStringLiteral("Código"), 380, 560},
          {Col::Desc, QStringLiteral("Descripción"), 600, 1420},
          {Col::Costo, QStringLiteral("Precio"), 1480, 1760},
          {Col::Importe, QStringLiteral("Importe"), 1800, 2080}},
         Proveedor::FacturaNumeral,
         false,
         true,
         false},
    };
    return p;
}

struct Articulo
{
    const char* nombre;
    double costo;
    bool porPeso;
};

// porPeso articles get half-unit quantities. The list is longer than the default maximum of 30
// lines, so default invoices never repeat an article.
const QList<Articulo>& articulos()
{
    static const QList<Articulo> a = {
        {"ARROZ SELECTO 5 LB", 215.00, false},
        {"Aceite de soya 1 galón", 685.50, false},
        {"Leche evaporada 315 g", 48.75, false},
        {"Salami especial 2 lb", 189.90, false},
        {"Habichuelas rojas 14 oz", 62.25, false},
        {"Azúcar crema 4 lb", 138.00, false},
        {"CAFÉ MOLIDO 1 LB", 420.00, false},
        {"Pasta de tomate 8 oz", 35.40, false},
        {"Sardinas en salsa 155 g", 57.80, false},
        {"Harina de trigo 2 lb", 74.35, false},
        {"Queso de freír", 165.00, true},
        {"Jamón picnic", 142.50, true},
        {"DETERGENTE EN POLVO 1 KG", 128.90, false},
        {"Jabón de cuaba", 26.00, false},
        {"Papel higiénico 4 rollos", 96.60, false},
        {"Cloro 1 galón", 89.75, false},
        {"Refresco de cola 2 L", 72.00, false},
        {"Agua purificada 20 L", 65.00, false},
        {"Galletas de soda paquete", 44.10, false},
        {"Mantequilla 1 lb", 210.40, false},
        {"Huevos cartón de 30", 265.00, false},
        {"Avena en hojuelas 400 g", 83.95, false},
        {"Sal yodada 1 kg", 18.50, false},
        {"Vinagre blanco 16 oz", 27.30, false},
        {"Salsa de soya 10 oz", 49.00, false},
        {"Espaguetis 1 lb", 41.60, false},
        {"CERVEZA PRESIDENTE 12 OZ", 98.00, false},
        {"Ron añejo 700 ml", 545.00, false},
        {"Acetaminofén 500 mg caja", 310.00, false},
        {"Alcohol isopropílico 16 oz", 112.25, false},
        {"Vitamina C 1000 mg frasco", 455.80, false},
        {"Suero oral sobre", 38.00, false},
        {"Tornillo para madera 2 pulg", 4.35, false},
        {"Clavos de acero 3 pulg lb", 95.00, false},
        {"Cemento gris funda 42.5 kg", 615.00, false},
        {"Pintura acrílica blanca galón", 1250.00, false},
        {"Tubo PVC 1/2 pulg 19 pies", 187.45, false},
        {"Cinta aislante negra", 45.90, false},
        {"Bombillo LED 9 W", 79.00, false},
        {"Candado de latón 40 mm", 365.70, false},
        {"Manguera de jardín 50 pies", 1875.00, false},
        {"Pollo entero", 79.50, true},
        {"Cebolla roja", 48.00, true},
        {"Ajo importado", 145.00, true},
        {"Plátano verde unidad", 17.00, false},
        {"Yuca", 35.00, true},
        {"Chocolate de taza 8 oz", 68.40, false},
        {"Mayonesa 16 oz", 132.15, false},
    };
    return a;
}

// The US English locale gives comma thousands and a dot decimal: 1875.5 becomes "1,875.50", or
// "RD$1,875.50" with pesos.
QString cifra(double v, bool pesos = false)
{
    static const QLocale en(QLocale::English, QLocale::UnitedStates);
    return (pesos ? QStringLiteral("RD$") : QString()) + en.toString(v, 'f', 2);
}

// Whole numbers print without decimals (3.0 → "3"); others print one decimal (2.5 → "2.5"), which
// is exact because generated quantities are multiples of 0.5.
QString cantidad(double v)
{
    return std::abs(v - std::round(v)) < 1e-9 ? QString::number(qint64(std::round(v)))
                                              : QString::number(v, 'f', 1);
}

// Dibuja un texto y anota cada palabra con su caja de tinta, como la daría el reconocimiento.
class Pintor
{
public:
    // The QPainter begins on img here and stays active until the Pintor is destroyed. Both the
    // image and the word list must outlive it.
    Pintor(QImage& img, QList<Palabra>& palabras) : _p(&img), _palabras(palabras)
    {
        _p.setRenderHint(QPainter::TextAntialiasing);
        _p.setPen(Qt::black);
    }
    // A pixel size keeps text heights in image pixels whatever the screen DPI.
    void fuente(const QString& familia, int px, bool negrita = false)
    {
        QFont f(familia);
        f.setPixelSize(px);
        f.setBold(negrita);
        _p.setFont(f);
    }
    // x es el borde izquierdo, o el derecho con `derecha`; y la línea base.
    void texto(int x, int y, const QString& t, bool derecha = false)
    {
        // Metrics come from the painter's current font, so fuente must be called first for boxes
        // to match what is drawn.
        const QFontMetrics fm(_p.font());
        // Right alignment subtracts the full advance: with a right edge of 2080 and a 150 px wide
        // string, drawing starts at 1930.
        if (derecha) x -= fm.horizontalAdvance(t);
        _p.drawText(x, y, t);
        int desde = 0;
        // Splitting on single spaces yields empty pieces for repeated spaces. These are skipped,
        // but desde still advances by one per piece, so offsets stay aligned with t.
        for (const QString& w : t.split(QLatin1Char(' '))) {
            if (!w.isEmpty()) {
                // tightBoundingRect is relative to the baseline origin, with negative y above it.
                // Translating by the word's start and the baseline gives page coordinates.
                const QRect tinta = fm.tightBoundingRect(w);
                const int x0 = x + fm.horizontalAdvance(t.left(desde));
                _palabras << Palabra{w, tinta.translated(x0, y)};
            }
            desde += int(w.size()) + 1;
        }
    }
    // Draws a solid bar 3 px tall whose top edge is at y.
    void raya(int x0, int x1, int y) { _p.fillRect(x0, y, x1 - x0, 3, Qt::black); }

private:
    QPainter _p;
    QList<Palabra>& _palabras;
};

// The static local's initializer runs only once per process, so the application fonts are
// registered a single time. TARIN_FUENTES must expand to a string literal naming the font
// directory.
void cargarFuentes()
{
    static const bool hecho = [] {
        for (const char* f :
             {"Inter-Regular.ttf", "Inter-Bold.ttf", "Poppins-Regular.ttf", "Poppins-Bold.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral(TARIN_FUENTES "/") + QLatin1String(f));
        return true;
    }();
    Q_UNUSED(hecho);
}

} // namespace

// Output depends only on n and cuantas, because the generator seed and every layout choice derive
// from them.
FacturaDibujada facturaDibujada(int n, int cuantas)
{
    cargarFuentes();
    QRandomGenerator azar{quint32(1000 + n)};
    // With six layouts, n = 7 selects the second supplier.
    const Proveedor& pr = proveedores().at(n % proveedores().size());
    FacturaDibujada f;
    f.suplidor = pr.nombre;
    f.rnc = pr.rnc;
    f.itbisEncima = pr.itbisEncima;
    // Days stay in 1–28 so every month is valid. The expected date is year-month-day, but the
    // printed one is day/month/year, so a reader has to reorder the fields.
    const int dia = 1 + n % 28, mes = 1 + (n * 5) % 12;
    f.fecha =
        QStringLiteral("2026-%1-%2").arg(mes, 2, 10, QLatin1Char('0')).arg(dia, 2, 10, QLatin1Char('0'));
    const QString fechaImpresa =
        QStringLiteral("%1/%2/2026").arg(dia, 2, 10, QLatin1Char('0')).arg(mes, 2, 10, QLatin1Char('0'));
    // For n = 7 the series is 1459. That gives B0100001459 (Ncf), E310000001459 (ECf), FAC-001459,
    // 2026-1459 or 1459. f.numero holds only the number; numeroImpreso adds the printed label.
    const int serie = 1200 + n * 37;
    QString numeroImpreso;
    switch (pr.numeracion) {
    case Proveedor::Ncf:
        f.numero = QStringLiteral("B01%1").arg(serie, 8, 10, QLatin1Char('0'));
        numeroImpreso = QStringLiteral("NCF: ") + f.numero;
        break;
    case Proveedor::ECf:
        f.numero = QStringLiteral("E31%1").arg(serie, 10, 10, QLatin1Char('0'));
        numeroImpreso = QStringLiteral("e-NCF: ") + f.numero;
        break;
    case Proveedor::FacturaNo:
        f.numero = QStringLiteral("FAC-%1").arg(serie, 6, 10, QLatin1Char('0'));
        numeroImpreso = QStringLiteral("Factura No. ") + f.numero;
        break;
    case Proveedor::NoFactura:
        f.numero = QStringLiteral("2026-%1").arg(serie, 4, 10, QLatin1Char('0'));
        numeroImpreso = QStringLiteral("No. Factura: ") + f.numero;
        break;
    case Proveedor::FacturaNumeral:
        f.numero = QString::number(serie);
        numeroImpreso = QStringLiteral("Factura # ") + f.numero;
        break;
    }

    // Zero or negative counts choose 5–30 lines, since bounded(26) yields 0–25.
    if (cuantas <= 0) cuantas = 5 + int(azar.bounded(26));
    QList<int> orden;
    for (int i = 0; i < articulos().size(); ++i)
        orden << i;
    // A seeded Fisher–Yates shuffle of article indices. Lines are distinct while cuantas does not
    // exceed the list size; beyond that, i % size repeats the same order.
    for (int i = int(orden.size()) - 1; i > 0; --i)
        std::swap(orden[i], orden[int(azar.bounded(i + 1))]);
    for (int i = 0; i < cuantas; ++i) {
        const Articulo& a = articulos().at(orden.at(i % orden.size()));
        LineaDibujada l;
        l.descripcion = QString::fromUtf8(a.nombre);
        // By-weight quantities run from 0.5 to 20.0 in halves; others from 1 to 48 units.
        l.cantidad = a.porPeso ? 0.5 * (1 + azar.bounded(40)) : double(1 + azar.bounded(48));
        // El mismo artículo cuesta distinto en cada factura, con centavos.
        l.costo = std::round(a.costo * (0.9 + 0.2 * azar.generateDouble()) * 4) / 4;
        f.lineas << l;
    }

    f.imagen = QImage(ancho, alto, QImage::Format_RGB32);
    f.imagen.fill(Qt::white);
    Pintor p(f.imagen, f.palabras);
    const QString& fam = pr.familia;

    // Cabecera: el suplidor a la izquierda; los datos de la factura a la derecha o debajo.
    p.fuente(fam, 60, true);
    p.texto(120, 190, pr.nombre);
    p.fuente(fam, 32);
    p.texto(120, 270, QStringLiteral("RNC: ") + pr.rncImpreso);
    p.texto(120, 325, pr.direccion);
    p.texto(120, 380, QStringLiteral("Tel.: 809-555-%1").arg(1000 + n * 13 % 9000));
    // With dosColumnas the data block starts level with the supplier name at x 1420; otherwise it
    // starts under the phone line.
    int y = pr.dosColumnas ? 190 : 470;
    const int xDatos = pr.dosColumnas ? 1420 : 120;
    p.fuente(fam, pr.dosColumnas ? 44 : 40, true);
    p.texto(xDatos, y,
            pr.numeracion == Proveedor::Ncf || pr.numeracion == Proveedor::ECf
                ? QStringLiteral("FACTURA DE CRÉDITO FISCAL")
                : QStringLiteral("FACTURA"));
    p.fuente(fam, 32);
    p.texto(xDatos, y += 80, numeroImpreso);
    p.texto(xDatos, y += 55, QStringLiteral("Fecha: ") + fechaImpresa);
    if (n % 2 == 0) p.texto(xDatos, y += 55, QStringLiteral("Vence: 30 días"));
    // Keeps the client line at least 90 px below the phone line. With dosColumnas and the due
    // date, y = 190 + 80 + 55 + 55 = 380, which becomes 470.
    y = std::max(y, 380) + 90;
    p.texto(120, y, QStringLiteral("Cliente: Colmado La Esquina"));
    p.texto(1420, y, QStringLiteral("RNC Cliente: 131-00001-2"));

    // Tabla.
    y += 110;
    p.fuente(fam, 32, true);
    // Headers use the same anchor as their cells, so right-aligned titles share the right edge of
    // the numbers beneath them.
    for (const Columna& c : pr.columnas)
        p.texto(c.col == Col::Desc || c.col == Col::Codigo ? c.izquierda : c.derecha, y, c.titulo,
                c.col != Col::Desc && c.col != Col::Codigo);
    p.raya(120, 2080, y + 18);
    y += 30;
    p.fuente(fam, 32);
    double suma = 0;
    int fila = 0;
    for (const LineaDibujada& l : f.lineas) {
        y += 58;
        // Each line amount is rounded to cents before summing, so suma equals the sum of the
        // printed amounts. For example, 2.5 × 221.50 = 553.75.
        const double importe = std::round(l.cantidad * l.costo * 100) / 100;
        suma += importe;
        ++fila;
        for (const Columna& c : pr.columnas) {
            switch (c.col) {
            case Col::Cant:
                p.texto(c.derecha, y, cantidad(l.cantidad), true);
                break;
            case Col::Desc:
                p.texto(c.izquierda, y, l.descripcion);
                break;
            case Col::Costo:
                p.texto(c.derecha, y, cifra(l.costo), true);
                break;
            case Col::Importe:
                p.texto(c.derecha, y, cifra(importe, pr.pesos), true);
                break;
            case Col::Codigo:
                // The code depends only on the row: row 1 prints A-107, row 2 prints A-114.
                p.texto(c.izquierda, y, QStringLiteral("A-%1").arg(100 + fila * 7));
                break;
            case Col::Unidad:
                p.texto(c.derecha, y, QStringLiteral("UD"), true);
                break;
            }
        }
    }
    p.raya(120, 2080, y + 22);

    // Pie: subtotal, ITBIS y total alineados con la última columna.
    const int xCifras = pr.columnas.last().derecha;
    y += 90;
    if (pr.itbisEncima) {
        // Rounds 18 % to cents: 553.75 × 18 = 9967.5, which rounds to 9968, giving 99.68 and a
        // total of 653.43.
        const double itbis = std::round(suma * 18) / 100;
        f.total = suma + itbis;
        p.texto(1250, y, QStringLiteral("SUBTOTAL"));
        p.texto(xCifras, y, cifra(suma, pr.pesos), true);
        p.texto(1250, y += 58, QStringLiteral("ITBIS 18%"));
        p.texto(xCifras, y, cifra(itbis, pr.pesos), true);
    } else {
        // Without ITBIS on top, the printed line sum is the total to read, labelled TOTAL A PAGAR.
        f.total = suma;
    }
    p.fuente(fam, 36, true);
    p.texto(1250, y += 64, pr.itbisEncima ? QStringLiteral("TOTAL") : QStringLiteral("TOTAL A PAGAR"));
    p.texto(xCifras, y, cifra(f.total, pr.pesos), true);
    p.fuente(fam, 28);
    // The closing line is drawn only when it still fits above the page bottom.
    if (y + 140 < alto) p.texto(120, y + 140, QStringLiteral("Gracias por preferirnos."));
    return f;
}

// Same semilla, same photo. The tilt magnitude is 2–3 degrees and its sign is chosen at random.
QByteArray comoFoto(const QImage& pagina, int semilla)
{
    QRandomGenerator azar{quint32(semilla)};
    const double grados = (2 + azar.generateDouble()) * (azar.bounded(2) ? 1 : -1);
    QImage foto(pagina.size(), QImage::Format_RGB32);
    // This colour shows where the rotated, 93 % scaled page no longer covers the frame.
    foto.fill(QColor(118, 108, 96)); // la mesa
    {
        QPainter p(&foto);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Translating to the centre, rotating and scaling, then translating back by half the page
        // keeps the tilted page centred in the frame.
        p.translate(foto.width() / 2.0, foto.height() / 2.0);
        p.rotate(grados);
        p.scale(0.93, 0.93);
        p.translate(-pagina.width() / 2.0, -pagina.height() / 2.0);
        // The block ends the painter before the per-pixel pass rewrites the image.
        p.drawImage(0, 0, pagina);
    }
    // Luz de una ventana a un lado: la página va de clara a medio oscura, con ruido de sensor.
    const double lx = azar.bounded(2) ? 0 : foto.width();
    const double diag = std::hypot(foto.width(), foto.height());
    for (int y = 0; y < foto.height(); ++y) {
        QRgb* f = reinterpret_cast<QRgb*>(foto.scanLine(y));
        for (int x = 0; x < foto.width(); ++x) {
            const double luz = 1.0 - 0.45 * std::hypot(x - lx, y) / diag;
            const double u1 = std::max(1e-9, azar.generateDouble()), u2 = azar.generateDouble();
            // Box–Muller Gaussian noise with standard deviation 7, shared by all three channels of
            // a pixel. u1 is kept above zero so the logarithm stays finite.
            const double ruido = 7 * std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
            // For example, white at luz 0.8 becomes 204 plus noise, clamped to 0–255.
            const auto canal = [&](int c) { return std::clamp(int(c * luz + ruido), 0, 255); };
            f[x] = qRgb(canal(qRed(f[x])), canal(qGreen(f[x])), canal(qBlue(f[x])));
        }
    }
    QByteArray r;
    QBuffer b(&r);
    b.open(QIODevice::WriteOnly);
    // Encodes as JPEG quality 60 into the in-memory buffer, so compression artefacts are part of
    // the returned bytes.
    foto.save(&b, "JPG", 60);
    return r;
}

// Lossless PNG encoding into memory, for tests that need the page without photo degradation.
QByteArray comoPng(const QImage& imagen)
{
    QByteArray r;
    QBuffer b(&r);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, "PNG");
    return r;
}
