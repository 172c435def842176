// La fecha del recibo desde el texto del servidor: sea cual sea, sale "dd/MM/aaaa  HH:mm".

#include "core/printing/fecha_recibo.h"
#include "fuzz/comun.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    static const QRegularExpression forma(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}  \\d\\d:\\d\\d$"));
    const QString fecha = _fechaRecibo(QString::fromUtf8(bytesDe(datos, largo)));
    EXIGIR(forma.match(fecha).hasMatch());
    return 0;
}
