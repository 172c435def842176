#pragma once

#include <QJsonObject>
#include <QString>

// La empresa tal como la lee el encabezado del recibo y la pantalla de la empresa.
struct DatosEmpresa
{
    QString nombre;
    QString rnc;       // "vat": RNC o cédula
    QString telefono;
    QString correo;
    QString direccion; // calle, calle 2 y ciudad (abreviada) en una línea
    bool tieneLogo = false;

    // Desde el registro de "res.company"; un campo que no es texto (false de Odoo) queda vacío.
    static DatosEmpresa desde(const QJsonObject& m);
    // "Santo Domingo Este" → "SDE", etc.; otra ciudad queda igual (recortada).
    static QString abreviarCiudad(const QString& ciudad);
    static QString direccionDe(const QString& calle, const QString& calle2, const QString& ciudad);
};
