// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the page's own files, so that it plays with no network once it has been opened over https or from
// localhost (browsers run service workers nowhere else). Nothing outside the page's folder is fetched.
// The cache is named by a hash of the files (window/web/write_sw.py), so a new build is a new worker with
// a cache of its own: it fills it whole while the old page plays on, and takes over when the next page
// starts (start.js asks it to), before anything of the old build runs.
"use strict";
const CACHE = "vellatro-@HASH@";
const FILES = ["@FILES@"];

self.addEventListener("install", (event) => {
  // Straight from the server: a file the browser's HTTP cache still holds may be the old build's.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((url) => new Request(url, { cache: "reload" })))));
});

self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith("vellatro-") && name !== CACHE)
        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(event.request, { ignoreSearch: true }).then((kept) => kept || fetch(event.request))));
});
