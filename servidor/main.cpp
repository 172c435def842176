// tarin-tienda: servidor de tienda de referencia (JSON-RPC de Odoo sobre SQLite).

#include "servidor/administracion.h"
#include "servidor/almacen.h"
#include "servidor/demo.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/ecf.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"
#include "servidor/servicio.h"
#include "servidor/servidor.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <cstdio>

using namespace TarinTienda;

namespace {

// Appends a newline, converts to the local 8-bit encoding and flushes at once, so whoever reads
// the pipe sees each line, including "Escuchando en …", before app.exec() starts blocking.
void decir(const QString& linea)
{
    std::fputs((linea + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// Writes the message to stderr with the program prefix and returns 1, so callers can write `return
// fallar(...)` and main exits with status 1.
int fallar(const QString& mensaje)
{
    std::fputs(("tarin-tienda: " + mensaje + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    return 1;
}

// Splits at the last colon, so an IPv6 host keeps its own colons. For example, "[::1]:8069" gives
// the host "[::1]", the brackets are stripped to "::1", and the port is 8069. On failure the
// outputs may be partly written, and the caller must ignore them.
bool leerDireccion(const QString& texto, QHostAddress* direccion, quint16* puerto)
{
    const qsizetype dos = texto.lastIndexOf(QLatin1Char(':'));
    // -1 (no colon) and 0 (":8069", an empty host) both fail here before any parsing.
    if (dos <= 0) return false;
    QString host = texto.left(dos);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    // toUInt fails on an empty or non-numeric port. Port 0 passes, which the --escuchar help
    // describes as "a free port".
    const uint p = texto.mid(dos + 1).toUInt(&ok);
    if (!ok || p > 65535) return false;
    *direccion =
        host == QLatin1String("localhost") ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(host);
    *puerto = quint16(p);
    // A host that is not a numeric address, such as "tienda:80", leaves the address null and is
    // rejected here.
    return !direccion->isNull();
}

} // namespace

// One-shot commands (list requests, create a store, open an old till, seed history, import RNC,
// create the demo) run first and return. Only when none is given does main validate the serving
// options and enter the event loop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarin-tienda"));
    // TARIN_VERSION has to be defined as a string literal at build time, because QStringLiteral
    // only accepts a literal.
    QCoreApplication::setApplicationVersion(QStringLiteral(TARIN_VERSION));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Servidor de tienda de referencia de Tarín."));
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption escuchar(
        QStringLiteral("escuchar"),
        QStringLiteral("Dirección y puerto (127.0.0.1:8069; puerto 0 = uno libre)."),
        QStringLiteral("HOST:PUERTO"), QStringLiteral("127.0.0.1:8069"));
    const QCommandLineOption datos(QStringLiteral("datos"), QStringLiteral("Carpeta de datos."),
                                   QStringLiteral("DIR"));
    const QCommandLineOption certificado(QStringLiteral("certificado"),
                                         QStringLiteral("Certificado PEM: sirve HTTPS (con --clave)."),
                                         QStringLiteral("PEM"));
    // The same option means two things: in serving mode it is the TLS private key, and with
    // --crear-tienda it is the administrator password.
    const QCommandLineOption clave(
        QStringLiteral("clave"),
        QStringLiteral("Al servir: clave privada PEM del certificado. Con --crear-tienda: "
                       "contraseña del administrador."),
        QStringLiteral("VALOR"));
    const QCommandLineOption duracion(QStringLiteral("duracion-sesion"),
                                      QStringLiteral("Vida de una sesión sin uso, en segundos (604800)."),
                                      QStringLiteral("SEGUNDOS"), QStringLiteral("604800"));
    const QCommandLineOption version(QStringLiteral("version-app"),
                                     QStringLiteral("Manifiesto JSON servido en /app/version.json."),
                                     QStringLiteral("ARCHIVO"));
    const QCommandLineOption demo(QStringLiteral("crear-demo"),
                                  QStringLiteral("Crea la tienda de demostración y termina."));
    const QCommandLineOption claveAdmin(
        QStringLiteral("clave-admin"),
        QStringLiteral("Contraseña de admin en la demostración (si no, se genera)."),
        QStringLiteral("CLAVE"));
    const QCommandLineOption tienda(
        QStringLiteral("crear-tienda"),
        QStringLiteral("Crea la tienda tienda_SLUG y termina (con --usuario y --clave)."),
        QStringLiteral("SLUG"));
    const QCommandLineOption usuario(QStringLiteral("usuario"), QStringLiteral("Usuario administrador."),
                                     QStringLiteral("USUARIO"));
    const QCommandLineOption empresa(QStringLiteral("empresa"), QStringLiteral("Nombre de la empresa."),
                                     QStringLiteral("NOMBRE"));
    const QCommandLineOption temporal(QStringLiteral("clave-temporal"),
                                      QStringLiteral("El administrador debe cambiar la clave al entrar."));
    const QCommandLineOption solicitudes(
        QStringLiteral("listar-solicitudes"),
        QStringLiteral("Escribe las solicitudes de tienda recibidas (JSON por línea) "
                       "y termina."));
    const QCommandLineOption cajaVieja(
        QStringLiteral("abrir-caja-vieja"),
        QStringLiteral("Abre en tienda_SLUG una caja con fecha de hace --dias días y termina "
                       "(--cajero ID, o la de la tienda; --fondo MONTO)."),
        QStringLiteral("SLUG"));
    const QCommandLineOption dias(QStringLiteral("dias"), QStringLiteral("Días atrás de la apertura (1)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption cajero(QStringLiteral("cajero"), QStringLiteral("Id del cajero de la caja."),
                                    QStringLiteral("ID"));
    const QCommandLineOption fondo(QStringLiteral("fondo"), QStringLiteral("Fondo de la caja (0)."),
                                   QStringLiteral("MONTO"), QStringLiteral("0"));
    // Options are added in two batches. Every option must be added before process(), or isSet()
    // and value() on it would not see the command line.
    p.addOptions({escuchar, datos, certificado, clave, duracion, version, demo, claveAdmin, tienda, usuario,
                  empresa, temporal, solicitudes, cajaVieja, dias, cajero, fondo});
    const QCommandLineOption listaRnc(
        QStringLiteral("importar-rnc"),
        QStringLiteral(
            "Importa en tienda_SLUG la lista de contribuyentes de la DGII (RNC|nombre|…) y termina: "
            "--importar-rnc ARCHIVO SLUG."),
        QStringLiteral("ARCHIVO"));
    const QCommandLineOption giro(
        QStringLiteral("giro"),
        QStringLiteral("Con --crear-demo: giro del catálogo (minimarket, farmacia o ferreteria)."),
        QStringLiteral("GIRO"), QStringLiteral("minimarket"));
    const QCommandLineOption retrasoVenta(
        QStringLiteral("retraso-venta"),
        QStringLiteral("Contesta crear_venta_app MS milisegundos después de registrar la venta (pruebas de "
                       "respuesta perdida)."),
        QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption demoraEcfOpcion(
        QStringLiteral("demora-ecf"),
        QStringLiteral("Segundos que tarda el proveedor e-CF simulado en contestar cada comprobante (60)."),
        QStringLiteral("SEGUNDOS"), QString::number(demoraEcfPorDefecto));
    const QCommandLineOption historial(
        QStringLiteral("sembrar-historial"),
        QStringLiteral("Registra en tienda_SLUG --dias días × --por-dia ventas al azar (para medir) y termina."),
        QStringLiteral("SLUG"));
    const QCommandLineOption porDia(QStringLiteral("por-dia"),
                                    QStringLiteral("Con --sembrar-historial: ventas por día (300)."),
                                    QStringLiteral("N"), QStringLiteral("300"));
    p.addOptions({listaRnc, giro, retrasoVenta, demoraEcfOpcion, historial, porDia});
    // process() handles --help and --version and ends the program on an unknown option, so the
    // code below only runs with a parsed command line.
    p.process(app);

    // Without --datos, the platform's per-application data folder is used. That folder is derived
    // from the application name set above, so the name must be set first.
    const QString carpeta = p.isSet(datos)
                                ? QDir(p.value(datos)).absolutePath()
                                : QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // mkpath also succeeds when the folder already exists. Only a failure to create it stops the
    // program.
    if (!QDir().mkpath(carpeta))
        return fallar(QStringLiteral("No se pudo crear la carpeta de datos %1.").arg(carpeta));

    // Only the one-shot commands are inside this try. An ErrorOdoo from any of them becomes a
    // message on stderr and exit status 1.
    try {
        // The checks run in this fixed order, so if several commands are given, only the first one
        // listed here runs.
        if (p.isSet(solicitudes)) {
            // Built with an empty second argument, the same slot that receives the manifest path
            // further down, because only the stored requests are read here.
            Servicio servicio(carpeta, {});
            for (const QJsonValue& s : servicio.solicitudes())
                decir(QString::fromUtf8(QJsonDocument(s.toObject()).toJson(QJsonDocument::Compact)));
            return 0;
        }
        if (p.isSet(tienda)) {
            Almacen almacen(carpeta, registroTienda());
            NuevaTienda t;
            t.slug = p.value(tienda);
            t.usuario = p.value(usuario);
            t.clave = p.value(clave);
            t.claveTemporal = p.isSet(temporal);
            // The company name goes into the object only when --empresa is given. Otherwise the
            // object stays empty for crearTienda.
            if (p.isSet(empresa)) t.empresa.insert(QStringLiteral("name"), p.value(empresa));
            crearTienda(almacen, t);
            decir(QStringLiteral("Tienda %1 creada (base %2), administrador %3.")
                      .arg(t.slug, baseDeSlug(t.slug), t.usuario));
            return 0;
        }
        if (p.isSet(cajaVieja)) {
            CajaVieja c;
            c.slug = p.value(cajaVieja);
            bool ok = false;
            // --dias defaults to "1", so without the option the till is backdated one day.
            c.dias = p.value(dias).toInt(&ok);
            if (!ok) return fallar(QStringLiteral("--dias espera un número de días."));
            // Without --cajero, c.cajero keeps its default. The help text describes this case as
            // opening the store's own till.
            if (p.isSet(cajero)) {
                c.cajero = p.value(cajero).toLongLong(&ok);
                if (!ok) return fallar(QStringLiteral("--cajero espera el id del cajero."));
            }
            // --fondo defaults to "0". The text must still parse as a number, or the command fails
            // before the store is opened.
            c.fondo = p.value(fondo).toDouble(&ok);
            if (!ok) return fallar(QStringLiteral("--fondo espera un monto."));
            Almacen almacen(carpeta, registroTienda());
            decir(QStringLiteral("Caja %1 abierta.").arg(abrirCajaVieja(almacen, c)));
            return 0;
        }
        if (p.isSet(historial)) {
            bool ok = false;
            // --dias is shared with --abrir-caja-vieja and --por-dia defaults to 300, so with no
            // extra options 1 × 300 = 300 sales are seeded.
            const int nDias = p.value(dias).toInt(&ok);
            if (!ok) return fallar(QStringLiteral("--dias espera un número de días."));
            const int n = p.value(porDia).toInt(&ok);
            if (!ok) return fallar(QStringLiteral("--por-dia espera un número de ventas."));
            Almacen almacen(carpeta, registroTienda());
            decir(QStringLiteral("%1 ventas registradas.").arg(sembrarHistorial(almacen, p.value(historial), nDias, n)));
            return 0;
        }
        if (p.isSet(listaRnc)) {
            // The slug comes as the only positional argument and the file is the option's value.
            // For example, "--importar-rnc DGII_RNC.TXT mitienda" gives resto = ["mitienda"].
            const QStringList resto = p.positionalArguments();
            if (resto.size() != 1)
                return fallar(
                    QStringLiteral("--importar-rnc espera el archivo y el nombre corto de la tienda: "
                                   "--importar-rnc DGII_RNC.TXT SLUG."));
            Almacen almacen(carpeta, registroTienda());
            const ResultadoImportacionRnc r = importarRnc(almacen, resto.first(), p.value(listaRnc));
            decir(QStringLiteral("Registro DGII de %1: %2 nuevos, %3 actualizados, %4 líneas omitidas.")
                      .arg(baseDeSlug(resto.first()))
                      .arg(r.nuevas)
                      .arg(r.actualizadas)
                      .arg(r.omitidas));
            return 0;
        }
        if (p.isSet(demo)) {
            Almacen almacen(carpeta, registroTienda());
            const ResultadoDemo r = crearDemo(almacen, p.value(claveAdmin), p.isSet(temporal), p.value(giro));
            // A demo that already exists is not recreated and its password is not printed again.
            // ventasNuevas reports whether recent sales were added for returns.
            if (!r.creada) {
                decir(QStringLiteral("La tienda demo ya existe (base %1); su clave no se vuelve a mostrar.")
                          .arg(baseDeSlug(slugDemo)));
                if (r.ventasNuevas) decir(QStringLiteral("Se le agregaron ventas recientes para devolver."));
                return 0;
            }
            decir(QStringLiteral("Tienda demo creada (base %1).").arg(baseDeSlug(slugDemo)));
            decir(QStringLiteral("Usuario: admin"));
            // r.clave is the value of --clave-admin or, if it was not given, the generated one.
            // This is the only time it is shown.
            decir(QStringLiteral("Clave: %1").arg(r.clave));
            return 0;
        }
    } catch (const ErrorOdoo& e) {
        return fallar(e.mensaje());
    }

    QHostAddress direccion;
    quint16 puerto = 0;
    if (!leerDireccion(p.value(escuchar), &direccion, &puerto))
        return fallar(QStringLiteral("--escuchar espera HOST:PUERTO, por ejemplo 127.0.0.1:8069."));
    bool ok = false;
    // The default of 604800 seconds is 7 × 86400, one week without use. Zero and negative values
    // are refused.
    const qint64 segundos = p.value(duracion).toLongLong(&ok);
    if (!ok || segundos < 1)
        return fallar(QStringLiteral("--duracion-sesion espera un número de segundos mayor que 0."));
    const int retraso = p.value(retrasoVenta).toInt(&ok);
    if (!ok || retraso < 0)
        return fallar(QStringLiteral("--retraso-venta espera un número de milisegundos (0 o más)."));
    const int demoraProveedor = p.value(demoraEcfOpcion).toInt(&ok);
    if (!ok || demoraProveedor < 0)
        return fallar(QStringLiteral("--demora-ecf espera un número de segundos (0 o más)."));
    // The simulated e-CF provider's delay is set once, before the server is built and starts
    // listening.
    fijarDemoraEcf(demoraProveedor);
    // A certificate without a key, or a key without a certificate, is refused. HTTPS needs both.
    if (p.isSet(certificado) != p.isSet(clave))
        return fallar(QStringLiteral("HTTPS necesita --certificado y --clave juntos."));
    // Las claves viajan en claro por HTTP: fuera de la interfaz local sólo con HTTPS, como exige el cliente.
    if (!p.isSet(certificado) && !direccion.isLoopback())
        return fallar(
            QStringLiteral("Sin --certificado sólo se escucha en la interfaz local (127.0.0.1 o ::1)."));

    ConfiguracionServidor c;
    c.datos = carpeta;
    c.duracionSesion = segundos;
    c.certificado = p.value(certificado);
    c.clavePrivada = p.value(clave);
    c.retrasoVentaMs = retraso;
    if (p.isSet(version)) {
        // Stored as an absolute path, so the file is found the same way whatever directory is
        // current later.
        c.archivoVersion = QFileInfo(p.value(version)).absoluteFilePath();
        try {
            // A throwaway Servicio reads the manifest once at startup. A bad file ends the program
            // here with the ErrorOdoo message instead of failing later on /app/version.json.
            Servicio(carpeta, c.archivoVersion).manifiesto();
        } catch (const ErrorOdoo& e) {
            return fallar(e.mensaje());
        }
    }

    Servidor servidor(c);
    QString error;
    // escuchar returns the base address actually bound, which includes the real port when 0 was
    // asked for. It returns an empty string and fills error when binding fails.
    const QString base = servidor.escuchar(direccion, puerto, &error);
    if (base.isEmpty()) return fallar(error);
    decir(QStringLiteral("Escuchando en %1").arg(base));
    // The event loop runs until the application quits, and its return value becomes the exit
    // status.
    return app.exec();
}
