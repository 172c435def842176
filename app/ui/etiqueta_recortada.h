#pragma once

#include "app/ui/etiqueta.h"

// Etiqueta de una sola línea que corta su texto con "…" al ancho que tenga (nombres de productos
// largos en listas). textoCompleto() da el texto sin cortar.
class EtiquetaRecortada : public Etiqueta
{
    Q_OBJECT
public:
    explicit EtiquetaRecortada(const QString& texto, QWidget* parent = nullptr);

    QString textoCompleto() const { return _completo; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void _recortar();

    QString _completo;
};
