#include "app/ui/etiqueta_recortada.h"

#include <QResizeEvent>

EtiquetaRecortada::EtiquetaRecortada(const QString& texto, QWidget* parent) : Etiqueta(parent), _completo(texto)
{
    setToolTip(ayudaPlana(texto));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _recortar();
}

QSize EtiquetaRecortada::minimumSizeHint() const
{
    // Cede todo el ancho que haga falta: el texto se corta, la fila nunca se ensancha por él.
    return {0, Etiqueta::minimumSizeHint().height()};
}

void EtiquetaRecortada::resizeEvent(QResizeEvent* e)
{
    Etiqueta::resizeEvent(e);
    _recortar();
}

void EtiquetaRecortada::_recortar()
{
    setText(fontMetrics().elidedText(_completo, Qt::ElideRight, qMax(0, width())));
}
