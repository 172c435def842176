#pragma once

#include "core/register/estado_caja.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// Variante del diálogo de abrir caja.
struct OpcionesAbrirCaja
{
    QString titulo = QStringLiteral("Abrir caja");
    std::optional<int> cajeroId; // nada: la caja la elige el servidor
    // "%1" es el fondo en pesos.
    QString exitoConFondo = QStringLiteral("Caja abierta con %1 de fondo.");
    QString exitoSinFondo = QStringLiteral("Caja abierta.");
    QString textoCancelar = QStringLiteral("Ahora no");
    bool descartable = true; // tocar fuera o Escape lo cierra

    // Al empezar el turno: con el cajero actual.
    static OpcionesAbrirCaja inicioDeTurno(std::optional<int> cajeroId);
    // Desde el corte del día: sin cajero.
    static OpcionesAbrirCaja corteDelDia();
};

// Variante del diálogo de cerrar caja.
struct OpcionesCerrarCaja
{
    QString titulo = QStringLiteral("Cerrar caja");
    QString lineaExtra; // primera línea, en rojo; vacía si no hay
    std::optional<int> cajeroId;
    QString exito = QStringLiteral("Caja cerrada. Corte asentado.");
    QString textoCancelar = QStringLiteral("Cancelar");
    bool descartable = true;
    // Pide el conteo aunque la caja no maneje efectivo (corte del día sin estado cargado).
    bool conteoSiempre = false;
    // La sesión que se muestra: antes de cerrar se comprueba que siga siendo la abierta, para no cerrar
    // con sus cifras otra caja (la de hoy, abierta en otro equipo mientras tanto).
    QString sesion;

    static OpcionesCerrarCaja corteDelDia(bool hayEstado = true);
    // Caja abierta de otro día, al empezar el turno: no se descarta tocando fuera.
    static OpcionesCerrarCaja cajaVencida(const EstadoCaja& estado, std::optional<int> cajeroId);
    // Auditoría de cajas: la caja de ese cajero.
    static OpcionesCerrarCaja auditoria(const CajaCajero& caja);
};

// Pide el fondo y abre la caja. Da true si se abrió. Muestra sus propios avisos sobre `anfitrion`
// (verde al abrir, rojo con el texto del rechazo) mientras el anfitrión exista; sin anfitrión, sobre la
// pantalla actual. Cancelar o descartar da false sin llamar al servidor. Un fallo de la llamada
// misma (red, error del servidor) se lanza sin aviso: quien llama decide.
QCoro::Task<bool> dialogoAbrirCaja(QWidget* anfitrion, OdooPtr odoo, OpcionesAbrirCaja o);

// Muestra lo que espera la caja, pide el conteo (si maneja efectivo) y la cierra. Igual que abrir:
// true si se cerró, avisos propios, y los fallos de la llamada se lanzan.
QCoro::Task<bool> dialogoCerrarCaja(QWidget* anfitrion, OdooPtr odoo, EstadoCaja estado,
                                    OpcionesCerrarCaja o);
