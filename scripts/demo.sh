#!/usr/bin/env bash
# Instala lo que falte, compila, arranca la tienda de demostración (tarin-tienda) y abre Tarín contra ella.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
"$raiz/scripts/instalar-dependencias.sh"

BUILD="${TARIN_BUILD:-$raiz/build}"
DATOS="${TARIN_DEMO_DATOS:-$HOME/.local/share/tarin-demo}"
PUERTO="${TARIN_DEMO_PUERTO:-8069}"

echo "== Compilando"
cmake -S "$raiz" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target tarin tarin-tienda tarin-impresora-virtual

mkdir -p "$DATOS"
chmod 700 "$DATOS"
if [ ! -e "$DATOS/.demo-creada" ]; then
    echo "== Creando la tienda de demostración"
    # La contraseña generada se muestra una sola vez y no se guarda en ningún archivo.
    "$BUILD/servidor/tarin-tienda" --datos "$DATOS" --crear-demo
    touch "$DATOS/.demo-creada"
    echo
    echo "Anota la contraseña de arriba (o marca \"Recordar contraseña\" al entrar)."
    echo "Si la pierdes, borra $DATOS y vuelve a correr este comando."
    read -r -p "Pulsa Enter para abrir Tarín… " _ || true
fi

echo "== Arrancando tarin-tienda en 127.0.0.1:$PUERTO"
"$BUILD/servidor/tarin-tienda" --datos "$DATOS" --escuchar "127.0.0.1:$PUERTO" &
servidor=$!
trap 'kill $servidor 2>/dev/null || true' EXIT
sleep 1

# Una térmica de red de mentira: lo que Tarín imprime queda escrito renglón por renglón en un archivo.
IMPRESORA="${TARIN_DEMO_IMPRESORA:-127.0.0.1:9100}"
"$BUILD/tools/impresora/tarin-impresora-virtual" --escuchar "$IMPRESORA" >"$DATOS/impresora.txt" 2>&1 &
impresora=$!
trap 'kill $servidor $impresora 2>/dev/null || true' EXIT
echo "== Impresora virtual en $IMPRESORA: en Tarín, Más → Impresora, IP ${IMPRESORA%:*} y puerto ${IMPRESORA##*:}."
echo "   Los recibos se ven en $DATOS/impresora.txt"

echo
echo "   Tienda: demo    Usuario: admin"
echo

export TARIN_SERVIDOR="http://127.0.0.1:$PUERTO"
export TARIN_SERVICIO="http://127.0.0.1:$PUERTO"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "(sin pantalla gráfica: Tarín corre dentro de Xvfb)"
    xvfb-run -a -s "-screen 0 1366x768x24" "$BUILD/host/tarin"
else
    "$BUILD/host/tarin"
fi
