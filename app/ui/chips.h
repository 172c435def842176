#pragma once

#include <QList>
#include <QVariant>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QPushButton;
class FilaFlexible;

// Chips de elección en una fila que salta de línea. Con selección única siempre queda el
// elegido (tocarlo de nuevo no lo quita); con selección múltiple cada toque lo alterna.
// Tab llega a cada chip, Espacio lo alterna y las flechas pasan al vecino (como botones de radio).
class Chips : public QWidget
{
    Q_OBJECT
public:
    enum Modo
    {
        Unica,
        Multiple
    };

    explicit Chips(Modo modo = Unica, QWidget* parent = nullptr);

    // Da el índice del chip nuevo.
    int agregar(const QString& texto, const QVariant& valor = {});
    int cantidad() const { return int(_chips.size()); }
    QPushButton* chip(int i) const { return _chips.value(i); }
    Modo modo() const { return _modo; }

    QList<int> seleccion() const;
    // El primer elegido, -1 si ninguno.
    int elegido() const;
    QVariant valor(int i) const;
    // Cambia la selección desde el programa; no emite seleccionCambiada.
    void fijarSeleccion(const QList<int>& indices);

Q_SIGNALS:
    void seleccionCambiada(const QList<int>& seleccion);
    // Cada toque de un chip, aunque ya estuviera elegido: para los chips que ponen un valor en un campo.
    void tocado(int indice);

private:
    void _tocado(QAbstractButton* b);

    Modo _modo;
    FilaFlexible* _fila;
    QButtonGroup* _grupo;
    QList<QPushButton*> _chips;
    QList<int> _anterior;
};
