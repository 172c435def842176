#include "core/selling/balanza.h"

#include "core/platform/ajustes.h"

#include <algorithm>

BalanzaConfig Balanza::config()
{
    const Ajustes& a = Ajustes::de();
    const BalanzaConfig d;
    BalanzaConfig c;
    c.activa = a.booleano(kClaveActiva, d.activa);
    c.prefijo = a.texto(kClavePrefijo, d.prefijo);
    c.tipo = a.texto(kClaveTipo, d.tipo);
    return c;
}

bool Balanza::guardar(const BalanzaConfig& config)
{
    Ajustes& a = Ajustes::de();
    bool ok = a.fijar(kClaveActiva, config.activa);
    ok = a.fijar(kClavePrefijo, config.prefijo.trimmed()) && ok;
    ok = a.fijar(kClaveTipo, config.tipo) && ok;
    return ok;
}

std::optional<ScaleLectura> Balanza::decodificar(const QString& codigo, const BalanzaConfig& config)
{
    if (!config.activa) return std::nullopt;
    const QString c = codigo.trimmed();
    // Solo dígitos: un signo o un espacio lo leería como número pero no es una etiqueta
    const auto digito = [](QChar ch) { return ch >= u'0' && ch <= u'9'; };
    if (c.size() != kLargo || !std::all_of(c.cbegin(), c.cend(), digito)) return std::nullopt;
    const QString prefijo = config.prefijo.trimmed();
    if (prefijo.isEmpty() || prefijo.size() >= kInicioValor || !c.startsWith(prefijo)) return std::nullopt;
    const int valor = c.mid(kInicioValor, kDigitosValor).toInt();
    if (valor <= 0) return std::nullopt;
    // El dígito de control no se mira: el lector ya lo comprobó al leer la etiqueta
    ScaleLectura l;
    l.codigo = c.mid(prefijo.size(), kInicioValor - prefijo.size());
    l.tipo = config.tipo;
    l.valor = config.tipo == BalanzaConfig::kPeso ? valor / 1000.0 : valor / 100.0;
    return l;
}
