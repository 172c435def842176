#!/usr/bin/env bash
# Regenera logo_tarin.png, icono_tarin.png y tarin.ico desde logo_tarin.svg.
# Documenta cómo se hicieron los archivos del repositorio; la compilación no lo ejecuta.
# Requisitos (Debian 12): librsvg2-bin (rsvg-convert) y python3.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

rsvg-convert -w 512 -h 512 logo_tarin.svg -o logo_tarin.png
rsvg-convert -w 256 -h 256 logo_tarin.svg -o icono_tarin.png

# A 16 px el visto verde queda en una mancha: se quita y se engruesan la "T" y el asa.
cat > "$TMP/diminuto.css" <<'CSS'
.insignia { display: none; }
.te { stroke-width: 64px; }
.asa { stroke-width: 40px; }
CSS
rsvg-convert -s "$TMP/diminuto.css" -w 16 -h 16 logo_tarin.svg -o "$TMP/16.png"
for lado in 32 48 256; do
    rsvg-convert -w "$lado" -h "$lado" logo_tarin.svg -o "$TMP/$lado.png"
done

# ICO con entradas PNG (válidas desde Windows Vista); no hace falta ImageMagick.
/usr/bin/python3 - "$TMP" tarin.ico <<'PYEOF'
import struct, sys
tmp, salida = sys.argv[1], sys.argv[2]
lados = [16, 32, 48, 256]
datos = [open(f"{tmp}/{l}.png", "rb").read() for l in lados]
cabecera = struct.pack("<HHH", 0, 1, len(lados))
desplazamiento = 6 + 16 * len(lados)
entradas = b""
for lado, png in zip(lados, datos):
    # 256 se escribe como 0 en el directorio del ICO
    entradas += struct.pack("<BBBBHHII", lado % 256, lado % 256, 0, 0, 1, 32, len(png), desplazamiento)
    desplazamiento += len(png)
open(salida, "wb").write(cabecera + entradas + b"".join(datos))
PYEOF

ls -l logo_tarin.png icono_tarin.png tarin.ico
