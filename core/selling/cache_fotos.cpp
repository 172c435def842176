/*
 * Decodes base64 product photos into QImages and keeps the decoded ones in one process-wide
 * QCache, keyed by product id and a hash of the data, with each entry's cost counted in kilobytes.
 */
#include "core/selling/cache_fotos.h"

#include "core/selling/articulo.h"

#include <QCache>
#include <QPair>

namespace {

// Unas mil fotos de 128 × 128; lo que pase se olvida empezando por lo menos usado.
constexpr qsizetype kTopeKb = 64 * 1024;

using Clave = QPair<int, size_t>;

QCache<Clave, QImage>& cache()
{
    static QCache<Clave, QImage> c(kTopeKb);
    return c;
}

} // namespace

QImage CacheFotos::decodificar(const QString& base64)
{
    if (base64.isEmpty()) return {};
    QByteArray datos = base64.toLatin1();
    // Line breaks and spaces are removed first because the strict decode below rejects any
    // character outside the base64 alphabet.
    datos.replace('\n', QByteArray()).replace('\r', QByteArray()).replace(' ', QByteArray());
    const auto r = QByteArray::fromBase64Encoding(datos, QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return {};
    return QImage::fromData(*r);
}

QImage CacheFotos::imagen(int productoId, const QString& base64)
{
    if (base64.isEmpty()) return {};
    const Clave clave(productoId, qHash(base64));
    if (const QImage* guardada = cache().object(clave)) return *guardada;
    auto* nueva = new QImage(decodificar(base64));
    // The copy is taken before insert because QCache deletes an object at once when its cost
    // exceeds the whole limit.
    const QImage r = *nueva;
    // A null image from a failed decode still costs 1, so the failure stays cached under that key.
    cache().insert(clave, nueva, qMax<qsizetype>(1, nueva->sizeInBytes() / 1024));
    return r;
}

QImage CacheFotos::imagen(const Articulo& articulo)
{
    return imagen(articulo.id(), articulo.imagen128());
}

void CacheFotos::vaciar()
{
    cache().clear();
}
