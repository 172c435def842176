// Armado de los tickets de venta y de devolución con textos y cifras de afuera: no revienta, solo falla
// con ErrorTicket (un carácter sin Latin-1) y lo armado lo lee entero el lector de las pruebas.
//
// Entrada: renglones UTF-8. 0 ancho; 1 tienda, rnc, teléfono, dirección, pago, cliente; 7 recibido, vuelto,
// total; 10 venta, fecha, subtotal, ITBIS, e-CF, título, código, QR; luego grupos de nombre, cantidad,
// precio y descuento (también los renglones devueltos). "~" es un campo ausente.

#include "core/printing/recibo_escpos.h"
#include "fuzz/comun.h"
#include "tests/support/lector_escpos.h"

namespace {

class Campos
{
public:
    explicit Campos(const QByteArray& b) : _c(QString::fromUtf8(b).split(u'\n')) {}
    bool quedan() const { return _i < _c.size(); }
    QString texto() { return _i < _c.size() ? _c.at(_i++) : QString(); }
    std::optional<QString> quizas()
    {
        const QString t = texto();
        return t == u"~" ? std::nullopt : std::optional(t);
    }
    double numero() { return texto().toDouble(); }
    std::optional<double> quizasNumero()
    {
        const auto t = quizas();
        return t ? std::optional(t->toDouble()) : std::nullopt;
    }

private:
    QStringList _c;
    qsizetype _i = 0;
};

void exigirLeido(const QByteArray& bytes, int ancho, bool gaveta)
{
    const TicketLeido t = leerEscPos(bytes, ancho);
    if (!t.error.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(t.error));
    EXIGIR(t.error.isEmpty());
    EXIGIR(!t.lineas.isEmpty() && t.lineas.last().tipo == LineaImpresa::Tipo::Corte);
    EXIGIR((t.lineas.first().tipo == LineaImpresa::Tipo::Gaveta) == gaveta);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    Campos c(bytesDe(datos, largo));
    const int ancho = c.texto().toInt();
    DatosRecibo r;
    r.tienda = c.texto();
    r.rnc = c.texto();
    r.telefono = c.texto();
    r.direccion = c.texto();
    r.pago = c.texto();
    r.cliente = c.quizas();
    r.recibido = c.quizasNumero();
    r.vuelto = c.quizasNumero();
    r.total = c.numero();
    r.venta.name = c.texto();
    r.venta.fecha = c.quizas();
    r.venta.subtotal = c.quizasNumero();
    r.venta.itbis = c.quizasNumero();
    r.venta.encf = c.quizas();
    r.venta.ecfTitulo = c.quizas();
    r.venta.codigoSeguridad = c.quizas();
    r.venta.qrUrl = c.quizas();
    QList<LineaDevuelta> devueltas;
    for (int id = 1; c.quedan() && id <= 300; ++id) {
        const QString nombre = c.texto();
        const double cantidad = c.numero();
        const double precio = c.numero();
        const double desc = c.numero();
        r.articulos.insert(id, Articulo(id, nombre, {}, precio));
        r.items.fijar(id, cantidad);
        if (desc != 0) r.descuentos.fijar(id, desc);
        devueltas.append({nombre, cantidad, precio});
    }

    const bool gaveta = ancho % 2 != 0;
    EscPos venta = _gen(ancho);
    try {
        exigirLeido(construirTicketVenta(venta, r, gaveta), ancho, gaveta);
    } catch (const ErrorTicket&) {
        // Un texto sin Latin-1: es la única falla que el ticket de venta puede dar.
    }
    // El de devolución se queda con ASCII imprimible: no puede fallar.
    EscPos devolucion = _gen(ancho);
    exigirLeido(construirTicketDevolucion(devolucion, r.tienda, devueltas, r.venta.name, r.total), ancho,
                false);
    return 0;
}
