// The page: runs PENDULIX.COM in the WebAssembly DOSBox or DOSBox-X of the npm package
// "emulators" (in a worker), shows the emulated screen on a canvas while it runs, and
// once it has ended the final screen (or, keeping every step, the program's output), the
// counts, what pendulix-check says of it (its own code, compiled to WebAssembly:
// web/pendulix-reader.js), the steps and links to save the report and its JSON.
//
// For links and tests: index.html?tail=...&pc=dosbox|dosbox-x|sim&cycles=N&steps=1&sim=...
// &autostart=1 fills the form (sim: pendulix-sim's options, for pc=sim) and, with
// autostart=1, starts the run at once; settings a run would refuse are refused as the page
// loads, with or without autostart (pendulix-sim's options by pendulix-sim, as it runs).
// document.body.dataset.state is "ready", "running", "done" or "failed"; #screen-text
// holds the final screen (rows joined by "\n", trailing blanks removed) or the output,
// #message what failed.
"use strict";

(function() {

const report = window.pendulixReport;

// pendulix-check's WebAssembly module, fetched from this page's server as the page loads;
// the findings of a run wait for it.
const READER_FILES = "pendulix-check.js, pendulix-check.wasm";
const readerLoading = typeof window.PendulixCheckModule === "function"
                          ? window.pendulixReader.loadReader(window.PendulixCheckModule, {
                                printErr : (text) => console.warn(`pendulix-check: ${text}`)
                            })
                          : Promise.reject(new Error("pendulix-check.js did not load"));
// How long the emulator may take to download and start; a run that has started is
// watched for progress instead, since its length is the program's (see the watchdog).
const START_LIMIT_MS = 90000;
// The emulator is asked for its counters this often while it runs; when they stop
// moving, or the answer does not come, for this long, it has died in its worker.
const WATCH_INTERVAL_MS = 2000;
const STALL_LIMIT_MS = 20000;
// The most of a program's output the page shows as text: an hour's output with the display
// on is about 1.4 MB, the longest run's 38 MB, more than a page lays out at ease.
const SHOWN_MOST = 2000000;
// Reading the screen file back and ending the emulator.
const FINISH_LIMIT_MS = 15000;

// The emulator's key codes (those of its SDL keyboard, as GLFW numbers them) by the
// KeyboardEvent.code of the visitor's key.
const KEY_CODES = (() => {
    const codes = {
        Space : 32,
        Quote : 39,
        Comma : 44,
        Minus : 45,
        Period : 46,
        Slash : 47,
        Semicolon : 59,
        Equal : 61,
        BracketLeft : 91,
        Backslash : 92,
        BracketRight : 93,
        Backquote : 96,
        Escape : 256,
        Enter : 257,
        Tab : 258,
        Backspace : 259,
        Insert : 260,
        Delete : 261,
        ArrowRight : 262,
        ArrowLeft : 263,
        ArrowDown : 264,
        ArrowUp : 265,
        PageUp : 266,
        PageDown : 267,
        Home : 268,
        End : 269,
        CapsLock : 280,
        ScrollLock : 281,
        NumLock : 282,
        Pause : 284,
        NumpadEnter : 335,
        ShiftLeft : 340,
        ControlLeft : 341,
        AltLeft : 342,
        ShiftRight : 344,
        ControlRight : 345,
        AltRight : 346
    };
    for (let i = 0; i < 26; i++)
        codes[`Key${String.fromCharCode(65 + i)}`] = 65 + i;
    for (let i = 0; i < 10; i++) {
        codes[`Digit${i}`] = 48 + i;
        codes[`Numpad${i}`] = 320 + i;
    }
    for (let i = 1; i <= 12; i++)
        codes[`F${i}`] = 289 + i;
    return codes;
})();

const element = (id) => document.getElementById(id);

// One run at a time; `run` is null between runs.
let run = null;

// The name of the PC of checked settings.
function pcName(settings) { return report.findPc(settings.pc).name; }

function setState(state, message) {
    document.body.dataset.state = state;
    element("message").textContent = message || "";
    const busy = state === "running";
    element("run").disabled = busy;
    element("stop").disabled = !busy;
    element("run-again").hidden = state !== "failed" || run === null;
}

function withLimit(promise, ms, what) {
    let timer;
    const limit = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms / 1000} s`)), ms);
    });
    return Promise.race([ promise, limit ]).finally(() => clearTimeout(timer));
}

async function fetchBytes(name) {
    const response = await fetch(name);
    if (!response.ok)
        throw new Error(`${name} could not be loaded (${response.status} ${response.statusText})`);
    return new Uint8Array(await response.arrayBuffer());
}

// The frame the emulator drew, RGB or RGBA, onto the canvas at the emulator's size; the
// canvas keeps the 4:3 shape of the PC's screen through its style.
function drawFrame(current, rgb, rgba) {
    if (current.over || current.finishing || !current.ci)
        return;
    const canvas = element("screen");
    const width = current.ci.width();
    const height = current.ci.height();
    if (!width || !height || (!rgb && !rgba))
        return;
    // The screen shows from its first frame on, never as an empty canvas.
    if (element("live").hidden) {
        element("live").hidden = false;
        canvas.focus();
    }
    if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
    }
    const context = canvas.getContext("2d");
    const image = context.createImageData(width, height);
    if (rgba) {
        image.data.set(rgba.subarray(0, image.data.length));
    } else {
        for (let source = 0, target = 0; target < image.data.length; source += 3, target += 4) {
            image.data[target] = rgb[source];
            image.data[target + 1] = rgb[source + 1];
            image.data[target + 2] = rgb[source + 2];
            image.data[target + 3] = 255;
        }
    }
    context.putImageData(image, 0, 0);
}

const RESULT_PARTS = [
    "screen-text", "counts-body", "verdict", "check-run", "check-output", "findings-body",
    "meaning", "steps-source", "histogram-body", "steps-figures"
];
const SAVE_LINKS = [ "save-report", "save-json" ];

function clearResult() {
    for (const id of RESULT_PARTS)
        element(id).textContent = "";
    element("result").hidden = true;
    for (const id of SAVE_LINKS) {
        const link = element(id);
        if (link.href.startsWith("blob:"))
            URL.revokeObjectURL(link.href);
        link.removeAttribute("href");
    }
}

function addRow(body, cells) {
    const row = body.insertRow();
    for (const cell of cells) {
        const td = row.insertCell();
        if (typeof cell === "string")
            td.textContent = cell;
        else
            td.appendChild(cell);
    }
    return row;
}

function addParagraph(parent, text) {
    const paragraph = document.createElement("p");
    paragraph.textContent = text;
    parent.appendChild(paragraph);
}

// The histogram of the steps, a bar for each, and the figures of the steps beside it;
// from the screen only the last live line.
function showSteps(json, stepsFile) {
    element("steps-source").textContent = report.stepsSource(json, stepsFile);
    const steps = json.steps || null;
    element("histogram").hidden = steps === null;
    if (steps !== null) {
        const most = Math.max(...Object.values(steps.histogram));
        for (const [step, count] of Object.entries(steps.histogram)) {
            const bar = document.createElement("span");
            bar.className = "bar";
            bar.style.width = `${Math.max(1, Math.round(100 * count / most))}%`;
            addRow(element("histogram-body"), [ step, String(count), bar ]);
        }
        element("steps-figures").textContent =
            `The longest step: ${steps.longest_step.step} s (step ${
                steps.longest_step.at_step}). ` +
            `Most equal steps in a row: ${steps.longest_run.length} of ${
                steps.longest_run.step} s. ` +
            report.runsApartText(steps.runs_apart);
    } else if (json.last_live_line) {
        const line = json.last_live_line;
        element("steps-figures").textContent =
            `The last live line: ${line.latest} - ${line.previous} = ${line.step}.`;
    }
}

// The result of a run or of a report opened: `shown` the text to show (the final screen,
// or the program's output), `saved` the bytes of the report, which pendulix-check reads as
// it would read the file `how.file`: its table and standard error as it prints them, its
// JSON (REPORT.JSON) as the figures and findings shown. `how` also gives the heading, the
// summary line, whether the text is the program's output, where its steps came from and
// the PC (or null). Waits for the module when it is still loading.
async function showResult(shown, saved, how) {
    element("screen-heading").textContent = how.heading;
    element("screen-text").textContent = report.shownText(shown, SHOWN_MOST);
    element("screen-text").classList.toggle("output", how.output);
    element("run-summary").textContent = how.summary;
    element("save-report").href = URL.createObjectURL(new Blob([ saved ], {type : "text/plain"}));
    element("result").hidden = false;
    element("counts").hidden = true;
    element("findings").hidden = true;
    element("histogram").hidden = true;
    let reader, table, jsonRun;
    try {
        reader = await readerLoading;
    } catch (error) {
        element("verdict").textContent = `The findings cannot be shown: pendulix-check ` +
                                         `(${READER_FILES}) could not be loaded.`;
        return;
    }
    try {
        // "--": a file whose name begins with "-" is still the file.
        jsonRun = reader.check([ "--json", "--", how.file ], saved);
        table = reader.check([ "--", how.file ], saved);
    } catch (error) {
        element("verdict").textContent =
            `The findings cannot be shown: pendulix-check failed in the page: ${error.message}`;
        return;
    }
    const text = (bytes) => new TextDecoder().decode(bytes);
    const json = JSON.parse(text(jsonRun.stdout));
    element("check-run").textContent =
        `pendulix-check ${how.file} exits ${table.status} and prints:`;
    element("check-output").textContent = text(table.stdout) + text(table.stderr);
    element("counts").hidden = !json.counts;
    if (json.counts)
        for (const {key, label} of report.COUNT_LABELS)
            addRow(element("counts-body"),
                   [ label, String(json.counts[key].count), json.counts[key].rate ]);
    element("verdict").textContent = report.verdictLine(json);
    element("findings").hidden = !json.findings;
    for (const finding of report.findingList(json))
        addRow(element("findings-body"),
               [ finding.name, report.findingVerdict(finding.as_declared), finding.text ])
            .classList.toggle("not-as-declared", finding.as_declared === false);
    const error = json.exit_status === 2 ? report.runTimeError(shown) : null;
    const note = error !== null ? report.explainError(error)
                                : [ report.alarmNote(json, how.pc) ];
    for (const line of note.filter((line) => line !== null))
        addParagraph(element("meaning"), line);
    showSteps(json, how.stepsFile);
    element("save-json").href =
        URL.createObjectURL(new Blob([ jsonRun.stdout ], {type : "application/json"}));
}

// Ends the run `current` as failed (once), with the emulator ended too.
function fail(current, message) {
    if (run !== current || current.over)
        return;
    current.over = true;
    stopWatching(current);
    endEmulator(current);
    setState("failed", message);
}

function endEmulator(current) {
    if (current.ci) {
        const ci = current.ci;
        current.ci = null;
        withLimit(ci.exit(), FINISH_LIMIT_MS, "ending the emulator").catch(() => {});
    }
}

function stopWatching(current) {
    clearTimeout(current.startTimer);
    clearInterval(current.watchTimer);
}

// The emulator runs in a worker; a crash inside its own code (a WebAssembly trap, which
// DOSBox-X meets now and then) leaves the worker doing nothing more, and reaches the page
// only as the worker's uncaught error, which the browser passes on to the page's window
// (see onWindowError; the package drops it). The watchdog also catches a worker that
// dies without a word: its counters stop moving.
function watchEmulator(current) {
    let lastProgress = Date.now();
    let lastTick = Date.now();
    let lastCounters = "";
    let asking = false;
    current.watchTimer = setInterval(() => {
        // A browser slows the timers of a page in the background: after a late tick the
        // emulator gets a fresh period to show its progress.
        if (Date.now() - lastTick > 3 * WATCH_INTERVAL_MS)
            lastProgress = Date.now();
        lastTick = Date.now();
        if (Date.now() - lastProgress > STALL_LIMIT_MS) {
            fail(current,
                 `The emulator stopped: it made no progress for ${STALL_LIMIT_MS / 1000} s.`);
            return;
        }
        if (asking || !current.ci)
            return;
        asking = true;
        current.ci.asyncifyStats()
            .then((stats) => {
                const counters = `${stats.sleepCount} ${stats.messageSent} ${stats.messageFrame}`;
                if (counters !== lastCounters) {
                    lastCounters = counters;
                    lastProgress = Date.now();
                }
            })
            .catch(() => {})
            .finally(() => { asking = false; });
    }, WATCH_INTERVAL_MS);
}

// An uncaught error during a run: a WebAssembly RuntimeError, in the worker or here, is
// the emulator crashing in its own code.
function onWindowError(event) {
    const current = run;
    if (current === null || current.over)
        return;
    const trap = typeof WebAssembly === "object" && event.error instanceof WebAssembly.RuntimeError;
    if (trap || /RuntimeError/.test(event.message))
        fail(current, `The emulator (${pcName(current.settings)}) crashed in its own code: ` +
                          String(event.message).replace(/^Uncaught /, ""));
}

function onEmulatorMessage(current, type, args) {
    const text = args.map(String).join(" ");
    // Its other "error" messages are its own log lines (LOG_EXEC and the like).
    if (type === "error" && /RuntimeError|panic/.test(text))
        fail(current, `The emulator (${pcName(current.settings)}) crashed in its own code: ` +
                          text.replace(/^\[[^\]]*\]/, ""));
}

async function finish(current) {
    current.finishing = true;
    stopWatching(current);
    const steps = current.settings.steps;
    const file = steps ? report.RUN_FILE : report.SCREEN_FILE;
    let bytes;
    try {
        current.ci.pause();
        bytes = await withLimit(current.ci.fsReadFile(file), FINISH_LIMIT_MS,
                                steps ? `reading ${file}` : "reading the final screen");
    } catch (error) {
        fail(current, `${steps ? file : "The final screen"} could not be read: ${error.message}`);
        return;
    }
    if (run !== current || current.over)
        return;
    // The screen is saved as the text it shows, the program's output as it wrote it.
    const rows = steps ? null : report.readScreenDump(bytes);
    if (!steps && rows === null) {
        fail(current, `${report.SCREEN_FILE} does not hold a screen.`);
        return;
    }
    current.over = true;
    endEmulator(current);
    element("live").hidden = true;
    const settings = current.settings;
    const how = {
        heading : steps ? `The program's output (${report.RUN_FILE})` : "The final screen",
        summary : `${report.commandLine(settings.tail)}${steps ? ` > ${report.RUN_FILE}` : ""} on ` +
                      `${pcName(settings)} at ${settings.cycles} cycles`,
        output : steps,
        file : report.SAVED_FILE,
        stepsFile : report.RUN_FILE,
        pc : report.findPc(settings.pc)
    };
    if (steps)
        await showResult(report.dosFileText(bytes), bytes, how);
    else
        await showResult(rows.join("\n"),
                         new TextEncoder().encode(rows.map((row) => row + "\r\n").join("")), how);
    if (run === current)
        setState("done", "");
}

async function startEmulator(current) {
    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function")
        throw new Error("This browser has no WebAssembly, which the emulator needs.");
    if (!window.emulators)
        throw new Error("The emulator's script (emulators/emulators.js) did not load.");
    const emulators = window.emulators;
    emulators.pathPrefix = "emulators/";
    const [program, dump] =
        await Promise.all([ fetchBytes("PENDULIX.COM"), fetchBytes("SCRNDUMP.COM") ]);
    const init = [
        {
            dosboxConf : report.dosboxConf(current.settings),
            jsdosConf : {version : emulators.version.split(" ")[0]}
        },
        {path : "PENDULIX.COM", contents : program}, {path : "SCRNDUMP.COM", contents : dump}
    ];
    return dosboxXBuild(current.settings.pc, emulators).call(emulators, init);
}

// DOSBox-X comes in two builds: one on JSPI (WebAssembly's JavaScript Promise Integration),
// for the browsers that have it, and one on Emscripten's asyncify for the others. Under a
// loaded host the asyncify build crashed in its own code ("RuntimeError: unreachable") in
// 9 of 120 blanked 5-second runs in Chromium here, the JSPI build in none of 144.
function dosboxXBuild(pc, emulators) {
    if (pc !== "dosbox-x")
        return emulators.dosboxWorker;
    return typeof WebAssembly.Suspending === "function" ? emulators.dosboxXJspiWorker
                                                        : emulators.dosboxXWorker;
}

async function startRun(tail, pc, cycles, steps, simOptions) {
    if (run !== null && !run.over)
        return;
    clearResult();
    const checked = report.checkSettings(tail, pc, cycles, steps, simOptions);
    run = null;
    if (checked.refusal) {
        setState("failed", checked.refusal);
        return;
    }
    const current = {settings : checked.settings, ci : null, console : "", over : false};
    run = current;
    if (current.settings.pc === "sim") {
        await simulatedRun(current);
        return;
    }
    const {name, download} = report.findPc(current.settings.pc);
    element("live").hidden = true;
    setState("running", `Loading ${name} (${download}) and starting it...`);
    current.startTimer = setTimeout(() => fail(current, `${name} did not start within ` +
                                                            `${START_LIMIT_MS / 1000} s.`),
                                    START_LIMIT_MS);
    let ci;
    try {
        ci = await startEmulator(current);
    } catch (error) {
        fail(current, `${name} could not be loaded: ${error.message || error}`);
        return;
    }
    if (current.over) {
        ci.exit().catch(() => {});
        return;
    }
    clearTimeout(current.startTimer);
    current.ci = ci;
    ci.events().onFrame((rgb, rgba) => drawFrame(current, rgb, rgba));
    ci.events().onMessage((type, ...args) => onEmulatorMessage(current, type, args));
    ci.events().onExit(() => {
        if (!current.over && !current.finishing)
            fail(current, `${name} ended before the program did.`);
    });
    ci.events().onStdout((text) => {
        current.console = (current.console + text).slice(-4096);
        if (current.finishing || current.over)
            return;
        if (report.consoleShowsEnd(current.console))
            finish(current);
        else if (report.consoleAwaitsKey(current.console))
            element("message").textContent =
                "The program waits for a key: click the screen and press one.";
    });
    watchEmulator(current);
    element("message").textContent = `${report.commandLine(current.settings.tail)} runs on ` +
                                     `${name}. Click the screen to type into it.`;
}

// A run on pendulix-sim's simulated PC, in the page: its options are pendulix-sim's own,
// refused in its words; the screen it prints (or, keeping every step, the output the
// program wrote) is shown and read as an emulator's.
async function simulatedRun(current) {
    const settings = current.settings;
    const args = report.simArguments(settings);
    const command = `pendulix-sim ${args.join(" ")}`;
    setState("running", `${report.commandLine(settings.tail)} runs on the simulated PC ` +
                            `(${command})...`);
    // A worker of its own per run (web/pendulix-sim-worker.js): Stop ends it.
    current.worker = new Worker("pendulix-sim-worker.js");
    const answer = await new Promise((resolve) => {
        current.worker.onmessage = (event) => resolve(event.data);
        current.worker.onerror = (event) => {
            event.preventDefault();
            resolve({error : `the simulated PC failed: ${event.message}`});
        };
        current.worker.postMessage({args});
    });
    if (run !== current || current.over)
        return;
    current.over = true;
    current.worker.terminate();
    if (answer.error) {
        setState("failed", `${answer.error}.`);
        return;
    }
    const result = answer.result;
    const said = new TextDecoder().decode(result.stderr).trim();
    if (result.stdout.length === 0) {
        setState("failed", said || `pendulix-sim exited ${result.status} and printed nothing.`);
        return;
    }
    const how = {
        heading : settings.steps ? `The program's output (${report.RUN_FILE})` : "The final screen",
        summary : `${report.commandLine(settings.tail)}${
            settings.steps ? ` > ${report.RUN_FILE}` : ""} on the simulated PC: ${command}`,
        output : settings.steps,
        file : report.SAVED_FILE,
        stepsFile : report.RUN_FILE,
        pc : report.findPc("sim")
    };
    if (settings.steps) {
        await showResult(report.dosFileText(result.stdout), result.stdout, how);
    } else {
        // The screen as pendulix-sim prints it, a row a line; saved with CR LF as the
        // emulators' screens are.
        const rows = new TextDecoder().decode(result.stdout).replace(/\n$/, "").split("\n");
        await showResult(rows.join("\n"),
                         new TextEncoder().encode(rows.map((row) => row + "\r\n").join("")), how);
    }
    if (run === current)
        setState("done", said);
}

function stopRun() {
    const current = run;
    if (current === null || current.over)
        return;
    current.over = true;
    if (current.worker)
        current.worker.terminate();
    stopWatching(current);
    endEmulator(current);
    element("live").hidden = true;
    setState("ready", "Stopped.");
}

// A report saved before (REPORT.TXT, RUN.TXT, a file from a real PC), opened from the
// visitor's computer: pendulix-check reads it under its own name, as it would here.
async function openReport(file) {
    if (run !== null && !run.over)
        return;
    clearResult();
    run = null;
    setState("running", `Reading ${file.name}...`);
    let bytes;
    try {
        bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
        setState("failed", `${file.name} could not be read: ${error.message || error}`);
        return;
    }
    await showResult(report.dosFileText(bytes), bytes, {
        heading : `The report (${file.name})`,
        summary : `${file.name}, ${bytes.length} bytes, opened from this computer`,
        output : true,
        file : file.name,
        stepsFile : file.name,
        pc : null
    });
    setState("done", "");
}

function formSettings() {
    return [
        element("tail").value, element("pc").value, element("cycles").value,
        element("steps").checked ? "1" : "0", element("sim-options").value
    ];
}

// The simulated PC takes pendulix-sim's options, the emulators a speed.
function showPcOptions() {
    const simulated = element("pc").value === "sim";
    element("sim-options-label").hidden = !simulated;
    element("cycles-label").hidden = simulated;
}

function takeKeys() {
    const canvas = element("screen");
    const send = (event, pressed) => {
        const code = KEY_CODES[event.code];
        if (!run || !run.ci || code === undefined)
            return;
        event.preventDefault();
        run.ci.sendKeyEvent(code, pressed);
    };
    canvas.addEventListener("keydown", (event) => send(event, true));
    canvas.addEventListener("keyup", (event) => send(event, false));
    canvas.addEventListener("click", () => canvas.focus());
}

function start() {
    const query = new URLSearchParams(window.location.search);
    if (query.has("tail"))
        element("tail").value = query.get("tail");
    if (query.has("pc") && report.findPc(query.get("pc")) !== null)
        element("pc").value = query.get("pc");
    if (query.has("cycles"))
        element("cycles").value = query.get("cycles");
    element("steps").checked = query.get("steps") === "1";
    if (query.has("sim"))
        element("sim-options").value = query.get("sim");
    showPcOptions();
    element("pc").addEventListener("change", showPcOptions);
    element("run-form").addEventListener("submit", (event) => {
        event.preventDefault();
        startRun(...formSettings());
    });
    element("stop").addEventListener("click", stopRun);
    element("open-report").addEventListener("change", (event) => {
        const [file] = event.target.files;
        event.target.value = "";
        if (file)
            openReport(file);
    });
    element("run-again").addEventListener("click", () => {
        const last = run;
        run = null;
        startRun(last.settings.tail, last.settings.pc, String(last.settings.cycles),
                 last.settings.steps ? "1" : "0", last.settings.simOptions);
    });
    takeKeys();
    window.addEventListener("error", onWindowError);
    setState("ready", "");
    readerLoading.catch((error) => {
        element("reader-status").textContent =
            `pendulix-check could not be loaded (${READER_FILES}): ${error.message || error}; ` +
            "a run's findings cannot be shown.";
    });
    const fromAddress = [
        query.get("tail"), query.get("pc"), query.get("cycles"), query.get("steps"), query.get("sim")
    ];
    if (query.get("autostart") === "1") {
        startRun(...fromAddress);
        return;
    }
    // What the address gives is refused now as a run would refuse it: the form cannot show
    // a PC its menu does not list, and would run another one without a word.
    const checked = report.checkSettings(...fromAddress);
    if (checked.refusal)
        setState("failed", checked.refusal);
}

start();
})();
