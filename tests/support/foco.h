#pragma once

// Recorrer una pantalla con el teclado como lo haría un cajero sin ratón.

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <QtTest>

// Pulsa la tecla donde está el foco, como el teclado de verdad.
inline void teclaAlFoco(Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    QWidget* f = QApplication::focusWidget();
    QVERIFY2(f, "nadie tiene el foco");
    QTest::keyClick(f, tecla, mod);
}

// objectName de quien tiene el foco; vacío si nadie.
inline QString enfocado()
{
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

inline QString nombreDe(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName();
}

// Da la vuelta con Tab dentro de `raiz` (a lo más `maximo` pasos) y devuelve, en orden, los widgets que
// tomaron el foco. En `sinMarca` deja los que se dibujan igual con foco que sin él.
inline QList<QWidget*> recorrerConTab(QWidget* raiz, QStringList* sinMarca, int maximo = 40)
{
    QList<QWidget*> vistos;
    for (int i = 0; i < maximo; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (!f) break;
        QTest::keyClick(f, Qt::Key_Tab);
        QWidget* w = QApplication::focusWidget();
        if (!w || !raiz->isAncestorOf(w) || vistos.contains(w)) break;
        vistos << w;
        const QImage con = w->grab().toImage();
        w->clearFocus();
        const QImage sin = w->grab().toImage();
        w->setFocus(Qt::TabFocusReason);
        if (con == sin && sinMarca) *sinMarca << nombreDe(w);
    }
    return vistos;
}
