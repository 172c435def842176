#pragma once

#include "core/selling/ventas_en_espera.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

// Diálogos de las herramientas de la venta. Cada uno se abre como capa de `anfitrion` y se espera.

// "Descuento a toda la venta": el porcentaje leído del campo (sin topar); nada si se cancela o el
// campo no se lee como número.
QCoro::Task<std::optional<double>> pedirDescuentoGlobal(QWidget* anfitrion);

// "Nota de la venta": el texto recortado (vacío quita la nota); nada si se cancela.
QCoro::Task<std::optional<QString>> pedirNota(QWidget* anfitrion, QString inicial);

// "Contraseña de administrador": lo escrito; nada si se cancela.
QCoro::Task<std::optional<QString>> pedirClaveAdmin(QWidget* anfitrion);

// "Ventas en espera": qué se hizo con la lista.
struct EleccionEspera
{
    enum Tipo
    {
        Cerrar,
        Recuperar,
        Descartar
    };
    Tipo tipo = Cerrar;
    qsizetype indice = -1;
};
QCoro::Task<EleccionEspera> elegirVentaEnEspera(QWidget* anfitrion, QList<VentaEnEspera> ventas);
