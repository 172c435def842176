#pragma once

// Lector de un flujo ESC/POS grabado: lo vuelve renglones impresos para que las pruebas lean el ticket
// como sale del papel. Solo entiende las órdenes que el programa manda; cualquier otro byte es un error
// (una orden mal escrita no pasa inadvertida). Solo usa QtCore: también lo usa un objetivo de fuzzing.
//
//   const TicketLeido t = leerEscPos(bytes, 80);
//   QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
//   QVERIFY(t.textos().contains("TOTAL | RD$118.00"));

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Un trozo de texto puesto con ESC $ en su posición (en puntos), con el estilo de la impresora entonces.
struct PiezaImpresa
{
    int x = 0;
    QString texto;
    bool negrita = false;
    bool doble = false;

    int fin() const { return x + 12 * int(texto.size()); }
};

struct LineaImpresa
{
    enum class Tipo
    {
        Texto,
        Gaveta,
        Qr,
        Avance,
        Corte
    };
    Tipo tipo = Tipo::Texto;
    int alineacion = 0;         // 0 izquierda, 1 centro, 2 derecha
    QList<PiezaImpresa> piezas; // Texto: vacío en un renglón en blanco
    QByteArray qr;              // Qr: los datos guardados
    int qrModulo = 0;
    char qrNivel = 0; // 'L', 'M', 'Q' o 'H'
    int avance = 0;   // Avance: renglones

    // Las piezas unidas por " | "; las demás órdenes como "[gaveta]", "[qr datos]", "[avance 2]", "[corte]".
    QString texto() const;
    bool negrita() const;
    bool doble() const;
};

struct TicketLeido
{
    QList<LineaImpresa> lineas;
    QString error; // vacío si se leyó entero

    QStringList textos() const;
    // Primer renglón desde `desde` cuyo texto empieza por `prefijo`; -1 si no hay.
    qsizetype buscar(const QString& prefijo, qsizetype desde = 0) const;
};

// `anchoMm` como el del generador: 58 → 384 puntos; cualquier otro → 576.
TicketLeido leerEscPos(const QByteArray& bytes, int anchoMm = 80);
