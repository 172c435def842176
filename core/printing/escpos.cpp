#include "core/printing/escpos.h"

#include <QList>

#include <algorithm>
#include <initializer_list>

namespace {

constexpr char ESC = 0x1b;
constexpr char GS = 0x1d;
constexpr char LF = 0x0a;
constexpr int kPuntosCaracter = 12;
// Hueco entre columnas de una fila: el texto de una columna termina 5 puntos antes de su borde.
constexpr int kHueco = 5;

QByteArray orden(std::initializer_list<char> b)
{
    return QByteArray(b.begin(), qsizetype(b.size()));
}

struct Forma
{
    int alineacion; // 0 izquierda, 1 centro, 2 derecha
    bool negrita;
    bool doble; // doble alto, ancho normal
};

Forma formaDe(EscPos::Estilo e)
{
    switch (e) {
    case EscPos::Estilo::Normal:
        return {0, false, false};
    case EscPos::Estilo::Titulo:
        return {1, true, true};
    case EscPos::Estilo::Centro:
        return {1, false, false};
    case EscPos::Estilo::CentroNegrita:
        return {1, true, false};
    case EscPos::Estilo::Derecha:
        return {2, false, false};
    case EscPos::Estilo::IzquierdaNegrita:
        return {0, true, false};
    case EscPos::Estilo::TotalCifra:
        return {2, true, true};
    }
    return {0, false, false};
}

// Un byte por carácter. Los de control irían a la impresora como órdenes: salen como blancos.
QByteArray latin1(const QString& texto)
{
    QByteArray b;
    b.reserve(texto.size());
    for (const char32_t c : texto.toUcs4()) {
        if (c > 0xff) {
            throw ErrorTicket(QStringLiteral("el carácter «%1» (U+%2) no existe en la impresora (Latin-1).")
                                  .arg(QString::fromUcs4(&c, 1),
                                       QString::number(uint(c), 16).toUpper().rightJustified(4, u'0')));
        }
        b += (c < 0x20 || (c >= 0x7f && c < 0xa0)) ? ' ' : char(c);
    }
    return b;
}

} // namespace

EscPos::EscPos(int anchoMm) : _puntos(anchoMm == 58 ? 384 : 576) {}

void EscPos::gaveta()
{
    // Conector del pin 2; 0x33 × 2 ms encendido, 0x30 × 2 ms apagado.
    _bytes += orden({ESC, 'p', 0x30, 0x33, 0x30});
}

void EscPos::linea(const QString& texto, Estilo estilo)
{
    const QByteArray b = latin1(texto);
    _posicion(0);
    _aplicar(estilo, formaDe(estilo).alineacion);
    _bytes += b;
    _bytes += LF;
}

void EscPos::fila(const QString& izquierda, const QString& derecha, int unidadesIzquierda,
                  Estilo estiloIzquierda, Estilo estiloDerecha)
{
    struct Columna
    {
        QByteArray texto;
        int inicio, fin;
        Estilo estilo;
        qsizetype cabe = 1;
    };
    const int unidad = _puntos / 12;
    const int borde = std::clamp(unidadesIzquierda, 1, 11) * unidad;
    Columna columnas[] = {{latin1(izquierda), 0, borde, estiloIzquierda},
                          {latin1(derecha), borde, _puntos, estiloDerecha}};
    qsizetype renglones = 1;
    for (Columna& c : columnas) {
        c.cabe = std::max(1, (c.fin - c.inicio - kHueco) / kPuntosCaracter);
        renglones = std::max(renglones, (c.texto.size() + c.cabe - 1) / c.cabe);
    }
    // Lo que no cabe sigue en la misma columna en el renglón siguiente; la otra columna ya no escribe.
    for (qsizetype r = 0; r < renglones; ++r) {
        for (const Columna& c : columnas) {
            const QByteArray trozo = c.texto.mid(r * c.cabe, c.cabe);
            if (trozo.isEmpty()) continue;
            const bool aDerecha = formaDe(c.estilo).alineacion == 2;
            _posicion(aDerecha ? c.fin - kHueco - int(trozo.size()) * kPuntosCaracter : c.inicio);
            // La posición ya alinea: la impresora queda a la izquierda para que ESC $ mande.
            _aplicar(c.estilo, 0);
            _bytes += trozo;
        }
        _bytes += LF;
    }
}

void EscPos::regla()
{
    linea(QString(caracteres(), QLatin1Char('-')));
}

void EscPos::qr(const QString& datos)
{
    // Los datos del código no son texto impreso: van en UTF-8, que es lo que leen los teléfonos.
    const QByteArray d = datos.toUtf8();
    const qsizetype largo = d.size() + 3;
    if (largo > 0xffff) throw ErrorTicket(QStringLiteral("la dirección del código QR es demasiado larga."));
    if (_alineacion != 1) {
        _bytes += orden({ESC, 'a', 1});
        _alineacion = 1;
    }
    _bytes += orden({GS, '(', 'k', 3, 0, 0x31, 0x43, 4});    // módulo de 4 puntos
    _bytes += orden({GS, '(', 'k', 3, 0, 0x31, 0x45, 0x30}); // corrección de errores L
    _bytes += orden({GS, '(', 'k', char(largo & 0xff), char(largo >> 8), 0x31, 0x50, 0x30});
    _bytes += d;
    _bytes += orden({GS, '(', 'k', 3, 0, 0x31, 0x51, 0x30}); // imprimir lo guardado
}

void EscPos::avanzar()
{
    _bytes += orden({ESC, 'd', 2});
}

void EscPos::cortar()
{
    _bytes += QByteArray(5, LF);
    _bytes += orden({GS, 'V', 0x30});
}

void EscPos::_posicion(int x)
{
    _bytes += orden({ESC, '$', char(x & 0xff), char(x >> 8)});
}

void EscPos::_aplicar(Estilo estilo, int alineacion)
{
    const Forma f = formaDe(estilo);
    if (alineacion != _alineacion) {
        _bytes += orden({ESC, 'a', char(alineacion)});
        _alineacion = alineacion;
    }
    if (f.negrita != _negrita) {
        _bytes += orden({ESC, 'E', char(f.negrita ? 1 : 0)});
        _negrita = f.negrita;
    }
    if (f.doble != _doble) {
        _bytes += orden({GS, '!', char(f.doble ? 0x01 : 0x00)});
        _doble = f.doble;
    }
}
