#include "core/checkout/cola_offline.h"

#include "core/checkout/resultado_venta.h"
#include "core/platform/ajustes.h"
#include "core/selling/mapa_carrito.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimeZone>
#include <QUuid>

namespace {

QString textoGuardado()
{
    return Ajustes::de().texto(QString::fromLatin1(ColaOffline::kClave));
}

// Objeto guardado → mapa del carrito.
MapaCarrito mapaDe(const QJsonValue& v)
{
    MapaCarrito m;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool ok = false;
        const int id = it.key().toInt(&ok, 10);
        if (!ok) throw OdooError(QStringLiteral("Dato guardado ilegible: \"") + it.key() + QStringLiteral("\" no es un producto."));
        if (!it.value().isDouble())
            throw OdooError(QStringLiteral("Dato guardado ilegible: la cantidad del producto ") + it.key() +
                            QStringLiteral(" no es un número."));
        m.fijar(id, it.value().toDouble());
    }
    return m;
}

std::optional<QString> textoOpcional(const QJsonObject& r, const char* clave)
{
    const QJsonValue v = r.value(QLatin1String(clave));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<int> enteroOpcional(const QJsonObject& r, const char* clave)
{
    const QJsonValue v = r.value(QLatin1String(clave));
    return v.isDouble() ? std::optional<int>(v.toInt()) : std::nullopt;
}

// El soporte de una venta en cola vive en su archivo junto a los ajustes: dentro de la cola, cada foto
// haría crecer el archivo de ajustes en cientos de KB y cada venta nueva lo reescribiría entero.
QString rutaSoporte(const QString& nombre)
{
    // Solo nombres puestos por la cola: nada de rutas que salgan de la carpeta
    if (nombre.isEmpty() || nombre.contains(QLatin1Char('/')) || nombre.contains(QLatin1Char('\\')) ||
        nombre.startsWith(QLatin1Char('.')))
        return {};
    return ColaOffline::carpetaSoportes() + QLatin1Char('/') + nombre;
}

} // namespace

std::optional<QList<QJsonObject>> decodificarCola(const QString& texto)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    QList<QJsonObject> lista;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isObject()) return std::nullopt;
        lista.append(v.toObject());
    }
    return lista;
}

VentaGuardada VentaGuardada::desde(const QJsonObject& r)
{
    VentaGuardada v;
    v.items = mapaDe(r.value(QStringLiteral("items")));
    v.descuentos = mapaDe(r.value(QStringLiteral("descuentos")));
    v.precios = mapaDe(r.value(QStringLiteral("precios")));
    v.metodo = textoOpcional(r, "metodoPago").value_or(QStringLiteral("efectivo"));
    const QJsonValue credito = r.value(QStringLiteral("credito"));
    if (credito.isObject()) v.credito = credito.toObject();
    v.nota = textoOpcional(r, "nota");
    v.partnerId = enteroOpcional(r, "partnerId");
    v.cajeroId = enteroOpcional(r, "cajeroId");
    v.uuid = textoOpcional(r, "uuid");
    // Milisegundos desde 1970 hasta el año 9999; otra cosa no es una hora y la venta sale sin ella.
    const QJsonValue ts = r.value(QStringLiteral("ts"));
    if (ts.isDouble() && ts.toDouble() > 0 && ts.toDouble() < 253402300800000.0)
        v.hecha = QDateTime::fromMSecsSinceEpoch(qint64(ts.toDouble()), QTimeZone::utc());
    return v;
}

QString ColaOffline::carpetaSoportes()
{
    return Ajustes::carpetaDatos() + QStringLiteral("/cola_soportes");
}

ColaOffline& ColaOffline::de()
{
    static ColaOffline* cola = new ColaOffline; // vive lo que el programa
    return *cola;
}

QList<QJsonObject> ColaOffline::_leer() const
{
    return decodificarCola(textoGuardado()).value_or(QList<QJsonObject>{});
}

void ColaOffline::_guardar(const QList<QJsonObject>& lista)
{
    Ajustes& a = Ajustes::de();
    // Un texto que no se puede leer no se pisa sin más: puede ser la única copia de ventas.
    const QString anterior = textoGuardado();
    if (!anterior.trimmed().isEmpty() && !decodificarCola(anterior)) {
        const QString clave = QString::fromLatin1(kClaveIlegible) + QLatin1Char('_') +
                              QString::number(QDateTime::currentMSecsSinceEpoch());
        if (!a.fijar(clave, anterior))
            throw OdooError(QStringLiteral("No se pudo guardar la venta en este equipo."));
    }
    QJsonArray arr;
    for (const QJsonObject& r : lista)
        arr.append(r);
    const QString texto = QString::fromUtf8(QJsonDocument(arr).toJson(QJsonDocument::Compact));
    if (!a.fijar(QString::fromLatin1(kClave), texto))
        throw OdooError(QStringLiteral("No se pudo guardar la venta en este equipo."));
    _contar(lista);
}

bool ColaOffline::esDe(const QJsonObject& r, const QString& servidor, const QString& base)
{
    const QJsonValue s = r.value(QStringLiteral("servidor"));
    const QJsonValue b = r.value(QStringLiteral("base"));
    if (!s.isString() && !b.isString()) return true;
    return s.toString() == servidor && b.toString() == base;
}

void ColaOffline::usarTienda(const QString& servidor, const QString& base)
{
    _servidor = servidor;
    _base = base;
    refrescarConteo();
}

void ColaOffline::encolar(const QJsonObject& registro, const Odoo& tienda)
{
    QJsonObject r = registro;
    // Los ids de productos y clientes solo valen en su tienda: la venta se manda solo a ella.
    r.insert(QStringLiteral("servidor"), tienda.servidor);
    r.insert(QStringLiteral("base"), tienda.base);
    const QString soporte = r.value(QStringLiteral("soporteB64")).toString();
    QString archivo;
    if (!soporte.isEmpty()) {
        // Primero la foto en disco, después el registro que la nombra: un corte entre ambos deja una
        // foto suelta, nunca un registro sin su foto.
        archivo = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".b64");
        QDir().mkpath(carpetaSoportes());
        QSaveFile f(rutaSoporte(archivo));
        if (!f.open(QIODevice::WriteOnly) || f.write(soporte.toLatin1()) < 0 || !f.commit())
            throw OdooError(QStringLiteral("No se pudo guardar la venta en este equipo."));
        r.insert(QStringLiteral("soporteB64"), QJsonValue());
        r.insert(QStringLiteral("soporteArchivo"), archivo);
    }
    QList<QJsonObject> lista = _leer();
    lista.append(r);
    try {
        _guardar(lista);
    } catch (...) {
        if (!archivo.isEmpty()) QFile::remove(rutaSoporte(archivo));
        throw;
    }
}

std::optional<QString> ColaOffline::_soporteDe(const QJsonObject& r)
{
    const QJsonValue enLinea = r.value(QStringLiteral("soporteB64"));
    if (enLinea.isString() && !enLinea.toString().isEmpty()) return enLinea.toString();
    const QString ruta = rutaSoporte(r.value(QStringLiteral("soporteArchivo")).toString());
    if (ruta.isEmpty()) return std::nullopt;
    QFile f(ruta);
    // Sin su foto la venta sale igual: la venta importa más que el soporte
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromLatin1(f.readAll());
}

void ColaOffline::_borrarSoporte(const QJsonObject& r)
{
    const QString ruta = rutaSoporte(r.value(QStringLiteral("soporteArchivo")).toString());
    if (!ruta.isEmpty()) QFile::remove(ruta);
}

void ColaOffline::refrescarConteo()
{
    _contar(_leer());
}

void ColaOffline::_contar(const QList<QJsonObject>& lista)
{
    int n = 0;
    QMap<QString, int> otras;
    for (const QJsonObject& r : lista) {
        if (_base.isEmpty() || esDe(r, _servidor, _base))
            ++n;
        else
            ++otras[r.value(QStringLiteral("base")).toString()];
    }
    if (n == _conteo && otras == _otras) return;
    _conteo = n;
    _otras = otras;
    Q_EMIT conteoCambiado(n);
}

QCoro::Task<> ColaOffline::_enviar(OdooPtr odoo, QJsonObject r)
{
    // Todo en variables antes del co_await: GCC maneja mal los temporales dentro de su expresión.
    const VentaGuardada v = VentaGuardada::desde(r);
    const std::optional<QString> soporte = _soporteDe(r);
    co_await odoo->registrarVenta(v.items, v.metodo, v.nota, v.partnerId, v.descuentos, v.precios, soporte,
                                  v.credito, v.cajeroId, std::nullopt, v.uuid, v.hecha);
}

QCoro::Task<int> ColaOffline::sincronizar(OdooPtr odoo)
{
    // Dos pasadas a la vez mandarían dos veces la misma venta.
    if (_enCurso) co_return 0;
    const QList<QJsonObject> leidos = _leer();
    if (leidos.isEmpty()) co_return 0;
    _enCurso = true;
    const QString servidor = odoo->servidor;
    const QString base = odoo->base;

    int registradas = 0;
    // Lo ya visto de los leídos (lo que queda de ellos, con su error si lo hubo); lo demás son los aún
    // por mandar. Solo esta pasada quita registros y solo encolar agrega al final: en disco están
    // siempre los `enDisco` primeros de la lista (vistos + por mandar) y detrás lo que se sumó.
    QList<QJsonObject> vistos;
    qsizetype enDisco = leidos.size();
    const auto persistir = [&](qsizetype siguiente) {
        QList<QJsonObject> lista = vistos + leidos.mid(siguiente);
        const qsizetype propios = lista.size();
        lista.append(_leer().mid(enDisco));
        _guardar(lista);
        enDisco = propios;
    };
    try {
        for (qsizetype i = 0; i < leidos.size(); ++i) {
            QJsonObject r = leidos.at(i);
            if (!esDe(r, servidor, base)) {
                vistos.append(r);
                continue;
            }
            bool enviada = false;
            try {
                co_await _enviar(odoo, r);
                enviada = true;
            } catch (...) {
                const std::exception_ptr e = std::current_exception();
                if (esErrorDeRed(e)) {
                    vistos.append(r);
                    continue;
                }
                r.insert(QStringLiteral("error"), textoDeError(e));
                vistos.append(r);
            }
            // Cada venta queda asentada en disco al momento: un corte a mitad de la pasada no vuelve a
            // mandar las ya registradas. La foto se borra solo cuando la cola ya no nombra su venta.
            persistir(i + 1);
            if (enviada) {
                ++registradas;
                _borrarSoporte(r);
            }
        }
    } catch (...) {
        _enCurso = false;
        throw;
    }
    _enCurso = false;
    co_return registradas;
}

bool ColaOffline::esErrorDeRed(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const ErrorRed*>(&e)) {
        if (r->tipo() != ErrorRed::RespuestaInvalida) return true;
    }
    const QString t = textoDeError(e).toLower() + QLatin1Char(' ') + QString::fromUtf8(e.what()).toLower();
    static const char* const kPalabras[] = {"socket",   "timed out", "timeout",
                                            "conexión", "conexion",  "network",
                                            "failed host lookup", "no se pudo conectar", "connection"};
    for (const char* p : kPalabras)
        if (t.contains(QString::fromUtf8(p))) return true;
    return false;
}

bool ColaOffline::esErrorDeRed(const std::exception_ptr& e)
{
    if (!e) return false;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return esErrorDeRed(x);
    } catch (...) {
    }
    return false;
}
