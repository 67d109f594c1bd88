// SPDX-License-Identifier: GPL-3.0-or-later
// A browser without what the page needs gets one Italian line and nothing else: no box, no window, no
// program fetched. The missing feature is taken away before any script of the page runs (addInitScript), in
// the served page, the single file served and the single file opened from the disk.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import * as web from '../lib.mjs';

const kSentence = 'Questo browser è troppo vecchio per il gioco: aggiornalo o usane un altro.';
const missing = ['HTMLDialogElement', 'WebAssembly', 'PointerEvent'];
const pages = [
  { name: 'index.html', at: (url) => url },
  { name: 'vellatro-single.html', at: (url) => new URL('vellatro-single.html', url).href },
  { name: 'vellatro-single.html from file://', at: () => pathToFileURL(path.join(web.pageDir, 'vellatro-single.html')).href },
];

// Served, then from the disk: WebKit's scripts before the page's own come from our server's HTML, so the
// file's case needs what its driver cannot give.
const ways = [
  { name: 'served', pages: pages.filter((each) => !each.name.endsWith('file://')) },
  { name: 'from file://', pages: pages.filter((each) => each.name.endsWith('file://')), needs: 'fileInit' },
];

for (const feature of missing) {
  for (const way of ways) {
    test(`without ${feature}, ${way.name}: one line, and nothing starts`, { timeout: 60_000 }, async (t) => {
      if (way.needs && !web.supports(t, way.needs)) return;
      const url = await web.pageUrl(t);
      const { context, page, errors } = await web.open(t);
      await context.addInitScript((name) => { delete window[name]; }, feature);
      // What the page fetched: Playwright sees each request; elsewhere the page's own resource timing tells.
      const fetched = [];
      if (web.engine === 'chromium') {
        // The single file itself from the disk; lib.mjs's route stops any other host.
        await context.route((u) => u.protocol === 'file:' && u.pathname.endsWith('/vellatro-single.html'),
          (route) => route.continue());
        page.on('request', (request) => fetched.push(new URL(request.url()).pathname));
      }
      for (const each of way.pages) {
        fetched.length = 0;
        await page.goto(each.at(url));
        const line = page.locator('#troppo-vecchio');
        await line.waitFor();
        // Time for anything that would start to show itself.
        await new Promise((resolve) => setTimeout(resolve, 1000));
        assert.equal(await line.textContent(), kSentence, each.name);
        assert.ok(await line.isVisible(), `${each.name}: the line shows`);
        assert.equal(await page.locator('dialog').count(), 0, `${each.name}: no box`);
        assert.equal(await page.locator('#finestra').count(), 0, `${each.name}: no window`);
        assert.equal(await page.evaluate(() => typeof window.Vellatro), 'undefined', `${each.name}: no program`);
        assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'too-old');
        if (web.engine !== 'chromium') {
          fetched.push(...await page.evaluate(() => performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname)));
        }
        assert.deepEqual(fetched.filter((p) => /vellatro\.(js|wasm)$/.test(p) && !p.endsWith('.html')), [],
          `${each.name}: the program not fetched`);
      }
      assert.deepEqual(errors, []);
    });
  }
}

test('with everything there, each of the three starts the game', { timeout: 60_000 }, async (t) => {
  const url = await web.pageUrl(t);
  const { context, page, errors } = await web.open(t);
  if (web.engine === 'chromium') {
    await context.route((u) => u.protocol === 'file:' && u.pathname.endsWith('/vellatro-single.html'),
      (route) => route.continue());
  }
  for (const each of pages) {
    await page.goto(each.at(url));
    await web.box(page, web.texts.appTitle).getByText(web.texts.askName, { exact: true }).waitFor();
    assert.equal(await page.locator('#troppo-vecchio').count(), 0, each.name);
  }
  assert.deepEqual(errors, []);
});
