#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// Estado de una sesión de caja, tal como la cuenta el servidor.
struct EstadoCaja
{
    bool abierta = false;
    QString sesion;
    int ventas = 0;
    double total = 0;
    double tarjeta = 0;
    double credito = 0;
    double efectivoEsperado = 0;
    bool manejaEfectivo = false;
    // Solo un false explícito la hace de otro día.
    bool deHoy = true;
    int diasAbierta = 0;
    QString fechaApertura;

    // Cualquier otra forma de los campos cuenta como ausente (0, vacío, no).
    static EstadoCaja desde(const QJsonObject& m);
};

Q_DECLARE_METATYPE(EstadoCaja)

// Una fila de la auditoría de cajas: el cajero y el estado de su caja.
struct CajaCajero
{
    std::optional<int> cajeroId;
    QString cajero;
    EstadoCaja estado;

    static CajaCajero desde(const QJsonObject& m);

    // "Cerrada", "Abierta", "Abierta (ayer)" o "Abierta (n días)".
    QString etiqueta() const;
    enum class Tono
    {
        Gris,
        Verde,
        Rojo
    };
    Tono tono() const;
    // Aviso de una caja abierta desde otro día; vacío si no aplica.
    QString aviso() const;
};

// Abiertas primero; entre iguales, las de otro día antes que las de hoy; si no, el orden del servidor.
void ordenarCajas(QList<CajaCajero>& cajas);

// Lectura tolerante de los mapas de cajas: números solo si son números JSON, sí/no solo con true.
namespace LecturaCaja {
double numero(const QJsonObject& m, const QString& clave);
int entero(const QJsonObject& m, const QString& clave);
bool si(const QJsonObject& m, const QString& clave);
QString texto(const QJsonObject& m, const QString& clave);
} // namespace LecturaCaja
