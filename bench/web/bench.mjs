// SPDX-License-Identifier: GPL-3.0-or-later
// The page's benchmark, each figure beside a bare page measured in the same run (see run.sh for how to run
// it): page load to the name box against a bare page that opens one <dialog>; the size of the page's files,
// raw and gzipped; and the renderer's CPU over a time without input against a bare page ticking a label
// every 999 ms. It prints figures and ratios; it is not a test.
import { readdir, readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { setTimeout as sleep } from 'node:timers/promises';

const here = path.dirname(fileURLToPath(import.meta.url));
const top = path.resolve(here, '../..');
const { launch, box, texts, startGame } = await import(path.join(top, 'tests/web/lib.mjs'));
const { serve } = await import(path.join(top, 'tests/web/server.mjs'));

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? Number(args[i + 1]) : fallback;
};
const runs = option('--runs', 10);
const idleSeconds = option('--idle-seconds', 60);
const pageDir = process.env.VELLATRO_WEB_DIR ?? path.join(top, 'build/web');

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const range = (values) => `${Math.min(...values).toFixed(1)}-${Math.max(...values).toFixed(1)}`;
const kib = (bytes) => (bytes / 1024).toFixed(1);

// The moment the first modal box opened, in the page's own clock from the start of navigation.
const stampFirstBox = () => {
  const showModal = HTMLDialogElement.prototype.showModal;
  HTMLDialogElement.prototype.showModal = function (...a) {
    if (window.__firstBoxAt === undefined) window.__firstBoxAt = performance.now();
    return showModal.apply(this, a);
  };
};

async function loadToNameBox(browser, url) {
  const context = await browser.newContext();
  await context.addInitScript(stampFirstBox);
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'commit' });
  await box(page, texts.appTitle).getByText(texts.askName, { exact: true }).waitFor();
  // Until the box is painted: two animation frames after it opened.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const at = await page.evaluate(() => ({ box: window.__firstBoxAt, painted: performance.now() }));
  await context.close();
  return at;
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

const game = await serve(pageDir);
const bareDialog = await serve(path.join(here, 'bare-dialog'));
const bareTick = await serve(path.join(here, 'bare-tick'));
const browser = await launch();
try {
  console.log(`Page benchmark: ${pageDir}, ${runs} runs, ${idleSeconds} s without input; ` +
    `load average ${(await readFile('/proc/loadavg', 'utf8')).split(' ').slice(0, 3).join(' ')}`);

  // --- Load to the name box, alternating, after one warm-up of each.
  await loadToNameBox(browser, game.url);
  await loadToNameBox(browser, bareDialog.url);
  const gameTimes = [];
  const bareTimes = [];
  for (let i = 0; i < runs; i++) {
    gameTimes.push((await loadToNameBox(browser, game.url)).box);
    bareTimes.push((await loadToNameBox(browser, bareDialog.url)).box);
  }
  const loadRatio = median(gameTimes) / median(bareTimes);
  console.log('\nfigure | page | bare page | page/bare | target | met?');
  console.log('--- | ---: | ---: | ---: | --- | ---');
  console.log(`load to the name box (ms) | ${median(gameTimes).toFixed(1)} (${range(gameTimes)}) | ` +
    `${median(bareTimes).toFixed(1)} (${range(bareTimes)}) | ${loadRatio.toFixed(2)} | <= 1.5 x bare | ` +
    `${loadRatio <= 1.5 ? 'yes' : 'NO'}`);

  // --- Sizes: what a load fetched, and the folder.
  const files = await sizes(pageDir);
  const single = files.filter((f) => /single/.test(f.name));
  const folder = files.filter((f) => !/single/.test(f.name));
  const sum = (list, key) => list.reduce((s, f) => s + f[key], 0);
  const folderGzip = sum(folder, 'gzip');
  console.log(`folder build, every file (KiB) | ${kib(sum(folder, 'raw'))} raw, ${kib(folderGzip)} gzip | - | - | ` +
    `< 250 KiB gzip | ${folderGzip < 250 * 1024 ? 'yes' : 'NO'}`);
  if (single.length) {
    console.log(`single-file variant (KiB) | ${kib(sum(single, 'raw'))} raw, ${kib(sum(single, 'gzip'))} gzip | ` +
      '- | - | the folder plus its base64 | -');
  }

  // --- Idle CPU: the game after its greeting and the bare ticking page, side by side in two browsers.
  const idleBrowser = await launch();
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
  console.log(`renderer CPU in ${idleSeconds} s without input (% of one core) | ${gameCpu.toFixed(3)} | ` +
    `${tickCpu.toFixed(3)} | ${(gameCpu / tickCpu).toFixed(2)} | <= 1.2 x bare or < 0.2 % | ` +
    `${gameCpu <= idleTarget ? 'yes' : 'NO'}`);
  console.log(`clock after the idle time: ${await gamePage.locator('#tempo').textContent()}`);
  await idleBrowser.close();

  console.log('\nfile | raw (bytes) | gzip (bytes)');
  for (const f of files) console.log(`${f.name} | ${f.raw} | ${f.gzip}`);
  const fetched = [...new Set(game.requests.map((r) => r.split('?')[0]))];
  console.log(`\nfetched by a load of the page: ${fetched.join(' ')}`);
} finally {
  await browser.close();
  await Promise.all([game.close(), bareDialog.close(), bareTick.close()]);
}
