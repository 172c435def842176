#include "core/credit/enlace_whatsapp.h"

#include "core/platform/ajustes.h"

namespace EnlaceWhatsapp {

namespace {

QByteArray baseCodificada()
{
    QUrl base(Ajustes::de().texto(kClaveBase).trimmed(), QUrl::StrictMode);
    // Solo páginas web: un ajuste raro no abre otra cosa.
    const QString esquema = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty() || (esquema != u"https" && esquema != u"http"))
        base = QUrl(kBasePorDefecto);
    base.setQuery(QString());
    base.setFragment(QString());
    QByteArray b = base.toEncoded();
    while (b.endsWith('/'))
        b.chop(1);
    return b;
}

} // namespace

QUrl de(const QString& numero, const QString& mensaje)
{
    // Se arma ya codificado y se lee sin corregir nada: QUrl no vuelve a decodificar la consulta (un
    // "+" o un "&" del mensaje seguirían siendo texto) ni toca los saltos de línea.
    const QByteArray url = baseCodificada() + '/' + QUrl::toPercentEncoding(numero) +
                           "?text=" + QUrl::toPercentEncoding(mensaje);
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

} // namespace EnlaceWhatsapp
