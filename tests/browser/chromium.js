// Debian's Chromium, headless, driven over the DevTools protocol with Node's own WebSocket
// (Node 20: --experimental-websocket): a fresh profile per browser, one page per tab.
"use strict";

const {spawn} = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const DEFAULT_EXECUTABLE = "/usr/bin/chromium";
const LAUNCH_LIMIT_MS = 30000;
const COMMAND_LIMIT_MS = 30000;

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

// The flags of every run: headless, no GPU, and nothing that reaches the network or
// changes the profile on its own. Chromium's sandbox does not start as root, so only
// then it is off.
function chromiumArguments(profile) {
    const args = [
        "--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`,
        "--remote-debugging-port=0", "about:blank"
    ];
    if (typeof process.getuid === "function" && process.getuid() === 0)
        args.unshift("--no-sandbox");
    return args;
}

// Chromium writes the port it took, and the browser's endpoint, into the profile folder.
async function readDevToolsEndpoint(profile, child) {
    const file = path.join(profile, "DevToolsActivePort");
    const deadline = Date.now() + LAUNCH_LIMIT_MS;
    while (Date.now() < deadline) {
        if (child.exitCode !== null)
            throw new Error(`chromium ended at start with status ${child.exitCode}`);
        if (fs.existsSync(file)) {
            const [port, endpoint] = fs.readFileSync(file, "utf8").split("\n");
            if (port && endpoint)
                return `ws://127.0.0.1:${port.trim()}${endpoint.trim()}`;
        }
        await sleep(50);
    }
    throw new Error(`chromium did not open its DevTools port within ${LAUNCH_LIMIT_MS} ms`);
}

class Browser {
    constructor(child, profile, socket) {
        this.child = child;
        this.profile = profile;
        this.socket = socket;
        this.nextId = 1;
        this.pending = new Map();
        this.listeners = [];
        socket.addEventListener("message", (event) => this.receive(JSON.parse(event.data)));
        socket.addEventListener("close", () => {
            for (const {reject} of this.pending.values())
                reject(new Error("the DevTools connection closed"));
            this.pending.clear();
        });
    }

    receive(message) {
        if (message.id !== undefined) {
            const waiting = this.pending.get(message.id);
            if (!waiting)
                return;
            this.pending.delete(message.id);
            if (message.error)
                waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
            else
                waiting.resolve(message.result);
            return;
        }
        for (const listener of this.listeners) {
            if (listener.method === message.method &&
                (listener.sessionId === undefined || listener.sessionId === message.sessionId))
                listener.handler(message.params, message.sessionId);
        }
    }

    // One command, to the browser or (with `sessionId`) to one attached target.
    send(method, params = {}, sessionId = undefined) {
        const id = this.nextId++;
        const message = {id, method, params};
        if (sessionId !== undefined)
            message.sessionId = sessionId;
        return new Promise((resolve, reject) => {
            const timer = setTimeout(() => {
                this.pending.delete(id);
                reject(new Error(`${method} got no answer within ${COMMAND_LIMIT_MS} ms`));
            }, COMMAND_LIMIT_MS);
            this.pending.set(id, {
                method,
                resolve : (value) => {
                    clearTimeout(timer);
                    resolve(value);
                },
                reject : (error) => {
                    clearTimeout(timer);
                    reject(error);
                }
            });
            this.socket.send(JSON.stringify(message));
        });
    }

    on(method, handler, sessionId = undefined) {
        this.listeners.push({method, handler, sessionId});
    }

    async newPage() {
        const {targetId} = await this.send("Target.createTarget", {url : "about:blank"});
        const {sessionId} = await this.send("Target.attachToTarget", {targetId, flatten : true});
        const page = new Page(this, sessionId);
        await page.enable();
        return page;
    }

    async close() {
        try {
            await this.send("Browser.close");
        } catch (error) {
            // It may close the connection before it answers.
        }
        const ended = new Promise((resolve) => {
            if (this.child.exitCode !== null)
                resolve();
            else
                this.child.once("exit", resolve);
        });
        await Promise.race([ ended, sleep(5000) ]);
        if (this.child.exitCode === null)
            this.child.kill("SIGKILL");
        fs.rmSync(this.profile, {recursive : true, force : true});
    }
}

class Page {
    constructor(browser, sessionId) {
        this.browser = browser;
        this.sessionId = sessionId;
        // What the page wrote on its console and what it threw, for a failing test's report.
        this.log = [];
        this.workers = [];
    }

    send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

    async enable() {
        this.browser.on("Runtime.consoleAPICalled", (params) => {
            this.log.push(`console.${params.type}: ` +
                          params.args.map((a) => a.value ?? a.description ?? "").join(" "));
        }, this.sessionId);
        this.browser.on("Runtime.exceptionThrown", (params) => {
            const details = params.exceptionDetails;
            this.log.push(`exception: ${details.exception?.description ?? details.text}`);
        }, this.sessionId);
        // The emulator's worker, attached as it starts, so that a test can reach into it.
        this.browser.on("Target.attachedToTarget", (params) => {
            if (params.targetInfo.type === "worker")
                this.workers.push(params.sessionId);
        }, this.sessionId);
        await this.send("Runtime.enable");
        await this.send("Page.enable");
        await this.send("Target.setAutoAttach",
                        {autoAttach : true, waitForDebuggerOnStart : false, flatten : true});
        await this.send("Emulation.setDeviceMetricsOverride",
                        {width : 1000, height : 800, deviceScaleFactor : 1, mobile : false});
    }

    // Runs `source` in every document the page loads from now on, before its own scripts.
    async beforeEachDocument(source) {
        await this.send("Page.addScriptToEvaluateOnNewDocument", {source});
    }

    async goto(url) {
        const loaded = new Promise(
            (resolve) => { this.browser.on("Page.loadEventFired", resolve, this.sessionId); });
        const result = await this.send("Page.navigate", {url});
        if (result.errorText)
            throw new Error(`loading ${url}: ${result.errorText}`);
        await loaded;
    }

    async evaluate(expression) {
        const result = await this.send("Runtime.evaluate",
                                       {expression, returnByValue : true, awaitPromise : true});
        if (result.exceptionDetails)
            throw new Error(`${expression}: ${
                result.exceptionDetails.exception?.description ?? result.exceptionDetails.text}`);
        return result.result.value;
    }

    // Waits until `expression` is true in the page; throws after `limitMs`, with `what`.
    async waitFor(expression, limitMs, what) {
        const deadline = Date.now() + limitMs;
        while (Date.now() < deadline) {
            if (await this.evaluate(expression))
                return;
            await sleep(100);
        }
        throw new Error(`${what} did not happen within ${limitMs / 1000} s`);
    }

    // A key pressed and let go on the keyboard, into the element that has the focus.
    async pressKey(code, key, keyCode) {
        for (const type of ["keyDown", "keyUp"]) {
            await this.send("Input.dispatchKeyEvent",
                            {type, code, key, windowsVirtualKeyCode : keyCode});
            await sleep(100);
        }
    }

    async click(selector) {
        const box = await this.evaluate(`(() => {
            const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
            return {x: r.x + r.width / 2, y: r.y + r.height / 2};
        })()`);
        for (const type of ["mousePressed", "mouseReleased"])
            await this.send("Input.dispatchMouseEvent",
                            {type, x : box.x, y : box.y, button : "left", clickCount : 1});
    }

    // The whole page as a PNG.
    async screenshot(file) {
        const metrics = await this.send("Page.getLayoutMetrics");
        const size = metrics.cssContentSize;
        const shot = await this.send("Page.captureScreenshot", {
            format : "png",
            captureBeyondViewport : true,
            clip : {x : 0, y : 0, width : size.width, height : size.height, scale : 1}
        });
        fs.mkdirSync(path.dirname(file), {recursive : true});
        fs.writeFileSync(file, Buffer.from(shot.data, "base64"));
    }

    // Waits until the page has started more than `count` workers.
    async waitForWorker(count, limitMs) {
        const deadline = Date.now() + limitMs;
        while (this.workers.length <= count) {
            if (Date.now() > deadline)
                throw new Error(`no new worker within ${limitMs / 1000} s`);
            await sleep(50);
        }
    }

    // Runs `expression` inside the page's latest worker (the emulator's: the page starts
    // one for each run).
    async evaluateInWorker(expression) {
        if (this.workers.length === 0)
            throw new Error("the page has no worker");
        const result = await this.browser.send("Runtime.evaluate", {expression},
                                               this.workers[this.workers.length - 1]);
        if (result.exceptionDetails)
            throw new Error(`in the worker: ${result.exceptionDetails.text}`);
    }
}

async function launchChromium(executable = DEFAULT_EXECUTABLE) {
    if (typeof WebSocket !== "function")
        throw new Error("this Node has no WebSocket (Node 20 needs --experimental-websocket)");
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "pendulix-chromium-"));
    const child =
        spawn(executable, chromiumArguments(profile), {stdio : [ "ignore", "ignore", "ignore" ]});
    try {
        const endpoint = await readDevToolsEndpoint(profile, child);
        const socket = new WebSocket(endpoint);
        await new Promise((resolve, reject) => {
            socket.addEventListener("open", resolve, {once : true});
            socket.addEventListener("error", () => reject(new Error(`cannot reach ${endpoint}`)),
                                    {once : true});
        });
        return new Browser(child, profile, socket);
    } catch (error) {
        child.kill("SIGKILL");
        fs.rmSync(profile, {recursive : true, force : true});
        throw error;
    }
}

module.exports = {
    launchChromium,
    chromiumArguments,
    DEFAULT_EXECUTABLE
};
