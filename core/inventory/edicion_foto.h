#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

// Un texto escrito sobre la foto.
struct TextoFoto
{
    QString texto;
    // Centro del texto en fracciones del ancho y del alto del área, cada una de 0 a 1.
    QPointF posicion{0.5, 0.4};
    QColor color = Qt::white;
    // Puntos lógicos, de 12 a 90.
    int tamano = 30;
};

// Estado del editor de texto y recorte de la foto, sin pantalla: lo que la pantalla dibuja y lo que
// los toques cambian. Posiciones y recorte en fracciones del área de edición.
class EdicionFoto
{
public:
    static constexpr int tamanoMinimo = 12;
    static constexpr int tamanoMaximo = 90;
    static constexpr int pasoTamano = 4;
    // Lado mínimo del recorte al mover un asa.
    static constexpr double ladoMinimo = 0.1;
    // Colores que se ofrecen, en su orden.
    static const QList<QColor>& colores();

    enum class Asa
    {
        ArribaIzquierda,
        ArribaDerecha,
        AbajoIzquierda,
        AbajoDerecha
    };

    const QList<TextoFoto>& textos() const { return _textos; }
    std::optional<int> seleccionado() const { return _seleccionado; }
    bool recortando() const { return _recortando; }
    // Izquierda, arriba, derecha y abajo en fracciones; nada si no hay recorte.
    std::optional<QRectF> recorte() const { return _recorte; }

    // Agrega el texto (sin espacios a los lados) con los valores iniciales y lo selecciona; un texto
    // en blanco no se agrega. Dice si se agregó.
    bool agregar(const QString& texto);
    void seleccionar(std::optional<int> i);
    // Mueve el centro del texto `i` tanto como `delta` (en fracciones), dentro de 0..1, y lo selecciona.
    void moverTexto(int i, QPointF delta);
    // Cambia el tamaño del texto seleccionado en `pasos` de 4 puntos, dentro de 12..90.
    void cambiarTamano(int pasos);
    void colorear(const QColor& c);
    void borrarSeleccionado();

    // Entra al modo recorte: quita la selección y, sin recorte aún, pone uno de 0.08 a 0.92.
    void entrarRecorte();
    // Sale del modo recorte y conserva el rectángulo.
    void aplicarRecorte();
    void quitarRecorte();
    // Mueve el rectángulo `base` tanto como `delta` sin cambiar su tamaño, dentro del área.
    void moverRecorte(const QRectF& base, QPointF delta);
    // Mueve la esquina `asa` de `base` tanto como `delta`: cada lado queda a 0.1 o más del opuesto.
    void moverAsa(Asa asa, const QRectF& base, QPointF delta);

    // El recorte cuenta si existe y se aparta de toda el área: un borde izquierdo o superior más allá de
    // 0.005, o uno derecho o inferior antes de 0.995.
    bool recorteCuenta() const;
    // Sin textos ni recorte que cuente no hay nada que cambiar en la foto.
    bool hayCambios() const { return !_textos.isEmpty() || recorteCuenta(); }
    // El recorte en píxeles de una captura de `tam`, siempre dentro de ella y de al menos 1 × 1.
    // Vacío si la captura lo está.
    QRect recorteEnPixeles(QSize tam) const;

private:
    QList<TextoFoto> _textos;
    std::optional<int> _seleccionado;
    bool _recortando = false;
    std::optional<QRectF> _recorte;
};
