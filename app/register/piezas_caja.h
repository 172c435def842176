#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLineEdit;
class QVBoxLayout;

// Piezas comunes de las pantallas de cajeros y cajas.
namespace PiezasCaja {

// Pone la propiedad "tono" ("exito", "error", "gris" o vacío) y vuelve a aplicar la hoja de estilo.
void fijarTono(QWidget* w, const QString& tono);
// Insignia redonda con la inicial del cajero.
QLabel* inicial(const QString& letra, QWidget* padre, int lado = 40);
// Fila "etiqueta ……… valor"; el valor lleva `nombreValor` como objectName.
QWidget* fila(const QString& etiqueta, const QString& valor, const QString& nombreValor, QWidget* padre,
              bool enfatizada = false);
// Columna de ancho máximo centrada dentro de `caja` (listas anchas); da su caja.
QVBoxLayout* columnaCentrada(QBoxLayout* caja, int anchoMaximo = 720);
// Etiqueta, campo de monto con "RD$ " delante (acepta dígitos, comas de miles y punto) y el campo.
QLineEdit* campoMonto(QBoxLayout* caja, const QString& etiqueta, const QString& nombreObjeto, QWidget* padre);

} // namespace PiezasCaja

// Puntos del PIN: los tecleados llenos, el resto vacíos. Nunca muestra los dígitos.
class PuntosPin : public QWidget
{
    Q_OBJECT
public:
    explicit PuntosPin(QWidget* parent = nullptr);
    void fijar(int total, int llenos);
    // Marca de foco (el borde cian del campo enfocado): el PIN se teclea aquí.
    void fijarFoco(bool foco);
    bool foco() const { return _foco; }
    int total() const { return _total; }
    int llenos() const { return _llenos; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int _total = 4;
    int _llenos = 0;
    bool _foco = false;
};

// Candado abierto o cerrado, del color del estado de la caja.
class IconoCandado : public QWidget
{
    Q_OBJECT
public:
    enum class Tono
    {
        Gris,
        Verde,
        Rojo
    };
    IconoCandado(bool abierto, Tono tono, QWidget* parent = nullptr);
    bool abierto() const { return _abierto; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool _abierto;
    Tono _tono;
};
