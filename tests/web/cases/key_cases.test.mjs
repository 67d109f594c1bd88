// SPDX-License-Identifier: GPL-3.0-or-later
// The key cases written once for every front end (tests/support/key_cases.h, written out as JSON by the
// page's build), played in the page with what a keyboard sends: the key's location (the keypad's), a held
// key's repeats and the modifiers pressed before it. In Chromium through the DevTools protocol's key events;
// in Firefox and WebKit on the X server's keyboard into the browser's window (engines.mjs's realKeys).
// The rows start from a first batch dealt by the desktop tests' fixed draws; the page's draws are its own, so
// the rows' places are read by what they name: index 23 is "300", 24 is "302", 54 is the last number, the
// others are places in any batch (every batch holds at least 55 numbers).
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { realKeys } from '../engines.mjs';
import * as web from '../lib.mjs';

const { texts } = web;
const casesFile = process.env.VELLATRO_KEY_CASES ?? path.join(web.top, 'build/web-test/key_cases.json');
const table = existsSync(casesFile) ? JSON.parse(readFileSync(casesFile, 'utf8')) : null;

const kWindowsKey = {
  ArrowUp: 0x26, ArrowDown: 0x28, Home: 0x24, End: 0x23, PageUp: 0x21, PageDown: 0x22, ArrowRight: 0x27,
  ArrowLeft: 0x25, Enter: 0x0d, ' ': 0x20, Tab: 0x09, x: 0x58, F4: 0x73,
};
const kCode = { ' ': 'Space', x: 'KeyX' };
const kPadCode = {
  ArrowUp: 'Numpad8', ArrowDown: 'Numpad2', Home: 'Numpad7', End: 'Numpad1', PageUp: 'Numpad9',
  PageDown: 'Numpad3', ArrowRight: 'Numpad6', ArrowLeft: 'Numpad4', Enter: 'NumpadEnter',
};
const kModifierKey = {
  Alt: { bit: 1, code: 'AltLeft', vk: 0x12 }, Control: { bit: 2, code: 'ControlLeft', vk: 0x11 },
  Meta: { bit: 4, code: 'MetaLeft', vk: 0x5b }, Shift: { bit: 8, code: 'ShiftLeft', vk: 0x10 },
};
const focusId = { Numbers: 'numeri', NewNumbers: 'Command2', Exit: 'cmdExit' };

// One key as a keyboard sends it: the modifiers down, the key down (and its repeats), then all up.
async function pressKey(page, row, repeats) {
  if (web.engine !== 'chromium') {
    const held = row.modifiers.filter((m) => m in kModifierKey);
    await realKeys.press([...held, row.dom], { keypad: row.modifiers.includes('Numpad'), repeats });
    return;
  }
  const session = await page.context().newCDPSession(page);
  await pressWithSession(session, row, repeats);
  await session.detach();
}

async function pressWithSession(session, row, repeats) {
  const held = row.modifiers.filter((m) => m in kModifierKey);
  const keypad = row.modifiers.includes('Numpad');
  let bits = 0;
  const send = (params) => session.send('Input.dispatchKeyEvent', params);
  for (const name of held) {
    bits |= kModifierKey[name].bit;
    await send({ type: 'rawKeyDown', key: name, code: kModifierKey[name].code,
      windowsVirtualKeyCode: kModifierKey[name].vk, modifiers: bits, location: 1 });
  }
  const shifted = row.dom === 'x' && held.includes('Shift');
  const key = shifted ? 'X' : row.dom;
  const typesText = (row.dom === 'x' || row.dom === ' ' || row.dom === 'Enter') &&
    !held.includes('Control') && !held.includes('Alt') && !held.includes('Meta');
  const text = typesText ? (row.dom === 'Enter' ? '\r' : key) : undefined;
  const params = { key, code: keypad ? kPadCode[row.dom] : (kCode[row.dom] ?? row.dom),
    windowsVirtualKeyCode: kWindowsKey[row.dom], modifiers: bits, location: keypad ? 3 : 0 };
  for (let i = 0; i <= repeats; i++) {
    await send({ ...params, type: text ? 'keyDown' : 'rawKeyDown', text, unmodifiedText: text, autoRepeat: i > 0 });
  }
  await send({ ...params, type: 'keyUp' });
  for (const name of held.reverse()) {
    bits &= ~kModifierKey[name].bit;
    await send({ type: 'keyUp', key: name, code: kModifierKey[name].code, windowsVirtualKeyCode: kModifierKey[name].vk,
      modifiers: bits, location: 1 });
  }
}

async function state(page) {
  return page.evaluate(() => {
    const options = [...document.querySelectorAll('#numeri [role="option"]')];
    const current = options.findIndex((o) => o.getAttribute('aria-selected') === 'true');
    const rows = Math.floor(document.querySelector('#numeri').clientHeight / (options[0]?.offsetHeight || 1));
    return {
      numbers: options.map((o) => o.textContent.trim()), current,
      score: document.querySelector('#Lblpunteggio').textContent,
      focus: document.activeElement?.id ?? '', boxes: document.querySelectorAll('dialog[open]').length,
      newShown: !document.querySelector('#Command2').hidden && document.querySelector('#Command2').offsetParent !== null,
      page: Math.max(1, rows - 1),
    };
  });
}

// Puts the game in the row's starting state; returns how the row's places read in this batch.
async function reach(page, row) {
  let s = await state(page);
  if (row.start === 'Emptied') {
    // Every number sorted onto its right list by keys: each right move leaves the next one current.
    await web.option(web.numbers(page), s.numbers[0]).click();
    for (const number of s.numbers) await page.keyboard.press(Number(number) % 3 === 0 ? 'ArrowRight' : 'ArrowLeft');
    await page.waitForFunction(() => document.querySelectorAll('#numeri [role="option"]').length === 0);
    await page.locator('#Command2').waitFor({ state: 'visible' });
    s = await state(page);
  }
  const where = (index) => {
    if (index === table.noCurrent) return -1;
    if (index === 23) return s.numbers.indexOf('300');
    if (index === 24) return s.numbers.indexOf('302');
    if (index === 54) return s.numbers.length - 1;
    return index;
  };
  if (row.current !== table.noCurrent) {
    await web.option(web.numbers(page), s.numbers[where(row.current)]).click();
    assert.equal((await state(page)).current, where(row.current), 'the row\'s number is current');
  }
  if (row.start === 'Dragging') {
    // Pressed on the current number and moved onto the window's background, still pressed.
    const from = await web.option(web.numbers(page), s.numbers[where(row.current)]).boundingBox();
    const to = await page.locator('#Label4').boundingBox();
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    for (let step = 1; step <= 6; step++) {
      await page.mouse.move(from.x + ((to.x - from.x) * step) / 6, from.y + ((to.y - 20 - from.y) * step) / 6);
    }
  }
  await page.locator(`#${focusId[row.focus]}`).focus();
  return { before: await state(page), where };
}

const rows = table?.cases.filter((row) => row.happens !== 'Closed') ?? [];

test('the key cases in the page', { skip: table ? false : `no ${casesFile}: build the page`, timeout: 1_800_000 }, async (t) => {
  const url = await web.pageUrl(t);
  // Chromium opens a page a row; the others have one window, its page loaded afresh each row.
  const { context, page: onePage, errors } = await web.open(t);
  await web.watchPage(context);
  t.diagnostic(`${rows.length} rows; the close rows are the browser's own (a page cannot see Alt+F4)`);
  // A page that does not start fails the first row, and the others at once rather than each in its turn.
  let starts = true;
  for (const row of rows) {
    await t.test(row.name, async () => {
      assert.ok(starts, 'the page did not start in an earlier row');
      const page = web.engine === 'chromium' ? await context.newPage() : onePage;
      try {
        starts = false;
        await web.startGame(page, url, 'Ugo');
        starts = true;
        const { before, where } = await reach(page, row);
        await pressKey(page, row, row.held ? table.heldRepeats : 0);
        const expectedIndex = (n) => Math.min(Math.max(where(row.chosen) + row.pages * before.page, 0), n - 1);
        let after;
        switch (row.happens) {
          case 'Nothing':
          case 'FocusMoved':
            await page.waitForTimeout(150); // nothing is to come: a moment for a wrong reaction to show
            after = await state(page);
            assert.deepEqual([after.numbers.length, after.current, after.score, after.boxes],
              [before.numbers.length, before.current, before.score, 0]);
            break;
          case 'Chosen':
            await page.waitForFunction((i) => [...document.querySelectorAll('#numeri [role="option"]')]
              .findIndex((o) => o.getAttribute('aria-selected') === 'true') === i, expectedIndex(before.numbers.length));
            after = await state(page);
            assert.deepEqual([after.numbers.length, after.score, after.boxes], [before.numbers.length, before.score, 0]);
            break;
          case 'RightMove':
            await page.waitForFunction((n) => document.querySelectorAll('#numeri [role="option"]').length === n - 1,
              before.numbers.length);
            await page.waitForTimeout(150);
            after = await state(page);
            assert.equal(after.score, String(Number(before.score) + 1));
            assert.equal(after.current, expectedIndex(after.numbers.length));
            assert.equal(after.numbers.length, before.numbers.length - 1, 'one move, however long the key was held');
            break;
          case 'WrongMove': {
            const wrong = web.box(page, texts.wrongTitle);
            await wrong.waitFor();
            await page.waitForTimeout(150);
            assert.equal(await page.locator('dialog[open]').count(), 1, 'one box');
            await web.answer(page, wrong, 'keys');
            await page.waitForFunction((s) => document.querySelector('#Lblpunteggio').textContent === s,
              String(Number(before.score) - 3));
            after = await state(page);
            assert.equal(after.current, before.current, 'the number stays current');
            assert.equal(after.numbers.length, before.numbers.length);
            break;
          }
          case 'NewNumbers':
            await page.waitForFunction(() => document.querySelectorAll('#numeri [role="option"]').length > 0);
            await page.waitForTimeout(150);
            after = await state(page);
            assert.ok(after.numbers.length >= 55 && after.numbers.length <= 265, `a batch: ${after.numbers.length}`);
            assert.equal(new Set(after.numbers).size, after.numbers.length, 'one batch, no number twice');
            assert.equal(after.newShown, false, '"Nuovi numeri" hidden');
            break;
          case 'Exit': {
            const farewell = web.farewellBox(page);
            await farewell.waitFor();
            await page.waitForTimeout(150);
            assert.equal(await page.locator('dialog[open]').count(), 1, 'one farewell');
            after = await state(page);
            assert.equal(after.score, before.score);
            break;
          }
          default:
            assert.fail(`a row that happens ${row.happens}`);
        }
        if (row.happens !== 'Exit' && row.happens !== 'WrongMove') {
          assert.equal(after.focus, focusId[row.focusAfter], 'where the focus is afterwards');
        }
        if (row.start === 'Dragging') await page.mouse.up();
      } finally {
        if (page !== onePage) await page.close();
        else if (row.start === 'Dragging') await page.mouse.up().catch(() => {});
      }
    });
  }
  assert.deepEqual(errors, []);
});
