// La foto de la factura del suplidor: cámara primero y archivos si no hay o no dio nada; el PDF A4 de
// soporte con la foto centrada dentro de sus márgenes y la imagen que se manda a leer.

#include "app/inventory/captura_factura.h"
#include "tests/support/selector_imagen_fijo.h"
#include "tests/support/tarea.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QTransform>
#include <QtTest>

namespace {

QSize tamanoImagen(const QByteArray& bytes)
{
    QBuffer b;
    b.setData(bytes);
    QImageReader lector(&b);
    return lector.format() == "jpeg" ? lector.size() : QSize();
}

// Lo poco que hace falta leer de un PDF para saber dónde quedó la foto.
struct PaginaPdf
{
    QSizeF tamano;       // del MediaBox, en puntos
    QList<QRectF> fotos; // rectángulo de cada imagen dibujada, en puntos
};

// Los bytes de cada flujo del PDF, descomprimidos cuando vienen comprimidos.
QList<QByteArray> flujos(const QByteArray& pdf)
{
    QList<QByteArray> l;
    static const QRegularExpression inicio(QStringLiteral("stream\r?\n"));
    qsizetype desde = 0;
    while (true) {
        const QRegularExpressionMatch m = inicio.match(QString::fromLatin1(pdf), desde);
        if (!m.hasMatch()) break;
        const qsizetype comienzo = m.capturedEnd();
        const qsizetype fin = pdf.indexOf("endstream", comienzo);
        if (fin < 0) break;
        const QByteArray crudo = pdf.mid(comienzo, fin - comienzo);
        // qUncompress quiere delante el tamaño esperado; si se queda corto, lo va doblando.
        QByteArray conTamano(4, '\0');
        const quint32 guess = quint32(crudo.size() * 8 + 1024);
        for (int i = 0; i < 4; ++i)
            conTamano[i] = char((guess >> (24 - 8 * i)) & 0xFF);
        const QByteArray abierto = qUncompress(conTamano + crudo);
        l << (abierto.isEmpty() ? crudo : abierto);
        desde = fin + 9;
    }
    return l;
}

// Sigue las matrices (q, Q, cm) de los flujos de contenido hasta cada imagen dibujada (Do).
PaginaPdf leerPdf(const QByteArray& pdf)
{
    PaginaPdf p;
    static const QRegularExpression caja(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    const QRegularExpressionMatch m = caja.match(QString::fromLatin1(pdf));
    if (m.hasMatch()) p.tamano = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    for (const QByteArray& flujo : flujos(pdf)) {
        if (!flujo.contains(" Do")) continue;
        QList<QTransform> pila;
        QTransform actual;
        QList<double> numeros;
        for (const QByteArray& palabra : flujo.simplified().split(' ')) {
            bool ok = false;
            const double n = palabra.toDouble(&ok);
            if (ok) {
                numeros << n;
                continue;
            }
            if (palabra == "q") {
                pila << actual;
            } else if (palabra == "Q" && !pila.isEmpty()) {
                actual = pila.takeLast();
            } else if (palabra == "cm" && numeros.size() >= 6) {
                const auto v = numeros.mid(numeros.size() - 6);
                actual = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]) * actual;
            } else if (palabra == "Do") {
                p.fotos << actual.mapRect(QRectF(0, 0, 1, 1));
            }
            numeros.clear();
        }
    }
    return p;
}

} // namespace

class PruebaCapturaFactura : public QObject
{
    Q_OBJECT

    SelectorImagenFijo* _selector = nullptr;

private Q_SLOTS:
    void init()
    {
        auto s = std::make_unique<SelectorImagenFijo>();
        _selector = s.get();
        SelectorImagen::instalar(std::move(s));
    }
    void cleanup() { SelectorImagen::instalar(nullptr); }

    // La cámara primero; sin ella o sin foto, los archivos; la foto llega a JPEG de 2200 px de ancho a lo
    // sumo y la que se lee, a 2200 px por su lado mayor.
    void fuentes_data()
    {
        QTest::addColumn<bool>("conCamara");
        QTest::addColumn<QSize>("foto");    // de la cámara; vacía: no da nada
        QTest::addColumn<QSize>("archivo"); // vacío: se cancela
        QTest::addColumn<int>("pedidosArchivo");
        QTest::addColumn<QSize>("ocr"); // vacío: no hay captura
        QTest::newRow("la cámara da la foto")
            << true << QSize(3000, 4000) << QSize(800, 600) << 0 << QSize(1650, 2200);
        QTest::newRow("la cámara no da nada")
            << true << QSize() << QSize(4400, 1000) << 1 << QSize(2200, 500);
        QTest::newRow("sin cámara") << false << QSize(800, 600) << QSize(1600, 1200) << 1
                                    << QSize(1600, 1200);
        QTest::newRow("nada elegido") << false << QSize() << QSize() << 1 << QSize();
    }
    void fuentes()
    {
        QFETCH(bool, conCamara);
        QFETCH(QSize, foto);
        QFETCH(QSize, archivo);
        QFETCH(int, pedidosArchivo);
        QFETCH(QSize, ocr);
        _selector->conCamara = conCamara;
        if (!foto.isEmpty()) _selector->foto = SelectorImagenFijo::imagen(foto, Qt::darkCyan);
        if (!archivo.isEmpty()) _selector->archivo = SelectorImagenFijo::imagen(archivo, Qt::darkCyan);
        auto d = arrancar(capturarFactura(nullptr));
        ESPERAR(d);
        QVERIFY(!d->error);
        QCOMPARE(_selector->pedidasCamara, conCamara ? 1 : 0);
        QCOMPARE(_selector->pedidosArchivo, pedidosArchivo);
        QCOMPARE(d->valor->has_value(), !ocr.isEmpty());
        if (ocr.isEmpty()) return;
        const FacturaCaptura& c = **d->valor;
        QCOMPARE(tamanoImagen(c.ocr), ocr);
        QCOMPARE(leerPdf(c.pdf).fotos.size(), 1);
    }

    // Una página A4; la foto centrada, sin deformarse, tocando los márgenes de 2 cm por su lado que limita.
    void pdfDeSoporte_data()
    {
        QTest::addColumn<QSize>("foto");
        QTest::newRow("alta y estrecha") << QSize(600, 2400);
        QTest::newRow("ancha") << QSize(2200, 900);
        QTest::newRow("pequeña se agranda") << QSize(40, 50);
    }
    void pdfDeSoporte()
    {
        QFETCH(QSize, foto);
        const PaginaPdf p = leerPdf(::pdfDeSoporte(SelectorImagenFijo::imagen(foto, Qt::darkCyan, "JPEG")));
        QVERIFY2(qAbs(p.tamano.width() - 595.28) < 0.5 && qAbs(p.tamano.height() - 841.89) < 0.5,
                 qPrintable(QStringLiteral("%1 × %2").arg(p.tamano.width()).arg(p.tamano.height())));
        QCOMPARE(p.fotos.size(), 1);
        const QRectF r = p.fotos.at(0);
        const QRectF area = QRectF(QPointF(), p.tamano)
                                .adjusted(kMargenSoporte, kMargenSoporte, -kMargenSoporte, -kMargenSoporte);
        const auto cerca = [](double a, double b) { return qAbs(a - b) < 0.5; };
        QVERIFY2(
            area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r),
            qPrintable(QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        QVERIFY(cerca(r.center().x(), area.center().x()) && cerca(r.center().y(), area.center().y()));
        QVERIFY(qAbs(r.width() / r.height() / (double(foto.width()) / foto.height()) - 1) < 0.01);
        QVERIFY(cerca(r.width(), area.width()) || cerca(r.height(), area.height()));
    }
};

QTEST_MAIN(PruebaCapturaFactura)
#include "prueba_captura_factura.moc"
