#pragma once

#include "app/ui/dialogo.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>

class BarraProgreso;
class QFile;
class QJsonObject;
class QLabel;
class QNetworkAccessManager;
class QPushButton;

// Mantiene el programa al día con el manifiesto de versión que publican los creadores: bloquea por
// debajo de la versión mínima, ofrece la nueva y la descarga e instala.
class Actualizador
{
public:
    // Claves "latest", "url", "min" y "notas"; lo que falta queda vacío.
    using Manifiesto = QHash<QString, QString>;

    // Revisión automática al mostrarse la pestaña de inicio: false si el programa quedó bloqueado;
    // true en lo demás, también ante cualquier falla (que no se muestra).
    static QCoro::Task<bool> revisar(QWidget* pantalla);
    // "Actualizar la app": revisión a pedido, con sus avisos. No mira la mínima.
    static QCoro::Task<> buscar(QWidget* pantalla);

    // < 0 si a es más vieja que b, 0 si iguales, > 0 si más nueva; solo las tres primeras partes.
    static int _cmp(const QString& a, const QString& b);
    static Manifiesto _leer(const QJsonObject& o);
    // La versión del programa (tres números), leída una vez.
    static QString versionActual();
    static QString direccionManifiesto();

    // Pide el manifiesto; el texto de la falla en `error` si no se pudo.
    struct Consulta
    {
        Manifiesto manifiesto;
        QString error;
    };
    static QCoro::Task<Consulta> _consultar(QWidget* dueno);
    static void _avisar(QWidget* pantalla, const Manifiesto& m);
    static Dialogo* _bloquear(QWidget* pantalla, const QString& actual, const Manifiesto& m);
    // Descarga e instala; si no termina bien, abre la dirección en el navegador.
    static QCoro::Task<> _actualizar(QWidget* pantalla, QString url, QString version);
};

// Diálogo de la descarga: empieza al abrirse, escribe por partes en la carpeta del programa y al final
// arranca el instalador. Responde 1 si terminó bien, 0 si no.
class _DescargaDialog : public Dialogo
{
    Q_OBJECT
public:
    _DescargaDialog(QWidget* anfitrion, QString url, QString version);
    ~_DescargaDialog() override;

    // "1.5 MB de 3.0 MB"
    static QString textoTamano(qint64 recibidos, qint64 total);

    QString archivo() const { return _archivo; }
    qint64 recibidos() const { return _recibidos; }
    qint64 total() const { return _total; }
    double progreso() const { return _progreso; }
    bool listo() const { return _listo; }
    QString error() const { return _error; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QCoro::Task<> _descargar();
    void _instalar();
    void _fallar(const QString& texto);
    void _redibujar();

    QString _url;
    QString _version;
    QString _archivo;
    qint64 _recibidos = 0;
    qint64 _total = 0;
    double _progreso = 0;
    bool _listo = false;
    QString _error;

    QNetworkAccessManager* _red;
    BarraProgreso* _barra;
    QLabel* _linea;
    QLabel* _noCierres;
    QLabel* _textoError;
    QPushButton* _cerrar;
};
