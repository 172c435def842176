#pragma once

#include "core/selling/carrito.h"
#include "core/selling/scale_lectura.h"
#include "core/selling/teclado_venta.h"

#include <QString>

#include <optional>

class QKeyEvent;

// Teclado físico y lector de códigos (que teclea el código y pulsa Enter) en la pantalla de venta.
// El lector teclea cada carácter a 60 ms o menos del anterior; una persona, más despacio. Cada tecla
// humana actúa en el acto; si resulta ser el primer carácter de un escaneo, su efecto se deshace.
class Escaner
{
public:
    static constexpr qint64 kMsEntreTeclas = 60;
    static constexpr int kLargoMinimo = 4;

    // Lo leído: el código tal como llegó y, si era etiqueta de balanza, su lectura.
    struct Escaneo
    {
        QString codigo;
        std::optional<ScaleLectura> etiqueta;
        // Lo que se busca en el servidor: el producto de la etiqueta, o el código entero.
        QString codigoBuscar() const { return etiqueta ? etiqueta->codigo : codigo; }
    };

    enum class Resultado
    {
        Pasar,     // no es tecla de la venta: que la use otro
        Consumida, // hecha (o sin efecto)
        Cobrar,    // Enter sin escaneo y con artículos: ir a cobrar
        Buscar,    // escaneo completo: buscar escaneo.codigoBuscar() en el servidor
    };
    struct Accion
    {
        Resultado resultado = Resultado::Pasar;
        Escaneo escaneo;
    };

    Escaner(Carrito& carrito, TecladoVenta& teclado);

    // Una tecla pulsada (o repetida): código Qt::Key, su texto y la hora en milisegundos.
    Accion teclaFisica(int tecla, const QString& texto, qint64 ms);
    // Igual, con la hora del reloj del programa; otra cosa que no sea pulsar una tecla pasa.
    Accion teclaFisica(const QKeyEvent& e);

    // El producto encontrado entra al carrito con lo que diga la etiqueta. Da el aviso a mostrar
    // (vacío para un código sin etiqueta).
    QString agregarEncontrado(const Articulo& a, const Escaneo& e);
    // Aviso para una etiqueta cuyo producto no existe.
    static QString avisoNoEncontrado(const ScaleLectura& etiqueta);
    // Texto del diálogo "Código no registrado".
    static QString textoCodigoNoRegistrado(const QString& codigo);

    const QString& bufferEscaneo() const { return _bufferEscaneo; }
    qint64 ultimaTecla() const { return _ultimaTecla; }

private:
    // Cómo estaba todo antes del primer carácter de un posible escaneo.
    struct Deshacer
    {
        std::optional<Carrito::Linea> linea; // la línea seleccionada, si había
        TecladoVenta::Modo modo = TecladoVenta::Modo::Cant;
        QString bufferTeclado;
    };
    // Deshace el primer carácter y mira si el código es etiqueta de balanza (ajustes actuales).
    Escaneo _procesarEscaneo(const QString& codigo);
    void _tomarDeshacer();
    void _deshacer();

    Carrito& _carrito;
    TecladoVenta& _teclado;
    QString _bufferEscaneo;
    qint64 _ultimaTecla = 0;
    std::optional<Deshacer> _registro;
};
