/*
 * Turns the OCR words of an invoice, each with text, box and confidence, into header fields, item
 * lines and footer totals. agregar drops noise, groups words into rows and feeds them top to
 * bottom to _fila, which moves one way through three zones: Cabecera until a row reads as table
 * titles and fixes _columnas, Tabla for item rows until a row opens with a totals word, then Pie.
 * All state lives in the object, so a page can arrive in strips. alCabecera and alLinea fire when
 * the header closes and when each line is accepted, and terminar infers the ITBIS rate and returns
 * the result.
 */
#include "servidor/lectura/analisis_factura.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TarinTienda {

namespace {

// Minúsculas, sin tildes y solo letras y dígitos: así se comparan los rótulos pese a lo que el OCR lee
// de puntuación ("P. Unit." y "P.Unit" son lo mismo).
QString plano(const QString& s)
{
    // Accents fall away because NFD splits them into combining marks, which are neither letters
    // nor digits: "Descripción:" gives "descripcion".
    QString r;
    for (const QChar c : s.normalized(QString::NormalizationForm_D))
        if (c.isLetterOrNumber()) r += c.toLower();
    return r;
}

bool tieneLetra(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetter(); });
}

bool tieneAlfanumerico(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

double redondear(double v, int decimales)
{
    const double f = std::pow(10.0, decimales);
    return std::round(v * f) / f;
}

// The tolerance is half a percent of b (at least 0.005) plus 0.011: against 200, anything within
// 1.011 counts, so 199.00 matches.
bool cerca(double a, double b)
{
    return std::abs(a - b) <= 0.005 * std::max(1.0, std::abs(b)) + 0.011;
}

QString unir(const QList<Palabra>& ps)
{
    QStringList t;
    for (const Palabra& p : ps)
        t << p.texto;
    return t.join(QLatin1Char(' '));
}

// Tramos de una fila separados por un hueco ancho: en una cabecera a dos columnas, los datos del suplidor
// y los de la factura caen en la misma fila y no deben mezclarse.
QList<QList<Palabra>> tramos(const QList<Palabra>& fila)
{
    // Relies on the row's words being in left-to-right order, as agregar leaves them. A gap under
    // 2.5 times the taller word joins: with 20 px words, gaps up to 49 px stay in one stretch.
    QList<QList<Palabra>> r;
    for (const Palabra& p : fila) {
        if (!r.isEmpty()) {
            const Palabra& ant = r.last().last();
            const int alto = std::max(ant.caja.height(), p.caja.height());
            if (p.caja.left() - ant.caja.right() < 2.5 * alto) {
                r.last() << p;
                continue;
            }
        }
        r.append(QList<Palabra>{p});
    }
    return r;
}

int altoMediano(const QList<Palabra>& ps)
{
    QList<int> h;
    for (const Palabra& p : ps)
        h << p.caja.height();
    std::sort(h.begin(), h.end());
    // Takes the upper of the two middle heights when the count is even, and 0 when there are no
    // words.
    return h.isEmpty() ? 0 : h.at(h.size() / 2);
}

AnalisisFactura::Rol rolDeTitulo(const QString& t)
{
    using Rol = AnalisisFactura::Rol;
    // Checks run in order, so "Precio Total" is Importe because "total" is tested before "precio",
    // "Valor Unitario" is Costo because "unit" is tested before "valor", and a plain "Valor" is
    // Importe.
    const QString p = plano(t);
    if (p.startsWith(QLatin1String("descrip")) || p.startsWith(QLatin1String("articulo")) ||
        p.startsWith(QLatin1String("producto")) || p.startsWith(QLatin1String("detalle")) ||
        p.startsWith(QLatin1String("concepto")))
        return Rol::Descripcion;
    if (p.startsWith(QLatin1String("cant")) || p == QLatin1String("qty")) return Rol::Cantidad;
    if (p.contains(QLatin1String("total")) || p.startsWith(QLatin1String("importe")) ||
        p.startsWith(QLatin1String("monto")))
        return Rol::Importe;
    if (p.contains(QLatin1String("unit")) || p.startsWith(QLatin1String("precio")) ||
        p.startsWith(QLatin1String("costo")) || p == QLatin1String("pu") || p == QLatin1String("cu"))
        return Rol::Costo;
    if (p.startsWith(QLatin1String("valor"))) return Rol::Importe;
    return Rol::Otra;
}

bool rotuloConocido(const QString& t)
{
    static const QStringList otros = {
        QStringLiteral("codigo"),     QStringLiteral("cod"),   QStringLiteral("ref"),
        QStringLiteral("referencia"), QStringLiteral("itbis"), QStringLiteral("und"),
        QStringLiteral("unidad"),     QStringLiteral("um"),    QStringLiteral("medida"),
        QStringLiteral("dto"),        QStringLiteral("desc"),  QStringLiteral("descuento"),
        QStringLiteral("no"),         QStringLiteral("item")};
    // A label counts as known if it has a role or starts with one of the other usual column names;
    // _esTitulosDeTabla needs two thirds of a row's labels to be known.
    const QString p = plano(t);
    return rolDeTitulo(t) != AnalisisFactura::Rol::Otra ||
           std::any_of(otros.begin(), otros.end(), [&](const QString& o) { return p.startsWith(o); });
}

// Una unidad tras una cifra ("400 g", "16 oz", "1 lb") con lo que el OCR confunde en ella: "g" sale
// "y", "lb" sale "Ib", "oz" sale "0Z". Va en minúsculas, o en mayúsculas si lo demás de la descripción
// lo está.
QString corregirUnidades(const QString& descripcion)
{
    static const QStringList unidades = {QStringLiteral("g"),   QStringLiteral("kg"), QStringLiteral("mg"),
                                         QStringLiteral("lb"),  QStringLiteral("oz"), QStringLiteral("ml"),
                                         QStringLiteral("gal"), QStringLiteral("mm"), QStringLiteral("cm"),
                                         QStringLiteral("pulg")};
    static const QStringList comoG = {QStringLiteral("y"), QStringLiteral("yg"), QStringLiteral("gy"),
                                      QStringLiteral("q")};
    QStringList ps = descripcion.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto esCifra = [](const QString& p) {
        return std::all_of(p.begin(), p.end(), [](QChar c) {
            return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('/');
        });
    };
    // normal undoes look-alikes before the lookup: "Ib" becomes "lb", "0Z" becomes "oz", and "y",
    // "yg", "gy" or "q" become "g".
    const auto normal = [&](const QString& p) {
        QString u = p.toLower();
        u.replace(QLatin1Char('0'), QLatin1Char('o')).replace(QLatin1Char('1'), QLatin1Char('l'));
        u.replace(QLatin1Char('i'), QLatin1Char('l')).replace(QLatin1Char('|'), QLatin1Char('l'));
        u.replace(QStringLiteral("oo"), QStringLiteral("o"));
        return comoG.contains(u) ? QStringLiteral("g") : u;
    };
    // Upper case is used only if no word outside the units has a lower-case letter: "ARROZ 5 Ib"
    // gives "ARROZ 5 LB", and "Arroz 400 y" gives "Arroz 400 g".
    bool mayusculas = true;
    for (const QString& p : ps)
        if (!unidades.contains(normal(p)))
            for (const QChar c : p)
                if (c.isLower()) mayusculas = false;
    // Una unidad va tras una cifra o tras otra unidad ("3 pulg lb").
    bool trasCifraOUnidad = false;
    for (QString& p : ps) {
        const QString u = normal(p);
        // The flag carries to the next word, so "3 pulg lb" fixes both units, while "lb" after a
        // plain word stays as typed.
        const bool unidad = trasCifraOUnidad && tieneLetra(p) && unidades.contains(u);
        if (unidad) p = mayusculas ? u.toUpper() : u;
        trasCifraOUnidad = unidad || esCifra(p);
    }
    return ps.join(QLatin1Char(' '));
}

// Las cifras de un número sin el punto ni los ceros de más: 4.5 y 45 dan "45".
QString cifras(double v)
{
    // 0.045 also gives "45": the number is written with three decimals, then trailing zeros, the
    // dot and leading zeros are dropped.
    QString t = QString::number(v, 'f', 3);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    t.remove(QLatin1Char('.'));
    while (t.startsWith(QLatin1Char('0')))
        t.remove(0, 1);
    return t;
}

// Cantidad y costo contra el importe impreso. Si no cuadran, el OCR leyó mal uno de los tres: se corrige
// el que, sacado de los otros dos, queda redondo (una cantidad entera o un costo con centavos exactos).
void cuadrar(LineaLeida& l, std::optional<double> cantidad, std::optional<double> costo,
             bool hayColumnaCantidad)
{
    // With no quantity column, a missing quantity means one unit. Without a printed amount the
    // values are taken as read, and a missing one stays 0, which _lineaDeTabla then discards.
    if (!hayColumnaCantidad && !cantidad) cantidad = 1.0;
    if (!l.importe) {
        l.cantidad = cantidad.value_or(0);
        l.costo = costo.value_or(0);
        return;
    }
    const double imp = *l.importe;
    if (cantidad && costo && *cantidad > 0 && *costo > 0) {
        l.cantidad = *cantidad;
        l.costo = *costo;
        if (cerca(*cantidad * *costo, imp)) return;
        // q and c are the quantity and the cost that the amount implies if the other value is
        // right.
        const double q = imp / *costo;
        const double c = imp / *cantidad;
        // Primero el punto perdido o sobrante: "45" por "4.5" tiene las mismas cifras.
        if (cifras(q) == cifras(*cantidad)) {
            l.cantidad = redondear(q, 3);
            return;
        }
        if (cifras(c) == cifras(*costo)) {
            l.costo = redondear(c, 2);
            return;
        }
        // Otherwise an implied whole quantity wins over an implied cent-exact cost: quantity 8,
        // cost 12.50 and amount 75 give q = 6 and c = 9.375, so the quantity becomes 6. If neither
        // is round, both stay as read.
        const bool qRedonda = q >= 1 && std::abs(q - std::round(q)) < 0.002;
        const bool cRedondo = std::abs(c * 100 - std::round(c * 100)) < 0.02;
        if (qRedonda)
            l.cantidad = std::round(q);
        else if (cRedondo)
            l.costo = redondear(c, 2);
        return;
    }
    // With only one value, the other comes from the amount: cost 12.50 and amount 75 give quantity
    // 6.
    if (costo && *costo > 0) {
        l.costo = *costo;
        l.cantidad = redondear(imp / *costo, 3);
    } else if (cantidad && *cantidad > 0) {
        l.cantidad = *cantidad;
        l.costo = redondear(imp / *cantidad, 2);
    }
}

} // namespace

QJsonObject CabeceraLeida::json() const
{
    // Only the fields that were read are written.
    QJsonObject o;
    if (!suplidor.isEmpty()) o[QStringLiteral("suplidor")] = suplidor;
    if (!rnc.isEmpty()) o[QStringLiteral("rnc")] = rnc;
    if (!numero.isEmpty()) o[QStringLiteral("numero")] = numero;
    if (!fecha.isEmpty()) o[QStringLiteral("fecha")] = fecha;
    return o;
}

QJsonObject LineaLeida::json(double factor) const
{
    // Costs are scaled by factor; unscaled ones keep six decimals and scaled ones are rounded to
    // cents. jsonCompleta passes 1 + itbisAplicado / 100, so at 18 a cost of 100 turns into 118.
    return {{QStringLiteral("descripcion"), descripcion},
            {QStringLiteral("cantidad"), cantidad},
            {QStringLiteral("costo"), redondear(costo * factor, factor == 1 ? 6 : 2)}};
}

QJsonObject FacturaAnalizada::jsonFin() const
{
    QJsonObject o = cabecera.json();
    QJsonArray ls;
    for (const LineaLeida& l : lineas)
        ls.append(l.json());
    o[QStringLiteral("lineas")] = ls;
    o[QStringLiteral("itbis_aplicado")] = itbisAplicado;
    o[QStringLiteral("total_declarado")] = totalDeclarado;
    return o;
}

QJsonObject FacturaAnalizada::jsonCompleta() const
{
    // Same as jsonFin, but each line's cost includes the applied ITBIS.
    QJsonObject o = jsonFin();
    QJsonArray ls;
    for (const LineaLeida& l : lineas)
        ls.append(l.json(1 + itbisAplicado / 100));
    o[QStringLiteral("lineas")] = ls;
    return o;
}

QString AnalisisFactura::Fila::texto() const
{
    return unir(palabras);
}

std::optional<double> AnalisisFactura::numero(QString t)
{
    // Currency marks ("RD$", "RDS", "$") and all spaces go first, so "RD$ 1 250" reads as 1250.
    t.remove(QRegularExpression(QStringLiteral("(?i)RD\\s*[$S]|\\$|\\s")));
    // Lo que el OCR confunde con una cifra (O, l, I, S), solo si hay cifras de verdad y ninguna otra letra.
    static const QString confundibles = QStringLiteral("OolIS|");
    int cifras = 0, dudosas = 0;
    for (const QChar c : t) {
        if (c.isDigit())
            ++cifras;
        else if (confundibles.contains(c))
            ++dudosas;
        else if (c.isLetter())
            return std::nullopt;
    }
    // Fails with no real digit or with more look-alikes than digits; "RD$ 1,25O.OO" passes with
    // three of each and becomes "1,250.00".
    if (cifras == 0 || dudosas > cifras) return std::nullopt;
    for (QChar& c : t) {
        if (c == QLatin1Char('O') || c == QLatin1Char('o'))
            c = QLatin1Char('0');
        else if (c == QLatin1Char('l') || c == QLatin1Char('I') || c == QLatin1Char('|'))
            c = QLatin1Char('1');
        else if (c == QLatin1Char('S'))
            c = QLatin1Char('5');
    }
    while (!t.isEmpty() &&
           (t.back() == QLatin1Char('.') || t.back() == QLatin1Char(',') || t.back() == QLatin1Char(':')))
        t.chop(1);
    static const QRegularExpression forma(QStringLiteral("^-?[0-9][0-9.,]*$"));
    if (!forma.match(t).hasMatch()) return std::nullopt;
    const int punto = int(t.lastIndexOf(QLatin1Char('.')));
    const int coma = int(t.lastIndexOf(QLatin1Char(',')));
    // With both separators, the last one is the decimal ("1.234,50" is 1234.50). A lone dot is
    // decimal, while repeated dots group thousands. A lone comma is decimal only with at most two
    // digits after it ("12,5" is 12.5, "1,250" is 1250). Separators that aren't decimal are
    // dropped.
    QChar decimal;
    if (punto >= 0 && coma >= 0)
        decimal = punto > coma ? QLatin1Char('.') : QLatin1Char(',');
    else if (punto >= 0)
        decimal = t.count(QLatin1Char('.')) == 1 ? QLatin1Char('.') : QChar();
    else if (coma >= 0)
        decimal = t.count(QLatin1Char(',')) == 1 && t.size() - coma - 1 <= 2 ? QLatin1Char(',') : QChar();
    QString limpio;
    for (const QChar c : t) {
        if (c.isDigit() || c == QLatin1Char('-'))
            limpio += c;
        else if (c == decimal)
            limpio += QLatin1Char('.');
    }
    bool ok = false;
    const double v = limpio.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

int AnalisisFactura::agregar(QList<Palabra> franja, bool hastaLaTabla)
{
    // Fuera rayas, manchas y las letras sueltas que el ruido de una foto hace parecer texto.
    franja.removeIf([](const Palabra& p) {
        // A single non-digit character survives only with confidence 60 or more, and boxes under 5
        // px tall are dropped whatever they read.
        return !tieneAlfanumerico(p.texto) || p.caja.height() < 5 ||
               (p.texto.size() == 1 && !p.texto.at(0).isDigit() && p.confianza < 60);
    });
    // De izquierda a derecha, cada palabra sigue la fila cuya última palabra tiene el centro a menos de
    // media altura del suyo: así una fila algo inclinada sigue junta de punta a punta.
    std::sort(franja.begin(), franja.end(),
              [](const Palabra& a, const Palabra& b) { return a.caja.left() < b.caja.left(); });
    QList<Fila> filas;
    for (const Palabra& p : franja) {
        Fila* mejor = nullptr;
        int menor = std::numeric_limits<int>::max();
        for (Fila& f : filas) {
            const Palabra& ultima = f.palabras.last();
            const int d = std::abs(ultima.caja.center().y() - p.caja.center().y());
            // Among rows within reach, the nearest one takes the word: with 20 px words a centre
            // 10 px off still joins, and 11 px starts a new row.
            if (d < 0.55 * std::max(ultima.caja.height(), p.caja.height()) && d < menor) {
                menor = d;
                mejor = &f;
            }
        }
        if (mejor) {
            mejor->palabras << p;
            mejor->arriba = std::min(mejor->arriba, p.caja.top());
            mejor->abajo = std::max(mejor->abajo, p.caja.bottom());
            continue;
        }
        Fila f;
        f.palabras << p;
        f.arriba = p.caja.top();
        f.abajo = p.caja.bottom();
        filas << f;
    }
    // Rows are ordered by the sum of top and bottom, which orders them by their vertical middle.
    std::sort(filas.begin(), filas.end(),
              [](const Fila& a, const Fila& b) { return a.arriba + a.abajo < b.arriba + b.abajo; });
    for (const Fila& f : filas) {
        const bool antes = enTabla();
        _fila(f);
        // When hastaLaTabla is set, processing stops at the row after which enTabla() turns true
        // and returns the y just below it; later rows of this strip are not handed to _fila.
        // Otherwise the result is -1.
        if (hastaLaTabla && !antes && enTabla()) return f.abajo + 1;
    }
    return -1;
}

void AnalisisFactura::_fila(const Fila& f)
{
    // Zones only move forward: the titles row switches to Tabla and reports the header, and
    // _lineaDeTabla later switches to Pie; nothing moves back.
    switch (_zona) {
    case Zona::Cabecera:
        if (_esTitulosDeTabla(f)) {
            _zona = Zona::Tabla;
            _avisarCabecera();
        } else {
            _campoDeCabecera(f);
        }
        break;
    case Zona::Tabla:
        _lineaDeTabla(f);
        break;
    case Zona::Pie:
        _pie(f);
        break;
    }
}

bool AnalisisFactura::_esTitulosDeTabla(const Fila& f)
{
    // Rótulos: palabras juntas ("Precio Unit.") forman uno solo.
    QList<QList<Palabra>> rotulos;
    for (const Palabra& p : f.palabras) {
        if (!rotulos.isEmpty()) {
            const Palabra& ant = rotulos.last().last();
            if (p.caja.left() - ant.caja.right() < 0.9 * std::max(ant.caja.height(), p.caja.height())) {
                rotulos.last() << p;
                continue;
            }
        }
        rotulos.append(QList<Palabra>{p});
    }
    if (rotulos.size() < 3) return false;
    QList<Columna> cols;
    int conocidos = 0;
    bool desc = false, numerica = false;
    for (const QList<Palabra>& r : rotulos) {
        const QString t = unir(r);
        const Rol rol = rolDeTitulo(t);
        conocidos += rotuloConocido(t) ? 1 : 0;
        desc = desc || rol == Rol::Descripcion;
        numerica = numerica || rol == Rol::Cantidad || rol == Rol::Costo;
        cols << Columna{rol, r.first().caja.left(), r.last().caja.right()};
    }
    // Beyond three labels, the row needs a description label, a quantity or cost label, and at
    // least two thirds known labels: with four labels, three must be known.
    if (!desc || !numerica || conocidos * 3 < int(rotulos.size()) * 2) return false;
    // La descripción va alineada a la izquierda y ocupa hasta poco antes del rótulo siguiente; las cifras
    // van bajo su rótulo y pueden salirse un poco a los lados.
    for (int i = 0; i < cols.size(); ++i) {
        if (cols[i].rol != Rol::Descripcion) continue;
        if (i + 1 < cols.size()) {
            const Columna& sig = cols[i + 1];
            // If the next label spans 400 to 500, the description reaches at least 370; as the
            // last column it takes every word to its right.
            cols[i].derecha =
                std::max(cols[i].derecha, sig.izquierda - int(0.3 * (sig.derecha - sig.izquierda)));
        } else {
            cols[i].derecha = std::numeric_limits<int>::max() / 2;
        }
    }
    _columnas = cols;
    return true;
}

void AnalisisFactura::_campoDeCabecera(const Fila& f)
{
    static const QRegularExpression reRnc(QStringLiteral("(?i)\\bRNC\\b\\W*([0-9][0-9\\- ]{7,14}[0-9])"));
    static const QRegularExpression reNcf(QStringLiteral("^(?:NCF:?)?([BE][0-9O]{10}|E[0-9O]{12})$"));
    static const QRegularExpression reFactura(
        QStringLiteral("(?i)(?:factura|fact\\.)\\s*(?:n[o°º]\\.?|#|n[uú]m(?:ero)?\\.?)?\\s*[:#]?\\s*([A-Z]{0,"
                       "3}-?[0-9][0-9A-Z\\-]*)"));
    static const QRegularExpression reNoFactura(
        QStringLiteral("(?i)n[o°º]\\.?\\s*(?:de\\s+)?factura\\s*[:#]?\\s*([A-Z]{0,3}-?[0-9][0-9A-Z\\-]*)"));
    static const QRegularExpression reFecha(QStringLiteral(
        "\\b([0-9]{1,2})[/\\-.]([0-9]{1,2})[/\\-.]([0-9]{4})\\b|\\b([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})\\b"));

    for (const QList<Palabra>& tramo : tramos(f.palabras)) {
        const QString t = unir(tramo);
        const QString p = plano(t);
        bool esDato = false;
        // Only the first RNC is kept, and stretches mentioning "cliente" are skipped so the
        // buyer's number isn't taken. A match with other than 9 or 11 digits still marks the
        // stretch as data, so it can't become the supplier name.
        if (_f.cabecera.rnc.isEmpty() && !p.contains(QLatin1String("cliente"))) {
            const auto m = reRnc.match(t);
            if (m.hasMatch()) {
                QString d = m.captured(1);
                d.remove(QRegularExpression(QStringLiteral("[^0-9]")));
                if (d.size() == 9 || d.size() == 11) _f.cabecera.rnc = d;
                esDato = true;
            }
        }
        for (const Palabra& w : tramo) {
            const auto m = reNcf.match(w.texto.toUpper());
            if (m.hasMatch()) {
                QString ncf = m.captured(1);
                // The letter O turns into 0 after the first character. An NCF replaces any number
                // read before it and, through _numeroEsNcf, keeps later "Factura No." matches from
                // replacing it.
                for (int i = 1; i < ncf.size(); ++i)
                    if (ncf[i] == QLatin1Char('O')) ncf[i] = QLatin1Char('0');
                _f.cabecera.numero = ncf;
                _numeroEsNcf = true;
                esDato = true;
            }
        }
        if (!_numeroEsNcf) {
            // The "No. de factura" form is tried before "Factura No.", and either is taken only
            // while no number is set.
            auto m = reNoFactura.match(t);
            if (!m.hasMatch()) m = reFactura.match(t);
            if (m.hasMatch() && _f.cabecera.numero.isEmpty()) {
                _f.cabecera.numero = m.captured(1);
                esDato = true;
            }
        }
        // Stretches with "venc" are skipped so the due date isn't taken. The slashed form is day
        // first and the dashed form is year first, and both are written as zero-padded
        // year-month-day. An out-of-range day or month leaves the date unset, but the stretch
        // still counts as data.
        if (_f.cabecera.fecha.isEmpty() && !p.contains(QLatin1String("venc"))) {
            const auto m = reFecha.match(t);
            if (m.hasMatch()) {
                const bool iso = !m.captured(4).isEmpty();
                const int a = (iso ? m.captured(4) : m.captured(3)).toInt();
                const int mes = (iso ? m.captured(5) : m.captured(2)).toInt();
                const int dia = (iso ? m.captured(6) : m.captured(1)).toInt();
                if (mes >= 1 && mes <= 12 && dia >= 1 && dia <= 31)
                    _f.cabecera.fecha = QStringLiteral("%1-%2-%3")
                                            .arg(a, 4, 10, QLatin1Char('0'))
                                            .arg(mes, 2, 10, QLatin1Char('0'))
                                            .arg(dia, 2, 10, QLatin1Char('0'));
                esDato = true;
            }
        }
        // El suplidor: el nombre más grande de la cabecera que no es un dato ni un título de documento.
        const bool titulo =
            p.startsWith(QLatin1String("factura")) || p.contains(QLatin1String("creditofiscal")) ||
            p.contains(QLatin1String("consumidorfinal")) || p.startsWith(QLatin1String("cliente")) ||
            p.startsWith(QLatin1String("cotizacion"));
        const int letras = int(std::count_if(t.begin(), t.end(), [](QChar c) { return c.isLetter(); }));
        if (esDato || titulo || letras < 3 || t.contains(QLatin1Char(':'))) continue;
        const int alto = altoMediano(tramo);
        // A name replaces the current one only if it is more than 12 % taller: after a 20 px name,
        // the next needs 23 px.
        if (alto > _alturaSuplidor * 1.12) {
            _alturaSuplidor = alto;
            _f.cabecera.suplidor = t;
        }
    }
}

void AnalisisFactura::_lineaDeTabla(const Fila& f)
{
    const QString primera = plano(f.palabras.first().texto);
    static const QStringList finDeTabla = {
        QStringLiteral("subtotal"),  QStringLiteral("sub"), QStringLiteral("total"), QStringLiteral("itbis"),
        QStringLiteral("descuento"), QStringLiteral("son"), QStringLiteral("monto"), QStringLiteral("base")};
    // A row opening with a totals word closes the table and is read as the footer's first row.
    if (std::any_of(finDeTabla.begin(), finDeTabla.end(),
                    [&](const QString& k) { return primera.startsWith(k); })) {
        _zona = Zona::Pie;
        _pie(f);
        return;
    }
    QList<QList<Palabra>> porColumna(_columnas.size());
    for (const Palabra& p : f.palabras) {
        // Each word goes to the column whose span is nearest its centre, counting 0 inside the
        // span; on a tie, the leftmost column wins.
        const int x = p.caja.center().x();
        int mejor = 0;
        int menor = std::numeric_limits<int>::max();
        for (int i = 0; i < _columnas.size(); ++i) {
            const Columna& c = _columnas[i];
            const int d = x < c.izquierda ? c.izquierda - x : x > c.derecha ? x - c.derecha : 0;
            if (d < menor) {
                menor = d;
                mejor = i;
            }
        }
        porColumna[mejor] << p;
    }
    LineaLeida l;
    std::optional<double> cantidad, costo;
    bool hayCantidad = false;
    // Several words in one column are joined before parsing, and a quantity column that is present
    // but unreadable still counts for cuadrar.
    for (int i = 0; i < _columnas.size(); ++i) {
        const QString t = unir(porColumna[i]);
        switch (_columnas[i].rol) {
        case Rol::Descripcion:
            l.descripcion = t.simplified();
            break;
        case Rol::Cantidad:
            hayCantidad = true;
            cantidad = numero(t);
            break;
        case Rol::Costo:
            costo = numero(t);
            break;
        case Rol::Importe:
            l.importe = numero(t);
            break;
        case Rol::Otra:
            break;
        }
    }
    // Rows whose description has no letter are skipped, as are lines left with a quantity or cost
    // of zero or less.
    if (!tieneLetra(l.descripcion)) return;
    l.descripcion = corregirUnidades(l.descripcion);
    cuadrar(l, cantidad, costo, hayCantidad);
    if (l.cantidad <= 0 || l.costo <= 0) return;
    _f.lineas << l;
    if (alLinea) alLinea(l);
}

void AnalisisFactura::_pie(const Fila& f)
{
    QString rotulo;
    std::optional<double> valor;
    // Words with a percent sign are skipped. The last number in the row is the value, and all
    // other words, flattened, form the label.
    for (const Palabra& p : f.palabras) {
        if (p.texto.contains(QLatin1Char('%'))) continue;
        if (const auto v = numero(p.texto))
            valor = v;
        else
            rotulo += plano(p.texto);
    }
    if (!valor) return;
    // ITBIS is checked first and "sub" next, so "Sub Total" is the subtotal even though it
    // contains "total"; a total mentioning "desc" is ignored.
    if (rotulo.contains(QLatin1String("itbis")))
        _f.itbis = *valor;
    else if (rotulo.startsWith(QLatin1String("sub")))
        _f.subtotal = *valor;
    else if (rotulo.contains(QLatin1String("total")) && !rotulo.contains(QLatin1String("desc")))
        _f.totalDeclarado = *valor;
}

void AnalisisFactura::_avisarCabecera()
{
    // Reports at most once, whether called from the titles row or from terminar, and not at all
    // for an empty header.
    if (_cabeceraAvisada) return;
    _cabeceraAvisada = true;
    if (alCabecera && !_f.cabecera.vacia()) alCabecera(_f.cabecera);
}

bool cuadraConTotal(double suma, double total)
{
    // The tolerance is 1 % of the total plus one: a total of 1180 accepts sums within 12.8.
    return std::abs(suma - total) <= 0.01 * total + 1;
}

double porcentajeItbisEncima(double suma, double total)
{
    // Returns 0 when the sum already matches; otherwise 18 is tried before 16. A sum of 1000
    // against 1180 gives 18.
    if (suma <= 0 || total <= 0 || cuadraConTotal(suma, total)) return 0;
    for (const double tasa : {18.0, 16.0})
        if (cuadraConTotal(suma * (1 + tasa / 100), total)) return tasa;
    return 0;
}

FacturaAnalizada AnalisisFactura::terminar()
{
    _avisarCabecera();
    // Each line counts its printed amount, or quantity times cost when there is none.
    double suma = 0;
    for (const LineaLeida& l : _f.lineas)
        suma += l.importe.value_or(l.cantidad * l.costo);
    const double total = _f.totalDeclarado;
    _f.itbisAplicado = 0;
    // When the sum misses the total, a printed ITBIS that closes the gap gives the rate (1000 +
    // 180 = 1180 gives 18); otherwise a standard rate is tried. With no total, a printed ITBIS
    // alone sets the rate.
    if (suma > 0 && total > 0 && !cuadraConTotal(suma, total)) {
        if (_f.itbis > 0 && cuadraConTotal(suma + _f.itbis, total))
            _f.itbisAplicado = std::round(_f.itbis / suma * 100);
        else
            _f.itbisAplicado = porcentajeItbisEncima(suma, total);
    } else if (suma > 0 && total <= 0 && _f.itbis > 0) {
        _f.itbisAplicado = std::round(_f.itbis / suma * 100);
    }
    return _f;
}

FacturaAnalizada AnalisisFactura::analizar(const QList<Palabra>& palabras)
{
    // One-shot use: all words in one call, then terminar.
    AnalisisFactura a;
    a.agregar(palabras);
    return a.terminar();
}

} // namespace TarinTienda
