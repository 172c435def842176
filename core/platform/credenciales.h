#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>

// Almacén protegido del sistema para secretos (la contraseña recordada).
// Cada operación puede fallar; quien llama decide si el fallo importa.
class Credenciales
{
public:
    virtual ~Credenciales() = default;
    // Texto vacío si falta o si el almacén falla.
    virtual QCoro::Task<QString> leer(QString clave) = 0;
    virtual QCoro::Task<bool> guardar(QString clave, QString valor) = 0;
    virtual QCoro::Task<bool> borrar(QString clave) = 0;

    static Credenciales& de();
    static void instalar(std::unique_ptr<Credenciales> c);
    // Hay un almacén instalado (el arranque pone el del sistema si nadie puso otro antes).
    static bool instalado();
};

// Doble de pruebas: en memoria, con fallo programable.
class CredencialesMemoria : public Credenciales
{
public:
    QCoro::Task<QString> leer(QString clave) override;
    QCoro::Task<bool> guardar(QString clave, QString valor) override;
    QCoro::Task<bool> borrar(QString clave) override;

    QHash<QString, QString> datos;
    bool fallar = false;
};
