#!/usr/bin/env node
// Runs one DOS command line under DOSBox-X or DOSBox (both compiled to WebAssembly, from
// the npm package "emulators"), headless, the way the end-to-end tests run DOSBox:
//
//   node run-dos.js --emulator dosbox-x|dosbox --dir DIR --cycles N --timeout SECONDS
//                   [--conf-extra FILE] [--reruns N] [--verbose] -- COMMAND LINE WORDS
//
// Every file under DIR is put on drive C:, the emulator boots with a fixed cycle count
// (or --cycles auto or max, the emulator's own words for as many as the host gives),
// the normal core and no sound, and its start-up batch runs the command line at the C:
// prompt, then writes a marker file and echoes an end line. When the end line shows on the
// emulator's console (or, as a fallback, the marker on the emulated drive), every file the command
// created or changed is copied back into DIR and the emulator is ended. The words after "--" form
// the command line exactly as typed at the prompt, so "PROG TAIL > OUT.TXT" redirects PROG's
// standard output into DIR/OUT.TXT ("%" is doubled in the batch, so it too reaches the program as
// typed). Settings of FILE (a DOSBox configuration) are merged over the
// base ones, except the cycle count, which always comes from --cycles; its start-up lines run just
// before the command. Files the command deletes stay in DIR.
//
// A run whose emulator crashed inside its own code (it threw a WebAssembly RuntimeError
// from outside any of our calls; nothing is copied back then, so DIR is as it was) is made
// again, up to --reruns times (default 3), each run in a Node.js process of its own; each
// rerun is said in a line on standard error holding "[ RERUN ]", after the crashed run's
// own output. That is the only retry there is: the callers (scripts/run, the benchmark,
// the end-to-end harness) only show these lines.
//
// Exit status: 0 when the command finished; 1 when the emulator failed or the command did
// not finish within the timeout (what the command had written by then is still copied
// back), and also for a fault of this script's own; 2 for a wrong command line; 3 when the
// emulator itself crashed in the last run made; 130, 129 or 143 when an interrupt, a
// hang-up or a termination signal ended it (the run is ended first). Every failure prints
// one line on standard error, a fault of the script's own its stack too.
//
// It says how long the command line ran in real time, in a line on standard error:
// "run-dos: [ REAL ] S s", S in seconds to a hundredth. The start-up batch echoes a start
// line just before the command line, and the end line after it; S is the time between
// their showing on the emulator's console, which this process sees between the
// emulator's slices of work (within some tens of milliseconds of their writing). It is
// said only when the end line showed (not when the marker file told the end).
"use strict";

const fs = require("fs");
const path = require("path");

const EXIT_FAILED = 1;
const EXIT_USAGE = 2;
// The WebAssembly emulator crashed inside its own code (it throws a RuntimeError from
// outside any of our calls, now and then under heavy host load, and often in a trap in
// its DOS_CloseFile while a process ends with standard output in a file on an emulated
// 8086 or 80286). Nothing is copied back.
const EXIT_EMULATOR_CRASHED = 3;
const DEFAULT_RERUNS = 3;
// Set in the environment of the process that makes one run, by the one that makes them.
const ONE_RUN_VARIABLE = "RUN_DOS_ONE_RUN";
const MARKER = "RUNDOS.END";
// The lines the start-up batch echoes just before the command starts and once it has ended.
const START_LINE = "RUNDOS-COMMAND-STARTS";
const END_LINE = "RUNDOS-COMMAND-ENDED";
// The drive is listed only now and then as a fallback, with the emulator paused: reading
// the drive while it runs now and again crashed the WebAssembly DOSBox-X under load.
const POLL_INTERVAL_MS = 2000;
const COPY_BACK_LIMIT_MS = 10000;
const EXIT_LIMIT_MS = 5000;
const USAGE =
    "usage: run-dos.js --emulator dosbox-x|dosbox --dir DIR --cycles N --timeout SECONDS " +
    "[--conf-extra FILE] [--reruns N] [--verbose] -- COMMAND LINE WORDS";

// With --verbose, each step of the run is logged on standard error with the milliseconds
// since the script started, and an emulator crash with its WebAssembly stack.
const STARTED_AT = Date.now();
let verbose = false;

function logStep(what) {
    if (verbose)
        process.stderr.write(`run-dos: ${Date.now() - STARTED_AT} ms: ${what}\n`);
}

class UsageError extends Error {}
class RunError extends Error {}

function parseArguments(argv) {
    const options = {confExtra : null, reruns : String(DEFAULT_RERUNS), verbose : false, command : null};
    const valued = {
        "--emulator" : "emulator",
        "--dir" : "dir",
        "--cycles" : "cycles",
        "--timeout" : "timeout",
        "--conf-extra" : "confExtra",
        "--reruns" : "reruns"
    };
    for (let i = 0; i < argv.length; i++) {
        const word = argv[i];
        if (word === "--") {
            options.command = argv.slice(i + 1).join(" ");
            break;
        }
        if (word === "--verbose") {
            options.verbose = true;
        } else if (word in valued) {
            if (i + 1 >= argv.length)
                throw new UsageError(`${word} needs a value`);
            options[valued[word]] = argv[++i];
        } else {
            throw new UsageError(`unknown option ${word}`);
        }
    }
    return checkOptions(options);
}

function checkOptions(options) {
    if (options.emulator !== "dosbox-x" && options.emulator !== "dosbox")
        throw new UsageError("--emulator must be dosbox-x or dosbox");
    if (!options.dir || !fs.existsSync(options.dir) || !fs.statSync(options.dir).isDirectory())
        throw new UsageError("--dir must name an existing folder");
    if (!/^([1-9][0-9]*|auto|max)$/.test(options.cycles || ""))
        throw new UsageError("--cycles must be a positive whole number, auto or max");
    const timeout = Number(options.timeout);
    if (!(timeout > 0))
        throw new UsageError("--timeout must be a positive number of seconds");
    options.timeoutMs = timeout * 1000;
    if (!/^[0-9]+$/.test(options.reruns))
        throw new UsageError("--reruns must be a whole number");
    options.reruns = Number(options.reruns);
    if (options.confExtra !== null && !fs.existsSync(options.confExtra))
        throw new UsageError(`--conf-extra file ${options.confExtra} does not exist`);
    if (!options.command || !options.command.trim())
        throw new UsageError("a command line must follow --");
    if (/[\r\n]/.test(options.command))
        throw new UsageError("the command line must be a single line");
    return options;
}

// A configuration as an ordered list of sections, each an ordered map of settings; the
// start-up batch is kept apart as a list of lines.
function parseConf(text) {
    const conf = {sections : new Map(), autoexec : []};
    let section = null;
    for (const raw of text.split(/\r?\n/)) {
        const line = raw.trim();
        const header = /^\[([^\]]+)\]$/.exec(line);
        if (header) {
            section = header[1].toLowerCase();
            if (section !== "autoexec" && !conf.sections.has(section))
                conf.sections.set(section, new Map());
        } else if (section === "autoexec") {
            if (line)
                conf.autoexec.push(line);
        } else if (line && !line.startsWith("#")) {
            const equals = line.indexOf("=");
            if (section === null || equals < 0)
                throw new RunError(`cannot read setting "${line}"`);
            const key = line.slice(0, equals).trim().toLowerCase();
            conf.sections.get(section).set(key, line.slice(equals + 1).trim());
        }
    }
    return conf;
}

// The cycles setting of --cycles: "fixed N" for a figure; auto and max, the emulator's own
// words (as many as the host gives), as they are.
function cyclesSetting(cycles) {
    return /^[0-9]+$/.test(cycles) ? `fixed ${cycles}` : cycles;
}

function baseConf(cycles) {
    return parseConf(`[cpu]\ncore=normal\ncycles=${cyclesSetting(cycles)}\n` +
                     "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n");
}

// Settings of the extra file replace or join the base ones; its start-up lines run
// after drive C: is ready and before the command.
function mergeConf(base, extra) {
    for (const [name, settings] of extra.sections) {
        if (!base.sections.has(name))
            base.sections.set(name, new Map());
        for (const [key, value] of settings)
            base.sections.get(name).set(key, value);
    }
    base.autoexec.push(...extra.autoexec);
    return base;
}

// The configuration of one run: the base, the extra file's text merged over it, and the
// cycle count of the command line, which no extra setting overrides.
function runConf(cycles, extraText) {
    const conf = mergeConf(baseConf(cycles), parseConf(extraText));
    conf.sections.get("cpu").set("cycles", cyclesSetting(cycles));
    return conf;
}

function renderConf(conf, command) {
    const lines = [];
    for (const [name, settings] of conf.sections) {
        lines.push(`[${name}]`);
        for (const [key, value] of settings)
            lines.push(`${key}=${value}`);
    }
    // In the start-up batch a "%" would start a variable: doubled, it reaches the program.
    lines.push("[autoexec]", "mount c .", "c:", ...conf.autoexec, `echo ${START_LINE}`,
               command.replace(/%/g, "%%"),
               `echo done>${MARKER}`,
               `echo ${END_LINE}`);
    return lines.join("\n") + "\n";
}

// Files under folder, as paths relative to it with "/" between names.
function listFiles(folder, prefix = "") {
    const files = [];
    for (const entry of fs.readdirSync(path.join(folder, prefix), {withFileTypes : true})) {
        const relative = prefix ? `${prefix}/${entry.name}` : entry.name;
        if (entry.isDirectory())
            files.push(...listFiles(folder, relative));
        else if (entry.isFile())
            files.push(relative);
    }
    return files;
}

function readFolder(folder) {
    const contents = new Map();
    for (const relative of listFiles(folder))
        contents.set(relative, new Uint8Array(fs.readFileSync(path.join(folder, relative))));
    return contents;
}

// Files of the emulated drive, without the emulator's own configuration folder.
function treeFiles(node, prefix = "") {
    const files = [];
    for (const child of node.nodes || []) {
        const relative = prefix ? `${prefix}/${child.name}` : child.name;
        if (child.nodes !== null) {
            if (!(prefix === "" && child.name === ".jsdos"))
                files.push(...treeFiles(child, relative));
        } else {
            files.push(relative);
        }
    }
    return files;
}

function sameBytes(a, b) {
    return a !== undefined && a.length === b.length && a.every((byte, i) => byte === b[i]);
}

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

function withLimit(promise, ms, what) {
    let timer;
    const limit = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new RunError(`${what} took longer than ${ms} ms`)), ms);
    });
    return Promise.race([ promise, limit ]).finally(() => clearTimeout(timer));
}

function loadEmulators() {
    const dist = path.join(__dirname, "node_modules", "emulators", "dist");
    if (!fs.existsSync(path.join(dist, "emulators.js")))
        throw new RunError(`the emulators package is not installed in ${__dirname} (npm ci there)`);
    require(path.join(dist, "emulators.js"));
    const emulators = global.emulators;
    emulators.pathPrefix = dist + path.sep;
    return emulators;
}

async function startEmulator(options, confText, originals) {
    const emulators = loadEmulators();
    const version =
        require(path.join(__dirname, "node_modules", "emulators", "package.json")).version;
    const init = [ {dosboxConf : confText, jsdosConf : {version}} ];
    for (const [relative, contents] of originals)
        init.push({path : relative, contents});
    const start = options.emulator === "dosbox-x" ? emulators.dosboxXNode : emulators.dosboxNode;
    const ci = await start.call(emulators, init);
    ci.consoleText = "";
    // The moments (performance.now()) the start and the end line first showed.
    ci.shown = {start : null, end : null};
    ci.events().onStdout((message) => {
        const now = performance.now();
        ci.consoleText = (ci.consoleText + message).slice(-4096);
        if (ci.shown.start === null && consoleShows(ci.consoleText, START_LINE))
            ci.shown.start = now;
        if (ci.shown.end === null && consoleShows(ci.consoleText, END_LINE))
            ci.shown.end = now;
    });
    if (options.verbose) {
        ci.events().onStdout((message) => process.stderr.write(message));
        ci.events().onMessage((type, ...args) =>
                                  process.stderr.write(`[${type}] ${args.join(" ")}\n`));
    }
    return ci;
}

// True once the console shows the line on a line of its own (not the echoed command that
// prints it).
function consoleShows(text, line) { return new RegExp(`(^|[\\r\\n])${line}[\\r\\n]`).test(text); }
function consoleShowsEnd(text) { return consoleShows(text, END_LINE); }

// Waits until the console shows the end line, or, as a fallback, the drive's tree holds
// the marker; true when either came before the deadline.
async function waitForMarker(ci, deadline) {
    let nextListing = Date.now() + POLL_INTERVAL_MS;
    while (Date.now() < deadline) {
        if (ci.shown.end !== null) {
            logStep("the console shows the end line");
            return true;
        }
        if (Date.now() >= nextListing) {
            logStep("pausing to list C:");
            ci.pause();
            const tree =
                await withLimit(ci.fsTree(), Math.max(deadline - Date.now(), 1), "listing C:");
            ci.resume();
            logStep("listed C:, resumed");
            if (treeFiles(tree).includes(MARKER))
                return true;
            nextListing = Date.now() + POLL_INTERVAL_MS;
        }
        await sleep(20);
    }
    return false;
}

// Reads each file of the drive once (a read of a file that is not there never finishes,
// so only listed files are read) and writes the new or changed ones into the folder.
async function copyBack(ci, folder, originals) {
    const tree = await ci.fsTree();
    const copied = [];
    for (const relative of treeFiles(tree)) {
        if (relative === MARKER)
            continue;
        const contents = await ci.fsReadFile(relative);
        if (sameBytes(originals.get(relative), contents))
            continue;
        const target = path.join(folder, ...relative.split("/"));
        fs.mkdirSync(path.dirname(target), {recursive : true});
        fs.writeFileSync(target, contents);
        copied.push(relative);
    }
    return copied;
}

async function run(options) {
    const deadline = Date.now() + options.timeoutMs;
    const extra = options.confExtra === null ? "" : fs.readFileSync(options.confExtra, "utf8");
    const conf = runConf(options.cycles, extra);
    const originals = readFolder(options.dir);
    if (originals.has(MARKER))
        throw new RunError(`${options.dir} already holds ${MARKER}`);
    const confText = renderConf(conf, options.command);
    const ci = await withLimit(startEmulator(options, confText, originals),
                               Math.max(deadline - Date.now(), 1), `starting ${options.emulator}`);
    logStep(`${options.emulator} started`);
    let finished = false;
    try {
        finished = await waitForMarker(ci, deadline);
        if (finished && ci.shown.start !== null && ci.shown.end !== null)
            process.stderr.write(
                `run-dos: [ REAL ] ${((ci.shown.end - ci.shown.start) / 1000).toFixed(2)} s\n`);
    } finally {
        // Reading the drive while the emulator runs now and then crashed it (a null
        // function call inside its own code), so it is paused first.
        logStep("pausing to copy the files back");
        ci.pause();
        const copied = await withLimit(copyBack(ci, options.dir, originals), COPY_BACK_LIMIT_MS,
                                       "copying the files back");
        logStep(`copied back ${copied.join(" ")}`);
        await withLimit(ci.exit(), EXIT_LIMIT_MS, `ending ${options.emulator}`).catch(() => {});
        logStep(`${options.emulator} ended`);
    }
    if (!finished)
        throw new RunError(
            `"${options.command}" did not finish within ${options.timeoutMs / 1000} s`);
}

// The one uncaught exception that counts as the emulator crashing inside its own code: a
// WebAssembly RuntimeError (a trap such as a null function call). Anything else is a
// fault of this script's, or of the package's JavaScript, and a real failure.
function isEmulatorCrash(error) { return error instanceof WebAssembly.RuntimeError; }

// Makes a run with `attempt` (which resolves to the run's exit status), and again while the
// emulator crashed inside its own code, up to `reruns` times, saying each rerun with `say`.
// Resolves to the last run's status.
async function runWithReruns(attempt, reruns, say) {
    let status = await attempt();
    for (let rerun = 1; status === EXIT_EMULATOR_CRASHED && rerun <= reruns; ++rerun) {
        say(`run-dos: [ RERUN ] the emulator crashed inside its own code; the run is made ` +
            `again (rerun ${rerun} of at most ${reruns})\n`);
        status = await attempt();
    }
    return status;
}

const SIGNAL_STATUS = {SIGINT : 130, SIGHUP : 129, SIGTERM : 143};

// The process that makes the runs: each in a child process of its own (a crashed emulator
// leaves nothing behind to make a second run in), their output this process's. A signal
// ends the current run first, then this process with 128 and the signal's number.
async function makeRuns(options) {
    let child = null;
    let signalled = null;
    for (const signal of Object.keys(SIGNAL_STATUS)) {
        process.on(signal, () => {
            signalled = signal;
            if (child)
                child.kill(signal);
            else
                process.exit(SIGNAL_STATUS[signal]);
        });
    }
    const {spawn} = require("child_process");
    const attempt = () => new Promise((resolve) => {
        if (signalled)
            return resolve(SIGNAL_STATUS[signalled]);
        child = spawn(process.execPath, [ __filename, ...process.argv.slice(2) ], {
            stdio : [ "ignore", "inherit", "inherit" ],
            env : {...process.env, [ONE_RUN_VARIABLE] : "1"}
        });
        child.on("exit", (code) => {
            child = null;
            resolve(signalled ? SIGNAL_STATUS[signalled] : code === null ? EXIT_FAILED : code);
        });
    });
    const status =
        await runWithReruns(attempt, options.reruns, (line) => process.stderr.write(line));
    process.exit(signalled ? SIGNAL_STATUS[signalled] : status);
}

async function main() {
    let options;
    try {
        options = parseArguments(process.argv.slice(2));
        verbose = options.verbose;
    } catch (error) {
        process.stderr.write(`run-dos: ${error.message} (${USAGE})\n`);
        process.exit(EXIT_USAGE);
    }
    if (process.env[ONE_RUN_VARIABLE] !== "1")
        return makeRuns(options);
    process.on("uncaughtException", (error) => {
        if (isEmulatorCrash(error)) {
            process.stderr.write(`run-dos: the emulator crashed: ${error.name}: ${error.message}\n`);
            logStep(`the emulator crashed, in: ${error.stack}`);
            process.exit(EXIT_EMULATOR_CRASHED);
        }
        process.stderr.write(`run-dos: fault outside the emulator: ${error && error.stack}\n`);
        process.exit(EXIT_FAILED);
    });
    try {
        await run(options);
    } catch (error) {
        process.stderr.write(`run-dos: ${error.message}\n`);
        process.exit(EXIT_FAILED);
    }
    process.exit(0);
}

if (require.main === module)
    main();

module.exports = {
    EXIT_EMULATOR_CRASHED,
    DEFAULT_RERUNS,
    runWithReruns,
    parseArguments,
    parseConf,
    baseConf,
    mergeConf,
    runConf,
    renderConf,
    consoleShows,
    consoleShowsEnd,
    treeFiles,
    isEmulatorCrash
};
