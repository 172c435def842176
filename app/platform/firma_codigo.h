#pragma once

// Firma de código de Windows (Authenticode) de un ejecutable, sin Qt: se compila aparte con MinGW.

#include <string>

// true si la firma verifica con la política de Authenticode; si no, el motivo en UTF-8.
bool verificarFirmaAuthenticode(const std::wstring& ruta, std::string& motivo);
