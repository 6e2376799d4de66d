// pendulix-check --junit read back as a CI's JUnit reader reads it: a small XML parser
// that takes well-formed XML 1.0 only (no raw control characters, no stray "&" or "<",
// matching tags), then every file of the report table and a few hostile ones in one call,
// each test case held to the JSON of the same call: one per finding in its order, a
// failure carrying the finding's text where it is not as declared, skipped where it is
// not judged, and one test case in error for a file that cannot be read.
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

// The characters XML 1.0 holds, as text or as references.
const xmlChar = (c) => c === 0x9 || c === 0xa || c === 0xd || (c >= 0x20 && c <= 0xd7ff) ||
                       (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);

// A document as {name, attributes, children}; throws on anything that is not
// well-formed. Text between elements must be blank (JUnit's elements here hold none).
function parseXml(text) {
    for (const ch of text)
        if (!xmlChar(ch.codePointAt(0)))
            throw new Error(`character ${ch.codePointAt(0).toString(16)} not allowed in XML`);
    let at = 0;
    const fail = (why) => { throw new Error(`${why} at ${at}: ${JSON.stringify(text.slice(at, at + 30))}`); };
    const decode = (raw) => raw.replace(/&([^;]*);|[&<]/g, (whole, ref) => {
        if (ref === undefined)
            fail(`a bare ${whole}`);
        const named = {amp : "&", lt : "<", gt : ">", quot : "\"", apos : "'"};
        if (Object.hasOwn(named, ref))
            return named[ref];
        const number = /^#x([0-9a-fA-F]+)$/.exec(ref) || /^#([0-9]+)$/.exec(ref);
        if (!number)
            fail(`an unknown entity &${ref};`);
        const point = parseInt(number[1], ref[1] === "x" ? 16 : 10);
        if (!xmlChar(point))
            fail(`a reference to ${point}, not an XML character`);
        return String.fromCodePoint(point);
    });
    const blank = () => { while (/\s/.test(text[at] || "")) ++at; };
    const name = () => {
        const match = /^[A-Za-z_][\w.-]*/.exec(text.slice(at));
        if (!match)
            fail("a name expected");
        at += match[0].length;
        return match[0];
    };
    const element = () => {
        if (text[at] !== "<")
            fail("an element expected");
        ++at;
        const node = {name : name(), attributes : {}, children : []};
        for (;;) {
            blank();
            if (text.startsWith("/>", at)) {
                at += 2;
                return node;
            }
            if (text[at] === ">") {
                ++at;
                break;
            }
            const key = name();
            if (Object.hasOwn(node.attributes, key))
                fail(`attribute ${key} twice`);
            if (text[at] !== "=" || text[at + 1] !== "\"")
                fail("=\" expected");
            const end = text.indexOf("\"", at + 2);
            if (end < 0)
                fail("an attribute not closed");
            node.attributes[key] = decode(text.slice(at + 2, end));
            at = end + 1;
        }
        for (;;) {
            blank();
            if (text.startsWith("</", at)) {
                at += 2;
                if (name() !== node.name)
                    fail(`</${node.name}> expected`);
                blank();
                if (text[at++] !== ">")
                    fail("> expected");
                return node;
            }
            node.children.push(element());
        }
    };
    if (text.startsWith("<?xml")) {
        const end = text.indexOf("?>");
        if (end < 0)
            fail("the declaration not closed");
        at = end + 2;
    }
    blank();
    const root = element();
    blank();
    if (at !== text.length)
        fail("content after the root element");
    return root;
}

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
