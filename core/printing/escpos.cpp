#include "core/printing/escpos.h"

// Provisional: el escritor de verdad llega en la rama del ticket.
EscPos::EscPos(int anchoMm) : _puntos(anchoMm == 58 ? 384 : 576) {}
void EscPos::gaveta() {}
void EscPos::linea(const QString& texto, Estilo) { _bytes += texto.toLatin1() + '\n'; }
void EscPos::fila(const QString& izquierda, const QString& derecha, int, Estilo, Estilo)
{
    _bytes += izquierda.toLatin1() + ' ' + derecha.toLatin1() + '\n';
}
void EscPos::regla() {}
void EscPos::qr(const QString&) {}
void EscPos::avanzar() {}
void EscPos::cortar() {}
