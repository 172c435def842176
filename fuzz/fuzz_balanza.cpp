// Etiquetas de balanza. El primer byte arma los ajustes (activa y tipo); hasta el primer salto de línea
// va el prefijo y el resto es el código leído.

#include "core/selling/balanza.h"
#include "fuzz/comun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    if (largo == 0) return 0;
    static const QString tipos[] = {BalanzaConfig::kPeso, BalanzaConfig::kPrecio, QStringLiteral("libra"),
                                    QString()};
    BalanzaConfig config;
    config.activa = datos[0] & 1;
    config.tipo = tipos[(datos[0] >> 1) & 3];
    const QString resto = QString::fromUtf8(bytesDe(datos + 1, largo - 1));
    const qsizetype salto = resto.indexOf(QLatin1Char('\n'));
    config.prefijo = salto < 0 ? QString() : resto.left(salto);
    const QString codigo = salto < 0 ? resto : resto.mid(salto + 1);

    const std::optional<ScaleLectura> l = Balanza::decodificar(codigo, config);
    if (!l) return 0;
    // Solo una etiqueta de 13 dígitos con su prefijo y un valor de 1 a 99999.
    EXIGIR(config.activa);
    EXIGIR(codigo.trimmed().size() == Balanza::kLargo);
    EXIGIR(codigo.trimmed().startsWith(config.prefijo.trimmed() + l->codigo));
    EXIGIR(l->tipo == config.tipo);
    EXIGIR(l->valor > 0 && l->valor <= (l->esPeso() ? 99.999 : 999.99));
    return 0;
}
