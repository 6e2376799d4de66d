#!/usr/bin/env node
// Serves one folder (the built page, build/web/) over http on 127.0.0.1 only, for
// scripts/run-in-browser and the browser tests:
//
//   node serve.js --root DIR [--port N]
//
// Only GET and HEAD of files inside DIR are answered; "/" is DIR/index.html. A path that
// leaves DIR (through "..", an encoded separator or a symbolic link), names a folder or
// holds a NUL is refused, and nothing outside DIR is ever read. Each file goes out with
// the type its extension says (.wasm as application/wasm, which WebAssembly's streaming
// compile requires). Port 0 (the default for tests) takes any free port; the URL of the
// page is printed on standard output once the server listens. It runs until stopped
// (Ctrl-C, or SIGTERM).
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");

// Never all addresses: the page runs an emulator and serves files, for this machine only.
const HOST = "127.0.0.1";
const DEFAULT_PORT = 8000;

const TYPES = {
    ".html" : "text/html; charset=utf-8",
    ".css" : "text/css; charset=utf-8",
    ".js" : "text/javascript; charset=utf-8",
    ".wasm" : "application/wasm",
    ".json" : "application/json",
    ".png" : "image/png",
    ".txt" : "text/plain; charset=us-ascii",
    ".com" : "application/octet-stream"
};

const USAGE = "usage: serve.js --root DIR [--port N]";

class UsageError extends Error {}

// A port number from the command line: 0 (any free port) to 65535, decimal digits only.
function parsePort(text) {
    if (!/^[0-9]{1,5}$/.test(text) || Number(text) > 65535)
        throw new UsageError(`--port takes a number from 0 to 65535, not "${text}"`);
    return Number(text);
}

function parseArguments(argv) {
    const options = {root : null, port : DEFAULT_PORT};
    for (let i = 0; i < argv.length; i++) {
        const word = argv[i];
        if (word === "--root" || word === "--port") {
            if (i + 1 >= argv.length)
                throw new UsageError(`${word} needs a value`);
            const value = argv[++i];
            if (word === "--root")
                options.root = value;
            else
                options.port = parsePort(value);
        } else {
            throw new UsageError(`unknown option ${word}`);
        }
    }
    if (!options.root)
        throw new UsageError("--root is needed");
    return options;
}

// The file inside `root` (a real path, no symbolic links in it) that the request path
// names, or null when it names nothing that may be served.
function resolveRequest(root, requestUrl) {
    const pathname = requestUrl.split("?")[0].split("#")[0];
    let decoded;
    try {
        decoded = decodeURIComponent(pathname);
    } catch (error) {
        return null;
    }
    if (!decoded.startsWith("/") || decoded.includes("\0") || decoded.includes("\\"))
        return null;
    const relative = decoded === "/" ? "index.html" : decoded.slice(1);
    if (relative.split("/").some((part) => part === ".." || part === "."))
        return null;
    const candidate = path.join(root, relative);
    let real;
    try {
        real = fs.realpathSync(candidate);
    } catch (error) {
        return null;
    }
    if (!real.startsWith(root + path.sep))
        return null;
    if (!fs.statSync(real).isFile())
        return null;
    return real;
}

function answer(response, status, text) {
    response.writeHead(status, {"Content-Type" : "text/plain; charset=utf-8"});
    response.end(`${text}\n`);
}

function handle(root, request, response) {
    if (request.method !== "GET" && request.method !== "HEAD") {
        response.setHeader("Allow", "GET, HEAD");
        answer(response, 405, "only GET and HEAD");
        return;
    }
    const file = resolveRequest(root, request.url);
    if (file === null) {
        answer(response, 404, "not found");
        return;
    }
    const type = TYPES[path.extname(file).toLowerCase()] || "application/octet-stream";
    response.writeHead(200, {
        "Content-Type" : type,
        "Content-Length" : fs.statSync(file).size,
        "Cache-Control" : "no-cache",
        "X-Content-Type-Options" : "nosniff"
    });
    if (request.method === "HEAD") {
        response.end();
        return;
    }
    fs.createReadStream(file).pipe(response);
}

// Starts serving `rootFolder` on 127.0.0.1:`port`; resolves to the http.Server once it
// listens (its address().port is the port taken when `port` is 0).
function startServer(rootFolder, port) {
    const root = fs.realpathSync(rootFolder);
    if (!fs.statSync(root).isDirectory())
        throw new Error(`${rootFolder} is not a folder`);
    const server = http.createServer((request, response) => handle(root, request, response));
    return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(port, HOST, () => {
            server.off("error", reject);
            resolve(server);
        });
    });
}

function pageUrl(server) { return `http://${HOST}:${server.address().port}/index.html`; }

async function main() {
    let options;
    try {
        options = parseArguments(process.argv.slice(2));
    } catch (error) {
        process.stderr.write(`serve.js: ${error.message} (${USAGE})\n`);
        process.exit(2);
    }
    let server;
    try {
        server = await startServer(options.root, options.port);
    } catch (error) {
        process.stderr.write(`serve.js: cannot serve ${options.root} on ${HOST}:${options.port}: ` +
                             `${error.message}\n`);
        process.exit(1);
    }
    process.stdout.write(`${pageUrl(server)}\n`);
    // Open connections (a browser keeps them) would hold a graceful close: end at once.
    const stop = () => process.exit(0);
    process.on("SIGINT", stop);
    process.on("SIGTERM", stop);
}

if (require.main === module)
    main();

module.exports = {
    HOST,
    DEFAULT_PORT,
    parsePort,
    parseArguments,
    resolveRequest,
    startServer,
    pageUrl
};
