// SPDX-License-Identifier: GPL-3.0-or-later
// An installed page gets an update whole. Build A is served and loaded (its worker installs); then build B,
// a copy of A with another mark in vellatro.js and another custom section in vellatro.wasm and its worker
// written again by window/web/write_sw.py, is served at the same address. The load after B is served still
// runs A whole, after which B's worker installs and takes over; the next load runs B whole. Every program
// that runs logs the mark of its vellatro.js and of the .wasm it compiled: they always agree, and the three
// loads run A, A, B.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import * as web from '../lib.mjs';

const kSection = 'vellatro-test-build';

// A custom section at the end of the module: the program runs as before, and its build can be read back.
function withSection(wasm, mark) {
  const name = Buffer.from(kSection);
  const body = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(mark)]);
  assert.ok(body.length < 128);
  return Buffer.concat([wasm, Buffer.from([0, body.length]), body]);
}

async function makeBuild(folder, mark) {
  await cp(web.pageDir, folder, { recursive: true });
  const js = path.join(folder, 'vellatro.js');
  await writeFile(js, `${await readFile(js, 'utf8')}\nwindow.VellatroBuild = ${JSON.stringify(mark)};\n`);
  const wasm = path.join(folder, 'vellatro.wasm');
  await writeFile(wasm, withSection(await readFile(wasm), mark));
  execFileSync('python3', [path.join(web.top, 'window/web/write_sw.py'), path.join(web.top, 'window/web/sw.js'), folder]);
}

async function serveBuild(site, folder) {
  await rm(site, { recursive: true, force: true });
  await cp(folder, site, { recursive: true });
}

test('an update runs whole on the second load after it is served, never mixed with the old build',
  { timeout: 120_000 }, async (t) => {
    const work = await mkdtemp(path.join(tmpdir(), 'vellatro-update-'));
    t.after(() => rm(work, { recursive: true, force: true }));
    const [a, b, site] = ['a', 'b', 'site'].map((name) => path.join(work, name));
    await makeBuild(a, 'A');
    await makeBuild(b, 'B');
    assert.notEqual(await readFile(path.join(a, 'sw.js'), 'utf8'), await readFile(path.join(b, 'sw.js'), 'utf8'));
    await serveBuild(site, a);

    let context;
    let page;
    let errors = [];
    if (web.engine === 'chromium') {
      // A browser of its own, without lib.mjs's route for other hosts: Playwright's request interception would
      // also hold the worker's own fetches, which the page never makes to another host anyway.
      const browser = await web.launch();
      t.after(() => browser.close());
      context = await browser.newContext({ viewport: { width: 1280, height: 1024 } });
      page = await context.newPage();
      page.on('pageerror', (error) => errors.push(String(error)));
    } else {
      ({ context, page, errors } = await web.open(t));
    }
    const server = await web.serveFolder(t, site);
    // Each program that runs notes its builds in the tab's session storage, which outlives each load.
    await context.addInitScript((section) => {
      const mark = (result) => {
        const found = WebAssembly.Module.customSections(result.module, section);
        const runs = JSON.parse(sessionStorage.getItem('vellatro-test-runs') ?? '[]');
        runs.push(`js=${window.VellatroBuild} wasm=${found.length ? new TextDecoder().decode(found[0]) : '-'}`);
        sessionStorage.setItem('vellatro-test-runs', JSON.stringify(runs));
        return result;
      };
      for (const name of ['instantiateStreaming', 'instantiate']) {
        const native = WebAssembly[name];
        WebAssembly[name] = (...args) => native.apply(WebAssembly, args).then((r) => (r.module ? mark(r) : r));
      }
    }, kSection);
    const builds = () => page.evaluate(() => JSON.parse(sessionStorage.getItem('vellatro-test-runs') ?? '[]'));
    const nameBox = () => web.box(page, web.texts.appTitle).getByText(web.texts.askName, { exact: true }).waitFor();

    // Load 1: A, and its worker installed and in control.
    await page.goto(server.url);
    await nameBox();
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    assert.deepEqual(await builds(), ['js=A wasm=A']);

    // B served: the next load plays A, whole; once it has all its files B's worker installs and takes over.
    await serveBuild(site, b);
    await page.goto(server.url);
    await nameBox();
    const cacheOf = async (folder) => (await readFile(path.join(folder, 'sw.js'), 'utf8')).match(/"(vellatro-[0-9a-f]+)"/)[1];
    const kept = () => page.evaluate(() => caches.keys());
    for (let tries = 0; tries < 100 && (await kept()).join() !== (await cacheOf(b)); tries++) {
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    assert.deepEqual(await kept(), [await cacheOf(b)], 'B\'s cache alone, A\'s dropped');
    assert.deepEqual(await builds(), ['js=A wasm=A', 'js=A wasm=A']);

    // The load after: B whole.
    await page.goto(server.url);
    await nameBox();
    assert.deepEqual(await builds(), ['js=A wasm=A', 'js=A wasm=A', 'js=B wasm=B']);
    // And offline now: the worker has B whole.
    await server.close();
    await page.reload();
    await nameBox();
    assert.deepEqual((await builds()).at(-1), 'js=B wasm=B');
    assert.deepEqual(errors, []);
  });
