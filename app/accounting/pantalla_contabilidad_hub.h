#pragma once

#include "app/shell/pantalla.h"
#include "core/server/odoo.h"

#include <functional>

enum class Icono;
class QVBoxLayout;

// "Contabilidad": las tarjetas de los informes y libros de la tienda, por grupos. Desde "Más" es una
// pantalla más, con su flecha; para el contable es toda su área de trabajo: sin flecha, con su nombre
// arriba y "Salir" en la barra.
class PantallaContabilidadHub : public Pantalla
{
    Q_OBJECT
public:
    // `contable`: nombre del contable (vacío desde "Más"); `salir`: lo que hace "Salir" (p. ej. volver a
    // elegir cajero); sin ella no hay "Salir".
    PantallaContabilidadHub(OdooPtr odoo, bool credito, QString contable = {}, std::function<void()> salir = {},
                            QWidget* parent = nullptr);

    bool puedeVolver() const override { return _contable.isEmpty(); }

private:
    void _tarjeta(QVBoxLayout* caja, Icono icono, const QString& titulo, const QString& linea, const QString& nombre,
                  std::function<Pantalla*()> abre);

    OdooPtr _odoo;
    QString _contable;
};
