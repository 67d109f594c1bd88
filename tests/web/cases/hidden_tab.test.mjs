// SPDX-License-Identifier: GPL-3.0-or-later
// A tab hidden mid-game and shown again: while hidden the page is told so (visibilitychange) and no timer
// fires (the fake clock of clock.mjs held still, as a browser holds a hidden tab's timers back). Shown again,
// the game goes on from the clock it showed, one second a tick, and ends at 00:00:00 as it would have.
// Chromium alone freezes a hidden tab (the Page Lifecycle API; Firefox and WebKit only slow its timers): there
// the DevTools protocol freezes it too (Page.setWebLifecycleState; headless Chromium has no background tab).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { installClock } from '../clock.mjs';
import * as web from '../lib.mjs';

const { texts } = web;

test('a tab hidden and shown again goes on and ends as the game says', { timeout: 120_000 }, async (t) => {
  const url = await web.pageUrl(t);
  const { context, page, errors } = await web.open(t);
  await web.watchPage(context);
  const clock = await installClock(context, page);
  await web.startGame(page, url, 'Ugo');
  await web.dragByMouse(page, web.option(web.numbers(page), '300'), web.divisible(page));
  await page.waitForFunction(() => document.querySelector('#Lblpunteggio')?.textContent === '1');
  await clock.pauseAt(await page.evaluate(() => Date.now() + 100));
  await clock.runFor(10 * 999);
  const before = await web.label(page, 'tempo');

  const session = web.engine === 'chromium' ? await context.newCDPSession(page) : null;
  await web.setHidden(page, true);
  await session?.send('Page.setWebLifecycleState', { state: 'frozen' });
  await new Promise((resolve) => setTimeout(resolve, 2000));
  await session?.send('Page.setWebLifecycleState', { state: 'active' });
  await web.setHidden(page, false);
  assert.equal(await web.label(page, 'tempo'), before, 'no tick while the tab was frozen');

  // Shown again: a tick a second from where it was.
  await clock.runFor(999);
  assert.equal(web.seconds(await web.label(page, 'tempo')), web.seconds(before) - 1);
  assert.equal(await web.label(page, 'Lblpunteggio'), '1');
  await web.dragByMouse(page, web.option(web.numbers(page), '205'), web.notDivisible(page));
  await page.waitForFunction(() => document.querySelector('#Lblpunteggio')?.textContent === '2');

  // Then to the end: the farewell at 00:00:00, once, and the record stored.
  const farewell = web.farewellBox(page);
  for (let minute = 0; minute < 7 && !(await farewell.isVisible()); minute++) await clock.runFor(60_000);
  await farewell.waitFor();
  assert.equal(await web.label(page, 'tempo'), '00:00:00');
  assert.equal((await farewell.locator('.box-prompt').textContent()).trim(), `${texts.farewell}0`);
  // The exit's own short waits (a second look at a record file that is not there) run on real time again.
  await clock.resume();
  await web.answer(page, farewell);
  await web.answer(page, web.box(page, texts.appTitle).filter({ hasText: texts.champion }));
  await page.getByRole('button', { name: texts.again, exact: true }).waitFor();
  assert.deepEqual(Object.values(await web.storedRecord(page)), ['2\r\n', 'Ugo\r\n']);
  assert.deepEqual(errors, []);
});
