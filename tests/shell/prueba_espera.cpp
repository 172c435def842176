/*
 * Tests that async waits handle screens and dialogs that die while waiting. ServidorLento answers
 * HTTP after a set delay. PantallaCarga starts a coroutine GET in its constructor and writes the
 * body to its label only if it still exists. Counters belong to the test and are passed by
 * pointer, so the screen's death can be observed without touching freed memory. Other tests check
 * that awaiting a Dialogo whose host widget is deleted ends with Descartado, and that esperarSenal
 * followed by pausa completes after a click.
 */
#include "app/shell/navegador.h"
#include "app/ui/dialogo.h"
#include "core/async/espera.h"
#include "tests/support/tarea.h"

#include <QCoroNetworkReply>
#include <QLabel>
#include <QPushButton>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Servidor HTTP mínimo que contesta tarde.
class ServidorLento : public QTcpServer
{
public:
    // Port 0 lets the system pick a free port, which url() then reads from serverPort.
    explicit ServidorLento(int demoraMs) : _demora(demoraMs) { listen(QHostAddress::LocalHost, 0); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())); }

protected:
    void incomingConnection(qintptr d) override
    {
        auto* s = new QTcpSocket(this);
        s->setSocketDescriptor(d);
        // The request is consumed on the first readyRead. The reply is scheduled on a timer with s
        // as its context, so it is dropped if the socket is destroyed.
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
            s->readAll();
            QTimer::singleShot(_demora, s, [s] {
                // Content-Length 5 matches the body "lista" exactly. Closing after the write ends
                // the reply.
                s->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nlista");
                s->disconnectFromHost();
            });
        });
    }

private:
    int _demora;
};

// Pantalla que carga algo del servidor y escribe el resultado en sí misma.
class PantallaCarga : public Pantalla
{
public:
    PantallaCarga(QNetworkAccessManager* nam, QUrl url, int* descartadas, int* pintadas)
        : _etiqueta(new QLabel(this)), _descartadas(descartadas), _pintadas(pintadas)
    {
        tarin::lanzar(_cargar(nam, url));
    }
    QLabel* _etiqueta;

private:
    QCoro::Task<> _cargar(QNetworkAccessManager* nam, QUrl url)
    {
        QPointer vivo(this);
        int* descartadas = _descartadas; // tras la espera `this` puede no existir
        QNetworkReply* r = nam->get(QNetworkRequest(url));
        // After this point the screen may already be destroyed, so only vivo and the copied
        // pointer are used until vivo has been checked.
        co_await r;
        const QByteArray cuerpo = r->readAll();
        r->deleteLater();
        if (!vivo) {
            ++*descartadas;
            co_return;
        }
        _etiqueta->setText(QString::fromUtf8(cuerpo));
        ++*_pintadas;
    }
    int* _descartadas;
    int* _pintadas;
};

} // namespace

class PruebaEspera : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Una respuesta que llega después de cerrar la pantalla se descarta sin tocar memoria liberada.
    void respuestaTardiaSeDescarta()
    {
        // A 200 ms delay gives the screen time to close and be destroyed before the reply arrives.
        ServidorLento servidor(200);
        QNetworkAccessManager nam;
        Navegador nav;
        nav.mostrar(new Pantalla);
        int descartadas = 0, pintadas = 0;
        auto* p = new PantallaCarga(&nam, servidor.url(), &descartadas, &pintadas);
        nav.mostrar(p);
        QPointer<Pantalla> vigia(p);
        p->cerrar();
        // Waits until the screen is actually deleted, not just closed, before the reply comes in.
        QTRY_VERIFY(vigia.isNull());
        QTRY_COMPARE(descartadas, 1);
        QCOMPARE(pintadas, 0);
    }

    void respuestaATiempoSePinta()
    {
        ServidorLento servidor(10);
        QNetworkAccessManager nam;
        int descartadas = 0, pintadas = 0;
        PantallaCarga p(&nam, servidor.url(), &descartadas, &pintadas);
        QTRY_COMPARE(pintadas, 1);
        QCOMPARE(p._etiqueta->text(), QStringLiteral("lista"));
    }

    // Esperar un diálogo que muere con su pantalla no deja la corrutina colgada.
    void dialogoDestruidoDaDescartado()
    {
        auto* anfitrion = new QWidget;
        auto* d = new Dialogo(anfitrion, QStringLiteral("t"));
        d->abrir();
        auto r = arrancar([](Dialogo* d) -> QCoro::Task<int> { co_return co_await d->respuesta(); }(d));
        // The dialog is a child of anfitrion, so this deletes it while the coroutine is still
        // waiting.
        delete anfitrion;
        QTRY_VERIFY(r->listo);
        QCOMPARE(*r->valor, int(Dialogo::Descartado));
    }

    void senalYPausa()
    {
        QPushButton b;
        auto d = arrancar([](QPushButton* b) -> QCoro::Task<bool> {
            const auto r = co_await tarin::esperarSenal(b, &QPushButton::clicked);
            co_await tarin::pausa(std::chrono::milliseconds(5));
            // r has a value only if the clicked signal really fired, not if the wait ended some
            // other way.
            co_return r.has_value();
        }(&b));
        b.click();
        QTRY_VERIFY(d->listo);
        QVERIFY(*d->valor);
    }
};

QTEST_MAIN(PruebaEspera)
#include "prueba_espera.moc"
