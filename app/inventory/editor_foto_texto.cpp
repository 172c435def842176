/*
 * Full-screen photo editor. It decodes the incoming bytes and gives them, with the EdicionFoto
 * state, to an AreaFoto that draws the photo and takes touches. A bottom bar holds buttons that
 * each change _edicion and then call _refrescar to bring titles, enabled states and hints back in
 * line. MarcoProporcion keeps the area at the photo's aspect ratio. abrir pushes the editor on the
 * Navegador and waits for its closing value. _listo clears the selection, applies any pending crop
 * and waits for one repaint, then captures the area, cuts it to the crop when that counts, and
 * closes with PNG bytes or with an empty QVariant.
 */
#include "app/inventory/editor_foto_texto.h"

#include "app/inventory/area_foto.h"
#include "app/shell/navegador.h"
#include "app/ui/barra_app.h"
#include "app/ui/dialogo_texto.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/async/espera.h"
#include "core/shell/tarin.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Space kept on every side between the frame's edges and the photo area.
constexpr int kMargen = 12;

// Centra su único hijo, el área de la foto, con la proporción de la foto y lo más grande que quepa.
class MarcoProporcion : public QWidget
{
public:
    // Reparents the area to this frame, so its geometry comes only from resizeEvent below.
    MarcoProporcion(AreaFoto* area, QWidget* parent) : QWidget(parent), _area(area) { area->setParent(this); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QRectF libre = QRectF(rect()).adjusted(kMargen, kMargen, -kMargen, -kMargen);
        // When the margins leave no room, the area keeps whatever geometry it had before.
        if (libre.width() <= 0 || libre.height() <= 0) return;
        const double proporcion = _area->proporcion();
        // Fits to the width first and falls back to fitting the height when that is too tall. With
        // 400×300 free and proporcion 2.0 the result is 400×200, which fits. With proporcion 1.0
        // it is 400×400, which is too tall, so it becomes 300×300.
        QSizeF tam(libre.width(), libre.width() / proporcion);
        if (tam.height() > libre.height()) tam = QSizeF(libre.height() * proporcion, libre.height());
        QRectF r(QPointF(), tam);
        // The fitted rectangle is centered in the free space, leaving equal bands on the long
        // sides.
        r.moveCenter(libre.center());
        _area->setGeometry(r.toRect());
    }

private:
    AreaFoto* _area;
};

QImage decodificar(const QByteArray& bytes)
{
    QBuffer entrada;
    entrada.setData(bytes);
    QImageReader lector(&entrada);
    // With auto-transform the reader applies the orientation stored in the image metadata, so
    // camera photos come out upright. A failed read returns a null QImage.
    lector.setAutoTransform(true);
    return lector.read();
}

// Hoja de estilo propia: la foto se edita sobre negro, con botones claros de contorno.
QString estilo()
{
    const QString blanco = Colores::blanco.name();
    const QString negro = QColor(Qt::black).name();
    // %1 is white and %2 is black. The [lleno="true"] rule gives the filled look that _refrescar
    // turns on for the crop button while cropping.
    return QStringLiteral(
               "EditorFotoTexto { background: %2; }"
               "#barraEdicionFoto { background: rgba(255, 255, 255, 24); }"
               "#barraEdicionFoto QLabel { color: rgba(255, 255, 255, 190); }"
               "#barraEdicionFoto QPushButton { color: %1; background: transparent; min-height: 40px;"
               " border: 1px solid rgba(255, 255, 255, 140); border-radius: 20px; padding: 0 18px; }"
               "#barraEdicionFoto QPushButton:disabled { color: rgba(255, 255, 255, 80);"
               " border-color: rgba(255, 255, 255, 60); }"
               "#barraEdicionFoto QPushButton[lleno=\"true\"] { background: %1; color: %2; }"
               "#barraEdicionFoto QToolButton { background: transparent; border: none; }")
        .arg(blanco, negro);
}

QString estiloColor(const QColor& c, bool actual)
{
    // El color actual lleva el aro blanco más grueso.
    return QStringLiteral("QToolButton { background: %1; border-radius: 20px; border: %2px solid %3; }")
        .arg(c.name(), actual ? QStringLiteral("4") : QStringLiteral("2"),
             actual ? Colores::blanco.name() : QStringLiteral("rgba(255, 255, 255, 120)"));
}

} // namespace

// The constructor ends with _refrescar, so an editor started with texts or a crop shows the
// matching bar from the start.
EditorFotoTexto::EditorFotoTexto(const QByteArray& foto, EdicionFoto inicial, QWidget* parent)
    : Pantalla(parent), _edicion(std::move(inicial))
{
    setObjectName(QStringLiteral("editorFotoTexto"));
    setStyleSheet(estilo());
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);

    _barra = new BarraApp(QStringLiteral("Editar foto"), this);
    QToolButton* listoBoton =
        _barra->agregarAccion(QStringLiteral("Listo"), QString(), QStringLiteral("botonListo"));
    // The click only launches _listo as a task and does not wait for it; _guardando stops a second
    // run.
    connect(listoBoton, &QToolButton::clicked, this, [this] { tarin::lanzar(_listo()); });
    caja->addWidget(_barra);

    // The area is created without a parent; MarcoProporcion below makes it its child.
    _area = new AreaFoto(_edicion, decodificar(foto));
    connect(_area, &AreaFoto::cambiada, this, &EditorFotoTexto::_refrescar);
    // Stretch factor 1 gives the frame all the height that the two bars leave.
    caja->addWidget(new MarcoProporcion(_area, this), 1);

    auto* barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("barraEdicionFoto"));
    barra->setAttribute(Qt::WA_StyledBackground, true);
    auto* abajo = new QVBoxLayout(barra);
    abajo->setContentsMargins(16, 10, 16, 12);
    abajo->setSpacing(8);
    // _herramientasTexto creates _menos, _mas and _colores, which _refrescar reads. It must
    // therefore run before the first _refrescar.
    _herramientas = _herramientasTexto();
    abajo->addWidget(_herramientas);

    auto* botones = new QHBoxLayout;
    botones->setSpacing(12);
    botones->addStretch();
    _botonTexto = new QPushButton(QStringLiteral("Texto"), barra);
    _botonTexto->setObjectName(QStringLiteral("botonTexto"));
    connect(_botonTexto, &QPushButton::clicked, this, [this] { tarin::lanzar(_agregarTexto()); });
    botones->addWidget(_botonTexto);
    _botonRecortar = new QPushButton(QStringLiteral("Recortar"), barra);
    _botonRecortar->setObjectName(QStringLiteral("botonRecortar"));
    connect(_botonRecortar, &QPushButton::clicked, this, &EditorFotoTexto::_alternarRecorte);
    botones->addWidget(_botonRecortar);
    botones->addStretch();
    abajo->addLayout(botones);

    _quitarRecorte = new QPushButton(QStringLiteral("Quitar recorte"), barra);
    _quitarRecorte->setObjectName(QStringLiteral("botonQuitarRecorte"));
    connect(_quitarRecorte, &QPushButton::clicked, this, [this] {
        _edicion.quitarRecorte();
        _refrescar();
    });
    abajo->addWidget(_quitarRecorte, 0, Qt::AlignHCenter);
    _pista = new Etiqueta(barra);
    _pista->setObjectName(QStringLiteral("pistaEdicionFoto"));
    _pista->setAlignment(Qt::AlignCenter);
    abajo->addWidget(_pista);
    caja->addWidget(barra);

    _refrescar();
}

// Builds the tool row for the selected text: size down, size up, one round button per entry of
// EdicionFoto::colores() and delete. Every button changes _edicion and then calls _refrescar. The
// row has no parent until the constructor adds it to the layout.
QWidget* EditorFotoTexto::_herramientasTexto()
{
    auto* fila = new QWidget;
    auto* caja = new QHBoxLayout(fila);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(10);
    caja->addStretch();
    _menos = new QPushButton(QStringLiteral("A−"), fila);
    _menos->setObjectName(QStringLiteral("botonMenos"));
    connect(_menos, &QPushButton::clicked, this, [this] {
        _edicion.cambiarTamano(-1);
        _refrescar();
    });
    caja->addWidget(_menos);
    _mas = new QPushButton(QStringLiteral("A+"), fila);
    _mas->setObjectName(QStringLiteral("botonMas"));
    connect(_mas, &QPushButton::clicked, this, [this] {
        _edicion.cambiarTamano(1);
        _refrescar();
    });
    caja->addWidget(_mas);
    caja->addSpacing(8);
    const QList<QColor>& colores = EdicionFoto::colores();
    // _colores keeps the order of EdicionFoto::colores(); _refrescar matches button i to color i
    // by that order.
    for (int i = 0; i < colores.size(); ++i) {
        auto* punto = new QToolButton(fila);
        punto->setObjectName(QStringLiteral("color%1").arg(i));
        punto->setFixedSize(40, 40);
        punto->setCursor(Qt::PointingHandCursor);
        const QColor c = colores.at(i);
        // The color is captured by value, so each button keeps its own color.
        connect(punto, &QToolButton::clicked, this, [this, c] {
            _edicion.colorear(c);
            _refrescar();
        });
        _colores.append(punto);
        caja->addWidget(punto);
    }
    caja->addSpacing(8);
    auto* borrar = new QToolButton(fila);
    borrar->setObjectName(QStringLiteral("botonBorrarTexto"));
    borrar->setIcon(Iconos::de(Icono::papelera, Colores::rojoClaro));
    borrar->setIconSize(QSize(24, 24));
    borrar->setFixedSize(40, 40);
    connect(borrar, &QToolButton::clicked, this, [this] {
        _edicion.borrarSeleccionado();
        _refrescar();
    });
    caja->addWidget(borrar);
    caja->addStretch();
    return fila;
}

void EditorFotoTexto::_refrescar()
{
    const bool recortando = _edicion.recortando();
    const std::optional<int> elegido = _edicion.seleccionado();
    _barra->fijarTitulo(recortando ? QStringLiteral("Recortar") : QStringLiteral("Editar foto"));
    // The text tools show only while a text is selected and the editor is not cropping.
    _herramientas->setVisible(elegido && !recortando);
    if (elegido) {
        // Relies on seleccionado() yielding a valid index into textos().
        const TextoFoto& t = _edicion.textos().at(*elegido);
        // The size buttons turn off at tamanoMinimo and tamanoMaximo, so a tap can never push the
        // size past a limit.
        _menos->setEnabled(t.tamano > EdicionFoto::tamanoMinimo);
        _mas->setEnabled(t.tamano < EdicionFoto::tamanoMaximo);
        for (int i = 0; i < _colores.size(); ++i)
            _colores.at(i)->setStyleSheet(
                estiloColor(EdicionFoto::colores().at(i), EdicionFoto::colores().at(i) == t.color));
    }
    // Adding text is blocked while a crop is in progress.
    _botonTexto->setEnabled(!recortando);
    _botonRecortar->setText(recortando ? QStringLiteral("Aplicar recorte") : QStringLiteral("Recortar"));
    _botonRecortar->setProperty("lleno", recortando);
    // Needed so that the lleno selector of the stylesheet follows the property just set.
    _botonRecortar->style()->unpolish(_botonRecortar);
    _botonRecortar->style()->polish(_botonRecortar);
    _quitarRecorte->setVisible(recortando);
    _pista->setVisible(!recortando);
    _pista->setText(_edicion.textos().isEmpty()
                        ? QStringLiteral("Escribe texto o recorta la foto")
                        : QStringLiteral("Arrastra el texto para moverlo · tócalo para tamaño/color"));
    // Repaints the area, because the edition can change without any change in geometry.
    _area->update();
}

QCoro::Task<> EditorFotoTexto::_agregarTexto()
{
    // The text dialog is awaited and the editor may be destroyed meanwhile, so vivo is checked
    // before any member is touched.
    QPointer vivo(this);
    OpcionesTexto o;
    o.titulo = QStringLiteral("Escribe el texto");
    o.pista = QStringLiteral("Ej: Oferta, 2x1, Nuevo…");
    o.textoAceptar = QStringLiteral("Agregar");
    const std::optional<QString> texto = co_await pedirTexto(this, o);
    if (!vivo || !texto) co_return;
    // Refreshes only when agregar accepts the text.
    if (_edicion.agregar(*texto)) _refrescar();
}

// The same button enters crop mode and, on a second tap, applies the crop.
void EditorFotoTexto::_alternarRecorte()
{
    if (_edicion.recortando())
        _edicion.aplicarRecorte();
    else
        _edicion.entrarRecorte();
    _refrescar();
}

QCoro::Task<> EditorFotoTexto::_listo()
{
    // Ignores taps while a save is under way. No shown path sets _guardando back to false.
    if (_guardando) co_return;
    // With no changes the editor closes without a value, so abrir gives nothing and the caller
    // keeps the original photo.
    if (!_edicion.hayCambios()) {
        cerrar();
        co_return;
    }
    _guardando = true;
    QPointer vivo(this);
    // corta is taken before the selection and crop calls below, and decides whether the capture is
    // cut to recorteEnPixeles.
    const bool corta = _edicion.recorteCuenta();
    _edicion.seleccionar(std::nullopt);
    _edicion.aplicarRecorte();
    _refrescar();
    // Que la pantalla se redibuje sin la selección ni las asas antes de capturar.
    if (_area->isVisible()) {
        // The wait on pintada is set up before repaint(), which paints at once, so the signal is
        // not missed.
        const auto pintada = tarin::esperarSenal(_area, &AreaFoto::pintada);
        _area->repaint();
        co_await pintada;
        if (!vivo) co_return;
    }
    QImage captura = _area->capturar();
    // The crop is turned into a pixel rectangle for the capture's actual size before cutting.
    if (!captura.isNull() && corta) captura = captura.copy(_edicion.recorteEnPixeles(captura.size()));
    QByteArray png;
    QBuffer salida(&png);
    salida.open(QIODevice::WriteOnly);
    // A null capture or a failed PNG encode leaves png empty, which leads to closing without a
    // value.
    if (captura.isNull() || !captura.save(&salida, "PNG")) png.clear();
    // Sin imagen, nada: quien abrió el editor usa la foto elegida.
    cerrar(png.isEmpty() ? QVariant() : QVariant(png));
}

// Without a Navegador for contexto no editor is shown and the result is nothing.
QCoro::Task<std::optional<QByteArray>> EditorFotoTexto::abrir(QWidget* contexto, QByteArray bytes)
{
    Navegador* nav = Navegador::de(contexto);
    if (!nav) co_return std::nullopt;
    // The editor starts with an empty edition. r is whatever the screen passed to cerrar.
    const QVariant r = co_await nav->empujar(new EditorFotoTexto(bytes));
    const QByteArray png = r.toByteArray();
    // An empty value, or a close that carries none, becomes nullopt.
    if (png.isEmpty()) co_return std::nullopt;
    co_return png;
}
