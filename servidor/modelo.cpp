/*
 * Describes each model as a list of typed fields, turns JSON values into column values and back,
 * and keeps a registry of models and of methods keyed by model and name. Models are built by
 * chained declarations on Modelo, and Registro owns them all. Registro::cerrar must run after
 * every model is declared: it adds id and the create/write columns, copies delegated fields,
 * resolves the type of related fields and checks every name that will be written into SQL.
 * Campo::aColumna throws ErrorOdoo on a value its type rejects, and aOdoo gives false or zero for
 * an absent one.
 */
#include "servidor/modelo.h"

#include "servidor/error_odoo.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace TarinTienda {

namespace {

// Only null, undefined and false count as "no value" here; 0 and "" pass on to the type checks.
bool esFalso(const QJsonValue& v)
{
    return v.isNull() || v.isUndefined() || (v.isBool() && !v.toBool());
}

ErrorOdoo valorInvalido(const QString& modelo, const QString& campo)
{
    return ErrorOdoo::validacion(
        QStringLiteral("Valor no válido para el campo «%1» de «%2».").arg(campo, modelo));
}

// Lower-case letters, digits and underscore, not starting with a digit: "pos_order" passes,
// "pos-order" or "Pos" fails.
bool nombreSeguro(const QString& nombre)
{
    // Los nombres de tablas y columnas se escriben dentro del SQL: sólo los del registro, y así de simples.
    static const QRegularExpression patron(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return patron.match(nombre).hasMatch();
}

} // namespace

QString Campo::tipoSql() const
{
    // Logical and many2one values are stored as integers; selection, dates, date-times, text and
    // Muchos fall to TEXT.
    switch (tipo) {
    case TipoCampo::Entero:
    case TipoCampo::Logico:
    case TipoCampo::Relacion:
        return QStringLiteral("INTEGER");
    case TipoCampo::Decimal:
        return QStringLiteral("REAL");
    case TipoCampo::Binario:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("TEXT");
    }
}

QVariant Campo::aColumna(const QJsonValue& valor, const QString& modelo) const
{
    // Booleans go first because false is a real value for them, not an absence, so they never
    // reach the null return below.
    if (tipo == TipoCampo::Logico) {
        if (valor.isBool()) return valor.toBool() ? 1 : 0;
        if (esFalso(valor)) return 0;
        // Numbers 0 and 1 are accepted as booleans; 2 or 0.5 throw.
        if (valor.isDouble() && (valor.toDouble() == 0 || valor.toDouble() == 1))
            return valor.toDouble() == 1 ? 1 : 0;
        throw valorInvalido(modelo, nombre);
    }
    if (esFalso(valor)) return QVariant();

    switch (tipo) {
    case TipoCampo::Caracter:
    case TipoCampo::Texto: {
        if (valor.isDouble()) {
            const double d = valor.toDouble();
            // An integral number below 1e15 is written without decimals: 42.0 gives "42", 3.5
            // gives "3.5".
            return d == std::floor(d) && std::fabs(d) < 1e15 ? QString::number(qint64(d))
                                                             : QString::number(d);
        }
        if (!valor.isString()) throw valorInvalido(modelo, nombre);
        // Odoo lee un texto vacío como false: se guarda como ausente.
        const QString t = valor.toString();
        // The length limit is checked before the empty test, against caracterMaximo or textoMaximo
        // depending on the type.
        if (t.size() > (tipo == TipoCampo::Caracter ? caracterMaximo : textoMaximo))
            throw ErrorOdoo::validacion(
                QStringLiteral("«%1» de «%2» es demasiado largo (hasta %3 caracteres).")
                    .arg(nombre, modelo)
                    .arg(tipo == TipoCampo::Caracter ? caracterMaximo : textoMaximo));
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    case TipoCampo::Seleccion:
        if (!valor.isString() || !opciones.contains(valor.toString())) throw valorInvalido(modelo, nombre);
        return valor.toString();
    case TipoCampo::Entero:
    case TipoCampo::Relacion: {
        if (!valor.isDouble()) throw valorInvalido(modelo, nombre);
        const double d = valor.toDouble();
        // Rejects fractions, magnitudes above 9e15 (near the limit where a double still holds
        // every integer exactly) and many2one ids below 1; 0 reaches this point because esFalso
        // does not treat it as false, so an Entero of 0 is kept and a Relacion of 0 throws.
        if (d != std::floor(d) || std::fabs(d) > 9.0e15 || (tipo == TipoCampo::Relacion && d < 1))
            throw valorInvalido(modelo, nombre);
        return qint64(d);
    }
    case TipoCampo::Decimal: {
        // A non-number gives 0 here, but the isDouble test below still rejects it, so the range
        // test only matters for real numbers.
        const double d = valor.toDouble();
        // JSON no trae NaN ni infinito, pero 1e308 sí: cabe en un double y rompe cualquier suma.
        if (!valor.isDouble() || !std::isfinite(d) || d < minimo || d > maximo)
            throw valorInvalido(modelo, nombre);
        return d;
    }
    case TipoCampo::Fecha: {
        // Only yyyy-MM-dd is accepted, and it is stored in that same form.
        const QDate f = QDate::fromString(valor.toString(), Qt::ISODate);
        if (!valor.isString() || !f.isValid()) throw valorInvalido(modelo, nombre);
        return f.toString(Qt::ISODate);
    }
    case TipoCampo::FechaHora: {
        QString t = valor.toString();
        // Both the "T" and the space separator are accepted; seconds are required, and the value
        // is stored with a space.
        t.replace(QLatin1Char('T'), QLatin1Char(' '));
        const QDateTime f = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!valor.isString() || !f.isValid()) throw valorInvalido(modelo, nombre);
        return f.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case TipoCampo::Binario: {
        if (!valor.isString()) throw valorInvalido(modelo, nombre);
        // Strict decoding: any character outside Base64 throws instead of being skipped; an empty
        // decoded result is stored as null.
        const auto r = QByteArray::fromBase64Encoding(valor.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!r) throw valorInvalido(modelo, nombre);
        return r.decoded.isEmpty() ? QVariant() : QVariant(r.decoded);
    }
    case TipoCampo::Logico:
    case TipoCampo::Muchos: // sus comandos los aplica Entorno
        break;
    }
    throw valorInvalido(modelo, nombre);
}

// Absent values come back the way Odoo reports them: 0 for integers, 0.0 for decimals, false for
// logical, many2one, binary, text and the rest.
QJsonValue Campo::aOdoo(const QVariant& valor) const
{
    switch (tipo) {
    case TipoCampo::Entero:
        return valor.isNull() ? QJsonValue(0) : QJsonValue(valor.toLongLong());
    case TipoCampo::Decimal:
        return valor.isNull() ? QJsonValue(0.0) : QJsonValue(valor.toDouble());
    case TipoCampo::Logico:
        return !valor.isNull() && valor.toLongLong() != 0;
    case TipoCampo::Relacion:
        return valor.isNull() ? QJsonValue(false) : QJsonValue(valor.toLongLong());
    case TipoCampo::Binario: {
        const QByteArray b = valor.toByteArray();
        return b.isEmpty() ? QJsonValue(false) : QJsonValue(QString::fromLatin1(b.toBase64()));
    }
    default: {
        const QString t = valor.toString();
        return valor.isNull() || t.isEmpty() ? QJsonValue(false) : QJsonValue(t);
    }
    }
}

QString Campo::tablaRelacion(const QString& tablaModelo) const
{
    // For table "res_partner" and field "category_id" this gives "res_partner_category_id_rel".
    return QStringLiteral("%1_%2_rel").arg(tablaModelo, nombre);
}

QJsonValue Llamada::argumento(int i, const QString& nombre) const
{
    // A positional argument wins over a keyword of the same name; if neither exists the result is
    // Undefined, which esFalso counts as no value.
    if (i < args.size()) return args.at(i);
    if (!nombre.isEmpty() && kwargs.contains(nombre)) return kwargs.value(nombre);
    return QJsonValue(QJsonValue::Undefined);
}

Modelo::Modelo(QString nombre) : _nombre(std::move(nombre)) {}

QString Modelo::tabla() const
{
    QString t = _nombre;
    // "pos.order" becomes the table "pos_order".
    return t.replace(QLatin1Char('.'), QLatin1Char('_'));
}

Campo& Modelo::campo(const QString& nombre, TipoCampo tipo)
{
    // A repeated name is a declaration error, raised at startup as std::logic_error. The returned
    // reference is for immediate chaining: a later append to _campos may move the elements.
    if (buscar(nombre))
        throw std::logic_error(QStringLiteral("campo repetido %1.%2").arg(_nombre, nombre).toStdString());
    Campo c;
    c.nombre = nombre;
    c.tipo = tipo;
    // Logical fields default to false unless the declaration sets another default.
    if (tipo == TipoCampo::Logico) c.porDefecto = false;
    _campos.append(c);
    return _campos.last();
}

Campo& Modelo::relacion(const QString& nombre, const QString& comodelo)
{
    Campo& c = campo(nombre, TipoCampo::Relacion);
    c.comodelo = comodelo;
    return c;
}

Campo& Modelo::seleccion(const QString& nombre, QStringList opciones)
{
    Campo& c = campo(nombre, TipoCampo::Seleccion);
    c.opciones = std::move(opciones);
    return c;
}

Campo& Modelo::muchos(const QString& nombre, const QString& comodelo)
{
    Campo& c = campo(nombre, TipoCampo::Muchos);
    c.comodelo = comodelo;
    return c;
}

Campo& Modelo::relacionado(const QString& nombre, const QString& ruta)
{
    // El tipo sale del campo destino al cerrar el registro.
    Campo& c = campo(nombre, TipoCampo::Caracter);
    c.relacionado = ruta;
    return c;
}

Campo& Modelo::imagenReducida(const QString& nombre, const QString& origen, int lado)
{
    // The field is read-only and derived from origen, reduced to lado; cerrar requires origen to
    // be a stored binary field of the same model.
    Campo& c = campo(nombre, TipoCampo::Binario);
    c.imagenDe = origen;
    c.ladoImagen = lado;
    c.soloLectura = true;
    return c;
}

Modelo& Modelo::delegaEn(const QString& relacion)
{
    _delegacion = relacion;
    return *this;
}

Modelo& Modelo::prefijoNombre(QString campo)
{
    _campoPrefijo = std::move(campo);
    return *this;
}

Modelo& Modelo::trasCrear(TrasCrear gancho)
{
    _trasCrear = std::move(gancho);
    return *this;
}

Modelo& Modelo::ordenPorDefecto(QString orden)
{
    _orden = std::move(orden);
    return *this;
}

Modelo& Modelo::nombreVisible(QString campo)
{
    _campoNombre = std::move(campo);
    return *this;
}

Modelo& Modelo::sinBorrar()
{
    _sinBorrar = true;
    return *this;
}

Modelo& Modelo::indice(QStringList columnas)
{
    _indices.append(std::move(columnas));
    return *this;
}

Modelo& Modelo::escrituraSoloServidor()
{
    // Server-only writing implies admin-only as well.
    _soloServidor = true;
    _soloAdmin = true;
    return *this;
}

Modelo& Modelo::escrituraSoloAdmin()
{
    _soloAdmin = true;
    return *this;
}

Modelo& Modelo::alGuardar(Preparador preparador)
{
    if (!_preparador) {
        _preparador = std::move(preparador);
        return *this;
    }
    // Otro grupo suma su gancho: corren en el orden en que se declararon.
    _preparador = [antes = std::move(_preparador),
                   despues = std::move(preparador)](Entorno& env, QJsonObject& valores,
                                                    ColumnasInternas& internas, const QList<qint64>& ids) {
        antes(env, valores, internas, ids);
        despues(env, valores, internas, ids);
    };
    return *this;
}

const Campo* Modelo::buscar(const QString& nombre) const
{
    for (const Campo& c : _campos)
        if (c.nombre == nombre) return &c;
    return nullptr;
}

QStringList Modelo::legibles() const
{
    QStringList r;
    for (const Campo& c : _campos)
        if (!c.privado) r << c.nombre;
    return r;
}

bool Modelo::esArbol() const
{
    const Campo* p = buscar(QStringLiteral("parent_id"));
    // A model is a tree only when parent_id is a many2one pointing back to the model itself.
    return p && p->tipo == TipoCampo::Relacion && p->comodelo == _nombre;
}

Modelo& Registro::modelo(const QString& nombre)
{
    // Asking for a declared model returns it, so several groups can add fields to the same model.
    // _porNombre keeps a pointer to the stored model, so _modelos must not move its elements when
    // one is added.
    if (auto it = _porNombre.find(nombre); it != _porNombre.end()) return *it->second;
    _modelos.emplace_back(nombre);
    _porNombre[nombre] = &_modelos.back();
    return _modelos.back();
}

void Registro::metodo(const QString& modelo, const QString& nombre, Metodo metodo)
{
    // A second registration of the same model and name replaces the first.
    _metodos[{modelo, nombre}] = std::move(metodo);
}

void Registro::pasoDeDatos(const QString& nombre, PasoDatos paso)
{
    _pasosDatos.append({nombre, std::move(paso)});
}

void Registro::cerrar()
{
    // create_uid and write_uid are only added when a res.users model exists, since cerrar rejects
    // relations to unknown models.
    const bool hayUsuarios = _porNombre.count(QStringLiteral("res.users")) > 0;
    for (Modelo& m : _modelos) {
        // A model that declares its own id gets none of the automatic columns.
        if (m.buscar(QStringLiteral("id"))) continue;
        Campo id;
        id.nombre = QStringLiteral("id");
        id.tipo = TipoCampo::Entero;
        id.soloLectura = true;
        // Prepended so id is always the first field.
        m._campos.prepend(id);
        m.campo(QStringLiteral("create_date"), TipoCampo::FechaHora).deSoloLectura();
        m.campo(QStringLiteral("write_date"), TipoCampo::FechaHora).deSoloLectura();
        if (hayUsuarios) {
            m.relacion(QStringLiteral("create_uid"), QStringLiteral("res.users")).deSoloLectura();
            m.relacion(QStringLiteral("write_uid"), QStringLiteral("res.users")).deSoloLectura();
        }
    }
    // Delegation runs before related resolution because the fields it copies are themselves
    // related fields.
    for (Modelo& m : _modelos) {
        QStringList enCurso;
        _delegar(m, enCurso);
    }
    for (Modelo& m : _modelos)
        for (Campo& c : m._campos)
            if (!c.relacionado.isEmpty()) {
                QStringList enCurso;
                _resolverRelacionado(m, c, enCurso);
            }
    // Name checks come last so they also cover every field generated above.
    static const QRegularExpression patronModelo(QStringLiteral("^[a-z_][a-z0-9_]*(\\.[a-z0-9_]+)*$"));
    for (const Modelo& m : _modelos) {
        if (!patronModelo.match(m.nombre()).hasMatch() || !nombreSeguro(m.tabla()))
            throw std::logic_error(("nombre de modelo no válido: " + m.nombre()).toStdString());
        for (const Campo& c : m.campos()) {
            if (!nombreSeguro(c.nombre))
                throw std::logic_error(("nombre de campo no válido: " + c.nombre).toStdString());
            if ((c.tipo == TipoCampo::Relacion || c.tipo == TipoCampo::Muchos) &&
                !_porNombre.count(c.comodelo))
                throw std::logic_error(("relación a un modelo desconocido: " + c.comodelo).toStdString());
            // A stored Muchos field needs a join table, whose generated name must also pass
            // nombreSeguro.
            if (c.tipo == TipoCampo::Muchos && c.relacionado.isEmpty() &&
                !nombreSeguro(c.tablaRelacion(m.tabla())))
                throw std::logic_error(("tabla de relación no válida: " + c.nombre).toStdString());
            if (!c.imagenDe.isEmpty()) {
                const Campo* origen = m.buscar(c.imagenDe);
                if (!origen || origen->tipo != TipoCampo::Binario || !origen->almacenado())
                    throw std::logic_error(("imagen reducida sin origen: " + c.nombre).toStdString());
            }
        }
    }
}

void Registro::_delegar(Modelo& m, QStringList& enCurso)
{
    // _delegacionHecha makes repeat calls do nothing, since the outer loop in cerrar also reaches
    // parents that were already handled through a child.
    if (m._delegacion.isEmpty() || m._delegacionHecha) return;
    if (enCurso.contains(m.nombre()))
        throw std::logic_error(("delegación circular en " + m.nombre()).toStdString());
    enCurso << m.nombre();
    const QString relacion = m._delegacion;
    Campo* rel = nullptr;
    for (Campo& c : m._campos)
        if (c.nombre == relacion) rel = &c;
    // The delegation field must be a many2one to a known model; it becomes required, because every
    // record reaches the parent's fields through it.
    if (!rel || rel->tipo != TipoCampo::Relacion || !_porNombre.count(rel->comodelo))
        throw std::logic_error(("delegación sin relación many2one: " + relacion).toStdString());
    rel->requerido = true;
    Modelo& padre = *_porNombre.at(rel->comodelo);
    // The parent is expanded first, so fields it inherits by its own delegation are copied down as
    // well; enCurso turns a cycle into an error.
    _delegar(padre, enCurso);
    static const QStringList propios{QStringLiteral("id"), QStringLiteral("create_date"),
                                     QStringLiteral("write_date"), QStringLiteral("create_uid"),
                                     QStringLiteral("write_uid")};
    for (const Campo& p : padre.campos()) {
        // Private fields, the parent's bookkeeping columns and names the child already declares
        // are not copied; the child's own field wins.
        if (p.privado || propios.contains(p.nombre) || m.buscar(p.nombre)) continue;
        Campo c;
        c.nombre = p.nombre;
        c.relacionado = relacion + QLatin1Char('.') + p.nombre;
        // Each copied field is related through the delegation field, for example
        // "relacion.nombre", and gets its type when cerrar resolves related fields.
        m._campos.append(c);
    }
    m._delegacionHecha = true;
}

void Registro::_resolverRelacionado(Modelo& m, Campo& c, QStringList& enCurso)
{
    const QString clave = m.nombre() + QLatin1Char('.') + c.nombre;
    // enCurso holds "model.field" keys along the chain, so a related field that eventually points
    // to itself throws instead of recursing forever.
    if (enCurso.contains(clave))
        throw std::logic_error(("campo relacionado circular: " + clave).toStdString());
    enCurso << clave;
    const Campo* rel = m.buscar(c.relacionDelRelacionado());
    if (!rel || rel->tipo != TipoCampo::Relacion || !rel->almacenado() || !_porNombre.count(rel->comodelo))
        throw std::logic_error(("campo relacionado sin relación many2one: " + clave).toStdString());
    Modelo& destino = *_porNombre.at(rel->comodelo);
    Campo* t = nullptr;
    for (Campo& x : destino._campos)
        if (x.nombre == c.destinoDelRelacionado()) t = &x;
    if (!t || t->privado) throw std::logic_error(("campo relacionado sin destino: " + clave).toStdString());
    // A target that is itself related is resolved first, so the type copied below is final.
    if (!t->relacionado.isEmpty()) _resolverRelacionado(destino, *t, enCurso);
    c.tipo = t->tipo;
    c.comodelo = t->comodelo;
    c.opciones = t->opciones;
    c.soloLectura = t->soloLectura;
    // Related fields never inherit required, unique, default or image settings: they mirror a
    // value and do not constrain it.
    c.requerido = false;
    c.unico = false;
    c.porDefecto = QJsonValue();
    c.imagenDe.clear();
    c.ladoImagen = 0;
}

const Modelo* Registro::buscar(const QString& nombre) const
{
    const auto it = _porNombre.find(nombre);
    return it == _porNombre.end() ? nullptr : it->second;
}

const Metodo* Registro::buscarMetodo(const QString& modelo, const QString& nombre) const
{
    const auto it = _metodos.find({modelo, nombre});
    return it == _metodos.end() ? nullptr : &it->second;
}

bool Registro::conoce(const QString& modelo) const
{
    // A name counts as known if it is a declared model or if any method is registered under it.
    if (_porNombre.count(modelo)) return true;
    for (const auto& [clave, metodo] : _metodos)
        if (clave.first == modelo) return true;
    return false;
}

QList<const Modelo*> Registro::modelos() const
{
    QList<const Modelo*> r;
    for (const Modelo& m : _modelos)
        r << &m;
    return r;
}

} // namespace TarinTienda
