#include "servidor/lectura/lector_factura.h"

#include "servidor/lectura/preparacion_imagen.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace TarinTienda {

namespace {

// Una foto de teléfono de 2200 px tiene 4 millones; más de 40 no es una factura sino una trampa.
constexpr qint64 maximoPixeles = 40'000'000;
// Franjas de unas diez filas de texto de una página de 2200 px de ancho.
constexpr int altoFranja = 360;

QJsonObject error(const QString& mensaje)
{
    return {{QStringLiteral("tipo"), QStringLiteral("error")}, {QStringLiteral("mensaje"), mensaje}};
}

} // namespace

Reconocedor::~Reconocedor()
{
    if (_api) _api->End();
}

Reconocedor* Reconocedor::delHilo()
{
    thread_local std::unique_ptr<Reconocedor> propio;
    thread_local bool intentado = false;
    if (!intentado) {
        intentado = true;
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        if (api->Init(nullptr, "spa", tesseract::OEM_LSTM_ONLY) == 0) {
            // Sin esto Tesseract escribe su estimación de resolución en la salida de errores.
            api->SetVariable("debug_file", "/dev/null");
            propio.reset(new Reconocedor);
            propio->_api = std::move(api);
        }
    }
    return propio.get();
}

void Reconocedor::fijarImagen(const QImage& gris)
{
    _imagen = gris;
}

QList<Palabra> Reconocedor::reconocer(const QRect& zona, bool tabla)
{
    _api->SetPageSegMode(tabla ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_AUTO);
    // Se le da a Tesseract un recorte y no la página con SetRectangle: con un rectángulo que no empieza
    // arriba, el Tesseract 5.3.0 de Debian umbraliza con el desplazamiento errado y lee basura.
    const QImage parte = _imagen.copy(zona);
    _api->SetImage(parte.constBits(), parte.width(), parte.height(), 1, int(parte.bytesPerLine()));
    _api->SetSourceResolution(266);
    QList<Palabra> r;
    if (_api->Recognize(nullptr) != 0) return r;
    std::unique_ptr<tesseract::ResultIterator> it(_api->GetIterator());
    if (!it) return r;
    do {
        std::unique_ptr<char[]> texto(it->GetUTF8Text(tesseract::RIL_WORD));
        if (!texto) continue;
        int l, t, d, b;
        if (!it->BoundingBox(tesseract::RIL_WORD, &l, &t, &d, &b)) continue;
        Palabra p;
        p.texto = QString::fromUtf8(texto.get()).trimmed();
        p.caja = QRect(QPoint(l, t), QPoint(d - 1, b - 1)).translated(zona.topLeft());
        p.confianza = it->Confidence(tesseract::RIL_WORD);
        if (!p.texto.isEmpty()) r << p;
    } while (it->Next(tesseract::RIL_WORD));
    return r;
}

std::optional<FacturaAnalizada> LectorFactura::leer(const QByteArray& imagen, const AvisoLectura& aviso)
{
    if (imagen.isEmpty()) {
        aviso(error(QStringLiteral("No llegó ninguna imagen de la factura.")));
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(imagen);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    // La orientación que guarda el teléfono en la foto.
    lector.setAutoTransform(true);
    const QSize tam = lector.size();
    if (tam.isValid() && qint64(tam.width()) * tam.height() > maximoPixeles) {
        aviso(error(QStringLiteral("La imagen es demasiado grande para leerla.")));
        return std::nullopt;
    }
    QImage foto;
    if (!lector.read(&foto) || foto.isNull()) {
        aviso(error(QStringLiteral("El archivo no es una imagen que se pueda leer.")));
        return std::nullopt;
    }
    if (std::min(foto.width(), foto.height()) < 300) {
        aviso(error(QStringLiteral("La imagen es demasiado pequeña para leer la factura.")));
        return std::nullopt;
    }
    Reconocedor* ocr = Reconocedor::delHilo();
    if (!ocr) {
        aviso(error(QStringLiteral("El lector de facturas no está disponible en este servidor.")));
        return std::nullopt;
    }
    const ImagenPreparada lista = prepararImagen(foto);
    ocr->fijarImagen(lista.imagen);
    AnalisisFactura analisis;
    analisis.alCabecera = [&](const CabeceraLeida& c) {
        QJsonObject e = c.json();
        e[QStringLiteral("tipo")] = QStringLiteral("cabecera");
        aviso(e);
    };
    analisis.alLinea = [&](const LineaLeida& l) {
        QJsonObject e = l.json();
        e[QStringLiteral("tipo")] = QStringLiteral("linea");
        aviso(e);
    };
    int palabras = 0;
    const int ancho = lista.imagen.width();
    for (const auto& [arriba, abajo] : franjas(lista.imagen, altoFranja)) {
        const bool tabla = analisis.enTabla();
        QList<Palabra> ps = ocr->reconocer(QRect(0, arriba, ancho, abajo - arriba), tabla);
        palabras += int(ps.size());
        const int titulos = analisis.agregar(ps, !tabla);
        if (titulos > arriba && titulos < abajo) {
            // Lo que sigue a los títulos en esta franja ya es tabla: se vuelve a leer como tal.
            ps = ocr->reconocer(QRect(0, titulos, ancho, abajo - titulos), true);
            palabras += int(ps.size());
            analisis.agregar(ps);
        }
    }
    if (palabras == 0) {
        aviso(error(
            QStringLiteral("No se ve texto en la imagen: toma la foto de la factura de cerca y con luz.")));
        return std::nullopt;
    }
    const FacturaAnalizada f = analisis.terminar();
    QJsonObject fin = f.jsonFin();
    fin[QStringLiteral("tipo")] = QStringLiteral("fin");
    aviso(fin);
    return f;
}

QFuture<std::optional<FacturaAnalizada>> LectorFactura::leerEnGrupo(QByteArray imagen, AvisoLectura aviso)
{
    return QtConcurrent::run(
        &grupo(), [imagen = std::move(imagen), aviso = std::move(aviso)] { return leer(imagen, aviso); });
}

QJsonObject LectorFactura::comoRespuesta(const std::optional<FacturaAnalizada>& f, const QString& mensaje)
{
    if (!f) return {{QStringLiteral("error"), true}, {QStringLiteral("mensaje"), mensaje}};
    return f->jsonCompleta();
}

QJsonObject LectorFactura::leerDeUnaVez(const QByteArray& imagen)
{
    QString mensaje;
    const auto f = leer(imagen, [&](const QJsonObject& e) {
        if (e.value(QStringLiteral("tipo")).toString() == QLatin1String("error"))
            mensaje = e.value(QStringLiteral("mensaje")).toString();
    });
    return comoRespuesta(f, mensaje);
}

namespace {
thread_local const QJsonObject* lecturaHecha = nullptr;
}

UsoDeLecturaHecha::UsoDeLecturaHecha(QJsonObject respuesta)
    : _respuesta(std::move(respuesta)), _anterior(lecturaHecha)
{
    lecturaHecha = &_respuesta;
}

UsoDeLecturaHecha::~UsoDeLecturaHecha()
{
    lecturaHecha = _anterior;
}

const QJsonObject* UsoDeLecturaHecha::actual()
{
    return lecturaHecha;
}

QThreadPool& LectorFactura::grupo()
{
    // Dos lecturas a la vez como mucho: cada una ocupa un núcleo entero; sus hilos no caducan, así cada
    // uno carga el español una sola vez.
    static QThreadPool* g = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *g;
}

} // namespace TarinTienda
