#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Cliente (res.partner) tal como lo listan la búsqueda y el diálogo de clientes.
struct ClienteBusca
{
    int id = 0;
    QString nombre;
    QString rnc;      // RNC o cédula; vacío si no tiene
    QString telefono; // el móvil si lo hay, si no el fijo

    // Lanza ErrorRed si falta el id.
    static ClienteBusca desde(const QJsonObject& m);

    bool operator==(const ClienteBusca&) const = default;
};

// Resultado de consultar un documento en el registro de contribuyentes de la DGII.
struct RncInfo
{
    bool ok = false;
    QString nombre;  // nombre registrado; vacío si no se encontró
    QString mensaje; // por qué no se encontró; vacío si se encontró

    static inline const QString kNoAparece = QStringLiteral("No aparece en el registro DGII.");

    // Desde la respuesta de lookup_document; cualquier otra forma cuenta como no encontrado.
    static RncInfo desde(const QJsonValue& respuesta);

    bool operator==(const RncInfo&) const = default;
};
