/*
 * Builds the product information dialog. It shows a header with a close button, a photo that opens
 * a zoom view when the product has one, a grid of price, code, stock and cost, an add-to-cart
 * button, a web-search button and two admin buttons. The three action buttons close the dialog and
 * then run the callback supplied in AccionesProducto. The web search joins the product name with a
 * suffix chosen by the business type and opens it on the configured search engine. It falls back
 * to the default engine unless the setting is an http or https URL with a host. A walkthrough
 * scene shows the dialog for a sample product with a cost set.
 */
#include "app/selling/info_producto.h"

#include "app/selling/foto_producto.h"
#include "app/selling/muestras_catalogo.h"
#include "app/selling/zoom_foto.h"
#include "app/shell/recorrido.h"
#include "app/ui/etiqueta.h"
#include "app/ui/iconos.h"
#include "core/platform/ajustes.h"
#include "core/shell/tarin.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace {

// This business-type value switches the info button to the medical icon and the query to the
// medicine suffix.
const QString kFarmacia = QStringLiteral("farmacia");

QLabel* etiqueta(const QString& texto, QWidget* padre, const char* nombre = nullptr,
                 const char* rol = nullptr)
{
    auto* l = new Etiqueta(texto, padre);
    if (nombre) l->setObjectName(QString::fromLatin1(nombre));
    if (rol) l->setProperty("rol", QString::fromLatin1(rol));
    return l;
}

} // namespace

InfoProducto::InfoProducto(QWidget* anfitrion, const Articulo& articulo, const QString& giro,
                           std::shared_ptr<Odoo> odoo, AccionesProducto acciones)
    : Dialogo(anfitrion, {}, 420), _articulo(articulo), _odoo(std::move(odoo)), _acciones(std::move(acciones))
{
    setObjectName(QStringLiteral("infoProducto"));

    auto* cabecera = new QHBoxLayout;
    auto* titulo = etiqueta(_articulo.nombreMostrar(), _tarjeta, "tituloInfo", "tituloDialogo");
    titulo->setWordWrap(true);
    cabecera->addWidget(titulo, 1);
    auto* cerrar = new QToolButton(_tarjeta);
    cerrar->setObjectName(QStringLiteral("botonCerrar"));
    cerrar->setProperty("rol", QStringLiteral("botonCampo"));
    cerrar->setIcon(Iconos::de(Icono::cerrar, Colores::navy));
    cerrar->setToolTip(QStringLiteral("Cerrar"));
    cerrar->setCursor(Qt::PointingHandCursor);
    // The header close returns Descartado, while the action buttons finish with 1.
    connect(cerrar, &QToolButton::clicked, this, [this] { terminar(Descartado); });
    cabecera->addWidget(cerrar, 0, Qt::AlignTop);
    cuerpo()->addLayout(cabecera);

    _foto = new FotoProducto(_tarjeta);
    _foto->setFixedHeight(180);
    _foto->fijarArticulo(_articulo);
    // Solo con foto se ofrece ampliarla; sin ella el toque no hace nada.
    _foto->fijarMarcaZoom(_articulo.tieneFoto());
    connect(_foto, &FotoProducto::tocada, this, [this] {
        if (_articulo.tieneFoto()) mostrarFotoZoom(parentWidget(), _articulo, _odoo);
    });
    cuerpo()->addWidget(_foto);

    auto* datos = new QGridLayout;
    datos->setHorizontalSpacing(16);
    datos->setVerticalSpacing(6);
    int fila = 0;
    // Each call appends a row with the name on the left in column 0 and the value on the right in
    // column 1. It advances the row counter, which is captured by reference.
    const auto agregarFila = [&](const QString& nombre, QLabel* valor) {
        datos->addWidget(etiqueta(nombre, _tarjeta, nullptr, "secundario"), fila, 0,
                         Qt::AlignLeft | Qt::AlignVCenter);
        datos->addWidget(valor, fila, 1, Qt::AlignRight | Qt::AlignVCenter);
        ++fila;
    };
    agregarFila(QStringLiteral("Precio"),
                etiqueta(Tarin::pesos(_articulo.precio()), _tarjeta, "valorPrecio", "precioGrande"));
    // Code and cost rows appear only when there is data. Stock always gets a row, which shows
    // Agotado at zero or below.
    if (!_articulo.codigo().isEmpty())
        agregarFila(QStringLiteral("Código"), etiqueta(_articulo.codigo(), _tarjeta, "valorCodigo"));
    if (_articulo.existencia() > 0)
        agregarFila(QStringLiteral("Existencia"),
                    etiqueta(textoExistencia(_articulo), _tarjeta, "valorExistencia"));
    else
        agregarFila(QStringLiteral("Existencia"),
                    etiqueta(QStringLiteral("Agotado"), _tarjeta, "valorExistencia", "agotado"));
    if (_articulo.costo() > 0)
        agregarFila(QStringLiteral("Costo"),
                    etiqueta(Tarin::pesos(_articulo.costo()), _tarjeta, "valorCosto"));
    // Column 1 takes the spare width, so the values line up against the right edge.
    datos->setColumnStretch(1, 1);
    cuerpo()->addLayout(datos);

    auto* agregar = new QPushButton(QStringLiteral("Agregar al carrito"), _tarjeta);
    agregar->setObjectName(QStringLiteral("botonAgregar"));
    connect(agregar, &QPushButton::clicked, this, [this] { _accion(_acciones.agregar); });
    cuerpo()->addWidget(agregar);

    const bool farmacia = giro == kFarmacia;
    auto* info = new QPushButton(Iconos::de(farmacia ? Icono::infoMedica : Icono::info, Colores::cyan),
                                 QStringLiteral("¿Para qué sirve? · Información"), _tarjeta);
    info->setObjectName(QStringLiteral("botonInfo"));
    info->setProperty("rol", QStringLiteral("texto"));
    info->setProperty("icono", farmacia ? QStringLiteral("medico") : QStringLiteral("info"));
    // The name and giro are captured by value, so the click handler does not read the dialog's
    // members.
    const QString nombre = _articulo.nombreMostrar();
    connect(info, &QPushButton::clicked, this, [nombre, giro] { buscarInfoProducto(nombre, giro); });
    cuerpo()->addWidget(info);

    auto* admin = new QHBoxLayout;
    auto* editar = new QPushButton(QStringLiteral("Editar (admin)"), _tarjeta);
    editar->setObjectName(QStringLiteral("botonEditar"));
    editar->setProperty("rol", QStringLiteral("texto"));
    connect(editar, &QPushButton::clicked, this, [this] { _accion(_acciones.editar); });
    auto* duplicar = new QPushButton(QStringLiteral("Duplicar (admin)"), _tarjeta);
    duplicar->setObjectName(QStringLiteral("botonDuplicar"));
    duplicar->setProperty("rol", QStringLiteral("texto"));
    connect(duplicar, &QPushButton::clicked, this, [this] { _accion(_acciones.duplicar); });
    admin->addWidget(editar, 1);
    admin->addWidget(duplicar, 1);
    cuerpo()->addLayout(admin);
}

void InfoProducto::_accion(const std::function<void()>& accion)
{
    // Se copia antes de cerrar: la ficha se borra después.
    const std::function<void()> a = accion;
    // The dialog finishes before the action runs. An empty std::function is skipped, which lets
    // the walkthrough pass {} for the actions.
    terminar(1);
    if (a) a();
}

QString InfoProducto::textoExistencia(const Articulo& articulo)
{
    const double e = articulo.existencia();
    if (e <= 0) return {};
    // Whole amounts show no decimals and others show two. For example, 3.0 with unit kg gives "3
    // kg" and 2.5 gives "2.50 kg". Zero or below gives an empty string.
    const bool entera = e == std::floor(e);
    QString t = QString::number(e, 'f', entera ? 0 : 2);
    if (!articulo.unidad().isEmpty()) t += u' ' + articulo.unidad();
    return t;
}

QString InfoProducto::consultaWeb(const QString& nombre, const QString& giro)
{
    QString sufijo;
    if (giro == kFarmacia)
        sufijo = QStringLiteral("medicamento para qué sirve laboratorio prospecto");
    else if (giro == u"ferreteria")
        sufijo = QStringLiteral("herramienta ferretería para qué sirve cómo se usa");
    else
        sufijo = QStringLiteral("producto para qué sirve cómo se usa");
    // Any giro other than farmacia or ferreteria, including an empty one, uses the generic suffix.
    // For example, name X with farmacia gives "X medicamento para qué sirve laboratorio
    // prospecto".
    return nombre + u' ' + sufijo;
}

QUrl InfoProducto::urlBusqueda(const QString& nombre, const QString& giro)
{
    // StrictMode makes a malformed setting fail isValid, which leads to the fallback below.
    QUrl base(Ajustes::de().texto(kClaveBuscador, kBuscadorPorDefecto).trimmed(), QUrl::StrictMode);
    // Solo páginas web: un ajuste raro no abre otra cosa.
    const QString esquema = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty() || (esquema != u"https" && esquema != u"http"))
        base = QUrl(kBuscadorPorDefecto);
    // Path and fragment are replaced, and setQuery replaces any query, so only the scheme and
    // authority of the configured URL survive.
    base.setPath(QStringLiteral("/search"));
    base.setFragment({});
    // Codificado como componente de URI antes de entrar en la consulta: QUrlQuery dejaría "+" sin
    // codificar y el buscador lo leería como un espacio.
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("q"),
                   QString::fromLatin1(QUrl::toPercentEncoding(consultaWeb(nombre, giro))));
    base.setQuery(q);
    return base;
}

void buscarInfoProducto(const QString& nombre, const QString& giro)
{
    // openUrl passes the URL to the platform's default handler, and its result is ignored.
    QDesktopServices::openUrl(InfoProducto::urlBusqueda(nombre, giro));
}

InfoProducto* mostrarInfoProducto(QWidget* anfitrion, const Articulo& articulo, const QString& giro,
                                  std::shared_ptr<Odoo> odoo, AccionesProducto acciones)
{
    auto* d = new InfoProducto(anfitrion, articulo, giro, std::move(odoo), std::move(acciones));
    d->abrir();
    return d;
}

TARIN_RECORRIDO("info_producto", [](ContextoRecorrido& c) {
    MuestrasCatalogo::programar(c);
    auto* p = MuestrasCatalogo::anfitrion(QStringLiteral("anfitrionInfoProducto"));
    // Takes the fourth sample product (index 3) and gives it a cost so the Costo row appears in
    // the scene.
    QJsonObject r = MuestrasCatalogo::productos().at(3).toObject();
    r.insert(QStringLiteral("standard_price"), 310);
    // With empty actions, the three action buttons only close the dialog.
    mostrarInfoProducto(p, Articulo::desde(r), QStringLiteral("minimarket"), c.odoo, {});
    return p;
})
