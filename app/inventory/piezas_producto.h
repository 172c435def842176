#pragma once

#include "core/server/odoo.h"

#include <QCoroTask>
#include <QDate>
#include <QToolButton>
#include <QWidget>

#include <optional>

enum class Icono;
class Cargando;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Piezas que comparten la pantalla "Editar producto" y la hoja "Nuevo producto".
namespace PiezasProducto {

// Cuadro de la foto del producto, de `lado` px: la foto, o una cámara si no hay. Tocarlo la cambia.
class TeselaFoto : public QToolButton
{
    Q_OBJECT
public:
    TeselaFoto(int lado, QWidget* parent = nullptr);
    // Base64 (la foto guardada o la nueva); vacío: la cámara.
    void fijarFoto(const QString& base64);

private:
    int _lado;
};

// Elige una foto y la pasa por el editor de textos; da sus bytes (los del editor, o la elegida tal cual
// si se sale de él sin guardar), o nada si no se eligió ninguna.
QCoro::Task<std::optional<QByteArray>> tomarFoto(QWidget* contexto);

// Campo "Fecha de vencimiento" de las farmacias: muestra la fecha (AAAA-MM-DD) o "Tocar para elegir",
// con un botón para quitarla; tocarlo abre el selector de fecha.
class CampoVencimiento : public QWidget
{
    Q_OBJECT
public:
    // `siNoSeLee`: con qué fecha abre el selector cuando la guardada no se lee como fecha.
    enum class Inicio
    {
        UnAnno,
        Hoy
    };
    explicit CampoVencimiento(Inicio siNoSeLee, QWidget* parent = nullptr);

    QString fecha() const { return _fecha; }
    void fijarFecha(const QString& fecha);
    // La fecha con que abre el selector.
    QDate inicioSelector() const;

private:
    QCoro::Task<> _elegir();

    Inicio _siNoSeLee;
    QString _fecha;
    QPushButton* _boton;
    QToolButton* _quitar;
};

// Selector de fecha titulado `titulo` sobre `contexto` (nulo: la pantalla actual). Sin límites dados va del
// 1 de enero del año pasado al de dentro de 15 años.
QCoro::Task<std::optional<QDate>> elegirVencimiento(QWidget* contexto, QDate inicial,
                                                    QString titulo = QStringLiteral("Fecha de vencimiento"),
                                                    QDate minima = {}, QDate maxima = {});

// La fecha con que abre el selector para la fecha guardada `fecha` (AAAA-MM-DD): ella misma; dentro de
// un año si no hay ninguna; si no se lee, hoy o dentro de un año según `siNoSeLee`.
QDate inicioVencimiento(const QString& fecha, CampoVencimiento::Inicio siNoSeLee);
// Una fecha como se guarda: AAAA-MM-DD.
QString textoVencimiento(QDate fecha);

// Captura un código y mira si es de otro producto (`propio` no cuenta). Si lo es, lo dice con
// "Código ya en uso" (más `cierre`) y no lo da; si está libre, o si no se pudo mirar, lo da.
QCoro::Task<std::optional<QString>> tomarCodigo(QWidget* contexto, OdooPtr odoo, QString titulo,
                                                std::optional<int> propio, QString cierre);

// Costo y precio de venta lado a lado en `caja`: la pantalla cabe en una caja de 768 sin desplazarse tanto.
void camposPrecio(QVBoxLayout* caja, const QString& etiquetaCosto, QLineEdit** costo, QLineEdit** venta);

// Botón cuadrado de 48 px con un icono, junto a un campo ("+" de categoría, quitar el código o la fecha).
QToolButton* botonCampo(Icono icono, const QString& ayuda, const QString& nombre, QWidget* padre);

// Botón principal con una marca de espera a la izquierda, parada hasta que se pide.
QPushButton* botonConEspera(const QString& texto, QWidget* padre, Cargando** giro);

// Botón del código de barras, sin código todavía.
QPushButton* botonCodigo(QWidget* padre);

// Lo que dice el botón del código: "Escanear código de barra / QR" o "Código: " + el código.
QString textoBotonCodigo(const QString& codigo);

} // namespace PiezasProducto
