#pragma once

#include "servidor/lectura/analisis_factura.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QJsonObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace tesseract {
class TessBaseAPI;
}

namespace TarinTienda {

// Tesseract con el español, uno por hilo (su API no se comparte entre hilos) y que dura lo que el hilo:
// cargar el idioma cuesta más que leer una franja.
class Reconocedor
{
public:
    ~Reconocedor();
    // El de este hilo; nada si Tesseract o sus datos del español no están.
    static Reconocedor* delHilo();

    void fijarImagen(const QImage& gris);
    // Palabras de una zona de la imagen fijada, con su caja en coordenadas de la imagen entera.
    // En la tabla cada franja se lee como un solo bloque de filas: buscando columnas en ella, Tesseract
    // perdía algunas enteras. La cabecera, con tamaños y tramos distintos, se lee con su análisis de página.
    QList<Palabra> reconocer(const QRect& zona, bool tabla);

private:
    Reconocedor() = default;
    std::unique_ptr<tesseract::TessBaseAPI> _api;
    QImage _imagen;
};

// Un evento de la lectura: {"tipo": "cabecera" | "linea" | "fin" | "error", ...}.
using AvisoLectura = std::function<void(const QJsonObject&)>;

// Lectura de una foto de factura de suplidor: prepara la imagen, la reconoce por franjas de arriba abajo y
// avisa cada parte en cuanto la tiene: "cabecera", cada "linea", y al final "fin" con la lectura entera.
// Si la imagen no sirve, un solo "error" con su "mensaje" y nada más.
class LectorFactura
{
public:
    // En el hilo que llama (los avisos también salen en él).
    static std::optional<FacturaAnalizada> leer(const QByteArray& imagen, const AvisoLectura& aviso);
    // En el grupo de hilos de la lectura, para no frenar las demás peticiones; los avisos salen en el
    // hilo de la lectura.
    static QFuture<std::optional<FacturaAnalizada>> leerEnGrupo(QByteArray imagen, AvisoLectura aviso);
    // La lectura de una vez: la factura leída, o {"error": true, "mensaje": …}.
    static QJsonObject comoRespuesta(const std::optional<FacturaAnalizada>& f, const QString& mensaje);
    static QJsonObject leerDeUnaVez(const QByteArray& imagen);

    static QThreadPool& grupo();
};

// La lectura de una vez de la petición en curso, ya hecha en el grupo de hilos: mientras vive,
// leer_factura la toma de aquí en vez de leer en el hilo principal.
class UsoDeLecturaHecha
{
public:
    explicit UsoDeLecturaHecha(QJsonObject respuesta);
    ~UsoDeLecturaHecha();
    UsoDeLecturaHecha(const UsoDeLecturaHecha&) = delete;
    UsoDeLecturaHecha& operator=(const UsoDeLecturaHecha&) = delete;
    static const QJsonObject* actual();

private:
    QJsonObject _respuesta;
    const QJsonObject* _anterior;
};

} // namespace TarinTienda
