#!/usr/bin/env node
// The browser page (build/web/) in headless Chromium, served on 127.0.0.1 by web/serve.js
// as scripts/run-in-browser serves it:
//
//   node --experimental-websocket page-test.js CASE --web DIR --sim PENDULIX-SIM
//        --check PENDULIX-CHECK [--shots DIR] [--chromium PATH]
//
// CASE is one of the groups below; each starts its own server and browser, so that CTest
// runs them side by side. Exit status 0 when every check held, 1 otherwise, with each
// failed check and the page's console on standard error.
"use strict";

const {execFileSync, spawnSync} = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const {isDeepStrictEqual} = require("util");

const {launchChromium, DEFAULT_EXECUTABLE} = require("./chromium.js");
const {startServer, pageUrl} = require("../../web/serve.js");
const report = require("../../web/pendulix-report.js");

// Loading and running one 5-second run: DOSBox takes about 6 s here, DOSBox-X about 7 s;
// the limit leaves room for a loaded host (the suite runs beside it).
const RUN_LIMIT_MS = 90000;
const STATE = "document.body.dataset.state";
const MESSAGE = "document.getElementById('message').textContent";
const SCREEN_TEXT = "document.getElementById('screen-text').textContent";

let failures = 0;

function check(condition, what) {
    if (!condition) {
        failures++;
        process.stderr.write(`FAILED: ${what}\n`);
    }
    return condition;
}

function parseArguments(argv) {
    const options = {
        testCase : argv[0],
        web : null,
        sim : null,
        check : null,
        shots : null,
        chromium : DEFAULT_EXECUTABLE
    };
    const keys = {
        "--web" : "web",
        "--sim" : "sim",
        "--check" : "check",
        "--shots" : "shots",
        "--chromium" : "chromium"
    };
    // Each option as "--name value" or "--name=value".
    for (let i = 1; i < argv.length; i++) {
        const [, name, joined] = /^(--[a-z]+)(?:=([^]*))?$/.exec(argv[i]) || [ null, argv[i] ];
        if (!Object.hasOwn(keys, name) || (joined === undefined && i + 1 >= argv.length))
            throw new Error(`bad argument ${argv[i]}`);
        options[keys[name]] = joined === undefined ? argv[++i] : joined;
    }
    if (!options.web || !options.sim || !options.check)
        throw new Error("--web, --sim and --check are needed");
    return options;
}

function query(parameters) { return `?${new URLSearchParams(parameters)}`; }

// --- Agreement with the simulated PC, as the end-to-end agreement tests hold it ---------

// The report's six count lines, each by the words between its count and its rate.
const COUNT_LABELS = [
    {key : "values", label : /values over [0-9]+ seconds/},
    {key : "ticks", label : /DOS ticks counted/},
    {key : "timer", label : /8254 System Timer ticks \(Int 8\)/},
    {key : "userTimer", label : /User Timer ticks \(Int 1Ch\)/},
    {key : "alarm", label : /User Alarm interrupts \(Int 4Ah\)/},
    {key : "rtc", label : /CMOS RTC interrupts \(Int 70h\)/}
];

function countsOf(text) {
    const counts = {};
    for (const {key, label} of COUNT_LABELS) {
        const line = new RegExp(`There were ([0-9]+) ${label.source},`).exec(text);
        if (line)
            counts[key] = Number(line[1]);
    }
    return counts;
}

// The live line stands at column 11 of its row, "##.## - ##.## = ##.##" (21 characters);
// its figures depend on where each machine's clock stood when the run began.
const LIVE_LINE_START = 10;
const LIVE_LINE_LENGTH = 21;
const LIVE_LINE = /^[ 0-9][0-9]\.[0-9]{2} - [ 0-9][0-9]\.[0-9]{2} = [ 0-9][0-9]\.[0-9]{2}$/;

function holdsLiveLine(row) {
    return LIVE_LINE.test(row.substr(LIVE_LINE_START, LIVE_LINE_LENGTH));
}

function withoutLiveLine(row) {
    return row.padEnd(LIVE_LINE_START + LIVE_LINE_LENGTH)
        .replace(/^(.{10}).{21}/, `$1${".".repeat(LIVE_LINE_LENGTH)}`)
        .replace(/ +$/, "");
}

function maskedDigits(row) {
    return row.replace(/address [0-9A-F]{4}:[0-9A-F]{4}/, "address ####:####")
        .replace(/[0-9]/g, "#");
}

function simulatedScreen(sim, tail) {
    const words = tail === "" ? [] : tail.split(" ");
    const rows = execFileSync(sim, [ "--", ...words ], {encoding : "utf8"}).split("\n");
    return rows.map((row) => row.replace(/ +$/, "")).join("\n").replace(/\n+$/, "");
}

// The page's final screen against the simulated PC's: the same text where the clock's
// own figures are masked, and (for a report) counts within what one BIOS tick more or less
// brings.
function expectAgreement(real, simulated, what, withCounts = true) {
    const realRows = real.split("\n");
    const simulatedRows = simulated.split("\n");
    check(realRows.length === simulatedRows.length,
          `${what}: ${realRows.length} rows on the page, ${simulatedRows.length} simulated`);
    for (let i = 0; i < Math.max(realRows.length, simulatedRows.length); i++) {
        const realRow = realRows[i] ?? "";
        const simulatedRow = simulatedRows[i] ?? "";
        if (holdsLiveLine(realRow)) {
            check(holdsLiveLine(simulatedRow), `${what}: row ${i + 1} simulated: ${simulatedRow}`);
            check(maskedDigits(withoutLiveLine(realRow)) ===
                      maskedDigits(withoutLiveLine(simulatedRow)),
                  `${what}: row ${i + 1}: "${realRow}" against "${simulatedRow}"`);
        } else {
            check(maskedDigits(realRow) === maskedDigits(simulatedRow),
                  `${what}: row ${i + 1}: "${realRow}" against "${simulatedRow}"`);
        }
    }
    const realCounts = countsOf(real);
    const simulatedCounts = countsOf(simulated);
    if (!withCounts)
        return realCounts;
    for (const {key} of COUNT_LABELS) {
        if (!check(key in realCounts && key in simulatedCounts, `${what}: count ${key} shown`))
            continue;
        check(Math.abs(realCounts[key] - simulatedCounts[key]) <= 1 + realCounts[key] / 80,
              `${what}: ${key} ${realCounts[key]} on the page, ${simulatedCounts[key]} simulated`);
    }
    return realCounts;
}

// The program's output with every step (RUN.TXT, as the page shows it) against the
// simulated PC's redirected output: the same lines where the clock's figures are masked
// and the row of live lines is one mark (its length is the number of changes), the counts
// within what one BIOS tick more or less brings.
const LIVE_LINES = /^(?:[ 0-9][0-9]\.[0-9]{2} - [ 0-9][0-9]\.[0-9]{2} = [ -0-9][0-9]\.[0-9]{2})+$/;

function simulatedOutput(sim, tail) {
    const words = tail === "" ? [] : tail.split(" ");
    return execFileSync(sim, [ "--redirect", "--", ...words ], {encoding : "latin1"})
        .replace(/\r/g, "")
        .replace(/\n$/, "");
}

function expectOutputAgreement(real, simulated, what) {
    const lines = (text) => text.replace(/\n$/, "").split("\n").map(
        (line) => maskedDigits(line.replace(LIVE_LINES, "<live lines>")));
    const realLines = lines(real);
    const simulatedLines = lines(simulated);
    check(realLines.includes("<live lines>"), `${what}: the live lines in the output`);
    check(JSON.stringify(realLines) === JSON.stringify(simulatedLines),
          `${what}: the output\n${realLines.join("\n")}\nagainst the simulated\n` +
              simulatedLines.join("\n"));
    const realCounts = countsOf(real);
    const simulatedCounts = countsOf(simulated);
    for (const {key} of COUNT_LABELS)
        check(key in realCounts &&
                  Math.abs(realCounts[key] - simulatedCounts[key]) <= 1 + realCounts[key] / 80,
              `${what}: ${key} ${realCounts[key]} on the page, ${simulatedCounts[key]} simulated`);
    return realCounts;
}

// The table the page made from the screen: each count as the screen shows it.
async function expectCountTable(page, counts, what) {
    const table = await page.evaluate(`[...document.querySelectorAll('#counts-body tr')]
        .map((row) => [...row.cells].map((cell) => cell.textContent))`);
    check(table.length === COUNT_LABELS.length, `${what}: ${table.length} rows in the table`);
    COUNT_LABELS.forEach(({key}, i) => {
        const row = table[i] || [];
        check(Number(row[1]) === counts[key] && /^[0-9]+\.[0-9]{3}$/.test(row[2]),
              `${what}: table row ${i + 1} ${JSON.stringify(row)}, screen count ${counts[key]}`);
    });
}

// --- The groups ------------------------------------------------------------------------

// A run from the page's address, or (without parameters) as a visitor starts one: the
// form as the page comes (no tail, DOSBox, 3000 cycles) and the Run button.
async function runToEnd(page, server, parameters) {
    if (parameters) {
        await page.goto(pageUrl(server) + query({...parameters, autostart : "1"}));
    } else {
        await page.goto(pageUrl(server));
        check(await page.evaluate(STATE) === "ready", "the page is ready");
        await page.click("#run");
    }
    await page.waitFor(`${STATE} === 'done' || ${STATE} === 'failed'`, RUN_LIMIT_MS,
                       "the end of the run");
    check(await page.evaluate(STATE) === "done",
          `state ${await page.evaluate(STATE)}: ${await page.evaluate(MESSAGE)}`);
    return page.evaluate(SCREEN_TEXT);
}

// What the page shows beside a finding, by its as_declared in the JSON.
const VERDICT_WORDS = {true : "as on a stock PC", false : "NOT", null : "not judged"};
const SAVED = (id) => `fetch(document.getElementById('${id}').href).then((r) => r.text())`;
const STEPS_SOURCE = {
    every_step : /^Every step of the DOS clock, [0-9]+ of them, read from RUN\.TXT/,
    last_line : /^Only the last live line, read from the final screen/,
    blanked : /^No steps: the live display was blanked\.$/
};

// What the page shows of pendulix-check for the file NAME in FOLDER is the native tool's,
// byte for byte (its module in the page against the tool here): the saved JSON, the
// table and standard error, the exit status, and the findings in the page's words. Gives
// the JSON.
async function expectToolBytes(page, options, folder, name, what) {
    const tool = (args) => spawnSync(options.check, args, {cwd : folder, encoding : "utf8"});
    const savedJson = await page.evaluate(SAVED("save-json"));
    const run = tool([ "--json", "--", name ]);
    check(savedJson === run.stdout,
          `${what}: the page's JSON\n${savedJson}\nagainst pendulix-check's\n${run.stdout}`);
    const json = JSON.parse(savedJson);
    check(json.exit_status === run.status, `${what}: pendulix-check exits ${run.status}`);
    const table = tool([ "--", name ]);
    const shown = await page.evaluate("document.getElementById('check-output').textContent");
    check(shown === table.stdout + table.stderr,
          `${what}: the page's pendulix-check output\n${shown}\nagainst the tool's\n${
              table.stdout}${table.stderr}`);
    const told = await page.evaluate("document.getElementById('check-run').textContent");
    check(told === `pendulix-check ${name} exits ${table.status} and prints:`,
          `${what}: "${told}"`);
    const rows = await page.evaluate(`[...document.querySelectorAll('#findings-body tr')]
        .map((row) => [...row.cells].map((cell) => cell.textContent))`);
    check(JSON.stringify(rows) ===
              JSON.stringify(
                  report.findingList(json).map((f) => [f.name, VERDICT_WORDS[f.as_declared], f.text])),
          `${what}: the findings shown ${JSON.stringify(rows)}`);
    return json;
}

// The figures of the steps the page tells, against the JSON it saved: the longest step,
// the longest run, and the runs of equal steps least to most apart (once when equal).
async function expectStepsFigures(page, json, what) {
    const steps = json.steps;
    const apart = steps.runs_apart;
    const figures = await page.evaluate("document.getElementById('steps-figures').textContent");
    check(figures === `The longest step: ${steps.longest_step.step} s (step ${
                          steps.longest_step.at_step}). Most equal steps in a row: ${
                          steps.longest_run.length} of ${steps.longest_run.step} s. ` +
                          (apart === null ? "Fewer than two runs of equal steps."
                           : apart.least === apart.most
                               ? `Runs of equal steps ${apart.least} steps apart.`
                               : `Runs of equal steps ${apart.least} to ${apart.most} steps apart.`),
          `${what}: the steps told "${figures}" against ${JSON.stringify(steps)}`);
}

// The findings the page shows, and its JSON, are what pendulix-check gives for the saved
// REPORT.TXT; on these PCs the clock is a stock PC's, and 4Ah is 0 by the BIOS's own
// doing; the steps are told as the page had them, a histogram when it had them all, and in
// the figures of the saved JSON.
async function expectFindings(page, options, pc, liveDisplay, what) {
    const saved = await page.evaluate(SAVED("save-report"));
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "pendulix-page-check-"));
    let json;
    try {
        fs.writeFileSync(path.join(folder, "REPORT.TXT"), saved);
        json = await expectToolBytes(page, options, folder, "REPORT.TXT", what);
    } finally {
        fs.rmSync(folder, {recursive : true, force : true});
    }
    check(json.format === "pendulix-check" && json.version === 2 &&
              json.live_display === liveDisplay,
          `${what}: JSON ${json.format} ${json.version}, live display ${json.live_display}`);
    const text = (name) => (report.findingList(json).find((f) => f.name === name) || {}).text;
    check(/^Every change of the DOS clock was seen/.test(text("changes_seen")) &&
              /^Stock timer: 08h = DOS ticks = 1Ch/.test(text("timer")) &&
              /^RTC periodic interrupt off/.test(text("rtc")),
          `${what}: findings ${JSON.stringify(json.findings)}`);
    const meaning = await page.evaluate("document.getElementById('meaning').innerText");
    check(meaning.includes(`No alarm (0 through 4Ah): ${pc}'s BIOS has no alarm functions`),
          `${what}: the alarm in the meaning "${meaning}"`);
    const source = await page.evaluate("document.getElementById('steps-source').textContent");
    check(STEPS_SOURCE[liveDisplay].test(source), `${what}: where the steps came from "${source}"`);
    const histogram = await page.evaluate(`[...document.querySelectorAll('#histogram-body tr')]
        .map((row) => [...row.cells].slice(0, 2).map((cell) => cell.textContent))`);
    const shown = await page.evaluate("!document.getElementById('histogram').hidden");
    if (liveDisplay === "every_step") {
        const total = histogram.reduce((sum, [, count ]) => sum + Number(count), 0);
        check(shown && total === json.counts.values.count &&
                  JSON.stringify(histogram) ===
                      JSON.stringify(
                          Object.entries(json.steps.histogram).map(([ s, n ]) => [s, String(n)])) &&
                  histogram.every(([ step ]) => step === "0.05" || step === "0.06"),
              `${what}: the histogram ${JSON.stringify(histogram)} of ${
                  json.counts.values.count} values`);
        await expectStepsFigures(page, json, what);
    } else {
        check(!shown && histogram.length === 0, `${what}: no histogram without every step`);
    }
    return saved;
}

// A whole run agrees with the simulated PC, the table reads the screen's counts, the
// findings are given and the saved report is the screen.
async function agreementRun(page, server, options, parameters, shot) {
    const tail = parameters ? parameters.tail : "";
    const what = parameters ? `${parameters.pc} "${tail}"` : "the form as it comes";
    const screen = await runToEnd(page, server, parameters);
    const counts = expectAgreement(screen, simulatedScreen(options.sim, tail), what);
    await expectCountTable(page, counts, what);
    const pcName = {"dosbox" : "DOSBox",
                    "dosbox-x" : "DOSBox-X"}[parameters ? parameters.pc : "dosbox"];
    const saved = await expectFindings(page, options, pcName,
                                       /blank/i.test(tail) ? "blanked" : "last_line", what);
    check(saved === screen.replace(/\n/g, "\r\n") + "\r\n", `${what}: the saved report`);
    // Everything the page loaded (the emulator, pendulix-check's module) came from its own
    // server.
    const foreign = await page.evaluate(`performance.getEntriesByType('resource')
        .map((entry) => entry.name).filter((name) => !name.startsWith(location.origin + '/'))`);
    const loaded = await page.evaluate(`performance.getEntriesByType('resource')
        .map((entry) => entry.name.replace(/.*\\//, ''))`);
    check(foreign.length === 0 && loaded.includes("pendulix-check.wasm"),
          `${what}: loaded from elsewhere ${JSON.stringify(foreign)}, of ${JSON.stringify(loaded)}`);
    if (options.shots && shot)
        await page.screenshot(path.join(options.shots, shot));
}

// A run that keeps every step: the page shows the program's output and saves it as the
// program wrote it, with the histogram of its steps.
async function stepsRun(page, server, options, parameters, shot) {
    const tail = parameters ? parameters.tail : "";
    const what = parameters ? `${parameters.pc} "${tail}", every step` : "the form, every step";
    let output;
    if (parameters) {
        output = await runToEnd(page, server, {...parameters, steps : "1"});
    } else {
        await page.goto(pageUrl(server));
        check(await page.evaluate(STATE) === "ready", "the page is ready");
        await page.click("#steps");
        check(await page.evaluate("document.getElementById('steps').checked"), "steps ticked");
        await page.click("#run");
        await page.waitFor(`${STATE} === 'done' || ${STATE} === 'failed'`, RUN_LIMIT_MS,
                           "the end of the run");
        check(await page.evaluate(STATE) === "done",
              `state ${await page.evaluate(STATE)}: ${await page.evaluate(MESSAGE)}`);
        output = await page.evaluate(SCREEN_TEXT);
    }
    const counts = expectOutputAgreement(output, simulatedOutput(options.sim, tail), what);
    await expectCountTable(page, counts, what);
    const pcName = {"dosbox" : "DOSBox",
                    "dosbox-x" : "DOSBox-X"}[parameters ? parameters.pc : "dosbox"];
    const saved = await expectFindings(page, options, pcName, "every_step", what);
    check(saved.replace(/\r\n/g, "\n") === output && !/[^\r]\n/.test(saved),
          `${what}: the saved report is the output with its CR LF`);
    if (options.shots && shot)
        await page.screenshot(path.join(options.shots, shot));
}

async function dosboxRun(page, server, options) {
    await stepsRun(page, server, options, null, "dosbox-run.png");
    check(/^PENDULIX > RUN\.TXT on DOSBox at 3000 cycles$/.test(
              await page.evaluate("document.getElementById('run-summary').textContent")),
          "the run's summary");
    // The same from the screen: the last live line only.
    await agreementRun(page, server, options, {tail : "5", pc : "dosbox", cycles : "3000"},
                       "dosbox-screen.png");
    check(/^The last live line: [0-9]+\.[0-9]{2} - [0-9]+\.[0-9]{2} = 0\.0[56]\.$/.test(
              await page.evaluate("document.getElementById('steps-figures').textContent")),
          "the last live line told");
}

async function dosboxXSteps(page, server, options) {
    await stepsRun(page, server, options, {tail : "5", pc : "dosbox-x", cycles : "3000"},
                   "dosbox-x-steps.png");
}

async function dosboxXBlanked(page, server, options) {
    await agreementRun(page, server, options, {tail : "blank", pc : "dosbox-x", cycles : "3000"},
                       "dosbox-x-blanked.png");
}

// The run-time error report waits for a key; the key pressed on the page's screen ends it.
async function overflowKey(page, server, options) {
    const tail = "4000000000";
    await page.goto(pageUrl(server) + query({tail, pc : "dosbox", autostart : "1"}));
    await page.waitFor(`/waits for a key/.test(${MESSAGE})`, RUN_LIMIT_MS, "the key prompt");
    // It goes on waiting until a key comes.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    check(await page.evaluate(STATE) === "running", "the run waits for the key");
    await page.click("#screen");
    await page.pressKey("Space", " ", 32);
    await page.waitFor(`${STATE} !== 'running'`, RUN_LIMIT_MS, "the end after the key");
    check(await page.evaluate(STATE) === "done",
          `state after the key: ${await page.evaluate(MESSAGE)}`);
    const screen = await page.evaluate(SCREEN_TEXT);
    check(/Overflow in module PENDULIX at address/.test(screen) &&
              /Hit any key to return to system/.test(screen),
          `the Overflow screen: ${screen}`);
    expectAgreement(screen, simulatedScreen(options.sim, tail), "Overflow", false);
    const meaning = await page.evaluate("document.getElementById('meaning').innerText");
    check(/run-time error "Overflow"/.test(meaning), `Overflow meaning: ${meaning}`);
    const verdict = await page.evaluate("document.getElementById('verdict').textContent");
    check(/^The report could not be read \(run time error, /.test(verdict),
          `Overflow verdict: ${verdict}`);
    // With the output in RUN.TXT the program does not pause (its input and output are not
    // both the console): the error is in the file, and the page tells it.
    const output = await runToEnd(page, server, {tail, pc : "dosbox", steps : "1"});
    check(/^Overflow in module PENDULIX at address [0-9A-F]{4}:[0-9A-F]{4}$/m.test(output) &&
              !/Hit any key/.test(output),
          `the Overflow output: ${output}`);
    const told = await page.evaluate("document.getElementById('meaning').innerText");
    check(/run-time error "Overflow"/.test(told), `Overflow meaning, every step: ${told}`);
}

const LONG = "5 " +
             "x".repeat(124);
// Settings the page refuses before any emulator starts.
const REFUSALS = [
    {name : "tail of 126 characters", parameters : {tail : LONG}, message : /126 characters/},
    {name : "tail of 127 characters", parameters : {tail : LONG + "x"}, message : /127 characters/},
    {name : "carriage return", parameters : {tail : "5\rblank"}, message : /carriage return/},
    {name : "line feed", parameters : {tail : "5\nblank"}, message : /line feed/},
    {name : "NUL", parameters : {tail : "5\0"}, message : /NUL/},
    {name : "input redirection", parameters : {tail : "5 < IN.TXT"}, message : /redirection/},
    {name : "output redirection", parameters : {tail : "5 > OUT.TXT"}, message : /redirection/},
    {name : "pipe", parameters : {tail : "5 | MORE"}, message : /redirection/},
    {name : "unknown PC", parameters : {pc : "qemu"}, message : /Unknown PC "qemu"/},
    {name : "PC __proto__", parameters : {pc : "__proto__"}, message : /PC "__proto__"/},
    {name : "PC constructor", parameters : {pc : "constructor"}, message : /PC "constructor"/},
    {name : "PC toString", parameters : {pc : "toString"}, message : /PC "toString"/},
    {name : "cycles below 100", parameters : {cycles : "99"}, message : /"99" is not/},
    {name : "cycles above 1,000,000", parameters : {cycles : "1000001"}, message : /"1000001"/},
    {name : "cycles not a number", parameters : {cycles : "fast"}, message : /"fast"/},
    {name : "steps neither 1 nor 0", parameters : {steps : "all"}, message : /steps setting "all"/}
];

async function emulatorRequests(page) {
    return page.evaluate(`performance.getEntriesByType('resource')
        .map((entry) => entry.name).filter((name) => /wdosbox|\\.COM$/.test(name)).length`);
}

// An address with settings is refused as the page loads, whether it starts the run at
// once or leaves that to the Run button.
const STARTS = [
    {what : "autostart", parameters : {autostart : "1"}}, {what : "no autostart", parameters : {}}
];

async function refusals(page, server, options, browser) {
    for (const refusal of REFUSALS) {
        for (const start of STARTS) {
            const what = `${refusal.name}, ${start.what}`;
            await page.goto(pageUrl(server) + query({...refusal.parameters, ...start.parameters}));
            const state = await page.evaluate(STATE);
            const message = await page.evaluate(MESSAGE);
            check(state === "failed" && refusal.message.test(message),
                  `${what}: state ${state}, message "${message}"`);
            check(await emulatorRequests(page) === 0, `${what}: nothing of the emulator loaded`);
            check(page.workers.length === 0, `${what}: no emulator started`);
            const menu = await page.evaluate("document.getElementById('pc').value");
            check(menu === "dosbox" || menu === "dosbox-x", `${what}: the PC menu shows "${menu}"`);
        }
    }
    const note = await page.evaluate("document.getElementById('tail-note').innerText");
    check(/Blanked: any word holding BLANK, in any case, turns the live display off/.test(note),
          `what Blanked does: "${note}"`);
    // The largest tail and the slowest speed are taken; Stop ends the run.
    await page.goto(pageUrl(server) +
                    query({tail : LONG.slice(1), cycles : "100", autostart : "1"}));
    check(await page.evaluate(STATE) === "running",
          `125 characters at 100 cycles: ${await page.evaluate(MESSAGE)}`);
    await page.click("#stop");
    await page.waitFor(`${STATE} === 'ready'`, 5000, "the stop");
    await dosboxXBuilds(page, server, options, browser);
}

// Which DOSBox-X the page loads: the JSPI build where the browser has JSPI (Chromium does),
// the asyncify build where it has not.
async function dosboxXBuilds(page, server, options, browser) {
    const cases = [
        {what : "with JSPI", setup : "", loads : "wdosbox-x-jspi.wasm"},
        {what : "without JSPI", setup : "delete WebAssembly.Suspending;", loads : "wdosbox-x.wasm"}
    ];
    for (const c of cases) {
        const tab = await browser.newPage();
        await tab.beforeEachDocument(c.setup);
        await tab.goto(pageUrl(server) + query({pc : "dosbox-x", autostart : "1"}));
        await tab.waitFor(`performance.getEntriesByType('resource')
            .some((entry) => /wdosbox.*[.]wasm$/.test(entry.name))`,
                          RUN_LIMIT_MS, `the wasm ${c.what}`);
        const loaded = await tab.evaluate(`performance.getEntriesByType('resource')
            .map((entry) => entry.name.replace(/.*\\//, '')).filter((name) => /^wdosbox.*[.]wasm$/.test(name))`);
        check(loaded.length === 1 && loaded[0] === c.loads, `${c.what}: loaded ${loaded}`);
        await tab.click("#stop");
    }
}

async function expectFailure(page, pattern, what) {
    await page.waitFor(`${STATE} !== 'running'`, RUN_LIMIT_MS, `the failure (${what})`);
    const state = await page.evaluate(STATE);
    const message = await page.evaluate(MESSAGE);
    check(state === "failed" && pattern.test(message), `${what}: state ${state}, "${message}"`);
    check(await page.evaluate("!document.getElementById('run-again').hidden"),
          `${what}: the Run again button`);
}

// The emulator never drew: no canvas is shown.
async function expectNoScreen(page, what) {
    check(await page.evaluate("document.getElementById('live').hidden"),
          `${what}: no empty screen`);
}

// A copy of the page without one of its files.
function pageWithout(web, name) {
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), "pendulix-page-"));
    fs.cpSync(web, copy, {recursive : true, filter : (source) => path.basename(source) !== name});
    return copy;
}

// The emulator fails to load (a file missing, no WebAssembly) or crashes in its own code;
// each ends as failed with the cause named and Run again offered.
async function emulatorFailures(page, server, options, browser) {
    const copy = pageWithout(options.web, "wdosbox.wasm");
    const partial = await startServer(copy, 0);
    try {
        await page.goto(pageUrl(partial) + query({autostart : "1"}));
        await expectFailure(page, /DOSBox could not be loaded: .*wdosbox\.wasm/, "missing file");
        await expectNoScreen(page, "missing file");
    } finally {
        partial.close();
        fs.rmSync(copy, {recursive : true, force : true});
    }

    // Without pendulix-check's module the page says so in one line as it loads, and a run
    // shows its screen with that line in place of findings, never findings of its own.
    const noReader = pageWithout(options.web, "pendulix-check.wasm");
    const readerless = await startServer(noReader, 0);
    try {
        await page.goto(pageUrl(readerless) + query({tail : "blank", autostart : "1"}));
        await page.waitFor("document.getElementById('reader-status').textContent !== ''",
                           RUN_LIMIT_MS, "the line about the reader");
        const status = await page.evaluate("document.getElementById('reader-status').textContent");
        check(/^pendulix-check could not be loaded \(pendulix-check\.js, pendulix-check\.wasm\): .*; a run's findings cannot be shown\.$/
                  .test(status),
              `no reader: "${status}"`);
        await page.waitFor(`${STATE} !== 'running'`, RUN_LIMIT_MS, "the run without a reader");
        const verdict = await page.evaluate("document.getElementById('verdict').textContent");
        const rows = await page.evaluate("document.querySelectorAll('#findings-body tr').length");
        check(await page.evaluate(STATE) === "done" &&
                  verdict === "The findings cannot be shown: pendulix-check " +
                                  "(pendulix-check.js, pendulix-check.wasm) could not be loaded." &&
                  rows === 0 && /blanked/.test(await page.evaluate(SCREEN_TEXT)),
              `no reader: state ${await page.evaluate(STATE)}, verdict "${verdict}", ${rows} findings`);
    } finally {
        readerless.close();
        fs.rmSync(noReader, {recursive : true, force : true});
    }

    const noWasm = await browser.newPage();
    await noWasm.beforeEachDocument("delete globalThis.WebAssembly;");
    await noWasm.goto(pageUrl(server) + query({autostart : "1"}));
    await expectFailure(noWasm, /no WebAssembly/, "no WebAssembly");
    await expectNoScreen(noWasm, "no WebAssembly");

    // A trap inside the emulator's worker, as DOSBox-X now and then meets one: the error
    // comes out of the worker as an uncaught WebAssembly.RuntimeError.
    let workers = page.workers.length;
    await page.goto(pageUrl(server) + query({tail : "60", autostart : "1"}));
    await page.waitFor(`/runs on/.test(${MESSAGE})`, RUN_LIMIT_MS, "the start of the run");
    await page.waitForWorker(workers, RUN_LIMIT_MS);
    await page.evaluateInWorker(
        "setTimeout(() => { throw new WebAssembly.RuntimeError('unreachable'); })");
    await expectFailure(page, /crashed in its own code: .*RuntimeError: unreachable/, "crash");
    await page.click("#run-again");
    await page.waitFor(`/runs on/.test(${MESSAGE})`, RUN_LIMIT_MS, "the run made again");
    await page.click("#stop");

    // A worker that ends without a word: the page's watchdog sees it make no progress.
    workers = page.workers.length;
    await page.goto(pageUrl(server) + query({tail : "60", autostart : "1"}));
    await page.waitFor(`/runs on/.test(${MESSAGE})`, RUN_LIMIT_MS, "the start of the run");
    await page.waitForWorker(workers, RUN_LIMIT_MS);
    await page.evaluateInWorker("self.close()");
    await expectFailure(page, /stopped: it made no progress/, "silent end");
}

// The page's file input takes a file as a visitor's choice would.
async function openFile(page, file) {
    const {result} = await page.send("Runtime.evaluate",
                                      {expression : "document.getElementById('open-report')"});
    await page.send("DOM.setFileInputFiles", {files : [ file ], objectId : result.objectId});
}

// Reports of simulated PCs opened in the page: each shown with what pendulix-check says of
// it, byte for byte, its steps told and drawn from the JSON; the runs apart of a 10-second
// stock run are 67 each, of a 20-second one 67 to 69.
const OPENED_REPORTS = [
    {name : "STOCK10.TXT", sim : [ "--redirect", "10" ], apart : {least : 67, most : 67}},
    {name : "STOCK20.TXT", sim : [ "--redirect", "20" ], apart : {least : 67, most : 69}},
    {
        name : "-TIMER55.TXT",
        sim : [ "--timer-hz", "1193182/1193", "--bios-every", "55", "--redirect", "10" ],
        notAsDeclared : [ "timer" ]
    },
    {name : "ALARM.TXT", sim : [ "--alarm", "12:00:02", "5" ], notAsDeclared : [ "alarm" ]}
];

async function openedReports(page, server, options) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "pendulix-opened-"));
    try {
        for (const c of OPENED_REPORTS) {
            const file = path.join(folder, c.name);
            fs.writeFileSync(file, execFileSync(options.sim, c.sim));
            await page.goto(pageUrl(server));
            await openFile(page, file);
            await page.waitFor(`${STATE} === 'done' || ${STATE} === 'failed'`, RUN_LIMIT_MS,
                               `${c.name} read`);
            check(await page.evaluate(STATE) === "done",
                  `${c.name}: state ${await page.evaluate(STATE)}: ${await page.evaluate(MESSAGE)}`);
            const json = await expectToolBytes(page, options, folder, c.name, c.name);
            const not = report.findingList(json).filter((f) => f.as_declared === false);
            check(JSON.stringify(not.map((f) => f.name)) === JSON.stringify(c.notAsDeclared || []),
                  `${c.name}: not as declared ${JSON.stringify(not)}`);
            const histogram = await page.evaluate(`[...document.querySelectorAll('#histogram-body tr')]
                .map((row) => [...row.cells].slice(0, 2).map((cell) => cell.textContent))`);
            if (json.steps) {
                check(JSON.stringify(histogram) ===
                          JSON.stringify(Object.entries(json.steps.histogram)
                                             .map(([ s, n ]) => [s, String(n)])),
                      `${c.name}: the histogram ${JSON.stringify(histogram)}`);
                await expectStepsFigures(page, json, c.name);
            } else {
                check(histogram.length === 0, `${c.name}: no histogram`);
            }
            if (c.apart)
                check(isDeepStrictEqual(json.steps.runs_apart, c.apart),
                      `${c.name}: runs apart ${JSON.stringify(json.steps.runs_apart)}`);
            const source = await page.evaluate("document.getElementById('steps-source').textContent");
            check(json.steps ? source.includes(`read from ${c.name}:`) : /last live line/.test(source),
                  `${c.name}: where the steps came from "${source}"`);
        }
    } finally {
        fs.rmSync(folder, {recursive : true, force : true});
    }
}

// Runs on the page's simulated PC, its options in the address as pendulix-sim takes them:
// the page shows what pendulix-sim prints (its screen, or every step) and saves it, and
// pendulix-check's findings of it byte for byte; pendulix-sim's refusal is the page's, in
// its words.
const SIMULATED_RUNS = [
    {
        what : "a timer sped up, every 55th interrupt to the BIOS, every step",
        parameters : {sim : "--timer-hz 1193182/1193 --bios-every 55", tail : "20", steps : "1"},
        notAsDeclared : [ "timer" ]
    },
    {
        what : "the BIOS alarm, the screen",
        parameters : {sim : "--alarm 12:00:02", tail : "5  blank"},
        notAsDeclared : [ "alarm" ]
    }
];

async function simulatedPc(page, server, options) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "pendulix-simulated-"));
    try {
        for (const c of SIMULATED_RUNS) {
            const parameters = {pc : "sim", ...c.parameters};
            const shown = await runToEnd(page, server, parameters);
            const args = [
                ...c.parameters.sim.split(" "), ...(c.parameters.steps ? [ "--redirect" ] : []),
                "--", c.parameters.tail
            ];
            const native = execFileSync(options.sim, args);
            const saved = await page.evaluate(SAVED("save-report"));
            const expected = c.parameters.steps
                                 ? native.toString("latin1")
                                 : native.toString("utf8").replace(/\n/g, "\r\n");
            check(saved === expected, `${c.what}: the saved report against pendulix-sim's`);
            check(shown === (c.parameters.steps ? saved.replace(/\r\n/g, "\n")
                                                : native.toString("utf8").replace(/\n$/, "")),
                  `${c.what}: the text shown`);
            fs.writeFileSync(path.join(folder, "REPORT.TXT"), saved, "latin1");
            const json = await expectToolBytes(page, options, folder, "REPORT.TXT", c.what);
            const not = report.findingList(json).filter((f) => f.as_declared === false);
            check(JSON.stringify(not.map((f) => f.name)) === JSON.stringify(c.notAsDeclared),
                  `${c.what}: not as declared ${JSON.stringify(not)}`);
            if (json.steps)
                await expectStepsFigures(page, json, c.what);
            const summary = await page.evaluate("document.getElementById('run-summary').textContent");
            check(summary.endsWith(`on the simulated PC: pendulix-sim ${args.join(" ")}`),
                  `${c.what}: the summary "${summary}"`);
        }
    } finally {
        fs.rmSync(folder, {recursive : true, force : true});
    }
    // The longest run takes minutes on the simulated PC: the page stays alive meanwhile
    // (it answers, which it would not with the run on its own thread), and Stop ends it.
    await page.goto(pageUrl(server) + query({pc : "sim", tail : "99999", autostart : "1"}));
    await new Promise((resolve) => setTimeout(resolve, 1000));
    check(await page.evaluate(STATE) === "running", `the longest run: ${await page.evaluate(MESSAGE)}`);
    await page.click("#stop");
    await page.waitFor(`${STATE} === 'ready'`, 5000, "the stop of the simulated run");

    // A bad option is refused in pendulix-sim's words, and the form keeps the options.
    const bad = "--timer-hz 1193183";
    await page.goto(pageUrl(server) + query({pc : "sim", sim : bad, autostart : "1"}));
    await page.waitFor(`${STATE} !== 'running' && ${STATE} !== 'ready'`, RUN_LIMIT_MS, "the refusal");
    const refusal = spawnSync(options.sim, bad.split(" "), {encoding : "utf8"}).stderr.trim();
    const message = await page.evaluate(MESSAGE);
    check(await page.evaluate(STATE) === "failed" && message === refusal,
          `the refusal "${message}" against pendulix-sim's "${refusal}"`);
    check(await page.evaluate("document.getElementById('sim-options').value") === bad &&
              await page.evaluate("!document.getElementById('sim-options-label').hidden") &&
              await page.evaluate("document.getElementById('cycles-label').hidden"),
          "the form keeps pendulix-sim's options and hides the speed");
}

const GROUPS = {
    "dosbox-run" : dosboxRun,
    "dosbox-x-blanked" : dosboxXBlanked,
    "dosbox-x-steps" : dosboxXSteps,
    "overflow-key" : overflowKey,
    "refusals" : refusals,
    "failures" : emulatorFailures,
    "opened-reports" : openedReports,
    "simulated-pc" : simulatedPc
};

async function main() {
    let options;
    try {
        options = parseArguments(process.argv.slice(2));
        if (!Object.hasOwn(GROUPS, options.testCase))
            throw new Error(`unknown case ${options.testCase}: ${Object.keys(GROUPS).join(", ")}`);
    } catch (error) {
        process.stderr.write(`page-test: ${error.message}\n`);
        process.exit(2);
    }
    const server = await startServer(options.web, 0);
    const browser = await launchChromium(options.chromium);
    const page = await browser.newPage();
    try {
        await GROUPS[options.testCase](page, server, options, browser);
    } catch (error) {
        check(false, error.stack);
    } finally {
        if (failures > 0)
            process.stderr.write(`The page's console:\n${page.log.join("\n")}\n`);
        await browser.close();
        server.close();
    }
    process.stdout.write(
        `${options.testCase}: ${failures === 0 ? "passed" : `${failures} failed`}\n`);
    process.exit(failures === 0 ? 0 : 1);
}

main();
