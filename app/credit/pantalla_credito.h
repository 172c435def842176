#pragma once

#include "app/shell/pantalla.h"
#include "core/credit/credito_info.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QList>

class Cargando;
class ListaRefrescable;
class QLabel;
class QPushButton;
class QVBoxLayout;

// "Crédito / Fiado": las cuentas abiertas con su saldo, la más vencida primero. Se abona, se le
// recuerda al cliente por WhatsApp y se abre una cuenta nueva con "Nuevo".
class PantallaCredito : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaCredito(OdooPtr odoo, QWidget* parent = nullptr);

    bool cargando() const { return _cargas > 0; }
    const QList<CreditoInfo>& cuentas() const { return _cuentas; }

    // "Vence …" o "Venció hace {d} día(s) (…)".
    static QString lineaVence(const CreditoInfo& c);
    // "{n} cuenta" o "{n} cuentas".
    static QString textoCuentas(qsizetype n);

    QCoro::Task<> _cargar();
    QCoro::Task<> _abonar(CreditoInfo c);
    void _whatsapp(const CreditoInfo& c);
    QCoro::Task<> _nuevo();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void _mostrar();
    QWidget* _tarjeta(const CreditoInfo& c);

    OdooPtr _odoo;
    QList<CreditoInfo> _cuentas;
    int _cargas = 0;

    ListaRefrescable* _lista;
    Cargando* _giro;
    QLabel* _total;
    QLabel* _conteo;
    QLabel* _vacio;
    QVBoxLayout* _tarjetas;
    QPushButton* _botonNuevo;
};
