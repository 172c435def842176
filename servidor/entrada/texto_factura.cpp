/*
 * Builds comparison keys and fuzzy word matches for supplier invoices. normalizar folds accents,
 * case, punctuation and unit spellings into one form, and palabras splits that form into words.
 * parecido scores two word lists through valorPalabra, which gives full, partial or no credit per
 * word and never loosely matches a word that holds a digit. claveSuplidor and claveNumero build
 * keys for the supplier and the invoice number, and esNcf checks the cleaned number against the
 * fiscal receipt shapes.
 */
#include "servidor/entrada/texto_factura.h"

#include <QRegularExpression>

#include <algorithm>

namespace TarinTienda::TextoFactura {

namespace {

QString sinTildes(const QString& texto)
{
    // NFD splits each accented letter into its base letter plus a combining mark, and the loop
    // keeps everything but those marks: "café" becomes "cafe" and "ñ" becomes "n".
    const QString d = texto.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing) r.append(c);
    return r;
}

// Una letra de diferencia (cambiada, de más o de menos).
bool casiIgual(const QString& a, const QString& b)
{
    // Strings whose lengths differ by two or more can't be one edit apart. Otherwise the common
    // prefix is skipped, then one character is skipped in the longer string (in both when lengths
    // match), and the rests must be equal: "azucar" against "azucr" stops at 4 and compares "r"
    // with "r".
    if (std::abs(a.size() - b.size()) > 1) return false;
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    const QStringView ra = QStringView(a).mid(i + (a.size() >= b.size() ? 1 : 0));
    const QStringView rb = QStringView(b).mid(i + (b.size() >= a.size() ? 1 : 0));
    return ra == rb;
}

bool tieneCifra(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

double valorPalabra(const QString& p, const QStringList& otra)
{
    double mejor = 0;
    for (const QString& q : otra) {
        // An exact match is full credit and ends the search; otherwise the loop goes on, and an
        // abbreviation (shorter word of three or more letters starting the longer) or a one-letter
        // slip (shorter word of four or more) earns 0.8.
        if (p == q) return 1;
        // Las cifras (pesos, medidas) sólo valen iguales: 400g no es 500g.
        if (tieneCifra(p) || tieneCifra(q)) continue;
        const QString& corta = p.size() <= q.size() ? p : q;
        const QString& larga = p.size() <= q.size() ? q : p;
        if ((corta.size() >= 3 && larga.startsWith(corta)) || (corta.size() >= 4 && casiIgual(p, q)))
            mejor = 0.8;
    }
    return mejor;
}

} // namespace

QString normalizar(const QString& texto)
{
    // Decimal commas become dots ("1,5" → "1.5") before other signs turn into spaces, so the dot
    // survives that step.
    QString s = sinTildes(texto).toLower();
    s.replace(QRegularExpression(QStringLiteral("(\\d),(\\d)")), QStringLiteral("\\1.\\2"));
    s.replace(QRegularExpression(QStringLiteral("[^a-z0-9.ñ]+")), QStringLiteral(" "));
    // Un punto que no está entre cifras es de una abreviatura ("lts.", "p.").
    s.replace(QRegularExpression(QStringLiteral("(?<!\\d)\\.|\\.(?!\\d)")), QStringLiteral(" "));
    // Built once, on the first call. Each pattern needs a digit before it and a word boundary
    // after it, so "5 lts" becomes "5l" while "5 latas" stays apart.
    static const QList<QPair<QRegularExpression, QString>> unidades = [] {
        QList<QPair<QRegularExpression, QString>> u;
        const auto unidad = [&](const char* formas, const char* forma) {
            u.append({QRegularExpression(QStringLiteral("(\\d)\\s*(?:%1)\\b").arg(QLatin1String(formas))),
                      QStringLiteral("\\1") + QLatin1String(forma)});
        };
        unidad("kgs?|kilos?|kilogramos?", "kg");
        unidad("grs?|gramos?|g", "g");
        unidad("lbs?|libras?", "lb");
        unidad("oz|onzas?", "oz");
        unidad("ml|mililitros?", "ml");
        unidad("lts?|litros?|l", "l");
        unidad("gal|galon|galones", "gal");
        unidad("uds?|unds?|unid|unidades|u", "u");
        return u;
    }();
    for (const auto& [patron, forma] : unidades)
        s.replace(patron, forma);
    return s.simplified();
}

QStringList palabras(const QString& texto)
{
    static const QStringList vacias{QStringLiteral("de"),   QStringLiteral("del"), QStringLiteral("la"),
                                    QStringLiteral("el"),   QStringLiteral("los"), QStringLiteral("las"),
                                    QStringLiteral("con"),  QStringLiteral("y"),   QStringLiteral("en"),
                                    QStringLiteral("para"), QStringLiteral("x"),   QStringLiteral("a")};
    QStringList r;
    for (const QString& p : normalizar(texto).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!vacias.contains(p)) r << p;
    return r;
}

double parecido(const QStringList& a, const QStringList& b)
{
    // Each word of either list is scored against the other list, and the sum is divided by the
    // total word count: ["arroz", "premium", "5lb"] against ["arroz", "5lb"] sums 2 + 2 over 5,
    // giving 0.8.
    if (a.isEmpty() || b.isEmpty()) return 0;
    double suma = 0;
    for (const QString& p : a)
        suma += valorPalabra(p, b);
    for (const QString& p : b)
        suma += valorPalabra(p, a);
    double r = suma / double(a.size() + b.size());
    QStringList ma, mb;
    std::copy_if(a.begin(), a.end(), std::back_inserter(ma), tieneCifra);
    std::copy_if(b.begin(), b.end(), std::back_inserter(mb), tieneCifra);
    // The 0.6 factor applies only when both lists carry words with digits and none is shared: with
    // "10lb" in place of "5lb" above, the score falls to 2/5 = 0.4 and then to 0.24.
    if (!ma.isEmpty() && !mb.isEmpty() &&
        std::none_of(ma.begin(), ma.end(), [&](const QString& m) { return mb.contains(m); }))
        r *= 0.6;
    return r;
}

QString claveSuplidor(const QString& suplidor)
{
    // The padding gives the first and last words a space on each side. The lookahead leaves the
    // trailing space in place so another form can still match against it.
    QString s = QLatin1Char(' ') + sinTildes(suplidor).toLower() + QLatin1Char(' ');
    s.replace(QRegularExpression(QStringLiteral("[^a-z0-9ñ]+")), QStringLiteral(" "));
    // La forma de la sociedad cambia de una factura a otra ("S.R.L.", "SRL", "SA").
    s.replace(
        QRegularExpression(QStringLiteral(" (s r l|srl|s a|sa|sas|s a s|eirl|e i r l|c por a|c x a)(?= )")),
        QStringLiteral(" "));
    return s.simplified();
}

QString claveNumero(const QString& numero)
{
    QString s = numero.toUpper();
    s.remove(QRegularExpression(QStringLiteral("^\\s*(NO\\.?|NUM\\.?|NÚM\\.?|#)\\s*")));
    s.remove(QRegularExpression(QStringLiteral("[^A-Z0-9]")));
    static const QRegularExpression cifras(QStringLiteral("^0+(?=\\d)"));
    // Leading zeros go only when every character is a digit, and the lookahead keeps the last one:
    // "00-450" gives "450", "0000" gives "0", and "B0100000045" keeps its zeros.
    if (!s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); }))
        s.remove(cifras);
    return s;
}

bool esNcf(const QString& numero)
{
    static const QRegularExpression ncf(QStringLiteral("^(B\\d{10}|E\\d{12})$"));
    return ncf.match(claveNumero(numero)).hasMatch();
}

} // namespace TarinTienda::TextoFactura
