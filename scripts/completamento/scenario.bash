# Completion of the `scenario` command for bash: subcommands, options and file
# names. Where an argument wants a file of one kind (the line description
# `*_linea.txt`, the service description `*-.txt`, a JSON document) those
# files come first, with the folders to look into; when the folder holds none
# of them, every file is offered, since a source may have any name. The
# picture of plot goes only to an SVG file: only those and the folders. Installed as share/bash-completion/completions/scenario.

# Sets COMPREPLY to the files beginning with `$1` that match the pattern `$2`,
# and the folders; when no file matches, to every file and folder.
_scenario_file() {
    mapfile -t COMPREPLY < <(compgen -f -X "!$2" -- "$1")
    if ((${#COMPREPLY[@]})); then
        mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -d -- "$1")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$1")
    fi
    compopt -o filenames 2>/dev/null
}

# Sets COMPREPLY to the files beginning with `$1` that end in `.svg` (in any
# case), and the folders; never another file.
_scenario_svg() {
    mapfile -t COMPREPLY < <(compgen -f -X '!*.[sS][vV][gG]' -- "$1")
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -d -- "$1")
    compopt -o filenames 2>/dev/null
}

# Sets COMPREPLY to the folders beginning with `$1`.
_scenario_cartella() {
    mapfile -t COMPREPLY < <(compgen -d -- "$1")
    compopt -o filenames 2>/dev/null
}

# The options of subcommand `$1`, and among them those that take a value.
_scenario_opzioni() {
    case $1 in
        build) echo "-o --output --route --train --no-alignment --json --strict --pendenza-positiva --tutti -h --help" ;;
        check) echo "--route --train --no-alignment --json --strict --pendenza-positiva --orario --tutti -h --help" ;;
        decompila) echo "--route --train --from-json -o --output -h --help" ;;
        example) echo "-o --output --force -h --help" ;;
        fmt) echo "--check --tipo --ripara -h --help" ;;
        importa) echo "-o --output --route --train --da --a --quote --json -h --help" ;;
        inspect) echo "--route --train --json --from-json -o --output -h --help" ;;
        lsp) echo "-h --help" ;;
        plot) echo "--route --train -o --output -h --help" ;;
        serve) echo "--route --train --tutti --port --open -h --help" ;;
    esac
}
_scenario_con_valore() {
    case $1 in
        -o | --output | --route | --train | --from-json | --tipo | --port | --da | --a | --quote) return 0 ;;
    esac
    return 1
}

_scenario() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local sotto='' valore_di='' posizionali=0 fine_opzioni='' parola i
    COMPREPLY=()

    # What the words before the cursor have said: the subcommand, how many
    # arguments it has had, whether the last option still waits for its value.
    # Bash splits `--output=cartella` into `--output`, `=` and `cartella`.
    for ((i = 1; i < COMP_CWORD; i++)); do
        parola=${COMP_WORDS[i]}
        if [[ -n $valore_di ]]; then
            [[ $parola == = ]] || valore_di=
        elif [[ -n $fine_opzioni || $parola != -* ]]; then
            if [[ -z $sotto ]]; then sotto=$parola; else posizionali=$((posizionali + 1)); fi
        elif [[ $parola == -- ]]; then
            fine_opzioni=1
        elif [[ -n $sotto ]] && _scenario_con_valore "$parola"; then
            valore_di=$parola
        fi
    done
    if [[ $cur == = && -n $valore_di ]]; then cur=; fi

    if [[ -n $valore_di ]]; then
        case $sotto:$valore_di in
            plot:-o | plot:--output) _scenario_svg "$cur" ;;
            *:-o | *:--output | importa:--quote) _scenario_cartella "$cur" ;;
            *:--from-json) _scenario_file "$cur" '*.json' ;;
            *:--tipo) mapfile -t COMPREPLY < <(compgen -W "linea servizio" -- "$cur") ;;
        esac
        return 0
    fi

    if [[ -z $sotto ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "-h --help --version --color" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "build check decompila example fmt importa inspect lsp plot serve" -- "$cur")
        fi
        return 0
    fi

    if [[ -z $fine_opzioni && $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(_scenario_opzioni "$sotto")" -- "$cur")
        return 0
    fi

    case $sotto:$posizionali in
        build:0 | check:0 | serve:0) _scenario_file "$cur" '*_linea.txt' ;;
        build:* | check:* | serve:*) _scenario_file "$cur" '*-.txt' ;;
        decompila:0 | inspect:0 | plot:0) _scenario_cartella "$cur" ;;
        fmt:*) _scenario_file "$cur" '*.txt' ;;
        importa:0)
            local glob_esteso
            glob_esteso=$(shopt -p extglob)
            shopt -s extglob
            _scenario_file "$cur" '*.@(gpx|geojson|json|osm|xml)'
            eval "$glob_esteso"
            ;;
        decompila:* | example:* | importa:* | inspect:* | lsp:* | plot:*) ;;
        *) _scenario_file "$cur" '*' ;;
    esac
    return 0
}

complete -F _scenario scenario
