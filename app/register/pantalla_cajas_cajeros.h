/*
 * Declares the audit screen over every cashier's register. It keeps the last sorted list from the
 * server, plus the load and close flags that callers can read through cargando(), cerrando() and
 * cajas().
 */
#pragma once

#include "app/shell/pantalla.h"
#include "app/ui/cargas_lista.h"
#include "core/register/estado_caja.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class Cargando;
class ListaRefrescable;
class QLabel;
class QToolButton;
class QVBoxLayout;

// "Cajas por cajero": la auditoría de todas las cajas; cierra con conteo la de cualquier cajero.
class PantallaCajasCajeros : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaCajasCajeros(OdooPtr odoo, QWidget* parent = nullptr);

    // Only valid once the constructor has filled _cargas.
    bool cargando() const { return _cargas->enCurso(); }
    bool cerrando() const { return _cerrando; }
    const QList<CajaCajero>& cajas() const { return _cajas; }

private:
    QCoro::Task<> _cargar();
    void _mostrar();
    QWidget* _tarjeta(const CajaCajero& c);
    void _fijarCerrando(bool si);
    QCoro::Task<> _cerrar(CajaCajero c);

    OdooPtr _odoo;
    QList<CajaCajero> _cajas;
    // Optional only so it can be built after the widgets it is given; the constructor always fills
    // it.
    std::optional<CargasLista> _cargas;
    // True while a close dialog is open. It blocks a second dialog and keeps every close button
    // disabled.
    bool _cerrando = false;

    QToolButton* _refrescar;
    ListaRefrescable* _lista;
    Cargando* _giro;
    QLabel* _vacio;
    QVBoxLayout* _tarjetas;
};
