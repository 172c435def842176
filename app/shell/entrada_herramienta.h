#pragma once

#include "app/ui/tarjeta.h"

#include <functional>

enum class Icono;
class QLabel;
class QVBoxLayout;

// Tarjeta tocable de una herramienta en las listas de herramientas ("Más", "Contabilidad"): icono en
// baldosa, título, subtítulo y una flecha.
class EntradaHerramienta : public TarjetaTocable
{
    Q_OBJECT
public:
    EntradaHerramienta(Icono icono, const QString& titulo, const QString& subtitulo, QWidget* parent);
    std::function<void()> alTocar;
};

// Título de una sección de la lista, en mayúsculas, con aire encima.
QLabel* seccionHerramientas(QVBoxLayout* caja, const QString& titulo);
