/*
 * A numeric keypad: buttons 1–9 in a three-column grid above a configurable bottom row. Every
 * button sends its text through _pulsar, which turns it into the borrar, aceptar or tecla signal.
 * Physical keys reach the same _pulsar through keyPressEvent, and only keys present on the pad are
 * accepted. _teclas records the added texts, and boton finds a button by the object name that
 * nombreDe derives from its text.
 */
#include "app/ui/teclado_numerico.h"

#include "app/ui/iconos.h"
#include "core/shell/tarin.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace {

QString nombreDe(const QString& tecla)
{
    if (tecla == TecladoNumerico::Borrar) return QStringLiteral("teclaBorrar");
    if (tecla == TecladoNumerico::Aceptar) return QStringLiteral("teclaAceptar");
    if (tecla == QLatin1String(".")) return QStringLiteral("teclaPunto");
    // Other keys get "tecla" plus their text, so "7" becomes "tecla7" and "00" becomes "tecla00".
    return QStringLiteral("tecla") + tecla;
}

} // namespace

TecladoNumerico::TecladoNumerico(const QStringList& filaInferior, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tecladoNumerico"));
    setFocusPolicy(Qt::StrongFocus);
    _rejilla = new QGridLayout(this);
    _rejilla->setContentsMargins(0, 0, 0, 0);
    _rejilla->setSpacing(8);
    // Index i maps to digit i+1 at row i/3, column i%3. For example, "5" is i=4, so row 1, column
    // 1.
    for (int i = 0; i < 9; ++i)
        _agregar(QString::number(i + 1), i / 3, i % 3);
    // Only the first three entries are used, and an empty entry leaves a gap. The default {"",
    // "0", Borrar} puts 0 in the middle and Borrar on the right.
    for (int c = 0; c < qMin<int>(3, filaInferior.size()); ++c)
        if (!filaInferior.at(c).isEmpty()) _agregar(filaInferior.at(c), 3, c);
    for (int c = 0; c < 3; ++c)
        _rejilla->setColumnStretch(c, 1);
}

void TecladoNumerico::_agregar(const QString& texto, int fila, int columna)
{
    auto* b = new QPushButton(this);
    b->setObjectName(nombreDe(texto));
    b->setProperty("rol", QStringLiteral("tecla"));
    // Taps leave focus where it was. The pad itself keeps StrongFocus so it can still receive
    // physical keys.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(56);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (texto == Borrar) {
        b->setIcon(Iconos::de(Icono::borrar, Colores::navy, Colores::grisClaro));
        b->setIconSize(QSize(28, 28));
        b->setToolTip(QStringLiteral("Borrar"));
        // Auto-repeat makes holding the delete key emit borrar again and again.
        b->setAutoRepeat(true);
        b->setProperty("tipo", QStringLiteral("accion"));
    } else if (texto == Aceptar) {
        b->setIcon(Iconos::de(Icono::aceptar, Colores::blanco, Colores::grisClaro));
        b->setIconSize(QSize(28, 28));
        b->setToolTip(QStringLiteral("Aceptar"));
        b->setProperty("tipo", QStringLiteral("aceptar"));
    } else {
        b->setText(texto);
    }
    // Each lambda copies its own text, so every button reports its own key.
    connect(b, &QPushButton::clicked, this, [this, texto] { _pulsar(texto); });
    _rejilla->addWidget(b, fila, columna);
    _teclas << texto;
}

QPushButton* TecladoNumerico::boton(const QString& tecla) const
{
    // Checking _teclas first returns null for keys that were never added before any lookup by
    // name.
    return _teclas.contains(tecla) ? findChild<QPushButton*>(nombreDe(tecla)) : nullptr;
}

void TecladoNumerico::fijarAceptarActivo(bool activo)
{
    if (auto* b = boton(Aceptar)) b->setEnabled(activo);
}

void TecladoNumerico::_pulsar(const QString& texto)
{
    if (texto == Borrar)
        Q_EMIT borrar();
    else if (texto == Aceptar)
        Q_EMIT aceptar();
    else
        Q_EMIT tecla(texto);
}

void TecladoNumerico::keyPressEvent(QKeyEvent* e)
{
    QString texto = e->text();
    // La coma del teclado numérico de algunos equipos vale como punto decimal.
    if (texto == QLatin1String(",") && _teclas.contains(QStringLiteral("."))) texto = QStringLiteral(".");
    switch (e->key()) {
    case Qt::Key_Backspace:
        // Backspace acts only if the pad has a Borrar key; otherwise it goes to the base class.
        if (_teclas.contains(Borrar)) return _pulsar(Borrar);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Requires the Aceptar button to exist and be enabled, so fijarAceptarActivo(false) also
        // blocks Enter from the physical keyboard.
        if (auto* b = boton(Aceptar); b && b->isEnabled()) return _pulsar(Aceptar);
        break;
    default:
        // Accepts only a single ASCII digit, so digits from other scripts fall through.
        // Multi-character keys such as "00" can only be pressed on screen.
        if (texto.size() == 1 && texto.at(0).isDigit() && texto.at(0).unicode() < 128) return _pulsar(texto);
        if (texto == QLatin1String(".") && _teclas.contains(texto)) return _pulsar(texto);
        break;
    }
    // Unhandled keys go to QWidget's handler.
    QWidget::keyPressEvent(e);
}
