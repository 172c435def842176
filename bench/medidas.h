#pragma once

// Resumen de una serie de medidas: mínimo, mediana y máximo; y la memoria del proceso.

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cstdio>

struct Resumen
{
    double minimo = 0, mediana = 0, maximo = 0;
};

inline Resumen resumir(QList<double> v)
{
    if (v.isEmpty()) return {};
    std::sort(v.begin(), v.end());
    return {v.front(), v.at(v.size() / 2), v.back()};
}

inline void imprimir(const char* nombre, const QList<double>& v, const char* unidad)
{
    const Resumen r = resumir(v);
    std::printf("%-40s min %10.3f  mediana %10.3f  max %10.3f  %s  (n=%lld)\n", nombre, r.minimo, r.mediana, r.maximo,
                unidad, static_cast<long long>(v.size()));
}

// Memoria del proceso en KiB ("VmRSS" o "VmHWM" de /proc/self/status; 0 donde no existe).
inline long memoriaKb(const char* campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& linea : f.readAll().split('\n'))
        if (linea.startsWith(campo))
            return linea.mid(qstrlen(campo) + 1).trimmed().split(' ').value(0).toLong();
    return 0;
}
