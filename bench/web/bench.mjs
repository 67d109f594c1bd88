// SPDX-License-Identifier: GPL-3.0-or-later
// The page's benchmark, each figure beside a floor measured in the same run (see run.sh for how to run it):
// - the time from navigation to the first box's showModal, in Chromium, Firefox ESR and WebKitGTK, against
//   the floor (bench/web/floor/, a C++ program built with the game's settings that opens one name box from
//   main and waits for it) and a bare HTML page opening one <dialog>; every program marks the moment with
//   performance.mark("vellatro-first-box"), read in the page's own clock;
// - the sizes of the .wasm, the program's script and the whole folder, raw and gzipped, beside the floor's;
// - the renderer's CPU over a time without input (Chromium) against a bare page ticking a label every 999 ms;
// - with --clock, only a whole game in real time: the greeting's answer to the farewell box.
// It prints figures and ratios; it is not a test.
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { setTimeout as sleep } from 'node:timers/promises';

const here = path.dirname(fileURLToPath(import.meta.url));
const top = path.resolve(here, '../..');
const { launch, texts, startGame, watchPage, pageLog, farewellBox } = await import(path.join(top, 'tests/web/lib.mjs'));
const { openPage, closePages } = await import(path.join(top, 'tests/web/engines.mjs'));
const { serve } = await import(path.join(top, 'tests/web/server.mjs'));

const args = process.argv.slice(2);
const value = (name) => {
  const i = args.indexOf(name);
  if (i < 0) return undefined;
  if (i + 1 >= args.length) throw new Error(`${name} needs a value`);
  return args[i + 1];
};
const runs = Number(value('--runs') ?? 10);
const idleSeconds = Number(value('--idle-seconds') ?? 60);
const engineNames = (value('--engines') ?? 'chromium,firefox,webkit').split(',').filter(Boolean);
for (const name of engineNames) {
  if (!['chromium', 'firefox', 'webkit'].includes(name)) throw new Error(`--engines: no engine ${name}`);
}
const compareDir = value('--compare') && path.resolve(value('--compare'));
const clockOnly = args.includes('--clock');
const pageDir = path.resolve(process.env.VELLATRO_WEB_DIR ?? path.join(top, 'build/web'));
const floorDir = path.resolve(process.env.VELLATRO_WEB_FLOOR_DIR ?? path.join(top, 'build/web-floor'));
const bareDir = path.join(here, 'bare-dialog');

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const range = (values) => `${Math.min(...values).toFixed(1)}-${Math.max(...values).toFixed(1)}`;
const kib = (bytes) => (bytes / 1024).toFixed(1);
const loadAverage = async () => (await readFile('/proc/loadavg', 'utf8')).split(' ').slice(0, 3).join(' ');

// Each load is served from a port never used before in this run, so a new origin: nothing the browser kept
// from an earlier load (HTTP cache, compiled code, service worker, storage) is the new one's.
const usedPorts = new Set();
async function freshServer(folder) {
  for (;;) {
    const server = await serve(folder);
    if (!usedPorts.has(server.port)) {
      usedPorts.add(server.port);
      return server;
    }
    await server.close();
  }
}

// The programs, in the order each round loads them; `fetches` are the files a load must ask the server for.
const programs = [
  { label: 'page', folder: pageDir, fetches: ['/', '/vellatro.js', '/vellatro.wasm'] },
  ...(compareDir ? [{ label: `page (${compareDir})`, folder: compareDir, fetches: ['/', '/vellatro.js', '/vellatro.wasm'] }] : []),
  { label: 'floor', folder: floorDir, fetches: ['/', '/floor.js', '/floor.wasm'], answer: true },
  { label: 'bare page', folder: bareDir, fetches: ['/'] },
];

async function until(what, check, timeout = 30_000) {
  const end = Date.now() + timeout;
  for (;;) {
    const got = await check();
    if (got !== null && got !== undefined && got !== false) return got;
    if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await sleep(50);
  }
}

// One load in a new tab of the engine: the first box's mark, in ms from the navigation's start. With answer,
// the box is also answered by hand and the program must say it went on after its wait (the floor's check).
async function firstBox(engine, program) {
  const server = await freshServer(program.folder);
  const { page, close } = await engine.open();
  try {
    await page.goto(server.url, { waitUntil: 'commit' });
    const at = await until(`${program.label}'s first box in ${engine.name}`, () =>
      page.evaluate(() => performance.getEntriesByName('vellatro-first-box')[0]?.startTime ?? null).catch(() => null));
    if (program.answer) {
      // A program whose main was not suspended goes on at once, before the box is answered.
      const early = await page.evaluate(() => document.documentElement.dataset.answered ?? null);
      if (early !== null) throw new Error(`${program.label} in ${engine.name}: main went on (${early}) while its box was open`);
      await page.locator('#name').click();
      await page.keyboard.type('Ugo');
      await page.getByRole('button', { name: 'OK', exact: true }).click();
      const answered = await until(`${program.label} to go on after its box in ${engine.name}`, () =>
        page.evaluate(() => document.documentElement.dataset.answered ?? null));
      if (answered !== 'ok') throw new Error(`${program.label} in ${engine.name}: main took the box's OK as ${answered}`);
    }
    // Where a program marks the start of its main: the toolchain's part of the wait ends there, its own begins.
    const main = await page.evaluate(() => performance.getEntriesByName('vellatro-main')[0]?.startTime ?? null)
      .catch(() => null);
    const paths = server.requests.map((r) => r.split('?')[0]);
    const missed = program.fetches.filter((file) => !paths.includes(file));
    if (missed.length) throw new Error(`${program.label} in ${engine.name}: the server was never asked for ${missed.join(' ')}`);
    return { box: at, main };
  } finally {
    await close();
    await server.close();
  }
}

async function openEngine(name) {
  if (name === 'chromium') {
    const browser = await launch();
    return {
      name,
      browser,
      open: async () => {
        const context = await browser.newContext({ viewport: { width: 1280, height: 1024 } });
        return { page: await context.newPage(), close: () => context.close() };
      },
      close: () => browser.close(),
    };
  }
  return { name, open: () => openPage(name), close: closePages };
}

// Every file under a folder with its raw and gzipped size.
async function sizes(folder) {
  const out = [];
  for (const entry of await readdir(folder, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile()) continue;
    const file = path.join(entry.parentPath ?? entry.path, entry.name);
    const bytes = await readFile(file);
    out.push({ name: path.relative(folder, file), raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length });
  }
  return out.sort((a, b) => a.name.localeCompare(b.name));
}

// Nanoseconds the renderer processes of a browser have run, from the scheduler's own count.
async function rendererNs(browser) {
  const session = await browser.newBrowserCDPSession();
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  let total = 0;
  for (const process of processInfo.filter((p) => p.type === 'renderer')) {
    try {
      total += Number((await readFile(`/proc/${process.id}/schedstat`, 'utf8')).split(' ')[0]);
    } catch {
      // A spare renderer that has gone away meanwhile.
    }
  }
  return total;
}

// A whole game in real time: from the greeting's answer (its box closed by OK) to the farewell's showModal,
// both in the page's own clock; the game lasts 301 ticks of 999 ms.
async function wholeGame() {
  console.log(`Page clock: ${pageDir}, one game in Chromium in real time; load average ${await loadAverage()}`);
  const server = await serve(pageDir);
  const browser = await launch();
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 1024 } });
    await watchPage(context);
    const page = await context.newPage();
    await startGame(page, server.url, 'Ugo');
    await farewellBox(page).waitFor({ timeout: 400_000 });
    const log = await pageLog(page);
    const closes = log.filter((e) => e.what === 'close' && e.name === texts.appTitle);
    const farewell = log.find((e) => e.what === 'open' && /^Data /.test(e.name));
    if (closes.length < 2 || !farewell) throw new Error(`the page's log lacks the greeting or the farewell: ${JSON.stringify(log)}`);
    // The name box closes first, then the greeting.
    const seconds = (farewell.at - closes[1].at) / 1000;
    const expected = 301 * 0.999;
    console.log(`greeting answered to farewell box: ${seconds.toFixed(3)} s against 301 x 999 ms = ${expected.toFixed(3)} s ` +
      `(${seconds - expected >= 0 ? '+' : ''}${(seconds - expected).toFixed(3)} s); load average now ${await loadAverage()}`);
  } finally {
    await browser.close();
    await server.close();
  }
}

async function firstBoxes() {
  const times = {};
  const mains = {};
  const heading = [];
  for (const name of engineNames) {
    heading.push(`${name} ${await loadAverage()}`);
    const engine = await openEngine(name);
    try {
      for (const program of programs) await firstBox(engine, program);
      times[name] = Object.fromEntries(programs.map((p) => [p.label, []]));
      mains[name] = Object.fromEntries(programs.map((p) => [p.label, []]));
      // Each round starts one program later than the last, so that each takes each place in a round as often:
      // the first load of a round came out slower than the others in Firefox, identical files and all.
      for (let i = 0; i < runs; i++) {
        for (let j = 0; j < programs.length; j++) {
          const program = programs[(i + j) % programs.length];
          const at = await firstBox(engine, { ...program, answer: false });
          times[name][program.label].push(at.box);
          mains[name][program.label].push(at.main);
        }
      }
    } finally {
      await engine.close();
    }
  }
  console.log(`\nNavigation to the first box's showModal (ms), median (min-max) of ${runs} runs after one warm-up each, ` +
    'each round starting one program later; ' +
    `load average at each engine's start: ${heading.join('; ')}`);
  console.log(`\nfigure | ${engineNames.join(' | ')} | target`);
  console.log(`--- | ${engineNames.map(() => '---:').join(' | ')} | ---`);
  for (const program of programs) {
    console.log(`${program.label} | ${engineNames.map((n) => `${median(times[n][program.label]).toFixed(1)} (${range(times[n][program.label])})`).join(' | ')} | -`);
  }
  const ratio = (a, b, target) => engineNames.map((n) => {
    const r = median(times[n][a]) / median(times[n][b]);
    return `${r.toFixed(2)}${target ? (r <= target ? ' yes' : ' NO') : ''}`;
  }).join(' | ');
  console.log(`page/floor | ${ratio('page', 'floor', 1.3)} | <= 1.3 x floor`);
  console.log(`page/bare page | ${ratio('page', 'bare page')} | -`);
  if (compareDir) {
    const other = `page (${compareDir})`;
    console.log(`${other}/floor | ${ratio(other, 'floor', 1.3)} | <= 1.3 x floor`);
    console.log(`page/${other} | ${ratio('page', other)} | -`);
  }
  console.log(`floor/bare page | ${ratio('floor', 'bare page')} | -`);
  console.log('\nof which, for the programs that mark the start of main (ms, median): navigation to main / main to the first box');
  for (const program of programs) {
    if (!engineNames.every((n) => mains[n][program.label].every((t) => t !== null))) continue;
    console.log(`${program.label} | ${engineNames.map((n) => {
      const main = median(mains[n][program.label]);
      const rest = median(times[n][program.label].map((t, i) => t - mains[n][program.label][i]));
      return `${main.toFixed(1)} / ${rest.toFixed(1)}`;
    }).join(' | ')}`);
  }
  console.log('\nevery load (ms), in the order of the runs:');
  for (const name of engineNames) {
    for (const program of programs) console.log(`${name}, ${program.label}: ${times[name][program.label].map((t) => t.toFixed(1)).join(' ')}`);
  }
  console.log(`\n${usedPorts.size} loads, each from its own port, each of which asked the server for its files ` +
    '(the page and the floor their .js and .wasm); the floor went on after its box was answered, in every engine.');
}

async function sizeRows() {
  const sum = (list, key) => list.reduce((s, f) => s + f[key], 0);
  const files = await sizes(pageDir);
  const floor = await sizes(floorDir);
  const folderOf = (list) => list.filter((f) => !/single/.test(f.name));
  const single = files.filter((f) => /single/.test(f.name));
  const both = (list) => `${kib(sum(list, 'raw'))} raw, ${kib(sum(list, 'gzip'))} gzip`;
  const named = (list, name) => list.filter((f) => f.name === name);
  const folderTarget = 120;
  console.log('\nfigure (KiB) | page | floor | page/floor gzip | target | met?');
  console.log('--- | ---: | ---: | ---: | --- | ---');
  const row = (label, page, floorFiles, target) => {
    const ratio = sum(floorFiles, 'gzip') ? (sum(page, 'gzip') / sum(floorFiles, 'gzip')).toFixed(1) : '-';
    console.log(`${label} | ${both(page)} | ${both(floorFiles)} | ${ratio} | ${target ?? '-'} | ` +
      `${target ? (sum(page, 'gzip') < folderTarget * 1024 ? 'yes' : 'NO') : '-'}`);
  };
  row('the .wasm', named(files, 'vellatro.wasm'), named(floor, 'floor.wasm'));
  row('the program\'s script (vellatro.js, floor.js)', named(files, 'vellatro.js'), named(floor, 'floor.js'));
  row('folder build, every file', folderOf(files), floor, `< ${folderTarget} KiB gzip`);
  if (compareDir) {
    const other = await sizes(compareDir);
    row(`the .wasm of ${compareDir}`, named(other, 'vellatro.wasm'), named(floor, 'floor.wasm'));
    row(`vellatro.js of ${compareDir}`, named(other, 'vellatro.js'), named(floor, 'floor.js'));
    row(`folder build of ${compareDir}`, folderOf(other), floor, `< ${folderTarget} KiB gzip`);
  }
  if (single.length) console.log(`single-file variant | ${both(single)} | - | - | the folder plus its base64 | -`);
  return files;
}

// The game after its greeting and the bare ticking page, side by side in two Chromiums.
async function idleCpu() {
  const game = await serve(pageDir);
  const bareTick = await serve(path.join(here, 'bare-tick'));
  const browser = await launch();
  const idleBrowser = await launch();
  try {
    const gamePage = await (await browser.newContext()).newPage();
    await startGame(gamePage, game.url, 'Ugo');
    const tickPage = await (await idleBrowser.newContext()).newPage();
    await tickPage.goto(bareTick.url);
    await sleep(2000);
    const start = [await rendererNs(browser), await rendererNs(idleBrowser)];
    const t0 = process.hrtime.bigint();
    await sleep(idleSeconds * 1000);
    const end = [await rendererNs(browser), await rendererNs(idleBrowser)];
    const wall = Number(process.hrtime.bigint() - t0);
    const [gameCpu, tickCpu] = [0, 1].map((i) => ((end[i] - start[i]) / wall) * 100);
    const idleTarget = Math.max(1.2 * tickCpu, 0.2);
    console.log('\nfigure (Chromium) | page | bare ticking page | page/bare | target | met?');
    console.log('--- | ---: | ---: | ---: | --- | ---');
    console.log(`renderer CPU in ${idleSeconds} s without input (% of one core) | ${gameCpu.toFixed(3)} | ` +
      `${tickCpu.toFixed(3)} | ${(gameCpu / tickCpu).toFixed(2)} | <= 1.2 x bare or < 0.2 % | ` +
      `${gameCpu <= idleTarget ? 'yes' : 'NO'}`);
    console.log(`clock after the idle time: ${await gamePage.locator('#tempo').textContent()}; fetched by a load of the page: ` +
      [...new Set(game.requests.map((r) => r.split('?')[0]))].join(' '));
  } finally {
    await idleBrowser.close();
    await browser.close();
    await Promise.all([game.close(), bareTick.close()]);
  }
}

if (clockOnly) {
  await wholeGame();
} else {
  console.log(`Page benchmark: ${pageDir}${compareDir ? ` and ${compareDir}` : ''} against ${floorDir}; ${runs} runs in ` +
    `${engineNames.join(', ')}${engineNames.includes('chromium') && idleSeconds > 0 ? `, ${idleSeconds} s without input` : ''}; ` +
    `load average ${await loadAverage()}`);
  await firstBoxes();
  const files = await sizeRows();
  if (engineNames.includes('chromium') && idleSeconds > 0) await idleCpu();
  console.log('\nfile | raw (bytes) | gzip (bytes)');
  for (const f of files) console.log(`${f.name} | ${f.raw} | ${f.gzip}`);
  console.log(`\nload average at the end: ${await loadAverage()}`);
}
