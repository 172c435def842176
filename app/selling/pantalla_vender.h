#pragma once

#include "app/shell/pantalla.h"
#include "core/inventory/producto_edit.h"
#include "core/selling/carrito.h"
#include "core/selling/escaner.h"
#include "core/selling/navegacion_categorias.h"
#include "core/selling/teclado_venta.h"
#include "core/selling/ventas_en_espera.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class Adaptable;
class BarraCarritoEstrecha;
class BarraCategorias;
class CarritoLateral;
class QLineEdit;
class RejillaProductos;

// La caja: carrito armado con baldosas, lector de códigos, etiquetas de balanza y teclado; ventas
// en espera, descuento a toda la venta, nota, cliente y barra de categorías. Forma ancha: carrito
// lateral con teclado; estrecha: barra inferior y hoja del carrito. La aritmética del carrito, el
// teclado y el lector viven en el núcleo (`Carrito`, `TecladoVenta`, `Escaner`); aquí se dibujan y
// se conectan con el servidor. El carrito y las ventas en espera solo existen en memoria.
class PantallaVender : public Pantalla
{
    Q_OBJECT
public:
    PantallaVender(OdooPtr odoo, QString empresa, std::optional<int> cajeroId, QWidget* parent = nullptr);

    bool puedeVolver() const override { return false; }

    const Carrito& carrito() const { return _carrito; }
    const TecladoVenta& teclado() const { return _teclado; }
    const Escaner& escaner() const { return _escaner; }
    const VentasEnEspera& enEspera() const { return _enEspera; }
    const DatosVenta& venta() const { return _venta; }
    const NavegacionCategorias& navegacion() const { return _nav; }
    const QList<Articulo>& productos() const { return _productos; }
    bool cargando() const { return _cargando; }
    const std::optional<QString>& error() const { return _error; }
    const QString& giro() const { return _giro; }
    bool ancha() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Armado
    QWidget* _columnaProductos();
    void _aplicarForma(bool ancha);
    // Acciones y teclado en su propia columna cuando el alto no deja ver cinco líneas y sobra ancho.
    void _acomodarCarrito();
    void _refrescar();
    // Los diálogos y avisos cubren la pantalla de más afuera (la principal, cuando esta es su pestaña).
    QWidget* _anfitrion();
    void _recuperarFoco();
    // El foco propio tiene el teclado: ningún campo de texto ni capa lo tomó.
    bool _tengoElTeclado() const;

    // Carga
    QCoro::Task<> _cargar();
    QCoro::Task<> _cargarCategorias();
    QCoro::Task<> _cargarGiro();

    // Carrito y lector
    void _agregar(const Articulo& a);
    bool _teclaFisica(QKeyEvent* e);
    QCoro::Task<> _procesarEscaneo(Escaner::Escaneo escaneo);
    QCoro::Task<> _codigoNoEncontrado(QString codigo);
    QCoro::Task<> _irACobrar();
    QCoro::Task<> _abrirHojaCarrito();
    QCoro::Task<> _devolucion();
    void _mostrarInfo(const Articulo& a);
    void _accion(const QString& clave);

    // Herramientas (pantalla_vender_herramientas.cpp)
    void _retener();
    QCoro::Task<> _verEspera();
    void _recuperar(qsizetype i);
    QCoro::Task<> _descuentoGlobal();
    QCoro::Task<> _editarNota();
    QCoro::Task<> _elegirCliente();
    QCoro::Task<> _borrarCategoria(Categoria c);
    QCoro::Task<bool> _pedirClaveAdmin();
    QCoro::Task<> _editarProducto(Articulo a);
    QCoro::Task<> _duplicarProducto(Articulo a);
    QCoro::Task<> _abrirEditor(ProductoEdit p, QString aviso = {});

    OdooPtr _odoo;
    QString _empresa;
    std::optional<int> _cajeroId;

    Carrito _carrito;
    TecladoVenta _teclado{_carrito};
    Escaner _escaner{_carrito, _teclado};
    VentasEnEspera _enEspera;
    DatosVenta _venta;
    NavegacionCategorias _nav;

    QList<Articulo> _productos;
    bool _cargando = true;
    std::optional<QString> _error;
    int _generacion = 0; // solo la última carga de la grilla se muestra
    QString _giro = QStringLiteral("minimarket");
    bool _cobrando = false;

    Adaptable* _forma = nullptr;
    CarritoLateral* _lateral;
    QLineEdit* _buscar;
    BarraCategorias* _barra;
    RejillaProductos* _rejilla;
    BarraCarritoEstrecha* _barraEstrecha;
};
