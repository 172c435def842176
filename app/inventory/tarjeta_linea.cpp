/*
 * Builds the card for one invoice line, with a description field and a remove button on the top
 * row and labelled quantity and unit-cost number fields side by side below it. The card keeps no
 * copy of the line. Each edit goes straight out through one of its own signals. The owner stores
 * the values and calls fijar to show them again, and fijarQuitable to show or hide the remove
 * button.
 */
#include "app/inventory/tarjeta_linea.h"

#include "app/inventory/campo_numero.h"
#include "app/inventory/piezas_producto.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Etiqueta encima del campo, en su propia columna de la fila.
CampoNumero* campoConEtiqueta(QHBoxLayout* fila, const QString& etiqueta, const QString& nombre,
                              QWidget* padre)
{
    // Each label and field pair gets its own vertical column, added to the row with stretch 1, so
    // the quantity and cost fields split the row's width evenly.
    auto* columna = new QVBoxLayout;
    columna->setSpacing(4);
    auto* e = Etiqueta::con(etiqueta, QStringLiteral("etiquetaCampo"), {}, padre);
    columna->addWidget(e);
    auto* campo = new CampoNumero(padre);
    campo->setObjectName(nombre);
    // The buddy link sends focus from the label to the number field.
    e->setBuddy(campo);
    columna->addWidget(campo);
    fila->addLayout(columna, 1);
    return campo;
}

} // namespace

TarjetaLinea::TarjetaLinea(QWidget* parent) : Tarjeta({}, parent)
{
    setObjectName(QStringLiteral("tarjetaLinea"));
    auto* arriba = new QHBoxLayout;
    arriba->setSpacing(6);
    cuerpo()->addLayout(arriba);
    _descripcion = new QLineEdit(this);
    _descripcion->setObjectName(QStringLiteral("campoDescripcion"));
    _descripcion->setPlaceholderText(QStringLiteral("Descripción del artículo"));
    _descripcion->setMinimumHeight(48);
    arriba->addWidget(_descripcion, 1);
    _quitar = PiezasProducto::botonCampo(Icono::papelera, QStringLiteral("Quitar la línea"),
                                         QStringLiteral("botonQuitarLinea"), this);
    arriba->addWidget(_quitar);

    auto* abajo = new QHBoxLayout;
    abajo->setSpacing(10);
    cuerpo()->addLayout(abajo);
    _cantidad = campoConEtiqueta(abajo, QStringLiteral("Cantidad"), QStringLiteral("campoCantidad"), this);
    _costo = campoConEtiqueta(abajo, QStringLiteral("Costo c/u"), QStringLiteral("campoCosto"), this);

    // textEdited fires only on user typing, not on setText, so fijar redrawing the description
    // does not echo back as a descripcionCambiada.
    connect(_descripcion, &QLineEdit::textEdited, this, &TarjetaLinea::descripcionCambiada);
    connect(_cantidad, &CampoNumero::valorCambiado, this, &TarjetaLinea::cantidadCambiada);
    connect(_costo, &CampoNumero::valorCambiado, this, &TarjetaLinea::costoCambiado);
    connect(_quitar, &QToolButton::clicked, this, &TarjetaLinea::quitada);
}

void TarjetaLinea::fijar(const LineaFactura& linea)
{
    // The text is set only when it differs, because setText moves the cursor to the end and would
    // jump it while the user is typing.
    if (_descripcion->text() != linea.descripcion) _descripcion->setText(linea.descripcion);
    _cantidad->fijarValor(linea.cantidad);
    _costo->fijarValor(linea.costo);
}

void TarjetaLinea::fijarQuitable(bool quitable)
{
    _quitar->setVisible(quitable);
}
