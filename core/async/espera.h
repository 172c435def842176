#pragma once

// Herramientas para esperar con corrutinas sin bucles de eventos anidados.
//
// Regla: quien espera y es un QObject guarda un QPointer a sí mismo (Vivo) y vuelve en cuanto
// deja de existir tras cualquier co_await; así una respuesta tardía no toca memoria liberada.

#include <QCoroTask>
#include <QCoroTimer>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace tarin {

// Promesa de una sola vez: se cumple con un valor o se abandona (nullopt).
// Reanuda siempre desde el bucle de eventos, nunca dentro de quien la cumple
// (por ejemplo, dentro del destructor de una pantalla).
template <typename T>
class Espera
{
    struct Estado
    {
        bool hecha = false;
        std::optional<T> valor;
        std::coroutine_handle<> quien;
    };

public:
    Espera() : _e(std::make_shared<Estado>()) {}

    void cumplir(T v) const { _terminar(std::optional<T>(std::move(v))); }
    void abandonar() const { _terminar(std::nullopt); }
    bool hecha() const { return _e->hecha; }

    struct Awaiter
    {
        std::shared_ptr<Estado> e;
        bool await_ready() const noexcept { return e->hecha; }
        void await_suspend(std::coroutine_handle<> h) noexcept { e->quien = h; }
        std::optional<T> await_resume() { return std::move(e->valor); }
    };
    Awaiter operator co_await() const noexcept { return Awaiter{_e}; }

private:
    void _terminar(std::optional<T> v) const
    {
        if (_e->hecha) return;
        _e->hecha = true;
        _e->valor = std::move(v);
        if (auto h = std::exchange(_e->quien, {})) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
        }
    }

    std::shared_ptr<Estado> _e;
};

// Espera la próxima emisión de una señal de `obj`; nullopt si `obj` se destruye antes.
// Los argumentos llegan en una tupla (vacía para señales sin argumentos).
template <typename Obj, typename Clase, typename... Args>
auto esperarSenal(Obj* obj, void (Clase::*senal)(Args...))
{
    using Tupla = std::tuple<std::decay_t<Args>...>;
    Espera<Tupla> espera;
    if (!obj) {
        espera.abandonar();
        return espera;
    }
    auto conexiones = std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
    conexiones->first = QObject::connect(obj, senal, obj, [espera, conexiones](Args... a) {
        QObject::disconnect(conexiones->first);
        QObject::disconnect(conexiones->second);
        espera.cumplir(Tupla(a...));
    });
    conexiones->second = QObject::connect(obj, &QObject::destroyed, [espera, conexiones] {
        QObject::disconnect(conexiones->first);
        QObject::disconnect(conexiones->second);
        espera.abandonar();
    });
    return espera;
}

// Pausa sin bloquear la interfaz.
inline QCoro::Task<> pausa(std::chrono::milliseconds ms) { return QCoro::sleepFor(ms); }

// Arranca una tarea sin esperarla; sus excepciones no escapan al bucle de eventos.
inline void lanzar(QCoro::Task<> tarea)
{
    [](QCoro::Task<> t) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
        }
    }(std::move(tarea));
}

} // namespace tarin
