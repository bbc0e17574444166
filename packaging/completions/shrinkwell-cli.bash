# bash completion for shrinkwell-cli                        -*- shell-script -*-
# Options, the fixed values of --format and --effort, folders for FOLDER and --output, files
# for --report and --undo. Loaded on demand by bash-completion, whose helpers it uses.

_shrinkwell_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        -o | --output)
            _filedir -d
            return
            ;;
        --report | --undo)
            _filedir
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W 'jpeg webp avif jxl' -- "$cur"))
            return
            ;;
        --effort)
            COMPREPLY=($(compgen -W 'default max' -- "$cur"))
            return
            ;;
        --progressive)
            COMPREPLY=($(compgen -W 'yes no' -- "$cur"))
            return
            ;;
        --chroma)
            COMPREPLY=($(compgen -W '420 444 keep' -- "$cur"))
            return
            ;;
        -s | --scale | -t | --threshold | -e | --extensions | -j | --jobs | \
            --memory | --quality | --target | --shard | --long-side | --fit | --max-size | --settle | \
            --since | --until)
            return
            ;;
        -h | --help | -V | --version)
            return
            ;;
    esac

    $split && return

    # After "--" every word is the FOLDER, even one that begins with a dash.
    local i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _filedir -d
            return
        fi
    done

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-s --scale -t --threshold --long-side --fit -e --extensions
            --overwrite -r --recursive --follow-links -j --jobs --memory -q --quiet -n --dry-run
            -o --output --reduced-only --quality --target --max-size --max-size-shrink --format --effort
            --progressive --chroma
            --keep-metadata --strip-gps
            --trash --reshrink --skip-larger --drop-motion --drop-hdr --drop-trailing
            --lossless-jxl --restore-jpeg --report --shard --watch --settle --undo --since --until
            -h --help
            -V --version --' -- "$cur"))
        return
    fi

    _filedir -d
} &&
    complete -F _shrinkwell_cli shrinkwell-cli

# ex: filetype=sh
