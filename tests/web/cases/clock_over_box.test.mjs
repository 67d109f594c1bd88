// SPDX-License-Identifier: GPL-3.0-or-later
// The clock goes on under an open box: a wrong move's box is left open while the clock runs out (a fake clock
// drives the page's timers, so five minutes pass in a moment); at 00:00:00 the farewell opens over it,
// the wrong move's -3 is never applied, and the record keeps the score from before that move.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { installClock } from '../clock.mjs';
import * as web from '../lib.mjs';

const { texts } = web;

test('the clock reaches 00:00:00 over an open wrong-move box', { timeout: 120_000 }, async (t) => {
  const url = await web.pageUrl(t);
  const { context, page, errors } = await web.open(t);
  await web.watchPage(context);
  const clock = await installClock(context, page);
  await web.startGame(page, url, 'Ugo');

  await web.dragByMouse(page, web.option(web.numbers(page), '300'), web.divisible(page));
  await page.waitForFunction(() => document.querySelector('#Lblpunteggio')?.textContent === '1');
  await web.dragByMouse(page, web.option(web.numbers(page), '302'), web.divisible(page));
  const wrong = web.box(page, texts.wrongTitle);
  await wrong.waitFor();

  // A minute at a time, the box left open: the clock goes on behind it.
  const farewell = web.farewellBox(page);
  const clocks = [];
  for (let minute = 0; minute < 7 && !(await farewell.isVisible()); minute++) {
    await clock.runFor(60_000);
    clocks.push(await web.label(page, 'tempo'));
  }
  assert.ok(clocks.length >= 5, `the clock ran for five minutes: ${clocks.join(' ')}`);
  assert.match(clocks[0], /^00:0[34]:\d\d$/, 'a minute later the clock reads four minutes or less');
  await farewell.waitFor();
  assert.equal(await web.label(page, 'tempo'), '00:00:00');
  assert.equal((await farewell.getByText(texts.farewell).textContent()).trim(), `${texts.farewell}0`);
  assert.ok(await wrong.isVisible(), 'the wrong move\'s box is still open under the farewell');
  assert.equal(await page.locator('dialog[open]').count(), 2);
  assert.equal(await web.label(page, 'Lblpunteggio'), '1', 'the -3 is not applied');

  await web.answer(page, farewell);
  const champion = web.box(page, texts.appTitle);
  await champion.getByText(texts.champion, { exact: true }).waitFor();
  await web.answer(page, champion);
  await page.getByRole('button', { name: texts.again, exact: true }).waitFor();
  assert.equal(await page.locator('dialog[open]').count(), 0, 'once the program has ended no box is open');
  assert.equal(await web.label(page, 'Lblpunteggio'), '1');
  assert.deepEqual(Object.values(await web.storedRecord(page)), ['1\r\n', 'Ugo\r\n']);

  // The program has ended: another five minutes change nothing, and the exit sequence ran once.
  await clock.runFor(300_000);
  const events = await web.pageEvents(page);
  assert.equal(events.filter((e) => e.startsWith('open:Data ')).length, 1, events.join(', '));
  assert.equal(await web.label(page, 'tempo'), '00:00:00');
  assert.deepEqual(errors, []);
});
