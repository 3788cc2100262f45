#!/usr/bin/env bash
# Builds the tree benchmark and runs it in a fresh directory under TMPDIR
# (or /tmp): tree_rebuild against find -type d, dir_size against du -sb.
#   bench/tree.sh [build dir] [directories] [files]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)  # absolute: the programs run elsewhere
dirs=${2:-100000}
files=${3:-300000}
. "$top/bench/lib.sh"
bench_prepare bench_tree "$build"
"$build/bench/bench_tree" "$work" "$dirs" "$files"
