/*
 * Declares the sign-in screen, a Pantalla that takes a store short name, a user and a password,
 * with the store either picked from a combo of saved names or typed into its own field when adding
 * a new one. Two coroutines handle restoring the last sign-in and entering. The _fijar helpers
 * change the busy, error, store-list and new-store states, and the busy and new-store flags can be
 * read from outside.
 */
#pragma once

#include "app/shell/pantalla.h"

#include <QCoroTask>
#include <QStringList>

class AvisoError;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

// Entrada a la tienda: nombre corto, usuario y contraseña; recuerda lo necesario en este equipo.
class PantallaEntrar : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaEntrar(QWidget* parent = nullptr);

    QString tienda() const;
    bool modoNueva() const { return _modoNueva; }
    bool ocupado() const { return _ocupado; }

    // Texto del menú para agregar otra tienda.
    static inline const QString kAgregar = QStringLiteral("➕  Agregar nueva sucursal");

private:
    QCoro::Task<> _recordarUltima();
    QCoro::Task<> _entrar();
    void _fijarOcupado(bool si);
    void _fijarError(const QString& texto);
    void _fijarTiendas(const QStringList& tiendas);
    void _fijarModoNueva(bool si);
    void _elegirGuardada();
    void _tiendaElegida(int indice);

    QStringList _tiendas;
    bool _modoNueva = false;
    bool _ocupado = false;
    bool _recordar = true;

    QStackedWidget* _vistas;
    QComboBox* _comboTiendas;
    QWidget* _bloqueCombo;
    QWidget* _bloqueCampo;
    QLineEdit* _campoTienda;
    QLineEdit* _campoUsuario;
    QLineEdit* _campoClave;
    QCheckBox* _recordarClave;
    AvisoError* _aviso;
    QPushButton* _botonEntrar;
    QPushButton* _botonCrear;
};
