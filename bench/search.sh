#!/usr/bin/env bash
# Builds the search benchmark and runs it on a generated 256 MiB text file:
# prints search_file's time against grep -F / grep -E (LC_ALL=C).
#   bench/search.sh [build dir] [MiB]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)  # absolute: the programs run elsewhere
mib=${2:-256}
. "$top/bench/lib.sh"
bench_prepare search_bench "$build"
"$build/bench/search_bench" "$work/text" "$mib"
