#pragma once

#include "core/server/errores.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

// Arranca una tarea sin esperarla y guarda su desenlace, para que la prueba lo espere con QTRY_*.
template <typename T> struct Desenlace
{
    bool listo = false;
    std::optional<T> valor;
    std::exception_ptr error;

    // Texto del error (vacío si no hubo) y tipo de fallo de red, si lo fue.
    QString textoError() const { return error ? textoDeError(error) : QString(); }
    bool esOdooError() const { return lanza<OdooError>(); }
    std::optional<ErrorRed::Tipo> tipoRed() const
    {
        if (!error) return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const ErrorRed& e) {
            return e.tipo();
        } catch (...) {
        }
        return std::nullopt;
    }

private:
    template <typename E> bool lanza() const
    {
        if (!error) return false;
        try {
            std::rethrow_exception(error);
        } catch (const E&) {
            return true;
        } catch (...) {
        }
        return false;
    }
};

struct Nada
{
};

template <typename T> std::shared_ptr<Desenlace<T>> arrancar(QCoro::Task<T> tarea)
{
    auto d = std::make_shared<Desenlace<T>>();
    [](QCoro::Task<T> t, std::shared_ptr<Desenlace<T>> d) -> QCoro::Task<> {
        try {
            d->valor = co_await std::move(t);
        } catch (...) {
            d->error = std::current_exception();
        }
        d->listo = true;
    }(std::move(tarea), d);
    return d;
}

inline std::shared_ptr<Desenlace<Nada>> arrancar(QCoro::Task<> tarea)
{
    auto d = std::make_shared<Desenlace<Nada>>();
    [](QCoro::Task<> t, std::shared_ptr<Desenlace<Nada>> d) -> QCoro::Task<> {
        try {
            co_await std::move(t);
            d->valor = Nada{};
        } catch (...) {
            d->error = std::current_exception();
        }
        d->listo = true;
    }(std::move(tarea), d);
    return d;
}

// Espera el desenlace; ninguna respuesta de estas pruebas tarda tanto.
#define ESPERAR(d) QTRY_VERIFY_WITH_TIMEOUT((d)->listo, 15000)
