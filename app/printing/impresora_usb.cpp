/*
 * Stores the chosen system printer's name and paper width in the local settings and sends raw
 * ticket bytes to that printer. The settings readers feed the print coroutines. imprimirVenta
 * reads the saved name and width, builds the sale ticket and hands the bytes to _rawPrint.
 * imprimirPrueba skips the settings and prints a test ticket to the name and width it is given.
 * _rawPrint runs the blocking system call on a pool thread, then rethrows any exception from it or
 * turns a refusal into an ImpresoraUsbError.
 */
#include "app/printing/impresora_usb.h"

#include "app/platform/impresora_sistema.h"
#include "core/platform/ajustes.h"
#include "core/printing/recibo_escpos.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace {
const QString kClaveUsb = QStringLiteral("impresora_usb_nombre");
const QString kClaveAncho = QStringLiteral("impresora_usb_ancho_mm");
// Fallback width handed to the settings lookup in anchoMm.
constexpr int kAnchoMm = 80;

// Carries the worker thread's outcome back through the future: either a printer result or a
// captured exception, because the lambda catches everything itself.
struct Salida
{
    ImpresoraSistema::Resultado resultado = ImpresoraSistema::Resultado::Impreso;
    std::exception_ptr error;
};

// El trabajo en un hilo del grupo; una excepción vuelve tal cual al que espera. Fuera de la corrutina:
// g++ 12 compila mal las capturas con inicializador de una lambda escrita dentro de una.
QFuture<Salida> imprimirAparte(ImpresoraSistema& sistema, std::string nombre, std::string bytes)
{
    // Name and bytes are moved into the lambda so they outlive this call, while sistema is
    // captured by reference and must stay alive until the job finishes.
    return QtConcurrent::run([&sistema, nombre = std::move(nombre), bytes = std::move(bytes)] {
        Salida s;
        try {
            s.resultado = sistema.imprimirCrudo(nombre, bytes);
        } catch (...) {
            // Stored instead of escaping the pool thread, so _rawPrint can rethrow it on the
            // awaiting side.
            s.error = std::current_exception();
        }
        return s;
    });
}
} // namespace

std::optional<QString> ImpresoraUsb::guardada()
{
    // Surrounding whitespace is dropped, so a name saved as only blanks counts as no printer.
    const QString nombre = Ajustes::de().texto(kClaveUsb).trimmed();
    if (nombre.isEmpty()) return std::nullopt;
    return nombre;
}

int ImpresoraUsb::anchoMm()
{
    return Ajustes::de().entero(kClaveAncho, kAnchoMm);
}

void ImpresoraUsb::recordar(const QString& nombre, int anchoMm)
{
    Ajustes& a = Ajustes::de();
    // Trimmed on save as well as on read, so both paths agree on the stored name.
    a.fijar(kClaveUsb, nombre.trimmed());
    a.fijar(kClaveAncho, anchoMm);
}

void ImpresoraUsb::olvidar()
{
    Ajustes& a = Ajustes::de();
    // With both keys removed, anchoMm falls back to the default width again.
    a.borrar(kClaveUsb);
    a.borrar(kClaveAncho);
}

QStringList ImpresoraUsb::listar()
{
    QStringList nombres;
    // Any failure from the system lookup leaves the list empty instead of propagating, which is
    // what the header's no-throw promise rests on.
    try {
        for (const std::string& n : ImpresoraSistema::actual().listar())
            nombres << QString::fromStdString(n);
    } catch (...) {
    }
    return nombres;
}

QCoro::Task<> ImpresoraUsb::imprimirVenta(DatosRecibo recibo)
{
    const auto nombre = guardada();
    // Throws before any bytes are built when no name is saved.
    if (!nombre) throw ImpresoraUsbError(QStringLiteral("Todavía no hay impresora USB elegida."));
    EscPos gen = _gen(anchoMm());
    const QByteArray bytes = construirTicketVenta(gen, recibo, abreGavetaPref());
    co_await _rawPrint(*nombre, bytes);
}

QCoro::Task<> ImpresoraUsb::imprimirPrueba(QString nombre, int anchoMm)
{
    EscPos gen = _gen(anchoMm);
    const QByteArray bytes = construirTicketPrueba(gen, true);
    co_await _rawPrint(nombre, bytes);
}

QCoro::Task<> ImpresoraUsb::_rawPrint(QString nombre, QByteArray bytes)
{
    // La cola del sistema bloquea mientras recibe el trabajo: en otro hilo, para no congelar la pantalla.
    const Salida salida =
        co_await imprimirAparte(ImpresoraSistema::actual(), nombre.toStdString(), bytes.toStdString());
    // An exception from the worker thread is rethrown unchanged, before the result is looked at.
    if (salida.error) std::rethrow_exception(salida.error);
    const ImpresoraSistema::Resultado r = salida.resultado;
    switch (r) {
    case ImpresoraSistema::Resultado::Impreso:
        co_return;
    case ImpresoraSistema::Resultado::NoAbre:
        throw ImpresoraUsbError(QStringLiteral("No se pudo abrir la impresora \"%1\".").arg(nombre));
    case ImpresoraSistema::Resultado::RechazaDocumento:
        throw ImpresoraUsbError(QStringLiteral("La impresora no aceptó el documento."));
    case ImpresoraSistema::Resultado::RechazaDatos:
        // RechazaDatos breaks out to the final throw, which is also reached by any Resultado value
        // not listed in the switch.
        break;
    }
    throw ImpresoraUsbError(QStringLiteral("La impresora no aceptó el recibo."));
}
