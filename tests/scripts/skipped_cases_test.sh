#!/usr/bin/env bash
# The test command's account of skipped cases (scripts/lib/skipped-cases), from a CTest log
# in CTest's own layout: each case counted under the reason it printed (a message of two
# lines is one reason; a test that only prints something ending in ": Skipped" and passes
# is no skipped case), the reasons most cases first with what to do, every name in the
# file under its reason; the same from a log with CR LF line ends or a tab in a reason; a
# missing log said and no failure; nothing at all when nothing was skipped.
#
#   skipped_cases_test.sh
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
source "$repository/tests/lib/shell_cases.sh"
start_cases skipped-cases-test

# log_block NAME STATUS OUTPUT: one test's entry in LastTest.log, as CTest writes it.
log_block() {
    cat <<EOF
1/9 Testing: $1
1/9 Test: $1
Command: "/build/tests/e2e/e2e_tests" "--gtest_filter=$1"
Directory: /build/tests/e2e
"$1" start time: Dec 25 18:13 UTC
Output:
----------------------------------------------------------
[ RUN      ] $1
$3
<end of output>
Test time =   0.01 sec
----------------------------------------------------------
$2
"$1" end time: Dec 25 18:13 UTC
"$1" time elapsed: 00:00:00
----------------------------------------------------------

EOF
}

skipped_output() { # MESSAGE LINES...: GoogleTest's lines of a skipped case
    echo "/src/tests/e2e/pc_cases.h:105: Skipped"
    printf '%s\n' "$@"
    echo "[  SKIPPED ] case (0 ms)"
}

{
    echo "Start testing: Dec 25 18:13 UTC"
    echo "----------------------------------------------------------"
    log_block "e2e.Outputs/BreakKeys.DoNotEndARun/MSDOS_CtrlCIntoAux" "Test Pass Reason:" \
        "$(skipped_output "not on MSDOS: with no serial port it stops at AUX")"
    log_block "e2e.Outputs/BreakKeys.DoNotEndARun/MSDOS_CtrlBreakIntoAux" "Test Pass Reason:" \
        "$(skipped_output "not on MSDOS: with no serial port it stops at AUX")"
    log_block "e2e.Cases/SimulatedPcAgreement.SameTextAsTheRealProgram/DOSBoxX_Redirected" \
        "Test Pass Reason:" \
        "$(skipped_output "DOSBox-X crashes inside its own code" "after this run")"
    log_block "unit.Tool.PrintsSkipped" "Test Passed." "tool: Skipped"
    log_block "e2e.Runs/DosEndedRun.GivesTheWholeVectorTableBack/FreeDOS" "Test Pass Reason:" \
        "$(skipped_output "no FreeDOS boot floppy at /gone.img (named by PENDULIX_FREEDOS_FLOPPY): name an existing file")"
    log_block "e2e.Tails/Quiet.Skip/DOSBox" "Test Pass Reason:" "$(skipped_output)"
} >"$scratch/LastTest.log"

# The lines ctest prints at its end about the cases that did not run.
cat >"$scratch/ctest-output" <<'EOF'
The following tests did not run:
	  7 - e2e.Outputs/BreakKeys.DoNotEndARun/MSDOS_CtrlCIntoAux (Skipped)
	  8 - e2e.Outputs/BreakKeys.DoNotEndARun/MSDOS_CtrlBreakIntoAux (Skipped)
	 12 - e2e.Cases/SimulatedPcAgreement.SameTextAsTheRealProgram/DOSBoxX_Redirected (Skipped)
	 20 - e2e.Runs/DosEndedRun.GivesTheWholeVectorTableBack/FreeDOS (Skipped)
	 31 - e2e.Tails/Quiet.Skip/DOSBox (Skipped)
	 40 - e2e.Missing.FromTheLog/DOSBox (Skipped)
EOF
names="$scratch/skipped-cases.txt"

"$repository/scripts/lib/skipped-cases" "$scratch/ctest-output" "$scratch/LastTest.log" \
    "$names" >"$scratch/out" 2>"$scratch/err" || fail "with skipped cases: status $?"
[ ! -s "$scratch/err" ] || fail "with skipped cases: said $(cat "$scratch/err")"
expected_summary="Skipped: 6 cases, by reason (their names in $names):
    2  not on MSDOS: with no serial port it stops at AUX
       to do: nothing: the case's table (its not_on field) says why this PC does not show it
    2  skipped without a reason
       to do: read the case's output in $scratch/LastTest.log
    1  DOSBox-X crashes inside its own code after this run
       to do: nothing: a fault in the emulator's own code; the case runs on the other PCs
    1  no FreeDOS boot floppy at /gone.img (named by PENDULIX_FREEDOS_FLOPPY)
       to do: name an existing file"
[ "$(cat "$scratch/out")" = "$expected_summary" ] ||
    fail "with skipped cases: printed
$(cat "$scratch/out")
not
$expected_summary"
expected_names="DOSBox-X crashes inside its own code after this run
  e2e.Cases/SimulatedPcAgreement.SameTextAsTheRealProgram/DOSBoxX_Redirected

no FreeDOS boot floppy at /gone.img (named by PENDULIX_FREEDOS_FLOPPY): name an existing file
  e2e.Runs/DosEndedRun.GivesTheWholeVectorTableBack/FreeDOS

not on MSDOS: with no serial port it stops at AUX
  e2e.Outputs/BreakKeys.DoNotEndARun/MSDOS_CtrlBreakIntoAux
  e2e.Outputs/BreakKeys.DoNotEndARun/MSDOS_CtrlCIntoAux

skipped without a reason
  e2e.Missing.FromTheLog/DOSBox
  e2e.Tails/Quiet.Skip/DOSBox"
[ "$(cat "$names" 2>/dev/null)" = "$expected_names" ] ||
    fail "with skipped cases: the names file holds
$(cat "$names" 2>/dev/null)
not
$expected_names"

# Odd logs give the same account: lines ending in CR LF in either file, a tab in a reason
# (the same reason as with a blank there).
sed 's/$/\r/' "$scratch/LastTest.log" >"$scratch/crlf.log"
sed 's/$/\r/' "$scratch/ctest-output" >"$scratch/crlf-output"
sed '0,/with no serial port/s//with no\tserial port/' "$scratch/LastTest.log" >"$scratch/tab.log"
grep -q $'no\tserial' "$scratch/tab.log" || fail "the fixture with a tab has none"
for variant in "crlf.log ctest-output" "LastTest.log crlf-output" "crlf.log crlf-output" \
    "tab.log ctest-output"; do
    read -r log output <<<"$variant"
    "$repository/scripts/lib/skipped-cases" "$scratch/$output" "$scratch/$log" "$names" \
        >"$scratch/out" 2>"$scratch/err" || fail "$variant: status $?"
    [ ! -s "$scratch/err" ] || fail "$variant: said $(cat "$scratch/err")"
    [ "$(cat "$scratch/out")" = "${expected_summary//LastTest.log/$log}" ] ||
        fail "$variant: printed
$(cat "$scratch/out")"
    [ "$(cat "$names" 2>/dev/null)" = "$expected_names" ] ||
        fail "$variant: the names file holds
$(cat "$names" 2>/dev/null)"
done

# A log that is missing (the run stopped early, say) is said on standard error, every
# case counted without a reason, and the status stays 0: the test command's own status is
# the tests'.
"$repository/scripts/lib/skipped-cases" "$scratch/ctest-output" "$scratch/gone.log" "$names" \
    >"$scratch/out" 2>"$scratch/err" || fail "missing log: status $?"
[ "$(cat "$scratch/err")" = "skipped-cases: $scratch/gone.log cannot be read" ] ||
    fail "missing log: said $(cat "$scratch/err")"
expected_missing="Skipped: 6 cases, by reason (their names in $names):
    6  skipped without a reason
       to do: read the case's output in $scratch/gone.log"
[ "$(cat "$scratch/out")" = "$expected_missing" ] || fail "missing log: printed
$(cat "$scratch/out")"

# Nothing skipped: nothing printed, and the names file of an earlier run is gone.
echo "100% tests passed, 0 tests failed out of 9" >"$scratch/ctest-output"
"$repository/scripts/lib/skipped-cases" "$scratch/ctest-output" "$scratch/LastTest.log" \
    "$names" >"$scratch/out" 2>&1 || fail "nothing skipped: status $?"
[ ! -s "$scratch/out" ] || fail "nothing skipped: printed $(cat "$scratch/out")"
[ ! -e "$names" ] || fail "nothing skipped: the names file of the earlier run is still there"

end_cases "skipped-cases"
