// Tests of the v86 runner: the command lines of pcs/v86/boot-v86.js and pcs/v86/run-v86,
// the emulated clock that boot-v86.js gives v86, and whole runs that check what comes
// back into the folder, that a run repeats exactly, that the time limit holds, the real
// time it measures with --real-time and the v86 build it is given (--emulator).
// PENDULIX_BUILD_DIR names the build folder with QEXIT.COM and PENDULIX.COM.
"use strict";

const {after, describe, test} = require("node:test");
const assert = require("node:assert/strict");
const {spawnSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const PCS = path.join(__dirname, "..", "..", "pcs", "v86");
const BOOT = path.join(PCS, "boot-v86.js");
const RUNNER = path.join(PCS, "run-v86");
const bootV86 = require(BOOT);
const BUILD = process.env.PENDULIX_BUILD_DIR;

const scratchFolders = [];
after(() => scratchFolders.forEach((folder) => fs.rmSync(folder, {recursive : true})));

function scratchFolder(files = {}) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "run-v86-"));
    scratchFolders.push(folder);
    for (const [name, bytes] of Object.entries(files))
        fs.writeFileSync(path.join(folder, name), bytes);
    return folder;
}

function run(command, args) {
    const result = spawnSync(command, args, {encoding : "utf8"});
    return {status : result.status, stderr : result.stderr};
}

describe("boot-v86.js's command line", () => {
    const image = path.join(scratchFolder({"F.IMG" : "x"}), "F.IMG");
    const cases = [
        {args : [], says : "--image must name an existing floppy image"},
        {args : [ "--image", "/no/such.img" ], says : "--image must name an existing floppy image"},
        {args : [ "--image", image, "--ips", "999999" ], says : "--ips must be a whole number"},
        {args : [ "--image", image, "--ips", "2e7" ], says : "--ips must be a whole number"},
        {args : [ "--image", image, "--time", "24:00:00" ], says : "--time must be HH:MM:SS"},
        {args : [ "--image", image, "--timeout", "0" ], says : "--timeout must be a whole number"},
        {args : [ "--image", image, "--ips" ], says : "--ips needs a value"},
        {args : [ "--image", image, "--fast" ], says : "unknown option --fast"},
    ];
    for (const c of cases) {
        test(c.args.join(" ") || "(nothing)", () => {
            const result = run(process.execPath, [ BOOT, ...c.args ]);
            assert.equal(result.status, 2, result.stderr);
            assert.match(result.stderr, new RegExp(`^boot-v86: ${c.says}`));
        });
    }
});

describe("run-v86's command line", () => {
    const folder = scratchFolder();
    const cases = [
        {args : [ "--dir", "/no/such", "--", "VER" ], says : "--dir must name an existing folder"},
        {args : [ "--dir", folder, "--ips", "1000", "--", "VER" ], says : "--ips must be a whole"},
        {args : [ "--dir", folder, "--helpers", folder, "--", "VER" ], says : "no QEXIT.COM in"},
        {args : [ "--dir", folder ], says : "a command line must follow --"},
        {args : [ "--dir", folder, "--speed", "1" ], says : "unknown option --speed"},
        {args : [ "--dir", folder, "--emulator", folder, "--", "VER" ],
         says : `no v86 build in ${folder} \\(--emulator\\)`},
    ];
    for (const c of cases) {
        test(c.args.join(" "), () => {
            const result = run(RUNNER, c.args);
            assert.equal(result.status, 2, result.stderr);
            assert.match(result.stderr, new RegExp(`^run-v86: ${c.says}`));
        });
    }
});

describe("the emulated clock", () => {
    const options = {ips : 20000000, realTime : false};
    test("follows the instructions, past the 32 bits of the counter", () => {
        const clock = bootV86.makeClock(options, 0);
        clock.cpu = {instruction_counter : new Uint32Array([ 0xfffffff0 ])};
        clock.lastCounter = 0xfffffff0;
        assert.equal(clock.elapsedMs(), 0);
        clock.cpu.instruction_counter[0] = 0x10; // wrapped: 0x20 instructions on
        assert.equal(clock.elapsedMs(), 0x20 * 1000 / options.ips);
        clock.cpu.instruction_counter[0] = 0x10 + 20000000;
        assert.equal(clock.elapsedMs(), 1000 + 0x20 * 1000 / options.ips);
    });
    test("adds the halts skipped, and starts at the run's time", () => {
        const start = Date.parse("2026-12-24T12:00:00Z");
        const clock = bootV86.makeClock(options, start);
        clock.skippedMs = 250;
        assert.equal(clock.dateMs(), start + 250);
    });
});

describe("whole runs", {skip : !BUILD && "PENDULIX_BUILD_DIR is not set"}, () => {
    const program = () => fs.readFileSync(path.join(BUILD, "dos", "PENDULIX.COM"));
    const runIn = (folder, extra, line) =>
        run(RUNNER, [ "--dir", folder, "--helpers", path.join(BUILD, "pcs"), ...extra, "--", line ]);

    test("copies back what the command line wrote, and only that", () => {
        const folder = scratchFolder({"IN.TXT" : "kept\r\n"});
        const result = runIn(folder, [], "COPY IN.TXT OUT.TXT > NUL");
        assert.equal(result.status, 0, result.stderr);
        assert.deepEqual(fs.readdirSync(folder).sort(), [ "IN.TXT", "OUT.TXT" ]);
        assert.equal(fs.readFileSync(path.join(folder, "OUT.TXT"), "utf8"), "kept\r\n");
    });

    test("repeats exactly at a set speed", () => {
        const outputs = [ 1, 2 ].map(() => {
            const folder = scratchFolder({"PENDULIX.COM" : program()});
            const result = runIn(folder, [ "--ips", "20000000" ], "PENDULIX 5 > OUT.TXT");
            assert.equal(result.status, 0, result.stderr);
            return fs.readFileSync(path.join(folder, "OUT.TXT"), "latin1");
        });
        assert.match(outputs[0], /There were 91 DOS ticks counted/);
        assert.equal(outputs[1], outputs[0]);
    });

    test("starts the clock at the time asked for", () => {
        const folder = scratchFolder();
        const result = runIn(folder, [ "--time", "21:43:10" ], "TIME < NUL > OUT.TXT");
        assert.equal(result.status, 0, result.stderr);
        // FreeDOS's TIME shows 12 hours; the BIOS's ticks put it within a tick of the start.
        assert.match(fs.readFileSync(path.join(folder, "OUT.TXT"), "latin1"),
                     /Current time is +9:43:(09|1[0-9])\.[0-9]{2} pm/);
    });

    test("runs in real time too, and says how long the command line ran", () => {
        const folder = scratchFolder();
        const result = runIn(folder, [ "--real-time", "--time", "08:15:00" ], "TIME < NUL > OUT.TXT");
        assert.equal(result.status, 0, result.stderr);
        assert.match(fs.readFileSync(path.join(folder, "OUT.TXT"), "latin1"),
                     /Current time is +8:1[45]:[0-9]{2}\.[0-9]{2} am/);
        assert.match(result.stderr, /^boot-v86: \[ REAL \] [0-9]+\.[0-9]{2} s$/m);
        assert.deepEqual(fs.readdirSync(folder), [ "OUT.TXT" ]);
    });

    test("runs the v86 build it is given", () => {
        // The npm package's own build, named as a build of one's own would be.
        const build = path.join(PCS, "node_modules", "v86", "build");
        const folder = scratchFolder();
        const result = runIn(folder, [ "--emulator", build ], "VER > OUT.TXT");
        assert.equal(result.status, 0, result.stderr);
        assert.match(fs.readFileSync(path.join(folder, "OUT.TXT"), "latin1"), /FreeCom version/);
        // At a set speed nothing is timed.
        assert.doesNotMatch(result.stderr, /\[ REAL \]/);
        // A build whose library fails to load fails the run: it is the one loaded.
        const broken = scratchFolder({"libv86.mjs" : "throw new Error(\"the broken build\");\n",
                                      "v86.wasm" : ""});
        const failed = runIn(scratchFolder(), [ "--emulator", broken ], "VER");
        assert.equal(failed.status, 1, failed.stderr);
        assert.match(failed.stderr, /the broken build/);
    });

    test("stops a command line that does not end at the time limit", () => {
        const folder = scratchFolder();
        const result = runIn(folder, [ "--timeout", "3" ], "PAUSE");
        assert.equal(result.status, 1, result.stderr);
        assert.match(result.stderr, /run-v86: "PAUSE" did not finish within 3 s/);
    });
});
