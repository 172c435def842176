#pragma once

#include "app/shell/pantalla.h"
#include "core/inventory/entrada_factura.h"
#include "core/inventory/propuesta_entrada.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class AvisoError;
class BarraApp;
class Etiqueta;
class PanelLectura;
class PasoHecho;
class PasoPropuesta;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TarjetaLinea;

// "Entrada de mercancía": la factura del suplidor, fotografiada y leída por el servidor o escrita a mano,
// pasa por la revisión de sus líneas, la propuesta de emparejamiento y queda aplicada al inventario.
class PantallaEntrada : public Pantalla
{
    Q_OBJECT
public:
    enum class _Paso
    {
        origen,
        lineas,
        propuesta,
        hecho
    };

    explicit PantallaEntrada(OdooPtr odoo, QWidget* parent = nullptr);

    _Paso paso() const { return _paso; }
    bool ocupado() const { return _ocupado; }
    // Lo que se sabe de la factura: encabezado, líneas, ITBIS, notas y si se está leyendo.
    LecturaFactura& lectura() const { return *_lectura; }
    const std::optional<QString>& soporteB64() const { return _soporteB64; }
    const QString& giro() const { return _giro; }
    PasoPropuesta* pasoPropuesta() const;
    PasoHecho* pasoHecho() const;

    // La flecha: de la propuesta a las líneas, de las líneas al origen; en el origen cierra.
    void volver() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* _armarOrigen();
    QWidget* _armarLineas();
    QCoro::Task<> _cargarGiro();
    QCoro::Task<> _escanearFactura();
    void _escribirAMano();
    QCoro::Task<> _emparejar();
    void _mostrarPropuesta(PropuestaEntrada propuesta);
    void _mostrarHecho(const ResultadoEntrada& resultado, const QList<CategoriaOpcion>& categorias,
                       double totalAplicado, const QString& modoAplicado);
    void _descartarPropuesta();

    void _irA(_Paso paso);
    void _fijarOcupado(bool ocupado);
    void _fijarError(const std::optional<QString>& error);
    // Muestra el paso (o la espera) y la flecha según el estado.
    void _mostrarCuerpo();
    // Las líneas y sus notas según la lectura.
    void _refrescarLineas();
    void _refrescarTarjetas();
    void _agregarLinea();
    void _quitarLinea(int i);
    // Enter en un campo lleva al siguiente; tras el último, al botón de emparejar.
    void _siguienteCampo(QLineEdit* campo);

    OdooPtr _odoo;
    _Paso _paso = _Paso::origen;
    bool _ocupado = false;
    LecturaFactura* _lectura;
    std::optional<QString> _soporteB64;
    QString _giro;

    BarraApp* _barra;
    QToolButton* _atras;
    QStackedWidget* _cuerpo;
    QWidget* _paginaEspera;
    QWidget* _paginaOrigen;
    QWidget* _paginaLineas;
    AvisoError* _errorOrigen;

    QStackedWidget* _vistasLineas;
    PanelLectura* _panelLectura;
    QScrollArea* _desplazaLineas;
    Etiqueta* _cartel;
    Etiqueta* _aviso;
    Etiqueta* _cabecera;
    QVBoxLayout* _cajaTarjetas;
    QList<TarjetaLinea*> _tarjetas;
    AvisoError* _errorLineas;
    Etiqueta* _barraLeyendo;
    QPushButton* _botonEmparejar;

    QPointer<PasoPropuesta> _pasoPropuesta;
    QPointer<PasoHecho> _pasoHecho;
};
