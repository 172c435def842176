/*
 * Hashes and checks passwords with PBKDF2-SHA256, stored as "pbkdf2-sha256$count$salt$hash" with a
 * new random salt for each hash. huellaClave and claveCoincide first look in the thread-local
 * ClavesCalculadas that a live UsoDeClavesCalculadas installs, which ClavesCalculadas::calcular
 * can fill on another thread beforehand, and compute whatever is missing in place. Constant-time
 * comparison, a dummy derivation and random password generation complete the set.
 */
#include "servidor/contrasenas.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace TarinTienda {

namespace {

constexpr int iteraciones = 120000;
// 32 bytes is the length of a SHA-256 digest.
constexpr int largoHuella = 32;
constexpr int largoSal = 16;

QByteArray derivar(const QString& clave, const QByteArray& sal, int n)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, clave.toUtf8(), sal, n,
                                              largoHuella);
}

// Fills whole 4-byte words from the system generator and then truncates: n = 16 takes four words,
// while n = 18 takes five (20 bytes) and drops the last two.
QByteArray aleatorio(int n)
{
    QByteArray r;
    while (r.size() < n) {
        const quint32 v = QRandomGenerator::system()->generate();
        r.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    r.truncate(n);
    return r;
}

// ORs every byte difference instead of stopping at the first, so the time depends only on the
// length; a size mismatch still returns at once.
bool igualesTiempoConstante(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    unsigned char d = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        d |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return d == 0;
}

// Each thread sees only the set its own UsoDeClavesCalculadas installed; null means everything is
// computed directly.
thread_local ClavesCalculadas* calculadas = nullptr;

QString llavePar(const QString& clave, const QString& huella)
{
    // The '\0' separator keeps the pairs ("ab","c") and ("a","bc") from producing the same key.
    return clave + QLatin1Char('\0') + huella;
}

QString huellaNueva(const QString& clave)
{
    const QByteArray sal = aleatorio(largoSal);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iteraciones)
        .arg(QString::fromLatin1(sal.toBase64()),
             QString::fromLatin1(derivar(clave, sal, iteraciones).toBase64()));
}

bool coincide(const QString& clave, const QString& huella)
{
    const QStringList p = huella.split(QLatin1Char('$'));
    if (p.size() != 4 || p.at(0) != QLatin1String("pbkdf2-sha256")) return false;
    bool ok = false;
    // The count is read from the stored string rather than from iteraciones, so a hash made with
    // another count still verifies; a missing or non-positive count fails.
    const int n = p.at(1).toInt(&ok);
    if (!ok || n < 1) return false;
    const QByteArray sal = QByteArray::fromBase64(p.at(2).toLatin1());
    const QByteArray esperada = QByteArray::fromBase64(p.at(3).toLatin1());
    return igualesTiempoConstante(derivar(clave, sal, n), esperada);
}

} // namespace

ClavesCalculadas ClavesCalculadas::calcular(const QStringList& nuevas,
                                            const QList<QPair<QString, QString>>& pares)
{
    ClavesCalculadas r;
    for (const QString& clave : nuevas)
        r.huellas.insert(clave, huellaNueva(clave));
    for (const auto& [clave, huella] : pares)
        r.verificaciones.insert(llavePar(clave, huella), coincide(clave, huella));
    return r;
}

// Saves the previous pointer before installing its own, and the destructor restores it, so nested
// uses on one thread must end in reverse order.
UsoDeClavesCalculadas::UsoDeClavesCalculadas(ClavesCalculadas claves)
    : _claves(std::move(claves)), _anterior(calculadas)
{
    calculadas = &_claves;
}

UsoDeClavesCalculadas::~UsoDeClavesCalculadas()
{
    calculadas = _anterior;
}

QString huellaClave(const QString& clave)
{
    // Cada huella calculada sirve una sola vez: dos usuarios con la misma clave no comparten sal.
    if (calculadas && calculadas->huellas.contains(clave)) return calculadas->huellas.take(clave);
    return huellaNueva(clave);
}

bool claveCoincide(const QString& clave, const QString& huella)
{
    if (calculadas) {
        const auto it = calculadas->verificaciones.constFind(llavePar(clave, huella));
        // Verifications are not removed after use, so the same pair can be answered again from the
        // cache.
        if (it != calculadas->verificaciones.cend()) return *it;
    }
    return coincide(clave, huella);
}

bool textosIguales(const QString& a, const QString& b)
{
    return igualesTiempoConstante(QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256),
                                  QCryptographicHash::hash(b.toUtf8(), QCryptographicHash::Sha256));
}

void verificacionSimulada(const QString& clave)
{
    // The derived key is discarded; only the time spent matters.
    derivar(clave, QByteArray(largoSal, '\0'), iteraciones);
}

QString claveGenerada(int largo)
{
    // Sin letras que se confunden al copiarlas a mano (0/O, 1/l/I).
    static const QString alfabeto =
        QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString r;
    for (int i = 0; i < largo; ++i)
        r += alfabeto.at(QRandomGenerator::system()->bounded(int(alfabeto.size())));
    return r;
}

} // namespace TarinTienda
