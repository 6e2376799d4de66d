// The page's simulated PC in a worker of its own, so that a long run (the longest takes
// minutes) leaves the page alive and Stop can end it: pendulix-sim's WebAssembly module
// (web/pendulix-reader.js) runs the command line the page posts ({args}) and posts back
// {result: {status, stdout, stderr}}, or {error} when the module could not be loaded.
"use strict";

importScripts("pendulix-sim.js", "pendulix-reader.js");

const loading = self.pendulixReader.loadSimulatedPc(self.PendulixSimModule, {
    printErr : (text) => console.warn(`pendulix-sim: ${text}`)
});

self.onmessage = async (event) => {
    let pc;
    try {
        pc = await loading;
    } catch (error) {
        self.postMessage({error : `pendulix-sim could not be loaded: ${error.message || error}`});
        return;
    }
    const result = pc.simulate(event.data.args);
    self.postMessage({result}, [ result.stdout.buffer, result.stderr.buffer ]);
};
