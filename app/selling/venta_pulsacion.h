#pragma once

#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

// Pulsación larga sobre un widget (dedo o ratón) y su equivalente, el clic derecho. Tras una
// pulsación larga el toque no cuenta como clic.
class PulsacionLarga : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMs = 500;

    explicit PulsacionLarga(QWidget* vigilado);

Q_SIGNALS:
    void larga();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QPointer<QWidget> _vigilado;
    QTimer* _reloj;
    bool _hecha = false;
};
