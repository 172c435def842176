#pragma once

#include "app/ui/dialogo.h"
#include "core/selling/articulo.h"

#include <QList>

#include <memory>
#include <optional>

class Odoo;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class Cargando;

// Selector sencillo de productos (comandas): busca solo al enviar el campo o tocar la flecha; cada
// renglón muestra el nombre completo y el precio.
class BuscarProducto : public Dialogo
{
    Q_OBJECT
public:
    static constexpr int kLimite = 60;

    BuscarProducto(QWidget* anfitrion, std::shared_ptr<Odoo> odoo);
    ~BuscarProducto() override;

    void abrir();
    QCoro::Task<std::optional<Articulo>> elegido();

    QLineEdit* campo() const { return _campo; }
    bool buscando() const { return _buscando; }
    const QList<Articulo>& resultados() const { return _resultados; }

    static QCoro::Task<std::optional<Articulo>> elegir(QWidget* anfitrion, std::shared_ptr<Odoo> odoo);

private:
    void _buscar();
    QCoro::Task<> _esperarBusqueda(QString texto, int turno);
    void _mostrar(const QList<Articulo>& lista);

    std::shared_ptr<Odoo> _odoo;
    QLineEdit* _campo;
    Cargando* _cargando;
    QLabel* _vacio;
    QScrollArea* _area;
    QWidget* _lista;
    QVBoxLayout* _filas;
    QList<Articulo> _resultados;
    int _turno = 0;
    bool _buscando = false;
    tarin::Espera<Articulo> _espera;
};
