#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// Error con un mensaje para el usuario (español), mostrado tal cual.
class OdooError : public std::exception
{
public:
    explicit OdooError(QString mensaje) : _mensaje(std::move(mensaje)), _utf8(_mensaje.toUtf8()) {}
    const QString& mensaje() const { return _mensaje; }
    const char* what() const noexcept override { return _utf8.constData(); }

private:
    QString _mensaje;
    QByteArray _utf8;
};

// El producto se guardó pero fijar su existencia falló. Se distingue de OdooError por su tipo.
class OdooStockError : public std::exception
{
public:
    explicit OdooStockError(QString mensaje) : _mensaje(std::move(mensaje)), _utf8(_mensaje.toUtf8()) {}
    const QString& mensaje() const { return _mensaje; }
    const char* what() const noexcept override { return _utf8.constData(); }

private:
    QString _mensaje;
    QByteArray _utf8;
};

// Fallo de transporte: conexión rechazada o rota, tiempo agotado, error de protocolo HTTP,
// o un cuerpo que no es un objeto JSON. La cola sin conexión lo trata como "sin red".
class ErrorRed : public std::exception
{
public:
    enum Tipo { Conexion, TiempoAgotado, Protocolo, RespuestaInvalida };
    ErrorRed(Tipo tipo, QString detalle) : _tipo(tipo), _detalle(std::move(detalle)), _utf8(texto().toUtf8()) {}
    Tipo tipo() const { return _tipo; }
    const QString& detalle() const { return _detalle; }
    // Texto para mostrar.
    QString texto() const;
    const char* what() const noexcept override { return _utf8.constData(); }

private:
    Tipo _tipo;
    QString _detalle;
    QByteArray _utf8;
};

// Forma de texto de cualquier error atrapado (sin el prefijo "OdooError: ").
QString textoDeError(const std::exception_ptr& e);
QString textoDeError(const std::exception& e);
