// The page of both programs: loads a program's WebAssembly module when it first starts, hands it
// the screen (canvas), the keys, the sound and the text panel (Module.lg, see web_host.h), and
// runs it with a command line built from the form or taken from the address (?run=&args=).
"use strict";

// The programs' modules, and LEXIDRIL's readers of other programs' files (loaded when one is opened).
const FACTORIES = { lexidril: "createLexidril", glyphron: "createGlyphron",
                    "lexidril-readers": "createLexidrilReaders" };
const $ = (id) => document.getElementById(id);
// What each exit status of the programs means (the sysexits convention; see the manual pages).
const EXIT_MEANINGS = {
  0: "normal end", 1: "the screen cannot be shown", 64: "invalid parameter",
  65: "the vocabulary is (nearly) empty", 66: "the vocabulary cannot be opened",
  70: "internal failure", 71: "too little memory", 74: "write error",
};
const canvas = $("canvas"), ctx2d = canvas.getContext("2d", { alpha: false });
const sink = $("keys"), output = $("output"), screenBox = $("screen");

const SOUND_HELD = "The browser holds the sound back until you press a key or click on the page.";

// ---- sound: the loudspeaker as a square wave, the bell as a short tone ----
// The audio context is made when the first sound is due (making it can take a while, and most
// runs make no sound); browsers let it play once the person has pressed a key or a button.
const sound = {
  ctx: null, osc: null,
  ready() {
    if (!this.ctx) {
      try { this.ctx = new AudioContext(); } catch (e) { return false; }
      // Until the person has pressed a key or clicked, browsers hold the sound back: say so.
      this.ctx.onstatechange = () => {
        if (this.ctx.state === "running") note($("note").textContent.replace(SOUND_HELD, "").trim());
      };
    }
    if (this.ctx.state === "suspended") {
      this.ctx.resume();
      const said = $("note").textContent;
      if (navigator.userActivation && !navigator.userActivation.hasBeenActive && !said.includes(SOUND_HELD))
        note((said + " " + SOUND_HELD).trim());
    }
    return true;
  },
  gesture() { if (this.ctx && this.ctx.state === "suspended") this.ctx.resume(); },
  wave(freq_hz, t0) {
    const osc = this.ctx.createOscillator(), gain = this.ctx.createGain();
    osc.type = "square";
    osc.frequency.setValueAtTime(freq_hz, t0);
    gain.gain.value = 0.08;
    osc.connect(gain).connect(this.ctx.destination);
    osc.start(t0);
    return osc;
  },
  tone(freq_hz) {
    if (freq_hz <= 0 && !this.osc) return;
    if (!this.ready()) return;
    const now = this.ctx.currentTime;
    if (freq_hz > 0 && this.osc) this.osc.frequency.setValueAtTime(freq_hz, now);
    else if (freq_hz > 0) this.osc = this.wave(freq_hz, now);
    else { this.osc.stop(now); this.osc = null; }
  },
  bell() {
    if (!this.ready()) return;
    this.wave(880, this.ctx.currentTime).stop(this.ctx.currentTime + 0.09);
  },
};

// ---- the screen as text, for screen readers ----
// The rows the program shows are text in the page (#screentext); rows that newly appear are
// announced politely (#said): the word asked, an answer given, a result. The row being typed
// into (the cursor's) is not announced as it changes: the screen reader echoes the typing.
// Whether row `now` is row `was` being typed into: the same beginning (a prompt), more or less after.
function editedFrom(was, now) {
  let n = 0;
  while (n < was.length && n < now.length && was[n] === now[n]) n++;
  return n >= 3 && (n === was.length || n === now.length);
}
const screenReader = {
  rows: [],
  clean(row) {
    // Frames and pictures of keys are not read; words written letter by letter (T R Y) are. A
    // frame parts what stands on either side of it (windows side by side).
    return row.replace(/[\u2500-\u257f]/g, "  ").replace(/[\u2580-\u259f\u25d9\u00ab\u00bb]/g, " ")
      .replace(/\s{2,}/g, "  ").trim()
      .split("  ").map((part) => (/^(\S )+\S$/.test(part) ? part.replace(/ /g, "") : part)).join("  ");
  },
  pending: null,
  // The page's text follows the screen when the browser has time: not in the way of a frame.
  later(text, cursorRow) {
    if (!this.pending) {
      const idle = window.requestIdleCallback || ((f) => setTimeout(f, 0));
      idle(() => {
        if (!this.pending) return;
        const [t, c] = this.pending;
        this.pending = null;
        this.show(t, c);
      }, { timeout: 200 });
    }
    this.pending = [text, cursorRow];
  },
  reset() {
    this.pending = null;
    this.rows = [];
    this.unsaid = new Set();
    $("screentext").textContent = "";
    $("said").textContent = "";
  },
  // Parts of rows (a row holds several windows' lines, two blanks or a frame apart) are said
  // once, when they appear; the part being typed into, on the cursor's row, when the cursor
  // leaves it (the answer given).
  unsaid: new Set(),
  show(text, cursorRow) {
    const rows = text.split("\n").map((r) => this.clean(r));
    // A count keeps its label: "Wrong: 2.4 %" is one part.
    const partsOf = (r) => (r ? r.split("  ").filter(Boolean) : []).reduce((parts, part) => {
      const last = parts.length - 1;
      if (last >= 0 && parts[last].endsWith(":") && /^[\d.,]+( %)?$/.test(part)) parts[last] += " " + part;
      else parts.push(part);
      return parts;
    }, []);
    const before = new Map();
    for (const r of this.rows) for (const part of partsOf(r)) before.set(part, (before.get(part) || 0) + 1);
    const fresh = [], unsaid = new Set();
    rows.forEach((r, i) => {
      const was = partsOf(this.rows[i] || "");
      const said = [];
      for (const part of partsOf(r)) {
        const n = before.get(part) || 0;
        if (i + 1 === cursorRow && (n > 0 || was.some((w) => editedFrom(w, part)))) {
          if (n > 0) before.set(part, n - 1);
          if (n === 0 || this.unsaid.has(part)) unsaid.add(part);  // being typed: said when given
        } else if (n > 0) {
          before.set(part, n - 1);
          if (this.unsaid.has(part)) said.push(part);
        } else {
          said.push(part);
        }
      }
      if (said.length) fresh.push(said.join("  "));
    });
    this.unsaid = unsaid;
    this.rows = rows;
    $("screentext").textContent = rows.filter(Boolean).join("\n");
    if (fresh.length) this.say(fresh.join("\n"));
  },
  say(text) {
    const said = $("said"), line = document.createElement("p");
    line.textContent = text;
    said.appendChild(line);
    while (said.childElementCount > 40) said.firstElementChild.remove();
  },
};

// ---- the exam's results, for "again with the missed pairs" ----
// Read from what the exam shows: the word asked stands in the word window (columns 2-40 of
// rows 6-20) with nothing beside it; the answer's translation comes beside it, after "* " when
// the answer was wrong twice; "Wrong, try once more" in the answer window marks a first miss.
class ExamWatch {
  constructor() { this.asked = new Map(); this.current = null; this.wrongShown = false; }
  see(text) {
    const rows = text.split("\n");
    const plain = (t) => t.replace(/[\u2500-\u259f]/g, " ").trim();
    for (let r = 5; r < 20 && r < rows.length; r++) {
      const row = Array.from(rows[r]);
      const left = plain(row.slice(1, 40).join("")), right = plain(row.slice(40, 79).join(""));
      if (!left) continue;
      if (!this.asked.has(left)) this.asked.set(left, "asked");
      if (!right) this.current = left;
      else if (right.startsWith("* ")) this.asked.set(left, "wrong");
      else if (this.asked.get(left) !== "wrong") this.asked.set(left, "right");
    }
    const wrong = /Wrong, try once more/.test(text);
    if (wrong && !this.wrongShown && this.current) this.asked.set(this.current, "wrong");
    this.wrongShown = wrong;
  }
}

const CP437_HIGH = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" +
  "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

// The program reads at most this many pairs of a vocabulary, the first ones.
const MAX_PAIRS = 1000;
const CP437_CHARS = Array.from({ length: 256 }, (_, c) => (c < 128 ? String.fromCharCode(c) : CP437_HIGH[c - 128]));

// Calls f(from, to, a, b) for each content line of a vocabulary file, up to an end-of-file mark
// (26): neither blank nor a comment; from..to the line, a..b its ends trimmed; f answers whether
// to go on.
function eachContentLine(data, f) {
  const n = data.length;
  let from = 0;
  while (from <= n) {
    let i = from, c = 0;
    while (i < n && (c = data[i]) !== 13 && c !== 10 && c !== 26) i++;
    let a = from, b = i;
    while (a < b && data[a] <= 32) a++;
    while (b > a && data[b - 1] <= 32) b--;
    if (a < b && data[a] !== 42 && !f(from, i, a, b)) return;
    if (i < n && c === 26) return;
    from = i + (c === 13 && data[i + 1] === 10 ? 2 : 1);
  }
}

// A vocabulary file's content lines as written (bytes) and as read (trimmed text, its first 64
// characters; long: longer than that, so never asked): the titles, then the pairs the program
// reads (see the manual page's file format). Only those lines are read, however long the file,
// and their text is decoded in one go.
function vocabularyLines(bytes) {
  const spans = [];
  eachContentLine(bytes, (from, to, a, b) => { spans.push([from, to]); return spans.length < 2 + 2 * MAX_PAIRS; });
  const used = bytes.subarray(0, spans.length ? spans[spans.length - 1][1] : 0);
  let text;
  try {
    text = new TextDecoder("utf-8", { fatal: true }).decode(used);
  } catch (e) {
    const parts = [];
    for (let i = 0; i < used.length; i += 8192) {
      let t = "";
      for (const c of used.subarray(i, i + 8192)) t += CP437_CHARS[c];
      parts.push(t);
    }
    text = parts.join("");
  }
  // The same lines as the bytes' (their ends and blanks are ASCII, the same in both).
  const texts = [];
  for (let i = 0; i <= text.length && texts.length < spans.length;) {
    let j = i;
    while (j < text.length && text.charCodeAt(j) !== 13 && text.charCodeAt(j) !== 10) j++;
    let a = i, b = j;
    while (a < b && text.charCodeAt(a) <= 32) a++;
    while (b > a && text.charCodeAt(b - 1) <= 32) b--;
    if (a < b && text.charCodeAt(a) !== 42) texts.push(text.slice(a, b));
    i = j + (text.charCodeAt(j) === 13 && text.charCodeAt(j + 1) === 10 ? 2 : 1);
  }
  return spans.map(([from, to], k) => {
    const t = texts[k] || "";
    return { from, to, text: t.slice(0, 64), long: t.length > 64 && Array.from(t).length > 64 };
  });
}

// Whether a vocabulary file holds more pairs than the program reads.
function morePairs(bytes) {
  let lines = 0;
  eachContentLine(bytes, () => ++lines <= 2 + 2 * MAX_PAIRS);
  return lines > 2 + 2 * MAX_PAIRS;
}

// After an exam: the pairs answered wrong and those not reached, offered to drill again and to
// save as a vocabulary file of their own. Only the pairs the exam could ask count: those the
// program read, no line of them too long; a listing (/d) asks none. With --learn (learning) the
// exam asked only the pairs due: those answered wrong count, the others wait for their day.
function offerMissed(vocab, exam, switchArgs, learning) {
  const box = $("missed");
  box.hidden = true;
  box.textContent = "";
  if (!vocab || !vocab.bytes || !exam || !exam.asked.size) return;
  if (switchArgs.some((a) => a.toLowerCase() === "/d")) return;
  const lines = vocabularyLines(vocab.bytes);
  if (lines.length < 4) return;
  const swap = switchArgs.some((a) => a.toLowerCase() === "/s");
  const wrong = [], unreached = [];
  const longAsked = [];  // a word longer than the window shows its beginning
  for (const [w, st] of exam.asked) if (w.length >= 30) longAsked.push([w, st]);
  for (let k = 2; k + 1 < lines.length; k += 2) {
    if (lines[k].long || lines[k + 1].long) continue;
    const asked = lines[swap ? k + 1 : k].text;
    let state = exam.asked.get(asked);
    if (state === undefined)
      for (const [w, st] of longAsked) if (asked.startsWith(w)) state = st;
    if (state === "wrong") wrong.push(k);
    else if (state !== "right" && !learning) unreached.push(k);  // not asked, or asked and not answered
  }
  if (!wrong.length && !unreached.length) return;
  const missed = wrong.concat(unreached).sort((x, y) => x - y);
  // The titles and the missed pairs' lines as written, each ended by CR LF.
  const kept = [0, 1];
  for (const m of missed) kept.push(m, m + 1);
  let size = 0;
  for (const k of kept) size += lines[k].to - lines[k].from + 2;
  const bytes = new Uint8Array(size), from = vocab.bytes;
  let at = 0;
  for (const k of kept) {
    for (let i = lines[k].from; i < lines[k].to; i++) bytes[at++] = from[i];
    bytes[at++] = 13;
    bytes[at++] = 10;
  }
  const base = vocab.name.split("/").pop().replace(/\.[^.]*$/, "");
  const name = base.replace(/^missed-/, "") === base ? "missed-" + base + ".voc" : base + ".voc";
  // A long list names its first words only.
  const SHOWN = 12;
  const words = (list) => list.slice(0, SHOWN).map((k) => lines[swap ? k + 1 : k].text).join(", ") +
    (list.length > SHOWN ? " and " + (list.length - SHOWN) + " more" : "");
  const say = document.createElement("p");
  say.textContent = (wrong.length ? wrong.length + (wrong.length === 1 ? " pair" : " pairs") + " answered wrong: " +
    words(wrong) + "." : "") + (unreached.length ? (wrong.length ? " " : "") + unreached.length +
    (unreached.length === 1 ? " pair" : " pairs") + " not reached or not answered (the exam was broken off): " + words(unreached) + "." : "");
  const drill = document.createElement("button");
  drill.id = "drill-missed";
  drill.textContent = "Drill these " + missed.length + " again";
  drill.onclick = () => {
    chosen = { name, bytes: bytes.slice() };
    showVocabulary(name, "(" + bytes.length + " bytes: the missed pairs)");
    start("lexidril", [quoteArg(name)].concat(switchArgs).join(" "));
  };
  const save = document.createElement("a");
  save.id = "save-missed";
  save.textContent = "Save them as " + name;
  save.download = name;
  save.href = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
  box.append(say, drill, " ", save);
  box.hidden = false;
}

// A vocabulary of more pairs than the program reads: the page says which it drills, once the
// first screen is up and the browser has time.
function tellPairs(me) {
  const idle = window.requestIdleCallback || ((f) => setTimeout(f, 0));
  idle(() => {
    if (run !== me || me.foreign) return;  // another program's file: told once it is read
    if (morePairs(me.vocab.bytes)) noteMorePairs(me);
  }, { timeout: 1000 });
}
// With --learn (not a listing) the program keeps every pair's progress and asks the due ones.
function noteMorePairs(me) {
  const list = splitArgs(me.args);  // options as given, switches in either case
  const what = list.includes("--learn") && !list.some((a) => a.toLowerCase() === "/d")
    ? "with --learn LEXIDRIL keeps every pair's progress and asks up to " + MAX_PAIRS + " of the pairs due in a run."
    : "LEXIDRIL reads the first " + MAX_PAIRS + " and drills those.";
  note(("This vocabulary has more than " + MAX_PAIRS + " pairs: " + what + " " + $("note").textContent).trim());
}

// Another program's file, as its reader gave it (a block of 32-bit words, exam/readers/words_block.h):
// its lines written as a vocabulary file (UTF-8, CR LF), for the note on its number of pairs and
// the offer of its missed pairs.
function foreignRead(me, block) {
  const w = new Uint32Array(block.buffer, 0, block.length >> 2);
  let at = 3 + ((w[2] + 3) >> 2), n = w[at++];
  const lines = [];
  while (n-- > 0) {
    const len = w[at++];
    let line = "";
    for (let i = at; i < at + len; i++) line += String.fromCodePoint(w[i] <= 0x10ffff ? w[i] : 0xfffd);
    lines.push(line);
    at += len;
  }
  me.foreign = new TextEncoder().encode(lines.map((l) => l + "\r\n").join(""));
  if (run === me && morePairs(me.foreign)) noteMorePairs(me);
}

// Back while a program runs (once a key has been typed) does not leave the page at once: the run
// has a history entry of its own, and Back from it says that a second Back leaves (and ends the
// run).
function holdBack() {
  if (!(history.state && history.state.lgRun)) history.pushState(Object.assign({}, history.state, { lgRun: true }), "", location.href);
}
addEventListener("popstate", (e) => {
  if (run && run.module && !(e.state && e.state.lgRun))
    note((run.program.toUpperCase() + " is still running: Back again leaves the page and ends it. " +
          $("note").textContent).trim());
});

// ---- the progress of --learn, in the browser's own storage ----
// One IndexedDB database of the site, "lexidril", holds each pair's box: a record { vocabulary,
// first, second, box, answered } under the key [vocabulary, first, second], written the moment
// its answer is given, in a transaction of its own. Nothing leaves the browser. A vocabulary is
// known by what names its file to the person: a picked file by its name, a file of the site or
// one by address by its address (fetchFiles). The program waits for each call
// (hosts/web/progress_web.cpp); each answers { ok, bytes }: the result, or why it failed.
const progress = {
  LAYOUT: 1,      // the database's version: the layout of its records
  db: null,       // the open database (a promise), kept while the page lives
  WAIT_MS: 10000, // how long opening it may take
  answer(ok, bytes) { return { ok, bytes: typeof bytes === "string" ? new TextEncoder().encode(bytes) : bytes }; },
  why(e) { return e && e.name ? e.name + (e.message ? ": " + e.message : "") : String(e); },
  request(r) {
    return new Promise((resolve, reject) => { r.onsuccess = () => resolve(r.result); r.onerror = () => reject(r.error); });
  },
  database() {
    if (!this.db) {
      this.db = new Promise((resolve, reject) => {
        const r = indexedDB.open("lexidril", this.LAYOUT);  // may throw where storage is blocked
        // A browser whose storage never answers does not hold the exam up for long.
        const late = setTimeout(() => reject(new DOMException("it does not answer", "TimeoutError")), this.WAIT_MS);
        r.onupgradeneeded = () => r.result.createObjectStore("progress", { keyPath: ["vocabulary", "first", "second"] });
        r.onsuccess = () => {
          clearTimeout(late);
          const db = r.result;
          db.onversionchange = () => { db.close(); this.db = null; };  // a later page's layout
          resolve(db);
        };
        r.onerror = () => { clearTimeout(late); reject(r.error); };
      });
      this.db.catch(() => { this.db = null; });  // tried again at the next run
    }
    return this.db;
  },
  // What names the run's file `name` (as placed in the run's folder) to the person.
  idOf(name) {
    const placed = (n) => n.split("/").filter((p) => p && p !== ".").join("/");
    const file = run && run.files && run.files.find((f) => f.id && placed(f.name) === name);
    return file ? file.id : name;
  },
  async open() {
    if (run) run.progress = { id: null, kept: false };
    try {
      await this.database();
      return this.answer(true, "");
    } catch (e) {
      if (e && e.name === "VersionError") return this.answer(false, "its store is of a newer version\nleft as it is in this browser");
      // Two lines of the prompt window: what, and the browser's name for why.
      return this.answer(false, "the browser keeps no storage here\n" + (e && e.name ? e.name : String(e)));
    }
  },
  async load(name) {
    const vocabulary = this.idOf(name);
    try {
      const db = await this.database();
      const records = await this.request(db.transaction("progress").objectStore("progress")
        .getAll(IDBKeyRange.bound([vocabulary], [vocabulary, []])));
      // For each pair "box answered n1 n2\n", then its two texts' n1 and n2 bytes (UTF-8).
      const enc = new TextEncoder(), parts = [];
      let size = 0;
      for (const r of records) {
        if (typeof r.first !== "string" || typeof r.second !== "string") continue;
        const first = enc.encode(r.first), second = enc.encode(r.second);
        const head = enc.encode((r.box | 0) + " " + (Math.trunc(r.answered) || 0) + " " + first.length + " " +
                                second.length + "\n");
        parts.push(head, first, second);
        size += head.length + first.length + second.length;
      }
      const bytes = new Uint8Array(size);
      let at = 0;
      for (const part of parts) { bytes.set(part, at); at += part.length; }
      if (run) run.progress = { id: vocabulary, kept: true };
      return this.answer(true, bytes);
    } catch (e) {
      return this.answer(false, this.why(e));
    }
  },
  async save(name, first, second, box, answered) {
    const vocabulary = this.idOf(name);
    try {
      const db = await this.database();
      const tx = db.transaction("progress", "readwrite", { durability: "strict" });
      const done = new Promise((resolve, reject) => {
        tx.oncomplete = resolve;
        tx.onerror = tx.onabort = () => reject(tx.error || new DOMException("the write was cancelled", "AbortError"));
      });
      tx.objectStore("progress").put({ vocabulary, first, second, box, answered });
      await done;
      return this.answer(true, "");
    } catch (e) {
      if (run && run.progress) run.progress.kept = false;
      return this.answer(false, this.why(e));
    }
  },
};

// After a run with --learn: where its progress is, beside the missed pairs.
function tellProgress(p) {
  const box = $("missed"), say = document.createElement("p");
  say.id = "progress-kept";
  say.textContent = p.kept
    ? "The progress with " + p.id + " is kept in this browser, for this site only, and sent nowhere: the " +
      "screen above shows the pairs in each box and those due in the next days. Start with --learn again " +
      "to be asked what is due."
    : "The progress of this run was not kept: the screen above says why.";
  box.prepend(say);
  box.hidden = false;
}
// A person who ticks --learn wants the progress to last: the browser is asked to keep the site's
// storage (it may ask the person, or decide by itself).
$("lexidril").addEventListener("change", (e) => {
  if (e.target.value === "--learn" && e.target.checked && navigator.storage && navigator.storage.persist)
    navigator.storage.persist().catch(() => {});
});

// ---- the run in progress ----
let run = null;   // { program, module, commandLine, keys, wake, stop, sleeps }
let firstFrameLogged = false;
const modules = {};

// A program's script and compiled module, loaded once; a load that failed is tried afresh at the
// next start.
function loadModule(program) {
  if (!modules[program]) {
    const script = new Promise((resolve, reject) => {
      if (window[FACTORIES[program]]) return resolve(window[FACTORIES[program]]);  // run by a link
      const s = document.createElement("script");
      s.src = buildFile(program + ".js");
      s.integrity = builds.integrity(program + ".js");
      s.onload = () => window[FACTORIES[program]] ? resolve(window[FACTORIES[program]])
        : reject(new Error(program + ".js holds no program"));
      s.onerror = () => { s.remove(); reject(new Error("cannot load " + program + ".js")); };
      document.head.appendChild(s);
    });
    let compiled = window.lgLinkProgram === program && window.lgLinkModule;
    if (compiled) {
      window.lgLinkModule = null;  // a link's module, compiled while the page loaded
    } else {
      const wasm = fetch(buildFile(program + ".wasm"), { credentials: "same-origin", integrity: builds.integrity(program + ".wasm") });
      // A server that does not name the file application/wasm: compiled from its bytes.
      compiled = WebAssembly.compileStreaming(wasm).catch(
        () => wasm.then((r) => r.ok ? r.arrayBuffer() : Promise.reject(new Error(program + ".wasm: the site answered " + r.status)))
          .then((b) => WebAssembly.compile(b)));
    }
    const loading = Promise.all([script, compiled]).then(([factory, module]) => ({ factory, module }));
    loading.catch(() => {
      if (modules[program] === loading) delete modules[program];
      builds.loadFailed(program);
    });
    modules[program] = loading;
  }
  return modules[program];
}

// A run's own instance of its program: the program ends by returning or, from anywhere in it,
// through pageSide.endRun, which leaves the instance's stack as it stood; no run sees another's
// memory.
async function instantiate(program) {
  const { factory, module } = await loadModule(program);
  return new Promise((resolve, reject) => {
    const config = {
      lg: pageSide,
      // The module reports a failure to start through onAbort (and may not settle its promise).
      onAbort: (what) => reject(new Error(String(what))),
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(module, imports).then((instance) => done(instance), reject);
        return {};
      },
    };
    factory(config).then(resolve, reject);
  });
}

// How a program's halt leaves its instance (see pageSide.endRun).
class RunEnded extends Error {
  constructor(code) { super("exit code " + code); this.code = code; }
}

// What to tell the person when a program could not be loaded.
function loadFailure(program, e) {
  const name = program.toUpperCase();
  if (location.protocol === "file:")
    return name + " cannot start: this page was opened as a file, and browsers do not let such a page load " +
      "its programs. Serve this folder, for example with tools/run-web, and open the address it prints.";
  if (!navigator.onLine)
    return name + " cannot start: it was never loaded and there is no network. Connect and start it again.";
  return name + " could not be loaded (" + (e && e.message ? e.message : e) + "). Check that the site has " +
    program + ".js and " + program + ".wasm and that the network works, then start it again.";
}

// What the web host calls (Module.lg).
const pageSide = {
  draw(rgba, w, h) {
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; fitScreen(); }
    ctx2d.putImageData(new ImageData(rgba, w, h), 0, 0);  // rgba: a view of the module's memory
    if (run) run.drawn = true;
    if (!firstFrameLogged) {
      firstFrameLogged = true;
      window.lgFirstFrame_ms = performance.now();
      afterFirstScreen();
    }
  },
  clear() {
    // The last screen a program showed is shown again, dimmed, when its run has ended.
    if (run && run.drawn) run.lastScreen = ctx2d.getImageData(0, 0, canvas.width, canvas.height);
    if (run) run.drawn = false;
    ctx2d.fillStyle = "#000";
    ctx2d.fillRect(0, 0, canvas.width, canvas.height);
  },
  text(utf8, isStdout) {
    // After the page's Stop, the text screen's own text is not news: it lay under the screen.
    if (!isStdout && run && run.stop) return;
    const span = document.createElement("span");
    span.className = isStdout ? "stdout" : "console";
    span.textContent = utf8;
    output.appendChild(span);
    output.scrollTop = output.scrollHeight;
  },
  // The screen's characters as text (rows), and the row of the cursor (1-based, 0: none).
  screenText(text, cursorRow) {
    if (run && run.exam) run.exam.see(text);
    screenReader.later(text, cursorRow);
    if (touch.on) bigLine(text, cursorRow);
  },
  tone(freq_hz) { sound.tone(freq_hz); },
  bell() { sound.bell(); },
  keyArrived() {  // the module waits only when it has no key queued
    if (run && run.stop) return Promise.resolve();
    return new Promise((resolve) => { run.wake = resolve; });
  },
  sleep(delay_ms) {
    if (run && run.stop) return Promise.resolve();
    return new Promise((resolve) => {
      const id = setTimeout(() => { run.sleeps.delete(id); resolve(); }, delay_ms);
      run.sleeps.set(id, resolve);
    });
  },
  stopRequested() { return !!(run && run.stop); },
  // LEXIDRIL's reading of another program's file (hosts/web/web_read.cpp): a fresh instance of
  // the readers' module reads it, and its memory goes with it. { block }: the Words as the module
  // hands them over; { loaded } alone: the module could not be loaded, or failed. `wanted`: the
  // pairs the program takes (a reader may stop there), passed on as it comes.
  async readForeign(format, bytes, name, wanted) {
    const me = run;
    if (me) me.foreign = true;  // the file's pairs are not its lines (see tellPairs, offerMissed)
    let R;
    try {
      R = await instantiate("lexidril-readers");
    } catch (e) {
      return { loaded: false };
    }
    try {
      const p = R._malloc(Math.max(bytes.length, 1));  // the module frees it
      if (!p) return { loaded: true };
      R.HEAPU8.set(bytes, p);
      const block = withUtf8(R, name, (n) => R._lgReadForeign(format, p, bytes.length, n, wanted));
      if (!block) return { loaded: true };
      const size = R.HEAPU32[block >> 2];
      const got = R.HEAPU8.slice(block, block + size);
      try {
        if (me) foreignRead(me, got);
      } catch (e) {
        me.foreign = true;  // the note and the offer are extras: the reading stands
      }
      return { loaded: true, block: got };
    } catch (e) {
      return { loaded: true };
    }
  },
  endRun(code) { throw new RunEnded(code); },
  // The progress of --learn (hosts/web/progress_web.cpp): each answers { ok, bytes }.
  progressOpen() { return progress.open(); },
  progressLoad(name) { return progress.load(name); },
  progressSave(name, first, second, box, answered) { return progress.save(name, first, second, box, answered); },
};

// Keys were queued in the module (lgKeyCodes, lgTextCodes): a program waiting for one goes on.
function keysQueued(any) {
  if (!run || !any) return;
  if (!run.held) {  // from the first key on (browsers skip history entries made without one)
    run.held = true;
    holdBack();
  }
  const wake = run.wake;
  run.wake = null;
  if (wake) wake();
}

// ---- keys ----
function keyCodes(e) {  // see hosts/web/keymap.h; the exchange is key[64], code[32]
  const M = run.module, ex = M._lgKeyExchange(M.pageRun);
  M.stringToUTF8(e.key || "", ex, 64);
  M.stringToUTF8(e.code || "", ex + 64, 32);
  const altGraph = e.getModifierState && e.getModifierState("AltGraph");
  const n = M._lgKeyCodes(M.pageRun, e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0, e.shiftKey ? 1 : 0, altGraph ? 1 : 0);
  return n < 0 ? null : n;  // the number of codes queued; null: the browser's key
}

// Calls f with text as a NUL-ended UTF-8 string in the module's memory.
function withUtf8(M, text, f) {
  const len = M.lengthBytesUTF8(text) + 1, p = M._malloc(len);
  M.stringToUTF8(text, p, len);
  try {
    return f(p);
  } finally {
    M._free(p);
  }
}

function textCodes(text) {  // queues the codes of text; whether any key waits
  const M = run.module;
  return withUtf8(M, text, (p) => M._lgTextCodes(M.pageRun, p));
}

document.addEventListener("keydown", (e) => {
  if (e.altKey && e.key === "Enter") {
    e.preventDefault();
    toggleFullScreen();
    return;
  }
  if (!run || !run.module) return;
  sound.gesture();
  // Keys are the program's while its screen (or nothing else) has the focus.
  const at = document.activeElement;
  if (at && at !== screenBox && at !== sink && at !== document.body) return;
  if (e.altKey && !e.ctrlKey && e.code === "KeyS") {  // Alt+S: leave the screen for Stop
    e.preventDefault();
    $("stop").focus();
    return;
  }
  if (e.metaKey) return;
  if (e.isComposing || composing) {
    // Enter ends a composition and then answers with it; other keys are the input method's.
    if (e.key !== "Enter") return;
    e.preventDefault();
    commitTyped();
  }
  // Ctrl+V (and Ctrl+Shift+V) paste: the browser's, which gives the text to "paste" below.
  if (e.ctrlKey && !e.altKey && (e.key === "v" || e.key === "V")) return;
  if (["Dead", "Process", "Compose", "Unidentified", "", undefined].includes(e.key)) {
    // A character is being composed: it arrives as text in the input field. The field has the
    // focus only then, so its caret does not blink (and wake the page) while the program waits.
    sink.focus();
    return;
  }
  const n = keyCodes(e);
  if (n === null) return;  // a modifier or a browser shortcut: the browser's
  e.preventDefault();
  keysQueued(n > 0);
}, true);

// Characters that come as text: a dead key's or an input method's composition.
function takeTyped() {
  const text = sink.value;
  sink.value = "";
  if (run && run.module && text) keysQueued(textCodes(text));
  if (run && !touch.on) screenBox.focus();  // on a touch screen the field keeps its keyboard up
}
sink.addEventListener("input", (e) => { if (!e.isComposing) takeTyped(); });
// A word still being composed (underlined) is the field's until the input method ends it, or
// until Enter (a key or the on-screen button) takes it as typed.
let composing = false;
sink.addEventListener("compositionstart", () => { composing = true; });
sink.addEventListener("compositionend", () => { composing = false; setTimeout(takeTyped, 0); });
function commitTyped() {
  if (!composing && !sink.value) return;
  composing = false;
  const text = sink.value;
  sink.value = "";  // the browser ends the composition of a field whose text is replaced
  if (run && run.module && text) keysQueued(textCodes(text));
}
// Ctrl+Shift+V sends the same paste twice in one go: the text is taken once.
let pasting = false;
document.addEventListener("paste", (e) => {
  if (!run || !run.module) return;
  e.preventDefault();
  if (pasting) return;
  pasting = true;
  setTimeout(() => { pasting = false; }, 0);
  keysQueued(textCodes(e.clipboardData.getData("text")));
});
document.addEventListener("copy", (e) => { if (run) e.preventDefault(); });
screenBox.addEventListener("mousedown", (e) => {
  if (run && !touch.on) { e.preventDefault(); screenBox.focus(); }
});

// A key given by name, as a key press gives it (the on-screen keys).
function pressKey(key, code, ctrl) {
  if (!run || !run.module) return;
  sound.gesture();
  if (key === "Enter") commitTyped();
  const n = keyCodes({ key, code, ctrlKey: !!ctrl, altKey: false, shiftKey: false });
  if (n !== null) keysQueued(n > 0);
}

// ---- touch screens ----
// A tap on the screen focuses the key field (#keys), a real text field, so that the on-screen
// keyboard opens and its text (and compositions, and pastes) arrive as typed text; the keys a
// phone keyboard lacks are buttons under the screen.
const touch = {
  on: false,
  start() {
    if (this.on) return;
    this.on = true;
    document.body.classList.add("touch");
    canvas.style.width = "";
    sink.placeholder = "Tap here to type";
  },
};
if (window.matchMedia && matchMedia("(pointer: coarse)").matches) touch.start();
document.addEventListener("pointerdown", (e) => { if (e.pointerType === "touch") touch.start(); }, true);
screenBox.addEventListener("click", () => { if (run && touch.on) sink.focus(); });
// Backspace in an empty field gives no text: it is the key.
sink.addEventListener("beforeinput", (e) => {
  if (e.inputType === "deleteContentBackward" && !sink.value) { e.preventDefault(); pressKey("Backspace", "Backspace"); }
});
for (const button of document.querySelectorAll("#touchkeys button")) {
  const send = () => pressKey(button.dataset.key, button.dataset.code || button.dataset.key, button.dataset.ctrl);
  // A touch on a key neither moves the focus (the keyboard stays up) nor clicks.
  button.addEventListener("touchstart", (e) => { e.preventDefault(); send(); }, { passive: false });
  button.addEventListener("click", () => { send(); if (touch.on && run) sink.focus(); });
}
// The screen stays in view while the on-screen keyboard takes part of the view.
if (window.visualViewport) {
  visualViewport.addEventListener("resize", () => {
    document.documentElement.style.setProperty("--view-h", visualViewport.height + "px");
    if (run && document.activeElement === sink) screenBox.scrollIntoView({ block: "nearest" });
  });
}

// ---- the screen's size ----
// On a desktop the screen is the largest whole multiple of 640 of the display's own pixels wide
// that fits between the command line and the status line (wider than the page's text where the
// window allows), so every stroke of a letter is as wide as every other; a fraction only where
// not even one fits.
function fitScreen() {
  if (touch.on || document.fullscreenElement) { canvas.style.width = ""; return; }
  const dpr = window.devicePixelRatio || 1;
  const fit = Math.min(innerWidth - 48, (innerHeight - 96) * 4 / 3);
  // 640 pixels: LEXIDRIL's screen once, GLYPHRON's picture twice.
  const unit = Math.max(canvas.width, 640) / dpr, k = Math.floor(fit / unit + 1e-6);
  canvas.style.width = Math.max(0, k >= 1 ? k * unit : fit) + "px";
}
addEventListener("resize", fitScreen);
document.addEventListener("fullscreenchange", fitScreen);

// The line that matters in large text (a touch screen's): the word asked, then the row being
// typed into (the cursor's; in a picture without a cursor, its last line of text).
function bigLine(text, cursorRow) {
  const rows = text.split("\n").map((r) => screenReader.clean(r));
  let at = cursorRow - 1;
  if (at < 0) for (let i = rows.length - 1; i >= 0 && at < 0; i--) if (rows[i]) at = i;
  const typed = at >= 0 ? rows[at].split("  ")[0] : "";
  const asked = run && run.exam && run.exam.current && !typed.startsWith("To continue") ? run.exam.current : "";
  const line = (asked ? asked + "\n" : "") + typed;
  if ($("line").textContent !== line) $("line").textContent = line;
}

// ---- full screen ----
// On a touch screen the whole page goes full screen: the keys a phone keyboard lacks stay under
// the screen, and the key field keeps the focus (and the keyboard stays up).
function toggleFullScreen() {
  const whole = touch.on ? document.documentElement : screenBox;
  if (document.fullscreenElement) document.exitFullscreen();
  else if (whole.requestFullscreen) whole.requestFullscreen().catch(() => {});
  if (run) (touch.on ? sink : screenBox).focus();
}
$("fullscreen").addEventListener("click", toggleFullScreen);

// ---- vocabulary files ----
let chosen = null;   // { name, bytes } of a file picked or dropped
let picking = Promise.resolve();  // settles when the file last picked or dropped has been read
let linked = null;   // { url, name } of a file a link names by its address (?file=URL)
let vocName = "sample.voc";  // the vocabulary the form names

function showVocabulary(name, hint) {
  vocName = name;
  $("vocname").textContent = name;
  $("vochint").textContent = hint;
}

function choose(file) {
  picking = file.arrayBuffer().then((buf) => {
    chosen = { name: file.name, bytes: new Uint8Array(buf) };
    showVocabulary(file.name, "(" + file.size + " bytes, from your computer)");
    note("");
    formChanged = true;
    showCommandLine("lexidril", lexidrilArgs());
  }).catch(() => {});
}
$("vocfile").addEventListener("change", (e) => { if (e.target.files.length) choose(e.target.files[0]); });
// The sample vocabulary's text, shown under "Which files it reads" (fetched when first asked for).
$("showsample").addEventListener("click", async () => {
  const pre = $("sampletext");
  if (!pre.textContent) {
    try {
      const r = await fetch("sample-utf8.voc", { credentials: "same-origin" });
      pre.textContent = r.ok ? await r.text() : "The sample could not be loaded (the site answered " + r.status + ").";
    } catch (e) {
      pre.textContent = "The sample could not be loaded (no network).";
    }
  }
  pre.hidden = !pre.hidden;
  $("showsample").textContent = pre.hidden ? "Show the sample" : "Hide the sample";
});
document.addEventListener("dragover", (e) => { e.preventDefault(); $("lexidril").classList.add("drop"); });
document.addEventListener("dragleave", (e) => { if (!e.relatedTarget) $("lexidril").classList.remove("drop"); });
document.addEventListener("drop", (e) => {
  e.preventDefault();
  $("lexidril").classList.remove("drop");
  if (e.dataTransfer.files.length) choose(e.dataTransfer.files[0]);
});

// An argument as the command line writes it: quoted when it holds blanks or quotes (double
// quotes, or single quotes around a name that holds a double quote).
function quoteArg(a) {
  if (a !== "" && !/[\s"']/.test(a)) return a;
  if (!a.includes('"')) return '"' + a + '"';
  return a.split("'").map((part) => (part ? "'" + part + "'" : "")).join("\"'\"");
}

// Whether an argument names a file: neither a switch (/a), an option (--learn) nor "?".
function isFileArg(a) { return !a.startsWith("/") && !a.startsWith("--") && a !== "?"; }

function splitArgs(line) {  // as the program splits it (hosts/web/keymap.cpp)
  const out = [];
  let cur = "", inArg = false, quote = null;
  for (const c of line) {
    if (quote) { if (c === quote) quote = null; else cur += c; }
    else if (c === '"' || c === "'") { quote = c; inArg = true; }
    else if (c === " " || c === "\t") { if (inArg) out.push(cur); cur = ""; inArg = false; }
    else { cur += c; inArg = true; }
  }
  if (inArg) out.push(cur);
  return out;
}

// A file fetched for a run: { bytes }, { dir: true } (the server answered with a directory: its
// listing or its index page), or { error } (why there is no file).
async function fetchFile(url) {
  // A link's vocabulary was asked for while the page loaded (once: a later run fetches anew).
  const early = window.lgLinkFile && window.lgLinkFile.url === url ? window.lgLinkFile.got : null;
  if (early) window.lgLinkFile = null;
  let r, body;
  try {
    ({ r, body } = await (early || fetch(url, { credentials: "same-origin" }).then((r) => ({ r }))));
  } catch (e) {
    return { error: "the site does not answer, or does not let this page read the file" };
  }
  if (body) body.catch(() => {});
  if (!r.ok) return { error: "the site answered " + r.status + (r.statusText ? " " + r.statusText : "") };
  if (new URL(r.url).pathname.endsWith("/")) return { dir: true };
  try {
    return { bytes: new Uint8Array(await (body || r.arrayBuffer())) };
  } catch (e) {
    return { error: "the download broke off" };
  }
}

// The last part of a file's address, as its name on the command line.
function nameOfUrl(url) {
  try {
    // A directory's address (ending in "/") gives a directory's name (ending in "/").
    const path = new URL(url, location.href).pathname, parts = path.split("/").filter(Boolean);
    return parts.length ? decodeURIComponent(parts[parts.length - 1]) + (path.endsWith("/") ? "/" : "") : "./";
  } catch (e) {
    return url;
  }
}

// The files a run may open: the picked file, the file a link names by its address, or the files
// of that name served beside the page. What was not found is left to the program to report;
// why it was not found goes to the notes.
async function fetchFiles(args) {
  const files = [], notes = [];
  for (const arg of args) {
    if (!isFileArg(arg)) continue;
    const parts = arg.split("/");
    const base = parts[parts.length - 1];
    // The program gives a name without an extension ".voc": a file found under the name as given
    // is also placed where the program looks for it.
    const bare = !arg.endsWith("/") && base !== "" && !base.includes(".");
    // id: what names the file to the person (the progress of --learn is kept under it).
    const place = (name, got, id) => {
      files.push(Object.assign({ name, id }, got));
      if (bare && name === arg && got.bytes) files.push({ name: arg + ".voc", bytes: got.bytes, id });
    };
    if (chosen && chosen.name === arg) {
      place(arg, { bytes: chosen.bytes }, chosen.name);
      continue;
    }
    if (linked && linked.name === arg) {
      const got = await fetchFile(linked.url);
      if (got.error) notes.push(linked.url + ": " + got.error + ".");
      else place(arg, got, new URL(linked.url, location.href).href);
      continue;
    }
    if (arg.includes("\\") || parts.includes("..")) continue;
    for (const name of bare ? [arg, arg + ".voc"] : [arg]) {
      const url = name.split("/").map(encodeURIComponent).join("/");
      const got = await fetchFile(url);
      if (!got.error) place(name, got, new URL(url, location.href).href);
      else if (name === arg) notes.push(arg + " is not on this site (" + got.error + "): to examine a file of" +
                                        " your own, pick it above.");
      if (got.bytes) break;  // the name as given is the file; ".voc" only when it is not there
    }
  }
  return { files, notes };
}

// Puts the files into the run's working directory (the run's own instance starts with none).
function placeFiles(M, files) {
  for (const { name, bytes, dir } of files) {
    const path = name.split("/").filter((p) => p && p !== ".").join("/");
    if (dir) {
      if (path) withUtf8(M, path, (p) => M._lgPlaceDir(M.pageRun, p));
      continue;
    }
    withUtf8(M, path, (p) => {
      const at = M._lgPlaceFile(M.pageRun, p, bytes.length);
      if (at) M.HEAPU8.set(bytes, at);  // the memory as it is after the file's room was made
    });
  }
}

// ---- command lines ----
let formChanged = false;  // a switch or the file changed since the last start
function switches(form) {
  return Array.from($(form).querySelectorAll("input[type=checkbox]:checked")).map((c) => c.value);
}
function lexidrilArgs() { return [quoteArg(vocName)].concat(switches("lexidril")).join(" "); }
function glyphronArgs() { return switches("glyphron").join(" "); }
function formArgs(program) { return program === "lexidril" ? lexidrilArgs() : glyphronArgs(); }

function showCommandLine(program, args) {
  const cl = $("commandline");
  cl.textContent = "Command line: ";
  const code = document.createElement("code");
  code.textContent = program + (args ? " " + args : "");
  cl.appendChild(code);
}

// The form shows a started command line: its switches ticked, its vocabulary named.
function showInForm(program, args) {
  const list = splitArgs(args);
  if (list.includes("?")) return;
  for (const box of $(program).querySelectorAll("input[type=checkbox]"))  // switches in either case
    box.checked = list.some((a) => (box.value.startsWith("--") ? a : a.toLowerCase()) === box.value);
  const voc = program === "lexidril" && list.find(isFileArg);
  if (voc && voc !== vocName) showVocabulary(voc, linked && linked.name === voc ? "(from " + linked.url + ")" : "(on this site)");
}

for (const form of ["lexidril", "glyphron"]) {
  $(form).addEventListener("change", (e) => {
    if (e.target.type === "checkbox") formChanged = true;
    if (!run) showCommandLine(form, formArgs(form));
  });
}

function note(text) { $("note").textContent = text; $("note").hidden = !text; }

// ---- starting and ending ----
async function stopRun() {
  if (!run) return;
  run.stop = true;
  run.cancel();
  if (run.wake) { const w = run.wake; run.wake = null; w(); }
  for (const [id, resolve] of run.sleeps) { clearTimeout(id); resolve(); }
  run.sleeps.clear();
  await run.done;
}

// Starts are queued: each stops the run before it, then begins its own (which sets `run` before
// the next start in the queue looks at it).
let starts = Promise.resolve();
function start(program, args) {
  sound.gesture();
  if (builds.takeAtStart(program, args)) return;
  starts = starts.then(stopRun).then(() => { launch(program, args); });
}

function writeAddress(program, args) {
  const url = new URL(location.href);
  const list = splitArgs(args);
  const enc = (t) => encodeURIComponent(t).replace(/%2F/g, "/");
  let state = null;
  if (program === "lexidril" && linked && list[0] === linked.name) {
    // A file by address: the link names the address, not the name.
    url.search = "?run=lexidril&file=" + encodeURIComponent(linked.url) +
      (list.length > 1 ? "&args=" + enc(list.slice(1).map(quoteArg).join(" ")) : "");
  } else {
    url.search = "?run=" + program + (args ? "&args=" + enc(args) : "");
    // A picked file is not on the site: a reload asks for it again.
    if (program === "lexidril" && chosen && list.includes(chosen.name)) state = { picked: chosen.name };
  }
  if (history.state && history.state.lgRun) state = Object.assign({}, state, { lgRun: true });  // a run's entry
  // (A link's own start leaves the address as it is.)
  if (url.href !== location.href || state !== null || history.state !== null) history.replaceState(state, "", url);
}

async function launch(program, args) {
  const NAME = program.toUpperCase();
  writeAddress(program, args);
  showCommandLine(program, args);
  output.textContent = "";
  if (screenBox.classList.contains("ended")) {
    screenBox.classList.remove("ended");
    pageSide.clear();
  }
  screenReader.reset();
  $("missed").hidden = true;
  note("");
  formChanged = false;
  $("again").hidden = true;
  $("state").textContent = "Loading " + NAME + "...";
  $("stop").hidden = false;  // a slow load can be cancelled
  let finished, cancel;
  const cancelled = new Promise((resolve, reject) => { cancel = () => reject(new Error("stopped")); });
  cancelled.catch(() => {});
  run = { program, module: null, args, keys: null, wake: null, stop: false, sleeps: new Map(), cancel,
          done: new Promise((r) => { finished = r; }) };
  const me = run;
  let code = null, failure = null, notes = [];
  try {
    // GLYPHRON opens no file; LEXIDRIL's files load beside its module.
    const files = program === "lexidril" ? fetchFiles(splitArgs(args)) : Promise.resolve({ files: [], notes: [] });
    let M;
    try {
      M = await Promise.race([instantiate(program), cancelled]);
    } catch (e) {
      if (!me.stop) failure = loadFailure(program, e);
      throw e;
    }
    M.pageRun = M._lgNewRun();  // the run's host and disk in the module
    if (program === "lexidril") {
      const got = await Promise.race([files, cancelled]);
      placeFiles(M, got.files);
      notes = got.notes;
      const voc = splitArgs(args).find(isFileArg);
      me.files = got.files;
      me.vocab = got.files.find((f) => f.name === voc || f.name === voc + ".voc");
      if (me.vocab) me.exam = new ExamWatch();
    }
    if (me.stop) throw new Error("stopped");
    me.module = M;
    $("state").textContent = NAME + " is running: keys go to it.";
    screenBox.hidden = false;
    screenBox.classList.add("running");
    $("touchkeys").hidden = false;
    // The program runs up to its first wait (its first screen drawn) before the page is laid out
    // anew for the focus and the scrolling.
    let running;
    try {
      running = M.ccall("lgRun", "number", ["number", "string"], [M.pageRun, args], { async: true });
    } catch (e) {
      running = Promise.reject(e);
    }
    (touch.on ? sink : screenBox).focus();
    // The command line, the screen and the status line in view.
    fitScreen();
    $("commandline").scrollIntoView({ block: "start" });
    if (me.vocab && me.vocab.bytes) tellPairs(me);
    try {
      code = await running;
    } catch (e) {
      if (!(e instanceof RunEnded)) throw e;
      code = e.code;
    }
  } catch (e) {
    if (!me.stop && !failure) {
      failure = NAME + " broke off (" + (e && e.message ? e.message : e) + "). Start it again: it is loaded afresh.";
      delete modules[program];  // a module that failed is loaded afresh next time
    }
  }
  sound.tone(0);
  run = null;
  if (me.lastScreen && !me.drawn) ctx2d.putImageData(me.lastScreen, 0, 0);
  screenBox.classList.toggle("ended", !!(me.lastScreen || me.drawn));
  if (document.activeElement === screenBox || document.activeElement === sink) document.activeElement.blur();
  $("stop").hidden = true;
  screenBox.classList.remove("running");
  $("line").textContent = "";
  $("touchkeys").hidden = true;
  if (program === "lexidril" && code === 0 && !me.stop) {
    try {
      const list = splitArgs(args);
      // Another program's file: the pairs its reader gave, as a vocabulary file's lines.
      const vocab = !me.foreign ? me.vocab
        : { name: me.vocab && me.vocab.name, bytes: me.foreign instanceof Uint8Array && me.foreign };
      offerMissed(vocab, me.exam, list.filter((a) => a.startsWith("/")), list.includes("--learn"));
      if (me.progress) tellProgress(me.progress);
    } catch (e) {
      $("missed").hidden = true;  // the offer is an extra: the run's end is still told
    }
  }
  $("state").textContent = failure || (me.stop || code === null ? "Stopped."
    : "exit code " + code + (code in EXIT_MEANINGS ? " (" + EXIT_MEANINGS[code] + ")" : ""));
  if (code !== null && code !== 0 && notes.length) note(notes.concat($("note").textContent).join(" ").trim());
  // What the program wrote outside its screen is the news of its end: bring it into view, from
  // its beginning.
  output.scrollTop = 0;
  (output.textContent ? output : $("status")).scrollIntoView({ block: "nearest" });
  if (!$("missed").hidden) $("missed").scrollIntoView({ block: "nearest" });
  const again = $("again");
  again.hidden = false;
  // Start again runs what the form shows now, when it was changed during the run.
  again.onclick = () => start(program, formChanged && args !== "?" ? formArgs(program) : args);
  afterFirstScreen.linkEnded = true;
  afterFirstScreen();
  finished();
}

// A file still being read when Start is pressed is waited for: the run examines it.
$("start-lexidril").addEventListener("click", () => {
  sound.gesture();
  picking.then(() => start("lexidril", lexidrilArgs()));
});
$("start-glyphron").addEventListener("click", () => start("glyphron", glyphronArgs()));
$("help-lexidril").addEventListener("click", () => start("lexidril", "?"));
$("help-glyphron").addEventListener("click", () => start("glyphron", "?"));
$("stop").addEventListener("click", () => stopRun());

// ---- builds ----
// The page and the code it loads later (the programs' modules) are of one build: the page carries
// its build's id (index.html) and asks for its code under it (NAME?b=ID), which the service worker
// answers from that build's cache. A newer build's worker takes over the open pages once it has
// kept its files, and tells them: the page says that a new version is ready and takes it at its
// next start (a start reloads the page at the run's address, whose page starts the run), never
// during a run.
// Code that no worker answers (the page is not kept yet, or the browser has no workers) comes
// from the server: the browser checks it against the build's hashes (index.html), and code that
// fails the check is of a newer build.
const BUILD = window.lgBuild || "";
function buildFile(name) { return /^[0-9a-f]{12}$/.test(BUILD) ? name + "?b=" + BUILD : name; }
const builds = {
  newer: false,  // whether the site has a newer build than the page's
  reg: null,
  checked: 0,
  saw(id) {
    if (this.newer || id === BUILD) return;
    this.newer = true;
    $("newbuild").hidden = false;
  },
  // A start at a newer build reloads the page at the run's address; a run of a file from this
  // computer (picked, or the missed pairs), which no address carries, stays with this build.
  takeAtStart(program, args) {
    if (!this.newer) return false;
    if (program === "lexidril" && chosen && splitArgs(args).includes(chosen.name)) return false;
    writeAddress(program, args);
    location.reload();
    return true;
  },
  watch(reg) {
    this.reg = reg;
    this.checked = Date.now();
  },
  // The integrity of a code file that comes from the server (none when the worker answers).
  integrity(name) {
    if (navigator.serviceWorker && navigator.serviceWorker.controller) return "";
    return (window.lgBuildIntegrity || {})[name] || "";
  },
  // A program's code failed to load: the site holds a newer build if the worker has none of this
  // build's code (410), or if the code was checked and the server has other bytes.
  async loadFailed(program) {
    const name = program + ".wasm", want = this.integrity(name);
    try {
      const r = await fetch(buildFile(name), { credentials: "same-origin", cache: "no-store" });
      if (r.status !== 410) {
        if (!want || !r.ok) return;
        const bytes = await r.arrayBuffer();
        const sum = crypto.subtle ? await crypto.subtle.digest("SHA-256", bytes) : null;
        if (sum && "sha256-" + btoa(String.fromCharCode(...new Uint8Array(sum))) === want) return;
      }
      this.saw("site");
      if (!run) $("state").textContent = program.toUpperCase() + " could not be loaded: the site has a new version. " +
        "Start it again: the page reloads with the new version.";
    } catch (e) {
      // no network: nothing to tell
    }
  },
  // A page left open asks the site for a newer build when it is shown again (at most every ten
  // minutes).
  check() {
    if (!this.reg || this.newer || Date.now() - this.checked < 600000) return;
    this.checked = Date.now();
    this.reg.update().catch(() => {});
  },
};
if ("serviceWorker" in navigator) {
  // A newer build's worker, taking over, says its build.
  navigator.serviceWorker.addEventListener("message", (e) => { if (e.data && e.data.lgBuild) builds.saw(e.data.lgBuild); });
  document.addEventListener("visibilitychange", () => { if (document.visibilityState === "visible") builds.check(); });
}
$("newbuild-reload").addEventListener("click", () => location.reload());

// A link that names a program starts it at once: ?run=glyphron&args=/o%20/s; a vocabulary may
// come by its address: ?run=lexidril&file=URL&args=/a.
(function startFromAddress() {
  const q = new URLSearchParams(location.search);
  const program = q.get("run");
  let args = q.get("args") || "";
  if (program === "lexidril" && q.get("file")) {
    linked = { url: q.get("file"), name: nameOfUrl(q.get("file")) };
    args = quoteArg(linked.name) + (args ? " " + args : "");
  }
  if (program && FACTORIES[program]) showInForm(program, args);
  showCommandLine("lexidril", lexidrilArgs());
  if (!program || !FACTORIES[program]) return;
  const picked = history.state && history.state.picked;
  if (program === "lexidril" && picked && splitArgs(args).includes(picked)) {
    // The run examined a file from this computer, which the page cannot open again by itself.
    showCommandLine(program, args);
    $("state").textContent = "This run examined " + picked + " from your computer: pick it again to start it.";
    $("vochint").textContent = "(from your computer: pick it again)";
    afterFirstScreen.linkEnded = true;  // the link's run does not start: the worker is not held back
    return;
  }
  screenBox.hidden = false;  // laid out while the module loads
  start(program, args);
})();

// What the first screen does not need waits for it: the app manifest (the browser fetches it and
// an icon as soon as the page names it) and the service worker that keeps the page's files for
// offline use (sw.js: its first install fetches every file). Both come once the page has loaded
// and a link's program has shown its first screen (or ended without one), when the browser is idle.
function afterFirstScreen() {
  if (afterFirstScreen.done || document.readyState !== "complete" || (window.lgLinkProgram && !firstFrameLogged &&
                                                                      !afterFirstScreen.linkEnded)) return;
  afterFirstScreen.done = true;
  const idle = window.requestIdleCallback || ((f) => setTimeout(f, 0));
  idle(() => {
    if (!document.querySelector("link[rel=manifest]")) {
      const link = document.createElement("link");
      link.rel = "manifest";
      link.href = "manifest.webmanifest";
      document.head.appendChild(link);
    }
    if ("serviceWorker" in navigator && location.protocol.startsWith("http"))
      navigator.serviceWorker.register("sw.js").then((reg) => builds.watch(reg), () => {});
  }, { timeout: 1000 });
}
addEventListener("load", afterFirstScreen);
