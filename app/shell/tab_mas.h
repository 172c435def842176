/*
 * Declares the "Más" tab, which keeps the server connection, the store name and the feature flags,
 * and builds its entries through _entrada.
 */
#pragma once

#include "app/shell/pantalla.h"
#include "core/server/odoo.h"

#include <QHash>

#include <functional>

enum class Icono;
class QVBoxLayout;
class QWidget;

// Pestaña "Más": todas las herramientas de la tienda por secciones, y "Cerrar sesión".
class TabMas : public Pantalla
{
    Q_OBJECT
public:
    TabMas(OdooPtr odoo, QString empresa, QWidget* parent = nullptr);

    const QHash<QString, bool>& funciones() const { return _funciones; }

private:
    QCoro::Task<> _cargarFunciones();
    QCoro::Task<> _salir();
    QWidget* _entrada(QVBoxLayout* caja, Icono icono, const QString& titulo, const QString& subtitulo,
                      const QString& nombre, std::function<Pantalla*()> abre);
    void _abrir(Pantalla* p);

    OdooPtr _odoo;
    QString _empresa;
    // Both flags are false until _cargarFunciones replaces the hash, so the orders entry stays
    // hidden and accounting opens without credit until the answer arrives.
    QHash<QString, bool> _funciones{{QStringLiteral("comanda"), false}, {QStringLiteral("credito"), false}};
    // The only entry kept after construction; it is null until the constructor creates it.
    QWidget* _comandas = nullptr;
};
