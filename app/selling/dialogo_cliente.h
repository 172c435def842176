#pragma once

#include "app/ui/dialogo.h"
#include "core/selling/cliente_busca.h"

#include <QList>

#include <memory>
#include <optional>

class Cargando;
class Odoo;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// "Elegir cliente": busca clientes por nombre, teléfono o RNC/cédula al enviar el campo; al abrir
// lista los que ya compraron. Tocar un cliente lo devuelve.
class DialogoCliente : public Dialogo
{
    Q_OBJECT
public:
    static inline const QString kSinClientes = QStringLiteral("No se encontraron clientes");

    DialogoCliente(QWidget* anfitrion, std::shared_ptr<Odoo> odoo);
    ~DialogoCliente() override;

    void abrir();
    QCoro::Task<std::optional<ClienteBusca>> elegido();

    QLineEdit* campo() const { return _campo; }
    bool buscando() const { return _buscando; }
    const QList<ClienteBusca>& resultados() const { return _resultados; }
    // Texto del fallo de la última búsqueda; vacío si no falló.
    QString error() const;

    // "RNC  ·  teléfono" con lo que no esté vacío.
    static QString detalleDe(const ClienteBusca& c);
    // Primera letra del nombre en mayúscula; "?" sin nombre.
    static QString inicialDe(const QString& nombre);

    static QCoro::Task<std::optional<ClienteBusca>> elegir(QWidget* anfitrion, std::shared_ptr<Odoo> odoo);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void _buscar(const QString& texto);
    QCoro::Task<> _esperarBusqueda(QString texto, int turno);
    void _mostrar(const QList<ClienteBusca>& lista);

    std::shared_ptr<Odoo> _odoo;
    QLineEdit* _campo;
    Cargando* _cargando;
    QLabel* _error;
    QLabel* _vacio;
    QScrollArea* _area;
    QWidget* _lista;
    QVBoxLayout* _filas;
    QList<ClienteBusca> _resultados;
    int _turno = 0;
    bool _buscando = false;
    tarin::Espera<ClienteBusca> _espera;
};
