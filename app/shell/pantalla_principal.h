#pragma once

#include "app/shell/pantalla.h"
#include "core/register/cajero.h"
#include "core/register/estado_caja.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class BarraInferior;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

// Centro de la tienda abierta: elige en cada redibujo su cara (pestañas, solo vender, contabilidad o
// caja vencida), lleva las franjas de cajero y modo caja, y recorre el inicio del turno.
class PantallaPrincipal : public Pantalla
{
    Q_OBJECT
public:
    enum class Cara { Pestanas, SoloVender, Contabilidad, CajaVencida };

    PantallaPrincipal(OdooPtr odoo, QString empresa, QWidget* parent = nullptr);
    ~PantallaPrincipal() override;
    bool puedeVolver() const override { return false; }

    const OdooPtr& odoo() const { return _odoo; }
    QString empresa() const { return _empresa; }
    Cara cara() const { return _cara; }
    int pestana() const { return _pestana; }
    const std::optional<Cajero>& cajero() const { return _cajero; }
    const std::optional<EstadoCaja>& cajaVencida() const { return _cajaVencida; }
    bool modoCaja() const { return _modoCaja; }
    bool modoAdmin() const { return _modoAdmin; }
    bool creditoHabilitado() const { return _creditoHabilitado; }
    int conteoAlertas() const { return _conteoAlertas; }
    QString fechaActual() const { return _fechaActual; }

    void seleccionarPestana(int i);

    // Pasos del turno (públicos para las pruebas, que los llaman sin esperar a los relojes).
    QCoro::Task<> _arranque();
    QCoro::Task<> _quizasCrearPrimerPin();
    QCoro::Task<> _quizasCajero();
    QCoro::Task<> _quizasConfigurar();
    // Lanza solo cuando abrir o cerrar la caja falla dentro de un diálogo.
    QCoro::Task<> _quizasAbrirCaja();
    QCoro::Task<> _promptAbrirCaja();
    QCoro::Task<> _resolverCajaVencida();
    QCoro::Task<> _revisarCambioDeDia();
    QCoro::Task<> _cargarAlertas();
    // Manda la cola sin conexión; con aviso solo si registró alguna (toque en la franja).
    QCoro::Task<> _sincronizarCola(bool conAviso);
    static QString _hoyStr();

Q_SIGNALS:
    // Se completó la cadena de arranque (con o sin fecha).
    void arranqueTerminado();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QCoro::Task<> _cargarModoCaja();
    QCoro::Task<> _cargarLogo();
    QCoro::Task<> _administracion(bool desdeCajero);
    QCoro::Task<> _abrirAlertas();
    void _actualizarCara();
    void _actualizarFranjas();
    void _refrescarEspejo();
    QWidget* _crearPestanas();
    QWidget* _crearCara(Cara c);

    OdooPtr _odoo;
    QString _empresa;

    int _pestana = 1;
    int _conteoAlertas = 0;
    QString _fechaActual;
    bool _cambioDeDiaCorriendo = false;
    std::optional<Cajero> _cajero;
    std::optional<EstadoCaja> _cajaVencida;
    bool _modoCaja = false;
    bool _modoAdmin = false;
    bool _creditoHabilitado = false;
    bool _arranqueLanzado = false;
    std::optional<int> _cajeroEnCara; // con qué cajero se creó la cara de solo vender o de contabilidad
    bool _creditoEnCara = false;      // con qué crédito se creó la de contabilidad

    Cara _cara = Cara::Pestanas;
    QWidget* _contenido = nullptr; // la cara visible
    QStackedWidget* _pestanas = nullptr;
    BarraInferior* _barra = nullptr;

    QWidget* _franjaCola;
    QLabel* _textoCola;
    QWidget* _franjaCajero;
    QLabel* _textoCajero;
    QWidget* _franjaCaja;
    QLabel* _textoCaja;
    QPushButton* _botonCaja;
    QWidget* _marco;

    QTimer* _reloj60;
    QTimer* _reloj300;
};
