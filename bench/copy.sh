#!/usr/bin/env bash
# Builds the copy benchmark and runs it against cp -a in a fresh directory
# under TMPDIR (or /tmp) and one under /dev/shm (tmpfs): a 1 GiB file from
# disk to tmpfs, and a tree of 20000 small files on each.
#   bench/copy.sh [build dir] [MiB]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
mib=${2:-1024}
. "$top/bench/lib.sh"
bench_prepare copy_bench "$build"
shm=$(mktemp -d /dev/shm/zel-bench-XXXXXX)
trap 'rm -rf "$work" "$shm"' EXIT
"$build/bench/copy_bench" "$work" "$shm" "$mib"
