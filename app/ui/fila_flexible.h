/*
 * Declares a wrapping row layout whose height depends on its width; items keep insertion order and
 * _espacio separates them both across a row and between rows.
 */
#pragma once

#include <QLayout>
#include <QList>

// Distribución en fila que salta a la línea siguiente cuando no cabe (chips, etiquetas).
class FilaFlexible : public QLayout
{
public:
    explicit FilaFlexible(QWidget* parent = nullptr, int espacio = 8);
    ~FilaFlexible() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_elementos.size()); }
    QLayoutItem* itemAt(int i) const override { return _elementos.value(i); }
    QLayoutItem* takeAt(int i) override;

    // Claims no extra space in either direction, so items keep their size hints.
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& r) override;

private:
    int _colocar(const QRect& r, bool aplicar) const;

    // Owned by the layout and deleted in its destructor.
    QList<QLayoutItem*> _elementos;
    int _espacio;
};
