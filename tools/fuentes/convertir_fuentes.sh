#!/usr/bin/env bash
# Regenera assets/fuentes/ (Poppins e Inter, pesos 400–700, subconjunto latino).
# Solo documenta cómo se hicieron los .ttf que están en el repositorio:
# la compilación nunca lo ejecuta ni descarga nada.
#
# Requisitos (Debian 12): npm, python3-fonttools y python3-brotli.
# Uso: tools/fuentes/convertir_fuentes.sh   (desde cualquier carpeta)
set -euo pipefail

# Versiones fijas para que el resultado sea reproducible.
VERSION_POPPINS=5.3.0
VERSION_INTER=5.3.1

# El python de Debian trae fontTools y brotli; otro intérprete (pyenv) puede no tenerlos.
PY=/usr/bin/python3

RAIZ=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
DESTINO="$RAIZ/assets/fuentes"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

mkdir -p "$DESTINO"
(cd "$TMP" && npm install --silent --no-audit --no-fund \
    "@fontsource/poppins@$VERSION_POPPINS" "@fontsource/inter@$VERSION_INTER")

# peso numérico -> nombre de estilo del archivo y del nombre tipográfico
declare -A ESTILO=([400]=Regular [500]=Medium [600]=SemiBold [700]=Bold)

for familia in Poppins Inter; do
    minus=${familia,,}
    origen="$TMP/node_modules/@fontsource/$minus"
    for peso in 400 500 600 700; do
        estilo=${ESTILO[$peso]}
        # Solo el subconjunto "latin": cubre U+0000–00FF, €, …, — y lo que usa el español.
        "$PY" -m fontTools.ttLib.woff2 decompress \
            "$origen/files/$minus-latin-$peso-normal.woff2" \
            -o "$DESTINO/$familia-$estilo.ttf"
    done

    # La licencia de fontsource abre con una línea larguísima que repite el copyright
    # por cada archivo; basta con la primera mención.
    "$PY" - "$origen/LICENSE" "$DESTINO/OFL-$familia.txt" <<'PYEOF'
import re, sys
lineas = open(sys.argv[1], encoding="utf-8").read().splitlines()
m = re.match(r"(Copyright .*?\))", lineas[0])
cabecera = m.group(1) if m else lineas[0]
open(sys.argv[2], "w", encoding="utf-8").write("\n".join([cabecera] + lineas[1:]) + "\n")
PYEOF
done

# Tabla de nombres: los cuatro pesos de cada familia quedan en una sola familia.
# - ID 1 = familia para todos: Qt en Windows (GDI) registra por ID 1, y con
#   "Poppins Medium" como familia aparte QFont("Poppins") nunca llegaría al 500.
# - ID 2 = estilo real (no el esquema RIBBI): Qt agrupa los estilos de una familia
#   por nombre de estilo; tres "Regular" se pisarían entre sí.
# - ID 16/17 = familia y subfamilia tipográficas: fontconfig (Linux) y DirectWrite
#   los leen primero.
# - usWeightClass y los bits de negrita se dejan coherentes con el peso.
"$PY" - "$DESTINO" <<'PYEOF'
import sys
from fontTools.ttLib import TTFont

destino = sys.argv[1]
pesos = {"Regular": 400, "Medium": 500, "SemiBold": 600, "Bold": 700}
for familia in ("Poppins", "Inter"):
    for estilo, peso in pesos.items():
        ruta = f"{destino}/{familia}-{estilo}.ttf"
        # Sin tocar la fecha de modificación: así dos ejecuciones dan los mismos bytes.
        f = TTFont(ruta, recalcTimestamp=False)
        nombres = f["name"]
        # Quitar los nombres de familia previos (incluidos los WWS 21/22) para no dejar
        # restos como "Poppins Medium" en el ID 1.
        nombres.names = [n for n in nombres.names if n.nameID not in (1, 2, 16, 17, 21, 22)]
        nombres.setName(familia, 1, 3, 1, 0x409)
        nombres.setName(estilo, 2, 3, 1, 0x409)
        nombres.setName(familia, 16, 3, 1, 0x409)
        nombres.setName(estilo, 17, 3, 1, 0x409)
        nombres.setName(f"{familia} {estilo}", 4, 3, 1, 0x409)
        nombres.setName(f"{familia}-{estilo}", 6, 3, 1, 0x409)

        os2 = f["OS/2"]
        os2.usWeightClass = peso
        negrita = peso == 700
        # fsSelection: bit 0 itálica, bit 5 negrita, bit 6 regular
        os2.fsSelection &= ~((1 << 0) | (1 << 5) | (1 << 6))
        os2.fsSelection |= (1 << 5) if negrita else (1 << 6)
        f["head"].macStyle = 1 if negrita else 0
        f.save(ruta)
        print(f"{familia}-{estilo}.ttf: peso {peso}")
PYEOF

ls -l "$DESTINO"
