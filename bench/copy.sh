#!/usr/bin/env bash
# Builds the copy benchmark and runs it against cp -a in a fresh directory
# under TMPDIR (or /tmp): a 1 GiB file and a tree of 20000 small files.
#   bench/copy.sh [build dir] [MiB]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
mib=${2:-1024}
. "$top/bench/lib.sh"
bench_prepare copy_bench "$build"
"$build/bench/copy_bench" "$work" "$mib"
