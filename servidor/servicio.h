#pragma once

#include "servidor/freno.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>

namespace TarinTienda {

class BaseTienda;

// El servicio web de los fabricantes que sirve el mismo proceso: solicitudes de tienda nueva
// (en <datos>/servicio.sqlite) y el manifiesto de versión.
class Servicio
{
public:
    // archivoVersion vacío: manifiesto incorporado.
    Servicio(const QString& carpetaDatos, const QString& archivoVersion);
    ~Servicio();

    struct Respuesta
    {
        int estado;
        QJsonObject cuerpo;
    };
    // tipo: la cabecera Content-Type; origen: la dirección de quien la manda.
    Respuesta solicitudTienda(const QByteArray& cuerpo, const QByteArray& tipo, const QString& origen);
    QJsonArray solicitudes();

    // Se lee en cada petición, para poder cambiar el archivo sin reiniciar; lanza ErrorOdoo si no vale.
    QByteArray manifiesto() const;
    static QJsonObject manifiestoIncorporado();

private:
    BaseTienda& _base();

    QString _carpeta;
    QString _archivoVersion;
    std::unique_ptr<BaseTienda> _baseServicio;
    // Solicitudes aceptadas por dirección de origen.
    Freno _porOrigen;
};

} // namespace TarinTienda
