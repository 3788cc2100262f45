# Sourced by the bench/*.sh scripts.
# bench_prepare TARGET BUILD_DIR: builds the benchmark TARGET and sets $work
# to a fresh directory under TMPDIR (or /tmp) that is removed on exit.
bench_prepare() {
    cmake --build "$2" --target "$1" >/dev/null
    work=$(mktemp -d "${TMPDIR:-/tmp}/zel-bench-XXXXXX")
    trap 'rm -rf "$work"' EXIT
}
