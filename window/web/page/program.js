// SPDX-License-Identifier: GPL-3.0-or-later
// The page's side of the program: its tick timer, its end, the service worker, and Vellatro, what the
// compiled program calls.
var Vellatro = (function (P) {
  "use strict";
  // What the parts before this one share (no destructuring: Emscripten's minifier renames its shorthand).
  const doc = P.doc;
  const root = P.root;
  const embedded = P.embedded;
  const EventKind = P.EventKind;
  const post = P.post;
  const queue = P.queue;
  const view = P.view;
  const ready = P.ready;
  const finestra = P.finestra;
  const again = P.again;
  const openBoxes = P.openBoxes;

  // ---- The tick timer: 999 ms, each tick one event. ----
  let interval = 0;
  let enabledAt = null;
  function enableTimer() {
    clearInterval(interval);
    enabledAt = performance.now();
    interval = setInterval(function () { post(EventKind.Tick); }, 999);
  }
  function disableTimer() {
    clearInterval(interval);
    interval = 0;
  }

  // ---- The end of the program: nothing of the game runs any more. ----
  function endProgram() {
    P.runLater();
    P.ended = true;
    disableTimer();
    clearTimeout(P.timeOfDay);
    P.drag.cancel();
    P.releaseLock();
    queue.events.length = 0;
    for (const box of openBoxes.slice().reverse()) {
      if (box.open) box.close();
      box.remove();
    }
    openBoxes.length = 0;
    root.dataset.state = "ended";
    finestra.setAttribute("inert", "");
    again.hidden = false;
    again.focus();
  }


  // Installable and offline where the browser allows a service worker: https or localhost.
  if ("serviceWorker" in navigator && (location.protocol === "https:" || location.protocol === "http:") &&
      !embedded) {
    // Registered once the page has all it will fetch (its files, pictures and sounds): a new build's worker
    // that takes over then and drops the old cache can never give this page a file of the other build. Its
    // own script is always asked of the server, so an update is seen at each load.
    const pageLoaded = new Promise(function (resolve) {
      if (doc.readyState === "complete") resolve();
      else window.addEventListener("load", resolve);
    });
    Promise.all([pageLoaded, P.audio.loaded]).then(function () {
      return navigator.serviceWorker.register("sw.js", { updateViaCache: "none" });
    }).catch(function () {});
  }

  return {
    queue: queue,
    view: view,
    drag: P.drag,
    ready: ready,
    sounds: P.sounds,
    storage: P.storage,
    openBox: P.openBox,
    takeBoxText: P.takeBoxText,
    playSound: function (name) { P.audio.play(name); },
    enableTimer: enableTimer,
    disableTimer: disableTimer,
    timerValue: function () { return enabledAt === null ? 0 : performance.now() - enabledAt; },
    shortDate: function () { return new Date().toLocaleDateString(undefined, { dateStyle: "short" }); },
    requestLock: P.requestLock,
    releaseLock: P.releaseLock,
    endProgram: endProgram,
  };
})(VellatroPage);
