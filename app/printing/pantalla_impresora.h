#pragma once

#include "app/shell/pantalla.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

class Cargando;
class Chips;
class Interruptor;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// La impresora de recibos de esta caja: de red (IP, puerto, ancho) o instalada en el sistema (nombre,
// ancho); la gaveta, las pruebas y olvidar. Todo va a los ajustes locales de esta instalación.
class PantallaImpresora : public Pantalla
{
    Q_OBJECT
public:
    enum class Modo
    {
        Red,
        Usb
    };

    explicit PantallaImpresora(QWidget* parent = nullptr);

    bool cargando() const;
    Modo modo() const;
    // El puerto del campo cuando es un número mayor que 0; si no, 9100.
    int puertoEnPantalla() const;

private:
    QCoro::Task<> _abrir();
    void _leerAjustes(const QStringList& instaladas);
    QWidget* _formaRed(QWidget* padre);
    QWidget* _formaUsb(QWidget* padre);
    void _mostrarModo();
    void _pintarEstadoRed();
    void _pintarEstadoUsb();
    void _llenarLista(const QStringList& instaladas);

    void _guardarRed();
    void _probarRed();
    void _olvidarRed();
    QCoro::Task<> _actualizarLista();
    void _guardarUsb();
    void _probarUsb();
    void _olvidarUsb();

    int _anchoRed() const;
    int _anchoUsb() const;

    QStackedWidget* _vistas;
    Cargando* _cargando;
    Chips* _modo;
    Interruptor* _gaveta;
    QStackedWidget* _formas;

    QLabel* _estadoRedTitulo;
    QLabel* _estadoRedLinea;
    QPushButton* _olvidarRedBoton;
    QLineEdit* _ip;
    QLineEdit* _puerto;
    Chips* _anchoRedChips;
    bool _redGuardada = false;

    QLabel* _estadoUsbTitulo;
    QLabel* _estadoUsbLinea;
    QPushButton* _olvidarUsbBoton;
    QComboBox* _lista;
    Chips* _anchoUsbChips;
    QStringList _instaladas;
    std::optional<QString> _seleccion;
    std::optional<QString> _usbGuardada;
};
