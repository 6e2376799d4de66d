// The table of report files (reports/NAME.txt, each with NAME.expect.json beside it):
// real runs of every PC of the suite, files made by pendulix-sim and files edited by hand
// so that one finding or one reading fault turns. Each expectation names, for each
// declaration, the exit status, the findings that are not as declared, a part of the
// JSON that must stand in pendulix-check's and, where the words matter, what a finding's
// text opens with (text_starts), holds (text_holds) or must not hold (text_lacks); a file
// made by pendulix-sim must be what pendulix-sim makes today with the options it names.
// The browser page's reader, the same command compiled to WebAssembly (build/wasm/, run
// by web/pendulix-reader.js), must give the native tool's exit status, standard output
// and standard error byte for byte on every file and declaration, in JSON and as the
// table, and on the command lines of the edge cases at the end.
//
//   node --test tests/check/report_table_test.js   (PENDULIX_BUILD_DIR: the build folder)
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const {spawnSync} = require("node:child_process");

const {loadReader, loadSimulatedPc} = require("../../web/pendulix-reader.js");

const build = process.env.PENDULIX_BUILD_DIR || path.join(__dirname, "..", "..", "build");
const reports = path.join(__dirname, "reports");
const check = path.join(build, "pendulix-check");
const sim = path.join(build, "pendulix-sim");
const moduleFolder = path.join(build, "wasm");

// The module as the page loads it, but its bytes read here (under Node.js the loader
// would fetch() a file path).
const reading = loadReader(require(path.join(moduleFolder, "pendulix-check.js")),
                           {wasmBinary : fs.readFileSync(path.join(moduleFolder, "pendulix-check.wasm"))});

const simulating =
    loadSimulatedPc(require(path.join(moduleFolder, "pendulix-sim.js")),
                    {wasmBinary : fs.readFileSync(path.join(moduleFolder, "pendulix-sim.wasm"))});

// The native tool and the module on the same command line and file (the tool reads it
// from the reports folder under the name the command line gives).
async function bothTools(args, bytes) {
    const native = spawnSync(check, args, {cwd : reports});
    const reader = await reading;
    const module = reader.check(args, bytes);
    return {native, module};
}

function assertSameBytes({native, module}, what) {
    assert.strictEqual(module.status, native.status, `${what}: exit status`);
    assert.strictEqual(Buffer.from(module.stdout).toString("latin1"),
                       native.stdout.toString("latin1"), `${what}: standard output`);
    assert.strictEqual(Buffer.from(module.stderr).toString("latin1"),
                       native.stderr.toString("latin1"), `${what}: standard error`);
}

// Every field of `part` stands in `whole` with the same value (objects field by field).
function assertPart(whole, part, where) {
    if (part !== null && typeof part === "object" && !Array.isArray(part)) {
        assert.ok(whole !== null && typeof whole === "object", `${where} is not an object`);
        for (const key of Object.keys(part))
            assertPart(whole[key], part[key], `${where}.${key}`);
        return;
    }
    assert.deepStrictEqual(whole, part, `${where}`);
}

// A screen without its trailing empty rows and trailing blanks.
const trimmed = (text) => text.replace(/[ \t]+$/gm, "").replace(/\s+$/, "");

const stepFindings = ["steps", "longest_step", "step_back", "midnight"];
const findingOrder = ["changes_seen", "clock_source", "timer", "rtc", "alarm", "pace", ...stepFindings];

const names = fs.readdirSync(reports).filter((name) => name.endsWith(".expect.json")).sort();

test("the table holds every kind of file", () => {
    for (const kind of ["dosbox", "dosbox-x", "freedos", "msdos", "bochs", "sim", "edited"])
        assert.ok(names.some((name) => name.startsWith(kind + "-")), `no ${kind} file`);
});

for (const name of names) {
    const expectation = JSON.parse(fs.readFileSync(path.join(reports, name), "utf8"));
    const file = path.join(reports, name.replace(/\.expect\.json$/, ".txt"));

    if (Array.isArray(expectation.made_by) && expectation.made_by[0] === "pendulix-sim")
        test(`${name}: pendulix-sim still makes the file, and so does its module`, async () => {
            const args = expectation.made_by.slice(1);
            const run = spawnSync(sim, args, {encoding : "latin1"});
            assert.strictEqual(trimmed(run.stdout), trimmed(fs.readFileSync(file, "latin1")));
            const page = (await simulating).simulate(args);
            assertSameBytes({native : spawnSync(sim, args), module : page}, args.join(" "));
        });

    for (const [index, wanted] of expectation.cases.entries()) {
        const declared = wanted.declaration.join(" ") || "a stock PC";
        test(`${name}, declared ${declared}`, () => {
            const run = spawnSync(check, ["--json", ...wanted.declaration, file], {encoding : "utf8"});
            assert.strictEqual(run.status, wanted.exit_status, run.stderr);
            const json = JSON.parse(run.stdout);
            assert.strictEqual(json.format, "pendulix-check");
            // Plain ASCII: bytes of a screen's code page come out as \u escapes.
            assert.match(run.stdout, /^[\x00-\x7f]*$/);
            assert.strictEqual(json.version, 2);
            assert.strictEqual(json.exit_status, wanted.exit_status);
            // The findings by name, in their order.
            const findings = Object.entries(json.findings || {}).map(([name, f]) => ({name, ...f}));
            assert.deepStrictEqual(findings.map((f) => f.name), json.findings ? findingOrder : []);
            const failing = findings.filter((f) => f.as_declared === false).map((f) => f.name);
            assert.deepStrictEqual(failing.sort(), [...wanted.not_as_declared].sort());
            assertPart(json, wanted.json, `case ${index}`);
            // A finding is not judged (null) where the file holds nothing to judge it by, and
            // says so: the four step findings of a file without its steps always, others as
            // the expectation names them.
            // The pace is judged only with a real duration and a pace declared.
            const paceJudged = json.declaration.pace !== null && json.declaration.real_seconds !== null;
            for (const finding of findings) {
                const notJudged = (json.steps === null && stepFindings.includes(finding.name)) ||
                                  (finding.name === "pace" && !paceJudged) ||
                                  (wanted.not_judged || []).includes(finding.name);
                assert.strictEqual(finding.as_declared === null, notJudged,
                                   `${finding.name}: as_declared ${finding.as_declared}`);
                assert.strictEqual(finding.text.startsWith("Not judged: "), notJudged, finding.text);
            }
            // The words each named finding opens with, or holds.
            for (const [name, start] of Object.entries(wanted.text_starts || {})) {
                const finding = json.findings[name];
                assert.ok(finding.text.startsWith(start), `${name}: ${finding.text}`);
            }
            for (const [name, words] of Object.entries(wanted.text_holds || {})) {
                const finding = json.findings[name];
                assert.ok(finding.text.includes(words), `${name}: ${finding.text}`);
            }
            for (const [name, words] of Object.entries(wanted.text_lacks || {})) {
                const finding = json.findings[name];
                assert.ok(!finding.text.includes(words), `${name}: ${finding.text}`);
            }
            // Standard error names each finding that is not as declared, or the line that
            // could not be read.
            for (const finding of failing)
                assert.match(run.stderr, new RegExp(`: ${finding}: `));
            if (wanted.exit_status === 2)
                assert.match(run.stderr, new RegExp(` line ${json.failure.line}: ${json.failure.kind}: expected `));
            else
                assert.strictEqual(run.stderr === "", failing.length === 0);
        });

        // The page's module reads the file's bytes as the tool reads the file.
        test(`${name}, declared ${declared}: the module gives the tool's bytes`, async () => {
            const bytes = fs.readFileSync(file);
            const base = path.basename(file);
            for (const json of [["--json"], []]) {
                const args = [...json, ...wanted.declaration, base];
                assertSameBytes(await bothTools(args, bytes), args.join(" "));
            }
        });
    }
}

// The command line's own edge cases: help, refusals of each kind, the file named after
// "--" or as "-", and options after the file. The module is given the bytes of the file
// named (a stock run), the tool reads it from the reports folder.
const EDGE_CASES = [
    [ "--help" ],
    [ "-h" ],
    [],
    [ "--json" ],
    [ "--frobnicate", "dosbox-screen.txt" ],
    [ "-x" ],
    [ "--timer-hz" ],
    [ "--timer-hz", "0.5", "dosbox-screen.txt" ],
    [ "--timer-hz", "1193182/0", "dosbox-screen.txt" ],
    [ "--timer-hz", "1193182/65536", "dosbox-screen.txt" ],
    [ "--bios-every", "0", "dosbox-screen.txt" ],
    [ "--bios-every", "65537", "dosbox-screen.txt" ],
    [ "--bios-every", "4294967297", "dosbox-screen.txt" ],
    [ "--bios-every", "2x", "dosbox-screen.txt" ],
    [ "--rtc-hz", "8192.5", "dosbox-screen.txt" ],
    [ "--rtc-hz", "1e-200", "dosbox-screen.txt" ],
    [ "--rtc-hz", "nan", "dosbox-screen.txt" ],
    [ "--alarms", "-1", "dosbox-screen.txt" ],
    [ "--alarms", "3000000000", "dosbox-screen.txt" ],
    [ "--tolerance", "101", "dosbox-screen.txt" ],
    [ "--tolerance", "inf", "dosbox-screen.txt" ],
    [ "--tolerance", "0", "--json", "dosbox-screen.txt" ],
    [ "dosbox-screen.txt", "dosbox-screen.txt" ],
    [ "dosbox-screen.txt", "--json" ],
    [ "--", "dosbox-screen.txt" ],
    [ "--json", "-" ]
];

test("the module gives the tool's bytes on the command line's edge cases", async () => {
    const bytes = fs.readFileSync(path.join(reports, "dosbox-screen.txt"));
    for (const args of EDGE_CASES) {
        const {native, module} = await bothTools(args, bytes);
        // The tool reads "-" from its standard input: give it the same bytes there.
        const tool = args.includes("-") ? spawnSync(check, args, {cwd : reports, input : bytes})
                                        : native;
        assertSameBytes({native : tool, module}, `pendulix-check ${args.join(" ")}`);
    }
});

// pendulix-sim's module against the tool on its own edge cases: help, a refusal of each
// kind in its words, a run that could never end, the screen and the redirected output.
const SIM_EDGE_CASES = [
    [ "--help" ],
    [ "--bogus" ],
    [ "--timer-hz" ],
    [ "--timer-hz", "abc" ],
    [ "--timer-hz", "1193183" ],
    [ "--bios-every", "100", "--timer-hz", "50" ],
    [ "--screen", "20x10" ],
    [ "--", "5", "x".repeat(130) ],
    [ "--timer-hz", "0", "5" ],
    [ "--read-us", "100000", "5", "blank" ],
    [ "--rtc-hz", "1024", "--alarm", "12:00:02", "--redirect", "5" ],
    [ "--set-back", "2=11:59:00.00", "--dos-clock", "exact", "5" ],
    [ "--", "4000000000" ]
];

test("pendulix-sim's module gives the tool's bytes on its edge cases", async () => {
    const page = await simulating;
    for (const args of SIM_EDGE_CASES)
        assertSameBytes({native : spawnSync(sim, args), module : page.simulate(args)},
                        `pendulix-sim ${args.join(" ")}`);
});

// The text table a person reads, held to the JSON of the same file: the head, the six
// counts with their rates, the average, the steps when they are there, and one line for
// each finding (ok, NOT, or n/a where it was not judged), in this order and nothing else.
const countRows = [
    ["values", "values"], ["DOS ticks", "dos_ticks"], ["08h", "timer_08h"],
    ["1Ch", "user_timer_1ch"], ["4Ah", "alarm_4ah"], ["70h", "rtc_70h"]
];
const displayWords = {
    blanked : "the live display blanked",
    last_line : "a screen with only the last live line",
    every_step : "every step in the file"
};

function tableLines(json, name) {
    if (!json.findings)
        return [];
    const lines = [`${name}: a ${json.duration_seconds}-second run, ${displayWords[json.live_display]}`];
    for (const [row, field] of countRows)
        lines.push({row, count : json.counts[field].count, rate : json.counts[field].rate});
    lines.push(`  average increment ${json.average_increment} second`);
    if (json.steps)
        lines.push("  steps     " +
                   Object.entries(json.steps.histogram).map(([step, n]) => ` ${step} x${n}`).join(""));
    for (const [name, f] of Object.entries(json.findings)) {
        const status = f.as_declared === null ? "n/a" : f.as_declared ? "ok" : "NOT";
        lines.push(`  ${status.padEnd(4)} ${name.padEnd(13)} ${f.text}`);
    }
    return lines;
}

for (const name of names) {
    const file = path.join(reports, name.replace(/\.expect\.json$/, ".txt"));
    test(`${name}: the text table`, () => {
        const json = JSON.parse(spawnSync(check, ["--json", file], {encoding : "latin1"}).stdout);
        const table = spawnSync(check, [file], {encoding : "latin1"}).stdout;
        const wanted = tableLines(json, file);
        const lines = table === "" ? [] : table.replace(/\n$/, "").split("\n");
        assert.strictEqual(lines.length, wanted.length, table);
        for (const [i, line] of wanted.entries()) {
            if (typeof line === "string") {
                assert.strictEqual(lines[i], line);
                continue;
            }
            const row = lines[i].match(/^  (\S+(?: \S+)?) +(-?[0-9]+) +(\S+) per second$/);
            assert.ok(row, lines[i]);
            assert.deepStrictEqual([row[1], Number(row[2]), row[3]], [line.row, line.count, line.rate]);
        }
    });
}

test("the text table of standard input names it so", () => {
    const file = path.join(reports, "sim-rtc-1024.txt");
    const table = spawnSync(check, ["-"], {input : fs.readFileSync(file), encoding : "latin1"}).stdout;
    assert.strictEqual(table.split("\n")[0], "standard input: a 5-second run, the live display blanked");
    assert.match(table, /^  n\/a  steps {9}Not judged: no steps in the file, the live display was blanked\.$/m);
});

// The JSON's `file` is the name as given: a UTF-8 name as its characters, any other byte
// from 80h up as the code point of its number (a name in a DOS code page).
test("the JSON keeps the file's name", () => {
    const folder = fs.mkdtempSync(path.join(require("node:os").tmpdir(), "pendulix-check-"));
    try {
        const report = fs.readFileSync(path.join(reports, "sim-rtc-1024.txt"));
        for (const name of ["été.txt", "run 😀.txt"]) {
            fs.writeFileSync(path.join(folder, name), report);
            const run = spawnSync(path.resolve(check), ["--json", name], {cwd : folder, encoding : "utf8"});
            assert.match(run.stdout, /^[\x00-\x7f]*$/);
            assert.strictEqual(JSON.parse(run.stdout).file, name);
        }
        // A name that is not UTF-8: bytes E9h and FFh, as a shell passes them.
        const run = spawnSync("sh", ["-c", `printf x > "$(printf 'caf\\351\\377')"; "$0" --json "$(printf 'caf\\351\\377')"`, path.resolve(check)],
                              {cwd : folder, encoding : "utf8"});
        assert.strictEqual(JSON.parse(run.stdout).file, "caf\u00e9\u00ff");
    } finally {
        fs.rmSync(folder, {recursive : true});
    }
});
