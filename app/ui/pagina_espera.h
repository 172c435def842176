#pragma once

class Cargando;
class QStackedWidget;

// Agrega a `vistas` una página con el indicador de espera al centro (la que se ve mientras la pantalla
// lee lo suyo) y da el indicador, para detenerlo al terminar.
Cargando* agregarPaginaEspera(QStackedWidget* vistas);
