#pragma once

#include <QLabel>

// Etiqueta de texto plano: lo que llega de afuera (nombres de la tienda, del cajero, de productos,
// errores del servidor) se muestra tal cual, nunca como marcado que pueda cambiar el dibujo o pedir
// imágenes. Toda etiqueta del programa es de esta clase.
class Etiqueta : public QLabel
{
    Q_OBJECT
public:
    explicit Etiqueta(QWidget* parent = nullptr) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    explicit Etiqueta(const QString& texto, QWidget* parent = nullptr) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setText(texto);
    }

    // Con su rol de la hoja de estilo y su objectName (cada uno solo si no está vacío).
    static Etiqueta* con(const QString& texto, const QString& rol, const QString& nombre, QWidget* padre)
    {
        auto* l = new Etiqueta(texto, padre);
        if (!rol.isEmpty()) l->setProperty("rol", rol);
        if (!nombre.isEmpty()) l->setObjectName(nombre);
        return l;
    }
};

// Ayuda emergente con texto de afuera: las ayudas de Qt adivinan marcado; así se muestra tal cual.
inline QString ayudaPlana(const QString& texto)
{
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + texto.toHtmlEscaped() + QStringLiteral("</p>");
}
