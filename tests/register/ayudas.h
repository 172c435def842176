#pragma once

// Ayudas comunes de las pruebas de cajeros y cajas.

#include "app/ui/aviso.h"
#include "tests/support/teclear.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>
#include <QtTest>

template <typename T> T* hijo(const QObject* raiz, const char* nombre)
{
    T* h = raiz->findChild<T*>(QString::fromLatin1(nombre));
    if (!h) qWarning("falta %s", nombre);
    return h;
}

// Texto del aviso más reciente sobre `anfitrion`; vacío si no hay.
inline QString ultimoAviso(const QWidget* anfitrion, Aviso::Tipo* tipo = nullptr)
{
    const auto avisos = anfitrion->findChildren<Aviso*>(Qt::FindDirectChildrenOnly);
    if (avisos.isEmpty()) return {};
    if (tipo) *tipo = avisos.last()->tipo();
    return avisos.last()->texto();
}

// Todo lo que se toca, visible, mide al menos 40 px de alto.
inline QStringList botonesBajos(const QWidget* raiz)
{
    QStringList bajos;
    for (const QAbstractButton* b : raiz->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(raiz->window()) && b->height() < 40)
            bajos << (b->objectName().isEmpty() ? b->text() : b->objectName()) +
                         QStringLiteral(" (%1)").arg(b->height());
    return bajos;
}
