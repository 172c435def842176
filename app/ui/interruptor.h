#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// Interruptor de encendido y apagado con perilla animada. Alto de toque 40 px; Espacio lo alterna.
// Avisa con la señal toggled(bool) de QAbstractButton.
class Interruptor : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Interruptor(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {52, 40}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // 0 apagado, 1 encendido; valores intermedios durante la animación.
    qreal posicion() const { return _posicion; }

protected:
    void paintEvent(QPaintEvent* e) override;
    bool hitButton(const QPoint& p) const override { return rect().contains(p); }
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void _mover(bool encendido);

    QVariantAnimation* _animacion;
    qreal _posicion = 0;
    bool _focoTeclado = false;
};
