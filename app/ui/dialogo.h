#pragma once

#include "app/ui/capa.h"
#include "core/async/espera.h"

#include <QCoroTask>

class QFrame;
class QLabel;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// Diálogo como capa de la pantalla actual: velo, tarjeta centrada, título, contenido y botones.
// Se abre con abrir() y se espera con respuesta(); nunca con un bucle de eventos anidado.
class Dialogo : public Capa
{
    Q_OBJECT
public:
    static constexpr int Descartado = -1;

    explicit Dialogo(QWidget* anfitrion, const QString& titulo = {}, int ancho = 420);

    QVBoxLayout* cuerpo() const { return _cuerpo; }
    QLabel* agregarTexto(const QString& texto);
    void fijarTitulo(const QString& titulo);
    // rol: "", "secundario", "peligro", "exito", "texto", "textoPeligro"
    QPushButton* agregarBoton(const QString& texto, int respuesta, const QString& rol = {});

    // Tocar el velo o Escape lo cierra con Descartado.
    void fijarDescartable(bool d) { _descartable = d; }

    void abrir();
    void terminar(int respuesta);
    // Se cumple con la respuesta; Descartado también si el diálogo se destruye antes.
    QCoro::Task<int> respuesta();

Q_SIGNALS:
    void terminado(int respuesta);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

    QFrame* _tarjeta;

private:
    QLabel* _titulo;
    QVBoxLayout* _cuerpo;
    QHBoxLayout* _botones;
    bool _descartable = true;
    bool _terminado = false;
    tarin::Espera<std::tuple<int>> _espera;
};

// Pregunta de sí o no; true solo con el botón afirmativo.
QCoro::Task<bool> preguntar(QWidget* anfitrion, const QString& titulo, const QString& texto,
                            const QString& textoNo, const QString& textoSi, bool siEsPeligro = false);
