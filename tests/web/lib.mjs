// SPDX-License-Identifier: GPL-3.0-or-later
// What every test of the page shares: a browser (Debian's Chromium through playwright-core; or Firefox or
// WebKit through engines.mjs, with the same API, as VELLATRO_WEB_ENGINE says), the page served from
// 127.0.0.1, the boxes found by role and title, the moves made by a person's hands (mouse, finger, keys), and
// what the page did seen from inside it (sounds started, boxes opened and closed).
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { engine, injectedHead, openOther, playsSound, supports } from './engines.mjs';
import { serve } from './server.mjs';

export { engine, playsSound, supports };

export const here = path.dirname(fileURLToPath(import.meta.url));
export const top = path.resolve(here, '../..');
// The folder the page is built into, and where tests leave their pictures.
export const pageDir = process.env.VELLATRO_WEB_DIR ?? path.join(top, 'build/web');
// Firefox and WebKit leave theirs in a folder of their own, beside Chromium's.
const outBase = process.env.VELLATRO_WEB_OUT ?? path.join(top, 'build/web-tests');
export const outDir = engine === 'chromium' ? outBase : path.join(outBase, engine);
mkdirSync(outDir, { recursive: true });

export const kChromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];

export function launch() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: kChromiumArgs });
}

// The init scripts of each WebKit test, which its own server puts into the pages it serves.
const initScripts = new WeakMap();
const initScriptsOf = (t) => {
  if (!initScripts.has(t)) initScripts.set(t, []);
  return initScripts.get(t);
};

// run.sh starts one server for all the files; a file run alone starts its own. A WebKit test has a server of
// its own: its init scripts go into the HTML served, and its origin (so its storage) is new.
export async function pageUrl(t) {
  if (engine === 'webkit') {
    const scripts = initScriptsOf(t);
    const server = await serve(pageDir, 0, { head: () => injectedHead(scripts) });
    t.after(() => server.close());
    return server.url;
  }
  if (process.env.VELLATRO_WEB_URL) return process.env.VELLATRO_WEB_URL;
  const server = await serve(pageDir);
  t.after(() => server.close());
  return server.url;
}

// A folder of the test's own served from 127.0.0.1 until the test ends (for WebKit with the test's init
// scripts in its HTML, as pageUrl's).
export async function serveFolder(t, folder) {
  const server = await serve(folder, 0, engine === 'webkit' ? { head: () => injectedHead(initScriptsOf(t)) } : {});
  t.after(() => server.close());
  return server;
}

// The game's own texts.
export const texts = {
  appTitle: 'Vellatro',
  askName: 'Come ti chiami?',
  greeting: (name) => ` ${name} vediamo se sei un vero campione  `,
  wrong: 'Hai sbagliato',
  wrongTitle: 'Hai perso 3 punti',
  farewell: 'Ciao a presto. Ore ',
  champion: 'Ok ho registrato il tuo record, C A M P I O N E"',
  again: 'Gioca ancora',
  numbers: 'Numeri da smistare',
  divisible: 'Numeri divisibili per 3',
  notDivisible: 'Numeri non divisibili per 3',
  exit: 'Exit, esci dal gioco',
};

// A browser and one context per test, closed when it ends; failures leave a picture of the page.
export async function open(t, contextOptions = {}) {
  if (engine !== 'chromium') return openOther(t, contextOptions, initScriptsOf(t));
  const browser = await launch();
  const context = await browser.newContext({ viewport: { width: 1280, height: 1024 }, ...contextOptions });
  // Nothing in the page takes long: a step that waits this long has failed.
  context.setDefaultTimeout(15_000);
  t.after(async () => {
    await browser.close();
  });
  const errors = [];
  context.on('page', (each) => {
    each.on('pageerror', (error) => errors.push(String(error)));
    each.on('console', (message) => {
      if (message.type() === 'error') errors.push(message.text());
    });
  });
  const page = await context.newPage();
  // Anything asked of another host would leave the page's own folder.
  const foreign = [];
  await context.route(
    (url) => url.hostname !== '127.0.0.1',
    (route) => {
      foreign.push(route.request().url());
      return route.abort();
    },
  );
  return { browser, context, page, errors, foreign };
}

// What the page does, logged from inside it in the order it happens: each sound started (by its buffer's
// length, told apart by the waves' own lengths) and each box opened or closed (by its accessible name).
export async function watchPage(context) {
  await context.addInitScript(() => {
    const log = [];
    window.__vellatroLog = log;
    const nameOf = (dialog) => {
      const ids = dialog.getAttribute('aria-labelledby');
      if (ids) {
        return ids
          .split(/\s+/)
          .map((id) => document.getElementById(id)?.textContent ?? '')
          .join(' ')
          .trim();
      }
      return dialog.getAttribute('aria-label') ?? '';
    };
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) {
      log.push({ what: 'sound', frames: this.buffer?.length ?? -1, rate: this.buffer?.sampleRate ?? 0,
        at: performance.now(), boxes: [...document.querySelectorAll('dialog[open]')].map(nameOf) });
      return start.apply(this, args);
    };
    const showModal = HTMLDialogElement.prototype.showModal;
    HTMLDialogElement.prototype.showModal = function (...args) {
      const result = showModal.apply(this, args);
      opened.add(this);
      log.push({ what: 'open', name: nameOf(this), at: performance.now() });
      return result;
    };
    window.addEventListener('pointerdown', (e) => log.push({ what: 'pointer', type: e.pointerType, at: e.timeStamp }),
      { capture: true });
    // A box closed (by close(), a form, or Escape), or taken out of the page while open, is logged once.
    const opened = new Set();
    const logClose = (dialog) => {
      if (!opened.delete(dialog)) return;
      log.push({ what: 'close', name: nameOf(dialog), at: performance.now() });
    };
    document.addEventListener('close', (e) => e.target instanceof HTMLDialogElement && logClose(e.target), true);
    const close = HTMLDialogElement.prototype.close;
    HTMLDialogElement.prototype.close = function (...args) {
      logClose(this);
      return close.apply(this, args);
    };
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.removedNodes) if (node instanceof HTMLDialogElement) logClose(node);
      }
    }).observe(document, { childList: true, subtree: true });
  });
}

// Seconds of each wave, from its own header: a started buffer is told by its duration.
async function waveSeconds(file) {
  const bytes = await readFile(path.join(top, 'assets', file));
  let offset = 12;
  let byteRate = 0;
  while (offset + 8 <= bytes.length) {
    const id = bytes.toString('ascii', offset, offset + 4);
    const size = bytes.readUInt32LE(offset + 4);
    if (id === 'fmt ') byteRate = bytes.readUInt32LE(offset + 16);
    if (id === 'data') return size / byteRate;
    offset += 8 + size + (size % 2);
  }
  throw new Error(`${file}: no data chunk`);
}

export async function soundNames() {
  return { laser: await waveSeconds('laser.wav'), esplosi: await waveSeconds('esplosi.wav') };
}

// The log with each sound named: laser or esplosi, whichever wave's length its buffer has.
export async function pageLog(page) {
  const seconds = await soundNames();
  const log = await page.evaluate(() => window.__vellatroLog ?? []);
  return log.map((entry) => {
    if (entry.what !== 'sound') return entry;
    const duration = entry.frames / entry.rate;
    const sound = Object.entries(seconds).find(([, s]) => Math.abs(s - duration) < 0.02)?.[0] ?? `?${duration}`;
    return { ...entry, sound };
  });
}

// The log as short words, sounds and boxes only: "sound:laser", "open:Hai perso 3 punti", "close:...".
export async function pageEvents(page) {
  return (await pageLog(page)).map((e) => (e.what === 'sound' ? `sound:${e.sound}` : e.what === 'pointer' ? `pointer:${e.type}` : `${e.what}:${e.name}`));
}

export function box(page, name) {
  // A box is an alertdialog (a dialog for the name box), named by its title.
  return page
    .getByRole('dialog', { name, exact: true })
    .or(page.getByRole('alertdialog', { name, exact: true }));
}

export function farewellBox(page) {
  return page.getByRole('dialog', { name: /^Data / }).or(page.getByRole('alertdialog', { name: /^Data / }));
}

export const numbers = (page) => page.getByRole('listbox', { name: texts.numbers, exact: true });
export const divisible = (page) => page.getByRole('listbox', { name: texts.divisible, exact: true });
export const notDivisible = (page) => page.getByRole('listbox', { name: texts.notDivisible, exact: true });
export const exitButton = (page) => page.getByRole('button', { name: texts.exit, exact: true });
export const option = (list, text) => list.getByRole('option', { name: text, exact: true });

// The texts the game shows in its labels, by the names of the design's controls.
export async function label(page, name) {
  return page.locator(`#${name}`).textContent();
}

export async function storedRecord(page) {
  return page.evaluate(() => ({
    score: localStorage.getItem('aparidrop.txt'),
    name: localStorage.getItem('paridrop.txt'),
  }));
}

// Loads the page and answers the name box and the greeting: by mouse, by a finger, or by keys alone.
export async function startGame(page, url, name, { by = 'mouse' } = {}) {
  await page.goto(url);
  await answerStart(page, name, { by });
}

// The name box and the greeting, wherever the program has just started (a load, or "Gioca ancora").
export async function answerStart(page, name, { by = 'mouse' } = {}) {
  const nameBox = box(page, texts.appTitle);
  await nameBox.getByText(texts.askName, { exact: true }).waitFor();
  const field = nameBox.getByRole('textbox');
  if (by === 'keys') {
    assert.ok(await field.evaluate((input) => document.activeElement === input), 'the name field has the focus');
    await page.keyboard.type(name, { delay: 20 });
    await page.keyboard.press('Enter');
  } else if (by === 'touch') {
    await field.tap();
    await page.keyboard.type(name, { delay: 20 });
    await nameBox.getByRole('button', { name: 'OK', exact: true }).tap();
  } else {
    await field.click();
    await page.keyboard.type(name, { delay: 20 });
    await nameBox.getByRole('button', { name: 'OK', exact: true }).click();
  }
  const greeting = box(page, texts.appTitle).filter({ hasText: texts.greeting(name).trim() });
  await greeting.waitFor();
  await answer(page, greeting, by);
  await numbers(page).waitFor();
  await page.waitForFunction(() => document.querySelectorAll('dialog[open]').length === 0);
}

// Presses a box's OK: the mouse clicks it, a finger taps it, keys press Enter (its OK has the focus).
export async function answer(page, dialog, by = 'mouse') {
  const ok = dialog.getByRole('button', { name: 'OK', exact: true });
  if (by === 'keys') {
    assert.ok(await ok.evaluate((button) => document.activeElement === button), 'the box has its OK focused');
    await page.keyboard.press('Enter');
  } else if (by === 'touch') {
    await ok.tap();
  } else {
    await ok.click();
  }
  await dialog.waitFor({ state: 'hidden' });
}

async function centre(locator) {
  await locator.scrollIntoViewIfNeeded();
  const b = await locator.boundingBox();
  assert.ok(b, 'the control is on screen');
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

// A drag as a hand makes it: press on the number, move in steps, let go over the list.
export async function dragByMouse(page, from, to) {
  const a = await centre(from);
  const b = await centre(to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  for (let step = 1; step <= 8; step++) {
    await page.mouse.move(a.x + ((b.x - a.x) * step) / 8, a.y + ((b.y - a.y) * step) / 8);
  }
  await page.mouse.up();
}

// A finger's drag: in Chromium through the DevTools protocol (Playwright's touchscreen only taps), elsewhere
// through the driver's touch pointer actions.
export async function dragByTouch(page, from, to) {
  const a = await centre(from);
  const b = await centre(to);
  if (engine !== 'chromium') {
    await page.touchscreen.start(a.x, a.y);
    for (let step = 1; step <= 8; step++) {
      await page.touchscreen.move(a.x + ((b.x - a.x) * step) / 8, a.y + ((b.y - a.y) * step) / 8);
    }
    await page.touchscreen.end();
    return;
  }
  const session = await page.context().newCDPSession(page);
  const touch = (type, points) => session.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  await touch('touchStart', [{ x: a.x, y: a.y, id: 1, radiusX: 8, radiusY: 8, force: 1 }]);
  for (let step = 1; step <= 8; step++) {
    await touch('touchMove', [
      { x: a.x + ((b.x - a.x) * step) / 8, y: a.y + ((b.y - a.y) * step) / 8, id: 1, radiusX: 8, radiusY: 8 },
    ]);
  }
  // A finger that rests before it lifts: a quick lift would leave a fling, and the next tap only stops it.
  for (let rest = 0; rest < 3; rest++) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    await touch('touchMove', [{ x: b.x, y: b.y, id: 1, radiusX: 8, radiusY: 8 }]);
  }
  await touch('touchEnd', []);
  await session.detach();
}

// The number list's current number: the option marked aria-selected.
export async function currentNumber(page) {
  const selected = numbers(page).locator('[role="option"][aria-selected="true"]');
  return (await selected.count()) === 1 ? (await selected.textContent()).trim() : null;
}

// Down (or Home first) until the wanted number is current; the list is short enough to walk.
export async function chooseByKeys(page, wanted) {
  await page.keyboard.press('Home');
  for (let presses = 0; presses < 400; presses++) {
    if ((await currentNumber(page)) === wanted) return;
    await page.keyboard.press('ArrowDown');
  }
  assert.fail(`${wanted} never became the current number`);
}

// What the page was told to store, each key's exact text.
export function recordBytes(text) {
  return text === null ? null : [...Buffer.from(text, 'utf8')];
}

// The game's clock text ("00:04:59") as seconds.
export const seconds = (clock) => clock.split(':').map(Number).reduce((s, v) => s * 60 + v, 0);

// The page told that its tab is hidden or shown, as a browser tells it (visibilitychange).
export async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}
