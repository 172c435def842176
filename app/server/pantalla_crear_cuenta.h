#pragma once

#include "app/shell/pantalla.h"

#include <QCoroTask>

class AvisoError;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QStackedWidget;

// Solicitud de una tienda nueva al servicio web de los creadores.
class PantallaCrearCuenta : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaCrearCuenta(QWidget* parent = nullptr);

    // Giros (código, etiqueta); el primero es el de por defecto.
    static const QList<std::pair<QString, QString>>& giros();
    // Texto que queda en el portapapeles si no se pudo enviar.
    static QString textoSolicitud(const QString& negocio, const QString& dueno, const QString& usuario,
                                  const QString& whatsapp, const QString& correo);

private:
    QCoro::Task<> _enviar();
    void _fijarOcupado(bool si);

    QNetworkAccessManager* _red;
    QStackedWidget* _vistas;
    QLineEdit* _negocio;
    QComboBox* _giro;
    QLineEdit* _dueno;
    QLineEdit* _usuario;
    QLineEdit* _whatsapp;
    QLineEdit* _correo;
    QCheckBox* _comanda;
    QCheckBox* _credito;
    AvisoError* _aviso;
    QPushButton* _botonEnviar;
    bool _ocupado = false;
};
