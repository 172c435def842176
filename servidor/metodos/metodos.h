#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace TarinTienda {

class Entorno;
class Registro;

// Cada grupo declara sus modelos y sus métodos propios en su archivo.
void registrarUsuarios(Registro& r);
void registrarEmpresa(Registro& r);
void registrarContactos(Registro& r);
void registrarConfiguracion(Registro& r);
void registrarCajeros(Registro& r);
void registrarCajas(Registro& r);
void registrarTienda(Registro& r);
void registrarCatalogo(Registro& r);
void registrarClientes(Registro& r);
void registrarVentas(Registro& r);
void registrarDevoluciones(Registro& r);
void registrarCreditos(Registro& r);
void registrarGerencia(Registro& r);
void registrarProductos(Registro& r);
void registrarLectura(Registro& r);
// La imagen de leer_factura: base64 en el primer argumento o en "imagen_b64".
QByteArray imagenDeLectura(const QJsonArray& args, const QJsonObject& kwargs);
// La entrada de mercancía: emparejar, aplicar, duplicados, categorías y vencimientos.
void registrarEntrada(Registro& r);
// Guarda lo que halló una lectura (suplidor, RNC, número o NCF, fecha) para la compra que se aplique con
// ella; las de más de 30 días se borran.
void guardarLecturaFactura(Entorno& env, const QJsonObject& lectura);
// El RNC y el NCF de una compra a un suplidor: los de la lectura de esa factura (mismo suplidor y número);
// sin ella, el RNC del registro DGII con ese nombre. El número es el NCF cuando tiene su forma. Vacíos si no
// se hallan. Buscar en el registro DGII recorre toda la lista (unos 700 000): quien busca muchas compras pasa
// `registroVisto` para no buscar dos veces el mismo suplidor.
QPair<QString, QString> fiscalDeCompra(Entorno& env, const QString& suplidor, const QString& numero,
                                       QHash<QString, QString>* registroVisto = nullptr);
// Los reportes de la DGII del mes (606, 607, 608), la exportación de ventas y los soportes del mes.
void registrarReportes(Registro& r);
// Anular una venta ya cobrada (action_pos_order_cancel): su e-CF pasa al 608.
void registrarAnulacion(Registro& r);

// Usuarios
struct UsuarioAutenticado
{
    qint64 uid = 0;
    QString login;
    QString nombre;
    qint64 empresa = 0;
    bool admin = false;
};
std::optional<UsuarioAutenticado> autenticar(Entorno& env, const QString& login, const QString& clave);
// Mínimo de caracteres de una clave: el mismo que pide la pantalla de cambio de clave.
constexpr int largoMinimoClave = 6;
bool claveAceptable(const QString& clave);
// El usuario del entorno entró con una clave temporal que aún no cambió.
bool clavePendiente(Entorno& env);
// Deja la clave del usuario como temporal: al entrar, el programa pide cambiarla.
void marcarClaveTemporal(Entorno& env, qint64 uid);

// Parámetros de configuración (ir.config_parameter)
std::optional<QString> parametro(Entorno& env, const QString& clave);
// Un valor vacío (false o null) borra el parámetro, como en Odoo. Da el valor anterior.
std::optional<QString> fijarParametro(Entorno& env, const QString& clave, const QJsonValue& valor);

// Cajeros (hr.employee)
struct FichaCajero
{
    qint64 id = 0;
    QString nombre;
    bool activo = true;
    bool admin = false;
    bool contable = false;
};
// Vacío si el PIN vale (vacío = sin PIN); si no, el motivo para la persona, sin repetir el PIN.
QString problemaDePin(const QString& pin);
std::optional<FichaCajero> buscarCajero(Entorno& env, qint64 id);
// Activos, en el orden de la lista de la caja (nombre, id).
QList<FichaCajero> cajerosActivos(Entorno& env);
// Para la demostración y los comandos: sin comprobar permisos ni nombres repetidos.
qint64 crearCajero(Entorno& env, const QString& nombre, const QString& pin, bool admin = false,
                   bool contable = false);

// Cajas (pos.session). Hora de la tienda: America/Santo_Domingo, UTC−4 todo el año (sin horario de verano).
constexpr int desfaseTiendaSegundos = -4 * 3600;
QDate fechaTienda(const QDateTime& utc);
// Comienzo (00:00 de la tienda) de un día de la tienda, en UTC y con el formato de date_order.
QString inicioDiaUtc(const QDate& dia);
// Abre la caja de un cajero (sin cajero: la de la tienda) con inicio dado en UTC. Da el id de la sesión,
// o el motivo del rechazo para la persona.
struct AperturaCaja
{
    qint64 sesion = 0;
    QString nombre;
    QString error;
};
AperturaCaja abrirSesionCaja(Entorno& env, std::optional<qint64> cajero, double fondo,
                             const QDateTime& inicioUtc);
// La caja por la que pasa el efectivo de una llamada que no nombra cajero (un reembolso, una cuenta, un
// pago): la de la tienda si está abierta; si no, la abierta más recientemente que siga abierta. Sin
// ninguna, nullopt: el movimiento se registra igual, sin sesión, y lo cuenta el día de la tienda.
std::optional<qint64> cajaDelEfectivo(Entorno& env);
// Avisos de cajas abiertas desde un día anterior, con la forma de alertas_app.
QJsonArray alertasDeCajas(Entorno& env);

// Sumas de ventas por sesión de caja (clave 0: ventas sin sesión). Las toma de "pos.order" cuando el
// modelo de ventas declara session_id, amount_total y tarin_metodo (y, si los tiene, state, date_order
// y tarin_devolucion_de); sin modelo de ventas no hay ventas y todo suma cero. Una devolución resta su
// reembolso de los montos y no cuenta como venta.
struct SumasCaja
{
    qint64 ventas = 0;
    double total = 0;
    double efectivo = 0;
    double tarjeta = 0; // tarjeta y transferencia
    double credito = 0;
    double abonos = 0; // cobros de crédito en efectivo (un reintegro resta); ya van en efectivo
    double pagos = 0;  // gastos, abonos y compras pagados en efectivo; ya restados del efectivo
};
QHash<qint64, SumasCaja> ventasPorSesion(Entorno& env, const QList<qint64>& sesiones);
// Ventas de un día de la tienda (date_order en hora local), por sesión.
QHash<qint64, SumasCaja> ventasDelDia(Entorno& env, const QDate& dia);

// Un monto para la persona: "RD$1,234.50".
QString pesos(double v);

// Crédito (tarin.credito). Un movimiento de efectivo de una cuenta (abono > 0, reintegro < 0) pasa por la
// caja del efectivo; lo suman el efectivo de esa caja y el del día. Da el id del movimiento.
qint64 movimientoDeCredito(Entorno& env, qint64 credito, double monto, const QString& nota);
// La devolución de una venta a crédito baja primero el saldo de su cuenta, hasta `monto`.
struct DescuentoCredito
{
    qint64 cuenta = 0; // 0: la venta no abrió cuenta
    double descontado = 0;
};
DescuentoCredito descontarDeCredito(Entorno& env, qint64 venta, double monto);
// Avisos de cuentas vencidas y por vencer, con la forma de alertas_app.
QJsonArray alertasDeCredito(Entorno& env);

// Aviso de un día con efectivo fuera de lo normal, con la forma de alertas_app.
QJsonArray alertasDeFlujo(Entorno& env);

// Productos a la venta e inventariables con 5 o menos en existencia (los de "Se está acabando").
qint64 productosBajos(Entorno& env);

} // namespace TarinTienda
