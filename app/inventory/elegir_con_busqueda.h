#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

// Una entrada de la lista: lo que se lee y lo que se entrega al tocarla.
struct EntradaLista
{
    QString etiqueta;
    QString valor;
};

// Hoja inferior (a lo sumo el 80 % del alto) con un título, un campo de búsqueda enfocado y la lista que
// se filtra mientras se escribe (la etiqueta en minúsculas contiene el texto recortado en minúsculas). Da el
// valor de la entrada tocada; nada si se cierra de otro modo.
QCoro::Task<std::optional<QString>> elegirConBusqueda(QWidget* contexto, QString titulo,
                                                      QList<EntradaLista> entradas);
