#!/usr/bin/env node
// Boots a floppy image in v86 (the npm package "v86": its own x86 CPU, 8254, 8259 and
// RTC, with Debian's SeaBIOS and its VGA BIOS), headless under Node.js, until the guest
// writes to port F4h (QEXIT.COM, the last line of the floppy runner's start-up batch):
//
//   node boot-v86.js --image IMG [--ips N | --real-time] [--time HH:MM:SS]
//                    [--timeout SECONDS] [--screen FILE] [--emulator BUILD]
//
// The guest writes into the floppy's bytes in memory; they are written back into IMG
// when the run ends, also after a timeout, so that the files written by then can be read
// with mtools. Lines the guest writes to port E9h (QSTART.COM's "start") go to standard
// error. With --screen the text screen is written into FILE at the end, one row a line.
// --emulator BUILD loads v86 from the folder BUILD (libv86.mjs and v86.wasm, as a build
// of v86 leaves them in its build/) in place of the npm package's.
//
// With --real-time it says how long the guest ran between its first two "start" lines
// (QSTART.COM just before and just after the command line), in real time, in a line on
// standard error: "boot-v86: [ REAL ] S s", S in seconds to a hundredth. The lines are
// timed as the guest's writes reach this process, between the CPU's slices of work.
//
// v86 has no setting of instructions a second: its 8254 and TSC follow
// `performance.now()`, its RTC `Date.now()`. With --ips N (the default, 110000000) both
// are replaced, before libv86 is loaded, by a clock that advances by 1/N second with each
// instruction the CPU has run (`Date.now()` in whole milliseconds, as a host gives it);
// while the CPU halts, the clock jumps to the next timer event instead of waiting for it. So a run repeats exactly, whatever the host's load.
// That reads v86's internals (`cpu.instruction_counter`, `cpu.in_hlt`, `v86.yield`),
// which is why the package's version is pinned in package-lock.json. With --real-time,
// v86 keeps the host's clock, as it runs for its users, and only the RTC's date and time
// of day are moved to the run's start.
//
// The CPU runs in slices of about 100,003 instructions; v86 looks at its timers only
// between slices, raises at most one interrupt at each look, and the RTC drops the
// periodic interrupts it missed; and it raises one only once its clock, whole
// milliseconds, is past the period's end. So the RTC's periodic interrupt comes at most
// about once a slice and at most once a millisecond: at N instructions a second, at most
// about N / 100,003 and at most 1,000 times a second.
//
// Exit status: 0 when the guest wrote to port F4h; 1 when v86 failed or the timeout came
// first; 2 for a wrong command line; 130, 129 or 143 when a signal ended it. Every failure
// prints one line on standard error.
"use strict";

const fs = require("fs");
const path = require("path");

const EXIT_FAILED = 1;
const EXIT_USAGE = 2;
const DEFAULT_IPS = 110000000;
const EXIT_PORT = 0xf4;
// The least a halted CPU's clock moves on by (see v86.yield below): a hundredth of a
// millisecond, so that the RTC's whole milliseconds are past an event within 100 looks.
const HALT_STEP_MS = 0.01;
const CONSOLE_PORT = 0xe9;
// The date of every run, as the other booted PCs have it (pcs/qemu/run-qemu,
// pcs/bochs/run-bochs).
const RUN_DATE = "2026-12-24";
const BIOS = "/usr/share/seabios/bios.bin";
const VGA_BIOS = "/usr/share/seabios/vgabios-stdvga.bin";
const USAGE = "usage: boot-v86.js --image IMG [--ips N | --real-time] [--time HH:MM:SS] " +
              "[--timeout SECONDS] [--screen FILE] [--emulator BUILD]";
const SIGNAL_STATUS = {SIGINT : 130, SIGHUP : 129, SIGTERM : 143};

class UsageError extends Error {}

function parseArguments(argv) {
    const options = {image : null, ips : String(DEFAULT_IPS), realTime : false,
                     time : "12:00:00", timeout : "60", screen : null,
                     emulator : path.join(__dirname, "node_modules", "v86", "build")};
    const valued = {"--image" : "image", "--ips" : "ips", "--time" : "time",
                    "--timeout" : "timeout", "--screen" : "screen", "--emulator" : "emulator"};
    for (let i = 0; i < argv.length; i++) {
        const word = argv[i];
        if (word === "--real-time") {
            options.realTime = true;
        } else if (word in valued) {
            if (i + 1 >= argv.length)
                throw new UsageError(`${word} needs a value`);
            options[valued[word]] = argv[++i];
        } else {
            throw new UsageError(`unknown option ${word}`);
        }
    }
    if (!options.image || !fs.existsSync(options.image))
        throw new UsageError("--image must name an existing floppy image");
    if (!/^[1-9][0-9]{6,9}$/.test(options.ips))
        throw new UsageError("--ips must be a whole number from 1000000 on");
    options.ips = Number(options.ips);
    if (!/^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$/.test(options.time))
        throw new UsageError("--time must be HH:MM:SS");
    if (!/^[1-9][0-9]*$/.test(options.timeout))
        throw new UsageError("--timeout must be a whole number of seconds");
    options.timeoutMs = Number(options.timeout) * 1000;
    return options;
}

// The clocks v86 reads. `startMs` is the run's start as milliseconds since 1970 (UTC).
// Emulated: milliseconds from the instructions run (the counter is 32 bits wide and read
// often enough never to wrap twice between reads) plus the halts skipped. Real time: the
// host's monotonic clock since the start.
function makeClock(options, startMs) {
    const clock = {cpu : null, instructions : 0, lastCounter : 0, skippedMs : 0};
    const hostStart = process.hrtime.bigint();
    clock.elapsedMs = options.realTime
        ? () => Number(process.hrtime.bigint() - hostStart) / 1e6
        : () => {
              if (clock.cpu) {
                  const counter = clock.cpu.instruction_counter[0] >>> 0;
                  clock.instructions += (counter - clock.lastCounter) >>> 0;
                  clock.lastCounter = counter;
              }
              return clock.instructions * 1000 / options.ips + clock.skippedMs;
          };
    clock.dateMs = () => startMs + clock.elapsedMs();
    return clock;
}

// Puts the clock in place of the globals v86 takes its time from, before it is loaded.
function installClock(clock, realTime) {
    const HostDate = Date;
    class RunDate extends HostDate {
        constructor(...args) {
            if (args.length === 0)
                super(clock.dateMs());
            else
                super(...args);
        }
        static now() { return Math.floor(clock.dateMs()); }
    }
    globalThis.Date = RunDate;
    if (!realTime)
        Object.defineProperty(globalThis, "performance", {
            value : {now : clock.elapsedMs}, configurable : true, writable : true});
}

// The package is an ES module (its package.json says "type": "module").
async function loadV86(build) {
    const library = path.join(build, "libv86.mjs");
    if (!fs.existsSync(library))
        throw new Error(`no v86 in ${build}: no libv86.mjs there ` +
                        "(the npm package: scripts/install-node-packages)");
    return (await import(require("url").pathToFileURL(library).href)).V86;
}

function arrayBufferOf(file) {
    const bytes = fs.readFileSync(file);
    return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);
}

async function main() {
    let options;
    try {
        options = parseArguments(process.argv.slice(2));
    } catch (error) {
        process.stderr.write(`boot-v86: ${error.message} (${USAGE})\n`);
        process.exit(EXIT_USAGE);
    }
    for (const file of [ BIOS, VGA_BIOS ]) {
        if (!fs.existsSync(file)) {
            process.stderr.write(`boot-v86: no ${file} (see scripts/install-dependencies)\n`);
            process.exit(EXIT_FAILED);
        }
    }
    const clock = makeClock(options, Date.parse(`${RUN_DATE}T${options.time}Z`));
    installClock(clock, options.realTime);
    const V86 = await loadV86(options.emulator);
    const floppy = arrayBufferOf(options.image);
    const emulator = new V86({
        wasm_path : path.join(options.emulator, "v86.wasm"),
        bios : {buffer : arrayBufferOf(BIOS)},
        vga_bios : {buffer : arrayBufferOf(VGA_BIOS)},
        fda : {buffer : floppy},
        boot_order : 0x321,
        memory_size : 16 << 20,
        vga_memory_size : 2 << 20,
        autostart : true,
        disable_mouse : true,
        disable_keyboard : true,
        disable_speaker : true,
    });

    let ended = false;
    // Ends the run: the floppy's bytes back into the image (and the screen), then exits.
    const end = (status, message) => {
        if (ended)
            return;
        ended = true;
        if (message)
            process.stderr.write(`boot-v86: ${message}\n`);
        try {
            fs.writeFileSync(options.image, new Uint8Array(floppy));
            if (options.screen !== null && emulator.screen_adapter)
                fs.writeFileSync(options.screen,
                                 emulator.screen_adapter.get_text_screen()
                                     .map((row) => row.trimEnd()).join("\n") + "\n");
        } catch (error) {
            process.stderr.write(`boot-v86: cannot write back the floppy: ${error.message}\n`);
            status = EXIT_FAILED;
        }
        process.exit(status);
    };
    for (const signal of Object.keys(SIGNAL_STATUS))
        process.on(signal, () => end(SIGNAL_STATUS[signal], null));
    const timer = setTimeout(
        () => end(EXIT_FAILED, `the guest did not end within ${options.timeout} s`),
        options.timeoutMs);

    emulator.add_listener("emulator-ready", () => {
        const v86 = emulator.v86;
        const cpu = v86.cpu;
        let consoleLine = "";
        // The host's moments of the guest's "start" lines, for the real time.
        const starts = [];
        cpu.io.register_write(CONSOLE_PORT, null, (byte) => {
            if (byte === 10) {
                process.stderr.write(`boot-v86: guest: ${consoleLine}\n`);
                if (options.realTime && consoleLine === "start" && starts.push(process.hrtime.bigint()) === 2)
                    process.stderr.write(
                        `boot-v86: [ REAL ] ${(Number(starts[1] - starts[0]) / 1e9).toFixed(2)} s\n`);
                consoleLine = "";
            } else {
                consoleLine += String.fromCharCode(byte);
            }
        });
        cpu.io.register_write(EXIT_PORT, null, () => {
            clearTimeout(timer);
            emulator.stop();
            end(0, null);
        });
        if (options.realTime)
            return;
        clock.cpu = cpu;
        clock.lastCounter = cpu.instruction_counter[0] >>> 0;
        // main_loop returns the milliseconds until the next timer event when the CPU
        // halts (and 0 otherwise); rather than wait for them, the clock skips them. A
        // halted CPU can also be told 0: the RTC raises its interrupt only once its clock
        // (Date.now(), whole milliseconds) is past the event, not at it, so the clock then
        // moves on by a small step, or it would stand still at the event for ever.
        v86.yield = function(ms, tick) {
            if (cpu.in_hlt[0])
                clock.skippedMs += Math.max(ms, HALT_STEP_MS);
            setImmediate(() => this.yield_callback(tick));
        };
    });
}

if (require.main === module)
    main().catch((error) => {
        process.stderr.write(`boot-v86: ${error.message}\n`);
        process.exit(EXIT_FAILED);
    });

module.exports = {parseArguments, makeClock};
