/*
 * Keeps one process-wide Instalador, created on first use as InstaladorSistema unless instalar put
 * another in. The system one checks the Authenticode signature only on Windows, starts the file
 * detached, and quits the Qt application. For verificarFirma and iniciar, an empty QString means
 * success and any text is the reason shown.
 */
#include "app/platform/instalador.h"

#include "app/platform/firma_codigo.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {

std::unique_ptr<Instalador>& global()
{
    static std::unique_ptr<Instalador> i;
    return i;
}

} // namespace

Instalador& Instalador::de()
{
    auto& i = global();
    // instalar(nullptr) makes the next de() build a fresh system instance.
    if (!i) i = std::make_unique<InstaladorSistema>();
    return *i;
}

// The previous instance is destroyed here, so references taken from earlier de() calls stop being
// valid.
void Instalador::instalar(std::unique_ptr<Instalador> i)
{
    global() = std::move(i);
}

bool InstaladorSistema::correInstaladores() const
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

QString InstaladorSistema::verificarFirma(const QString& archivo)
{
#ifdef Q_OS_WIN
    std::string motivo;
    // WinVerifyTrust needs a Windows path, hence the native separators.
    if (verificarFirmaAuthenticode(QDir::toNativeSeparators(archivo).toStdWString(), motivo)) return {};
    return QString::fromStdString(motivo);
#else
    Q_UNUSED(archivo);
    // Fuera de Windows no hay con qué verificar un instalador de Windows: nunca se corre.
    return QStringLiteral("este sistema no verifica instaladores de Windows");
#endif
}

QString InstaladorSistema::iniciar(const QString& archivo)
{
    if (!QProcess::startDetached(archivo, {})) return QStringLiteral("el sistema no lo pudo arrancar");
    return {};
}

void InstaladorSistema::salir()
{
    // quit() only takes effect once control returns to the event loop.
    QCoreApplication::quit();
}
