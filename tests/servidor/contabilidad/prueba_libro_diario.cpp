// El libro diario de tarin-tienda, por HTTP real en 127.0.0.1: una secuencia al azar (con semilla) de
// aperturas y cierres de caja, ventas por cada método, devoluciones, abonos y fiados a mano, con sus
// rechazos. Tras cada operación el diario se suma directo del archivo de la tienda: cuadra, el balance
// cuadra, la caja es el efectivo que entró menos el que salió por lo ya asentado y cuentas por cobrar es
// lo que se debe menos lo fiado en cajas aún abiertas. Al final, la misma tienda migrada al libro desde
// cero da los mismos saldos.
//
// Otra semilla: TARIN_SEMILLA=123 ctest -R prueba_libro_diario

#include "tests/support/rpc_tienda.h"
#include "tests/support/servidor_tienda.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <cmath>

using namespace RpcTienda;

namespace {

const QString venta = QStringLiteral("pos.order");
const QString slug = QStringLiteral("libro");
const QString clave = QStringLiteral("clave-libro");
constexpr int operaciones = 1800;

qint64 cts(double v)
{
    return std::llround(v * 100.0);
}

QString rd(qint64 c)
{
    return QString::number(double(c) / 100.0, 'f', 2);
}

struct Vendida
{
    QString nombre;
    QList<QPair<qint64, double>> lineas; // variante, cantidad
};

// Lo que la prueba sabe de cada caja: abierta o no, su fondo y lo vendido en ella que aún no se asienta.
struct Caja
{
    bool abierta = false;
    qint64 fondo = 0;
    qint64 efectivoPorAsentar = 0;
    qint64 fiadoPorAsentar = 0;
};

} // namespace

class PruebaLibroDiario : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void secuenciaAlAzar();
    void estadosDelMes();

private:
    // Una operación al azar; da su descripción para el mensaje de una falla.
    QString _operar();
    QString _abrir(qint64 cajero);
    QString _cerrar(qint64 cajero);
    QString _vender();
    QString _devolver();
    QString _abonar();
    QString _fiarAMano();

    // Un monto en centavos, o una cuenta de filas, de una consulta al archivo de la tienda.
    qint64 _sumaSql(const QString& sql);
    qint64 _contar(const QString& sql);
    qint64 _saldoCuenta(const QString& codigo);
    // Vacío si el diario está bien; si no, qué no cuadra.
    QString _revisar();
    // Saldo de cada cuenta con alguna línea.
    QMap<QString, qint64> _saldos();

    QNetworkAccessManager _red;
    ServidorTienda _s;
    std::unique_ptr<Conexion> _c;
    QString _db;
    QList<qint64> _productos;
    QList<qint64> _cajeros{0}; // 0: la caja de la tienda
    QMap<qint64, Caja> _cajas;
    QList<Vendida> _vendidas;
    quint32 _semilla = 20261216;
    QRandomGenerator _azar;
    qint64 _caja = 0; // efectivo asentado que la prueba espera en la cuenta Caja
    int _rechazadas = 0;
};

void PruebaLibroDiario::initTestCase()
{
    bool hay = false;
    const uint dada = qEnvironmentVariableIntValue("TARIN_SEMILLA", &hay);
    if (hay) _semilla = dada;
    _azar.seed(_semilla);
    qInfo("semilla %u", _semilla);

    QVERIFY2(_s.iniciar(), qPrintable(_s.ultimoError()));
    QVERIFY2(_s.crearTienda(slug, QStringLiteral("admin"), clave), qPrintable(_s.ultimoError()));
    _c = std::make_unique<Conexion>(&_red, _s.base());
    QVERIFY(_c->entrar(QStringLiteral("tienda_") + slug, clave));

    // Gravado, exento, por peso con centavos raros y un servicio sin existencia.
    const struct
    {
        const char* nombre;
        double precio, costo;
        bool exento;
        const char* tipo;
    } catalogo[] = {{"Arroz 5 lb", 185.0, 142.5, false, "product"},
                    {"Leche entera", 65.25, 51.1, true, "product"},
                    {"Queso de freír (lb)", 189.99, 140.13, false, "product"},
                    {"Recarga", 100.0, 97.0, false, "service"}};
    for (const auto& p : catalogo) {
        const qint64 variante = crearProducto(*_c, QString::fromUtf8(p.nombre), p.precio, p.exento,
                                              QString::fromLatin1(p.tipo));
        QVERIFY(variante > 0);
        QCOMPARE(_c->llamar(QStringLiteral("product.product"), QStringLiteral("write"),
                            lista(lista(variante), QJsonObject{{QStringLiteral("standard_price"), p.costo}})),
                 QJsonValue(true));
        _productos << variante;
    }
    for (const char* nombre : {"Ana Peña", "Luis Mota"}) {
        const QJsonValue id =
            _c->llamar(venta, QStringLiteral("crear_cajero_app"), lista(QString::fromUtf8(nombre), QString()));
        QVERIFY(id.isDouble());
        _cajeros << id.toInteger();
    }

    _db = QStringLiteral("libro-%1").arg(quintptr(this));
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _db);
    d.setDatabaseName(_s.carpetaDatos() + QStringLiteral("/tiendas/tienda_") + slug + QStringLiteral(".sqlite"));
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    QVERIFY(d.open());
}

void PruebaLibroDiario::cleanupTestCase()
{
    QSqlDatabase::database(_db, false).close();
    QSqlDatabase::removeDatabase(_db);
}

qint64 PruebaLibroDiario::_sumaSql(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(_db));
    if (!q.exec(sql) || !q.next()) return std::numeric_limits<qint64>::min();
    return cts(q.value(0).toDouble());
}

qint64 PruebaLibroDiario::_contar(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(_db));
    if (!q.exec(sql) || !q.next()) return -1;
    return q.value(0).toLongLong();
}

qint64 PruebaLibroDiario::_saldoCuenta(const QString& codigo)
{
    return _sumaSql(QStringLiteral("SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM account_move_line l "
                                   "JOIN account_account a ON a.id = l.account_id WHERE a.code = '%1'")
                        .arg(codigo));
}

QMap<QString, qint64> PruebaLibroDiario::_saldos()
{
    QMap<QString, qint64> r;
    QSqlQuery q(QSqlDatabase::database(_db));
    q.exec(QStringLiteral("SELECT a.code, SUM(l.debit - l.credit) FROM account_move_line l "
                          "JOIN account_account a ON a.id = l.account_id GROUP BY a.code"));
    while (q.next())
        r.insert(q.value(0).toString(), cts(q.value(1).toDouble()));
    return r;
}

QString PruebaLibroDiario::_revisar()
{
    QStringList fallas;
    const qint64 debe = _sumaSql(QStringLiteral("SELECT COALESCE(SUM(debit), 0) FROM account_move_line"));
    const qint64 haber = _sumaSql(QStringLiteral("SELECT COALESCE(SUM(credit), 0) FROM account_move_line"));
    if (debe != haber) fallas << QStringLiteral("el diario no cuadra: debe %1, haber %2").arg(rd(debe), rd(haber));
    const qint64 descuadrados = _contar(QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT move_id FROM account_move_line GROUP BY move_id "
        "HAVING ABS(SUM(debit) - SUM(credit)) > 0.005)"));
    if (descuadrados != 0) fallas << QStringLiteral("%1 asientos no cuadran").arg(descuadrados);
    const qint64 raras = _contar(QStringLiteral(
        "SELECT COUNT(*) FROM account_move_line WHERE debit < 0 OR credit < 0 OR (debit > 0 AND credit > 0) "
        "OR (debit = 0 AND credit = 0)"));
    if (raras != 0) fallas << QStringLiteral("%1 líneas con montos raros").arg(raras);

    // Balance: activos = pasivos + patrimonio + el resultado aún no cerrado (ingresos − costos − gastos).
    auto porTipo = [&](const QString& tipos) {
        return _sumaSql(QStringLiteral("SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM account_move_line l "
                                       "JOIN account_account a ON a.id = l.account_id WHERE a.tarin_tipo IN (%1)")
                            .arg(tipos));
    };
    const qint64 activos = porTipo(QStringLiteral("'activo_corriente', 'activo_no_corriente'"));
    const qint64 pasivoYPatrimonio =
        -porTipo(QStringLiteral("'pasivo_corriente', 'pasivo_no_corriente', 'patrimonio'"));
    const qint64 resultado = -porTipo(QStringLiteral("'ingreso', 'costo', 'gasto'"));
    if (activos != pasivoYPatrimonio + resultado)
        fallas << QStringLiteral("el balance no cuadra: activos %1, pasivo y patrimonio %2, resultado %3")
                      .arg(rd(activos), rd(pasivoYPatrimonio), rd(resultado));

    const qint64 caja = _saldoCuenta(QStringLiteral("1101"));
    if (caja != _caja) fallas << QStringLiteral("caja %1, se esperaba %2").arg(rd(caja), rd(_caja));

    // Lo fiado en una caja abierta se debe ya, pero entra a cuentas por cobrar al cerrar esa caja.
    qint64 fiadoAbierto = 0;
    for (const Caja& c : std::as_const(_cajas))
        if (c.abierta) fiadoAbierto += c.fiadoPorAsentar;
    const qint64 saldos =
        _sumaSql(QStringLiteral("SELECT COALESCE(SUM(saldo), 0) FROM tarin_credito WHERE state = 'abierto'"));
    const qint64 porCobrar = _saldoCuenta(QStringLiteral("1201"));
    if (porCobrar != saldos - fiadoAbierto)
        fallas << QStringLiteral("cuentas por cobrar %1; saldos abiertos %2 menos fiado en cajas abiertas %3")
                      .arg(rd(porCobrar), rd(saldos), rd(fiadoAbierto));
    return fallas.join(QStringLiteral("; "));
}

QString PruebaLibroDiario::_abrir(qint64 cajero)
{
    Caja& c = _cajas[cajero];
    const qint64 fondo = _azar.bounded(3) == 0 ? 0 : qint64(_azar.bounded(1, 300000));
    const QJsonObject r = _c->llamar(venta, QStringLiteral("abrir_caja_app"),
                                     lista(double(fondo) / 100.0, cajero ? QJsonValue(cajero) : QJsonValue()))
                              .toObject();
    const QString que = QStringLiteral("abrir caja %1 con %2").arg(cajero).arg(rd(fondo));
    if (r.contains(QStringLiteral("error"))) {
        if (!c.abierta) return que + QStringLiteral(": rechazada sin estar abierta");
        ++_rechazadas;
        return {};
    }
    c = Caja{true, fondo, 0, 0};
    _caja += fondo;
    return {};
}

QString PruebaLibroDiario::_cerrar(qint64 cajero)
{
    Caja& c = _cajas[cajero];
    const QJsonValue quien = cajero ? QJsonValue(cajero) : QJsonValue();
    QJsonValue contado;
    if (c.abierta && _azar.bounded(4) != 0) {
        // Contado igual, de más o de menos que lo esperado: el arqueo también se asienta.
        const double esperado = _c->llamar(venta, QStringLiteral("estado_caja_app"), lista(quien))
                                    .toObject()
                                    .value(QStringLiteral("efectivo_esperado"))
                                    .toDouble();
        const qint64 ajuste = QList<qint64>{0, 0, 5000, -3750, 1}.at(_azar.bounded(5));
        contado = std::max(0.0, double(cts(esperado) + ajuste) / 100.0);
    }
    const QJsonObject r = _c->llamar(venta, QStringLiteral("cerrar_caja_app"), lista(contado, quien)).toObject();
    const QString que = QStringLiteral("cerrar caja %1").arg(cajero);
    if (r.contains(QStringLiteral("error"))) {
        if (c.abierta) return que + QStringLiteral(": rechazada estando abierta");
        ++_rechazadas;
        return {};
    }
    if (!c.abierta) return que + QStringLiteral(": aceptada sin estar abierta");
    // Entran las ventas en efectivo, el fondo vuelve al dueño y la diferencia del arqueo queda en caja.
    _caja += c.efectivoPorAsentar - c.fondo + cts(r.value(QStringLiteral("diferencia")).toDouble());
    c = Caja{};
    return {};
}

QString PruebaLibroDiario::_vender()
{
    static const QStringList metodos{QStringLiteral("efectivo"), QStringLiteral("tarjeta"),
                                     QStringLiteral("transferencia"), QStringLiteral("credito")};
    const QString metodo = metodos.at(_azar.bounded(metodos.size()));
    const qint64 cajero = _cajeros.at(_azar.bounded(_cajeros.size()));
    const bool mala = _azar.bounded(10) == 0; // cantidad cero: se rechaza
    QJsonArray lineas;
    Vendida v;
    const int n = _azar.bounded(1, 4);
    for (int i = 0; i < n; ++i) {
        const int p = _azar.bounded(_productos.size());
        const double qty = mala && i == 0 ? 0.0 : p == 2 ? double(_azar.bounded(100, 3000)) / 1000.0
                                                         : double(_azar.bounded(1, 4));
        QJsonObject linea{{QStringLiteral("product_id"), _productos.at(p)}, {QStringLiteral("qty"), qty}};
        if (_azar.bounded(5) == 0) linea.insert(QStringLiteral("discount"), 10.0);
        lineas.append(linea);
        v.lineas << qMakePair(_productos.at(p), qty);
    }
    QJsonObject kwargs;
    if (cajero) kwargs.insert(QStringLiteral("cajero_id"), cajero);
    if (metodo == QLatin1String("credito"))
        kwargs.insert(QStringLiteral("credito"),
                      QJsonObject{{QStringLiteral("cliente"), QStringLiteral("Cliente %1").arg(_vendidas.size())}});
    const QJsonObject r =
        _c->llamar(venta, QStringLiteral("crear_venta_app"), lista(lineas, metodo), kwargs).toObject();
    const QString que = QStringLiteral("venta %1 en la caja %2").arg(metodo).arg(cajero);
    if (r.contains(QStringLiteral("error")) || !r.contains(QStringLiteral("total"))) {
        if (!mala) return que + QStringLiteral(": rechazada");
        ++_rechazadas;
        return {};
    }
    if (mala) return que + QStringLiteral(": aceptada con cantidad cero");
    v.nombre = r.value(QStringLiteral("name")).toString();
    _vendidas << v;
    const qint64 total = cts(r.value(QStringLiteral("total")).toDouble());
    Caja& c = _cajas[cajero];
    if (c.abierta) {
        if (metodo == QLatin1String("efectivo")) c.efectivoPorAsentar += total;
        if (metodo == QLatin1String("credito")) c.fiadoPorAsentar += total;
    } else if (metodo == QLatin1String("efectivo")) {
        _caja += total; // sin caja entra al momento
    }
    return {};
}

QString PruebaLibroDiario::_devolver()
{
    if (_vendidas.isEmpty()) return {};
    const Vendida& v = _vendidas.at(_azar.bounded(_vendidas.size()));
    const auto& [producto, vendido] = v.lineas.at(_azar.bounded(v.lineas.size()));
    // A veces más de lo vendido del producto (puede ir en varias líneas): se rechaza sin escribir nada.
    const bool mala = _azar.bounded(6) == 0;
    double todo = 0;
    for (const auto& [otro, cantidad] : v.lineas)
        if (otro == producto) todo += cantidad;
    const double qty = mala ? todo + 1
                            : std::max(0.001, std::round(vendido * (_azar.bounded(1, 11) / 10.0) * 1000) / 1000);
    const QJsonObject s = _c->sobre(venta, QStringLiteral("crear_devolucion_app"),
                                    lista(v.nombre,
                                          lista(QJsonObject{{QStringLiteral("product_id"), producto},
                                                            {QStringLiteral("qty"), qty}}),
                                          QStringLiteral("efectivo")));
    const QString que = QStringLiteral("devolver %1 de %2").arg(qty).arg(v.nombre);
    if (s.contains(QStringLiteral("error"))) {
        // Lo ya devuelto antes también se rechaza: la prueba no lleva la cuenta de lo que queda.
        ++_rechazadas;
        return {};
    }
    if (mala) return que + QStringLiteral(": aceptada de más");
    _caja -= cts(s.value(QStringLiteral("result")).toObject().value(QStringLiteral("efectivo")).toDouble());
    return {};
}

QString PruebaLibroDiario::_abonar()
{
    QSqlQuery q(QSqlDatabase::database(_db));
    q.exec(QStringLiteral("SELECT id, saldo FROM tarin_credito WHERE state = 'abierto' AND saldo > 0.005 ORDER BY id"));
    QList<QPair<qint64, qint64>> abiertas;
    while (q.next())
        abiertas << qMakePair(q.value(0).toLongLong(), cts(q.value(1).toDouble()));
    q.finish();
    if (abiertas.isEmpty()) return {};
    const auto [id, saldo] = abiertas.at(_azar.bounded(abiertas.size()));
    const int caso = _azar.bounded(5);
    const qint64 monto = caso == 0 ? saldo + 1000 : caso == 1 ? saldo : 1 + _azar.bounded(saldo);
    const QJsonObject r =
        _c->llamar(QStringLiteral("tarin.credito"), QStringLiteral("credito_abonar"), lista(id, double(monto) / 100.0))
            .toObject();
    const QString que = QStringLiteral("abonar %1 a la cuenta %2 con saldo %3").arg(rd(monto)).arg(id).arg(rd(saldo));
    if (r.contains(QStringLiteral("error"))) {
        if (caso != 0) return que + QStringLiteral(": rechazado");
        ++_rechazadas;
        return {};
    }
    if (caso == 0) return que + QStringLiteral(": aceptado de más");
    _caja += monto;
    return {};
}

QString PruebaLibroDiario::_fiarAMano()
{
    const bool mala = _azar.bounded(5) == 0;
    const double monto = mala ? 0.0 : double(_azar.bounded(100, 500000)) / 100.0;
    const QJsonObject r = _c->llamar(QStringLiteral("tarin.credito"), QStringLiteral("credito_registrar"),
                                     lista(QStringLiteral("Vecino %1").arg(_azar.bounded(1000)), QString(), monto,
                                           15, QString()))
                              .toObject();
    if (r.contains(QStringLiteral("error")) != mala)
        return QStringLiteral("fiado a mano de %1: %2").arg(monto).arg(mala ? "aceptado" : "rechazado");
    if (mala) ++_rechazadas;
    return {};
}

QString PruebaLibroDiario::_operar()
{
    const qint64 cajero = _cajeros.at(_azar.bounded(_cajeros.size()));
    switch (_azar.bounded(11)) {
    case 0: return _abrir(cajero);
    case 1: return _cerrar(cajero);
    case 2:
    case 3:
    case 4: return _vender();
    case 5:
    case 6: return _devolver();
    case 7:
    case 8: return _abonar();
    default: return _fiarAMano();
    }
}

void PruebaLibroDiario::secuenciaAlAzar()
{
    const QString semilla = QStringLiteral("semilla %1").arg(_semilla);
    for (int i = 0; i < operaciones; ++i) {
        const qint64 asientos = _contar(QStringLiteral("SELECT COUNT(*) FROM account_move"));
        const int rechazadasAntes = _rechazadas;
        const QString mal = _operar();
        QVERIFY2(mal.isEmpty(), qPrintable(QStringLiteral("%1, paso %2: %3").arg(semilla).arg(i).arg(mal)));
        // Una operación rechazada no deja asiento.
        if (_rechazadas != rechazadasAntes)
            QVERIFY2(_contar(QStringLiteral("SELECT COUNT(*) FROM account_move")) == asientos,
                     qPrintable(QStringLiteral("%1, paso %2: un rechazo dejó asiento").arg(semilla).arg(i)));
        const QString falla = _revisar();
        QVERIFY2(falla.isEmpty(), qPrintable(QStringLiteral("%1, paso %2: %3").arg(semilla).arg(i).arg(falla)));
    }
    // Que la secuencia de verdad pasó por rechazos, cajas cerradas con arqueo y las cuentas que importan.
    QVERIFY2(_rechazadas > 0, qPrintable(semilla));
    const QMap<QString, qint64> antes = _saldos();
    for (const char* codigo :
         {"1101", "1103", "1201", "1301", "2102", "3101", "4101", "4102", "4103", "4201", "5101", "6103"})
        QVERIFY2(antes.contains(QString::fromLatin1(codigo)),
                 qPrintable(QStringLiteral("%1: la cuenta %2 quedó sin movimiento").arg(semilla, codigo)));

    // La misma tienda como si llegara al libro hoy: sin sus tablas, al abrirla se migra todo lo que había.
    _s.detener();
    {
        QSqlQuery q(QSqlDatabase::database(_db));
        for (const QString& sql :
             {QStringLiteral("DROP TABLE account_move_line"), QStringLiteral("DROP TABLE account_move"),
              QStringLiteral("DROP TABLE account_account"),
              QStringLiteral("DELETE FROM tarin_migracion WHERE paso LIKE '%account_move%' OR paso LIKE "
                             "'%account_account%' OR paso IN ('datos plan de cuentas', "
                             "'datos libro diario de lo existente')")})
            QVERIFY2(q.exec(sql), qPrintable(sql));
    }
    QVERIFY(_s.reiniciar());
    _c = std::make_unique<Conexion>(&_red, _s.base());
    QVERIFY(_c->entrar(QStringLiteral("tienda_") + slug, clave));
    QCOMPARE(_saldos(), antes);
    QCOMPARE(_revisar(), QString());
}

// Un mes pequeño hecho a mano en otra tienda: apertura con fondo, venta en efectivo gravada, venta con
// tarjeta exenta, devolución de una unidad y cierre con RD$50 de más. Los tres estados, cifra por cifra.
void PruebaLibroDiario::estadosDelMes()
{
    const QDate dia = hoyEnTienda();
    const QString otra = QStringLiteral("estados");
    QVERIFY2(_s.crearTienda(otra, QStringLiteral("admin"), clave), qPrintable(_s.ultimoError()));
    Conexion c(&_red, _s.base());
    QVERIFY(c.entrar(QStringLiteral("tienda_") + otra, clave));
    const qint64 arroz = crearProducto(c, QStringLiteral("Arroz 5 lb"), 185.0);
    const qint64 leche = crearProducto(c, QStringLiteral("Leche entera"), 65.25, true);
    for (const auto& [variante, costo] : {qMakePair(arroz, 142.5), qMakePair(leche, 51.1)})
        QCOMPARE(c.llamar(QStringLiteral("product.product"), QStringLiteral("write"),
                          lista(lista(variante), QJsonObject{{QStringLiteral("standard_price"), costo}})),
                 QJsonValue(true));
    auto pieza = [](qint64 producto, double qty) {
        return QJsonObject{{QStringLiteral("product_id"), producto}, {QStringLiteral("qty"), qty}};
    };
    QVERIFY(c.llamar(venta, QStringLiteral("abrir_caja_app"), lista(1000, QJsonValue())).toObject().contains(QStringLiteral("ok")));
    const QString enEfectivo = c.llamar(venta, QStringLiteral("crear_venta_app"), lista(lista(pieza(arroz, 2)), QStringLiteral("efectivo")))
                                   .toObject()
                                   .value(QStringLiteral("name"))
                                   .toString();
    QCOMPARE(c.llamar(venta, QStringLiteral("crear_venta_app"), lista(lista(pieza(leche, 1)), QStringLiteral("tarjeta")))
                 .toObject()
                 .value(QStringLiteral("total")),
             QJsonValue(65.25));
    QCOMPARE(c.llamar(venta, QStringLiteral("crear_devolucion_app"), lista(enEfectivo, lista(pieza(arroz, 1)), QStringLiteral("efectivo")))
                 .toObject()
                 .value(QStringLiteral("efectivo")),
             QJsonValue(185.0));
    QCOMPARE(c.llamar(venta, QStringLiteral("cerrar_caja_app"), lista(1235, QJsonValue()))
                 .toObject()
                 .value(QStringLiteral("diferencia")),
             QJsonValue(50.0));

    // A medianoche del último día del mes el cierre caería en el mes siguiente: no hay mes que comparar.
    if (hoyEnTienda().month() != dia.month()) QSKIP("el mes de la tienda cambió durante la prueba");
    const QJsonObject r = c.llamar(venta, QStringLiteral("contab_estados_financieros_app"),
                                   lista(dia.toString(QStringLiteral("yyyy-MM"))))
                              .toObject();
    // Ventas 370 + 65.25 sin su ITBIS (56.44); la devolución, 185 sin su ITBIS (28.22). Costo 285 + 51.10
    // menos 142.50 devuelto.
    QCOMPARE(r.value(QStringLiteral("resultados")), json(R"j({
        "ingresos": [{"cuenta": "Ventas", "monto": 378.81}, {"cuenta": "Devoluciones en ventas", "monto": -156.78},
                     {"cuenta": "Sobrantes de caja", "monto": 50}],
        "costo_ventas": [{"cuenta": "Costo de ventas", "monto": 193.6}], "gastos": [],
        "total_ingresos": 272.03, "total_costo": 193.6, "utilidad_bruta": 78.43, "total_gastos": 0,
        "utilidad_neta": 78.43})j"));
    // Caja: 370 − 185 + 50; el fondo volvió al dueño. Sin compras, el inventario queda en negativo.
    QCOMPARE(r.value(QStringLiteral("balance")), json(R"j({
        "activos_corrientes": [{"cuenta": "Caja", "monto": 235},
                               {"cuenta": "Cobros por conciliar (tarjeta y transferencia)", "monto": 65.25},
                               {"cuenta": "Inventario de mercancía", "monto": -193.6}],
        "activos_no_corrientes": [], "pasivos_corrientes": [{"cuenta": "ITBIS cobrado por pagar", "monto": 28.22}],
        "pasivos_no_corrientes": [], "patrimonio": [{"cuenta": "Resultado del mes", "monto": 78.43}],
        "total_activo": 106.65, "total_pasivo": 28.22, "total_patrimonio": 78.43, "total_pas_patr": 106.65,
        "cuadra": true, "descuadre": 0})j"));
    // Entra el fondo y, al cerrar, lo vendido y el sobrante; sale el reembolso y el fondo que vuelve.
    QCOMPARE(r.value(QStringLiteral("flujo")), json(R"j({"saldo_inicial": 0, "entradas": 1485.25, "salidas": 1185,
        "neto": 300.25, "saldo_final": 300.25})j"));
    QCOMPARE(r.value(QStringLiteral("cajas_abiertas")), QJsonValue(0));
}

QTEST_GUILESS_MAIN(PruebaLibroDiario)
#include "prueba_libro_diario.moc"
