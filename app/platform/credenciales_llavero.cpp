#include "app/platform/credenciales_llavero.h"

#include "core/async/espera.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace {
const QString kServicio = QStringLiteral("Tarin");

// Espera el fin de un trabajo del llavero; da su error (NoError si salió bien). El error se lee en la
// señal misma: el trabajo se borra solo al terminar y la corrutina puede reanudarse cuando ya no existe.
QCoro::Task<QKeychain::Error> correr(QKeychain::Job* job)
{
    auto error = std::make_shared<QKeychain::Error>(QKeychain::OtherError);
    QObject::connect(job, &QKeychain::Job::finished, job, [error, job] { *error = job->error(); });
    job->setAutoDelete(true);
    auto espera = tarin::esperarSenal(job, &QKeychain::Job::finished);
    job->start();
    const auto r = co_await espera;
    if (!r) co_return QKeychain::OtherError;
    co_return *error;
}
} // namespace

QCoro::Task<QString> CredencialesLlavero::leer(QString clave)
{
    auto* job = new QKeychain::ReadPasswordJob(kServicio);
    job->setKey(clave);
    QString valor;
    QObject::connect(job, &QKeychain::Job::finished, job, [&valor, job] {
        if (job->error() == QKeychain::NoError) valor = job->textData();
    });
    co_await correr(job);
    co_return valor;
}

QCoro::Task<bool> CredencialesLlavero::guardar(QString clave, QString valor)
{
    auto* job = new QKeychain::WritePasswordJob(kServicio);
    job->setKey(clave);
    job->setTextData(valor);
    co_return (co_await correr(job)) == QKeychain::NoError;
}

QCoro::Task<bool> CredencialesLlavero::borrar(QString clave)
{
    auto* job = new QKeychain::DeletePasswordJob(kServicio);
    job->setKey(clave);
    const auto e = co_await correr(job);
    co_return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
}
