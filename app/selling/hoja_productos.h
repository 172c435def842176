#pragma once

#include "app/ui/hoja_inferior.h"
#include "core/async/espera.h"
#include "core/selling/articulo.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class Cargando;
class FilaLista;
class Odoo;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// Hoja que busca productos mientras se escribe: cada cambio del campo es su propia búsqueda y solo la
// última pedida llena la lista (una respuesta vieja que llega tarde se descarta). Base de los
// selectores "elegir" y "enlazar" y de la búsqueda en el inventario. Ocupa a lo sumo el alto pedido
// (80 % por defecto) y sube sobre el teclado en pantalla. Las flechas pasan del campo a las filas y
// entre ellas; Enter elige la enfocada.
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
        // Línea bajo el título; ninguna si está vacía.
        QString subtitulo;
        // Parte del alto de la pantalla que ocupa, en por ciento.
        int altoPorCiento = 80;
        // Línea fina de progreso en lugar del círculo.
        bool lineaProgreso = false;
        // Una búsqueda fallida deja las filas que había; si no, vacía la lista.
        bool conservarSiFalla = false;
        // De dónde salen los productos; sin ella, del catálogo de la venta (con su espejo sin red).
        std::function<QCoro::Task<QList<Articulo>>(std::shared_ptr<Odoo>, QString, int)> buscar;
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
    bool eventFilter(QObject* o, QEvent* e) override;
    // El renglón de un producto; por defecto el de los selectores de la venta.
    virtual FilaLista* _fila(const Articulo& a, QWidget* padre) const;
    // Lo que se lee cuando la búsqueda de `texto` no trajo nada.
    virtual QString _textoVacio(const QString& texto) const;

private:
    void _buscar(const QString& texto);
    QCoro::Task<> _esperarBusqueda(QString texto, int turno);
    QCoro::Task<> _escanear();
    void _mostrar(const QList<Articulo>& lista, const QString& texto);
    void _elegir(const Articulo& a);
    void _colocar();
    void _indicar(bool buscando);

    std::shared_ptr<Odoo> _odoo;
    Marca _marca;
    int _altoPorCiento;
    bool _conservarSiFalla;
    std::function<QCoro::Task<QList<Articulo>>(std::shared_ptr<Odoo>, QString, int)> _fuente;
    QLineEdit* _campo;
    QToolButton* _escaner = nullptr;
    Cargando* _cargando = nullptr;
    QWidget* _linea = nullptr;
    QLabel* _vacio;
    QScrollArea* _area;
    QWidget* _lista;
    QVBoxLayout* _filas;
    QList<Articulo> _resultados;
    int _turno = 0;
    bool _buscando = false;
    // Alguna búsqueda ya llenó la lista (vacía o no).
    bool _respondida = false;
    tarin::Espera<Articulo> _espera;
};
