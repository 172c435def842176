#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Texto del ticket sin byte Latin-1 (un "€" en un nombre): el ticket no se arma.
class ErrorTicket : public std::runtime_error
{
public:
    explicit ErrorTicket(const QString& mensaje) : std::runtime_error(mensaje.toStdString()) {}
};

// Escritor de órdenes ESC/POS que comparten los tres tickets. Sin ESC @ ni ESC t: la secuencia empieza
// con la primera orden pedida, y un estilo solo se manda donde cambia.
class EscPos
{
public:
    enum class Estilo { Normal, Titulo, Centro, CentroNegrita, Derecha, IzquierdaNegrita, TotalCifra };

    // 58 → 384 puntos y 32 caracteres; cualquier otro ancho → 80 mm, 576 puntos y 48 caracteres.
    explicit EscPos(int anchoMm);

    int puntos() const { return _puntos; }
    int caracteres() const { return _puntos / 12; }

    void gaveta();
    void linea(const QString& texto, Estilo estilo = Estilo::Normal);
    // Dos columnas en una rejilla de 12 unidades; el texto largo sigue en su columna en la línea siguiente.
    void fila(const QString& izquierda, const QString& derecha, int unidadesIzquierda, Estilo estiloIzquierda,
              Estilo estiloDerecha);
    void regla();
    void qr(const QString& datos);
    void avanzar();
    void cortar();

    const QByteArray& bytes() const { return _bytes; }

private:
    void _posicion(int x);
    // Manda solo lo que cambia del estado de la impresora.
    void _aplicar(Estilo estilo, int alineacion);

    int _puntos;
    QByteArray _bytes;
    // Estado de la impresora tras lo ya escrito.
    int _alineacion = 0;
    bool _negrita = false;
    bool _doble = false;
};
