#pragma once

#include "app/shell/pantalla.h"

#include <QCoroTask>

#include <optional>

class QLineEdit;

// Captura de un solo código con el lector USB (que escribe el código y pulsa Enter) o a mano.
// Se cierra con el código recortado; "Cancelar" o atrás la cierran sin nada.
class PantallaEscaner : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaEscaner(const QString& titulo, QWidget* parent = nullptr);

    QLineEdit* campo() const { return _campo; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void _usar();

    QLineEdit* _campo;
};

// Abre la captura sobre la pila de `contexto` y espera el código; nada si se cancela.
QCoro::Task<std::optional<QString>> escanearCodigo(QWidget* contexto, QString titulo);
