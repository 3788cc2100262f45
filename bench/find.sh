#!/usr/bin/env bash
# Builds the program and the find benchmark and runs it in a fresh directory
# under TMPDIR (or /tmp): file find in the real program, in a pseudo-terminal,
# against find -iname and grep -rl -F over a tree of 300000 files.
#   bench/find.sh [build dir] [files]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)  # absolute: the programs run elsewhere
files=${2:-300000}
. "$top/bench/lib.sh"
cmake --build "$build" --target zel >/dev/null
bench_prepare find_bench "$build"
"$build/bench/find_bench" "$build/zel" "$work" "$files"
