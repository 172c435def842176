#pragma once

#include <QString>

#include <memory>

class QSystemTrayIcon;

// Notificaciones de escritorio. iniciar() puede fallar (lanza); quien arranca ignora el fallo.
class Notificaciones
{
public:
    virtual ~Notificaciones() = default;
    virtual void iniciar(const QString& nombreApp) = 0;
    virtual void mostrar(const QString& titulo, const QString& texto) = 0;

    static Notificaciones& de();
    static void instalar(std::unique_ptr<Notificaciones> n);
};

// Mensaje del icono de la bandeja del sistema.
class NotificacionesBandeja : public Notificaciones
{
public:
    ~NotificacionesBandeja() override;
    void iniciar(const QString& nombreApp) override;
    void mostrar(const QString& titulo, const QString& texto) override;

private:
    QSystemTrayIcon* _icono = nullptr;
};
