# bash completion for tolvane-gen

_tolvane_gen()
{
    local cur prev
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}

    case $prev in
        --from|--project|--snapshot)
            COMPREPLY=($(compgen -f -- "$cur"))
            [[ $prev == --from && "-" == "$cur"* ]] && COMPREPLY+=(-)
            return ;;
        --out)
            COMPREPLY=($(compgen -d -- "$cur"))
            return ;;
        --call-style)
            COMPREPLY=($(compgen -W "name index" -- "$cur"))
            return ;;
        --dsn)
            local IFS=$'\n'
            COMPREPLY=($(compgen -W "$(tolvane-gen --data-sources 2>/dev/null)" -- "$cur"))
            return ;;
        --password-env)
            COMPREPLY=($(compgen -e -- "$cur"))
            return ;;
        --procedure|--include|--exclude|--owner|--login|--database|--jobs)
            return ;;
    esac

    COMPREPLY=($(compgen -W "--from --dsn --project --procedure --all --include --exclude --owner
        --out --call-style --database --force --check --diff --prune --list-outputs --login --password-env
        --list --snapshot --jobs --data-sources --help --version" -- "$cur"))
}
complete -o filenames -F _tolvane_gen tolvane-gen
