#pragma once

#include "app/ui/dialogo.h"

#include <optional>

class QLineEdit;
class QValidator;

// Qué se escribe en el campo: ajusta el validador, las pistas al teclado en pantalla y el
// teclado de dígitos propio.
enum class TipoTexto
{
    Libre,
    Entero,
    Decimal,
    Telefono
};

struct OpcionesTexto
{
    QString titulo;
    QString etiqueta;
    QString pista;
    QString inicial;
    TipoTexto tipo = TipoTexto::Libre;
    bool clave = false;
    // Sin texto (tras quitar espacios) no se puede aceptar.
    bool obligatorio = false;
    // Teclado de dígitos bajo el campo, para cajas sin teclado físico (solo tipos numéricos).
    bool tecladoEnPantalla = false;
    QString textoAceptar = QStringLiteral("Aceptar");
    QString textoCancelar = QStringLiteral("Cancelar");
};

// Diálogo que pide un texto. Enter acepta, Escape o tocar fuera cancela.
class DialogoTexto : public Dialogo
{
    Q_OBJECT
public:
    static constexpr int Aceptado = 1;

    DialogoTexto(QWidget* anfitrion, const OpcionesTexto& opciones);
    ~DialogoTexto() override;

    QLineEdit* campo() const { return _campo; }
    // El diálogo se queda con el validador; sustituye al que pone el tipo.
    void fijarValidador(QValidator* validador);
    bool aceptable() const;

    // El texto aceptado; nullopt si se cancela o se destruye antes.
    QCoro::Task<std::optional<QString>> valor();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void _aceptar();
    void _revisar();

    QLineEdit* _campo;
    QPushButton* _botonAceptar;
    bool _obligatorio;
    tarin::Espera<QString> _texto;
};

// Abre un DialogoTexto y espera el texto.
QCoro::Task<std::optional<QString>> pedirTexto(QWidget* anfitrion, OpcionesTexto opciones);
