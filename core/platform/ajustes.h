#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// Almacén local clave-valor. Un almacén ilegible o que falla da los valores neutros.
class Ajustes
{
public:
    virtual ~Ajustes() = default;

    // Valor guardado; inválido si falta o si el almacén falla.
    virtual QVariant valor(const QString& clave) const = 0;
    // Escribe de inmediato; false si no se pudo.
    virtual bool fijar(const QString& clave, const QVariant& v) = 0;
    virtual bool borrar(const QString& clave) = 0;

    QString texto(const QString& clave, const QString& defecto = {}) const;
    bool booleano(const QString& clave, bool defecto = false) const;
    int entero(const QString& clave, int defecto = 0) const;
    QStringList lista(const QString& clave) const;

    // Almacén del programa (el real salvo que una prueba instale otro).
    static Ajustes& de();
    // Carpeta de los datos del programa en este equipo: la del archivo de ajustes en uso.
    static QString carpetaDatos();
    static void instalar(std::unique_ptr<Ajustes> a);
};

// Archivo INI (mismo formato en todos los sistemas), escrito al momento.
class AjustesIni : public Ajustes
{
public:
    // Ruta vacía: la carpeta de configuración del usuario, o TARIN_AJUSTES si está definida.
    explicit AjustesIni(QString ruta = {});
    QVariant valor(const QString& clave) const override;
    bool fijar(const QString& clave, const QVariant& v) override;
    bool borrar(const QString& clave) override;
    QString ruta() const { return _ruta; }

    static QString rutaPorDefecto();

private:
    QString _ruta;
};
