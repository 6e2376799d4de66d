// pendulix-check itself, in the page: the WebAssembly build of check/ (build/wasm/, made
// from wasm/check_module.cpp) behind one function, `check(arguments, bytes)`, which runs
// `pendulix-check ARGUMENTS` on the file's bytes and gives its exit status, standard
// output and standard error, each as the native tool gives them (the outputs as bytes).
// Loaded by the page (index.html, after pendulix-check.js, emscripten's loader) and by the
// tests under Node.js, which pass the loader's factory and the module's bytes themselves.
"use strict";

(function(exports) {

// `factory` is the loader's PendulixCheckModule; `options` what it is given (the page:
// nothing, so that it fetches pendulix-check.wasm beside the page; Node.js: wasmBinary).
// Gives a promise of the reader, or rejects with why the module could not be loaded.
async function loadReader(factory, options) {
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
        const at = module._pendulix_check_output(which);
        return module.HEAPU8.slice(at, at + module._pendulix_check_output_size(which));
    };
    // The arguments one after another, each ended by a NUL (they hold no NUL: a command
    // line cannot carry one).
    function check(args, bytes) {
        const line = encoder.encode(args.map((arg) => `${arg}\0`).join(""));
        const lineAt = copyIn(line);
        let fileAt = 0;
        try {
            fileAt = copyIn(bytes);
            const status = module._pendulix_check_run(lineAt, args.length, fileAt, bytes.length);
            return {status, stdout : output(0), stderr : output(1)};
        } finally {
            module._free(lineAt);
            if (fileAt !== 0)
                module._free(fileAt);
        }
    }
    return {check};
}

exports.loadReader = loadReader;
// In the page a window's property (emscripten's loader, loaded before, leaves a global
// `module` there), under Node.js the module's exports.
})(typeof window === "object" ? (window.pendulixReader = {}) : module.exports);
