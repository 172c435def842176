#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Categoría del punto de venta (pos.category). Sin padre es de primer nivel; el id 0 nunca es real.
struct Categoria
{
    int id = 0;
    QString nombre;
    std::optional<int> padreId;

    // Lanza ErrorRed si falta el id.
    static Categoria desde(const QJsonObject& m);

    bool operator==(const Categoria&) const = default;
};
