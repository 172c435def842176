#pragma once

// Ventana como la del programa a un tamaño de caja: el navegador dentro de un layout, que le fija el
// mínimo a la ventana.

#include "app/shell/navegador.h"

#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

class VentanaCaja : public QWidget
{
public:
    explicit VentanaCaja(QSize tam)
    {
        auto* caja = new QVBoxLayout(this);
        caja->setContentsMargins(0, 0, 0, 0);
        nav = new Navegador(this);
        caja->addWidget(nav);
        resize(tam);
        show();
    }

    // Vacío si la ventana no pide más que su tamaño; si pide más, cuánto.
    QString pideDeMas() const
    {
        const QSize minimo = minimumSizeHint();
        if (minimo.height() <= height() && minimo.width() <= width()) return {};
        return QStringLiteral("la ventana pide %1×%2").arg(minimo.width()).arg(minimo.height());
    }

    Navegador* nav;
};
