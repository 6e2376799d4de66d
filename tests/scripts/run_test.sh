#!/usr/bin/env bash
# The run command scripts/run as a user meets it.
#
#   run_test.sh BUILD_DIR NODE                the command line: --help and every refusal
#                                             (status, the one line on standard error,
#                                             nothing run and nothing built), and the
#                                             tail's rules held equal to the browser page's
#   run_test.sh BUILD_DIR NODE --pc PC        real runs on PC: the tails that must reach
#                                             the program as typed, and Ctrl-C, a closed
#                                             terminal and a termination signal ending a
#                                             run (status, no emulator left, no temporary
#                                             folder left); the run held to real time
#                                             where its runner measures it; on DOSBox
#                                             also --window
#                                             without a display that answers
#
# A PC whose boot floppy is missing is skipped (status 77), except under CI=true.
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
node=$2
pc=""
[ "${3:-}" = --pc ] && pc=$4
run="$repository/scripts/run"
source "$repository/tests/lib/shell_cases.sh"
start_cases run-test
# A build folder that must never appear: a refusal builds nothing.
untouched="$scratch/never-built"

# expect_refusal NAME STATUS MESSAGE ARGUMENTS...: runs scripts/run without a display,
# FreeDOS floppy or build folder of its own, and with the settings of refusal_env.
refusal_env=()
expect_refusal() {
    local name=$1 status=$2 message=$3
    shift 3
    local got_status=0
    env -u DISPLAY -u WAYLAND_DISPLAY PENDULIX_BUILD_DIR="$untouched" ${refusal_env[@]+"${refusal_env[@]}"} \
        PENDULIX_FREEDOS_FLOPPY="$scratch/no-floppy.img" PENDULIX_MSDOS_FLOPPY="$scratch/no-floppy.img" \
        "$run" "$@" >"$scratch/out" 2>"$scratch/err" || got_status=$?
    [ "$got_status" -eq "$status" ] || fail "$name: status $got_status, not $status"
    [ ! -s "$scratch/out" ] || fail "$name: printed on standard output: $(head -c 200 "$scratch/out")"
    [ "$(cat "$scratch/err")" = "$message" ] ||
        fail "$name: said \"$(cat "$scratch/err")\", not \"$message\""
    [ ! -e "$untouched" ] || fail "$name: built something"
    rm -rf "$untouched"
}

see="(see scripts/run --help)"
holds="a DOS command line cannot pass it to the program $see"
# The command line, once: only without --pc.
if [ -z "$pc" ]; then
expect_refusal unknown_option 2 "run: unknown option --fast $see" --fast 5
expect_refusal unknown_single_letter 2 "run: unknown option -x $see" -x
expect_refusal negative_number_hints_at_the_separator 2 "run: unknown option -5: a negative number for the program goes after -- (scripts/run -- -5) $see" -5 blank
expect_refusal unknown_pc 2 "run: unknown PC pcjr: --on takes bochs|dosbox|dosbox-x|freedos|msdos|v86 $see" --on pcjr
expect_refusal unknown_pc_with_equals 2 "run: unknown PC pcjr: --on takes bochs|dosbox|dosbox-x|freedos|msdos|v86 $see" --on=pcjr
expect_refusal missing_value 2 "run: --cycles needs a value $see" --cycles
expect_refusal empty_value 2 "run: --on needs a value $see" --on ""
expect_refusal empty_value_with_equals 2 "run: --on needs a value $see" --on= 5
expect_refusal value_for_a_flag 2 "run: --window takes no value $see" --window=yes 5
expect_refusal cycles_not_a_number 2 "run: --cycles must be a whole number from 100 to 1000000, not 3e3 $see" --cycles 3e3
expect_refusal cycles_below 2 "run: --cycles must be a whole number from 100 to 1000000, not 99 $see" --cycles 99
expect_refusal cycles_below_with_equals 2 "run: --cycles must be a whole number from 100 to 1000000, not 99 $see" --cycles=99
expect_refusal cycles_above 2 "run: --cycles must be a whole number from 100 to 1000000, not 1000001 $see" --cycles 1000001
expect_refusal cycles_on_freedos 2 "run: --cycles is not for freedos $see" --on freedos --cycles 3000
expect_refusal shift_above 2 "run: --shift must be 0 to 10, not 11 $see" --on freedos --shift 11
expect_refusal shift_negative 2 "run: --shift must be 0 to 10, not -1 $see" --on freedos --shift -1
expect_refusal real_time_with_shift 2 "run: --real-time and --shift exclude each other $see" --on msdos --shift 4 --real-time
expect_refusal shift_on_dosbox 2 "run: --shift is not for dosbox $see" --shift 8
expect_refusal shift_on_bochs 2 "run: --shift is not for bochs $see" --on bochs --shift 8
expect_refusal ips_below 2 "run: --ips must be a whole number from 1000000 to 1000000000, not 999999 $see" --on bochs --ips 999999
expect_refusal ips_above 2 "run: --ips must be a whole number from 1000000 to 1000000000, not 1000000001 $see" --on bochs --ips 1000000001
expect_refusal ips_on_msdos 2 "run: --ips is not for msdos $see" --on msdos --ips 4000000
expect_refusal ips_above_on_v86 2 "run: --ips must be a whole number from 1000000 to 1000000000, not 1000000001 $see" --on v86 --ips 1000000001
expect_refusal real_time_on_bochs 2 "run: --real-time is not for bochs $see" --on bochs --real-time
expect_refusal real_time_with_ips 2 "run: --real-time and --ips exclude each other $see" --on v86 --real-time --ips 20000000
expect_refusal value_for_real_time 2 "run: --real-time takes no value $see" --on v86 --real-time=1
expect_refusal window_without_display 2 "run: --window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set $see" --window 5
expect_refusal window_on_dosbox_x 2 "run: --window is not for dosbox-x, which runs headless $see" --on dosbox-x --window
expect_refusal keep_without_a_file 2 "run: --keep needs a value $see" --keep
expect_refusal keep_names_a_folder 2 "run: --keep names a folder, $scratch: name a file $see" --keep "$scratch" 5
expect_refusal keep_in_no_folder 2 "run: --keep names a file in no folder: $scratch/none/RUN.TXT $see" --keep "$scratch/none/RUN.TXT" 5
# The emulator, its words and another boot floppy, where the PC's runner takes them.
expect_refusal emulator_on_dosbox_x 2 "run: --emulator is not for dosbox-x $see" --on dosbox-x --emulator /bin/true 5
expect_refusal emulator_arg_on_dosbox_x 2 "run: --emulator-arg is not for dosbox-x $see" --on dosbox-x --emulator-arg -x 5
expect_refusal emulator_arg_on_v86 2 "run: --emulator-arg is not for v86 $see" --on v86 --emulator-arg -x 5
expect_refusal emulator_arg_without_a_word 2 "run: --emulator-arg needs a value $see" --emulator-arg
expect_refusal emulator_not_there 2 "run: --emulator names no program: $scratch/none $see" --emulator "$scratch/none" 5
expect_refusal floppy_on_dosbox 2 "run: --floppy is not for dosbox, which boots no floppy $see" --floppy "$repository/README.md" 5
expect_refusal floppy_not_there 2 "run: --floppy names no file: $scratch/none.img $see" --on bochs --floppy "$scratch/none.img" 5
# pendulix-check's declaration goes with --check only.
expect_refusal declaration_without_check 2 "run: --rtc-hz is for --check $see" --rtc-hz 1024 5
expect_refusal pace_without_check 2 "run: --pace is for --check $see" --pace 1 5
expect_refusal declaration_without_a_value 2 "run: --alarms needs a value $see" --check --alarms
expect_refusal tail_too_long 2 "run: the command tail is 101 characters, at most 100 $see" -- "$(printf 'x%.0s' {1..101})"

# The tails a DOS command line cannot carry, refused before anything is built, with the
# browser page's words (as that page says them, in a sentence of its own).
tail_refusals=(
    "name=redirection tail=5_>_NUL what=<, > or |, which the DOS shell takes as redirection"
    "name=line_feed_would_run_a_second_command tail=5_blank\nDEL_RESULT.TXT what=a line feed (LF)"
    "name=carriage_return tail=5\rblank what=a carriage return (CR)"
    "name=tab tail=5\tblank what=a character outside printable ASCII"
    "name=delete tail=5_blank\x7f what=a character outside printable ASCII"
    "name=non_ascii_byte tail=5_bl\xe4nk what=a character outside printable ASCII"
    "name=utf8_letter tail=5_bl\xc3\xa4nk what=a character outside printable ASCII"
)
for row in "${tail_refusals[@]}"; do
    name=${row#name=} name=${name%% tail=*}
    tail=${row#* tail=} tail=${tail%% what=*}
    tail=$(printf '%b' "${tail//_/ }")
    expect_refusal "$name" 2 "run: the command line holds ${row#* what=}; $holds" -- "$tail"
done

# The tail's rules equal the page's (checkSettings in web/pendulix-report.js): every
# character from 01h to FFh in a tail, and the tails above. A tail the page takes gets
# past the tail's checks to the missing floppy of MS-DOS, where scripts/run stops.
probes=()
for code in $(seq 1 255); do
    probes+=("$(printf "5 \\x$(printf %02x "$code")x")")
done
for row in "${tail_refusals[@]}"; do
    tail=${row#* tail=} tail=${tail%% what=*}
    probes+=("$(printf '%b' "${tail//_/ }")")
done
probes+=("%NOPE%7 blank" "6 \"a b\" & ^ blank")
mapfile -t page_verdicts < <("$node" -e '
    const report = require(process.argv[1]);
    for (const tail of process.argv.slice(2)) {
        const checked = report.checkSettings(tail, "dosbox", "3000");
        console.log(checked.refusal === undefined ? "taken" : checked.refusal);
    }' "$repository/web/pendulix-report.js" "${probes[@]}")
[ ${#page_verdicts[@]} -eq ${#probes[@]} ] || fail "the page's rules: ${#page_verdicts[@]} verdicts for ${#probes[@]} tails"
msdos_missing="run: no MS-DOS 4.00 boot floppy at $scratch/no-floppy.img"
for i in "${!probes[@]}"; do
    said=$(env PENDULIX_BUILD_DIR="$untouched" PENDULIX_MSDOS_FLOPPY="$scratch/no-floppy.img" \
        "$run" --on msdos -- "${probes[$i]}" 2>&1 >/dev/null)
    if [ "${page_verdicts[$i]}" = taken ]; then
        [[ "$said" == "$msdos_missing"* ]] ||
            fail "the page takes $(printf %q "${probes[$i]}"), scripts/run said: $said"
    else
        page=${page_verdicts[$i]}
        page="${page,}"
        [ "$said" = "run: ${page%.} $see" ] ||
            fail "the page said \"${page_verdicts[$i]}\" for $(printf %q "${probes[$i]}"), scripts/run \"$said\""
    fi
    [ ! -e "$untouched" ] || fail "the tail's check of $(printf %q "${probes[$i]}") built something"
done

quoted_tmp="$scratch/a\"b"
mkdir -p "$quoted_tmp"
refusal_env=(TMPDIR="$quoted_tmp")
expect_refusal temporary_folder_with_a_double_quote 2 "run: TMPDIR ($quoted_tmp) holds a double quote, which DOSBox's mount command cannot take: set TMPDIR to a folder without one" 5
refusal_env=()
floppy_line="run: no FreeDOS boot floppy at $scratch/no-floppy.img (named by PENDULIX_FREEDOS_FLOPPY): name an existing file, or unset PENDULIX_FREEDOS_FLOPPY to use the repository's pcs/floppies/freedos/FREEDOS.IMG"
expect_refusal freedos_without_floppy 2 "$floppy_line" --on freedos 5
expect_refusal bochs_without_floppy 2 "$floppy_line" --on bochs 5
msdos_floppy_line="run: no MS-DOS 4.00 boot floppy at $scratch/no-floppy.img (named by PENDULIX_MSDOS_FLOPPY): name an existing file, or unset PENDULIX_MSDOS_FLOPPY to use the repository's pcs/floppies/msdos/MSDOS4.IMG"
expect_refusal msdos_without_floppy 2 "$msdos_floppy_line" --on msdos 5

# --help: the usage on standard output, status 0, nothing built or run.
status=0
PENDULIX_BUILD_DIR="$untouched" "$run" --help >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 0 ] || fail "--help: status $status"
[ ! -s "$scratch/err" ] || fail "--help: said $(cat "$scratch/err")"
# The usage names every option the script takes.
usage_lines=$'  scripts/run [--on PC] [--cycles N] [--shift S] [--ips N] [--real-time] [--window]\n              [--check] [--keep FILE] [--emulator PROGRAM] [--emulator-arg WORD]...\n              [--floppy IMG] [--timer-hz F] [--bios-every N] [--rtc-hz F] [--alarms N]\n              [--tolerance P] [--real-seconds S] [--pace F] [--pace-tolerance P]\n              [--profile NAME] [--] [duration] [Blanked]'
[ "$(sed -n 4,8p "$scratch/out")" = "$usage_lines" ] ||
    fail "--help: the usage lines are $(sed -n 4,8p "$scratch/out")"
# (each pattern of the option loop's case lines: "--a)" or "--a | --b | -c)")
for option in $(grep -E '^ *--[a-z][a-z-]*( \| --?[a-z][a-z-]*)*\) *$' "$run" | tr -d ' )' |
    tr '|' '\n' | grep -- '^--' | sort -u); do
    [ "$option" = --help ] || grep -qF -- "[$option" <<<"$usage_lines" ||
        fail "--help: the usage lines lack $option, which the script takes"
done
[ ! -e "$untouched" ] || fail "--help built something"

# A declaration pendulix-check refuses is refused in its words once it is built, before
# any PC starts.
status=0
PENDULIX_BUILD_DIR="$build" "$run" --check --rtc-hz 9000 5 >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 2 ] || fail "a declaration pendulix-check refuses: status $status, not 2"
grep -qx 'run: pendulix-check: --rtc-hz .*(see --help)' "$scratch/err" ||
    fail "a declaration pendulix-check refuses: said $(cat "$scratch/err")"
! grep -q '^run: starting' "$scratch/err" || fail "a declaration pendulix-check refuses: the PC started"
end_cases "scripts/run"
fi

# From here on, real runs on one PC.
source "$repository/scripts/lib/pcs.sh"
floppy_of_pc=$(pcs_floppy "$pc")
if [ -n "$floppy_of_pc" ] &&
    ! missing=$("$repository/pcs/qemu/run-qemu" --dos "$floppy_of_pc" --check 2>&1); then
    echo "$missing"
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi

# The tails that must reach the program as typed, on every PC: what the program shows
# of them is its duration (the number it starts with) and whether the live line is off.
tails_reaching_dos=(
    "name=percent_is_no_variable seconds=5 blanked=yes tail=%NOPE%7 blank"
    "name=shell_characters seconds=6 blanked=yes tail=6 \"a b\" & ^ blank"
)
blanked_row="          ** Difference display blanked **"
for row in "${tails_reaching_dos[@]}"; do
    name=${row#name=} name=${name%% *}
    seconds=${row#* seconds=} seconds=${seconds%% *}
    blanked=${row#* blanked=} blanked=${blanked%% *}
    tail=${row#* tail=}
    status=0
    PENDULIX_BUILD_DIR="$build" "$run" --on "$pc" -- "$tail" >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq 0 ] || { fail "$name on $pc: status $status: $(cat "$scratch/err")"; continue; }
    row5=$(sed -n 5p "$scratch/out") row6=$(sed -n 6p "$scratch/out")
    [ "$row5" = "Pendulix: Difference of successive unique DOS clock reads (over $seconds seconds):" ] ||
        fail "$name on $pc: the program did not run $seconds seconds: $row5"
    if [ "$blanked" = yes ]; then
        [ "$row6" = "$blanked_row" ] || fail "$name on $pc: not blanked: $row6"
    else
        [ "$row6" != "$blanked_row" ] || fail "$name on $pc: blanked"
    fi
done

# --keep FILE: the program's report with every step (one per value) in FILE as it wrote
# it, CR LF, and printed without the CRs; --check reads that file.
kept="$scratch/kept.txt"
status=0
PENDULIX_BUILD_DIR="$build" "$run" --on "$pc" --keep "$kept" --check 5 \
    >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 0 ] || fail "--keep on $pc: status $status: $(tail -n 3 "$scratch/err")"
if [ ! -s "$kept" ]; then
    fail "--keep on $pc: nothing in $kept"
else
    grep -qv $'\r$' "$kept" && fail "--keep on $pc: a line of $kept does not end in CR LF"
    lines=$(grep -c '' "$kept")
    [ "$(head -n "$lines" "$scratch/out")" = "$(tr -d '\r' <"$kept")" ] ||
        fail "--keep on $pc: printed other than the kept report: $(head -n 3 "$scratch/out")"
    values=$(sed -n 's/^Pendulix: There were \([0-9]*\) values over 5 seconds.*/\1/p' "$kept")
    steps=$(grep -o ' = ' "$kept" | wc -l)
    [ -n "$values" ] && [ "$steps" -eq "$values" ] ||
        fail "--keep on $pc: $steps steps kept for ${values:-no} values"
    grep -qF "$kept" "$scratch/out" || fail "--keep on $pc: --check did not read $kept"
fi
rm -f "$kept"

# --check's status is the verdict's: a run that ends in the program's Overflow is no
# report (2).
status=0
PENDULIX_BUILD_DIR="$build" "$run" --on "$pc" --check -- 3000000000 >"$scratch/out" 2>"$scratch/err" ||
    status=$?
[ "$status" -eq 2 ] || fail "--check of an Overflow on $pc: status $status, not 2"
grep -q '^Overflow in module PENDULIX' "$scratch/out" ||
    fail "--check of an Overflow on $pc: no Overflow on the screen: $(head -n 3 "$scratch/out")"

# Real time: where the PC keeps pace with real time (its runner says "[ REAL ] S s"),
# --check holds its DOS clock to real time (the finding pace, declared 1); where the host
# cannot keep up with the speed asked (DOSBox at 1000000 cycles), the pace fails.
real_time_option=()
case "$pc" in
dosbox | dosbox-x) real_time_option=(--cycles 3000) ;;
freedos | msdos | v86) real_time_option=(--real-time) ;;
esac
if [ ${#real_time_option[@]} -gt 0 ]; then
    # 10 seconds: what the test driver and the loading add to the real time (about 0.15
    # s, 0.55 s for QEMU on two loaded cores) weighs half as much as in 5.
    status=0
    PENDULIX_BUILD_DIR="$build" "$run" --on "$pc" "${real_time_option[@]}" --check 10 blank \
        >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq 0 ] || fail "real time on $pc: status $status: $(grep pace "$scratch/out")"
    grep -qE '^[a-z0-9-]+: \[ REAL \] [0-9]+\.[0-9]{2} s$' "$scratch/err" ||
        fail "real time on $pc: no [ REAL ] line: $(tail -n 3 "$scratch/err")"
    grep -qE '^ +ok +pace ' "$scratch/out" || fail "real time on $pc: the pace: $(grep pace "$scratch/out")"
else
    # Nothing measured, nothing passed on: the pace is not judged.
    status=0
    PENDULIX_BUILD_DIR="$build" "$run" --on "$pc" --check 5 blank >"$scratch/out" 2>"$scratch/err" ||
        status=$?
    [ "$status" -eq 0 ] || fail "no real time on $pc: status $status"
    ! grep -qF '[ REAL ]' "$scratch/err" || fail "no real time on $pc: measured one"
    grep -qE '^ +n/a +pace +Not judged' "$scratch/out" ||
        fail "no real time on $pc: the pace: $(grep pace "$scratch/out")"
fi
if [ "$pc" = dosbox ]; then
    status=0
    PENDULIX_BUILD_DIR="$build" "$run" --cycles 1000000 --check 5 blank >"$scratch/out" 2>"$scratch/err" ||
        status=$?
    [ "$status" -eq 1 ] || fail "DOSBox faster than the host: status $status, not 1"
    grep -qE '^ +NOT +pace ' "$scratch/out" ||
        fail "DOSBox faster than the host: the pace: $(grep pace "$scratch/out")"
fi

# A slow setting: the time limit follows the speed (said before the run starts), and where
# the runner can tell, a run longer than a few seconds says how far it is.
speed_option=$(pcs_speed_option "$pc")
case "$speed_option" in
--cycles) slowest=1000000 ;;
--shift) slowest=0 ;;
--ips) slowest=1000000000 ;;
*) slowest="" ;;
esac
if [ -n "$slowest" ]; then
    PENDULIX_BUILD_DIR="$build" "$run" --on "$pc" "$speed_option" "$slowest" 5 \
        >"$scratch/out" 2>"$scratch/err" &
    script_pid=$!
    tries=0
    until grep -q '^run: starting' "$scratch/err" || ! kill -0 "$script_pid" 2>/dev/null ||
        [ $tries -gt 1200 ]; do
        tries=$((tries + 1))
        sleep 0.05
    done
    kill -TERM "$script_pid" 2>/dev/null
    wait "$script_pid" 2>/dev/null
    # (5 + 10) * 1000000000 / 4000000 s
    limit_line="run: 1000000000 instructions a second is faster than an emulator may run here, so a run takes longer than it lasts: it is stopped if it has not ended after 1 h 2 min"
    grep -qxF "$limit_line" "$scratch/err" ||
        fail "$speed_option $slowest on $pc: no time limit for the speed: $(head -n 3 "$scratch/err")"
fi
if pcs_takes "$pc" --progress; then
    # About 30 real seconds for 5 emulated at 62.5 million instructions a second.
    case "$speed_option" in
    --shift) slow=4 ;;
    esac
    status=0
    PENDULIX_BUILD_DIR="$build" "$run" --on "$pc" "$speed_option" "$slow" 5 blank \
        >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq 0 ] || fail "progress on $pc: status $status: $(tail -n 3 "$scratch/err")"
    progress=$(sed -n 's/^run: \([0-9.]*\) of 5 emulated seconds done, \([0-9.]*\) left.*/\1 \2/p' "$scratch/err")
    [ -n "$progress" ] || fail "progress on $pc: none said: $(head -n 5 "$scratch/err")"
    # Each line's done and left add up to the duration; done grows.
    awk 'NF != 2 || $1 + $2 < 4.9 || $1 + $2 > 5.1 || $1 < previous { bad = 1 } { previous = $1 }
        END { exit bad }' <<<"$progress" || fail "progress on $pc: $(tr '\n' ';' <<<"$progress")"
    grep -q "^Pendulix: There were [0-9]* values over 5 seconds" "$scratch/out" ||
        fail "progress on $pc: no report: $(head -n 3 "$scratch/out")"
fi

# Words after -- go to the program, also one that looks like an option; the screen comes
# out whole, without trailing blanks or empty rows.
if [ "$pc" = dosbox ]; then
    status=0
    PENDULIX_BUILD_DIR="$build" "$run" -- 5 --blank >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq 0 ] || fail "real run: status $status: $(cat "$scratch/err")"
    [ "$(sed -n 1p "$scratch/out")" = "Pendulix: Version 2.58 - how finely and how evenly the DOS time of day advances" ] ||
        fail "real run: first row $(sed -n 1p "$scratch/out")"
    [ "$(sed -n 6p "$scratch/out")" = "$blanked_row" ] ||
        fail "real run: --blank after -- did not reach the program: $(sed -n 6p "$scratch/out")"
    [ "$(wc -l <"$scratch/out")" -eq 15 ] || fail "real run: $(wc -l <"$scratch/out") rows, not 15"
    [[ "$(tail -n 1 "$scratch/out")" == "Pendulix: There were 0 CMOS RTC interrupts (Int 70h),"* ]] ||
        fail "real run: last row $(tail -n 1 "$scratch/out")"
    ! grep -q ' $' "$scratch/out" || fail "real run: trailing blanks"

    # --window with a display nobody answers on: said plainly, not run headless.
    display=90
    while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
    status=0
    DISPLAY=":$display" PENDULIX_BUILD_DIR="$build" "$run" --window 5 >"$scratch/out" 2>"$scratch/err" ||
        status=$?
    [ "$status" -eq 1 ] || fail "window without an X server: status $status, not 1"
    grep -q "^run-dosbox: DOSBox could not open a window on the display \":$display\"" "$scratch/err" ||
        fail "window without an X server: did not say so: $(grep -v '^ALSA' "$scratch/err" | tail -n 3)"
fi

# A signal ends a run: scripts/run in a session and process group of its own, as a
# terminal starts it (interrupts not ignored), the signal sent to the group (Ctrl-C, a
# closed terminal) or to the script alone (kill). Every process of the run names its own
# temporary folder, so one left behind is found by it.
signal_cases=(
    "signal=INT sent_to=group status=130"
    "signal=HUP sent_to=group status=129"
    "signal=TERM sent_to=process status=143"
)
# emulator_processes FOLDER: the processes whose command line names FOLDER.
emulator_processes() {
    pgrep -f -- "$1" || true
}
for row in "${signal_cases[@]}"; do
    signal=${row#signal=} signal=${signal%% *}
    sent_to=${row#* sent_to=} sent_to=${sent_to%% *}
    want=${row#* status=}
    name="$signal to the $sent_to on $pc"
    tmp="$scratch/signal-$signal"
    mkdir -p "$tmp"
    TMPDIR="$tmp" PENDULIX_BUILD_DIR="$build" setsid env --default-signal=INT "$run" --on "$pc" 60 blank \
        >"$scratch/out" 2>"$scratch/err" &
    script_pid=$!
    # Until the emulator runs (a bound, not a measure: a PC that never starts fails here).
    tries=0
    until emulator_processes "$tmp" | xargs -r ps -o comm= -p | grep -qE '^(dosbox|qemu-system-i38|bochs-bin|node)$'; do
        tries=$((tries + 1))
        if [ $tries -gt 1200 ] || ! kill -0 "$script_pid" 2>/dev/null; then
            fail "$name: the emulator did not start: $(tail -n 3 "$scratch/err")"
            break
        fi
        sleep 0.05
    done
    target=$script_pid
    [ "$sent_to" = group ] && target=-$script_pid
    kill "-$signal" -- "$target" 2>/dev/null
    # Bounded: a run that goes on is a failure, ended below.
    tries=0
    while kill -0 "$script_pid" 2>/dev/null && [ $tries -lt 600 ]; do
        tries=$((tries + 1))
        sleep 0.05
    done
    if kill -0 "$script_pid" 2>/dev/null; then
        fail "$name: scripts/run did not end"
        kill -KILL -- "-$script_pid" 2>/dev/null
    fi
    status=0
    wait "$script_pid" || status=$?
    [ "$status" -eq "$want" ] || fail "$name: status $status, not $want"
    left=$(emulator_processes "$tmp")
    if [ -n "$left" ]; then
        fail "$name: left running: $(ps -o args= -p "$(echo $left | tr ' ' ,)")"
        kill -KILL $left 2>/dev/null
    fi
    [ -z "$(ls -A "$tmp")" ] || fail "$name: left behind: $(ls -A "$tmp")"
done

end_cases "scripts/run on $pc"
