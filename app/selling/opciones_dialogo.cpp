#include "app/selling/opciones_dialogo.h"

#include "app/selling/muestras_catalogo.h"
#include "app/shell/recorrido.h"
#include "app/ui/chips.h"
#include "app/ui/etiqueta.h"
#include "app/ui/hoja_inferior.h"
#include "app/ui/iconos.h"
#include "core/async/espera.h"
#include "core/shell/tarin.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

struct Eleccion
{
    const char* texto;
    const char* valor;
};

const Eleccion kClases[] = {
    {"Almacenable", "almacenable"}, {"Consumible", "consumible"}, {"Servicio", "servicio"}};
const Eleccion kUnidades[] = {{"Unidad", "unidad"}, {"Libra (peso)", "libra"}, {"Paquete", "paquete"}};

QString lineaClase(const QString& clase)
{
    if (clase == QLatin1String("almacenable"))
        return QStringLiteral("Lleva inventario (se cuenta la existencia).");
    if (clase == QLatin1String("servicio"))
        return QStringLiteral("No lleva inventario (mano de obra, servicio).");
    return QStringLiteral("No lleva inventario (no se cuenta existencia).");
}

QString lineaItbis(bool gravado)
{
    return gravado ? QStringLiteral("Cobra 18% de ITBIS; en la factura sale gravado.")
                   : QStringLiteral("Exento (ej.: medicamentos): en la factura sale sin ITBIS. "
                                    "El precio al cliente no cambia.");
}

// Chips de selección única con sus valores de texto; elige el que vale `actual` (ninguno si no está).
Chips* chipsDe(QWidget* padre, const QString& nombre, const QList<std::pair<QString, QVariant>>& opciones,
               const QVariant& actual)
{
    auto* c = new Chips(Chips::Unica, padre);
    c->setObjectName(nombre);
    for (const auto& [texto, valor] : opciones) {
        const int i = c->agregar(texto, valor);
        if (valor == actual) c->fijarSeleccion({i});
    }
    return c;
}

QList<std::pair<QString, QVariant>> opcionesDe(const auto& tabla)
{
    QList<std::pair<QString, QVariant>> l;
    for (const Eleccion& e : tabla)
        l.append({QString::fromUtf8(e.texto), QString::fromLatin1(e.valor)});
    return l;
}

// Campo de un número de las reglas: dígitos, comas de miles y punto (quien lo lee quita las comas).
QLineEdit* campoDecimal(const QString& pista, double valor, QWidget* padre)
{
    auto* c = new QLineEdit(textoCampoNumero(valor), padre);
    c->setPlaceholderText(pista);
    c->setMinimumHeight(48);
    c->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    c->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*(\\.[0-9]*)?")), c));
    return c;
}

// Edita una copia de las opciones; "Guardar opciones" termina con las opciones nuevas en el QVariant.
class HojaOpcionesProducto : public HojaInferior
{
public:
    HojaOpcionesProducto(QWidget* anfitrion, const OpcionesProducto& opciones, const QString& titulo,
                         bool editarBase)
        : HojaInferior(anfitrion, titulo), _entrada(opciones), _clase(opciones.clasificacion),
          _ventaPor(opciones.ventaPor), _gravado(opciones.gravado)
    {
        setObjectName(QStringLiteral("hojaOpcionesProducto"));

        // Todo lo que edita se desplaza; "Guardar opciones" queda siempre a la vista debajo.
        _area = new QScrollArea(panel());
        _area->setObjectName(QStringLiteral("areaOpciones"));
        _area->setWidgetResizable(true);
        _area->setFrameShape(QFrame::NoFrame);
        _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _area->setFocusPolicy(Qt::NoFocus);
        _contenido = new QWidget;
        auto* caja = new QVBoxLayout(_contenido);
        caja->setContentsMargins(0, 0, 4, 0);
        caja->setSpacing(8);
        // Cada ajuste con su nombre a la izquierda: así caben dos reglas sin desplazar en una caja de 768.
        _ajustes = new QGridLayout;
        _ajustes->setHorizontalSpacing(16);
        _ajustes->setVerticalSpacing(14);
        caja->addLayout(_ajustes);

        auto* lineaC = _linea(lineaClase(_clase), QStringLiteral("textoClasificacion"));
        _seccion(QStringLiteral("Clasificación"),
                 chipsDe(_contenido, QStringLiteral("chipsClasificacion"), opcionesDe(kClases), _clase),
                 lineaC, [this, lineaC](const QVariant& v) {
                     _clase = v.toString();
                     lineaC->setText(lineaClase(_clase));
                 });
        auto* lineaI = _linea(lineaItbis(_gravado), QStringLiteral("textoItbis"));
        _seccion(QStringLiteral("ITBIS"),
                 chipsDe(_contenido, QStringLiteral("chipsItbis"),
                         {{QStringLiteral("18% ITBIS"), true}, {QStringLiteral("Exento"), false}}, _gravado),
                 lineaI, [this, lineaI](const QVariant& v) {
                     _gravado = v.toBool();
                     lineaI->setText(lineaItbis(_gravado));
                 });
        auto* lineaL =
            _linea(QStringLiteral("Permite vender media libra, cuarto, etc. (cantidad con decimales)."),
                   QStringLiteral("textoLibra"));
        lineaL->setVisible(_ventaPor == QLatin1String("libra"));
        _seccion(QStringLiteral("Se vende por"),
                 chipsDe(_contenido, QStringLiteral("chipsVentaPor"), opcionesDe(kUnidades), _ventaPor),
                 lineaL, [this, lineaL](const QVariant& v) {
                     _ventaPor = v.toString();
                     lineaL->setVisible(_ventaPor == QLatin1String("libra"));
                 });

        if (editarBase) {
            auto* fila = new QHBoxLayout;
            fila->setSpacing(8);
            fila->addWidget(
                Etiqueta::con(QStringLiteral("RD$ "), QStringLiteral("prefijoMonto"), {}, _contenido));
            _base = campoDecimal({}, opciones.base, _contenido);
            _base->setObjectName(QStringLiteral("campoBase"));
            fila->addWidget(_base, 1);
            _ajustes->addWidget(_titulo(QStringLiteral("Precio por unidad")), _filasAjustes, 0, Qt::AlignTop);
            _ajustes->addLayout(fila, _filasAjustes++, 1);
        }

        caja->addSpacing(6);
        auto* cabecera = new QHBoxLayout;
        cabecera->addWidget(
            Etiqueta::con(QStringLiteral("Precios por cantidad"), QStringLiteral("titulo"), {}, _contenido),
            1);
        _agregar =
            new QPushButton(Iconos::de(Icono::agregar, Colores::cyan), QStringLiteral("Agregar"), _contenido);
        _agregar->setObjectName(QStringLiteral("botonAgregarRegla"));
        _agregar->setProperty("rol", QStringLiteral("texto"));
        _agregar->setCursor(Qt::PointingHandCursor);
        connect(_agregar, &QPushButton::clicked, this, [this] { _agregarRegla({}, true); });
        cabecera->addWidget(_agregar);
        caja->addLayout(cabecera);
        caja->addWidget(
            _linea(QStringLiteral("Rebaja por volumen o precio por paquete: \"a partir de N, RD$ P c/u\". "
                                  "Se aplica solo al vender."),
                   QStringLiteral("explicacionReglas")));
        _sinReglas =
            _linea(QStringLiteral("Sin rebajas. Se vende al precio normal."), QStringLiteral("sinReglas"));
        caja->addWidget(_sinReglas);
        _filas = new QVBoxLayout;
        _filas->setSpacing(8);
        caja->addLayout(_filas);
        caja->addStretch();
        for (const ReglaPrecio& r : opciones.reglas)
            _agregarRegla(r, false);
        _sinReglas->setVisible(_reglas.isEmpty());

        _area->setWidget(_contenido);
        cuerpo()->addWidget(_area);

        auto* guardar = new QPushButton(QStringLiteral("Guardar opciones"), panel());
        guardar->setObjectName(QStringLiteral("botonGuardarOpciones"));
        guardar->setMinimumHeight(52);
        connect(guardar, &QPushButton::clicked, this, [this] { _guardar(); });
        cuerpo()->addSpacing(8);
        cuerpo()->addWidget(guardar);

        // Con Tab (también al dar la vuelta desde el botón de abajo) el campo enfocado se trae a la vista.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ahora) {
            if (ahora && _contenido->isAncestorOf(ahora)) _traerALaVista(ahora);
        });
        connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this,
                [this] { _reacomodar(); });
    }

    void abrir()
    {
        _colocar();
        HojaInferior::abrir();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        _colocar();
        HojaInferior::resizeEvent(e);
        // El teclado en pantalla (si lo hay) tapa el pie: la hoja se apoya encima de él.
        const int teclado = _teclado();
        if (teclado > 0) panel()->move(panel()->x(), qMax(0, height() - teclado - panel()->height()));
    }

private:
    static int _teclado()
    {
        return qMax(0, int(QGuiApplication::inputMethod()->keyboardRectangle().height()));
    }

    // El área toma el alto de lo que muestra mientras quepa en el 90 % del alto sobre el teclado; de ahí
    // en adelante se desplaza.
    void _colocar()
    {
        const int objetivo = qMin(height() * 9 / 10, height() - _teclado());
        const int ancho = qMin(width(), anchoMaximo);
        // Las cajas anidadas guardan su medida: activar la de arriba las invalida todas.
        const auto medir = [](QLayout* caja, int ancho) {
            caja->invalidate();
            caja->activate();
            return caja->hasHeightForWidth() ? caja->totalHeightForWidth(ancho)
                                             : caja->totalSizeHint().height();
        };
        QLayout* l = panel()->layout();
        _area->setFixedHeight(0);
        const int resto = medir(l, ancho);
        const QMargins m = l->contentsMargins();
        const int contenido = medir(_contenido->layout(), ancho - m.left() - m.right());
        _area->setFixedHeight(qMin(contenido, qMax(96, objetivo - resto)));
        l->invalidate();
        l->activate();
    }

    // Entero a la vista: ensureWidgetVisible de un campo solo mira el cursor y lo deja a medio cortar.
    void _traerALaVista(QWidget* w)
    {
        const QPoint centro = w->mapTo(_contenido, w->rect().center());
        _area->ensureVisible(centro.x(), centro.y(), w->width() / 2 + 8, w->height() / 2 + 8);
    }

    // Línea de texto gris que salta de renglón.
    Etiqueta* _linea(const QString& texto, const QString& nombre)
    {
        auto* e = Etiqueta::con(texto, QStringLiteral("secundario"), nombre, _contenido);
        e->setWordWrap(true);
        return e;
    }

    // Título, chips y la línea que explica lo elegido; `alElegir` recibe el valor del chip tocado.
    // Nombre de un ajuste, a la altura de la primera fila de lo que lo cambia.
    Etiqueta* _titulo(const QString& texto)
    {
        auto* e = Etiqueta::con(texto, QStringLiteral("titulo"), {}, _contenido);
        e->setMinimumHeight(48);
        e->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return e;
    }

    void _seccion(const QString& titulo, Chips* chips, QLabel* linea,
                  const std::function<void(const QVariant&)>& alElegir)
    {
        const int fila = _filasAjustes++;
        auto* t = _titulo(titulo);
        // Los chips miden 40: el nombre se centra con ellos.
        t->setMinimumHeight(40);
        _ajustes->addWidget(t, fila, 0, Qt::AlignTop);
        auto* columna = new QVBoxLayout;
        columna->setSpacing(6);
        columna->addWidget(chips);
        columna->addWidget(linea);
        _ajustes->addLayout(columna, fila, 1);
        connect(chips, &Chips::seleccionCambiada, this, [this, chips, alElegir] {
            alElegir(chips->valor(chips->elegido()));
            _reacomodar();
        });
    }

    // Vuelve a medir y a poner la hoja cuando cambia lo que muestra o el teclado en pantalla.
    void _reacomodar()
    {
        QResizeEvent e(size(), size());
        resizeEvent(&e);
    }

    void _agregarRegla(const ReglaPrecio& r, bool nueva)
    {
        auto* fila = new QWidget(_contenido);
        auto* h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(new Etiqueta(QStringLiteral("A partir de"), fila));
        auto* desde = campoDecimal(QStringLiteral("N"), r.desde, fila);
        desde->setFixedWidth(84);
        h->addWidget(desde);
        h->addWidget(new Etiqueta(QStringLiteral("→ RD$"), fila));
        auto* precio = campoDecimal(QStringLiteral("c/u"), r.precio, fila);
        h->addWidget(precio, 1);
        auto* quitar = new QPushButton(Iconos::de(Icono::cerrar, Colores::rojo), QString(), fila);
        quitar->setProperty("rol", QStringLiteral("quitarRenglon"));
        quitar->setToolTip(QStringLiteral("Quitar"));
        quitar->setAccessibleName(QStringLiteral("Quitar"));
        quitar->setFixedSize(44, 44);
        quitar->setIconSize(QSize(20, 20));
        h->addWidget(quitar);

        const QPointer<QWidget> f(fila);
        // Cada cambio se lee al momento; lo que no se lee como número guarda 0.
        connect(desde, &QLineEdit::textChanged, this, [this, f](const QString& t) {
            const qsizetype i = _filasRegla.indexOf(f.data());
            if (i >= 0) _reglas[i].desde = leerCampoNumero(t).value_or(0);
        });
        connect(precio, &QLineEdit::textChanged, this, [this, f](const QString& t) {
            const qsizetype i = _filasRegla.indexOf(f.data());
            if (i >= 0) _reglas[i].precio = leerCampoNumero(t).value_or(0);
        });
        connect(quitar, &QPushButton::clicked, this, [this, f] { _quitarRegla(f.data()); });
        // Tab sigue el orden en pantalla aunque la fila se cree después de "Guardar opciones".
        QWidget* anterior = _filasRegla.isEmpty() ? static_cast<QWidget*>(_agregar)
                                                  : _filasRegla.constLast()->findChild<QPushButton*>();
        QWidget::setTabOrder(anterior, desde);
        QWidget::setTabOrder(desde, precio);
        QWidget::setTabOrder(precio, quitar);
        _reglas.append(r);
        _filasRegla.append(fila);
        _filas->addWidget(fila);
        fila->show();
        _nombrarFilas();
        if (!nueva) return;
        _sinReglas->hide();
        _reacomodar();
        desde->setFocus(Qt::OtherFocusReason);
        // Se trae a la vista cuando el área ya la acomodó.
        QTimer::singleShot(0, desde, [this, desde] { _traerALaVista(desde); });
    }

    void _quitarRegla(QWidget* fila)
    {
        const qsizetype i = _filasRegla.indexOf(fila);
        if (i < 0) return;
        _reglas.removeAt(i);
        _filasRegla.removeAt(i);
        // El foco no se pierde con la fila: pasa a "Agregar".
        _agregar->setFocus(Qt::OtherFocusReason);
        // Se borra después: el clic que la quita sale de uno de sus botones.
        fila->hide();
        fila->setObjectName({});
        fila->deleteLater();
        _nombrarFilas();
        _sinReglas->setVisible(_reglas.isEmpty());
        _reacomodar();
    }

    // Los nombres siguen el orden en pantalla: la regla i tiene "campoDesde<i>", "campoPrecio<i>" y
    // "quitarRegla<i>".
    void _nombrarFilas()
    {
        for (qsizetype i = 0; i < _filasRegla.size(); ++i) {
            QWidget* fila = _filasRegla.at(i);
            fila->setObjectName(QStringLiteral("filaRegla%1").arg(i));
            const auto campos = fila->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
            campos.at(0)->setObjectName(QStringLiteral("campoDesde%1").arg(i));
            campos.at(1)->setObjectName(QStringLiteral("campoPrecio%1").arg(i));
            fila->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)
                ->setObjectName(QStringLiteral("quitarRegla%1").arg(i));
        }
    }

    void _guardar()
    {
        const QString textoBase = _base ? _base->text() : QString();
        terminar(QVariant::fromValue(
            opcionesGuardadas(_entrada, _clase, _ventaPor, _gravado, textoBase, _reglas)));
    }

    const OpcionesProducto _entrada;
    QString _clase;
    QString _ventaPor;
    bool _gravado;
    QGridLayout* _ajustes;
    int _filasAjustes = 0;
    QLineEdit* _base = nullptr;
    QList<ReglaPrecio> _reglas;
    QList<QWidget*> _filasRegla;
    QScrollArea* _area;
    QWidget* _contenido;
    QVBoxLayout* _filas;
    QLabel* _sinReglas;
    QPushButton* _agregar;
};

} // namespace

QCoro::Task<std::optional<OpcionesProducto>>
mostrarOpcionesProducto(QWidget* contexto, OpcionesProducto opciones, QString titulo, bool editarBase)
{
    auto* hoja = new HojaOpcionesProducto(contexto, opciones, titulo, editarBase);
    hoja->abrir();
    const std::optional<QVariant> r = co_await hoja->resultado();
    if (!r) co_return std::nullopt;
    co_return r->value<OpcionesProducto>();
}

namespace {

// Muestra del recorrido: el precio editable y dos rebajas.
Pantalla* muestraOpciones(ContextoRecorrido&)
{
    auto* p = MuestrasCatalogo::anfitrion(QStringLiteral("anfitrionOpcionesProducto"));
    OpcionesProducto o;
    o.base = 1250.5;
    o.costo = 900;
    o.reglas = {{6, 1200}, {12, 1150}};
    tarin::lanzar([](QWidget* anfitrion, OpcionesProducto muestra) -> QCoro::Task<> {
        co_await mostrarOpcionesProducto(anfitrion, muestra,
                                         QStringLiteral("Aceite de oliva extra virgen 1 L"), true);
    }(p, o));
    return p;
}

} // namespace

TARIN_RECORRIDO("opciones_producto", muestraOpciones)
