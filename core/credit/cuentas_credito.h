#pragma once

#include "core/credit/credito_info.h"

#include <QList>
#include <QString>

// Lo que comparten las pantallas de crédito: el orden de la lista y los textos de los días.
namespace CuentasCredito {

// La más vencida primero (entre iguales, el orden del servidor).
void ordenar(QList<CreditoInfo>& cuentas);
// "1 día", "3 días".
QString dias(int n);
// Solo los dígitos 0–9 del texto.
QString soloDigitos(const QString& texto);
// Número del chat de la tarjeta de una cuenta: solo dígitos, y con 10 un 1 delante. Otras cantidades
// van tal cual (vacío si no hay ninguno).
QString numeroChat(const QString& telefono);

} // namespace CuentasCredito
