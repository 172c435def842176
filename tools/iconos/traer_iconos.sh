#!/usr/bin/env bash
# Regenera assets/iconos/: los SVG del juego Material Design (estilo filled) que nombra la tabla
# de app/ui/iconos.cpp, y su licencia. Solo documenta cómo se hicieron los archivos que están en
# el repositorio: la compilación nunca lo ejecuta ni descarga nada.
#
# Requisitos: npm.
# Uso: tools/iconos/traer_iconos.sh   (desde cualquier carpeta)
set -euo pipefail

# Versión fija para que el resultado sea reproducible.
VERSION=0.14.15

RAIZ=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
DESTINO="$RAIZ/assets/iconos"
TABLA="$RAIZ/app/ui/iconos.cpp"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

(cd "$TMP" && npm install --silent --no-audit --no-fund "@material-design-icons/svg@$VERSION")
origen="$TMP/node_modules/@material-design-icons/svg"

# Los nombres salen de las filas {Icono::x, "nombre"} de la tabla.
mapfile -t nombres < <(grep -oP '\{Icono::\w+, "\K[a-z0-9_]+(?=")' "$TABLA" | sort -u)
[ ${#nombres[@]} -gt 0 ] || { echo "La tabla de $TABLA no tiene nombres" >&2; exit 1; }

# Se borra lo anterior: un icono que sale de la tabla sale también del repositorio.
rm -rf "$DESTINO"
mkdir -p "$DESTINO"
for n in "${nombres[@]}"; do
    cp "$origen/filled/$n.svg" "$DESTINO/$n.svg"
done
cp "$origen/LICENSE" "$DESTINO/LICENSE"
echo "${#nombres[@]} iconos de @material-design-icons/svg@$VERSION en $DESTINO"
