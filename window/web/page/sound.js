// SPDX-License-Identifier: GPL-3.0-or-later
// The page's sounds: decoded once, started at the program's word, and heard only when they are due.
(function (P) {
  "use strict";
  // What the parts before this one share (no destructuring: Emscripten's minifier renames its shorthand).
  const doc = P.doc;
  const embedded = P.embedded;
  const ready = P.ready;

  // ---- Sounds: decoded once, started at the program's word. ----
  const sounds = [];
  const audio = (function () {
    const Context = window.AudioContext || window.webkitAudioContext;
    let context = null;
    const buffers = {};
    const decoded = {};
    function running() {
      return context && context.state === "running";
    }
    function start(name, buffer) {
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(context.destination);
      source.start();
      sounds.push({ name: name, at: performance.now() });
    }
    function load(name) {
      if (!context) return Promise.resolve();
      let bytes;
      if (embedded) {
        const text = atob(embedded.sounds[name]);
        const array = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) array[i] = text.charCodeAt(i);
        bytes = Promise.resolve(array.buffer);
      } else {
        bytes = fetch(name).then(function (response) { return response.arrayBuffer(); });
      }
      buffers[name] = bytes.then(function (data) { return context.decodeAudioData(data); })
        .then(function (buffer) {
          decoded[name] = buffer;
          return buffer;
        })
        .catch(function () { return null; });
      return buffers[name];
    }
    // Made, fetched and decoded once the name box shows, so that nothing delays the program's start.
    const loaded = ready.then(function () {
      return new Promise(function (resolve) { P.later(resolve); });
    }).then(function () {
      try {
        context = Context ? new Context() : null;
      } catch (error) {
        context = null;
      }
      return Promise.all([load("laser.wav"), load("esplosi.wav")]);
    });
    // A sound belongs to its move: one that cannot start now (no gesture yet, a screen locked, a buffer
    // still decoding past this) is dropped, never heard late over another move.
    const kLateMs = 150;
    return {
      loaded: loaded,
      play: function (name) {
        if (!context || !buffers[name] || !running()) return;
        if (decoded[name]) {
          start(name, decoded[name]);
          return;
        }
        const due = performance.now();
        buffers[name].then(function (buffer) {
          if (buffer && !P.ended && running() && performance.now() - due <= kLateMs) start(name, buffer);
        });
      },
      // Browsers let a page sound only after a gesture; WebKit also stops it ("interrupted") when the screen
      // locks or a call comes, and it comes back only at a gesture.
      resume: function () {
        if (context && context.state !== "running" && context.state !== "closed") {
          context.resume().catch(function () {});
        }
      },
    };
  })();
  for (const type of ["pointerdown", "pointerup", "touchend", "click", "keydown"]) {
    doc.addEventListener(type, function () { audio.resume(); }, true);
  }

  P.sounds = sounds;
  P.audio = audio;
})(VellatroPage);
