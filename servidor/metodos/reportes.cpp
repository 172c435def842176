// Lo que el contable pide cada mes, calculado en cada llamada de lo guardado: los formatos 606 (compras),
// 607 (ventas) y 608 (comprobantes anulados) de la DGII, la exportación de ventas y los soportes del mes.
// Los TXT siguen el formato de envío de datos de la DGII: una cabecera "606|RNC|AAAAMM|cantidad" y una línea
// por registro con los campos separados por "|".

#include "servidor/base_tienda.h"
#include "servidor/contabilidad/libro.h"
#include "servidor/contabilidad/movimientos.h"
#include "servidor/entorno.h"
#include "servidor/metodos/metodos.h"
#include "servidor/metodos/ventas.h"
#include "servidor/modelo.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace TarinTienda {

namespace {

using Contabilidad::aCentavos;
using Contabilidad::aPesos;

const QString modeloEntrada = QStringLiteral("tarin.entrada.mercancia");
const QString cobrada = QStringLiteral("o.state IN ('paid', 'done', 'invoiced')");
// Una factura de consumo de este monto o más se reporta con el documento del comprador.
constexpr qint64 consumoDetallado = 25000000; // RD$250,000 en centavos

struct Mes
{
    QDate primero;
    QString desde, hasta; // límites UTC del mes de la tienda
    QString periodo;      // AAAAMM
};

Mes mesDe(const Llamada& l, const QString& metodo)
{
    const QDate primero = Contabilidad::mesPedido(l, metodo);
    return {primero, inicioDiaUtc(primero), inicioDiaUtc(primero.addMonths(1)),
            primero.toString(QStringLiteral("yyyyMM"))};
}

// Monto de la DGII: punto decimal, dos decimales, sin separador de miles.
QString monto(qint64 centavos)
{
    const QString signo = centavos < 0 ? QStringLiteral("-") : QString();
    const qint64 a = std::abs(centavos);
    return QStringLiteral("%1%2.%3").arg(signo).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString cifras(const QString& texto)
{
    QString r;
    for (const QChar c : texto)
        if (c.isDigit()) r += c;
    return r;
}

// Un RNC (9 cifras) o una cédula (11); vacío si no tiene esa forma.
QString documento(const QString& texto)
{
    const QString d = cifras(texto);
    return d.size() == 9 || d.size() == 11 ? d : QString();
}

// Tipo de identificación de la DGII: 1 RNC, 2 cédula.
QString tipoDocumento(const QString& doc)
{
    return doc.size() == 9 ? QStringLiteral("1") : doc.size() == 11 ? QStringLiteral("2") : QString();
}

// "AAAA-MM-DD" (o con hora) a "AAAAMMDD"; vacío si no es una fecha.
QString diaDgii(const QString& dia)
{
    const QDate d = QDate::fromString(dia.left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

// El día de la tienda de un instante UTC guardado, "AAAA-MM-DD".
QString diaTienda(const QString& utc)
{
    return Contabilidad::horaTienda(utc).left(10);
}

QString rncEmpresa(Entorno& env)
{
    QSqlQuery q = env.base().ejecutar(QStringLiteral("SELECT vat FROM res_company ORDER BY id LIMIT 1"));
    return q.next() ? cifras(q.value(0).toString()) : QString();
}

struct Txt
{
    QByteArray bytes;
    QString nombre;
};

// Cabecera y registros; líneas terminadas en CRLF, como las deja la herramienta de la DGII.
Txt txtDgii(const QString& formato, const QString& rnc, const QString& periodo, const QList<QStringList>& lineas)
{
    QString t = QStringLiteral("%1|%2|%3|%4\r\n").arg(formato, rnc, periodo).arg(lineas.size());
    for (const QStringList& l : lineas)
        t += l.join(QLatin1Char('|')) + QStringLiteral("\r\n");
    return {t.toUtf8(), QStringLiteral("DGII_F_%1_%2_%3.TXT").arg(formato, rnc, periodo)};
}

QJsonObject conTxt(QJsonObject r, const Txt& t, const Mes& mes, qint64 cantidad)
{
    r.insert(QStringLiteral("cantidad"), cantidad);
    r.insert(QStringLiteral("txt_b64"), QString::fromLatin1(t.bytes.toBase64()));
    r.insert(QStringLiteral("nombre"), t.nombre);
    r.insert(QStringLiteral("periodo"), mes.periodo);
    return r;
}

// ---- 606: compras ----

struct Compra606
{
    QString suplidor, referencia; // referencia: cómo la reconoce la persona en un aviso
    QString rnc, ncf;
    QString tipoBienes; // 01–11
    QString fecha;      // del comprobante, AAAA-MM-DD
    QString fechaPago;  // AAAA-MM-DD o vacía
    QString formaPago;  // 01–07
    qint64 servicios = 0, bienes = 0, itbis = 0;
};

// El día del último abono de una cuenta por pagar ya saldada; vacío si sigue pendiente.
QString diaDePago(Entorno& env, qint64 movimiento)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT MAX(a.fecha) FROM tarin_movimiento_abono a JOIN tarin_movimiento m ON "
                       "m.id = a.movimiento_id WHERE m.id = ? AND m.state = 'pagado'"),
        {movimiento});
    return q.next() && !q.value(0).isNull() ? diaTienda(q.value(0).toString()) : QString();
}

// Tipo de bienes y servicios de la DGII de una categoría de gasto.
QString tipoDeCategoria(const QString& categoria)
{
    if (categoria == Contabilidad::categoriaMercancia) return QStringLiteral("09"); // costo de venta
    if (categoria == QLatin1String("Alquiler")) return QStringLiteral("03");       // arrendamientos
    if (categoria == QLatin1String("Impuestos y tasas")) return QStringLiteral("06"); // otras deducciones
    return QStringLiteral("02"); // trabajos, suministros y servicios
}

QString formaDeMetodo(const QString& metodo)
{
    if (metodo == QLatin1String("Efectivo")) return QStringLiteral("01");
    if (metodo == QLatin1String("Tarjeta")) return QStringLiteral("03");
    return QStringLiteral("02"); // transferencia, cheque o depósito
}

// Las entradas de mercancía del mes (cuando entraron a la tienda).
QList<Compra606> comprasDeEntradas(Entorno& env, const Mes& mes, QHash<QString, QString>& registroVisto)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT e.id, e.name, COALESCE(e.suplidor, ''), COALESCE(e.rnc, ''), COALESCE(e.ncf, ''), "
                       "COALESCE(e.numero, ''), e.fecha_factura, e.fecha, e.modo, COALESCE(e.total, 0), "
                       "COALESCE(e.itbis, 0), (SELECT m.id FROM tarin_movimiento m WHERE m.tarin_origen_modelo = ? "
                       "AND m.tarin_origen_id = e.id LIMIT 1) "
                       "FROM tarin_entrada_mercancia e WHERE e.fecha >= ? AND e.fecha < ? ORDER BY e.fecha, e.id"),
        {modeloEntrada, mes.desde, mes.hasta});
    struct Fila
    {
        Compra606 c;
        QString numero, modo, entro;
        qint64 deuda = 0;
    };
    QList<Fila> filas;
    while (q.next()) {
        Fila f;
        f.c.referencia = q.value(1).toString();
        f.c.suplidor = q.value(2).toString();
        f.c.rnc = documento(q.value(3).toString());
        f.c.ncf = q.value(4).toString();
        f.numero = q.value(5).toString();
        f.entro = diaTienda(q.value(7).toString());
        f.c.fecha = QDate::fromString(q.value(6).toString(), Qt::ISODate).isValid() ? q.value(6).toString() : f.entro;
        f.modo = q.value(8).toString();
        const qint64 total = aCentavos(q.value(9).toDouble());
        f.c.itbis = aCentavos(q.value(10).toDouble());
        f.c.bienes = total - f.c.itbis;
        f.deuda = q.value(11).toLongLong();
        filas << f;
    }
    q.finish();
    QList<Compra606> r;
    for (Fila& f : filas) {
        // Lo que faltó al entrar puede estar ahora: una lectura guardada o el registro DGII importado después.
        if (f.c.rnc.isEmpty() || f.c.ncf.isEmpty()) {
            const auto [rnc, ncf] = fiscalDeCompra(env, f.c.suplidor, f.numero, &registroVisto);
            if (f.c.rnc.isEmpty()) f.c.rnc = documento(rnc);
            if (f.c.ncf.isEmpty()) f.c.ncf = ncf;
        }
        if (f.c.referencia.isEmpty()) f.c.referencia = f.numero;
        f.c.tipoBienes = QStringLiteral("09");
        if (f.modo == QLatin1String("contado")) {
            f.c.formaPago = QStringLiteral("01");
            f.c.fechaPago = f.entro;
        } else {
            // A crédito, o sólo el documento: el pago no pasó por la tienda al entrar.
            f.c.formaPago = QStringLiteral("04");
            if (f.deuda) f.c.fechaPago = diaDePago(env, f.deuda);
        }
        r << f.c;
    }
    return r;
}

// Los gastos y cuentas por pagar registrados en el mes, salvo la deuda de una entrada de mercancía (ya está
// como compra).
QList<Compra606> comprasDeMovimientos(Entorno& env, const Mes& mes, QHash<QString, QString>& registroVisto)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT id, tipo, COALESCE(monto, 0), COALESCE(categoria, ''), COALESCE(suplidor, ''), "
                       "COALESCE(num_factura, ''), COALESCE(metodo, ''), fecha, COALESCE(descripcion, '') "
                       "FROM tarin_movimiento WHERE fecha >= ? AND fecha < ? AND "
                       "(tarin_origen_modelo IS NULL OR tarin_origen_modelo != ?) ORDER BY fecha, id"),
        {mes.desde, mes.hasta, modeloEntrada});
    struct Fila
    {
        Compra606 c;
        qint64 id = 0;
        QString numero;
        bool gasto = false;
    };
    QList<Fila> filas;
    while (q.next()) {
        Fila f;
        f.id = q.value(0).toLongLong();
        f.gasto = q.value(1).toString() == Contabilidad::tipoGasto;
        const qint64 total = aCentavos(q.value(2).toDouble());
        const QString categoria = q.value(3).toString();
        f.c.suplidor = q.value(4).toString();
        f.numero = q.value(5).toString();
        f.c.referencia = f.numero.isEmpty() ? q.value(8).toString() : f.numero;
        f.c.fecha = diaTienda(q.value(7).toString());
        f.c.tipoBienes = tipoDeCategoria(categoria);
        // El gasto no separa el ITBIS: todo el monto va como bienes o servicios.
        (categoria == Contabilidad::categoriaMercancia ? f.c.bienes : f.c.servicios) = total;
        if (f.gasto) {
            f.c.formaPago = formaDeMetodo(q.value(6).toString());
            f.c.fechaPago = f.c.fecha;
        } else {
            f.c.formaPago = QStringLiteral("04");
        }
        filas << f;
    }
    q.finish();
    QList<Compra606> r;
    for (Fila& f : filas) {
        const auto [rnc, ncf] = fiscalDeCompra(env, f.c.suplidor, f.numero, &registroVisto);
        f.c.rnc = documento(rnc);
        f.c.ncf = ncf;
        if (!f.gasto) f.c.fechaPago = diaDePago(env, f.id);
        r << f.c;
    }
    return r;
}

QJsonValue reporte606(Llamada& l)
{
    const Mes mes = mesDe(l, QStringLiteral("reporte_606_app"));
    QHash<QString, QString> registroVisto;
    QList<Compra606> compras = comprasDeEntradas(l.env, mes, registroVisto);
    // Un gasto con el mismo comprobante que una entrada es la misma factura anotada dos veces: cuenta la
    // entrada, que lleva el ITBIS separado.
    QSet<QString> yaEstan;
    for (const Compra606& c : std::as_const(compras))
        if (!c.ncf.isEmpty()) yaEstan.insert(c.rnc + QLatin1Char('|') + c.ncf);
    for (const Compra606& c : comprasDeMovimientos(l.env, mes, registroVisto))
        if (c.ncf.isEmpty() || !yaEstan.contains(c.rnc + QLatin1Char('|') + c.ncf)) compras << c;

    QList<QStringList> lineas;
    QJsonArray filas, avisos;
    qint64 totalBienes = 0, totalServicios = 0, totalItbis = 0;
    for (const Compra606& c : std::as_const(compras)) {
        if (c.rnc.isEmpty() || c.ncf.isEmpty()) {
            avisos.append(QJsonObject{
                {QStringLiteral("suplidor"), c.suplidor.isEmpty() ? c.referencia : c.suplidor},
                {QStringLiteral("motivo"), c.rnc.isEmpty() && c.ncf.isEmpty() ? QStringLiteral("Sin RNC ni NCF")
                                           : c.rnc.isEmpty()                  ? QStringLiteral("Sin RNC")
                                                                              : QStringLiteral("Sin NCF")},
                {QStringLiteral("referencia"), c.referencia},
                {QStringLiteral("fecha"), diaDgii(c.fecha)},
                {QStringLiteral("monto"), aPesos(c.bienes + c.servicios + c.itbis)}});
            continue;
        }
        const QString cero = monto(0);
        lineas << QStringList{c.rnc,
                              tipoDocumento(c.rnc),
                              c.tipoBienes,
                              c.ncf,
                              QString(), // NCF modificado
                              diaDgii(c.fecha),
                              diaDgii(c.fechaPago),
                              monto(c.servicios),
                              monto(c.bienes),
                              monto(c.servicios + c.bienes),
                              monto(c.itbis),
                              cero,            // ITBIS retenido
                              cero,            // ITBIS sujeto a proporcionalidad
                              cero,            // ITBIS llevado al costo
                              monto(c.itbis),  // ITBIS por adelantar
                              cero,            // ITBIS percibido en compras
                              QString(),       // tipo de retención en ISR
                              cero,            // monto de retención renta
                              cero,            // ISR percibido en compras
                              cero,            // impuesto selectivo al consumo
                              cero,            // otros impuestos o tasas
                              cero,            // propina legal
                              c.formaPago};
        filas.append(QJsonObject{{QStringLiteral("fecha"), diaDgii(c.fecha)},
                                 {QStringLiteral("forma_pago"), c.formaPago},
                                 {QStringLiteral("suplidor"), c.suplidor},
                                 {QStringLiteral("rnc"), c.rnc},
                                 {QStringLiteral("ncf"), c.ncf},
                                 {QStringLiteral("tipo_bienes"), c.tipoBienes},
                                 {QStringLiteral("bienes"), aPesos(c.bienes)},
                                 {QStringLiteral("servicios"), aPesos(c.servicios)},
                                 {QStringLiteral("itbis"), aPesos(c.itbis)}});
        totalBienes += c.bienes;
        totalServicios += c.servicios;
        totalItbis += c.itbis;
    }
    const Txt t = txtDgii(QStringLiteral("606"), rncEmpresa(l.env), mes.periodo, lineas);
    return conTxt(QJsonObject{{QStringLiteral("total_bienes"), aPesos(totalBienes)},
                              {QStringLiteral("total_servicios"), aPesos(totalServicios)},
                              {QStringLiteral("total_itbis"), aPesos(totalItbis)},
                              {QStringLiteral("filas"), filas},
                              {QStringLiteral("avisos"), avisos}},
                  t, mes, lineas.size());
}

// ---- Ventas: 607 y exportación ----

struct VentaMes
{
    qint64 id = 0;
    QString nombre, fechaUtc, encf, tipo, emision, metodo, cliente, rnc;
    qint64 total = 0, itbis = 0, subtotal = 0;
    bool devolucion = false;
};

// Las ventas y devoluciones cobradas del mes de la tienda, en orden; las anuladas no.
QList<VentaMes> ventasDelMes(Entorno& env, const Mes& mes)
{
    QSqlQuery q = env.base().ejecutar(
        QStringLiteral("SELECT o.id, o.name, o.date_order, COALESCE(o.encf, ''), COALESCE(o.ecf_tipo, ''), "
                       "COALESCE(o.ecf_fecha_emision, ''), lower(COALESCE(o.tarin_metodo, '')), "
                       "COALESCE(p.name, ''), COALESCE(p.vat, ''), COALESCE(o.amount_total, 0), "
                       "COALESCE(o.amount_tax, 0), o.tarin_devolucion_de IS NOT NULL "
                       "FROM pos_order o LEFT JOIN res_partner p ON p.id = o.partner_id "
                       "WHERE %1 AND o.date_order >= ? AND o.date_order < ? ORDER BY o.date_order, o.id")
            .arg(cobrada),
        {mes.desde, mes.hasta});
    QList<VentaMes> r;
    while (q.next()) {
        VentaMes v;
        v.id = q.value(0).toLongLong();
        v.nombre = q.value(1).toString();
        v.fechaUtc = q.value(2).toString();
        v.encf = q.value(3).toString();
        v.tipo = q.value(4).toString();
        v.emision = q.value(5).toString();
        v.metodo = q.value(6).toString();
        v.cliente = q.value(7).toString();
        v.rnc = cifras(q.value(8).toString());
        v.total = aCentavos(q.value(9).toDouble());
        v.itbis = aCentavos(q.value(10).toDouble());
        v.subtotal = v.total - v.itbis;
        v.devolucion = q.value(11).toBool();
        r << v;
    }
    return r;
}

QString diaDeVenta(const VentaMes& v)
{
    return v.emision.isEmpty() ? diaTienda(v.fechaUtc) : v.emision;
}

// Una venta sin e-CF se detalla en el 607 cuando el comprador dio su documento o pasa del tope de consumo;
// las demás van resumidas en la declaración del ITBIS.
bool seDetalla(const VentaMes& v)
{
    return !v.devolucion && (!documento(v.rnc).isEmpty() || v.total >= consumoDetallado);
}

QJsonValue reporte607(Llamada& l)
{
    const Mes mes = mesDe(l, QStringLiteral("reporte_607_app"));
    QJsonArray ecfFilas, noEcfFilas;
    QList<QStringList> lineas;
    qint64 ecfCantidad = 0, ecfTotal = 0, ecfItbis = 0;
    qint64 sinCantidad = 0, sinTotal = 0, sinItbis = 0;
    for (const VentaMes& v : ventasDelMes(l.env, mes)) {
        if (!v.encf.isEmpty()) {
            // Llegan solas a la DGII: sólo se cuentan, con sus notas de crédito restando.
            if (!v.devolucion) ++ecfCantidad;
            ecfTotal += v.total;
            ecfItbis += v.itbis;
            ecfFilas.append(QJsonObject{{QStringLiteral("fecha"), diaDgii(diaDeVenta(v))},
                                        {QStringLiteral("encf"), v.encf},
                                        {QStringLiteral("tipo"), v.tipo},
                                        {QStringLiteral("cliente"), v.cliente},
                                        {QStringLiteral("rnc"), documento(v.rnc)},
                                        {QStringLiteral("total"), aPesos(v.total)},
                                        {QStringLiteral("itbis"), aPesos(v.itbis)}});
            continue;
        }
        if (!v.devolucion) ++sinCantidad;
        sinTotal += v.total;
        sinItbis += v.itbis;
        if (!seDetalla(v)) continue;
        const QString doc = documento(v.rnc);
        const QString cero = monto(0);
        auto pago = [&](const char* metodo) {
            return v.metodo == QLatin1String(metodo) ? monto(v.total) : cero;
        };
        const bool otro = !QStringList{QStringLiteral("efectivo"), QStringLiteral("transferencia"),
                                       QStringLiteral("tarjeta"), QStringLiteral("credito")}
                               .contains(v.metodo);
        lineas << QStringList{doc,
                              tipoDocumento(doc),
                              QString(), // NCF: este servidor sólo emite e-CF; la venta no lleva comprobante
                              QString(), // NCF modificado
                              QStringLiteral("01"), // ingresos por operaciones
                              diaDgii(diaDeVenta(v)),
                              QString(), // fecha de retención
                              monto(v.subtotal),
                              monto(v.itbis),
                              cero, // ITBIS retenido por terceros
                              cero, // ITBIS percibido
                              cero, // ISR retenido por terceros
                              cero, // ISR percibido
                              cero, // impuesto selectivo al consumo
                              cero, // otros impuestos o tasas
                              cero, // propina legal
                              pago("efectivo"),
                              pago("transferencia"),
                              pago("tarjeta"),
                              pago("credito"),
                              cero, // bonos o certificados de regalo
                              cero, // permuta
                              otro ? monto(v.total) : cero};
        noEcfFilas.append(QJsonObject{{QStringLiteral("fecha"), diaDgii(diaDeVenta(v))},
                                      {QStringLiteral("recibo"), v.nombre},
                                      {QStringLiteral("cliente"), v.cliente},
                                      {QStringLiteral("rnc"), doc},
                                      {QStringLiteral("total"), aPesos(v.total)},
                                      {QStringLiteral("itbis"), aPesos(v.itbis)}});
    }
    const Txt t = txtDgii(QStringLiteral("607"), rncEmpresa(l.env), mes.periodo, lineas);
    return conTxt(
        QJsonObject{{QStringLiteral("ecf"), QJsonObject{{QStringLiteral("cantidad"), ecfCantidad},
                                                        {QStringLiteral("total"), aPesos(ecfTotal)},
                                                        {QStringLiteral("itbis"), aPesos(ecfItbis)}}},
                    {QStringLiteral("ecf_filas"), ecfFilas},
                    {QStringLiteral("no_ecf_cantidad"), lineas.size()},
                    {QStringLiteral("no_ecf_filas"), noEcfFilas},
                    {QStringLiteral("sin_comprobante"), QJsonObject{{QStringLiteral("cantidad"), sinCantidad},
                                                                    {QStringLiteral("total"), aPesos(sinTotal)},
                                                                    {QStringLiteral("itbis"), aPesos(sinItbis)}}}},
        t, mes, lineas.size());
}

QString nombreDePago(const QString& metodo)
{
    if (metodo == QLatin1String("efectivo")) return QStringLiteral("Efectivo");
    if (metodo == QLatin1String("tarjeta")) return QStringLiteral("Tarjeta");
    if (metodo == QLatin1String("transferencia")) return QStringLiteral("Transferencia");
    if (metodo == QLatin1String("credito")) return QStringLiteral("Crédito");
    return metodo;
}

QJsonValue ventasMesExport(Llamada& l)
{
    const Mes mes = mesDe(l, QStringLiteral("ventas_mes_export_app"));
    QJsonArray filas;
    qint64 cantidad = 0, total = 0, itbis = 0;
    for (const VentaMes& v : ventasDelMes(l.env, mes)) {
        if (!v.devolucion) ++cantidad;
        total += v.total;
        itbis += v.itbis;
        const QString hora = Contabilidad::horaTienda(v.fechaUtc);
        const QDate dia = QDate::fromString(hora.left(10), Qt::ISODate);
        filas.append(QJsonObject{{QStringLiteral("fecha"), dia.toString(QStringLiteral("dd/MM/yyyy")) +
                                                               QLatin1Char(' ') + hora.mid(11)},
                                 {QStringLiteral("recibo"), v.nombre},
                                 {QStringLiteral("encf"), v.encf},
                                 {QStringLiteral("tipo"), v.tipo},
                                 {QStringLiteral("cliente"), v.cliente},
                                 {QStringLiteral("rnc"), v.rnc},
                                 {QStringLiteral("subtotal"), aPesos(v.subtotal)},
                                 {QStringLiteral("itbis"), aPesos(v.itbis)},
                                 {QStringLiteral("total"), aPesos(v.total)},
                                 {QStringLiteral("pago"), nombreDePago(v.metodo)}});
    }
    return QJsonObject{{QStringLiteral("mes"), mes.primero.toString(QStringLiteral("yyyy-MM"))},
                       {QStringLiteral("filas"), filas},
                       {QStringLiteral("resumen"), QJsonObject{{QStringLiteral("cantidad"), cantidad},
                                                               {QStringLiteral("itbis"), aPesos(itbis)},
                                                               {QStringLiteral("total"), aPesos(total)}}}};
}

// ---- 608: comprobantes anulados ----

QJsonValue reporte608(Llamada& l)
{
    const Mes mes = mesDe(l, QStringLiteral("reporte_608_app"));
    // El mes en que se anuló, que es el que se declara; una anulada sin esa fecha (hecha a mano), el de la venta.
    QSqlQuery q = l.env.base().ejecutar(
        QStringLiteral("SELECT name, encf, COALESCE(ecf_fecha_emision, ''), date_order, "
                       "COALESCE(tarin_tipo_anulacion, '') FROM pos_order WHERE state = 'cancel' AND "
                       "COALESCE(encf, '') != '' AND COALESCE(tarin_fecha_anulacion, date_order) >= ? AND "
                       "COALESCE(tarin_fecha_anulacion, date_order) < ? "
                       "ORDER BY COALESCE(tarin_fecha_anulacion, date_order), id"),
        {mes.desde, mes.hasta});
    QList<QStringList> lineas;
    QJsonArray filas;
    while (q.next()) {
        const QString emision = q.value(2).toString();
        const QString fecha = diaDgii(emision.isEmpty() ? diaTienda(q.value(3).toString()) : emision);
        const QString tipo = q.value(4).toString().isEmpty() ? QStringLiteral("04") : q.value(4).toString();
        lineas << QStringList{q.value(1).toString(), fecha, tipo};
        filas.append(QJsonObject{{QStringLiteral("venta"), q.value(0).toString()},
                                 {QStringLiteral("encf"), q.value(1).toString()},
                                 {QStringLiteral("fecha"), fecha},
                                 {QStringLiteral("tipo_anulacion"), tipo}});
    }
    q.finish();
    const Txt t = txtDgii(QStringLiteral("608"), rncEmpresa(l.env), mes.periodo, lineas);
    return conTxt(QJsonObject{{QStringLiteral("filas"), filas}}, t, mes, lineas.size());
}

// ---- Soportes del mes ----

// De dónde salen los soportes: los documentos guardados de las facturas de compra, de los gastos (la foto del
// comprobante) y de las ventas por transferencia. `columnas` da suplidor, monto y ref del registro `r`.
struct Fuente
{
    const char* modelo;
    const char* tabla;
    const char* fecha; // instante UTC del registro
    const char* columnas;
    const char* origen;
};
constexpr Fuente fuentes[] = {
    {"tarin.entrada.mercancia", "tarin_entrada_mercancia", "r.fecha",
     "COALESCE(r.suplidor, ''), r.total, COALESCE(r.numero, '')", "factura"},
    {"tarin.movimiento", "tarin_movimiento", "r.fecha",
     "COALESCE(r.suplidor, ''), r.monto, COALESCE(r.num_factura, '')", "gasto"},
    {"pos.order", "pos_order", "r.date_order", "'', r.amount_total, COALESCE(NULLIF(r.encf, ''), r.name)", "venta"},
};

QJsonValue soportesDelMes(Llamada& l)
{
    const Mes mes = mesDe(l, QStringLiteral("soportes_del_mes_app"));
    struct Soporte
    {
        QString orden; // instante UTC del registro
        qint64 id = 0;
        QJsonObject json;
    };
    QList<Soporte> soportes;
    for (const Fuente& f : fuentes) {
        QSqlQuery q = l.env.base().ejecutar(
            QStringLiteral("SELECT a.id, a.name, COALESCE(a.mimetype, ''), %1, %2 FROM ir_attachment a JOIN %3 r "
                           "ON r.id = a.res_id WHERE a.res_model = ? AND %1 >= ? AND %1 < ?")
                .arg(QLatin1String(f.fecha), QLatin1String(f.columnas), QLatin1String(f.tabla)),
            {QString::fromLatin1(f.modelo), mes.desde, mes.hasta});
        while (q.next()) {
            const QString utc = q.value(3).toString();
            const QDate dia = QDate::fromString(diaTienda(utc), Qt::ISODate);
            soportes << Soporte{utc, q.value(0).toLongLong(),
                                QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()},
                                            {QStringLiteral("nombre"), q.value(1).toString()},
                                            {QStringLiteral("mimetype"), q.value(2).toString()},
                                            {QStringLiteral("fecha"), dia.toString(QStringLiteral("dd/MM/yyyy"))},
                                            {QStringLiteral("suplidor"), q.value(4).toString()},
                                            {QStringLiteral("monto"), aPesos(aCentavos(q.value(5).toDouble()))},
                                            {QStringLiteral("ref"), q.value(6).toString()},
                                            {QStringLiteral("origen"), QLatin1String(f.origen)}}};
        }
    }
    // En el orden en que se registraron.
    std::sort(soportes.begin(), soportes.end(), [](const Soporte& a, const Soporte& b) {
        return std::tie(a.orden, a.id) < std::tie(b.orden, b.id);
    });
    QJsonArray items;
    for (const Soporte& s : std::as_const(soportes))
        items.append(s.json);
    return QJsonObject{{QStringLiteral("mes"), mes.primero.toString(QStringLiteral("yyyy-MM"))},
                       {QStringLiteral("items"), items}};
}

QJsonValue soportePdf(Llamada& l)
{
    const std::optional<qint64> id = Contabilidad::idDeValor(l.argumento(0, QStringLiteral("id")));
    QSqlQuery q = l.env.base().ejecutar(
        QStringLiteral("SELECT name, COALESCE(mimetype, ''), datas, res_model FROM ir_attachment WHERE id = ?"),
        {id.value_or(0)});
    // Sólo los documentos que listan los soportes del mes.
    const bool esSoporte = id && q.next() && std::any_of(std::begin(fuentes), std::end(fuentes), [&](const Fuente& f) {
        return q.value(3).toString() == QLatin1String(f.modelo);
    });
    if (!esSoporte) return Contabilidad::rechazo(QStringLiteral("Ese soporte no existe."));
    return QJsonObject{{QStringLiteral("nombre"), q.value(0).toString()},
                       {QStringLiteral("mimetype"), q.value(1).toString()},
                       {QStringLiteral("b64"), QString::fromLatin1(q.value(2).toByteArray().toBase64())}};
}

} // namespace

void registrarReportes(Registro& r)
{
    r.metodo(modeloVenta, QStringLiteral("reporte_606_app"), reporte606);
    r.metodo(modeloVenta, QStringLiteral("reporte_607_app"), reporte607);
    r.metodo(modeloVenta, QStringLiteral("reporte_608_app"), reporte608);
    r.metodo(modeloVenta, QStringLiteral("ventas_mes_export_app"), ventasMesExport);
    r.metodo(modeloVenta, QStringLiteral("soportes_del_mes_app"), soportesDelMes);
    r.metodo(modeloVenta, QStringLiteral("soporte_pdf_app"), soportePdf);
}

} // namespace TarinTienda
