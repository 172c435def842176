#pragma once

#include <QString>

#include <optional>

// Direcciones configurables del servicio: el dominio bajo el que vive cada tienda, el servicio web de
// los creadores y la tienda propia. Se leen en cada uso, así un cambio de ajustes vale sin reiniciar.
class Servicio
{
public:
    // Claves del almacén de ajustes.
    static inline const QString kClaveDominio = QStringLiteral("tarin_dominio_servicio");
    static inline const QString kClaveWeb = QStringLiteral("tarin_servicio_web");
    static inline const QString kClavePropiaHost = QStringLiteral("tarin_tienda_propia_host");
    static inline const QString kClavePropiaBase = QStringLiteral("tarin_tienda_propia_base");

    // Dominio del servicio, en minúsculas y sin puntos sobrantes ("tarin.do").
    static QString dominio();
    // Servicio web de los creadores, sin barra final. TARIN_SERVICIO manda sobre el ajuste.
    // Lanza OdooError si la dirección no es https:// (http:// solo hacia este equipo).
    static QString baseWeb();
    // Host y base de datos de la tienda propia de los creadores.
    static QString tiendaPropiaHost();
    static QString tiendaPropiaBase();
    // Dirección fija para todas las tiendas (TARIN_SERVIDOR), sin barra final; nullopt si no está
    // definida. Lanza OdooError con la misma regla de https que baseWeb.
    static std::optional<QString> servidorFijo();

    // Valida una dirección base: esquema https, o http con host de bucle local. Lanza OdooError
    // nombrando `origen` (la variable o el ajuste) cuando no sirve; da la dirección sin barra final.
    static QString validarBase(const QString& direccion, const QString& origen);
    // 127.0.0.0/8, ::1 o "localhost".
    static bool esHostLocal(const QString& host);
};
