#pragma once

#include <QObject>

// Contador de cambios del catálogo en el servidor; no lleva datos: cada cambio pide recargar lo mostrado.
class ContadorCatalogo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int valor READ valor NOTIFY cambio)
public:
    int valor() const { return _valor; }
    // Suma uno y avisa en el acto a quien escucha; da el valor nuevo.
    int marcar();

Q_SIGNALS:
    void cambio(int valor);

private:
    int _valor = 0;
};

// El contador único del programa.
ContadorCatalogo& catalogoDirty();
int marcarCatalogoSucio();
