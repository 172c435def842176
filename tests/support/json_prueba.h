#pragma once

// JSON escrito a mano en las pruebas.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

// Cualquier valor JSON, también un número, un texto o null sueltos.
inline QJsonValue valor(const char* json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}
