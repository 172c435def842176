#pragma once

#include <QStringList>
#include <QWidget>

class QGridLayout;
class QPushButton;

// Teclado de dígitos para pantallas táctiles: 1–9 y una fila inferior configurable.
// También responde al teclado físico cuando tiene el foco. Sus teclas no roban el foco,
// así el lector de códigos sigue escribiendo donde estaba.
class TecladoNumerico : public QWidget
{
    Q_OBJECT
public:
    // Marcas especiales de la fila inferior; "" deja el hueco vacío.
    static inline const QString Borrar = QStringLiteral("⌫");
    static inline const QString Aceptar = QStringLiteral("aceptar");

    // Fila inferior de tres teclas, p. ej. {".", "0", Borrar}, {"00", "0", Borrar} o {"", "0", Borrar}.
    explicit TecladoNumerico(const QStringList& filaInferior = {QString(), QStringLiteral("0"), Borrar},
                             QWidget* parent = nullptr);

    // Botón de una tecla por su texto ("7", ".", Borrar…); nulo si no está.
    QPushButton* boton(const QString& tecla) const;
    void fijarAceptarActivo(bool activo);

Q_SIGNALS:
    void tecla(const QString& texto);
    void borrar();
    void aceptar();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void _agregar(const QString& texto, int fila, int columna);
    void _pulsar(const QString& texto);

    QGridLayout* _rejilla;
    QStringList _teclas;
};
