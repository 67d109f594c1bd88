// SPDX-License-Identifier: GPL-3.0-or-later
// Alt+X ends the game by the key's place, whatever letter the keyboard's layout makes of it: Option+X on an
// Apple keyboard is the key "≈". The keys go through the DevTools protocol's input (Input.dispatchKeyEvent),
// as a keyboard's do: Playwright's own keyboard cannot press a key whose letter and place disagree.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from '../lib.mjs';

const kAlt = 1;
// In order, on one game: the ones that must not end it first.
const presses = [
  { key: 'x', code: 'KeyX', modifiers: 0, ends: false },
  { key: '≈', code: 'KeyB', modifiers: kAlt, ends: false },
  { key: '≈', code: 'KeyX', modifiers: kAlt, ends: true },
];

test('Alt with the X key ends the game, whatever letter it types', { timeout: 60_000 }, async (t) => {

  if (!web.supports(t, 'cdp')) return;
  const url = await web.pageUrl(t);
  const { context, page, errors } = await web.open(t);
  await context.addInitScript(() => {
    window.__keys = [];
    document.addEventListener('keydown', (e) => window.__keys.push([e.key, e.code, e.altKey]), true);
  });
  await web.startGame(page, url, 'Ivo');
  const session = await context.newCDPSession(page);
  const farewell = web.farewellBox(page);
  for (const { key, code, modifiers, ends } of presses) {
    const common = { key, code, modifiers, windowsVirtualKeyCode: code === 'KeyX' ? 88 : 66 };
    await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...common });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
    // The page saw the key as pressed: its letter, its place and Alt.
    assert.deepEqual(await page.evaluate(() => window.__keys.at(-1)), [key, code, modifiers === kAlt]);
    if (ends) {
      await farewell.waitFor({ timeout: 5000 });
    } else {
      await new Promise((resolve) => setTimeout(resolve, 800));
      assert.equal(await farewell.count(), 0, `${key} ${code} ${modifiers}: no farewell`);
    }
  }
  assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'playing');
  assert.deepEqual(errors, []);
});
