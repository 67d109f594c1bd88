// SPDX-License-Identifier: GPL-3.0-or-later
// axe-core audits the window and every box as a person meets them: no violation, except colour contrast on
// the window's own design colours (the red clock and the green name on the pink window, and the like), which
// the design fixes; those are listed in the test's output. A box's colours are ours: no contrast finding there.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import * as web from '../lib.mjs';

const { texts } = web;
const axePath = path.join(web.here, 'node_modules/axe-core/axe.min.js');

// The colours the design gives the window: its background, the lists', the buttons' and the texts'.
const designColours = new Set(
  ['#ffc0ff', '#80ffff', '#c000c0', '#8080ff', '#ffc080', '#00ff00', '#000000', '#ffffff', '#0000ff', '#ff0000',
    '#008000'],
);

async function audit(page, where, t) {
  if (!(await page.evaluate(() => typeof window.axe !== 'undefined'))) await page.addScriptTag({ path: axePath });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  const unexpected = [];
  for (const violation of result.violations) {
    for (const node of violation.nodes) {
      const data = node.any?.[0]?.data ?? {};
      const inWindow = await page.evaluate((target) => {
        const element = document.querySelector(target);
        return Boolean(element?.closest('#finestra'));
      }, String(node.target[0]));
      const fg = String(data.fgColor ?? '').toLowerCase();
      const bg = String(data.bgColor ?? '').toLowerCase();
      if (violation.id === 'color-contrast' && inWindow && designColours.has(fg) && designColours.has(bg)) {
        t.diagnostic(`${where}: design contrast ${node.target[0]} ${fg} on ${bg} = ${data.contrastRatio}:1`);
        continue;
      }
      unexpected.push(`${violation.id} ${node.target.join(' ')}: ${node.failureSummary?.split('\n').join(' ')}`);
    }
  }
  assert.deepEqual(unexpected, [], `${where}: axe violations`);
}

test('axe finds nothing in the window and in each box beyond the design\'s own colours', { timeout: 180_000 }, async (t) => {
  const url = await web.pageUrl(t);
  const { context, page, errors } = await web.open(t);
  await web.watchPage(context);
  await page.goto(url);
  const nameBox = web.box(page, texts.appTitle);
  await nameBox.getByText(texts.askName, { exact: true }).waitFor();
  await audit(page, 'the name box', t);
  await nameBox.getByRole('textbox').fill('Ugo');
  await nameBox.getByRole('button', { name: 'OK', exact: true }).click();
  const greeting = web.box(page, texts.appTitle).filter({ hasText: texts.greeting('Ugo').trim() });
  await greeting.waitFor();
  await audit(page, 'the greeting', t);
  await web.answer(page, greeting);
  await web.numbers(page).waitFor();
  await audit(page, 'the window', t);

  // The target lists with numbers in them: white on their own colours.
  await web.dragByMouse(page, web.option(web.numbers(page), '300'), web.divisible(page));
  await web.option(web.divisible(page), '300').waitFor();
  await web.dragByMouse(page, web.option(web.numbers(page), '205'), web.notDivisible(page));
  await web.option(web.notDivisible(page), '205').waitFor();
  await audit(page, 'the window with sorted numbers', t);

  await web.dragByMouse(page, web.option(web.numbers(page), '302'), web.divisible(page));
  const wrong = web.box(page, texts.wrongTitle);
  await wrong.waitFor();
  assert.equal(await page.getByRole('alertdialog', { name: texts.wrongTitle, exact: true }).count(), 1,
    'a critical box is an alertdialog');
  await audit(page, 'the wrong move\'s box', t);
  await web.answer(page, wrong);

  await web.exitButton(page).click();
  const farewell = web.farewellBox(page);
  await farewell.waitFor();
  await audit(page, 'the farewell', t);
  await web.answer(page, farewell);
  const champion = web.box(page, texts.appTitle).filter({ hasText: texts.champion });
  await champion.waitFor();
  await audit(page, 'the congratulation', t);
  await web.answer(page, champion);
  await page.getByRole('button', { name: texts.again, exact: true }).waitFor();
  await audit(page, 'the ended window', t);
  assert.deepEqual(errors, []);
});

test('storage that refuses the record: the Italian message, audited, and the game still ends', { timeout: 120_000 }, async (t) => {
  const url = await web.pageUrl(t);
  const { context, page } = await web.open(t);
  await context.addInitScript(() => {
    Storage.prototype.setItem = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  });
  await page.goto(url);
  const nameBox = web.box(page, texts.appTitle);
  await nameBox.getByText(texts.askName, { exact: true }).waitFor();
  await nameBox.getByRole('textbox').fill('Ugo');
  await nameBox.getByRole('button', { name: 'OK', exact: true }).click();
  await web.answer(page, web.box(page, texts.appTitle).filter({ hasText: texts.greeting('Ugo').trim() }));
  // The start-up cannot make the record's keys either, as on a desktop whose record folder is read-only:
  // it says so, and the game goes on.
  const unkept = page.getByRole('alertdialog', { name: texts.appTitle, exact: true });
  await unkept.waitFor();
  const said = await unkept.locator('.box-prompt').textContent();
  assert.ok(said.startsWith('Non riesco a leggere il record:'), said);
  await audit(page, 'the record error at start', t);
  await web.answer(page, unkept);
  await web.numbers(page).waitFor();
  await web.exitButton(page).click();
  await web.answer(page, web.farewellBox(page));
  const refused = page.getByRole('alertdialog', { name: texts.appTitle, exact: true });
  await refused.waitFor();
  const prompt = await refused.locator('.box-prompt').textContent();
  assert.ok(prompt.startsWith('Non riesco a salvare il tuo record nel file '), prompt);
  await audit(page, 'the record error', t);
  await web.answer(page, refused);
  await page.getByRole('button', { name: texts.again, exact: true }).waitFor();
  assert.deepEqual(Object.values(await web.storedRecord(page)), [null, null]);
});
