// The page's service worker: keeps the page, both programs, LEXIDRIL's readers of other programs'
// files and the sample vocabularies, so that after one visit the page works without a network.
// The cache's name is the build's: a new build is a new worker, whose cache replaces the old one
// once it is complete.
"use strict";

const CACHE = "lg-@LG_CACHE_VERSION@";
const FILES = ["./", "index.html", "page.js", "manifest.webmanifest", "lexidril.js", "lexidril.wasm",
               "glyphron.js", "glyphron.wasm", "lexidril-readers.js", "lexidril-readers.wasm", "sample.voc",
               "sample-utf8.voc", "lexidril-256.png", "glyphron-256.png", "lexidril-128.png", "glyphron-128.png"];

self.addEventListener("install", (e) => {
  // Where the browser routes requests itself, the kept files other than the page come from the
  // cache without this worker (starting it and passing each file through it costs more than
  // the file); a file not in the cache comes from the network.
  if (e.addRoutes) {
    const routes = FILES.filter((f) => !["./", "index.html"].includes(f)).map((f) => ({
      condition: { urlPattern: new URLPattern({ pathname: new URL(f, self.registration.scope).pathname }),
                   requestMethod: "GET" },
      source: { cacheName: CACHE } }));
    e.waitUntil(e.addRoutes(routes).catch(() => {}));
  }
  // The files the page has just loaded are only checked with the server (no-cache): their bytes
  // come from the browser's cache when they are still the server's.
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES.map((f) => new Request(f, { cache: "no-cache" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("lg-") && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The kept files come from the cache (the page whatever its ?run= address); anything else, such
// as a vocabulary named by a link, from the network.
self.addEventListener("fetch", (e) => {
  const req = e.request;
  if (req.method !== "GET" || new URL(req.url).origin !== location.origin) return;
  e.respondWith(caches.match(req, { cacheName: CACHE, ignoreSearch: req.mode === "navigate" })
    .then((hit) => hit || fetch(req)));
});
