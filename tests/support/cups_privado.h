#pragma once

#include <QFileDevice>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Un cupsd propio para las pruebas de la impresora del sistema: configuración, cola de trabajos y socket
// en una carpeta temporal, y una cola cruda cuyo dispositivo es socket://127.0.0.1:<puerto> (la impresora
// virtual). Mientras vive, CUPS_SERVER apunta a él. Muere con la prueba, también si esta aborta.
//
//   ImpresoraVirtual impresora;
//   CupsPrivado cups(impresora.puerto());
//   if (!cups.listo()) QSKIP(qPrintable(cups.porQueNo()));
class CupsPrivado
{
public:
    explicit CupsPrivado(quint16 puertoImpresora, QString cola = QStringLiteral("Termica"));
    ~CupsPrivado();

    bool listo() const { return _porQueNo.isEmpty(); }
    // Por qué no arrancó (sin cupsd, sin root, falló al arrancar).
    QString porQueNo() const { return _porQueNo; }
    QString cola() const { return _cola; }

private:
    bool _preparar(quint16 puertoImpresora);
    bool _escribir(const QString& ruta, const QByteArray& contenido, QFileDevice::Permissions permisos);
    QString _ruta(const QString& relativa) const { return _dir.filePath(relativa); }

    QString _cola;
    QTemporaryDir _dir;
    QProcess _cupsd;
    QByteArray _servidorAnterior;
    bool _habiaServidor = false;
    QString _porQueNo;
};
