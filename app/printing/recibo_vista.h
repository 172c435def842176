#pragma once

#include "core/printing/datos_recibo.h"

#include <QFrame>
#include <QList>
#include <QString>

// Recibo en pantalla: tarjeta blanca de 380 de ancho, la misma que se comparte como imagen.
class ReciboVista : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kAncho = 380;

    explicit ReciboVista(const DatosRecibo& recibo, QWidget* parent = nullptr);
};

// Código QR de módulos nítidos (enteros en píxeles) con cuatro módulos en blanco alrededor.
class CodigoQr : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kZona = 4;

    // Mide a lo sumo `lado` (salvo un QR tan grande que no quepa con módulos de 2 píxeles).
    CodigoQr(const QString& texto, int lado, QWidget* parent = nullptr);

    const QString& texto() const { return _texto; }
    // Falso si el texto no cabe en un QR; entonces no se dibuja nada.
    bool valido() const { return _tam > 0; }
    int modulos() const { return _tam; }
    // Dónde cae el módulo (x, y) dentro del widget.
    QRect rectModulo(int x, int y) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString _texto;
    int _tam = 0;
    int _px = 2;          // píxeles por módulo
    QList<bool> _oscuros; // fila por fila
};

// Venta de muestra con comprobante fiscal y QR, para el recorrido de capturas.
DatosRecibo reciboMuestra();
