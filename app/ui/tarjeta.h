#pragma once

#include <QFrame>

class QKeyEvent;
class QLabel;
class QMouseEvent;
class QVBoxLayout;

// Tarjeta blanca de borde gris claro y esquinas de 14, con título opcional.
class Tarjeta : public QFrame
{
    Q_OBJECT
public:
    explicit Tarjeta(const QString& titulo = {}, QWidget* parent = nullptr);

    QVBoxLayout* cuerpo() const { return _cuerpo; }
    void fijarTitulo(const QString& titulo);
    QString titulo() const;

private:
    QLabel* _titulo;
    QVBoxLayout* _cuerpo;
};

// Tarjeta que se toca entera (una entrada de una lista de herramientas). Toma el foco con Tab y muestra
// la marca de foco de la hoja de estilo; Enter o Espacio la activan y las flechas pasan a la tarjeta
// vecina de la misma lista.
class TarjetaTocable : public QFrame
{
    Q_OBJECT
public:
    explicit TarjetaTocable(QWidget* parent = nullptr);

Q_SIGNALS:
    void tocada();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};
