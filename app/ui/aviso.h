#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// Aviso breve flotante al pie de la pantalla actual: oscuro (información), verde (éxito), rojo (error).
class Aviso : public QFrame
{
    Q_OBJECT
public:
    enum Tipo { Info, Exito, Error };

    // Muestra el aviso en `anfitrion` (la pantalla actual si es nulo); sustituye al anterior.
    static Aviso* mostrar(QWidget* anfitrion, const QString& texto, Tipo tipo = Info, int ms = 3000);
    static Aviso* info(const QString& texto, int ms = 3000) { return mostrar(nullptr, texto, Info, ms); }
    static Aviso* exito(const QString& texto, int ms = 3000) { return mostrar(nullptr, texto, Exito, ms); }
    static Aviso* error(const QString& texto, int ms = 4000) { return mostrar(nullptr, texto, Error, ms); }

    // Botón de texto a la derecha: corre la acción y cierra el aviso.
    QPushButton* agregarAccion(const QString& texto, std::function<void()> accion);

    QString texto() const;
    Tipo tipo() const { return _tipo; }
    int duracion() const { return _ms; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    Aviso(QWidget* anfitrion, const QString& texto, Tipo tipo, int ms);
    void _colocar();

    QLabel* _etiqueta;
    QPushButton* _accion = nullptr;
    Tipo _tipo;
    int _ms;
};
