/*
 * Builds canned catalog and customer data, shaped like server records, for the screenshot tour.
 * `foto` draws a square picture and returns it as base64 PNG text. `productos` turns a fixed table
 * into product records, and `categoriasMuestra` builds a small category tree. `programar`
 * registers all of these as answers on the context's `responder`, keyed by model and method.
 * `anfitrion` gives an empty, named screen on which a tour step can open its dialog or sheet.
 */
#include "app/selling/muestras_catalogo.h"

#include "app/shell/pantalla.h"
#include "app/shell/recorrido.h"
#include "core/shell/tarin.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QPainter>

namespace MuestrasCatalogo {

QString foto(int lado, int semilla)
{
    const QColor tonos[] = {Colores::cyan, Colores::verde, Colores::naranja, Colores::azulPalido,
                            Colores::rojo};
    QImage img(lado, lado, QImage::Format_RGB32);
    img.fill(Colores::fondo);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The seed picks the colour cyclically. For example, id 101 gives 101 % 5 = 1, which is green,
    // so consecutive product ids get different colours.
    p.setBrush(tonos[semilla % 5]);
    // Every measure is a fraction of `lado`, so the picture looks the same at 128 and at 720. At
    // 128 the card starts at x = 28.16 and is 71.68 wide.
    p.drawRoundedRect(QRectF(lado * 0.22, lado * 0.18, lado * 0.56, lado * 0.66), lado * 0.08, lado * 0.08);
    p.setBrush(Colores::blanco);
    p.drawRect(QRectF(lado * 0.3, lado * 0.4, lado * 0.4, lado * 0.2));
    p.end();
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    // Base64 output is plain ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(png.toBase64());
}

QJsonArray productos()
{
    struct Muestra
    {
        const char* nombre;
        const char* codigo;
        double precio;
        double existencia;
        const char* unidad;
        bool conFoto;
    };
    const Muestra muestras[] = {
        {"[A-12] Arroz Selecto 5 lb", "A-12", 275, 48, "Unidades", true},
        {"Aceite de soya 1 L", "ACE-1", 310.5, 12, "Unidades", true},
        {"Habichuelas rojas 15 oz", "", 85, 0, "Unidades", true},
        {"Queso de freír", "QF-01", 420, 2.5, "kg", true},
        {"Salami súper especial", "SAL-2", 195, 7, "Unidades", false},
        {"Café molido 454 g", "CAF-454", 390, 30, "Unidades", true},
        {"Pan sobao", "", 10, 120, "Unidades", false},
        {"Jabón de cuaba", "JC", 45, 64, "Unidades", true},
    };
    QJsonArray r;
    // Ids run from 101 to 108 in table order. Each id also seeds that product's photo colour.
    int id = 101;
    for (const Muestra& m : muestras) {
        // Empty codes and products without a photo are sent as JSON false, matching how the server
        // marks an unset field.
        r.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("display_name"), QString::fromUtf8(m.nombre)},
            {QStringLiteral("default_code"),
             *m.codigo ? QJsonValue(QString::fromUtf8(m.codigo)) : QJsonValue(false)},
            {QStringLiteral("lst_price"), m.precio},
            {QStringLiteral("qty_available"), m.existencia},
            {QStringLiteral("uom_id"), QJsonArray{1, QString::fromUtf8(m.unidad)}},
            {QStringLiteral("image_128"), m.conFoto ? QJsonValue(foto(128, id)) : QJsonValue(false)},
        });
        ++id;
    }
    return r;
}

namespace {
// Categorías de muestra: tres niveles en bebidas.
QJsonArray categoriasMuestra()
{
    const auto cat = [](int id, const char* nombre, int padre) {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("name"), QString::fromUtf8(nombre)},
                           {QStringLiteral("parent_id"), padre ? QJsonValue(QJsonArray{padre, QString()}) : false}};
    };
    return {cat(1, "Bebidas", 0),   cat(2, "Víveres", 0),  cat(3, "Limpieza", 0), cat(4, "Refrescos", 1),
            cat(5, "Jugos", 1),      cat(6, "Granos", 2),   cat(7, "Sin azúcar", 4)};
}
} // namespace

void programar(ContextoRecorrido& c)
{
    // Without a responder there is nothing to schedule, and the step runs with no canned answers.
    if (!c.responder) return;
    const QJsonArray lista = productos();
    c.responder(QStringLiteral("product.product"), QStringLiteral("search_read"), lista);
    // The large-photo read answers only for id 101. It uses the same seed, so the enlarged image
    // matches the colour of that product's tile.
    c.responder(
        QStringLiteral("product.product"), QStringLiteral("read"),
        QJsonArray{QJsonObject{{QStringLiteral("id"), 101}, {QStringLiteral("image_1024"), foto(720, 101)}}});
    // Any code lookup answers with the first product ("A-12").
    c.responder(QStringLiteral("product.template"), QStringLiteral("buscar_por_codigo"), lista.at(0));
    c.responder(QStringLiteral("product.template"), QStringLiteral("giro_app"),
                QJsonObject{{QStringLiteral("giro"), QStringLiteral("minimarket")}});
    QJsonArray clientes;
    // Empty strings here become false for vat and phone. Customer ids run from 11 to 14.
    const char* nombres[][3] = {{"Ana Rodríguez", "00112345678", "809-555-0101"},
                                {"Colmado Don Pepe", "131245678", ""},
                                {"José Martínez", "", "829-555-0144"},
                                {"María Peña", "", ""}};
    int id = 11;
    for (const auto& n : nombres) {
        clientes.append(
            QJsonObject{{QStringLiteral("id"), id++},
                        {QStringLiteral("name"), QString::fromUtf8(n[0])},
                        {QStringLiteral("vat"), *n[1] ? QJsonValue(QString::fromUtf8(n[1])) : false},
                        {QStringLiteral("phone"), *n[2] ? QJsonValue(QString::fromUtf8(n[2])) : false},
                        {QStringLiteral("mobile"), false}});
    }
    c.responder(QStringLiteral("res.partner"), QStringLiteral("search_read"), clientes);
    c.responder(QStringLiteral("pos.category"), QStringLiteral("search_read"), categoriasMuestra());
}

Pantalla* anfitrion(const QString& nombre)
{
    // Created without a parent, so whoever calls this owns the screen.
    auto* p = new Pantalla;
    p->setObjectName(nombre);
    return p;
}

} // namespace MuestrasCatalogo
