// The page of both programs: loads a program's WebAssembly module when it first starts, hands it
// the screen (canvas), the keys, the sound and the text panel (Module.lg, see web_host.h), and
// runs it with a command line built from the form or taken from the address (?run=&args=).
"use strict";

const WORK_DIR = "/home/web_user";
const FACTORIES = { lexidril: "createLexidril", glyphron: "createGlyphron" };
const $ = (id) => document.getElementById(id);
// What each exit status of the programs means (the sysexits convention; see the manual pages).
const EXIT_MEANINGS = {
  0: "normal end", 1: "the screen cannot be shown", 64: "invalid parameter",
  65: "the vocabulary is (nearly) empty", 66: "the vocabulary cannot be opened",
  70: "internal failure", 71: "too little memory", 74: "write error",
};
const canvas = $("canvas"), ctx2d = canvas.getContext("2d", { alpha: false });
const sink = $("keys"), output = $("output"), screenBox = $("screen");

// ---- sound: the loudspeaker as a square wave, the bell as a short tone ----
// The audio context is made when the first sound is due (making it can take a while, and most
// runs make no sound); browsers let it play once the person has pressed a key or a button.
const sound = {
  ctx: null, osc: null,
  ready() {
    if (!this.ctx) {
      try { this.ctx = new AudioContext(); } catch (e) { return false; }
    }
    if (this.ctx.state === "suspended") this.ctx.resume();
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

// ---- the run in progress ----
let run = null;   // { program, module, commandLine, keys, wake, stop, sleeps }
let firstFrameLogged = false;
const modules = {};

function loadModule(program) {
  if (!modules[program]) {
    modules[program] = new Promise((resolve, reject) => {
      if (window[FACTORIES[program]]) return resolve(window[FACTORIES[program]]);  // run by a link
      const s = document.createElement("script");
      s.src = program + ".js";
      s.onload = () => resolve(window[FACTORIES[program]]);
      s.onerror = () => reject(new Error("cannot load " + program + ".js"));
      document.head.appendChild(s);
    }).then((factory) => {
      const config = { lg: pageSide };
      if (window.lgLinkProgram === program && window.lgLinkModule) {
        // A link's module, compiled while the page loaded.
        const compiled = window.lgLinkModule;
        config.instantiateWasm = (imports, done) => {
          compiled.then((m) => WebAssembly.instantiate(m, imports)).then((instance) => done(instance),
            (e) => { delete modules[program]; throw e; });
          return {};
        };
      }
      return factory(config);
    });
  }
  return modules[program];
}

// What the web host calls (Module.lg).
const pageSide = {
  draw(rgba, w, h) {
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
    ctx2d.putImageData(new ImageData(rgba, w, h), 0, 0);  // rgba: a view of the module's memory
    if (!firstFrameLogged) {
      firstFrameLogged = true;
      window.lgFirstFrame_ms = performance.now();
    }
  },
  clear() { ctx2d.fillStyle = "#000"; ctx2d.fillRect(0, 0, canvas.width, canvas.height); },
  text(utf8, isStdout) {
    const span = document.createElement("span");
    span.className = isStdout ? "stdout" : "console";
    span.textContent = utf8;
    output.appendChild(span);
    output.scrollTop = output.scrollHeight;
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
};

// Keys were queued in the module (lgKeyCodes, lgTextCodes): a program waiting for one goes on.
function keysQueued(any) {
  if (!run || !any) return;
  const wake = run.wake;
  run.wake = null;
  if (wake) wake();
}

// ---- keys ----
function keyCodes(e) {  // see platform/web/keymap.h; the exchange is key[64], code[32]
  const M = run.module, ex = M._lgKeyExchange();
  M.stringToUTF8(e.key || "", ex, 64);
  M.stringToUTF8(e.code || "", ex + 64, 32);
  const altGraph = e.getModifierState && e.getModifierState("AltGraph");
  const n = M._lgKeyCodes(e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0, e.shiftKey ? 1 : 0, altGraph ? 1 : 0);
  return n < 0 ? null : n;  // the number of codes queued; null: the browser's key
}

function textCodes(text) {  // queues the codes of text; whether any key waits
  const M = run.module, len = M.lengthBytesUTF8(text) + 1;
  const p = M._malloc(len);
  M.stringToUTF8(text, p, len);
  const any = M._lgTextCodes(p);
  M._free(p);
  return any;
}

document.addEventListener("keydown", (e) => {
  if (e.altKey && e.key === "Enter") {
    e.preventDefault();
    toggleFullScreen();
    return;
  }
  if (!run || !run.module) return;
  sound.gesture();
  if (e.metaKey || e.isComposing) return;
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
  if (run) screenBox.focus();
}
sink.addEventListener("input", (e) => { if (!e.isComposing) takeTyped(); });
sink.addEventListener("compositionend", () => setTimeout(takeTyped, 0));
document.addEventListener("paste", (e) => {
  if (!run || !run.module) return;
  e.preventDefault();
  keysQueued(textCodes(e.clipboardData.getData("text")));
});
document.addEventListener("copy", (e) => { if (run) e.preventDefault(); });
screenBox.addEventListener("mousedown", (e) => { if (run) { e.preventDefault(); screenBox.focus(); } });

// ---- full screen ----
function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (screenBox.requestFullscreen) screenBox.requestFullscreen().catch(() => {});
  if (run) screenBox.focus();
}
$("fullscreen").addEventListener("click", toggleFullScreen);

// ---- vocabulary files ----
let chosen = null;  // { name, bytes } of a file picked or dropped

function choose(file) {
  file.arrayBuffer().then((buf) => {
    chosen = { name: file.name, bytes: new Uint8Array(buf) };
    $("vocname").textContent = file.name;
    $("vochint").textContent = "(" + file.size + " bytes, from your computer)";
    showCommandLine("lexidril", lexidrilArgs());
  });
}
$("vocfile").addEventListener("change", (e) => { if (e.target.files.length) choose(e.target.files[0]); });
document.addEventListener("dragover", (e) => { e.preventDefault(); $("lexidril").classList.add("drop"); });
document.addEventListener("dragleave", (e) => { if (!e.relatedTarget) $("lexidril").classList.remove("drop"); });
document.addEventListener("drop", (e) => {
  e.preventDefault();
  $("lexidril").classList.remove("drop");
  if (e.dataTransfer.files.length) choose(e.dataTransfer.files[0]);
});

function quoteArg(a) { return /[\s"]/.test(a) ? '"' + a.replace(/"/g, "") + '"' : a; }

function splitArgs(line) {  // as the program splits it (platform/web/keymap.cpp)
  const out = [];
  let cur = "", inArg = false, quoted = false;
  for (const c of line) {
    if (c === '"') { quoted = !quoted; inArg = true; }
    else if ((c === " " || c === "\t") && !quoted) { if (inArg) out.push(cur); cur = ""; inArg = false; }
    else { cur += c; inArg = true; }
  }
  if (inArg) out.push(cur);
  return out;
}

// The files a run may open: the picked file, or the files of that name served beside the page.
async function fetchFiles(args) {
  const files = [];
  for (const arg of args) {
    if (arg.startsWith("/") || arg === "?" || arg.includes("\\") || arg.includes("..")) continue;
    const base = arg.split("/").pop();
    for (const name of base.includes(".") ? [arg] : [arg, arg + ".voc"]) {
      if (chosen && chosen.name === name) {
        files.push({ name, bytes: chosen.bytes });
        continue;
      }
      try {
        const r = await fetch(name.split("/").map(encodeURIComponent).join("/"));
        if (r.ok) files.push({ name, bytes: new Uint8Array(await r.arrayBuffer()) });
      } catch (e) { /* no such file: the program says so */ }
    }
  }
  return files;
}

// Puts the files into the run's working directory; nothing of an earlier run stays.
function placeFiles(M, files) {
  const FS = M.FS;
  const clear = (dir) => {
    for (const name of FS.readdir(dir)) {
      if (name === "." || name === "..") continue;
      const path = dir + "/" + name;
      if (FS.isDir(FS.stat(path).mode)) { clear(path); FS.rmdir(path); } else FS.unlink(path);
    }
  };
  clear(WORK_DIR);
  FS.chdir(WORK_DIR);
  for (const { name, bytes } of files) {
    const dir = name.split("/").slice(0, -1).join("/");
    if (dir) FS.mkdirTree(WORK_DIR + "/" + dir);
    // The file's bytes are handed over, not copied: the program reads only what it needs.
    FS.writeFile(WORK_DIR + "/" + name, bytes, { canOwn: true });
  }
}

// ---- command lines ----
function switches(form) {
  return Array.from($(form).querySelectorAll("input[type=checkbox]:checked")).map((c) => c.value);
}
function lexidrilArgs() { return [quoteArg(chosen ? chosen.name : "sample.voc")].concat(switches("lexidril")).join(" "); }
function glyphronArgs() { return switches("glyphron").join(" "); }

function showCommandLine(program, args) {
  const cl = $("commandline");
  cl.textContent = "Command line: ";
  const code = document.createElement("code");
  code.textContent = program + (args ? " " + args : "");
  cl.appendChild(code);
}

for (const form of ["lexidril", "glyphron"]) {
  $(form).addEventListener("change", () => {
    if (!run) showCommandLine(form, form === "lexidril" ? lexidrilArgs() : glyphronArgs());
  });
}

// ---- starting and ending ----
async function stopRun() {
  if (!run) return;
  run.stop = true;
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
  starts = starts.then(stopRun).then(() => { launch(program, args); });
}

async function launch(program, args) {
  const url = new URL(location.href);
  url.search = "?run=" + program + (args ? "&args=" + encodeURIComponent(args).replace(/%2F/g, "/") : "");
  history.replaceState(null, "", url);
  showCommandLine(program, args);
  output.textContent = "";
  $("again").hidden = true;
  $("state").textContent = "Loading " + program.toUpperCase() + "...";
  let finished;
  run = { program, module: null, args, keys: null, wake: null, stop: false, sleeps: new Map(),
          done: new Promise((r) => { finished = r; }) };
  const me = run;
  let code = null;
  try {
    // GLYPHRON opens no file; LEXIDRIL's files load beside its module.
    const files = program === "lexidril" ? fetchFiles(splitArgs(args)) : Promise.resolve([]);
    const M = await loadModule(program);
    if (program === "lexidril") placeFiles(M, await files);
    if (me.stop) throw new Error("stopped");
    me.module = M;
    $("state").textContent = program.toUpperCase() + " is running: keys go to it.";
    $("stop").hidden = false;
    screenBox.focus();
    screenBox.scrollIntoView({ block: "nearest" });
    code = await M.ccall("lgRun", "number", ["string"], [args], { async: true });
  } catch (e) {
    if (!me.stop) {
      pageSide.text("The page could not run " + program + ": " + e + "\n", false);
      delete modules[program];  // a module that failed is loaded afresh next time
    }
  }
  sound.tone(0);
  run = null;
  if (document.activeElement === screenBox || document.activeElement === sink) document.activeElement.blur();
  $("stop").hidden = true;
  $("state").textContent = code === null ? "Stopped."
    : "exit code " + code + (code in EXIT_MEANINGS ? " (" + EXIT_MEANINGS[code] + ")" : "");
  // What the program wrote outside its screen is the news of its end: bring it into view.
  (output.textContent ? output : $("status")).scrollIntoView({ block: "nearest" });
  const again = $("again");
  again.hidden = false;
  again.onclick = () => start(program, args);
  finished();
}

$("start-lexidril").addEventListener("click", () => start("lexidril", lexidrilArgs()));
$("start-glyphron").addEventListener("click", () => start("glyphron", glyphronArgs()));
$("help-lexidril").addEventListener("click", () => start("lexidril", "?"));
$("help-glyphron").addEventListener("click", () => start("glyphron", "?"));
$("stop").addEventListener("click", () => stopRun());

// A link that names a program starts it at once: ?run=glyphron&args=/o%20/s
(function startFromAddress() {
  const q = new URLSearchParams(location.search);
  const program = q.get("run");
  showCommandLine("lexidril", lexidrilArgs());
  if (program && FACTORIES[program]) start(program, q.get("args") || "");
})();
