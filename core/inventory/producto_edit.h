#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Un producto (product.template) leído para editarlo.
struct ProductoEdit
{
    int id = 0;
    QString nombre;
    double costo = 0;
    double precio = 0;
    QString barcode;
    QString codigoInterno;
    QString foto; // image_256 en base64; vacío sin foto
    double existencia = 0;
    int categoriaId = 0; // 0: sin categoría
    QString vencimiento; // AAAA-MM-DD; vacío sin fecha

    // Desde el registro leído; lo que falta o no es del tipo esperado queda en su valor por defecto
    // (Odoo manda false en un campo vacío).
    static ProductoEdit desde(int id, const QJsonObject& m);

    bool operator==(const ProductoEdit&) const = default;
};

// Un departamento (categoría de productos) de la tienda.
struct Departamento
{
    int id = 0;
    QString nombre;

    bool operator==(const Departamento&) const = default;
};

// Lo que da el formulario de producto nuevo a quien lo abrió.
struct ProdNuevo
{
    QString nombre;
    double precio = 0;
    std::optional<QString> foto; // base64

    bool operator==(const ProdNuevo&) const = default;
};
