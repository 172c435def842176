#pragma once

#include "app/shell/pantalla.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStackedLayout>
#include <QApplication>
#include <QWidget>

// Pila de pantallas dentro de la única ventana. Diálogos, hojas y avisos son capas de la pantalla actual.
class Navegador : public QWidget
{
    Q_OBJECT
public:
    explicit Navegador(QWidget* parent = nullptr);
    ~Navegador() override;

    // Empuja y espera el resultado; un resultado nulo si la pantalla desaparece sin darlo.
    QCoro::Task<QVariant> empujar(Pantalla* p);
    // Empuja sin esperar.
    void mostrar(Pantalla* p);
    // Sustituye la pantalla actual (sin vuelta atrás).
    void reemplazar(Pantalla* p);
    // Sustituye toda la pila.
    void reemplazarTodo(Pantalla* p);
    // Saca `p` de la pila entregando su resultado.
    void sacar(Pantalla* p, const QVariant& resultado = {});

    Pantalla* actual() const;
    int profundidad() const { return int(_pila.size()); }

    // El navegador del programa (kNav): llega a la pantalla actual desde código sin pantalla propia.
    static Navegador* kNav();
    // El navegador que contiene a `contexto`; si no hay, el del programa.
    static Navegador* de(QObject* contexto);

Q_SIGNALS:
    void pantallaCambiada(Pantalla* actual);

private:
    friend class Pantalla;
    void _olvidar(Pantalla* p);
    void _quitar(Pantalla* p, const QVariant& resultado, bool cumplir);
    void _activar();

    QStackedLayout* _capas;
    QList<QPointer<Pantalla>> _pila;
};
