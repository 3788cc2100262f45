#!/usr/bin/env bash
# Copies through the real zel binary in a pseudo-terminal against cp -a of
# the same source, in one run: a 1 GiB file from disk (TMPDIR or /tmp) to
# tmpfs (/dev/shm), and a tree of 20000 files of 1-8 KiB in 200 directories
# copied within the disk and within tmpfs.
#
# zel is started in the source's parent directory, which holds the source
# alone, so the cursor is on it; the driver (bench/ptykeys.py) types the
# copy key, the target directory (an existing, empty one) and Enter in one
# write. What is measured for zel is the wall-clock time from those keys to
# the last screen output of the copy (its "DONE" summary): the prompt, the
# size count for the totals, the copy with its progress line, the summary.
# Start-up and quitting are not in it. For cp -a it is the wall-clock time
# of the whole command. Each figure is the best of five rounds that
# alternate the two tools; caches are warm for both (sync before each).
#   bench/copy.sh [build dir] [MiB]
# Targets: the trees at most 1.0x cp -a, the large file at most 1.05x.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)  # absolute: the programs run elsewhere
mib=${2:-1024}
rounds=5
cmake --build "$build" --target zel >/dev/null
zel=$build/zel
work=$(mktemp -d "${TMPDIR:-/tmp}/zel-bench-XXXXXX")
shm=$(mktemp -d /dev/shm/zel-bench-XXXXXX)
trap 'rm -rf "$work" "$shm"' EXIT
export TERM=xterm LANG=C.UTF-8 LC_ALL=C.UTF-8
echo "cores: $(nproc)"

make_big() {
    mkdir -p "$1"
    head -c "$((mib * 1048576))" /dev/urandom >"$1/big"
}

make_tree() {
    python3 - "$1/tree" <<'EOF'
import os, random, sys
root = sys.argv[1]
random.seed(777)
os.makedirs(root)
for d in range(200):
    sub = os.path.join(root, "d%d" % d)
    os.mkdir(sub)
    for i in range(100):
        with open(os.path.join(sub, "f%d" % i), "wb") as f:
            f.write(b"z" * random.randint(1024, 8192))
EOF
}

# zel_copy SRC_PARENT TARGET: seconds of one copy through the program, with
# a fresh home so that no remembered target is in the prompt.
zel_copy() {
    rm -rf "$work/home"
    mkdir -p "$work/home"
    HOME=$work/home python3 "$top/bench/ptykeys.py" "$1" "c$2\\r" "DONE" "$zel"
}

cp_copy() {
    local t0 t1
    t0=$(date +%s.%N)
    cp -a "$1"/* "$2/"
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}

# compare LABEL SRC_PARENT TARGET_ROOT LIMIT
compare() {
    local label=$1 src=$2 to=$3 limit=$4 best_cp=999 best_zel=999 s
    for _ in $(seq "$rounds"); do
        mkdir -p "$to/cp" "$to/zel"
        sync
        s=$(cp_copy "$src" "$to/cp")
        best_cp=$(echo "if ($s < $best_cp) $s else $best_cp" | bc -l)
        sync
        s=$(zel_copy "$src" "$to/zel")
        best_zel=$(echo "if ($s < $best_zel) $s else $best_zel" | bc -l)
        # The copy must be whole, or the figure means nothing.
        if ! diff -r "$to/cp" "$to/zel" >/dev/null; then
            echo "the copies differ: $to/cp $to/zel" >&2
            exit 1
        fi
        rm -rf "$to/cp" "$to/zel"
    done
    printf "%-44s cp -a %8.3f s   zel %8.3f s   ratio %5.2f (target <= %.2f)\n" "$label" \
        "$best_cp" "$best_zel" "$(echo "$best_zel / $best_cp" | bc -l)" "$limit"
}

make_big "$work/bigsrc"
compare "one file of $mib MiB, disk to tmpfs" "$work/bigsrc" "$shm/out" 1.05
rm -rf "$work/bigsrc"
make_tree "$work/treesrc"
compare "20000 files of 1-8 KiB, 200 dirs, on disk" "$work/treesrc" "$work/out" 1.0
rm -rf "$work/treesrc"
make_tree "$shm/treesrc"
compare "20000 files of 1-8 KiB, 200 dirs, on tmpfs" "$shm/treesrc" "$shm/out" 1.0
