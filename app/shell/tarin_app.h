#pragma once

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

class Navegador;
class Pantalla;

// Raíz de la aplicación: el navegador del programa y la guarda de cierre del modo quiosco.
class TarinApp : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titulo = QStringLiteral("Tarín");

    explicit TarinApp(QWidget* parent = nullptr);
    Navegador* navegador() const { return _nav; }

    // Primera pantalla del programa.
    static Pantalla* primeraPantalla();

private:
    QCoro::Task<> _guardaCierre();

    Navegador* _nav;
    bool _preguntando = false;
};

// Tema, fuentes e idioma de la aplicación (una vez por proceso).
void aplicarApariencia();

// Punto de entrada del módulo: prepara la ventana, las notificaciones y el modo quiosco,
// y monta la raíz. Los argumentos llegan en UTF-8; la aplicación no lee ninguno.
TarinApp* arrancarTarin(QWidget* ventana, const QList<QByteArray>& argumentos);
