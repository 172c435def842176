// asentar sobre un archivo SQLite real con el registro de la tienda: lo que cuadra se guarda, un centavo de
// descuadre o una cuenta fuera del plan es un error que deshace la operación entera, y cada registro se
// asienta una sola vez por regla.

#include "servidor/base_tienda.h"
#include "servidor/contabilidad/libro.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/modelo.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace TarinTienda;
using Contabilidad::Asiento;
using Contabilidad::Linea;

namespace {

// "1101:100, 4101:-100": código y centavos, positivo al debe y negativo al haber; "1101:700/200" es una
// línea con 700 al debe y 200 al haber a la vez.
QList<Linea> lineasDe(const QString& texto)
{
    QList<Linea> r;
    for (const QString& parte : texto.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList p = parte.trimmed().split(QLatin1Char(':'));
        const QStringList lados = p.at(1).split(QLatin1Char('/'));
        const qint64 c = lados.at(0).toLongLong();
        if (lados.size() == 2)
            r.append(Linea{p.at(0), c, lados.at(1).toLongLong(), {}});
        else
            r.append(Linea{p.at(0), c > 0 ? c : 0, c < 0 ? -c : 0, {}});
    }
    return r;
}

} // namespace

class PruebaAsiento : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void asentar_data();
    void asentar();
    void unaVezPorRegla();

private:
    qint64 _contar(const QString& sql);
    Asiento _asiento(const QString& lineas, qint64 origen = 1);

    std::unique_ptr<QTemporaryDir> _carpeta;
    std::unique_ptr<BaseTienda> _base;
    std::unique_ptr<Entorno> _env;
};

void PruebaAsiento::init()
{
    _carpeta = std::make_unique<QTemporaryDir>();
    QVERIFY(_carpeta->isValid());
    _base = std::make_unique<BaseTienda>(_carpeta->filePath(QStringLiteral("tienda_asiento.sqlite")),
                                         QStringLiteral("tienda_asiento"));
    _base->migrar(registroTienda());
    _env = std::make_unique<Entorno>(*_base, registroTienda(), 0, true);
}

void PruebaAsiento::cleanup()
{
    _env.reset();
    _base.reset();
    _carpeta.reset();
}

qint64 PruebaAsiento::_contar(const QString& sql)
{
    QSqlQuery q = _base->ejecutar(sql);
    return q.next() ? q.value(0).toLongLong() : -1;
}

Asiento PruebaAsiento::_asiento(const QString& lineas, qint64 origen)
{
    return Asiento{QStringLiteral("prueba"), QStringLiteral("pos.order"), origen, QStringLiteral("Prueba"),
                   QStringLiteral("2026-03-01 12:00:00"), std::nullopt, lineasDe(lineas)};
}

void PruebaAsiento::asentar_data()
{
    QTest::addColumn<QString>("lineas");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("guardadas"); // las líneas que quedan, en la misma forma

    QTest::newRow("cuadra") << "1101:18500, 4101:-15678, 2102:-2822" << false << "1101:18500, 4101:-15678, 2102:-2822";
    QTest::newRow("un centavo de descuadre") << "1101:18500, 4101:-15678, 2102:-2821" << true << "";
    QTest::newRow("negativo pasa al otro lado") << "1101:-5000, 6299:5000" << false << "1101:-5000, 6299:5000";
    QTest::newRow("los dos lados de una línea se compensan") << "1101:7000/2000, 3101:-5000" << false
                                                << "1101:5000, 3101:-5000";
    QTest::newRow("línea en cero no se guarda") << "1101:100, 6299:0, 4101:-100" << false << "1101:100, 4101:-100";
    QTest::newRow("todo en cero no es asiento") << "1101:0, 4101:0" << false << "";
    QTest::newRow("cuenta fuera del plan") << "9999:100, 4101:-100" << true << "";
}

void PruebaAsiento::asentar()
{
    QFETCH(QString, lineas);
    QFETCH(bool, error);
    QFETCH(QString, guardadas);

    // Como una operación: algo escrito antes del asiento en la misma transacción.
    bool fallo = false;
    try {
        _base->enTransaccion([&] {
            _base->ejecutar(QStringLiteral("INSERT INTO res_partner (name) VALUES ('Antes del asiento')"));
            Contabilidad::asentar(*_env, _asiento(lineas));
        });
    } catch (const ErrorOdoo& e) {
        fallo = true;
        QCOMPARE(e.nombre(), QStringLiteral("builtins.RuntimeError"));
    }
    QCOMPARE(fallo, error);
    // Un error no deja nada de la operación: ni el asiento ni lo escrito antes.
    QCOMPARE(_contar(QStringLiteral("SELECT COUNT(*) FROM res_partner WHERE name = 'Antes del asiento'")),
             error ? 0 : 1);

    QStringList hay;
    QSqlQuery q = _base->ejecutar(QStringLiteral(
        "SELECT a.code, l.debit, l.credit FROM account_move_line l JOIN account_account a ON a.id = l.account_id "
        "ORDER BY l.id"));
    while (q.next()) {
        const qint64 c = std::llround((q.value(1).toDouble() - q.value(2).toDouble()) * 100);
        hay << QStringLiteral("%1:%2").arg(q.value(0).toString()).arg(c);
    }
    QCOMPARE(hay.join(QStringLiteral(", ")), guardadas);
    QCOMPARE(_contar(QStringLiteral("SELECT COUNT(*) FROM account_move")), guardadas.isEmpty() ? 0 : 1);
}

void PruebaAsiento::unaVezPorRegla()
{
    QVERIFY(Contabilidad::asentar(*_env, _asiento(QStringLiteral("1101:100, 4101:-100"))) > 0);
    QCOMPARE(Contabilidad::asentar(*_env, _asiento(QStringLiteral("1101:100, 4101:-100"))), 0);
    QVERIFY(Contabilidad::asentar(*_env, _asiento(QStringLiteral("1101:100, 4101:-100"), 2)) > 0);
    QCOMPARE(_contar(QStringLiteral("SELECT COUNT(*) FROM account_move")), 2);
}

QTEST_GUILESS_MAIN(PruebaAsiento)
#include "prueba_asiento.moc"
