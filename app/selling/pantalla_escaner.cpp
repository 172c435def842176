/*
 * Captures one code, either typed by a USB reader that ends with Enter or entered by hand. Both
 * Enter in the field and the Use button reach `_usar`, which closes the screen with the trimmed
 * text. `escanearCodigo` finds the navigator that owns a given widget, pushes this screen, waits,
 * and turns an empty result into nothing. Focus is kept on the field by the focus proxy, by giving
 * the buttons tab focus only, and by a deferred `setFocus` after showing.
 */
#include "app/selling/pantalla_escaner.h"

#include "app/shell/navegador.h"
#include "app/shell/recorrido.h"
#include "app/ui/barra_app.h"
#include "app/ui/etiqueta.h"
#include "app/ui/formulario.h"
#include "app/ui/iconos.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// El lector en un círculo gris: la marca grande de la pantalla.
class MarcaLector : public QWidget
{
public:
    explicit MarcaLector(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("marcaLector"));
        setFixedSize(120, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Colores::grisClaro);
        p.drawEllipse(rect());
        // The 64 px icon is centred in the 120 px circle at offset (120 - 64) / 2 = 28.
        constexpr int kLado = 64;
        p.drawPixmap((width() - kLado) / 2, (height() - kLado) / 2,
                     Iconos::imagen(Icono::lector, Colores::navy, kLado));
    }
};

} // namespace

PantallaEscaner::PantallaEscaner(const QString& titulo, QWidget* parent) : Pantalla(parent)
{
    setObjectName(QStringLiteral("pantallaEscaner"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    fuera->setSpacing(0);
    fuera->addWidget(new BarraApp(titulo, this));
    auto* cuerpo = new QWidget(this);
    fuera->addWidget(cuerpo, 1);
    // The content sits in a column at most 480 px wide, with stretches above and below that centre
    // it vertically.
    QVBoxLayout* caja = Formulario::columnaCentrada(cuerpo, 480);
    caja->addStretch();
    caja->addWidget(new MarcaLector(this), 0, Qt::AlignHCenter);
    caja->addSpacing(8);
    auto* titular = new Etiqueta(QStringLiteral("Escanea con el lector USB"), this);
    titular->setObjectName(QStringLiteral("titularEscaner"));
    titular->setProperty("rol", QStringLiteral("tituloDialogo"));
    titular->setAlignment(Qt::AlignCenter);
    caja->addWidget(titular);
    auto* ayuda = new Etiqueta(QStringLiteral("Dispara el lector sobre el código. Si el código está dañado, "
                                            "escríbelo y pulsa Enter."),
                             this);
    ayuda->setObjectName(QStringLiteral("ayudaEscaner"));
    ayuda->setProperty("rol", QStringLiteral("secundario"));
    ayuda->setWordWrap(true);
    ayuda->setAlignment(Qt::AlignCenter);
    caja->addWidget(ayuda);
    caja->addSpacing(8);
    _campo = Formulario::campo(caja, QStringLiteral("Código de barra / QR"),
                               QStringLiteral("Esperando el lector…"), QStringLiteral("campoCodigo"));
    // Turns off prediction and auto-capitalisation so an input method cannot alter the typed code.
    _campo->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    connect(_campo, &QLineEdit::returnPressed, this, &PantallaEscaner::_usar);

    auto* botones = new QHBoxLayout;
    botones->setSpacing(10);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("botonCancelar"));
    cancelar->setProperty("rol", QStringLiteral("secundario"));
    // Los botones no se quedan el foco: el lector sigue escribiendo en el campo.
    cancelar->setFocusPolicy(Qt::TabFocus);
    connect(cancelar, &QPushButton::clicked, this, [this] { cerrar(); });
    auto* usar = new QPushButton(QStringLiteral("Usar código"), this);
    usar->setObjectName(QStringLiteral("botonUsar"));
    usar->setFocusPolicy(Qt::TabFocus);
    connect(usar, &QPushButton::clicked, this, &PantallaEscaner::_usar);
    botones->addWidget(cancelar, 1);
    botones->addWidget(usar, 1);
    caja->addLayout(botones);
    caja->addStretch();
    // Focusing the screen forwards focus to the field.
    setFocusProxy(_campo);
}

void PantallaEscaner::showEvent(QShowEvent* e)
{
    Pantalla::showEvent(e);
    // Después de que el navegador reparta el foco: el campo espera al lector desde el primer dibujo.
    QTimer::singleShot(0, _campo, [c = _campo] { c->setFocus(Qt::OtherFocusReason); });
}

void PantallaEscaner::_usar()
{
    const QString codigo = _campo->text().trimmed();
    // A blank or whitespace-only entry keeps the screen open and puts focus back in the field.
    if (codigo.isEmpty()) {
        _campo->setFocus(Qt::OtherFocusReason);
        return;
    }
    cerrar(codigo);
}

QCoro::Task<std::optional<QString>> escanearCodigo(QWidget* contexto, QString titulo)
{
    Navegador* nav = nullptr;
    // Walks up the parent chain to the nearest navigator, then falls back to the global one.
    // Without either it returns nothing and pushes no screen.
    for (QObject* o = contexto; o && !nav; o = o->parent())
        nav = qobject_cast<Navegador*>(o);
    if (!nav) nav = Navegador::kNav();
    if (!nav) co_return std::nullopt;
    const QVariant r = co_await nav->empujar(new PantallaEscaner(titulo));
    const QString codigo = r.toString();
    // Cancel and back close without a value, so `toString` gives an empty string, reported here as
    // nothing.
    if (codigo.isEmpty()) co_return std::nullopt;
    co_return codigo;
}

TARIN_RECORRIDO("escaner", [](ContextoRecorrido&) {
    return new PantallaEscaner(QStringLiteral("Escanear el producto"));
})
