#pragma once

#include "core/platform/credenciales.h"

// Credenciales en el almacén protegido del sistema (Administrador de credenciales en Windows,
// Secret Service en Linux) mediante QtKeychain.
class CredencialesLlavero : public Credenciales
{
public:
    QCoro::Task<QString> leer(QString clave) override;
    QCoro::Task<bool> guardar(QString clave, QString valor) override;
    QCoro::Task<bool> borrar(QString clave) override;
};
