#!/usr/bin/env bash
# pendulix-check's own command line, run as a user runs it: the file missing, a folder or
# unreadable, --help, an unknown option, each value out of range and at its edge, "--",
# output that cannot be written (for pendulix-sim too), and hostile input: endless junk,
# endless blank lines, terminal control bytes in the line a fault names. Each row gives
# the exit status, a pattern the standard error must hold and what standard output must
# be.
#
#   command_line_test.sh BUILD_DIR
set -uo pipefail
export LC_ALL=C
repository=$(cd "$(dirname "$0")/../.." && pwd)
source "$repository/tests/lib/shell_cases.sh"
start_cases check-command-line
build=$(cd "$1" && pwd)
check="$build/pendulix-check"
sim="$build/pendulix-sim"
reports="$repository/tests/check/reports"
stock="$reports/sim-stock-redirected.txt"

# A report whose unexpected first line would retitle the terminal (ESC ] 0 ; ... BEL),
# clear it (ESC [ 2 J) and act on C1 controls, as one byte and in UTF-8; é and ° (UTF-8,
# and code page 437's F8h) print as they are.
printf 'Pendulix: Version 2.58 \033]0;owned\007\033[2J \x9b \xc2\x9b \x7f \xc3\xa9 \xf8|\r\n' \
    > "$scratch/controls.txt"
mkdir "$scratch/folder"

# stdout_is WHAT FILE: empty; usage; json KIND (one JSON object whose failure.kind is
# KIND, or whose verdict is KIND when it has no failure); table (the text table of a read
# report).
stdout_is() {
    case "$1" in
        empty) [ ! -s "$3" ] ;;
        usage) head -n 1 "$3" | grep -q '^usage: pendulix-check \[options\] FILE\.\.\.$' ;;
        table) head -n 1 "$3" | grep -Eq -- '^[^ ]+: a [0-9]+-second run, ' ;;
        json)
            node -e '
                let j;
                try {
                    j = JSON.parse(require("fs").readFileSync(process.argv[1], "latin1"));
                } catch {
                    process.exit(1);
                }
                const kind = j.failure ? j.failure.kind : j.verdict;
                if (kind !== process.argv[2] || j.exit_status !== Number(process.argv[3]))
                    process.exit(1);' "$3" "$2" "$4"
            ;;
    esac
}

# row NAME STATUS STDERR_PATTERN STDOUT COMMAND: runs COMMAND (bash, with $check, $sim,
# $stock, $reports and $scratch) under a 256 MB memory limit, so that a reader that holds
# endless input fails here rather than taking the machine, and expects the exit status,
# an extended pattern on standard error (one line: the whole of it) and STDOUT as
# stdout_is reads it ("json KIND").
row() {
    local name=$1 status=$2 pattern=$3 stdout=$4 command=$5 got
    (ulimit -v 262144; eval "$command") > "$scratch/out" 2> "$scratch/err"
    got=$?
    [ "$got" -eq "$status" ] || fail "$name: exit status $got, not $status"
    [ "$(wc -l < "$scratch/err")" -eq 1 ] && grep -Eq -- "$pattern" "$scratch/err" ||
        fail "$name: standard error is not one line matching $pattern: $(head -c 300 "$scratch/err")"
    # shellcheck disable=SC2086
    stdout_is ${stdout% *} "${stdout#* }" "$scratch/out" "$status" ||
        fail "$name: standard output is not $stdout: $(head -c 300 "$scratch/out")"
}

range="see --help\)$"
# name | status | standard error | standard output | command
row "missing file" 2 "^pendulix-check: cannot open $scratch/none: No such file or directory$" \
    "empty x" '"$check" "$scratch/none"'
row "missing file, json" 2 "cannot open $scratch/none: No such file" \
    "json unreadable_file" '"$check" --json "$scratch/none"'
row "folder" 2 "^pendulix-check: cannot read $scratch/folder: Is a directory$" \
    "empty x" '"$check" "$scratch/folder"'
row "folder, json" 2 "cannot read $scratch/folder: Is a directory" \
    "json unreadable_file" '"$check" --json "$scratch/folder"'
row "read error" 2 "^pendulix-check: cannot read /proc/self/mem: " \
    "json unreadable_file" '"$check" --json /proc/self/mem'
row "no file" 2 "^pendulix-check: no file named \($range" "empty x" '"$check"'
row "no file, json" 2 "^pendulix-check: no file named \($range" "json command_line" \
    '"$check" --json'
row "unknown option, json after it" 2 "^pendulix-check: unknown option -x \($range" \
    "json command_line" '"$check" -x --json "$stock"'
row "unknown option" 2 "^pendulix-check: unknown option --time \($range" "empty x" \
    '"$check" --time 1 "$stock"'

row "several files, one missing" 2 "^pendulix-check: cannot open $scratch/none: No such file or directory$" \
    "json unreadable" '"$check" --json "$stock" "$scratch/none" "$stock"'
row "a real duration for two files" 2 "^pendulix-check: --real-seconds is one run's: name one file \($range" \
    "json command_line" '"$check" --json --real-seconds 5 "$stock" "$stock"'
row "JUnit to a full disk" 2 "^pendulix-check: cannot write /dev/full: No space left on device$" \
    "json unwritable_junit" '"$check" --json --junit /dev/full "$stock"'
row "JUnit to no folder" 2 "^pendulix-check: cannot write $scratch/none/x.xml: No such file" \
    "json unwritable_junit" '"$check" --json --junit "$scratch/none/x.xml" "$stock" "$stock"'
row "JUnit named nothing" 2 "^pendulix-check: --junit must name a file \($range" \
    "json command_line" '"$check" --json --junit "" "$stock"'

# Several files: the worst status of them, the JSON holding each file's object in the
# order named, the text tables one after another.
"$check" --json "$stock" "$reports/sim-rtc-1024.txt" "$stock" > "$scratch/out" 2> "$scratch/err"
got=$?
node -e '
    const j = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    const files = j.files.map((f) => [f.file.replace(/.*\//, ""), f.exit_status]);
    const wanted = [["sim-stock-redirected.txt", 0], ["sim-rtc-1024.txt", 1], ["sim-stock-redirected.txt", 0]];
    process.exit(j.version === 2 && j.verdict === "not_as_declared" && j.exit_status === 1 &&
                 JSON.stringify(files) === JSON.stringify(wanted) ? 0 : 1);' "$scratch/out" &&
    [ "$got" -eq 1 ] || fail "several files: not one object holding each, status 1: $got"
"$check" "$stock" "$stock" > "$scratch/out" 2>&1
[ $? -eq 0 ] && [ "$(grep -c -- '-second run' "$scratch/out")" -eq 2 ] ||
    fail "several files: not two text tables"

# The README's table of profiles is the one --help lists, row for row: NAME, the options it
# stands for ("nothing more" for none) and the PC.
readme_profiles=$(awk '
    /^\| profile \| declares \| the PC \|$/ { table = 1; next }
    table && !/^\|/ { exit }
    table && !/^\|---/ {
        gsub(/`/, ""); split($0, cell, / \| /); sub(/^\| /, "", cell[1]); sub(/ \|$/, "", cell[3])
        print cell[1] ": " cell[2] "; " cell[3]
    }' "$repository/README.md")
help_profiles=$("$check" --help | sed -n 's/^    \([a-z-]*\): /\1: /p')
[ -n "$help_profiles" ] && [ "$readme_profiles" = "$help_profiles" ] ||
    fail "README's profiles are not --help's: README: $readme_profiles --help: $help_profiles"

# --help alone has nothing on standard error: its own check.
"$check" --help > "$scratch/out" 2> "$scratch/err"
[ $? -eq 0 ] && [ ! -s "$scratch/err" ] && stdout_is usage x "$scratch/out" ||
    fail "--help: not the usage on standard output with status 0"

# Each value out of range, and each edge that is in range (read as declared: the stock
# run is not as declared for some, status 1, but never a wrong command line).
while read -r option value status; do
    case "$option" in
        --timer-hz) why="--timer-hz must be a rate of at least 1 a second" ;;
        --bios-every) why="--bios-every must be a whole number from 1 to 65536" ;;
        --rtc-hz) why="--rtc-hz must be 0 \(off\) to 8192" ;;
        --alarms) why="--alarms must be a whole number, 0 or more" ;;
        --tolerance) why="--tolerance must be 0 to 100 per cent" ;;
        --real-seconds) why="--real-seconds must be a duration above 0" ;;
        --pace) why="--pace must be above 0 and at most 1000" ;;
        --pace-tolerance) why="--pace-tolerance must be 0 to 100 per cent" ;;
        --profile) why="--profile must be one of those --help lists" ;;
    esac
    if [ "$status" -eq 2 ]; then
        row "$option $value" 2 "^pendulix-check: $why \($range" "empty x" \
            "\"\$check\" $option '$value' \"\$stock\""
    else
        "$check" "$option" "$value" "$stock" > /dev/null 2>&1
        got=$?
        [ "$got" -eq "$status" ] || fail "$option $value: exit status $got, not $status"
    fi
done <<'EOF'
--timer-hz 0.99 2
--timer-hz 1/0 2
--timer-hz 18.2x 2
--timer-hz inf 2
--timer-hz 1193182/65536 0
--bios-every 0 2
--bios-every 65537 2
--bios-every 1.5 2
--bios-every 65536 1
--rtc-hz 8192.01 2
--rtc-hz -1 2
--rtc-hz 8192 1
--alarms -1 2
--alarms 1000001 2
--alarms 1000000 1
--tolerance 100.1 2
--tolerance -0.1 2
--tolerance 0 0
--tolerance 100 0
--real-seconds 0 2
--real-seconds -1 2
--real-seconds 1/0 2
--real-seconds 0.001 0
--pace 0 2
--pace 1000.01 2
--pace 1000 0
--pace-tolerance 100.1 2
--pace-tolerance 0 0
--profile qemu 0
--profile QEMU 2
--profile none 2
EOF
row "a value missing" 2 "^pendulix-check: --tolerance needs a value \($range" "empty x" \
    '"$check" "$stock" --tolerance'

# "--" ends the options: what follows is the file, whatever it looks like; after the file
# it ends nothing more.
cp "$stock" "$scratch/--json"
"$check" "$stock" -- > /dev/null 2>&1 || fail "FILE --: not read as the file alone"
"$check" -- "$stock" > /dev/null 2>&1 || fail "-- FILE: not read as the file"
(cd "$scratch" && "$check" -- --json) > "$scratch/out" 2>&1
[ $? -eq 0 ] && stdout_is table x "$scratch/out" || fail "-- --json: not the file named --json"
"$check" -- "$stock" "$reports/sim-rtc-1024.txt" > "$scratch/out" 2>&1
[ $? -eq 1 ] && [ "$(grep -c -- '-second run, ' "$scratch/out")" -eq 2 ] ||
    fail "-- FILE FILE: not both files read, the worst status"

# Output that cannot be written loses the verdict: never status 0 or 1.
row "output full" 2 "^pendulix-check: cannot write the output: No space left on device$" \
    "empty x" '"$check" --json "$stock" > /dev/full'
row "output closed" 2 "^pendulix-check: cannot write the output: Bad file descriptor$" \
    "empty x" '"$check" "$stock" >&-'
row "usage to a full disk" 2 "cannot write the output: No space left on device" "empty x" \
    '"$check" --help > /dev/full'
row "simulated screen to a full disk" 2 \
    "^pendulix-sim: cannot write the output: No space left on device$" "empty x" \
    '"$sim" 5 > /dev/full'
row "simulated output closed" 2 "^pendulix-sim: cannot write the output: Bad file descriptor$" \
    "empty x" '"$sim" --redirect 5 >&-'

# Hostile input: endless junk and endless blank lines end with a refusal within the
# memory limit; the bytes of the file that a fault shows come with every control a
# terminal acts on escaped, printable bytes as they are.
row "endless junk" 2 "^pendulix-check: - line 1: not_a_report: expected .*; found \"y\"$" \
    "json not_a_report" 'yes | "$check" --json -'
row "endless zero bytes" 2 '^pendulix-check: /dev/zero line 1: not_a_report: .*found "(\\x00)+\.\.\."$' \
    "json not_a_report" '"$check" --json /dev/zero'
row "endless blank lines" 2 "^pendulix-check: - line [0-9]+: cut: " "json cut" \
    'yes "" | "$check" --json -'
row "a report, then endless blank lines" 2 \
    "damaged: expected nothing after the report; found more than [0-9]+ blanks and line ends in a row$" \
    "json damaged" '{ cat "$stock"; yes ""; } | "$check" --json -'
row "a report, then endless junk" 2 "damaged: expected nothing after the report" \
    "json damaged" 'cat "$stock" /dev/zero | tr "\0" 7 | "$check" --json -'
row "terminal controls" 2 \
    'found "Pendulix: Version 2.58 \\x1B\]0;owned\\x07\\x1B\[2J \\x9B \\xC2\\x9B \\x7F é .[|]"$' \
    "json not_a_report" '"$check" --json "$scratch/controls.txt"'
[ "$(tr -d '\n' < "$scratch/err" | tr -d '\040-\176' | od -An -tx1 | tr -d ' \n')" = c3a9f8 ] ||
    fail "terminal controls: bytes other than printable ASCII, é and F8h on standard error"

# A long redirected run is read a piece at a time, its live lines dropped from the text
# as they are read: every step must still count, and a fault deep in it (a step that is
# not its readings' difference, two live lines swapped) is named as in a short file.
"$sim" --redirect 600 > "$scratch/long.txt"
sed 's/ =  0\.05/ =  0.06/5000' "$scratch/long.txt" > "$scratch/long-step.txt"
sed -E 's/(.{5} - .{5} = .{5})(.{5} - .{5} = .{5})/\2\1/3000' "$scratch/long.txt" \
    > "$scratch/long-swapped.txt"
"$check" --json "$scratch/long.txt" > "$scratch/out" 2>&1
stdout_is json as_declared "$scratch/out" 0 || fail "a long run: not as declared: $(head -c 300 "$scratch/out")"
row "a long run, a step damaged" 2 \
    'line 6: damaged: expected a live line whose step is its latest reading less the one before; found "[0-9.]+-[0-9.]+=0\.06"$' \
    "json damaged" '"$check" --json "$scratch/long-step.txt"'
row "a long run, two live lines swapped" 2 \
    'line 6: damaged: expected a live line that starts where the one before it ended \(0\.0[56] to [0-9.]+\); found "[0-9.]+-[0-9.]+=0\.0[56]"$' \
    "json damaged" '"$check" --json "$scratch/long-swapped.txt"'

# A live line whose step stands at the 32-bit edge is weighed without overflow.
{ head -n 5 "$reports/bochs-redirected.txt"; printf ' 7.02 -  6.97 = %%-21474836.48\r\n'; } \
    > "$scratch/edge-step.txt"
row "a step at the 32-bit edge" 2 \
    'line 6: damaged: expected a live line whose step is .*; found "7\.02-6\.97=%-21474836\.48"$' \
    "json damaged" '"$check" --json "$scratch/edge-step.txt"'

# An average no run prints, which no 32-bit sum of steps over the values gives: each is
# damaged where the average stands, never taken for a sum.
for average in inf nan 1e400 -1e400 '%0.99999D+99' '%-.92234D+19'; do
    sed "s/was 0.05495 second/was $average second/" "$reports/freedos-rtc-blanked.txt" \
        > "$scratch/average.txt"
    row "average $average" 2 "line 7: damaged: expected an average increment that a sum" \
        "json damaged" '"$check" --json "$scratch/average.txt"'
done

end_cases "pendulix-check's command line"
