#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <map>

namespace TarinTienda {

class Entorno;
class Sesiones;

// Tipos de campo de Odoo que el servidor sabe guardar (char, text, integer, float, boolean, date,
// datetime, many2one, binary, selection, many2many).
enum class TipoCampo
{
    Caracter,
    Texto,
    Entero,
    Decimal,
    Logico,
    Fecha,
    FechaHora,
    Relacion,
    Binario,
    Seleccion,
    Muchos, // many2many: sus pares viven en una tabla aparte, no en una columna
};

struct Campo
{
    QString nombre;
    TipoCampo tipo = TipoCampo::Caracter;
    QString comodelo;      // modelo destino de una relación
    QStringList opciones;  // claves válidas de una selección
    QJsonValue porDefecto; // valor al crear en forma Odoo; Null = sin valor
    bool requerido = false;
    bool privado = false;     // nunca sale del servidor ni entra en un dominio
    bool soloLectura = false; // sólo lo escribe el propio servidor
    bool unico = false;
    bool indexado = false; // con índice propio: se busca por rangos (fechas)
    // Campo relacionado "relacion.campo": no es columna; se lee, filtra, ordena y escribe a través de la
    // relación (many2one de este modelo). Su tipo es el del campo destino.
    QString relacionado;
    // Imagen reducida que el servidor calcula al guardar la imagen origen (lado mayor hasta ladoImagen).
    QString imagenDe;
    int ladoImagen = 0;
    // Límites de un decimal; cualquier decimal además debe ser finito y no pasar de decimalMaximo.
    double minimo = -decimalMaximo;
    double maximo = decimalMaximo;

    // Ningún monto de la tienda llega a un billón; más allá los centavos dejan de ser exactos.
    static constexpr double decimalMaximo = 1e12;
    // Largo de un texto (char) y de un texto largo (text), en caracteres: una carga de megas no es un dato.
    static constexpr qsizetype caracterMaximo = 1000;
    static constexpr qsizetype textoMaximo = 20000;

    Campo& obligatorio()
    {
        requerido = true;
        return *this;
    }
    Campo& oculto()
    {
        privado = true;
        return *this;
    }
    Campo& deSoloLectura()
    {
        soloLectura = true;
        return *this;
    }
    Campo& irrepetible()
    {
        unico = true;
        return *this;
    }
    Campo& conIndice()
    {
        indexado = true;
        return *this;
    }
    Campo& entre(double desde, double hasta)
    {
        minimo = desde;
        maximo = hasta;
        return *this;
    }
    Campo& conDefecto(QJsonValue valor)
    {
        porDefecto = std::move(valor);
        return *this;
    }

    QString tipoSql() const;
    // Tiene columna propia en la tabla del modelo.
    bool almacenado() const { return relacionado.isEmpty() && tipo != TipoCampo::Muchos; }
    // Tabla de pares de un many2many propio (columnas registro_id, destino_id).
    QString tablaRelacion(const QString& tablaModelo) const;
    // "relacion" y "campo" de un campo relacionado.
    QString relacionDelRelacionado() const { return relacionado.section(QLatin1Char('.'), 0, 0); }
    QString destinoDelRelacionado() const { return relacionado.section(QLatin1Char('.'), 1); }
    bool esTextual() const
    {
        return tipo == TipoCampo::Caracter || tipo == TipoCampo::Texto || tipo == TipoCampo::Seleccion;
    }

    // Valor de la petición → valor de la columna; lanza ErrorOdoo de validación si no encaja.
    QVariant aColumna(const QJsonValue& valor, const QString& modelo) const;
    // Valor de la columna → valor de Odoo (las relaciones las resuelve Entorno con su nombre).
    QJsonValue aOdoo(const QVariant& valor) const;
};

// Lo que recibe un método propio de un modelo.
struct Llamada
{
    Entorno& env;
    const QJsonArray& args;
    const QJsonObject& kwargs;
    Sesiones& sesiones;
    QString sesion;

    // Argumento posicional i, o el nombrado cuando no vino posicional; Undefined si falta.
    QJsonValue argumento(int i, const QString& nombre = {}) const;
};

using Metodo = std::function<QJsonValue(Llamada&)>;

// Valores internos que el gancho de guardado puede fijar sin pasar por la validación de la petición.
using ColumnasInternas = QVariantMap;
// Gancho antes de crear (ids vacío) o escribir: puede transformar o rechazar valores. Un modelo puede tener
// varios (uno por grupo que le suma campos); corren en el orden en que se declararon.
using Preparador = std::function<void(Entorno& env, QJsonObject& valores, ColumnasInternas& internas,
                                      const QList<qint64>& ids)>;
// Gancho tras crear un registro (por ejemplo, la variante de un producto nuevo).
using TrasCrear = std::function<void(Entorno& env, qint64 id)>;
// Datos que cada base necesita y sus tablas no traen (una fila fija, rellenar una relación nueva): corre
// una sola vez por base, al migrar, con los permisos del servidor.
using PasoDatos = std::function<void(Entorno& env)>;

class Modelo
{
public:
    explicit Modelo(QString nombre);

    const QString& nombre() const { return _nombre; }
    QString tabla() const;

    // La referencia vale hasta el siguiente campo agregado: se usa para encadenar al declarar.
    Campo& campo(const QString& nombre, TipoCampo tipo);
    Campo& relacion(const QString& nombre, const QString& comodelo);
    Campo& seleccion(const QString& nombre, QStringList opciones);
    Campo& muchos(const QString& nombre, const QString& comodelo);
    // Campo relacionado: ruta "relacion.campo" con una relación many2one de este modelo.
    Campo& relacionado(const QString& nombre, const QString& ruta);
    // Imagen reducida de otra del mismo modelo: el servidor la calcula al guardar la de origen.
    Campo& imagenReducida(const QString& nombre, const QString& origen, int lado);

    // Delegación de Odoo (_inherits): cada campo del modelo de la relación que este modelo no declare se
    // vuelve un campo relacionado por ella. La relación queda obligatoria.
    Modelo& delegaEn(const QString& relacion);
    const QString& delegacion() const { return _delegacion; }

    Modelo& ordenPorDefecto(QString orden);
    const QString& ordenDefecto() const { return _orden; }
    Modelo& nombreVisible(QString campo);
    const QString& campoNombre() const { return _campoNombre; }
    // display_name = "[valor] nombre" cuando el campo tiene valor (la referencia interna de un producto).
    Modelo& prefijoNombre(QString campo);
    const QString& campoPrefijo() const { return _campoPrefijo; }
    Modelo& escrituraSoloAdmin();
    bool soloAdminEscribe() const { return _soloAdmin; }
    // Ni un administrador lo escribe con create/write: sólo los métodos propios del servidor, que
    // llevan sus chequeos (una deuda, el soporte de una transferencia).
    Modelo& escrituraSoloServidor();
    bool soloServidorEscribe() const { return _soloServidor; }
    // Sus registros deben quedar (ventas, cortes de caja, comprobantes): unlink se rechaza siempre, también
    // cuando llegaría a ellos borrando otro registro.
    Modelo& sinBorrar();
    bool borrable() const { return !_sinBorrar; }
    Modelo& alGuardar(Preparador preparador);
    const Preparador& preparador() const { return _preparador; }
    Modelo& trasCrear(TrasCrear gancho);
    const TrasCrear& ganchoTrasCrear() const { return _trasCrear; }
    // Índice de varias columnas (en ese orden), para las sumas que recorren un rango de una relación; con
    // las columnas que suma al final no lee la tabla.
    Modelo& indice(QStringList columnas);
    const QList<QStringList>& indices() const { return _indices; }

    const Campo* buscar(const QString& nombre) const;
    const QList<Campo>& campos() const { return _campos; }
    // Campos que el cliente puede leer, en orden de declaración.
    QStringList legibles() const;
    // El modelo forma un árbol (child_of) cuando tiene parent_id hacia sí mismo.
    bool esArbol() const;

private:
    friend class Registro;
    QString _nombre;
    QList<Campo> _campos;
    QString _orden = QStringLiteral("id");
    QString _campoNombre = QStringLiteral("name");
    QString _campoPrefijo;
    QString _delegacion;
    bool _delegacionHecha = false;
    bool _soloAdmin = false;
    bool _soloServidor = false;
    bool _sinBorrar = false;
    QList<QStringList> _indices;
    Preparador _preparador;
    TrasCrear _trasCrear;
};

// Registro de modelos y métodos propios: de él salen las tablas, las columnas y la lista blanca de
// nombres que puede usar una petición.
class Registro
{
public:
    // Agrega un modelo, o devuelve el ya declarado para sumarle campos desde otro grupo.
    Modelo& modelo(const QString& nombre);
    void metodo(const QString& modelo, const QString& nombre, Metodo metodo);
    // Paso de datos de la migración; se anota como "datos NOMBRE" y corre tras crear tablas y columnas.
    void pasoDeDatos(const QString& nombre, PasoDatos paso);
    const QList<QPair<QString, PasoDatos>>& pasosDeDatos() const { return _pasosDatos; }
    // Agrega id y los campos de auditoría, los campos delegados, resuelve los relacionados y comprueba
    // nombres y relaciones. Lanza std::logic_error.
    void cerrar();

    const Modelo* buscar(const QString& nombre) const;
    const Metodo* buscarMetodo(const QString& modelo, const QString& nombre) const;
    bool conoce(const QString& modelo) const;
    QList<const Modelo*> modelos() const;

private:
    void _delegar(Modelo& m, QStringList& enCurso);
    void _resolverRelacionado(Modelo& m, Campo& c, QStringList& enCurso);

    std::deque<Modelo> _modelos;
    std::map<QString, Modelo*> _porNombre;
    std::map<std::pair<QString, QString>, Metodo> _metodos;
    QList<QPair<QString, PasoDatos>> _pasosDatos;
};

// Registro con todos los modelos y métodos de la tienda.
const Registro& registroTienda();

} // namespace TarinTienda
