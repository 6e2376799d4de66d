// The page's server (web/serve.js, which scripts/run-in-browser runs) and the script's
// own command line, on Node's test runner.
"use strict";

const assert = require("assert");
const {spawnSync} = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const {test, before, after} = require("node:test");

const {startServer, parsePort, HOST} = require("../../web/serve.js");

const RUN_IN_BROWSER = path.join(__dirname, "..", "..", "scripts", "run-in-browser");

// A page folder with a file of each type, a subfolder, and a link to a file outside it.
let folder;
let root;
let server;

before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), "pendulix-serve-"));
    root = path.join(folder, "web");
    fs.mkdirSync(path.join(root, "emulators"), {recursive : true});
    fs.writeFileSync(path.join(root, "index.html"), "<!DOCTYPE html>page");
    fs.writeFileSync(path.join(root, "emulators", "wdosbox.wasm"), "\0asm");
    fs.writeFileSync(path.join(root, "emulators", "wdosbox.js"), "// script");
    fs.writeFileSync(path.join(root, "PENDULIX.COM"), "MZ");
    fs.writeFileSync(path.join(folder, "secret.txt"), "outside the page");
    fs.symlinkSync(path.join(folder, "secret.txt"), path.join(root, "link.txt"));
    server = await startServer(root, 0);
});

after(() => {
    server.close();
    fs.rmSync(folder, {recursive : true, force : true});
});

// One request with the path sent exactly as given (no normalising of "..").
function request(method, rawPath) {
    return new Promise((resolve, reject) => {
        const call = http.request(
            {host : HOST, port : server.address().port, method, path : rawPath}, (response) => {
                let body = "";
                response.on("data", (chunk) => { body += chunk; });
                response.on("end", () => resolve({
                                       status : response.statusCode,
                                       type : response.headers["content-type"],
                                       body
                                   }));
            });
        call.on("error", reject);
        call.end();
    });
}

test("listens on 127.0.0.1 only",
     () => { assert.strictEqual(server.address().address, "127.0.0.1"); });

test("serves each file with the type its extension says", async () => {
    const cases = [
        {path : "/", type : "text/html; charset=utf-8", body : "<!DOCTYPE html>page"},
        {path : "/index.html?autostart=1&tail=5", type : "text/html; charset=utf-8"},
        {path : "/emulators/wdosbox.wasm", type : "application/wasm", body : "\0asm"},
        {path : "/emulators/wdosbox.js", type : "text/javascript; charset=utf-8"},
        {path : "/PENDULIX.COM", type : "application/octet-stream", body : "MZ"}
    ];
    for (const c of cases) {
        const answer = await request("GET", c.path);
        assert.strictEqual(answer.status, 200, c.path);
        assert.strictEqual(answer.type, c.type, c.path);
        if (c.body !== undefined)
            assert.strictEqual(answer.body, c.body, c.path);
    }
});

test("serves nothing outside the folder, no folder and no odd name", async () => {
    const refused = [
        "/../secret.txt", "/emulators/../../secret.txt", "/%2e%2e/secret.txt",
        "/emulators%2f..%2f..%2fsecret.txt", "/..%5csecret.txt", "/link.txt", "/emulators",
        "/emulators/", "/index.html%00.png", "/missing.html", "/%E0%A4%A", "//etc/passwd"
    ];
    for (const rawPath of refused) {
        const answer = await request("GET", rawPath);
        assert.strictEqual(answer.status, 404, rawPath);
        assert.ok(!answer.body.includes("outside the page"), rawPath);
    }
});

test("answers only GET and HEAD", async () => {
    assert.strictEqual((await request("HEAD", "/index.html")).status, 200);
    assert.strictEqual((await request("HEAD", "/index.html")).body, "");
    assert.strictEqual((await request("POST", "/index.html")).status, 405);
    assert.strictEqual((await request("PUT", "/new.html")).status, 405);
});

test("takes ports from 0 to 65535 only", () => {
    assert.strictEqual(parsePort("0"), 0);
    assert.strictEqual(parsePort("65535"), 65535);
    for (const bad of ["65536", "-1", "80x", "", "1e3"])
        assert.throws(() => parsePort(bad), /--port/, bad);
});

test("run-in-browser answers --help and refuses bad arguments before it builds", () => {
    const help = spawnSync(RUN_IN_BROWSER, [ "--help" ], {encoding : "utf8"});
    assert.strictEqual(help.status, 0);
    assert.match(help.stdout, /^usage: scripts\/run-in-browser \[--port N\]/);
    const cases = [
        {args : [ "--verbose" ], message : /unknown argument: --verbose/},
        {args : [ "--port" ], message : /--port needs a number/},
        {args : [ "--port", "http" ], message : /not "http"/},
        {args : [ "--port=70000" ], message : /not "70000"/}
    ];
    for (const c of cases) {
        const run = spawnSync(RUN_IN_BROWSER, c.args, {encoding : "utf8"});
        assert.strictEqual(run.status, 2, c.args.join(" "));
        assert.match(run.stderr, c.message);
        assert.match(run.stderr, /usage:/);
        assert.strictEqual(run.stdout, "");
    }
});
