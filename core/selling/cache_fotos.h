#pragma once

#include <QImage>
#include <QString>

class Articulo;

// Fotos pequeñas de los productos, decodificadas una sola vez para todo el programa: la rejilla se
// redibuja a menudo y decodificar en cada dibujo se nota en una caja modesta. La clave es el id del
// producto y un resumen de los datos, así una foto cambiada en el servidor se decodifica de nuevo.
// Solo desde el hilo de la interfaz.
class CacheFotos
{
public:
    // La imagen; nula si no hay foto o no se puede decodificar (el fallo también se recuerda).
    static QImage imagen(int productoId, const QString& base64);
    static QImage imagen(const Articulo& articulo);
    // Decodifica sin guardar (fotos grandes, que se ven una vez). Nula si no se puede.
    static QImage decodificar(const QString& base64);
    static void vaciar();
};
