#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <optional>

class QWidget;

// Hoja "Tomar foto" / "Elegir de la galería" sobre `contexto`; la fuente elegida se pide al selector de
// imágenes como JPEG de calidad 80 y a lo sumo 1024 px de ancho. Da los bytes de la foto, o nada si se
// cierra la hoja o no se elige nada. Para editarla después: EditorFotoTexto::abrir.
QCoro::Task<std::optional<QByteArray>> elegirFotoProducto(QWidget* contexto);
