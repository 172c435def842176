#pragma once

#include "core/selling/articulo.h"
#include "core/selling/categoria.h"
#include "core/server/odoo.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QSqlDatabase;

// Lo que el espejo guarda de un producto y el Articulo no lleva.
struct ProductoEspejo
{
    Articulo articulo;
    int plantillaId = 0;
    QString codigoBarras;
    bool gravado = true; // lleva ITBIS; sin dato del servidor cuenta como gravado
    QList<int> categorias;

    bool operator==(const ProductoEspejo&) const = default;
};

// Copia local del catálogo de una tienda en un archivo SQLite, para vender sin el servidor. Guarda los
// productos a la venta (activos y vendibles) y las categorías. Un archivo dañado o de otra versión del
// esquema se borra y se rehace vacío: nunca se lee a medias. Solo desde el hilo de la interfaz.
//
// `refrescar` trae del servidor lo que cambió (todo, la primera vez) y lo escribe de una vez; las
// búsquedas son síncronas y no tocan la red. El programa no debe refrescar en el camino de una venta.
class EspejoCatalogo : public QObject
{
    Q_OBJECT
public:
    static constexpr int kVersionEsquema = 1;
    // Registros por llamada al servidor: una respuesta de 20 000 productos pesaría decenas de MB.
    static constexpr int kPagina = 1000;
    // Lo que se vuelve a pedir hacia atrás de la marca: Odoo pone en write_date la hora de inicio de la
    // transacción, así que un cambio confirmado tarde puede llevar una hora anterior a la marca.
    static constexpr int kSolapeSegundos = 60;

    // Lo que hizo un refresco.
    struct Refresco
    {
        bool hecho = false;    // false: ya había otro en curso, o el archivo no se pudo abrir
        bool completo = false; // carga entera (primera vez o archivo rehecho)
        int guardados = 0;     // productos nuevos o cambiados
        int quitados = 0;      // archivados o que dejaron de venderse
    };

    // Archivo de la tienda (servidor + base) en la carpeta de datos del programa.
    static QString rutaPara(const QString& servidor, const QString& base);

    // Abre o crea el archivo; si está dañado o es de otra versión, lo rehace.
    explicit EspejoCatalogo(QString ruta, QObject* parent = nullptr);
    ~EspejoCatalogo() override;

    const QString& ruta() const { return _ruta; }
    bool abierto() const { return _abierto; }
    // Ya hubo una carga completa: las búsquedas dicen algo del catálogo.
    bool cargado() const;
    // El write_date más alto visto en el servidor (su hora, UTC); vacío sin carga.
    QString marca() const;
    bool enCurso() const { return _enCurso; }

    // Carga completa sin marca; si no, lo cambiado desde la marca (archivados y no vendibles incluidos,
    // que se quitan) y las variantes de las plantillas cambiadas. Las categorías se leen enteras cada vez
    // (son pocas y el servidor puede borrarlas). Todo se escribe en una transacción, en otro hilo, y la
    // marca nueva va en ella. Si ya hay uno en curso no hace nada. Un fallo (de red o del servidor) se
    // lanza y no toca el archivo ni la marca.
    QCoro::Task<Refresco> refrescar(OdooPtr odoo);

    // El producto con ese código de barras, o si no con esa referencia interna (exactos, sin espacios a
    // los lados); entre varios, el de id más bajo.
    std::optional<Articulo> porCodigo(const QString& codigo) const;
    // Como la búsqueda del servidor: nombre, referencia o código de barras contienen el texto (sin
    // distinguir mayúsculas), de la categoría y sus descendientes si se da; por nombre, hasta `limite`.
    QList<Articulo> buscar(const QString& texto, std::optional<int> categoriaId = std::nullopt,
                           int limite = 60) const;
    // En el orden del servidor (secuencia, nombre).
    QList<Categoria> categorias() const;
    std::optional<ProductoEspejo> producto(int productoId) const;
    int cantidad() const;

Q_SIGNALS:
    // Tras escribir un refresco que cambió algo.
    void cambiado();

private:
    struct Fila
    {
        ProductoEspejo producto;
        QString nombre; // sin referencia: por él se ordena y se busca
    };
    // Lo leído del servidor en un refresco, antes de escribirlo.
    struct Lote
    {
        QHash<int, std::optional<Fila>> cambios; // por id de producto; nada: se quita del espejo
        QString marca;                           // el write_date más alto leído
        bool sinImpuestos = false;
    };
    // Sin tocar el objeto: puede morir mientras espera al servidor.
    static QCoro::Task<Lote> _leerProductos(OdooPtr odoo, QString marca, bool completo, bool sinImpuestos);
    // Todas las páginas de variantes que cumplen `base`, sumadas al lote.
    static QCoro::Task<> _leerPaginas(OdooPtr odoo, QJsonArray base, bool completo, Lote& lote);
    // Todo en una transacción, en un hilo del pool con su propia conexión al archivo; da cuántos productos
    // se quitaron, o nada si no se pudo escribir. Fuera de la corrutina: GCC 12 no compila ahí la lambda.
    static QFuture<std::optional<int>> _escribirAparte(const QString& ruta, const Lote& lote,
                                                       const QList<Categoria>& categorias, bool completo,
                                                       const QString& marcaNueva);
    static std::optional<int> _escribir(QSqlDatabase& db, const Lote& lote,
                                        const QList<Categoria>& categorias, bool completo,
                                        const QString& marcaNueva);
    bool _abrir();
    bool _crearEsquema();
    void _cerrar();
    void _rehacer();
    QString _meta(const QString& clave) const;

    QString _ruta;
    QString _conexion;
    bool _abierto = false;
    bool _enCurso = false;
    // El servidor no conoce taxes_id (el de referencia no lo tiene): se deja de pedir en esta sesión.
    bool _sinImpuestos = false;
};
