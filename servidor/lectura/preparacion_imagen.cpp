/*
 * Prepares a photo for OCR and splits it into bands. prepararImagen flattens any transparency onto
 * white, rescales so the long side is 2200 px when it falls outside 1600–3200, evens out the
 * lighting with normalizarLuz, measures the skew with inclinacion and rotates the page upright.
 * franjas then cuts the prepared grey page into horizontal bands, preferring blank rows as cut
 * points so that no text row is split.
 */
#include "servidor/lectura/preparacion_imagen.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TarinTienda {

namespace {

// Máximo de cada píxel con sus vecinos: borra del fondo estimado las letras, más oscuras que él.
QImage dilatar(const QImage& g)
{
    // A 3×3 maximum with edges clamped to the border. The output is always Grayscale8, and the
    // input is read one byte per pixel.
    QImage r(g.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < g.height(); ++y) {
        uchar* o = r.scanLine(y);
        for (int x = 0; x < g.width(); ++x) {
            int m = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const int yy = std::clamp(y + dy, 0, g.height() - 1);
                const uchar* f = g.constScanLine(yy);
                for (int dx = -1; dx <= 1; ++dx)
                    m = std::max<int>(m, f[std::clamp(x + dx, 0, g.width() - 1)]);
            }
            o[x] = uchar(m);
        }
    }
    return r;
}

double puntaje(const QList<QPoint>& tinta, int alto, int ancho, double grados)
{
    // Each ink point is sheared by tan(angle) into a row bucket. The sum of squared counts peaks
    // when text lines fall into few rows. margen keeps indices nonnegative: at 1° with ancho 1000,
    // t≈0.01746, so margen = 18 + 1 = 19.
    const double t = std::tan(grados * std::numbers::pi / 180);
    const int margen = int(std::ceil(std::abs(t) * ancho)) + 1;
    QList<int> filas(alto + 2 * margen + 1, 0);
    for (const QPoint& p : tinta)
        ++filas[int(std::lround(p.y() - p.x() * t)) + margen];
    double s = 0;
    for (const int c : filas)
        s += double(c) * c;
    return s;
}

} // namespace

QImage normalizarLuz(const QImage& gris)
{
    const int w = gris.width(), h = gris.height();
    // The background is estimated at 1/24 size (at least 1 px), dilated twice so letters vanish,
    // then scaled back to full size.
    QImage fondo = gris.scaled(std::max(1, w / 24), std::max(1, h / 24), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
    fondo = dilatar(dilatar(fondo)).scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage r(w, h, QImage::Format_Grayscale8);
    QList<int> histograma(256, 0);
    for (int y = 0; y < h; ++y) {
        const uchar* g = gris.constScanLine(y);
        const uchar* f = fondo.constScanLine(y);
        uchar* o = r.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // Each pixel is divided by its background, so the background itself becomes white:
            // g=100 over f=200 gives 127. The max with 1 avoids dividing by zero.
            o[x] = uchar(std::min(255, g[x] * 255 / std::max<int>(f[x], 1)));
            ++histograma[o[x]];
        }
    }
    // Estirar: lo más oscuro (medio por ciento de la página) a negro.
    qint64 acumulado = 0;
    int bajo = 0;
    // bajo is the first level where the running count reaches 0.5 % of the pixels. It is capped at
    // 200, so 255 − bajo stays at least 55.
    while (bajo < 200 && (acumulado += histograma[bajo]) < qint64(w) * h / 200)
        ++bajo;
    if (bajo > 0) {
        for (int y = 0; y < h; ++y) {
            uchar* o = r.scanLine(y);
            for (int x = 0; x < w; ++x)
                o[x] = uchar(std::clamp((o[x] - bajo) * 255 / (255 - bajo), 0, 255));
        }
    }
    return r;
}

double inclinacion(const QImage& gris, double limite)
{
    // Works on a copy at most 1000 px wide. Ink means a value below 128. A page with no ink
    // returns 0.
    const QImage chica = gris.width() > 1000 ? gris.scaledToWidth(1000, Qt::SmoothTransformation) : gris;
    QList<QPoint> tinta;
    for (int y = 0; y < chica.height(); ++y) {
        const uchar* f = chica.constScanLine(y);
        for (int x = 0; x < chica.width(); ++x)
            if (f[x] < 128) tinta << QPoint(x, y);
    }
    if (tinta.isEmpty()) return 0;
    const auto buscar = [&](double desde, double hasta, double paso) {
        double mejor = 0, maximo = -1;
        for (double a = desde; a <= hasta + 1e-9; a += paso) {
            const double s = puntaje(tinta, chica.height(), chica.width(), a);
            if (s > maximo) {
                maximo = s;
                mejor = a;
            }
        }
        return mejor;
    };
    // A coarse pass over ±limite in 0.25° steps, then a fine pass of ±0.25° around the best in
    // 0.025° steps. Ties keep the first angle tried.
    const double grueso = buscar(-limite, limite, 0.25);
    return buscar(grueso - 0.25, grueso + 0.25, 0.025);
}

QList<QPair<int, int>> franjas(const QImage& gris, int alto)
{
    const int w = gris.width(), h = gris.height();
    QList<int> perfil(h, 0);
    for (int y = 0; y < h; ++y) {
        const uchar* f = gris.constScanLine(y);
        for (int x = 0; x < w; x += 2)
            perfil[y] += f[x] < 128 ? 1 : 0;
    }
    // A row counts as blank with at most max(2, w/800) ink samples: 2 for w=2200.
    const int umbral = std::max(2, w / 800);
    const auto vacio = [&](int y) { return perfil[y] <= umbral; };
    QList<QPair<int, int>> r;
    int inicio = 0;
    while (inicio < h) {
        int corte = h;
        if (inicio + alto < h) {
            corte = -1;
            // Looks for the first blank run in [inicio+alto, inicio+2·alto) and cuts just past its
            // middle. The run may extend beyond that window.
            for (int y = inicio + alto; y < std::min(h, inicio + 2 * alto) && corte < 0; ++y) {
                if (!vacio(y)) continue;
                int fin = y;
                while (fin + 1 < h && vacio(fin + 1))
                    ++fin;
                corte = (y + fin) / 2 + 1;
            }
            if (corte < 0) {
                // Sin renglón vacío cerca: el de menos tinta, para partir lo menos posible.
                const int hasta = std::min(h, inicio + 2 * alto);
                // This range is never empty, because inicio+alto < h here.
                corte = int(std::min_element(perfil.begin() + inicio + alto, perfil.begin() + hasta) -
                            perfil.begin());
                // Forces the cut past inicio so the loop always advances.
                corte = std::max(corte, inicio + 1);
            }
        }
        const bool conTinta =
            std::any_of(perfil.begin() + inicio, perfil.begin() + corte, [&](int c) { return c > umbral; });
        // Bands without ink are dropped, so the returned bands can leave gaps between them.
        if (conTinta) r.append({inicio, corte});
        inicio = corte;
    }
    return r;
}

ImagenPreparada prepararImagen(const QImage& original)
{
    QImage base = original;
    if (base.hasAlphaChannel()) {
        QImage blanca(base.size(), QImage::Format_RGB32);
        blanca.fill(Qt::white);
        QPainter(&blanca).drawImage(0, 0, base);
        base = blanca;
    }
    // Tesseract lee mejor letras de unos 30 px: una foto chica se agranda, una enorme se achica.
    const int lado = std::max(base.width(), base.height());
    if (lado > 3200 || lado < 1600)
        base = base.scaled(base.size() * (2200.0 / lado), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ImagenPreparada r;
    r.imagen = normalizarLuz(base.convertToFormat(QImage::Format_Grayscale8));
    r.angulo = inclinacion(r.imagen);
    if (std::abs(r.angulo) >= 0.1) {
        // The rotation is about the centre and keeps the same size. Uncovered corners stay white,
        // and the content's corners are cropped.
        QImage girada(r.imagen.size(), QImage::Format_RGB32);
        girada.fill(Qt::white);
        QPainter p(&girada);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(girada.width() / 2.0, girada.height() / 2.0);
        p.rotate(-r.angulo);
        p.translate(-girada.width() / 2.0, -girada.height() / 2.0);
        p.drawImage(0, 0, r.imagen);
        p.end();
        r.imagen = girada.convertToFormat(QImage::Format_Grayscale8);
    }
    return r;
}

} // namespace TarinTienda
