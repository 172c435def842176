#pragma once

#include <QDate>
#include <QWidget>

class QLabel;
class QPushButton;

// Barra de mes de las pantallas mensuales: flechas alrededor de "diciembre 2026".
// El mes se guarda como su primer día; al servidor va como "2026-12".
class BarraMes : public QWidget
{
    Q_OBJECT
public:
    // Sin meses futuros no se pasa del mes en curso (según Reloj::de()).
    explicit BarraMes(bool permitirFuturo = false, QWidget* parent = nullptr);

    QDate mes() const { return _mes; }
    // Cualquier día del mes vale; sin meses futuros se queda en el mes en curso.
    void fijarMes(const QDate& dia);
    QString mesTexto() const { return aTexto(_mes); }
    QString mesVisible() const { return nombre(_mes); }

    static QDate primerDia(const QDate& dia) { return QDate(dia.year(), dia.month(), 1); }
    // "2026-12"
    static QString aTexto(const QDate& mes);
    // "diciembre 2026"
    static QString nombre(const QDate& mes);
    static QDate mesEnCurso();

    void anterior();
    void siguiente();

Q_SIGNALS:
    void mesCambiado(const QDate& mes);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void _ir(const QDate& mes);
    void _refrescar();

    bool _permitirFuturo;
    QDate _mes;
    QPushButton* _anterior;
    QPushButton* _siguiente;
    QLabel* _texto;
};
