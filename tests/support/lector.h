#pragma once

#include "core/platform/reloj.h"

#include <QString>
#include <QWidget>
#include <QtTest>

// El lector de códigos como lo ve la caja: teclas con la hora del reloj del programa.
namespace lector {

// EAN-13: los doce primeros dígitos y su dígito de control.
inline QString conControl(const QString& doce)
{
    int suma = 0;
    for (int i = 0; i < 12; ++i)
        suma += doce.at(i).digitValue() * (i % 2 ? 3 : 1);
    return doce + QString::number((10 - suma % 10) % 10);
}

// Una tecla del teclado físico, `pausa` ms (del reloj del programa) después de la anterior.
inline void tecla(QWidget* w, RelojPrueba* reloj, QChar c, qint64 pausa)
{
    reloj->avanzar(pausa);
    QTest::keyClick(w, c.toLatin1());
}

// El primer carácter tras una pausa de persona, el resto en ráfaga a 8 ms, y Enter.
inline void escanear(QWidget* w, RelojPrueba* reloj, const QString& codigo)
{
    tecla(w, reloj, codigo.at(0), 700);
    for (const QChar c : codigo.mid(1))
        tecla(w, reloj, c, 8);
    reloj->avanzar(8);
    QTest::keyClick(w, Qt::Key_Return);
}

} // namespace lector
