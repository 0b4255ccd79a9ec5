#!/usr/bin/env bash
# Instruction counts (valgrind --tool=callgrind) of the two costly steps, run in the real
# executables on the shipped data in scripted mode:
#   - one helixor case's table step (both passes, printer on), collected inside
#     buildArgumentsTable only;
#   - one orbitron plot of 36,000 node longitudes (0.01-degree interval), collected inside
#     plotNodeVector only.
# and, from the benchmark program (build/suite_bench), the same two steps beside their
# baselines with the ratios, and the plot once more drawn in a terminal (tmux).
# Usage: bench/instructions.sh [--constituents | --node-factors | --node-table] [BUILD_DIR]
#   (default BUILD_DIR: build, RelWithDebInfo)
#   --constituents: only the plot, once for each of the 37 standard constituents, one line
#   "NUMBER NAME INSTRUCTIONS LIBM" each, LIBM being the part spent inside the C library's
#   mathematical functions (sin, cos, sincos, atan, pow), which the plot must call as the
#   full table does to give the same bits.
#   --node-factors: only the kernel of helixor.node_factors, in instructions per instant,
#   beside its floor loops (the same maths-library calls with the same arguments, plainly:
#   with the arithmetic of the arguments alone, and with the 37 outputs written plainly
#   too) and the case-per-instant path it replaced, with the ratios; and the module's own
#   cost per instant.
#   --node-table: only whole processes of orbitron table --node, 36,000 rows of M2 in each
#   format.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
per_constituent=false
node_factors=false
if [ "${1:-}" = --constituents ]; then
  per_constituent=true
  shift
elif [ "${1:-}" = --node-factors ]; then
  node_factors=true
  shift
elif [ "${1:-}" = --node-table ]; then
  build="${2:-$root/build}"
  [ -x "$build/orbitron" ] || { echo "instructions.sh: $build/orbitron is not built" >&2; exit 1; }
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  for format in csv json text; do
    valgrind --tool=callgrind --callgrind-out-file="$work/table-$format.out" "$build/orbitron" \
      table --node 0:359.99:0.01 --constituents M2 --format "$format" >/dev/null 2>&1 || true
    printf 'orbitron table --node, 36,000 rows of M2, %-4s %12s instructions (whole process)\n' \
      "$format" "$(awk '/^(summary|totals):/ { print $2; exit }' "$work/table-$format.out")"
  done
  exit 0
fi
build="${1:-$root/build}"
command -v valgrind >/dev/null || { echo "instructions.sh: valgrind is not installed" >&2; exit 1; }
if $node_factors; then
  [ -x "$build/suite_bench" ] || { echo "instructions.sh: $build/suite_bench is not built" >&2; exit 1; }
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  times=100000  # instants per call, kTimes of bench/bench_node_factors.cpp
  # Instructions of one call of the function named, from the collected total of one run.
  one_call() {
    local symbol="$1" filter="$2" out="$work/$1.out"
    valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$symbol*" \
      "$build/suite_bench" --benchmark_filter="$filter" --benchmark_min_time=0 >/dev/null 2>&1 || true
    local total id calls
    total=$(awk '/^summary:/ { print $2; exit }' "$out")
    id=$(grep -o "^c\?fn=([0-9]*) $symbol" "$out" | grep -o "([0-9]*)" | head -1)
    calls=$(grep -A1 "^cfn=$id" "$out" | awk '/^calls=/ { sub("calls=", "", $1); n += $1 } END { print n }')
    echo $((total / calls / times))
  }
  kernel=$(one_call runNodeFactorsKernel 'NodeFactors_Kernel$')
  floor=$(one_call runNodeFactorsFloor 'NodeFactors_Floor$')
  plain=$(one_call runNodeFactorsPlain 'NodeFactors_Plain$')
  per_case=$(one_call runNodeFactorsPerCase 'NodeFactors_PerCase$')
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
  printf 'node_factors kernel, 37 constituents:       %6s instructions per instant\n' "$kernel"
  printf 'floor: the same libm calls, arguments only: %6s instructions per instant\n' "$floor"
  printf 'floor with the 37 outputs written plainly:  %6s instructions per instant\n' "$plain"
  printf 'one case per instant (the former path):     %6s instructions per instant\n' "$per_case"
  printf 'ratios to the floor: kernel %s, plain outputs %s, one case per instant %s\n' \
    "$(ratio "$kernel" "$floor")" "$(ratio "$plain" "$floor")" "$(ratio "$per_case" "$floor")"
  printf 'ratios to the plain-output floor: kernel %s, one case per instant %s\n' \
    "$(ratio "$kernel" "$plain")" "$(ratio "$per_case" "$plain")"
  # The module itself: a Python process making one call of 100,000 and one of 200,000
  # instants (into out= arrays); the difference per instant is what a call costs per instant.
  if [ -f "$build/python/helixor-data/TIDE3X.DAT" ] && [ -x /usr/bin/python3 ]; then
    cat > "$work/module.py" <<'PY'
import sys, numpy as np, helixor
n = int(sys.argv[1])
when = np.linspace(2415020.5, 2488069.5, n)
f, u = np.empty((n, 37)), np.empty((n, 37))
helixor.node_factors(when[:10], threads=1)
helixor.node_factors(when, threads=1, out=(f, u))
PY
    process() {
      PYTHONPATH="$build/python" valgrind --tool=callgrind --callgrind-out-file="$work/module-$1.out" \
        /usr/bin/python3 "$work/module.py" "$1" >/dev/null 2>&1 || true
      awk '/^(summary|totals):/ { print $2; exit }' "$work/module-$1.out"
    }
    small=$(process 100000)
    large=$(process 200000)
    module=$(((large - small) / 100000))
    printf 'helixor.node_factors (module, per instant): %6s instructions, %s of the floor, %s of the plain-output floor\n' \
      "$module" "$(ratio "$module" "$floor")" "$(ratio "$module" "$plain")"
  fi
  exit 0
fi

for exe in helixor orbitron; do
  [ -x "$build/$exe" ] || { echo "instructions.sh: $build/$exe is not built" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Instructions collected in the run, from the callgrind output file's totals line.
collected() {
  local symbol="$1" out="$2"
  shift 2
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$symbol" \
    "$@" >/dev/null 2>"$out.log" || true
  awk '/^(summary|totals):/ { print $2; exit }' "$out"
}

plot_symbol='orbitron::plotNodeVector(lib::Console&, tide::ElementsRecord&, tide::StandardConstituentTable&, orbitron::PlotGeometry const&, double, short)'

if $per_constituent; then
  names=(M2 S2 N2 K1 M4 O1 M6 MK3 S4 MN4 NU2 S6 MU2 2N2 OO1 LDA2 S1 M1 J1 MM SSA SA MSF MF
    RHO1 Q1 T2 R2 2Q1 P1 2SM2 M3 L2 2MK3 K2 M8 MS4)
  for k in $(seq 1 37); do
    # Scale 2, interval 0.01 degrees, constituent k, a key after the plot, then the end;
    # eight valgrind runs at a time.
    (printf '2\r0.01\r%d\r QQ\r-1\r' "$k" > "$work/plot$k.keys"
     collected "$plot_symbol" "$work/plot$k.out" "$build/orbitron" --script \
       --today 2024/03/05 < "$work/plot$k.keys" > "$work/plot$k.count") &
    if ((k % 8 == 0)); then wait; fi
  done
  wait
  # Instructions of the functions of libm.so (callgrind_annotate's list by function).
  libm_part() {
    callgrind_annotate --auto=no --threshold=100 "$1" 2>/dev/null | awk '
      /file:function/ { on = 1; next }
      on && /libm\.so|\/math\// && !/=>/ { v = $1; gsub(",", "", v); n += v }
      END { print n + 0 }'
  }
  for k in $(seq 1 37); do
    printf '%2d %-5s %12s %12s\n' "$k" "${names[k - 1]}" "$(cat "$work/plot$k.count")" \
      "$(libm_part "$work/plot$k.out")"
  done
  exit 0
fi

# One case of the year 2000 at latitude 50, printed, then no further case.
printf '%s\ry\r50\r\033[H 2000/01/01\r\033[H 2000/12/31\rn\rn\r' "$root/data" > "$work/case.keys"
case_ir=$(collected 'helixor::buildArgumentsTable(helixor::HelixorState&)' "$work/case.out" \
  "$build/helixor" --script --today 2000/01/01 --printer "$work/printer.txt" < "$work/case.keys")

# Scale 2, interval 0.01 degrees, constituent M2, a key after the plot, then the end.
printf '2\r0.01\r1\r QQ\r-1\r' > "$work/plot.keys"
plot_ir=$(collected "$plot_symbol" "$work/plot.out" "$build/orbitron" --script --today 2024/03/05 < "$work/plot.keys")

printf 'helixor case, table step:       %12s instructions\n' "$case_ir"
printf 'orbitron plot, 36,000 points:   %12s instructions\n' "$plot_ir"

# The baselines beside them, in the benchmark program: a plain snprintf program doing the
# table step's arithmetic and rows, and M2's arithmetic alone for the plot. Both sides are
# counted there in the same way, per call (min_time 0: one timed iteration each).
per_call() {
  local symbol="$1" filter="$2" out="$work/bench-$1.out"
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$symbol*" \
    "$build/suite_bench" --benchmark_filter="$filter" --benchmark_min_time=0 >/dev/null 2>&1 || true
  local total id calls
  total=$(awk '/^summary:/ { print $2; exit }' "$out")
  id=$(grep -o "^c\?fn=([0-9]*) $symbol" "$out" | grep -o "([0-9]*)" | head -1)
  calls=$(grep -A1 "^cfn=$id" "$out" | awk '/^calls=/ { sub("calls=", "", $1); n += $1 } END { print n }')
  echo $((total / calls))
}
if [ -x "$build/suite_bench" ]; then
  helixor_bench=$(per_call runHelixorTableStep 'TableStep_Helixor$')
  plain_table=$(per_call runPlainTableStep 'TableStep_PlainBaseline$')
  plot_bench=$(per_call runNodePlot 'NodePlot_Orbitron$')
  plain_plot=$(per_call runPlainNodePlot 'NodePlot_PlainBaseline$')
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
  printf 'benchmark table step:           %12s instructions, snprintf baseline %s (ratio %s)\n' \
    "$helixor_bench" "$plain_table" "$(ratio "$helixor_bench" "$plain_table")"
  printf 'benchmark plot of M2:           %12s instructions, arithmetic alone %s (ratio %s)\n' \
    "$plot_bench" "$plain_plot" "$(ratio "$plot_bench" "$plain_plot")"
fi

# The same plot drawn in a real terminal (tmux), keys typed at the prompts.
command -v tmux >/dev/null || exit 0
socket="instructions-$$"
wait_for() {
  for _ in $(seq 1 600); do
    tmux -L "$socket" capture-pane -p -t b 2>/dev/null | grep -q "$1" && return 0
    sleep 0.1
  done
  return 1
}
tmux -L "$socket" -f /dev/null new-session -d -s b -x 80 -y 30 \
  "valgrind --tool=callgrind --callgrind-out-file=$work/term.out \
   --toggle-collect='orbitron::plotNodeVector(lib::Console&, tide::ElementsRecord&, tide::StandardConstituentTable&, orbitron::PlotGeometry const&, double, short)' \
   $build/orbitron --today 2024/03/05 2>$work/term.log; sleep 600"
wait_for 'SCALE FACTOR' && tmux -L "$socket" send-keys -t b 2 Enter
wait_for 'INTERVAL IN' && tmux -L "$socket" send-keys -t b 0.01 Enter
wait_for 'CONSTITUENT NAME' && tmux -L "$socket" send-keys -t b 1 Enter
wait_for 'CONSTITUENT NO:' && sleep 1 && tmux -L "$socket" send-keys -t b Space
wait_for 'CONSTITUENT NAME' && tmux -L "$socket" send-keys -t b QQ Enter
wait_for 'SCALE FACTOR' && tmux -L "$socket" send-keys -t b -- -1 Enter
for _ in $(seq 1 100); do
  grep -q '^totals:\|^summary:' "$work/term.out" 2>/dev/null && break
  sleep 0.1
done
tmux -L "$socket" kill-server 2>/dev/null || true
term_ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/term.out" 2>/dev/null)
printf 'orbitron plot in a terminal:    %12s instructions\n' "${term_ir:-?}"
