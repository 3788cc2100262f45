#!/usr/bin/env bash
# A huge directory through the real zel binary in a pseudo-terminal (start
# in the directory, draw, quit) against ls -l and, when installed, nnn, in
# one run. Every tool runs in the directory and in an empty one; the figure
# is the difference (what the entries cost), the best of five rounds that
# alternate the tools. CPU is user + system time of the program; memory is
# its peak resident size (nnn and zel, which wait for a key).
#   bench/dir.sh [build dir] [entries...]      default: 64000
# Targets: 64000 entries at most 0.35x ls -l and 0.75x nnn CPU; 1000000
# entries at most 0.7x nnn CPU; both at most 1.0x nnn's peak memory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)  # absolute: the programs run elsewhere
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(64000)
cmake --build "$build" --target zel >/dev/null
zel=$build/zel
work=$(mktemp -d "${TMPDIR:-/tmp}/zel-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/empty"
export HOME=$work/home TERM=xterm LANG=C.UTF-8 LC_ALL=C.UTF-8
run="python3 $top/bench/ptyrun.py"
have_nnn=0
command -v nnn >/dev/null && have_nnn=1
echo "cores: $(nproc)"

# Names like a build tree: a few extensions, a few sizes.
make_dir() {
    python3 - "$1" "$2" <<'EOF'
import os, sys
d, n = sys.argv[1], int(sys.argv[2])
os.makedirs(d)
exts = [".c", ".h", ".txt", ".o", ""]
for i in range(n):
    with open(os.path.join(d, "entry%07d%s" % (i, exts[i % 5])), "w") as f:
        if i % 7 == 0:
            f.write("x" * (i % 4096))
EOF
}

# best TOOL DIR: the lowest "cpu kib" of five runs in DIR.
declare -A cpu mem
measure() {
    local name=$1 keys=$2 dir=$3
    shift 3
    local out c m
    out=$($run "$dir" "$keys" "$@")
    c=${out% *}
    m=${out#* }
    if [ -z "${cpu[$name]:-}" ] || awk "BEGIN{exit !($c < ${cpu[$name]})}"; then
        cpu[$name]=$c
    fi
    if [ -z "${mem[$name]:-}" ] || [ "$m" -lt "${mem[$name]}" ]; then
        mem[$name]=$m
    fi
}

for n in "${sizes[@]}"; do
    dir=$work/d$n
    make_dir "$dir" "$n"
    ls -l "$dir" >/dev/null
    cpu=() mem=()
    for round in 1 2 3 4 5; do
        measure zel q "$dir" "$zel"
        measure zel0 q "$work/empty" "$zel"
        measure ls - "$dir" ls -l
        measure ls0 - "$work/empty" ls -l
        if [ $have_nnn = 1 ]; then
            measure nnn q "$dir" nnn
            measure nnn0 q "$work/empty" nnn
        fi
    done
    z=$(awk "BEGIN{print ${cpu[zel]} - ${cpu[zel0]}}")
    l=$(awk "BEGIN{print ${cpu[ls]} - ${cpu[ls0]}}")
    zm=$((mem[zel] - mem[zel0]))
    printf '%d entries: zel %.3f s CPU, %d KiB (%d B/entry); ls -l %.3f s: ratio %.2f (target <= 0.35)\n' \
        "$n" "$z" "$zm" $((zm * 1024 / n)) "$l" "$(awk "BEGIN{print $z / $l}")"
    cpu_target=0.75
    [ "$n" -lt 1000000 ] || cpu_target=0.7
    if [ $have_nnn = 1 ]; then
        x=$(awk "BEGIN{print ${cpu[nnn]} - ${cpu[nnn0]}}")
        xm=$((mem[nnn] - mem[nnn0]))
        printf '%d entries: nnn %.3f s CPU, %d KiB (%d B/entry): CPU ratio %.2f (target <= %s), memory ratio %.2f (target <= 1.0)\n' \
            "$n" "$x" "$xm" $((xm * 1024 / n)) "$(awk "BEGIN{print $z / $x}")" "$cpu_target" \
            "$(awk "BEGIN{print $zm / $xm}")"
    else
        echo "nnn is not installed: no nnn figures"
    fi
    rm -rf "$dir"
done
