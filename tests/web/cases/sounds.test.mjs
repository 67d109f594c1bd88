// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds start at the moments the game gives, seen from inside the page (AudioBufferSourceNode.start is
// wrapped before the page loads): a right move plays the laser; a wrong move onto the divisible list starts
// the explosion before its box opens, one onto the other list only after its box has closed. The name box is
// left with Escape, which is no gesture a browser lets sound start from: the first drag must bring it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from '../lib.mjs';

const { texts } = web;

const moves = [
  { number: '210', onto: web.notDivisible, heard: [`open:${texts.wrongTitle}`, `close:${texts.wrongTitle}`, 'sound:esplosi'] },
  { number: '205', onto: web.notDivisible, heard: ['sound:laser'] },
  { number: '300', onto: web.divisible, heard: ['sound:laser'] },
  { number: '302', onto: web.divisible, heard: ['sound:esplosi', `open:${texts.wrongTitle}`, `close:${texts.wrongTitle}`] },
];

test('each move starts its sound at its moment, after a name box left with Escape', { timeout: 120_000 }, async (t) => {
  const url = await web.pageUrl(t);
  const { context, page, errors } = await web.open(t);
  await web.watchPage(context);
  await page.goto(url);
  const nameBox = web.box(page, texts.appTitle);
  await nameBox.getByText(texts.askName, { exact: true }).waitFor();
  await page.keyboard.press('Escape');
  const greeting = web.box(page, texts.appTitle).filter({ hasText: texts.greeting('').trim() });
  await greeting.waitFor();
  assert.equal(await greeting.locator('.box-prompt').textContent(), texts.greeting(''));
  await web.answer(page, greeting, 'keys');
  await web.numbers(page).waitFor();
  // No box left over the window: a drag that begins while one still closes is no move.
  await page.waitForFunction(() => document.querySelectorAll('dialog[open]').length === 0);
  assert.equal(await web.label(page, 'lblnome1'), '');

  for (const move of moves) {
    const before = (await web.pageEvents(page)).filter((e) => !e.startsWith('pointer')).length;
    await web.dragByMouse(page, web.option(web.numbers(page), move.number), move.onto(page));
    const wrong = web.box(page, texts.wrongTitle);
    if (move.heard.includes(`open:${texts.wrongTitle}`)) {
      await wrong.waitFor();
      await web.answer(page, wrong);
    }
    // The sound may follow the box by a moment: wait for it, then compare whatever came.
    await page.waitForFunction((n) => window.__vellatroLog.filter((e) => e.what !== 'pointer').length >= n,
      before + move.heard.length, { timeout: 5000 }).catch(() => {});
    const heard = (await web.pageEvents(page)).filter((e) => !e.startsWith('pointer')).slice(before);
    assert.deepEqual(heard, move.heard, `${move.number}: ${heard.join(', ')}`);
  }
  assert.equal(await web.label(page, 'Lblpunteggio'), String(-3 + 1 + 1 - 3));
  // The audio ran by the time the last sound started: the drags were the gestures it needed.
  assert.equal(await page.evaluate(() => (window.Vellatro?.sounds ?? []).length), 4);
  assert.deepEqual(errors, []);
});
