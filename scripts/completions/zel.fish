# fish completion for zel (installed as
# share/fish/vendor_completions.d/zel.fish): the switches and long options, a
# directory after -d, then files and directories.

complete -c zel -s h -d 'Show the help screen'
complete -c zel -s i -d 'Go into interactive mode now'
complete -c zel -s d -x -a '(__fish_complete_directories (commandline -ct))' -d 'Change the current directory'
complete -c zel -s r -d 'Rebuild the directory tree of the whole file system'
complete -c zel -s t -d 'View the directory tree'
complete -c zel -s v -d 'Show the help screen with the version'
complete -c zel -l help -d 'Print the help text and exit'
complete -c zel -l version -d 'Print the version and exit'
complete -c zel -l cwd-file -r -F -d 'At exit write the directory left into to FILE'
complete -c zel -l choose -d 'Choose files for the caller, one path a line'
complete -c zel -l choose0 -d 'Choose files for the caller, each path ended by a NUL'
