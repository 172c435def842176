#pragma once

#include "app/shell/pantalla.h"

#include <QJsonArray>
#include <QString>

struct ContextoRecorrido;

// Datos de muestra del catálogo y de los clientes para el recorrido de capturas: productos con fotos
// dibujadas, una foto grande y clientes, servidos por el servidor de muestra de cada captura.
namespace MuestrasCatalogo {

// Programa las respuestas del catálogo y de los clientes en el servidor de la captura.
void programar(ContextoRecorrido& c);
// Registros de product.product como los manda el servidor.
QJsonArray productos();
// Una foto de muestra en base64 (PNG) del lado dado.
QString foto(int lado, int semilla);
// Pantalla vacía que hospeda un diálogo u hoja en el recorrido.
Pantalla* anfitrion(const QString& nombre);

} // namespace MuestrasCatalogo
