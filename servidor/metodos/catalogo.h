#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace TarinTienda {

class Entorno;
struct Llamada;

// Catálogo: cada producto es una plantilla (product.template, donde viven sus datos) con una sola
// variante (product.product, la que se vende) que le delega sus campos.
inline const QString modeloPlantillas = QStringLiteral("product.template");
inline const QString modeloVariantes = QStringLiteral("product.product");
inline const QString modeloCategorias = QStringLiteral("pos.category");
inline const QString modeloUnidades = QStringLiteral("uom.uom");

// Precio de lista, costo o precio de una línea de venta: de 0 a cien millones de pesos. Más que eso es un
// error de tecleo (o un ataque) y haría totales sin centavos exactos.
constexpr double precioMaximo = 1e8;

// Negativa para la persona ({"error": texto}) y éxito ({"ok": true}) de los métodos del catálogo.
QJsonObject negativaCatalogo(const QString& texto);
QJsonObject hechoCatalogo();
// Argumento i (o el nombrado) como id de registro; ValidationError si no lo es.
qint64 idDeArgumento(const Llamada& l, int i, const QString& nombre, const QString& metodo);
// Un código llega como texto (o como número si lo mandó otro programa); se compara sin espacios alrededor.
QString codigoDe(const Llamada& l, int i, const QString& metodo);
// El producto activo (plantilla) que ya tiene ese código de barras, salvo `salvo`; 0 si ninguno. Los
// archivados que lo tengan lo sueltan.
qint64 duenoDeCodigo(Entorno& env, const QString& codigo, qint64 salvo);
// "El código … ya está asignado a «[ref] nombre».": el aviso que nombra al otro producto.
QString codigoYaAsignado(Entorno& env, const QString& codigo, qint64 otro);

// Campos de un artículo como los pide la pantalla de venta, con el costo.
const QStringList& camposArticulo();

// La variante vendible y activa que tiene el código (de barras, referencia interna, o referencia numérica de
// una etiqueta de balanza); 0 si ninguna.
qint64 varianteDeCodigo(Entorno& env, const QString& codigo);
qint64 plantillaDeVariante(Entorno& env, qint64 variante);

// Existencia de un producto (por su variante). Sólo la toca el servidor: ventas, inventario, demostración.
// Cambia el write_date de la plantilla y de la variante, que la muestra.
void fijarExistencia(Entorno& env, qint64 variante, double cantidad);
void moverExistencia(Entorno& env, qint64 variante, double diferencia);

// Unidad por nombre ("Unidades", "kg"…), creada la primera vez que se pide.
qint64 unidad(Entorno& env, const QString& nombre);

// Giro de la tienda (parámetro "tarin.giro"); "minimarket" cuando no está puesto.
QString giroTienda(Entorno& env);

} // namespace TarinTienda
