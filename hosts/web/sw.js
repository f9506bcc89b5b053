// The page's service worker: keeps one build's page, programs and sample vocabularies, so that
// after one visit the page works without a network, and a page always runs the programs of its
// own build. Each build has a cache of its own, named after the build's id, which its page
// carries too: the page asks for its code under that id (page.js?b=ID), and gets it from that
// build's cache, also when a newer build's worker has taken over; a build's cache stays as long
// as a page of it is open. A new build's worker takes over as soon as it has kept its files and
// tells the open pages so; they take the new build at their next start.
"use strict";

const BUILD = "@LG_BUILD@";
const CACHE = "lg-" + BUILD;
// The build's files: its code, kept as NAME?b=BUILD with the SHA-256 of its bytes, and the others,
// kept under their own names.
const FILES = @LG_BUILD_FILES@;
const keyOf = (f) => (f.code ? f.name + "?b=" + BUILD : f.name);
const PAGES = ["./", "index.html"];

const hex = (buf) => Array.from(new Uint8Array(buf), (b) => b.toString(16).padStart(2, "0")).join("");

// A file of this build from the server, checked: code holds this build's bytes, the page names
// this build. A server that holds another build by now fails the install (its own worker comes
// with it). The files the page has just loaded are only checked with the server (no-cache): their
// bytes come from the browser's cache when they are still the server's. Each is read as it comes
// (a response left unread holds one of the browser's few connections to the site).
async function fetchChecked(f) {
  const r = await fetch(new Request(keyOf(f), { cache: "no-cache" }));
  if (!r.ok) throw new Error(f.name + ": the site answered " + r.status);
  const bytes = await r.arrayBuffer();
  // (A server may answer the folder with something else than the page, such as its listing.)
  const page = PAGES.includes(f.name) && new TextDecoder().decode(bytes);
  if (f.code ? hex(await crypto.subtle.digest("SHA-256", bytes)) !== f.sha256
    : page && (f.name === "index.html" || page.includes("window.lgBuild")) && !page.includes('"' + BUILD + '"'))
    throw new Error(f.name + " is not of build " + BUILD);
  // Kept as read: decoded, so without the server's encoding and length.
  const headers = new Headers(r.headers);
  headers.delete("Content-Encoding");
  headers.delete("Content-Length");
  return new Response(bytes, { status: r.status, statusText: r.statusText, headers });
}

self.addEventListener("install", (e) => {
  // Where the browser routes requests itself, the kept files other than the page come from this
  // build's cache without this worker (starting it and passing each file through it costs more
  // than the file); other builds' code and files not in the cache come through the worker or the
  // network.
  if (e.addRoutes && self.URLPattern) {
    const routes = FILES.filter((f) => !PAGES.includes(f.name)).map((f) => ({
      condition: { urlPattern: new URLPattern({ pathname: new URL(f.name, self.registration.scope).pathname,
                                                search: f.code ? "b=" + BUILD : "" }),
                   requestMethod: "GET" },
      source: { cacheName: CACHE } }));
    e.waitUntil(e.addRoutes(routes).catch(() => {}));
  }
  // Kept only when every file is this build's.
  e.waitUntil(Promise.all(FILES.map(fetchChecked))
    .then((got) => caches.open(CACHE).then((c) => Promise.all(got.map((r, i) => c.put(keyOf(FILES[i]), r)))))
    .then(() => self.skipWaiting()));
});

// The build of an open page (the page answers with its id; null: no answer).
function buildOf(client) {
  return new Promise((resolve) => {
    const ch = new MessageChannel();
    const late = setTimeout(() => resolve(null), 5000);
    ch.port1.onmessage = (m) => { clearTimeout(late); resolve(String(m.data)); };
    client.postMessage({ lgAsk: "build" }, [ch.port2]);
  });
}

// Deletes the caches of other builds that no open page is of. While a page does not answer (it
// is still loading, or the browser has frozen it), every cache stays.
async function tidy() {
  const pages = await self.clients.matchAll({ type: "window", includeUncontrolled: true });
  const open = await Promise.all(pages.map(buildOf));
  if (open.includes(null)) return;
  const keys = await caches.keys();
  await Promise.all(keys.filter((k) => k.startsWith("lg-") && k !== CACHE && !open.includes(k.slice(3)))
    .map((k) => caches.delete(k)));
}

// The open pages hear of this build (those of another say that a new version is ready).
self.addEventListener("activate", (e) => {
  e.waitUntil(self.clients.claim()
    .then(() => self.clients.matchAll({ type: "window" }))
    .then((pages) => { for (const p of pages) p.postMessage({ lgBuild: BUILD }); })
    .then(tidy));
});

// A page that has loaded says hello: it hears this worker's build, and caches no page needs go.
self.addEventListener("message", (e) => {
  if (e.data !== "lg-hello") return;
  if (e.source) e.source.postMessage({ lgBuild: BUILD });
  e.waitUntil(tidy());
});

// A build's code (NAME?b=ID) comes from that build's cache only: a page never gets another
// build's module. The other kept files come from this build's cache (the page whatever its ?run=
// address); anything else, such as a vocabulary named by a link, from the network.
self.addEventListener("fetch", (e) => {
  const req = e.request, url = new URL(req.url);
  if (req.method !== "GET" || url.origin !== location.origin) return;
  const b = /^\?b=([0-9a-f]{12})$/.exec(url.search);
  if (b) {
    e.respondWith(caches.match(req, { cacheName: "lg-" + b[1] }).then((hit) => hit ||
      (b[1] === BUILD ? fetch(req) : new Response("", { status: 410, statusText: "Gone: of another build" }))));
    return;
  }
  e.respondWith(caches.match(req, { cacheName: CACHE, ignoreSearch: req.mode === "navigate" })
    .then((hit) => hit || fetch(req)));
});
