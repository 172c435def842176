// Llamadas de la tienda: empresa y logo, funciones opcionales, modo caja, conteo de productos y avisos.

#include "core/inventory/alerta.h"
#include "core/server/odoo.h"

namespace {
const QString kUsuarios = QStringLiteral("res.users");
const QString kPlantilla = QStringLiteral("product.template");
const QString kVenta = QStringLiteral("pos.order");
} // namespace

QCoro::Task<int> Odoo::_companyId()
{
    auto yo = shared_from_this();
    // `uid` is the logged-in user, and `company_id` is read as an [id, name] pair.
    const QJsonArray args{QJsonArray{uid}, QJsonArray{QStringLiteral("company_id")}};
    const QJsonValue r = co_await _call(kUsuarios, QStringLiteral("read"), args);
    const QJsonValue par = r.toArray().at(0).toObject().value(QStringLiteral("company_id"));
    if (par.isArray() && !par.toArray().isEmpty() && par.toArray().at(0).isDouble())
        co_return par.toArray().at(0).toInt();
    // A reply not shaped as a pair with a numeric id falls back to company 1.
    co_return 1;
}

QCoro::Task<std::optional<QByteArray>> Odoo::logoEmpresa()
{
    // Copia: QCoro mueve lo que se devuelve con co_return, y vaciaría la caché.
    if (logoCache.has_value()) {
        const std::optional<QByteArray> copia = logoCache;
        co_return copia;
    }
    // After one attempt that found nothing, later calls return nullopt without asking again until
    // `subirLogoEmpresa` resets the flag.
    if (logoIntentado) co_return std::nullopt;
    // The flag is set before the first await, so calls made while the fetch is running also get
    // nullopt.
    logoIntentado = true;
    auto yo = shared_from_this();
    try {
        const int empresa = co_await _companyId();
        const QJsonArray args{QJsonArray{empresa}, QJsonArray{QStringLiteral("logo")}};
        const QJsonValue r = co_await _call(QStringLiteral("res.company"), QStringLiteral("read"), args);
        const QJsonValue logo = r.toArray().at(0).toObject().value(QStringLiteral("logo"));
        if (logo.isString() && !logo.toString().isEmpty()) {
            const QByteArray bytes = QByteArray::fromBase64(logo.toString().toLatin1());
            // Only a non-empty decoded logo is cached, and any error above leaves the cache empty.
            if (!bytes.isEmpty()) logoCache = bytes;
        }
    } catch (...) {
    }
    const std::optional<QByteArray> copia = logoCache;
    co_return copia;
}

namespace {
QJsonValue textoOFalso(const QString& t)
{
    const QString limpio = t.trimmed();
    // A blank value becomes false so the field is cleared instead of set to an empty string.
    return limpio.isEmpty() ? QJsonValue(false) : QJsonValue(limpio);
}
// Fuera de la corrutina: GCC 12 no compila listas de inicio de objetos no triviales dentro de una.
QJsonObject valoresEmpresa(const QString& nombre, const QString& telefono, const QString& correo,
                           const QString& direccion)
{
    // La dirección se muestra unida (calle, sector, ciudad) y se guarda entera en "street": los otros dos se
    // vacían, o la próxima lectura los repetiría.
    return QJsonObject{{QStringLiteral("name"), nombre},
                       {QStringLiteral("phone"), textoOFalso(telefono)},
                       {QStringLiteral("email"), textoOFalso(correo)},
                       {QStringLiteral("street"), textoOFalso(direccion)},
                       {QStringLiteral("street2"), false},
                       {QStringLiteral("city"), false}};
}

// The RNC goes in its own write so a rejected number does not block the other fields.
QJsonObject valoresRnc(const QString& rnc)
{
    return QJsonObject{{QStringLiteral("vat"), textoOFalso(rnc)}};
}
} // namespace

// El partner propio de la empresa lleva su mismo nombre (sale en facturas y en la contabilidad).
static QCoro::Task<> renombrarPartnerEmpresa(std::shared_ptr<Odoo> odoo, int empresa, QString nombre)
{
    const QJsonArray args{QJsonArray{empresa}, QJsonArray{QStringLiteral("partner_id")}};
    const QJsonValue r = co_await odoo->_call(QStringLiteral("res.company"), QStringLiteral("read"), args);
    const QJsonValue par = r.toArray().at(0).toObject().value(QStringLiteral("partner_id"));
    // A missing or malformed `partner_id` skips the rename silently; errors from the calls
    // propagate.
    if (!par.isArray() || par.toArray().isEmpty() || !par.toArray().at(0).isDouble()) co_return;
    const QJsonArray escribir{QJsonArray{par.toArray().at(0).toInt()}, QJsonObject{{QStringLiteral("name"), nombre}}};
    co_await odoo->_call(QStringLiteral("res.partner"), QStringLiteral("write"), escribir);
}

// The writes run in order: company fields, partner rename, then the RNC. Only an `OdooError` on
// the RNC write is absorbed, and it comes back as a notice; an empty string means everything was
// saved. The name is sent trimmed but never turned into false.
QCoro::Task<QString> Odoo::guardarDatosEmpresa(QString correo, QString direccion, QString nombre, QString rnc,
                                               QString telefono)
{
    auto yo = shared_from_this();
    const int empresa = co_await _companyId();
    const QString limpio = nombre.trimmed();
    const QJsonArray valores{QJsonArray{empresa}, valoresEmpresa(limpio, telefono, correo, direccion)};
    co_await _call(QStringLiteral("res.company"), QStringLiteral("write"), valores);
    co_await renombrarPartnerEmpresa(yo, empresa, limpio);
    const QJsonArray vat{QJsonArray{empresa}, valoresRnc(rnc)};
    bool rncAceptado = true;
    try {
        co_await _call(QStringLiteral("res.company"), QStringLiteral("write"), vat);
    } catch (const OdooError&) {
        rncAceptado = false;
    }
    QString aviso;
    if (!rncAceptado) aviso = QStringLiteral("Guardé todo menos el RNC (el número no fue aceptado).");
    co_return aviso;
}

QCoro::Task<> Odoo::fijarNombreEmpresa(QString nombre)
{
    auto yo = shared_from_this();
    const int empresa = co_await _companyId();
    const QString limpio = nombre.trimmed();
    const QJsonArray args{QJsonArray{empresa}, QJsonObject{{QStringLiteral("name"), limpio}}};
    co_await _call(QStringLiteral("res.company"), QStringLiteral("write"), args);
    // The partner is renamed to the same trimmed name, just as in `guardarDatosEmpresa`.
    co_await renombrarPartnerEmpresa(yo, empresa, limpio);
}

QCoro::Task<> Odoo::subirLogoEmpresa(QString base64)
{
    auto yo = shared_from_this();
    const int empresa = co_await _companyId();
    const QJsonArray args{QJsonArray{empresa}, QJsonObject{{QStringLiteral("logo"), base64}}};
    co_await _call(QStringLiteral("res.company"), QStringLiteral("write"), args);
    // Clearing both the cache and the flag makes the next `logoEmpresa` fetch the new logo.
    logoCache.reset();
    logoIntentado = false;
}

QCoro::Task<QHash<QString, bool>> Odoo::features()
{
    // Only these two keys are read; they default to false and stay false if the call fails.
    QHash<QString, bool> f{{QStringLiteral("comanda"), false}, {QStringLiteral("credito"), false}};
    auto yo = shared_from_this();
    try {
        const QJsonValue r = co_await _call(kPlantilla, QStringLiteral("features"), {});
        const QJsonObject o = r.toObject();
        // Solo el valor JSON true enciende una función ("1" como texto no cuenta).
        for (auto it = f.begin(); it != f.end(); ++it) {
            const QJsonValue v = o.value(it.key());
            it.value() = v.isBool() && v.toBool();
        }
    } catch (...) {
    }
    co_return f;
}

QCoro::Task<> Odoo::fijarFeature(QString nombre, bool encendida)
{
    auto yo = shared_from_this();
    // The value is stored under "tarin.feature." plus the name, as the text "1" or "0".
    const QJsonArray args{QStringLiteral("tarin.feature.") + nombre,
                          encendida ? QStringLiteral("1") : QStringLiteral("0")};
    co_await _call(QStringLiteral("ir.config_parameter"), QStringLiteral("set_param"), args);
}

QCoro::Task<bool> Odoo::leerConfigCaja()
{
    auto yo = shared_from_this();
    const QJsonValue r = co_await _call(kVenta, QStringLiteral("config_caja_app"), {});
    const QJsonValue modo = r.toObject().value(QStringLiteral("modo_caja"));
    // Cash-register mode is on only when "modo_caja" is the JSON bool true.
    co_return modo.isBool() && modo.toBool();
}

QCoro::Task<> Odoo::guardarModoCaja(bool activo)
{
    auto yo = shared_from_this();
    const QJsonArray args{activo};
    _verificar(co_await _call(kVenta, QStringLiteral("fijar_modo_caja_app"), args));
}

QCoro::Task<int> Odoo::contarProductos()
{
    auto yo = shared_from_this();
    // append y no llaves: {arreglo} copiaría en vez de anidar.
    QJsonArray dominio;
    dominio.append(QJsonArray{QStringLiteral("sale_ok"), QStringLiteral("="), true});
    QJsonArray args;
    args.append(dominio);
    // The count covers sellable templates only; a non-numeric reply gives 0.
    const QJsonValue r = co_await _call(kPlantilla, QStringLiteral("search_count"), args);
    co_return r.toInt();
}

QCoro::Task<QList<Alerta>> Odoo::alertas()
{
    auto yo = shared_from_this();
    const QJsonValue r = co_await _call(kVenta, QStringLiteral("alertas_app"), {});
    QList<Alerta> lista;
    // A non-array reply gives an empty list, and entries that are not objects are skipped.
    for (const QJsonValue& v : r.toArray())
        if (v.isObject()) lista.append(Alerta::desde(v.toObject()));
    co_return lista;
}
