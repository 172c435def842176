#!/usr/bin/env bash
# Instala los paquetes de Debian 12 que Tarín necesita para compilar, probar y correr la demo.
# Se puede correr las veces que haga falta: solo instala lo que falta.
set -euo pipefail

PAQUETES=(
    # compilación
    g++ cmake ninja-build ccache pkg-config make
    # Qt 6 y bibliotecas
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev qt6-multimedia-dev libqt6sql6-sqlite libgl-dev
    qcoro-qt6-dev qtkeychain-qt6-dev libqrcodegencpp-dev libcups2-dev libsqlite3-dev
    # comprobación de los archivos solo de Windows (sin Qt) con MinGW
    g++-mingw-w64-x86-64
    # pruebas sin escritorio: bus de sesión y llavero para las credenciales, X virtual para la demo
    dbus-daemon gnome-keyring xvfb xauth
    # lectura de facturas en tarin-tienda: Tesseract con los datos del español
    libtesseract-dev tesseract-ocr-spa
    # cupsd propio de la prueba de la impresora del sistema
    cups-daemon
    # fuzzing de los decodificadores: libFuzzer viene con el clang de Debian, no con g++
    clang-16 libclang-rt-16-dev
)

faltan=()
for p in "${PAQUETES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        faltan+=("$p")
    fi
done

if [ ${#faltan[@]} -eq 0 ]; then
    echo "instalar-dependencias: todo lo necesario ya está instalado."
    exit 0
fi

echo "instalar-dependencias: faltan ${#faltan[@]} paquetes: ${faltan[*]}"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=()
elif command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
    echo "instalar-dependencias: se usará sudo."
else
    echo "instalar-dependencias: hace falta ser root o tener sudo para instalar paquetes." >&2
    exit 1
fi

echo "instalar-dependencias: actualizando la lista de paquetes (apt-get update)…"
"${SUDO[@]}" apt-get update -q
echo "instalar-dependencias: instalando…"
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${faltan[@]}"
echo "instalar-dependencias: listo."
