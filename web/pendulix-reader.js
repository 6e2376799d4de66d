// pendulix-check and pendulix-sim themselves, in the page: their WebAssembly builds
// (build/wasm/, made from wasm/check_module.cpp and wasm/sim_module.cpp), each behind one
// function. `check(arguments, bytes)` runs `pendulix-check ARGUMENTS` on a file's bytes,
// `simulate(arguments)` runs `pendulix-sim ARGUMENTS`; each gives the exit status,
// standard output and standard error as the native tool gives them (the outputs as bytes).
// Loaded by the page (index.html, after emscripten's loaders pendulix-check.js and
// pendulix-sim.js) and by the tests under Node.js, which pass the loader's factory and the
// module's bytes themselves.
"use strict";

(function(exports) {

// The module of `factory` (emscripten's loader), given `options` (the page: nothing but
// its logging, so that it fetches its .wasm beside the page; Node.js: wasmBinary), with
// its entry points pendulix_NAME_run, _output and _output_size behind a function of the
// arguments and, for pendulix-check, the file's bytes. Gives a promise of that function,
// or rejects with why the module could not be loaded.
async function loadCommand(factory, options, name) {
    const module = await factory(Object.assign({print : () => {}, printErr : () => {}}, options));
    const encoder = new TextEncoder();
    const copyIn = (bytes) => {
        const at = module._malloc(Math.max(1, bytes.length));
        if (at === 0)
            throw new Error(`no memory for ${bytes.length} bytes`);
        module.HEAPU8.set(bytes, at);
        return at;
    };
    const output = (which) => {
        const at = module[`_pendulix_${name}_output`](which);
        return module.HEAPU8.slice(at, at + module[`_pendulix_${name}_output_size`](which));
    };
    // The arguments one after another, each ended by a NUL (they hold no NUL: a command
    // line cannot carry one).
    return (args, bytes) => {
        const line = encoder.encode(args.map((arg) => `${arg}\0`).join(""));
        const lineAt = copyIn(line);
        let fileAt = 0;
        try {
            let status;
            if (bytes === undefined) {
                status = module[`_pendulix_${name}_run`](lineAt, args.length);
            } else {
                fileAt = copyIn(bytes);
                status = module[`_pendulix_${name}_run`](lineAt, args.length, fileAt, bytes.length);
            }
            return {status, stdout : output(0), stderr : output(1)};
        } finally {
            module._free(lineAt);
            if (fileAt !== 0)
                module._free(fileAt);
        }
    };
}

// pendulix-check: a promise of {check(arguments, bytes)}.
async function loadReader(factory, options) {
    return {check : await loadCommand(factory, options, "check")};
}

// pendulix-sim: a promise of {simulate(arguments)}.
async function loadSimulatedPc(factory, options) {
    const run = await loadCommand(factory, options, "sim");
    return {simulate : (args) => run(args)};
}

exports.loadReader = loadReader;
exports.loadSimulatedPc = loadSimulatedPc;
// In the page and its workers a global (emscripten's loaders, loaded before, may leave a
// global `module` there), under Node.js the module's exports.
})(typeof window === "object" || typeof importScripts === "function" ? (self.pendulixReader = {})
                                                                       : module.exports);
