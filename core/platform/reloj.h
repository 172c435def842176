/*
 * Declares the clock interface, the system clock and a manual clock for tests. RelojPrueba keeps
 * wall time and elapsed time in step through avanzar. fijar moves only the wall time, for example
 * to jump across midnight without counting elapsed milliseconds.
 */
#pragma once

#include <QDateTime>
#include <QElapsedTimer>

#include <memory>

// Hora actual y milisegundos transcurridos; las pruebas instalan uno manejable (cruzar medianoche).
class Reloj
{
public:
    virtual ~Reloj() = default;
    virtual QDateTime ahora() const = 0;
    virtual qint64 msTranscurridos() const = 0;

    static Reloj& de();
    static void instalar(std::unique_ptr<Reloj> r);
};

class RelojSistema : public Reloj
{
public:
    // The timer starts at construction, so msTranscurridos counts from when this clock was
    // created.
    RelojSistema() { _t.start(); }
    QDateTime ahora() const override { return QDateTime::currentDateTime(); }
    qint64 msTranscurridos() const override { return _t.elapsed(); }

private:
    QElapsedTimer _t;
};

class RelojPrueba : public Reloj
{
public:
    explicit RelojPrueba(QDateTime inicio) : _ahora(std::move(inicio)) {}
    QDateTime ahora() const override { return _ahora; }
    qint64 msTranscurridos() const override { return _ms; }
    void avanzar(qint64 ms)
    {
        _ms += ms;
        _ahora = _ahora.addMSecs(ms);
    }
    // Leaves _ms untouched, so elapsed time never jumps when the date is moved.
    void fijar(const QDateTime& t) { _ahora = t; }

private:
    QDateTime _ahora;
    qint64 _ms = 0;
};
