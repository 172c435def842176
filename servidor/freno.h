#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>

namespace TarinTienda {

// Cuenta sucesos por clave (un login, una dirección) en una ventana de tiempo que corre: llegado el
// máximo, la clave queda frenada hasta que los sucesos viejos salen de la ventana. Sólo en memoria.
class Freno
{
public:
    Freno(int maximo, qint64 ventanaMs);

    bool frenado(const QString& clave);
    void anotar(const QString& clave);
    void olvidar(const QString& clave);
    // Quita el suceso más reciente: uno anotado de antemano que al final no lo fue.
    void quitarUltimo(const QString& clave);

private:
    // Quita de la clave los sucesos fuera de la ventana (y la clave, si no le queda ninguno).
    QList<qint64>* _vigentes(const QString& clave);

    int _maximo;
    qint64 _ventanaMs;
    QElapsedTimer _reloj;
    QHash<QString, QList<qint64>> _sucesos;
};

} // namespace TarinTienda
