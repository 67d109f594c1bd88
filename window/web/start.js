// SPDX-License-Identifier: GPL-3.0-or-later
// The page's first script, in JavaScript every browser reads: it starts the program only where the browser
// has what the page needs.
(function () {
  "use strict";
  var program = document.getElementById("vellatro-program");

  function tooOld() {
    try {
      return !(typeof Promise === "function" && typeof WebAssembly === "object" &&
        typeof WebAssembly.instantiate === "function" && typeof HTMLDialogElement === "function" &&
        typeof HTMLDialogElement.prototype.showModal === "function" && typeof window.PointerEvent === "function" &&
        typeof Element.prototype.setPointerCapture === "function");
    } catch (error) {
      return true;
    }
  }

  function run() {
    var script = document.createElement("script");
    if (program) {
      // The single file: the program is inside it, kept as text until now.
      script.text = program.textContent;
    } else {
      // The .wasm is fetched beside the program, not after it, and only where it will run.
      var preload = document.createElement("link");
      preload.rel = "preload";
      preload.href = "vellatro.wasm";
      preload.as = "fetch";
      preload.type = "application/wasm";
      preload.crossOrigin = "anonymous";
      document.head.appendChild(preload);
      script.src = "vellatro.js";
      script.async = false;
    }
    document.body.appendChild(script);
  }

  if (tooOld()) {
    document.documentElement.setAttribute("data-state", "too-old");
    var line = document.createElement("p");
    line.id = "troppo-vecchio";
    line.textContent = "Questo browser \u00e8 troppo vecchio per il gioco: aggiornalo o usane un altro.";
    document.body.appendChild(line);
    return;
  }

  run();
})();
