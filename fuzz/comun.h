#pragma once

// Ayudas de los objetivos de libFuzzer.

#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Lo que el decodificador promete y no cumplió: cuenta como falla, igual que un informe de ASan.
#define EXIGIR(condicion)                                                                                    \
    do {                                                                                                     \
        if (!(condicion)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: no se cumple: %s\n", __FILE__, __LINE__, #condicion);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

// Los bytes de libFuzzer sin copiarlos; viven lo que dura la llamada.
inline QByteArray bytesDe(const uint8_t* datos, size_t largo)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(datos), qsizetype(largo));
}
