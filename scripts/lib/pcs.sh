# The PCs that Pendulix's scripts run DOS command lines on, and the Debian packages that
# building, testing and each PC need. Sourced by scripts/run, scripts/install-dependencies,
# bench/run-bench and bench/compare-pcs (bash only); it defines functions and variables
# and runs nothing by itself.
#
# Each PC is one row of `pcs_table`, fields between "|":
#
#   name     its name in scripts/run --on, in the package table below and in folders
#   harness  its name in the end-to-end tests' names (tests/e2e/pc_run.cpp holds the same
#            rows: the CTest case e2e.PcTables.ShellAndHarnessAgree compares the two)
#   title    its name in messages and tables
#   needs    besides its Debian packages (the entries of its name below): npm-emulators
#            (the npm package of the WebAssembly emulators, scripts/install-node-packages),
#            npm-v86 (the npm package v86, installed by the same script),
#            floppy-DOS (the boot floppy of DOS that the QEMU runner finds and checks),
#            plain-tmpdir (a TMPDIR without a double quote, which DOSBox's mount cannot take)
#   runner   the command that runs one DOS command line on it: its runner (pcs/) and the
#            runner's options that choose this PC; each word starting with pcs/ is a path
#            in the repository. Every runner takes --dir DIR --timeout SECONDS [OPTION...]
#            -- COMMAND LINE, runs the line at the DOS prompt with DIR's files on the
#            current drive, copies back into DIR what it wrote, and ends with 0 when the
#            line ran to its end; a run it had to make again it names in a line holding
#            "[ RERUN ]".
#   options  the runner's speed option with its default (--cycles=3000: instructions per
#            emulated millisecond; --shift=8: 2^S ns per instruction, QEMU's icount;
#            --ips=4000000: instructions per emulated second), then the other options of
#            scripts/run it takes (--window: a window to watch; --real-time: the emulated
#            clocks follow the host's; --emulator: another emulator program, or v86's
#            build folder; --emulator-arg: words for its command line; --floppy: another
#            boot floppy), and --progress
#            when its runner can tell how far a run is (it then writes lines holding
#            "[ PROGRESS ] S emulated seconds", S the emulated seconds since the command
#            line started, on standard error; its help says why where it cannot)
#   helpers  the build targets of the DOS programs its runner puts beside the command
#            line, beyond PENDULIX.COM and TESTDRV.COM
#
# Adding a PC is its runner and one row here (and its row in tests/e2e/pc_run.cpp).
pcs_table=(
    # name     | harness | title            | needs          | runner                                                                               | options                                                             | helpers
    "dosbox   | DOSBox  | DOSBox 0.74      | plain-tmpdir   | pcs/dosbox/run-dosbox                                                                | --cycles=3000 --window --emulator --emulator-arg                    | "
    "dosbox-x | DOSBoxX | DOSBox-X         | npm-emulators  | node pcs/dosbox-x/run-dos.js --emulator dosbox-x --conf-extra pcs/dosbox/dosbox.conf | --cycles=3000                                                       | "
    "freedos  | FreeDOS | FreeDOS/QEMU     | floppy-freedos | pcs/qemu/run-qemu --dos freedos                                                      | --shift=8 --real-time --progress --emulator --emulator-arg --floppy | qexit_com qstart_com"
    "msdos    | MSDOS   | MS-DOS 4.00/QEMU | floppy-msdos   | pcs/qemu/run-qemu --dos msdos                                                        | --shift=8 --real-time --progress --emulator --emulator-arg --floppy | qexit_com qstart_com"
    "bochs    | Bochs   | Bochs/rombios    | floppy-freedos | pcs/bochs/run-bochs                                                                  | --ips=4000000 --emulator --emulator-arg --floppy                    | bexit_com"
    "v86      | V86     | v86/SeaBIOS      | floppy-freedos npm-v86 | pcs/v86/run-v86                                                              | --ips=110000000 --real-time --emulator --floppy                     | qexit_com qstart_com"
)

pcs_repository=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The Debian packages: package, a file that shows it is installed, and what needs it
# (build: the program and pendulix-sim; package: PENDULIX.ZIP; page: the browser page's
# WebAssembly build of pendulix-check; test: the test suite; style: the format check; a
# PC's name: runs on that PC).
pcs_debian_packages=(
    "cmake /usr/bin/cmake build"
    "g++ /usr/bin/g++ build"
    "binutils /usr/bin/ld build"
    "zip /usr/bin/zip package"
    "git /usr/bin/git package test"
    "unzip /usr/bin/unzip test"
    "libgtest-dev /usr/include/gtest/gtest.h test"
    "clang-format /usr/bin/clang-format style"
    "dosbox /usr/bin/dosbox dosbox"
    "qemu-system-x86 /usr/bin/qemu-system-i386 freedos msdos"
    "mtools /usr/bin/mcopy freedos msdos bochs v86"
    "bochs /usr/bin/bochs-bin bochs"
    "bochsbios /usr/share/bochs/BIOS-bochs-latest bochs"
    "vgabios /usr/share/vgabios/vgabios.bin bochs"
    "bochs-term /usr/lib/x86_64-linux-gnu/bochs/plugins/libbx_term_gui.so bochs"
    "seabios /usr/share/seabios/vgabios-stdvga.bin test v86"
    "socat /usr/bin/socat test"
    "chromium /usr/bin/chromium test"
    "emscripten /usr/bin/em++ page test"
    "nodejs /usr/bin/node dosbox-x v86"
    "npm /usr/bin/npm dosbox-x v86"
)

# pcs_missing_packages NEED...: the packages that one of the NEEDs needs and that are not
# installed, one a line.
pcs_missing_packages() {
    local entry package marker users need
    for entry in "${pcs_debian_packages[@]}"; do
        read -r package marker users <<<"$entry"
        for need in "$@"; do
            if [[ " $users " == *" $need "* ]]; then
                [ -e "$marker" ] || echo "$package"
                break
            fi
        done
    done
}

# pcs_install_packages NEED...: installs with apt-get (as root, non-interactively) what
# the NEEDs need and this machine lacks. Without root it prints the command and fails.
pcs_install_packages() {
    local missing
    mapfile -t missing < <(pcs_missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    local command="apt-get install -y --no-install-recommends ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages: ${missing[*]}" >&2
        echo "Install them as root with:  apt-get update && DEBIAN_FRONTEND=noninteractive $command" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

# pcs_names: every PC, one a line, in the order of the table.
pcs_names() {
    local row
    for row in "${pcs_table[@]}"; do
        echo "${row%%|*}"
    done | tr -d ' '
}

# pcs_field PC FIELD: one field of PC's row (name, harness, title, needs, runner, options,
# helpers), without the blanks around it; status 1 when there is no such PC.
pcs_field() {
    local row name harness title needs runner options helpers
    for row in "${pcs_table[@]}"; do
        IFS='|' read -r name harness title needs runner options helpers <<<"$row"
        name=${name// /}
        [ "$name" = "$1" ] || continue
        local value=${!2}
        value=${value#"${value%%[! ]*}"}
        echo "${value%"${value##*[! ]}"}"
        return 0
    done
    return 1
}

# pcs_speed_option PC: the runner's speed option (--cycles, --shift, --ips); pcs_speed_default
# PC its default figure.
pcs_speed_option() {
    local options
    options=$(pcs_field "$1" options) || return 1
    options=${options%% *}
    echo "${options%%=*}"
}
pcs_speed_default() {
    local options
    options=$(pcs_field "$1" options) || return 1
    options=${options%% *}
    echo "${options#*=}"
}

# pcs_takes PC OPTION: whether scripts/run's OPTION (--cycles, --window, ...) is one PC takes.
pcs_takes() {
    local options
    options=" $(pcs_field "$1" options) "
    [[ "$options" == *" $2 "* || "$options" == *" $2="* ]]
}

# pcs_floppy PC: the DOS whose boot floppy PC boots (freedos, msdos); empty for a PC that
# takes the run's folder as its drive.
pcs_floppy() {
    local need
    for need in $(pcs_field "$1" needs); do
        [[ "$need" == floppy-* ]] && echo "${need#floppy-}"
    done
    return 0
}

# pcs_runner_path PC: the path of PC's runner in the repository (the runner's first word
# under pcs/).
pcs_runner_path() {
    local word
    for word in $(pcs_field "$1" runner); do
        if [[ "$word" == pcs/* ]]; then
            echo "$word"
            return 0
        fi
    done
    return 1
}

# pcs_helpers [PC...]: the build targets of the DOS helpers of the PCs (of every PC when
# none is named), each once.
pcs_helpers() {
    local pc
    [ $# -gt 0 ] || set -- $(pcs_names)
    for pc in "$@"; do
        pcs_field "$pc" helpers | tr ' ' '\n'
    done | sed '/^$/d' | sort -u | paste -sd ' '
}

# pcs_check PC [FLOPPY]: what must be there before anything is built: nothing, or one
# line on standard error (what is wrong and what to do) and a status other than 0. FLOPPY
# is a boot floppy named instead of the PC's own.
pcs_check() {
    local need floppy=()
    [ -z "${2:-}" ] || floppy=(--floppy "$2")
    for need in $(pcs_field "$1" needs); do
        case "$need" in
        floppy-*)
            "$pcs_repository/pcs/qemu/run-qemu" --dos "${need#floppy-}" ${floppy[@]+"${floppy[@]}"} \
                --check >/dev/null || return
            ;;
        plain-tmpdir)
            # The runner names the folder in DOSBox's mount command in double quotes.
            if [[ "${TMPDIR:-/tmp}" == *'"'* ]]; then
                echo "TMPDIR ($TMPDIR) holds a double quote, which DOSBox's mount command" \
                    "cannot take: set TMPDIR to a folder without one" >&2
                return 1
            fi
            ;;
        esac
    done
}

# pcs_install PC: installs what PC needs (its Debian packages, the npm package); status 1
# with what to run when it cannot (not root).
pcs_install() {
    pcs_install_packages "$1" || return
    [[ " $(pcs_field "$1" needs) " != *" npm-"* ]] ||
        "$pcs_repository/scripts/install-node-packages" >&2
}

# pcs_run PC BUILD DIR TIMEOUT SPEED [OPTION...] -- COMMAND LINE...: runs the command line
# at PC's DOS prompt with DIR as the current drive, headless unless OPTION says --window,
# within TIMEOUT real seconds, at SPEED (the figure of the PC's speed option; empty: its
# default), with the DOS helpers of the build folder BUILD; the files it writes land in
# DIR. Status: the runner's (0 when the command line ran to its end). The emulator's own
# output goes to standard error.
pcs_run() {
    local pc=$1 build=$2 dir=$3 timeout_seconds=$4 speed=$5
    shift 5
    local options=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        # The options with a value take it whole, whatever it is ("--" too).
        case "$1" in
        --emulator | --emulator-arg | --floppy)
            options+=("$1" "$2")
            shift 2
            ;;
        *)
            options+=("$1")
            shift
            ;;
        esac
    done
    [ $# -gt 0 ] && shift
    local words=() word runner
    runner=$(pcs_field "$pc" runner) || return 2
    for word in $runner; do
        [[ "$word" == pcs/* ]] && word="$pcs_repository/$word"
        words+=("$word")
    done
    PENDULIX_BUILD_DIR="$build" "${words[@]}" --dir "$dir" \
        "$(pcs_speed_option "$pc")" "${speed:-$(pcs_speed_default "$pc")}" \
        --timeout "$timeout_seconds" ${options[@]+"${options[@]}"} -- "$@" </dev/null >&2
}
