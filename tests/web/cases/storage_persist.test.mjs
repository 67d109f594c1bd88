// SPDX-License-Identifier: GPL-3.0-or-later
// The page asks once that its storage last, where the answer comes without a prompt; a browser without
// navigator.storage starts the game all the same. Firefox is told by its user agent, as the page tells it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from '../lib.mjs';

const kFirefox = 'Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0';
// The engine as it is: Firefox is told by its own user agent.
const browsers = [
  { name: `${web.engine} as it is`, options: {}, asked: web.engine === 'firefox' ? 0 : 1 },
  { name: 'a browser that calls itself Firefox', options: { userAgent: kFirefox }, asked: 0 },
  { name: 'a browser without navigator.storage', options: {}, noStorage: true, asked: 0 },
];

for (const { name, options, asked, noStorage } of browsers) {
  test(`${name}: the game starts and its storage is asked to last ${asked} time(s)`, { timeout: 60_000 },
    async (t) => {
      if (!noStorage && !web.supports(t, 'storageManager')) return;
      const url = await web.pageUrl(t);
      const { context, page, errors } = await web.open(t, options);
      await context.addInitScript((remove) => {
        window.__persistAsked = 0;
        if (remove) {
          delete Navigator.prototype.storage;
          return;
        }
        const persist = StorageManager.prototype.persist;
        StorageManager.prototype.persist = function (...args) {
          window.__persistAsked++;
          return persist.apply(this, args);
        };
      }, Boolean(noStorage));
      await web.startGame(page, url, 'Eva');
      assert.equal(await page.evaluate(() => 'storage' in navigator), !noStorage);
      await web.dragByMouse(page, web.option(web.numbers(page), '300'), web.divisible(page));
      await page.waitForFunction(() => document.querySelector('#Lblpunteggio')?.textContent === '1');
      assert.equal(await page.evaluate(() => window.__persistAsked), asked);
      assert.deepEqual(errors, []);
    });
}
