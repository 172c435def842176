// Formato de dinero y cantidades: costo por llamada (se usa en cada celda y cada línea del carrito).

#include "bench/medidas.h"
#include "core/shell/tarin.h"

#include <QElapsedTimer>

int main()
{
    constexpr int kLlamadas = 200000;
    QList<double> pesos, cant;
    qsizetype basura = 0;
    for (int ronda = 0; ronda < 7; ++ronda) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kLlamadas; ++i) basura += Tarin::pesos(i * 13.37 - 5000).size();
        pesos.append(double(t.nsecsElapsed()) / kLlamadas);
        t.restart();
        for (int i = 0; i < kLlamadas; ++i) basura += Tarin::cant(i * 0.125).size();
        cant.append(double(t.nsecsElapsed()) / kLlamadas);
    }
    imprimir("Tarin::pesos", pesos, "ns/llamada");
    imprimir("Tarin::cant", cant, "ns/llamada");
    return basura == 42 ? 1 : 0;
}
