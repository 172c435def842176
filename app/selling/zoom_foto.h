#pragma once

#include "app/ui/capa.h"
#include "core/selling/articulo.h"

#include <QCoroTask>
#include <QImage>

#include <memory>
#include <optional>

class Cargando;
class Odoo;
class QToolButton;
class VistaZoom;

// Foto de un producto a pantalla completa sobre fondo oscuro: primero la pequeña y, cuando llega,
// la grande. Se arrastra y se amplía (rueda, pellizco, doble toque). Cerrar antes de que llegue la
// grande es inofensivo: la respuesta tardía se descarta.
class ZoomFoto : public Capa
{
    Q_OBJECT
public:
    ZoomFoto(QWidget* anfitrion, const Articulo& articulo, std::shared_ptr<Odoo> odoo);

    void abrir();
    void cerrar();

    VistaZoom* vista() const { return _vista; }
    // Se espera aún la foto grande.
    bool esperandoGrande() const { return _esperando; }
    bool conGrande() const { return _conGrande; }

Q_SIGNALS:
    void cerrada();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QCoro::Task<> _cargarGrande();

    Articulo _articulo;
    std::shared_ptr<Odoo> _odoo;
    VistaZoom* _vista;
    QWidget* _sinFoto;
    Cargando* _pequeno;
    QToolButton* _cerrar;
    bool _esperando = true;
    bool _conGrande = false;
    bool _cerrada = false;
};

// Abre la foto ampliada sobre `anfitrion` (la pantalla actual si es nulo).
ZoomFoto* mostrarFotoZoom(QWidget* anfitrion, const Articulo& articulo, std::shared_ptr<Odoo> odoo);

// La foto con arrastre y zoom (de 1 a 6 veces).
class VistaZoom : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kZoomMaximo = 6.0;

    explicit VistaZoom(QWidget* parent = nullptr);
    void fijarImagen(const QImage& imagen);
    const QImage& imagen() const { return _imagen; }
    qreal zoom() const { return _zoom; }
    QPointF desplazamiento() const { return _desplazamiento; }
    // Amplía por `factor` alrededor de `centro` (coordenadas del widget).
    void ampliar(qreal factor, const QPointF& centro);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    QRectF _destino() const;
    void _limitar();

    QImage _imagen;
    qreal _zoom = 1;
    QPointF _desplazamiento;
    std::optional<QPointF> _arrastre;
};
