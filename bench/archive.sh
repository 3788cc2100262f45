#!/usr/bin/env bash
# Builds ZEL and the archive benchmark and runs it in a fresh directory under
# TMPDIR (or /tmp): entering a tar.gz of 20000 members in the real program
# (in a pseudo terminal, through the shipped rx_auto) against tar -tzvf.
#   bench/archive.sh [build dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)  # absolute: the programs run elsewhere
. "$top/bench/lib.sh"
cmake --build "$build" --target zel >/dev/null
bench_prepare archive_bench "$build"
"$build/bench/archive_bench" "$work" "$build/zel" "$top/scripts"
