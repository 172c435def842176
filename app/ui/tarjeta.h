#pragma once

#include <QFrame>

class QLabel;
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
