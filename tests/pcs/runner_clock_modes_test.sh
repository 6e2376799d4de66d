#!/usr/bin/env bash
# The clock modes the runners of DOSBox and Bochs set in the emulator's configuration:
# DOSBox's --cycles (a figure is "fixed N"; auto and max as they are) and Bochs's --sync
# (the clock's sync mode, with the real-time clock and the display's update timer on the
# host's clock whenever the clock is, without which sync=realtime hangs after the VGA
# BIOS). The emulator is a stand-in that keeps a copy of the configuration it was given
# and ends at once (a run that failed, to the runner); a mode the emulator has no word for
# is refused before anything runs.
#
#   runner_clock_modes_test.sh BUILD_DIR
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
source "$repository/tests/lib/shell_cases.sh"
start_cases runner-clock-modes-test

# The stand-in: the file after DOSBox's -conf or Bochs's -f into $scratch/conf.
fake="$scratch/fake-emulator"
cat >"$fake" <<'FAKE'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do
    case "$1" in -conf | -f) cp "$2" "$FAKE_CONF" ;; esac
    shift
done
exit 1
FAKE
chmod +x "$fake"

# runner | option and value | lines the configuration must hold ("" for a refusal, status 2)
cases=(
    "dosbox/run-dosbox | --cycles 100000  | cycles=fixed 100000"
    "dosbox/run-dosbox | --cycles auto    | cycles=auto"
    "dosbox/run-dosbox | --cycles max     | cycles=max"
    "dosbox/run-dosbox | --cycles fast    | "
    "dosbox/run-dosbox | --cycles 0       | "
    "bochs/run-bochs   |                  | clock: sync=none, time0=*, rtc_sync=0;vga: update_freq=5, realtime=0"
    "bochs/run-bochs   | --sync realtime  | clock: sync=realtime, time0=*, rtc_sync=1;vga: update_freq=5, realtime=1"
    "bochs/run-bochs   | --sync slowdown  | clock: sync=slowdown, time0=*, rtc_sync=1;vga: update_freq=5, realtime=1"
    "bochs/run-bochs   | --sync both      | clock: sync=both, time0=*, rtc_sync=1;vga: update_freq=5, realtime=1"
    "bochs/run-bochs   | --sync host      | "
)
for row in "${cases[@]}"; do
    IFS='|' read -r runner option expected <<<"$row"
    runner=$(echo $runner) expected=${expected# }
    read -r -a words <<<"$option"
    name="${runner#*/} ${option// /}"
    rm -f "$scratch/conf"
    status=0
    FAKE_CONF="$scratch/conf" PENDULIX_BUILD_DIR="$build" "$repository/pcs/$runner" \
        --dir "$scratch" --timeout 30 --emulator "$fake" ${words[@]+"${words[@]}"} \
        -- "PENDULIX 5" >"$scratch/out" 2>&1 </dev/null || status=$?
    if [ -z "$expected" ]; then
        [ "$status" -eq 2 ] && [ ! -f "$scratch/conf" ] ||
            fail "$name: status $status, not refused: $(tail -n 1 "$scratch/out")"
        continue
    fi
    if [ ! -f "$scratch/conf" ]; then
        fail "$name: the emulator got no configuration: $(tail -n 2 "$scratch/out")"
        continue
    fi
    IFS=';' read -r -a lines <<<"$expected"
    for line in "${lines[@]}"; do
        found=false
        while IFS= read -r got; do
            # shellcheck disable=SC2053 # the expected line is a pattern (time0=*)
            [[ "$got" == $line ]] && found=true
        done <"$scratch/conf"
        [ "$found" = true ] || fail "$name: no line \"$line\" in: $(grep -E '^(cycles|clock|vga)' "$scratch/conf")"
    done
done
end_cases "the runners' clock modes"
