# Source this file from ~/.bashrc, ~/.zshrc or ~/.profile (sh, bash, zsh):
#   . /usr/share/zel/zel-cd.sh
# and start ZEL as "z": when it ends, the shell is in the directory ZEL left
# into (Q: the one shown, X: the start directory, Esc: the one chosen).
z() {
    _zel_tmp=$(mktemp) || return
    ZEL_LASTDIR=$_zel_tmp zel "$@"
    _zel_dir=$(cat -- "$_zel_tmp")
    rm -f -- "$_zel_tmp"
    [ -n "$_zel_dir" ] && [ "$_zel_dir" != "$PWD" ] && cd -- "$_zel_dir"
    unset _zel_tmp _zel_dir
}
