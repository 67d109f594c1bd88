// SPDX-License-Identifier: GPL-3.0-or-later
// Two tabs of one browser end their games while a third tab of the site holds the record's lock (the Web
// Lock "vellatro-record"), longer than either may wait: Bob ends with 2, then Ada with 1. Neither may write
// the record's keys; Bob's game must wait whole in an outbox key, and Ada, worse than that, must not be told
// she is the champion. Once the lock is free, the next tab's start-up shows Bob's 2 and folds it into the keys.
// In every engine whose driver plays two tabs at once (engines.mjs).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { performance } from 'node:perf_hooks';
import * as web from '../lib.mjs';

const { texts } = web;

// Sends the number list's current number by its arrow, right for a multiple of 3, left otherwise, as a
// child who knows the table does, until the score is `points`.
async function scoreByKeys(page, points) {
  // Real keys go to the one window with the focus.
  await page.bringToFront();
  await web.numbers(page).focus();
  await page.keyboard.press('Home');
  for (let score = 0; score < points; score++) {
    const number = await web.currentNumber(page);
    assert.ok(number !== null, 'a number is current');
    await page.keyboard.press(Number(number) % 3 === 0 ? 'ArrowRight' : 'ArrowLeft');
    await page.waitForFunction((s) => document.querySelector('#Lblpunteggio')?.textContent === s, String(score + 1));
  }
}

// Every key of the record: the pair, the pending pair and the outbox.
async function recordKeys(page) {
  return page.evaluate(() => {
    const keys = {};
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key.endsWith('.txt')) keys[key] = localStorage.getItem(key);
    }
    return keys;
  });
}

// Presses the farewell's OK; resolves with how the game ended (the champion box, or straight to "Gioca
// ancora") and the wait from the press to that, on the steady clock.
async function endGame(page, name) {
  const champion = web.box(page, texts.appTitle).filter({ hasText: texts.champion });
  const again = page.getByRole('button', { name: texts.again, exact: true });
  await web.farewellBox(page).getByRole('button', { name: 'OK', exact: true }).click();
  const pressed = performance.now();
  await champion.or(again).first().waitFor({ timeout: 20_000 });
  const waitedMs = Math.round(performance.now() - pressed);
  const told = await champion.isVisible();
  if (told) {
    await page.screenshot({ path: `${web.outDir}/class-ends-2-champion-${name}.png` });
    await web.answer(page, champion);
  }
  await again.waitFor();
  return { told, waitedMs };
}

test('two tabs ending while a third holds the lock keep the better game', { timeout: 180_000 }, async (t) => {
  if (!web.supports(t, 'tabs')) return;
  const url = await web.pageUrl(t);
  const { context, page: holder, errors } = await web.open(t);
  context.setDefaultTimeout(20_000);

  // The third tab: the site's page, whose start-up has let the lock go, then holds it until told.
  await holder.goto(url);
  await web.box(holder, texts.appTitle).getByText(texts.askName, { exact: true }).waitFor();
  assert.ok(await holder.evaluate(() => isSecureContext && 'locks' in navigator), 'the page has Web Locks');
  await holder.evaluate(() => localStorage.clear());
  await holder.evaluate(
    () =>
      new Promise((held) => {
        navigator.locks.request('vellatro-record', () => {
          held();
          return new Promise((release) => {
            window.releaseRecordLock = release;
          });
        });
      }),
  );

  const ada = await context.newPage();
  const bob = await context.newPage();
  for (const [tab, name] of [[ada, 'Ada'], [bob, 'Bob']]) {
    await tab.bringToFront();
    await web.startGame(tab, url, name);
  }
  await scoreByKeys(bob, 2);
  await scoreByKeys(ada, 1);
  for (const tab of [ada, bob]) {
    await web.exitButton(tab).click();
    await web.farewellBox(tab).waitFor();
  }
  await bob.screenshot({ path: `${web.outDir}/class-ends-1-farewell-bob.png` });

  // Bob ends, Ada half a second into his wait for the lock.
  const bobEnds = endGame(bob, 'bob');
  await new Promise((resolve) => setTimeout(resolve, 500));
  const adaEnds = endGame(ada, 'ada');
  const [bobEnded, adaEnded] = await Promise.all([bobEnds, adaEnds]);
  // A tab behind the others may paint no frame for a screenshot: each comes to the front for its own.
  for (const [tab, name] of [[bob, 'bob'], [ada, 'ada']]) {
    await tab.bringToFront();
    await tab.screenshot({ path: `${web.outDir}/class-ends-3-ended-${name}.png` });
  }
  console.log(`Bob waited ${bobEnded.waitedMs} ms after his farewell (told champion: ${bobEnded.told}), ` +
    `Ada ${adaEnded.waitedMs} ms (told champion: ${adaEnded.told})`);
  assert.equal(bobEnded.told, true, 'Bob, the better game, is told it is the record');
  assert.equal(adaEnded.told, false, 'Ada, worse than the game waiting in the outbox, is not told she is the champion');
  // An exit starts nothing after nine seconds: a second more for the box.
  for (const ended of [bobEnded, adaEnded]) assert.ok(ended.waitedMs < 10_000, `a wait of ${ended.waitedMs} ms`);

  const whileHeld = await recordKeys(holder);
  console.log(`the keys while the lock is held: ${JSON.stringify(whileHeld)}`);
  const outbox = Object.entries(whileHeld).filter(([key]) => /^record-in-attesa\..+\.txt$/.test(key));
  assert.deepEqual(outbox.map(([, value]) => value), ['2\r\nBob\r\n'], 'Bob\'s game waits whole in the outbox');
  assert.equal(whileHeld['aparidrop.txt'] ?? '', '', 'nobody wrote the score key without the lock');
  assert.equal(whileHeld['paridrop.txt'] ?? '', '', 'nobody wrote the name key without the lock');

  // The lock let go, the next start-up shows Bob's 2 and folds it into the pair.
  await holder.evaluate(() => window.releaseRecordLock());
  const next = await context.newPage();
  await next.bringToFront();
  await web.startGame(next, url, 'Cleo');
  assert.equal((await web.label(next, 'lblpunti')).trim(), '2', 'the next start-up shows Bob\'s score');
  assert.equal((await web.label(next, 'lblnome')).trim(), 'Bob', 'the next start-up shows Bob\'s name');
  await next.screenshot({ path: `${web.outDir}/class-ends-4-next-start-up.png` });
  const after = await recordKeys(next);
  console.log(`the keys after the next start-up: ${JSON.stringify(after)}`);
  assert.equal(after['aparidrop.txt'], '2\r\n');
  assert.equal(after['paridrop.txt'], 'Bob\r\n');
  assert.deepEqual(Object.keys(after).filter((key) => key.startsWith('record-in-')), [], 'the outbox is folded in');
  assert.deepEqual(errors, [], 'no error in the pages');
});
