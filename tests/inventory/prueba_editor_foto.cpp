// Foto de producto: la hoja para elegirla con el selector de imágenes (doble con imágenes fijas) y el
// editor de texto y recorte manejado con el ratón, mirando la imagen que entrega.

#include "app/inventory/area_foto.h"
#include "app/inventory/editor_foto_texto.h"
#include "app/inventory/foto_producto.h"
#include "app/ui/dialogo_texto.h"
#include "app/ui/hoja_inferior.h"
#include "core/platform/imagen.h"
#include "core/shell/tarin.h"
#include "tests/support/buscar.h"
#include "tests/support/mesa_prueba.h"
#include "tests/support/selector_imagen_fijo.h"
#include "tests/support/tarea.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <cmath>

namespace {

using Arrastre = QPair<QPointF, QPointF>;

const QColor kAdentro(0x20, 0x40, 0xC0);
const QColor kBorde(0xE0, 0x20, 0x20);
constexpr int kAnchoBorde = 40;

// Foto de 1024 × 768: azul con un borde rojo de 40 px, para ver qué parte quedó tras el recorte.
QByteArray fotoConBorde()
{
    QImage img(1024, 768, QImage::Format_RGB32);
    img.fill(kBorde);
    QPainter(&img).fillRect(img.rect().adjusted(kAnchoBorde, kAnchoBorde, -kAnchoBorde, -kAnchoBorde), kAdentro);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

bool parecido(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

QImage decodificar(const QByteArray& bytes, const char* formato)
{
    QImage img;
    img.loadFromData(bytes, formato);
    return img;
}

} // namespace

class PruebaEditorFoto : public MesaPrueba
{
    Q_OBJECT

    SelectorImagenFijo* _selector = nullptr;
    QPointer<EditorFotoTexto> _editor;
    std::shared_ptr<Desenlace<std::optional<QByteArray>>> _resultado;

    // Abre el editor sobre la pantalla de fondo y espera a que el área tenga su tamaño.
    void abrirEditor(const QByteArray& foto)
    {
        _resultado = arrancar(EditorFotoTexto::abrir(_host, foto));
        QTRY_VERIFY((_editor = qobject_cast<EditorFotoTexto*>(_nav->actual())));
        QTRY_VERIFY(_editor->area()->isVisible() && _editor->area()->width() > 100);
    }
    AreaFoto* area() const { return _editor->area(); }
    // El punto del área en esas fracciones de su ancho y su alto.
    QPoint punto(QPointF f) const
    {
        return QPoint(int(std::lround(f.x() * area()->width())), int(std::lround(f.y() * area()->height())));
    }
    // Arrastra de una fracción del área a otra; el recorrido se redondea una sola vez, para que el
    // punto de llegada quede a menos de medio píxel de lo pedido.
    void arrastrar(const Arrastre& a)
    {
        const QPoint desde = punto(a.first);
        const QPointF d = a.second - a.first;
        const QPoint hasta = desde + QPoint(int(std::lround(d.x() * area()->width())),
                                            int(std::lround(d.y() * area()->height())));
        QTest::mousePress(area(), Qt::LeftButton, {}, desde);
        QTest::mouseMove(area(), hasta);
        QTest::mouseRelease(area(), Qt::LeftButton, {}, hasta);
    }
    void pulsar(const char* nombre)
    {
        auto* b = visible<QAbstractButton>(_editor, QString::fromLatin1(nombre));
        QVERIFY2(b, nombre);
        b->click();
    }
    void agregarTexto(const QString& texto)
    {
        pulsar("botonTexto");
        DialogoTexto* d = nullptr;
        QTRY_VERIFY((d = visible<DialogoTexto>(_editor, QStringLiteral("dialogoTexto"))));
        teclear(d->campo(), texto);
        hijo<QPushButton>(d, QStringLiteral("botonAceptar"))->click();
        QTRY_COMPARE(_editor->edicion().textos().size(), 1);
    }
    // "Listo" y la imagen que entrega el editor (nada si no entrega ninguna).
    std::optional<QByteArray> listo()
    {
        pulsar("botonListo");
        if (!QTest::qWaitFor([this] { return _resultado->listo; }, 15000)) qWarning("el editor no se cerró");
        return _resultado->valor.value_or(std::nullopt);
    }

private Q_SLOTS:
    void initTestCase() { aplicarApariencia(); }
    void init()
    {
        montar();
        auto selector = std::make_unique<SelectorImagenFijo>();
        _selector = selector.get();
        SelectorImagen::instalar(std::move(selector));
    }
    void cleanup()
    {
        // La corrutina de abrir() termina con la prueba: atrás si la prueba dejó el editor abierto.
        if (_editor && _resultado && !_resultado->listo) _editor->cerrar();
        if (_resultado) QTRY_VERIFY(_resultado->listo);
        _resultado.reset();
        SelectorImagen::instalar(nullptr);
        _selector = nullptr;
        desmontar();
    }

    // Cada fuente de la hoja: la cámara que falta o no da nada cae a los archivos, y la imagen sale en
    // JPEG de calidad 80 y a lo sumo 1024 de ancho.
    void elegirFoto_data()
    {
        QTest::addColumn<int>("opcion");
        QTest::addColumn<bool>("conCamara");
        QTest::addColumn<QSize>("tamCamara");
        QTest::addColumn<QSize>("tamArchivo");
        QTest::addColumn<int>("pedidasCamara");
        QTest::addColumn<int>("pedidosArchivo");
        QTest::addColumn<QSize>("esperado");
        QTest::newRow("sin cámara, tomar foto abre los archivos")
            << 0 << false << QSize() << QSize(2048, 1536) << 0 << 1 << QSize(1024, 768);
        QTest::newRow("la cámara que no da nada abre los archivos")
            << 0 << true << QSize() << QSize(2048, 1536) << 1 << 1 << QSize(1024, 768);
        QTest::newRow("foto de la cámara") << 0 << true << QSize(3000, 2000) << QSize(2048, 1536) << 1 << 0
                                           << QSize(1024, 683);
        QTest::newRow("galería con cámara") << 1 << true << QSize(3000, 2000) << QSize(640, 480) << 0 << 1
                                            << QSize(640, 480);
    }
    void elegirFoto()
    {
        QFETCH(int, opcion);
        QFETCH(bool, conCamara);
        QFETCH(QSize, tamCamara);
        QFETCH(QSize, tamArchivo);
        QFETCH(int, pedidasCamara);
        QFETCH(int, pedidosArchivo);
        QFETCH(QSize, esperado);
        _selector->conCamara = conCamara;
        if (tamCamara.isValid()) _selector->foto = SelectorImagenFijo::imagen(tamCamara, Qt::darkRed);
        _selector->archivo = SelectorImagenFijo::imagen(tamArchivo, Qt::darkGreen);
        const QByteArray fuente = opcion == 0 && tamCamara.isValid() ? *_selector->foto : *_selector->archivo;

        auto d = arrancar(elegirFotoProducto(_host));
        HojaInferior* hoja = nullptr;
        QTRY_VERIFY((hoja = visible<HojaInferior>(_host, QStringLiteral("hojaOpciones"))));
        auto* tomar = hijo<QPushButton>(hoja, QStringLiteral("opcion0"));
        QCOMPARE(tomar->text(), QStringLiteral("Tomar foto"));
        QCOMPARE(hijo<QPushButton>(hoja, QStringLiteral("opcion1"))->text(), QStringLiteral("Elegir de la galería"));
        hijo<QPushButton>(hoja, QStringLiteral("opcion%1").arg(opcion))->click();
        ESPERAR(d);

        QCOMPARE(_selector->pedidasCamara, pedidasCamara);
        QCOMPARE(_selector->pedidosArchivo, pedidosArchivo);
        QVERIFY(d->valor && *d->valor);
        const QByteArray jpeg = **d->valor;
        QCOMPARE(decodificar(jpeg, "JPEG").size(), esperado);
        // Mismos bytes que el JPEG de calidad 80 a 1024 de ancho: la calidad pedida llegó al codificador.
        QCOMPARE(jpeg, *reducirJpeg(fuente, 1024, 80));
    }

    // Cerrar la hoja no pide nada al selector y no da nada.
    void hojaCerrada()
    {
        _selector->archivo = SelectorImagenFijo::imagen({100, 100}, Qt::darkGreen);
        auto d = arrancar(elegirFotoProducto(_host));
        HojaInferior* hoja = nullptr;
        QTRY_VERIFY((hoja = visible<HojaInferior>(_host, QStringLiteral("hojaOpciones"))));
        QTest::keyClick(hoja, Qt::Key_Escape);
        ESPERAR(d);
        QVERIFY(d->valor && !*d->valor);
        QCOMPARE(_selector->pedidosArchivo + _selector->pedidasCamara, 0);
    }

    // "Listo" sin haber tocado nada: nada, se usa la foto elegida.
    void listoSinCambios()
    {
        abrirEditor(fotoConBorde());
        QVERIFY(!listo());
    }

    // El recorte manejado con el ratón y la imagen guardada: del tamaño del rectángulo a la escala de
    // captura, que para esta foto (más grande que el área en pantalla) es la de la foto.
    void recorte_data()
    {
        QTest::addColumn<QList<Arrastre>>("arrastres");
        QTest::addColumn<bool>("conTexto");
        QTest::addColumn<QSize>("esperado");
        QTest::addColumn<bool>("esquinaFinalRoja");
        const QPointF ai(0.08, 0.08), ab(0.92, 0.92);
        QTest::newRow("el de entrada corta los bordes") << QList<Arrastre>{} << false << QSize(860, 645) << false;
        QTest::newRow("de 0.004 a 0.998 no cuenta")
            << QList<Arrastre>{{ai, {0.004, 0.004}}, {ab, {0.998, 0.998}}} << false << QSize() << false;
        QTest::newRow("movido más allá del borde queda dentro")
            << QList<Arrastre>{{{0.5, 0.5}, {0.8, 0.8}}} << false << QSize(860, 645) << true;
        QTest::newRow("un asa se detiene a 0.1 del lado opuesto")
            << QList<Arrastre>{{ai, {0.97, 0.97}}} << false << QSize(102, 77) << false;
        QTest::newRow("casi toda la foto con un texto: la foto entera")
            << QList<Arrastre>{{ai, {0.004, 0.004}}, {ab, {0.998, 0.998}}} << true << QSize(1024, 768) << true;
    }
    void recorte()
    {
        QFETCH(QList<Arrastre>, arrastres);
        QFETCH(bool, conTexto);
        QFETCH(QSize, esperado);
        QFETCH(bool, esquinaFinalRoja);
        abrirEditor(fotoConBorde());
        if (conTexto) agregarTexto(QStringLiteral("Oferta"));
        pulsar("botonRecortar");
        QVERIFY(_editor->edicion().recortando());
        QCOMPARE(hijo<QAbstractButton>(_editor, QStringLiteral("botonRecortar"))->text(),
                 QStringLiteral("Aplicar recorte"));
        QVERIFY(visible<QAbstractButton>(_editor, QStringLiteral("botonQuitarRecorte")));
        for (const Arrastre& a : arrastres) arrastrar(a);
        pulsar("botonRecortar");
        QVERIFY(!_editor->edicion().recortando());
        QCOMPARE(area()->tamanoCaptura(), QSize(1024, 768));

        const std::optional<QByteArray> png = listo();
        QCOMPARE(png.has_value(), esperado.isValid());
        if (!png) return;
        const QImage img = decodificar(*png, "PNG");
        QCOMPARE(img.size(), esperado);
        QVERIFY(parecido(img.pixelColor(img.width() - 1, img.height() - 1), esquinaFinalRoja ? kBorde : kAdentro));
        // Sin el marco ni el sombreado del recorte: la esquina de arriba es foto, no blanco ni sombra.
        QVERIFY(parecido(img.pixelColor(0, 0), esperado == QSize(1024, 768) ? kBorde : kAdentro));
    }

    // El tamaño se detiene en 90 por más que se agrande, y en 12 por más que se achique.
    void tamanoDelTexto()
    {
        abrirEditor(fotoConBorde());
        agregarTexto(QStringLiteral("2x1"));
        QCOMPARE(_editor->edicion().textos().at(0).tamano, 30);
        for (int i = 0; i < 17; ++i) pulsar("botonMas");
        QCOMPARE(_editor->edicion().textos().at(0).tamano, 90);
        for (int i = 0; i < 30; ++i) pulsar("botonMenos");
        QCOMPARE(_editor->edicion().textos().at(0).tamano, 12);
    }

    // Un texto arrastrado más allá del borde queda con su centro en el borde; tocar fuera lo deselecciona.
    void arrastrarTexto()
    {
        abrirEditor(fotoConBorde());
        agregarTexto(QStringLiteral("Nuevo"));
        QTest::mouseClick(area(), Qt::LeftButton, {}, punto({0.1, 0.9}));
        QVERIFY(!_editor->edicion().seleccionado());
        QVERIFY(!hijo<QWidget>(_editor, QStringLiteral("botonMas"))->isVisible());
        arrastrar({{0.5, 0.4}, {-0.1, 1.1}});
        QCOMPARE(_editor->edicion().textos().at(0).posicion, QPointF(0, 1));
        QVERIFY(_editor->edicion().seleccionado() == 0);
        QVERIFY(hijo<QWidget>(_editor, QStringLiteral("botonMas"))->isVisible());
        // Con las herramientas del texto a la vista, todo se toca con el dedo.
        QCOMPARE(botonesBajos(_editor), QStringList());
        QVERIFY(listo().has_value());
    }
};

QTEST_MAIN(PruebaEditorFoto)
#include "prueba_editor_foto.moc"
