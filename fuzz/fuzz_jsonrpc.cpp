// La entrada JSON-RPC del servidor de tienda, en proceso: cada entrada es el cuerpo de una llamada a
// call_kw con la sesión del administrador de una tienda pequeña creada al arrancar. La respuesta es
// siempre un sobre con "result" o "error", y nunca una falla interna: esas son errores de SQL o
// excepciones que nadie esperaba.

#include "fuzz/comun.h"
#include "servidor/administracion.h"
#include "servidor/almacen.h"
#include "servidor/entorno.h"
#include "servidor/metodos/catalogo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/metodos/ventas.h"
#include "servidor/modelo.h"
#include "servidor/servidor.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace TarinTienda;

namespace {

// The same login and password serve to create each store's administrator and then to authenticate
// against it.
const QString kUsuario = QStringLiteral("admin");
const QString kClave = QStringLiteral("clave-fuzz");

// Shared by every input: created once in LLVMFuzzerInitialize and kept for the whole run, together
// with the data folder, the current session and the store counter.
Servidor* servidor = nullptr;
QString carpeta;
QString sesion;
// Counts the stores created so far, so each slug is new: "fuzz-1" at startup, "fuzz-2" after the
// first lost session, and so on.
int tiendas = 0;

// Lo poco que hace falta para que las búsquedas, las cajas y las ventas encuentren algo.
void sembrar(Entorno& env)
{
    env.crear(QStringLiteral("res.partner"),
              QJsonObject{{QStringLiteral("name"), QStringLiteral("Consumidor Final")}});
    env.crear(QStringLiteral("res.partner"),
              QJsonObject{{QStringLiteral("name"), QStringLiteral("María Peña")},
                          {QStringLiteral("vat"), QStringLiteral("00112345673")},
                          {QStringLiteral("customer_rank"), 2}});
    crearCajero(env, QStringLiteral("Carmen Rosario"), QStringLiteral("1111"), true);
    crearCajero(env, QStringLiteral("Rosa Batista"), QString());
    const qint64 bebidas =
        env.crear(modeloCategorias, QJsonObject{{QStringLiteral("name"), QStringLiteral("Bebidas")}});
    const qint64 jugos =
        env.crear(modeloCategorias, QJsonObject{{QStringLiteral("name"), QStringLiteral("Jugos")},
                                                {QStringLiteral("parent_id"), bebidas}});
    int n = 0;
    // The third pass uses category 0, so "Producto 3" gets no pos_categ_ids. Prices come out as
    // 25.5, 51 and 76.5, and codes run P-1 to P-3.
    for (const qint64 categoria : {bebidas, jugos, qint64(0)}) {
        QJsonObject v{{QStringLiteral("name"), QStringLiteral("Producto %1").arg(++n)},
                      {QStringLiteral("list_price"), 25.5 * n},
                      {QStringLiteral("default_code"), QStringLiteral("P-%1").arg(n)},
                      {QStringLiteral("barcode"), QStringLiteral("74620000000%1").arg(n)}};
        QJsonArray comandos;
        // A single [6, 0, [id]] command that sets the product's category list to that one
        // category.
        comandos.append(QJsonArray{6, 0, QJsonArray{categoria}});
        if (categoria) v.insert(QStringLiteral("pos_categ_ids"), comandos);
        env.crear(modeloPlantillas, v);
    }
    // December 31 of next year, so the E32 range from 1 to 50 has not expired on whatever day the
    // fuzzer runs.
    const QString vence = QDate(QDate::currentDate().year() + 1, 12, 31).toString(Qt::ISODate);
    env.crear(modeloRangoEcf, QJsonObject{{QStringLiteral("ecf_tipo"), QStringLiteral("E32")},
                                          {QStringLiteral("desde"), 1},
                                          {QStringLiteral("hasta"), 50},
                                          {QStringLiteral("vencimiento"), vence}});
}

// Una tienda nueva y su sesión: al arrancar y cuando una llamada dejó al administrador sin ella
// (se archivó a sí mismo, por ejemplo).
void tiendaNueva()
{
    const QString slug = QStringLiteral("fuzz-%1").arg(++tiendas);
    {
        Almacen almacen(carpeta, registroTienda());
        crearTienda(almacen, NuevaTienda{slug, kUsuario, kClave, {}, {}, false},
                    [](Entorno& env, qint64, qint64) { sembrar(env); });
    }
    const QJsonObject entrar{{QStringLiteral("params"), QJsonObject{{QStringLiteral("db"), baseDeSlug(slug)},
                                                                    {QStringLiteral("login"), kUsuario},
                                                                    {QStringLiteral("password"), kClave}}}};
    // Emptied first so the check below proves that this authentication wrote a session, instead of
    // passing on the old one.
    sesion.clear();
    const QJsonObject r =
        servidor->responderRpc({QJsonDocument(entrar).toJson(), {}, {}, {}, QStringLiteral("fuzz"), {}},
                               Servidor::Punto::Autenticar, &sesion);
    EXIGIR(r.contains(QStringLiteral("result")) && !sesion.isEmpty());
}

// Gives error.data.name, or an empty string when the envelope holds a result or lacks any of those
// fields.
QString nombreDeError(const QJsonObject& sobre)
{
    return sobre.value(QStringLiteral("error"))
        .toObject()
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("name"))
        .toString();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Static so the application object and the temporary folder last for the whole run instead of
    // ending with this function.
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir;
    EXIGIR(dir.isValid());
    carpeta = dir.path();
    ConfiguracionServidor c;
    c.datos = carpeta;
    servidor = new Servidor(c);
    tiendaNueva();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    // Receives any cookie the call sets. It is thrown away, and the next input still uses the
    // stored session.
    QString cookie;
    const QJsonObject sobre =
        servidor->responderRpc({QByteArray(reinterpret_cast<const char*>(datos), qsizetype(largo)),
                                sesion,
                                {},
                                {},
                                QStringLiteral("fuzz"),
                                {}},
                               Servidor::Punto::Llamar, &cookie);
    EXIGIR(sobre.value(QStringLiteral("jsonrpc")) == QStringLiteral("2.0"));
    // Exactly one of "result" and "error" must be present; having both or neither aborts.
    EXIGIR(sobre.contains(QStringLiteral("result")) != sobre.contains(QStringLiteral("error")));
    const QString error = nombreDeError(sobre);
    EXIGIR(error != QLatin1String("builtins.RuntimeError"));
    // Without a session, later inputs would only test the rejection path, so a fresh store and
    // login replace it. The old store stays in the folder.
    if (error.contains(QLatin1String("SessionExpired"))) tiendaNueva();
    return 0;
}
