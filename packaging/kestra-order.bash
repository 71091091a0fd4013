# bash completion for kestra-order: its commands, the options of each, chip
# names from kestra-chips where a chip is asked for, and file names elsewhere.

_kestra_order_chips()
{
    kestra-chips 2>/dev/null | awk 'NR > 3 { print $1 }'
}

_kestra_order()
{
    local cur prev words cword
    _init_completion || return

    local commands="make options decode verify diff chips"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            -*) ;;
            *) command=${words[i]}; break ;;
        esac
    done

    case $prev in
        --chip)
            COMPREPLY=($(compgen -W "$(_kestra_order_chips)" -- "$cur"))
            return ;;
        --form)
            _filedir frm
            return ;;
        --aprom | --ldrom | --dataflash | --spiflash)
            _filedir
            return ;;
        --options)
            _filedir ini
            return ;;
        --customer | --code)
            return ;;
    esac

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local options="--json --help"
    case $command in
        make)
            options="--chip --form --aprom --ldrom --dataflash --spiflash --customer --code --options
                     --overwrite --strict --dry-run --raw --json --help" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
        options | decode)
            # The chip comes first, the words after it.
            local given=0
            for ((i = i + 1; i < cword; i++)); do
                [[ ${words[i]} != -* ]] && given=$((given + 1))
            done
            ((given == 0)) && COMPREPLY=($(compgen -W "$(_kestra_order_chips)" -- "$cur")) ;;
        verify | diff)
            _filedir frm ;;
    esac
} &&
    complete -F _kestra_order kestra-order
