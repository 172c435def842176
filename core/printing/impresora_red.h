#pragma once

#include <QString>

#include <optional>

// Impresora de red de esta caja, guardada en los ajustes locales.
class ImpresoraRed
{
public:
    static constexpr int kPuerto = 9100;
    static constexpr int kAnchoMm = 80;

    struct Guardada
    {
        int anchoMm = kAnchoMm;
        QString ip;
        int port = kPuerto;
        bool operator==(const Guardada&) const = default;
    };

    // Nada si no hay dirección guardada; puerto y ancho caen en 9100 y 80.
    static std::optional<Guardada> guardada();
    static void recordar(const QString& ip, int anchoMm, int port = kPuerto);
};

// Impresora instalada en el sistema (USB por la cola de impresión), guardada por su nombre.
class ImpresoraUsb
{
public:
    static std::optional<QString> guardada();
};
