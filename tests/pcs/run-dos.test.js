// Tests of pcs/dosbox-x/run-dos.js: its configuration, its command line, its reruns after
// the emulator crashed, and whole runs under both emulators that check what reaches C: and
// what comes back into the folder.
"use strict";

const {after, describe, test} = require("node:test");
const assert = require("node:assert/strict");
const {spawnSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const SCRIPT = path.join(__dirname, "..", "..", "pcs", "dosbox-x", "run-dos.js");
const runDos = require(SCRIPT);

function runScript(args) {
    const result = spawnSync(process.execPath, [ SCRIPT, ...args ], {encoding : "utf8"});
    return {status : result.status, stderr : result.stderr};
}

// A whole run under an emulator. The runner makes a run whose WebAssembly emulator crashed
// inside its own code again itself; each rerun it names shows as a diagnostic line of the
// test, and `stderr` is the last run's.
function runEmulator(t, args) {
    const result = runScript(args);
    const lines = result.stderr.split("\n");
    const reruns = lines.flatMap((line, i) => (line.includes("[ RERUN ]") ? [ i ] : []));
    for (const i of reruns)
        t.diagnostic(`${lines[i]}, after: ${lines.slice(0, i).join(" | ")}`);
    if (reruns.length > 0)
        result.stderr = lines.slice(reruns[reruns.length - 1] + 1).join("\n");
    return result;
}

const scratchFolders = [];
after(() => scratchFolders.forEach((folder) => fs.rmSync(folder, {recursive : true})));

function scratchFolder(files = {}) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "run-dos-"));
    scratchFolders.push(folder);
    for (const [relative, text] of Object.entries(files)) {
        fs.mkdirSync(path.dirname(path.join(folder, relative)), {recursive : true});
        fs.writeFileSync(path.join(folder, relative), text);
    }
    return folder;
}

function readText(folder, relative) {
    return fs.readFileSync(path.join(folder, relative), "latin1");
}

describe("configuration", () => {
    test("the base sets the cycles, the normal core and no sound", () => {
        const text = runDos.renderConf(runDos.baseConf("3000"), "PROG");
        assert.match(text, /^\[cpu\]\ncore=normal\ncycles=fixed 3000\n/m);
        assert.match(text, /^\[mixer\]\nnosound=true$/m);
        assert.match(text, /^\[speaker\]\npcspeaker=false$/m);
    });

    test("the start-up batch mounts the folder, marks the start, runs the command, then marks the end", () => {
        const text = runDos.renderConf(runDos.baseConf("500"), "PROG 7 > OUT.TXT");
        const batch = text.slice(text.indexOf("[autoexec]\n") + "[autoexec]\n".length);
        assert.deepEqual(batch.trim().split("\n"),
                         [
                             "mount c .", "c:", "echo RUNDOS-COMMAND-STARTS", "PROG 7 > OUT.TXT",
                             "echo done>RUNDOS.END",
                             "echo RUNDOS-COMMAND-ENDED"
                         ]);
    });

    test("the end shows on the console only as a line of its own, not as the echoed command",
         () => {
             assert.ok(!runDos.consoleShowsEnd("C:\\>echo RUNDOS-COMMAND-ENDED\r\n"));
             assert.ok(runDos.consoleShowsEnd(
                 "C:\\>echo RUNDOS-COMMAND-ENDED\r\nRUNDOS-COMMAND-ENDED\r\n"));
             assert.ok(!runDos.consoleShowsEnd("RUNDOS-COMMAND-ENDED"));
             assert.ok(!runDos.consoleShows("C:\\>echo RUNDOS-COMMAND-STARTS\r\n",
                                            "RUNDOS-COMMAND-STARTS"));
             assert.ok(runDos.consoleShows("C:\\>echo RUNDOS-COMMAND-STARTS\r\nRUNDOS-COMMAND-STARTS\r\n",
                                           "RUNDOS-COMMAND-STARTS"));
         });

    test("extra settings replace or join the base ones and extra start-up lines run first", () => {
        const conf = runDos.runConf(
            "3000", "# comment\n[CPU]\nCore = simple\ncputype=386\n[dos]\nxms=false\n" +
                        "[autoexec]\necho one> A.TXT\n\necho two> B.TXT\n");
        const cpu = conf.sections.get("cpu");
        assert.equal(cpu.get("core"), "simple");
        assert.equal(cpu.get("cycles"), "fixed 3000");
        assert.equal(cpu.get("cputype"), "386");
        assert.equal(conf.sections.get("dos").get("xms"), "false");
        assert.equal(conf.sections.get("mixer").get("nosound"), "true");
        const text = runDos.renderConf(conf, "PROG");
        assert.match(text,
                     /^c:\necho one> A\.TXT\necho two> B\.TXT\necho RUNDOS-COMMAND-STARTS\nPROG\necho done>RUNDOS\.END\n/m);
    });

    test("the cycles of the command line win over those of the extra settings", () => {
        for (const [cycles, setting] of [["3000", "fixed 3000"], ["auto", "auto"], ["max", "max"]]) {
            const conf = runDos.runConf(cycles, "[cpu]\ncycles=fixed 100\n");
            assert.equal(conf.sections.get("cpu").get("cycles"), setting);
        }
    });

    test("a setting outside any section is refused", () => {
        assert.throws(() => runDos.parseConf("cycles=fixed 1\n"), /cannot read setting/);
    });
});

describe("emulator crashes", () => {
    test("only a WebAssembly RuntimeError counts as the emulator crashing", () => {
        assert.equal(runDos.isEmulatorCrash(new WebAssembly.RuntimeError("null function")), true);
        assert.equal(runDos.isEmulatorCrash(new TypeError("x is not a function")), false);
        assert.equal(runDos.isEmulatorCrash(new Error("RuntimeError")), false);
        assert.equal(runDos.isEmulatorCrash(undefined), false);
    });
});

describe("reruns after the emulator crashed", () => {
    // attempt statuses in turn, and what the runner then does.
    const cases = [
        {name : "a run that ends well is made once", statuses : [ 0 ], reruns : 3, runs : 1, status : 0},
        {name : "a failure that is no crash is not made again", statuses : [ 1 ], reruns : 3, runs : 1,
         status : 1},
        {name : "a timeout after a crash ends the reruns", statuses : [ 3, 1 ], reruns : 3, runs : 2,
         status : 1},
        {name : "crashes are made again until a run ends", statuses : [ 3, 3, 0 ], reruns : 3, runs : 3,
         status : 0},
        {name : "at most the reruns asked for", statuses : [ 3, 3, 3, 3, 0 ], reruns : 3, runs : 4,
         status : 3},
        {name : "none with --reruns 0", statuses : [ 3, 0 ], reruns : 0, runs : 1, status : 3},
    ];
    for (const c of cases) {
        test(c.name, async () => {
            let runs = 0;
            const said = [];
            const status = await runDos.runWithReruns(async () => c.statuses[runs++], c.reruns,
                                                      (line) => said.push(line));
            assert.equal(status, c.status);
            assert.equal(runs, c.runs);
            assert.equal(said.length, c.runs - 1);
            said.forEach((line, i) => assert.match(
                             line, new RegExp(`^run-dos: \\[ RERUN \\] .*\\(rerun ${i + 1} of at most ${
                                                  c.reruns}\\)\n$`)));
        });
    }

    test("three by default", () => {
        assert.equal(runDos.parseArguments([
            "--emulator", "dosbox", "--dir", os.tmpdir(), "--cycles", "1", "--timeout", "1", "--", "X"
        ]).reruns,
                     runDos.DEFAULT_RERUNS);
        assert.equal(runDos.DEFAULT_RERUNS, 3);
    });
});

describe("command line", () => {
    const folder = scratchFolder();
    const good =
        [ "--emulator", "dosbox-x", "--dir", folder, "--cycles", "3000", "--timeout", "5" ];
    const withValue = (option, value) => {
        const args = good.slice();
        args[args.indexOf(option) + 1] = value;
        return [...args, "--", "PROG" ];
    };
    const cases = [
        [ "an unknown emulator", withValue("--emulator", "qemu"), /--emulator/],
        [ "a missing folder", withValue("--dir", path.join(folder, "absent")), /--dir/],
        [ "cycles that are neither a whole number nor auto or max", withValue("--cycles", "fast"), /--cycles/],
        [ "zero cycles", withValue("--cycles", "0"), /--cycles/],
        [ "a timeout that is not a number", withValue("--timeout", "soon"), /--timeout/],
        [ "a negative timeout", withValue("--timeout", "-1"), /--timeout/],
        [ "no command", [...good, "--" ], /command line/],
        [ "no separator before the command", [...good, "PROG" ], /unknown option PROG/],
        [ "an option without its value", [ "--emulator" ], /needs a value/],
        [
            "a missing extra configuration",
            [...good, "--conf-extra", path.join(folder, "x.conf"), "--", "PROG" ], /--conf-extra/
        ],
        [ "a command of two lines", [...good, "--", "PROG\nOTHER" ], /single line/],
        [ "reruns that are not a whole number", [...good, "--reruns", "-1", "--", "PROG" ], /--reruns/],
    ];
    for (const [name, args, message] of cases) {
        test(`refuses ${name}`, () => {
            const {status, stderr} = runScript(args);
            assert.equal(status, 2);
            assert.match(stderr.split("\n")[0], message);
        });
    }
});

for (const emulator of ["dosbox-x", "dosbox"]) {
    describe(`a run under ${emulator}`, () => {
        const base = [ "--emulator", emulator, "--cycles", "3000" ];

        test("copies new and changed files back and leaves unchanged ones alone", (t) => {
            const folder = scratchFolder({
                "KEEP.TXT" : "untouched\r\n",
                "CHANGE.TXT" : "before\r\n",
                "SUB/IN.TXT" : "nested\r\n"
            });
            const past = new Date(2001, 0, 1);
            fs.utimesSync(path.join(folder, "KEEP.TXT"), past, past);
            const extra = path.join(os.tmpdir(), `run-dos-${process.pid}-${emulator}.conf`);
            fs.writeFileSync(extra,
                             "[autoexec]\necho after> CHANGE.TXT\ncopy SUB\\IN.TXT SUB\\OUT.TXT\n");

            const {status, stderr} = runEmulator(t, [
                ...base, "--dir", folder, "--timeout", "60", "--conf-extra", extra, "--", "type",
                "KEEP.TXT", ">", "OUT.TXT"
            ]);
            fs.rmSync(extra);

            assert.equal(status, 0, stderr);
            // The command line's real time, from its start line to its end line.
            assert.match(stderr, /^run-dos: \[ REAL \] [0-9]+\.[0-9]{2} s$/m);
            assert.equal(readText(folder, "OUT.TXT"), "untouched\r\n");
            assert.equal(readText(folder, "CHANGE.TXT"), "after\r\n");
            assert.equal(readText(folder, "SUB/OUT.TXT"), "nested\r\n");
            assert.equal(fs.statSync(path.join(folder, "KEEP.TXT")).mtime.getTime(),
                         past.getTime());
            assert.ok(!fs.existsSync(path.join(folder, "RUNDOS.END")));
            assert.ok(!fs.existsSync(path.join(folder, ".jsdos")));
        });

        test("boots with the fixed cycles, the normal core and no sound", (t) => {
            const folder = scratchFolder();
            const extra = path.join(os.tmpdir(), `run-dos-${process.pid}-${emulator}-get.conf`);
            fs.writeFileSync(extra, "[autoexec]\nconfig -get cpu cycles > CYCLES.TXT\n" +
                                        "config -get mixer nosound > NOSOUND.TXT\n");

            const {status, stderr} = runEmulator(t, [
                "--emulator", emulator, "--cycles", "1234", "--dir", folder, "--timeout", "60",
                "--conf-extra", extra, "--", "config", "-get", "cpu", "core", ">", "CORE.TXT"
            ]);
            fs.rmSync(extra);

            assert.equal(status, 0, stderr);
            assert.equal(readText(folder, "CYCLES.TXT").trim(), "fixed 1234");
            assert.equal(readText(folder, "CORE.TXT").trim(), "normal");
            assert.equal(readText(folder, "NOSOUND.TXT").trim(), "true");
        });

        test("fails on a command that never finishes and still copies back what it wrote", (t) => {
            const folder = scratchFolder();
            const extra = path.join(os.tmpdir(), `run-dos-${process.pid}-${emulator}-hang.conf`);
            fs.writeFileSync(extra, "[autoexec]\necho early> EARLY.TXT\n");

            const {status, stderr} = runEmulator(t, [
                ...base, "--dir", folder, "--timeout", "6", "--conf-extra", extra, "--", "pause"
            ]);
            fs.rmSync(extra);

            assert.equal(status, 1);
            assert.match(stderr, /^run-dos: "pause" did not finish within 6 s\n$/);
            assert.equal(readText(folder, "EARLY.TXT"), "early\r\n");
        });

        test("refuses a folder that already holds the end marker", () => {
            const folder = scratchFolder({"RUNDOS.END" : "done\r\n"});
            const {status, stderr} = runScript(
                [...base, "--dir", folder, "--timeout", "30", "--", "echo", "x", ">", "OUT.TXT" ]);
            assert.equal(status, 1);
            assert.match(stderr, /already holds RUNDOS\.END/);
            assert.ok(!fs.existsSync(path.join(folder, "OUT.TXT")));
        });
    });
}
