# The floppy runner: what the runners of the booted PCs (pcs/qemu/run-qemu,
# pcs/bochs/run-bochs) share, all but their emulator's command line. A run copies a DOS
# boot floppy, puts every file of the run's folder on the copy with a start-up batch that
# runs the command line at the A: prompt and then the runner's exit program (which ends
# the emulator), boots the copy, stops the emulator at the time limit, and copies back
# every file the command line created or changed (also after a timeout, as far as it got).
# A signal ends the run, and the emulator with it. Sourced by the runners (bash only); it
# defines functions and variables and runs nothing by itself.
#
# The runner sets before it calls these: `runner` (its name in messages), `dir` (the run's
# folder), `command_line`, `start_time` (HH:MM:SS), `timeout_seconds`, and a function
# `usage MESSAGE` that prints its usage with MESSAGE and exits with status 2. Once it has
# starts its emulator in the background it sets `emulator_pid=starting` just before and
# `emulator_pid=$!` just after (a signal in between ends the emulator through $!), and
# `emulator_group=true` when the emulator leads a process group of its own (ended through
# the group).

floppy_run_repository=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
emulator_pid=""
emulator_group=false

# floppy_run_find DOS FLOPPY: sets `floppy` to the boot floppy of DOS (freedos, msdos) to
# copy and returns 0: FLOPPY when not empty, else the one the DOS's variable names
# (PENDULIX_FREEDOS_FLOPPY, PENDULIX_MSDOS_FLOPPY), else the repository's own in
# pcs/floppies/, which must match its sha256 file (one line: the image's sum and name).
# Otherwise it sets `problem` to one line saying what is wrong and what to do and returns
# 1 (a floppy the user named is not there) or 3 (the repository's own is missing or
# damaged). Sets `dos_name` too.
floppy_run_find() {
    local floppy_variable own_floppy
    floppy=$2
    case "$1" in
        freedos) dos_name=FreeDOS floppy_variable=PENDULIX_FREEDOS_FLOPPY
            own_floppy=pcs/floppies/freedos/FREEDOS.IMG ;;
        msdos) dos_name="MS-DOS 4.00" floppy_variable=PENDULIX_MSDOS_FLOPPY
            own_floppy=pcs/floppies/msdos/MSDOS4.IMG ;;
        *) usage "--dos must be freedos or msdos" ;;
    esac
    if [ -n "$floppy" ]; then
        [ -f "$floppy" ] && return 0
        problem="no $dos_name boot floppy at $floppy (named by --floppy): name an existing file"
        return 1
    fi
    if [ -n "${!floppy_variable:-}" ]; then
        floppy=${!floppy_variable}
        [ -f "$floppy" ] && return 0
        problem="no $dos_name boot floppy at $floppy (named by $floppy_variable): name an"
        problem+=" existing file, or unset $floppy_variable to use the repository's $own_floppy"
        return 1
    fi
    floppy=$floppy_run_repository/$own_floppy
    local folder checksum
    folder=$(dirname "$own_floppy")
    checksum="$(basename "$own_floppy").sha256"
    local restore="restore the folder with \"git checkout -- $folder\""
    restore+=" (or name another floppy in $floppy_variable)"
    if [ ! -f "$floppy" ]; then
        problem="the repository's $dos_name boot floppy $floppy is missing: $restore"
        return 3
    fi
    if [ ! -f "$floppy_run_repository/$folder/$checksum" ]; then
        problem="the repository's $dos_name boot floppy $floppy has no $checksum beside it:"
        problem+=" $restore"
        return 3
    fi
    # The sha256 file holds one line, the image's sum and the image's own name as
    # sha256sum writes them; the sum is held to the image itself, whatever else the file
    # might name.
    local name line actual
    name=$(basename "$own_floppy")
    line=$(cat "$floppy_run_repository/$folder/$checksum")
    if ! [[ "$line" =~ ^([0-9a-f]{64})\ [\ *]"$name"$ ]]; then
        problem="the repository's $dos_name boot floppy $floppy has a $checksum that is not"
        problem+=" one sum for $name: $restore"
        return 3
    fi
    actual=$(sha256sum <"$floppy")
    if [ "${actual%% *}" != "${BASH_REMATCH[1]}" ]; then
        problem="the repository's $dos_name boot floppy $floppy does not match its $checksum:"
        problem+=" $restore"
        return 3
    fi
}

# floppy_run_check PROGRAM...: refuses (through `usage`) what every floppy run refuses: no
# such folder, a wrong time or time limit, an empty or two-line command line, and a missing
# mtools or PROGRAM.
floppy_run_check() {
    [ -n "$dir" ] && [ -d "$dir" ] || usage "--dir must name an existing folder"
    [[ "$start_time" =~ ^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$ ]] ||
        usage "--time must be HH:MM:SS"
    [[ "$timeout_seconds" =~ ^[1-9][0-9]*$ ]] || usage "--timeout must be a whole number"
    [ -n "${command_line// /}" ] || usage "a command line must follow --"
    [[ "$command_line" != *[$'\r\n']* ]] || usage "the command line must be a single line"
    local program
    for program in mcopy mdir minfo mdel "$@"; do
        command -v "$program" >/dev/null ||
            usage "$program is missing (see scripts/install-dependencies)"
    done
}

# floppy_run_stop: ends the emulator (through its group when it leads one) and waits until
# it has ended.
floppy_run_stop() {
    [ "$emulator_pid" != starting ] || emulator_pid=$!
    [ -n "$emulator_pid" ] || return 0
    if [ "$emulator_group" = true ]; then
        if kill -- "-$emulator_pid" 2>/dev/null; then
            wait "$emulator_pid" 2>/dev/null || true
            while kill -0 -- "-$emulator_pid" 2>/dev/null; do sleep 0.05; done
        fi
    elif kill "$emulator_pid" 2>/dev/null; then
        wait "$emulator_pid" 2>/dev/null || true
    fi
    emulator_pid=""
}

# floppy_run_begin: the run's own folder (`work`, removed at the end) with the floppy's copy
# (`image`), and the handlers that end the emulator at the end of the script, also when a
# signal ends it (status 130, 129 or 143). A runner's function `floppy_run_cleanup`, when
# there is one, ends what else it started.
floppy_run_begin() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/$runner-XXXXXX")
    image="$work/FLOPPY.IMG"
    trap floppy_run_end EXIT
    trap 'exit 130' INT
    trap 'exit 129' HUP
    trap 'exit 143' TERM
}
floppy_run_end() {
    # A second signal must not cut the cleanup short (it would end its waits).
    trap '' INT HUP TERM
    # Waited for, so that no emulator outlives the script (their status is no failure of
    # the cleanup's, which must get to removing the folder).
    floppy_run_stop
    if declare -F floppy_run_cleanup >/dev/null; then floppy_run_cleanup || true; fi
    rm -rf "$work"
}

# floppy_run_put FLOPPY EXIT_PROGRAM FIRST_LINES HELPER...: the copy of FLOPPY with the
# HELPERs (DOS programs of the build), DIR's files (no subfolders; DOS 8.3 names) and the
# start-up batch: FIRST_LINES (each ending in CR LF), the command line with each "%"
# doubled to reach the program as typed, and EXIT_PROGRAM. What the floppy held, the batch
# and the helpers are never copied back.
floppy_run_put() {
    local source_floppy=$1 exit_program=$2 first_lines=$3
    shift 3
    cp "$source_floppy" "$image"
    chmod u+w "$image"
    floppy_run_kept=" AUTOEXEC.BAT $(mdir -b -i "$image" :: | sed 's|^::/||' | paste -sd ' ') "
    printf '@ECHO OFF\r\n%s%s\r\n%s\r\n' "$first_lines" "${command_line//\%/%%}" \
        "$exit_program" >"$work/AUTOEXEC.BAT"
    mcopy -o -i "$image" "$work/AUTOEXEC.BAT" "$@" ::
    local helper
    for helper in "$@"; do
        floppy_run_kept+="$(basename "$helper") "
    done
    local inputs=() file
    for file in "$dir"/*; do
        [ -f "$file" ] && inputs+=("$file")
    done
    [ ${#inputs[@]} -gt 0 ] && mcopy -o -i "$image" "${inputs[@]}" ::
    return 0
}

# floppy_run_free_space: the bytes the floppy has free, as its FAT counts them ("1 337 344
# bytes free").
floppy_run_free_space() {
    mdir -i "$image" :: | sed -n 's/ bytes free$//p' | tr -d ' '
}

# floppy_run_leave_free BYTES: leaves exactly BYTES free on the copy once DIR's files are
# on it, by a filler file FILLER.BIN (never copied back); BYTES must be a whole number of
# the floppy's clusters, since DOS gives a file room a cluster at a time.
floppy_run_leave_free() {
    local free_bytes=$1 filler=FILLER.BIN geometry sector_bytes cluster_sectors cluster_bytes
    geometry=$(minfo -i "$image" ::)
    sector_bytes=$(sed -n 's/^sector size: \([0-9]*\) bytes$/\1/p' <<<"$geometry")
    cluster_sectors=$(sed -n 's/^cluster size: \([0-9]*\) sectors$/\1/p' <<<"$geometry")
    cluster_bytes=$((sector_bytes * cluster_sectors))
    local available left
    available=$(floppy_run_free_space)
    # Compared by its digits first: a figure beyond bash's 64-bit arithmetic is too big
    # for any floppy, and must not reach the arithmetic below.
    [ ${#free_bytes} -le ${#available} ] && [ "$free_bytes" -le "$available" ] ||
        usage "--free-bytes $free_bytes is more than the $available bytes free"
    [ $((free_bytes % cluster_bytes)) -eq 0 ] ||
        usage "--free-bytes must be a whole number of clusters ($cluster_bytes bytes) on this floppy"
    [ -e "$dir/$filler" ] && usage "$dir holds a $filler of its own, which the filler would replace"
    floppy_run_kept+="$filler "
    # The room to stay free is taken first (mtools takes the lowest free clusters) and
    # freed again once the filler has the rest, so that DOS gets low clusters and not the
    # floppy's last one: mtools 4.0.32 refuses a floppy whose first FAT sector links a
    # file to that cluster (on the FreeDOS floppy it reads cluster 1,424 as too big),
    # which DOS leaves when a file it extends grows into it.
    if [ "$available" -gt "$free_bytes" ]; then
        if [ "$free_bytes" -gt 0 ]; then
            head -c "$free_bytes" /dev/zero >"$work/ROOM.BIN"
            mcopy -o -i "$image" "$work/ROOM.BIN" ::
        fi
        head -c $((available - free_bytes)) /dev/zero >"$work/$filler"
        mcopy -o -i "$image" "$work/$filler" ::
        [ "$free_bytes" -eq 0 ] || mdel -i "$image" ::ROOM.BIN
    fi
    left=$(floppy_run_free_space)
    if [ "$left" -ne "$free_bytes" ]; then
        echo "$runner: the filler left $left bytes free, not $free_bytes" >&2
        exit 1
    fi
}

# floppy_run_wait EMULATOR: waits until the emulator has ended or the time limit has come.
# Status 0 when it ended by itself (the runner then waits for it to read its status);
# otherwise it stops the emulator, says so and returns 1.
floppy_run_wait() {
    local deadline=$((SECONDS + timeout_seconds))
    while kill -0 "$emulator_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
        sleep 0.05
    done
    kill -0 "$emulator_pid" 2>/dev/null || return 0
    floppy_run_stop
    echo "$runner: \"$command_line\" did not finish within $timeout_seconds s" >&2
    return 1
}

# floppy_run_copy_back: copies back into DIR every file of the floppy that is new or
# differs from DIR's, but for what floppy_run_put and floppy_run_leave_free put there.
floppy_run_copy_back() {
    local name
    mkdir "$work/out"
    for name in $(mdir -b -i "$image" :: | sed 's|^::/||'); do
        [[ "$floppy_run_kept" == *" $name "* ]] && continue
        mcopy -n -i "$image" "::$name" "$work/out/$name"
        cmp -s "$work/out/$name" "$dir/$name" || cp "$work/out/$name" "$dir/$name"
    done
}
