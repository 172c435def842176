#pragma once

// Encontrar lo que está a la vista en las pruebas de pantallas: hijos por nombre, avisos y botones.

#include "app/ui/aviso.h"
#include "tests/support/teclear.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <QtTest>

// El hijo con ese nombre que no está oculto: lo que se borra con deleteLater se oculta antes y sigue
// un momento entre los hijos. Nulo si no hay ninguno a la vista.
template <typename T> T* visible(const QObject* raiz, const QString& nombre)
{
    for (T* w : raiz->findChildren<T*>(nombre))
        if (!w->isHidden()) return w;
    return nullptr;
}

// El hijo con ese nombre, a la vista si lo hay; si no, el más reciente (también oculto, para mirar
// que lo está). Avisa cuando no existe.
template <typename T> T* hijo(const QObject* raiz, const QString& nombre)
{
    if (T* v = visible<T>(raiz, nombre)) return v;
    const auto todos = raiz->findChildren<T*>(nombre);
    if (todos.isEmpty()) {
        qWarning("falta %s", qPrintable(nombre));
        return nullptr;
    }
    return todos.constLast();
}

// Texto del aviso más reciente sobre `anfitrion`; vacío si no hay.
inline QString ultimoAviso(const QWidget* anfitrion, Aviso::Tipo* tipo = nullptr)
{
    const auto avisos = anfitrion->findChildren<Aviso*>(Qt::FindDirectChildrenOnly);
    if (avisos.isEmpty()) return {};
    if (tipo) *tipo = avisos.last()->tipo();
    return avisos.last()->texto();
}

// Textos de los avisos vigentes en cualquier pantalla bajo `raiz`, aunque otra pantalla ya la tape
// (la cadena del turno puede empujar la siguiente antes de que la prueba mire).
inline QStringList avisos(const QWidget* raiz)
{
    QStringList t;
    for (const Aviso* a : raiz->findChildren<Aviso*>())
        if (!a->isHidden()) t << a->texto();
    return t;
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

// Textos no vacíos de las etiquetas de `w` que se verían con él, en orden de creación.
inline QStringList etiquetasDe(const QWidget* w)
{
    QStringList l;
    for (const QLabel* e : w->findChildren<QLabel*>())
        if (e->isVisibleTo(w) && !e->text().isEmpty()) l << e->text();
    return l;
}

// Entero a la vista: ningún antecesor, hasta la ventana, lo recorta.
inline bool enteroALaVista(const QWidget* w)
{
    if (!w || !w->isVisible()) return false;
    for (const QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
        if (!a->rect().contains(QRect(w->mapTo(a, QPoint(0, 0)), w->size()))) return false;
        if (a->isWindow()) break;
    }
    return true;
}

// Dónde quedó, para los mensajes de falla.
inline QString dondeEsta(const QWidget* w)
{
    if (!w) return QStringLiteral("no está");
    const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    return QStringLiteral("%1 en %2,%3 %4×%5").arg(w->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
