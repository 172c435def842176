#pragma once

#include <QUrl>

#include <memory>

// Abrir un enlace en el navegador o en la aplicación del sistema que lo atiende. Las pruebas instalan
// un doble que anota la dirección.
class AbrirEnlace
{
public:
    virtual ~AbrirEnlace() = default;
    // true si el sistema dice que lo abrió.
    virtual bool abrir(const QUrl& url) = 0;

    static AbrirEnlace& de();
    static void instalar(std::unique_ptr<AbrirEnlace> a);
};

// QDesktopServices.
class AbrirEnlaceSistema : public AbrirEnlace
{
public:
    bool abrir(const QUrl& url) override;
};
