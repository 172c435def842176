#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

// Operaciones del gestor de ventanas sobre la ventana principal.
class GestorVentana : public QObject
{
    Q_OBJECT
public:
    explicit GestorVentana(QWidget* ventana, QObject* parent = nullptr);

    QWidget* ventana() const { return _ventana; }

    // Sin barra de título (los botones de la ventana quedan al alcance del teclado).
    void ocultarBarraTitulo();
    void pantallaCompleta(bool si);
    bool esPantallaCompleta() const { return _completa; }
    // Con el cierre prevenido, cerrar solo avisa con cierreSolicitado().
    void prevenirCierre(bool si) { _prevenido = si; }
    bool cierrePrevenido() const { return _prevenido; }
    // Cierra de verdad, aunque el cierre esté prevenido.
    void destruir();

    // La geometría pedida recortada al área disponible de la pantalla (sin barras de tareas): la
    // ventana nunca pide más de lo que hay.
    static QRect geometriaInicial(const QRect& pedida, const QRect& disponible);

    static GestorVentana* de();
    static void instalar(GestorVentana* g);

Q_SIGNALS:
    void cierreSolicitado();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QPointer<QWidget> _ventana;
    bool _prevenido = false;
    bool _completa = false;
    bool _destruyendo = false;
};
