#pragma once

#include "app/shell/pantalla.h"
#include "core/selling/devolucion.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QList>

class AvisoError;
class BarraApp;
class Cargando;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// Devolución de una venta reciente: la lista con búsqueda y, elegida una venta, cuántas unidades vuelven
// de cada artículo. El servidor la registra y reembolsa en efectivo; el ticket sale solo en la impresora
// de red guardada. Entrega true al cerrarse con una devolución hecha.
class PantallaDevolucion : public Pantalla
{
    Q_OBJECT
public:
    PantallaDevolucion(OdooPtr odoo, QString tienda, QWidget* parent = nullptr);

    // En el detalle, la flecha vuelve a la lista sin salir.
    void volver() override;

private:
    QCoro::Task<> _cargar();
    void _mostrarLista();
    void _elegir(const VentaRef& venta);
    void _mostrarDetalle();
    void _actualizarBoton();
    QCoro::Task<> _confirmar();
    void _imprimir(const QList<LineaDevuelta>& lineas, const QString& nombre, double total);

    OdooPtr _odoo;
    QString _tienda;
    QList<VentaRef> _ventas;
    std::optional<Devolucion> _elegida;
    bool _ocupada = false;

    BarraApp* _barra;
    QStackedWidget* _paginas;
    // Lista
    QLineEdit* _buscar;
    Cargando* _giro;
    QLabel* _textoLista;
    QVBoxLayout* _filas;
    // Detalle
    AvisoError* _mensaje;
    QVBoxLayout* _lineas;
    QPushButton* _devolver;
    Cargando* _giroBoton;
};
