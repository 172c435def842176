#!/usr/bin/env bash
# Corre los objetivos de libFuzzer ya compilados en build-fuzz/: primero los casos que alguna vez
# encontraron una falla (fuzz/casos/<objetivo>/), después cada objetivo SEGUNDOS desde su corpus semilla
# (fuzz/corpus/<objetivo>/). Falla si alguno encuentra algo; lo encontrado queda en build-fuzz/hallazgos/.
#   scripts/fuzz.sh                  # todos, 30 s cada uno
#   scripts/fuzz.sh cola 600         # solo fuzz_cola, diez minutos
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
FUZZ="${TARIN_BUILD_FUZZ:-$raiz/build-fuzz}"
SEGUNDOS="${2:-${TARIN_FUZZ_SEGUNDOS:-30}}"
SEMILLA="${TARIN_FUZZ_SEMILLA:-1}"
if [ $# -ge 1 ]; then objetivos=("$1"); else objetivos=(registros cola balanza fecha ticket jsonrpc dominio); fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$raiz/scripts/ubsan.supp"
export LSAN_OPTIONS="suppressions=$raiz/scripts/lsan.supp:print_suppressions=0"
# La hora de la tienda: la fecha del recibo se pasa a hora local.
export TZ=America/Santo_Domingo

trabajo="$(mktemp -d)"
trap 'rm -rf "$trabajo"' EXIT
shopt -s nullglob

for o in "${objetivos[@]}"; do
    bin="$FUZZ/fuzz/fuzz_$o"
    [ -x "$bin" ] || { echo "fuzz: no existe $bin (compila build-fuzz)" >&2; exit 1; }
    registro="$trabajo/$o.log"
    casos=("$raiz/fuzz/casos/$o"/*)
    if [ ${#casos[@]} -gt 0 ] && ! "$bin" "${casos[@]}" >"$registro" 2>&1; then
        tail -n 40 "$registro"
        echo "fuzz: fuzz_$o falla otra vez con un caso guardado de fuzz/casos/$o/" >&2
        exit 1
    fi
    dict=()
    case "$o" in registros | cola | jsonrpc | dominio) dict=(-dict="$raiz/fuzz/json.dict") ;; esac
    mkdir -p "$trabajo/$o" "$FUZZ/hallazgos/$o"
    # El corpus que crece va a la carpeta temporal (la primera): el del repositorio no se toca.
    if ! "$bin" -max_total_time="$SEGUNDOS" -seed="$SEMILLA" -timeout=20 -rss_limit_mb=2048 -max_len=4096 \
        "${dict[@]}" -artifact_prefix="$FUZZ/hallazgos/$o/" "$trabajo/$o" "$raiz/fuzz/corpus/$o" \
        >"$registro" 2>&1; then
        tail -n 60 "$registro"
        echo "fuzz: fuzz_$o encontró una falla; el caso quedó en $FUZZ/hallazgos/$o/." >&2
        echo "fuzz: arréglala y guarda el caso en fuzz/casos/$o/ para que se corra siempre." >&2
        exit 1
    fi
    echo "fuzz_$o: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$registro" || echo 'sin resumen'), ${#casos[@]} casos guardados"
done
