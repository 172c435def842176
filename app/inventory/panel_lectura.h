#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

class Etiqueta;
class QTimer;
class QVariantAnimation;

// Texto que rota por una lista de mensajes: cambia cada 2.2 s con un fundido de 300 ms entre el que se
// va y el que llega. Solo corre mientras se ve.
class MensajeRotativo : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCadaMs = 2200;
    static constexpr int kFundidoMs = 300;

    explicit MensajeRotativo(QStringList mensajes, QWidget* parent = nullptr);

    QString mensaje() const { return _mensajes.value(_actual); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void _siguiente();

    QStringList _mensajes;
    int _actual = 0;
    int _anterior = -1;
    double _mezcla = 1; // 0: se ve el anterior; 1: el actual
    QTimer* _reloj;
    QVariantAnimation* _fundido;
};

// Lo que se ve mientras se lee la factura y aún no llega ninguna línea.
class PanelLectura : public QWidget
{
    Q_OBJECT
public:
    explicit PanelLectura(QWidget* parent = nullptr);

    void fijarSuplidor(const std::optional<QString>& suplidor);
    QString mensaje() const { return _mensaje->mensaje(); }

private:
    Etiqueta* _titulo;
    MensajeRotativo* _mensaje;
};
