#pragma once

#include "core/server/errores.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;
struct Alerta;
class Articulo;
struct Arqueo;
struct CajaCajero;
struct Cajero;
struct Categoria;
struct ClienteBusca;
struct OpcionesProducto;
struct ProductoEdit;
struct Departamento;
struct FacturaLeida;
struct LineaFactura;
struct PropuestaEntrada;
struct ResultadoEntrada;
struct CategoriaOpcion;
struct DatosEntrada;
struct FacturaPrevia;
struct ReglaPrecio;
struct CorteDia;
struct EstadosFinancieros;
struct ResumenConciliacion;
struct CreditoInfo;
struct Movimiento;
struct Abono;
struct MovimientosMes;
struct CuentasPorPagar;
struct CatalogosContables;
struct DineroMes;
struct DatosEmpresa;
struct ResultadoVenta;
struct VentaRef;
class MapaCarrito;
struct EstadoCaja;
struct RncInfo;
struct ResumenGerencial;

// Sesión con el servidor de la tienda: la única puerta al servidor. Una instancia por tienda abierta;
// se pasa por constructor a cada pantalla (nada global la guarda). Toda llamada pasa por _call.
// Cada método que espera toma shared_from_this() al empezar: cerrar una pantalla o la sesión a mitad
// de una llamada no deja `this` colgando. La instancia se destruye con deleteLater, nunca dentro de la
// señal de una respuesta de red.
class Odoo : public QObject, public std::enable_shared_from_this<Odoo>
{
    Q_OBJECT
public:
    static constexpr int kTiempoPorDefecto = 25000;
    static constexpr int kTiempoEntrada = 20000;

    // Campos de la sesión, en este orden.
    QString servidor;  // "https://" + host, sin barra final
    QString base;      // base de datos
    int uid = 0;
    QString cookie;    // "nombre=valor" de la cookie de sesión; puede estar vacía
    QString usuario;   // nombre con el que entró (ya recortado)
    std::optional<QByteArray> logoCache;
    bool logoIntentado = false;
    std::optional<QString> giroCache;

    // Entra a la tienda; da una sesión nueva o lanza OdooError / ErrorRed.
    static QCoro::Task<std::shared_ptr<Odoo>> entrar(QString tienda, QString usuario, QString clave);

    // Llamada JSON-RPC a /web/dataset/call_kw. Da "result" (null si falta) o lanza.
    QCoro::Task<QJsonValue> _call(QString modelo, QString metodo, QJsonArray args, QJsonObject kwargs = {},
                                  int tiempoMs = kTiempoPorDefecto, bool reintento = false);
    // Vuelve a entrar con la base, el usuario y la clave guardados; actualiza uid y cookie.
    QCoro::Task<> _reautenticar();
    static bool _esSesionCaducada(const QJsonObject& respuesta);
    // Convención de los métodos del módulo: un objeto cuyo "error" no es null es un rechazo y se lanza
    // como OdooError con ese texto. Da el resultado tal cual en otro caso.
    static QJsonValue _verificar(const QJsonValue& resultado);
    // El "error" de una respuesta del módulo como texto, o `porDefecto` si no trae texto.
    static QString _textoError(const QJsonObject& m, const QString& porDefecto);

    // Resolución del nombre corto de la tienda.
    static QString limpiarSlug(const QString& texto);
    static std::pair<QString, QString> _resolver(const QString& texto);
    static QString urlDe(const QString& texto);
    static QString baseDe(const QString& texto);

    // Métodos de la cuenta.
    QCoro::Task<QString> nombreEmpresa();
    QCoro::Task<bool> requiereCambioClave();
    QCoro::Task<> fijarClave(QString nueva);

    // --- Tienda: pantalla principal, funciones y modo caja (odoo_tienda.cpp) ---
    QCoro::Task<int> _companyId();
    // Bytes del logo de la empresa, pedido a lo sumo una vez por sesión; nunca falla.
    QCoro::Task<std::optional<QByteArray>> logoEmpresa();
    // Escribe la empresa y renombra su partner; el RNC va aparte: si solo él falla, devuelve el aviso.
    QCoro::Task<QString> guardarDatosEmpresa(QString correo, QString direccion, QString nombre, QString rnc,
                                             QString telefono);
    QCoro::Task<> fijarNombreEmpresa(QString nombre);
    // Sube el logo (Base64) y olvida el de la caché para que el botón central muestre el nuevo.
    QCoro::Task<> subirLogoEmpresa(QString base64);
    // Interruptores "comanda" y "credito" de la tienda; nunca falla (ambos apagados).
    QCoro::Task<QHash<QString, bool>> features();
    QCoro::Task<> fijarFeature(QString nombre, bool encendida);
    QCoro::Task<bool> leerConfigCaja();
    QCoro::Task<> guardarModoCaja(bool activo);
    QCoro::Task<int> contarProductos();
    // Avisos pendientes; lanza ante un fallo (la insignia lo toma como lista vacía).
    QCoro::Task<QList<Alerta>> alertas();

    // --- Tablero y lo que se está acabando (odoo_gerencia.cpp) ---
    // Cifras del negocio en una llamada; lanza ante un fallo.
    QCoro::Task<ResumenGerencial> resumenGerencial();
    // Productos con 5 o menos en existencia, los más vacíos primero y luego por nombre; lanza.
    QCoro::Task<QList<Articulo>> productosBajos();

    // --- Cajeros y cajas (odoo_cajas.cpp) ---
    // Cajeros para elegir al entrar, sin PIN; lista vacía ante cualquier fallo.
    QCoro::Task<QList<Cajero>> cajerosLogin();
    // Compara una vez el PIN tecleado con el del servidor; sin PIN guardado acepta. Nunca lanza: un
    // fallo al leer rechaza. El PIN leído no sale de aquí.
    QCoro::Task<bool> verificarPin(int cajeroId, QString pin);
    // Sin llamada: la clave tecleada (sin espacios a los lados) es la de la entrada de esta sesión.
    QCoro::Task<bool> verificarClaveAdmin(QString clave);
    // Cajeros con su PIN, para administrarlos; lanza.
    QCoro::Task<QList<Cajero>> cajerosAdmin();
    // Da el id del cajero nuevo; lanza.
    QCoro::Task<int> crearCajero(QString nombre, QString pin);
    QCoro::Task<> editarCajero(int id, QString nombre, QString pin);
    QCoro::Task<> fijarCajeroAdmin(int id, bool valor);
    QCoro::Task<> fijarCajeroContable(int id, bool valor);
    QCoro::Task<> archivarCajero(int id);
    // Caja del cajero (sin cajero: la que elija el servidor); lanza.
    QCoro::Task<EstadoCaja> estadoCaja(std::optional<int> cajeroId = std::nullopt);
    // Nada si se abrió o cerró; el texto del rechazo si no. Los fallos de transporte se lanzan.
    QCoro::Task<std::optional<QString>> abrirCaja(std::optional<double> monto,
                                                  std::optional<int> cajeroId = std::nullopt);
    QCoro::Task<std::optional<QString>> cerrarCaja(std::optional<double> contado,
                                                   std::optional<int> cajeroId = std::nullopt);
    // Todas las cajas por cajero; lista vacía ante cualquier fallo.
    QCoro::Task<QList<CajaCajero>> cajasEstado();
    QCoro::Task<Arqueo> arqueoDia();

    // --- Catálogo y clientes (odoo_catalogo.cpp) ---
    // Productos vendibles cuyo nombre, referencia o código de barras contiene `texto` (sin texto: todos),
    // de la categoría y sus descendientes si se da; en el orden del servidor.
    QCoro::Task<QList<Articulo>> buscarArticulos(QString texto, std::optional<int> categoriaId = std::nullopt,
                                                 int limite = 60);
    // El producto de ese código de barras o referencia interna; nada si no hay.
    QCoro::Task<std::optional<Articulo>> buscarPorCodigo(QString codigo);
    QCoro::Task<QList<Categoria>> categorias();
    // Foto grande en base64; nada si no hay o si la llamada falla (nunca lanza).
    QCoro::Task<std::optional<QString>> imagenGrande(int productoId);
    // Giro de la tienda ("farmacia", "ferreteria"…); "minimarket" si no se sabe. Se pide una vez por sesión.
    QCoro::Task<QString> giro();
    // Plantilla (product.template) de la variante; la propia variante si el servidor no la da.
    QCoro::Task<int> plantillaDeProducto(int productoId);
    // Enlaza el código a la plantilla. Da el mensaje del rechazo; nada si se guardó.
    QCoro::Task<std::optional<QString>> asignarBarcode(int plantillaId, QString codigo);
    // Borra la categoría y sus descendientes; da cuántas se borraron.
    QCoro::Task<int> borrarCategoria(int categoriaId);

    // --- Productos: editor, opciones y reglas de precio (odoo_productos.cpp) ---
    // La plantilla leída para editarla; sin registro, una con los valores por defecto. Lanza.
    QCoro::Task<ProductoEdit> productoEditable(int plantillaId);
    // Crea la plantilla y da su id (0 si el servidor no da un número). En farmacia va sin impuestos y
    // con la fecha de vencimiento. Con cantidad mayor que 0 le pone esa existencia; si eso falla, el
    // producto queda creado y se lanza OdooStockError.
    QCoro::Task<int> crearProducto(QString nombre, double costo, double precio, double existencia,
                                   QString barcode, std::optional<QString> foto,
                                   std::optional<QString> vencimiento, bool farmacia);
    // Existencia de un producto nuevo por un conteo de inventario aplicado en la primera ubicación
    // interna. Lanza OdooError si no hay variante o ubicación.
    QCoro::Task<> _ponerExistencia(int plantillaId, double cantidad);
    // Una sola escritura. Sin categoría (id < 1) la quita; un código en blanco lo borra; sin foto nueva
    // no toca la guardada; la fecha solo en farmacia (vacía la borra).
    QCoro::Task<> actualizarProducto(int plantillaId, QString nombre, double costo, double precio,
                                     QString barcode, std::optional<QString> fotoNueva, int categoriaId,
                                     QString vencimiento, bool farmacia);
    // Existencia a mano (no se suma); un "error" lanza OdooError.
    QCoro::Task<> fijarExistencia(int plantillaId, double cantidad);
    // Nombre del otro producto que ya tiene el código; nada si está libre. `tmplId` excluye al propio.
    QCoro::Task<std::optional<QString>> barcodeEnUso(QString codigo, std::optional<int> tmplId);
    QCoro::Task<> fijarItbis(int plantillaId, bool gravado);
    // Da el texto del rechazo del servidor, o nada si se guardó (quien llama sigue con lo demás).
    QCoro::Task<std::optional<QString>> fijarClasificacion(int plantillaId, QString clasificacion);
    // Lo saca de la tienda sin borrar su historia.
    QCoro::Task<> archivarProducto(int plantillaId);
    // Da el id de la copia; lanza OdooError si el servidor no la hizo.
    QCoro::Task<int> duplicarProducto(int plantillaId);
    // Opciones guardadas; lanza OdooError si el servidor no dice "ok" y ErrorRed si no se pueden leer.
    QCoro::Task<OpcionesProducto> preciosProducto(int plantillaId);
    // Reemplaza las reglas; una base mayor que 0 pasa a ser el precio de venta.
    QCoro::Task<> guardarPrecios(int plantillaId, QList<ReglaPrecio> reglas, double base);
    QCoro::Task<> fijarVentaPor(int plantillaId, QString ventaPor);
    // Crea una categoría de productos (dentro de `madreId` si se da); un "error" lanza OdooError.
    QCoro::Task<Departamento> crearDepartamento(QString nombre, std::optional<int> madreId = std::nullopt);

    // Clientes (odoo_clientes.cpp)
    // Sin texto, los que ya compraron; con texto, por nombre, RNC o teléfono. Hasta 30, por nombre.
    QCoro::Task<QList<ClienteBusca>> buscarClientes(QString texto);
    // Consulta del registro de contribuyentes; una negativa no lanza.
    QCoro::Task<RncInfo> buscarRnc(QString documento);
    // Crea o actualiza el cliente desde el registro; da su id.
    QCoro::Task<int> partnerDeDocumento(QString documento);

    // --- Ventas (odoo_ventas.cpp) ---
    // Registra la venta con "crear_venta_app". `uuid` y `hecha` (la hora del cobro de una venta de la
    // cola, como "fecha" en UTC) se mandan solo si el servidor dijo entenderlos (capacidades). No
    // reintenta: un rechazo llega como OdooError y un fallo de red como ErrorRed.
    QCoro::Task<ResultadoVenta> registrarVenta(MapaCarrito items, QString metodo, std::optional<QString> nota,
                                               std::optional<int> partnerId, MapaCarrito descuentos,
                                               MapaCarrito precios, std::optional<QString> soporteB64,
                                               std::optional<QJsonObject> credito, std::optional<int> cajeroId,
                                               std::optional<QString> ecfTipo, std::optional<QString> uuid = {},
                                               std::optional<QDateTime> hecha = {});
    // Cliente "Consumidor Final" (lo crea si falta); 0 ante cualquier fallo.
    QCoro::Task<int> _consumidorFinal();
    // Lo que el servidor dice entender más allá del contrato básico ("venta_uuid", "verificar_pin"):
    // se pregunta una vez por sesión. Un fallo de red sube como ErrorRed (sin guardar nada); cualquier
    // otro fallo queda como «nada».
    QCoro::Task<QJsonObject> capacidades();
    std::optional<QJsonObject> capacidadesCache;
    // ¿El servidor descarta una venta repetida por su "uuid"?
    QCoro::Task<bool> aceptaUuidVenta();
    // Tiempo de la llamada de venta (las pruebas lo acortan para perder una respuesta).
    int tiempoVentaMs = kTiempoPorDefecto;
    // ¿La tienda emite e-CF? Un fallo o cualquier otra respuesta es no.
    QCoro::Task<bool> emiteEcf();

    // --- Devoluciones (odoo_devoluciones.cpp) ---
    // Ventas recientes con sus líneas; lanza (también ante una respuesta que no es una lista de objetos).
    QCoro::Task<QList<VentaRef>> ventasRecientes();
    // Devuelve en efectivo las cantidades (en el orden en que se pusieron) de la venta `venta`; da el
    // nombre de la devolución ("Devolución" si no viene). Lanza.
    QCoro::Task<ResultadoVenta> registrarDevolucion(MapaCarrito cantidades, QString venta);

    // --- Cortes (odoo_corte.cpp) ---
    // Ventas pagadas del día local de hoy (límites pasados a UTC), la más nueva primero, hasta 300; lanza.
    QCoro::Task<CorteDia> corteDelDia();
    // Resultado del mes "AAAA-MM"; lo que no es un objeto cuenta como objeto vacío. Lanza ante un fallo.
    QCoro::Task<QJsonObject> corteMensual(QString mes);

    // --- Crédito (odoo_credito.cpp) ---
    // Cuentas abiertas con saldo; lanza.
    QCoro::Task<QList<CreditoInfo>> creditosPendientes();
    // Solo las que ya vencieron; lanza.
    QCoro::Task<QList<CreditoInfo>> creditosVencidos();
    // Abre una cuenta; un "error" en la respuesta lanza OdooError con su texto.
    QCoro::Task<CreditoInfo> creditoRegistrar(QString cliente, QString whatsapp, int plazoDias, QString detalle,
                                              double monto);
    // Abona a una cuenta; igual que arriba.
    QCoro::Task<CreditoInfo> creditoAbonar(int id, double monto);

    // --- Recibo (odoo_recibo.cpp) ---
    // Empresa para el encabezado del recibo; lanza ante un fallo.
    QCoro::Task<DatosEmpresa> datosEmpresa();

    // --- Entrada de mercancía (odoo_entrada.cpp) ---
    static constexpr int kTiempoLectura = 90000;
    static constexpr int kTiempoAplicarEntrada = 120000;
    // Espera al comienzo de la respuesta de la lectura en vivo (las pruebas la acortan).
    int tiempoPrimerByteMs = 45000;
    // Lectura en vivo de la foto (JPEG en base64): cada evento (objeto JSON de una línea del cuerpo) va a
    // `alEvento` en cuanto llega; si devuelve false se deja de leer. Sin ticket o con un estado distinto
    // de 200 entrega un evento "error" con "motivo" ("sin_ticket", "http_" + estado) y termina. El
    // tiempo agotado antes del comienzo y los fallos de transporte se lanzan como ErrorRed.
    QCoro::Task<> leerFacturaStream(QString imagenB64, std::function<bool(const QJsonObject&)> alEvento);
    // Lectura de una vez; nunca lanza: un fallo queda en el mensaje de la lectura.
    QCoro::Task<FacturaLeida> leerFactura(QString imagenB64);
    // Costos con el ITBIS repartido según el total declarado; da "lineas" e "itbis_aplicado". Lanza.
    QCoro::Task<FacturaLeida> reconciliarItbisApp(QList<LineaFactura> lineas,
                                                  std::optional<double> totalDeclarado);
    // Propuesta de emparejamiento con el catálogo; el encabezado va solo en lo que se sabe. Lanza.
    QCoro::Task<PropuestaEntrada> emparejarFactura(QList<LineaFactura> lineas,
                                                   std::optional<QString> suplidor,
                                                   std::optional<QString> numero,
                                                   std::optional<QString> fecha);
    // La entrada anterior de esa factura; nada si no la hay o si la consulta falla (nunca lanza).
    QCoro::Task<std::optional<FacturaPrevia>> facturaYaEntrada(QString suplidor, QString numero);
    // Aplica las decisiones (objetos de _Decision::aJson); lanza.
    QCoro::Task<ResultadoEntrada> aplicarEntrada(QJsonArray decisiones, DatosEntrada datos);
    // Categorías a las que se puede pasar un producto; lista vacía ante cualquier fallo.
    QCoro::Task<QList<CategoriaOpcion>> categoriasDisponibles();
    // Pasa la plantilla a esa categoría; da cuántas se aplicaron. Lanza.
    QCoro::Task<int> aplicarCategorias(int plantillaId, CategoriaOpcion categoria);
    // Fecha AAAA-MM-DD; sin fecha la borra. Lanza.
    QCoro::Task<> fijarVencimiento(int plantillaId, std::optional<QString> fecha);

    // --- Estados y conciliación (odoo_estados.cpp) ---
    // Resultados, balance y flujo del mes "AAAA-MM"; lo que no llega como mapa cuenta como vacío. Lanza.
    QCoro::Task<EstadosFinancieros> contabEstadosFinancieros(QString mes);
    // Lo que está por conciliar en el mes "AAAA-MM" y las cuentas donde puede quedar. Lanza.
    QCoro::Task<ResumenConciliacion> conciliacionResumen(QString mes);
    // Pasa esos movimientos a la cuenta `destino`. Da el texto del rechazo del servidor, o nada si se
    // hizo; los fallos de la llamada se lanzan.
    QCoro::Task<std::optional<QString>> conciliarLineas(QList<int> ids, int destino);

    // Cambia la clave guardada en memoria (solo para volver a entrar).
    void _fijarClaveEnMemoria(const QString& clave) { _clave = clave; }

    // Sesión sin entrar (pruebas y recorrido de capturas).
    static std::shared_ptr<Odoo> crear(QString servidor, QString base, int uid, QString cookie, QString usuario,
                                       QString clave);

    // --- Contabilidad (odoo_contabilidad.cpp) ---
    // Gastos y cuentas del mes "AAAA-MM"; lo que no es un objeto cuenta como vacío. Lanza.
    QCoro::Task<MovimientosMes> contabMovimientos(QString mes);
    // Cuentas por pagar de todos los meses, las vencidas primero; lanza.
    QCoro::Task<CuentasPorPagar> cuentasPorPagar();
    // Categorías y métodos de pago para un movimiento nuevo; lanza.
    QCoro::Task<CatalogosContables> contabCatalogos();
    // Registra un gasto ("gasto") o una cuenta por pagar ("cuenta_por_pagar"). Los textos van recortados;
    // el vencimiento solo viaja en una cuenta por pagar. Un "error" lanza OdooError con su texto.
    QCoro::Task<Movimiento> contabRegistrar(QString tipo, double monto, std::optional<QString> categoria,
                                            QString descripcion, QString suplidor, QString metodo,
                                            std::optional<QDate> vencimiento, QString numFactura,
                                            std::optional<QString> fotoB64, std::optional<QString> fotoNombre);
    // Abonos de una cuenta por pagar en el orden del servidor; lo que no es una lista da ninguno. Lanza.
    QCoro::Task<QList<Abono>> abonosDeCuenta(int id);
    // Abona a una cuenta por pagar; da la cuenta como quedó. Un "error" lanza OdooError con su texto.
    QCoro::Task<Movimiento> abonarCuenta(int id, QString metodo, double monto);
    // Entradas y salidas de dinero del mes "AAAA-MM" con su conciliación; lanza.
    QCoro::Task<DineroMes> contabDineroMovimientos(QString mes);

private:
    explicit Odoo(QObject* parent = nullptr);

    // Cuerpo ya decodificado de una respuesta y su cabecera Set-Cookie cruda.
    struct RespuestaHttp
    {
        QJsonObject cuerpo;
        QByteArray setCookie;
    };
    // POST JSON-RPC a servidor + ruta. Lanza ErrorRed ante cualquier fallo de transporte.
    QCoro::Task<RespuestaHttp> _post(QString ruta, QJsonObject params, int tiempoMs, bool conCookie);
    QJsonObject _paramsEntrada() const;

    QString _clave; // solo en memoria, para volver a entrar; nunca se escribe
    QNetworkAccessManager* _red;
};

using OdooPtr = std::shared_ptr<Odoo>;
