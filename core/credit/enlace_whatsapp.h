#pragma once

#include <QString>
#include <QUrl>

// Enlace de WhatsApp para escribirle a un número con un mensaje ya puesto.
namespace EnlaceWhatsapp {

// Ajuste con la dirección base del enlace; sin él (o si no es una página web), la de WhatsApp.
inline const QString kClaveBase = QStringLiteral("tarin_whatsapp_base");
inline const QString kBasePorDefecto = QStringLiteral("https://wa.me");

// base + "/" + número + "?text=" + el mensaje codificado como componente de consulta, byte a byte tal
// como lo escribió el servidor (tildes y saltos de línea incluidos).
QUrl de(const QString& numero, const QString& mensaje);

} // namespace EnlaceWhatsapp
