#!/usr/bin/env bash
# Builds the viewer benchmark and runs the real program in a pseudo-terminal
# on a generated text file (1 GiB by default) under TMPDIR (or /tmp): the
# first page, End against wc -l, a search near the end against grep.
#   bench/viewer.sh [build dir] [MiB]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)  # absolute: the programs run elsewhere
mib=${2:-1024}
. "$top/bench/lib.sh"
bench_prepare viewer_bench "$build"
cmake --build "$build" --target zel >/dev/null
"$build/bench/viewer_bench" "$build/zel" "$work" "$mib"
