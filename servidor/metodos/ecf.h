#pragma once

// Comprobante fiscal electrónico (e-CF): los tipos de la DGII, la activación con el token del proveedor,
// los rangos autorizados, el número de cada venta o devolución y las respuestas del proveedor simulado.

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace TarinTienda {

class Entorno;
class Registro;

// Estados que contesta el proveedor por cada comprobante.
inline const QString estadoProcesando = QStringLiteral("PROCESANDO");
inline const QString estadoAceptada = QStringLiteral("ACEPTADA");
inline const QString estadoRechazada = QStringLiteral("RECHAZADA");
// Una nota de crédito que aún no tiene número (sin rango E34 vigente): se emite en cuanto lo haya.
inline const QString estadoPendiente = QStringLiteral("PENDIENTE");

// Los tipos de e-CF de la DGII, en su orden (E31 … E47).
QStringList codigosEcf();
bool ecfDeVenta(const QString& tipo); // los puede llevar una venta de la caja
bool ecfPideRnc(const QString& tipo); // exige comprador con RNC o cédula
// Título impreso de un tipo de e-CF ("Factura de Consumo Electrónica" para E32); vacío si no se conoce.
QString tituloEcf(const QString& tipo);

struct EmpresaEcf
{
    QString rnc; // sin guiones; vacío si no tiene uno con forma de RNC o cédula
    bool activo = false;
};
EmpresaEcf empresaEcf(Entorno& env);

// Por qué no se puede emitir un e-CF del tipo hoy, con lo que `queda` sin él; vacío si hay número.
QString motivoSinEcf(Entorno& env, const EmpresaEcf& empresa, const QString& tipo, const QDate& hoy,
                     const QString& queda = QStringLiteral("la venta quedó sin comprobante fiscal"));

// Emite el e-CF de la orden (venta o devolución) ya escrita: toma el número, lo guarda con su código de
// seguridad, su QR y el estado PROCESANDO, y da lo que va en la respuesta (encf, ecf_titulo, estado_dgii,
// codigo_seguridad, qr_url). Vacío si no quedaba número. `modificado` es el e-CF que corrige una nota.
QJsonObject emitirEcf(Entorno& env, qint64 orden, const QString& tipo, const EmpresaEcf& empresa,
                      const QString& rncComprador, double total, const QDateTime& fechaUtc,
                      const QString& modificado = {});

// Deja pendiente la nota de crédito E34 de la devolución `orden`, que corrige el e-CF `modificado`: queda en
// la lista del mes con su motivo y se emite sola en cuanto haya número (emitirNotasPendientes).
void dejarNotaPendiente(Entorno& env, qint64 orden, const QString& modificado, const QString& rncComprador,
                        const QString& motivo, const QDateTime& fechaUtc);
// Emite, en el orden de las devoluciones, las notas pendientes para las que ya hay número.
void emitirNotasPendientes(Entorno& env);

// Avisos de rangos de e-CF vigentes a los que les quedan pocos números, con la forma de alertas_app.
QJsonArray alertasDeEcf(Entorno& env);

// Segundos que tarda el proveedor simulado en contestar un comprobante (--demora-ecf).
void fijarDemoraEcf(int segundos);
int demoraEcf();
constexpr int demoraEcfPorDefecto = 60;

void registrarEcf(Registro& r);

} // namespace TarinTienda
