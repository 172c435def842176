#include "app/ui/tarjeta.h"

#include <QLabel>
#include <QVBoxLayout>

Tarjeta::Tarjeta(const QString& titulo, QWidget* parent) : QFrame(parent)
{
    setProperty("rol", QStringLiteral("tarjeta"));
    auto* caja = new QVBoxLayout(this);
    caja->setContentsMargins(16, 14, 16, 16);
    caja->setSpacing(10);
    _titulo = new QLabel(this);
    _titulo->setObjectName(QStringLiteral("tituloTarjeta"));
    _titulo->setProperty("rol", QStringLiteral("tituloTarjeta"));
    _titulo->setWordWrap(true);
    caja->addWidget(_titulo);
    _cuerpo = new QVBoxLayout;
    _cuerpo->setSpacing(8);
    caja->addLayout(_cuerpo);
    fijarTitulo(titulo);
}

void Tarjeta::fijarTitulo(const QString& titulo)
{
    _titulo->setText(titulo);
    _titulo->setVisible(!titulo.isEmpty());
}

QString Tarjeta::titulo() const
{
    return _titulo->text();
}
