// Capturas de los pasos finales de la entrada de mercancía: la propuesta con sus tres clases de tarjeta,
// el último paso de una farmacia y la lista con búsqueda.

#include "app/inventory/elegir_con_busqueda.h"
#include "app/inventory/paso_hecho.h"
#include "app/inventory/paso_propuesta.h"
#include "app/inventory/tarjeta_propuesta.h"
#include "app/shell/pantalla.h"
#include "app/shell/recorrido.h"
#include "app/ui/barra_app.h"
#include "core/async/espera.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// La pantalla de la entrada con un paso dentro.
Pantalla* conBarra(QWidget* paso)
{
    // Wraps a step in a screen with the goods-receipt bar on top. The step gets stretch 1, so it
    // fills the remaining height.
    auto* p = new Pantalla;
    auto* caja = new QVBoxLayout(p);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);
    caja->addWidget(new BarraApp(QStringLiteral("Entrada de mercancía"), p));
    caja->addWidget(paso, 1);
    return p;
}

// Builds the proposal from JSON the way a server reply is parsed. There is one line for each
// action (SUMAR, CONFIRMAR, CREAR), plus two departments and a summary that counts one of each.
PropuestaEntrada propuestaMuestra()
{
    const QJsonObject sumar{{"linea", "ARROZ SELECTO 5LB"},
                            {"cantidad", 10},
                            {"costo_factura", 180},
                            {"confianza", 1},
                            {"accion", "SUMAR"},
                            {"producto_id", 7},
                            {"producto", "Arroz Selecto 5 lb"},
                            {"venta_actual", 225},
                            {"precio_referido", 260},
                            {"estimacion_mercado", 250},
                            {"venta_sugerida", 245},
                            {"recomendacion", "subir"},
                            {"aprendido", true}};
    const QJsonObject confirmar{{"linea", "ACEITE CRISOL 1/2 GAL"},
                                {"cantidad", 6},
                                {"costo_factura", 410},
                                {"confianza", 0.72},
                                {"accion", "CONFIRMAR"},
                                {"producto_id", 12},
                                {"producto", "Aceite Crisol 1/2 galón"},
                                {"venta_actual", 495},
                                {"nota", "La presentación no coincide del todo: revisa el tamaño."}};
    // This CREAR line has no product id and points at department 2, one of the two listed below.
    const QJsonObject crear{{"linea", "GALLETAS CLUB SOCIAL 6PQ"},
                            {"cantidad", 24},
                            {"costo_factura", 40},
                            {"accion", "CREAR"},
                            {"venta_sugerida", 55},
                            {"departamento_sugerido_id", 2}};
    return PropuestaEntrada::desde(
        QJsonObject{{"lineas", QJsonArray{sumar, confirmar, crear}},
                    {"departamentos", QJsonArray{QJsonObject{{"id", 1}, {"nombre", "Granos"}},
                                                 QJsonObject{{"id", 2}, {"nombre", "Galletas y dulces"}}}},
                    {"resumen", QJsonObject{{"sumar", 1}, {"confirmar", 1}, {"crear", 1}}}});
}

Pantalla* propuestaConTarjetas(ContextoRecorrido& c)
{
    FacturaEnCurso f;
    f.suplidor = QStringLiteral("Distribuidora Caribe");
    f.numero = QStringLiteral("B0100004512");
    f.fecha = QStringLiteral("2024-05-14");
    f.itbisPct = 18;
    f.totalDeclarado = 2780;
    f.soporteB64 = QStringLiteral("JVBERi0xLjQK");
    auto* paso = new PasoPropuesta(c.odoo, f, propuestaMuestra());
    // La línea nueva, aprobada y con sus opciones puestas: se ven las tres clases de tarjeta a la vez.
    _TarjetaPropuesta* nueva = paso->tarjetas().at(2);
    // The decision is copied, edited and written back through fijarDecision rather than changed in
    // place.
    _Decision d = nueva->decision();
    d.aprobada = true;
    d.nombre = QStringLiteral("Galletas Club Social 6 pq");
    OpcionesProducto o;
    o.base = 55;
    o.ventaPor = QStringLiteral("paquete");
    o.reglas = {{12, 50}};
    d.opciones = o;
    d.opcionesPuestas = true;
    nueva->fijarDecision(d);
    return conBarra(paso);
}

Pantalla* hechoFarmacia(ContextoRecorrido& c)
{
    // The result is parsed from JSON: one created product and two summed ones, one of which has an
    // empty category.
    const ResultadoEntrada r = ResultadoEntrada::desde(QJsonObject{
        {"aplicadas", 3},
        {"creados", QJsonArray{QJsonObject{
                        {"id", 21}, {"nombre", "Acetaminofén 500 mg x 10"}, {"categoria", "Analgésicos"}}}},
        {"sumados",
         QJsonArray{
             QJsonObject{{"id", 7}, {"nombre", "Amoxicilina 500 mg x 21"}, {"categoria", "Antibióticos"}},
             QJsonObject{{"id", 8}, {"nombre", "Suero oral fresa 500 ml"}, {"categoria", ""}}}},
        {"total", 5400}});
    // Each option pairs a name with an optional second value, and the third entry leaves it empty.
    const QList<CategoriaOpcion> categorias{{QStringLiteral("Analgésicos"), QStringLiteral("Medicamentos")},
                                            {QStringLiteral("Antibióticos"), QStringLiteral("Medicamentos")},
                                            {QStringLiteral("Sueros"), std::nullopt}};
    auto* paso =
        new PasoHecho(c.odoo, r, categorias, 5400, QStringLiteral("credito"), QStringLiteral("farmacia"));
    paso->fijarSuplidor(QStringLiteral("Farmacéutica del Este"));
    // Same copy, edit and write-back pattern as the proposal card: the first item gets a code, an
    // expiry date and the confirmed flag, then is stored with fijarItem.
    ItemEntrada primero = paso->items().at(0);
    primero.codigo = QStringLiteral("7461234500017");
    primero.confirmado = true;
    primero.vencimiento = QStringLiteral("2026-09-30");
    paso->fijarItem(0, primero);
    return conBarra(paso);
}

// La lista abierta sobre una pantalla de fondo.
Pantalla* listaAbierta(ContextoRecorrido&)
{
    // The background step is an empty widget, and the list itself opens afterwards.
    auto* p = conBarra(new QWidget);
    // This is deferred to a later event-loop turn so the dialog opens over the screen once it has
    // been returned.
    QTimer::singleShot(0, p, [p] {
        // Each entry pairs the shown text with an id string. The first entry, the new-department
        // action, carries "-1".
        const QList<EntradaLista> entradas{{QStringLiteral("＋ Nuevo departamento…"), QStringLiteral("-1")},
                                           {QStringLiteral("Bebidas"), QStringLiteral("3")},
                                           {QStringLiteral("Galletas y dulces"), QStringLiteral("2")},
                                           {QStringLiteral("Granos"), QStringLiteral("1")},
                                           {QStringLiteral("Lácteos"), QStringLiteral("4")},
                                           {QStringLiteral("Limpieza"), QStringLiteral("5")}};
        tarin::lanzar([](Pantalla* p, QList<EntradaLista> e) -> QCoro::Task<> {
            co_await elegirConBusqueda(p, QStringLiteral("Elegir departamento"), e);
        }(p, entradas));
    });
    return p;
}

} // namespace

// Registers the three captures under their tour names, each bound to a named function in this
// file.
TARIN_RECORRIDO("entrada_propuesta", propuestaConTarjetas)
TARIN_RECORRIDO("entrada_hecho", hechoFarmacia)
TARIN_RECORRIDO("elegir_con_busqueda", listaAbierta)
