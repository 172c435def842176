#pragma once

#include "app/shell/pantalla.h"

#include "core/selling/balanza_config.h"

class Cargando;
class Chips;
class Interruptor;
class QLabel;
class QLineEdit;
class QStackedWidget;

// Ajustes de las etiquetas de balanza de esta caja: si se leen, con qué prefijo empiezan y si
// traen el peso o el precio. Se guardan en los ajustes locales.
class PantallaBalanza : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaBalanza(QWidget* parent = nullptr);

    // Lo que hay en pantalla, tal como se guardaría.
    BalanzaConfig configEnPantalla() const;

private:
    void _leer();
    void _mostrarTipo();
    void _guardar();

    QStackedWidget* _vistas;
    Cargando* _cargando;
    Interruptor* _activa;
    QLineEdit* _prefijo;
    Chips* _tipo;
    QLabel* _explicacion;
};
