// SPDX-License-Identifier: GPL-3.0-or-later
// Sound that stops mid-game comes back at the next gesture, and what was due meanwhile is never heard late.
// The audio is stopped from outside the page: suspended by the test (as Chromium does), or "interrupted" as
// WebKit reports after a screen lock (the instance's state getter overridden, Chromium has no such state).
// While it is stopped the page's attempts to resume are held, as WebKit holds them until a gesture lets go.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from '../lib.mjs';

const stops = [
  { how: 'suspended', gesture: 'key' },
  { how: 'interrupted', gesture: 'click' },
];

// The page's audio context, kept where the test can reach it; its resume held while __holdResume is set.
async function watchAudio(context) {
  await context.addInitScript(() => {
    const Native = window.AudioContext;
    window.__resumes = [];
    window.AudioContext = class extends Native {
      constructor(...args) {
        super(...args);
        window.__audio = this;
      }
      resume() {
        window.__resumes.push(this.state);
        if (window.__holdResume) return Promise.resolve();
        delete this.state; // the "interrupted" stand-in goes with the gesture that ends it
        return super.resume();
      }
    };
  });
}

// A right move with the first number the list holds: divisible onto the right, the others onto the left.
async function rightMove(page) {
  const first = (await web.numbers(page).locator('[role="option"]').first().textContent()).trim();
  const onto = Number.parseInt(first, 10) % 3 === 0 ? web.divisible(page) : web.notDivisible(page);
  await web.dragByMouse(page, web.option(web.numbers(page), first), onto);
  return first;
}

const started = (page) => page.evaluate(() => window.__vellatroLog.filter((e) => e.what === 'sound').length);
const state = (page) => page.evaluate(() => window.__audio.state);

for (const { how, gesture } of stops) {
  test(`audio ${how} mid-game: the move then is silent, and after a ${gesture} the next one sounds`,
    { timeout: 90_000 }, async (t) => {
      const url = await web.pageUrl(t);
      const { context, page, errors } = await web.open(t);
      await web.watchPage(context);
      await watchAudio(context);
      await web.startGame(page, url, 'Ada');
      await page.waitForFunction(() => window.__audio.state === 'running');
      await rightMove(page);
      await page.waitForFunction(() => window.Vellatro.sounds.length === 1);

      await page.evaluate(async (kind) => {
        window.__holdResume = true;
        if (kind === 'suspended') await window.__audio.suspend();
        else Object.defineProperty(window.__audio, 'state', { configurable: true, get: () => 'interrupted' });
      }, how);
      assert.equal(await state(page), how);
      const before = await started(page);
      await rightMove(page);
      await page.waitForFunction((n) => document.querySelector('#Lblpunteggio').textContent === String(n), 2);
      // Let any sound that would be kept for later have its chance.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      assert.equal(await started(page), before, 'no sound started while the audio was stopped');
      assert.equal(await state(page), how, 'the move\'s own gestures were held');

      await page.evaluate(() => { window.__holdResume = false; });
      if (gesture === 'key') await page.keyboard.press('Shift');
      else await page.mouse.click(5, 5);
      await page.waitForFunction(() => window.__audio.state === 'running', null, { timeout: 5000 });
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.equal(await started(page), before, 'nothing due before was heard on coming back');

      await rightMove(page);
      await page.waitForFunction((n) => window.__vellatroLog.filter((e) => e.what === 'sound').length === n,
        before + 1, { timeout: 5000 });
      const names = (await web.pageEvents(page)).filter((e) => e.startsWith('sound:'));
      assert.deepEqual(names, ['sound:laser', 'sound:laser']);
      assert.deepEqual((await page.evaluate(() => window.Vellatro.sounds)).map((s) => s.name),
        ['laser.wav', 'laser.wav']);
      assert.deepEqual(errors, []);
    });
}

// A sound whose wave is still being decoded when its move comes is dropped too: it would come seconds late.
test('a move while its sound is still decoding is silent, and the next one sounds', { timeout: 90_000 }, async (t) => {
  const url = await web.pageUrl(t);
  const { context, page, errors } = await web.open(t);
  await web.watchPage(context);
  await watchAudio(context);
  await context.addInitScript(() => {
    // Decoding held until the test lets it go, as on a slow tablet.
    const decode = BaseAudioContext.prototype.decodeAudioData;
    let release;
    const released = new Promise((resolve) => { release = resolve; });
    window.__releaseDecoding = release;
    BaseAudioContext.prototype.decodeAudioData = function (...args) {
      return released.then(() => decode.apply(this, args));
    };
  });
  await web.startGame(page, url, 'Ada');
  await page.waitForFunction(() => window.__audio.state === 'running');
  await rightMove(page);
  await page.waitForFunction(() => document.querySelector('#Lblpunteggio').textContent === '1');
  // Decoded well after the move: later than the moment of grace the page gives a wave still decoding.
  await new Promise((resolve) => setTimeout(resolve, 600));
  await page.evaluate(() => window.__releaseDecoding());
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.equal(await started(page), 0, 'the move\'s sound was not started once decoded');
  await rightMove(page);
  await page.waitForFunction(() => window.__vellatroLog.filter((e) => e.what === 'sound').length === 1, null,
    { timeout: 5000 });
  assert.deepEqual(await page.evaluate(() => window.Vellatro.sounds.map((s) => s.name)), ['laser.wav']);
  assert.deepEqual(errors, []);
});
