#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <type_traits>

namespace TarinTienda {

class Registro;

// Un archivo SQLite (una tienda, o el del servicio de los fabricantes) con su esquema al día.
class BaseTienda
{
public:
    // Abre o crea el archivo; lanza ErrorOdoo si SQLite no puede.
    BaseTienda(const QString& ruta, const QString& nombre);
    ~BaseTienda();
    BaseTienda(const BaseTienda&) = delete;
    BaseTienda& operator=(const BaseTienda&) = delete;

    const QString& nombre() const { return _nombre; }

    // Crea las tablas, columnas e índices que el registro declara y aún no existen, y anota cada paso
    // en la tabla de migraciones.
    void migrar(const Registro& registro);
    // Pasos de migración ya aplicados, en orden.
    QStringList migraciones();

    // Ejecuta con parámetros enlazados; lanza ErrorOdoo si falla.
    QSqlQuery ejecutar(const QString& sql, const QVariantList& parametros = {});

    // Corre f dentro de una transacción: confirma al terminar, deshace si f lanza.
    template <typename F> auto enTransaccion(F&& f) -> decltype(f())
    {
        _empezar();
        try {
            if constexpr (std::is_void_v<decltype(f())>) {
                f();
                _confirmar();
            } else {
                auto r = f();
                _confirmar();
                return r;
            }
        } catch (...) {
            _deshacer();
            throw;
        }
    }

private:
    void _empezar();
    void _confirmar();
    void _deshacer();
    void _registrarFunciones();

    QString _nombre;
    QString _conexion;
    QSqlDatabase _db;
};

// Pliegue de mayúsculas Unicode que usa ilike (SQLite sólo pliega ASCII); en SQL, tarin_plegar().
QString plegar(const QString& texto);
// Clave para ordenar textos como los lee una persona: sin mayúsculas ni tildes; en SQL, tarin_orden().
QString claveOrden(const QString& texto);

} // namespace TarinTienda
