#pragma once

#include "app/ui/capa.h"
#include "core/async/espera.h"

#include <QCoroTask>
#include <QIcon>
#include <QVariant>

#include <optional>

class QFrame;
class QLabel;
class QPropertyAnimation;
class QVBoxLayout;

// Hoja que sube desde el pie de la pantalla actual sobre un velo. En pantallas anchas no pasa
// de 640 px y queda centrada. Tocar el velo o Escape la descarta.
class HojaInferior : public Capa
{
    Q_OBJECT
public:
    static constexpr int anchoMaximo = 640;

    explicit HojaInferior(QWidget* anfitrion, const QString& titulo = {});
    ~HojaInferior() override;

    QVBoxLayout* cuerpo() const { return _cuerpo; }
    QFrame* panel() const { return _panel; }

    void abrir();
    // Cierra entregando `resultado`.
    void terminar(const QVariant& resultado);
    void descartar();

    // El resultado entregado; nullopt si se descarta o se destruye antes.
    QCoro::Task<std::optional<QVariant>> resultado();

Q_SIGNALS:
    void cerrada();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QRect _geometriaPanel() const;
    void _cerrar();

    QFrame* _panel;
    QVBoxLayout* _cuerpo;
    QPropertyAnimation* _subida;
    bool _cerrada = false;
    tarin::Espera<QVariant> _espera;
};

struct OpcionHoja
{
    QString texto;
    QIcon icono = {};
    // En rojo: acciones que borran o anulan.
    bool peligro = false;
};

// Hoja con una lista de opciones; da el índice elegido o nullopt si se descarta.
QCoro::Task<std::optional<int>> elegirOpcion(QWidget* anfitrion, const QString& titulo,
                                             const QList<OpcionHoja>& opciones);
