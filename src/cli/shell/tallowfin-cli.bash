# bash completion of tallowfin-cli: commands, their options and Library names.
_tallowfin_cli_libraries() {
    tallowfin-cli library list 2>/dev/null | cut -f1
}

_tallowfin_cli() {
    local cur prev cmd sub i
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --cfg|--index-root|--network-cfg|--network-root) ((i++)) ;;
            -*) ;;
            *) if [[ -z $cmd ]]; then cmd=${COMP_WORDS[i]}; elif [[ $cmd == library && -z $sub ]]; then sub=${COMP_WORDS[i]}; fi ;;
        esac
    done
    case $prev in
        --cfg|--network-cfg) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --index-root|--network-root|--folder) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --color) COMPREPLY=($(compgen -W "auto always never" -- "$cur")); return ;;
        -l|--library) [[ $cmd == search ]] && { local IFS=$'\n'; COMPREPLY=($(compgen -W "$(_tallowfin_cli_libraries)" -- "$cur")); return; } ;;
    esac
    local opts=""
    case $cmd in
        "") opts="--help --version --cfg --index-root --network-cfg --network-root --log --yes
                  setup library index check dump-index watch search history" ;;
        search) opts="--library --all --count --hits --color --null --json --no-history --or --not --name --days --size-min --size-max --help
                      $(_tallowfin_cli_libraries)" ;;
        index) opts="--all --full --incremental --cancel-on-error --help $(_tallowfin_cli_libraries)" ;;
        check|dump-index|history|watch) opts="--help $(_tallowfin_cli_libraries)" ;;
        setup) opts="--help" ;;
        library)
            case $sub in
                "") opts="create list show delete rename --help" ;;
                show|delete|rename) opts="--help $(_tallowfin_cli_libraries)" ;;
                *) opts="--help" ;;
            esac ;;
    esac
    local IFS=$'\n'
    COMPREPLY=($(compgen -W "$(tr ' ' '\n' <<<"$opts" | sed '/^$/d')" -- "$cur"))
}
complete -F _tallowfin_cli tallowfin-cli
