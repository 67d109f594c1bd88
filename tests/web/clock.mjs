// SPDX-License-Identifier: GPL-3.0-or-later
// A fake clock every engine takes: put into the page before its own scripts (an init script: Playwright's in
// Chromium, a BiDi preload script in Firefox, the test server's HTML in WebKit), it stands in for Date,
// performance.now and the page's timers. Time flows as on the wall until a test holds it; runFor then fires
// each timer at its own moment, one at a time with a real turn of the page's event loop between them, so the
// program (which waits on promises) takes each tick as it would in five real minutes.
// Playwright's page.clock is Chromium's and Playwright's only: this one is the same in all three.

// Runs inside the page, first.
function fakeClock() {
  const realSetTimeout = window.setTimeout.bind(window);
  const realClearTimeout = window.clearTimeout.bind(window);
  const realNow = performance.now.bind(performance);
  const RealDate = Date;
  const epoch = RealDate.now() - realNow();
  let offset = 0; // fake minus real, in ms, while time flows
  let heldAt = null; // the fake time while held
  const now = () => (heldAt ?? realNow() + offset);
  const timers = new Map();
  let nextId = 1;
  let wake = 0;
  let stepping = false;

  const earliest = (until) => {
    let first = null;
    for (const timer of timers.values()) {
      if (timer.due <= until && (!first || timer.due < first.due || (timer.due === first.due && timer.id < first.id))) {
        first = timer;
      }
    }
    return first;
  };
  const fire = (timer) => {
    if (timer.every === null) timers.delete(timer.id);
    else timer.due += timer.every;
    if (typeof timer.fn === 'function') timer.fn(...timer.args);
  };
  // While time flows, one real timeout waits for the earliest fake one.
  const schedule = () => {
    realClearTimeout(wake);
    if (heldAt !== null || stepping) return;
    const first = earliest(Infinity);
    if (!first) return;
    wake = realSetTimeout(() => {
      const due = earliest(now());
      if (due) fire(due);
      schedule();
    }, Math.max(0, first.due - now()));
  };
  const add = (fn, delay, args, repeat) => {
    const ms = Math.max(0, Number(delay) || 0);
    const id = nextId++;
    timers.set(id, { id, fn, args, due: now() + ms, every: repeat ? Math.max(1, ms) : null });
    schedule();
    return id;
  };
  const remove = (id) => {
    timers.delete(id);
    schedule();
  };
  window.setTimeout = (fn, delay, ...args) => add(fn, delay, args, false);
  window.setInterval = (fn, delay, ...args) => add(fn, delay, args, true);
  window.clearTimeout = remove;
  window.clearInterval = remove;
  performance.now = now;
  function FakeDate(...args) {
    if (!new.target) return new RealDate(epoch + now()).toString();
    return Reflect.construct(RealDate, args.length ? args : [epoch + now()], new.target);
  }
  FakeDate.prototype = RealDate.prototype;
  FakeDate.now = () => Math.floor(epoch + now());
  FakeDate.parse = RealDate.parse;
  FakeDate.UTC = RealDate.UTC;
  window.Date = FakeDate;

  // A turn of the event loop by message: a page's timeouts may be held back (WebKit aligns them to a second
  // in a window it thinks unseen), a message never is.
  const channel = new MessageChannel();
  const turns = [];
  channel.port1.onmessage = () => turns.shift()?.();
  const turn = () => new Promise((resolve) => {
    turns.push(resolve);
    channel.port2.postMessage(0);
  });
  // Every timer due up to `until` fired in order, each at its moment; time held there afterwards.
  const runTo = async (until) => {
    stepping = true;
    realClearTimeout(wake);
    heldAt = now();
    try {
      for (let timer = earliest(until); timer; timer = earliest(until)) {
        heldAt = Math.max(heldAt, timer.due);
        fire(timer);
        await turn();
      }
      heldAt = Math.max(heldAt, until);
    } finally {
      stepping = false;
    }
  };
  const flowFrom = () => {
    offset = heldAt - realNow();
    heldAt = null;
    schedule();
  };
  window.__vellatroClock = {
    // ms of fake time, at once; held afterwards only if it was held before.
    runFor: async (ms) => {
      const held = heldAt !== null;
      await runTo(now() + ms);
      if (!held) flowFrom();
    },
    hold: () => {
      if (heldAt === null) heldAt = now();
      schedule();
    },
    resume: () => {
      if (heldAt !== null) flowFrom();
    },
  };
}

// A driver's own timers in the page go through the fake ones too (WebKitWebDriver times its scripts with
// the page's setTimeout): time is run on in steps well short of a script's time limit.
const kStepMs = 10_000;

// Installs the clock in every page of the context from now on; the returned clock drives the given page,
// with the part of Playwright's page.clock the cases use.
export async function installClock(context, page) {
  await context.addInitScript(fakeClock);
  const call = (what, arg) => page.evaluate(([w, a]) => window.__vellatroClock[w](a), [what, arg]);
  const runFor = async (ms) => {
    for (let left = ms; left > 0; left -= kStepMs) await call('runFor', Math.min(left, kStepMs));
  };
  return {
    runFor,
    // To the wall-clock time given (ms since 1970), then held there.
    pauseAt: async (time) => {
      await call('hold');
      await runFor(time - (await page.evaluate(() => Date.now())));
    },
    resume: () => call('resume'),
  };
}
