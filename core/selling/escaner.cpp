#include "core/selling/escaner.h"

#include "core/platform/reloj.h"
#include "core/selling/articulo.h"
#include "core/selling/balanza.h"
#include "core/shell/tarin.h"

#include <QKeyEvent>

#include <utility>

Escaner::Escaner(Carrito& carrito, TecladoVenta& teclado) : _carrito(carrito), _teclado(teclado) {}

Escaner::Accion Escaner::teclaFisica(const QKeyEvent& e)
{
    if (e.type() != QEvent::KeyPress) return {};
    return teclaFisica(e.key(), e.text(), Reloj::de().msTranscurridos());
}

Escaner::Accion Escaner::teclaFisica(int tecla, const QString& texto, qint64 ms)
{
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        const QString codigo = std::exchange(_bufferEscaneo, {});
        if (codigo.size() >= kLargoMinimo) return {Resultado::Buscar, _procesarEscaneo(codigo)};
        // Dos o tres caracteres seguidos son una ráfaga del lector demasiado corta para ser un código:
        // el primero no fue del cajero, se deshace y no se va a cobrar con esa cantidad
        if (codigo.size() > 1) {
            _deshacer();
            return {Resultado::Consumida, {}};
        }
        _registro.reset();
        return {_carrito.piezas() > 0 ? Resultado::Cobrar : Resultado::Consumida, {}};
    }
    if (tecla == Qt::Key_Backspace) {
        _bufferEscaneo.clear();
        if (!_carrito.vacio()) _teclado.tecla(TecladoVenta::kAtras);
        return {Resultado::Consumida, {}};
    }
    if (tecla == Qt::Key_Delete || tecla == Qt::Key_Escape) {
        _bufferEscaneo.clear();
        if (!_carrito.vacio()) _teclado.tecla(TecladoVenta::kBorrar);
        return {Resultado::Consumida, {}};
    }
    if (texto.size() != 1 || texto.at(0).unicode() <= 31) return {};

    const QChar c = texto.at(0);
    if (!_bufferEscaneo.isEmpty() && ms - _ultimaTecla <= kMsEntreTeclas) {
        _ultimaTecla = ms;
        _bufferEscaneo += c;
        return {Resultado::Consumida, {}};
    }
    // Tecla humana o primer carácter de un escaneo: actúa ya, y se guarda cómo deshacerla
    _ultimaTecla = ms;
    if (!_carrito.vacio() && !_carrito.seleccionado())
        _carrito.seleccionar(_carrito.items().pares().constLast().first);
    _bufferEscaneo = c;
    _tomarDeshacer();
    return {_teclado.caracter(c) ? Resultado::Consumida : Resultado::Pasar, {}};
}

void Escaner::_tomarDeshacer()
{
    Deshacer d;
    if (const auto sel = _carrito.seleccionado()) d.linea = _carrito.linea(*sel);
    d.modo = _teclado.modoTeclado();
    d.bufferTeclado = _teclado.bufferTeclado();
    _registro = d;
}

void Escaner::_deshacer()
{
    const auto d = std::exchange(_registro, std::nullopt);
    if (!d) return;
    // Un "-" al principio del código pudo sacar la línea: vuelve a su lugar
    if (d->linea) _carrito.reponer(*d->linea);
    _teclado.restaurar(d->modo, d->bufferTeclado);
}

Escaner::Escaneo Escaner::_procesarEscaneo(const QString& codigo)
{
    _deshacer();
    return {codigo, Balanza::decodificar(codigo, Balanza::config())};
}

QString Escaner::agregarEncontrado(const Articulo& a, const Escaneo& e)
{
    _carrito.agregar(a);
    if (!e.etiqueta) return {};
    const ScaleLectura& l = *e.etiqueta;
    if (l.esPeso()) {
        // El peso reemplaza la cantidad, no se suma
        _carrito.fijarCantidad(a.id(), l.valor);
        return a.nombreMostrar() + QStringLiteral(": ") + Tarin::cant(l.valor) + QStringLiteral(" kg → ") +
               Tarin::pesos(a.precio() * l.valor);
    }
    // La etiqueta trae el importe de lo pesado: la línea vale ese importe, una unidad a ese precio
    _carrito.fijarCantidad(a.id(), 1);
    _carrito.fijarPrecio(a.id(), l.valor);
    return a.nombreMostrar() + QStringLiteral(": ") + Tarin::pesos(l.valor);
}

QString Escaner::avisoNoEncontrado(const ScaleLectura& etiqueta)
{
    return QStringLiteral("No se encontró el código ") + etiqueta.codigo;
}

QString Escaner::textoCodigoNoRegistrado(const QString& codigo)
{
    return QStringLiteral("El código ") + codigo +
           QStringLiteral(
               " no está en ningún producto.\n\nSi el producto ya existe, enlázalo a este código y la "
               "próxima vez aparecerá solo al escanearlo.");
}
