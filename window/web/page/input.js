// SPDX-License-Identifier: GPL-3.0-or-later
// The page's pointer and keys: a drag by mouse, finger or pen, and the keys the desktop windows have.
(function (P) {
  "use strict";
  // What the parts before this one share (no destructuring: Emscripten's minifier renames its shorthand).
  const T = P.T;
  const doc = P.doc;
  const root = P.root;
  const ListIds = P.ListIds;
  const EventKind = P.EventKind;
  const post = P.post;
  const finestra = P.finestra;
  const lists = P.lists;
  const numeri = P.numeri;
  const cmdExit = P.cmdExit;
  const command2 = P.command2;
  const hand = P.hand;
  const openBoxes = P.openBoxes;

  // ---- Drags by Pointer Events: mouse, finger and pen alike. ----
  const drag = (function () {
    let pointer = null; // the pressing pointer's id while it is down on the number list
    let started = false;
    let last = { x: 0, y: 0 };
    function moveHand() {
      const frame = finestra.getBoundingClientRect();
      // mano.svg's fingertip is at (12, 1) of its 32 x 32 grid.
      hand.style.left = (last.x - frame.left) / P.scale - (12 * T.iconSide) / 32 + "px";
      hand.style.top = (last.y - frame.top) / P.scale - T.iconSide / 32 + "px";
    }
    function targetAt(x, y) {
      const over = doc.elementFromPoint(x, y);
      if (over && lists[ListIds.Divisible].contains(over)) return T.dropTargets.Divisible;
      if (over && lists[ListIds.NotDivisible].contains(over)) return T.dropTargets.NotDivisible;
      return T.dropTargets.Elsewhere;
    }
    function release() {
      if (pointer !== null && numeri.hasPointerCapture(pointer)) numeri.releasePointerCapture(pointer);
      pointer = null;
      started = false;
      hand.hidden = true;
      root.classList.remove("dragging");
    }
    numeri.addEventListener("pointerdown", function (event) {
      if (P.ended || openBoxes.length > 0 || pointer !== null) return;
      if (event.pointerType === "mouse" && event.button !== 0) return;
      // A press on the scroll bar scrolls: it is outside the items' box.
      if (event.offsetX > numeri.clientWidth) return;
      event.preventDefault();
      numeri.focus({ preventScroll: true });
      P.audio.resume();
      const option = event.target.closest('[role="option"]');
      const index = option ? Array.prototype.indexOf.call(numeri.children, option) : -1;
      pointer = event.pointerId;
      last = { x: event.clientX, y: event.clientY };
      // A touch stays with the list it pressed: the target is found under the finger when it lifts.
      numeri.setPointerCapture(event.pointerId);
      post(EventKind.Press, index);
    });
    numeri.addEventListener("pointermove", function (event) {
      if (event.pointerId !== pointer) return;
      last = { x: event.clientX, y: event.clientY };
      if (started) moveHand();
    });
    function lift(event) {
      if (event.pointerId !== pointer) return;
      last = { x: event.clientX, y: event.clientY };
      post(EventKind.Drop, targetAt(event.clientX, event.clientY));
      release();
    }
    numeri.addEventListener("pointerup", lift);
    numeri.addEventListener("pointercancel", function (event) {
      if (event.pointerId !== pointer) return;
      post(EventKind.DragCancelled);
      release();
    });
    numeri.addEventListener("lostpointercapture", function (event) {
      if (event.pointerId !== pointer) return;
      post(EventKind.DragCancelled);
      release();
    });
    numeri.addEventListener("contextmenu", function (event) { event.preventDefault(); });
    return {
      // The program has begun the drag: the hand follows the pointer while it is still down.
      started: function () {
        if (pointer === null) return;
        started = true;
        root.classList.add("dragging");
        moveHand();
        hand.hidden = false;
      },
      ended: function () {
        if (started) release();
      },
      cancel: function () {
        if (pointer !== null) post(EventKind.DragCancelled);
        release();
      },
    };
  })();

  // ---- Keys, as the desktop windows have them (window/keys.h). ----
  const keyRows = {};
  for (const row of T.keys) if (!(row.dom in keyRows)) keyRows[row.dom] = row;
  function rowsShown() {
    const first = numeri.firstElementChild;
    const height = first ? first.getBoundingClientRect().height / P.scale : 46;
    return Math.max(1, Math.floor(numeri.clientHeight / height));
  }
  // WebKitGTK gives the Super (Windows) key as "Super" without ever setting metaKey, and Shift+Tab as the key
  // "Unidentified": Super is followed by its own presses, and Tab is also known by its place.
  let superHeld = false;
  const isSuper = function (event) { return event.key === "Super" || event.key === "OS"; };
  doc.addEventListener("keydown", function (event) { if (isSuper(event)) superHeld = true; }, true);
  doc.addEventListener("keyup", function (event) { if (isSuper(event)) superHeld = false; }, true);
  window.addEventListener("blur", function () { superHeld = false; });
  function metaDown(event) { return event.metaKey || superHeld; }
  function isTab(event) { return event.key === "Tab" || event.code === "Tab"; }
  numeri.addEventListener("keydown", function (event) {
    const row = keyRows[event.key];
    if (!row || row.number < 0 || P.ended || openBoxes.length > 0) return;
    event.preventDefault();
    P.audio.resume();
    if (pointer()) return;
    const modified = event.shiftKey || event.ctrlKey || event.altKey || metaDown(event);
    post(EventKind.Key, row.number, (modified ? 1 : 0) | (event.repeat ? 2 : 0), rowsShown());
  });
  function pointer() { return root.classList.contains("dragging"); }
  for (const button of [cmdExit, command2]) {
    button.addEventListener("keydown", function (event) {
      // Enter and Space press a button once per press, as on the desktop.
      if ((event.key === "Enter" || event.key === " ") && event.repeat) event.preventDefault();
    });
  }
  // Tab goes round the window's three, as in a desktop window, never out to the browser.
  function tabStops() {
    return [numeri, command2, cmdExit].filter(function (node) { return !node.hidden; });
  }
  finestra.addEventListener("keydown", function (event) {
    if (!isTab(event) || event.ctrlKey || event.altKey || metaDown(event) || openBoxes.length > 0) return;
    const stops = tabStops();
    const at = stops.indexOf(doc.activeElement);
    event.preventDefault();
    if (pointer()) return;
    const next = at < 0 ? 0 : (at + (event.shiftKey ? stops.length - 1 : 1)) % stops.length;
    stops[next].focus();
  });
  cmdExit.addEventListener("click", function () {
    P.audio.resume();
    if (openBoxes.length === 0) post(EventKind.Exit);
  });
  command2.addEventListener("click", function () {
    P.audio.resume();
    if (openBoxes.length === 0) post(EventKind.NewNumbers);
  });
  // Alt+X anywhere in the window; key events still reach the document while a modal box is open. The key
  // is told by its place (event.code): Option+X on an Apple keyboard gives the key "≈".
  const exitCodes = {};
  for (const row of T.keys) if (row.number < 0) exitCodes["Key" + row.key] = row;
  doc.addEventListener("keydown", function (event) {
    const row = exitCodes[event.code];
    if (!row || row.key !== "X" || !event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    if (P.ended || openBoxes.length > 0 || pointer() || root.dataset.state !== "playing") return;
    post(EventKind.Exit);
  });
  doc.addEventListener("keydown", function (event) {
    P.audio.resume();
    // A key held since before a box opened does not answer it: a box takes a fresh press.
    if (event.repeat && (event.key === "Enter" || event.key === " ") && event.target.closest &&
        event.target.closest("dialog")) {
      event.preventDefault();
    }
  }, true);

  P.drag = drag;
})(VellatroPage);
