// Los registros que llegan del servidor: cada entrada, leída como JSON, pasa por todos los `desde` del
// núcleo (un objeto, o cada objeto de una lista como las de search_read). ErrorRed es el rechazo
// previsto de un registro mal formado; cualquier otra excepción o informe de los sanitizadores es falla.

#include "core/checkout/resultado_venta.h"
#include "core/inventory/alerta.h"
#include "core/printing/datos_empresa.h"
#include "core/register/arqueo.h"
#include "core/register/cajero.h"
#include "core/register/estado_caja.h"
#include "core/selling/articulo.h"
#include "core/selling/categoria.h"
#include "core/selling/cliente_busca.h"
#include "core/server/errores.h"
#include "fuzz/comun.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace {

template <typename F> void quizas(F&& f)
{
    try {
        f();
    } catch (const ErrorRed& e) {
        EXIGIR(e.tipo() == ErrorRed::RespuestaInvalida);
    }
}

void registro(const QJsonObject& m)
{
    quizas([&] {
        const Articulo a = Articulo::desde(m);
        EXIGIR(a.nombreMostrar().size() <= a.nombre().size());
    });
    quizas([&] { Categoria::desde(m); });
    quizas([&] { EXIGIR(!Cajero::desde(m).inicial().isEmpty()); });
    quizas([&] { ClienteBusca::desde(m); });

    const EstadoCaja e = EstadoCaja::desde(m);
    EXIGIR(std::isfinite(e.total) && std::isfinite(e.efectivoEsperado));
    QList<CajaCajero> cajas{CajaCajero::desde(m), CajaCajero{}};
    ordenarCajas(cajas);
    for (const CajaCajero& c : cajas) {
        EXIGIR(!c.etiqueta().isEmpty());
        c.aviso();
    }
    const Arqueo q = Arqueo::desde(m);
    for (const ArqueoCajero& c : q.porCajero)
        c.linea();
    Cuadre::de(q.efectivo, q.efectivoEsperado).monto();
    pesosEnteros(q.efectivoEsperado);

    Alerta::desde(m);
    const DatosEmpresa d = DatosEmpresa::desde(m);
    EXIGIR(!d.direccion.startsWith(QLatin1Char(' ')) && !d.direccion.endsWith(QLatin1Char(' ')));
}

void respuesta(const QJsonValue& v)
{
    const ResultadoVenta r = ResultadoVenta::desde(v);
    // Un e-CF vacío cuenta como ausente: el recibo no imprime un número en blanco.
    EXIGIR(!r.encf || !r.encf->isEmpty());
    EXIGIR(r.tieneECF() == r.encf.has_value());
    const RncInfo i = RncInfo::desde(v);
    EXIGIR(i.ok || !i.mensaje.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytesDe(datos, largo));
    if (doc.isObject()) {
        registro(doc.object());
        respuesta(doc.object());
    } else if (doc.isArray()) {
        respuesta(doc.array());
        for (const QJsonValue& v : doc.array())
            if (v.isObject()) registro(v.toObject());
    }
    return 0;
}
