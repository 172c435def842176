#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QScrollArea>

#include <optional>

class Carrito;
class QLabel;
class QPushButton;

// Una línea del carrito (`_RenglonCarrito`): nombre, cantidad × precio con sus marcas, importe.
// En el carrito lateral, tocarla la selecciona y la seleccionada lleva la marca roja de quitar;
// en la hoja del carrito (forma estrecha) lleva − y +.
class RenglonCarrito : public QFrame
{
    Q_OBJECT
public:
    enum Forma
    {
        Lateral,
        Compacta
    };

    RenglonCarrito(int id, Forma forma, QWidget* parent = nullptr);

    int id() const { return _id; }
    void actualizar(const Carrito& carrito);

    // "2 x RD$50.00 / c/u   (precio · -10%)"
    static QString detalle(const Carrito& carrito, int id);
    // "precio" y "-10%", las que apliquen.
    static QStringList marcas(const Carrito& carrito, int id);

Q_SIGNALS:
    void tocado(int id);
    void quitar(int id);
    void paso(int id, double paso);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int _id;
    Forma _forma;
    QLabel* _nombre;
    QLabel* _detalle;
    QLabel* _importe;
    QPushButton* _quitar = nullptr;
};

class QVBoxLayout;

// Las líneas del carrito en su orden, con desplazamiento. Solo crea o quita las líneas que cambian.
class ListaRenglones : public QScrollArea
{
    Q_OBJECT
public:
    ListaRenglones(Carrito& carrito, RenglonCarrito::Forma forma, QWidget* parent = nullptr);

    void sincronizar();
    RenglonCarrito* renglon(int id) const { return _renglones.value(id); }

private:
    Carrito& _carrito;
    RenglonCarrito::Forma _forma;
    QVBoxLayout* _caja;
    QHash<int, RenglonCarrito*> _renglones;
    QList<int> _orden;
    std::optional<int> _visto;
};
