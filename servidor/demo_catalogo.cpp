// Catálogo de la tienda de demostración: un colmado-minimarket, una farmacia o una ferretería dominicanos,
// con marcas inventadas, precios en RD$ con ITBIS y fotos dibujadas aquí mismo (formas y colores, sin texto).

#include "servidor/demo_catalogo.h"

#include "servidor/base_tienda.h"
#include "servidor/entorno.h"
#include "servidor/error_odoo.h"
#include "servidor/metodos/catalogo.h"
#include "servidor/metodos/clientes.h"
#include "servidor/metodos/metodos.h"

#include <QBuffer>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QSet>
#include <cmath>
#include <vector>

namespace TarinTienda {

namespace {

// Drawing style of a product photo. Each value picks one branch of the switch in foto(), and every
// family or weighed item in the tables names the shape it is drawn with.
enum class Forma
{
    Saco,
    Botella,
    Lata,
    Caja,
    Frasco,
    Redondo,
    Alargado,
    Carton,
    Tubo,
    Blister,
    Cubeta,
    Rollo,
    Herramienta,
    Bombillo,
    Barra,
    Paquete,
    Racimo,
    Hoja,
};

// One size or pack of a family. Its text ends the product name and its factor scales the family's
// base price for that product.
struct Presentacion
{
    // Appended to the product name. An empty string, as used for a single-size item such as a
    // toothbrush, leaves the name as family plus brand.
    const char* texto;
    // For example, base price 38 with factor 4.7 gives 178.6, before the per-brand factor and
    // precioRedondo are applied.
    double factor; // del precio base
};

// Una familia da un producto por cada marca y presentación: "Arroz La Cosecha 5 lb".
struct Familia
{
    const char* ruta; // categorías de la raíz a la hoja, separadas por "/"
    // Leading words of every product name built from this family, followed by the brand and the
    // presentation text.
    const char* nombre;
    const char* prefijo; // de la referencia interna: "ARR-001"
    // Each brand gets its own photo, tinted by tonoDeMarca from its index in this list, and all
    // presentations of that brand share the photo.
    std::vector<const char*> marcas;
    // Crossed with marcas, so a family yields marcas.size() × presentaciones.size() products; for
    // example, rice with three brands and three sizes gives nine.
    std::vector<Presentacion> presentaciones;
    // Base price in RD$ for a presentation with factor 1, before the random per-brand factor and
    // the rounding in precioRedondo.
    double precio;
    Forma forma;
    // Base photo color. Brand 0 uses it unchanged and later brands get a shifted hue, unless the
    // color is nearly grey.
    QRgb color;
    const char* unidad = nullptr; // "Unidades" si falta
};

// Se vende por peso (kg); su referencia es un número corto que la balanza pone en la etiqueta.
struct Pesado
{
    // Category path, split on "/" in the same way as Familia::ruta, so weighed items can share
    // categories with families.
    const char* ruta;
    const char* nombre;
    // Price per kilogram. It goes through precioRedondo and is stored as the list price with the
    // kg unit.
    double precioKg;
    Forma forma;
    QRgb color;
};

// All seed data for one business type. catalogoDe picks one by giro, and Sembrador::catalogo walks
// its lists in this field order.
struct Catalogo
{
    // A non-null value is written as the company name by sembrarCatalogoDemo. Farmacia and
    // ferretería set one; minimarket leaves the company name untouched.
    const char* empresa; // nullptr: el nombre de la demostración
    // Products sold by unit, each with a prefixed internal reference and usually a barcode.
    std::vector<Familia> familias;
    // Products sold by weight, with numeric references counting from 1001 and no barcode. The
    // farmacia catalog leaves this list empty.
    std::vector<Pesado> pesados;
    // Created with sale_ok false, a fixed cost, no list price, no category and no photo, plus 500
    // units of stock each.
    std::vector<const char*> internos; // no se venden: insumos de la tienda
    // Created like any sold product with a fixed price of 95 and then archived by setting active
    // to false.
    const char* descontinuado;         // archivado: ya no se ve en la caja
};

// Tablas de datos: una familia por renglón lógico, más legible que el formato automático.
// clang-format off
const Catalogo& minimarket()
{
    // Function-local static, built on the first call and returned by reference from then on. The
    // string pointers inside therefore stay valid for the whole process.
    static const Catalogo c{
        nullptr,
        {
            {"Alimentos/Granos y cereales/Arroz", "Arroz", "ARR",
             {"La Cosecha", "Valle Dorado", "Campo Verde"}, {{"1 lb", 1}, {"5 lb", 4.7}, {"10 lb", 9.2}}, 38,
             Forma::Saco, 0xF2E3C0},
            {"Alimentos/Granos y cereales/Habichuelas", "Habichuelas rojas", "HAB",
             {"La Cosecha", "Del Cibao"}, {{"1 lb", 1}, {"2 lb", 1.9}}, 95, Forma::Saco, 0xB3282D},
            {"Alimentos/Granos y cereales/Habichuelas", "Habichuelas negras", "HAB", {"La Cosecha"},
             {{"1 lb", 1}}, 90, Forma::Saco, 0x2E2A2B},
            {"Alimentos/Granos y cereales/Habichuelas", "Guandules verdes", "GUA",
             {"Del Cibao", "Doña Lucía"}, {{"15 oz", 1}}, 75, Forma::Lata, 0x5E8C31},
            {"Alimentos/Granos y cereales/Habichuelas", "Habichuelas rojas guisadas", "HAB",
             {"Doña Lucía", "Caribe"}, {{"15 oz", 1}}, 80, Forma::Lata, 0x9C2F2F},
            {"Alimentos/Granos y cereales/Pastas", "Espaguetis", "PAS", {"Princesa Real", "Milanesa"},
             {{"400 g", 1}}, 45, Forma::Paquete, 0x2156A5},
            {"Alimentos/Granos y cereales/Pastas", "Coditos", "PAS", {"Princesa Real", "Milanesa"},
             {{"400 g", 1}}, 45, Forma::Paquete, 0xD9822B},
            {"Alimentos/Granos y cereales/Pastas", "Fideos", "PAS", {"Princesa Real", "Milanesa"},
             {{"250 g", 1}}, 35, Forma::Paquete, 0xE0B12F},
            {"Alimentos/Granos y cereales/Pastas", "Lasaña", "PAS", {"Milanesa"}, {{"500 g", 1}}, 120,
             Forma::Caja, 0x3F7F3A},
            {"Alimentos/Granos y cereales/Harinas y avena", "Avena en hojuelas", "AVE",
             {"Quisqueya", "La Cosecha"}, {{"400 g", 1}, {"800 g", 1.8}}, 85, Forma::Caja, 0xC98B2E},
            {"Alimentos/Granos y cereales/Harinas y avena", "Harina de trigo", "HAR", {"Valle Dorado"},
             {{"1 lb", 1}, {"5 lb", 4.5}}, 40, Forma::Saco, 0xEDE4D3},
            {"Alimentos/Granos y cereales/Harinas y avena", "Harina de maíz", "HAR", {"Valle Dorado"},
             {{"1 lb", 1}}, 45, Forma::Saco, 0xF0C419},
            {"Alimentos/Enlatados", "Sardinas en salsa de tomate", "SAR", {"Mar Caribe", "Atlántica"},
             {{"425 g", 1}}, 95, Forma::Lata, 0xC0392B},
            {"Alimentos/Enlatados", "Atún en agua", "ATU", {"Mar Caribe", "Atlántica"},
             {{"140 g", 1}, {"170 g", 1.2}}, 90, Forma::Lata, 0x1F6FB2},
            {"Alimentos/Enlatados", "Maíz dulce", "MAI", {"Valle Dorado", "Caribe"}, {{"15 oz", 1}}, 70,
             Forma::Lata, 0xF1C40F},
            {"Alimentos/Enlatados", "Salchichas de Viena", "VIE", {"Caribe", "Don Pedro"}, {{"5 oz", 1}}, 45,
             Forma::Lata, 0xD35400},
            {"Alimentos/Enlatados", "Pasta de tomate", "TOM", {"Doña Lucía", "Caribe"},
             {{"6 oz", 1}, {"8 oz", 1.3}}, 30, Forma::Lata, 0xC0392B},
            {"Alimentos/Enlatados", "Salsa de tomate", "TOM", {"Doña Lucía", "Caribe"},
             {{"8 oz", 1}, {"16 oz", 1.8}}, 35, Forma::Frasco, 0xE74C3C},
            {"Alimentos/Aceites y condimentos", "Aceite de soya", "ACE", {"Dorado", "Mazorca"},
             {{"16 oz", 1}, {"32 oz", 1.9}, {"1 galón", 6.8}}, 135, Forma::Botella, 0xF4D03F},
            {"Alimentos/Aceites y condimentos", "Aceite de oliva", "ACE", {"Olivar"}, {{"500 ml", 1}}, 420,
             Forma::Botella, 0x6E8B1F},
            {"Alimentos/Aceites y condimentos", "Sazón completo", "SAZ", {"Doña Lucía", "Sabor Criollo"},
             {{"7 oz", 1}}, 60, Forma::Frasco, 0xE67E22},
            {"Alimentos/Aceites y condimentos", "Sopita de pollo", "SOP", {"Sabor Criollo", "Caldo Rico"},
             {{"8 cubitos", 1}, {"sobre", 0.25}}, 40, Forma::Caja, 0xF39C12},
            {"Alimentos/Aceites y condimentos", "Vinagre blanco", "VIN", {"Caribe"},
             {{"16 oz", 1}, {"32 oz", 1.7}}, 35, Forma::Botella, 0xD5DBDB},
            {"Alimentos/Aceites y condimentos", "Sal refinada", "SAL", {"Marina"},
             {{"1 lb", 1}, {"3 lb", 2.6}}, 20, Forma::Saco, 0x5DADE2},
            {"Alimentos/Aceites y condimentos", "Azúcar crema", "AZU", {"Caña Dulce", "Ingenio Sur"},
             {{"1 lb", 1}, {"5 lb", 4.8}}, 40, Forma::Saco, 0xC59D5F},
            {"Alimentos/Aceites y condimentos", "Azúcar blanca", "AZU", {"Caña Dulce"},
             {{"1 lb", 1}, {"5 lb", 4.8}}, 45, Forma::Saco, 0xF8F9F9},
            {"Alimentos/Desayuno/Café", "Café molido", "CAF", {"Santo Cerro", "Monte Alto", "Pico Duarte"},
             {{"1/2 lb", 1}, {"1 lb", 1.95}}, 230, Forma::Paquete, 0x6E3B1E},
            {"Alimentos/Desayuno/Chocolate", "Chocolate de taza", "CHO", {"Cacao Real", "Dulce Cibao"},
             {{"8 oz", 1}}, 95, Forma::Barra, 0x5B2C16},
            {"Alimentos/Desayuno/Chocolate", "Cocoa en polvo", "CHO", {"Cacao Real"}, {{"400 g", 1}}, 260,
             Forma::Lata, 0x7B3F00},
            {"Alimentos/Desayuno/Cereales", "Hojuelas de maíz", "CER", {"Sol Naciente", "Mañanitas"},
             {{"300 g", 1}, {"500 g", 1.5}}, 210, Forma::Caja, 0xE67E22},
            {"Bebidas/Refrescos", "Refresco de cola", "REF", {"Cola Real", "Kola Tropical"},
             {{"355 ml", 1}, {"2 L", 3.2}, {"3 L", 4.4}}, 35, Forma::Botella, 0x8E1B1B},
            {"Bebidas/Refrescos", "Refresco de naranja", "REF", {"Fresquito", "Kola Tropical"},
             {{"355 ml", 1}, {"2 L", 3.2}, {"3 L", 4.4}}, 35, Forma::Botella, 0xF39C12},
            {"Bebidas/Refrescos", "Refresco de uva", "REF", {"Fresquito"},
             {{"355 ml", 1}, {"2 L", 3.2}, {"3 L", 4.4}}, 35, Forma::Botella, 0x6C3483},
            {"Bebidas/Refrescos", "Refresco rojo", "REF", {"Fresquito", "Kola Tropical"},
             {{"355 ml", 1}, {"2 L", 3.2}, {"3 L", 4.4}}, 35, Forma::Botella, 0xE74C3C},
            {"Bebidas/Refrescos", "Malta", "MAL", {"Malta Morena", "Malta Real"},
             {{"355 ml", 1}, {"6 pack", 5.6}}, 40, Forma::Botella, 0x4A2511},
            {"Bebidas/Jugos", "Jugo de naranja", "JUG", {"Frutal", "Valle Verde"},
             {{"1 L", 1}, {"250 ml", 0.35}}, 110, Forma::Carton, 0xF5B041},
            {"Bebidas/Jugos", "Néctar de mango", "JUG", {"Frutal", "Valle Verde"},
             {{"1 L", 1}, {"250 ml", 0.35}}, 105, Forma::Carton, 0xF4D03F},
            {"Bebidas/Jugos", "Jugo de chinola", "JUG", {"Frutal"}, {{"1 L", 1}, {"250 ml", 0.35}}, 115,
             Forma::Carton, 0xD4AC0D},
            {"Bebidas/Agua", "Agua purificada", "AGU", {"Manantial", "Cristalina"},
             {{"500 ml", 1}, {"1 L", 1.5}, {"1 galón", 3.2}}, 20, Forma::Botella, 0x5DADE2},
            {"Bebidas/Agua", "Botellón de agua", "AGU", {"Manantial"}, {{"5 galones", 1}}, 85, Forma::Cubeta,
             0x2E86C1},
            {"Bebidas/Alcohol/Cervezas", "Cerveza", "CRV", {"Quisqueyana", "Bahía", "Del Sur"},
             {{"355 ml", 1}, {"650 ml", 1.7}, {"6 pack 355 ml", 5.5}}, 95, Forma::Botella, 0xA0522D},
            {"Bebidas/Alcohol/Rones", "Ron añejo", "RON", {"Viejo Caribe", "Don Rafa", "Cañaveral"},
             {{"375 ml", 1}, {"700 ml", 1.8}}, 380, Forma::Botella, 0x784212},
            {"Bebidas/Alcohol/Rones", "Ron blanco", "RON", {"Cañaveral"}, {{"375 ml", 1}, {"700 ml", 1.8}},
             320, Forma::Botella, 0xD6EAF8},
            {"Bebidas/Alcohol/Vinos", "Vino tinto", "VNO", {"Viña Sur"}, {{"750 ml", 1}}, 650, Forma::Botella,
             0x6E2C00},
            {"Lácteos y huevos/Leche", "Leche entera", "LEC", {"Vaca Feliz", "La Pradera"},
             {{"1 L", 1}, {"1/2 galón", 1.9}}, 85, Forma::Carton, 0x2E86C1},
            {"Lácteos y huevos/Leche", "Leche en polvo", "LEC", {"La Pradera", "Nutrileche"},
             {{"360 g", 1}, {"900 g", 2.3}}, 340, Forma::Lata, 0x1A5276},
            {"Lácteos y huevos/Leche", "Leche evaporada", "LEC", {"La Pradera"}, {{"315 g", 1}}, 75,
             Forma::Lata, 0x85C1E9},
            {"Lácteos y huevos/Leche", "Leche condensada", "LEC", {"La Pradera"}, {{"395 g", 1}}, 95,
             Forma::Lata, 0x2874A6},
            {"Lácteos y huevos/Quesos", "Queso amarillo en lonjas", "QUE", {"La Pradera"},
             {{"8 oz", 1}, {"16 oz", 1.9}}, 165, Forma::Paquete, 0xF4D03F},
            {"Lácteos y huevos/Quesos", "Queso crema", "QUE", {"Vaca Feliz"}, {{"8 oz", 1}}, 150, Forma::Caja,
             0xAED6F1},
            {"Lácteos y huevos/Yogur", "Yogur de fresa", "YOG", {"Vaca Feliz"}, {{"1 L", 1}, {"150 g", 0.25}},
             210, Forma::Frasco, 0xF1948A},
            {"Lácteos y huevos/Yogur", "Yogur natural", "YOG", {"Vaca Feliz"}, {{"1 L", 1}, {"150 g", 0.25}},
             200, Forma::Frasco, 0xFDFEFE},
            {"Lácteos y huevos/Huevos", "Huevos blancos", "HUE", {"Granja Moca", "La Pradera"},
             {{"unidad", 1}, {"cartón de 30", 28}}, 9, Forma::Redondo, 0xFBEEE6},
            {"Lácteos y huevos/Mantequilla", "Mantequilla con sal", "MAN", {"La Pradera", "Vaca Feliz"},
             {{"1/2 lb", 1}}, 140, Forma::Barra, 0xF7DC6F},
            {"Lácteos y huevos/Mantequilla", "Margarina", "MAN", {"Dorado", "Mazorca"}, {{"1 lb", 1}}, 95,
             Forma::Frasco, 0xF9E79F},
            {"Carnes y embutidos/Embutidos", "Salami", "SLM", {"Don Pedro", "Campo Criollo"},
             {{"1 lb", 1}, {"2.5 lb", 2.4}}, 150, Forma::Alargado, 0xA93226},
            {"Carnes y embutidos/Embutidos", "Salchichas", "SLC", {"Don Pedro", "Campo Criollo"},
             {{"1 lb", 1}}, 120, Forma::Paquete, 0xE59866},
            {"Carnes y embutidos/Embutidos", "Jamón de pavo", "JAM", {"Don Pedro", "Campo Criollo"},
             {{"8 oz", 1}}, 175, Forma::Paquete, 0xF5B7B1},
            {"Carnes y embutidos/Embutidos", "Longaniza", "LON", {"Don Pedro", "Campo Criollo"},
             {{"1 lb", 1}}, 190, Forma::Alargado, 0x922B21},
            {"Limpieza/Detergentes", "Detergente en polvo", "DET", {"Brillo", "Espuma Azul"},
             {{"500 g", 1}, {"1 kg", 1.9}, {"3 kg", 5.2}}, 85, Forma::Saco, 0x2471A3},
            {"Limpieza/Detergentes", "Detergente líquido", "DET", {"Espuma Azul"}, {{"1 L", 1}, {"3 L", 2.7}},
             210, Forma::Botella, 0x1ABC9C},
            {"Limpieza/Detergentes", "Suavizante de ropa", "SUA", {"Nube", "Aroma Fresco"}, {{"1 L", 1}}, 140,
             Forma::Botella, 0xBB8FCE},
            {"Limpieza/Detergentes", "Jabón de cuaba", "JAB", {"Cuaba Real"}, {{"barra", 1}}, 35,
             Forma::Barra, 0x58D68D},
            {"Limpieza/Detergentes", "Lavaplatos en crema", "LAV", {"Brillo", "Limpiamax"},
             {{"450 g", 1}, {"900 g", 1.8}}, 75, Forma::Frasco, 0x52BE80},
            {"Limpieza/Cloro y desinfectantes", "Cloro", "CLO", {"Blanquito", "Limpiamax"},
             {{"1/2 galón", 1}, {"1 galón", 1.8}}, 60, Forma::Botella, 0xEBF5FB},
            {"Limpieza/Cloro y desinfectantes", "Desinfectante lavanda", "DES", {"Aroma Fresco", "Limpiamax"},
             {{"1/2 galón", 1}, {"1 galón", 1.8}}, 95, Forma::Botella, 0xA569BD},
            {"Limpieza/Cloro y desinfectantes", "Limpiavidrios", "DES", {"Limpiamax"}, {{"650 ml", 1}}, 110,
             Forma::Botella, 0x5DADE2},
            {"Limpieza/Papel", "Papel de baño", "PAP", {"Suavecito", "Nube"},
             {{"4 rollos", 1}, {"12 rollos", 2.8}}, 95, Forma::Paquete, 0xD6EAF8},
            {"Limpieza/Papel", "Servilletas", "PAP", {"Suavecito", "Nube"}, {{"100 u", 1}}, 55,
             Forma::Paquete, 0xFADBD8},
            {"Limpieza/Papel", "Papel toalla", "PAP", {"Suavecito", "Nube"}, {{"2 rollos", 1}}, 120,
             Forma::Rollo, 0xFDFEFE},
            {"Cuidado personal/Jabones", "Jabón de baño", "JBN", {"Aroma Fresco", "Suavecito"},
             {{"3 barras", 1}, {"barra", 0.38}}, 120, Forma::Barra, 0xF5CBA7},
            {"Cuidado personal/Higiene bucal", "Pasta dental", "PDE", {"Sonrisa", "Dentafresh"},
             {{"75 ml", 1}, {"150 ml", 1.8}}, 85, Forma::Tubo, 0x3498DB},
            {"Cuidado personal/Higiene bucal", "Cepillo dental", "CEP", {"Sonrisa", "Dentafresh"}, {{"", 1}},
             75, Forma::Herramienta, 0x48C9B0},
            {"Cuidado personal/Higiene bucal", "Hilo dental", "CEP", {"Sonrisa"}, {{"50 m", 1}}, 130,
             Forma::Caja, 0x76D7C4},
            {"Cuidado personal/Cabello y cuerpo", "Desodorante en barra", "DEO", {"Frescor", "Activo 24"},
             {{"50 g", 1}}, 165, Forma::Tubo, 0x34495E},
            {"Cuidado personal/Cabello y cuerpo", "Champú", "CHA", {"Sedosa", "Brillo Natural"},
             {{"400 ml", 1}, {"sobre", 0.08}}, 220, Forma::Botella, 0xAF7AC5},
            {"Cuidado personal/Cabello y cuerpo", "Acondicionador", "CHA", {"Sedosa", "Brillo Natural"},
             {{"400 ml", 1}}, 230, Forma::Botella, 0xF1948A},
            {"Picaderas y dulces/Galletas", "Galletas de soda", "GAL", {"Crujientes", "Horno Real"},
             {{"8 paquetitos", 1}, {"paquetito", 0.15}}, 90, Forma::Paquete, 0xF7DC6F},
            {"Picaderas y dulces/Galletas", "Galletas de chocolate", "GAL", {"Crujientes", "Horno Real"},
             {{"6 paquetitos", 1}}, 110, Forma::Paquete, 0x6E2C00},
            {"Picaderas y dulces/Galletas", "Galletas de mantequilla", "GAL", {"Horno Real"},
             {{"lata 400 g", 1}, {"paquete 150 g", 0.4}}, 260, Forma::Lata, 0x2E86C1},
            {"Picaderas y dulces/Picaderas", "Papitas fritas", "PTF", {"Crocantes", "Sal y Sol"},
             {{"30 g", 1}, {"150 g", 3.8}}, 30, Forma::Paquete, 0xF4D03F},
            {"Picaderas y dulces/Picaderas", "Platanitos", "PLT", {"Crocantes", "Sal y Sol"}, {{"50 g", 1}},
             35, Forma::Paquete, 0x27AE60},
            {"Picaderas y dulces/Picaderas", "Maní salado", "MAN", {"Crocantes", "Sal y Sol"}, {{"100 g", 1}},
             45, Forma::Paquete, 0xCA6F1E},
            {"Picaderas y dulces/Picaderas", "Chicharrones de harina", "PTF", {"Crocantes"}, {{"60 g", 1}},
             25, Forma::Paquete, 0xE74C3C},
            {"Picaderas y dulces/Dulces", "Dulce de leche", "DUL", {"Doña Lucía"}, {{"8 oz", 1}}, 75,
             Forma::Frasco, 0xDC7633},
            {"Picaderas y dulces/Dulces", "Caramelos de menta", "DUL", {"Dulce Cibao"}, {{"bolsa 100 u", 1}},
             95, Forma::Paquete, 0x48C9B0},
            {"Picaderas y dulces/Dulces", "Chocolate en barra", "DUL", {"Cacao Real", "Dulce Cibao"},
             {{"45 g", 1}}, 55, Forma::Barra, 0x6E2C00},
            {"Picaderas y dulces/Dulces", "Chicle de menta", "DUL", {"Dulce Cibao"}, {{"10 u", 1}}, 30,
             Forma::Caja, 0x82E0AA},
            {"Panadería", "Pan de agua", "PAN", {"La Espiga"}, {{"unidad", 1}, {"funda de 10", 9.5}}, 10,
             Forma::Alargado, 0xE59866},
            {"Panadería", "Pan sobao", "PAN", {"La Espiga"}, {{"unidad", 1}, {"funda de 10", 9.5}}, 12,
             Forma::Redondo, 0xF0B27A},
            {"Panadería", "Pan de molde blanco", "PAN", {"Horno Real", "La Espiga"}, {{"", 1}}, 140,
             Forma::Paquete, 0xF8C471},
            {"Panadería", "Pan de molde integral", "PAN", {"Horno Real", "La Espiga"}, {{"", 1}}, 160,
             Forma::Paquete, 0xA04000},
        },
        {
            {"Frutas y vegetales/Frutas", "Guineo maduro", 55, Forma::Alargado, 0xF7DC6F},
            {"Frutas y vegetales/Frutas", "Manzana roja", 220, Forma::Redondo, 0xC0392B},
            {"Frutas y vegetales/Frutas", "Uvas sin semilla", 420, Forma::Racimo, 0x7D3C98},
            {"Frutas y vegetales/Frutas", "Naranja dulce", 90, Forma::Redondo, 0xF39C12},
            {"Frutas y vegetales/Frutas", "Limón", 110, Forma::Redondo, 0x7DCEA0},
            {"Frutas y vegetales/Frutas", "Lechosa", 70, Forma::Alargado, 0xEB984E},
            {"Frutas y vegetales/Frutas", "Chinola", 120, Forma::Redondo, 0xD4AC0D},
            {"Frutas y vegetales/Frutas", "Mango", 100, Forma::Redondo, 0xF5B041},
            {"Frutas y vegetales/Vegetales", "Tomate", 110, Forma::Redondo, 0xE74C3C},
            {"Frutas y vegetales/Vegetales", "Cebolla roja", 130, Forma::Redondo, 0x884EA0},
            {"Frutas y vegetales/Vegetales", "Ají cubanela", 150, Forma::Alargado, 0x58D68D},
            {"Frutas y vegetales/Vegetales", "Zanahoria", 80, Forma::Alargado, 0xE67E22},
            {"Frutas y vegetales/Vegetales", "Repollo", 60, Forma::Hoja, 0xA9DFBF},
            {"Frutas y vegetales/Vegetales", "Pepino", 70, Forma::Alargado, 0x1E8449},
            {"Frutas y vegetales/Vegetales", "Ajo", 350, Forma::Redondo, 0xF2F3F4},
            {"Frutas y vegetales/Vegetales", "Berenjena", 80, Forma::Alargado, 0x5B2C6F},
            {"Frutas y vegetales/Víveres", "Plátano verde", 70, Forma::Alargado, 0x229954},
            {"Frutas y vegetales/Víveres", "Yuca", 60, Forma::Alargado, 0x935116},
            {"Frutas y vegetales/Víveres", "Batata", 55, Forma::Alargado, 0xAF601A},
            {"Frutas y vegetales/Víveres", "Papa", 75, Forma::Redondo, 0xC9A36A},
            {"Frutas y vegetales/Víveres", "Yautía", 90, Forma::Redondo, 0x8E6E53},
            {"Frutas y vegetales/Víveres", "Ñame", 95, Forma::Alargado, 0x7E5109},
            {"Carnes y embutidos/Carnicería", "Pollo entero", 210, Forma::Redondo, 0xF5CBA7},
            {"Carnes y embutidos/Carnicería", "Pechuga de pollo", 330, Forma::Redondo, 0xFAD7A0},
            {"Carnes y embutidos/Carnicería", "Carne de res molida", 450, Forma::Redondo, 0xA93226},
            {"Carnes y embutidos/Carnicería", "Chuleta de cerdo", 380, Forma::Redondo, 0xE6B0AA},
            {"Carnes y embutidos/Embutidos", "Salami a granel", 420, Forma::Alargado, 0x922B21},
            {"Carnes y embutidos/Embutidos", "Jamón picado", 480, Forma::Paquete, 0xF1948A},
            {"Lácteos y huevos/Quesos", "Queso de freír", 520, Forma::Barra, 0xFDFEFE},
            {"Lácteos y huevos/Quesos", "Queso blanco", 480, Forma::Barra, 0xFBFCFC},
        },
        {"Fundas plásticas (uso interno)", "Papel para recibos (uso interno)"},
        "Refresco de limón 2 L (descontinuado)",
    };
    return c;
}

// Same layout as minimarket(). Its weighed list is empty, so a pharmacy gets no weighed products
// and no 1001-style references.
const Catalogo& farmacia()
{
    static const Catalogo c{
        "Farmacia San Judas",
        {
            {"Medicamentos/Dolor y fiebre/Adultos", "Acetaminofén 500 mg", "ACE",
             {"Laboratorios Isla", "Medisur", "Farmacéutica Caribe"},
             {{"10 tabletas", 1}, {"100 tabletas", 8.5}}, 45, Forma::Blister, 0xE74C3C},
            {"Medicamentos/Dolor y fiebre/Adultos", "Ibuprofeno 400 mg", "IBU",
             {"Laboratorios Isla", "Medisur", "Farmacéutica Caribe"},
             {{"10 tabletas", 1}, {"100 tabletas", 8.5}}, 60, Forma::Blister, 0xE67E22},
            {"Medicamentos/Dolor y fiebre/Adultos", "Naproxeno 550 mg", "NAP",
             {"Medisur", "Farmacéutica Caribe"}, {{"10 tabletas", 1}, {"20 tabletas", 1.9}}, 120,
             Forma::Blister, 0x2E86C1},
            {"Medicamentos/Dolor y fiebre/Adultos", "Ácido acetilsalicílico 500 mg", "ASA",
             {"Laboratorios Isla", "Medisur"}, {{"10 tabletas", 1}, {"100 tabletas", 8.5}}, 40,
             Forma::Blister, 0xF5B7B1},
            {"Medicamentos/Dolor y fiebre/Infantil", "Acetaminofén jarabe infantil", "ACE",
             {"Laboratorios Isla", "Medisur"}, {{"120 ml", 1}}, 180, Forma::Botella, 0xF1948A},
            {"Medicamentos/Dolor y fiebre/Infantil", "Ibuprofeno suspensión infantil", "IBU",
             {"Laboratorios Isla", "Medisur"}, {{"120 ml", 1}}, 240, Forma::Botella, 0xF8C471},
            {"Medicamentos/Dolor y fiebre/Infantil", "Acetaminofén gotas", "ACE",
             {"Laboratorios Isla", "Medisur"}, {{"15 ml", 1}}, 210, Forma::Frasco, 0xFADBD8},
            {"Medicamentos/Gripe y tos", "Antigripal día y noche", "GRI", {"Farmacéutica Caribe", "Medisur"},
             {{"10 tabletas", 1}, {"6 sobres", 1.4}}, 150, Forma::Caja, 0x2874A6},
            {"Medicamentos/Gripe y tos", "Jarabe para la tos", "TOS",
             {"Laboratorios Isla", "Farmacéutica Caribe"}, {{"120 ml", 1}, {"240 ml", 1.8}}, 260,
             Forma::Botella, 0x7D3C98},
            {"Medicamentos/Gripe y tos", "Pastillas para la garganta", "TOS", {"Medisur"},
             {{"miel y limón", 1}, {"menta", 1}}, 95, Forma::Caja, 0xF4D03F},
            {"Medicamentos/Alergias", "Loratadina 10 mg", "ALE", {"Laboratorios Isla", "Medisur"},
             {{"10 tabletas", 1}, {"30 tabletas", 2.7}}, 85, Forma::Blister, 0x48C9B0},
            {"Medicamentos/Alergias", "Cetirizina 10 mg", "ALE", {"Laboratorios Isla", "Farmacéutica Caribe"},
             {{"10 tabletas", 1}}, 95, Forma::Blister, 0x5DADE2},
            {"Medicamentos/Alergias", "Difenhidramina jarabe", "ALE", {"Medisur"}, {{"120 ml", 1}}, 160,
             Forma::Botella, 0xBB8FCE},
            {"Medicamentos/Estómago", "Omeprazol 20 mg", "OME",
             {"Laboratorios Isla", "Medisur", "Farmacéutica Caribe"},
             {{"14 cápsulas", 1}, {"28 cápsulas", 1.8}}, 180, Forma::Blister, 0x8E44AD},
            {"Medicamentos/Estómago", "Antiácido masticable", "ANT", {"Medisur"}, {{"12 tabletas", 1}}, 110,
             Forma::Tubo, 0x76D7C4},
            {"Medicamentos/Estómago", "Sales de rehidratación oral", "SRO", {"Laboratorios Isla"},
             {{"sobre", 1}, {"caja de 10", 9}}, 35, Forma::Caja, 0xF7DC6F},
            {"Medicamentos/Estómago", "Loperamida 2 mg", "LOP", {"Farmacéutica Caribe"}, {{"12 tabletas", 1}},
             120, Forma::Blister, 0x85929E},
            {"Medicamentos/Estómago", "Suero oral sabor fresa", "SRO", {"Medisur"}, {{"500 ml", 1}}, 140,
             Forma::Botella, 0xF1948A},
            {"Medicamentos/Antibióticos", "Amoxicilina 500 mg", "AMX", {"Laboratorios Isla", "Medisur"},
             {{"21 cápsulas", 1}}, 350, Forma::Blister, 0xC0392B},
            {"Medicamentos/Antibióticos", "Azitromicina 500 mg", "AZI", {"Farmacéutica Caribe", "Medisur"},
             {{"3 tabletas", 1}}, 420, Forma::Blister, 0x1F618D},
            {"Medicamentos/Antibióticos", "Ciprofloxacino 500 mg", "CIP", {"Laboratorios Isla"},
             {{"10 tabletas", 1}}, 380, Forma::Blister, 0x117A65},
            {"Medicamentos/Antibióticos", "Amoxicilina suspensión 250 mg/5 ml", "AMX", {"Medisur"},
             {{"100 ml", 1}}, 290, Forma::Botella, 0xEC7063},
            {"Medicamentos/Crónicos/Presión arterial", "Losartán 50 mg", "LOS",
             {"Laboratorios Isla", "Medisur"}, {{"30 tabletas", 1}}, 320, Forma::Blister, 0x2471A3},
            {"Medicamentos/Crónicos/Presión arterial", "Amlodipino 5 mg", "AML",
             {"Farmacéutica Caribe", "Medisur"}, {{"30 tabletas", 1}}, 280, Forma::Blister, 0x1ABC9C},
            {"Medicamentos/Crónicos/Presión arterial", "Enalapril 10 mg", "ENA", {"Laboratorios Isla"},
             {{"30 tabletas", 1}}, 210, Forma::Blister, 0xAF7AC5},
            {"Medicamentos/Crónicos/Diabetes", "Metformina 850 mg", "MET", {"Laboratorios Isla", "Medisur"},
             {{"30 tabletas", 1}, {"60 tabletas", 1.9}}, 240, Forma::Blister, 0x5499C7},
            {"Medicamentos/Crónicos/Colesterol", "Atorvastatina 20 mg", "ATO",
             {"Farmacéutica Caribe", "Medisur"}, {{"30 tabletas", 1}}, 450, Forma::Blister, 0xD35400},
            {"Vitaminas y suplementos", "Vitamina C 500 mg", "VIT", {"Vitalia", "NaturaSana"},
             {{"30 tabletas", 1}, {"100 tabletas", 2.9}}, 190, Forma::Frasco, 0xF39C12},
            {"Vitaminas y suplementos", "Complejo B", "VIT", {"Vitalia", "NaturaSana"}, {{"30 tabletas", 1}},
             230, Forma::Frasco, 0xC0392B},
            {"Vitaminas y suplementos", "Multivitamínico", "VIT", {"Vitalia", "NaturaSana"},
             {{"30 tabletas", 1}, {"60 tabletas", 1.8}}, 480, Forma::Frasco, 0x27AE60},
            {"Vitaminas y suplementos", "Calcio con vitamina D", "VIT", {"Vitalia"}, {{"60 tabletas", 1}},
             420, Forma::Frasco, 0x5DADE2},
            {"Vitaminas y suplementos", "Hierro", "VIT", {"NaturaSana"}, {{"30 tabletas", 1}}, 260,
             Forma::Frasco, 0x922B21},
            {"Vitaminas y suplementos", "Omega 3", "VIT", {"Vitalia", "NaturaSana"}, {{"60 cápsulas", 1}},
             590, Forma::Frasco, 0xF4D03F},
            {"Cuidado personal/Piel", "Protector solar FPS 50", "PIE", {"Dermasol", "Piel Sana"},
             {{"60 ml", 1}, {"120 ml", 1.8}}, 520, Forma::Tubo, 0xF5B041},
            {"Cuidado personal/Piel", "Crema humectante", "PIE", {"Dermasol", "Piel Sana"}, {{"200 ml", 1}},
             380, Forma::Frasco, 0xEBDEF0},
            {"Cuidado personal/Piel", "Alcohol isopropílico 70 %", "ALC", {"Laboratorios Isla"},
             {{"250 ml", 1}, {"500 ml", 1.7}, {"1 galón", 5.5}}, 70, Forma::Botella, 0xD6EAF8},
            {"Cuidado personal/Piel", "Agua oxigenada", "ALC", {"Laboratorios Isla"}, {{"250 ml", 1}}, 55,
             Forma::Botella, 0xA9CCE3},
            {"Cuidado personal/Piel", "Talco medicado", "PIE", {"Piel Sana"}, {{"200 g", 1}}, 210,
             Forma::Botella, 0xFDFEFE},
            {"Cuidado personal/Higiene", "Pasta dental", "PDE", {"Sonrisa", "Dentafresh"}, {{"100 ml", 1}},
             110, Forma::Tubo, 0x3498DB},
            {"Cuidado personal/Higiene", "Enjuague bucal", "PDE", {"Sonrisa", "Dentafresh"}, {{"500 ml", 1}},
             290, Forma::Botella, 0x1ABC9C},
            {"Cuidado personal/Higiene", "Toallas sanitarias", "HIG", {"Suavecito", "Nube"},
             {{"10 u", 1}, {"30 u", 2.6}}, 110, Forma::Paquete, 0xF1948A},
            {"Cuidado personal/Higiene", "Desodorante roll-on", "DEO", {"Frescor", "Activo 24"},
             {{"50 ml", 1}}, 175, Forma::Botella, 0x34495E},
            {"Bebés/Pañales", "Pañales", "PNL", {"Bebé Feliz", "Tiernitos"},
             {{"etapa 1 · 30 u", 1}, {"etapa 2 · 30 u", 1.05}, {"etapa 3 · 30 u", 1.1},
              {"etapa 4 · 30 u", 1.15}}, 520, Forma::Paquete, 0x85C1E9},
            {"Bebés/Pañales", "Toallitas húmedas", "PNL", {"Bebé Feliz", "Tiernitos"}, {{"80 u", 1}}, 180,
             Forma::Paquete, 0xD6EAF8},
            {"Bebés/Fórmulas", "Fórmula infantil", "FOR", {"Nutrileche", "Crecer"},
             {{"etapa 1 · 400 g", 1}, {"etapa 2 · 400 g", 1}}, 780, Forma::Lata, 0xF5EEF8},
            {"Bebés/Fórmulas", "Cereal infantil de arroz", "FOR", {"Crecer"}, {{"225 g", 1}}, 260,
             Forma::Caja, 0xF9E79F},
            {"Primeros auxilios", "Curitas", "PAU", {"Cura Fácil"}, {{"20 u", 1}, {"100 u", 4.2}}, 70,
             Forma::Caja, 0xE59866},
            {"Primeros auxilios", "Gasa estéril", "PAU", {"Cura Fácil"}, {{"10 sobres", 1}}, 120, Forma::Caja,
             0xFDFEFE},
            {"Primeros auxilios", "Esparadrapo", "PAU", {"Cura Fácil"},
             {{"1 pulgada", 1}, {"2 pulgadas", 1.6}}, 65, Forma::Rollo, 0xF2F3F4},
            {"Primeros auxilios", "Venda elástica", "PAU", {"Cura Fácil"},
             {{"3 pulgadas", 1}, {"4 pulgadas", 1.2}}, 95, Forma::Rollo, 0xF5CBA7},
            {"Primeros auxilios", "Termómetro digital", "PAU", {"Medisur"}, {{"", 1}}, 390,
             Forma::Herramienta, 0x5DADE2},
            {"Primeros auxilios", "Guantes de látex", "PAU", {"Cura Fácil"}, {{"caja 100 u", 1}}, 450,
             Forma::Caja, 0xAED6F1},
            {"Primeros auxilios", "Mascarillas desechables", "PAU", {"Cura Fácil"},
             {{"10 u", 1}, {"50 u", 4.2}}, 90, Forma::Caja, 0x85C1E9},
            {"Primeros auxilios", "Algodón", "PAU", {"Cura Fácil"}, {{"50 g", 1}, {"100 g", 1.8}}, 60,
             Forma::Paquete, 0xFDFEFE},
        },
        {},
        {"Fundas de papel (uso interno)"},
        "Jarabe expectorante 120 ml (descontinuado)",
    };
    return c;
}

// Same layout as minimarket(). The two cable families use the unit "m", so their price and stock
// are per metre rather than per unit.
const Catalogo& ferreteria()
{
    static const Catalogo c{
        "Ferretería El Constructor",
        {
            {"Herramientas/Manuales/Martillos", "Martillo de uña", "MAR", {"Toro", "Acero Fuerte"},
             {{"16 oz", 1}, {"20 oz", 1.25}}, 450, Forma::Herramienta, 0x7F8C8D},
            {"Herramientas/Manuales/Martillos", "Mandarria", "MAR", {"Toro"}, {{"4 lb", 1}, {"8 lb", 1.7}},
             850, Forma::Herramienta, 0x566573},
            {"Herramientas/Manuales/Destornilladores", "Destornillador plano", "DES",
             {"Toro", "Acero Fuerte"}, {{"1/4\"", 1}, {"3/16\"", 0.9}}, 120, Forma::Herramienta, 0xE74C3C},
            {"Herramientas/Manuales/Destornilladores", "Destornillador de estría", "DES",
             {"Toro", "Acero Fuerte"}, {{"#1", 0.9}, {"#2", 1}}, 125, Forma::Herramienta, 0xF1C40F},
            {"Herramientas/Manuales/Destornilladores", "Juego de destornilladores", "DES", {"Acero Fuerte"},
             {{"6 piezas", 1}}, 650, Forma::Caja, 0xC0392B},
            {"Herramientas/Manuales/Alicates y llaves", "Alicate universal", "ALI", {"Toro", "Acero Fuerte"},
             {{"8\"", 1}}, 380, Forma::Herramienta, 0x2471A3},
            {"Herramientas/Manuales/Alicates y llaves", "Alicate de presión", "ALI", {"Toro"}, {{"10\"", 1}},
             520, Forma::Herramienta, 0x1F618D},
            {"Herramientas/Manuales/Alicates y llaves", "Llave ajustable", "LLA", {"Toro", "Acero Fuerte"},
             {{"8\"", 1}, {"10\"", 1.3}, {"12\"", 1.7}}, 420, Forma::Herramienta, 0x839192},
            {"Herramientas/Manuales/Alicates y llaves", "Juego de llaves Allen", "LLA", {"Acero Fuerte"},
             {{"9 piezas", 1}}, 360, Forma::Caja, 0x2C3E50},
            {"Herramientas/Medición", "Cinta métrica", "MED", {"Toro", "Precisa"}, {{"5 m", 1}, {"8 m", 1.5}},
             280, Forma::Rollo, 0xF4D03F},
            {"Herramientas/Medición", "Nivel de burbuja", "MED", {"Precisa"}, {{"24\"", 1}, {"48\"", 1.8}},
             520, Forma::Barra, 0xF39C12},
            {"Herramientas/Medición", "Escuadra de metal", "MED", {"Precisa"}, {{"12\"", 1}}, 310,
             Forma::Herramienta, 0xAAB7B8},
            {"Herramientas/Eléctricas", "Taladro percutor 1/2\" 600 W", "ELE", {"Voltio", "PowerMax"},
             {{"", 1}}, 3450, Forma::Herramienta, 0x1E8449},
            {"Herramientas/Eléctricas", "Esmeriladora 4 1/2\"", "ELE", {"Voltio", "PowerMax"}, {{"", 1}},
             2950, Forma::Herramienta, 0xD35400},
            {"Herramientas/Eléctricas", "Sierra circular 7 1/4\"", "ELE", {"PowerMax"}, {{"", 1}}, 5900,
             Forma::Herramienta, 0x2874A6},
            {"Herramientas/Eléctricas", "Juego de brocas para concreto", "BRO", {"Voltio", "PowerMax"},
             {{"5 piezas", 1}, {"10 piezas", 1.8}}, 480, Forma::Caja, 0x34495E},
            {"Construcción/Cemento y pegamentos", "Cemento gris", "CEM",
             {"Cementos del Norte", "Cemento Fuerte"}, {{"funda 42.5 kg", 1}}, 590, Forma::Saco, 0x95A5A6},
            {"Construcción/Cemento y pegamentos", "Cemento blanco", "CEM", {"Cementos del Norte"},
             {{"funda 40 kg", 1}}, 1250, Forma::Saco, 0xF2F3F4},
            {"Construcción/Cemento y pegamentos", "Cal hidratada", "CEM", {"Cemento Fuerte"},
             {{"funda 25 kg", 1}}, 380, Forma::Saco, 0xECF0F1},
            {"Construcción/Cemento y pegamentos", "Pegamento para cerámica", "CEM",
             {"Pegafácil", "Cemento Fuerte"}, {{"funda 20 kg", 1}}, 420, Forma::Saco, 0x5D6D7E},
            {"Construcción/Varillas y blocks", "Varilla corrugada 20'", "VAR", {"Aceros del Caribe"},
             {{"3/8\"", 1}, {"1/2\"", 1.75}, {"3/4\"", 3.9}}, 290, Forma::Barra, 0x6E2C00},
            {"Construcción/Varillas y blocks", "Block de concreto", "BLO", {"Bloques Quisqueya"},
             {{"4\"", 0.8}, {"6\"", 1}, {"8\"", 1.25}}, 42, Forma::Caja, 0xBFC9CA},
            {"Plomería/Tubos y conexiones", "Tubo PVC 19'", "PVC", {"Tubosa", "Plastiflex"},
             {{"1/2\"", 1}, {"3/4\"", 1.4}, {"1\"", 2}}, 260, Forma::Barra, 0xECF0F1},
            {"Plomería/Tubos y conexiones", "Codo PVC 90°", "PVC", {"Tubosa", "Plastiflex"},
             {{"1/2\"", 1}, {"3/4\"", 1.5}}, 18, Forma::Herramienta, 0xF8F9F9},
            {"Plomería/Tubos y conexiones", "Pegamento para PVC", "PVC", {"Tubosa"}, {{"1/4 galón", 1}}, 540,
             Forma::Lata, 0x1F618D},
            {"Plomería/Llaves y grifería", "Llave de paso", "LLP", {"Agualínea", "Grifex"},
             {{"1/2\"", 1}, {"3/4\"", 1.4}}, 380, Forma::Herramienta, 0xB7950B},
            {"Plomería/Llaves y grifería", "Llave de fregadero", "LLP", {"Agualínea", "Grifex"}, {{"", 1}},
             1450, Forma::Herramienta, 0xAEB6BF},
            {"Plomería/Llaves y grifería", "Cinta teflón", "LLP", {"Agualínea"}, {{"1/2\"", 1}}, 35,
             Forma::Rollo, 0xFDFEFE},
            {"Electricidad/Cables", "Cable THHN #12", "CAB", {"Conductores RD"}, {{"", 1}}, 38, Forma::Rollo,
             0xC0392B, "m"},
            {"Electricidad/Cables", "Cable THHN #14", "CAB", {"Conductores RD"}, {{"", 1}}, 28, Forma::Rollo,
             0x2E4053, "m"},
            {"Electricidad/Cables", "Extensión eléctrica", "CAB", {"Voltio"}, {{"3 m", 1}, {"6 m", 1.6}}, 320,
             Forma::Rollo, 0xF39C12},
            {"Electricidad/Iluminación", "Bombillo LED", "BOM", {"Luz Clara", "Voltio"},
             {{"9 W", 1}, {"12 W", 1.3}, {"15 W", 1.6}}, 95, Forma::Bombillo, 0xF7DC6F},
            {"Electricidad/Iluminación", "Lámpara LED de techo", "BOM", {"Luz Clara"}, {{"18 W", 1}}, 690,
             Forma::Bombillo, 0xFDFEFE},
            {"Electricidad/Accesorios", "Tomacorriente doble", "ACC", {"Voltio", "Electrocasa"}, {{"", 1}},
             120, Forma::Caja, 0xF8F9F9},
            {"Electricidad/Accesorios", "Interruptor sencillo", "ACC", {"Voltio", "Electrocasa"}, {{"", 1}},
             95, Forma::Caja, 0xF2F3F4},
            {"Electricidad/Accesorios", "Breaker", "ACC", {"Electrocasa"},
             {{"20 A", 1}, {"30 A", 1.1}, {"50 A", 1.6}}, 390, Forma::Caja, 0x2C3E50},
            {"Electricidad/Accesorios", "Cinta aislante", "ACC", {"Voltio"}, {{"", 1}}, 55, Forma::Rollo,
             0x17202A},
            {"Pinturas/Pinturas", "Pintura acrílica", "PIN", {"Colorama", "Tropicolor"},
             {{"blanca · galón", 1}, {"blanca · cubeta 5 gal", 4.6}, {"azul cielo · galón", 1.05}}, 1150,
             Forma::Cubeta, 0x5DADE2},
            {"Pinturas/Pinturas", "Pintura de aceite", "PIN", {"Colorama"}, {{"galón", 1}}, 1650,
             Forma::Cubeta, 0x27AE60},
            {"Pinturas/Accesorios de pintura", "Brocha", "BRC", {"Colorama"}, {{"2\"", 1}, {"3\"", 1.4}}, 95,
             Forma::Herramienta, 0xCA6F1E},
            {"Pinturas/Accesorios de pintura", "Rodillo 9\"", "BRC", {"Colorama"}, {{"", 1}}, 260,
             Forma::Herramienta, 0x5D6D7E},
            {"Pinturas/Accesorios de pintura", "Thinner", "BRC", {"Tropicolor"}, {{"galón", 1}}, 520,
             Forma::Lata, 0xAAB7B8},
            {"Pinturas/Accesorios de pintura", "Masilla", "BRC", {"Tropicolor"},
             {{"1/4 galón", 1}, {"galón", 3.2}}, 240, Forma::Cubeta, 0xF2F3F4},
            {"Jardín", "Manguera", "JAR", {"Plastiflex"}, {{"50'", 1}, {"100'", 1.8}}, 850, Forma::Rollo,
             0x28B463},
            {"Jardín", "Machete 22\"", "JAR", {"Toro"}, {{"", 1}}, 390, Forma::Herramienta, 0x7B7D7D},
            {"Jardín", "Pala redonda", "JAR", {"Toro"}, {{"", 1}}, 650, Forma::Herramienta, 0x566573},
        },
        {
            {"Tornillería", "Clavos de 2\"", 120, Forma::Herramienta, 0x909497},
            {"Tornillería", "Clavos de 3\"", 115, Forma::Herramienta, 0x808B96},
            {"Tornillería", "Clavos de zinc", 180, Forma::Herramienta, 0xB3B6B7},
            {"Tornillería", "Tornillos para madera", 420, Forma::Herramienta, 0xA6ACAF},
            {"Construcción/Varillas y blocks", "Alambre dulce", 130, Forma::Rollo, 0x5D6D7E},
        },
        {"Fundas para clavos (uso interno)"},
        "Bombillo incandescente 60 W (descontinuado)",
    };
    return c;
}

// clang-format on

const Catalogo& catalogoDe(const QString& giro)
{
    // Exact, case-sensitive comparison. Any other text, including an empty string, yields the
    // minimarket catalog, so callers that must reject unknown types check girosDemo() first, as
    // sembrarCatalogoDemo does.
    if (giro == QLatin1String("farmacia")) return farmacia();
    if (giro == QLatin1String("ferreteria")) return ferreteria();
    return minimarket();
}

// Linear blend of each RGB channel: t = 0 gives a and t = 1 gives b. In foto(), t = 0.86 toward
// white produces the pale background. The alpha of both inputs is ignored and the result is
// opaque.
QColor mezcla(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t),
                            float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}

// Color de una marca: el de la familia con el tono corrido.
QColor tonoDeMarca(QRgb base, int marca)
{
    QColor c(base);
    // Brand 0 keeps the family color. Nearly grey colors (saturation under 0.15) also keep it, so
    // every brand of a white or grey family shares one color.
    if (marca == 0 || c.hsvSaturationF() < 0.15) return c;
    // The hue moves by 0.07 per brand index, and adding 1 before fmod keeps the result in [0, 1).
    // For example, hue 0.95 for brand 2 gives fmod(0.95 + 0.14 + 1, 1) = 0.09. Saturation and
    // value are kept.
    return QColor::fromHsvF(std::fmod(c.hsvHueF() + 0.07f * float(marca) + 1.0f, 1.0f), c.hsvSaturationF(),
                            c.valueF());
}

// Foto sin texto de un producto: una forma simple sobre un fondo claro del mismo color.
QByteArray foto(Forma forma, const QColor& c, int variante)
{
    // The canvas is 320 pixels square. The scale() below maps 0–100 drawing units onto it, so
    // every shape in the switch is written in percent of the side.
    constexpr int lado = 320;
    QImage imagen(lado, lado, QImage::Format_RGB32);
    // The background is the product color blended 86% toward white, so each photo is tinted like
    // its product.
    imagen.fill(mezcla(c, Qt::white, 0.86));
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(lado / 100.0, lado / 100.0);
    // Shapes are filled without outlines. Cubeta and Rollo set a pen temporarily and reset it to
    // NoPen before filling again.
    p.setPen(Qt::NoPen);
    // Derived shades: oscuro for caps, tops and sides, claro for lids and top faces, both computed
    // from the product color.
    const QColor oscuro = c.darker(140);
    const QColor claro = mezcla(c, Qt::white, 0.45);
    // Color of label bands and stripes, chosen for contrast. Light products (lightness above 0.7)
    // get a dark blue band and all others get white.
    const QColor acento = c.lightnessF() > 0.7 ? QColor(0x1f, 0x4e, 0x8c) : QColor(Qt::white);
    // Translucent white, painted over bodies as a highlight.
    const QColor brillo(255, 255, 255, 90);
    // The soft shadow is drawn first, so every shape in the switch paints over it near the bottom
    // of the image.
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawEllipse(QRectF(24, 84, 52, 8));

    // Draws a band in the accent color with a circle centred on it, 0.6 × the band's height
    // across. The circle color alternates with the parity of variante, so neighbouring products
    // differ; for example, a 46 × 20 band gets a circle 12 across.
    const auto etiqueta = [&](const QRectF& r) {
        p.setBrush(acento);
        p.drawRect(r);
        p.setBrush(variante % 2 ? c : oscuro);
        p.drawEllipse(QRectF(r.center().x() - r.height() * 0.3, r.center().y() - r.height() * 0.3,
                             r.height() * 0.6, r.height() * 0.6));
    };

    // In each case, later calls paint over earlier ones. Bodies are drawn before the caps, labels
    // and highlights that must appear on top of them.
    switch (forma) {
    case Forma::Saco:
        p.setBrush(oscuro);
        // The darker gathered top is drawn before the sack body, so the body covers its lower
        // edge.
        p.drawPolygon(QPolygonF{{QPointF(33, 34), QPointF(39, 18), QPointF(61, 18), QPointF(67, 34)}});
        p.setBrush(c);
        p.drawRoundedRect(QRectF(27, 30, 46, 56), 9, 9);
        p.setBrush(acento);
        p.drawRect(QRectF(38, 24, 24, 4));
        etiqueta(QRectF(27, 48, 46, 20));
        break;
    case Forma::Botella:
        p.setBrush(c);
        // The neck is drawn first, then the body over its base, then the cap over its top.
        p.drawRect(QRectF(44, 16, 12, 16));
        p.drawRoundedRect(QRectF(34, 28, 32, 58), 9, 9);
        p.setBrush(oscuro);
        p.drawRoundedRect(QRectF(43, 10, 14, 8), 2, 2);
        etiqueta(QRectF(34, 46, 32, 20));
        p.setBrush(brillo);
        p.drawRoundedRect(QRectF(38, 32, 4, 50), 2, 2);
        break;
    case Forma::Lata:
        p.setBrush(c);
        // The body rectangle plus a bottom ellipse, with a lighter lid ellipse drawn after them,
        // give the look of a cylinder.
        p.drawRect(QRectF(31, 22, 38, 60));
        p.drawEllipse(QRectF(31, 77, 38, 9));
        p.setBrush(claro);
        p.drawEllipse(QRectF(31, 17, 38, 10));
        etiqueta(QRectF(31, 40, 38, 22));
        p.setBrush(brillo);
        p.drawRect(QRectF(36, 26, 4, 54));
        break;
    case Forma::Caja:
        p.setBrush(claro);
        // The light top face and dark side face are drawn before the front face, which covers
        // their shared edges.
        p.drawPolygon(QPolygonF{{QPointF(26, 30), QPointF(38, 20), QPointF(76, 20), QPointF(64, 30)}});
        p.setBrush(oscuro);
        p.drawPolygon(QPolygonF{{QPointF(64, 30), QPointF(76, 20), QPointF(76, 74), QPointF(64, 84)}});
        p.setBrush(c);
        p.drawRect(QRectF(26, 30, 38, 54));
        etiqueta(QRectF(26, 48, 38, 14));
        break;
    case Forma::Frasco:
        p.setBrush(c);
        p.drawRoundedRect(QRectF(28, 28, 44, 58), 10, 10);
        p.setBrush(oscuro);
        p.drawRoundedRect(QRectF(31, 18, 38, 12), 3, 3);
        etiqueta(QRectF(28, 46, 44, 22));
        break;
    case Forma::Redondo:
        // The stem and leaf are drawn before the fruit body, which then covers the base of the
        // stem.
        p.setBrush(QColor(0x6b, 0x4f, 0x2a));
        p.drawRect(QRectF(48.5, 20, 3, 12));
        p.setBrush(QColor(0x3c, 0x9a, 0x46));
        p.drawEllipse(QRectF(52, 20, 16, 8));
        p.setBrush(c);
        p.drawEllipse(QRectF(25, 28, 50, 52));
        p.setBrush(brillo);
        p.drawEllipse(QRectF(35, 37, 13, 10));
        break;
    case Forma::Alargado:
        // save()/restore() keep the translate and rotate local to this shape. The parity of
        // variante picks a tilt of −28 or −18 degrees.
        p.save();
        p.translate(50, 56);
        p.rotate(variante % 2 ? -28 : -18);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(-36, -11, 72, 22), 11, 11);
        p.setBrush(oscuro);
        p.drawEllipse(QRectF(30, -4, 8, 8));
        p.setBrush(brillo);
        p.drawRoundedRect(QRectF(-26, -7, 46, 4), 2, 2);
        p.restore();
        break;
    case Forma::Carton:
        p.setBrush(claro);
        // The gable top, then the spout, then the carton body under the gable.
        p.drawPolygon(QPolygonF{{QPointF(32, 34), QPointF(50, 20), QPointF(68, 34)}});
        p.setBrush(c);
        p.drawRect(QRectF(46, 13, 8, 9));
        p.drawRect(QRectF(32, 34, 36, 52));
        etiqueta(QRectF(32, 50, 36, 18));
        break;
    case Forma::Tubo:
        p.setBrush(oscuro);
        p.drawRect(QRectF(30, 15, 40, 6));
        p.setBrush(c);
        p.drawPolygon(QPolygonF{{QPointF(30, 21), QPointF(70, 21), QPointF(61, 74), QPointF(39, 74)}});
        p.setBrush(acento);
        p.drawRect(QRectF(34, 36, 32, 10));
        p.setBrush(oscuro);
        p.drawRoundedRect(QRectF(43, 74, 14, 12), 2, 2);
        break;
    case Forma::Blister:
        p.setBrush(QColor(0xd5, 0xdb, 0xe3));
        p.drawRoundedRect(QRectF(22, 24, 56, 56), 5, 5);
        p.setBrush(c);
        // A 3 × 3 grid of pills, each 12 units across and placed 15 units apart, over the grey
        // backing card.
        for (int fila = 0; fila < 3; ++fila)
            for (int col = 0; col < 3; ++col)
                p.drawEllipse(QRectF(29 + col * 15, 31 + fila * 15, 12, 12));
        break;
    case Forma::Cubeta:
        // Handle drawn with a thick pen. Qt arc angles are in sixteenths of a degree, so 0 to 180
        // × 16 draws the upper half of the ellipse.
        p.setPen(QPen(oscuro, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(32, 16, 36, 30), 0, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(QPolygonF{{QPointF(29, 33), QPointF(71, 33), QPointF(66, 86), QPointF(34, 86)}});
        p.setBrush(oscuro);
        p.drawRect(QRectF(27, 29, 46, 6));
        etiqueta(QRectF(31, 50, 38, 18));
        break;
    case Forma::Rollo:
        p.setBrush(c);
        p.drawEllipse(QRectF(22, 26, 56, 56));
        // Two thin rings on the roll face suggest layers. The pen is removed again before the pale
        // core is filled.
        p.setPen(QPen(oscuro, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(28, 32, 44, 44));
        p.drawEllipse(QRectF(34, 38, 32, 32));
        p.setPen(Qt::NoPen);
        p.setBrush(mezcla(c, Qt::white, 0.8));
        p.drawEllipse(QRectF(41, 45, 18, 18));
        break;
    case Forma::Herramienta:
        // The handle and head are rotated −35 degrees about a point near the center. The grey of
        // the head depends on the parity of variante.
        p.save();
        p.translate(50, 54);
        p.rotate(-35);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(-5, -10, 10, 46), 4, 4);
        p.setBrush(variante % 2 ? QColor(0x70, 0x7b, 0x7c) : QColor(0x4d, 0x56, 0x56));
        p.drawRoundedRect(QRectF(-20, -24, 40, 14), 3, 3);
        p.restore();
        break;
    case Forma::Bombillo:
        p.setBrush(c);
        p.drawEllipse(QRectF(30, 14, 40, 40));
        p.drawPolygon(QPolygonF{{QPointF(38, 46), QPointF(62, 46), QPointF(58, 60), QPointF(42, 60)}});
        p.setBrush(QColor(0x95, 0xa5, 0xa6));
        p.drawRect(QRectF(42, 60, 16, 14));
        p.setBrush(QColor(0x5d, 0x6d, 0x7e));
        p.drawRect(QRectF(42, 63, 16, 2));
        p.drawRect(QRectF(42, 68, 16, 2));
        p.drawRoundedRect(QRectF(46, 74, 8, 5), 2, 2);
        p.setBrush(brillo);
        p.drawEllipse(QRectF(38, 22, 10, 10));
        break;
    case Forma::Barra:
        p.setBrush(c);
        p.drawRoundedRect(QRectF(20, 40, 60, 30), 6, 6);
        p.setBrush(oscuro);
        // Three dividers at x = 35, 50 and 65 split the 60-wide bar into four equal pieces.
        for (int i = 1; i < 4; ++i)
            p.drawRect(QRectF(20 + i * 15, 40, 1.2, 30));
        p.setBrush(acento);
        p.drawRect(QRectF(20, 52, 60, 6));
        break;
    case Forma::Paquete:
        p.setBrush(c);
        p.drawRoundedRect(QRectF(26, 24, 48, 60), 6, 6);
        p.setBrush(oscuro);
        p.drawRect(QRectF(26, 24, 48, 5));
        p.drawRect(QRectF(26, 79, 48, 5));
        p.setBrush(acento);
        p.drawEllipse(QRectF(36, 40, 28, 24));
        break;
    case Forma::Racimo:
        p.setBrush(QColor(0x6b, 0x4f, 0x2a));
        p.drawRect(QRectF(49, 16, 2.5, 12));
        p.setBrush(c);
        // Rows shrink from four grapes to one, each row moving 6 units right and 13 down, giving 4
        // + 3 + 2 + 1 = 10 grapes in a triangle.
        for (int fila = 0; fila < 4; ++fila)
            for (int i = 0; i <= 3 - fila; ++i)
                p.drawEllipse(QRectF(28 + fila * 6 + i * 12, 26 + fila * 13, 14, 14));
        break;
    case Forma::Hoja:
        // Three concentric disks: darker outside, the product color in the middle and a light
        // center.
        p.setBrush(c.darker(115));
        p.drawEllipse(QRectF(22, 26, 56, 56));
        p.setBrush(c);
        p.drawEllipse(QRectF(28, 32, 44, 44));
        p.setBrush(claro);
        p.drawEllipse(QRectF(37, 41, 26, 26));
        break;
    }
    // Painting must finish before encoding. end() releases the painter so that save() reads the
    // complete picture.
    p.end();
    // The image is encoded as PNG into this byte array through a QBuffer. _producto later sends it
    // as base64 text.
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, "PNG");
    return png;
}

// EAN-13 con el prefijo GS1 de la República Dominicana (746) y su dígito verificador.
QString ean13(QRandomGenerator& azar, QSet<QString>& usados)
{
    // Retries until the code is not already in usados and records it there, so two calls sharing
    // the same set never return the same code.
    for (;;) {
        QString c = QStringLiteral("746");
        // Nine random digits after the three-digit prefix make up the twelve data digits.
        for (int i = 0; i < 9; ++i)
            c += QChar(u'0' + azar.bounded(10));
        int suma = 0;
        // Weights alternate 1, 3, 1, 3… starting at the first digit.
        for (int i = 0; i < 12; ++i)
            suma += (c.at(i).unicode() - u'0') * (i % 2 ? 3 : 1);
        // The check digit brings the weighted sum up to a multiple of ten. A sum of 87 gives 3; a
        // sum of 90 gives 0, because the outer % 10 turns 10 into 0.
        c += QChar(u'0' + (10 - suma % 10) % 10);
        if (!usados.contains(c)) {
            usados.insert(c);
            return c;
        }
    }
}

// Precio de góndola: pesos enteros, y de 5 en 5 desde RD$ 100.
double precioRedondo(double p)
{
    // Below 100, prices round to whole pesos but never drop below 1 (36.1 → 36, 0.3 → 1). From 100
    // up they go to the nearest 5: 178.6 → round(35.72) × 5 = 180.
    return p < 100 ? std::max(1.0, std::round(p)) : std::round(p / 5) * 5;
}

double centavos(double v)
{
    // Rounds to two decimals: 61.237 → 6123.7 → 6124 → 61.24.
    return std::round(v * 100) / 100;
}

// Creates the demo catalog records through Entorno. It holds the random stream and the per-run
// lookup tables, so categories, reference counters and barcodes stay consistent across one
// catalogo() call, which is its only public entry.
class Sembrador
{
public:
    // Fixed seed: with the same giro and unchanged tables, every run draws the same sequence, so
    // prices, costs, references, barcodes and stock come out identical. Adding, removing or
    // reordering any draw shifts all later values.
    Sembrador(Entorno& env, const QString& giro) : _env(env), _giro(giro), _azar(0x7a21) {}

    // Walks the families, then the weighed items, then the internal supplies, then the
    // discontinued item. This order fixes which random draws each product receives.
    void catalogo()
    {
        // Las variantes no comparten ids con sus plantillas (5001, 5002…): un cliente que pase una por la
        // otra falla a la vista en la demostración.
        _env.base().ejecutar(
            QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT 'product_product', 5000 "
                           "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence "
                           "WHERE name = 'product_product')"));
        const Catalogo& cat = catalogoDe(_giro);
        // Counter passed to foto(). It advances once per image (per brand, per weighed item and
        // for the discontinued item), so its parity alternates label, tilt and tool-head details.
        int variante = 0;
        for (const Familia& f : cat.familias) {
            // Resolved once per family. Families that share a path reuse the same category through
            // _categorias.
            const qint64 categoria = _categoria(QString::fromUtf8(f.ruta));
            // Families without a unit of their own use "Unidades". The cable families pass "m".
            const qint64 uom =
                unidad(_env, f.unidad ? QString::fromUtf8(f.unidad) : QStringLiteral("Unidades"));
            for (std::size_t m = 0; m < f.marcas.size(); ++m) {
                // Per-brand factor in [0.92, 1.08), drawn once per brand, so all presentations of
                // a brand share the same markup.
                const double factorMarca = 0.92 + 0.16 * _azar.generateDouble();
                // One image per brand, reused by each of that brand's presentations, so the photo
                // count equals the brand count, not the product count.
                const QByteArray imagen = foto(f.forma, tonoDeMarca(f.color, int(m)), variante++);
                for (const Presentacion& pr : f.presentaciones) {
                    QStringList partes{QString::fromUtf8(f.nombre), QString::fromUtf8(f.marcas[m])};
                    // Empty presentation text is left out, so the joined name does not end in a
                    // space.
                    if (*pr.texto) partes << QString::fromUtf8(pr.texto);
                    // Price example: rice, 5 lb size, with a brand factor of 1.02 gives 38 × 4.7 ×
                    // 1.02 = 182.17, which precioRedondo turns into 180.
                    _producto(partes.join(QLatin1Char(' ')),
                              precioRedondo(f.precio * pr.factor * factorMarca), categoria, uom, imagen,
                              QString::fromUtf8(f.prefijo), false);
                }
            }
        }
        // Weighed items all use the kg unit. They pass an empty prefix because _producto ignores
        // the prefix when pesado is true.
        const qint64 kg = unidad(_env, QStringLiteral("kg"));
        for (const Pesado& p : cat.pesados)
            _producto(QString::fromUtf8(p.nombre), precioRedondo(p.precioKg),
                      _categoria(QString::fromUtf8(p.ruta)), kg, foto(p.forma, QColor(p.color), variante++),
                      {}, true);
        const qint64 unidades = unidad(_env, QStringLiteral("Unidades"));
        // Internal supplies bypass _producto, so they take no random draws and get no image,
        // category, reference or barcode. They get a fixed cost of 2.5 and 500 units of stock.
        for (const char* interno : cat.internos) {
            const qint64 t =
                _env.crear(modeloPlantillas, QJsonObject{{QStringLiteral("name"), QString::fromUtf8(interno)},
                                                         {QStringLiteral("sale_ok"), false},
                                                         {QStringLiteral("type"), QStringLiteral("consu")},
                                                         {QStringLiteral("uom_id"), unidades},
                                                         {QStringLiteral("standard_price"), 2.5}});
            fijarExistencia(_env, _variante(t), 500);
        }
        // Fixed price 95 and category 0, so no POS category is set. Prefix "DES" continues that
        // prefix's reference counter in the chosen catalog. It still draws cost, codes and stock
        // like every other product.
        const qint64 viejo = _producto(QString::fromUtf8(cat.descontinuado), 95, 0, unidades,
                                       foto(Forma::Botella, QColor(0x7d, 0xce, 0xa0), variante++),
                                       QStringLiteral("DES"), false);
        // Archived only after _producto has created it and set its stock, by writing active false
        // on its template.
        _env.escribir(modeloPlantillas, {viejo}, QJsonObject{{QStringLiteral("active"), false}});
    }

private:
    // Creates or reuses each level of a "/"-separated path and returns the id of the last level.
    // Keys are cumulative paths with a leading slash: "Alimentos/Enlatados" visits "/Alimentos"
    // then "/Alimentos/Enlatados", so the same name under two parents becomes two records.
    qint64 _categoria(const QString& ruta)
    {
        qint64 padre = 0;
        QString camino;
        for (const QString& nombre : ruta.split(QLatin1Char('/'))) {
            camino += QLatin1Char('/') + nombre;
            if (!_categorias.contains(camino)) {
                QJsonObject v{{QStringLiteral("name"), nombre},
                              {QStringLiteral("sequence"), int(_categorias.size() + 1) * 10}};
                // At the top level padre is still 0, so no parent_id is sent and the category
                // becomes a root.
                if (padre) v.insert(QStringLiteral("parent_id"), padre);
                _categorias.insert(camino, _env.crear(modeloCategorias, v));
            }
            // The id is read back from the map, whether just created or reused, and becomes the
            // parent of the next level.
            padre = _categorias.value(camino);
        }
        return padre;
    }

    // Returns the id of the first variant of the template, or 0 when the search finds none, since
    // QList::value returns a default for a missing index.
    qint64 _variante(qint64 plantilla)
    {
        return _env
            .buscar(modeloVariantes,
                    QJsonArray{QJsonArray{QStringLiteral("product_tmpl_id"), QStringLiteral("="), plantilla}},
                    0, 1, {}, false)
            .value(0);
    }

    // Creates one product template and sets the stock of its variant, then returns the template
    // id. Random draws come in a fixed order: cost, then reference and barcode unless pesado, then
    // expiry for the pharmacy, then stock.
    qint64 _producto(const QString& nombre, double precio, qint64 categoria, qint64 uom,
                     const QByteArray& imagen, const QString& prefijo, bool pesado)
    {
        QJsonObject v{
            {QStringLiteral("name"), nombre},
            {QStringLiteral("list_price"), precio},
            {QStringLiteral("standard_price"), centavos(precio * (0.62 + 0.2 * _azar.generateDouble()))},
            {QStringLiteral("uom_id"), uom},
            {QStringLiteral("image_1920"), QString::fromLatin1(imagen.toBase64())}};
        if (categoria)
            v.insert(QStringLiteral("pos_categ_ids"), QJsonArray{QJsonArray{6, 0, QJsonArray{categoria}}});
        if (pesado) {
            // La referencia es la que la balanza imprime en la etiqueta (con ceros a la izquierda).
            v.insert(QStringLiteral("default_code"), QString::number(1001 + _pesados++));
        } else {
            // Uno de cada ocho sin referencia interna, uno de cada doce sin código de barras.
            if (_azar.bounded(8) != 0)
                v.insert(QStringLiteral("default_code"),
                         QStringLiteral("%1-%2").arg(prefijo).arg(++_secuencias[prefijo], 3, 10,
                                                                  QLatin1Char('0')));
            // Barcodes go through ean13 with _codigos, so none repeats within this run.
            if (_azar.bounded(12) != 0) v.insert(QStringLiteral("barcode"), ean13(_azar, _codigos));
        }
        // Only the pharmacy gets an expiry date: a fixed start date plus 0 to 899 random days,
        // written in ISO format.
        if (_giro == QLatin1String("farmacia"))
            v.insert(QStringLiteral("tarin_vencimiento"),
                     QDate(2027, 1, 1).addDays(_azar.bounded(900)).toString(Qt::ISODate));
        const qint64 plantilla = _env.crear(modeloPlantillas, v);
        double existencia;
        // Drawn for every product, weighed or not, so the draw sequence stays aligned whichever
        // branch is taken.
        const int suerte = _azar.bounded(100);
        // Weighed stock is 1.5 to under 39.5 kg, rounded to cents. Other products are zero 5% of
        // the time, 1–5 for the next 15%, and 6–80 otherwise.
        if (pesado)
            existencia = centavos(1.5 + 38 * _azar.generateDouble());
        else if (suerte < 5)
            existencia = 0; // agotado
        else if (suerte < 20)
            existencia = 1 + _azar.bounded(5); // se está acabando
        else
            existencia = 6 + _azar.bounded(75);
        // Stock belongs to the variant, which has to be looked up from the template just created.
        fijarExistencia(_env, _variante(plantilla), existencia);
        return plantilla;
    }

    // Held by reference, not owned, so the Entorno must outlive the Sembrador.
    Entorno& _env;
    // Picks the catalog and, when equal to "farmacia", turns on expiry dates in _producto.
    QString _giro;
    QRandomGenerator _azar;
    // Cumulative path with a leading slash, mapped to its category id. Filled by _categoria so
    // each path is created once per run.
    QHash<QString, qint64> _categorias;
    // Last reference number handed out for each prefix.
    QHash<QString, int> _secuencias;
    // Barcodes handed out in this run. New codes are checked only against this set.
    QSet<QString> _codigos;
    // Number of weighed products created so far, added to 1001 to form their references.
    int _pesados = 0;
};

// RNC con su dígito verificador (pesos 7 9 8 6 5 4 3 2, módulo 11).
QString rnc(const char* ocho)
{
    static const int pesos[] = {7, 9, 8, 6, 5, 4, 3, 2};
    int suma = 0;
    for (int i = 0; i < 8; ++i)
        suma += (ocho[i] - '0') * pesos[i];
    const int resto = suma % 11;
    // A remainder of 0 gives check digit 2, a remainder of 1 gives 1, and any other remainder r
    // gives 11 − r. For example, "10000000" sums to 7, so the check digit is 4 and the result is
    // "100000004".
    const int dv = resto == 0 ? 2 : resto == 1 ? 1 : 11 - resto;
    // The result is the eight input digits plus the check digit, nine characters in all.
    return QString::fromLatin1(ocho) + QString::number(dv);
}

// Cédula con su dígito verificador (Luhn sobre los diez primeros).
QString cedula(const char* diez)
{
    int suma = 0;
    for (int i = 0; i < 10; ++i) {
        // Digits at odd positions (second, fourth…) are doubled, and a doubled value over 9 has 9
        // subtracted: 7 × 2 = 14 → 5.
        int d = (diez[i] - '0') * (i % 2 ? 2 : 1);
        suma += d > 9 ? d - 9 : d;
    }
    // For example, in "0100000000" only the 1 at position 1 counts; doubled it gives a sum of 2,
    // so the check digit is 8 and the result is "01000000008", eleven characters.
    return QString::fromLatin1(diez) + QString::number((10 - suma % 10) % 10);
}

} // namespace

// Fills the model behind modeloRegistroRnc with made-up taxpayers. It sits outside the anonymous
// namespace and sembrarCatalogoDemo does not call it, so it is seeded on its own.
void sembrarRegistroDemo(Entorno& env)
{
    struct Entrada
    {
        // Either a literal or the result of rnc() (nine characters) or cedula() (eleven
        // characters).
        QString documento;
        const char* nombre;
        // Empty string when the taxpayer has no trade name; the field is then omitted.
        const char* comercial;
        const char* actividad;
        // Stored as written. The entries mix active, suspended and deregistered statuses.
        const char* estado;
    };
    // The first two documents are literal strings. The rest are built by rnc() or cedula(),
    // several with the same inputs that sembrarClientesDemo uses.
    const Entrada entradas[] = {
        {QStringLiteral("130456789"), "FERRETERIA HERMANOS BAEZ SRL", "FERRETERIA HERMANOS BAEZ",
         "VENTA AL POR MENOR DE ARTICULOS DE FERRETERIA", "ACTIVO"},
        {QStringLiteral("00112345678"), "MARIA ALTAGRACIA PEÑA ROSARIO", "", "", "ACTIVO"},
        {rnc("13124567"), "COLMADO LA ESQUINA SRL", "COLMADO LA ESQUINA", "VENTA AL POR MENOR EN COLMADOS",
         "ACTIVO"},
        {rnc("10187654"), "DISTRIBUIDORA LOS MINA SRL", "DISTRIBUIDORA LOS MINA",
         "VENTA AL POR MAYOR DE PRODUCTOS ALIMENTICIOS", "ACTIVO"},
        {rnc("13098765"), "RESTAURANTE SABOR CRIOLLO SRL", "SABOR CRIOLLO", "SERVICIOS DE RESTAURANTES",
         "ACTIVO"},
        {rnc("13233445"), "CONSTRUCTORA OZAMA SRL", "CONSTRUCTORA OZAMA", "CONSTRUCCION DE EDIFICIOS",
         "ACTIVO"},
        {rnc("10155667"), "COLMADO LOS PRIMOS EIRL", "COLMADO LOS PRIMOS", "VENTA AL POR MENOR EN COLMADOS",
         "ACTIVO"},
        {rnc("13177889"), "TRANSPORTE CIBAO EXPRESS SRL", "CIBAO EXPRESS",
         "TRANSPORTE DE CARGA POR CARRETERA", "SUSPENDIDO"},
        {rnc("10122334"), "PANADERIA LA ESPIGA SRL", "LA ESPIGA", "ELABORACION DE PRODUCTOS DE PANADERIA",
         "ACTIVO"},
        {rnc("13011223"), "INVERSIONES DEL CARIBE SA", "", "ACTIVIDADES DE INVERSION", "DADO DE BAJA"},
        {cedula("0010456789"), "ANA MERCEDES POLANCO DE LA CRUZ", "", "", "ACTIVO"},
        {cedula("4020123456"), "LUIS FELIPE TAVAREZ MEJIA", "", "", "ACTIVO"},
        {cedula("0310987654"), "CARMEN JULIA REYES ALMONTE", "", "", "ACTIVO"},
        {cedula("2230456123"), "YOKASTA DIAZ FERNANDEZ", "", "", "ACTIVO"},
        {cedula("0470234567"), "RAMON ANTONIO GUZMAN SANTOS", "TALLER GUZMAN", "REPARACION DE VEHICULOS",
         "ACTIVO"},
        {cedula("4021122334"), "FRANCHESCA MARIA ROSARIO VALDEZ", "", "", "ACTIVO"},
    };
    for (const Entrada& e : entradas) {
        // Every entry gets the NORMAL payment regime.
        QJsonObject v{{QStringLiteral("rnc"), e.documento},
                      {QStringLiteral("name"), QString::fromUtf8(e.nombre)},
                      {QStringLiteral("status"), QString::fromUtf8(e.estado)},
                      {QStringLiteral("payment_regime"), QStringLiteral("NORMAL")}};
        // Testing the first character detects an empty C string. Empty trade names and activities
        // are left out rather than stored as empty text.
        if (*e.comercial) v.insert(QStringLiteral("commercial_name"), QString::fromUtf8(e.comercial));
        if (*e.actividad) v.insert(QStringLiteral("activity"), QString::fromUtf8(e.actividad));
        env.crear(modeloRegistroRnc, v);
    }
}

namespace {

// Creates the demo customers as res.partner records. Several are built from the same
// rnc()/cedula() inputs as sembrarRegistroDemo, so their vat equals a document in that registry.
void sembrarClientesDemo(Entorno& env)
{
    struct Cliente
    {
        const char* nombre;
        // An empty QString means no document; the vat field is then omitted.
        QString vat;
        // Null pointers for phone, mobile or email leave that field out.
        const char* telefono;
        const char* movil;
        const char* correo;
        // Written as customer_rank, which ranges from 0 to 12 in this table.
        int compras;
    };
    const Cliente clientes[] = {
        {"Ana Mercedes Polanco", cedula("0010456789"), "809-555-0110", "829-555-0111",
         "ana.polanco@example.com", 5},
        {"Colmado Los Primos", rnc("10155667"), "809-555-0123", nullptr, nullptr, 12},
        {"Luis Felipe Tavárez", cedula("4020123456"), nullptr, "829-555-0145", nullptr, 2},
        {"Restaurante Sabor Criollo", rnc("13098765"), "809-555-0156", nullptr,
         "compras@saborcriollo.example", 7},
        {"Carmen Julia Reyes", cedula("0310987654"), "849-555-0167", nullptr, nullptr, 0},
        {"Juan Pablo Ureña", QString(), "809-555-0178", nullptr, nullptr, 1},
        {"Constructora Ozama", rnc("13233445"), "809-555-0181", nullptr, "ozama@example.com", 4},
        {"Yokasta Díaz", cedula("2230456123"), nullptr, "829-555-0189", nullptr, 0},
        {"Doña Chava", QString(), "809-555-0192", nullptr, nullptr, 9},
    };
    for (const Cliente& c : clientes) {
        // company_type follows the length of vat: nine characters (from rnc()) gives a company,
        // while eleven (from cedula()) or empty gives a person.
        QJsonObject v{{QStringLiteral("name"), QString::fromUtf8(c.nombre)},
                      {QStringLiteral("customer_rank"), c.compras},
                      {QStringLiteral("company_type"),
                       c.vat.size() == 9 ? QStringLiteral("company") : QStringLiteral("person")}};
        // Customers without a document get no vat field at all.
        if (!c.vat.isEmpty()) v.insert(QStringLiteral("vat"), c.vat);
        if (c.telefono) v.insert(QStringLiteral("phone"), QString::fromLatin1(c.telefono));
        if (c.movil) v.insert(QStringLiteral("mobile"), QString::fromLatin1(c.movil));
        if (c.correo) v.insert(QStringLiteral("email"), QString::fromLatin1(c.correo));
        env.crear(QStringLiteral("res.partner"), v);
    }
}

// Exentos de ITBIS como en una tienda real: alimentos de la canasta básica y medicinas. Se marcan por su
// categoría (y todas las de debajo) sin tocar el azar del catálogo.
void marcarExentos(Entorno& env)
{
    // Branches from all three catalogs are listed together. Branches absent from the chosen
    // catalog are found missing below and skipped.
    static const char* const ramas[] = {
        "Alimentos/Granos y cereales/Arroz",
        "Alimentos/Granos y cereales/Habichuelas",
        "Alimentos/Desayuno/Café",
        "Frutas y vegetales",
        "Lácteos y huevos/Huevos",
        "Lácteos y huevos/Leche",
        "Carnes y embutidos/Carnicería",
        "Panadería",
        "Medicamentos",
        "Bebés/Fórmulas",
    };
    for (const char* rama : ramas) {
        qint64 categoria = 0;
        // Resolves the branch one name at a time, searching by name under the previous level and
        // taking the first match. At the root, parent_id is compared with false.
        for (const QString& nombre : QString::fromUtf8(rama).split(QLatin1Char('/'))) {
            QJsonArray dominio{QJsonArray{QStringLiteral("name"), QStringLiteral("="), nombre},
                               QJsonArray{QStringLiteral("parent_id"), QStringLiteral("="),
                                          categoria ? QJsonValue(categoria) : QJsonValue(false)}};
            categoria = env.buscar(modeloCategorias, dominio, 0, 1).value(0);
            // Stops at the first missing level. The whole branch is then skipped, for example
            // "Medicamentos" in a hardware store.
            if (!categoria) break;
        }
        if (!categoria) continue;
        // Finds every template whose POS category is the branch or any category beneath it; a
        // limit of -1 returns all of them. Products created without a category, such as the
        // internal supplies and the discontinued item, never match.
        const QList<qint64> productos = env.buscar(
            modeloPlantillas,
            QJsonArray{QJsonArray{QStringLiteral("pos_categ_ids"), QStringLiteral("child_of"), categoria}}, 0,
            -1, {}, false);
        // Marks all the matched templates as exempt in a single write.
        env.escribir(modeloPlantillas, productos, QJsonObject{{QStringLiteral("tarin_exento"), true}});
    }
}

} // namespace

// The valid giro values, in this order. Used both to validate input and to list the options in the
// error message.
const QStringList& girosDemo()
{
    static const QStringList giros{QStringLiteral("minimarket"), QStringLiteral("farmacia"),
                                   QStringLiteral("ferreteria")};
    return giros;
}

void sembrarCatalogoDemo(Entorno& env, qint64 empresa, const QString& giro)
{
    // Rejects an unknown giro before anything is written. For example, "bodega" raises a
    // validation error listing "minimarket, farmacia, ferreteria".
    if (!girosDemo().contains(giro))
        throw ErrorOdoo::validacion(
            QStringLiteral("Giro desconocido «%1»: %2.").arg(giro, girosDemo().join(QStringLiteral(", "))));
    // Records the chosen business type as the tarin.giro parameter.
    fijarParametro(env, QStringLiteral("tarin.giro"), giro);
    // Renames the company only when the catalog carries a name; minimarket's is nullptr, so that
    // company keeps its name.
    if (const char* nombre = catalogoDe(giro).empresa)
        env.escribir(QStringLiteral("res.company"), {empresa},
                     QJsonObject{{QStringLiteral("name"), QString::fromUtf8(nombre)}});
    // The catalog must come first, because marcarExentos searches the categories and products it
    // creates. The customers come last and do not depend on the catalog.
    Sembrador(env, giro).catalogo();
    marcarExentos(env);
    sembrarClientesDemo(env);
}

} // namespace TarinTienda
