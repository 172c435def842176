// El libro diario de tarin-tienda, por HTTP real en 127.0.0.1: una secuencia al azar (con semilla) de
// aperturas y cierres de caja, ventas por cada método, devoluciones, abonos y fiados a mano, gastos y
// cuentas por pagar con sus abonos y conciliaciones, con sus rechazos. Tras cada operación el diario se
// suma directo del archivo de la tienda: cuadra, el balance cuadra, la caja es el efectivo que entró menos
// el que salió por lo ya asentado, el banco lo pagado y conciliado, cuentas por cobrar es lo que se debe
// menos lo fiado en cajas aún abiertas y cuentas por pagar lo que queda por pagar. Al final, la misma
// tienda migrada al libro desde cero da los mismos saldos.
//
// Otra semilla: TARIN_SEMILLA=123 ctest -R prueba_libro_diario

#include "tests/support/rpc_tienda.h"
#include "tests/support/servidor_tienda.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <cmath>
#include <functional>

using namespace RpcTienda;

namespace {

// Model name that receives the point-of-sale calls (open and close register, sales, refunds,
// expenses, payables, reconciliation, statements) made through Conexion::llamar in every test
// below.
const QString venta = QStringLiteral("pos.order");
// Store identifier for the main store; it builds the login database name "tienda_" + slug and the
// SQLite file path read directly in initTestCase.
const QString slug = QStringLiteral("libro");
// Admin password shared by every store this test creates, including the ones from _tiendaNueva.
const QString clave = QStringLiteral("clave-libro");
// Number of random steps in secuenciaAlAzar; each step is followed by a full _revisar, so raising
// it makes the test slower in direct proportion.
constexpr int operaciones = 1800;

// Converts a money amount to whole cents with llround, so binary noise is absorbed: 65.25 becomes
// 6525 and 0.1 + 0.2 becomes 30. Every expected balance in this test is kept in cents to avoid
// float drift over many additions.
qint64 cts(double v)
{
    return std::llround(v * 100.0);
}

// Formats cents back as a two-decimal string for failure messages, for example 6525 becomes
// "65.25" and -375 becomes "-3.75".
QString rd(qint64 c)
{
    return QString::number(double(c) / 100.0, 'f', 2);
}

// A sale the server accepted, kept so _devolver can refund part of it later by its name.
struct Vendida
{
    // The sale name returned by crear_venta_app, used as the key for crear_devolucion_app.
    QString nombre;
    // One pair per line sent; the same variant can appear in several lines, which _devolver sums
    // before building an over-refund.
    QList<QPair<qint64, double>> lineas; // variante, cantidad
};

// Lo que la prueba sabe de cada caja: abierta o no, su fondo y lo vendido en ella que aún no se asienta.
struct Caja
{
    // Whether the test believes this register is open; _abrir and _cerrar compare it with the
    // server's answer to decide whether a rejection was expected.
    bool abierta = false;
    // Opening float in cents; it is added to _caja on open and removed again on close, because it
    // returns to the owner.
    qint64 fondo = 0;
    // Cash sales made while the register is open; they reach the Caja account only when the
    // register closes.
    qint64 efectivoPorAsentar = 0;
    // Credit sales made while the register is open; _revisar subtracts these from the open credit
    // balances because receivables are posted at close.
    qint64 fiadoPorAsentar = 0;
};

} // namespace

// Qt Test class that drives one running server over HTTP and checks its journal by reading the
// store's SQLite file directly; the private slots run in declaration order, so secuenciaAlAzar
// uses the store built in initTestCase.
class PruebaLibroDiario : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void secuenciaAlAzar();
    void estadosDelMes();
    void gastosCuentasYConciliacion();
    void rechazos_data();
    void rechazos();

private:
    // Una operación al azar; da su descripción para el mensaje de una falla.
    QString _operar();
    // Each operation returns an empty string when the server behaved as expected (accepted a good
    // request or rejected a bad one) and a description otherwise; expected rejections increment
    // _rechazadas.
    QString _abrir(qint64 cajero);
    QString _cerrar(qint64 cajero);
    QString _vender();
    QString _devolver();
    QString _abonar();
    QString _fiarAMano();
    QString _registrarMovimiento();
    // Otra tienda recién creada con la sesión de su administrador; nula si no se pudo.
    std::unique_ptr<Conexion> _tiendaNueva(const QString& slug);
    // Pays part or all of a pending payable, or makes a payment that must be refused.
    QString _abonarCuenta();
    // Confirms a random subset of pending card and transfer receipts into the cash or bank
    // destination.
    QString _conciliar();

    // Un monto en centavos, o una cuenta de filas, de una consulta al archivo de la tienda.
    qint64 _sumaSql(const QString& sql);
    // Returns -1 if the query fails or yields no row, so a count comparison against 0 or a
    // previous count fails instead of passing silently.
    qint64 _contar(const QString& sql);
    // Debit minus credit of every journal line on the account with this code, in cents; 0 when the
    // account has no lines.
    qint64 _saldoCuenta(const QString& codigo);
    // Vacío si el diario está bien; si no, qué no cuadra.
    QString _revisar();
    // Saldo de cada cuenta con alguna línea.
    QMap<QString, qint64> _saldos();

    // Shared network manager; every Conexion created here, including ones from _tiendaNueva and
    // the reconnection after the restart, borrows it.
    QNetworkAccessManager _red;
    // The server process under test; it also creates the extra stores used by estadosDelMes,
    // gastosCuentasYConciliacion and rechazos.
    ServidorTienda _s;
    // Admin session on the main store; replaced after the server restarts at the end of
    // secuenciaAlAzar.
    std::unique_ptr<Conexion> _c;
    // Name of the QSqlDatabase connection opened on the main store's file; made unique from the
    // object address so it cannot collide with another connection in the process.
    QString _db;
    // Variant ids in catalogue order; index 2 is the by-weight item, which _vender gives
    // fractional quantities.
    QList<qint64> _productos;
    // Register owners: 0 stands for the store's own register and is sent to the server as null,
    // the other entries are cashier ids created in initTestCase.
    QList<qint64> _cajeros{0}; // 0: la caja de la tienda
    // Test-side state of each register, keyed like _cajeros; operator[] creates a closed entry the
    // first time a cashier is used.
    QMap<qint64, Caja> _cajas;
    // Every accepted sale, the pool from which _devolver picks.
    QList<Vendida> _vendidas;
    // Default seed; TARIN_SEMILLA overrides it, and it is printed and added to every failure
    // message so a failing run can be replayed.
    quint32 _semilla = 20261216;
    // Single generator for every random choice; because the choices are drawn in a fixed order,
    // the same seed yields the same sequence of requests.
    QRandomGenerator _azar;
    // Updated by open, close, cash sales with no open register, refunds, credit payments, cash
    // expenses, cash payments on payables and reconciliations into Caja.
    qint64 _caja = 0; // efectivo asentado que la prueba espera en la cuenta Caja
    // Decreases with expenses and payable payments not made in cash, and increases with
    // reconciliations into any destination other than Caja.
    qint64 _banco = 0;    // lo pagado por banco y lo conciliado en él
    // Increases when a payable is registered and decreases with each accepted payment; _revisar
    // compares it with both account 2101 and the pending rows of tarin_movimiento.
    qint64 _porPagar = 0; // lo que queda por pagar a suplidores
    // Category names offered by the server plus one empty entry, which _registrarMovimiento sends
    // as null to exercise the uncategorised path.
    QStringList _categorias;
    // Una tienda pequeña con un gasto pagado, una cuenta por pagar y un cobro ya conciliado, para los rechazos.
    std::unique_ptr<Conexion> _r;
    // Maps each "$name" placeholder used in rechazos_data to a real id in the rejections store.
    QHash<QString, QJsonValue> _idsRechazos;
    // Count of requests the server refused as the test expected; secuenciaAlAzar uses changes in
    // it to check that a rejection left no journal entry.
    int _rechazadas = 0;
};

// Sets up the main store: seeds the generator, starts the server, logs in, creates the catalogue
// and two cashiers, reads the expense categories and opens a direct SQLite connection on the
// store's file for the checks.
void PruebaLibroDiario::initTestCase()
{
    // qEnvironmentVariableIntValue returns 0 both when the variable is missing and when it does
    // not parse, so the flag, not the value, decides whether the seed is replaced.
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
    // Each product is created through the helper, then its cost is written separately as
    // standard_price, which is what gives the journal a cost-of-sales figure.
    for (const auto& p : catalogo) {
        const qint64 variante = crearProducto(*_c, QString::fromUtf8(p.nombre), p.precio, p.exento,
                                              QString::fromLatin1(p.tipo));
        QVERIFY(variante > 0);
        QCOMPARE(_c->llamar(QStringLiteral("product.product"), QStringLiteral("write"),
                            lista(lista(variante), QJsonObject{{QStringLiteral("standard_price"), p.costo}})),
                 QJsonValue(true));
        _productos << variante;
    }
    // Two named cashiers, so sales and register operations are spread over three registers
    // including the store's own.
    for (const char* nombre : {"Ana Peña", "Luis Mota"}) {
        const QJsonValue id =
            _c->llamar(venta, QStringLiteral("crear_cajero_app"), lista(QString::fromUtf8(nombre), QString()));
        QVERIFY(id.isDouble());
        _cajeros << id.toInteger();
    }

    // The category list comes from the server, so the test depends on it containing the
    // purchase-of-goods category used by the fixed scenarios.
    for (const QJsonValue& c : _c->llamar(venta, QStringLiteral("contab_catalogos_app"))
                                   .toObject()
                                   .value(QStringLiteral("categorias"))
                                   .toArray())
        _categorias << c.toString();
    QVERIFY(_categorias.contains(QStringLiteral("Compra de mercancía")));
    _categorias << QString(); // sin categoría: otros gastos

    // The server and this connection write and read the same file, so the busy timeout of 5000 ms
    // lets a test query wait for a server write instead of failing immediately.
    _db = QStringLiteral("libro-%1").arg(quintptr(this));
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _db);
    d.setDatabaseName(_s.carpetaDatos() + QStringLiteral("/tiendas/tienda_") + slug + QStringLiteral(".sqlite"));
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    QVERIFY(d.open());
}

// Closes the connection before removing it; database(_db, false) fetches it without reopening it.
void PruebaLibroDiario::cleanupTestCase()
{
    QSqlDatabase::database(_db, false).close();
    QSqlDatabase::removeDatabase(_db);
}

// Runs a query returning one money value and converts it to cents; on failure it returns the
// minimum qint64, which cannot equal any real balance, so the comparison in _revisar reports it.
qint64 PruebaLibroDiario::_sumaSql(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(_db));
    if (!q.exec(sql) || !q.next()) return std::numeric_limits<qint64>::min();
    return cts(q.value(0).toDouble());
}

qint64 PruebaLibroDiario::_contar(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(_db));
    // A failed query gives -1 rather than 0, so "no rows" and "query broke" are not confused.
    if (!q.exec(sql) || !q.next()) return -1;
    return q.value(0).toLongLong();
}

qint64 PruebaLibroDiario::_saldoCuenta(const QString& codigo)
{
    return _sumaSql(QStringLiteral("SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM account_move_line l "
                                   "JOIN account_account a ON a.id = l.account_id WHERE a.code = '%1'")
                        .arg(codigo));
}

// Groups every journal line by account code; accounts without lines are absent, so comparing two
// of these maps also compares which accounts were used.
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

// Recomputes the ledger from the SQLite file and compares it with the test's own running totals;
// returns every mismatch joined with "; ", or an empty string when all checks pass.
QString PruebaLibroDiario::_revisar()
{
    QStringList fallas;
    const qint64 debe = _sumaSql(QStringLiteral("SELECT COALESCE(SUM(debit), 0) FROM account_move_line"));
    const qint64 haber = _sumaSql(QStringLiteral("SELECT COALESCE(SUM(credit), 0) FROM account_move_line"));
    if (debe != haber) fallas << QStringLiteral("el diario no cuadra: debe %1, haber %2").arg(rd(debe), rd(haber));
    // A per-entry check: a journal can balance in total while two entries are off by opposite
    // amounts, so each move_id is checked on its own with half a cent of tolerance.
    const qint64 descuadrados = _contar(QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT move_id FROM account_move_line GROUP BY move_id "
        "HAVING ABS(SUM(debit) - SUM(credit)) > 0.005)"));
    if (descuadrados != 0) fallas << QStringLiteral("%1 asientos no cuadran").arg(descuadrados);
    // A well-formed line has exactly one positive side: negative amounts, both sides filled, or an
    // all-zero line are all counted as faults.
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
    // Debit minus credit of all lines is zero when the journal balances, so assets plus the signed
    // sums of liabilities, equity and result accounts add to zero; negating the latter two gives
    // the usual equation.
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
    // The open-register credit total is taken from the test's own model, since the server has not
    // posted it yet.
    for (const Caja& c : std::as_const(_cajas))
        if (c.abierta) fiadoAbierto += c.fiadoPorAsentar;
    // Example: open credit balances of 500.00, of which 120.00 were sold in a register still open,
    // give an expected receivables balance of 380.00.
    const qint64 saldos =
        _sumaSql(QStringLiteral("SELECT COALESCE(SUM(saldo), 0) FROM tarin_credito WHERE state = 'abierto'"));
    const qint64 porCobrar = _saldoCuenta(QStringLiteral("1201"));
    if (porCobrar != saldos - fiadoAbierto)
        fallas << QStringLiteral("cuentas por cobrar %1; saldos abiertos %2 menos fiado en cajas abiertas %3")
                      .arg(rd(porCobrar), rd(saldos), rd(fiadoAbierto));

    const qint64 banco = _saldoCuenta(QStringLiteral("1102"));
    if (banco != _banco) fallas << QStringLiteral("banco %1, se esperaba %2").arg(rd(banco), rd(_banco));
    // Payables carry a credit balance, so the sign is flipped to compare it with the positive
    // amount still owed.
    const qint64 porPagar = -_saldoCuenta(QStringLiteral("2101"));
    const qint64 abiertas = _sumaSql(QStringLiteral(
        "SELECT COALESCE(SUM(saldo), 0) FROM tarin_movimiento WHERE tipo = 'cuenta_por_pagar' AND state = 'pendiente'"));
    // Both the ledger account and the pending rows must match the running total, so a payment
    // posted without updating the row (or the reverse) is caught.
    if (porPagar != _porPagar || abiertas != _porPagar)
        fallas << QStringLiteral("cuentas por pagar %1, saldos abiertos %2; se esperaba %3")
                      .arg(rd(porPagar), rd(abiertas), rd(_porPagar));
    // Lo cobrado que espera conciliación es exactamente lo que la conciliación ofrece.
    const qint64 puente = _saldoCuenta(QStringLiteral("1103"));
    // The bridge account 1103 holds card and transfer receipts; its whole balance must equal the
    // lines not yet marked reconciled, which means reconciled lines are fully offset.
    const qint64 pendientes = _sumaSql(QStringLiteral(
        "SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM account_move_line l JOIN account_account a ON "
        "a.id = l.account_id WHERE a.code = '1103' AND NOT COALESCE(l.tarin_conciliado, 0)"));
    if (puente != pendientes)
        fallas << QStringLiteral("cobros por conciliar %1, pendientes %2").arg(rd(puente), rd(pendientes));
    return fallas.join(QStringLiteral("; "));
}

// Opens a register with a float of zero one time in three, otherwise between 0.01 and 2999.99; a
// rejection is expected only when the test believes it is already open.
QString PruebaLibroDiario::_abrir(qint64 cajero)
{
    // Taken by reference and created closed on first use; the state is replaced only if the server
    // accepts the opening.
    Caja& c = _cajas[cajero];
    const qint64 fondo = _azar.bounded(3) == 0 ? 0 : qint64(_azar.bounded(1, 300000));
    // The float is sent in currency units, e.g. 150000 cents becomes 1500.0; the store's own
    // register is identified by a null cashier.
    const QJsonObject r = _c->llamar(venta, QStringLiteral("abrir_caja_app"),
                                     lista(double(fondo) / 100.0, cajero ? QJsonValue(cajero) : QJsonValue()))
                              .toObject();
    const QString que = QStringLiteral("abrir caja %1 con %2").arg(cajero).arg(rd(fondo));
    if (r.contains(QStringLiteral("error"))) {
        // The server refused to open a register the test considers closed, which is a failure.
        if (!c.abierta) return que + QStringLiteral(": rechazada sin estar abierta");
        ++_rechazadas;
        return {};
    }
    // The float counts as cash in the Caja account from the moment the register opens.
    c = Caja{true, fondo, 0, 0};
    _caja += fondo;
    return {};
}

// Closes a register; when it is open, three times in four it sends a counted amount, otherwise
// null, and a close is expected to fail exactly when the register is not open.
QString PruebaLibroDiario::_cerrar(qint64 cajero)
{
    Caja& c = _cajas[cajero];
    const QJsonValue quien = cajero ? QJsonValue(cajero) : QJsonValue();
    QJsonValue contado;
    // The expected cash is asked from the server just before closing, so the count is relative to
    // whatever the server holds.
    if (c.abierta && _azar.bounded(4) != 0) {
        // Contado igual, de más o de menos que lo esperado: el arqueo también se asienta.
        const double esperado = _c->llamar(venta, QStringLiteral("estado_caja_app"), lista(quien))
                                    .toObject()
                                    .value(QStringLiteral("efectivo_esperado"))
                                    .toDouble();
        // Two of five choices count exactly; the others count 50.00 more, 37.50 less, or one cent
        // more. Example: expected 120.00 with -3750 gives 82.50; expected 20.00 with -3750 would
        // go negative and is clamped to 0.
        const qint64 ajuste = QList<qint64>{0, 0, 5000, -3750, 1}.at(_azar.bounded(5));
        contado = std::max(0.0, double(cts(esperado) + ajuste) / 100.0);
    }
    const QJsonObject r = _c->llamar(venta, QStringLiteral("cerrar_caja_app"), lista(contado, quien)).toObject();
    const QString que = QStringLiteral("cerrar caja %1").arg(cajero);
    if (r.contains(QStringLiteral("error"))) {
        // A refusal while the register is open is a failure; while closed it is the expected
        // outcome.
        if (c.abierta) return que + QStringLiteral(": rechazada estando abierta");
        ++_rechazadas;
        return {};
    }
    if (!c.abierta) return que + QStringLiteral(": aceptada sin estar abierta");
    // Entran las ventas en efectivo, el fondo vuelve al dueño y la diferencia del arqueo queda en caja.
    _caja += c.efectivoPorAsentar - c.fondo + cts(r.value(QStringLiteral("diferencia")).toDouble());
    // Resets the register, including its pending credit, which stops being subtracted in _revisar.
    c = Caja{};
    return {};
}

// Sends a sale with one to three lines, a random payment method and a random register; one in ten
// sends a zero quantity on the first line, which must be refused.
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
        // Product index 2 is sold by weight with quantities from 0.100 to 2.999; the rest get 1 to
        // 3 units.
        const int p = _azar.bounded(_productos.size());
        const double qty = mala && i == 0 ? 0.0 : p == 2 ? double(_azar.bounded(100, 3000)) / 1000.0
                                                         : double(_azar.bounded(1, 4));
        QJsonObject linea{{QStringLiteral("product_id"), _productos.at(p)}, {QStringLiteral("qty"), qty}};
        // One line in five carries a 10% discount, so totals include non-round amounts.
        if (_azar.bounded(5) == 0) linea.insert(QStringLiteral("discount"), 10.0);
        lineas.append(linea);
        v.lineas << qMakePair(_productos.at(p), qty);
    }
    QJsonObject kwargs;
    if (cajero) kwargs.insert(QStringLiteral("cajero_id"), cajero);
    // A credit sale must name a customer; the running count of accepted sales keeps names
    // distinct.
    if (metodo == QLatin1String("credito"))
        kwargs.insert(QStringLiteral("credito"),
                      QJsonObject{{QStringLiteral("cliente"), QStringLiteral("Cliente %1").arg(_vendidas.size())}});
    const QJsonObject r =
        _c->llamar(venta, QStringLiteral("crear_venta_app"), lista(lineas, metodo), kwargs).toObject();
    const QString que = QStringLiteral("venta %1 en la caja %2").arg(metodo).arg(cajero);
    // A response without a total counts as a refusal even if it has no error key.
    if (r.contains(QStringLiteral("error")) || !r.contains(QStringLiteral("total"))) {
        if (!mala) return que + QStringLiteral(": rechazada");
        ++_rechazadas;
        return {};
    }
    if (mala) return que + QStringLiteral(": aceptada con cantidad cero");
    v.nombre = r.value(QStringLiteral("name")).toString();
    _vendidas << v;
    // The total is read from the server, so discounts and tax rounding need not be reproduced
    // here.
    const qint64 total = cts(r.value(QStringLiteral("total")).toDouble());
    Caja& c = _cajas[cajero];
    // With an open register, cash and credit wait for the close; card and transfer sales are not
    // tracked here because _revisar checks the bridge account against its own unreconciled lines.
    if (c.abierta) {
        if (metodo == QLatin1String("efectivo")) c.efectivoPorAsentar += total;
        if (metodo == QLatin1String("credito")) c.fiadoPorAsentar += total;
    } else if (metodo == QLatin1String("efectivo")) {
        _caja += total; // sin caja entra al momento
    }
    return {};
}

// Refunds part of a random earlier sale, in cash; one time in six asks for one unit more than the
// total sold of that product across all lines of the sale.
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
    // Uses sobre rather than llamar, so the error key sits at the top level and the server's
    // answer is read from "result".
    const QJsonObject s = _c->sobre(venta, QStringLiteral("crear_devolucion_app"),
                                    lista(v.nombre,
                                          lista(QJsonObject{{QStringLiteral("product_id"), producto},
                                                            {QStringLiteral("qty"), qty}}),
                                          QStringLiteral("efectivo")));
    const QString que = QStringLiteral("devolver %1 de %2").arg(qty).arg(v.nombre);
    // Any refusal is counted as expected, whether or not the request was over the limit, because
    // the test does not track what was already refunded.
    if (s.contains(QStringLiteral("error"))) {
        // Lo ya devuelto antes también se rechaza: la prueba no lleva la cuenta de lo que queda.
        ++_rechazadas;
        return {};
    }
    if (mala) return que + QStringLiteral(": aceptada de más");
    // Cash paid back leaves Caja at once, in the amount the server reports.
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
    // Releases the query before the HTTP call, so the read does not hold the SQLite file while the
    // server writes to it.
    q.finish();
    if (abiertas.isEmpty()) return {};
    const auto [id, saldo] = abiertas.at(_azar.bounded(abiertas.size()));
    const int caso = _azar.bounded(5);
    // bounded(saldo) yields 0 to saldo-1 cents, so adding one gives an amount from 0.01 up to the
    // full balance.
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
    // A credit payment is received in cash and posted at once, regardless of any open register.
    _caja += monto;
    return {};
}

// Registers a credit directly with no sale; one case in five uses a zero amount, which must be
// refused. Accepted ones change no cash total in the test, only the receivables that _revisar
// reads back from the credit table.
QString PruebaLibroDiario::_fiarAMano()
{
    const bool mala = _azar.bounded(5) == 0;
    const double monto = mala ? 0.0 : double(_azar.bounded(100, 500000)) / 100.0;
    const QJsonObject r = _c->llamar(QStringLiteral("tarin.credito"), QStringLiteral("credito_registrar"),
                                     lista(QStringLiteral("Vecino %1").arg(_azar.bounded(1000)), QString(), monto,
                                           15, QString()))
                              .toObject();
    // A mismatch between "has error" and "was meant to be bad" reports which way the server went
    // wrong.
    if (r.contains(QStringLiteral("error")) != mala)
        return QStringLiteral("fiado a mano de %1: %2").arg(monto).arg(mala ? "aceptado" : "rechazado");
    if (mala) ++_rechazadas;
    return {};
}

// Creates a further store on the same server and logs in as its admin; returns null if either step
// fails, leaving the cause in ultimoError.
std::unique_ptr<Conexion> PruebaLibroDiario::_tiendaNueva(const QString& slug)
{
    if (!_s.crearTienda(slug, QStringLiteral("admin"), clave)) return {};
    auto c = std::make_unique<Conexion>(&_red, _s.base());
    if (!c->entrar(QStringLiteral("tienda_") + slug, clave)) return {};
    return c;
}

// Un PNG de 1×1: la foto del comprobante.
const QString fotoPng = QStringLiteral(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");

// Registers an expense or a payable with a random method and category; draws 0 to 3 (four in ten)
// send a request that must be refused, and accepted ones must echo amount, balance and attachment
// flag.
QString PruebaLibroDiario::_registrarMovimiento()
{
    static const QStringList metodos{QStringLiteral("Efectivo"), QStringLiteral("Transferencia"),
                                     QStringLiteral("Tarjeta"), QStringLiteral("Cheque")};
    const bool gasto = _azar.bounded(2) == 0;
    const QString metodo = metodos.at(_azar.bounded(metodos.size()));
    const QString categoria = _categorias.at(_azar.bounded(_categorias.size()));
    // 0: monto cero, 1: monto que no es número, 2: tipo desconocido, 3: vencimiento que no se lee.
    const int caso = _azar.bounded(10);
    // Amount in cents, from 0.01 up to 19999.99; it also builds the description and document
    // number so each registration differs.
    const qint64 monto = _azar.bounded(1, 2000000);
    const bool foto = _azar.bounded(4) == 0;
    QJsonValue vence;
    // A day-first date is the unparseable due date; otherwise half of the payables get a due date
    // from 20 days past to 39 days ahead of the store's current day.
    if (caso == 3)
        vence = QStringLiteral("31/12/2026");
    else if (!gasto && _azar.bounded(2) == 0)
        vence = hoyEnTienda().addDays(_azar.bounded(-20, 40)).toString(Qt::ISODate);
    const QJsonObject r =
        _c->llamar(venta, QStringLiteral("contab_registrar_app"),
                   lista(caso == 2 ? QStringLiteral("prestamo") : gasto ? QStringLiteral("gasto") : QStringLiteral("cuenta_por_pagar"),
                         caso == 0 ? QJsonValue(0.0) : caso == 1 ? QJsonValue(QStringLiteral("mil")) : QJsonValue(double(monto) / 100.0),
                         categoria.isEmpty() ? QJsonValue() : QJsonValue(categoria), QStringLiteral("Pago %1").arg(monto),
                         QStringLiteral("Suplidor %1").arg(_azar.bounded(5)), QJsonValue(), metodo, vence,
                         QStringLiteral("B01%1").arg(monto), foto ? QJsonValue(fotoPng) : QJsonValue(),
                         foto ? QJsonValue(QStringLiteral("recibo.png")) : QJsonValue()))
            .toObject();
    const QString que = QStringLiteral("%1 de %2 en %3 (caso %4)").arg(gasto ? "gasto" : "cuenta por pagar", rd(monto), metodo).arg(caso);
    // For cases 0 to 3 an error is required; for 4 to 9 an error is a failure.
    if (r.contains(QStringLiteral("error")) != (caso < 4))
        return que + (caso < 4 ? QStringLiteral(": aceptado") : QStringLiteral(": rechazado"));
    if (caso < 4) {
        ++_rechazadas;
        return {};
    }
    // An expense is paid on registration so its balance is 0; a payable starts owing its full
    // amount.
    if (cts(r.value(QStringLiteral("monto")).toDouble()) != monto ||
        cts(r.value(QStringLiteral("saldo")).toDouble()) != (gasto ? 0 : monto) ||
        r.value(QStringLiteral("soporte")).toBool() != foto)
        return que + QStringLiteral(": devolvió %1").arg(QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact)));
    // Payables only add to what is owed; expenses leave Caja when paid in cash and the bank for
    // any other method.
    if (!gasto)
        _porPagar += monto;
    else if (metodo == QLatin1String("Efectivo"))
        _caja -= monto;
    else
        _banco -= monto;
    return {};
}

// Pays a pending record in tarin_movimiento: case 0 pays one cent more than owed, case 1 targets a
// paid record, case 2 pays the whole balance and cases 3 and 4 pay part.
QString PruebaLibroDiario::_abonarCuenta()
{
    static const QStringList metodos{QStringLiteral("Efectivo"), QStringLiteral("Transferencia"), QStringLiteral("Cheque")};
    QSqlQuery q(QSqlDatabase::database(_db));
    q.exec(QStringLiteral("SELECT id, saldo FROM tarin_movimiento WHERE state = 'pendiente' ORDER BY id"));
    QList<QPair<qint64, qint64>> abiertas;
    while (q.next())
        abiertas << qMakePair(q.value(0).toLongLong(), cts(q.value(1).toDouble()));
    // A paid record is looked up for case 1; 0 when there is none yet.
    q.exec(QStringLiteral("SELECT id FROM tarin_movimiento WHERE state = 'pagado' ORDER BY id LIMIT 1"));
    const qint64 pagada = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    if (abiertas.isEmpty()) return {};
    auto [id, saldo] = abiertas.at(_azar.bounded(abiertas.size()));
    // 0: más de lo que se debe, 1: a una cuenta ya pagada (o a un gasto), 2: todo el saldo, si no una parte.
    const int caso = pagada == 0 && _azar.bounded(5) == 1 ? 2 : _azar.bounded(5);
    if (caso == 1) id = pagada;
    const qint64 monto = caso == 0 ? saldo + 1 : caso == 2 ? saldo : 1 + _azar.bounded(saldo);
    const QString metodo = metodos.at(_azar.bounded(metodos.size()));
    const QJsonObject r = _c->llamar(venta, QStringLiteral("abonar_cuenta_app"),
                                     lista(id, double(monto) / 100.0, metodo, QJsonValue(), QJsonValue(), QJsonValue()))
                              .toObject();
    const QString que = QStringLiteral("abonar %1 en %2 a %3 (caso %4)").arg(rd(monto), metodo).arg(id).arg(caso);
    // Cases 0 and 1 must be refused; cases 2 to 4 must be accepted.
    if (r.contains(QStringLiteral("error")) != (caso < 2))
        return que + (caso < 2 ? QStringLiteral(": aceptado") : QStringLiteral(": rechazado"));
    if (caso < 2) {
        ++_rechazadas;
        return {};
    }
    // Example: balance 5000.00 paid 2000.00 leaves 3000.00 and the record stays pending; paying
    // the full balance leaves 0 and the server must report it paid.
    const qint64 queda = saldo - monto;
    if (cts(r.value(QStringLiteral("saldo")).toDouble()) != queda ||
        (r.value(QStringLiteral("estado")).toString() == QLatin1String("pagado")) != (queda == 0))
        return que + QStringLiteral(": devolvió %1").arg(QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact)));
    _porPagar -= monto;
    (metodo == QLatin1String("Efectivo") ? _caja : _banco) -= monto;
    return {};
}

// Reconciles a random subset of this month's pending card and transfer receipts into one of two
// destinations; one time in five, if an already reconciled debit exists, it is slipped into the
// list and the whole request must be refused.
QString PruebaLibroDiario::_conciliar()
{
    const QJsonObject resumen = _c->llamar(venta, QStringLiteral("conciliacion_resumen_app"),
                                           lista(hoyEnTienda().toString(QStringLiteral("yyyy-MM"))))
                                    .toObject();
    const QJsonArray pendientes = resumen.value(QStringLiteral("pendientes")).toArray();
    const QJsonArray destinos = resumen.value(QStringLiteral("destinos")).toArray();
    // The step is skipped when nothing is pending or the server does not offer exactly two
    // destinations.
    if (pendientes.isEmpty() || destinos.size() != 2) return {};
    QSqlQuery q(QSqlDatabase::database(_db));
    q.exec(QStringLiteral("SELECT l.id FROM account_move_line l JOIN account_account a ON a.id = l.account_id "
                          "WHERE a.code = '1103' AND l.tarin_conciliado AND l.debit > 0 ORDER BY l.id LIMIT 1"));
    const qint64 conciliada = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    // Una parte de los pendientes; a veces con uno ya conciliado, que rechaza la confirmación entera.
    const bool mala = conciliada != 0 && _azar.bounded(5) == 0;
    QJsonArray ids;
    qint64 suma = 0;
    // Each pending receipt is included with a probability of two in three; the sum in cents is
    // what the server must report back.
    for (const QJsonValue& p : pendientes)
        if (_azar.bounded(3) != 0) {
            ids.append(p[QStringLiteral("id")]);
            suma += cts(p[QStringLiteral("monto")].toDouble());
        }
    if (ids.isEmpty()) return {};
    // Inserted at any position from the front to after the last entry, so the server cannot rely
    // on the bad id being in one place.
    if (mala) ids.insert(_azar.bounded(ids.size() + 1), conciliada);
    const QJsonObject destino = destinos.at(_azar.bounded(2)).toObject();
    const QJsonObject r = _c->llamar(venta, QStringLiteral("conciliar_lineas_app"),
                                     lista(ids, destino.value(QStringLiteral("id")), QJsonValue()))
                              .toObject();
    const QString que = QStringLiteral("conciliar %1 cobros por %2 en %3").arg(ids.size()).arg(rd(suma), destino.value(QStringLiteral("nombre")).toString());
    if (r.contains(QStringLiteral("error")) != mala)
        return que + (mala ? QStringLiteral(": aceptado con uno ya conciliado") : QStringLiteral(": rechazado"));
    if (mala) {
        ++_rechazadas;
        return {};
    }
    if (cts(r.value(QStringLiteral("monto")).toDouble()) != suma) return que + QStringLiteral(": otro monto");
    (destino.value(QStringLiteral("nombre")).toString() == QLatin1String("Caja") ? _caja : _banco) += suma;
    return {};
}

// Picks one operation with weights out of 15: opening, closing, paying a payable and reconciling
// one each; refunds, credit payments, registrations and manual credit two each; sales three.
QString PruebaLibroDiario::_operar()
{
    const qint64 cajero = _cajeros.at(_azar.bounded(_cajeros.size()));
    switch (_azar.bounded(15)) {
    case 0: return _abrir(cajero);
    case 1: return _cerrar(cajero);
    case 2:
    case 3:
    case 4: return _vender();
    case 5:
    case 6: return _devolver();
    case 7:
    case 8: return _abonar();
    case 9:
    case 10: return _registrarMovimiento();
    case 11: return _abonarCuenta();
    case 12: return _conciliar();
    default: return _fiarAMano();
    }
}

// Runs the random sequence with a full ledger check after every step, then checks coverage and the
// month reports, and finally rebuilds the journal from scratch and requires the same balances.
void PruebaLibroDiario::secuenciaAlAzar()
{
    const QString semilla = QStringLiteral("semilla %1").arg(_semilla);
    const QString mes = hoyEnTienda().toString(QStringLiteral("yyyy-MM"));
    for (int i = 0; i < operaciones; ++i) {
        // Entry count before the step, so a refused operation can be shown to have written
        // nothing.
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
         {"1101", "1102", "1103", "1201", "1301", "2101", "2102", "3101", "4101", "4102", "4103", "4201", "5101",
          "6103", "6299"})
        QVERIFY2(antes.contains(QString::fromLatin1(codigo)),
                 qPrintable(QStringLiteral("%1: la cuenta %2 quedó sin movimiento").arg(semilla, codigo)));
    // At least one reconciliation must have been confirmed during the sequence.
    QVERIFY2(_contar(QStringLiteral("SELECT COUNT(*) FROM tarin_conciliacion")) > 0, qPrintable(semilla));

    // Lo que el servidor contesta del mes sale del mismo diario: el balance cuadra, el flujo termina en lo
    // que hay en caja, banco y por conciliar, y los movimientos de dinero suman lo mismo que el flujo.
    const QJsonObject estados = _c->llamar(venta, QStringLiteral("contab_estados_financieros_app"), lista(mes)).toObject();
    const QJsonObject dinero = _c->llamar(venta, QStringLiteral("contab_dinero_movimientos_app"), lista(mes)).toObject();
    // Si el mes cambió a mitad de la secuencia, parte del dinero es del mes siguiente: no hay un mes que mirar.
    if (hoyEnTienda().toString(QStringLiteral("yyyy-MM")) == mes) {
        const QJsonObject balance = estados.value(QStringLiteral("balance")).toObject();
        QVERIFY2(balance.value(QStringLiteral("cuadra")).toBool(), qPrintable(semilla));
        const QJsonObject flujo = estados.value(QStringLiteral("flujo")).toObject();
        // The cash flow must end in the combined balance of cash, bank and receipts awaiting
        // reconciliation.
        QCOMPARE(cts(flujo.value(QStringLiteral("saldo_final")).toDouble()), antes.value(QStringLiteral("1101")) +
                     antes.value(QStringLiteral("1102")) + antes.value(QStringLiteral("1103")));
        const QJsonObject resumen = dinero.value(QStringLiteral("resumen")).toObject();
        QCOMPARE(resumen.value(QStringLiteral("entradas")), flujo.value(QStringLiteral("entradas")));
        QCOMPARE(resumen.value(QStringLiteral("salidas")), flujo.value(QStringLiteral("salidas")));
    }

    // La misma tienda como si llegara al libro hoy: sin sus tablas, al abrirla se migra todo lo que había.
    _s.detener();
    {
        QSqlQuery q(QSqlDatabase::database(_db));
        // Dropping the journal tables and deleting their migration markers makes the restart run
        // the journal migration again over the existing sales, credits and records.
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
    // The rebuilt journal must give every account the same balance as the one built step by step,
    // and pass all checks of _revisar against the test's running totals.
    QCOMPARE(_saldos(), antes);
    QCOMPARE(_revisar(), QString());
}

// Un mes pequeño hecho a mano en otra tienda: apertura con fondo, venta en efectivo gravada, venta con
// tarjeta exenta, devolución de una unidad y cierre con RD$50 de más. Los tres estados, cifra por cifra.
void PruebaLibroDiario::estadosDelMes()
{
    const QDate dia = hoyEnTienda();
    const std::unique_ptr<Conexion> tienda = _tiendaNueva(QStringLiteral("estados"));
    QVERIFY2(tienda, qPrintable(_s.ultimoError()));
    Conexion& c = *tienda;
    const qint64 arroz = crearProducto(c, QStringLiteral("Arroz 5 lb"), 185.0);
    const qint64 leche = crearProducto(c, QStringLiteral("Leche entera"), 65.25, true);
    for (const auto& [variante, costo] : {qMakePair(arroz, 142.5), qMakePair(leche, 51.1)})
        QCOMPARE(c.llamar(QStringLiteral("product.product"), QStringLiteral("write"),
                          lista(lista(variante), QJsonObject{{QStringLiteral("standard_price"), costo}})),
                 QJsonValue(true));
    auto pieza = [](qint64 producto, double qty) {
        return QJsonObject{{QStringLiteral("product_id"), producto}, {QStringLiteral("qty"), qty}};
    };
    // The float 1000 is sent as a whole number. Cash expected at close is 1000 + 370 - 185 = 1185,
    // so counting 1235 gives the 50 surplus checked below.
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

// Un día en otra tienda: venta en efectivo y con tarjeta, un gasto en efectivo con su foto que sale de la
// gaveta, una cuenta por pagar de mercancía ya vencida saldada en dos abonos (efectivo y transferencia),
// otra sin vencimiento, el cierre, y el cobro con tarjeta confirmado en el banco. Cada lista y cifra del mes.
void PruebaLibroDiario::gastosCuentasYConciliacion()
{
    // Captured before any call, so the month can be compared at the end.
    const QDate dia = hoyEnTienda();
    const QString mes = dia.toString(QStringLiteral("yyyy-MM"));
    const std::unique_ptr<Conexion> tienda = _tiendaNueva(QStringLiteral("egresos"));
    QVERIFY2(tienda, qPrintable(_s.ultimoError()));
    Conexion& c = *tienda;
    const qint64 arroz = crearProducto(c, QStringLiteral("Arroz 5 lb"), 185.0);
    const qint64 leche = crearProducto(c, QStringLiteral("Leche entera"), 65.25, true);
    auto pieza = [](qint64 producto, double qty) {
        return lista(QJsonObject{{QStringLiteral("product_id"), producto}, {QStringLiteral("qty"), qty}});
    };
    // Returns the server's expected cash for the store's own register, used to see that expenses
    // and payments made in cash come out of the open drawer.
    auto esperado = [&] {
        return c.llamar(venta, QStringLiteral("estado_caja_app"), lista(QJsonValue()))
            .toObject()
            .value(QStringLiteral("efectivo_esperado"));
    };
    // 3000 float plus the 370 cash sale, minus the 300 electricity expense paid in cash, gives the
    // 3070 expected below.
    QVERIFY(c.llamar(venta, QStringLiteral("abrir_caja_app"), lista(3000, QJsonValue())).toObject().contains(QStringLiteral("ok")));
    QCOMPARE(c.llamar(venta, QStringLiteral("crear_venta_app"), lista(pieza(arroz, 2), QStringLiteral("efectivo")))
                 .toObject().value(QStringLiteral("total")), QJsonValue(370));
    const QString conTarjeta = c.llamar(venta, QStringLiteral("crear_venta_app"), lista(pieza(leche, 1), QStringLiteral("tarjeta")))
                                   .toObject().value(QStringLiteral("name")).toString();

    // Registers an expense or payable with no description and no document number; when a photo is
    // given it is named with a folder path, which the server must strip.
    auto registrar = [&](const QString& tipo, double monto, const QString& categoria, const QString& suplidor,
                         const QString& metodo, const QJsonValue& vence, const QJsonValue& foto) {
        return c.llamar(venta, QStringLiteral("contab_registrar_app"),
                        lista(tipo, monto, categoria, QString(), suplidor, QJsonValue(), metodo, vence, QString(), foto,
                              foto.isNull() ? QJsonValue() : QJsonValue(QStringLiteral("fotos/luz.png"))))
            .toObject();
    };
    const QString servicios = QStringLiteral("Servicios (luz, agua, teléfono, internet)");
    const QJsonObject luz = registrar(QStringLiteral("gasto"), 300, servicios, QStringLiteral("Edesur"),
                                      QStringLiteral("Efectivo"), QJsonValue(), fotoPng);
    QCOMPARE(luz.value(QStringLiteral("estado")), QJsonValue(QStringLiteral("pagado")));
    QCOMPARE(luz.value(QStringLiteral("soporte")), QJsonValue(true));
    // El gasto en efectivo sale de la gaveta abierta: el arqueo ya no lo espera.
    QCOMPARE(esperado(), QJsonValue(3070));

    const QString ayer = dia.addDays(-1).toString(Qt::ISODate);
    // Due yesterday, so the server must mark it overdue.
    const QJsonObject factura = registrar(QStringLiteral("cuenta_por_pagar"), 5000, QStringLiteral("Compra de mercancía"),
                                          QStringLiteral("Distribuidora Caribe"), QStringLiteral("Transferencia"), ayer, QJsonValue());
    // No category is sent, so the server files it under its default category.
    const QJsonObject gas = registrar(QStringLiteral("cuenta_por_pagar"), 800, QString(), QStringLiteral("Tropigas"),
                                      QStringLiteral("Efectivo"), QJsonValue(), QJsonValue());
    QCOMPARE(factura.value(QStringLiteral("vencida")), QJsonValue(true));
    QCOMPARE(gas.value(QStringLiteral("categoria")), QJsonValue(QStringLiteral("Otros gastos")));
    const qint64 idFactura = factura.value(QStringLiteral("id")).toInteger();
    const qint64 idGas = gas.value(QStringLiteral("id")).toInteger();
    // La vencida primero aunque se registró después... y antes que la que no vence.
    QJsonObject porPagar = c.llamar(venta, QStringLiteral("cuentas_por_pagar_app")).toObject();
    QCOMPARE(porPagar.value(QStringLiteral("total_pendiente")), QJsonValue(5800));
    QCOMPARE(porPagar.value(QStringLiteral("items")).toArray().at(0)[QStringLiteral("id")].toInteger(), idFactura);

    auto abonar = [&](qint64 id, double monto, const QString& metodo) {
        return c.llamar(venta, QStringLiteral("abonar_cuenta_app"),
                        lista(id, monto, metodo, QJsonValue(), QJsonValue(), QJsonValue())).toObject();
    };
    // 3000 left after 2000 in cash; the expected cash drops from 3070 to 1070 because the payment
    // came from the open drawer.
    QCOMPARE(abonar(idFactura, 2000, QStringLiteral("Efectivo")).value(QStringLiteral("saldo")), QJsonValue(3000));
    QCOMPARE(esperado(), QJsonValue(1070));
    // One cent over the remaining 3000 must be refused before the exact payment is sent.
    QVERIFY(abonar(idFactura, 3000.01, QStringLiteral("Transferencia")).contains(QStringLiteral("error")));
    const QJsonObject saldada = abonar(idFactura, 3000, QStringLiteral("Transferencia"));
    QCOMPARE(saldada.value(QStringLiteral("estado")), QJsonValue(QStringLiteral("pagado")));
    QCOMPARE(saldada.value(QStringLiteral("pagado")), QJsonValue(5000));
    // Once paid, the record is no longer overdue even though its due date has passed.
    QCOMPARE(saldada.value(QStringLiteral("vencida")), QJsonValue(false));
    const QJsonArray abonos = c.llamar(venta, QStringLiteral("abonos_de_cuenta_app"), lista(idFactura)).toArray();
    QCOMPARE(abonos.size(), 2);
    QCOMPARE(abonos.at(0)[QStringLiteral("metodo")], QJsonValue(QStringLiteral("Efectivo")));
    QCOMPARE(abonos.at(1)[QStringLiteral("monto")], QJsonValue(3000));
    porPagar = c.llamar(venta, QStringLiteral("cuentas_por_pagar_app")).toObject();
    QCOMPARE(porPagar.value(QStringLiteral("total_pendiente")), QJsonValue(800));
    QCOMPARE(porPagar.value(QStringLiteral("items")).toArray().size(), 1);

    // Contado justo lo esperado: sin diferencia, así el gasto y el abono no salen como faltante.
    QCOMPARE(c.llamar(venta, QStringLiteral("cerrar_caja_app"), lista(1070, QJsonValue())).toObject().value(QStringLiteral("diferencia")),
             QJsonValue(0));

    // Only the card sale awaits reconciliation: the cash sale and the payments do not go through
    // the bridge account.
    QJsonObject resumen = c.llamar(venta, QStringLiteral("conciliacion_resumen_app"), lista(mes)).toObject();
    const QJsonArray pendientes = resumen.value(QStringLiteral("pendientes")).toArray();
    QCOMPARE(pendientes.size(), 1);
    QVERIFY(pendientes.at(0)[QStringLiteral("descripcion")].toString().contains(conTarjeta));
    QCOMPARE(resumen.value(QStringLiteral("total_pendiente")), QJsonValue(65.25));
    QJsonValue banco;
    for (const QJsonValue& d : resumen.value(QStringLiteral("destinos")).toArray())
        if (d[QStringLiteral("nombre")] == QJsonValue(QStringLiteral("Banco"))) banco = d[QStringLiteral("id")];
    QVERIFY(banco.isDouble());
    const QJsonArray cobro = lista(pendientes.at(0)[QStringLiteral("id")]);
    QCOMPARE(c.llamar(venta, QStringLiteral("conciliar_lineas_app"), lista(cobro, banco, QJsonValue())).toObject().value(QStringLiteral("monto")),
             QJsonValue(65.25));
    // A second confirmation of the same line must be refused.
    QVERIFY(c.llamar(venta, QStringLiteral("conciliar_lineas_app"), lista(cobro, banco, QJsonValue())).toObject().contains(QStringLiteral("error")));
    resumen = c.llamar(venta, QStringLiteral("conciliacion_resumen_app"), lista(mes)).toObject();
    QCOMPARE(resumen.value(QStringLiteral("pendientes")), QJsonValue(QJsonArray{}));

    // La foto quedó como soporte del gasto, con su nombre sin carpetas.
    const QJsonArray soportes = c.llamar(QStringLiteral("ir.attachment"), QStringLiteral("search_read"),
                                         lista(dominio(QStringLiteral("res_model"), QStringLiteral("tarin.movimiento")).at(0),
                                               lista(QStringLiteral("name"), QStringLiteral("res_id"), QStringLiteral("mimetype"))))
                                    .toArray();
    QCOMPARE(soportes.size(), 1);
    QCOMPARE(soportes.at(0)[QStringLiteral("res_id")], luz.value(QStringLiteral("id")));
    QCOMPARE(soportes.at(0)[QStringLiteral("name")], QJsonValue(QStringLiteral("luz.png")));
    QCOMPARE(soportes.at(0)[QStringLiteral("mimetype")], QJsonValue(QStringLiteral("image/png")));

    if (hoyEnTienda().month() != dia.month()) QSKIP("el mes de la tienda cambió durante la prueba");
    const QJsonObject movimientos = c.llamar(venta, QStringLiteral("contab_movimientos_app"), lista(mes)).toObject();
    QCOMPARE(movimientos.value(QStringLiteral("items")).toArray().size(), 3);
    QCOMPARE(movimientos.value(QStringLiteral("items")).toArray().at(0)[QStringLiteral("id")].toInteger(), idGas);
    // Gastos del mes: la luz y el gas; la mercancía es inversión, como en el corte del mes.
    QCOMPARE(movimientos.value(QStringLiteral("resumen"))[QStringLiteral("gastos")], QJsonValue(1100));
    // 370 + 65.25 of sales gives 435.25; minus 1100 of operating expenses gives -664.75; minus the
    // 5000 purchase counted as investment gives -5664.75. The month is added afterwards since it
    // depends on the run date.
    QJsonObject corte = json(R"j({"ingresos": 435.25, "operativos": 1100, "inversion": 5000, "comprometido": 800,
        "por_categoria": [{"categoria": "Servicios (luz, agua, teléfono, internet)", "monto": 300},
                          {"categoria": "Otros gastos", "monto": 800}],
        "beneficio_operativo": -664.75, "resultado_caja": -5664.75})j").toObject();
    corte.insert(QStringLiteral("mes"), mes);
    QCOMPARE(c.llamar(venta, QStringLiteral("corte_mensual_app"), lista(mes)).toObject(), corte);

    const QJsonObject estados = c.llamar(venta, QStringLiteral("contab_estados_financieros_app"), lista(mes)).toObject();
    const QJsonObject resultados = estados.value(QStringLiteral("resultados")).toObject();
    QCOMPARE(resultados.value(QStringLiteral("gastos")), json(R"j([
        {"cuenta": "Servicios (luz, agua, teléfono, internet)", "monto": 300}, {"cuenta": "Otros gastos", "monto": 800}])j"));
    // Caja: 370 vendidos − 300 de luz − 2000 abonados (el fondo entró y volvió al dueño); Banco: 65.25
    // conciliado − 3000 transferidos; nada queda por conciliar.
    const QJsonObject balance = estados.value(QStringLiteral("balance")).toObject();
    QCOMPARE(balance.value(QStringLiteral("cuadra")), QJsonValue(true));
    QCOMPARE(balance.value(QStringLiteral("pasivos_corrientes")), json(R"j([
        {"cuenta": "Cuentas por pagar a suplidores", "monto": 800}, {"cuenta": "ITBIS cobrado por pagar", "monto": 56.44}])j"));
    QJsonObject dinero;
    // Current assets are turned into a name-to-amount object so each one can be looked up by
    // account name.
    for (const QJsonValue& a : balance.value(QStringLiteral("activos_corrientes")).toArray())
        dinero.insert(a[QStringLiteral("cuenta")].toString(), a[QStringLiteral("monto")]);
    QCOMPARE(dinero.value(QStringLiteral("Caja")), QJsonValue(-1930));
    QCOMPARE(dinero.value(QStringLiteral("Banco")), QJsonValue(-2934.75));
    QVERIFY(!dinero.contains(QStringLiteral("Cobros por conciliar (tarjeta y transferencia)")));
    const QJsonObject flujo = estados.value(QStringLiteral("flujo")).toObject();
    // Flow ends at Caja plus Banco, since nothing is left awaiting reconciliation.
    QCOMPARE(flujo.value(QStringLiteral("saldo_final")), QJsonValue(-1930 - 2934.75));

    // Los movimientos de dinero: lo mismo que el flujo, y el cobro con tarjeta ya dice en qué banco está.
    const QJsonObject movDinero = c.llamar(venta, QStringLiteral("contab_dinero_movimientos_app"), lista(mes)).toObject();
    const QJsonObject suma = movDinero.value(QStringLiteral("resumen")).toObject();
    QCOMPARE(suma.value(QStringLiteral("entradas")), flujo.value(QStringLiteral("entradas")));
    QCOMPARE(suma.value(QStringLiteral("salidas")), flujo.value(QStringLiteral("salidas")));
    QJsonObject tarjeta, luzDinero;
    // Rows are matched by text in their description: the card sale by its name, the expense by its
    // supplier.
    for (const QJsonValue& f : movDinero.value(QStringLiteral("filas")).toArray()) {
        if (f[QStringLiteral("descripcion")].toString().contains(conTarjeta)) tarjeta = f.toObject();
        if (f[QStringLiteral("descripcion")].toString().contains(QStringLiteral("Edesur"))) luzDinero = f.toObject();
    }
    QCOMPARE(tarjeta.value(QStringLiteral("monto")), QJsonValue(65.25));
    QCOMPARE(tarjeta.value(QStringLiteral("conciliado")), QJsonValue(true));
    QCOMPARE(tarjeta.value(QStringLiteral("cuenta")), QJsonValue(QStringLiteral("Banco")));
    QCOMPARE(luzDinero.value(QStringLiteral("monto")), QJsonValue(-300));
    QCOMPARE(luzDinero.value(QStringLiteral("cuenta")), QJsonValue(QStringLiteral("Caja")));
}

// Lo que la persona puede corregir se rechaza con {"error"} sin escribir nada: ni el movimiento, ni el
// abono, ni la conciliación, ni un asiento. "$…" es un id de la tienda de los rechazos.
void PruebaLibroDiario::rechazos_data()
{
    // Each row gives a server method and its arguments; strings starting with "$" are replaced
    // with real ids when the row runs.
    QTest::addColumn<QString>("metodo");
    QTest::addColumn<QJsonArray>("args");
    // A default QJsonValue is null; it fills every optional argument left out.
    const QJsonValue n;
    auto registrar = [&](const QJsonValue& tipo, const QJsonValue& monto, const QJsonValue& categoria,
                         const QString& metodo, const QJsonValue& vence, const QJsonValue& foto) {
        // Same argument order as in _registrarMovimiento; description, supplier, document number
        // and file name stay empty.
        return lista(tipo, monto, categoria, QString(), QString(), n, metodo, vence, QString(), foto, n);
    };
    const QString gasto = QStringLiteral("gasto"), cuenta = QStringLiteral("cuenta_por_pagar"),
                  efectivo = QStringLiteral("Efectivo");
    const QString registrarApp = QStringLiteral("contab_registrar_app");
    QTest::newRow("monto cero") << registrarApp << registrar(gasto, 0, n, efectivo, n, n);
    QTest::newRow("monto negativo") << registrarApp << registrar(cuenta, -50, n, efectivo, n, n);
    // A number written as a string must be refused, not converted.
    QTest::newRow("monto que no es número") << registrarApp << registrar(gasto, QStringLiteral("100"), n, efectivo, n, n);
    QTest::newRow("monto que falta") << registrarApp << registrar(gasto, n, n, efectivo, n, n);
    QTest::newRow("tipo desconocido") << registrarApp << registrar(QStringLiteral("prestamo"), 100, n, efectivo, n, n);
    QTest::newRow("sin tipo") << registrarApp << registrar(n, 100, n, efectivo, n, n);
    // A day-first date, which the server must not accept as a due date.
    QTest::newRow("vencimiento al revés") << registrarApp << registrar(cuenta, 100, n, efectivo, QStringLiteral("31/12/2026"), n);
    QTest::newRow("vencimiento que no existe") << registrarApp << registrar(cuenta, 100, n, efectivo, QStringLiteral("2026-02-30"), n);
    QTest::newRow("categoría fuera del catálogo") << registrarApp << registrar(gasto, 100, QStringLiteral("Fiestas"), efectivo, n, n);
    QTest::newRow("método desconocido") << registrarApp << registrar(gasto, 100, n, QStringLiteral("Bitcoin"), n, n);
    QTest::newRow("foto que no es imagen") << registrarApp << registrar(gasto, 100, n, efectivo, n, QStringLiteral("aG9sYQ=="));

    const QString abonar = QStringLiteral("abonar_cuenta_app");
    auto abono = [&](const QJsonValue& id, const QJsonValue& monto, const QString& metodo) {
        return lista(id, monto, metodo, n, n, n);
    };
    // One cent more than the 100 owed on the pending record.
    QTest::newRow("abono de más") << abonar << abono(QStringLiteral("$pendiente"), 100.01, efectivo);
    QTest::newRow("abono cero") << abonar << abono(QStringLiteral("$pendiente"), 0, efectivo);
    QTest::newRow("abono que no es número") << abonar << abono(QStringLiteral("$pendiente"), QStringLiteral("50"), efectivo);
    QTest::newRow("abono a un gasto pagado") << abonar << abono(QStringLiteral("$pagado"), 10, efectivo);
    // A fixed id that no record is expected to use in a store this new.
    QTest::newRow("abono a una cuenta que no existe") << abonar << abono(99999, 10, efectivo);
    QTest::newRow("abono por un método desconocido") << abonar << abono(QStringLiteral("$pendiente"), 10, QStringLiteral("Bitcoin"));

    const QString conciliar = QStringLiteral("conciliar_lineas_app");
    QTest::newRow("conciliar lo ya conciliado")
        << conciliar << lista(lista(QStringLiteral("$conciliada")), QStringLiteral("$banco"), n);
    QTest::newRow("conciliar lo ya conciliado junto a un pendiente")
        << conciliar << lista(lista(QStringLiteral("$porConciliar"), QStringLiteral("$conciliada")), QStringLiteral("$banco"), n);
    QTest::newRow("conciliar una línea de caja")
        << conciliar << lista(lista(QStringLiteral("$lineaCaja")), QStringLiteral("$banco"), n);
    // The sales account is not a money destination.
    QTest::newRow("conciliar en una cuenta que no es de dinero")
        << conciliar << lista(lista(QStringLiteral("$porConciliar")), QStringLiteral("$ventas"), n);
    QTest::newRow("conciliar nada") << conciliar << lista(QJsonArray{}, QStringLiteral("$banco"), n);
}

// Runs one rejection row against the rejections store and requires an error, no new record in any
// of five models, and the pending payable still owing 100.
void PruebaLibroDiario::rechazos()
{
    QFETCH(QString, metodo);
    QFETCH(QJsonArray, args);
    // The store is built once, on the first row, and its ids are kept for later rows.
    if (!_r) {
        // Un gasto pagado, una cuenta por pagar de 100, y dos cobros con tarjeta de una caja cerrada: uno
        // ya conciliado en el banco y otro pendiente.
        _r = _tiendaNueva(QStringLiteral("rechazos"));
        QVERIFY2(_r, qPrintable(_s.ultimoError()));
        const qint64 leche = crearProducto(*_r, QStringLiteral("Leche entera"), 65.25, true);
        const QJsonArray linea = lista(QJsonObject{{QStringLiteral("product_id"), leche}, {QStringLiteral("qty"), 1}});
        // The card sales must come from a register that is then closed, so their receipts show as
        // pending reconciliation.
        QVERIFY(_r->llamar(venta, QStringLiteral("abrir_caja_app"), lista(500, QJsonValue())).toObject().contains(QStringLiteral("ok")));
        for (int i = 0; i < 2; ++i)
            QVERIFY(_r->llamar(venta, QStringLiteral("crear_venta_app"), lista(linea, QStringLiteral("tarjeta"))).toObject().contains(QStringLiteral("total")));
        QVERIFY(_r->llamar(venta, QStringLiteral("cerrar_caja_app"), lista(QJsonValue(), QJsonValue())).toObject().contains(QStringLiteral("ok")));
        auto registrar = [&](const QString& tipo, double monto) {
            return _r->llamar(venta, QStringLiteral("contab_registrar_app"),
                              lista(tipo, monto, QJsonValue(), QString(), QString(), QJsonValue(), QStringLiteral("Efectivo"),
                                    QJsonValue(), QString(), QJsonValue(), QJsonValue()))
                .toObject()
                .value(QStringLiteral("id"));
        };
        // An expense is paid on registration, which makes it the target for "payment to something
        // already paid".
        _idsRechazos.insert(QStringLiteral("$pagado"), registrar(QStringLiteral("gasto"), 40));
        _idsRechazos.insert(QStringLiteral("$pendiente"), registrar(QStringLiteral("cuenta_por_pagar"), 100));
        const QJsonObject resumen =
            _r->llamar(venta, QStringLiteral("conciliacion_resumen_app"), lista(hoyEnTienda().toString(QStringLiteral("yyyy-MM")))).toObject();
        const QJsonArray pendientes = resumen.value(QStringLiteral("pendientes")).toArray();
        // The first of the two pending receipts is reconciled now; the second stays pending.
        QCOMPARE(pendientes.size(), 2);
        for (const QJsonValue& d : resumen.value(QStringLiteral("destinos")).toArray())
            if (d[QStringLiteral("nombre")] == QJsonValue(QStringLiteral("Banco"))) _idsRechazos.insert(QStringLiteral("$banco"), d[QStringLiteral("id")]);
        _idsRechazos.insert(QStringLiteral("$conciliada"), pendientes.at(0)[QStringLiteral("id")]);
        _idsRechazos.insert(QStringLiteral("$porConciliar"), pendientes.at(1)[QStringLiteral("id")]);
        QVERIFY(_r->llamar(venta, QStringLiteral("conciliar_lineas_app"),
                           lista(lista(_idsRechazos.value(QStringLiteral("$conciliada"))), _idsRechazos.value(QStringLiteral("$banco")), QJsonValue()))
                    .toObject()
                    .contains(QStringLiteral("ok")));
        // Returns the first id found for field = value in a model, or undefined when nothing
        // matches, which the isDouble check below catches.
        auto primera = [&](const QString& modelo, const QString& campo, const QJsonValue& valor) {
            return _r->llamar(modelo, QStringLiteral("search"), lista(dominio(campo, valor).at(0), 0, 1)).toArray().at(0);
        };
        const QJsonValue caja = primera(QStringLiteral("account.account"), QStringLiteral("code"), QStringLiteral("1101"));
        // Any journal line on account 1101 serves as a cash line.
        _idsRechazos.insert(QStringLiteral("$lineaCaja"), primera(QStringLiteral("account.move.line"), QStringLiteral("account_id"), caja));
        _idsRechazos.insert(QStringLiteral("$ventas"), primera(QStringLiteral("account.account"), QStringLiteral("code"), QStringLiteral("4101")));
        // Every placeholder must have resolved to a numeric id before any row runs.
        for (auto i = _idsRechazos.cbegin(); i != _idsRechazos.cend(); ++i)
            QVERIFY2(i.value().isDouble(), qPrintable(i.key()));
    }
    // std::function lets the lambda call itself for nested arrays, such as the id list inside
    // conciliar_lineas_app's arguments. A string starting with "$" is swapped for its id; other
    // values pass through.
    const std::function<QJsonArray(const QJsonArray&)> resolver = [&](const QJsonArray& a) {
        QJsonArray r;
        for (const QJsonValue& v : a)
            r.append(v.isArray() ? QJsonValue(resolver(v.toArray()))
                                 : v.toString().startsWith(QLatin1Char('$')) ? _idsRechazos.value(v.toString()) : v);
        return r;
    };
    const QStringList modelos{QStringLiteral("account.move"), QStringLiteral("tarin.movimiento"),
                              QStringLiteral("tarin.movimiento.abono"), QStringLiteral("tarin.conciliacion"),
                              QStringLiteral("ir.attachment")};
    // Record counts per model, in the order of the list, so before and after can be compared as
    // one list.
    auto contar = [&] {
        QList<qint64> r;
        for (const QString& m : modelos)
            r << _r->contar(m);
        return r;
    };
    const QList<qint64> antes = contar();
    const QJsonObject r = _r->llamar(venta, metodo, resolver(args)).toObject();
    // The error must be a non-empty string; on failure the whole response is printed.
    QVERIFY2(!r.value(QStringLiteral("error")).toString().isEmpty(),
             QJsonDocument(r).toJson(QJsonDocument::Compact).constData());
    QCOMPARE(contar(), antes);
    const QJsonObject pendiente = _r->leerUno(QStringLiteral("tarin.movimiento"),
                                              _idsRechazos.value(QStringLiteral("$pendiente")).toInteger(),
                                              {QStringLiteral("saldo"), QStringLiteral("state")});
    // The payable's balance is checked on every row, so a refused payment that still changed it is
    // caught.
    QCOMPARE(pendiente.value(QStringLiteral("saldo")), QJsonValue(100));
}

QTEST_GUILESS_MAIN(PruebaLibroDiario)
#include "prueba_libro_diario.moc"
