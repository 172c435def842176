#pragma once

// Mesa de las pantallas mensuales de contabilidad: la mesa de caja con el reloj fijo en marzo de 2026, y
// lo que hace falta para ver que una pantalla cabe en las cajas.

#include "core/platform/reloj.h"
#include "tests/support/buscar.h"
#include "tests/support/mesa_prueba.h"

#include <QSize>
#include <QtTest>

#include <memory>

class MesaMensual : public MesaPrueba
{
protected:
    // Para init() y cleanup().
    void montarEnMarzo()
    {
        Reloj::instalar(std::make_unique<RelojPrueba>(QDateTime(QDate(2026, 3, 10), QTime(10, 0))));
        montar();
    }
    void desmontarConReloj()
    {
        desmontar();
        Reloj::instalar(nullptr);
    }

    // Columna "tam" con los tamaños de las cajas: 1024 × 768 y una de 768 con barra de tareas.
    static void tamanosDeCaja()
    {
        QTest::addColumn<QSize>("tam");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1366x728") << QSize(1366, 728);
    }

    // Lo que no cabe en el navegador de `tam`: que pida más que eso, los controles nombrados que no se ven
    // enteros dentro de él y lo que se toca con menos de 40 px de alto. Vacío si todo cabe.
    QStringList noCabe(const QWidget* pantalla, const QSize& tam, const QStringList& nombres) const
    {
        QStringList l;
        const QSize minimo = _nav->minimumSizeHint();
        if (minimo.width() > tam.width() || minimo.height() > tam.height())
            l << QStringLiteral("pide %1×%2").arg(minimo.width()).arg(minimo.height());
        for (const QString& n : nombres) {
            const QWidget* w = visible<QWidget>(pantalla, n);
            if (!w || !w->isVisible() ||
                !_nav->rect().contains(QRect(w->mapTo(_nav.get(), QPoint(0, 0)), w->size())))
                l << n;
        }
        return l + botonesBajos(pantalla);
    }
};
