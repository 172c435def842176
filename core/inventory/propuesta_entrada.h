#pragma once

#include "core/inventory/producto_edit.h"
#include "core/selling/opciones_producto.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// La propuesta del servidor para una línea de la factura.
struct PropuestaLinea
{
    QString linea; // el texto de la línea de la factura
    double cantidad = 0;
    double costoFactura = 0;
    double confianza = 0;                     // de 0 a 1
    QString accion = QStringLiteral("CREAR"); // "SUMAR", "CONFIRMAR" o "CREAR"
    std::optional<int> productoId;            // plantilla emparejada
    std::optional<QString> producto;          // su nombre
    double ventaActual = 0;
    double precioReferido = 0;
    double estimacionMercado = 0;
    double ventaSugerida = 0;
    QString recomendacion; // "subir" o "revisar" piden elegir el precio
    QString nota;
    std::optional<int> departamentoSugeridoId;
    bool aprendido = false; // el emparejamiento viene de una entrada anterior

    static PropuestaLinea desde(const QJsonObject& m);
};

// La propuesta completa de emparejamiento.
struct PropuestaEntrada
{
    QList<PropuestaLinea> lineas;
    QList<Departamento> departamentos;
    int sumar = 0;
    int confirmar = 0;
    int crear = 0;

    // Lo que no es un objeto cuenta como propuesta vacía.
    static PropuestaEntrada desde(const QJsonValue& v);
};

// Una categoría a la que se puede pasar un producto tras la entrada.
struct CategoriaOpcion
{
    QString nombre;
    std::optional<QString> madre; // nombre de la categoría madre

    static CategoriaOpcion desde(const QJsonObject& m);
    bool operator==(const CategoriaOpcion&) const = default;
};

// Un producto del resultado de la entrada, con lo que se le hace después en pantalla.
struct ItemEntrada
{
    int id = 0; // plantilla
    QString nombre;
    QString categoria = QStringLiteral("Otros");
    std::optional<QString> codigo; // código escaneado
    bool confirmado = false;
    QString vencimiento; // AAAA-MM-DD; vacío sin fecha

    // Un valor que no es objeto es el nombre solo.
    static ItemEntrada desde(const QJsonValue& v);
};

// Lo que devuelve el servidor al aplicar la entrada.
struct ResultadoEntrada
{
    int aplicadas = 0;
    QList<ItemEntrada> creados;
    QList<ItemEntrada> sumados;
    double total = 0;

    // Lo que no es un objeto cuenta como resultado vacío.
    static ResultadoEntrada desde(const QJsonValue& v);
};

// La decisión del usuario sobre una línea de la propuesta.
struct _Decision
{
    PropuestaLinea linea;
    bool aprobada = false;
    bool esNuevo = false;
    QString nombre;
    double cantidad = 0;
    double costo = 0;
    double venta = 0;
    bool cambiarPrecio = false;
    std::optional<int> departamentoId;
    std::optional<QString> imagen; // JPEG en base64
    std::optional<int> enlazadoId; // producto existente elegido a mano
    std::optional<QString> enlazadoNombre;
    std::optional<OpcionesProducto> opciones;
    bool opcionesPuestas = false;

    // La decisión inicial: solo "SUMAR" llega aprobada.
    static _Decision desde(const PropuestaLinea& l);
    // ¿La línea crea un producto? Un enlace a mano nunca crea.
    bool crea() const;
    // Lo que se manda al aplicar: "CREAR" o "SUMAR" (un "CONFIRMAR" confirmado va como "SUMAR").
    QJsonObject aJson() const;
};

// Los objetos de las decisiones aprobadas, en su orden.
QJsonArray decisionesAprobadas(const QList<_Decision>& decisiones);
// Suma de cantidad × costo de las decisiones aprobadas.
double totalAprobado(const QList<_Decision>& decisiones);

// Una entrada anterior de la misma factura.
struct FacturaPrevia
{
    QString suplidor;
    QString fecha;
    double total = 0;
};

// ¿El total cuadra con el que imprime la factura? Se tolera el 2 % del declarado más RD$1 (redondeos).
bool cuadraConFactura(double total, double declarado);

// Lo que acompaña a las decisiones al aplicar la entrada.
struct DatosEntrada
{
    double itbis = 0;
    QString proveedor;
    std::optional<QString> soportePdfB64;
    QString soporteNombre;
    QString modo = QStringLiteral("credito"); // "credito", "contado" o "soporte"
    QString fecha;
    QString numFactura;

    // Los argumentos con nombre, cada uno solo bajo su condición.
    QJsonObject kwargs() const;
};

// "Entrada " + suplidor + " " + fecha, recortado, con ".pdf".
QString nombreSoporte(const QString& suplidor, const QString& fecha);
// El ITBIS incluido en `total` cuando los costos lo llevan al `pct` por ciento; 0 sin porcentaje.
double montoItbis(double total, double pct);
