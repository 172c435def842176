#pragma once

#include <QChar>
#include <QObject>
#include <QString>

class Carrito;

// Teclado de la venta: las teclas en pantalla y las del teclado físico cambian cantidad, descuento o
// precio de la línea seleccionada del carrito. Sin línea seleccionada no hace nada.
class TecladoVenta : public QObject
{
    Q_OBJECT
public:
    enum class Modo
    {
        Cant,
        Desc,
        Precio
    };
    Q_ENUM(Modo)

    // Las teclas en pantalla; "+/-" hace lo mismo que "C".
    static inline const QString kBorrar = QStringLiteral("C");
    static inline const QString kSigno = QStringLiteral("+/-");
    static inline const QString kAtras = QStringLiteral("⌫");
    static inline const QString kPunto = QStringLiteral(".");

    explicit TecladoVenta(Carrito& carrito, QObject* parent = nullptr);

    Modo modoTeclado() const { return _modo; }
    const QString& bufferTeclado() const { return _buffer; }
    // "cant", "desc" o "precio".
    static QString nombreModo(Modo m);
    // Los dígitos y "⌫" solo valen con una línea seleccionada.
    bool activo() const;

    // Cambia el modo y empieza de nuevo lo tecleado (también si es el mismo modo).
    void fijarModo(Modo m);
    // Una tecla en pantalla: "0"…"9", ".", "C", "+/-", "⌫". Otra cosa se ignora.
    void tecla(const QString& t);
    // Un carácter del teclado físico. Con el carrito vacío se consume sin efecto; sin selección toma la
    // última línea. Da false si no es tecla de la venta (la pantalla la deja pasar).
    bool caracter(QChar c);
    // Vuelve a un estado guardado (deshacer lo que hizo el primer carácter de un escaneo).
    void restaurar(Modo m, const QString& buffer);

    // Lo tecleado como número con "." decimal; vacío o ilegible es 0.
    static double valor(const QString& buffer);

Q_SIGNALS:
    void modoCambiado(TecladoVenta::Modo modo);
    void bufferCambiado(const QString& buffer);

private:
    void _fijarBuffer(const QString& b);
    void _cant(const QString& t, int id);
    void _desc(const QString& t, int id);
    void _precio(const QString& t, int id);
    static int _digitos(const QString& b);

    Carrito& _carrito;
    Modo _modo = Modo::Cant;
    QString _buffer;
};
