// The page's server (web/serve.js, which scripts/run-in-browser runs) and the script's
// own command line, on Node's test runner.
"use strict";

const assert = require("assert");
const {spawn, spawnSync} = require("child_process");
const fs = require("fs");
const http = require("http");
const net = require("net");
const os = require("os");
const path = require("path");
const {test, before, after} = require("node:test");

const {startServer, parsePort, parseArguments, HOST} = require("../../web/serve.js");

const REPOSITORY = path.join(__dirname, "..", "..");
const RUN_IN_BROWSER = path.join(REPOSITORY, "scripts", "run-in-browser");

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
    fs.writeFileSync(path.join(root, "empty.txt"), "");
    fs.writeFileSync(path.join(folder, "secret.txt"), "outside the page");
    fs.symlinkSync(path.join(folder, "secret.txt"), path.join(root, "link.txt"));
    // A sibling whose name begins with the page folder's: outside it all the same.
    fs.mkdirSync(path.join(folder, "web-private"));
    fs.writeFileSync(path.join(folder, "web-private", "secret.txt"), "outside the page");
    fs.symlinkSync(path.join(folder, "web-private", "secret.txt"),
                   path.join(root, "private-link.txt"));
    server = await startServer(root, 0);
});

after(() => {
    // A case that failed may have left a request unanswered.
    server.closeAllConnections();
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

// A download the client drops once the answer has begun: the socket is destroyed at the
// first piece of the body, long before the file is sent.
function droppedDownload(rawPath) {
    return new Promise((resolve, reject) => {
        const call =
            http.get({host : HOST, port : server.address().port, path : rawPath}, (response) => {
                response.once("data", () => {
                    call.destroy();
                    resolve(response.statusCode);
                });
            });
        call.on("error", (error) => {
            if (!call.destroyed)
                reject(error);
        });
    });
}

// One GET whose answer may be cut short: its status, and whether the body came whole.
function getWhole(rawPath) {
    return new Promise((resolve, reject) => {
        const call =
            http.get({host : HOST, port : server.address().port, path : rawPath}, (response) => {
                response.on("data", () => {});
                response.on("error", () => {});
                response.on("close",
                            () =>
                                resolve({status : response.statusCode, whole : response.complete}));
            });
        call.on("error", reject);
    });
}

// This process's descriptors open on `file` (the server runs in it; the client never
// opens the file), read from /proc/self/fd.
function descriptorsOn(file) {
    let count = 0;
    for (const fd of fs.readdirSync("/proc/self/fd")) {
        try {
            if (fs.readlinkSync(`/proc/self/fd/${fd}`).startsWith(file))
                count++;
        } catch (error) {
            // The descriptor of the listing itself, closed by now.
        }
    }
    return count;
}

// The server closes a descriptor a moment after the client has gone: wait for it, up to
// a bound that only a leak reaches. Gives the descriptors still open on `file`.
async function descriptorsLeftOn(file) {
    const deadline = Date.now() + 10000;
    while (descriptorsOn(file) > 0 && Date.now() < deadline)
        await new Promise((resolve) => setTimeout(resolve, 20));
    return descriptorsOn(file);
}

// Runs `body` with fs[call] of the file `file` (by its path for open, its descriptor for
// read) replaced by `fault(original, args)`; resolves to how often the fault was met.
async function withFault(call, file, fault, body) {
    const original = fs[call];
    let met = 0;
    fs[call] = function(...args) {
        const target =
            call === "open" ? String(args[0]) : fs.readlinkSync(`/proc/self/fd/${args[0]}`);
        if (!target.startsWith(file))
            return original.apply(fs, args);
        met++;
        return fault(original, args);
    };
    try {
        await body();
    } finally {
        fs[call] = original;
    }
    return met;
}

// The error a call of fs gives to its callback instead of doing its work.
function failWith(code) {
    return (original, args) => {
        const callback = args[args.length - 1];
        process.nextTick(callback, Object.assign(new Error(`${code}: injected`), {code}));
    };
}

// The call done `done` times, then failing with `code`.
function failAfter(done, code) {
    let calls = 0;
    return (original, args) =>
               calls++ < done ? original.apply(fs, args) : failWith(code)(original, args);
}

test("listens on 127.0.0.1 only",
     () => { assert.strictEqual(server.address().address, "127.0.0.1"); });

test("serves each file with the type its extension says", async () => {
    const cases = [
        {path : "/", type : "text/html; charset=utf-8", body : "<!DOCTYPE html>page"},
        {path : "/index.html?autostart=1&tail=5", type : "text/html; charset=utf-8"},
        {path : "/emulators/wdosbox.wasm", type : "application/wasm", body : "\0asm"},
        {path : "/emulators/wdosbox.js", type : "text/javascript; charset=utf-8"},
        {path : "/PENDULIX.COM", type : "application/octet-stream", body : "MZ"},
        {path : "/empty.txt", type : "text/plain; charset=us-ascii", body : ""}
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
        "/emulators%2f..%2f..%2fsecret.txt", "/..%5csecret.txt", "/link.txt",
        "/private-link.txt", "/../web-private/secret.txt", "/emulators",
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

// A request the server never answers would hold a case for ever: each ends within this.
const CASE_LIMIT = {
    timeout : 30000
};

test("closes the file of every download the client drops", CASE_LIMIT, async () => {
    // Larger than what the socket buffers of both ends take in, so that every download
    // is cut off with most of the file unsent; sparse, so it costs no disk.
    const big = path.join(root, "emulators", "big.wasm");
    fs.writeFileSync(big, "");
    fs.truncateSync(big, 64 * 1024 * 1024);
    try {
        for (let i = 0; i < 20; i++)
            assert.strictEqual(await droppedDownload("/emulators/big.wasm"), 200);
        assert.strictEqual(await descriptorsLeftOn(big), 0, "descriptors left open on the file");
        assert.strictEqual((await request("GET", "/index.html")).status, 200);
    } finally {
        fs.rmSync(big);
    }
});

test("a file that goes or cannot be opened or read is answered, and the server stays up",
     CASE_LIMIT, async () => {
         const file = path.join(root, "fault.txt");
         const cases = [
             {
                 what : "removed between the check and the open",
                 call : "open",
                 fault : (original, args) => {
                     fs.rmSync(file);
                     return original.apply(fs, args);
                 },
                 status : 404,
                 whole : true
             },
             {
                 what : "no descriptor left",
                 call : "open",
                 fault : failWith("EMFILE"),
                 status : 500,
                 whole : true
             },
             {
                 what : "a read error at once",
                 call : "read",
                 fault : failWith("EIO"),
                 status : 500,
                 whole : true
             },
             {
                 what : "a read error after the first piece",
                 call : "read",
                 fault : failAfter(1, "EIO"),
                 status : 200,
                 whole : false
             }
         ];
         for (const c of cases) {
             // Two pieces of a file stream (64 KiB each).
             fs.writeFileSync(file, "x".repeat(100000));
             let answer;
             const met = await withFault(c.call, file, c.fault,
                                         async () => { answer = await getWhole("/fault.txt"); });
             assert.ok(met > 0, `${c.what}: the fault was met`);
             assert.strictEqual(answer.status, c.status, c.what);
             assert.strictEqual(answer.whole, c.whole, c.what);
             assert.strictEqual(await descriptorsLeftOn(file), 0, `${c.what}: descriptors left`);
             assert.strictEqual((await request("GET", "/index.html")).status, 200, c.what);
             fs.rmSync(file, {force : true});
         }
     });

// Sends `requests` (raw HTTP/1.1, on one connection, the last with "Connection: close")
// and gives every byte the server sent until it closed. `atFirstData` runs once the first
// bytes have come, with the connection's reading paused until it has returned.
function exchange(requests, atFirstData) {
    return new Promise((resolve, reject) => {
        const socket = net.connect(server.address().port, HOST);
        const pieces = [];
        let first = true;
        socket.on("data", (piece) => {
            pieces.push(piece);
            if (!first)
                return;
            first = false;
            socket.pause();
            atFirstData();
            socket.resume();
        });
        socket.on("error", reject);
        socket.on("close", () => resolve(Buffer.concat(pieces)));
        socket.write(requests.join(""));
    });
}

// The answers in `bytes`, read by their Content-Length: status, announced length and the
// body bytes that came for each; the last may be cut short.
function answersIn(bytes) {
    const answers = [];
    let at = 0;
    while (at < bytes.length) {
        const headEnd = bytes.indexOf("\r\n\r\n", at);
        assert.ok(headEnd >= 0, `an answer's head at byte ${at}`);
        const head = bytes.subarray(at, headEnd).toString("latin1");
        const status = /^HTTP\/1\.1 ([0-9]{3}) /.exec(head);
        assert.ok(status, `an answer at byte ${at}, not "${head.slice(0, 40)}"`);
        const length = Number(/\r\ncontent-length: *([0-9]+)/i.exec(head)[1]);
        const body = Math.min(length, bytes.length - headEnd - 4);
        answers.push({status : Number(status[1]), length, body});
        at = headEnd + 4 + body;
    }
    return answers;
}

test("sends exactly the length it announced when the file changes while it is sent",
     CASE_LIMIT, async () => {
         // Larger than the socket buffers of both ends, so that most of the file is still
         // unread when the client's first piece arrives; sparse, so it costs no disk.
         const file = path.join(root, "changing.wasm");
         const size = 32 * 1024 * 1024;
         const get = (name, last) => `GET /${name} HTTP/1.1\r\nHost: ${HOST}\r\n` +
                                     (last ? "Connection: close\r\n" : "") + "\r\n";
         const cases = [
             {
                 what : "grows",
                 change : () => fs.appendFileSync(file, Buffer.alloc(4 * 1024 * 1024, 120)),
                 // The whole announced length, then the next answer from its first byte.
                 answers : [ {status : 200, length : size, body : size}, {status : 200} ]
             },
             {
                 what : "shrinks",
                 change : () => fs.truncateSync(file, size / 2),
                 // Cut short, and the connection closed rather than the next answer sent.
                 answers : [ {status : 200, length : size, short : true} ]
             }
         ];
         try {
             for (const c of cases) {
                 fs.writeFileSync(file, "");
                 fs.truncateSync(file, size);
                 const bytes = await exchange(
                     [ get("changing.wasm", false), get("index.html", true) ], c.change);
                 const answers = answersIn(bytes);
                 assert.strictEqual(answers.length, c.answers.length, c.what);
                 c.answers.forEach((expected, i) => {
                     assert.strictEqual(answers[i].status, expected.status, c.what);
                     if (expected.length !== undefined)
                         assert.strictEqual(answers[i].length, expected.length, c.what);
                     if (expected.body !== undefined)
                         assert.strictEqual(answers[i].body, expected.body, c.what);
                     if (expected.short)
                         assert.ok(answers[i].body < answers[i].length, c.what);
                 });
                 assert.strictEqual(await descriptorsLeftOn(file), 0, `${c.what}: descriptors`);
             }
         } finally {
             fs.rmSync(file, {force : true});
         }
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

test("serve.js takes each option as --name value and as --name=value", () => {
    const cases = [
        {args : [ "--root", "web", "--port", "0" ], options : {root : "web", port : 0}},
        {args : [ "--root=web", "--port=8080" ], options : {root : "web", port : 8080}},
        {args : [ "--root=a=b" ], options : {root : "a=b", port : 8000}},
        {args : [ "--root=web", "--port=" ], refusal : /--port takes a number/},
        {args : [ "--root" ], refusal : /--root needs a value/},
        {args : [ "--roots=web" ], refusal : /unknown option --roots=web/},
        {args : [ "--port=0" ], refusal : /--root is needed/}
    ];
    for (const c of cases) {
        if (c.refusal)
            assert.throws(() => parseArguments(c.args), c.refusal, c.args.join(" "));
        else
            assert.deepStrictEqual(parseArguments(c.args), c.options, c.args.join(" "));
    }
});

// A folder of programs that stand in for the tools run-in-browser looks for.
function toolFolder(folder, tools) {
    const bin = path.join(folder, "bin");
    fs.mkdirSync(bin, {recursive : true});
    for (const [name, target] of Object.entries(tools)) {
        if (target.startsWith("#!"))
            fs.writeFileSync(path.join(bin, name), target, {mode : 0o755});
        else
            fs.symlinkSync(target, path.join(bin, name));
    }
    return bin;
}

function which(tool) {
    return spawnSync("bash", [ "-c", `command -v ${tool}` ]).stdout.toString().trim();
}

test("run-in-browser's message for a missing compiler names a command that works", () => {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "pendulix-tools-"));
    try {
        // Only what the script needs before it looks for cmake and g++.
        const bin = toolFolder(scratch, {bash : which("bash"), dirname : which("dirname")});
        const run = spawnSync(RUN_IN_BROWSER, [], {encoding : "utf8", env : {PATH : bin}});
        assert.strictEqual(run.status, 1, run.stderr);
        const suggested = /\((scripts\/[^()]*) installs it\)/.exec(run.stderr);
        assert.ok(suggested, `a command in "${run.stderr}"`);
        // The tools are there on this machine, so the command has nothing to install.
        const install =
            spawnSync("bash", [ "-c", suggested[1] ], {cwd : REPOSITORY, encoding : "utf8"});
        assert.strictEqual(install.status, 0, `${suggested[1]}: ${install.stderr}`);
    } finally {
        fs.rmSync(scratch, {recursive : true, force : true});
    }
});

// Stands in for cmake: writes a build folder with a page in it, and only under
// $FAKE_ROOT, so that a build anywhere else fails.
const FAKE_CMAKE = `#!/usr/bin/env bash
set -eu
if [ "$1" = --build ]; then build=$2; else build=$4; fi
case "$(realpath -m "$build")" in
"$FAKE_ROOT"/*) ;;
*) echo "fake cmake: not under $FAKE_ROOT: $build" >&2; exit 1 ;;
esac
mkdir -p "$build/web"
if [ "$1" = --build ]; then echo "the page of $build" >"$build/web/index.html";
else echo "PAGE_FOLDER:INTERNAL=$build/web" >"$build/CMakeCache.txt"; fi
`;

// Runs run-in-browser with `args` and `env` until it prints the page's address; gives
// the page found there, and ends the server.
function servedPage(args, env) {
    return new Promise((resolve, reject) => {
        const child = spawn(RUN_IN_BROWSER, args, {env, stdio : [ "ignore", "pipe", "pipe" ]});
        let output = "";
        let errors = "";
        child.stderr.on("data", (chunk) => { errors += chunk; });
        child.stdout.on("data", (chunk) => {
            output += chunk;
            const address = /^(http:\/\/127\.0\.0\.1:[0-9]+\/index\.html)$/m.exec(output);
            if (!address)
                return;
            http.get(address[1], (response) => {
                    let body = "";
                    response.on("data", (piece) => { body += piece; });
                    response.on("end", () => {
                        child.kill();
                        resolve({output, body});
                    });
                }).on("error", reject);
        });
        child.on("exit", (status) => {
            if (!/^http/m.test(output))
                reject(new Error(`run-in-browser ended (${status}) before it served: ${errors}`));
        });
    });
}

test("run-in-browser builds and serves the page in PENDULIX_BUILD_DIR", CASE_LIMIT, async () => {
    const scratch = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), "pendulix-build-")));
    try {
        const bin = toolFolder(scratch, {cmake : FAKE_CMAKE});
        const cases = [
            {what : "--port N", args : [ "--port", "0" ], build : path.join(scratch, "one")},
            {what : "--port=N", args : [ "--port=0" ], build : path.join(scratch, "two")}
        ];
        for (const c of cases) {
            const env = {
                ...process.env,
                PATH : `${bin}:${process.env.PATH}`,
                FAKE_ROOT : scratch,
                PENDULIX_BUILD_DIR : c.build
            };
            const served = await servedPage(c.args, env);
            assert.strictEqual(served.body, `the page of ${c.build}\n`, c.what);
            assert.match(served.output, new RegExp(`^Serving ${c.build}/web/`, "m"), c.what);
        }
    } finally {
        fs.rmSync(scratch, {recursive : true, force : true});
    }
});

test("run-in-browser on a port in use says so in one line and prints no address", CASE_LIMIT,
     () => {
         const scratch = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), "pendulix-busy-")));
         try {
             const bin = toolFolder(scratch, {cmake : FAKE_CMAKE});
             const env = {
                 ...process.env,
                 PATH : `${bin}:${process.env.PATH}`,
                 FAKE_ROOT : scratch,
                 PENDULIX_BUILD_DIR : path.join(scratch, "build")
             };
             // The port of this file's own server, which is listening.
             const busy = String(server.address().port);
             const run = spawnSync(RUN_IN_BROWSER, [ "--port", busy ], {env, encoding : "utf8"});
             assert.strictEqual(run.status, 1, run.stderr);
             assert.strictEqual(run.stdout, "");
             assert.match(run.stderr, new RegExp(`^serve\\.js: cannot serve .* on ${HOST}:${
                                                     busy}: the port is in use.*\\n$`));
         } finally {
             fs.rmSync(scratch, {recursive : true, force : true});
         }
     });
