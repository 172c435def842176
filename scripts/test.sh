#!/usr/bin/env bash
# Instala lo que falte, compila y corre todas las pruebas dos veces: una compilación normal (advertencias
# como errores) y otra con AddressSanitizer + UBSan. Después, libFuzzer sobre cada decodificador.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
cd "$raiz"

inicio=$SECONDS
fase() { # nombre: cuánto tardó la fase que termina
    echo "== $1: $((SECONDS - inicio)) s"
    inicio=$SECONDS
}

"$raiz/scripts/instalar-dependencias.sh"
fase "paquetes"

JOBS="${JOBS:-$(nproc)}"
# La caché de compilación sirve entre clones distintos del mismo repositorio.
export CCACHE_BASEDIR="$raiz" CCACHE_NOHASHDIR=1
NORMAL="${TARIN_BUILD:-$raiz/build}"
ASAN="${TARIN_BUILD_ASAN:-$raiz/build-asan}"

compilar() { # dir, opciones…
    local dir="$1"; shift
    echo "== Configurando $dir"
    cmake -S "$raiz" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARIN_WERROR=ON "$@" >/dev/null
    echo "== Compilando $dir"
    cmake --build "$dir" -j "$JOBS"
}

# Las pruebas corren sin pantalla, con su propio bus de sesión y un llavero desbloqueado.
probar() { # dir
    local dir="$1"
    echo "== Pruebas en $dir"
    dbus-run-session -- bash -c '
        eval "$(printf tarin | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
        export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
        ctest --test-dir "$1" --output-on-failure -j "$2"
    ' _ "$dir" "$JOBS"
}

# Los archivos solo de Windows no usan Qt: MinGW los compila enteros (sin enlazar) aquí mismo.
objetos_win="$(mktemp -d)"
for f in "$raiz"/app/platform/win32/*.cpp "$raiz"/host/win32/*.cpp; do
    [ -e "$f" ] || continue
    echo "== MinGW: ${f#"$raiz"/}"
    x86_64-w64-mingw32-g++ -std=c++20 -Wall -Wextra -Werror -c -I"$raiz" "$f" -o "$objetos_win/$(basename "$f").o"
done
fase "comprobación de Windows"

# Para las pruebas basta la información de líneas (-g1): compila y enlaza bastante más rápido que -g, y
# los informes de los sanitizadores siguen diciendo archivo y línea. Con sanitizadores, -O1.
compilar "$NORMAL" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
fase "compilación normal"
# El script de recursos de Windows (icono, manifiesto, versión) lo genera CMake al configurar.
echo "== windres: host/tarin.rc"
x86_64-w64-mingw32-windres -O coff -i "$NORMAL/host/tarin.rc" -o "$objetos_win/tarin.res"
rm -rf "$objetos_win"
fase "recursos de Windows"
probar "$NORMAL"
fase "pruebas normales"

compilar "$ASAN" -DTARIN_SANITIZERS=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:exitcode=23:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$raiz/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$raiz/scripts/ubsan.supp"
fase "compilación con sanitizadores"
probar "$ASAN"
fase "pruebas con sanitizadores"

# libFuzzer viene con clang, no con g++: una tercera compilación, solo de los objetivos y las dos
# bibliotecas que enlazan. Debug para que las comprobaciones de Qt en sus cabeceras (índices fuera de
# rango) también cuenten como falla; -O1 para que el fuzzer avance.
FUZZ="${TARIN_BUILD_FUZZ:-$raiz/build-fuzz}"
compilar "$FUZZ" -DTARIN_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
fase "compilación de fuzzing"
TARIN_BUILD_FUZZ="$FUZZ" "$raiz/scripts/fuzz.sh"
fase "fuzzing"

echo "== Todas las pruebas pasaron (normal, con sanitizadores y fuzzing)."
