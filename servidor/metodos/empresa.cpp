#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"

namespace TarinTienda {

void registrarEmpresa(Registro& r)
{
    Modelo& m = r.modelo(QStringLiteral("res.company")).escrituraSoloAdmin().sinBorrar();
    m.campo(QStringLiteral("name"), TipoCampo::Caracter).obligatorio();
    m.campo(QStringLiteral("vat"), TipoCampo::Caracter); // RNC
    m.campo(QStringLiteral("phone"), TipoCampo::Caracter);
    m.campo(QStringLiteral("email"), TipoCampo::Caracter);
    m.campo(QStringLiteral("street"), TipoCampo::Caracter);
    m.campo(QStringLiteral("street2"), TipoCampo::Caracter);
    m.campo(QStringLiteral("city"), TipoCampo::Caracter);
    m.campo(QStringLiteral("website"), TipoCampo::Caracter);
    m.campo(QStringLiteral("logo"), TipoCampo::Binario);
}

} // namespace TarinTienda
