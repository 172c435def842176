// Clientes: el registro de contribuyentes de la DGII (dgii.rnc.registry), su consulta por RNC o cédula,
// el cliente que sale de un documento y la importación de la lista publicada por la DGII.

#include "servidor/metodos/clientes.h"

#include "servidor/base_tienda.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <vector>

namespace TarinTienda {

namespace {

// Contacts are created and updated through the ORM under this model name, but the SQL lookups
// below read its table, res_partner, directly.
const QString modeloContactos = QStringLiteral("res.partner");
// readLine is asked for one byte more than this limit, so a line longer than about this many bytes
// comes back without its '\n' and the import discards it.
constexpr qint64 largoMaximoLinea = 4096;
// limpiar cuts every column to this many characters after collapsing whitespace.
constexpr int largoMaximoTexto = 200;
// guardarTanda receives this many parsed rows at a time, each batch in its own transaction, which
// keeps memory bounded while a list of hundreds of thousands of lines is read.
constexpr int tandaImportacion = 2000;

const QString sinForma = QStringLiteral("El RNC tiene 9 dígitos y la cédula 11.");
const QString noAparece = QStringLiteral("No aparece en el registro DGII.");

// Reads argument 0 or the keyword "documento" and returns it raw, without normalizing it. Any
// non-string value raises ValidationError with the calling method's name in the message.
QString documentoDe(const Llamada& l, const QString& metodo)
{
    // Sólo texto: un número pierde los ceros del principio de una cédula.
    const QJsonValue v = l.argumento(0, QStringLiteral("documento"));
    if (!v.isString())
        throw ErrorOdoo::validacion(QStringLiteral("%1 espera el RNC o la cédula.").arg(metodo));
    return v.toString();
}

// Como se escribe a mano: 1-31-24567-8 (RNC) o 001-1234567-8 (cédula).
QString formatoDocumento(const QString& d)
{
    // Expects a normalized document. For example, "131245678" becomes "1-31-24567-8", and any
    // other length takes the cédula layout, so "00112345678" becomes "001-1234567-8".
    if (d.size() == 9)
        return QStringLiteral("%1-%2-%3-%4").arg(d.left(1), d.mid(1, 2), d.mid(3, 5), d.right(1));
    return QStringLiteral("%1-%2-%3").arg(d.left(3), d.mid(3, 7), d.right(1));
}

// Returns the registry row whose rnc equals the normalized document exactly, or 0 if there is
// none. This works because leerLinea stores rnc already normalized.
qint64 entradaDe(Entorno& env, const QString& documento)
{
    QSqlQuery q =
        env.base().ejecutar(QStringLiteral("SELECT id FROM dgii_rnc_registry WHERE rnc = ?"), {documento});
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Every outcome comes back as data, not as an exception. A malformed document gives ok false with
// sinForma, one that is not in the registry gives ok false with noAparece, and a registered one
// gives ok true and its seven fields. The check digit is not verified here.
QJsonValue lookupDocument(Llamada& l)
{
    const QString documento = documentoNormalizado(documentoDe(l, QStringLiteral("lookup_document")));
    if (documento.isEmpty())
        return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("message"), sinForma}};
    const qint64 id = entradaDe(l.env, documento);
    if (id == 0) return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("message"), noAparece}};
    const QJsonObject registro =
        l.env
            .leer(modeloRegistroRnc, {id},
                  {QStringLiteral("rnc"), QStringLiteral("name"), QStringLiteral("commercial_name"),
                   QStringLiteral("activity"), QStringLiteral("status"), QStringLiteral("payment_regime"),
                   QStringLiteral("start_date")})
            .at(0)
            .toObject();
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("record"), registro}};
}

// El cliente del documento: el contacto activo con ese RNC/cédula (escrito con o sin guiones), con el
// nombre del registro DGII; si no hay, uno nuevo. Sin entrada en el registro, el nombre es provisional.
QJsonValue partnerDeDocumento(Llamada& l)
{
    const QString documento =
        documentoNormalizado(documentoDe(l, QStringLiteral("create_or_update_partner_from_document")));
    if (documento.isEmpty()) return QJsonObject{{QStringLiteral("error"), sinForma}};
    Entorno& env = l.env;
    // A document whose check digit fails gets no contact, unless the imported registry lists it.
    if (const QString problema = problemaDeDocumento(env, documento); !problema.isEmpty())
        return QJsonObject{{QStringLiteral("error"), problema}};
    QString nombreRegistro;
    if (const qint64 entrada = entradaDe(env, documento)) {
        QSqlQuery q =
            env.base().ejecutar(QStringLiteral("SELECT name FROM dgii_rnc_registry WHERE id = ?"), {entrada});
        if (q.next()) nombreRegistro = q.value(0).toString();
    }
    // Stripping dashes, spaces and dots from the stored vat lets "001-1234567-8" match the
    // normalized "00112345678". When several active contacts share the document, ORDER BY id picks
    // the oldest.
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT id, name, customer_rank FROM res_partner WHERE active = 1 AND "
                       "replace(replace(replace(vat, '-', ''), ' ', ''), '.', '') = ? ORDER BY id LIMIT 1"),
        {documento});
    if (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        QString nombre = q.value(1).toString();
        QJsonObject cambios;
        // The contact is renamed only when the registry has a different, non-empty name, so an
        // entry missing from the registry never blanks a name typed by hand.
        if (!nombreRegistro.isEmpty() && nombreRegistro != nombre) {
            cambios.insert(QStringLiteral("name"), nombreRegistro);
            nombre = nombreRegistro;
        }
        // An existing contact with customer_rank below 1 is raised to 1, and the write is skipped
        // when nothing changed.
        if (q.value(2).toLongLong() < 1) cambios.insert(QStringLiteral("customer_rank"), 1);
        if (!cambios.isEmpty()) env.escribir(modeloContactos, {id}, cambios);
        return QJsonObject{{QStringLiteral("ok"), true},
                           {QStringLiteral("partner_id"), id},
                           {QStringLiteral("name"), nombre},
                           {QStringLiteral("nuevo"), false}};
    }
    // Without a registry name, a cédula gets a provisional name such as "Cliente 001-1234567-8". A
    // 9-digit RNC is created as a company and an 11-digit cédula as a person.
    const QString nombre =
        nombreRegistro.isEmpty() ? QStringLiteral("Cliente ") + formatoDocumento(documento) : nombreRegistro;
    // Se crea para la venta que se está cobrando: ya es cliente.
    const qint64 id = env.crear(
        modeloContactos,
        QJsonObject{{QStringLiteral("name"), nombre},
                    {QStringLiteral("vat"), documento},
                    {QStringLiteral("customer_rank"), 1},
                    {QStringLiteral("company_type"),
                     documento.size() == 9 ? QStringLiteral("company") : QStringLiteral("person")}});
    return QJsonObject{{QStringLiteral("ok"), true},
                       {QStringLiteral("partner_id"), id},
                       {QStringLiteral("name"), nombre},
                       {QStringLiteral("nuevo"), true}};
}

// La lista de la DGII viene en Latin-1; también se acepta en UTF-8.
QString decodificar(const QByteArray& linea)
{
    // The whole line is first decoded as UTF-8. If any sequence is invalid, the raw bytes are
    // reread as Latin-1, which maps every byte and cannot fail.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString t = utf8.decode(linea);
    if (utf8.hasError()) t = QString::fromLatin1(linea);
    // Strips every trailing CR and LF, so files with CRLF line endings parse the same as LF ones.
    while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    return t;
}

// Sin caracteres de control ni espacios de relleno, y con un largo razonable.
QString limpiar(const QString& texto)
{
    // Control and format characters become spaces first, so simplified() then collapses them with
    // other whitespace and trims the ends before the cut.
    QString t = texto;
    for (QChar& c : t)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) c = QLatin1Char(' ');
    return t.simplified().left(largoMaximoTexto);
}

// One parsed line. guardarTanda stores its empty strings as NULL, and rnc and nombre are never
// empty.
struct Contribuyente
{
    QString rnc;
    QString nombre;
    QString comercial;
    QString actividad;
    QString estado;
    QString regimen;
    QString fecha; // AAAA-MM-DD o vacía
};

bool esEstado(const QString& t)
{
    static const QStringList estados{QStringLiteral("ACTIVO"),       QStringLiteral("SUSPENDIDO"),
                                     QStringLiteral("DADO DE BAJA"), QStringLiteral("ANULADO"),
                                     QStringLiteral("RECHAZADO"),    QStringLiteral("CESE TEMPORAL"),
                                     QStringLiteral("INACTIVO"),     QStringLiteral("DESACTIVADO"),
                                     QStringLiteral("DADA DE BAJA"), QStringLiteral("EN PROCESO")};
    // Matching ignores case, and leerLinea stores the uppercased form.
    return estados.contains(t.toUpper());
}

QString fechaDe(const QString& t)
{
    // Formats are tried in order and the first valid one wins, giving ISO yyyy-MM-dd or empty. For
    // example, "5/3/2001" fails dd/MM/yyyy, which needs two digits, and matches d/M/yyyy as
    // "2001-03-05".
    for (const QString& formato :
         {QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("d/M/yyyy")}) {
        const QDate f = QDate::fromString(t, formato);
        if (f.isValid()) return f.toString(Qt::ISODate);
    }
    return {};
}

// Una línea de la lista, o nada si está mal formada.
std::optional<Contribuyente> leerLinea(const QString& linea)
{
    // split keeps empty fields, so positions 0 to 3 stay fixed even when a column is blank.
    const QStringList partes = linea.split(QLatin1Char('|'));
    if (partes.size() < 2) return std::nullopt;
    Contribuyente c;
    c.rnc = documentoNormalizado(partes.at(0));
    c.nombre = limpiar(partes.at(1));
    // A line whose first column is not 9 or 11 digits, or whose name is empty, is dropped, and the
    // importer counts it as omitted.
    if (c.rnc.isEmpty() || c.nombre.isEmpty()) return std::nullopt;
    if (partes.size() > 2) c.comercial = limpiar(partes.at(2));
    if (partes.size() > 3) c.actividad = limpiar(partes.at(3));
    // El resto cambia de lugar según la publicación: fecha, estado y, tras el estado, el régimen de pago.
    QString ultimo;
    // From column 4 on, the first date becomes fecha, the first known status becomes estado, and
    // the first other text after the status becomes regimen; anything else is remembered in
    // ultimo. For example, "…|01/02/2003|ACTIVO|NORMAL" gives 2003-02-01, ACTIVO and NORMAL.
    for (qsizetype i = 4; i < partes.size(); ++i) {
        const QString t = limpiar(partes.at(i));
        if (t.isEmpty()) continue;
        if (c.fecha.isEmpty() && !fechaDe(t).isEmpty()) {
            c.fecha = fechaDe(t);
        } else if (c.estado.isEmpty() && esEstado(t)) {
            c.estado = t.toUpper();
        } else if (!c.estado.isEmpty() && c.regimen.isEmpty()) {
            c.regimen = t;
        } else {
            ultimo = t;
        }
    }
    // When no column is a known status, the last unmatched text is kept as the status.
    if (c.estado.isEmpty()) c.estado = ultimo;
    return c;
}

// La lista entera tiene cientos de miles de líneas: cada sentencia inserta o actualiza (por RNC) varias
// filas a la vez. Pocas: el controlador de Qt busca cada parámetro por su nombre, y con cientos por
// sentencia eso pesa más que lo que se ahorra. Las nuevas son las que reciben un id mayor que el último.
void guardarTanda(Entorno& env, const std::vector<Contribuyente>& tanda, ResultadoImportacionRnc& r)
{
    // Each statement carries 10 rows of 9 placeholders, 90 parameters in all, so a batch of 2000
    // rows takes 200 statements.
    constexpr std::size_t filasPorSentencia = 10;
    BaseTienda& base = env.base();
    const QString ahora = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const auto nulo = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    // The maximum id, the inserts and the count run in one transaction, so the rows counted above
    // antes are exactly the ones this batch inserted.
    base.enTransaccion([&] {
        QSqlQuery ultimo =
            base.ejecutar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM dgii_rnc_registry"));
        const qint64 antes = ultimo.next() ? ultimo.value(0).toLongLong() : 0;
        for (std::size_t i = 0; i < tanda.size(); i += filasPorSentencia) {
            QStringList filas;
            QVariantList valores;
            for (std::size_t k = i; k < std::min(tanda.size(), i + filasPorSentencia); ++k) {
                const Contribuyente& c = tanda[k];
                filas << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
                valores << c.rnc << c.nombre << nulo(c.comercial) << nulo(c.actividad) << nulo(c.estado)
                        << nulo(c.regimen) << nulo(c.fecha) << ahora << ahora;
            }
            // On a duplicate rnc, the row keeps its id and create_date and gets the new columns
            // and write_date. That is why updated rows are not counted above antes.
            base.ejecutar(
                QStringLiteral("INSERT INTO dgii_rnc_registry (rnc, name, commercial_name, activity, "
                               "status, payment_regime, start_date, create_date, write_date) VALUES %1 "
                               "ON CONFLICT (rnc) DO UPDATE SET name = excluded.name, "
                               "commercial_name = excluded.commercial_name, activity = excluded.activity, "
                               "status = excluded.status, payment_regime = excluded.payment_regime, "
                               "start_date = excluded.start_date, write_date = excluded.write_date")
                    .arg(filas.join(QStringLiteral(", "))),
                valores);
        }
        QSqlQuery nuevas =
            base.ejecutar(QStringLiteral("SELECT COUNT(*) FROM dgii_rnc_registry WHERE id > ?"), {antes});
        const qint64 n = nuevas.next() ? nuevas.value(0).toLongLong() : 0;
        r.nuevas += n;
        // Everything in the batch that was not a new row counts as updated.
        r.actualizadas += qint64(tanda.size()) - n;
    });
}

} // namespace

// Whitespace, dots and hyphens are removed anywhere, then exactly 9 or 11 digits are required. For
// example, " 1.31-24567-8 " gives "131245678", while "12345" or "13124567A" give empty.
QString documentoNormalizado(const QString& texto)
{
    QString d = texto;
    static const QRegularExpression separadores(QStringLiteral("[\\s.\\-]"));
    d.remove(separadores);
    static const QRegularExpression forma(QStringLiteral("^([0-9]{9}|[0-9]{11})$"));
    return forma.match(d).hasMatch() ? d : QString();
}

bool digitoVerificadorValido(const QString& documento)
{
    // Assumes every character is a digit, as documentoNormalizado guarantees.
    const auto cifra = [&documento](qsizetype i) { return documento.at(i).digitValue(); };
    if (documento.size() == 9) {
        // RNC worked example: digits 1 3 1 2 4 5 6 7 times the weights sum to 126, and 126 % 11 =
        // 5, so the check digit must be 11 - 5 = 6. A remainder of 0 requires 2 and a remainder of
        // 1 requires 1.
        static const int pesos[] = {7, 9, 8, 6, 5, 4, 3, 2};
        int suma = 0;
        for (int i = 0; i < 8; ++i)
            suma += cifra(i) * pesos[i];
        const int resto = suma % 11;
        return cifra(8) == (resto == 0 ? 2 : resto == 1 ? 1 : 11 - resto);
    }
    if (documento.size() == 11) {
        // Cédula: even positions weigh 1 and odd positions weigh 2, and products above 9 lose 9
        // (for example, 7·2 = 14 counts as 5). A sum of 34 requires (10 - 4) % 10 = 6, and a sum
        // of 30 requires 0.
        int suma = 0;
        for (int i = 0; i < 10; ++i) {
            const int d = cifra(i) * (i % 2 ? 2 : 1);
            suma += d > 9 ? d - 9 : d;
        }
        return cifra(10) == (10 - suma % 10) % 10;
    }
    return false;
}

QString problemaDeDocumento(Entorno& env, const QJsonValue& valor)
{
    // Undefined, null and false clear the field, so they are always accepted.
    if (valor.isUndefined() || valor.isNull() || (valor.isBool() && !valor.toBool())) return {};
    // Otros tipos los rechaza la validación del campo con su mensaje.
    if (!valor.isString() || valor.toString().trimmed().isEmpty()) return {};
    const QString documento = documentoNormalizado(valor.toString());
    if (documento.isEmpty()) return sinForma;
    // Checking the check digit first means the registry is queried only for documents that fail
    // it.
    if (digitoVerificadorValido(documento) || entradaDe(env, documento) != 0) return {};
    return documento.size() == 9
               ? QStringLiteral("El RNC %1 no es válido: su dígito verificador no cuadra.").arg(documento)
               : QStringLiteral("La cédula %1 no es válida: su dígito verificador no cuadra.").arg(documento);
}

// A vat key that is missing from valores reads as undefined and passes, so writes that do not
// touch vat are never blocked.
void comprobarVat(Entorno& env, const QJsonObject& valores)
{
    const QString problema = problemaDeDocumento(env, valores.value(QStringLiteral("vat")));
    if (!problema.isEmpty()) throw ErrorOdoo::validacion(problema);
}

ResultadoImportacionRnc importarRegistroRnc(Entorno& env, QIODevice& archivo)
{
    ResultadoImportacionRnc r;
    std::vector<Contribuyente> tanda;
    tanda.reserve(tandaImportacion);
    while (!archivo.atEnd()) {
        const QByteArray bruto = archivo.readLine(largoMaximoLinea + 1);
        // An empty read before the end is taken as a read error. The import stops there, but the
        // rows already batched are still saved below.
        if (bruto.isEmpty() && !archivo.atEnd()) break; // error de lectura
        // Only the last line of the file may lack '\n'. Any other line without it is overlong, so
        // the inner loop consumes the rest of it through its newline and the line counts as
        // omitted.
        if (!bruto.endsWith('\n') && !archivo.atEnd()) {
            // Línea desmedida: se descarta entera.
            while (!archivo.atEnd() && !archivo.readLine(largoMaximoLinea + 1).endsWith('\n')) {
            }
            ++r.omitidas;
            continue;
        }
        const QString linea = decodificar(bruto);
        // Blank lines are skipped without counting as omitted.
        if (linea.trimmed().isEmpty()) continue;
        const auto c = leerLinea(linea);
        if (!c) {
            ++r.omitidas;
            continue;
        }
        tanda.push_back(*c);
        if (tanda.size() >= std::size_t(tandaImportacion)) {
            guardarTanda(env, tanda, r);
            tanda.clear();
        }
    }
    // Saves the last partial batch, which may be smaller than tandaImportacion.
    if (!tanda.empty()) guardarTanda(env, tanda, r);
    return r;
}

void registrarClientes(Registro& r)
{
    // Persona o empresa, como el selector de Odoo; un RNC de 9 dígitos es de una empresa.
    r.modelo(modeloContactos)
        .seleccion(QStringLiteral("company_type"), {QStringLiteral("person"), QStringLiteral("company")})
        .conDefecto(QStringLiteral("person"));

    // Writes to the registry are admin-only, so only the import fills it. The ON CONFLICT (rnc)
    // upsert needs rnc to be unique.
    Modelo& g = r.modelo(modeloRegistroRnc).ordenPorDefecto(QStringLiteral("name")).escrituraSoloAdmin();
    g.campo(QStringLiteral("rnc"), TipoCampo::Caracter).obligatorio().irrepetible();
    g.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    g.campo(QStringLiteral("commercial_name"), TipoCampo::Caracter);
    g.campo(QStringLiteral("activity"), TipoCampo::Caracter);
    g.campo(QStringLiteral("status"), TipoCampo::Caracter);
    g.campo(QStringLiteral("payment_regime"), TipoCampo::Caracter);
    g.campo(QStringLiteral("start_date"), TipoCampo::Fecha);

    // Both methods are called on the registry model; lookup_document only reads, while the other
    // may create or update contacts.
    r.metodo(modeloRegistroRnc, QStringLiteral("lookup_document"), lookupDocument);
    r.metodo(modeloRegistroRnc, QStringLiteral("create_or_update_partner_from_document"), partnerDeDocumento);
}

} // namespace TarinTienda
