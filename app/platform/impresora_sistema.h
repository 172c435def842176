#pragma once

// Impresoras instaladas en el sistema (cola de Windows o de CUPS), sin Qt: la parte de Windows se
// compila aparte sin él. Los nombres van en UTF-8. Las llamadas bloquean: se hacen fuera de la pantalla.

#include <string>
#include <vector>

class ImpresoraSistema
{
public:
    enum class Resultado
    {
        Impreso,
        NoAbre,           // el sistema no conoce la impresora o no la puede abrir
        RechazaDocumento, // no aceptó el trabajo
        RechazaDatos,     // aceptó el trabajo pero no los bytes
    };

    virtual ~ImpresoraSistema() = default;

    // Un trabajo crudo con los bytes tal cual (sin filtros del sistema).
    virtual Resultado imprimirCrudo(const std::string& nombre, const std::string& bytes) = 0;
    // Nombres en el orden del sistema; cualquier falla da lo juntado hasta ahí.
    virtual std::vector<std::string> listar() = 0;

    // La del sistema, salvo que una prueba haya puesto otra.
    static ImpresoraSistema& actual();
    // Nulo vuelve a la del sistema. Quien la pone la mantiene viva mientras esté puesta.
    static void sustituir(ImpresoraSistema* otra);
};
