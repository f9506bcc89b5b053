// The page's service worker: keeps one build's page, programs and sample vocabularies, so that
// after one visit the page works without a network, and a page always runs the programs of its
// own build. Each build has a cache of its own, named after the build's id, which its page
// carries too: the page asks for its code under that id (page.js?b=ID), and gets it from that
// build's cache, also when a newer build's worker has taken over; a build's cache stays as long
// as a page of it is open. A new build's worker takes over as soon as it has kept its files; the
// open pages notice, and take the new build at their next start.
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

// The pages open when this build took over are of older builds (or not kept yet): the other
// builds' caches stay while one of them is open. Pages opened since are this build's. (The list
// is kept in the cache, as the worker itself does not live on.)
const OLDER_PAGES = "older-pages";

async function tidy() {
  const c = await caches.open(CACHE), listed = await c.match(OLDER_PAGES);
  const older = listed ? await listed.json() : [];
  const open = (await self.clients.matchAll({ type: "window", includeUncontrolled: true })).map((p) => p.id);
  if (older.some((id) => open.includes(id))) return;
  const keys = await caches.keys();
  await Promise.all(keys.filter((k) => k.startsWith("lg-") && k !== CACHE).map((k) => caches.delete(k)));
}

// The open pages come to this worker. When it takes over from another build, it tells them its
// build: a page of another build says that a new version is ready, and takes it at its next start.
// (A first worker tells none: a page is not disturbed by its coming.)
self.addEventListener("activate", (e) => {
  e.waitUntil(self.clients.claim()
    .then(() => Promise.all([self.clients.matchAll({ type: "window", includeUncontrolled: true }), caches.keys()]))
    .then(([pages, keys]) => {
      if (keys.some((k) => k.startsWith("lg-") && k !== CACHE)) for (const p of pages) p.postMessage({ lgBuild: BUILD });
      return caches.open(CACHE).then((c) => c.put(OLDER_PAGES, new Response(JSON.stringify(pages.map((p) => p.id)))));
    })
    .then(tidy));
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
  // A page that a new one replaces is gone a moment later: its build's cache may go.
  if (req.mode === "navigate") e.waitUntil(new Promise((resolve) => setTimeout(resolve, 3000)).then(tidy));
});
