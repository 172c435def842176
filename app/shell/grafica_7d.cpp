/*
 * Paints a bar chart from a list of daily points. fijarSerie stores the list and schedules a
 * repaint. altos scales each total against the largest. paintEvent splits the width into equal
 * columns and draws a rounded bar per point, with its value above and its day label below.
 */
#include "app/shell/grafica_7d.h"

#include "core/shell/tarin.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

Grafica7d::Grafica7d(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("grafica7d"));
    setFixedHeight(kAlto);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Grafica7d::fijarSerie(const QList<PuntoDia>& serie)
{
    _serie = serie;
    update();
}

QString Grafica7d::etiquetaValor(double total)
{
    // Written as !(total >= 1) so that NaN also gives an empty label. Examples: 0.5 gives empty,
    // 950 gives "950", 1234 gives "1.2k" and 15000 gives "15k".
    if (!(total >= 1)) return {};
    if (total >= 1000)
        return QString::number(total / 1000, 'f', total < 10000 ? 1 : 0) + QStringLiteral("k");
    return QString::number(total, 'f', 0);
}

QList<double> Grafica7d::altos(const QList<PuntoDia>& serie)
{
    double tope = 0;
    for (const PuntoDia& p : serie) tope = std::max(tope, p.total);
    QList<double> a;
    // Bars range from 8 to 92 pixels. With totals 50 and 200, tope is 200 and the heights are 29
    // and 92. When no total is above 0, tope stays 0 and every bar is 8.
    for (const PuntoDia& p : serie) a.append(tope > 0 ? p.total / tope * 84 + 8 : 8);
    return a;
}

void Grafica7d::paintEvent(QPaintEvent*)
{
    // An empty series draws nothing, which also avoids dividing the width by zero below.
    if (_serie.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<double> a = altos(_serie);
    // Each point gets an equal column. Its bar uses 60% of the column, capped at 36 pixels, and is
    // centred in it.
    const qreal columna = qreal(width()) / qreal(_serie.size());
    const qreal anchoBarra = std::min<qreal>(columna * 0.6, 36);
    constexpr int altoTexto = 18;
    // Base de las barras: deja debajo el renglón de la letra del día.
    const qreal base = kAlto - altoTexto - 4;
    const EstiloTexto valor = Tarin::cuerpo(11, Colores::pizarra, 500);
    const EstiloTexto letra = Tarin::titulo(12, Colores::pizarra, 600);
    for (int i = 0; i < _serie.size(); ++i) {
        const qreal centro = columna * (i + 0.5);
        // Un total negativo no dibuja hacia abajo.
        const qreal alto = std::max(0.0, a.at(i));
        // Bars grow upward from base 118. With a height of 92 the top is at y=26, which leaves the
        // 18-pixel value text between y=8 and y=26.
        const QRectF barra(centro - anchoBarra / 2, base - alto, anchoBarra, alto);
        QPainterPath camino;
        camino.addRoundedRect(barra, 6, 6);
        p.fillPath(camino, Colores::verde);
        p.setFont(valor.fuente);
        p.setPen(valor.color);
        p.drawText(QRectF(centro - columna / 2, barra.top() - altoTexto, columna, altoTexto),
                   Qt::AlignHCenter | Qt::AlignBottom, etiquetaValor(_serie.at(i).total));
        p.setFont(letra.fuente);
        p.setPen(letra.color);
        p.drawText(QRectF(centro - columna / 2, base + 4, columna, altoTexto), Qt::AlignCenter,
                   _serie.at(i).etiqueta());
    }
}
