#pragma once

#include "core/selling/mapa_carrito.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>

// Texto guardado de la cola → sus registros; nada si no es una lista de objetos JSON.
std::optional<QList<QJsonObject>> decodificarCola(const QString& texto);

// Una venta de la cola tal como se manda al servidor (sin su foto, que vive en su archivo).
struct VentaGuardada
{
    MapaCarrito items;
    MapaCarrito descuentos;
    MapaCarrito precios;
    QString metodo;
    std::optional<QJsonObject> credito;
    std::optional<QString> nota;
    std::optional<int> partnerId;
    std::optional<int> cajeroId;
    std::optional<QString> uuid;
    std::optional<QDateTime> hecha; // hora del cobro ("ts")

    // Una clave que no es un entero decimal o un valor que no es número en un mapa lanzan OdooError:
    // ese registro queda con su error.
    static VentaGuardada desde(const QJsonObject& registro);
};

// Ventas hechas sin conexión, guardadas en los ajustes bajo una sola clave hasta que el servidor las
// registre. Una instancia para todo el programa: `conteo` alimenta la franja de la pantalla principal.
class ColaOffline : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kClave = "tarin_cola_offline";
    // Donde queda apartado un texto guardado que no se pudo leer, antes de escribir encima.
    static constexpr const char* kClaveIlegible = "tarin_cola_offline_ilegible";

    static ColaOffline& de();

    // Ventas de la tienda en uso (todas si no se fijó ninguna).
    int conteo() const { return _conteo; }
    // Ventas de otras tiendas de este equipo, por nombre de base: esperan a que se entre a la suya.
    const QMap<QString, int>& deOtrasTiendas() const { return _otras; }
    bool enCurso() const { return _enCurso; }

    // La tienda en uso: cuenta en `conteo` y es la única a la que se mandan sus ventas.
    void usarTienda(const QString& servidor, const QString& base);

    // Agrega la venta al final, marcada con su tienda, y la deja en disco antes de volver. Lanza si el
    // almacén no escribe.
    void encolar(const QJsonObject& registro, const Odoo& tienda);
    // Manda las ventas guardadas de la tienda de `odoo`, la más vieja primero; da cuántas quedaron
    // registradas. Si ya hay una pasada en curso no hace nada y da 0.
    QCoro::Task<int> sincronizar(OdooPtr odoo);
    void refrescarConteo();

    // El registro es de esa tienda (uno sin marca, de antes de marcarlas, es de cualquiera).
    static bool esDe(const QJsonObject& registro, const QString& servidor, const QString& base);

    // Carpeta de las fotos de soporte de las ventas en cola (junto al archivo de ajustes).
    static QString carpetaSoportes();

    static bool esErrorDeRed(const std::exception_ptr& e);
    static bool esErrorDeRed(const std::exception& e);

    QList<QJsonObject> _leer() const;
    // Lanza si el almacén no escribe.
    void _guardar(const QList<QJsonObject>& lista);

Q_SIGNALS:
    void conteoCambiado(int conteo);

private:
    explicit ColaOffline(QObject* parent = nullptr) : QObject(parent) {}
    void _contar(const QList<QJsonObject>& lista);
    // Manda un registro tal como quedó guardado.
    static QCoro::Task<> _enviar(OdooPtr odoo, QJsonObject registro);
    static std::optional<QString> _soporteDe(const QJsonObject& registro);
    static void _borrarSoporte(const QJsonObject& registro);

    int _conteo = 0;
    QMap<QString, int> _otras;
    QString _servidor, _base;
    bool _enCurso = false;
};
