#!/usr/bin/env node
// Serves one folder (the built page, build/web/) over http on 127.0.0.1 only, for
// scripts/run-in-browser and the browser tests:
//
//   node serve.js --root DIR [--port N]   (or --root=DIR, --port=N)
//
// Only GET and HEAD of files inside DIR are answered; "/" is DIR/index.html. A path that
// leaves DIR (through "..", an encoded separator or a symbolic link), names a folder or
// holds a NUL is refused, and nothing outside DIR is ever read. Each file goes out with
// the type its extension says (.wasm as application/wasm, which WebAssembly's streaming
// compile requires). Port 0 (the default for tests) takes any free port; once the server
// listens it prints what it serves and, on a line of its own, the URL of the page on
// standard output; a port it cannot take is one line on standard error (status 1). It
// runs until stopped (Ctrl-C, or SIGTERM).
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

// The options, each as "--name value" or "--name=value".
function parseArguments(argv) {
    const options = {root : null, port : DEFAULT_PORT};
    for (let i = 0; i < argv.length; i++) {
        const [, name, joined] = /^(--[a-z]+)(?:=([^]*))?$/.exec(argv[i]) || [ null, argv[i] ];
        if (name !== "--root" && name !== "--port")
            throw new UsageError(`unknown option ${argv[i]}`);
        let value = joined;
        if (value === undefined) {
            if (i + 1 >= argv.length)
                throw new UsageError(`${name} needs a value`);
            value = argv[++i];
        }
        if (name === "--root")
            options.root = value;
        else
            options.port = parsePort(value);
    }
    if (!options.root)
        throw new UsageError("--root is needed");
    return options;
}

// The path inside `root` (a real path, no symbolic links in it) that the request path
// names, or null when it names nothing that may be served. Whether it is a file is seen
// only once it is open (see serveFile): it may change or go before then.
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
    return real;
}

// A short answer: `text` as plain text, or (null) the headers alone, as HEAD has them.
// Headers set for a file that then could not be read are dropped.
function answer(response, status, text, headers) {
    if (response.destroyed)
        return;
    for (const name of response.getHeaderNames())
        response.removeHeader(name);
    response.writeHead(status, headers || {"Content-Type" : "text/plain; charset=utf-8"});
    response.end(text === null ? undefined : `${text}\n`);
}

// Non-blocking, so that a FIFO put in the folder cannot hold the open; it is refused
// below as a file of no other kind would be.
const OPEN_FLAGS = fs.constants.O_RDONLY | fs.constants.O_NONBLOCK;

// Answers with the file `file` from its own descriptor: what was checked (a plain file,
// its size) is what goes out, whatever happens to the name meanwhile. A file that is gone
// is a 404, one that cannot be opened or read a 500.
function serveFile(file, request, response) {
    fs.open(file, OPEN_FLAGS, (openError, fd) => {
        if (openError) {
            if (openError.code === "ENOENT" || openError.code === "ENOTDIR")
                answer(response, 404, "not found");
            else
                answer(response, 500, "the file cannot be read");
            return;
        }
        fs.fstat(fd, (statError, stats) => {
            const plainFile = !statError && stats.isFile();
            if (!plainFile || request.method === "HEAD" || response.destroyed) {
                fs.close(fd, () => {});
                if (statError)
                    answer(response, 500, "the file cannot be read");
                else if (!plainFile)
                    answer(response, 404, "not found");
                else
                    answer(response, 200, null, headersOf(file, stats));
                return;
            }
            sendFile(fd, headersOf(file, stats), response);
        });
    });
}

// Sends the open file `fd` as the body of a 200 answer with `headers`: exactly the
// Content-Length bytes the headers announce, the file's size when it was checked. A file
// that grows meanwhile is read no further (more bytes would be taken as the start of the
// next answer on the connection); one that shrinks, or a read error, cuts the answer
// short by closing the connection, so that the client sees fewer bytes than announced.
// The headers go out with the first piece of the body, so that a file that cannot be read
// at all is still a 500. The file is closed when it has been read, on a read error, and
// when the client goes away before the end.
function sendFile(fd, headers, response) {
    const length = headers["Content-Length"];
    response.statusCode = 200;
    for (const [name, value] of Object.entries(headers))
        response.setHeader(name, value);
    if (length === 0) {
        fs.close(fd, () => {});
        response.end();
        return;
    }
    // `end` is the last byte's offset, inclusive.
    const source = fs.createReadStream(null, {fd, autoClose : true, start : 0, end : length - 1});
    response.on("close", () => source.destroy());
    source.on("error", () => {
        if (response.headersSent)
            response.destroy();
        else
            answer(response, 500, "the file cannot be read");
    });
    source.on("end", () => {
        if (source.bytesRead < length)
            response.destroy();
    });
    source.pipe(response);
}

function headersOf(file, stats) {
    return {
        "Content-Type" : TYPES[path.extname(file).toLowerCase()] || "application/octet-stream",
        "Content-Length" : stats.size,
        "Cache-Control" : "no-cache",
        "X-Content-Type-Options" : "nosniff"
    };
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
    serveFile(file, request, response);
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
        const why = error.code === "EADDRINUSE"
                        ? "the port is in use (another server?): choose another with --port N"
                        : error.message;
        process.stderr.write(`serve.js: cannot serve ${options.root} on ${HOST}:${options.port}: ` +
                             `${why}\n`);
        process.exit(1);
    }
    // Said only once it listens, so that a port in use gives the one line above alone.
    process.stdout.write(`Serving ${options.root}/ on ${HOST} (Ctrl-C ends it). Open:\n` +
                         `${pageUrl(server)}\n`);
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
