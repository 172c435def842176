/*
 * Keeps one process-wide Notificaciones, by default a tray-icon one. iniciar creates and shows the
 * icon once, and mostrar sends a balloon message through it.
 */
#include "app/platform/notificaciones.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include <stdexcept>

namespace {
std::unique_ptr<Notificaciones>& global()
{
    static std::unique_ptr<Notificaciones> n;
    return n;
}
} // namespace

Notificaciones& Notificaciones::de()
{
    auto& n = global();
    if (!n) n = std::make_unique<NotificacionesBandeja>();
    return *n;
}

void Notificaciones::instalar(std::unique_ptr<Notificaciones> n) { global() = std::move(n); }

NotificacionesBandeja::~NotificacionesBandeja() { delete _icono; }

void NotificacionesBandeja::iniciar(const QString& nombreApp)
{
    // Throws before creating anything, so after a failed iniciar mostrar does nothing.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) throw std::runtime_error("sin bandeja del sistema");
    // Repeated calls keep the first icon and tooltip.
    if (!_icono) {
        _icono = new QSystemTrayIcon(QIcon(QStringLiteral(":/imagenes/icono_tarin.png")));
        _icono->setToolTip(nombreApp);
        _icono->show();
    }
}

void NotificacionesBandeja::mostrar(const QString& titulo, const QString& texto)
{
    if (_icono && QSystemTrayIcon::supportsMessages()) _icono->showMessage(titulo, texto);
}
