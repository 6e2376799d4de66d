#!/usr/bin/env bash
# bench/hunt's command line, without a run: --list with --only chooses the modes by name,
# and every wrong argument is refused with status 2 and a line naming it before anything
# is built or run (the build folder given stays absent).
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
source "$repository/tests/lib/shell_cases.sh"
start_cases hunt-arguments-test
hunt="$repository/bench/hunt"

# --only chooses by the modes' names; --option=value is --option value.
listed=$("$hunt" --list --only='^bochs-' | cut -d ' ' -f 1 | paste -sd ' ')
[ "$listed" = "bochs-sync-slowdown bochs-sync-both bochs-sync-realtime" ] ||
    fail "--list --only='^bochs-' listed: $listed"
[ "$("$hunt" --list | wc -l)" -gt "$("$hunt" --list --only dosbox | wc -l)" ] ||
    fail "--only dosbox did not narrow the list"

# arguments | what the refusal must name
refusals=(
    "--seconds 0                | '0' is not a positive number"
    "--repeats two              | 'two' is not a positive number"
    "--lanes 0                  | '0' is not a positive number"
    "--lanes 100000             | --lanes 100000: this machine has"
    "--only ^no-such-mode$      | no mode matches"
    "--faster                   | unknown argument '--faster'"
)
for row in "${refusals[@]}"; do
    read -r -a words <<<"${row%%|*}"
    expected=${row#*| }
    status=0
    "$hunt" --build "$scratch/build" "${words[@]}" >"$scratch/out" 2>&1 || status=$?
    [ "$status" -eq 2 ] || fail "${words[*]}: status $status, not 2"
    grep -qF -- "$expected" "$scratch/out" || fail "${words[*]}: said $(cat "$scratch/out")"
    [ ! -e "$scratch/build" ] || fail "${words[*]}: built before refusing"
done
end_cases "bench/hunt's arguments"
