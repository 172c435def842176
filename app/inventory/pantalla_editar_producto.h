#pragma once

#include "app/shell/pantalla.h"
#include "core/inventory/producto_edit.h"
#include "core/selling/categoria.h"
#include "core/selling/opciones_producto.h"
#include "core/server/odoo.h"

#include <QCoroTask>

#include <optional>

class AvisoError;
class Cargando;
class Etiqueta;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace PiezasProducto {
class CampoVencimiento;
class TeselaFoto;
} // namespace PiezasProducto

// "Editar producto": nombre, foto, costo, precio, categoría, vencimiento (farmacia), existencia, código,
// opciones y archivar. Se cierra con true tras guardar o eliminar; sin resultado al volver.
class PantallaEditarProducto : public Pantalla
{
    Q_OBJECT
public:
    PantallaEditarProducto(OdooPtr odoo, ProductoEdit producto, QWidget* parent = nullptr);

    // Ya llegaron las categorías y el giro (o fallaron).
    bool cargada() const { return _pendientes == 0; }
    bool ocupada() const { return _ocupada; }
    QString codigo() const { return _barcode; }
    const std::optional<OpcionesProducto>& opciones() const { return _opciones; }

    // Lo que sigue a elegir opciones en la hoja: guardarlas en el servidor y mostrarlas.
    QCoro::Task<> _guardarOpciones(OpcionesProducto opciones);

private:
    QWidget* _armarFormulario();
    QWidget* _armarPie();
    QCoro::Task<> _cargarCategorias();
    QCoro::Task<> _cargarGiro();
    void _llenarCategorias();
    void _fijarCodigo(const QString& codigo);
    void _fijarOcupada(bool ocupada);
    void _fijarTextos(const QString& error, const QString& exito);
    QCoro::Task<> _guardar();
    QCoro::Task<> _masOpciones();
    QCoro::Task<> _eliminar();
    QCoro::Task<> _nuevaCategoria();
    QCoro::Task<> _escanear();
    QCoro::Task<> _cambiarFoto();

    OdooPtr _odoo;
    ProductoEdit _producto;
    double _existenciaInicial;
    QString _barcode;
    std::optional<QString> _fotoNueva;
    int _categoriaId;
    QList<Categoria> _categorias;
    bool _farmacia = false;
    std::optional<OpcionesProducto> _opciones;
    int _pendientes = 2; // cargas del principio que faltan: categorías y giro
    bool _ocupada = false;

    PiezasProducto::TeselaFoto* _foto;
    QLineEdit* _nombre;
    QLineEdit* _costo;
    QLineEdit* _venta;
    QComboBox* _categoria;
    QToolButton* _botonCategoria;
    PiezasProducto::CampoVencimiento* _vencimiento;
    QLineEdit* _existencia;
    QPushButton* _botonCodigo;
    QToolButton* _quitarCodigo;
    QPushButton* _botonOpciones;
    Etiqueta* _resumen;
    AvisoError* _error;
    Etiqueta* _exito;
    QPushButton* _botonGuardar;
    Cargando* _giro;
    QPushButton* _botonEliminar;
};
