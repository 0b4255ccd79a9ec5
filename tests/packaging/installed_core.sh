#!/usr/bin/env bash
# The core library as a client sees it once installed: cmake --install of BUILD_DIR into a
# temporary prefix; its headers include nothing of the PC or the programs; it links
# nothing but the C and C++ runtimes and libm; the examples of examples/ configure against
# it with find_package(helixor), build, run and give sane numbers; one of them builds with
# pkg-config alone too.
#   tests/packaging/installed_core.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "installed core: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
include=$prefix/include
[ -f "$include/helixor/core/constituents/case.h" ] || fail "no include/helixor/core/constituents/case.h"
[ -f "$include/helixor/core/astro/detail/lunar_steps.h" ] || fail "no include/helixor/core/astro/detail/"
# The prediction's kernel, caches and block sizes are no part of the interface.
[ -f "$include/helixor/core/prediction/prediction.h" ] || fail "no include/helixor/core/prediction/prediction.h"
[ ! -e "$include/helixor/core/prediction/detail" ] || fail "the prediction's internals are installed"
if grep -nE 'kPrediction|kKernel|kNodeDays|kV0Days|rowsR|v0RateRad|keepDays' "$include/helixor/core/prediction/prediction.h"; then
  fail "prediction.h names the kernel's block sizes or caches (above)"
fi

# Nothing of the PC or the programs in the installed headers.
if grep -rnE '#[[:space:]]*include[[:space:]]*["<](platform|lib|batch|orbitron|python)/' "$include" ||
   grep -rnE '#[[:space:]]*include[[:space:]]*["<]helixor/' "$include" | grep -v '["<]helixor/core/' ||
   grep -rnwE '(pc|lib)::' "$include"; then
  fail "a header includes or names the PC or the programs (above)"
fi

# The libraries the core links: a shared core's own dependencies, a static core's link
# interface (CMake's and pkg-config's).
shared=$(find "$prefix" -name 'libhelixor-core.so.*' -type f | head -1)
if [ -n "$shared" ]; then
  extra=$(ldd "$shared" | awk '{print $1}' |
          grep -vE '^(linux-vdso\.so\.1|/lib64/ld-linux-x86-64\.so\.2|/lib/ld-linux.*|ld-linux.*|libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1)$' || true)
  [ -z "$extra" ] || fail "the shared core links $extra"
  echo "installed core: $(basename "$shared") links only: $(ldd "$shared" | awk '{print $1}' | tr '\n' ' ')"
fi
targets=$(find "$prefix" -name helixorTargets.cmake)
[ -n "$targets" ] || fail "no helixorTargets.cmake"
links=$(sed -n 's/.*INTERFACE_LINK_LIBRARIES "\([^"]*\)".*/\1/p' "$targets")
[ "$links" = "m" ] || fail "helixor::core's link interface is '$links', not libm alone"
pcdir=$(dirname "$(find "$prefix" -name helixor.pc)")
export PKG_CONFIG_PATH=$pcdir
pclibs=$(pkg-config --libs --static helixor)
[[ "$pclibs" =~ ^-L[^\ ]+\ -lhelixor-core\ -lm\ *$ ]] || fail "pkg-config --libs --static: $pclibs"
[[ "$(pkg-config --modversion helixor)" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "no version"

# The examples, as a project of their own against the installed package.
cmake -S "$source_dir/examples" -B "$work/examples" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/examples" >/dev/null
data=$source_dir/data
"$work/examples/month_of_arguments" "$data" 2024 1 50 >"$work/month.txt"
# 31 days; S2's V0 is 0 at every 0 h and its satellites move V0 + u and f only a little;
# M2 turns back 24.38 degrees a day (twice the Moon's motion from the Sun's, less a turn);
# K1 and O1 f within their nodal range.
awk 'NR == 1 { next }
     { days++
       s2 = $4 % 360; if (s2 > 180) s2 -= 360
       if ($5 < 0.99 || $5 > 1.01 || s2 < -0.1 || s2 > 0.1) bad = bad " S2 on " $1
       if ($7 < 0.85 || $7 > 1.15 || $9 < 0.8 || $9 > 1.2) bad = bad " K1/O1 f on " $1
       if (days > 1) { d = ($2 - m2 + 720) % 360; if (d < 335 || d > 336.3) bad = bad " M2 step " d " on " $1 }
       m2 = $2 }
     END { if (days != 31) bad = bad " " days " days"; if (bad) { print bad; exit 1 } }' \
  "$work/month.txt" || fail "month_of_arguments: $(cat "$work/month.txt")"
"$work/examples/m2_node_sweep" 10 >"$work/sweep.txt"
# M2's f is least at node longitude 0 and greatest at 180, about 0.963 and 1.038.
awk 'NR == 1 { next }
     { rows++; if ($1 == 0) f0 = $2; if ($1 == 180) f180 = $2 }
     END { if (rows != 37 || f0 > 0.97 || f0 < 0.95 || f180 < 1.03 || f180 > 1.05) exit 1 }' \
  "$work/sweep.txt" || fail "m2_node_sweep: $(cat "$work/sweep.txt")"

# A station of S2 alone, 1 m, Greenwich phase lag 0, the standard formulas (S2: f 1, u 0,
# Schureman): S2's V0 is 0 at 0 h UT and it turns 30 degrees an hour, so its height is
# cos(30 degrees x hour). Read with the installed data (the default) and with DATA_DIR.
printf '{"name": "S2 only", "latitude": 45, "nodal": "formulas", "constituents": [{"name": "S2", "amplitude": 1, "phase": 0}]}' >"$work/s2.json"
[ -d "$prefix/share/helixor/data" ] || fail "no share/helixor/data installed"
"$work/examples/station_day" "$work/s2.json" 2024-03-10 >"$work/day.txt" || fail "station_day: $(cat "$work/day.txt")"
"$work/examples/station_day" "$work/s2.json" 2024-03-10 "$data" >"$work/day-data.txt"
cmp -s "$work/day.txt" "$work/day-data.txt" || fail "station_day with DATA_DIR prints otherwise"
awk 'BEGIN { pi = atan2(0, -1) }
     { rows++; want = sprintf("2024-03-10T%02d:00:00Z", NR - 1)
       if ($1 != want) bad = bad " time " $1 " for " want
       d = $2 - cos((NR - 1) * 30 * pi / 180); if (d < -0.001 || d > 0.001) bad = bad " height " $2 " at " $1 }
     END { if (rows != 24) bad = bad " " rows " rows"; if (bad) { print bad; exit 1 } }' \
  "$work/day.txt" || fail "station_day: $(cat "$work/day.txt")"
"$work/examples/station_day" "$work/s2.json" 2023-02-29 2>/dev/null && fail "station_day took 2023-02-29"

# The same example built with pkg-config alone.
# shellcheck disable=SC2046
c++ -std=c++20 -o "$work/sweep-pc" "$source_dir/examples/m2_node_sweep.cpp" \
    $(pkg-config --cflags --libs --static helixor)
cmp -s <(LD_LIBRARY_PATH=$(pkg-config --variable=libdir helixor) "$work/sweep-pc" 10) "$work/sweep.txt" || fail "the pkg-config build prints otherwise"
echo "installed core: headers self-contained, libm alone linked, examples built and sane"
