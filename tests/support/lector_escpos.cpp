/*
 * Turns a recorded ESC/POS stream into printed lines using a private reader that walks the bytes
 * once, dispatching on LF, ESC, GS or printable text. The reader keeps the printer state
 * (alignment, bold, double size, stored QR settings) and the line in progress; text pieces
 * accumulate until LF closes the line. The first problem stops parsing and is recorded in error
 * with its byte offset, and the lines read up to that point are still returned. LineaImpresa and
 * TicketLeido then render those lines as comparable strings.
 */
#include "tests/support/lector_escpos.h"

#include <algorithm>

namespace {

constexpr char ESC = 0x1b;
constexpr char GS = 0x1d;
constexpr char LF = 0x0a;

QString hex(const QByteArray& b)
{
    return QString::fromLatin1(b.toHex(' '));
}

class Lector
{
public:
    // Every width other than 58 takes 576 dots, so unknown widths parse the same as 80.
    Lector(const QByteArray& b, int anchoMm) : _b(b), _puntos(anchoMm == 58 ? 384 : 576) {}

    TicketLeido leer()
    {
        while (_i < _b.size() && _t.error.isEmpty())
            _paso();
        // A line that was opened by text but never closed with LF is itself an error.
        if (_t.error.isEmpty() && _abierta) _falla(QStringLiteral("texto sin LF al final"));
        return _t;
    }

private:
    void _falla(const QString& que)
    {
        // Only the first failure is kept, so the message points at the earliest bad byte.
        if (_t.error.isEmpty()) _t.error = QStringLiteral("byte %1: %2").arg(_i).arg(que);
    }
    bool _hay(qsizetype n)
    {
        // n counts from the current byte, command bytes included; ESC $ needs 4.
        if (_i + n <= _b.size()) return true;
        _falla(QStringLiteral("orden cortada: %1").arg(hex(_b.mid(_i))));
        return false;
    }
    uchar _u(qsizetype k) const { return uchar(_b.at(_i + k)); }

    void _renglon()
    {
        LineaImpresa l;
        // A blank LF takes the current alignment; a line with text keeps the one in force at its
        // first piece, so an ESC a inside the line does not change it.
        l.alineacion = _abierta ? _alineacionRenglon : _alineacion;
        l.piezas = _piezas;
        _t.lineas.append(l);
        _piezas.clear();
        _abierta = false;
    }
    // Las órdenes que no son texto no pueden quedar a mitad de un renglón.
    bool _sinTextoPendiente(const char* orden)
    {
        if (!_abierta) return true;
        _falla(QStringLiteral("%1 a mitad de un renglón").arg(QLatin1String(orden)));
        return false;
    }
    void _otra(LineaImpresa::Tipo tipo)
    {
        LineaImpresa l;
        l.tipo = tipo;
        l.alineacion = _alineacion;
        _t.lineas.append(l);
    }

    void _paso()
    {
        // Every branch either advances _i or records an error, which is what ends the loop in
        // leer().
        const char c = _b.at(_i);
        if (c == LF) {
            _renglon();
            ++_i;
        } else if (c == ESC) {
            _esc();
        } else if (c == GS) {
            _gs();
        } else if (uchar(c) >= 0x20 && uchar(c) != 0x7f && (uchar(c) < 0x80 || uchar(c) >= 0xa0)) {
            _texto();
        } else {
            _falla(QStringLiteral("byte desconocido %1").arg(hex(_b.mid(_i, 1))));
        }
    }

    void _texto()
    {
        // _posicionado is cleared after each piece, so every text run needs its own ESC $.
        if (!_posicionado) {
            _falla(QStringLiteral("texto sin posición (ESC $) antes"));
            return;
        }
        const qsizetype ini = _i;
        while (_i < _b.size() && uchar(_b.at(_i)) >= 0x20 && _b.at(_i) != 0x7f &&
               (uchar(_b.at(_i)) < 0x80 || uchar(_b.at(_i)) >= 0xa0))
            ++_i;
        if (!_abierta) _alineacionRenglon = _alineacion;
        _abierta = true;
        // Bytes decode as Latin-1, one character per byte. fin() counts 12 dots per character, so
        // "TOTAL" at x 0 ends at 60 and the next ESC $ on that line must be at least 60.
        _piezas.append({_x, QString::fromLatin1(_b.mid(ini, _i - ini)), _negrita, _doble});
        _x = _piezas.last().fin();
        _posicionado = false;
    }

    void _esc()
    {
        if (!_hay(2)) return;
        const char o = _b.at(_i + 1);
        if (o == '$') {
            if (!_hay(4)) return;
            // Low byte first: bytes 0x40 0x01 give 320.
            const int x = _u(2) | (_u(3) << 8);
            // With 58 mm, 384 is already off the paper.
            if (x >= _puntos) return _falla(QStringLiteral("posición %1 fuera del papel").arg(x));
            // Dentro de un renglón, una pieza no puede empezar encima de la anterior.
            if (_abierta && x < _x)
                return _falla(QStringLiteral("posición %1 pisa el texto anterior").arg(x));
            _x = x;
            _posicionado = true;
            _i += 4;
        } else if (o == 'a') {
            if (!_hay(3)) return;
            if (_u(2) > 2) return _falla(QStringLiteral("alineación %1").arg(_u(2)));
            _alineacion = _u(2);
            _i += 3;
        } else if (o == 'E') {
            if (!_hay(3)) return;
            if (_u(2) > 1) return _falla(QStringLiteral("negrita %1").arg(_u(2)));
            _negrita = _u(2) == 1;
            _i += 3;
        } else if (o == 'p') {
            if (!_hay(5)) return;
            // The drawer pulse is accepted only as this exact five-byte sequence.
            if (_b.mid(_i, 5) != QByteArray("\x1bp030", 5))
                return _falla(QStringLiteral("pulso del cajón raro: %1").arg(hex(_b.mid(_i, 5))));
            if (!_sinTextoPendiente("pulso del cajón")) return;
            _otra(LineaImpresa::Tipo::Gaveta);
            _i += 5;
        } else if (o == 'd') {
            // Any count from 0 to 255 is stored in avance.
            if (!_hay(3) || !_sinTextoPendiente("avance")) return;
            _otra(LineaImpresa::Tipo::Avance);
            _t.lineas.last().avance = _u(2);
            _i += 3;
        } else {
            _falla(QStringLiteral("orden ESC desconocida: %1").arg(hex(_b.mid(_i, 2))));
        }
    }

    void _gs()
    {
        if (!_hay(2)) return;
        const char o = _b.at(_i + 1);
        if (o == '!') {
            if (!_hay(3)) return;
            // Only 0 and 1 are accepted, so size acts as an on/off flag for doble.
            if (_u(2) > 1) return _falla(QStringLiteral("tamaño %1").arg(_u(2)));
            _doble = _u(2) == 1;
            _i += 3;
        } else if (o == 'V') {
            if (!_hay(3)) return;
            if (_u(2) != 0x30) return _falla(QStringLiteral("corte %1").arg(_u(2)));
            if (!_sinTextoPendiente("corte")) return;
            _otra(LineaImpresa::Tipo::Corte);
            _i += 3;
        } else if (o == '(') {
            _qr();
        } else {
            _falla(QStringLiteral("orden GS desconocida: %1").arg(hex(_b.mid(_i, 2))));
        }
    }

    void _qr()
    {
        // Bytes 3 and 4 give a little-endian length counting from the 0x31 byte onward: 0x31, the
        // function byte, then the parameters. The command therefore spans 5 + largo bytes, and
        // largo 3 leaves one parameter byte at _i+7.
        if (!_hay(7)) return;
        if (_b.at(_i + 2) != 'k' || _u(5) != 0x31)
            return _falla(QStringLiteral("GS ( desconocida: %1").arg(hex(_b.mid(_i, 7))));
        const int largo = _u(3) | (_u(4) << 8);
        // Below 3 there would be no parameter byte for resto.at(0).
        if (largo < 3 || !_hay(5 + largo)) return _falla(QStringLiteral("QR de largo %1").arg(largo));
        const uchar fn = _u(6);
        const QByteArray resto = _b.mid(_i + 7, largo - 2);
        // Every QR function is refused while a text line is open, including those that only change
        // stored state.
        if (!_sinTextoPendiente("QR")) return;
        // Module and level only update stored state. Function 0x50 keeps the data after its
        // leading byte. Function 0x51 emits a Qr line with whatever data, module and level are
        // stored at that moment.
        if (fn == 0x43 && largo == 3) {
            _qrModulo = resto.at(0);
        } else if (fn == 0x45 && largo == 3 && uchar(resto.at(0)) >= 0x30 && uchar(resto.at(0)) <= 0x33) {
            // Bytes 0x30 to 0x33 select 'L', 'M', 'Q', 'H' in that order; any other value falls
            // through to the unknown-function error.
            _qrNivel = "LMQH"[resto.at(0) - 0x30];
        } else if (fn == 0x50 && resto.at(0) == 0x30) {
            _qrDatos = resto.mid(1);
        } else if (fn == 0x51 && largo == 3 && resto.at(0) == 0x30) {
            // Stored data persist, so a second print repeats the same QR.
            if (_qrDatos.isEmpty()) return _falla(QStringLiteral("imprime un QR sin datos guardados"));
            _otra(LineaImpresa::Tipo::Qr);
            LineaImpresa& l = _t.lineas.last();
            l.qr = _qrDatos;
            l.qrModulo = _qrModulo;
            l.qrNivel = _qrNivel;
        } else {
            return _falla(QStringLiteral("orden de QR desconocida: %1").arg(hex(_b.mid(_i, 8))));
        }
        _i += 5 + largo;
    }

    const QByteArray& _b;
    const int _puntos;
    qsizetype _i = 0;
    TicketLeido _t;
    // Estado de la impresora.
    int _alineacion = 0;
    bool _negrita = false;
    bool _doble = false;
    int _qrModulo = 0;
    char _qrNivel = 0;
    QByteArray _qrDatos;
    // Renglón en curso.
    bool _abierta = false;
    bool _posicionado = false;
    // Not reset at LF; the next line's ESC $ sets it again.
    int _x = 0;
    int _alineacionRenglon = 0;
    QList<PiezaImpresa> _piezas;
};

} // namespace

// A text line joins its pieces with " | ", so a blank line renders as an empty string.
QString LineaImpresa::texto() const
{
    switch (tipo) {
    case Tipo::Gaveta:
        return QStringLiteral("[gaveta]");
    case Tipo::Qr:
        return QStringLiteral("[qr %1]").arg(QString::fromUtf8(qr));
    case Tipo::Avance:
        return QStringLiteral("[avance %1]").arg(avance);
    case Tipo::Corte:
        return QStringLiteral("[corte]");
    case Tipo::Texto:
        break;
    }
    QStringList t;
    for (const PiezaImpresa& p : piezas)
        t << p.texto;
    return t.join(QStringLiteral(" | "));
}

bool LineaImpresa::negrita() const
{
    // An empty line is never bold; doble() follows the same rule.
    return !piezas.isEmpty() &&
           std::all_of(piezas.cbegin(), piezas.cend(), [](const auto& p) { return p.negrita; });
}

bool LineaImpresa::doble() const
{
    return !piezas.isEmpty() &&
           std::all_of(piezas.cbegin(), piezas.cend(), [](const auto& p) { return p.doble; });
}

QStringList TicketLeido::textos() const
{
    QStringList r;
    for (const LineaImpresa& l : lineas)
        r << l.texto();
    return r;
}

qsizetype TicketLeido::buscar(const QString& prefijo, qsizetype desde) const
{
    // Matches on the rendered texto(), so tags such as "[corte]" can be found by prefix; a desde
    // past the end gives -1.
    for (qsizetype i = desde; i < lineas.size(); ++i)
        if (lineas.at(i).texto().startsWith(prefijo)) return i;
    return -1;
}

TicketLeido leerEscPos(const QByteArray& bytes, int anchoMm)
{
    // A fresh reader per call, so printer state never carries from one ticket to the next.
    return Lector(bytes, anchoMm).leer();
}
