// SPDX-License-Identifier: GPL-3.0-or-later
// While the page is hidden nothing is said; shown again, it says what the desktops say when their window is
// active again (window/held_announcements.h): the latest line of each kind, the score first, then the time
// left. Hidden as in hidden_tab.test.mjs (document.hidden and visibilitychange), the clock a fake one
// (clock.mjs).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { installClock } from '../clock.mjs';
import * as web from '../lib.mjs';


// One game, row after row: what happens while hidden, and what is said once shown. "minute" runs the clock
// to the next whole minute; "right" is a right move.
const rows = [
  { hidden: ['right', 'right'], said: ['Giusto, ora hai 2 punti'] },
  { hidden: ['right', 'minute'], said: ['Giusto, ora hai 3 punti', 'Mancano 4 minuti'] },
  { hidden: ['minute', 'right'], said: ['Giusto, ora hai 4 punti', 'Mancano 3 minuti'] },
  { hidden: ['minute', 'minute'], said: ['Manca 1 minuto'] },
  { hidden: [], said: [] },
];

async function rightMove(page) {
  const score = Number(await web.label(page, 'Lblpunteggio'));
  const first = (await web.numbers(page).locator('[role="option"]').first().textContent()).trim();
  const onto = Number.parseInt(first, 10) % 3 === 0 ? web.divisible(page) : web.notDivisible(page);
  await web.dragByMouse(page, web.option(web.numbers(page), first), onto);
  await page.waitForFunction((n) => document.querySelector('#Lblpunteggio').textContent === String(n), score + 1);
}

async function toNextMinute(page, clock) {
  const left = web.seconds(await web.label(page, 'tempo'));
  const target = (Math.ceil(left / 60) - 1) * 60;
  for (let tick = 0; tick < 61 && web.seconds(await web.label(page, 'tempo')) > target; tick++) {
    await clock.runFor(999);
  }
  assert.equal(web.seconds(await web.label(page, 'tempo')), target);
}

test('announcements wait while the page is hidden, the latest of each kind said once shown', { timeout: 120_000 },
  async (t) => {
    const url = await web.pageUrl(t);
    const { context, page, errors } = await web.open(t);
    await context.addInitScript(() => {
      window.__said = [];
      new MutationObserver((changes) => {
        for (const change of changes) {
          if (change.target.id !== 'annunci') continue;
          for (const node of change.addedNodes) window.__said.push(node.textContent);
        }
      }).observe(document, { childList: true, subtree: true });
    });
    const clock = await installClock(context, page);
    await web.startGame(page, url, 'Lia');
    await clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
    for (const { hidden, said } of rows) {
      const before = await page.evaluate(() => window.__said.length);
      await web.setHidden(page, true);
      for (const step of hidden) await (step === 'right' ? rightMove(page) : toNextMinute(page, clock));
      assert.deepEqual(await page.evaluate((n) => window.__said.slice(n), before), [], `${hidden}: nothing said hidden`);
      await web.setHidden(page, false);
      assert.deepEqual(await page.evaluate((n) => window.__said.slice(n), before), said, `${hidden}: said once shown`);
    }
    // Shown, a line is said as it comes.
    const before = await page.evaluate(() => window.__said.length);
    await rightMove(page);
    assert.deepEqual(await page.evaluate((n) => window.__said.slice(n), before), ['Giusto, ora hai 5 punti']);
    assert.deepEqual(errors, []);
  });
