#pragma once

// Facturas de suplidor dibujadas con QPainter, con lo que dicen (para comparar la lectura) y las palabras
// con su caja tal como se dibujaron (para probar el análisis sin OCR). Y copias como foto de teléfono.

#include "servidor/lectura/analisis_factura.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

struct LineaDibujada
{
    QString descripcion;
    double cantidad = 0;
    double costo = 0;
};

struct FacturaDibujada
{
    QString suplidor, rnc, numero, fecha; // como debe leerse: RNC en cifras, fecha AAAA-MM-DD
    QList<LineaDibujada> lineas;
    double total = 0;
    bool itbisEncima = false;             // el total suma el 18 % encima de los costos impresos
    QImage imagen;                        // A4, 2200 px de ancho
    QList<TarinTienda::Palabra> palabras; // cada palabra dibujada con su caja
};

// La factura número `n` del conjunto: proveedor, fuente, orden de columnas y líneas salen de n, siempre
// iguales. `lineas` 0: entre 5 y 30 según n.
FacturaDibujada facturaDibujada(int n, int lineas = 0);

// La misma página como foto de teléfono: girada 2–3°, luz despareja, ruido, JPEG calidad 60.
QByteArray comoFoto(const QImage& pagina, int semilla);

QByteArray comoPng(const QImage& imagen);
