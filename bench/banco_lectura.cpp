// Lectura de facturas de suplidor con Tesseract: exactitud sobre un conjunto de facturas dibujadas,
// limpias y como foto de teléfono, y el tiempo hasta la cabecera, la primera línea y el fin de una foto
// A4 de 2200 px con 20 líneas.
//
//   banco_lectura [FACTURAS] [--detalle]     (12 facturas por defecto; --detalle muestra cada falla)

#include "medidas.h"
#include "servidor/lectura/lector_factura.h"
#include "tests/servidor/lectura/facturas_dibujadas.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutex>

#include <cmath>
#include <cstdio>

using namespace TarinTienda;

namespace {

bool detalle = false;

struct Cuenta
{
    int lineas = 0, lineasBien = 0, cabeceras = 0, cabecerasBien = 0, totalesBien = 0;
};

bool igual(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

void comparar(const FacturaDibujada& f, const std::optional<FacturaAnalizada>& leida, const char* cual, int n,
              Cuenta& c)
{
    c.lineas += int(f.lineas.size());
    ++c.cabeceras;
    if (!leida) {
        if (detalle) std::printf("  %s %d: sin lectura\n", cual, n);
        return;
    }
    const CabeceraLeida& k = leida->cabecera;
    const bool cabeceraBien = k.suplidor == f.suplidor && k.numero == f.numero && k.fecha == f.fecha;
    c.cabecerasBien += cabeceraBien ? 1 : 0;
    c.totalesBien += igual(leida->totalDeclarado, f.total) ? 1 : 0;
    if (detalle && !cabeceraBien)
        std::printf("  %s %d cabecera: «%s» «%s» «%s»\n", cual, n, qPrintable(k.suplidor),
                    qPrintable(k.numero), qPrintable(k.fecha));
    // Cada línea dibujada cuenta si alguna línea leída, aún no usada, la trae exacta.
    QList<bool> usada(leida->lineas.size(), false);
    for (const LineaDibujada& e : f.lineas) {
        bool hallada = false;
        for (int i = 0; i < leida->lineas.size() && !hallada; ++i) {
            const LineaLeida& l = leida->lineas[i];
            if (!usada[i] && l.descripcion == e.descripcion && igual(l.cantidad, e.cantidad) &&
                igual(l.costo, e.costo))
                usada[i] = hallada = true;
        }
        c.lineasBien += hallada ? 1 : 0;
        if (detalle && !hallada)
            std::printf("  %s %d falta: %s | %g | %.2f\n", cual, n, qPrintable(e.descripcion), e.cantidad,
                        e.costo);
    }
    if (detalle)
        for (int i = 0; i < leida->lineas.size(); ++i)
            if (!usada[i])
                std::printf("  %s %d leída: %s | %g | %.2f\n", cual, n,
                            qPrintable(leida->lineas[i].descripcion), leida->lineas[i].cantidad,
                            leida->lineas[i].costo);
}

void informe(const char* cual, const Cuenta& c)
{
    std::printf("%-12s líneas exactas %4d/%-4d (%5.1f %%)  cabeceras %3d/%-3d (%5.1f %%)  totales %3d/%-3d\n",
                cual, c.lineasBien, c.lineas, 100.0 * c.lineasBien / std::max(1, c.lineas), c.cabecerasBien,
                c.cabeceras, 100.0 * c.cabecerasBien / std::max(1, c.cabeceras), c.totalesBien, c.cabeceras);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    int cuantas = 12;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--detalle")
            detalle = true;
        else
            cuantas = std::max(1, atoi(argv[i]));
    }

    // Tiempos de una foto A4 de 2200 px con 20 líneas, en el hilo de la lectura, de a una; y cuánta memoria
    // pide esa lectura (antes de las de exactitud, que van de a dos y la subirían).
    const long rssAntes = memoriaKb("VmRSS");
    const QByteArray foto = comoFoto(facturaDibujada(2, 20).imagen, 99);
    QList<double> aCabecera, aPrimera, aFin;
    for (int vez = 0; vez < 3; ++vez) {
        QElapsedTimer reloj;
        QMutex m;
        double cab = -1, primera = -1, fin = -1;
        reloj.start();
        LectorFactura::leerEnGrupo(foto, [&](const QJsonObject& e) {
            QMutexLocker l(&m);
            const QString tipo = e.value(QStringLiteral("tipo")).toString();
            const double ms = reloj.nsecsElapsed() / 1e6;
            if (tipo == QStringLiteral("cabecera") && cab < 0) cab = ms;
            if (tipo == QStringLiteral("linea") && primera < 0) primera = ms;
            if (tipo == QStringLiteral("fin")) fin = ms;
        }).waitForFinished();
        aCabecera << cab;
        aPrimera << primera;
        aFin << fin;
    }
    imprimir("foto A4 20 líneas: a la cabecera", aCabecera, "ms");
    imprimir("foto A4 20 líneas: a la primera línea", aPrimera, "ms");
    imprimir("foto A4 20 líneas: al fin", aFin, "ms");
    std::printf("%-40s pico %.0f MB (antes de leer %.0f MB, en reposo %.0f MB)\n", "memoria del proceso al leer",
                memoriaKb("VmHWM") / 1024.0, rssAntes / 1024.0, memoriaKb("VmRSS") / 1024.0);

    // Exactitud: las lecturas van de a dos en el grupo de hilos del servidor.
    QList<FacturaDibujada> facturas;
    QList<QFuture<std::optional<FacturaAnalizada>>> limpias, fotos;
    const AvisoLectura nada = [](const QJsonObject&) {};
    for (int n = 0; n < cuantas; ++n) {
        facturas << facturaDibujada(n);
        limpias << LectorFactura::leerEnGrupo(comoPng(facturas.last().imagen), nada);
        fotos << LectorFactura::leerEnGrupo(comoFoto(facturas.last().imagen, n), nada);
    }
    Cuenta cl, cf;
    for (int n = 0; n < cuantas; ++n) {
        comparar(facturas[n], limpias[n].result(), "limpia", n, cl);
        comparar(facturas[n], fotos[n].result(), "foto", n, cf);
    }
    informe("limpias", cl);
    informe("fotos", cf);

    return 0;
}
