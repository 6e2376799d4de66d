// What the page knows about a run without the emulator: the checks of the settings
// before a run, the batch that runs the program, the screen file that SCRNDUMP.COM
// leaves, and what the page says beside the findings (pendulix-check itself reads the
// report: web/pendulix-reader.js). Plain functions, loaded by the page
// (index.html) and by the browser tests under Node.
"use strict";

(function(exports) {

// DOS keeps the command tail in 127 bytes of the program segment prefix (81h to FFh),
// the closing carriage return included, so 126 characters at most reach the program; the
// first of them is the blank between the program's name and the text typed after it
// (DOSBox drops what goes beyond).
const DOS_TAIL_CAPACITY = 126;
const MAX_TAIL_LENGTH = DOS_TAIL_CAPACITY - 1;
const MIN_CYCLES = 100;
const MAX_CYCLES = 1000000;
const DEFAULT_CYCLES = 3000;
// The PCs the page runs, in the order of its menu. Neither BIOS has the alarm functions
// of int 1Ah, so neither ever raises 4Ah (see the guide, ON EMULATORS).
// The simulated PC is pendulix-sim's (WebAssembly, in the page itself): it raises 4Ah when
// its options set an alarm.
const PCS = [
    {key : "dosbox", name : "DOSBox", download : "about 2 MB", raisesAlarm : false},
    {key : "dosbox-x", name : "DOSBox-X", download : "about 8 MB", raisesAlarm : false},
    {key : "sim", name : "the simulated PC", download : "about 110 KB", raisesAlarm : true}
];

// The listed PC of that key, or null for any other name (a name such as "constructor" or
// "__proto__" too: the PCs are a list, not an object's properties).
function findPc(key) { return PCS.find((pc) => pc.key === key) || null; }

// The characters a DOS command line cannot carry to the program: CR ends the line, LF and
// NUL end the tail early or break the start-up batch, and the shell takes <, > and | as
// redirection. Other control characters and anything outside ASCII cannot be typed at the
// emulated keyboard; they would reach the program as other bytes.
const REFUSED_CHARACTERS = [
    {pattern : /\r/, what : "a carriage return (CR)"}, {pattern : /\n/, what : "a line feed (LF)"},
    {pattern : /\0/, what : "a NUL character"},
    {pattern : /[<>|]/, what : "<, > or |, which the DOS shell takes as redirection"},
    {pattern : /[^\x20-\x7E]/, what : "a character outside printable ASCII"}
];

// The settings of a run, from the form or from the page's address, checked before any
// emulator starts: {settings} or {refusal}, the reason as a sentence. `steps` ("1" or
// true: keep every step, "0", false or none: read the screen) sends the program's output
// into a file, live display and all.
function checkSettings(tail, pc, cycles, steps, simOptions) {
    tail = tail === null || tail === undefined ? "" : String(tail);
    if (tail.length > MAX_TAIL_LENGTH)
        return {
            refusal : `The command line is ${tail.length} characters long; DOS holds ` +
                          `${DOS_TAIL_CAPACITY} with the blank before it, so at most ` +
                          `${MAX_TAIL_LENGTH}.`
        };
    for (const refused of REFUSED_CHARACTERS) {
        if (refused.pattern.test(tail))
            return {
                refusal : `The command line holds ${refused.what}; a DOS command line ` +
                              "cannot pass it to the program."
            };
    }
    pc = pc === null || pc === undefined ? PCS[0].key : String(pc);
    if (findPc(pc) === null)
        return {
            refusal : `Unknown PC "${pc}": choose ${
                PCS.slice(0, -1).map((known) => known.key).join(", ")} or ${PCS.at(-1).key}.`
        };
    cycles = cycles === null || cycles === undefined ? String(DEFAULT_CYCLES) : String(cycles);
    const value = /^[0-9]{1,7}$/.test(cycles.trim()) ? Number(cycles.trim()) : NaN;
    if (!(value >= MIN_CYCLES && value <= MAX_CYCLES))
        return {
            refusal : `The speed "${cycles}" is not a whole number of cycles from ` +
                          `${MIN_CYCLES} to ${MAX_CYCLES.toLocaleString("en")}.`
        };
    const keep = {"1" : true, "true" : true, "0" : false, "false" : false, "" : false};
    steps = steps === null || steps === undefined ? "" : String(steps);
    if (!Object.hasOwn(keep, steps))
        return {refusal : `The steps setting "${steps}" is neither 1 (keep every step) nor 0.`};
    simOptions = simOptions === null || simOptions === undefined ? "" : String(simOptions);
    return {settings : {tail, pc, cycles : value, steps : keep[steps], simOptions}};
}

// The line the emulator's console shows once the batch has run the program and saved its
// screen; the page waits for it on the console output.
const END_LINE = "PENDULIX-PAGE-RUN-ENDED";
const SCREEN_FILE = "SCREEN.TXT";
// The program's output when every step is kept.
const RUN_FILE = "RUN.TXT";
// The name the page saves the report under and gives pendulix-check for it.
const SAVED_FILE = "REPORT.TXT";

// The configuration of the emulated PC: the settings the end-to-end runner gives both
// emulators (pcs/dosbox-x/run-dos.js, baseConf: fixed cycles, the normal core, no
// sound), and a start-up batch that clears the screen, runs the program with the tail as
// typed at the DOS prompt, saves the screen it leaves (SCRNDUMP.COM) and says so on the
// console. The batch is quiet (@echo off), so that no prompt line lands on the screen
// before it is saved; a "%" is doubled, since in a batch file it would start a variable.
// To keep every step the program's output goes into RUN.TXT instead (the live lines go
// with it) and the screen, which it leaves as it was, is not saved.
// The command line as typed at the DOS prompt.
function commandLine(tail) { return tail === "" ? "PENDULIX" : `PENDULIX ${tail}`; }

// pendulix-sim's command line for checked settings: the options as typed, word by word
// (pendulix-sim refuses what it cannot take, in its own words), --redirect to keep every
// step, and the tail as one word after "--", so that it reaches the program as typed.
function simArguments(settings) {
    return [
        ...(settings.simOptions.match(/\S+/g) || []), ...(settings.steps ? [ "--redirect" ] : []),
        "--", ...(settings.tail === "" ? [] : [ settings.tail ])
    ];
}

function dosboxConf(settings) {
    const command = commandLine(settings.tail);
    const lines = [
        "[cpu]", "core=normal", `cycles=fixed ${settings.cycles}`, "[mixer]", "nosound=true",
        "[speaker]", "pcspeaker=false", "[autoexec]", "@echo off", "mount c .", "c:", "cls",
        ...(settings.steps ? [ `${command.replace(/%/g, "%%")} > ${RUN_FILE}` ]
                           : [ command.replace(/%/g, "%%"), "SCRNDUMP" ]),
        `echo ${END_LINE}`, ""
    ];
    return lines.join("\n");
}

// The console output without its ANSI control sequences (the screen clearing of "cls",
// colours), which may stand at the start of a line.
function plainConsole(text) { return text.replace(/\x1b\[[0-9;]*[A-Za-z]/g, ""); }

// True once the console output shows the end line on a line of its own.
function consoleShowsEnd(text) {
    return new RegExp(`(^|[\\r\\n])${END_LINE}[\\r\\n]`).test(plainConsole(text));
}

// True once the console shows the report of a run-time error: the program then shows
// "Hit any key to return to system" and waits for a key (the page runs it with the console
// as input and output). The prompt itself reaches the console output only with the line
// end that follows the key, so the report's first line is what tells.
function consoleAwaitsKey(text) {
    return /in module PENDULIX at address [0-9A-F]{4}:[0-9A-F]{4}\r?\n/.test(plainConsole(text));
}

// Code page 437, the PC's character set, for the bytes of the screen: 00h shows as a blank.
const CODE_PAGE_437 = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼" +
                      " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_" +
                      "`abcdefghijklmnopqrstuvwxyz{|}~⌂" +
                      "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»" +
                      "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" +
                      "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";

// The screen in SCREEN.TXT as written by SCRNDUMP.COM (tools/screen_dump/screen_dump.cpp): a
// line "COLUMNS ROWS" with CR LF, then COLUMNS bytes for each row. Gives the rows as text,
// trailing blanks removed, without the empty rows at the bottom; null when the file is
// not of that form.
function readScreenDump(bytes) {
    let header = "";
    let index = 0;
    while (index < bytes.length && bytes[index] !== 0x0D && header.length < 16)
        header += String.fromCharCode(bytes[index++]);
    const size = /^([0-9]+) ([0-9]+)$/.exec(header);
    if (!size || bytes[index] !== 0x0D || bytes[index + 1] !== 0x0A)
        return null;
    const columns = Number(size[1]);
    const rows = Number(size[2]);
    const cells = bytes.subarray(index + 2);
    if (columns === 0 || rows === 0 || cells.length !== columns * rows)
        return null;
    const text = [];
    for (let row = 0; row < rows; row++) {
        let line = "";
        for (const byte of cells.subarray(row * columns, (row + 1) * columns))
            line += CODE_PAGE_437[byte];
        text.push(line.replace(/ +$/, ""));
    }
    while (text.length > 0 && text[text.length - 1] === "")
        text.pop();
    return text;
}

// The six counts of the report by their names in the JSON, as the page's table names them.
const COUNT_LABELS = [
    {key : "values", label : "Changes of the DOS clock seen (values)"},
    {key : "dos_ticks", label : "BIOS timer ticks (DOS ticks)"},
    {key : "timer_08h", label : "8254 system timer, vector 08h"},
    {key : "user_timer_1ch", label : "User timer hook, vector 1Ch"},
    {key : "alarm_4ah", label : "User alarm, vector 4Ah"},
    {key : "rtc_70h", label : "CMOS real-time clock, vector 70h"}
];

// A file DOS wrote, as text to show: code page 437, CR LF as a line end, a closing Ctrl-Z
// dropped.
// Piece by piece, so that a long file (tens of megabytes) is one string and not one string
// a byte.
function dosFileText(bytes) {
    const PIECE = 65536;
    const pieces = [];
    for (let start = 0; start < bytes.length; start += PIECE) {
        const end = Math.min(bytes.length, start + PIECE);
        const characters = [];
        for (let i = start; i < end; i++) {
            const byte = bytes[i];
            if (byte !== 0x0D)
                characters.push(byte === 0x0A ? "\n" : byte === 0x09 ? "\t" : CODE_PAGE_437[byte]);
        }
        pieces.push(characters.join(""));
    }
    return pieces.join("").replace(/\u2192+$/, "");
}

// A text to show on the page: whole up to `most` characters, else its start and its end
// with a line saying how much lies between (the whole is in the saved report).
function shownText(text, most) {
    if (text.length <= most)
        return text;
    const half = Math.floor(most / 2);
    return `${text.slice(0, half)}\n[... ${text.length - 2 * half} more characters: the ` +
           `whole is in the saved report ...]\n${text.slice(text.length - half)}`;
}

const RUN_TIME_ERROR_PATTERN = /^(.*) in module PENDULIX at address [0-9A-F]{4}:[0-9A-F]{4}/;

// What the guide (dist/PENDULIX.TXT, MESSAGES) says each run-time error means.
const ERROR_MEANINGS = {
    "Overflow" : "The duration is too large: more than 2147483647 seconds.",
    "Out of memory" : "DOS could not give Pendulix the memory it needs (about 20 KB).",
    "Illegal function call" : "A fault inside Pendulix; it should never appear.",
    "Division by zero" : "A fault inside Pendulix; it should never appear."
};

// The run-time error that ended the program, as the screen or the file names it (its
// first line "Overflow in module PENDULIX at address 0A1B:0C2D"), or null.
function runTimeError(text) {
    for (const line of text.split(/\r?\n/)) {
        const error = RUN_TIME_ERROR_PATTERN.exec(line.replace(/^\s+/, ""));
        if (error)
            return error[1];
    }
    return null;
}

// What a run-time error means, in two lines.
function explainError(error) {
    return [
        `Pendulix ended with the run-time error "${error}": nothing was measured.`,
        Object.hasOwn(ERROR_MEANINGS, error) ? ERROR_MEANINGS[error]
                                             : "The program ended before it measured."
    ];
}

// The alarm on the PC the run had (an entry of PCS, or null when not known), beside the
// alarm finding: a 0 on 4Ah is the BIOS's own where the BIOS has no alarm functions.
function alarmNote(json, pc) {
    if (!json.counts || json.counts.alarm_4ah.count !== 0 || !pc || pc.raisesAlarm)
        return null;
    return `No alarm (0 through 4Ah): ${pc.name}'s BIOS has no alarm functions, so it never ` +
           "raises 4Ah, whatever a program does.";
}

// Where the page took the steps from, in one sentence: every step from the program's
// output in `file` (RUN.TXT of a run), or only the last live line of the screen, or none
// (blanked).
function stepsSource(json, file = RUN_FILE) {
    switch (json.live_display) {
    case "every_step":
        return `Every step of the DOS clock, ${json.steps.count} of them, read from ` +
               `${file}: the program's output went into it, the live display with it.`;
    case "last_line":
        return "Only the last live line, read from the final screen, which keeps no earlier " +
               "step: tick \u201ckeep every step\u201d to have them all.";
    case "blanked":
        return "No steps: the live display was blanked.";
    default:
        return "No steps: the report could not be read.";
    }
}

// pendulix-check's findings (an object by name, in their order) as a list of records,
// each with its name; none when the report could not be read.
function findingList(json) {
    return Object.entries(json.findings || {}).map(([name, finding]) => ({name, ...finding}));
}

// The verdict pendulix-check gives for a stock PC (its exit status), in a sentence: the
// findings it judged not as declared are named; those it could not judge (as_declared
// null) are no part of it.
function verdictLine(json) {
    if (json.exit_status === 2)
        return `The report could not be read (${json.failure.kind.replace(/_/g, " ")}, line ` +
               `${json.failure.line}): expected ${json.failure.expected}; found ` +
               `${json.failure.found}. pendulix-check exits 2.`;
    const named = (judged) =>
        findingList(json).filter((finding) => finding.as_declared === judged).map((f) => f.name);
    const not = named(false);
    const unjudged = named(null);
    const verdict = json.exit_status === 0
                        ? unjudged.length === 0 ? "Every finding is as on a stock PC"
                                                : "Every finding it could judge is as on a stock PC"
                        : `Not as on a stock PC: ${not.join(", ")}`;
    return `${verdict}. ` +
           (unjudged.length === 0 ? "" : `Not judged: ${unjudged.join(", ")}. `) +
           `pendulix-check exits ${json.exit_status}.`;
}

// What the page shows beside a finding for its `as_declared`: a finding that could not be
// judged (null: what it needs is not in the report, or was not declared) is shown as such,
// never as passed.
function findingVerdict(asDeclared) {
    return asDeclared === true ? "as on a stock PC" : asDeclared === false ? "NOT" : "not judged";
}

// How far apart the runs of equal steps lie (the JSON's steps.runs_apart), least to most,
// in a sentence; once when they are all the same distance apart.
function runsApartText(runsApart) {
    if (runsApart === null)
        return "Fewer than two runs of equal steps.";
    if (runsApart.least === runsApart.most)
        return `Runs of equal steps ${runsApart.least} steps apart.`;
    return `Runs of equal steps ${runsApart.least} to ${runsApart.most} steps apart.`;
}

exports.MAX_TAIL_LENGTH = MAX_TAIL_LENGTH;
exports.MIN_CYCLES = MIN_CYCLES;
exports.MAX_CYCLES = MAX_CYCLES;
exports.DEFAULT_CYCLES = DEFAULT_CYCLES;
exports.PCS = PCS;
exports.findPc = findPc;
exports.END_LINE = END_LINE;
exports.SCREEN_FILE = SCREEN_FILE;
exports.checkSettings = checkSettings;
exports.commandLine = commandLine;
exports.simArguments = simArguments;
exports.dosboxConf = dosboxConf;
exports.consoleShowsEnd = consoleShowsEnd;
exports.consoleAwaitsKey = consoleAwaitsKey;
exports.readScreenDump = readScreenDump;
exports.RUN_FILE = RUN_FILE;
exports.SAVED_FILE = SAVED_FILE;
exports.runsApartText = runsApartText;
exports.findingVerdict = findingVerdict;
exports.COUNT_LABELS = COUNT_LABELS;
exports.dosFileText = dosFileText;
exports.shownText = shownText;
exports.runTimeError = runTimeError;
exports.explainError = explainError;
exports.alarmNote = alarmNote;
exports.stepsSource = stepsSource;
exports.verdictLine = verdictLine;
exports.findingList = findingList;
})(typeof module === "object" && module.exports ? module.exports : (window.pendulixReport = {}));
