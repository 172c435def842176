// Lectura de facturas de suplidor: el análisis de las palabras (sin OCR), la preparación de la imagen y
// Tesseract de verdad sobre unas facturas limpias.

#include "facturas_dibujadas.h"
#include "servidor/lectura/analisis_factura.h"
#include "servidor/lectura/lector_factura.h"
#include "servidor/lectura/preparacion_imagen.h"

#include <QJsonArray>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace TarinTienda;

Q_DECLARE_METATYPE(std::function<void(QList<Palabra>&)>)

namespace {

using Cambio = std::function<void(QList<Palabra>&)>;

Palabra& palabra(QList<Palabra>& ps, const QString& texto, int cual = 0)
{
    for (Palabra& p : ps)
        if (p.texto == texto && cual-- == 0) return p;
    qFatal("no se dibujó la palabra %s", qPrintable(texto));
}

void compararLectura(const FacturaAnalizada& leida, const FacturaDibujada& f)
{
    QCOMPARE(leida.cabecera.suplidor, f.suplidor);
    QCOMPARE(leida.cabecera.rnc, f.rnc);
    QCOMPARE(leida.cabecera.numero, f.numero);
    QCOMPARE(leida.cabecera.fecha, f.fecha);
    QCOMPARE(leida.lineas.size(), f.lineas.size());
    for (int i = 0; i < f.lineas.size(); ++i) {
        QCOMPARE(leida.lineas[i].descripcion, f.lineas[i].descripcion);
        QCOMPARE(leida.lineas[i].cantidad, f.lineas[i].cantidad);
        QCOMPARE(leida.lineas[i].costo, f.lineas[i].costo);
    }
    QVERIFY2(std::abs(leida.totalDeclarado - f.total) < 0.005,
             qPrintable(QString::number(leida.totalDeclarado)));
    QCOMPARE(leida.itbisAplicado, f.itbisEncima ? 18.0 : 0.0);
}

} // namespace

class PruebaLectura : public QObject
{
    Q_OBJECT

private slots:
    void analisisDeLasPalabras_data();
    void analisisDeLasPalabras();
    void avisosPorFranjas();
    void numero_data();
    void numero();
    void enderezado_data();
    void enderezado();
    void imagenQueNoSirve_data();
    void imagenQueNoSirve();
    void lecturaConTesseract_data();
    void lecturaConTesseract();
};

// Cada proveedor del conjunto (fuente, orden de columnas, numeración, ITBIS encima o no) con las palabras
// como se dibujaron, y los errores típicos del OCR que el análisis tiene que aguantar.
void PruebaLectura::analisisDeLasPalabras_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("lineas");
    QTest::addColumn<Cambio>("cambio");
    const Cambio nada = [](QList<Palabra>&) {};
    for (int n = 0; n < 6; ++n)
        QTest::addRow("proveedor %d", n) << n << 0 << nada;
    QTest::newRow("treinta líneas") << 7 << 30 << nada;
    QTest::newRow("una O en vez de un cero y RD$ leído RDS") << 2 << 6 << Cambio([](QList<Palabra>& ps) {
        for (Palabra& p : ps) {
            if (p.texto.startsWith(QLatin1String("RD$")))
                p.texto.replace(QLatin1String("RD$"), QLatin1String("RDS"));
            if (p.texto.endsWith(QLatin1String(".00")))
                p.texto.replace(QLatin1String(".00"), QLatin1String(".O0"));
        }
    });
    // La cantidad leída mal se corrige con el importe impreso (costo × cantidad lo tiene que dar).
    QTest::newRow("cantidad mal leída") << 0 << 5 << Cambio([](QList<Palabra>& ps) {
        const FacturaDibujada f = facturaDibujada(0, 5);
        // La columna de cantidades de este proveedor termina en x = 260; la fila, por su línea base.
        for (Palabra& p : ps)
            if (p.caja.right() <= 262 &&
                std::abs(p.caja.bottom() -
                         palabra(ps, f.lineas[1].descripcion.section(' ', 0, 0)).caja.bottom()) < 12)
                p.texto = QString::number(qint64(f.lineas[1].cantidad) + 100);
    });
    QTest::newRow("el NCF con una O") << 0 << 5 << Cambio([](QList<Palabra>& ps) {
        for (Palabra& p : ps)
            if (p.texto.startsWith(QLatin1String("B01"))) p.texto.replace(3, 1, QLatin1Char('O'));
    });
    QTest::newRow("unidades mal leídas") << 7 << 30 << Cambio([](QList<Palabra>& ps) {
        const QHash<QString, QString> mal = {{QStringLiteral("g"), QStringLiteral("y")},
                                             {QStringLiteral("lb"), QStringLiteral("Ib")},
                                             {QStringLiteral("LB"), QStringLiteral("IB")},
                                             {QStringLiteral("oz"), QStringLiteral("0z")},
                                             {QStringLiteral("OZ"), QStringLiteral("0Z")}};
        int cambios = 0;
        for (Palabra& p : ps)
            if (mal.contains(p.texto)) p.texto = mal.value(p.texto), ++cambios;
        QVERIFY(cambios >= 3);
    });
    QTest::newRow("punto perdido en la cantidad") << 6 << 30 << Cambio([](QList<Palabra>& ps) {
        int cambios = 0;
        for (Palabra& p : ps)
            if (p.caja.right() <= 262 && p.texto.contains(QLatin1Char('.')))
                p.texto.remove(QLatin1Char('.')), ++cambios;
        QVERIFY(cambios >= 1);
    });
    // Media grado de inclinación que queda tras enderezar una foto: las filas siguen juntas.
    QTest::newRow("filas algo inclinadas") << 4 << 20 << Cambio([](QList<Palabra>& ps) {
        for (Palabra& p : ps)
            p.caja.translate(0, int(p.caja.center().x() * std::tan(0.5 * M_PI / 180)));
    });
    // Las rayas de la tabla salen como guiones o barras sueltas.
    QTest::newRow("rayas leídas como signos") << 1 << 8 << Cambio([](QList<Palabra>& ps) {
        const QRect titulo = palabra(ps, QStringLiteral("Descripción")).caja;
        ps << Palabra{QStringLiteral("——————"), QRect(120, titulo.bottom() + 14, 1960, 6)}
           << Palabra{QStringLiteral("|"), QRect(360, titulo.bottom() + 60, 4, 30)};
    });
}

void PruebaLectura::analisisDeLasPalabras()
{
    QFETCH(int, n);
    QFETCH(int, lineas);
    QFETCH(Cambio, cambio);
    const FacturaDibujada f = facturaDibujada(n, lineas);
    QList<Palabra> ps = f.palabras;
    cambio(ps);
    compararLectura(AnalisisFactura::analizar(ps), f);
}

// Por franjas: la cabecera sale al llegar a la tabla, antes de la primera línea, y cada línea en cuanto
// llega su franja; lo leído es lo mismo que de una vez.
void PruebaLectura::avisosPorFranjas()
{
    const FacturaDibujada f = facturaDibujada(1, 12);
    AnalisisFactura a;
    QStringList avisos;
    int franja = 0;
    a.alCabecera = [&](const CabeceraLeida& c) {
        avisos << QStringLiteral("cabecera %1 %2").arg(c.suplidor, QString::number(franja));
    };
    a.alLinea = [&](const LineaLeida& l) {
        avisos << QStringLiteral("linea %1 %2").arg(l.descripcion).arg(franja);
    };
    // Franjas de 300 px cortadas entre filas: una fila va entera a la franja de su centro.
    for (int arriba = 0; arriba < f.imagen.height(); arriba += 300, ++franja) {
        QList<Palabra> parte;
        for (const Palabra& p : f.palabras)
            if (p.caja.center().y() >= arriba && p.caja.center().y() < arriba + 300) parte << p;
        a.agregar(parte);
    }
    const FacturaAnalizada leida = a.terminar();
    compararLectura(leida, f);
    QCOMPARE(avisos.size(), 1 + f.lineas.size());
    QVERIFY(avisos.first().startsWith(QStringLiteral("cabecera ") + f.suplidor));
    // La primera línea sale en la franja donde está dibujada, no al final.
    QVERIFY2(!avisos.at(1).endsWith(QString::number(franja - 1)), qPrintable(avisos.at(1)));
    for (int i = 0; i < f.lineas.size(); ++i)
        QVERIFY(avisos.at(1 + i).startsWith(QStringLiteral("linea ") + f.lineas[i].descripcion +
                                            QLatin1Char(' ')));

    // Lo que viaja: la línea con su costo impreso en "fin" y con el ITBIS encima en la lectura de una vez.
    const FacturaDibujada conItbis = facturaDibujada(0, 3);
    const FacturaAnalizada lc = AnalisisFactura::analizar(conItbis.palabras);
    const QJsonObject fin = lc.jsonFin();
    QCOMPARE(fin[QStringLiteral("suplidor")].toString(), conItbis.suplidor);
    QCOMPARE(fin[QStringLiteral("numero")].toString(), conItbis.numero);
    QCOMPARE(fin[QStringLiteral("itbis_aplicado")].toDouble(), 18.0);
    QVERIFY(std::abs(fin[QStringLiteral("total_declarado")].toDouble() - conItbis.total) < 0.005);
    QCOMPARE(fin[QStringLiteral("lineas")][0][QStringLiteral("costo")].toDouble(), conItbis.lineas[0].costo);
    const QJsonObject una = lc.jsonCompleta();
    QCOMPARE(una[QStringLiteral("lineas")][0][QStringLiteral("costo")].toDouble(),
             std::round(conItbis.lineas[0].costo * 118) / 100);
    QCOMPARE(una[QStringLiteral("lineas")][0][QStringLiteral("descripcion")].toString(),
             conItbis.lineas[0].descripcion);
}

void PruebaLectura::numero_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("valor"); // -1: no es un número
    QTest::newRow("pesos con miles") << "RD$1,250.00" << 1250.0;
    QTest::newRow("RD$ leído RDS") << "RDS 84.50" << 84.5;
    QTest::newRow("entero") << "12" << 12.0;
    QTest::newRow("decimal") << "2.5" << 2.5;
    QTest::newRow("millones") << "1,234,567.89" << 1234567.89;
    QTest::newRow("coma decimal") << "12,5" << 12.5;
    QTest::newRow("coma de miles") << "1,250" << 1250.0;
    QTest::newRow("punto de miles y coma decimal") << "1.250,50" << 1250.5;
    QTest::newRow("O por cero") << "1O0.00" << 100.0;
    QTest::newRow("l por uno") << "l2" << 12.0;
    QTest::newRow("punto al final") << "45." << 45.0;
    QTest::newRow("palabra") << "ARROZ" << -1.0;
    QTest::newRow("palabra con una cifra") << "500ML" << -1.0;
    QTest::newRow("código") << "A-107" << -1.0;
}

void PruebaLectura::numero()
{
    QFETCH(QString, texto);
    QFETCH(double, valor);
    const auto v = AnalisisFactura::numero(texto);
    if (valor < 0) {
        QVERIFY2(!v, qPrintable(QString::number(v.value_or(0))));
    } else {
        QVERIFY(v);
        QCOMPARE(*v, valor);
    }
}

void PruebaLectura::enderezado_data()
{
    QTest::addColumn<double>("grados");
    for (const double g : {-3.5, -2.0, 0.0, 1.25, 3.0})
        QTest::addRow("%.2f°", g) << g;
}

void PruebaLectura::enderezado()
{
    QFETCH(double, grados);
    const QImage pagina = facturaDibujada(2, 15).imagen;
    QImage girada(pagina.size(), QImage::Format_RGB32);
    girada.fill(Qt::white);
    QPainter p(&girada);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(girada.width() / 2.0, girada.height() / 2.0);
    p.rotate(grados);
    p.translate(-girada.width() / 2.0, -girada.height() / 2.0);
    p.drawImage(0, 0, pagina);
    p.end();
    const double hallado = inclinacion(normalizarLuz(girada.convertToFormat(QImage::Format_Grayscale8)));
    QVERIFY2(std::abs(hallado - grados) <= 0.1, qPrintable(QString::number(hallado)));
    const ImagenPreparada lista = prepararImagen(girada);
    QVERIFY2(std::abs(inclinacion(lista.imagen)) <= 0.1,
             qPrintable(QString::number(inclinacion(lista.imagen))));
}

// Lo que no es una foto de factura da un solo evento "error" con su mensaje, y nada más.
void PruebaLectura::imagenQueNoSirve_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("mensaje");
    QImage blanca(1200, 1600, QImage::Format_RGB32);
    blanca.fill(Qt::white);
    const QByteArray png = comoPng(facturaDibujada(0, 5).imagen);
    QImage chica(200, 150, QImage::Format_RGB32);
    chica.fill(Qt::white);
    QTest::newRow("vacía") << QByteArray() << "No llegó ninguna imagen de la factura.";
    QTest::newRow("texto") << QByteArray("esto no es una imagen")
                           << "El archivo no es una imagen que se pueda leer.";
    QTest::newRow("PNG cortado") << png.left(png.size() / 3)
                                 << "El archivo no es una imagen que se pueda leer.";
    QTest::newRow("demasiado chica") << comoPng(chica)
                                     << "La imagen es demasiado pequeña para leer la factura.";
    QTest::newRow("sin texto")
        << comoPng(blanca) << "No se ve texto en la imagen: toma la foto de la factura de cerca y con luz.";
}

void PruebaLectura::imagenQueNoSirve()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, mensaje);
    QList<QJsonObject> eventos;
    const auto leida = LectorFactura::leer(bytes, [&](const QJsonObject& e) { eventos << e; });
    QVERIFY(!leida);
    QCOMPARE(eventos.size(), 1);
    QCOMPARE(eventos[0][QStringLiteral("tipo")].toString(), QStringLiteral("error"));
    QCOMPARE(eventos[0][QStringLiteral("mensaje")].toString(), mensaje);
}

// Tesseract de verdad, en el grupo de hilos, sobre facturas limpias: todo se lee exacto y los eventos
// salen en orden (cabecera, las líneas, fin).
void PruebaLectura::lecturaConTesseract_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("lineas");
    QTest::newRow("dos columnas de cabecera, ITBIS encima") << 0 << 8;
    QTest::newRow("código y cantidad a la derecha") << 1 << 6;
}

void PruebaLectura::lecturaConTesseract()
{
    QFETCH(int, n);
    QFETCH(int, lineas);
    const FacturaDibujada f = facturaDibujada(n, lineas);
    QList<QJsonObject> eventos;
    QMutex m;
    auto tarea = LectorFactura::leerEnGrupo(comoPng(f.imagen), [&](const QJsonObject& e) {
        QMutexLocker l(&m);
        eventos << e;
    });
    tarea.waitForFinished();
    const auto leida = tarea.result();
    QVERIFY(leida);
    compararLectura(*leida, f);
    QCOMPARE(eventos.size(), 2 + f.lineas.size());
    QCOMPARE(eventos.first()[QStringLiteral("tipo")].toString(), QStringLiteral("cabecera"));
    QCOMPARE(eventos.first()[QStringLiteral("suplidor")].toString(), f.suplidor);
    QCOMPARE(eventos[1][QStringLiteral("tipo")].toString(), QStringLiteral("linea"));
    QCOMPARE(eventos[1][QStringLiteral("descripcion")].toString(), f.lineas[0].descripcion);
    QCOMPARE(eventos.last()[QStringLiteral("tipo")].toString(), QStringLiteral("fin"));
    QCOMPARE(eventos.last()[QStringLiteral("lineas")].toArray().size(), f.lineas.size());
}

QTEST_MAIN(PruebaLectura)
#include "prueba_lectura.moc"
