// SPDX-License-Identifier: GPL-3.0-or-later
// A whole first game by each hand a child may use: the mouse, a finger on a 1024x768 tablet (drags through
// the DevTools protocol, since Playwright's touchscreen only taps) and the keys alone. Each plays the same
// game: the name, the greeting, 300 onto the divisible list (+1, laser), 302 onto it too (the box, the
// explosion, -3 once it closes), Exit, the farewell and the congratulation; the record is then in
// localStorage byte for byte as the desktop files hold it, and the sounds started when the game says.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from '../lib.mjs';

const { texts } = web;

const hands = [
  {
    by: 'mouse',
    context: {},
    move: (page, number, target) => web.dragByMouse(page, web.option(web.numbers(page), number), target(page)),
    exit: (page) => web.exitButton(page).click(),
  },
  {
    by: 'touch',
    context: { viewport: { width: 1024, height: 768 }, hasTouch: true },
    move: (page, number, target) => web.dragByTouch(page, web.option(web.numbers(page), number), target(page)),
    exit: (page) => web.exitButton(page).tap(),
  },
  {
    by: 'keys',
    context: {},
    move: async (page, number, target) => {
      await web.chooseByKeys(page, number);
      await page.keyboard.press(target === web.divisible ? 'ArrowRight' : 'ArrowLeft');
    },
    exit: (page) => page.keyboard.press('Alt+x'),
  },
];

for (const hand of hands) {
  test(`a first game by ${hand.by}`, { timeout: 120_000 }, async (t) => {
    if (hand.by === 'touch' && !web.supports(t, 'touch')) return;
    const url = await web.pageUrl(t);
    const { context, page, errors, foreign } = await web.open(t, hand.context);
    await web.watchPage(context);
    await web.startGame(page, url, 'Ugo', { by: hand.by });

    assert.equal(await web.label(page, 'Lblpunteggio'), '0');
    assert.equal(await web.label(page, 'lblnome1'), 'Ugo');
    assert.match(await web.label(page, 'tempo'), /^00:0[45]:\d\d$/);

    // Right: 300 leaves the number list for the end of the divisible list.
    await hand.move(page, '300', web.divisible);
    await web.option(web.divisible(page), '300').waitFor();
    assert.equal(await web.option(web.numbers(page), '300').count(), 0);
    assert.equal(await web.label(page, 'Lblpunteggio'), '1');
    if (hand.by === 'keys') assert.equal(await web.currentNumber(page), '302', 'after a right move the next is current');

    // Wrong: 302 stays; the box is open over the window; the score falls only once it is closed.
    await hand.move(page, '302', web.divisible);
    const wrong = web.box(page, texts.wrongTitle);
    await wrong.waitFor();
    await wrong.getByText(texts.wrong, { exact: true }).waitFor();
    assert.equal(await web.label(page, 'Lblpunteggio'), '1', 'the score falls after the box, not before');
    assert.equal(await web.option(web.numbers(page), '302').count(), 1);
    await web.answer(page, wrong, hand.by);
    await page.waitForFunction(() => document.querySelector('#Lblpunteggio')?.textContent === '-2');

    await hand.exit(page);
    const farewell = web.farewellBox(page);
    await farewell.waitFor();
    const prompt = (await farewell.getByText(texts.farewell).textContent()).trim();
    const left = Number(prompt.slice(texts.farewell.length));
    assert.ok(left > 200 && left <= 300, `the farewell tells the seconds left: ${prompt}`);
    await web.answer(page, farewell, hand.by);
    const champion = web.box(page, texts.appTitle);
    await champion.getByText(texts.champion, { exact: true }).waitFor();
    await web.answer(page, champion, hand.by);

    // The program has ended: the record as the desktop files hold it, and only "Gioca ancora" to press.
    await page.getByRole('button', { name: texts.again, exact: true }).waitFor();
    const stored = await web.storedRecord(page);
    assert.deepEqual(web.recordBytes(stored.score), [...Buffer.from('-2\r\n')]);
    assert.deepEqual(web.recordBytes(stored.name), [...Buffer.from('Ugo\r\n')]);

    // The laser with the right move, the explosion started before its box opens (a drop on the divisible
    // list), nothing else.
    const log = await web.pageLog(page);
    const events = await web.pageEvents(page);
    const story = events.filter((e) => e.startsWith('sound:') || e.includes(texts.wrongTitle));
    const sounds = web.playsSound ? ['sound:laser', 'sound:esplosi'] : [];
    if (!web.playsSound) t.diagnostic(`${web.engine}: no sound can play here, so none is expected`);
    assert.deepEqual(story, [...sounds, `open:${texts.wrongTitle}`, `close:${texts.wrongTitle}`], events.join(', '));
    const pointers = log.filter((e) => e.what === 'pointer').map((e) => e.type);
    if (hand.by === 'keys') assert.deepEqual(pointers, [], 'keys alone: no pointer was pressed');
    if (hand.by === 'touch') assert.ok(pointers.includes('touch'), `a finger pressed: ${pointers.join(' ')}`);

    assert.deepEqual(foreign, [], 'the page asks nothing of another host');
    assert.deepEqual(await context.cookies(), [], 'the page sets no cookie');
    assert.deepEqual(errors, [], 'no error in the page');
  });
}

test('"Gioca ancora" starts the program again: the record shows, only a better game replaces it',
  { timeout: 120_000 }, async (t) => {
  const url = await web.pageUrl(t);
  const { context, page, errors } = await web.open(t);
  await web.watchPage(context);
  // A record left by an earlier game, exactly as the desktop would have written it; once per tab.
  await context.addInitScript(() => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('aparidrop.txt', '-2\r\n');
    localStorage.setItem('paridrop.txt', 'Ugo\r\n');
  });
  await web.startGame(page, url, 'Ada');
  assert.equal((await web.label(page, 'lblpunti')).trim(), '-2');
  assert.equal((await web.label(page, 'lblnome')).trim(), 'Ugo');

  // A drop on the window's background judges nothing.
  await web.dragByMouse(page, web.option(web.numbers(page), '210'), page.locator('#Label4'));
  assert.equal(await web.label(page, 'Lblpunteggio'), '0');
  assert.equal(await web.option(web.numbers(page), '210').count(), 1);

  // 0 beats -2: stored, congratulated.
  await web.exitButton(page).click();
  await web.answer(page, web.farewellBox(page));
  const champion = web.box(page, texts.appTitle);
  await champion.getByText(texts.champion, { exact: true }).waitFor();
  await web.answer(page, champion);
  const again = page.getByRole('button', { name: texts.again, exact: true });
  await again.click();

  // Again: -3 does not beat 0, so nothing is stored and no congratulation shows.
  await web.answerStart(page, 'Ugo');
  assert.equal((await web.label(page, 'lblpunti')).trim(), '0');
  assert.equal((await web.label(page, 'lblnome')).trim(), 'Ada');
  await web.dragByMouse(page, web.option(web.numbers(page), '302'), web.divisible(page));
  await web.answer(page, web.box(page, texts.wrongTitle));
  await page.waitForFunction(() => document.querySelector('#Lblpunteggio')?.textContent === '-3');
  await web.exitButton(page).click();
  await web.answer(page, web.farewellBox(page));
  await again.waitFor();
  const events = await web.pageEvents(page);
  const afterFarewell = events.slice(events.findLastIndex((e) => e.startsWith('close:Data ')) + 1);
  assert.deepEqual(afterFarewell.filter((e) => e.startsWith('open:')), [], `no box after the farewell: ${events}`);
  assert.deepEqual(Object.values(await web.storedRecord(page)), ['0\r\n', 'Ada\r\n']);
  assert.deepEqual(errors, []);
});
