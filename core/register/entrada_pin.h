#pragma once

#include "core/register/cajero.h"

#include <QObject>
#include <QString>

#include <optional>

// Estado del selector de cajero: lista o PIN del cajero elegido, los dígitos tecleados (hasta 8),
// si hay una verificación en curso y el error. Sin pantalla: la pantalla solo lo dibuja.
//
// Cada verificación lleva un turno: volver a la lista, elegir otro cajero o salir invalida la que
// esté en curso, así una respuesta tardía no mete al cajero que ya se dejó.
class EntradaPin : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxDigitos = 8;
    static inline const QString kPinIncorrecto = QStringLiteral("PIN incorrecto");

    // Lo que pide una tecla física.
    enum class Tecla
    {
        Ignorada, // que la maneje el resto de la aplicación
        Usada,
        Verificar
    };

    explicit EntradaPin(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<Cajero>& cajero() const { return _cajero; }
    bool enPin() const { return _cajero.has_value(); }
    const QString& pin() const { return _pin; }
    bool ocupado() const { return _ocupado; }
    const QString& error() const { return _error; }
    bool saliendo() const { return _saliendo; }

    // Puntos: cuatro vacíos sin PIN; si no, uno más que los dígitos, los tecleados llenos.
    int puntos() const { return _pin.isEmpty() ? 4 : int(_pin.size()) + 1; }

    void elegir(const Cajero& c);
    void volverALista();
    void digito(QChar d);
    void borrar();
    void limpiar();
    // Tecla física (pulsada o repetida). Solo cuenta en la etapa del PIN.
    Tecla tecla(int codigo, const QString& texto);

    // Da el turno de la verificación; nada si ya hay una en curso o no hay cajero.
    std::optional<int> empezarVerificacion();
    // Aplica el desenlace si el turno sigue vigente; da el cajero aceptado.
    std::optional<Cajero> terminarVerificacion(int turno, bool aceptado);
    // "Cambiar de tienda": nada de lo que llegue después cuenta.
    void salir();

Q_SIGNALS:
    void cambiado();

private:
    void _avisar() { Q_EMIT cambiado(); }

    std::optional<Cajero> _cajero;
    QString _pin;
    bool _ocupado = false;
    bool _saliendo = false;
    QString _error;
    int _turno = 0;
};
