#pragma once

#include "app/ui/hoja_inferior.h"
#include "core/async/espera.h"
#include "core/selling/articulo.h"

#include <QList>

#include <memory>
#include <optional>

class Cargando;
class Odoo;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// Hoja que busca productos mientras se escribe: cada cambio del campo es su propia búsqueda y solo la
// última pedida llena la lista (una respuesta vieja que llega tarde se descarta). Base de los
// selectores "elegir" y "enlazar". Ocupa a lo sumo el 80 % del alto y sube sobre el teclado en pantalla.
class HojaProductos : public HojaInferior
{
    Q_OBJECT
public:
    enum class Marca
    {
        Enlace,
        Agregar
    };
    struct Opciones
    {
        QString titulo;
        QString pista;
        QString inicial;
        Marca marca = Marca::Enlace;
        bool conEscaner = false;
    };
    static constexpr int kLimite = 40;
    static inline const QString kSinResultados = QStringLiteral("Sin resultados. Ajusta la búsqueda.");

    HojaProductos(QWidget* anfitrion, std::shared_ptr<Odoo> odoo, const Opciones& opciones);
    ~HojaProductos() override;

    // Abre la hoja con el campo enfocado.
    void abrir();
    // El producto tocado; nada si se descarta.
    QCoro::Task<std::optional<Articulo>> elegido();

    QLineEdit* campo() const { return _campo; }
    bool buscando() const { return _buscando; }
    const QList<Articulo>& resultados() const { return _resultados; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void _buscar(const QString& texto);
    QCoro::Task<> _esperarBusqueda(QString texto, int turno);
    QCoro::Task<> _escanear();
    void _mostrar(const QList<Articulo>& lista);
    void _elegir(const Articulo& a);
    void _colocar();

    std::shared_ptr<Odoo> _odoo;
    Marca _marca;
    QLineEdit* _campo;
    QToolButton* _escaner = nullptr;
    Cargando* _cargando;
    QLabel* _vacio;
    QScrollArea* _area;
    QWidget* _lista;
    QVBoxLayout* _filas;
    QList<Articulo> _resultados;
    int _turno = 0;
    bool _buscando = false;
    tarin::Espera<Articulo> _espera;
};
