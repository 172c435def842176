#pragma once

#include "app/shell/pantalla.h"
#include "core/register/cajero.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class Cargando;
class Interruptor;
class ListaRefrescable;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Tarjeta;

// "Cajeros" (Más → Cajeros): crear, renombrar, cambiar el PIN, marcar administrador o contable y
// archivar. Cada cambio va al servidor al momento y la lista se vuelve a leer de él.
class PantallaCajerosAdmin : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaCajerosAdmin(OdooPtr odoo, QWidget* parent = nullptr);

    bool cargando() const { return _cargas > 0; }
    // Los cajeros mostrados (sin exponer el PIN).
    QList<int> ids() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    enum class Papel
    {
        Admin,
        Contable
    };

    QCoro::Task<> _cargar();
    void _mostrar();
    Tarjeta* _tarjeta(const Cajero& c);
    void _pintarPapeles(Tarjeta* t, const Cajero& c);
    Cajero* _buscar(int id);
    QCoro::Task<> _fijarPapel(int id, Papel papel, bool valor, QPointer<Interruptor> interruptor);
    QCoro::Task<> _editar(std::optional<Cajero> c);
    QCoro::Task<> _archivar(Cajero c);

    OdooPtr _odoo;
    QList<Cajero> _cajeros;
    int _cargas = 0;
    int _generacion = 0;

    ListaRefrescable* _lista;
    Cargando* _cargando;
    QLabel* _vacio;
    QVBoxLayout* _tarjetas;
    QPushButton* _nuevo;
};
