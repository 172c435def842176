/*
 * Builds the modal layers that the sale tools await: a global discount percentage, a sale note, an
 * admin password and the list of held sales. Each coroutine creates a dialog on the host, opens
 * it, suspends on its response and turns the response code into an optional value or a choice. In
 * the discount and note dialogs any code other than kAplicar counts as a cancel. Field text is
 * copied when the dialog signals it has finished, because the value is only read after the awaited
 * response arrives.
 */
#include "app/selling/venta_dialogos.h"

#include "app/ui/chips.h"
#include "app/ui/dialogo.h"
#include "app/ui/dialogo_texto.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/shell/tarin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Accept code shared by the discount and note dialogs, passed to terminar by their accept buttons.
constexpr int kAplicar = 1;
} // namespace

QCoro::Task<std::optional<double>> pedirDescuentoGlobal(QWidget* anfitrion)
{
    auto* d = new Dialogo(anfitrion, QStringLiteral("Descuento a toda la venta"));
    d->setObjectName(QStringLiteral("dialogoDescuento"));
    auto* etiqueta = new Etiqueta(QStringLiteral("% de descuento"), d);
    etiqueta->setProperty("rol", QStringLiteral("etiquetaCampo"));
    d->cuerpo()->addWidget(etiqueta);
    auto* fila = new QHBoxLayout;
    auto* campo = new QLineEdit(d);
    campo->setObjectName(QStringLiteral("campoDescuento"));
    campo->setMinimumHeight(48);
    campo->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Only digits, spaces and dots get through. Text such as "1.2.3" or "1 0" passes this
    // validator but fails the later conversion and yields nothing.
    campo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 .]*")), campo));
    fila->addWidget(campo, 1);
    auto* sufijo = new Etiqueta(QStringLiteral("%"), d);
    sufijo->setProperty("rol", QStringLiteral("sufijoCampo"));
    fila->addWidget(sufijo);
    d->cuerpo()->addLayout(fila);

    auto* chips = new Chips(Chips::Unica, d);
    // Each chip stores its integer percentage, and the tapped handler writes that value back into
    // the field.
    for (const int v : {5, 10, 15, 20, 50})
        chips->agregar(QString::number(v) + u'%', v);
    // Cada toque pone su valor, también el del chip ya elegido tras cambiar el campo a mano.
    QObject::connect(chips, &Chips::tocado, campo,
                     [chips, campo](int i) { campo->setText(QString::number(chips->valor(i).toInt())); });
    d->cuerpo()->addWidget(chips);

    d->agregarBoton(QStringLiteral("Cancelar"), Dialogo::Descartado)->setObjectName(QStringLiteral("botonCancelar"));
    d->agregarBoton(QStringLiteral("Aplicar"), kAplicar)->setObjectName(QStringLiteral("botonAplicar"));
    // Enter in the field accepts just as the Aplicar button does.
    QObject::connect(campo, &QLineEdit::returnPressed, d, [d] { d->terminar(kAplicar); });
    // El diálogo se borra al terminar: el texto se toma antes
    QString texto;
    // The field is the connection's context. The copy goes into a local of the coroutine frame,
    // which stays alive while the coroutine is suspended.
    QObject::connect(d, &Dialogo::terminado, campo, [campo, &texto] { texto = campo->text(); });
    d->abrir();
    campo->setFocus();
    const int r = co_await d->respuesta();
    if (r != kAplicar) co_return std::nullopt;
    bool ok = false;
    // The C locale makes the dot the decimal separator whatever the system settings are, so " 12.5
    // " becomes 12.5.
    const double v = QLocale::c().toDouble(texto.trimmed(), &ok);
    if (!ok) co_return std::nullopt;
    co_return v;
}

QCoro::Task<std::optional<QString>> pedirNota(QWidget* anfitrion, QString inicial)
{
    auto* d = new Dialogo(anfitrion, QStringLiteral("Nota de la venta"));
    d->setObjectName(QStringLiteral("dialogoNota"));
    auto* campo = new QPlainTextEdit(d);
    campo->setObjectName(QStringLiteral("campoNota"));
    campo->setPlaceholderText(QStringLiteral("Ej.: entregar mañana, cliente frecuente…"));
    campo->setPlainText(inicial);
    campo->setTabChangesFocus(true);
    // De 2 a 4 líneas a la vista
    const int linea = campo->fontMetrics().lineSpacing();
    // With a line spacing of 20, the field stays between 72 and 112 pixels tall.
    campo->setMinimumHeight(linea * 2 + 32);
    campo->setMaximumHeight(linea * 4 + 32);
    d->cuerpo()->addWidget(campo);
    d->agregarBoton(QStringLiteral("Cancelar"), Dialogo::Descartado)->setObjectName(QStringLiteral("botonCancelar"));
    d->agregarBoton(QStringLiteral("Guardar"), kAplicar)->setObjectName(QStringLiteral("botonGuardar"));
    QString texto;
    QObject::connect(d, &Dialogo::terminado, campo, [campo, &texto] { texto = campo->toPlainText(); });
    d->abrir();
    campo->setFocus();
    // Puts the cursor after the initial note so that typing continues it.
    campo->moveCursor(QTextCursor::End);
    const int r = co_await d->respuesta();
    if (r != kAplicar) co_return std::nullopt;
    // For example, "  hola \n" is saved as "hola".
    co_return texto.trimmed();
}

QCoro::Task<std::optional<QString>> pedirClaveAdmin(QWidget* anfitrion)
{
    OpcionesTexto o;
    o.titulo = QStringLiteral("Contraseña de administrador");
    o.pista = QStringLiteral("Contraseña");
    o.clave = true;
    o.textoAceptar = QStringLiteral("Entrar");
    o.textoCancelar = QStringLiteral("Cancelar");
    auto* d = new DialogoTexto(anfitrion, o);
    d->setObjectName(QStringLiteral("dialogoClaveAdmin"));
    d->abrir();
    // The result is whatever the text dialog's value yields, passed through untouched.
    co_return co_await d->valor();
}

QCoro::Task<EleccionEspera> elegirVentaEnEspera(QWidget* anfitrion, QList<VentaEnEspera> ventas)
{
    auto* d = new Dialogo(anfitrion, QStringLiteral("Ventas en espera"));
    d->setObjectName(QStringLiteral("dialogoEspera"));
    // Respuesta 2·i: traerla; 2·i + 1: descartarla
    for (qsizetype i = 0; i < ventas.size(); ++i) {
        const VentaEnEspera& v = ventas.at(i);
        auto* fila = new QHBoxLayout;
        auto* b = new QPushButton(d);
        b->setObjectName(QStringLiteral("espera_%1").arg(i));
        b->setProperty("rol", QStringLiteral("filaEspera"));
        b->setCursor(Qt::PointingHandCursor);
        auto* textos = new QVBoxLayout(b);
        textos->setContentsMargins(12, 6, 12, 6);
        textos->setSpacing(2);
        auto* titulo = new Etiqueta(v.titulo(), b);
        titulo->setObjectName(QStringLiteral("tituloEspera"));
        titulo->setProperty("rol", QStringLiteral("tituloEspera"));
        auto* cliente = new Etiqueta(v.cliente(), b);
        cliente->setObjectName(QStringLiteral("clienteEspera"));
        cliente->setProperty("rol", QStringLiteral("secundario"));
        // The labels ignore the mouse so that a tap on the text reaches the row button underneath.
        for (QLabel* l : {titulo, cliente})
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        textos->addWidget(titulo);
        textos->addWidget(cliente);
        // The button's minimum height follows the two stacked labels plus their margins. The
        // button's own size hint comes from its text and icon, and this button has neither.
        b->setMinimumHeight(textos->sizeHint().height());
        QObject::connect(b, &QPushButton::clicked, d, [d, i] { d->terminar(int(2 * i)); });
        fila->addWidget(b, 1);
        auto* quitar = new QToolButton(d);
        quitar->setObjectName(QStringLiteral("descartar_%1").arg(i));
        quitar->setProperty("rol", QStringLiteral("descartarEspera"));
        quitar->setIcon(Iconos::de(Icono::papelera, Colores::rojo));
        quitar->setIconSize(QSize(22, 22));
        quitar->setToolTip(QStringLiteral("Descartar"));
        quitar->setFixedSize(44, 44);
        QObject::connect(quitar, &QToolButton::clicked, d, [d, i] { d->terminar(int(2 * i + 1)); });
        fila->addWidget(quitar);
        d->cuerpo()->addLayout(fila);
    }
    d->agregarBoton(QStringLiteral("Cerrar"), Dialogo::Descartado)->setObjectName(QStringLiteral("botonCerrar"));
    d->abrir();
    const int r = co_await d->respuesta();
    // Any negative response gives the default Cerrar with index -1.
    if (r < 0) co_return EleccionEspera{};
    // Example: the trash button of row 2 answers 5, which gives Descartar with index 2. Tapping
    // row 2 itself answers 4, which gives Recuperar with index 2.
    co_return EleccionEspera{r % 2 == 0 ? EleccionEspera::Recuperar : EleccionEspera::Descartar, r / 2};
}
