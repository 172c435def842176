#pragma once

#include "app/platform/impresora_sistema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <stdexcept>

// Impresoras del sistema de mentira mientras vive: una lista fija y un resultado para cada trabajo, que
// se guarda (nombre y bytes). El trabajo llega desde otro hilo.
class ImpresoraSistemaFalsa : public ImpresoraSistema
{
public:
    struct Trabajo
    {
        QString nombre;
        QByteArray bytes;
    };

    explicit ImpresoraSistemaFalsa(QStringList instaladas = {}) : _instaladas(std::move(instaladas))
    {
        ImpresoraSistema::sustituir(this);
    }
    ~ImpresoraSistemaFalsa() override { ImpresoraSistema::sustituir(nullptr); }

    // Resultado de los trabajos siguientes; con `falla`, en vez de eso lanzan ese texto.
    void responder(Resultado r, std::optional<QString> falla = std::nullopt)
    {
        std::lock_guard l(_m);
        _resultado = r;
        _falla = std::move(falla);
    }

    void fijarInstaladas(QStringList instaladas)
    {
        std::lock_guard l(_m);
        _instaladas = std::move(instaladas);
    }

    QList<Trabajo> trabajos() const
    {
        std::lock_guard l(_m);
        return _trabajos;
    }

    Resultado imprimirCrudo(const std::string& nombre, const std::string& bytes) override
    {
        std::lock_guard l(_m);
        _trabajos.append({QString::fromStdString(nombre), QByteArray::fromStdString(bytes)});
        if (_falla) throw std::runtime_error(_falla->toStdString());
        return _resultado;
    }

    std::vector<std::string> listar() override
    {
        std::lock_guard l(_m);
        std::vector<std::string> v;
        for (const QString& n : _instaladas)
            v.push_back(n.toStdString());
        return v;
    }

private:
    mutable std::mutex _m;
    QStringList _instaladas;
    Resultado _resultado = Resultado::Impreso;
    std::optional<QString> _falla;
    QList<Trabajo> _trabajos;
};
