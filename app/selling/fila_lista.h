#pragma once

#include <QPushButton>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// Renglón tocable de las listas de productos y clientes: algo opcional delante, título de hasta dos
// líneas, una línea de detalle y una marca o un texto al final. Es un botón: Tab, Enter y Espacio
// lo eligen igual que un toque.
class FilaLista : public QPushButton
{
    Q_OBJECT
public:
    explicit FilaLista(QWidget* parent = nullptr);

    void fijarTitulo(const QString& texto, int lineas = 2);
    void fijarDetalle(const QString& texto);
    void fijarFinal(const QString& texto);
    void fijarMarca(const QIcon& icono);
    // Ocupa el lugar de delante (la inicial del cliente).
    void fijarDelante(QWidget* w);

    QString titulo() const;
    QString detalle() const;
    QString final() const;

private:
    QHBoxLayout* _fila;
    QLabel* _titulo;
    QLabel* _detalle;
    QLabel* _final;
    QLabel* _marca;
};

// Piezas comunes de los selectores de productos y clientes.
namespace ListaBusqueda {
// Campo de búsqueda de 48 de alto, sin texto predictivo.
QLineEdit* campo(QWidget* padre, const QString& nombre, const QString& pista);
// Botón de icono pegado al campo (buscar, escanear).
QToolButton* botonCampo(QWidget* padre, const QString& nombre, const QString& ayuda, const QIcon& icono);
// Quita los renglones y deja el estiramiento del final.
void vaciar(QVBoxLayout* filas);
} // namespace ListaBusqueda
