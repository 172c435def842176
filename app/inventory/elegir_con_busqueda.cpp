/*
 * Shows a bottom sheet with a search field and one FilaLista per entry, filters the rows while the
 * user types, and returns the value of the tapped row. HojaElegir builds every row once in its
 * constructor. _filtrar hides the rows that do not match, and _colocar sizes the panel when the
 * sheet opens, on each resize and after each filter. elegirConBusqueda creates the sheet, opens
 * it, awaits its resultado and turns the QVariant into a string.
 */
#include "app/inventory/elegir_con_busqueda.h"

#include "app/selling/fila_lista.h"
#include "app/ui/etiqueta.h"
#include "app/ui/hoja_inferior.h"
#include "app/ui/teclado.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QString kSinCoincidencias = QStringLiteral("Sin coincidencias.");

class HojaElegir : public HojaInferior
{
public:
    HojaElegir(QWidget* anfitrion, const QString& titulo, const QList<EntradaLista>& entradas)
        : HojaInferior(anfitrion, titulo), _entradas(entradas)
    {
        setObjectName(QStringLiteral("hojaElegir"));
        _campo = ListaBusqueda::campo(panel(), QStringLiteral("campoBuscar"),
                                      QStringLiteral("Escribe para buscar"));
        _campo->setClearButtonEnabled(true);
        // The sheet filters the field's keys, so Down and Enter are handled here before the line
        // edit sees them.
        _campo->installEventFilter(this);
        cuerpo()->addWidget(_campo);
        _vacio = Etiqueta::con(kSinCoincidencias, QStringLiteral("secundario"),
                               QStringLiteral("sinCoincidencias"), panel());
        _vacio->setAlignment(Qt::AlignCenter);
        _vacio->hide();
        cuerpo()->addWidget(_vacio);

        _area = new QScrollArea(panel());
        _area->setObjectName(QStringLiteral("listaElegir"));
        _area->setWidgetResizable(true);
        _area->setFrameShape(QFrame::NoFrame);
        _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _area->setFocusPolicy(Qt::NoFocus);
        auto* lista = new QWidget;
        auto* filas = new QVBoxLayout(lista);
        filas->setContentsMargins(0, 0, 0, 0);
        filas->setSpacing(0);
        // Row i is built from entry i; _filtrar relies on the same index to pair rows with labels.
        for (int i = 0; i < _entradas.size(); ++i) {
            auto* f = new FilaLista(lista);
            f->setObjectName(QStringLiteral("filaElegir%1").arg(i));
            f->fijarTitulo(_entradas.at(i).etiqueta, 2);
            Teclado::recorrerConFlechas(f);
            const QString valor = _entradas.at(i).valor;
            // Tapping a row ends the sheet with that entry's value.
            connect(f, &FilaLista::clicked, this, [this, valor] { terminar(valor); });
            filas->addWidget(f);
            _filas.append(f);
        }
        filas->addStretch();
        _area->setWidget(lista);
        cuerpo()->addWidget(_area);
        connect(_campo, &QLineEdit::textChanged, this, [this](const QString& t) { _filtrar(t); });
    }

    // Sizes the panel before the base opens it, then focuses the field so typing filters at once.
    void abrir()
    {
        _colocar();
        HojaInferior::abrir();
        _campo->setFocus(Qt::OtherFocusReason);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        _colocar();
        HojaInferior::resizeEvent(e);
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == _campo && e->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(e)->key();
            // Null when no row is visible; both keys then fall through to the field.
            FilaLista* primera = _primeraVisible();
            // Flecha abajo baja a la lista; Enter toma la primera que queda.
            if (tecla == Qt::Key_Down && primera) {
                primera->setFocus(Qt::TabFocusReason);
                _area->ensureWidgetVisible(primera);
                return true;
            }
            if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && primera) {
                primera->click();
                return true;
            }
        }
        return HojaInferior::eventFilter(o, e);
    }

private:
    FilaLista* _primeraVisible() const
    {
        for (FilaLista* f : _filas)
            if (!f->isHidden()) return f;
        return nullptr;
    }

    void _filtrar(const QString& texto)
    {
        // Matching is a case-insensitive substring test on etiqueta. A blank query matches every
        // row, since every string contains the empty string.
        const QString buscado = texto.trimmed().toLower();
        bool alguna = false;
        for (int i = 0; i < _filas.size(); ++i) {
            const bool queda = _entradas.at(i).etiqueta.toLower().contains(buscado);
            alguna = alguna || queda;
            _filas.at(i)->setVisible(queda);
        }
        // When nothing matches, only the "Sin coincidencias." label shows.
        _vacio->setVisible(!alguna);
        _colocar();
        // Scrolls back to the top, so the first match is in view.
        _area->verticalScrollBar()->setValue(0);
    }

    // La lista crece con sus entradas hasta que la hoja llega al 80 % del alto.
    void _colocar()
    {
        // The panel is never wider than anchoMaximo, and it is centered horizontally further down.
        const int ancho = qMin(width(), anchoMaximo);
        // Lo que mide la hoja sin la lista, al ancho que tendrá: el título puede partirse en dos líneas.
        _area->setFixedHeight(0);
        const int resto = _altoPanel(ancho);
        QWidget* lista = _area->widget();
        const int anchoLista = qMax(0, ancho - 40);
        const int contenido =
            lista->hasHeightForWidth() ? lista->heightForWidth(anchoLista) : lista->sizeHint().height();
        // The list takes its content height, capped by 80 % of the host minus the rest of the
        // panel, and never below 0. A host of 1000 with rest 300 and content 700 gives min(700,
        // 500) = 500, and the list scrolls. Content of 200 gives 200.
        _area->setFixedHeight(qMax(0, qMin(contenido, height() * 8 / 10 - resto)));
        const int alto = _altoPanel(ancho);
        // The panel sits against the bottom edge at the height just measured.
        panel()->setGeometry((width() - ancho) / 2, height() - alto, ancho, alto);
    }

    int _altoPanel(int ancho) const
    {
        QLayout* l = panel()->layout();
        // Invalidating and activating forces the layout to recompute now, with the new fixed
        // height of the list, instead of on a later event.
        l->invalidate();
        l->activate();
        return panel()->hasHeightForWidth() ? panel()->heightForWidth(ancho) : panel()->sizeHint().height();
    }

    QList<EntradaLista> _entradas;
    QLineEdit* _campo;
    QLabel* _vacio;
    QScrollArea* _area;
    QList<FilaLista*> _filas;
};

} // namespace

QCoro::Task<std::optional<QString>> elegirConBusqueda(QWidget* contexto, QString titulo,
                                                      QList<EntradaLista> entradas)
{
    auto* hoja = new HojaElegir(contexto, titulo, entradas);
    hoja->abrir();
    const std::optional<QVariant> r = co_await hoja->resultado();
    // A sheet closed any other way gives nothing.
    if (!r) co_return std::nullopt;
    co_return r->toString();
}
