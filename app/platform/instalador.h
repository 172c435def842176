#pragma once

#include <QString>

#include <memory>

// Lo que el sistema hace con el instalador descargado. Las pruebas instalan un doble que anota.
class Instalador
{
public:
    virtual ~Instalador() = default;
    // En Windows el instalador se corre; en los demás sistemas se abre la descarga en el navegador.
    virtual bool correInstaladores() const = 0;
    // Vacío si la firma de código del archivo verifica; si no, el motivo.
    virtual QString verificarFirma(const QString& archivo) = 0;
    // Arranca el archivo aparte y sin argumentos; vacío si arrancó, si no el motivo.
    virtual QString iniciar(const QString& archivo) = 0;
    // Termina el programa para que el instalador pueda reemplazarlo.
    virtual void salir() = 0;

    static Instalador& de();
    static void instalar(std::unique_ptr<Instalador> i);
};

class InstaladorSistema : public Instalador
{
public:
    bool correInstaladores() const override;
    QString verificarFirma(const QString& archivo) override;
    QString iniciar(const QString& archivo) override;
    void salir() override;
};
