#!/usr/bin/env bash
# How the runners of DOSBox, QEMU and Bochs (pcs/) start the emulator program they are
# given (--emulator) with the words they are given (--emulator-arg): each word reaches it
# as that one word, in order, whatever it holds (blanks, quotes, a shell's $( ) and ;, an
# empty word, "--"), through no shell. The emulator is a stand-in that writes its words
# into a file and ends at once, which each runner then reports as a run that failed.
#
#   runner_words_test.sh BUILD_DIR
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
source "$repository/tests/lib/shell_cases.sh"
start_cases runner-words-test

# The stand-in: its words, each ending in a NUL, into $scratch/words.
fake="$scratch/fake emulator"
cat >"$fake" <<'FAKE'
#!/usr/bin/env bash
printf '%s\0' "$@" >"$FAKE_WORDS"
exit 1
FAKE
chmod +x "$fake"
words=("two words" "\$(touch $scratch/ran-a-shell)" "a;touch $scratch/ran-a-shell" "*" "--"
    "" "it's \"quoted\"" $'a\ttab')
word_options=()
for word in "${words[@]}"; do
    word_options+=(--emulator-arg "$word")
done
expected=$(printf '%s\0' "${words[@]}" | od -c)

# Each runner: its name, where the words go among the emulator's own (at the end, or
# after DOSBox's -conf FILE, before its -c commands), and its options.
runner_cases=(
    "runner=dosbox/run-dosbox place=after-conf"
    "runner=qemu/run-qemu place=end"
    "runner=bochs/run-bochs place=end"
)
for row in "${runner_cases[@]}"; do
    runner=${row#runner=} runner=${runner%% *}
    place=${row#* place=}
    name=${runner#*/}
    drive="$scratch/drive-$name"
    mkdir -p "$drive"
    rm -f "$scratch/words"
    status=0
    FAKE_WORDS="$scratch/words" PENDULIX_BUILD_DIR="$build" "$repository/pcs/$runner" \
        --dir "$drive" --timeout 30 --emulator "$fake" "${word_options[@]}" -- "PENDULIX 5" \
        >"$scratch/out" 2>&1 </dev/null || status=$?
    [ "$status" -eq 1 ] || fail "$name: status $status, not 1 for an emulator that failed: $(tail -n 2 "$scratch/out")"
    if [ ! -f "$scratch/words" ]; then
        fail "$name: the emulator given was not run: $(tail -n 2 "$scratch/out")"
        continue
    fi
    mapfile -d '' -t got <"$scratch/words"
    case "$place" in
    end) given=("${got[@]: -${#words[@]}}") ;;
    after-conf)
        given=("${got[@]:2:${#words[@]}}")
        # Nothing more before DOSBox's own commands.
        [ "${got[2 + ${#words[@]}]-}" = -c ] || fail "$name: more words than given before -c"
        ;;
    esac
    [ "$(printf '%s\0' "${given[@]}" | od -c)" = "$expected" ] ||
        fail "$name: the emulator got the words $(printf '[%s] ' "${got[@]}")"
    [ ! -e "$scratch/ran-a-shell" ] || fail "$name: a word ran in a shell"
    rm -f "$scratch/ran-a-shell"
done

# A program that is not there is refused before anything runs.
for runner in dosbox/run-dosbox qemu/run-qemu bochs/run-bochs; do
    status=0
    PENDULIX_BUILD_DIR="$build" "$repository/pcs/$runner" --dir "$scratch" \
        --emulator "$scratch/none" -- "PENDULIX 5" >"$scratch/out" 2>&1 </dev/null || status=$?
    [ "$status" -eq 2 ] && grep -qF "$scratch/none" "$scratch/out" ||
        fail "${runner#*/} with a missing emulator: status $status: $(cat "$scratch/out")"
done
end_cases "the runners' emulator words"
