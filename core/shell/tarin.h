#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

// Estilo de texto: fuente y color; css() da la misma apariencia para hojas de estilo.
struct EstiloTexto
{
    QFont fuente;
    QColor color;
    QString css() const;
};

// Los colores con significado en todas las pantallas (todos opacos).
namespace Colores {
inline const QColor navy{0x0D, 0x23, 0x40};
inline const QColor cyan{0x00, 0x9B, 0xBE};
inline const QColor rojo{0xE5, 0x39, 0x35};
inline const QColor verde{0x18, 0xA9, 0x57};
inline const QColor naranja{0xF0, 0x8C, 0x00};
inline const QColor ambar{0x9A, 0x6A, 0x00};
inline const QColor pizarra{0x5B, 0x6B, 0x7F};
inline const QColor grisClaro{0xE3, 0xE6, 0xEB};
inline const QColor fondo{0xF6, 0xF7, 0xF2};
inline const QColor azulPalido{0xA9, 0xC2, 0xD8};
// Rojo que se lee sobre el azul marino de las tarjetas oscuras.
inline const QColor rojoClaro{0xFF, 0x9E, 0x9B};
inline const QColor whatsapp{0x25, 0xD3, 0x66};
inline const QColor blanco{0xFF, 0xFF, 0xFF};
} // namespace Colores

// Tema de la raíz: paleta, fuente por defecto y la hoja de estilo de la aplicación.
struct Tema
{
    QPalette paleta;
    QFont fuente;
    QString hojaEstilo;
};

// Apariencia y formatos comunes a toda la aplicación. Sin estado.
class Tarin
{
public:
    static inline const QString familiaTitulo = QStringLiteral("Poppins");
    static inline const QString familiaCuerpo = QStringLiteral("Inter");

    static QString pesos(double monto);
    static QString _miles(double monto);
    static QString cant(double cantidad);

    static EstiloTexto titulo(qreal tam, const QColor& c = Colores::navy, int w = 600);
    static EstiloTexto cuerpo(qreal tam, const QColor& c = Colores::navy, int w = 400);

    static Tema tema();
    // Carga las fuentes incluidas en los recursos; da cuántas se registraron.
    static int cargarFuentes();
};
