#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Odoo;

// La foto de una factura del suplidor, lista para guardar y para leer.
struct FacturaCaptura
{
    QByteArray pdf; // una página A4 con la foto: el soporte de la compra
    QByteArray ocr; // la foto en JPEG para que el servidor la lea
};

// Una línea de la factura, leída por el servidor o escrita a mano.
struct LineaFactura
{
    QString descripcion;
    double cantidad = 0;
    double costo = 0;
    double precioReferido = 0;    // precio al público impreso en la factura
    double estimacionMercado = 0; // precio de mercado que estima el servidor

    // Lo que falta (o el false/null del servidor) queda en su valor por defecto.
    static LineaFactura desde(const QJsonObject& m);
    // Una línea vacía para escribir a mano.
    static LineaFactura aMano() { return LineaFactura{{}, 1, 0, 0, 0}; }
    // Lo que se manda al servidor: los precios de referencia solo cuando son mayores que 0.
    QJsonObject aJson() const;

    bool operator==(const LineaFactura&) const = default;
};

QJsonArray lineasAJson(const QList<LineaFactura>& lineas);
// Las que se mandan a emparejar: con descripción (recortada) y cantidad mayor que 0.
QList<LineaFactura> lineasParaEmparejar(const QList<LineaFactura>& lineas);

// Una lectura completa de la factura (también la respuesta de la reconciliación del ITBIS).
struct FacturaLeida
{
    std::optional<QString> suplidor;
    std::optional<QString> numero;
    std::optional<QString> fecha;
    QList<LineaFactura> lineas;
    double itbisAplicado = 0;       // porcentaje de ITBIS que el servidor halló incluido en los costos
    std::optional<QString> mensaje; // solo del cliente: por qué falló la lectura

    static FacturaLeida desde(const QJsonObject& m);
};

// Lado mayor y calidad de la foto que se manda a leer.
inline constexpr int kLadoOcr = 2200;
inline constexpr int kCalidadOcr = 85;

// La foto reducida a lo sumo a 2200 px por su lado mayor y recodificada JPEG 85, en un hilo de trabajo.
// Ante cualquier falla da los bytes como llegaron.
QCoro::Task<QByteArray> reducirParaOCR(QByteArray bytes);
// Lo mismo, en el hilo que llama.
QByteArray reducirParaOCRAhora(const QByteArray& bytes);

inline const QString kAvisoCorte = QStringLiteral(
    "La lectura se cortó a mitad. Revisa que no falten líneas y completa a mano las que falten.");

// Lo que la lectura de una factura deja en la pantalla de entrada: encabezado, líneas (que crecen
// mientras se lee), ITBIS, total declarado y las notas. Avisa con `cambio` cada vez que algo cambia.
class LecturaFactura : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool leyendo = false;
    std::optional<QString> suplidor;
    std::optional<QString> numero;
    std::optional<QString> fecha;
    QList<LineaFactura> lineas;
    double itbisPct = 0;
    std::optional<double> totalDeclarado;
    std::optional<QString> aviso;
    std::optional<QString> error;

    // Lee la foto (JPEG en base64): primero en vivo; si eso falla antes de la primera línea, de una vez.
    // Al terminar siempre queda al menos una línea. Si este objeto muere a mitad, deja de leer.
    QCoro::Task<> leer(std::shared_ptr<Odoo> odoo, QString ocrB64);
    // Deja de leer: lo ya leído queda y lo que llegue después se ignora (también la reconciliación).
    void detener();

Q_SIGNALS:
    void cambio();

private:
    void _reiniciar();
    // Aplica un evento de la lectura en vivo. `fin` recibe la lectura final; da false ante "error".
    bool _evento(const QJsonObject& ev, std::optional<FacturaLeida>& fin, bool& llegoLinea);
    void _ponerEncabezado(const FacturaLeida& f);

    int _vuelta = 0; // cuál lectura vale: detener() o una lectura nueva dejan atrás las anteriores
};
