// Dominios y órdenes del servidor de tienda. La primera línea nombra el modelo; el resto es JSON: una
// lista es un dominio; un objeto {"orden": "name desc, id"} trae un orden (QJsonDocument no lee un texto
// suelto). Ningún valor de la petición entra al SQL: cada uno va
// como parámetro, así que hay tantos "?" como parámetros.

#include "fuzz/comun.h"
#include "servidor/dominio.h"
#include "servidor/error_odoo.h"
#include "servidor/modelo.h"

#include <QJsonArray>

using namespace TarinTienda;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QByteArray entrada = bytesDe(datos, largo);
    const qsizetype salto = entrada.indexOf('\n');
    if (salto < 0) return 0;
    const Registro& registro = registroTienda();
    const Modelo* modelo = registro.buscar(QString::fromUtf8(entrada.left(salto)));
    if (!modelo) return 0;
    const QJsonDocument doc = QJsonDocument::fromJson(entrada.mid(salto + 1));
    try {
        if (doc.isArray()) {
            for (const bool soloActivos : {true, false}) {
                const FiltroSql f = compilarDominio(registro, *modelo, doc.array(), soloActivos);
                EXIGIR(f.sql.count(QLatin1Char('?')) == f.parametros.size());
                EXIGIR(!f.sql.contains(QLatin1Char(';')));
            }
        } else if (const QJsonValue orden = doc.object().value(QStringLiteral("orden")); orden.isString()) {
            const QString sql = compilarOrden(registro, *modelo, orden.toString());
            EXIGIR(!sql.contains(QLatin1Char('?')) && !sql.contains(QLatin1Char(';')));
        }
    } catch (const ErrorOdoo& e) {
        EXIGIR(e.nombre() != QLatin1String("builtins.RuntimeError"));
    }
    return 0;
}
