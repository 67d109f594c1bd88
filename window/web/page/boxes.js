// SPDX-License-Identifier: GPL-3.0-or-later
// The page's boxes: each a modal <dialog>, opened at the program's word, its answer queued as an event.
(function (P) {
  "use strict";
  // What the parts before this one share (no destructuring: Emscripten's minifier renames its shorthand).
  const el = P.el;
  const doc = P.doc;
  const root = P.root;
  const EventKind = P.EventKind;
  const post = P.post;
  const showMenu = P.showMenu;
  const sayHeld = P.sayHeld;
  const openBoxes = P.openBoxes;

  // ---- Boxes. ----
  const boxTexts = {};
  let boxSerial = 0;
  // The program's box kinds (platform/web/event_loop.h), and their names in the DOM.
  const BoxKinds = P.T.boxKinds;
  const kindNames = {};
  kindNames[BoxKinds.Plain] = "plain";
  kindNames[BoxKinds.Critical] = "critical";
  kindNames[BoxKinds.Name] = "name";
  function openBox(kind, prompt, title) {
    P.drag.cancel();
    showMenu(false);
    const id = ++boxSerial;
    const box = el("dialog", {
      class: "box", id: "box-" + id, "data-box": String(id), "data-kind": kindNames[kind],
      "aria-labelledby": "box-" + id + "-title", "aria-describedby": "box-" + id + "-prompt",
    }, doc.body);
    // A box with one OK is a message, read out whole the moment it opens. As a plain dialog Chromium first
    // moves its caret into the title, so Orca takes the box as entered already and says only "OK".
    if (kind !== BoxKinds.Name) box.setAttribute("role", "alertdialog");
    el("div", { class: "box-title", id: "box-" + id + "-title", text: title }, box);
    const form = el("form", { method: "dialog", class: "box-body" }, box);
    const line = el("div", { class: "box-line" }, form);
    if (kind === BoxKinds.Critical) el("span", { class: "box-icon critical", "aria-hidden": "true" }, line);
    let field = null;
    if (kind === BoxKinds.Name) {
      el("label", { class: "box-prompt", id: "box-" + id + "-prompt", for: "box-" + id + "-text", text: prompt },
        line);
      field = el("input", { type: "text", id: "box-" + id + "-text", class: "box-text", autocomplete: "off" },
        form);
    } else {
      el("p", { class: "box-prompt", id: "box-" + id + "-prompt", text: prompt }, line);
    }
    const row = el("div", { class: "box-buttons" }, form);
    const ok = el("button", { type: "submit", value: "ok", text: "OK" }, row);
    if (kind === BoxKinds.Name) el("button", { type: "submit", value: "cancel", text: "Annulla", formnovalidate: "" }, row);
    // A button closes its box through close(), with its value: "ok" or "cancel".
    form.addEventListener("submit", function (event) {
      event.preventDefault();
      if (box.open) box.close(event.submitter && event.submitter.value === "ok" ? "ok" : "cancel");
    });
    // A finger's tap answers at once: Chromium makes no click of a tap that comes within its double-tap
    // time of the finger that dragged the number, which leaves a child's quick tap unanswered.
    let pressed = null;
    row.addEventListener("pointerdown", function (event) {
      pressed = event.pointerType === "mouse" ? null : event.target.closest("button");
    });
    row.addEventListener("pointerup", function (event) {
      const button = event.target.closest("button");
      if (!button || button !== pressed || !box.open) return;
      pressed = null;
      box.close(button.value === "ok" ? "ok" : "cancel");
    });
    box.addEventListener("cancel", function () { box.returnValue = "cancel"; });
    box.addEventListener("close", function () {
      boxTexts[id] = field ? field.value : "";
      const at = openBoxes.indexOf(box);
      if (at >= 0) openBoxes.splice(at, 1);
      box.remove();
      sayHeld();
      post(EventKind.BoxClosed, id, box.returnValue === "ok" ? 1 : 0);
    });
    box.returnValue = "";
    openBoxes.push(box);
    if (root.dataset.state === "loading") root.dataset.state = "starting";
    box.showModal();
    // What a child waits for, timed by the page's benchmark in every engine.
    if (!P.firstBoxMarked) {
      P.firstBoxMarked = true;
      performance.mark("vellatro-first-box");
    }
    (field || ok).focus();
    if (P.readyResolve) {
      P.readyResolve();
      P.readyResolve = null;
    }
    return id;
  }
  function takeBoxText(id) {
    const text = boxTexts[id] || "";
    delete boxTexts[id];
    return text;
  }

  P.openBox = openBox;
  P.takeBoxText = takeBoxText;
})(VellatroPage);
