#pragma once

#include <QWidget>

enum class Icono;
class Interruptor;
class QHBoxLayout;
class QLabel;

// Fila con icono en baldosa celeste, título y subtítulo dentro de `w`; da la fila para añadir más al final.
QHBoxLayout* filaConIcono(QWidget* w, Icono icono, const QString& titulo, const QString& subtitulo);

// Fila de una función de la tienda: icono en baldosa celeste, título, subtítulo e interruptor.
// Quien la usa da el valor y reacciona al cambio.
class FilaFuncion : public QWidget
{
    Q_OBJECT
public:
    FilaFuncion(Icono icono, const QString& titulo, const QString& subtitulo, QWidget* parent = nullptr);

    Interruptor* interruptor() const { return _interruptor; }
    void fijarValor(bool v);
    bool valor() const;

Q_SIGNALS:
    void cambiado(bool valor);

private:
    Interruptor* _interruptor;
};
