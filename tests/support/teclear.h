#pragma once

#include <QLineEdit>
#include <QtTest>

// Escribe como un usuario (tecla a tecla, con el validador del campo). QTest no teclea tildes: ese
// texto entra de una vez, como lo haría un método de entrada.
inline void teclear(QLineEdit* campo, const QString& texto)
{
    campo->setFocus();
    campo->selectAll();
    QTest::keyClick(campo, Qt::Key_Backspace);
    bool ascii = true;
    for (QChar c : texto)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(campo, texto);
    else
        campo->insert(texto);
}
