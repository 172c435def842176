#pragma once

#include "app/shell/pantalla.h"
#include "core/inventory/edicion_foto.h"

#include <QByteArray>
#include <QCoroTask>

#include <optional>

class AreaFoto;
class BarraApp;
class QLabel;
class QPushButton;
class QToolButton;

// Editor a pantalla completa de una foto de producto: textos encima (mover, tamaño, color) y recorte.
// Se cierra con la foto editada en PNG, o sin nada.
class EditorFotoTexto : public Pantalla
{
    Q_OBJECT
public:
    // `inicial`: la edición con que empieza (textos, recorte); la de siempre empieza vacía.
    explicit EditorFotoTexto(const QByteArray& foto, EdicionFoto inicial = {}, QWidget* parent = nullptr);

    // Abre el editor sobre la pantalla actual de `contexto` con la foto `bytes` y espera. Da la foto
    // editada en PNG (cortada al recorte cuando cuenta), o nada cuando no hay nada que cambiar, cuando
    // el usuario sale o cuando no se pudo producir la imagen; entonces se usa la foto elegida tal cual.
    static QCoro::Task<std::optional<QByteArray>> abrir(QWidget* contexto, QByteArray bytes);

    const EdicionFoto& edicion() const { return _edicion; }
    AreaFoto* area() const { return _area; }

private:
    // "Listo": cierra con la foto editada o sin nada.
    QCoro::Task<> _listo();
    QCoro::Task<> _agregarTexto();
    void _alternarRecorte();
    // Pone las herramientas, los botones y la pista de acuerdo con la edición.
    void _refrescar();
    QWidget* _herramientasTexto();

    EdicionFoto _edicion;
    BarraApp* _barra;
    AreaFoto* _area;
    QWidget* _herramientas;
    QPushButton* _menos;
    QPushButton* _mas;
    QList<QToolButton*> _colores;
    QPushButton* _botonTexto;
    QPushButton* _botonRecortar;
    QPushButton* _quitarRecorte;
    QLabel* _pista;
    bool _guardando = false;
};
