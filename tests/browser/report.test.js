// What the page says of a run (web/pendulix-report.js) and the findings its pendulix-check
// module (web/pendulix-reader.js) reads from a final screen, on Node's test runner: the
// screens come from the simulated PC replaying machines the emulators of the page do not
// show (a timer sped up either way, the RTC on, the alarm, a slow reader, a finer clock).
// The redirected files of such machines are in the table of report files
// (tests/check/report_table_test.js), which holds the module to pendulix-check on every
// file.
//
//   node --test report.test.js   (PENDULIX_SIM and PENDULIX_CHECK name build/pendulix-sim
//                                 and build/pendulix-check, PENDULIX_WASM the folder of
//                                 pendulix-check.js and pendulix-check.wasm)
"use strict";

const assert = require("assert");
const {execFileSync, spawnSync} = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const {test} = require("node:test");

const report = require("../../web/pendulix-report.js");
const {loadReader} = require("../../web/pendulix-reader.js");

const SIM = process.env.PENDULIX_SIM;
const CHECK = process.env.PENDULIX_CHECK;
const WASM = process.env.PENDULIX_WASM;
const reading =
    loadReader(require(path.join(WASM, "pendulix-check.js")),
               {wasmBinary : fs.readFileSync(path.join(WASM, "pendulix-check.wasm"))});

// The JSON the page's module gives for a file's bytes saved as `name`.
async function moduleJson(name, bytes) {
    const reader = await reading;
    return JSON.parse(Buffer.from(reader.check([ "--json", name ], bytes).stdout).toString());
}

function simulatedRows(options, tail) {
    return execFileSync(SIM, [...options, "--", ...tail ], {encoding : "utf8"})
        .split("\n")
        .map((row) => row.replace(/ +$/, ""));
}

// A screen as the page saves it (REPORT.TXT: its rows, CR LF), and what the page reads
// from it: the JSON of its module, which must be pendulix-check's for the same file.
async function pageAndTool(rows) {
    const saved = Buffer.from(rows.map((row) => row + "\r\n").join(""), "utf8");
    const json = await moduleJson("REPORT.TXT", saved);
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "pendulix-report-"));
    try {
        fs.writeFileSync(path.join(folder, "REPORT.TXT"), saved);
        const run = spawnSync(CHECK, [ "--json", "REPORT.TXT" ], {cwd : folder, encoding : "utf8"});
        return {json, tool : JSON.parse(run.stdout), status : run.status};
    } finally {
        fs.rmSync(folder, {recursive : true, force : true});
    }
}

const named = (json, name) => report.findingList(json).find((finding) => finding.name === name);

// Each machine's screen: the findings not as on a stock PC, and the words of those that
// tell the machine apart. A timer sped up with every interrupt passed to the BIOS shows
// 18.2 on every line, as a stock PC does: only the RTC's 70h against the DOS clock shows
// the DOS clock running fast.
const MACHINES = [
    {
        machine : "a stock PC",
        options : [],
        notAsDeclared : [],
        texts : {
            changes_seen : /^Every change of the DOS clock was seen: 91 values for 91 DOS ticks\.$/,
            timer : /^Stock timer: 08h = DOS ticks = 1Ch, 18\.200 per DOS second/,
            rtc : /^RTC periodic interrupt off: nothing enabled it \(0 through 70h\)\.$/,
            alarm : /^No BIOS alarm: 4Ah 0\.$/
        }
    },
    {
        machine : "the BIOS alarm going off",
        options : [ "--alarm", "12:00:02" ],
        notAsDeclared : [ "alarm" ],
        texts : {
            alarm :
                /^The BIOS alarm went off 1 time: 4Ah 1, each counted once on 70h as well\. Declared: 0 alarms\.$/,
            rtc : /^RTC periodic interrupt off: nothing enabled it \(1 through 70h, the alarms\)\.$/
        }
    },
    {
        machine : "the RTC's periodic interrupt on",
        options : [ "--rtc-hz", "1024" ],
        notAsDeclared : [ "rtc" ],
        texts : {
            rtc : /^70h at 102[34]\.[0-9]{3} per DOS second over the run \([0-9]+ periodic interrupts in 91 BIOS ticks\): the RTC periodic interrupt is on, at 1024 per second if the DOS clock keeps real time/
        }
    },
    {
        machine : "a timer sped up that passes every 55th interrupt on",
        options : [ "--timer-hz", "1193182/1193", "--bios-every", "55" ],
        notAsDeclared : [ "timer" ],
        texts : {
            timer :
                /^Timer sped up, only every 55th interrupt passed to the BIOS: 08h \/ DOS ticks = 55 /
        }
    },
    {
        machine : "a timer sped up that passes every interrupt on, the RTC at 1,024",
        options : [ "--timer-hz", "1000", "--bios-every", "1", "--rtc-hz", "1024" ],
        notAsDeclared : [ "rtc" ],
        texts : {
            timer : /^Stock timer: 08h = DOS ticks = 1Ch, 18\.200 per DOS second \(a timer sped up/,
            rtc : /^70h at 18\.[0-9]{3} per DOS second over the run .*: the RTC periodic interrupt is on, at no rate the RTC is set to .*the DOS clock running fast \(a timer sped up with every interrupt passed to the BIOS\)/
        }
    },
    {
        machine : "a reader slower than the clock",
        options : [ "--read-us", "100000" ],
        notAsDeclared : [ "changes_seen" ],
        texts : {
            changes_seen :
                /^[0-9]+ changes of the DOS clock were missed: [0-9]+ values for 91 DOS ticks\./
        }
    },
    {
        machine : "a DOS clock in exact hundredths",
        options : [ "--dos-clock", "exact" ],
        notAsDeclared : [ "clock_source" ],
        texts : {
            clock_source :
                /^The DOS clock has a finer source than the timer tick: more values than DOS ticks \([0-9]+ for 91\)\.$/
        }
    }
];

test("the findings of each kind of machine from its screen, as pendulix-check gives them", async () => {
    for (const c of MACHINES) {
        const {json, tool, status} = await pageAndTool(simulatedRows(c.options, [ "5" ]));
        assert.deepStrictEqual(json, tool, c.machine);
        assert.strictEqual(json.exit_status, status, c.machine);
        assert.strictEqual(json.live_display, "last_line", c.machine);
        assert.deepStrictEqual(report.findingList(json).filter((f) => f.as_declared === false).map((f) => f.name),
                               c.notAsDeclared, c.machine);
        for (const [name, text] of Object.entries(c.texts))
            assert.match(named(json, name).text, text, `${c.machine}: ${name}`);
        // A screen holds no steps, and no run was timed: those findings are not judged.
        const notJudged = "Not judged: pace, steps, longest_step, step_back, midnight.";
        assert.strictEqual(report.verdictLine(json),
                           (c.notAsDeclared.length === 0
                                ? `Every finding it could judge is as on a stock PC. ${notJudged} ` +
                                      "pendulix-check exits 0."
                                : `Not as on a stock PC: ${c.notAsDeclared.join(", ")}. ${
                                      notJudged} pendulix-check exits 1.`),
                           c.machine);
        assert.match(report.stepsSource(json),
                     /^Only the last live line, read from the final screen/);
    }
});

// What the page tells beside the findings: the 0 on 4Ah is the BIOS's own on DOSBox and
// DOSBox-X; where the steps came from.
test("the alarm on a PC whose BIOS has none, and where the steps came from", async () => {
    const stock = (await pageAndTool(simulatedRows([], [ "5" ]))).json;
    const alarm = (await pageAndTool(simulatedRows([ "--alarm", "12:00:02" ], [ "5" ]))).json;
    const cases = [
        {what : "no PC known", json : stock, pc : null, note : null}, {
            what : "DOSBox",
            json : stock,
            pc : "dosbox",
            note : "No alarm (0 through 4Ah): DOSBox's BIOS has no alarm functions, so it never " +
                       "raises 4Ah, whatever a program does."
        },
        {
            what : "DOSBox-X",
            json : stock,
            pc : "dosbox-x",
            note : /^No alarm \(0 through 4Ah\): DOSBox-X's BIOS has no alarm functions/
        },
        {what : "an alarm counted", json : alarm, pc : "dosbox", note : null}
    ];
    for (const c of cases) {
        const note = report.alarmNote(c.json, c.pc === null ? null : report.findPc(c.pc));
        if (c.note instanceof RegExp)
            assert.match(note, c.note, c.what);
        else
            assert.strictEqual(note, c.note, c.what);
    }
    const redirected = (tail) =>
        moduleJson("RUN.TXT", execFileSync(SIM, [ "--redirect", "--", ...tail ]));
    const sources = [
        {
            what : "every step",
            json : await redirected([ "5" ]),
            source : /^Every step of the DOS clock, 91 of them, read from RUN\.TXT/
        },
        {
            what : "blanked",
            json : await redirected([ "5", "blank" ]),
            source : /^No steps: the live display was blanked\.$/
        },
        {
            what : "no report",
            json : await moduleJson("REPORT.TXT", Buffer.from("C:\\>")),
            source : /^No steps: the report could not be read\.$/
        }
    ];
    for (const c of sources)
        assert.match(report.stepsSource(c.json), c.source, c.what);
});

// The page's words for what it shows of a JSON: a finding not judged (as_declared null,
// the JSON's next version) is never shown as passed nor counted against the PC; the runs
// of equal steps, least to most apart, once when both are the same.
test("the verdict, a finding's word and the runs apart, in the page's words", () => {
    const findings = (...list) => Object.fromEntries(list);
    const finding = (name, asDeclared) => [name, {as_declared : asDeclared}];
    const verdicts = [
        {
            what : "all as declared",
            json : {exit_status : 0, findings : findings(finding("timer", true), finding("steps", true))},
            line : "Every finding is as on a stock PC. pendulix-check exits 0."
        },
        {
            what : "one not judged",
            json : {exit_status : 0, findings : findings(finding("timer", true), finding("steps", null))},
            line : "Every finding it could judge is as on a stock PC. Not judged: steps. " +
                       "pendulix-check exits 0."
        },
        {
            what : "one not as declared, one not judged",
            json : {
                exit_status : 1,
                findings : findings(finding("alarm", false), finding("steps", null), finding("rtc", true))
            },
            line : "Not as on a stock PC: alarm. Not judged: steps. pendulix-check exits 1."
        }
    ];
    for (const c of verdicts)
        assert.strictEqual(report.verdictLine(c.json), c.line, c.what);
    assert.deepStrictEqual([ true, false, null ].map(report.findingVerdict),
                           [ "as on a stock PC", "NOT", "not judged" ]);
    const apart = [
        {runs : null, text : "Fewer than two runs of equal steps."},
        {runs : {least : 67, most : 67}, text : "Runs of equal steps 67 steps apart."},
        {runs : {least : 2, most : 67}, text : "Runs of equal steps 2 to 67 steps apart."}
    ];
    for (const c of apart)
        assert.strictEqual(report.runsApartText(c.runs), c.text, JSON.stringify(c.runs));
});

test("a run-time error instead of a report", async () => {
    const rows = simulatedRows([], [ "4000000000" ]);
    const {json, tool} = await pageAndTool(rows);
    assert.deepStrictEqual(json, tool);
    assert.strictEqual(json.failure.kind, "run_time_error");
    assert.match(report.verdictLine(json),
                 /^The report could not be read \(run time error, line [0-9]+\)/);
    assert.strictEqual(report.runTimeError(rows.join("\n")), "Overflow");
    assert.deepStrictEqual(report.explainError("Overflow"), [
        "Pendulix ended with the run-time error \"Overflow\": nothing was measured.",
        "The duration is too large: more than 2147483647 seconds."
    ]);
    assert.strictEqual(report.runTimeError("C:\\>"), null);
    // An error the guide does not list, even one named as every object's properties are.
    for (const error of ["Stack overflow", "constructor", "toString"]) {
        assert.strictEqual(
            report.runTimeError(`  ${error} in module PENDULIX at address 0A1B:0C2D`), error);
        assert.deepStrictEqual(
            report.explainError(error),
            [
                `Pendulix ended with the run-time error "${error}": nothing was measured.`,
                "The program ended before it measured."
            ],
            error);
    }
});

// A file DOS wrote, as the page shows it: CR LF a line end, tabs kept, code page 437, a
// closing Ctrl-Z dropped; the same across the pieces a long file is read in.
test("a DOS file as text, and a long text shown by its ends", () => {
    const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
    const cases = [
        {what : "lines", file : "AB\r\nC\tD\r\n", text : "AB\nC\tD\n"},
        {what : "code page 437", file : "\x01\xB3\xE1", text : "☺│ß"},
        {what : "a closing Ctrl-Z", file : "A\r\n\x1A", text : "A\n"},
        {what : "a Ctrl-Z inside", file : "A\x1AB", text : "A→B"},
        {what : "empty", file : "", text : ""}
    ];
    for (const c of cases)
        assert.strictEqual(report.dosFileText(bytes(c.file)), c.text, c.what);
    // Across the pieces: a CR LF and a code page 437 byte on each side of 65,536.
    const long = "x".repeat(65535) + "\r\n\xB3" + "y".repeat(70000) + "\r\n";
    assert.strictEqual(report.dosFileText(bytes(long)),
                       "x".repeat(65535) + "\n│" + "y".repeat(70000) + "\n");

    assert.strictEqual(report.shownText("abcdef", 6), "abcdef");
    assert.strictEqual(report.shownText("abcdefg", 4),
                       "ab\n[... 3 more characters: the whole is in the saved report ...]\nfg");
});

test("the screen file of SCRNDUMP.COM", () => {
    const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
    const cases = [
        {what : "two rows, code page 437", file : "3 2\r\nAB \x01\xB3 ", rows : [ "AB", "☺│" ]},
        {what : "empty rows at the bottom", file : "2 3\r\nA     ", rows : [ "A" ]},
        {what : "a CR inside a row", file : "2 1\r\n\r.", rows : [ "♪." ]},
        {what : "too few cells", file : "3 2\r\nAB ", rows : null},
        {what : "no header", file : "AB \x01\xB3 ", rows : null},
        {what : "no line end after the header", file : "3 2AB \x01\xB3 ", rows : null}
    ];
    for (const c of cases)
        assert.deepStrictEqual(report.readScreenDump(bytes(c.file)), c.rows, c.what);
});

test("the settings taken at their limits", () => {
    const cases = [
        {tail : "x".repeat(125), pc : "dosbox", cycles : "3000", taken : true},
        {tail : "x".repeat(126), pc : "dosbox", cycles : "3000", taken : false},
        {tail : "5 blank", pc : "dosbox-x", cycles : "100", taken : true},
        {tail : "", pc : "dosbox", cycles : "1000000", taken : true},
        {tail : "", pc : "dosbox", cycles : "1e3", taken : false},
        {tail : "5\tblank", pc : "dosbox", cycles : "3000", taken : false},
        {tail : "5 bl\u00e4nk", pc : "dosbox", cycles : "3000", taken : false},
        {tail : null, pc : null, cycles : null, taken : true},
        {tail : "5", pc : "dosbox", cycles : "3000", steps : "1", taken : true, keeps : true},
        {tail : "5", pc : "dosbox", cycles : "3000", steps : "0", taken : true, keeps : false},
        {tail : "5", pc : "dosbox", cycles : "3000", steps : true, taken : true, keeps : true},
        {tail : "5", pc : "dosbox", cycles : "3000", steps : "yes", taken : false},
        {tail : "5", pc : "dosbox", cycles : "3000", steps : "constructor", taken : false}
    ];
    for (const c of cases) {
        const checked = report.checkSettings(c.tail, c.pc, c.cycles, c.steps);
        assert.strictEqual("settings" in checked, c.taken, JSON.stringify(c));
        if (c.keeps !== undefined)
            assert.strictEqual(checked.settings.steps, c.keeps, JSON.stringify(c));
    }
    assert.deepStrictEqual(report.checkSettings(null, null, null).settings,
                           {tail : "", pc : "dosbox", cycles : 3000, steps : false, simOptions : ""});
});

// Only the listed PCs are taken: never a name every object answers to.
test("a PC by its name", () => {
    const cases = [
        {name : "dosbox", found : "DOSBox"}, {name : "dosbox-x", found : "DOSBox-X"},
        {name : "sim", found : "the simulated PC"},
        {name : "qemu", found : null}, {name : "DOSBox", found : null}, {name : "", found : null},
        {name : "__proto__", found : null}, {name : "constructor", found : null},
        {name : "toString", found : null}, {name : "hasOwnProperty", found : null}
    ];
    for (const c of cases) {
        const pc = report.findPc(c.name);
        assert.strictEqual(pc === null ? null : pc.name, c.found, c.name);
        const checked = report.checkSettings("5", c.name, "3000");
        if (c.found === null)
            assert.strictEqual(checked.refusal,
                               `Unknown PC "${c.name}": choose dosbox, dosbox-x or sim.`);
        else
            assert.strictEqual(checked.settings.pc, c.name);
    }
});

// pendulix-sim's command line: the options word by word, the tail as typed in one word.
test("the simulated PC's command line", () => {
    const cases = [
        {options : "", tail : "", steps : false, args : [ "--" ]},
        {options : "  --timer-hz 1000\t--rtc-hz 1024 ", tail : "10  blank", steps : false,
         args : [ "--timer-hz", "1000", "--rtc-hz", "1024", "--", "10  blank" ]},
        {options : "--alarm 12:00:02", tail : "-5", steps : true,
         args : [ "--alarm", "12:00:02", "--redirect", "--", "-5" ]}
    ];
    for (const c of cases)
        assert.deepStrictEqual(
            report.simArguments({simOptions : c.options, tail : c.tail, steps : c.steps}), c.args,
            JSON.stringify(c));
});

test("the start-up batch passes the tail as typed", () => {
    const autoexec = (tail) =>
        report.dosboxConf({tail, cycles : 3000}).split("[autoexec]\n")[1].split("\n");
    assert.deepStrictEqual(autoexec("10 %PATH% blank"), [
        "@echo off", "mount c .", "c:", "cls", "PENDULIX 10 %%PATH%% blank", "SCRNDUMP",
        `echo ${report.END_LINE}`, ""
    ]);
    assert.strictEqual(autoexec("")[4], "PENDULIX");
    assert.match(report.dosboxConf({tail : "", cycles : 250}), /^cycles=fixed 250$/m);
    // Every step kept: the output goes into RUN.TXT, and no screen is saved.
    const kept = report.dosboxConf({tail : "10 %PATH%", cycles : 3000, steps : true})
                     .split("[autoexec]\n")[1]
                     .split("\n");
    assert.deepStrictEqual(kept, [
        "@echo off", "mount c .", "c:", "cls", "PENDULIX 10 %%PATH%% > RUN.TXT",
        `echo ${report.END_LINE}`, ""
    ]);
});
