// SPDX-License-Identifier: GPL-3.0-or-later
// Two tabs of one browser end their games at the same moment, again and again: the better game is always
// the record. Once from 127.0.0.1, where the page has Web Locks, and once from a school server's plain http
// (a host name the browser maps to 127.0.0.1), where it has none and locks through IndexedDB.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { chromium } from 'playwright-core';
import * as web from '../lib.mjs';

const { texts } = web;
const kRounds = 3;

const origins = [
  { name: 'a secure origin', host: null, secure: true },
  { name: 'plain http on a school server', host: 'scuola.test', secure: false },
];

// Plays to the farewell: the better player moves 300 onto the divisible list (+1), the other moves nothing.
async function playToFarewell(page, better) {
  if (better) {
    await web.dragByMouse(page, web.option(web.numbers(page), '300'), web.divisible(page));
    await page.waitForFunction(() => document.querySelector('#Lblpunteggio')?.textContent === '1');
  }
  await web.exitButton(page).click();
  await web.farewellBox(page).waitFor();
}

// Answers the congratulation where one shows, until the program has ended.
async function untilEnded(page) {
  const champion = web.box(page, texts.appTitle).filter({ hasText: texts.champion });
  const again = page.getByRole('button', { name: texts.again, exact: true });
  await champion.or(again).first().waitFor();
  if (await champion.isVisible()) await web.answer(page, champion);
  await again.waitFor();
}

for (const origin of origins) {
  test(`two tabs ending together from ${origin.name} keep the better game`, { timeout: 300_000 }, async (t) => {
    if (!web.supports(t, 'tabs')) return;
    let url = await web.pageUrl(t);
    if (origin.host) url = url.replace('127.0.0.1', origin.host);
    let context;
    let errors = [];
    let tabs;
    if (web.engine === 'chromium') {
      // The school server's name mapped by a switch of Chromium's own; Firefox maps it by a preference
      // (engines.mjs).
      const args = [...web.kChromiumArgs];
      if (origin.host) args.push(`--host-resolver-rules=MAP ${origin.host} 127.0.0.1`);
      const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
      t.after(() => browser.close());
      context = await browser.newContext({ viewport: { width: 1280, height: 1024 } });
      context.on('page', (each) => each.on('pageerror', (error) => errors.push(String(error))));
      tabs = [await context.newPage(), await context.newPage()];
    } else {
      let first;
      ({ context, page: first, errors } = await web.open(t));
      tabs = [first, await context.newPage()];
    }
    context.setDefaultTimeout(20_000);
    const names = ['Anna', 'Bruno'];

    for (let round = 0; round < kRounds; round++) {
      await tabs[0].goto(url);
      await tabs[0].evaluate(() => localStorage.clear());
      const secure = await tabs[0].evaluate(() => ({ secure: isSecureContext, locks: 'locks' in navigator }));
      assert.deepEqual(secure, { secure: origin.secure, locks: origin.secure }, 'the origin is what it says');
      if (web.engine === 'chromium') {
        await Promise.all(tabs.map((tab, i) => web.startGame(tab, url, names[i])));
      } else {
        // Real keys go to the one window with the focus: each tab is started in turn, brought to the front.
        for (const [i, tab] of tabs.entries()) {
          await tab.bringToFront();
          await web.startGame(tab, url, names[i]);
        }
      }
      // Each tab wins in turn, so neither the first nor the last to write is always right.
      const winner = round % 2;
      await Promise.all(tabs.map((tab, i) => playToFarewell(tab, i === winner)));
      await Promise.all(
        tabs.map((tab) => web.farewellBox(tab).getByRole('button', { name: 'OK', exact: true }).click()),
      );
      await Promise.all(tabs.map(untilEnded));
      assert.deepEqual(
        await web.storedRecord(tabs[0]),
        { score: '1\r\n', name: `${names[winner]}\r\n` },
        `round ${round + 1}: the better game is the record`,
      );
      assert.equal(await tabs[0].evaluate(() => localStorage.getItem('record-in-scrittura.txt')), null);
    }
    assert.deepEqual(errors, [], 'no error in the pages');
  });
}
