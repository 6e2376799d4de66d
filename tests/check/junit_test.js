// pendulix-check --junit read back as a CI's JUnit reader reads it: the small XML parser
// of tests/lib/junit_xml.js, which takes well-formed XML 1.0 only, then every file of the
// report table and a few hostile ones in one call, each test case held to the JSON of the
// same call: one per finding in its order, a failure carrying the finding's text where it
// is not as declared, skipped where it is not judged, and one test case in error for a
// file that cannot be read.
//
//   node --test tests/check/junit_test.js   (PENDULIX_BUILD_DIR: the build folder)
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const {spawnSync} = require("node:child_process");

const build = process.env.PENDULIX_BUILD_DIR || path.join(__dirname, "..", "..", "build");
const check = path.resolve(build, "pendulix-check");
const reports = path.join(__dirname, "reports");

const {parseXml} = require("../lib/junit_xml.js");

test("the parser refuses XML that is not well-formed", () => {
    for (const bad of ["<a>", "<a></b>", "<a x=\"1\" x=\"2\"/>", "<a x=\"&\"/>", "<a x=\"&bogus;\"/>",
                       "<a x=\"\x1b\"/>", "<a x=\"&#x1B;\"/>", "<a x=\"<\"/>", "<a/><b/>", "<a>text</a>"])
        assert.throws(() => parseXml(bad), Error, bad);
    assert.deepStrictEqual(parseXml("<?xml version=\"1.0\"?>\n<a x=\"&lt;&#xE9;&#10;\"><b/></a>\n"),
                           {name : "a", attributes : {x : "<\u00e9\n"}, children : [{name : "b", attributes : {}, children : []}]});
});

// What a text of the JSON is in the XML: every control character but tab and line ends,
// which XML 1.0 cannot hold, shown as \xHH.
const shown = (text) => text.replace(/[\x00-\x08\x0b\x0c\x0e-\x1f\x7f-\x9f]/g,
                                     (c) => "\\x" + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, "0"));

test("every file's findings as test cases, hostile names and bytes included", () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "pendulix-junit-"));
    try {
        // A report whose first line holds controls a terminal acts on and code page bytes,
        // under a name with markup characters and UTF-8 in it.
        const hostile = path.join(folder, "a&b <\"'> é.txt");
        fs.writeFileSync(hostile, Buffer.from("Pendulix: Version 2.58 \x1b]0;x\x07 \x9b \xc2\x9b \x7f \xf8 \x01|\r\n", "latin1"));
        const files = fs.readdirSync(reports).filter((n) => n.endsWith(".txt")).sort().map((n) => path.join(reports, n));
        files.push(hostile, path.join(folder, "missing.txt"));
        const out = path.join(folder, "junit.xml");
        const run = spawnSync(check, ["--json", "--junit", out, ...files], {encoding : "utf8"});
        assert.strictEqual(run.status, 2, run.stderr);
        const json = JSON.parse(run.stdout);
        const xml = fs.readFileSync(out, "utf8");
        assert.match(xml, /^[\x09\x0a\x20-\x7e]*$/, "plain ASCII");
        const root = parseXml(xml);
        assert.strictEqual(root.name, "testsuites");
        assert.strictEqual(root.children.length, files.length);
        const total = {tests : 0, failures : 0, errors : 0, skipped : 0};
        for (const [i, suite] of root.children.entries()) {
            const file = json.files[i];
            assert.strictEqual(suite.name, "testsuite");
            assert.strictEqual(suite.attributes.name, files[i]);
            const count = {tests : suite.children.length, failures : 0, errors : 0, skipped : 0};
            if (file.failure) {
                assert.strictEqual(suite.children.length, 1);
                const [testcase] = suite.children;
                assert.deepStrictEqual(testcase.attributes, {classname : files[i], name : "report"});
                const [error] = testcase.children;
                assert.strictEqual(error.name, "error");
                assert.strictEqual(error.attributes.type, file.failure.kind);
                const line = file.failure.line > 0 ? `line ${file.failure.line}: ` : "";
                assert.strictEqual(error.attributes.message,
                                   shown(`${line}${file.failure.kind}: expected ${file.failure.expected}; found ${file.failure.found}`));
                count.errors = 1;
            } else {
                const findings = Object.entries(file.findings);
                assert.deepStrictEqual(suite.children.map((c) => c.attributes.name), findings.map(([name]) => name));
                for (const [k, [name, finding]] of findings.entries()) {
                    const testcase = suite.children[k];
                    assert.strictEqual(testcase.attributes.classname, files[i]);
                    const wanted = finding.as_declared === true ? []
                                   : [{name : finding.as_declared === null ? "skipped" : "failure",
                                       attributes : finding.as_declared === null ? {message : shown(finding.text)}
                                                                                 : {type : "not_as_declared", message : shown(finding.text)},
                                       children : []}];
                    assert.deepStrictEqual(testcase.children, wanted, `${files[i]}: ${name}`);
                    count.failures += finding.as_declared === false ? 1 : 0;
                    count.skipped += finding.as_declared === null ? 1 : 0;
                }
            }
            for (const key of Object.keys(count)) {
                assert.strictEqual(suite.attributes[key], String(count[key]), `${files[i]}: ${key}`);
                total[key] += count[key];
            }
        }
        for (const key of Object.keys(total))
            assert.strictEqual(root.attributes[key], String(total[key]), key);
        // The hostile first line: its controls shown, the bytes of its code page kept (C2h
        // is Â there, not half of a UTF-8 character).
        const found = root.children[files.length - 2].children[0].children[0].attributes.message;
        assert.ok(found.includes("\\x1B]0;x\\x07 \\x9B \u00c2\\x9B \\x7F \u00f8 \\x01|"), found);
    } finally {
        fs.rmSync(folder, {recursive : true});
    }
});
