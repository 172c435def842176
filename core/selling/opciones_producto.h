#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Precio por cantidad: desde `desde` unidades, `precio` cada una.
struct ReglaPrecio
{
    double desde = 0;
    double precio = 0;

    // Lo que falta cuenta como 0; un valor que no es número lanza ErrorRed (respuesta mal formada).
    static ReglaPrecio leer(const QJsonObject& m);
    QJsonObject json() const;

    bool operator==(const ReglaPrecio&) const = default;
};

// Opciones de venta de una plantilla de producto.
struct OpcionesProducto
{
    QString clasificacion = QStringLiteral("almacenable"); // "almacenable", "consumible" o "servicio"
    QString ventaPor = QStringLiteral("unidad");           // "unidad", "libra" o "paquete"
    double base = 0;                                       // precio de venta, ITBIS incluido
    double costo = 0;
    bool gravado = true; // solo el false del servidor lo hace exento
    QList<ReglaPrecio> reglas;

    // Lanza ErrorRed si "base", "costo" o una regla traen algo que no es número.
    static OpcionesProducto desde(const QJsonObject& m);
    // Lo que se agrega a una línea de la factura de compra.
    QJsonObject jsonFactura() const;

    bool operator==(const OpcionesProducto&) const = default;
};

// Lo que devuelve "Guardar opciones": clasificación, unidad y ITBIS elegidos; la base tecleada, o la
// de entrada si no se lee; el costo de entrada; las reglas con umbral mayor que 0 y precio no negativo,
// de menor a mayor umbral.
OpcionesProducto opcionesGuardadas(const OpcionesProducto& entrada, const QString& clasificacion,
                                   const QString& ventaPor, bool gravado, const QString& textoBase,
                                   const QList<ReglaPrecio>& reglas);

// Un campo numérico de las opciones: sin comas y recortado; nada si no se lee como número.
std::optional<double> leerCampoNumero(const QString& texto);
// Lo que muestra un campo numérico: vacío si no es mayor que 0; un entero sin decimales; si no, su
// forma decimal más corta.
QString textoCampoNumero(double valor);

// Resumen de una línea: "Servicio · por unidad · 2 rebajas".
QString resumenOpcEditar(const OpcionesProducto& opciones);
