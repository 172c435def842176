// Comprobante fiscal electrónico (e-CF): la activación con el token del proveedor, los rangos que autorizó
// la DGII y el número de cada comprobante, y un proveedor simulado que contesta cada uno tras una demora.

#include "servidor/metodos/ecf.h"

#include "servidor/base_tienda.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/clientes.h"
#include "servidor/metodos/metodos.h"
#include "servidor/metodos/ventas.h"
#include "servidor/modelo.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <atomic>
#include <cmath>

namespace TarinTienda {

namespace {

// Keeps the DGII-authorized number ranges for each electronic receipt type, gives each order the
// next free e-NCF, builds the stamp query address for its QR code and simulates the provider's
// answer. Issuing marks the order as in process and stores its send time. The answer comes later:
// when receipts are listed and the delay has passed, or at once when a single receipt is queried.
// Credit notes with no usable E34 range stay pending. emitirNotasPendientes numbers them, and
// activation, adding a range and the read methods all call it first. registrarEcf declares the
// fields, the range model and its save hook, a data step and the app methods.
const QString formatoUtc = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString consultaTimbre = QStringLiteral("https://ecf.dgii.gov.do/ecf/ConsultaTimbre");
const QString modeloEmpresa = QStringLiteral("res.company");
const QString ambientePorDefecto = QStringLiteral("certecf");
// Upper bound for range numbers, since the number part of an e-NCF is zero-padded to ten digits
// after the type code.
constexpr qint64 numeroEcfMaximo = 9'999'999'999; // diez cifras en el e-NCF
// Longest provider token configurarEcfApp accepts, counted after trimming.
constexpr qsizetype tokenMaximo = 4096;

// Provider answer delay in seconds, shared by every request. It is atomic so fijarDemoraEcf and
// demoraEcf can run on different threads without a data race.
std::atomic<int> demora{demoraEcfPorDefecto};

// One fixed row per receipt type. deVenta marks the types a sale may be issued with and that
// emiteEcfApp checks. pideRnc is what ecfPideRnc reports for the type.
struct TipoEcf
{
    const char* codigo;
    const char* titulo;
    const char* corto; // en la lista de comprobantes
    bool deVenta;
    bool pideRnc;
};

// The only types the server knows. Their order is the order codigosEcf returns and the order
// alertasDeEcf walks.
const TipoEcf tiposEcf[] = {
    {"E31", "Factura de Crédito Fiscal Electrónica", "Crédito fiscal", true, true},
    {"E32", "Factura de Consumo Electrónica", "Consumo", true, false},
    {"E33", "Nota de Débito Electrónica", "Nota de débito", false, false},
    {"E34", "Nota de Crédito Electrónica", "Nota de crédito", false, false},
    {"E41", "Comprobante Electrónico de Compras", "Compras", false, false},
    {"E43", "Comprobante Electrónico para Gastos Menores", "Gastos menores", false, false},
    {"E44", "Comprobante Electrónico para Regímenes Especiales", "Régimen especial", true, true},
    {"E45", "Comprobante Electrónico Gubernamental", "Gubernamental", true, true},
    {"E46", "Comprobante Electrónico para Exportaciones", "Exportaciones", false, false},
    {"E47", "Comprobante Electrónico para Pagos al Exterior", "Pagos al exterior", false, false},
};

// Linear, case-sensitive search over tiposEcf. It returns nullptr for any unknown code, which is
// why agregarRangoEcfApp upper-cases the type before checking it.
const TipoEcf* tipoEcf(const QString& codigo)
{
    for (const TipoEcf& t : tiposEcf)
        if (codigo == QLatin1String(t.codigo)) return &t;
    return nullptr;
}

// ---- Rangos ----

struct Rango
{
    // Row id in tarin_ecf_rango. tomarEcf uses it to write back the used count.
    qint64 id = 0;
    QString tipo;
    qint64 desde = 0;
    qint64 hasta = 0;
    // Numbers already handed out or skipped, counted from desde. The next candidate is desde +
    // usados.
    qint64 usados = 0;
    // Invalid when the stored column is empty or not an ISO date. Such a range never expires.
    QDate vencimiento;

    // Both ends are included: desde 1, hasta 100 gives 100 numbers.
    qint64 total() const { return hasta - desde + 1; }
    // Uses >= rather than ==, so a count past the total still reads as exhausted.
    bool agotado() const { return usados >= total(); }
    // Expiry is strict: a range is still usable on its vencimiento day and expires the day after.
    bool vencido(const QDate& hoy) const { return vencimiento.isValid() && vencimiento < hoy; }
};

// Los rangos activos, del más viejo (el que se agregó primero) al más nuevo; de un tipo o de todos.
QList<Rango> rangosDe(Entorno& env, const QString& tipo = {})
{
    // Archived ranges (active = 0) are left out, and ORDER BY id makes the oldest range the one
    // used first.
    QList<Rango> r;
    const QString columnas = QStringLiteral(
        "SELECT id, ecf_tipo, desde, hasta, COALESCE(usados, 0), vencimiento FROM tarin_ecf_rango ");
    QSqlQuery q =
        tipo.isEmpty()
            ? env.base().ejecutar(columnas + QStringLiteral("WHERE active = 1 ORDER BY id"))
            : env.base().ejecutar(columnas + QStringLiteral("WHERE active = 1 AND ecf_tipo = ? ORDER BY id"),
                                  {tipo});
    while (q.next())
        r << Rango{q.value(0).toLongLong(), q.value(1).toString(),
                   q.value(2).toLongLong(), q.value(3).toLongLong(),
                   q.value(4).toLongLong(), QDate::fromString(q.value(5).toString(), Qt::ISODate)};
    return r;
}

// Toma el siguiente número libre del rango vigente más viejo. Un número que ya tenga otra orden (rangos
// que se solapan, de antes de esa regla) se salta, porque el e-NCF no puede repetirse.
QString tomarEcf(Entorno& env, const QString& tipo, const QDate& hoy)
{
    // Each range is a copy, so the usados incremented below lives only here until the UPDATE
    // stores it.
    for (Rango r : rangosDe(env, tipo)) {
        if (r.vencido(hoy) || r.agotado()) continue;
        QString encf;
        // Each candidate consumes a number whether or not it turns out free, so a taken number is
        // never offered again. For example, E32 with desde 1 and usados 4 gives E320000000005 and
        // leaves usados at 5.
        while (encf.isEmpty() && !r.agotado()) {
            const QString candidato =
                tipo + QStringLiteral("%1").arg(r.desde + r.usados++, 10, 10, QLatin1Char('0'));
            QSqlQuery q =
                env.base().ejecutar(QStringLiteral("SELECT 1 FROM pos_order WHERE encf = ?"), {candidato});
            // Free only when no pos_order row already carries this exact e-NCF.
            if (!q.next()) encf = candidato;
        }
        // Stored even when no free number was found: the range is then exhausted, and later calls
        // go straight to the next range instead of checking the same taken numbers again.
        env.base().ejecutar(
            QStringLiteral("UPDATE tarin_ecf_rango SET usados = ?, write_date = ? WHERE id = ?"),
            {r.usados, QDateTime::currentDateTimeUtc().toString(formatoUtc), r.id});
        if (!encf.isEmpty()) return encf;
    }
    // Empty means no current range of this type has a free number. emitirEcf then writes nothing.
    return {};
}

// Por qué no entra un rango (vacío si entra): números de 1 a diez cifras, "hasta" no menor que "desde" y
// sin solaparse con otro del mismo tipo, también archivado (sus números pudieron usarse).
QString problemaDeRango(Entorno& env, const QString& tipo, qint64 desde, qint64 hasta, qint64 otroQue = 0)
{
    // The type is checked first, and its message lists the valid codes.
    if (!tipoEcf(tipo))
        return QStringLiteral("«%1» no es un tipo de e-CF de la DGII: %2.")
            .arg(tipo, codigosEcf().join(QStringLiteral(", ")));
    if (desde < 1) return QStringLiteral("El rango empieza en 1 o más.");
    if (hasta < desde) return QStringLiteral("«Hasta» no puede ser menor que «desde».");
    if (hasta > numeroEcfMaximo) return QStringLiteral("Los números de un e-CF tienen hasta diez cifras.");
    // Two ranges overlap when each starts no later than the other ends. Against an existing 1–100,
    // a new 50–150 matches (1 <= 150 and 100 >= 50), while 101–200 does not (100 >= 101 fails).
    // The active column is not filtered, so archived ranges count. otroQue leaves out the range
    // being edited.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT desde, hasta FROM tarin_ecf_rango WHERE ecf_tipo = ? AND id != ? "
                       "AND desde <= ? AND hasta >= ? LIMIT 1"),
        {tipo, otroQue, hasta, desde});
    if (q.next())
        return QStringLiteral("El rango se solapa con el %1 %2 – %3 que ya tienes.")
            .arg(tipo)
            .arg(q.value(0).toLongLong())
            .arg(q.value(1).toLongLong());
    return {};
}

// El gancho de create/write de los rangos.
void prepararRango(Entorno& env, QJsonObject& valores, ColumnasInternas& internas, const QList<qint64>& ids)
{
    // A new range (no ids) always starts with zero used numbers, whatever the caller sent.
    if (ids.isEmpty()) internas.insert(QStringLiteral("usados"), 0);
    const QJsonValue t = valores.value(QStringLiteral("ecf_tipo"));
    const QJsonValue d = valores.value(QStringLiteral("desde"));
    const QJsonValue h = valores.value(QStringLiteral("hasta"));
    // Writes that change none of the number fields, such as archiving or a new vencimiento, skip
    // the checks.
    if (t.isUndefined() && d.isUndefined() && h.isUndefined()) return;
    // The overlap check compares a single resulting range, so number changes across several
    // records at once are refused.
    if (ids.size() > 1)
        throw ErrorOdoo::validacion(QStringLiteral("Los números de los rangos se cambian de uno en uno."));
    QString tipo;
    qint64 desde = 0, hasta = 0;
    // On edit, stored values fill in whichever of tipo, desde and hasta the write does not change,
    // so the check sees the full resulting range.
    if (!ids.isEmpty()) {
        QSqlQuery q = env.base().ejecutar(
            QStringLiteral("SELECT ecf_tipo, desde, hasta FROM tarin_ecf_rango WHERE id = ?"), {ids.first()});
        if (q.next()) {
            tipo = q.value(0).toString();
            desde = q.value(1).toLongLong();
            hasta = q.value(2).toLongLong();
        }
    }
    // Un tipo o números que no son texto y enteros los rechaza la validación del campo con su mensaje.
    if (t.isString()) tipo = t.toString();
    // A non-numeric value becomes 0 here, which problemaDeRango rejects because a range starts at
    // 1.
    if (!d.isUndefined()) desde = d.isDouble() ? qint64(d.toDouble()) : 0;
    if (!h.isUndefined()) hasta = h.isDouble() ? qint64(h.toDouble()) : 0;
    const QString problema = problemaDeRango(env, tipo, desde, hasta, ids.isEmpty() ? 0 : ids.first());
    if (!problema.isEmpty()) throw ErrorOdoo::validacion(problema);
}

// ---- Emisión ----

QString codigoSeguridad()
{
    // 62 letters and digits. Six draws from the system generator give the receipt's security code.
    static const QString signos =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QString r;
    for (int i = 0; i < 6; ++i)
        r += signos.at(int(QRandomGenerator::system()->bounded(quint32(signos.size()))));
    return r;
}

// Dirección de consulta del timbre en la DGII, la que lleva el código QR del comprobante.
QString urlTimbre(const QString& rncEmisor, const QString& rncComprador, const QString& encf,
                  const QDateTime& localFirma, double total, const QString& codigo)
{
    // The parameter order here is the order in the query string. RncComprador is added only when
    // there is a buyer document.
    QList<QPair<QString, QString>> partes{{QStringLiteral("RncEmisor"), rncEmisor}};
    if (!rncComprador.isEmpty()) partes.append({QStringLiteral("RncComprador"), rncComprador});
    partes.append({QStringLiteral("ENCF"), encf});
    // The issue date and the signing time both come from the same store-local moment.
    partes.append({QStringLiteral("FechaEmision"), localFirma.toString(QStringLiteral("dd-MM-yyyy"))});
    // Always two decimals, so 1500 is sent as 1500.00.
    partes.append({QStringLiteral("MontoTotal"), QString::number(total, 'f', 2)});
    partes.append({QStringLiteral("FechaFirma"), localFirma.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"))});
    partes.append({QStringLiteral("CodigoSeguridad"), codigo});
    QStringList consulta;
    for (const auto& [clave, valor] : partes)
        consulta << clave + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(valor));
    return consultaTimbre + QLatin1Char('?') + consulta.join(QLatin1Char('&'));
}

// ---- Proveedor simulado ----

// La respuesta del proveedor a un comprobante en proceso: la DGII rechaza un comprador cuyo RNC o cédula
// no pasa el dígito verificador (aunque la tienda lo aceptó por estar en el registro) y acepta lo demás.
void contestar(Entorno& env, qint64 orden)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT COALESCE(tarin_ecf_rnc_comprador, '') FROM pos_order WHERE id = ?"), {orden});
    // A missing order, or one with no stored buyer document, counts as no buyer and is accepted.
    const QString comprador = q.next() ? q.value(0).toString() : QString();
    QString estado = estadoAceptada, motivo;
    if (!comprador.isEmpty() && !digitoVerificadorValido(comprador)) {
        estado = estadoRechazada;
        // A nine-character document is named RNC, any other length cédula.
        motivo =
            QStringLiteral("El %1 del comprador (%2) no es válido: su dígito verificador no cuadra.")
                .arg(comprador.size() == 9 ? QStringLiteral("RNC") : QStringLiteral("cédula"), comprador);
    }
    env.base().ejecutar(
        QStringLiteral("UPDATE pos_order SET estado_dgii = ?, ecf_motivo = ?, write_date = ? WHERE id = ?"),
        {estado, motivo.isEmpty() ? QVariant() : QVariant(motivo),
         QDateTime::currentDateTimeUtc().toString(formatoUtc), orden});
}

// El servidor no lleva reloj propio para esto: al leer los comprobantes se contestan los que ya esperaron
// la demora.
void contestarVencidos(Entorno& env)
{
    // Receipts sent at or before this moment have waited the full delay. With a delay of 30 s, one
    // sent 31 s ago is answered and one sent 10 s ago is not.
    const QString limite = QDateTime::currentDateTimeUtc().addSecs(-demoraEcf()).toString(formatoUtc);
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT id FROM pos_order WHERE estado_dgii = ? AND tarin_ecf_enviado <= ?"),
        {estadoProcesando, limite});
    // Ids are collected first so the SELECT is fully read before contestar runs its own queries
    // and updates.
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    for (const qint64 id : ids)
        contestar(env, id);
}

// ---- Métodos ----

qint64 idEmpresa(Entorno& env)
{
    // The calling user's company, or the company with the lowest id if the user has none. The
    // result is 0 when neither exists.
    QSqlQuery q =
        env.base().ejecutar(QStringLiteral("SELECT COALESCE((SELECT company_id FROM res_users WHERE id = ?), "
                                           "(SELECT MIN(id) FROM res_company))"),
                            {env.uid()});
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Any value that is not a string reads as empty text, so wrong types are treated like missing
// arguments.
QString textoDe(const QJsonValue& v)
{
    return v.isString() ? v.toString().trimmed() : QString();
}

QJsonValue estadoEcfApp(Llamada& l)
{
    // activo is reported only when the company both has the flag and an RNC.
    const EmpresaEcf empresa = empresaEcf(l.env);
    QSqlQuery q = l.env.base().ejecutar(
        QStringLiteral("SELECT COALESCE(tarin_ecf_ambiente, ''), COALESCE(tarin_ecf_razon_social, ''), "
                       "COALESCE(tarin_ecf_token, '') != '' FROM res_company WHERE id = ?"),
        {idEmpresa(l.env)});
    const bool hay = q.next();
    const QString ambiente = hay ? q.value(0).toString() : QString();
    QJsonObject r{{QStringLiteral("activo"), empresa.activo && !empresa.rnc.isEmpty()},
                  {QStringLiteral("ambiente"), ambiente.isEmpty() ? ambientePorDefecto : ambiente},
                  {QStringLiteral("token_guardado"), hay && q.value(2).toBool()}};
    if (!empresa.rnc.isEmpty()) r.insert(QStringLiteral("rnc"), empresa.rnc);
    if (hay && !q.value(1).toString().isEmpty())
        r.insert(QStringLiteral("razon_social"), q.value(1).toString());
    return r;
}

// Guarda el token del proveedor (nunca sale en ninguna respuesta), el ambiente, el RNC y la razón social, y
// enciende la emisión cuando la tienda tiene RNC.
QJsonValue configurarEcfApp(Llamada& l)
{
    if (!l.env.admin())
        throw ErrorOdoo::acceso(QStringLiteral("Sólo un administrador activa el comprobante fiscal."));
    // Control characters, which a pasted token should not contain.
    static const QRegularExpression raro(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    const QString token = textoDe(l.kwargs.value(QStringLiteral("rnc_token")));
    if (token.isEmpty())
        throw ErrorOdoo::usuario(QStringLiteral("Falta el token e-CF que te dio el proveedor para tu RNC."));
    if (token.size() > tokenMaximo || token.contains(raro))
        throw ErrorOdoo::usuario(
            QStringLiteral("Ese token no parece el que da el proveedor: cópialo otra vez."));
    QJsonObject valores;
    // Lower-cased before the pattern check, so the pattern needs only lower-case letters.
    const QString ambiente = textoDe(l.kwargs.value(QStringLiteral("ambiente"))).toLower();
    if (!ambiente.isEmpty()) {
        static const QRegularExpression forma(QStringLiteral("^[a-z0-9_-]{1,40}$"));
        if (!forma.match(ambiente).hasMatch())
            throw ErrorOdoo::usuario(
                QStringLiteral("Ambiente del proveedor desconocido «%1».").arg(ambiente.left(40)));
        valores.insert(QStringLiteral("tarin_ecf_ambiente"), ambiente);
    }
    const QString rnc = textoDe(l.kwargs.value(QStringLiteral("rnc")));
    if (!rnc.isEmpty()) {
        // The RNC must pass problemaDeDocumento and is stored in normalized form.
        if (const QString problema = problemaDeDocumento(l.env, rnc); !problema.isEmpty())
            throw ErrorOdoo::usuario(problema);
        valores.insert(QStringLiteral("vat"), documentoNormalizado(rnc));
    }
    const QString razon = textoDe(l.kwargs.value(QStringLiteral("razon_social")));
    // Longer names are cut to 200 characters instead of being refused.
    if (!razon.isEmpty()) valores.insert(QStringLiteral("tarin_ecf_razon_social"), razon.left(200));

    const qint64 empresa = idEmpresa(l.env);
    Entorno servidor = l.env.comoServidor();
    // Fields are written first so the empresaEcf read below sees an RNC sent in this same call.
    if (!valores.isEmpty()) servidor.escribir(modeloEmpresa, {empresa}, valores);
    const bool conRnc = !empresaEcf(l.env).rnc.isEmpty();
    // Activation always follows the RNC: true with one, false without, even when a token was just
    // saved.
    servidor.escribir(modeloEmpresa, {empresa}, QJsonObject{{QStringLiteral("tarin_ecf_activo"), conRnc}});
    // El token es un campo oculto: ni read, ni search_read, ni fields_get lo muestran.
    l.env.base().ejecutar(QStringLiteral("UPDATE res_company SET tarin_ecf_token = ? WHERE id = ?"),
                          {token, empresa});
    // Activation may unlock pending credit notes, so they are numbered before returning.
    emitirNotasPendientes(l.env);
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("activo"), conRnc}};
}

QJsonValue rangosEcfApp(Llamada& l)
{
    // Expiry is judged by the store's date, not the UTC date.
    const QDate hoy = fechaTienda(QDateTime::currentDateTimeUtc());
    QJsonArray lista;
    for (const Rango& r : rangosDe(l.env)) {
        // De un rango vencido ya no sale ningún número.
        const qint64 libres = r.vencido(hoy) ? 0 : std::max<qint64>(0, r.total() - r.usados);
        QJsonObject o{
            {QStringLiteral("id"), r.id},         {QStringLiteral("ecf_tipo"), r.tipo},
            {QStringLiteral("from"), r.desde},    {QStringLiteral("to"), r.hasta},
            {QStringLiteral("total"), r.total()}, {QStringLiteral("usados"), std::min(r.usados, r.total())},
            {QStringLiteral("libres"), libres},   {QStringLiteral("vencido"), r.vencido(hoy)}};
        if (r.vencimiento.isValid()) o.insert(QStringLiteral("expires"), r.vencimiento.toString(Qt::ISODate));
        lista.append(o);
    }
    return QJsonObject{{QStringLiteral("ok"), true},
                       {QStringLiteral("rnc"), empresaEcf(l.env).rnc},
                       {QStringLiteral("rangos"), lista}};
}

// Failure shape used by agregarRangoEcfApp, which answers bad input with this object instead of
// throwing.
QJsonObject negativa(const QString& mensaje)
{
    return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("mensaje"), mensaje}};
}

// Numbers must be finite, whole and below 1e15 in magnitude, so 12.5 is refused. Strings must
// parse as whole integers once trimmed, so "12" passes and "12.0" fails. Null and booleans read as
// empty text and fail.
std::optional<qint64> enteroDe(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return qint64(d);
        return std::nullopt;
    }
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Non-admins and bad input get an ok=false object instead of an exception.
QJsonValue agregarRangoEcfApp(Llamada& l)
{
    if (!l.env.admin()) return negativa(QStringLiteral("Sólo un administrador agrega rangos autorizados."));
    // Positional argument 0 or keyword ecf_tipo, upper-cased so lower-case codes match the table.
    const QString tipo = textoDe(l.argumento(0, QStringLiteral("ecf_tipo"))).toUpper();
    const auto desde = enteroDe(l.argumento(1, QStringLiteral("desde")));
    const auto hasta = enteroDe(l.argumento(2, QStringLiteral("hasta")));
    if (!desde || !hasta) return negativa(QStringLiteral("«Desde» y «hasta» son números enteros."));
    QJsonObject valores{{QStringLiteral("ecf_tipo"), tipo},
                        {QStringLiteral("desde"), *desde},
                        {QStringLiteral("hasta"), *hasta}};
    const QJsonValue v = l.kwargs.value(QStringLiteral("vencimiento"));
    if (const QString texto = textoDe(v); !texto.isEmpty()) {
        const QDate vence = QDate::fromString(texto, Qt::ISODate);
        // The length check requires exactly AAAA-MM-DD, and fromString must also accept it as a
        // real date.
        if (!vence.isValid() || texto.size() != 10)
            return negativa(QStringLiteral("El vencimiento va como AAAA-MM-DD."));
        // A date before the store's today is refused. Today itself passes, since a range expires
        // only after its vencimiento day.
        if (vence < fechaTienda(QDateTime::currentDateTimeUtc()))
            return negativa(QStringLiteral("Ese rango ya venció el %1: pide a la DGII uno vigente.")
                                .arg(vence.toString(QStringLiteral("dd/MM/yyyy"))));
        valores.insert(QStringLiteral("vencimiento"), vence.toString(Qt::ISODate));
    }
    if (const QString problema = problemaDeRango(l.env, tipo, *desde, *hasta); !problema.isEmpty())
        return negativa(problema);
    // Created with server rights, after the same rules the save hook enforces have already been
    // checked here.
    const qint64 id = l.env.comoServidor().crear(modeloRangoEcf, valores);
    // A new E34 range can release pending credit notes.
    emitirNotasPendientes(l.env);
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("id"), id}};
}

// Lists the receipts issued in one calendar month, newest first, with counts per state.
QJsonValue contabComprobantesApp(Llamada& l)
{
    const QJsonValue v = l.argumento(0, QStringLiteral("mes"));
    static const QRegularExpression forma(QStringLiteral("^\\d{4}-\\d{2}$"));
    // The month's first day. It comes out invalid for a month such as 13, which the check below
    // turns into an error.
    const QDate inicio = QDate::fromString(v.toString() + QStringLiteral("-01"), Qt::ISODate);
    if (!v.isString() || !forma.match(v.toString()).hasMatch() || !inicio.isValid())
        throw ErrorOdoo::validacion(QStringLiteral("contab_comprobantes_app espera el mes como AAAA-MM."));
    // Pending notes are numbered and overdue answers applied first, so the list shows up-to-date
    // states.
    emitirNotasPendientes(l.env);
    contestarVencidos(l.env);
    // Rows with an e-NCF or still pending, where the issue date falls from the 1st of the month up
    // to but not including the 1st of the next. addMonths carries December into January.
    QSqlQuery q = l.env.base().ejecutar(
        QStringLiteral("SELECT o.id, o.encf, COALESCE(o.estado_dgii, ''), COALESCE(o.ecf_tipo, ''), o.name, "
                       "COALESCE(p.name, ''), o.date_order, COALESCE(o.amount_total, 0), "
                       "COALESCE(o.ecf_motivo, ''), COALESCE(o.ecf_modificado, '') "
                       "FROM pos_order o LEFT JOIN res_partner p ON p.id = o.partner_id "
                       "WHERE (COALESCE(o.encf, '') != '' OR o.estado_dgii = 'PENDIENTE') "
                       "AND o.ecf_fecha_emision >= ? AND o.ecf_fecha_emision < ? "
                       "ORDER BY o.date_order DESC, o.id DESC"),
        {inicio.toString(Qt::ISODate), inicio.addMonths(1).toString(Qt::ISODate)});
    QJsonArray filas;
    int aceptadas = 0, rechazadas = 0, procesando = 0, notas = 0, pendientes = 0;
    while (q.next()) {
        const QString estado = q.value(2).toString();
        const QString tipo = q.value(3).toString();
        const bool nota = tipo == QLatin1String("E34");
        const TipoEcf* t = tipoEcf(tipo);
        // date_order is read as UTC and then shifted to store time. It is still printed with the
        // same pattern.
        QDateTime fecha = QDateTime::fromString(q.value(6).toString(), formatoUtc);
        fecha.setTimeZone(QTimeZone::utc());
        QJsonObject fila{{QStringLiteral("id"), q.value(0).toLongLong()},
                         {QStringLiteral("encf"), q.value(1).toString()},
                         {QStringLiteral("ecf_tipo"), tipo},
                         {QStringLiteral("es_nota_credito"), nota},
                         {QStringLiteral("titulo"),
                          (t ? QString::fromUtf8(t->corto) : QString()) +
                              (estado == estadoPendiente ? QStringLiteral(" pendiente") : QString()) +
                              QStringLiteral(" · ") + q.value(4).toString()},
                         {QStringLiteral("fecha"), fecha.addSecs(desfaseTiendaSegundos).toString(formatoUtc)},
                         // Una nota de crédito se guarda en negativo, pero el comprobante es por su monto.
                         {QStringLiteral("monto"), std::fabs(q.value(7).toDouble())}};
        if (!estado.isEmpty()) fila.insert(QStringLiteral("estado"), estado);
        const QString cliente = q.value(5).toString();
        // The generic final-consumer partner is left out of the row.
        if (!cliente.isEmpty() && cliente != QLatin1String("Consumidor Final"))
            fila.insert(QStringLiteral("cliente"), cliente);
        if (!q.value(8).toString().isEmpty()) fila.insert(QStringLiteral("motivo"), q.value(8).toString());
        if (!q.value(9).toString().isEmpty())
            fila.insert(QStringLiteral("ecf_modificado"), q.value(9).toString());
        // Each row adds to at most one state counter. Credit notes are counted on their own as
        // well.
        aceptadas += estado == estadoAceptada;
        rechazadas += estado == estadoRechazada;
        procesando += estado == estadoProcesando;
        pendientes += estado == estadoPendiente;
        notas += nota;
        filas.append(fila);
    }
    return QJsonObject{{QStringLiteral("filas"), filas},
                       {QStringLiteral("resumen"), QJsonObject{{QStringLiteral("aceptadas"), aceptadas},
                                                               {QStringLiteral("rechazadas"), rechazadas},
                                                               {QStringLiteral("procesando"), procesando},
                                                               {QStringLiteral("notas_credito"), notas},
                                                               {QStringLiteral("pendientes"), pendientes}}}};
}

// Consulta al proveedor un comprobante: uno en proceso recibe su respuesta ahora.
QJsonValue comprobanteEstadoApp(Llamada& l)
{
    const auto id = enteroDe(l.argumento(0, QStringLiteral("id")));
    // Only a JSON number is taken as the id, even though enteroDe would also accept a numeric
    // string.
    if (!id || !l.argumento(0, QStringLiteral("id")).isDouble())
        throw ErrorOdoo::validacion(QStringLiteral("comprobante_estado_app espera el id del comprobante."));
    emitirNotasPendientes(l.env);
    QSqlQuery q = l.env.base().ejecutar(
        QStringLiteral("SELECT COALESCE(encf, ''), COALESCE(estado_dgii, '') FROM pos_order WHERE id = ?"),
        {*id});
    const bool hay = q.next();
    // A pending credit note has no e-NCF yet, so it gets its own message instead of the not-found
    // one.
    if (hay && q.value(0).toString().isEmpty() && q.value(1).toString() == estadoPendiente)
        return QJsonObject{
            {QStringLiteral("error"),
             QStringLiteral("La nota de crédito sigue pendiente: agrega un rango E34 vigente.")}};
    if (!hay || q.value(0).toString().isEmpty())
        return QJsonObject{
            {QStringLiteral("error"), QStringLiteral("No hay un comprobante con el id %1.").arg(*id)}};
    const QString encf = q.value(0).toString();
    const QString estado = q.value(1).toString();
    // A single query does not wait for the delay: an empty or in-process state is answered now.
    if (estado.isEmpty() || estado == estadoProcesando) contestar(l.env, *id);
    // Read again because contestar may have just changed the state and reason.
    QSqlQuery ahora = l.env.base().ejecutar(
        QStringLiteral(
            "SELECT COALESCE(estado_dgii, ''), COALESCE(ecf_motivo, '') FROM pos_order WHERE id = ?"),
        {*id});
    ahora.next();
    QJsonObject r{{QStringLiteral("ok"), true},
                  {QStringLiteral("id"), *id},
                  {QStringLiteral("encf"), encf},
                  {QStringLiteral("estado"), ahora.value(0).toString()}};
    if (!ahora.value(1).toString().isEmpty()) r.insert(QStringLiteral("motivo"), ahora.value(1).toString());
    return r;
}

// Emite si tiene RNC, el e-CF activado y algún rango de venta con números y sin vencer.
QJsonValue emiteEcfApp(Llamada& l)
{
    // Returns true on the first sale type (deVenta) for which motivoSinEcf finds nothing blocking.
    // Types that are not for sale are never checked.
    const EmpresaEcf empresa = empresaEcf(l.env);
    const QDate hoy = fechaTienda(QDateTime::currentDateTimeUtc());
    for (const TipoEcf& t : tiposEcf)
        if (t.deVenta && motivoSinEcf(l.env, empresa, QString::fromLatin1(t.codigo), hoy).isEmpty())
            return true;
    return false;
}

// Lo que las ventas guardaban cuando este servidor daba todo por aceptado, con las palabras del proveedor.
void estadosDelProveedor(Entorno& env)
{
    // Data step that renames an old stored 'Aceptado' to the current accepted-state value.
    env.base().ejecutar(QStringLiteral("UPDATE pos_order SET estado_dgii = ? WHERE estado_dgii = 'Aceptado'"),
                        {estadoAceptada});
}

} // namespace

// The codes in tiposEcf order. They serve as the selection values of ecf_tipo and in messages.
QStringList codigosEcf()
{
    QStringList r;
    for (const TipoEcf& t : tiposEcf)
        r << QString::fromLatin1(t.codigo);
    return r;
}

// False for unknown codes as well.
bool ecfDeVenta(const QString& tipo)
{
    const TipoEcf* t = tipoEcf(tipo);
    return t && t->deVenta;
}

// False for unknown codes as well.
bool ecfPideRnc(const QString& tipo)
{
    const TipoEcf* t = tipoEcf(tipo);
    return t && t->pideRnc;
}

// Empty for unknown codes.
QString tituloEcf(const QString& tipo)
{
    const TipoEcf* t = tipoEcf(tipo);
    return t ? QString::fromUtf8(t->titulo) : QString();
}

// With no company row the result keeps its default-constructed values. Otherwise the RNC is stored
// normalized and the flag is any non-zero value.
EmpresaEcf empresaEcf(Entorno& env)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT vat, tarin_ecf_activo FROM res_company WHERE id = ?"), {idEmpresa(env)});
    EmpresaEcf e;
    if (!q.next()) return e;
    e.rnc = documentoNormalizado(q.value(0).toString());
    e.activo = q.value(1).toInt() != 0;
    return e;
}

// Empty when the type can be issued today. Otherwise it explains why, in this order: no RNC, not
// activated, no active range, all remaining ranges exhausted, or all expired. queda is placed into
// each message.
QString motivoSinEcf(Entorno& env, const EmpresaEcf& empresa, const QString& tipo, const QDate& hoy,
                     const QString& queda)
{
    if (empresa.rnc.isEmpty()) return QStringLiteral("La tienda no tiene RNC registrado: %1.").arg(queda);
    if (!empresa.activo)
        return QStringLiteral("El comprobante fiscal electrónico no está activado en esta tienda: %1.")
            .arg(queda);
    const QList<Rango> rangos = rangosDe(env, tipo);
    if (rangos.isEmpty())
        return QStringLiteral(
                   "No hay un rango autorizado de %1: %2. Agrega el que te aprobó la DGII en Mi empresa.")
            .arg(tipo, queda);
    // alguno records that some range is unexpired. All such ranges are exhausted by then, since a
    // usable one returns above. With one expired range and one exhausted current range, the
    // message is the exhausted one.
    bool alguno = false;
    for (const Rango& r : rangos) {
        if (!r.vencido(hoy) && !r.agotado()) return {};
        alguno = alguno || !r.vencido(hoy);
    }
    if (alguno)
        return QStringLiteral(
                   "Se agotaron los números autorizados de %1: %2. Solicita un rango nuevo a la DGII.")
            .arg(tipo, queda);
    return QStringLiteral(
               "El rango autorizado de %1 está vencido: %2. Agrega el rango nuevo que te apruebe la DGII.")
        .arg(tipo, queda);
}

// Takes a number, builds the security code and the QR address, and stores them on the order as in
// process. It returns the fields for the caller, or an empty object with nothing written when no
// number is free.
QJsonObject emitirEcf(Entorno& env, qint64 orden, const QString& tipo, const EmpresaEcf& empresa,
                      const QString& rncComprador, double total, const QDateTime& fechaUtc,
                      const QString& modificado)
{
    // The issue date and the range expiry both use the store's date at fechaUtc, which can be
    // earlier than now for a queued sale.
    const QDate hoy = fechaTienda(fechaUtc);
    const QString encf = tomarEcf(env, tipo, hoy);
    if (encf.isEmpty()) return {};
    const QString codigo = codigoSeguridad();
    const QDateTime local = fechaUtc.toUTC().addSecs(desfaseTiendaSegundos);
    const QString qr = urlTimbre(empresa.rnc, rncComprador, encf, local, total, codigo);
    QJsonObject valores{{QStringLiteral("encf"), encf},
                        {QStringLiteral("ecf_tipo"), tipo},
                        {QStringLiteral("estado_dgii"), estadoProcesando},
                        {QStringLiteral("codigo_seguridad"), codigo},
                        {QStringLiteral("qr_url"), qr},
                        {QStringLiteral("ecf_fecha_emision"), hoy.toString(Qt::ISODate)},
                        {QStringLiteral("ecf_motivo"), false}};
    if (!modificado.isEmpty()) valores.insert(QStringLiteral("ecf_modificado"), modificado);
    env.comoServidor().escribir(modeloVenta, {orden}, valores);
    // Enviado ahora: la demora del proveedor cuenta desde aquí, también para una venta de la cola.
    env.base().ejecutar(
        QStringLiteral(
            "UPDATE pos_order SET tarin_ecf_enviado = ?, tarin_ecf_rnc_comprador = ? WHERE id = ?"),
        {QDateTime::currentDateTimeUtc().toString(formatoUtc),
         rncComprador.isEmpty() ? QVariant() : QVariant(rncComprador), orden});
    QJsonObject r{{QStringLiteral("encf"), encf},
                  {QStringLiteral("ecf_titulo"), tituloEcf(tipo)},
                  {QStringLiteral("estado_dgii"), estadoProcesando},
                  {QStringLiteral("codigo_seguridad"), codigo},
                  {QStringLiteral("qr_url"), qr}};
    if (!modificado.isEmpty()) r.insert(QStringLiteral("ecf_modificado"), modificado);
    return r;
}

// Marks an order as an E34 credit note waiting for a number. It has no e-NCF, and the reference,
// buyer document, reason and issue date are kept until emitirNotasPendientes can number it.
void dejarNotaPendiente(Entorno& env, qint64 orden, const QString& modificado, const QString& rncComprador,
                        const QString& motivo, const QDateTime& fechaUtc)
{
    env.comoServidor().escribir(
        modeloVenta, {orden},
        QJsonObject{{QStringLiteral("ecf_tipo"), QStringLiteral("E34")},
                    {QStringLiteral("estado_dgii"), estadoPendiente},
                    {QStringLiteral("ecf_modificado"), modificado},
                    {QStringLiteral("ecf_motivo"), motivo},
                    {QStringLiteral("ecf_fecha_emision"), fechaTienda(fechaUtc).toString(Qt::ISODate)}});
    env.base().ejecutar(QStringLiteral("UPDATE pos_order SET tarin_ecf_rnc_comprador = ? WHERE id = ?"),
                        {rncComprador.isEmpty() ? QVariant() : QVariant(rncComprador), orden});
}

void emitirNotasPendientes(Entorno& env)
{
    const QString tipo = QStringLiteral("E34");
    const EmpresaEcf empresa = empresaEcf(env);
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    // Nothing is done unless an E34 can be issued today.
    if (!motivoSinEcf(env, empresa, tipo, fechaTienda(ahora)).isEmpty()) return;
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral(
            "SELECT id, COALESCE(ecf_modificado, ''), COALESCE(tarin_ecf_rnc_comprador, ''), "
            "COALESCE(amount_total, 0) FROM pos_order WHERE estado_dgii = ? AND COALESCE(encf, '') = '' "
            "ORDER BY id"),
        {estadoPendiente});
    struct Pendiente
    {
        qint64 id;
        QString modificado;
        QString rnc;
        double total;
    };
    QList<Pendiente> pendientes;
    while (q.next())
        pendientes << Pendiente{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                                std::fabs(q.value(3).toDouble())};
    // Se emiten hoy: la fecha del comprobante es la de su emisión.
    for (const Pendiente& p : pendientes)
        if (emitirEcf(env, p.id, tipo, empresa, p.rnc, p.total, ahora, p.modificado).isEmpty()) return;
}

QJsonArray alertasDeEcf(Entorno& env)
{
    // No alerts when the range model is not registered.
    if (!env.registro().buscar(modeloRangoEcf)) return {};
    const QDate hoy = fechaTienda(QDateTime::currentDateTimeUtc());
    QJsonArray r;
    for (const QString& tipo : codigosEcf()) {
        for (const Rango& rango : rangosDe(env, tipo)) {
            // Expired ranges give no alert here, while exhausted ones do.
            if (rango.vencido(hoy)) continue;
            const qint64 quedan = std::max<qint64>(0, rango.total() - rango.usados);
            // Pocos: menos del 10 % del rango o menos de 50 números, lo que avise antes.
            if (quedan * 10 >= rango.total() && quedan >= 50) continue;
            r.append(QJsonObject{
                {QStringLiteral("tipo"), QStringLiteral("encf_bajo")},
                {QStringLiteral("severidad"), quedan == 0 ? QStringLiteral("alta") : QStringLiteral("media")},
                {QStringLiteral("titulo"), quedan == 0 ? QStringLiteral("Se agotaron los e-CF %1").arg(tipo)
                                                       : QStringLiteral("Quedan pocos e-CF %1").arg(tipo)},
                {QStringLiteral("detalle"),
                 QStringLiteral("Del rango %1–%2 quedan %3 de %4 números. Solicita otro rango a la DGII.")
                     .arg(rango.desde)
                     .arg(rango.hasta)
                     .arg(quedan)
                     .arg(rango.total())},
                {QStringLiteral("cantidad"), quedan},
                {QStringLiteral("monto"), 0}});
        }
    }
    return r;
}

void fijarDemoraEcf(int segundos)
{
    // Negative values become 0, meaning answers are due at once.
    demora = std::max(0, segundos);
}

int demoraEcf()
{
    return demora;
}

void registrarEcf(Registro& r)
{
    // Company fields for activation and the provider's settings.
    Modelo& empresa = r.modelo(modeloEmpresa);
    // Lo enciende la activación con el token del proveedor; sin él la tienda no emite.
    empresa.campo(QStringLiteral("tarin_ecf_activo"), TipoCampo::Logico);
    empresa.campo(QStringLiteral("tarin_ecf_ambiente"), TipoCampo::Caracter);
    empresa.campo(QStringLiteral("tarin_ecf_razon_social"), TipoCampo::Caracter);
    // El token del proveedor: lo escribe sólo configurar_ecf_app y no sale por JSON-RPC.
    empresa.campo(QStringLiteral("tarin_ecf_token"), TipoCampo::Texto).oculto();

    Modelo& v = r.modelo(modeloVenta);
    v.campo(QStringLiteral("ecf_modificado"), TipoCampo::Caracter); // el e-CF que corrige una nota de crédito
    v.campo(QStringLiteral("ecf_motivo"), TipoCampo::Caracter);     // por qué la DGII lo rechazó
    // Hidden sale fields: the send time that starts the delay, and the buyer document contestar
    // checks.
    v.campo(QStringLiteral("tarin_ecf_enviado"), TipoCampo::FechaHora).oculto();
    v.campo(QStringLiteral("tarin_ecf_rnc_comprador"), TipoCampo::Caracter).oculto();

    // Un rango con números usados se archiva: borrarlo dejaría dar otra vez sus e-CF.
    Modelo& rg = r.modelo(modeloRangoEcf)
                     .escrituraSoloAdmin()
                     .sinBorrar()
                     .ordenPorDefecto(QStringLiteral("ecf_tipo, desde"))
                     .nombreVisible(QStringLiteral("ecf_tipo"))
                     .alGuardar(prepararRango);
    // ecf_tipo accepts only the codes from tiposEcf.
    rg.seleccion(QStringLiteral("ecf_tipo"), codigosEcf()).obligatorio();
    rg.campo(QStringLiteral("desde"), TipoCampo::Entero).obligatorio();
    rg.campo(QStringLiteral("hasta"), TipoCampo::Entero).obligatorio();
    rg.campo(QStringLiteral("usados"), TipoCampo::Entero).deSoloLectura(); // sólo los mueve una emisión
    rg.campo(QStringLiteral("vencimiento"), TipoCampo::Fecha);
    rg.campo(QStringLiteral("active"), TipoCampo::Logico).conDefecto(true);

    // Registers the rename of old accepted states as a named data step.
    r.pasoDeDatos(QStringLiteral("estados del proveedor e-CF"), estadosDelProveedor);

    // All app methods hang off the sale model and are called by these names.
    r.metodo(modeloVenta, QStringLiteral("emite_ecf_app"), emiteEcfApp);
    r.metodo(modeloVenta, QStringLiteral("estado_ecf_app"), estadoEcfApp);
    r.metodo(modeloVenta, QStringLiteral("configurar_ecf_app"), configurarEcfApp);
    r.metodo(modeloVenta, QStringLiteral("rangos_ecf_app"), rangosEcfApp);
    r.metodo(modeloVenta, QStringLiteral("agregar_rango_ecf_app"), agregarRangoEcfApp);
    r.metodo(modeloVenta, QStringLiteral("contab_comprobantes_app"), contabComprobantesApp);
    r.metodo(modeloVenta, QStringLiteral("comprobante_estado_app"), comprobanteEstadoApp);
}

} // namespace TarinTienda
