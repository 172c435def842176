#pragma once

#include "core/shell/resumen_gerencial.h"

#include <QList>
#include <QWidget>

// Barras verdes de lo vendido cada día de la serie, con su valor encima y la letra del día debajo.
// Pintada aquí: una barra por día, en el orden en que llega.
class Grafica7d : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAlto = 140;

    explicit Grafica7d(QWidget* parent = nullptr);

    void fijarSerie(const QList<PuntoDia>& serie);
    const QList<PuntoDia>& serie() const { return _serie; }

    // Texto sobre la barra: nada por debajo de 1, "1.2k" / "15k" desde 1000, el total sin decimales si no.
    static QString etiquetaValor(double total);
    // Alto de cada barra: total / mayor × 84 + 8; 8 (un tope visible) cuando el mayor es 0.
    static QList<double> altos(const QList<PuntoDia>& serie);

    QSize sizeHint() const override { return {360, kAlto}; }
    QSize minimumSizeHint() const override { return {140, kAlto}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QList<PuntoDia> _serie;
};
