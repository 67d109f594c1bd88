// SPDX-License-Identifier: GPL-3.0-or-later
// The page's window and lists, and what the program tells them. The first of the page's classic scripts (they
// also run from file://), which the page's build joins in a fixed order (window.js, boxes.js, input.js,
// sound.js, storage.js, program.js) before the compiled program in vellatro.js, after tables.js (VellatroTables,
// written from window/layout.h, window/keys.h and the program's codes). Each part takes what the others share
// from VellatroPage and adds its own to it; program.js makes Vellatro, what the program calls.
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

var VellatroPage = (function () {
  "use strict";
  const T = VellatroTables;
  const doc = document;
  const root = doc.documentElement;
  // The program's codes, by name (platform/web/event_loop.h, core/game_view.h).
  const ListIds = T.listIds;
  const EventKind = T.eventKinds;

  // Pictures and sounds: beside the page, or embedded by the single-file build.
  const embedded = typeof VellatroEmbedded !== "undefined" ? VellatroEmbedded : null;
  function pictureUrl(name) {
    return embedded ? embedded.pictures[name] : name + ".svg";
  }

  // Settled once the program has started: its first box is open.
  let readyResolve = null;
  const ready = new Promise(function (resolve) { readyResolve = resolve; });
  // Mutable state the parts share: the program has ended, the window's scale, the first box's news.
  const P = { ended: false, scale: 1, readyResolve: readyResolve };

  // Work the first box does not need (the clock's first reading, the window's first fit, the audio) waits
  // until that box has been painted, or until the window shows or the program ends, if sooner.
  const laterWork = [];
  let laterDone = false;
  function later(work) {
    if (laterDone) work();
    else laterWork.push(work);
  }
  function runLater() {
    if (laterDone) return;
    laterDone = true;
    for (const work of laterWork.splice(0)) work();
  }
  ready.then(function () {
    requestAnimationFrame(function () { setTimeout(runLater, 0); });
  });


  // ---- The queue: handlers push, the program's loop takes. ----
  const queue = { events: [], wake: null };
  function post(kind, a, b, c) {
    if (P.ended) return;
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
  function showTimeOfDay() {
    const now = new Date();
    timePanel.textContent = now.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });
    P.timeOfDay = setTimeout(showTimeOfDay, 60000 - (now.getSeconds() * 1000 + now.getMilliseconds()) + 20);
  }
  later(showTimeOfDay);

  const live = el("div", { id: "annunci", class: "sr-only", "aria-live": "polite", role: "log" }, stage);
  const hand = el("img", { id: "mano-drag", src: pictureUrl("mano"), alt: "", draggable: "false", hidden: "" },
    finestra);
  hand.style.width = hand.style.height = T.iconSide + "px";

  const again = el("button", { id: "gioca-ancora", type: "button", text: T.playAgain, hidden: "" }, stage);
  again.addEventListener("click", function () { location.reload(); });

  // ---- Scaling: the whole window fits the viewport, keeping its proportions. ----
  function fit() {
    const width = doc.documentElement.clientWidth;
    const height = doc.documentElement.clientHeight;
    P.scale = Math.min(width / windowWidth, height / windowHeight);
    const left = Math.max(0, (width - windowWidth * P.scale) / 2);
    const top = Math.max(0, (height - windowHeight * P.scale) / 2);
    finestra.style.transform = "translate(" + left + "px, " + top + "px) scale(" + P.scale + ")";
  }
  // Reading the viewport lays out the whole window: done once the first box is up.
  later(function () {
    fit();
    window.addEventListener("resize", fit);
  });

  // ---- What the program tells the window. ----
  // The boxes open now, newest last (boxes.js opens and closes them).
  const openBoxes = [];
  const TextIds = T.textIds;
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
      runLater();
      root.dataset.state = "playing";
    },
    focusNumbers: function () {
      if (!P.ended && openBoxes.length === 0) numeri.focus({ preventScroll: true });
    },
  };

  return Object.assign(P, {
    T: T,
    doc: doc,
    root: root,
    ListIds: ListIds,
    EventKind: EventKind,
    embedded: embedded,
    pictureUrl: pictureUrl,
    ready: ready,
    queue: queue,
    post: post,
    el: el,
    showMenu: showMenu,
    finestra: finestra,
    lists: lists,
    numeri: numeri,
    cmdExit: cmdExit,
    command2: command2,
    hand: hand,
    again: again,
    view: view,
    sayHeld: sayHeld,
    openBoxes: openBoxes,
    later: later,
    runLater: runLater,
  });
})();
