#!/usr/bin/env bash
# Global select against the tools a user would run instead, paired in one
# run (the best of five rounds that alternate the tools):
#   - Extended select over 2000 files of 64 KiB, a tenth of them (211)
#     holding the pattern at varied offsets (100 of those in other case),
#     case kept against grep -l -F and case folded against grep -l -i -F
#     (target: at most 1.2 times each);
#   - Different over 2000 equal pairs against cmp in a shell loop (target:
#     faster).
# The real zel binary runs in a pseudo-terminal (bench/ptykeys.py); its time
# runs from the keys until it has drawn the result. Both sides read files
# that are already in the page cache.
#   bench/select.sh [build dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)  # absolute: the programs run elsewhere
cmake --build "$build" --target zel >/dev/null
zel=$build/zel
work=$(mktemp -d "${TMPDIR:-/tmp}/zel-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/copy" "$work/home"
export HOME=$work/home TERM=xterm LANG=C.UTF-8 LC_ALL=C.UTF-8
keys="python3 $top/bench/ptykeys.py"
files=2000
pattern=needle-of-zel

# Lines of base64 text (which holds no "-"); every tenth file and eleven of
# the first twelve hold the pattern once, at an offset of their own, 100 of
# them as "NEEDLE-of-Zel". The counts (111 and 211) are drawn whole over the
# "0" of the status line, so that the driver sees them in the output.
python3 - "$work/files" "$files" "$pattern" <<'EOF'
import base64, os, sys
d, n, pat = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode()
for i in range(n):
    raw = base64.encodebytes(os.urandom(49152))[:65536]
    body = bytearray(raw + b"\n" * (65536 - len(raw)))
    if i % 10 == 3 or i <= 11:
        at = (i * 7919) % (65536 - len(pat))
        body[at:at + len(pat)] = b"NEEDLE-of-Zel" if i % 20 == 13 else pat
    with open(os.path.join(d, "f%04d.txt" % i), "wb") as f:
        f.write(body)
EOF
cp -a "$work/files/." "$work/copy/"
cat "$work/files/"* "$work/copy/"* >/dev/null

# wall ARGS...: the wall-clock seconds of one run of ARGS in $work/files,
# its output thrown away.
wall() {
    (cd "$work/files" && python3 -c '
import glob, subprocess, sys, time
args = [a if a != "FILES" else None for a in sys.argv[1:]]
cmd = []
for a in args:
    cmd += sorted(glob.glob("*")) if a is None else [a]
t = time.monotonic()
subprocess.run(cmd, stdout=subprocess.DEVNULL)
print("%.4f" % (time.monotonic() - t))' "$@")
}

# min A B: the smaller figure ("" counts as none).
min() {
    if [ -z "$1" ] || awk "BEGIN{exit !($2 < $1)}"; then echo "$2"; else echo "$1"; fi
}

cmp_loop() {
    for f in "$work/files/"*; do
        cmp -s "$f" "$work/copy/${f##*/}" || echo "$f"
    done >/dev/null
}

gs='' gi='' zs='' zi='' cl='' zd=''
for round in 1 2 3 4 5; do
    gs=$(min "$gs" "$(wall grep -l -F "$pattern" FILES)")
    zs=$(min "$zs" "$($keys "$work/files" "gxs$pattern\r" "111" "$zel")")
    gi=$(min "$gi" "$(wall grep -l -i -F "$pattern" FILES)")
    zi=$(min "$zi" "$($keys "$work/files" "gxf$pattern\r" "211" "$zel")")
    t0=$(date +%s.%N)
    cmp_loop
    cl=$(min "$cl" "$(echo "$(date +%s.%N) - $t0" | bc -l)")
    zd=$(min "$zd" "$($keys "$work/files" "gsgd$work/copy/\r" "Done." "$zel")")
done

ratio() { awk "BEGIN{printf \"%.2f\", $1 / $2}"; }
printf 'Extended select, %d files of 64 KiB   grep -l -F    %7.4f s   zel %7.4f s   ratio %s (target <= 1.2)\n' \
    $files "$gs" "$zs" "$(ratio "$zs" "$gs")"
printf 'The same, case folded                 grep -l -i -F %7.4f s   zel %7.4f s   ratio %s (target <= 1.2)\n' \
    "$gi" "$zi" "$(ratio "$zi" "$gi")"
printf 'Different, %d equal pairs            cmp loop      %7.4f s   zel %7.4f s   ratio %s (target < 1)\n' \
    $files "$cl" "$zd" "$(ratio "$zd" "$cl")"
