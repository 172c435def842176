/*
 * Turns key presses into edits of the selected cart line. tecla filters the key and dispatches by
 * mode to _cant, _desc or _precio. Each of these updates the text buffer, then writes a quantity,
 * discount or price into the Carrito. caracter maps physical keys onto tecla, fijarModo or
 * Carrito::cambiar. The buffer is cleared whenever the cart signals a new selection or a mode is
 * set. Every change goes through _fijarBuffer, so bufferCambiado fires only on a real change.
 */
#include "core/selling/teclado_venta.h"

#include "core/selling/carrito.h"

#include <QLocale>

namespace {
bool esDigito(const QString& t)
{
    return t.size() == 1 && t.at(0) >= u'0' && t.at(0) <= u'9';
}
} // namespace

TecladoVenta::TecladoVenta(Carrito& carrito, QObject* parent) : QObject(parent), _carrito(carrito)
{
    connect(&_carrito, &Carrito::seleccionNueva, this, [this] { _fijarBuffer({}); });
}

QString TecladoVenta::nombreModo(Modo m)
{
    switch (m) {
    case Modo::Cant:
        return QStringLiteral("cant");
    case Modo::Desc:
        return QStringLiteral("desc");
    case Modo::Precio:
        return QStringLiteral("precio");
    }
    // Fallback for a value outside the enum.
    return QStringLiteral("cant");
}

bool TecladoVenta::activo() const
{
    return _carrito.seleccionado().has_value();
}

void TecladoVenta::fijarModo(Modo m)
{
    const bool otro = m != _modo;
    _modo = m;
    _fijarBuffer({});
    // The buffer resets even when the mode is the same, but the signal fires only when the mode
    // really changes.
    if (otro) Q_EMIT modoCambiado(m);
}

double TecladoVenta::valor(const QString& buffer)
{
    bool ok = false;
    // The C locale makes "." the decimal point whatever the system locale is.
    const double v = QLocale::c().toDouble(buffer, &ok);
    return ok ? v : 0;
}

int TecladoVenta::_digitos(const QString& b)
{
    int n = 0;
    for (const QChar c : b)
        if (c != u'.') ++n;
    return n;
}

void TecladoVenta::tecla(const QString& t)
{
    const auto sel = _carrito.seleccionado();
    // Also requires that the selected id is still in the cart.
    if (!sel || !_carrito.contiene(*sel)) return;
    const QString k = t == kSigno ? kBorrar : t;
    if (k != kBorrar && k != kAtras && k != kPunto && !esDigito(k)) return;
    switch (_modo) {
    case Modo::Cant:
        _cant(k, *sel);
        break;
    case Modo::Desc:
        _desc(k, *sel);
        break;
    case Modo::Precio:
        _precio(k, *sel);
        break;
    }
}

void TecladoVenta::_cant(const QString& k, int id)
{
    if (k == kBorrar) {
        _fijarBuffer({});
        // Clearing the quantity sets it to 1, not 0.
        _carrito.fijarCantidad(id, 1);
    } else if (k == kAtras) {
        _fijarBuffer(_buffer.chopped(_buffer.isEmpty() ? 0 : 1));
        // After a backspace, an empty buffer puts the quantity back to 1. A buffer such as "0."
        // reads as 0 and leaves the quantity untouched.
        if (_buffer.isEmpty())
            _carrito.fijarCantidad(id, 1);
        else if (valor(_buffer) > 0)
            _carrito.fijarCantidad(id, valor(_buffer));
    } else if (k == kPunto) {
        // A point typed on an empty buffer becomes "0."; a second point is ignored.
        if (!_buffer.contains(u'.')) _fijarBuffer(_buffer.isEmpty() ? QStringLiteral("0.") : _buffer + k);
    } else if (_digitos(_buffer) < 6) {
        _fijarBuffer(_buffer + k);
        // Un 0 al principio no deja la línea en 0: la cantidad queda como estaba
        if (valor(_buffer) > 0) _carrito.fijarCantidad(id, valor(_buffer));
    }
}

void TecladoVenta::_desc(const QString& k, int id)
{
    if (k == kBorrar) {
        _fijarBuffer({});
        _carrito.fijarDescuento(id, 0);
        return;
    }
    if (k == kAtras) {
        _fijarBuffer(_buffer.chopped(_buffer.isEmpty() ? 0 : 1));
    } else if (k == kPunto) {
        // Unlike the other modes, a discount cannot start with a point.
        if (_buffer.isEmpty() || _buffer.contains(u'.')) return;
        _fijarBuffer(_buffer + k);
    } else {
        // The discount is a percentage capped at 100. From "10", another "0" gives 100 and is
        // kept, but one more would make 1000 and is refused.
        if (valor(_buffer + k) > 100) return;
        _fijarBuffer(_buffer + k);
    }
    // Every accepted key, backspace included, writes the discount; an empty buffer writes 0.
    _carrito.fijarDescuento(id, valor(_buffer));
}

void TecladoVenta::_precio(const QString& k, int id)
{
    if (k == kBorrar) {
        _fijarBuffer({});
        _carrito.fijarPrecio(id, 0);
        return;
    }
    if (k == kAtras) {
        _fijarBuffer(_buffer.chopped(_buffer.isEmpty() ? 0 : 1));
    } else if (k == kPunto) {
        // Price length counts characters, point included, up to 9. A point is not added once the
        // buffer already has more than 8.
        if (_buffer.contains(u'.') || _buffer.size() > 8) return;
        _fijarBuffer(_buffer.isEmpty() ? QStringLiteral("0.") : _buffer + k);
    } else {
        if (_buffer.size() >= 9) return;
        _fijarBuffer(_buffer + k);
    }
    // Backspacing down to an empty buffer sets the price to 0.
    _carrito.fijarPrecio(id, valor(_buffer));
}

bool TecladoVenta::caracter(QChar c)
{
    if (_carrito.vacio()) return true;
    // With no selection, the last pair in the items map is selected before the key is applied.
    if (!_carrito.seleccionado()) _carrito.seleccionar(_carrito.items().pares().constLast().first);
    const int id = *_carrito.seleccionado();
    if (c >= u'0' && c <= u'9')
        tecla(QString(c));
    else if (c == u'.' || c == u',')
        tecla(kPunto);
    else if (c == u'%')
        fijarModo(Modo::Desc);
    else if (c == u'+' || c == u'=')
        _carrito.cambiar(id, 1);
    else if (c == u'-')
        _carrito.cambiar(id, -1);
    else
        return false;
    return true;
}

void TecladoVenta::restaurar(Modo m, const QString& buffer)
{
    // Unlike fijarModo, the saved buffer replaces the current one instead of clearing it.
    if (m != _modo) {
        _modo = m;
        Q_EMIT modoCambiado(m);
    }
    _fijarBuffer(buffer);
}

void TecladoVenta::_fijarBuffer(const QString& b)
{
    if (b == _buffer) return;
    _buffer = b;
    Q_EMIT bufferCambiado(_buffer);
}
