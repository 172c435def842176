#pragma once

#include "app/shell/pantalla.h"
#include "core/credit/credito_info.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>

class Cargando;
class ListaRefrescable;
class QToolButton;
class QVBoxLayout;

// Una cuenta en los recordatorios: cliente, lo que debe, cuándo vence y "Recordar".
class _FilaCredito : public QFrame
{
    Q_OBJECT
public:
    explicit _FilaCredito(const CreditoInfo& c, QWidget* parent = nullptr);

    // "Vence hoy", "Vence en {d} día(s)" o "Venció hace {d} día(s)".
    static QString _estado(int diasVencido);

Q_SIGNALS:
    void recordar();
};

// Clientes que deben (o solo los vencidos) con un botón para recordarles el pago por WhatsApp con el
// texto que prepara el servidor.
class PantallaRecordatoriosCredito : public Pantalla
{
    Q_OBJECT
public:
    PantallaRecordatoriosCredito(OdooPtr odoo, bool soloVencidos, QWidget* parent = nullptr);

    bool soloVencidos() const { return _soloVencidos; }
    bool cargando() const { return _cargas > 0; }
    const QList<CreditoInfo>& cuentas() const { return _cuentas; }

    QCoro::Task<> _cargar();
    void _enviarWhatsapp(const CreditoInfo& c);

private:
    void _mostrar();

    OdooPtr _odoo;
    bool _soloVencidos;
    QList<CreditoInfo> _cuentas;
    int _cargas = 0;

    QToolButton* _refrescar;
    ListaRefrescable* _lista;
    Cargando* _giro;
    QWidget* _vacio;
    QVBoxLayout* _filas;
};
