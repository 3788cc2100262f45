# Source this file from ~/.bashrc, ~/.zshrc or ~/.profile (sh, bash, zsh):
#   . /usr/share/zel/zel-cd.sh
# and start ZEL as "zcd": when it ends, the shell is in the directory ZEL left
# into (Q: the one shown, X: the start directory, Esc: the one chosen). The
# function returns ZEL's exit status.
zcd() {
    _zel_tmp=$(mktemp) || return
    zel --cwd-file "$_zel_tmp" "$@"
    set -- "$?"
    # The "x" keeps a name's own trailing line feeds from being cut off.
    _zel_dir=$(cat -- "$_zel_tmp" && echo x) && _zel_dir=${_zel_dir%x}
    rm -f -- "$_zel_tmp"
    [ -n "$_zel_dir" ] && [ "$_zel_dir" != "$PWD" ] && cd -- "$_zel_dir"
    unset _zel_tmp _zel_dir
    return "$1"
}
