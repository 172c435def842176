#include "servidor/lectura/lector_factura.h"
#include "servidor/metodos/metodos.h"
#include "servidor/modelo.h"

namespace TarinTienda {

// La imagen en base64 del primer argumento (o "imagen_b64"); lo que no es base64 va tal cual y da el
// error de imagen que no se puede leer.
QByteArray imagenDeLectura(const QJsonArray& args, const QJsonObject& kwargs)
{
    const QJsonValue v = args.isEmpty() ? kwargs.value(QStringLiteral("imagen_b64")) : args.at(0);
    const QByteArray texto = v.toString().toLatin1();
    auto r = QByteArray::fromBase64Encoding(texto, QByteArray::AbortOnBase64DecodingErrors);
    return r ? *r : texto;
}

void registrarLectura(Registro& r)
{
    // La lectura de una vez. El servidor la adelanta en el grupo de hilos de la lectura y la deja aquí;
    // sin sockets (o si no se adelantó) se lee en el momento.
    r.metodo(QStringLiteral("product.template"), QStringLiteral("leer_factura"),
             [](Llamada& l) -> QJsonValue {
                 const QJsonObject* hecha = UsoDeLecturaHecha::actual();
                 const QJsonObject r =
                     hecha ? *hecha : LectorFactura::leerDeUnaVez(imagenDeLectura(l.args, l.kwargs));
                 if (!r.contains(QStringLiteral("error"))) guardarLecturaFactura(l.env, r);
                 return r;
             });
}

} // namespace TarinTienda
