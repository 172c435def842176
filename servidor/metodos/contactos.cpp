#include "servidor/metodos/clientes.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"

namespace TarinTienda {

void registrarContactos(Registro& r)
{
    Modelo& m = r.modelo(QStringLiteral("res.partner")).ordenPorDefecto(QStringLiteral("name, id"));
    m.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    m.campo(QStringLiteral("vat"), TipoCampo::Caracter);
    m.campo(QStringLiteral("phone"), TipoCampo::Caracter);
    m.campo(QStringLiteral("mobile"), TipoCampo::Caracter);
    m.campo(QStringLiteral("email"), TipoCampo::Caracter);
    m.campo(QStringLiteral("street"), TipoCampo::Caracter);
    m.campo(QStringLiteral("city"), TipoCampo::Caracter);
    m.campo(QStringLiteral("customer_rank"), TipoCampo::Entero).conDefecto(0);
    // Contactos de una empresa cliente, como en Odoo.
    m.relacion(QStringLiteral("parent_id"), QStringLiteral("res.partner"));
    m.campo(QStringLiteral("active"), TipoCampo::Logico).conDefecto(true);
    // Clientes y suplidores: el RNC o la cédula con su dígito verificador.
    m.alGuardar([](Entorno& env, QJsonObject& valores, ColumnasInternas&, const QList<qint64>&) {
        comprobarVat(env, valores);
    });
}

} // namespace TarinTienda
