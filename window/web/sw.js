// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the page's own files, so that it plays with no network once it has been opened over https or from
// localhost (browsers run service workers nowhere else). Nothing outside the page's folder is fetched.
// The cache is named by a hash of the files (window/web/write_sw.py), so a new build is a new worker with
// a cache of its own: it fills it whole, takes over and drops the old cache. A page registers its worker
// only once it has fetched all it will ever fetch (page.js), so a page of the old build never asks the new
// worker for a file: it plays on whole, and the next load is the new build whole.
"use strict";
const CACHE = "vellatro-@HASH@";
const FILES = ["@FILES@"];

self.addEventListener("install", (event) => {
  // Straight from the server: a file the browser's HTTP cache still holds may be the old build's.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((url) => new Request(url, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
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
