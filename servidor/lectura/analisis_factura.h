#pragma once

#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace TarinTienda {

// Una palabra reconocida con su caja en la imagen (píxeles, ya enderezada) y la confianza (0–100).
struct Palabra
{
    QString texto;
    QRect caja;
    float confianza = 100;
};

struct CabeceraLeida
{
    QString suplidor, rnc, numero, fecha;

    bool vacia() const { return suplidor.isEmpty() && rnc.isEmpty() && numero.isEmpty() && fecha.isEmpty(); }
    // Solo las claves halladas, como las espera el cliente.
    QJsonObject json() const;
};

struct LineaLeida
{
    QString descripcion;
    double cantidad = 0;
    double costo = 0;
    // El importe impreso de la línea, cuando lo hay: sirvió para comprobar cantidad × costo.
    std::optional<double> importe;

    // Con factor, el costo sale multiplicado por él (el ITBIS que la factura suma encima).
    QJsonObject json(double factor = 1) const;
};

struct FacturaAnalizada
{
    CabeceraLeida cabecera;
    QList<LineaLeida> lineas;
    double totalDeclarado = 0;
    double subtotal = 0;
    double itbis = 0;
    // Porcentaje de ITBIS que la factura suma encima de los costos impresos (0: ya lo incluyen, o exentos).
    double itbisAplicado = 0;

    // Lo que lleva el evento "fin": los costos como están impresos y el total declarado.
    QJsonObject jsonFin() const;
    // Lo que devuelve la lectura de una vez: los costos ya con el ITBIS que la factura suma encima.
    QJsonObject jsonCompleta() const;
};

// La suma de las líneas cuadra con el total impreso: 1 % del total más RD$1 de margen (redondeos, centavos
// de más o de menos por línea).
bool cuadraConTotal(double suma, double total);
// El ITBIS que la factura suma encima de sus costos: 18 (o 16, la tasa reducida) si la suma de las líneas con
// él cuadra con el total y sin él no; si no, 0.
double porcentajeItbisEncima(double suma, double total);

// Análisis puro de una factura a partir de sus palabras y posiciones. Las palabras llegan por franjas de
// la página, de arriba abajo, sin partir ninguna fila; cada parte sale por su aviso en cuanto se sabe:
// la cabecera al llegar a la fila de títulos de la tabla, cada línea al leer su fila.
class AnalisisFactura
{
public:
    std::function<void(const CabeceraLeida&)> alCabecera;
    std::function<void(const LineaLeida&)> alLinea;

    // Con `hastaLaTabla`, se detiene tras la fila de títulos de la tabla y devuelve dónde termina, para que
    // el resto de la franja se lea de nuevo como tabla; si no, o sin títulos en la franja, -1.
    int agregar(QList<Palabra> franja, bool hastaLaTabla = false);
    FacturaAnalizada terminar();
    // Ya pasó la fila de títulos de la tabla: lo que sigue son líneas y el pie.
    bool enTabla() const { return _zona != Zona::Cabecera; }

    static FacturaAnalizada analizar(const QList<Palabra>& palabras);

    // Un importe o cantidad impresos ("RD$1,250.00", "2.5", "1.250,00"); nada si no es un número.
    static std::optional<double> numero(QString texto);

    enum class Rol
    {
        Descripcion,
        Cantidad,
        Costo,
        Importe,
        Otra
    };
    struct Columna
    {
        Rol rol;
        int izquierda, derecha;
    };

private:
    struct Fila
    {
        QList<Palabra> palabras;
        int arriba = 0, abajo = 0;
        QString texto() const;
    };

    void _fila(const Fila& f);
    bool _esTitulosDeTabla(const Fila& f);
    void _campoDeCabecera(const Fila& f);
    void _lineaDeTabla(const Fila& f);
    void _pie(const Fila& f);
    void _avisarCabecera();

    enum class Zona
    {
        Cabecera,
        Tabla,
        Pie
    };
    Zona _zona = Zona::Cabecera;
    bool _cabeceraAvisada = false;
    bool _numeroEsNcf = false;
    int _alturaSuplidor = 0;
    QList<Columna> _columnas;
    FacturaAnalizada _f;
};

} // namespace TarinTienda
