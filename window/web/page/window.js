// SPDX-License-Identifier: GPL-3.0-or-later
// The page's window, boxes, drag, sounds and storage. A classic script (it also runs from file://), placed
// by scripts/build-web.sh before the compiled program in vellatro.js, after tables.js (VellatroTables, written
// from window/layout.h and window/keys.h).
//
// The rule that keeps the game alive: handlers here only queue events (Vellatro.queue) and never call into
// the program; the program's loop (platform/web/event_loop.cpp) takes them off and calls back into
// Vellatro.view, Vellatro.openBox and the rest while it runs.
//
// What the tests may rely on (the DOM contract):
// - <html data-state>: "too-old" where the browser lacks what the page needs (start.js then shows the
//   one line #troppo-vecchio and starts nothing); "loading" until the program runs; "starting" while the
//   start-up boxes (name, greeting, record errors) are open and the window is hidden; "playing" once the
//   window shows; "ended" once the program has ended (the window dimmed, the button #gioca-ancora "Gioca
//   ancora" shown).
//   Vellatro.ready is a promise settled when the program has started (the name box is open).
// - The window is #finestra (626 x 619 CSS pixels at 100 %, scaled as a whole by a CSS transform to fit the
//   viewport); the menu bar #menu, the client area #client, whose top left the layout's places are measured
//   from, and the status bar #stbMain (#timePanel, #helpPanel).
// - Each control has the id of its name in window/layout.h: #numeri, #lstpari, #lstdispari (role listbox,
//   items role option, the current number aria-selected="true"), the labels #Label2 ... #lblpunti (each
//   holding its text alone; what a game text is, for a screen reader, is a hidden span just before it), the
//   buttons #cmdExit and #Command2 (hidden while not offered), the pictures #picIcon0 ... #picIcon10 (hidden
//   ones have the hidden attribute). The hand that follows a drag is #mano-drag.
// - Every box is a <dialog class="box"> opened with showModal(), role alertdialog (dialog for the name box),
//   named by its title (.box-title) and described by its prompt (.box-prompt); data-box holds its number,
//   data-kind "plain", "critical" or "name". The name box has the text field
//   #box-N-text and the buttons "OK" and "Annulla"; the others one "OK". A box closed leaves the DOM.
// - Announcements are <p> elements added to the live region #annunci.
// - Sounds: each start is pushed to Vellatro.sounds as {name, at} (at: performance.now()), and goes through
//   AudioBufferSourceNode.start; a sound the audio cannot start when due is dropped, and not pushed.
// - The record: localStorage keys "aparidrop.txt" and "paridrop.txt" (and "record-in-scrittura.txt" only
//   while a write of the pair is under way), each exactly the desktop file's text with "\r\n".

var Vellatro = (function () {
  "use strict";
  const T = VellatroTables;
  const doc = document;
  const root = doc.documentElement;
  const ListIds = { Numbers: 0, Divisible: 1, NotDivisible: 2 };
  const EventKind = {
    Tick: 0, Press: 1, Drop: 2, Key: 3, Exit: 4, NewNumbers: 5, BoxClosed: 6, LockGranted: 7,
    DragCancelled: 8,
  };

  // Pictures and sounds: beside the page, or embedded by the single-file build.
  const embedded = typeof VellatroEmbedded !== "undefined" ? VellatroEmbedded : null;
  function pictureUrl(name) {
    return embedded ? embedded.pictures[name] : name + ".svg";
  }

  // Settled once the program has started: its first box is open.
  let readyResolve = null;
  const ready = new Promise(function (resolve) { readyResolve = resolve; });

  // ---- The queue: handlers push, the program's loop takes. ----
  const queue = { events: [], wake: null };
  let ended = false;
  function post(kind, a, b, c) {
    if (ended) return;
    queue.events.push({ kind: kind, a: a || 0, b: b || 0, c: c || 0 });
    const wake = queue.wake;
    if (wake) {
      queue.wake = null;
      wake();
    }
  }

  // ---- The window, built from the layout table. ----
  function el(tag, attributes, parent) {
    const node = doc.createElement(tag);
    for (const name in attributes) {
      if (name === "text") node.textContent = attributes[name];
      else node.setAttribute(name, attributes[name]);
    }
    if (parent) parent.appendChild(node);
    return node;
  }
  function place(node, row) {
    node.style.left = row.left + "px";
    node.style.top = row.top + "px";
    if (row.width !== undefined) node.style.width = row.width + "px";
    if (row.height !== undefined) node.style.height = row.height + "px";
  }
  function font(node, f) {
    node.style.fontSize = f.px + "px";
    node.style.fontWeight = f.bold ? "bold" : "normal";
    node.style.fontStyle = f.italic ? "italic" : "normal";
  }

  const stage = el("main", { id: "stage" }, doc.body);
  const finestra = el("div", { id: "finestra" }, stage);
  const windowWidth = T.client.width;
  const windowHeight = T.menuBarHeight + T.client.height;
  finestra.style.width = windowWidth + "px";
  finestra.style.height = windowHeight + "px";
  finestra.style.background = T.windowBackground;

  // The menu bar: one menu, one credit line, no command.
  const menu = el("div", { id: "menu", role: "menubar", "aria-label": "Menu" }, finestra);
  menu.style.height = T.menuBarHeight + "px";
  const menuButton = el("button", {
    id: "menu-autori", type: "button", role: "menuitem", "aria-haspopup": "menu", "aria-expanded": "false",
    tabindex: "-1", text: T.creditsMenu,
  }, menu);
  const menuPopup = el("div", { id: "menu-crediti", role: "menu", "aria-label": T.creditsMenu, hidden: "" }, menu);
  el("div", { role: "menuitem", tabindex: "-1", text: T.creditsEntry }, menuPopup);
  function showMenu(shown) {
    menuPopup.hidden = !shown;
    menuButton.setAttribute("aria-expanded", shown ? "true" : "false");
  }
  menuButton.addEventListener("click", function (event) {
    event.stopPropagation();
    showMenu(menuPopup.hidden);
  });
  doc.addEventListener("pointerdown", function (event) {
    if (!menu.contains(event.target)) showMenu(false);
  });

  const client = el("div", { id: "client" }, finestra);
  client.style.top = T.menuBarHeight + "px";
  client.style.width = T.client.width + "px";
  client.style.height = T.client.height - T.statusBarHeight + "px";

  const lists = [];
  const numbersKeysId = "numeri-tasti";
  el("span", { id: numbersKeysId, class: "sr-only", text: T.numbersKeys }, finestra);
  for (const row of T.lists) {
    const list = el("div", { id: row.name, class: "list", role: "listbox", "aria-label": row.accessible }, client);
    place(list, row);
    font(list, row.font);
    list.style.background = row.background;
    list.style.color = row.color;
    if (row.id === ListIds.Numbers) {
      list.tabIndex = 0;
      list.title = T.numbersKeys;
      list.setAttribute("aria-describedby", numbersKeysId);
    }
    lists[row.id] = list;
  }
  const numeri = lists[ListIds.Numbers];

  const gameTexts = [];
  for (const row of T.labels) {
    const label = el("div", { id: row.name, class: "label" }, client);
    place(label, row);
    font(label, row.font);
    label.style.color = row.color;
    if (row.border) label.classList.add("border");
    if (row.centred) label.classList.add("centred");
    if (row.wrap) label.classList.add("wrap");
    if (row.sizedToText) {
      // The corner holds; the size follows the text.
      label.classList.add("sized");
      label.style.width = "";
      label.style.height = "";
    }
    // What the text is, said before it by a screen reader, and outside it: the label holds its text alone.
    if (row.role) client.insertBefore(el("span", { class: "sr-only", text: row.role + ":" }), label);
    label.textContent = row.text;
    if (row.gameText >= 0) gameTexts[row.gameText] = label;
  }

  const buttons = {};
  for (const row of T.buttons) {
    const button = el("button", { id: row.name, type: "button", class: "button", "aria-label": row.accessible },
      client);
    place(button, row);
    font(button, row.font);
    button.style.background = row.background;
    button.style.borderColor = row.background;
    if (row.tooltip) button.title = row.tooltip;
    const picture = el("span", { class: "picture", "aria-hidden": "true" }, button);
    picture.style.width = Math.min(row.picture.width, row.width - 4) + "px";
    picture.style.height = row.picture.height + "px";
    const image = el("img", { src: pictureUrl(row.picture.name), alt: "", draggable: "false" }, picture);
    image.style.width = row.picture.width + "px";
    image.style.height = row.picture.height + "px";
    // "E&xit": the letter after & is underlined, as the access key it is.
    const caption = el("span", { class: "caption", "aria-hidden": "true" }, button);
    const amp = row.caption.indexOf("&");
    if (amp >= 0) {
      caption.appendChild(doc.createTextNode(row.caption.slice(0, amp)));
      el("u", { text: row.caption.charAt(amp + 1) }, caption);
      caption.appendChild(doc.createTextNode(row.caption.slice(amp + 2)));
    } else {
      caption.textContent = row.caption;
    }
    buttons[row.name] = button;
  }
  const cmdExit = buttons.cmdExit;
  const command2 = buttons.Command2;
  command2.hidden = true;
  // Tab goes from the number list to "Nuovi numeri" to Exit.
  client.insertBefore(command2, cmdExit);
  client.insertBefore(numeri, command2);

  const icons = [];
  T.icons.forEach(function (row, i) {
    const parent = i === T.iconInsideAnother ? icons[T.iconHoldingAnother] : client;
    const icon = el("div", {
      id: "picIcon" + i, class: "icon", role: "img", "aria-label": i === T.handIcon ? "Mano" : "Farfalla",
    }, parent || client);
    el("img", { src: pictureUrl(i === T.handIcon ? "mano" : "farfalla"), alt: "", draggable: "false" }, icon);
    place(icon, { left: row.left, top: row.top, width: T.iconSide, height: T.iconSide });
    icon.style.background = T.iconDesignBackground;
    // As at the start of every game: the hand hidden, the butterflies shown until start-up hides them.
    icon.hidden = i === T.handIcon;
    icons[i] = icon;
  });

  // The status bar: the time of day, then Italy and the help, cut at the window's edge.
  const status = el("div", { id: "stbMain", role: "status" }, finestra);
  status.style.height = T.statusBarHeight + "px";
  font(status, T.systemFont);
  const timePanel = el("div", { id: "timePanel", class: "panel" }, status);
  timePanel.style.width = T.statusClockWidth + "px";
  const helpPanel = el("div", { id: "helpPanel", class: "panel", title: T.help }, status);
  const italia = el("img", { id: "italia", src: pictureUrl("italia"), alt: "", draggable: "false" }, helpPanel);
  italia.style.height = italia.style.width = T.statusBarHeight - 7 + "px";
  el("span", { id: "helpText", text: T.help }, helpPanel);
  let timeOfDay = 0;
  function showTimeOfDay() {
    const now = new Date();
    timePanel.textContent = now.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });
    timeOfDay = setTimeout(showTimeOfDay, 60000 - (now.getSeconds() * 1000 + now.getMilliseconds()) + 20);
  }
  showTimeOfDay();

  const live = el("div", { id: "annunci", class: "sr-only", "aria-live": "polite", role: "log" }, stage);
  const hand = el("img", { id: "mano-drag", src: pictureUrl("mano"), alt: "", draggable: "false", hidden: "" },
    finestra);
  hand.style.width = hand.style.height = T.iconSide + "px";

  const again = el("button", { id: "gioca-ancora", type: "button", text: "Gioca ancora", hidden: "" }, stage);
  again.addEventListener("click", function () { location.reload(); });

  // ---- Scaling: the whole window fits the viewport, keeping its proportions. ----
  let scale = 1;
  function fit() {
    const width = doc.documentElement.clientWidth;
    const height = doc.documentElement.clientHeight;
    scale = Math.min(width / windowWidth, height / windowHeight);
    const left = Math.max(0, (width - windowWidth * scale) / 2);
    const top = Math.max(0, (height - windowHeight * scale) / 2);
    finestra.style.transform = "translate(" + left + "px, " + top + "px) scale(" + scale + ")";
  }
  fit();
  window.addEventListener("resize", fit);

  // ---- What the program tells the window. ----
  const TextIds = { Score: 3, Clock: 4 };
  let lastText = -1;
  const held = { score: null, timeLeft: null };
  function say(text) {
    el("p", { text: text }, live);
    while (live.children.length > 3) live.firstChild.remove();
  }
  // Shown again, with no box over the window: the score line, then the time left.
  function sayHeld() {
    if (doc.hidden || openBoxes.length > 0) return;
    for (const kind of ["score", "timeLeft"]) {
      if (held[kind] !== null) say(held[kind]);
      held[kind] = null;
    }
  }
  doc.addEventListener("visibilitychange", sayHeld);
  let optionSerial = 0;
  function optionsOf(list) { return list.children; }
  const view = {
    insert: function (list, index, text) {
      const target = lists[list];
      const option = el("div", { role: "option", id: "opt" + ++optionSerial, text: text });
      if (list === ListIds.Numbers) option.setAttribute("aria-selected", "false");
      target.insertBefore(option, optionsOf(target)[index] || null);
      // The list where a number lands shows it, as a list box scrolled to its newest item.
      if (list !== ListIds.Numbers) option.scrollIntoView({ block: "nearest" });
    },
    remove: function (list, index) {
      const option = optionsOf(lists[list])[index];
      if (option) option.remove();
      if (list === ListIds.Numbers && !numeri.querySelector('[aria-selected="true"]')) {
        numeri.removeAttribute("aria-activedescendant");
      }
    },
    current: function (index) {
      const previous = numeri.querySelector('[aria-selected="true"]');
      if (previous) previous.setAttribute("aria-selected", "false");
      const option = optionsOf(numeri)[index];
      if (!option) {
        numeri.removeAttribute("aria-activedescendant");
        return;
      }
      option.setAttribute("aria-selected", "true");
      numeri.setAttribute("aria-activedescendant", option.id);
      option.scrollIntoView({ block: "nearest" });
    },
    text: function (id, text) {
      lastText = id;
      if (gameTexts[id]) gameTexts[id].textContent = text;
    },
    offer: function (shown) {
      if (!shown && doc.activeElement === command2) numeri.focus();
      command2.hidden = !shown;
    },
    icon: function (icon, visible) { icons[icon].hidden = !visible; },
    iconsTakeWindowBackground: function () {
      icons.forEach(function (icon, i) { if (i !== T.handIcon) icon.style.background = "transparent"; });
    },
    announce: function (text) {
      // A hidden page is not read: as a desktop window that is not active (window/held_announcements.h),
      // it keeps the latest of each kind. The time left always comes just after the clock's text.
      if (doc.hidden) {
        held[lastText === TextIds.Clock ? "timeLeft" : "score"] = text;
        return;
      }
      say(text);
    },
    show: function () {
      root.dataset.state = "playing";
    },
    focusNumbers: function () {
      if (!ended && openBoxes.length === 0) numeri.focus({ preventScroll: true });
    },
  };

  // ---- Boxes. ----
  const openBoxes = [];
  const boxTexts = {};
  let boxSerial = 0;
  const boxKinds = ["plain", "critical", "name"];
  function openBox(kind, prompt, title) {
    drag.cancel();
    showMenu(false);
    const id = ++boxSerial;
    const box = el("dialog", {
      class: "box", id: "box-" + id, "data-box": String(id), "data-kind": boxKinds[kind],
      "aria-labelledby": "box-" + id + "-title", "aria-describedby": "box-" + id + "-prompt",
    }, doc.body);
    // A box with one OK is a message, read out whole the moment it opens. As a plain dialog Chromium first
    // moves its caret into the title, so Orca takes the box as entered already and says only "OK".
    if (kind !== 2) box.setAttribute("role", "alertdialog");
    el("div", { class: "box-title", id: "box-" + id + "-title", text: title }, box);
    const form = el("form", { method: "dialog", class: "box-body" }, box);
    const line = el("div", { class: "box-line" }, form);
    if (kind === 1) el("span", { class: "box-icon critical", "aria-hidden": "true" }, line);
    let field = null;
    if (kind === 2) {
      el("label", { class: "box-prompt", id: "box-" + id + "-prompt", for: "box-" + id + "-text", text: prompt },
        line);
      field = el("input", { type: "text", id: "box-" + id + "-text", class: "box-text", autocomplete: "off" },
        form);
    } else {
      el("p", { class: "box-prompt", id: "box-" + id + "-prompt", text: prompt }, line);
    }
    const row = el("div", { class: "box-buttons" }, form);
    const ok = el("button", { type: "submit", value: "ok", text: "OK" }, row);
    if (kind === 2) el("button", { type: "submit", value: "cancel", text: "Annulla", formnovalidate: "" }, row);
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
    (field || ok).focus();
    if (readyResolve) {
      readyResolve();
      readyResolve = null;
    }
    return id;
  }
  function takeBoxText(id) {
    const text = boxTexts[id] || "";
    delete boxTexts[id];
    return text;
  }

  // ---- Drags by Pointer Events: mouse, finger and pen alike. ----
  const drag = (function () {
    let pointer = null; // the pressing pointer's id while it is down on the number list
    let started = false;
    let last = { x: 0, y: 0 };
    function moveHand() {
      const frame = finestra.getBoundingClientRect();
      // mano.svg's fingertip is at (12, 1) of its 32 x 32 grid.
      hand.style.left = (last.x - frame.left) / scale - (12 * T.iconSide) / 32 + "px";
      hand.style.top = (last.y - frame.top) / scale - T.iconSide / 32 + "px";
    }
    function targetAt(x, y) {
      const over = doc.elementFromPoint(x, y);
      if (!over) return 0;
      if (lists[ListIds.Divisible].contains(over)) return 1;
      if (lists[ListIds.NotDivisible].contains(over)) return 2;
      return 0;
    }
    function release() {
      if (pointer !== null && numeri.hasPointerCapture(pointer)) numeri.releasePointerCapture(pointer);
      pointer = null;
      started = false;
      hand.hidden = true;
      root.classList.remove("dragging");
    }
    numeri.addEventListener("pointerdown", function (event) {
      if (ended || openBoxes.length > 0 || pointer !== null) return;
      if (event.pointerType === "mouse" && event.button !== 0) return;
      // A press on the scroll bar scrolls: it is outside the items' box.
      if (event.offsetX > numeri.clientWidth) return;
      event.preventDefault();
      numeri.focus({ preventScroll: true });
      audio.resume();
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
    const height = first ? first.getBoundingClientRect().height / scale : 46;
    return Math.max(1, Math.floor(numeri.clientHeight / height));
  }
  numeri.addEventListener("keydown", function (event) {
    const row = keyRows[event.key];
    if (!row || row.number < 0 || ended || openBoxes.length > 0) return;
    event.preventDefault();
    audio.resume();
    if (pointer()) return;
    const modified = event.shiftKey || event.ctrlKey || event.altKey || event.metaKey;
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
    if (event.key !== "Tab" || event.ctrlKey || event.altKey || event.metaKey || openBoxes.length > 0) return;
    const stops = tabStops();
    const at = stops.indexOf(doc.activeElement);
    event.preventDefault();
    if (pointer()) return;
    const next = at < 0 ? 0 : (at + (event.shiftKey ? stops.length - 1 : 1)) % stops.length;
    stops[next].focus();
  });
  cmdExit.addEventListener("click", function () {
    audio.resume();
    if (openBoxes.length === 0) post(EventKind.Exit);
  });
  command2.addEventListener("click", function () {
    audio.resume();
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
    if (ended || openBoxes.length > 0 || pointer() || root.dataset.state !== "playing") return;
    post(EventKind.Exit);
  });
  doc.addEventListener("keydown", function (event) {
    audio.resume();
    // A key held since before a box opened does not answer it: a box takes a fresh press.
    if (event.repeat && (event.key === "Enter" || event.key === " ") && event.target.closest &&
        event.target.closest("dialog")) {
      event.preventDefault();
    }
  }, true);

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
    try {
      context = Context ? new Context() : null;
    } catch (error) {
      context = null;
    }
    // Fetched and decoded once the name box shows, so that nothing delays the program's start.
    const loaded = ready.then(function () {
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
          if (buffer && !ended && running() && performance.now() - due <= kLateMs) start(name, buffer);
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
  };
  // Kept when the browser would otherwise clear it (Chromium under pressure of space): asked once, where the
  // answer comes silently (Chromium, WebKit); Firefox would ask the child with a prompt, so it is not asked.
  try {
    if (navigator.storage && typeof navigator.storage.persist === "function" &&
        !/Firefox\//.test(navigator.userAgent)) {
      navigator.storage.persist().catch(function () {});
    }
  } catch (error) {
    // Kept as the browser keeps any site's storage.
  }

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
        if (ended) return undefined;
        return new Promise(function (resolve) {
          releaseHeldLock = resolve;
          answer(true);
        });
      }).catch(function () { answer(false); });
    } else if (lockRow.usable()) {
      lockRow.take(waitMs, staleMs).then(function (had) {
        if (had && ended) lockRow.release();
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

  // ---- The end of the program: nothing of the game runs any more. ----
  function endProgram() {
    ended = true;
    disableTimer();
    clearTimeout(timeOfDay);
    drag.cancel();
    releaseLock();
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
    Promise.all([pageLoaded, audio.loaded]).then(function () {
      return navigator.serviceWorker.register("sw.js", { updateViaCache: "none" });
    }).catch(function () {});
  }

  return {
    queue: queue,
    view: view,
    drag: drag,
    ready: ready,
    sounds: sounds,
    storage: storage,
    openBox: openBox,
    takeBoxText: takeBoxText,
    playSound: function (name) { audio.play(name); },
    enableTimer: enableTimer,
    disableTimer: disableTimer,
    timerValue: function () { return enabledAt === null ? 0 : performance.now() - enabledAt; },
    shortDate: function () { return new Date().toLocaleDateString(undefined, { dateStyle: "short" }); },
    requestLock: requestLock,
    releaseLock: releaseLock,
    endProgram: endProgram,
  };
})();
