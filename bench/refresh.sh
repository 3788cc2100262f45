#!/usr/bin/env bash
# Live refresh in a directory that never rests: 100000 entries whose files
# another process touches without pause for 10 s, the real zel binary in a
# tmux pane. zel's CPU over those 10 s must stay at most 25% of one core, and
# a key (Down, one every half second) must show within 100 ms; a file made
# half way must still show (its delay is printed). The same run with
# AutoRefresh=off is the peer: what the load and the keys cost a list that
# stays as read.
#   bench/refresh.sh [build dir] [entries] [seconds]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)  # absolute: the programs run elsewhere
entries=${2:-100000}
seconds=${3:-10}
cmake --build "$build" --target zel >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/zel-bench-XXXXXX")
sock="zel-bench-$$"
cleanup() {
    tmux -L "$sock" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
echo "cores: $(nproc)"

python3 - "$work/dir" "$entries" <<'PY'
import os, sys
d, n = sys.argv[1], int(sys.argv[2])
os.makedirs(d)
exts = [".c", ".h", ".txt", ".o", ""]
for i in range(n):
    open(os.path.join(d, "entry%07d%s" % (i, exts[i % 5])), "w").close()
PY

# run NAME CONFIG: one measured run with that zel.cfg; sets cpu_NAME,
# median_NAME, worst_NAME and shown_NAME.
run() {
    local name=$1 config=$2 out
    rm -rf "$work/home"
    mkdir -p "$work/home/_zel"
    printf '%s\n' "$config" >"$work/home/_zel/zel.cfg"
    tmux -L "$sock" kill-server 2>/dev/null || true
    out=$(python3 "$top/bench/busydir.py" "$sock" "$work/dir" "$seconds" \
        "env HOME='$work/home' TERM=xterm-256color LANG=C.UTF-8 '$build/zel'")
    read -r "cpu_$name" "median_$name" "worst_$name" "shown_$name" <<<"$out"
}

run on "AutoRefresh=on"
run off "AutoRefresh=off"
printf '%d entries touched for %s s, AutoRefresh=on:  CPU %5.1f%% of a core (target <= 25%%), key median %5.1f ms, worst %5.1f ms (target <= 100), new file shown after %s ms\n' \
    "$entries" "$seconds" "$(awk "BEGIN{print $cpu_on * 100}")" "$median_on" "$worst_on" "$shown_on"
printf '%d entries touched for %s s, AutoRefresh=off: CPU %5.1f%% of a core, key median %5.1f ms, worst %5.1f ms, new file shown after %s ms (-1: never)\n' \
    "$entries" "$seconds" "$(awk "BEGIN{print $cpu_off * 100}")" "$median_off" "$worst_off" "$shown_off"
