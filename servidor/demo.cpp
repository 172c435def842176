#include "servidor/demo.h"

#include "servidor/administracion.h"
#include "servidor/almacen.h"
#include "servidor/contrasenas.h"
#include "servidor/demo_catalogo.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/metodos.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>

namespace TarinTienda {

namespace {

void sembrarClientes(Entorno& env)
{
    struct Cliente
    {
        const char* nombre;
        const char* cedula;
        const char* telefono;
        int compras;
    };
    static const Cliente clientes[] = {
        {"María Altagracia Peña", "00112345678", "809-555-0191", 3},
        {"José Ramón Castillo", "40298765432", "829-555-0134", 1},
        {"Ferretería Hermanos Báez", "130456789", "809-555-0177", 0},
    };
    for (const Cliente& c : clientes)
        env.crear(QStringLiteral("res.partner"),
                  QJsonObject{{QStringLiteral("name"), QString::fromUtf8(c.nombre)},
                              {QStringLiteral("vat"), QString::fromLatin1(c.cedula)},
                              {QStringLiteral("phone"), QString::fromLatin1(c.telefono)},
                              {QStringLiteral("customer_rank"), c.compras}});
}

// PINs conocidos para probar la caja (están en el README); Rosa entra sin PIN.
void sembrarCajeros(Entorno& env)
{
    crearCajero(env, QStringLiteral("Carmen Rosario"), QStringLiteral("1111"), true);
    crearCajero(env, QStringLiteral("Julio Contreras"), QStringLiteral("2222"), false, true);
    crearCajero(env, QStringLiteral("Yahaira Méndez"), QStringLiteral("3333"));
    crearCajero(env, QStringLiteral("Pedro Almonte"), QStringLiteral("4444"));
    crearCajero(env, QStringLiteral("Rosa Batista"), QString());
}

} // namespace

QByteArray logoDemo()
{
    QImage imagen(256, 256, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    {
        QPainter p(&imagen);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0b, 0x3d, 0x91));
        p.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);
        // Fachada
        p.setBrush(QColor(0xff, 0xf4, 0xe0));
        p.drawRect(QRectF(52, 112, 152, 96));
        // Toldo a rayas rojas y blancas
        const qreal ancho = 152.0 / 6;
        for (int i = 0; i < 6; ++i) {
            p.setBrush(i % 2 ? QColor(Qt::white) : QColor(0xd6, 0x28, 0x28));
            QPainterPath franja;
            franja.moveTo(40 + i * (176.0 / 6), 112);
            franja.lineTo(52 + i * ancho, 72);
            franja.lineTo(52 + (i + 1) * ancho, 72);
            franja.lineTo(40 + (i + 1) * (176.0 / 6), 112);
            franja.closeSubpath();
            p.drawPath(franja);
            p.drawEllipse(QPointF(40 + (i + 0.5) * (176.0 / 6), 112), 176.0 / 12, 10);
        }
        // Puerta y vitrina
        p.setBrush(QColor(0x7a, 0x4a, 0x1f));
        p.drawRect(QRectF(112, 140, 36, 68));
        p.setBrush(QColor(0x9f, 0xd3, 0xf5));
        p.drawRect(QRectF(66, 140, 34, 30));
        p.drawRect(QRectF(160, 140, 30, 30));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return png;
}

ResultadoDemo crearDemo(Almacen& almacen, const QString& claveAdmin, bool claveTemporal, const QString& giro)
{
    if (!girosDemo().contains(giro))
        throw ErrorOdoo::validacion(
            QStringLiteral("Giro desconocido «%1»: %2.").arg(giro, girosDemo().join(QStringLiteral(", "))));
    if (almacen.existe(baseDeSlug(slugDemo))) return {};
    NuevaTienda t;
    t.slug = slugDemo;
    t.usuario = QStringLiteral("admin");
    t.nombreUsuario = QStringLiteral("Administrador");
    t.clave = claveAdmin.isEmpty() ? claveGenerada() : claveAdmin;
    t.claveTemporal = claveTemporal;
    t.empresa = QJsonObject{
        {QStringLiteral("name"), QStringLiteral("Colmado La Esquina")},
        {QStringLiteral("vat"), QStringLiteral("131245678")},
        {QStringLiteral("phone"), QStringLiteral("809-555-0142")},
        {QStringLiteral("email"), QStringLiteral("colmado.laesquina@example.com")},
        {QStringLiteral("street"), QStringLiteral("Calle Duarte 58, esq. Las Mercedes")},
        {QStringLiteral("city"), QStringLiteral("Santo Domingo")},
        {QStringLiteral("logo"), QString::fromLatin1(logoDemo().toBase64())},
    };
    crearTienda(almacen, t, [&giro](Entorno& env, qint64 empresa, qint64) {
        sembrarClientes(env);
        sembrarCajeros(env);
        sembrarCatalogoDemo(env, empresa, giro);
    });
    return {true, t.clave};
}

} // namespace TarinTienda
