// SPDX-License-Identifier: GPL-3.0-or-later
// The page's storage: the record's keys in localStorage, kept as long as the browser allows, and the
// record's lock across tabs.
(function (P) {
  "use strict";
  // What the parts before this one share (no destructuring: Emscripten's minifier renames its shorthand).
  const EventKind = P.EventKind;
  const post = P.post;

  // ---- Storage: the record's keys. ----
  const storage = {
    usable: function () {
      try {
        const store = window.localStorage;
        store.getItem("aparidrop.txt");
        return true;
      } catch (error) {
        return false;
      }
    },
    get: function (key) {
      try {
        return window.localStorage.getItem(key);
      } catch (error) {
        return null;
      }
    },
    // 0 stored, 1 refused, 2 full.
    set: function (key, value) {
      try {
        window.localStorage.setItem(key, value);
        return 0;
      } catch (error) {
        return error && (error.name === "QuotaExceededError" || error.code === 22) ? 2 : 1;
      }
    },
    remove: function (key) {
      try {
        window.localStorage.removeItem(key);
      } catch (error) {
        // Left as it was: the next start reads it by the record's rules.
      }
    },
    // The origin's keys: the record's, and the games waiting to be folded into it.
    keys: function () {
      const keys = [];
      try {
        const store = window.localStorage;
        for (let i = 0; i < store.length; i++) keys.push(store.key(i));
      } catch (error) {
        // None to be seen: the record's own keys are still read by name.
      }
      return keys;
    },
  };
  // Kept when the browser would otherwise clear it (Chromium under pressure of space): asked once, where the
  // answer comes silently (Chromium, WebKit); Firefox would ask the child with a prompt, so it is not asked.
  P.later(function () {
    try {
      if (navigator.storage && typeof navigator.storage.persist === "function" &&
          !/Firefox\//.test(navigator.userAgent)) {
        navigator.storage.persist().catch(function () {});
      }
    } catch (error) {
      // Kept as the browser keeps any site's storage.
    }
  });

  // ---- The record's lock: one tab at a time re-reads, compares and writes the record. ----
  const lockName = "vellatro-record";
  // Where Web Locks are missing (a page served over plain http), a lock row in IndexedDB: a read-write
  // transaction runs alone across the origin's tabs, so finding the row free or stale and taking it is one
  // step. Its times are this computer's clock, which all the tabs share.
  const lockRow = (function () {
    let opened = null;
    let mine = null;
    function database() {
      if (!opened) {
        opened = new Promise(function (resolve, reject) {
          const request = indexedDB.open("vellatro", 1);
          request.onupgradeneeded = function () { request.result.createObjectStore("locks"); };
          request.onsuccess = function () { resolve(request.result); };
          request.onerror = function () { reject(request.error); };
        });
        opened.catch(function () { opened = null; });
      }
      return opened;
    }
    // change(row, store) runs inside one read-write transaction; its result once that has committed.
    function step(change) {
      return database().then(function (base) {
        return new Promise(function (resolve, reject) {
          const transaction = base.transaction("locks", "readwrite");
          const store = transaction.objectStore("locks");
          let result = false;
          const read = store.get(lockName);
          read.onsuccess = function () { result = change(read.result, store); };
          transaction.oncomplete = function () { resolve(result); };
          transaction.onerror = transaction.onabort = function () { reject(transaction.error); };
        });
      });
    }
    function take(waitMs, staleMs) {
      const token = Math.random().toString(36).slice(2) + "-" + Date.now().toString(36);
      const until = performance.now() + waitMs;
      function attempt() {
        return step(function (row, store) {
          const now = Date.now();
          // A clock set back is no reason to wait for ever: only a row this close to now is fresh.
          if (row && row.token !== token && Math.abs(now - row.at) < staleMs) return false;
          store.put({ token: token, at: now }, lockName);
          return true;
        }).then(function (had) {
          if (had) {
            mine = token;
            return true;
          }
          if (performance.now() >= until) return false;
          return new Promise(function (resolve) { setTimeout(resolve, 50); }).then(attempt);
        });
      }
      return attempt();
    }
    function release() {
      const token = mine;
      mine = null;
      if (token === null) return;
      step(function (row, store) {
        if (row && row.token === token) store.delete(lockName);
        return true;
      }).catch(function () {});
    }
    return { usable: function () { return typeof indexedDB !== "undefined"; }, take: take, release: release };
  })();

  let releaseHeldLock = null;
  // The answer is an event, had or not; without any lock the record is written unlocked, as on a folder
  // where no lock file can be made.
  function requestLock(waitMs, staleMs) {
    function answer(had) { post(EventKind.LockGranted, had ? 1 : 0); }
    if (navigator.locks && navigator.locks.request) {
      const abort = typeof AbortController === "function" ? new AbortController() : null;
      const timer = abort ? setTimeout(function () { abort.abort(); }, waitMs) : 0;
      navigator.locks.request(lockName, abort ? { signal: abort.signal } : {}, function () {
        clearTimeout(timer);
        if (P.ended) return undefined;
        return new Promise(function (resolve) {
          releaseHeldLock = resolve;
          answer(true);
        });
      }).catch(function () { answer(false); });
    } else if (lockRow.usable()) {
      lockRow.take(waitMs, staleMs).then(function (had) {
        if (had && P.ended) lockRow.release();
        answer(had);
      }, function () { answer(false); });
    } else {
      setTimeout(function () { answer(false); }, 0);
    }
  }
  function releaseLock() {
    if (releaseHeldLock) releaseHeldLock();
    releaseHeldLock = null;
    lockRow.release();
  }
  // A tab closed in the middle of its step leaves nothing for the others to wait out.
  window.addEventListener("pagehide", releaseLock);

  P.storage = storage;
  P.requestLock = requestLock;
  P.releaseLock = releaseLock;
})(VellatroPage);
