#pragma once

#include "core/async/espera.h"

#include <QNetworkReply>

namespace tarin {

// Espera a que termine una respuesta de red. Da false si la respuesta se destruyó antes de terminar
// (p. ej. porque murió su QNetworkAccessManager), para que la corrutina nunca quede colgada.
inline QCoro::Task<bool> esperarRespuesta(QNetworkReply* r)
{
    if (r->isFinished()) co_return true;
    const auto fin = co_await esperarSenal(r, &QNetworkReply::finished);
    co_return fin.has_value();
}

} // namespace tarin
