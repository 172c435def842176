#pragma once

#include "app/shell/pantalla.h"
#include "core/checkout/cobro.h"
#include "core/printing/datos_empresa.h"
#include "core/printing/datos_recibo.h"
#include "core/selling/contenido_carrito.h"
#include "core/selling/ventas_en_espera.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>

#include <optional>

class Adaptable;
class AvisoError;
class Chips;
class Cargando;
class QLabel;
class QLineEdit;
class QPushButton;
class QComboBox;
class QVBoxLayout;
class TecladoNumerico;

// Cobro de una venta: forma de pago y lo que pide cada una, registro en el servidor o en la cola sin
// conexión, y paso a la pantalla de venta hecha. Nunca toca el carrito: lo recibe copiado, y la
// pantalla de venta lo vacía cuando esta contesta true.
class PantallaCobrar : public Pantalla
{
    Q_OBJECT
public:
    PantallaCobrar(OdooPtr odoo, ContenidoCarrito carrito, DatosVenta venta, std::optional<int> cajeroId,
                   QString empresa, QWidget* parent = nullptr);

    const ContenidoCarrito& carrito() const { return _carrito; }
    const DatosVenta& venta() const { return _venta; }
    double total() const { return _carrito.total(); }
    // Mientras la venta va al servidor no se sale: volver dejaría el carrito listo para cobrarlo dos veces.
    bool puedeVolver() const override { return !_cobrando; }
    Metodo metodo() const { return _metodo; }
    void elegirMetodo(Metodo m);
    int plazoDias() const { return _plazoDias; }
    bool creditoHabilitado() const { return _creditoHabilitado; }
    bool emiteEcf() const { return _emiteEcf; }
    QString tipoEcf() const { return _tipoEcf; }
    bool cobrando() const { return _cobrando; }
    QString error() const;
    double recibido() const;
    std::optional<double> vuelto() const;
    const std::optional<QByteArray>& soporte() const { return _soporte; }
    // Identificador de la venta, fijado al pulsar "Cobrar" (el mismo si se vuelve a intentar).
    const QString& uuid() const { return _uuid; }

    // Registra la venta (botón principal o Enter).
    QCoro::Task<> _cobrar();
    QCoro::Task<> _buscarRnc();
    // El recibo de la venta con la respuesta dada.
    DatosRecibo _datos(const ResultadoVenta& resultado) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QCoro::Task<> _cargarFeatures();
    QCoro::Task<> _cargarEcf();
    QCoro::Task<> _cargarEmpresa();
    QCoro::Task<> _elegirSoporte();
    // La venta tal como la guarda la cola sin conexión.
    QJsonObject _registroCola() const;
    void _terminar(const DatosRecibo& recibo, bool sinConexion);

    void _crearBloques();
    QWidget* _bloqueEfectivo();
    QWidget* _bloqueCredito();
    QWidget* _bloqueTransferencia();
    QWidget* _bloqueFiscal();
    void _aplicarForma(bool ancha);
    QWidget* _formaAncha();
    QWidget* _formaEstrecha();
    QWidget* _selectorMetodos(bool lista);
    void _refrescar();
    void _refrescarSoporte();
    void _tecla(const QString& t);

    OdooPtr _odoo;
    ContenidoCarrito _carrito;
    DatosVenta _venta;
    std::optional<int> _cajeroId;
    QString _empresa;

    Metodo _metodo = Metodo::efectivo;
    int _plazoDias = 30;
    bool _creditoHabilitado = false;
    bool _emiteEcf = false;
    QString _tipoEcf = QStringLiteral("E32");
    std::optional<DatosEmpresa> _datosEmpresa;
    std::optional<QByteArray> _soporte;
    bool _cobrando = false;
    bool _buscandoRnc = false;
    QString _uuid;

    Adaptable* _forma = nullptr;
    QVBoxLayout* _raiz = nullptr;
    QPointer<QWidget> _contenido;
    // Piezas que pasan de una forma a la otra con lo escrito
    QWidget* _efectivo = nullptr;
    QWidget* _credito = nullptr;
    QWidget* _transferencia = nullptr;
    QWidget* _fiscal = nullptr;
    QLineEdit* _campoRecibido = nullptr;
    QLabel* _vueltoFalta = nullptr;
    Chips* _sugerencias = nullptr;
    TecladoNumerico* _tecladoRecibido = nullptr;
    QWidget* _filaTecladoRecibido = nullptr;
    QLineEdit* _campoNombre = nullptr;
    QLineEdit* _campoWhatsapp = nullptr;
    Chips* _plazos = nullptr;
    QPushButton* _botonSubir = nullptr;
    QWidget* _vistaSoporte = nullptr;
    QLabel* _imagenSoporte = nullptr;
    QLineEdit* _campoRnc = nullptr;
    Cargando* _giroRnc = nullptr;
    QPushButton* _botonRnc = nullptr;
    QLabel* _marcaRnc = nullptr;
    QLabel* _resultadoRnc = nullptr;
    QLabel* _emisor = nullptr;
    QComboBox* _tipo = nullptr;
    AvisoError* _error = nullptr;
    QPushButton* _botonCobrar = nullptr;
    Cargando* _giroCobrar = nullptr;
    // Piezas de la forma actual (se rehacen al cambiar de forma)
    QList<QPushButton*> _botonesMetodo;
    QLabel* _textoTarjeta = nullptr;
    QWidget* _notaSinEcf = nullptr;
};
