#!/usr/bin/env bash
# Global select against the tools a user would run instead, in one run:
#   - Extended select (case-sensitive text) over 2000 files of 64 KiB
#     against grep -l -F over the same files (target: at most 1.5 times);
#   - Different over 2000 equal pairs against cmp in a shell loop (target:
#     faster).
# The real zel binary runs in a tmux pane (a pseudo-terminal); its time runs
# from sending the keys until the pane shows the result. Both sides read
# files that are already in the page cache.
#   bench/select.sh [build dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)  # absolute: the programs run elsewhere
cmake --build "$build" --target zel >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/zel-bench-XXXXXX")
run=0
sock="zel-bench-$$-$run"
cleanup() {
    tmux -L "$sock" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

files=2000
mkdir -p "$work/files" "$work/copy" "$work/home"
# Text of 65536 bytes whose last line holds the pattern, so that grep -l
# reads every file whole as zel does.
head -c 60000 /dev/urandom | base64 -w 76 | head -c 65521 >"$work/one"
printf '\nneedle-of-zel\n' >>"$work/one"
for i in $(seq 1 $files); do
    cp "$work/one" "$work/files/f$i.txt"
done
cp -a "$work/files/." "$work/copy/"
cat "$work/files/"* "$work/copy/"* >/dev/null

now() { date +%s.%N; }

# Polls the pane until it shows text; the elapsed seconds since $1.
wait_screen() {
    local start=$1 text=$2
    while ! tmux -L "$sock" capture-pane -p | grep -qF -- "$text"; do :; done
    echo "$(now) - $start" | bc -l
}

# Each run gets a server of its own.
start_zel() {
    tmux -L "$sock" kill-server 2>/dev/null || true
    run=$((run + 1))
    sock="zel-bench-$$-$run"
    tmux -L "$sock" new-session -d -x 100 -y 30 \
        "cd '$work/files' && HOME='$work/home' TERM=xterm-256color '$build/zel'"
    while ! tmux -L "$sock" capture-pane -p | grep -qF "FSize:   131,072,000"; do sleep 0.05; done
}

# ---- Extended select against grep -l -F
t0=$(now)
grep -l -F needle-of-zel "$work/files/"* >"$work/grep.out"
grep_s=$(echo "$(now) - $t0" | bc -l)
[ "$(wc -l <"$work/grep.out")" -eq $files ] || { echo "grep found too little" >&2; exit 1; }

start_zel
t0=$(now)
tmux -L "$sock" send-keys g x s
tmux -L "$sock" send-keys -l needle-of-zel
tmux -L "$sock" send-keys Enter
zel_s=$(wait_screen "$t0" "Select :        2,000")
printf 'Extended select, %d files of 64 KiB   grep -l -F %7.3f s   zel %7.3f s   ratio %5.2f (target <= 1.5)\n' \
    $files "$grep_s" "$zel_s" "$(echo "$zel_s / $grep_s" | bc -l)"

# ---- Different against cmp in a shell loop
t0=$(now)
for f in "$work/files/"*; do
    cmp -s "$f" "$work/copy/${f##*/}" || echo "$f"
done >"$work/cmp.out"
cmp_s=$(echo "$(now) - $t0" | bc -l)

start_zel
tmux -L "$sock" send-keys g s
while ! tmux -L "$sock" capture-pane -p | grep -qF "Select :        2,000"; do sleep 0.02; done
t0=$(now)
tmux -L "$sock" send-keys g d
tmux -L "$sock" send-keys -l "$work/copy/"
tmux -L "$sock" send-keys Enter
zel_s=$(wait_screen "$t0" "Done.")
tmux -L "$sock" capture-pane -p | grep -qF "Select :            0" ||
    { echo "Different selected something" >&2; exit 1; }
printf 'Different, %d equal pairs            cmp loop   %7.3f s   zel %7.3f s   ratio %5.2f (target < 1)\n' \
    $files "$cmp_s" "$zel_s" "$(echo "$zel_s / $cmp_s" | bc -l)"
