#!/usr/bin/env bash
# How the QEMU runner (pcs/qemu/run-qemu) finds and checks a boot floppy before it uses one: the
# repository's own floppies only when they match their sha256 files, a floppy the user
# names (PENDULIX_FREEDOS_FLOPPY, PENDULIX_MSDOS_FLOPPY, --floppy) as it is, and one line
# naming the file and what to do for each fault; and what a run cannot do (put the
# floppy back before it is taken out, leave more free bytes than it has, report progress
# on a monitor that the keys use) refused in one line before QEMU starts. Each case runs a copy of the runner in a scratch
# repository that holds copies of the two floppies, damaged as the case says.
#
#   floppy_check_test.sh
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
source "$repository/tests/lib/shell_cases.sh"
start_cases floppy-check-test
copy="$scratch/repository"
freedos_floppy="$copy/pcs/floppies/freedos/FREEDOS.IMG"
msdos_floppy="$copy/pcs/floppies/msdos/MSDOS4.IMG"

# A fresh scratch repository: the runner, the floppy runner it sources and the floppies
# with their sha256 files.
make_copy() {
    local dos
    rm -rf "$copy"
    mkdir -p "$copy/pcs/qemu" "$copy/pcs/lib" "$copy/pcs/floppies"
    cp "$repository/pcs/qemu/run-qemu" "$copy/pcs/qemu/"
    cp "$repository/pcs/lib/floppy-run.sh" "$copy/pcs/lib/"
    for dos in freedos msdos; do
        mkdir "$copy/pcs/floppies/$dos"
        cp "$repository/pcs/floppies/$dos/"*.IMG "$repository/pcs/floppies/$dos/"*.IMG.sha256 \
            "$copy/pcs/floppies/$dos/"
        chmod u+w "$copy/pcs/floppies/$dos/"*
    done
}

# damage KIND FILE: none; byte (one byte of the image's data area changed, as a bad copy
# or an edit in place would); image (the image removed); checksum (its sha256 file
# removed); and, each with a byte of the image changed, a sha256 file that holds the sum
# and name of another file beside it (other-file), or the intact image's sum under another
# name, a copy of the intact image beside it (other-name).
damage() {
    local folder
    folder=$(dirname "$2")
    case "$1" in
        none) ;;
        byte)
            local old_byte
            old_byte=$(od -An -tu1 -j 40000 -N 1 "$2")
            printf "\\x$(printf %02x $((255 - old_byte)))" |
                dd of="$2" bs=1 seek=40000 conv=notrunc status=none
            ;;
        image) rm "$2" ;;
        checksum) rm "$2.sha256" ;;
        other-file)
            echo "the licence" >"$folder/COPYING"
            (cd "$folder" && sha256sum COPYING) >"$2.sha256"
            damage byte "$2"
            ;;
        other-name)
            cp "$2" "$folder/INTACT.IMG"
            (cd "$folder" && sha256sum INTACT.IMG) >"$2.sha256"
            damage byte "$2"
            ;;
        *) echo "floppy_check_test.sh: unknown damage $1" >&2; exit 2 ;;
    esac
}

# check_case --name N --dos D --damage KIND [--variable FILE] [--floppy FILE] [--run]
#            --status S --output TEXT --message TEXT
# runs the runner's --check (with --run: a real run, which must refuse before it boots)
# for DOS D in a fresh copy damaged by KIND (on D's floppy), with the variable of D or
# --floppy naming FILE, and expects the exit status, the standard output and the one line
# on standard error.
check_case() {
    local name="" dos="" kind="" variable_file="" floppy_file="" run=false
    local status="" output="" message=""
    while [ $# -gt 0 ]; do
        case "$1" in
            --name) name=$2 ;;
            --dos) dos=$2 ;;
            --damage) kind=$2 ;;
            --variable) variable_file=$2 ;;
            --floppy) floppy_file=$2 ;;
            --run) run=true; shift; continue ;;
            --status) status=$2 ;;
            --output) output=$2 ;;
            --message) message=$2 ;;
            *) echo "floppy_check_test.sh: unknown field $1" >&2; exit 2 ;;
        esac
        shift 2
    done
    make_copy
    local own=$freedos_floppy
    [ "$dos" = msdos ] && own=$msdos_floppy
    damage "$kind" "$own"
    local words=(--dos "$dos")
    [ -n "$floppy_file" ] && words+=(--floppy "$floppy_file")
    if $run; then
        mkdir -p "$scratch/drive"
        words+=(--dir "$scratch/drive" --helpers "$scratch/no-helpers" -- VER)
    else
        words+=(--check)
    fi
    local got_status=0
    env -u PENDULIX_FREEDOS_FLOPPY -u PENDULIX_MSDOS_FLOPPY \
        ${variable_file:+"PENDULIX_$(echo "$dos" | tr a-z A-Z)_FLOPPY=$variable_file"} \
        "$copy/pcs/qemu/run-qemu" "${words[@]}" >"$scratch/out" 2>"$scratch/err" ||
        got_status=$?
    [ "$got_status" -eq "$status" ] || fail "$name: status $got_status, not $status"
    [ "$(cat "$scratch/out")" = "$output" ] ||
        fail "$name: printed \"$(cat "$scratch/out")\", not \"$output\""
    [ "$(cat "$scratch/err")" = "$message" ] ||
        fail "$name: said \"$(cat "$scratch/err")\", not \"$message\""
}

freedos_restore='restore the folder with "git checkout -- pcs/floppies/freedos" (or name another floppy in PENDULIX_FREEDOS_FLOPPY)'
msdos_restore='restore the folder with "git checkout -- pcs/floppies/msdos" (or name another floppy in PENDULIX_MSDOS_FLOPPY)'

check_case --name freedos_own_floppy_sound --dos freedos --damage none \
    --status 0 --output "$freedos_floppy" --message ""
check_case --name msdos_own_floppy_sound --dos msdos --damage none \
    --status 0 --output "$msdos_floppy" --message ""
check_case --name freedos_own_floppy_one_byte_changed --dos freedos --damage byte \
    --status 3 --output "" \
    --message "the repository's FreeDOS boot floppy $freedos_floppy does not match its FREEDOS.IMG.sha256: $freedos_restore"
check_case --name msdos_own_floppy_one_byte_changed --dos msdos --damage byte \
    --status 3 --output "" \
    --message "the repository's MS-DOS 4.00 boot floppy $msdos_floppy does not match its MSDOS4.IMG.sha256: $msdos_restore"
check_case --name own_floppy_missing --dos freedos --damage image \
    --status 3 --output "" \
    --message "the repository's FreeDOS boot floppy $freedos_floppy is missing: $freedos_restore"
check_case --name own_checksum_missing --dos msdos --damage checksum \
    --status 3 --output "" \
    --message "the repository's MS-DOS 4.00 boot floppy $msdos_floppy has no MSDOS4.IMG.sha256 beside it: $msdos_restore"
# The sum is the image's own, under its own name, and nothing else in the file.
check_case --name checksum_of_another_file --dos freedos --damage other-file \
    --status 3 --output "" \
    --message "the repository's FreeDOS boot floppy $freedos_floppy has a FREEDOS.IMG.sha256 that is not one sum for FREEDOS.IMG: $freedos_restore"
check_case --name checksum_under_another_name --dos msdos --damage other-name \
    --status 3 --output "" \
    --message "the repository's MS-DOS 4.00 boot floppy $msdos_floppy has a MSDOS4.IMG.sha256 that is not one sum for MSDOS4.IMG: $msdos_restore"
# A real run refuses a damaged floppy before it looks for anything else (here its helpers).
check_case --name run_refuses_damaged_floppy --dos freedos --damage byte --run \
    --status 2 --output "" \
    --message "run-qemu: the repository's FreeDOS boot floppy $freedos_floppy does not match its FREEDOS.IMG.sha256: $freedos_restore"
# A floppy the user names is taken as it is, even one that is not the repository's.
check_case --name variable_names_another_floppy --dos freedos --damage byte \
    --variable "$freedos_floppy" --status 0 --output "$freedos_floppy" --message ""
check_case --name variable_used_while_own_missing --dos msdos --damage image \
    --variable "$freedos_floppy" --status 0 --output "$freedos_floppy" --message ""
check_case --name variable_names_missing_file --dos msdos --damage none \
    --variable "$scratch/no-floppy.img" --status 1 --output "" \
    --message "no MS-DOS 4.00 boot floppy at $scratch/no-floppy.img (named by PENDULIX_MSDOS_FLOPPY): name an existing file, or unset PENDULIX_MSDOS_FLOPPY to use the repository's pcs/floppies/msdos/MSDOS4.IMG"
check_case --name option_names_missing_file --dos freedos --damage none \
    --floppy "$scratch/no-floppy.img" --status 1 --output "" \
    --message "no FreeDOS boot floppy at $scratch/no-floppy.img (named by --floppy): name an existing file"
check_case --name option_wins_over_variable --dos freedos --damage none \
    --variable "$scratch/no-floppy.img" --floppy "$msdos_floppy" \
    --status 0 --output "$msdos_floppy" --message ""

# What the runner would do to the floppy during a run that cannot work is refused in one
# line, before QEMU starts (its helpers here are empty files: QEMU never runs them).
make_copy
mkdir -p "$scratch/helpers" "$scratch/drive"
touch "$scratch/helpers/QEXIT.COM" "$scratch/helpers/QSTART.COM"
refusal_case() { # NAME MESSAGE OPTION...
    local name=$1 message=$2
    shift 2
    local got_status=0
    env -u PENDULIX_FREEDOS_FLOPPY "$copy/pcs/qemu/run-qemu" --dir "$scratch/drive" \
        --helpers "$scratch/helpers" --timeout 5 "$@" -- VER >"$scratch/out" 2>"$scratch/err" ||
        got_status=$?
    [ "$got_status" -eq 2 ] || fail "$name: status $got_status, not 2"
    [ ! -s "$scratch/out" ] || fail "$name: printed \"$(cat "$scratch/out")\""
    [ "$(head -c 200 "$scratch/err" | sed 's/ (usage: .*//')" = "run-qemu: $message" ] ||
        fail "$name: said \"$(cat "$scratch/err")\", not \"run-qemu: $message\""
}
back_first="--floppy-out's second time (putting the floppy back) must come after its first"
refusal_case floppy_back_before_out "$back_first" --floppy-out 5:1
refusal_case floppy_back_when_out "$back_first" --floppy-out 0:0
refusal_case floppy_back_when_out_decimals "$back_first" --floppy-out 2.50:2.5
refusal_case floppy_out_malformed "--floppy-out must be SECONDS:SECONDS" --floppy-out 5
# The monitor takes one client at a time: the keys' or the progress's.
refusal_case progress_with_keys "--progress is not for a run with --key or --floppy-out" \
    --progress --key 1:ctrl-c
free=$(mdir -i "$copy/pcs/floppies/freedos/FREEDOS.IMG" :: | sed -n 's/ bytes free$//p' | tr -d ' ')
refusal_case free_bytes_beyond_64_bits \
    "--free-bytes 9223372036854775808 is more than the $free bytes free" \
    --free-bytes 9223372036854775808
refusal_case free_bytes_beyond_the_floppy "--free-bytes $((free + 1024)) is more than the $free bytes free" \
    --free-bytes $((free + 1024))
refusal_case free_bytes_part_of_a_cluster \
    "--free-bytes must be a whole number of clusters (1024 bytes) on this floppy" --free-bytes 1000

end_cases "run-qemu floppy check"
