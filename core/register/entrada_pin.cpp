/*
 * Drives the cashier PIN screen state. elegir and volverALista switch between the list and the PIN
 * stage, digit keys edit the PIN, and a verification runs as empezarVerificacion followed by
 * terminarVerificacion with the returned turn. Every change shown here emits cambiado through
 * _avisar. Switching cashier, returning to the list or leaving bumps _turno, so a late answer for
 * an older turn is discarded; after salir, elegir and new verifications are refused.
 */
#include "core/register/entrada_pin.h"

void EntradaPin::elegir(const Cajero& c)
{
    if (_saliendo) return;
    ++_turno;
    _cajero = c;
    _pin.clear();
    _error.clear();
    _ocupado = false;
    _avisar();
}

void EntradaPin::volverALista()
{
    ++_turno;
    _cajero.reset();
    _pin.clear();
    _error.clear();
    _ocupado = false;
    _avisar();
}

void EntradaPin::digito(QChar d)
{
    // isDigit also accepts non-ASCII digits, so the code-point check keeps only '0' to '9'.
    if (!enPin() || !d.isDigit() || d.unicode() > 127) return;
    if (_pin.size() >= kMaxDigitos) return;
    _pin.append(d);
    _error.clear();
    _avisar();
}

void EntradaPin::borrar()
{
    if (!enPin() || _pin.isEmpty()) return;
    _pin.chop(1);
    _avisar();
}

void EntradaPin::limpiar()
{
    if (!enPin()) return;
    _pin.clear();
    _error.clear();
    _avisar();
}

EntradaPin::Tecla EntradaPin::tecla(int codigo, const QString& texto)
{
    if (!enPin()) return Tecla::Ignorada;
    switch (codigo) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While a check is in flight, Enter is swallowed instead of starting another.
        return _ocupado ? Tecla::Usada : Tecla::Verificar;
    case Qt::Key_Backspace:
        borrar();
        return Tecla::Usada;
    case Qt::Key_Escape:
        limpiar();
        return Tecla::Usada;
    default:
        break;
    }
    if (texto.size() == 1 && QStringLiteral("0123456789").contains(texto.at(0))) {
        digito(texto.at(0));
        return Tecla::Usada;
    }
    return Tecla::Ignorada;
}

std::optional<int> EntradaPin::empezarVerificacion()
{
    if (!enPin() || _ocupado || _saliendo) return std::nullopt;
    _ocupado = true;
    _error.clear();
    _avisar();
    return _turno;
}

std::optional<Cajero> EntradaPin::terminarVerificacion(int turno, bool aceptado)
{
    if (turno != _turno || !_ocupado || _saliendo) return std::nullopt;
    // Acceptance leaves the state busy and emits nothing; the caller continues with the returned
    // cashier.
    if (aceptado) return _cajero;
    _ocupado = false;
    _pin.clear();
    _error = kPinIncorrecto;
    _avisar();
    return std::nullopt;
}

void EntradaPin::salir()
{
    _saliendo = true;
    ++_turno;
    _ocupado = false;
    _avisar();
}
