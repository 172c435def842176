#pragma once

// Lo que el servidor transmite al leer una factura en vivo, escrito a mano en las pruebas.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

// Un evento "linea" del cuerpo (JSON por líneas), con su salto.
inline QByteArray eventoLinea(const char* descripcion, double cantidad, double costo)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("tipo"), QStringLiteral("linea")},
                                     {QStringLiteral("descripcion"), QString::fromUtf8(descripcion)},
                                     {QStringLiteral("cantidad"), cantidad},
                                     {QStringLiteral("costo"), costo}})
               .toJson(QJsonDocument::Compact) +
           '\n';
}
