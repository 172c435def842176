#pragma once

#include <QLineEdit>

// Campo de cantidad o de costo de la entrada de mercancía: un número entero se ve sin decimales y
// cualquier otro en su forma decimal más corta; las comas se quitan al leerlo y lo que no es un número
// vale 0. Cada cambio se avisa en el acto.
class CampoNumero : public QLineEdit
{
    Q_OBJECT
public:
    explicit CampoNumero(QWidget* parent = nullptr);

    double valor() const { return leer(text()); }
    // Muestra `v`, salvo que el texto ya diga ese número: así no estorba a quien va escribiendo "2.".
    void fijarValor(double v);

    static QString texto(double v);
    static double leer(const QString& texto);

Q_SIGNALS:
    void valorCambiado(double valor);
};
