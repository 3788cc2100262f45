# Source this file from ~/.config/fish/config.fish:
#   source /usr/share/zel/zel-cd.fish
# and start ZEL as "zcd": when it ends, the shell is in the directory ZEL left
# into (Q: the one shown, X: the start directory, Esc: the one chosen). The
# function returns ZEL's exit status.
function zcd --description 'Start zel, then change to the directory it left into'
    set -l tmp (mktemp); or return
    command zel --cwd-file $tmp $argv
    set -l zel_status $status
    read -z -l dir <$tmp
    rm -f -- $tmp
    if test -n "$dir"; and test "$dir" != "$PWD"
        cd $dir
    end
    return $zel_status
end
