/*
 * Turns exceptions into text for the screen. ErrorRed maps each kind to a fixed message.
 * textoDeError checks the known error types first and falls back to what() for any other
 * std::exception.
 */
#include "core/server/errores.h"

QString ErrorRed::texto() const
{
    switch (_tipo) {
    case Conexion:
        return QStringLiteral("Sin conexión con el servidor");
    case TiempoAgotado:
        return QStringLiteral("El servidor tardó demasiado en responder");
    case Protocolo:
        return QStringLiteral("Error de comunicación con el servidor");
    case RespuestaInvalida:
        return QStringLiteral("Respuesta no válida del servidor");
    }
    // Fallback for a kind outside the enum.
    return QStringLiteral("Sin conexión con el servidor");
}

QString textoDeError(const std::exception& e)
{
    // OdooError and OdooStockError carry their own message; ErrorRed gives the fixed text for its
    // kind.
    if (const auto* o = dynamic_cast<const OdooError*>(&e)) return o->mensaje();
    if (const auto* s = dynamic_cast<const OdooStockError*>(&e)) return s->mensaje();
    if (const auto* r = dynamic_cast<const ErrorRed*>(&e)) return r->texto();
    // what() is decoded as UTF-8.
    QString t = QString::fromUtf8(e.what());
    // Algunos errores traen el nombre del tipo delante; la pantalla muestra solo el mensaje.
    if (t.startsWith(QStringLiteral("OdooError: "))) t.remove(0, 11);
    return t;
}

QString textoDeError(const std::exception_ptr& e)
{
    // A null pointer has no exception to inspect.
    if (!e) return QStringLiteral("Error desconocido");
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        // An exception that is not a std::exception is caught by the empty handler and ends with
        // the same unknown-error text.
        return textoDeError(x);
    } catch (...) {
    }
    return QStringLiteral("Error desconocido");
}
