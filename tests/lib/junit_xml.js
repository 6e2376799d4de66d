// A small XML parser by a CI's JUnit reader's rules: well-formed XML 1.0 only (no raw
// control characters, no stray "&" or "<", matching tags). Shared by the tests that read
// JUnit XML back (tests/check/junit_test.js, tests/examples/example_suite.test.js).
"use strict";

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

module.exports = {parseXml};
