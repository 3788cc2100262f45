# bash completion for zel (installed as share/bash-completion/completions/zel):
# the switches and long options, a directory after -d, then files and
# directories.

_zel()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local IFS=$'\n'
    # "--cwd-file=F" arrives as three words, "=" the middle one.
    [ "$prev" = "=" ] && prev=${COMP_WORDS[COMP_CWORD - 2]}
    case $prev in
    -d)
        COMPREPLY=($(compgen -d -- "$cur"))
        return
        ;;
    --cwd-file)
        COMPREPLY=($(compgen -f -- "$cur"))
        return
        ;;
    esac
    case $cur in
    -*)
        COMPREPLY=($(IFS=' ' compgen -W '-h -i -d -r -t -v --help --version --cwd-file --choose --choose0' -- "$cur"))
        ;;
    *)
        COMPREPLY=($(compgen -f -- "$cur"))
        ;;
    esac
}
complete -o filenames -F _zel zel
