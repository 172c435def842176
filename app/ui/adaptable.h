#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Forma ancha o estrecha de una pantalla según el ancho disponible (ancha desde 900).
// Vigila los cambios de tamaño del widget y avisa solo al cruzar el límite.
class Adaptable : public QObject
{
    Q_OBJECT
public:
    static constexpr int anchoMinimo = 900;
    static bool esAncha(int ancho) { return ancho >= anchoMinimo; }

    explicit Adaptable(QWidget* vigilado);

    bool ancha() const { return _ancha; }

Q_SIGNALS:
    void formaCambiada(bool ancha);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QPointer<QWidget> _vigilado;
    bool _ancha;
};
