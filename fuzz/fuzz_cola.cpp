// El texto guardado de la cola sin conexión: lo que `_leer` hace con él y lo que la sincronización lee
// de cada registro antes de mandarlo. Lo leído, escrito como lo escribe la cola, se vuelve a leer igual.

#include "core/checkout/cola_offline.h"
#include "core/server/errores.h"
#include "fuzz/comun.h"

#include <QJsonArray>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const QString texto = QString::fromUtf8(bytesDe(datos, largo));
    const std::optional<QList<QJsonObject>> lista = decodificarCola(texto);
    if (!lista) return 0;

    QJsonArray arr;
    for (const QJsonObject& r : *lista) {
        arr.append(r);
        ColaOffline::esDe(r, QStringLiteral("https://t.example"), QStringLiteral("t"));
        try {
            const VentaGuardada v = VentaGuardada::desde(r);
            EXIGIR(v.items.tamano() <= r.value(QStringLiteral("items")).toObject().size());
            EXIGIR(!v.metodo.isNull());
        } catch (const OdooError& e) {
            EXIGIR(!e.mensaje().isEmpty());
        }
    }
    const QString escrito = QString::fromUtf8(QJsonDocument(arr).toJson(QJsonDocument::Compact));
    EXIGIR(decodificarCola(escrito) == lista);
    return 0;
}
