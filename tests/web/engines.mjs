// SPDX-License-Identifier: GPL-3.0-or-later
// The same cases in Firefox and WebKit: a small page object with the part of Playwright's API the cases use
// (locators found by role and accessible name, text and CSS; clicks and drags as real pointer input; keys on
// the X server's keyboard; the page's own scripts run inside it; a picture), over two drivers:
// - Debian's firefox-esr over WebDriver BiDi, through puppeteer-core;
// - Debian's WebKitGTK MiniBrowser through WebKitWebDriver, a classic WebDriver client (selenium-webdriver);
// both browsers in windows on a desktop this module starts itself (Xvfb, openbox, PulseAudio) and stops when
// the test process ends.
// Every lookup runs inside the page (one script, FIND below, that computes roles and names as the ARIA rules
// give them for what the page uses), so an engine is found wanting only in what its driver cannot do: those
// features are listed in kMissing, and a case that needs one is reported skipped with the reason.
// Chromium keeps Playwright itself (lib.mjs): the cases are written against that API.
import { spawn } from 'node:child_process';
import { after } from 'node:test';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { readFile, writeFile } from 'node:fs/promises';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

export const engines = ['chromium', 'firefox', 'webkit'];
export const engine = process.env.VELLATRO_WEB_ENGINE ?? 'chromium';
if (!engines.includes(engine)) throw new Error(`VELLATRO_WEB_ENGINE=${engine}: one of ${engines.join(', ')}`);

export const kFirefox = '/usr/bin/firefox-esr';

// Every engine plays its sounds here: Firefox, which never lets an AudioContext run without a sound server,
// has one of its own (startDisplay's null sink).
export const playsSound = true;
export const kWebKitDriver = '/usr/bin/WebKitWebDriver';

// What each engine's driver cannot do, and why: a case needing one of them is skipped with this reason.
const kCdp = 'a key whose letter and place disagree (Option+X typing "≈") is pressed only through the DevTools ' +
  'protocol\'s key events (Chromium\'s); a driver\'s keys and the X keyboard here type the letter of the place';
const kMissing = {
  chromium: {
    once: null,
  },
  firefox: {
    cdp: kCdp,
    once: 'engine-independent: runs once, in the Chromium run',
  },
  webkit: {
    storageManager: 'WebKitGTK\'s MiniBrowser has no navigator.storage (no StorageManager) to ask',
    tabs: 'WebDriver classic drives one window of a session at a time, and two tabs must play at once',
    fileInit: 'WebDriver classic runs no script before a page\'s own, and a file:// page is no HTML our server can add one to',
    cdp: kCdp,
    touch: 'WebKitWebDriver plays "touch" pointer actions as a mouse (pointerType "mouse", no touch events) and has no touch emulation',
    once: 'engine-independent: runs once, in the Chromium run',
  },
};

// True when this engine can do every feature named; otherwise the test is marked skipped with the reason
// and false returned, so the case returns at once: `if (!web.supports(t, 'touch')) return;`.
export function supports(t, ...features) {
  for (const feature of features) {
    const reason = kMissing[engine][feature];
    if (reason) {
      t.skip(`${engine}: ${reason}`);
      return false;
    }
  }
  return true;
}

// ---- Inside the page: find elements by a chain of steps, as Playwright's locators do. ----
// Steps: {css}, {role, name, exact}, {text, exact}, {hasText}, {nth}, {union: [steps, steps]}. A name or text is a
// string or {re, flags}. Roles come from the role attribute or the element's implicit one; names from
// aria-labelledby, aria-label, a label, the content (for roles named from it) or the title. Elements out of
// the accessibility tree (display: none, aria-hidden, visibility hidden) have no role.
const FIND = String.raw`function (steps) {
  const norm = (s) => String(s ?? '').replace(/\s+/g, ' ').trim();
  const matches = (text, want, exact) => {
    text = norm(text);
    if (want && typeof want === 'object') return new RegExp(want.re, want.flags).test(text);
    return exact ? text === norm(want) : text.toLowerCase().includes(norm(want).toLowerCase());
  };
  const style = (el) => getComputedStyle(el);
  const outOfTree = (el) => {
    for (let n = el; n && n.nodeType === 1; n = n.parentElement) {
      if (n.getAttribute('aria-hidden') === 'true' || n.hidden || style(n).display === 'none') return true;
      if (n.tagName === 'DIALOG' && !n.open) return true;
    }
    return style(el).visibility !== 'visible';
  };
  const implicitRole = (el) => {
    const tag = el.tagName;
    const type = (el.getAttribute('type') ?? '').toLowerCase();
    switch (tag) {
      case 'BUTTON': return 'button';
      case 'DIALOG': return 'dialog';
      case 'TEXTAREA': return 'textbox';
      case 'INPUT':
        if (['button', 'submit', 'reset', 'image'].includes(type)) return 'button';
        if (type === 'checkbox' || type === 'radio') return type;
        if (type === 'range') return 'slider';
        if (type === 'number') return 'spinbutton';
        if (type === 'search') return 'searchbox';
        if (['', 'text', 'email', 'tel', 'url'].includes(type)) return el.hasAttribute('list') ? 'combobox' : 'textbox';
        return null;
      case 'SELECT': return el.multiple || el.size > 1 ? 'listbox' : 'combobox';
      case 'OPTION': return 'option';
      case 'A': return el.hasAttribute('href') ? 'link' : null;
      case 'IMG': return el.getAttribute('alt') === '' ? 'presentation' : 'img';
      case 'UL': case 'OL': return 'list';
      case 'LI': return 'listitem';
      case 'P': return 'paragraph';
      case 'NAV': return 'navigation';
      case 'MAIN': return 'main';
      case 'PROGRESS': return 'progressbar';
      default: return /^H[1-6]$/.test(tag) ? 'heading' : null;
    }
  };
  const roleOf = (el) => (el.getAttribute('role') ?? '').trim().split(/\s+/)[0] || implicitRole(el);
  const fromContent = new Set(['button', 'option', 'link', 'menuitem', 'menuitemcheckbox', 'menuitemradio',
    'heading', 'cell', 'columnheader', 'rowheader', 'tab', 'checkbox', 'radio', 'switch', 'treeitem', 'tooltip',
    'listitem', 'row', 'gridcell']);
  const textOf = (node, top) => {
    if (node.nodeType === 3) return node.data;
    if (node.nodeType !== 1) return '';
    if (!top && (node.getAttribute('aria-hidden') === 'true' || style(node).display === 'none')) return '';
    if (!top && node.getAttribute('aria-label')) return ' ' + node.getAttribute('aria-label') + ' ';
    if (node.tagName === 'INPUT') return node.value;
    const inline = ['inline', 'contents'].includes(style(node).display);
    const inner = [...node.childNodes].map((child) => textOf(child, false)).join('');
    return inline ? inner : ' ' + inner + ' ';
  };
  const nameOf = (el) => {
    const by = el.getAttribute('aria-labelledby');
    if (by) {
      const named = by.split(/\s+/).map((id) => document.getElementById(id)).filter(Boolean);
      if (named.length) return norm(named.map((n) => textOf(n, true)).join(' '));
    }
    const label = norm(el.getAttribute('aria-label'));
    if (label) return label;
    if (el.labels && el.labels.length) return norm([...el.labels].map((l) => textOf(l, true)).join(' '));
    if (el.tagName === 'IMG' && el.getAttribute('alt')) return norm(el.getAttribute('alt'));
    if (fromContent.has(roleOf(el))) {
      const text = norm(textOf(el, true));
      if (text) return text;
    }
    return norm(el.getAttribute('title') ?? (el.tagName === 'INPUT' ? el.getAttribute('placeholder') : ''));
  };
  const ownText = (el) => !['SCRIPT', 'STYLE', 'NOSCRIPT', 'HEAD', 'TEMPLATE'].includes(el.tagName);
  const descendants = (roots) => roots.flatMap((r) => [...r.querySelectorAll('*')]);
  const unique = (list) => {
    const seen = [...new Set(list)];
    return seen.sort((a, b) => (a === b ? 0 : a.compareDocumentPosition(b) & 4 ? -1 : 1));
  };
  const run = (roots, chain) => {
    for (const step of chain) {
      if (step.css !== undefined) roots = unique(roots.flatMap((r) => [...r.querySelectorAll(step.css)]));
      else if (step.role !== undefined) {
        roots = unique(descendants(roots).filter((el) => roleOf(el) === step.role && !outOfTree(el) &&
          (step.name === undefined || matches(nameOf(el), step.name, step.exact))));
      } else if (step.text !== undefined) {
        const hit = (el) => ownText(el) && matches(el.textContent, step.text, step.exact);
        roots = unique(descendants(roots).filter((el) => hit(el) && ![...el.children].some(hit)));
      } else if (step.hasText !== undefined) {
        roots = roots.filter((el) => matches(el.textContent, step.hasText, false));
      } else if (step.nth !== undefined) {
        roots = roots[step.nth] ? [roots[step.nth]] : [];
      } else if (step.union) {
        roots = unique(step.union.flatMap((branch) => run(roots, branch)));
      }
    }
    return roots;
  };
  return run([document], steps);
}`;

// Runs fn(element, arg) inside the page on the first element the steps find (or on the list when all).
function onElements(body) {
  return `async ({ steps, arg }) => {
    const elements = (${FIND})(steps);
    const visible = (el) => {
      if (!el || !el.isConnected) return false;
      const r = el.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility === 'visible';
    };
    ${body}
  }`;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const pattern = (v) => (v instanceof RegExp ? { re: v.source, flags: v.flags } : v);

class TimeoutError extends Error {}

// Polls until check() gives a truthy value; errors while the page is between documents are retried.
async function poll(what, timeout, check) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
      last = undefined;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) {
      throw new TimeoutError(`${engine}: timed out after ${timeout} ms waiting for ${what}` +
        (last ? `: ${String(last.message ?? last).split('\n')[0]}` : ''));
    }
    await sleep(50);
  }
}

class Locator {
  constructor(page, steps, description) {
    this.page = page;
    this.steps = steps;
    this.description = description;
  }

  #child(step, words) {
    return new Locator(this.page, [...this.steps, step], `${this.description} ${words}`);
  }

  getByRole(role, { name, exact = false } = {}) {
    return this.#child({ role, name: pattern(name), exact }, `role=${role}${name ? `[name=${name}]` : ''}`);
  }

  getByText(text, { exact = false } = {}) {
    return this.#child({ text: pattern(text), exact }, `text=${text}`);
  }

  locator(css) {
    return this.#child({ css }, css);
  }

  filter({ hasText }) {
    return this.#child({ hasText: pattern(hasText) }, `filter(hasText=${hasText})`);
  }

  first() {
    return this.#child({ nth: 0 }, 'first');
  }

  or(other) {
    return new Locator(this.page, [{ union: [this.steps, other.steps] }], `(${this.description}) or (${other.description})`);
  }

  // fn's source runs inside the page with `elements`, `visible` and `arg` in scope.
  async #run(body, arg) {
    return this.page.driver.evaluate(onElements(body), { steps: this.steps, arg });
  }

  async count() {
    return this.#run('return elements.length;');
  }

  async isVisible() {
    return this.#run('return visible(elements[0]);');
  }

  async waitFor({ state = 'visible', timeout = this.page.timeout } = {}) {
    const test = {
      visible: 'return visible(elements[0]);',
      hidden: 'return !visible(elements[0]);',
      attached: 'return elements.length > 0;',
      detached: 'return elements.length === 0;',
    }[state];
    await poll(`${this.description} to be ${state}`, timeout, () => this.#run(test));
  }

  // One element, as Playwright's strict locators want: waits for it, fails on several.
  async #one(body, arg, { state = 'attached' } = {}) {
    await this.waitFor({ state });
    const result = await this.#run(`
      if (elements.length !== 1) return { several: elements.length };
      const el = elements[0];
      return { value: await (async () => { ${body} })() };`, arg);
    if (result.several) throw new Error(`${engine}: ${this.description} matches ${result.several} elements`);
    return result.value;
  }

  async textContent() {
    return this.#one('return el.textContent;');
  }

  async evaluate(fn, arg) {
    return this.#one(`return (${fn})(el, arg);`, arg);
  }

  async focus() {
    await this.#one('el.focus();');
  }

  async boundingBox() {
    const elements = await this.count();
    if (elements === 0) return null;
    return this.#one('const r = el.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height };');
  }

  // Scrolled until the element is whole inside the viewport and inside every box that clips it (a list
  // scrolled by its own bar): a number below a list's last shown row lies within the viewport, and a press
  // at its place would land on whatever is under it.
  async scrollIntoViewIfNeeded() {
    await this.#one(`const shown = () => {
        const r = el.getBoundingClientRect();
        let box = { top: 0, left: 0, bottom: innerHeight, right: innerWidth };
        for (let n = el.parentElement; n && n !== document.documentElement; n = n.parentElement) {
          const s = getComputedStyle(n);
          if (s.overflowX === 'visible' && s.overflowY === 'visible') continue;
          // Its inside, scrollbar and border left out, as drawn (the window may be scaled by a transform).
          const c = n.getBoundingClientRect();
          const sx = n.offsetWidth ? c.width / n.offsetWidth : 1;
          const sy = n.offsetHeight ? c.height / n.offsetHeight : 1;
          box = { top: Math.max(box.top, c.top + n.clientTop * sy), left: Math.max(box.left, c.left + n.clientLeft * sx),
            bottom: Math.min(box.bottom, c.top + (n.clientTop + n.clientHeight) * sy),
            right: Math.min(box.right, c.left + (n.clientLeft + n.clientWidth) * sx) };
        }
        return r.top >= box.top - 0.5 && r.left >= box.left - 0.5 && r.bottom <= box.bottom + 0.5 && r.right <= box.right + 0.5;
      };
      if (!shown()) el.scrollIntoView({ block: 'center', inline: 'center' });`);
  }

  // A click as a hand makes it: the pointer moved onto the element's centre, pressed and let go there.
  async click() {
    await this.waitFor({ state: 'visible' });
    await this.scrollIntoViewIfNeeded();
    const b = await this.boundingBox();
    const mouse = this.page.mouse;
    await mouse.move(b.x + b.width / 2, b.y + b.height / 2);
    await mouse.down();
    await mouse.up();
  }

  // Replaces the field's text by typing it, as a person would once the field is emptied.
  async fill(text) {
    await this.#one('el.focus(); el.select?.(); el.value = ""; el.dispatchEvent(new Event("input", { bubbles: true }));',
      undefined, { state: 'visible' });
    await this.page.keyboard.type(text);
  }

  // A finger's tap on the element's centre.
  async tap() {
    await this.waitFor({ state: 'visible' });
    await this.scrollIntoViewIfNeeded();
    const b = await this.boundingBox();
    await this.page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
  }
}

// The page: what the cases ask of Playwright's Page, over a driver.
class Page {
  constructor(driver) {
    this.driver = driver;
    this.timeout = 15_000;
    this.keyboard = {
      press: (keys) => driver.press(keys.split('+')),
      type: async (text, { delay = 20 } = {}) => driver.type(text, delay),
    };
    const at = { x: 0, y: 0 };
    this.mouse = {
      move: async (x, y) => {
        at.x = x;
        at.y = y;
        await driver.pointer([{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) }]);
      },
      down: () => driver.pointer([{ type: 'pointerDown', button: 0 }]),
      up: () => driver.pointer([{ type: 'pointerUp', button: 0 }]),
      click: async (x, y) => {
        await this.mouse.move(x, y);
        await this.mouse.down();
        await this.mouse.up();
      },
    };
    // One finger: down, moved, lifted (Firefox's touch pointer actions over WebDriver BiDi).
    this.touchscreen = {
      start: (x, y) => driver.touch('start', x, y),
      move: (x, y) => driver.touch('move', x, y),
      end: () => driver.touch('end'),
      tap: async (x, y) => {
        await driver.touch('start', x, y);
        await driver.touch('end');
      },
    };
  }

  get clock() {
    throw new Error(`${engine}: Playwright's clock is Chromium's: use clock.mjs's installClock`);
  }

  #root() {
    return new Locator(this, [], 'page');
  }

  getByRole(role, options) {
    return this.#root().getByRole(role, options);
  }

  getByText(text, options) {
    return this.#root().getByText(text, options);
  }

  locator(css) {
    return this.#root().locator(css);
  }

  async goto(url) {
    await this.driver.goto(url);
  }

  async reload() {
    await this.driver.reload();
  }

  async evaluate(fn, arg) {
    return this.driver.evaluate(String(fn), arg);
  }

  async waitForFunction(fn, arg, { timeout = this.timeout } = {}) {
    return poll(`${String(fn).slice(0, 80)}`, timeout, () => this.driver.evaluate(String(fn), arg));
  }

  async bringToFront() {
    await this.driver.front?.();
  }

  async waitForTimeout(ms) {
    await sleep(ms);
  }

  async addScriptTag({ path: file, content }) {
    const source = content ?? (await readFile(file, 'utf8'));
    await this.driver.evaluate(`(source) => {
      const script = document.createElement('script');
      script.textContent = source;
      document.head.appendChild(script);
    }`, source);
  }

  async screenshot({ path: file }) {
    const png = await this.driver.screenshot();
    if (file) await writeFile(file, png);
    return png;
  }

  async close() {
    await this.driver.close();
  }
}

// The context: init scripts (run in every document before the page's own scripts) and cookies.
class Context {
  constructor(driver, page) {
    this.driver = driver;
    this.page = page;
  }

  async addInitScript(fn, arg) {
    await this.driver.addInitScript(`(${fn})(${arg === undefined ? '' : JSON.stringify(arg)});`);
  }

  async cookies() {
    return this.driver.cookies();
  }

  // Another page of the context (Firefox: a tab beside the first; WebKit's session has one window).
  async newPage() {
    if (!this.driver.newTab) throw new Error(`${engine}: one page a test (the case should have asked web.supports(t, 'tabs'))`);
    return new Page(await this.driver.newTab());
  }

  setDefaultTimeout(ms) {
    this.page.timeout = ms;
  }
}

// ---- Firefox over WebDriver BiDi (puppeteer-core). ----
// One Firefox for a test file, closed when its tests are done; each test has a context of its own (a BiDi
// user context: its own storage, cookies and service workers), so no launch is paid per test.
let firefox = null;
if (engine === 'firefox') {
  after(async () => {
    if (firefox) await (await firefox).close().catch(() => {});
  });
}

async function firefoxDriver({ width, height }, errors, foreign) {
  const { default: puppeteer } = await import('puppeteer-core');
  // A window on our own display, so that real keys reach it.
  const { env } = await startDisplay();
  firefox ??= puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: kFirefox,
    headless: false,
    env,
    args: ['--width=2000', '--height=1400'],
    defaultViewport: { width, height },
    extraPrefsFirefox: {
      'browser.shell.checkDefaultBrowser': false,
      'app.update.enabled': false,
      'datareporting.policy.dataSubmissionEnabled': false,
      // A school server's name, which resolves to this computer (the server listens on 127.0.0.1 only).
      'network.dns.localDomains': 'scuola.test',
    },
  });
  const browser = await firefox;
  const context = await browser.createBrowserContext();
  return firefoxTab(browser, context, { width, height }, errors, foreign, []);
}

// A tab of the context; its scripts, the context's, run in every document of each of its tabs.
async function firefoxTab(browser, context, { width, height }, errors, foreign, scripts, options) {
  const page = await context.newPage(options);
  await page.setViewport({ width, height });
  const preload = (source) => page.evaluateOnNewDocument(
    `if (location.protocol !== 'about:' && (self.origin !== 'null' || location.protocol === 'file:')) { ${source} }`);
  for (const source of scripts) await preload(source);
  await page.bringToFront();
  await focusWindow('firefox');
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('request', (request) => {
    const url = request.url();
    if (/^(https?|wss?):/.test(url) && new URL(url).hostname !== '127.0.0.1') foreign.push(url);
  });
  return {
    browser,
    goto: (url) => page.goto(url, { waitUntil: 'load' }),
    reload: () => page.reload({ waitUntil: 'load' }),
    evaluate: (fn, arg) => page.evaluate(`(${fn})(${arg === undefined ? '' : JSON.stringify(arg)})`),
    // Firefox runs preload scripts in a reload's first, originless document too, where storage throws:
    // they run in the page's own documents only (a file's origin is "null" too).
    addInitScript: async (source) => {
      scripts.push(source);
      await preload(source);
    },
    // Another page of the same context (same storage), its errors kept with this one's: in a window of its
    // own, as Chromium's headless pages are, so that neither is a hidden tab whose timers are held back.
    newTab: () => firefoxTab(browser, context, { width, height }, errors, foreign, scripts, { type: 'window' }),
    // Raised and given the keyboard: Firefox asks the window manager to activate its window.
    front: async () => {
      await page.bringToFront();
      await poll('the page to have the focus', 10_000, () => page.evaluate('document.hasFocus()'));
    },
    press: realKeys.press,
    type: realKeys.type,
    pointer: async (actions) => {
      for (const action of actions) {
        if (action.type === 'pointerMove') await page.mouse.move(action.x, action.y);
        else if (action.type === 'pointerDown') await page.mouse.down();
        else await page.mouse.up();
      }
    },
    touch: async (what, x, y) => {
      if (what === 'start') await page.touchscreen.touchStart(Math.round(x), Math.round(y));
      else if (what === 'move') await page.touchscreen.touchMove(Math.round(x), Math.round(y));
      else await page.touchscreen.touchEnd();
    },
    screenshot: async () => Buffer.from(await page.screenshot({ encoding: 'base64' }), 'base64'),
    cookies: () => context.cookies(),
    close: () => context.close(),
  };
}

// ---- WebKit through WebKitWebDriver (selenium-webdriver), on a display of its own. ----
export function miniBrowser() {
  const lib = '/usr/lib/x86_64-linux-gnu';
  let folders = [];
  try {
    folders = readdirSync(lib).filter((name) => /^webkit2gtk-4\.\d+$/.test(name)).sort().reverse();
  } catch {}
  for (const folder of folders) {
    try {
      if (readdirSync(path.join(lib, folder)).includes('MiniBrowser')) return path.join(lib, folder, 'MiniBrowser');
    } catch {}
  }
  return null;
}

// Started once for the test process: Xvfb on a free display number, a private runtime folder; all of it
// stopped and removed when the process ends. WebKitGTK needs no D-Bus session: its accessibility bridge,
// the one thing that would start one, is turned off (NO_AT_BRIDGE).
let display = null;
const children = new Set();
function stopChildren() {
  for (const child of children) {
    try {
      child.kill('SIGTERM');
    } catch {}
  }
  children.clear();
  if (display?.runtime) rmSync(display.runtime, { recursive: true, force: true });
}
process.once('exit', stopChildren);
for (const signal of ['SIGTERM', 'SIGINT']) {
  process.once(signal, () => {
    stopChildren();
    process.exit(128 + (signal === 'SIGTERM' ? 15 : 2));
  });
}

function track(child) {
  children.add(child);
  child.once('exit', () => children.delete(child));
  return child;
}

async function startDisplay() {
  if (display) return display;
  const runtime = mkdtempSync(path.join(os.tmpdir(), 'vellatro-webkit-'));
  const xvfb = track(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '2560x1600x24', '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] }));
  let log = '';
  xvfb.stderr.on('data', (data) => (log += data));
  const number = await new Promise((resolve, reject) => {
    let said = '';
    xvfb.stdio[3].on('data', (data) => {
      said += data;
      if (said.includes('\n')) resolve(said.trim());
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it said its display: ${log}`)));
    setTimeout(() => reject(new Error(`Xvfb said no display in 10 s: ${log}`)), 10_000);
  });
  // Nothing of the display keeps the test process alive: it is stopped when the process ends.
  xvfb.unref();
  xvfb.stderr.unref();
  xvfb.stdio[3].unref();
  display = {
    runtime,
    env: {
      PATH: process.env.PATH ?? '/usr/bin:/bin',
      HOME: process.env.HOME ?? runtime,
      LANG: 'C.UTF-8',
      DISPLAY: `:${number}`,
      XDG_RUNTIME_DIR: runtime,
      NO_AT_BRIDGE: '1',
      GTK_A11Y: 'none',
    },
  };
  // A sound server with a sink that plays to nowhere: without one Firefox never lets an AudioContext run.
  const pulse = track(spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '--system=false', '-L', 'module-null-sink sink_name=vsink rate=44100 channels=2 norewinds=1',
    '-L', `module-native-protocol-unix socket=${runtime}/pulse.socket auth-anonymous=1`, '--log-target=stderr'],
  { env: display.env, stdio: 'ignore' }));
  pulse.unref();
  display.env.PULSE_SERVER = `unix:${runtime}/pulse.socket`;
  await poll('the sound server', 15_000, () => run('pactl', ['info']).then(() => true, () => false));
  // A window manager, so that the browser's window takes the keyboard focus real keys go to.
  const wm = track(spawn('openbox', ['--sm-disable'], { env: display.env, stdio: 'ignore' }));
  wm.unref();
  await poll('the window manager', 10_000, async () => (await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'])).includes('window id'));
  // A held key repeats after kRepeatDelayMs, then every 1000 / kRepeatsPerSecond ms: slow enough that a key
  // held for a number of repeats gets that number whatever the machine's load.
  await run('xset', ['r', 'rate', String(kRepeatDelayMs), String(kRepeatsPerSecond)]);
  return display;
}

// Runs a program on the display; resolves to what it printed.
function run(file, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(file, args, { env: display.env, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stdout.on('data', (data) => (out += data));
    child.stderr.on('data', (data) => (err += data));
    child.once('error', reject);
    child.once('exit', (code) => (code === 0 ? resolve(out) : reject(new Error(`${file} ${args.join(' ')}: ${code}: ${err}`))));
  });
}

// ---- Real keys: pressed on the X server's keyboard (xdotool, the XTEST extension) into the browser's
// window, as a child's keyboard would. A driver's keys are not a keyboard's: Firefox's BiDi keys never press
// a focused button, and neither driver has the keypad's keys or a held key's repeats. ----
const kKeysyms = {
  ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', Home: 'Home', End: 'End',
  PageUp: 'Prior', PageDown: 'Next', Enter: 'Return', Escape: 'Escape', Tab: 'Tab', Backspace: 'BackSpace',
  Delete: 'Delete', ' ': 'space', Space: 'space', Shift: 'Shift_L', Control: 'Control_L', Alt: 'Alt_L',
  Meta: 'Super_L', F4: 'F4',
};
// The keypad's own keys, Num Lock off (Xvfb starts with it off): the same keys, told by their place.
const kKeypad = {
  ArrowUp: 'KP_Up', ArrowDown: 'KP_Down', ArrowLeft: 'KP_Left', ArrowRight: 'KP_Right', Home: 'KP_Home',
  End: 'KP_End', PageUp: 'KP_Prior', PageDown: 'KP_Next', Enter: 'KP_Enter',
};
const keysym = (key) => kKeysyms[key] ?? key;

// The browser's window, found by its class, raised and given the focus when the page is opened.
async function focusWindow(windowClass) {
  const ids = await poll(`a ${windowClass} window`, 20_000, async () =>
    (await run('xdotool', ['search', '--onlyvisible', '--class', windowClass]).catch(() => '')).trim().split('\n').filter(Boolean));
  const id = ids.at(-1);
  await run('xdotool', ['windowactivate', '--sync', id]).catch(() => run('xdotool', ['windowfocus', '--sync', id]));
  return id;
}

const kRepeatDelayMs = 300;
const kRepeatsPerSecond = 2;

// keys: modifiers first, the key last ("Shift", "Tab"). repeats: how many times the X server repeats the
// key's press before it is let go (held half an interval past the last repeat).
export const realKeys = {
  press: async (keys, { keypad = false, repeats = 0 } = {}) => {
    const modifiers = keys.slice(0, -1).map(keysym);
    const key = keys.at(-1);
    const sym = keypad ? kKeypad[key] : keysym(key);
    const args = [];
    for (const m of modifiers) args.push('keydown', m);
    args.push('keydown', sym);
    if (repeats > 0) args.push('sleep', String((kRepeatDelayMs + (repeats - 0.5) * (1000 / kRepeatsPerSecond)) / 1000));
    args.push('keyup', sym);
    for (const m of modifiers.reverse()) args.push('keyup', m);
    await run('xdotool', args);
  },
  type: async (text, delay) => {
    await run('xdotool', ['type', '--delay', String(Math.max(delay, 12)), '--', text]);
  },
};

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// One MiniBrowser session for a test file, ended when its tests are done; each test has a server, so an
// origin and storage, of its own, and loads its page afresh.
let webkit = null;
if (engine === 'webkit') {
  after(async () => {
    if (!webkit) return;
    const { driver, service } = await webkit;
    await driver.quit().catch(() => {});
    service.kill();
  });
}

async function startWebKit() {
  const browserFile = miniBrowser();
  if (!browserFile) throw new Error('no MiniBrowser under /usr/lib/x86_64-linux-gnu/webkit2gtk-4.*: install webkit2gtk-driver');
  const { env } = await startDisplay();
  const port = await freePort();
  const service = track(spawn(kWebKitDriver, [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: ['ignore', 'ignore', 'pipe'] }));
  let serviceLog = '';
  service.stderr.on('data', (data) => (serviceLog += data));
  await poll('WebKitWebDriver to listen', 10_000, () => new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => {
      socket.end();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  })).catch((error) => {
    throw new Error(`${error.message}: ${serviceLog}`);
  });
  const { Builder, Origin, Button } = await import('selenium-webdriver');
  let driver;
  try {
    driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: browserFile, args: ['--automation'] },
      })
      .build();
  } catch (error) {
    service.kill();
    throw new Error(`WebKitWebDriver made no session: ${error.message}: ${serviceLog}`);
  }
  return { driver, service, Origin, Button };
}

async function webkitDriver({ width, height }, errors, foreign, initScripts) {
  webkit ??= startWebKit();
  const { driver, Origin, Button } = await webkit;
  // The window sized so that its viewport is the one asked for (the window has a toolbar above it).
  await driver.manage().window().setRect({ x: 0, y: 0, width, height });
  const [innerWidth, innerHeight] = await driver.executeScript('return [innerWidth, innerHeight]');
  await driver.manage().window().setRect({ x: 0, y: 0, width: width + (width - innerWidth), height: height + (height - innerHeight) });
  await focusWindow('MiniBrowser');

  // Every script also drains what the page logged since the last one: its errors and any address it
  // fetched from another host (WebDriver classic has no events to tell them as they happen). The answer
  // comes as JSON text, so that an object keeps its keys' order (WebKitWebDriver's own answer sorts them).
  const evaluate = async (fn, arg) => {
    const result = await driver.executeScript(`return (async () => {
      const value = await (${fn})(arguments[0]);
      const seen = window.__vellatroSeen;
      return JSON.stringify({ value, errors: seen ? seen.errors.splice(0) : [], foreign: seen ? seen.foreign() : [] });
    })();`, arg).then(JSON.parse);
    errors.push(...result.errors);
    for (const url of result.foreign) if (!foreign.includes(url)) foreign.push(url);
    return result.value;
  };
  return {
    driver,
    goto: (url) => driver.get(url),
    reload: () => driver.navigate().refresh(),
    evaluate,
    addInitScript: async (source) => initScripts.push(source),
    press: realKeys.press,
    type: realKeys.type,
    pointer: async (actions) => {
      let chain = driver.actions({ async: true });
      for (const action of actions) {
        if (action.type === 'pointerMove') chain = chain.move({ x: action.x, y: action.y, origin: Origin.VIEWPORT, duration: 0 });
        else if (action.type === 'pointerDown') chain = chain.press(Button.LEFT);
        else chain = chain.release(Button.LEFT);
      }
      await chain.perform();
    },
    screenshot: async () => Buffer.from(await driver.takeScreenshot(), 'base64'),
    cookies: () => driver.manage().getCookies(),
    // The test's page unloaded, its keys and buttons let go: the session is the next test's.
    close: async () => {
      await driver.actions().clear().catch(() => {});
      await driver.get('about:blank');
    },
  };
}

// Run first in every document of a WebKit test (served in the page's own HTML, since WebDriver classic has
// no init scripts): the errors the page meets and the addresses it fetches, kept for the next script to read.
const kWatchErrors = `(() => {
  const errors = [];
  addEventListener('error', (e) => errors.push(String(e.error ?? e.message)));
  addEventListener('unhandledrejection', (e) => errors.push(String(e.reason)));
  const error = console.error;
  console.error = function (...args) {
    errors.push(args.map(String).join(' '));
    return error.apply(this, args);
  };
  const seen = new Set();
  window.__vellatroSeen = {
    errors,
    foreign: () => performance.getEntriesByType('resource').map((e) => e.name)
      .filter((url) => /^(https?|wss?):/.test(url) && new URL(url).hostname !== '127.0.0.1')
      .filter((url) => !seen.has(url) && seen.add(url)),
  };
})();`;

// For WebKit the test's server puts the init scripts into every HTML page it serves, before the page's own.
export function injectedHead(initScripts) {
  return [kWatchErrors, ...initScripts].map((source) => `<script>${source.replaceAll('</script', '<\\/script')}</script>`).join('\n');
}

// Opens a browser of this engine with one page: the same shape as lib.mjs's open() gives with Playwright.
export async function openOther(t, contextOptions = {}, initScripts = []) {
  const viewport = contextOptions.viewport ?? { width: 1280, height: 1024 };
  const errors = [];
  const foreign = [];
  const driver = engine === 'firefox'
    ? await firefoxDriver(viewport, errors, foreign)
    : await webkitDriver(viewport, errors, foreign, initScripts);
  const page = new Page(driver);
  const context = new Context(driver, page);
  // Neither driver sets a user agent: the page is told it, before its own scripts, where it reads it.
  if (contextOptions.userAgent) {
    await context.addInitScript((agent) => {
      Object.defineProperty(Navigator.prototype, 'userAgent', { configurable: true, get: () => agent });
    }, contextOptions.userAgent);
  }
  t.after(async () => {
    await driver.close().catch(() => {});
  });
  return { browser: driver, context, page, errors, foreign };
}

// For a program outside node's test runner (the page's benchmark), which names the engine itself and ends the
// browsers when done: a new page in Firefox (a user context of its own) or in WebKit (the one session's
// window, its origin the URL's), with the same API as a test's page.
export async function openPage(name, viewport = { width: 1280, height: 1024 }) {
  const errors = [];
  const foreign = [];
  if (name !== 'firefox' && name !== 'webkit') throw new Error(`openPage: no driver of ours for ${name}`);
  const driver = name === 'firefox'
    ? await firefoxDriver(viewport, errors, foreign)
    : await webkitDriver(viewport, errors, foreign, []);
  return { page: new Page(driver), close: () => driver.close(), errors, foreign };
}

// Ends the Firefox and the WebKit session openPage started, and WebKit's display.
export async function closePages() {
  if (firefox) await (await firefox).close().catch(() => {});
  firefox = null;
  if (webkit) {
    const { driver, service } = await webkit;
    await driver.quit().catch(() => {});
    service.kill();
  }
  webkit = null;
  stopChildren();
  display = null;
}
