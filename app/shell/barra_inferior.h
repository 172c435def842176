#pragma once

#include <QWidget>

class Insignia;
class QPushButton;
class QToolButton;

// Barra inferior de las pestañas: POS, Ventas, botón central (inicio), Alertas con insignia y Más.
class BarraInferior : public QWidget
{
    Q_OBJECT
public:
    explicit BarraInferior(QWidget* parent = nullptr);

    void fijarPestana(int indice);
    void fijarAlertas(int cantidad);
    void fijarLogo(const QByteArray& bytes);

Q_SIGNALS:
    void pestanaElegida(int indice);
    void alertasPedidas();

private:
    QToolButton* _item(const QString& texto, const QString& nombre);

    QToolButton* _pos;
    QToolButton* _ventas;
    QToolButton* _alertas;
    QToolButton* _mas;
    QPushButton* _central;
    Insignia* _insignia;
};
