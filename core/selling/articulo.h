#pragma once

#include <QJsonObject>
#include <QString>

// Variante de producto vendible (product.product). No cambia después de creada.
class Articulo
{
public:
    Articulo() = default;
    Articulo(int id, QString nombre, QString codigo = {}, double precio = 0, double existencia = 0,
             QString unidad = {}, QString imagen128 = {}, double costo = 0);

    // Desde un registro del servidor. Lanza ErrorRed si un campo numérico trae otro tipo o falta el id:
    // la llamada entera se da por fallida.
    static Articulo desde(const QJsonObject& m);

    int id() const { return _id; }
    const QString& nombre() const { return _nombre; }
    const QString& codigo() const { return _codigo; }
    double precio() const { return _precio; } // precio de góndola, ITBIS incluido
    double existencia() const { return _existencia; }
    const QString& unidad() const { return _unidad; }
    const QString& imagen128() const { return _imagen128; } // base64; vacío sin foto
    double costo() const { return _costo; }

    // El nombre sin la referencia interna entre corchetes delante ("[A-12] Arroz" → "Arroz").
    QString nombreMostrar() const;
    bool tieneFoto() const { return !_imagen128.isEmpty(); }

    bool operator==(const Articulo&) const = default;

private:
    int _id = 0;
    QString _nombre;
    QString _codigo;
    double _precio = 0;
    double _existencia = 0;
    QString _unidad;
    QString _imagen128;
    double _costo = 0;
};
