#pragma once

#include <QList>
#include <QScrollArea>

#include <utility>

class Cargando;
class QVariantAnimation;
class QVBoxLayout;

// Lista con "tirar para actualizar": arrastrar hacia abajo pasada la parte de arriba (ratón o
// dedo) o F5 emite refrescar() y muestra el indicador hasta terminarRefresco().
// Arrastrar desplaza la lista y, al soltar con velocidad, sigue por inercia.
// (Sin QScroller: cada uno deja un reconocedor de gestos sin liberar al destruirse.)
class ListaRefrescable : public QScrollArea
{
    Q_OBJECT
public:
    // Distancia que hay que tirar para que cuente.
    static constexpr int umbral = 80;

    explicit ListaRefrescable(QWidget* parent = nullptr);

    // Contenido de la lista: agregue aquí sus filas.
    QVBoxLayout* cuerpo() const { return _cuerpo; }
    void agregar(QWidget* w);

    bool refrescando() const { return _refrescando; }
    // Lo que hace F5: no hace nada si ya está refrescando.
    void pedirRefresco();
    void terminarRefresco();
    // F5 también cuando el foco está en otra parte de `pantalla` (la tecla sube hasta ella sin usarse).
    void refrescarConF5De(QWidget* pantalla);

Q_SIGNALS:
    void refrescar();

protected:
    bool eventFilter(QObject* objeto, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void _tirar(int distancia);
    void _soltar();
    void _deslizar(quint64 alSoltar);

    QWidget* _indicador;
    Cargando* _giro;
    QVBoxLayout* _cuerpo;
    bool _refrescando = false;
    bool _arrastrando = false;
    // (momento del evento en ms, y) de los últimos movimientos
    QList<std::pair<quint64, int>> _muestras;
    QVariantAnimation* _inercia;
    int _yInicio = 0;
    int _valorInicio = 0;
    int _tiron = 0;
};
