#pragma once

#include "app/shell/pantalla.h"
#include "core/inventory/alerta.h"
#include "core/server/odoo.h"

#include <QColor>
#include <QCoroTask>
#include <QList>

#include <optional>

enum class Icono;
class Cargando;
class ListaRefrescable;
class QLabel;
class QToolButton;
class QVBoxLayout;

// "Alertas": lo que el servidor dice que hay que atender, una tarjeta por aviso en su orden. Las de
// crédito llevan a los recordatorios de cobro.
class PantallaAlertas : public Pantalla
{
    Q_OBJECT
public:
    explicit PantallaAlertas(OdooPtr odoo, QWidget* parent = nullptr);

    bool cargando() const { return _cargas > 0; }
    bool fallo() const { return _fallo; }
    const QList<Alerta>& alertas() const { return _alertas; }

    // Color de la severidad: "alta" rojo, "media" naranja, cualquier otra el tono informativo.
    static QColor colorDe(const QString& severidad);
    static Icono iconoDe(const QString& tipo);
    // Solo las de crédito tienen acción: abrir los recordatorios, de las vencidas (true) o las por
    // vencer (false).
    static std::optional<bool> _accionDe(const Alerta& a);

    QCoro::Task<> _cargar();

private:
    void _mostrar();
    QWidget* _tarjeta(const Alerta& a);
    void _abrirRecordatorios(bool vencidas);

    OdooPtr _odoo;
    QList<Alerta> _alertas;
    bool _fallo = false;
    int _cargas = 0;

    QToolButton* _refrescar;
    ListaRefrescable* _lista;
    Cargando* _giro;
    QWidget* _estado; // vacío o falla
    QLabel* _iconoEstado;
    QLabel* _tituloEstado;
    QLabel* _textoEstado;
    QVBoxLayout* _tarjetas;
};
