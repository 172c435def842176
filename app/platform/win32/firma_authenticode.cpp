// Verificación de la firma del instalador con WinVerifyTrust. Sin Qt, para poder compilarlo con MinGW.
#if defined(_WIN32)

#include "app/platform/firma_codigo.h"

#include <windows.h>

#include <softpub.h>
#include <wintrust.h>

#include <cstdio>

bool verificarFirmaAuthenticode(const std::wstring& ruta, std::string& motivo)
{
    WINTRUST_FILE_INFO archivo{};
    archivo.cbStruct = sizeof(archivo);
    archivo.pcwszFilePath = ruta.c_str();

    WINTRUST_DATA datos{};
    datos.cbStruct = sizeof(datos);
    // No interactive UI, and revocation is checked across the whole certificate chain.
    datos.dwUIChoice = WTD_UI_NONE;
    datos.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    datos.dwUnionChoice = WTD_CHOICE_FILE;
    datos.pFile = &archivo;
    // VERIFY opens state data that the second call with CLOSE releases.
    datos.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID politica = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // Passing INVALID_HANDLE_VALUE as the window means no UI. The result r is kept before the
    // closing call reuses datos.
    const LONG r = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &politica, &datos);
    // El estado que abrió la verificación se cierra siempre.
    datos.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &politica, &datos);

    switch (r) {
    case ERROR_SUCCESS:
        return true;
    // A missing signature, an unknown file form and an unknown provider all read as unsigned.
    case TRUST_E_NOSIGNATURE:
    case TRUST_E_SUBJECT_FORM_UNKNOWN:
    case TRUST_E_PROVIDER_UNKNOWN:
        motivo = "el archivo no tiene firma";
        break;
    case TRUST_E_BAD_DIGEST:
        motivo = "el archivo fue alterado después de firmado";
        break;
    case TRUST_E_EXPLICIT_DISTRUST:
    case TRUST_E_SUBJECT_NOT_TRUSTED:
    case CERT_E_UNTRUSTEDROOT:
        motivo = "la firma no es de confianza";
        break;
    case CERT_E_EXPIRED:
        motivo = "el certificado de la firma venció";
        break;
    case CERT_E_REVOKED:
        motivo = "el certificado de la firma fue revocado";
        break;
    default: {
        char texto[64];
        // Any other code is shown as eight hex digits; the text fits in 64 bytes.
        std::snprintf(texto, sizeof(texto), "la firma no verifica (0x%08lX)", static_cast<unsigned long>(r));
        motivo = texto;
    }
    }
    // Every case except success sets motivo before this single false return.
    return false;
}

#endif
