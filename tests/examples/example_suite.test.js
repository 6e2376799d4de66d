// The example suite of examples/ run as an emulator developer runs it: its shipped matrix
// for QEMU (FreeDOS) and for DOSBox 0.74, each with one setting more that is wrong on
// purpose (a declaration that does not match the clock CLOCKS.COM switched on; DOSBox at
// a cycles figure this host cannot keep up with), through the repository's runners and
// the qemu-system-i386 and dosbox on the PATH given as EMULATOR (DOSBox's from a copy of
// the suite outside the repository, as a developer copies it). It must fail exactly the
// wrong setting, on the finding that is wrong, and pass the others, in its lines and in
// the JUnit XML a CI reads (tests/lib/junit_xml.js); and refuse a wrong variable or
// settings file before anything runs.
//
//   node --test tests/examples/example_suite.test.js   (PENDULIX_BUILD_DIR: the build)
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const {spawn, spawnSync} = require("node:child_process");
const {parseXml} = require("../lib/junit_xml.js");

const repository = path.join(__dirname, "..", "..");
const suite = path.join(repository, "examples", "pendulix-suite");
const build = path.resolve(process.env.PENDULIX_BUILD_DIR || path.join(repository, "build"));

// Runs the suite with these variables and, when given, a settings file of this text; with
// copied, a copy of it outside the repository, as a developer copies it into their tree,
// told where the repository is.
function runSuite(variables, settings, copied = false) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "pendulix-example-"));
    let program = suite;
    if (copied) {
        program = path.join(folder, "ci", "pendulix-suite");
        fs.mkdirSync(path.dirname(program));
        fs.copyFileSync(suite, program);
        fs.chmodSync(program, 0o755);
        variables = {PENDULIX_REPOSITORY : repository, ...variables};
    }
    const env = {
        ...process.env,
        PENDULIX_BUILD_DIR : build,
        RESULTS : path.join(folder, "results"),
        ...variables
    };
    if (settings !== undefined) {
        env.SETTINGS = path.join(folder, "matrix.settings");
        fs.writeFileSync(env.SETTINGS, settings);
    }
    const run =
        spawnSync(program, [], {env, encoding : "utf8", stdio : [ "ignore", "pipe", "pipe" ]});
    return {run, folder, results : env.RESULTS};
}

// A settings file's settings, in order: {name, options} (the runner's options).
const settingRows = (text) =>
    text.split("\n").filter((line) => !/^\s*(#|$)/.test(line)).map((line) => {
        const fields = line.split("|").map((field) => field.trim());
        return {name : fields[0], options : fields[1]};
    });

// A setting's JUnit XML as {cases, failing, skipped, errors}: its test cases' names, those
// with a failure, those skipped (not judged), those in error.
function readJunit(file) {
    const root = parseXml(fs.readFileSync(file, "utf8"));
    assert.strictEqual(root.name, "testsuites", file);
    const cases = root.children.flatMap((s) => s.children);
    const having = (child) =>
        cases.filter((c) => c.children.some((k) => k.name === child)).map((c) => c.attributes.name);
    return {
        cases : cases.map((c) => c.attributes.name),
        failing : having("failure"),
        skipped : having("skipped"),
        errors : having("error")
    };
}

// The PCs: the shipped matrix, the setting wrong on purpose and the finding it must fail.
const pcCases = [
    {
        title : "QEMU (FreeDOS): a declaration that does not match the RTC's rate",
        variables : {RUNNER : "qemu", EMULATOR : "qemu-system-i386"},
        shipped : "qemu.settings",
        wrong : "rtc-declared-512 | | /RTC 256 | --rtc-hz 512",
        finding : "rtc",
    },
    {
        title : "DOSBox 0.74: a cycles figure the host cannot keep up with",
        variables : {RUNNER : "dosbox", EMULATOR : "dosbox"},
        shipped : "dosbox.settings",
        wrong : "too-fast | --cycles 300000 | | --profile dosbox",
        finding : "pace",
        copied : true,
    },
];

for (const pc of pcCases) {
    test(pc.title, () => {
        const shipped = fs.readFileSync(path.join(repository, "examples", pc.shipped), "utf8");
        const rows = [...settingRows(shipped), ...settingRows(pc.wrong) ];
        const right = rows.slice(0, -1).map((row) => row.name);
        const wrongName = rows[rows.length - 1].name;
        const {run, folder, results} = runSuite(pc.variables, `${shipped}${pc.wrong}\n`, pc.copied);
        try {
            const said = `${run.stdout}${run.stderr}`;
            assert.strictEqual(run.status, 1, said);
            const verdicts = run.stdout.split("\n")
                                 .filter((l) => /^(PASS|FAIL) /.test(l))
                                 .map((l) => l.split(/[ :]/).slice(0, 2).join(" "));
            assert.deepStrictEqual(verdicts,
                                   [...right.map((n) => `PASS ${n}`), `FAIL ${wrongName}` ], said);
            for (const {name, options} of rows) {
                const junit = readJunit(path.join(results, `${name}.xml`));
                // Every finding a case, the pace judged where the emulator keeps real time
                // (DOSBox, QEMU without -icount): the runner's real time reached
                // pendulix-check.
                assert.ok(junit.cases.includes("pace") && junit.cases.length > 1,
                          `${name}: ${junit.cases}`);
                const realTime = pc.variables.RUNNER === "dosbox" ||
                                 options.split(/\s+/).includes("--real-time");
                assert.strictEqual(!junit.skipped.includes("pace"), realTime,
                                   `${name}: the pace judged or not\n${said}`);
                assert.deepStrictEqual(junit.errors, [], name);
                assert.deepStrictEqual(junit.failing, name === wrongName ? [ pc.finding ] : [],
                                       `${name}\n${said}`);
                assert.ok(fs.statSync(path.join(results, name, "RUN.TXT")).size > 0, name);
                assert.strictEqual(
                    JSON.parse(fs.readFileSync(path.join(results, `${name}.json`), "utf8"))
                        .exit_status,
                    name === wrongName ? 1 : 0, name);
            }
        } finally {
            fs.rmSync(folder, {recursive : true, force : true});
        }
    });
}

test("a wrong variable or settings file is refused before anything runs", () => {
    const good = "stock | --cycles 3000 | | --profile dosbox\n";
    const dosbox = {RUNNER : "dosbox", EMULATOR : "dosbox"};
    const refusals = [
        {variables : {RUNNER : "bochs"}, settings : good, says : /RUNNER must be qemu or dosbox/},
        {
            variables : {...dosbox, EMULATOR : "/nowhere/dosbox"},
            settings : good,
            says : /EMULATOR names no program/
        },
        {
            variables : {...dosbox, FLOPPY : "/etc/hostname"},
            settings : good,
            says : /FLOPPY is for RUNNER=qemu/
        },
        {
            variables : {RUNNER : "qemu", FLOPPY : "/nowhere/floppy.img"},
            settings : good,
            says : /FLOPPY names no file/
        },
        {variables : {...dosbox, DURATION : "5s"}, settings : good, says : /DURATION must be/},
        {
            variables : {...dosbox, PENDULIX_BUILD_DIR : "/nowhere"},
            settings : good,
            says : /no \/nowhere\/pendulix-check/
        },
        {
            variables : {...dosbox, PENDULIX_REPOSITORY : "/nowhere"},
            settings : good,
            says : /no runner \/nowhere\//
        },
        {
            variables : {...dosbox, SETTINGS : "/nowhere/matrix"},
            says : /SETTINGS names no readable file/
        },
        {variables : dosbox, settings : "# only a comment\n\n", says : /holds no setting/},
        {
            variables : dosbox,
            settings : "stock | --cycles 3000 | --profile dosbox\n",
            says : /line 1: four fields split by \|/
        },
        {
            variables : dosbox,
            settings : "a | b | c | d | e\n",
            says : /line 1: four fields split by \|/
        },
        {variables : dosbox, settings : "a b | | | \n", says : /line 1: a name of letters/},
        {variables : dosbox, settings : `${good}\n${good}`, says : /line 3: the name stock twice/},
        {
            variables : dosbox,
            settings : "x | | /RTC 1024 > NUL | \n",
            says : /line 1: CLOCKS.COM's options are words/
        },
        {variables : dosbox, settings : "x | | | --rtc-hz fast\n", says : /line 1: .*--rtc-hz/},
        {
            variables : dosbox,
            settings : "x | | | --no-such-option\n",
            says : /line 1: .*--no-such-option/
        },
    ];
    for (const refusal of refusals) {
        const {run, folder, results} = runSuite(refusal.variables, refusal.settings);
        try {
            const said = JSON.stringify(refusal);
            assert.strictEqual(run.status, 2, `${said}: ${run.stdout}${run.stderr}`);
            assert.match(run.stderr, refusal.says, said);
            assert.strictEqual(run.stdout, "", said);
            assert.ok(!fs.existsSync(results), `${said}: results made`);
        } finally {
            fs.rmSync(folder, {recursive : true, force : true});
        }
    }
    // Results of another run are not mixed in.
    const {run, folder} = runSuite({...dosbox, RESULTS : repository}, "x | | | \n");
    fs.rmSync(folder, {recursive : true, force : true});
    assert.strictEqual(run.status, 2, run.stderr);
    assert.match(run.stderr, /RESULTS must be a folder that is absent or empty/);
    // An argument, which it takes none of.
    const argument = spawnSync(suite, [ "dosbox" ], {encoding : "utf8"});
    assert.strictEqual(argument.status, 2);
    assert.match(argument.stderr, /takes no arguments/);
});

test("Ctrl-C ends the suite in the middle of a setting, the settings after it not run", async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "pendulix-example-"));
    try {
        const settings = path.join(folder, "matrix.settings");
        fs.writeFileSync(
            settings,
            "first | --cycles 3000 | | --profile dosbox\nsecond | --cycles 3000 | | --profile dosbox\n");
        const results = path.join(folder, "results");
        const env = {
            ...process.env,
            PENDULIX_BUILD_DIR : build,
            RUNNER : "dosbox",
            EMULATOR : "dosbox",
            SETTINGS : settings,
            RESULTS : results
        };
        // A process group of its own, as a terminal's foreground job, for Ctrl-C to reach
        // every process of.
        const child =
            spawn(suite, [], {env, detached : true, stdio : [ "ignore", "pipe", "pipe" ]});
        let said = "";
        child.stdout.on("data", (data) => { said += data; });
        child.stderr.on("data", (data) => { said += data; });
        const ended =
            new Promise((resolve) => child.on("exit", (code, signal) => resolve({code, signal})));
        // Two seconds into the first run (its log is there once the runner has started).
        const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
        for (let tries = 0; !fs.existsSync(path.join(results, "first.log")) && tries < 200; ++tries)
            await sleep(50);
        await sleep(2000);
        process.kill(-child.pid, "SIGINT");
        const {code} = await ended;
        assert.strictEqual(code, 130, said);
        assert.doesNotMatch(said, /^(PASS|FAIL) /m);
        assert.ok(!fs.existsSync(path.join(results, "second")), `the second setting ran: ${said}`);
        // No emulator of the group is left.
        assert.throws(() => process.kill(-child.pid, 0), /ESRCH/);
    } finally {
        fs.rmSync(folder, {recursive : true, force : true});
    }
});
