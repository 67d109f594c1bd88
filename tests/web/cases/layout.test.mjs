// SPDX-License-Identifier: GPL-3.0-or-later
// The window in the page against the design's table written by hand for the desktop windows
// (tests/support/expected_layout.h, read here as it is): at 100 % a CSS pixel is 15 twips, so every place,
// colour, font, frame and text is checked in the page as the Qt and Win32 tests check them. Then the window
// whole at 1280x1024 and on a 1024x768 tablet, its proportions kept, the page not scrolling; the pictures are
// left in the build folder to be looked at.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import * as web from '../lib.mjs';

const kTwipsPerPixel = 15;

// The header's tables, read by their own syntax: each Control{...} and Icon{...} row, and its constants.
async function expectedLayout() {
  const header = await readFile(path.join(web.top, 'tests/support/expected_layout.h'), 'utf8');
  const constants = {};
  for (const m of header.matchAll(/inline constexpr (?:Rgb|int|char) (k\w+) = (0x[0-9A-Fa-f]+U?|\d+|'.')/g)) {
    constants[m[1]] = m[2].startsWith("'") ? m[2][1] : Number(m[2].replace(/U$/, ''));
  }
  for (const m of header.matchAll(/inline constexpr const char\* (k\w+) =\s*((?:"(?:[^"\\]|\\.)*"\s*)+);/g)) {
    constants[m[1]] = [...m[2].matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((s) => JSON.parse(`"${s[1]}"`)).join('');
  }
  const colour = (token) => (token in constants ? constants[token] : Number(token.replace(/U$/, '')));
  const controls = [];
  const row = new RegExp(['Control\\{"(\\w+)"', 'Kind::(\\w+)', '\\{(\\d+)', '(\\d+)', '(\\d+)', '(\\d+)\\}',
    '"((?:[^"\\\\]|\\\\.)*)"', '(\\w+)', '(\\w+)', '(\\{[^}]*\\}|\\w+)', '(true|false)', 'Align::(\\w+)', '(true|false)',
    '(true|false)\\}'].join(',\\s*'), 'g');
  for (const m of header.matchAll(row)) {
    const font = m[10].startsWith('{') ? m[10].slice(1, -1).split(',').map((s) => s.trim()) : ['8.25', 'false', 'false'];
    controls.push({
      name: m[1], kind: m[2], place: m.slice(3, 7).map(Number), text: JSON.parse(`"${m[7]}"`),
      background: colour(m[8]), foreground: colour(m[9]),
      font: { points: Number(font[0]), bold: font[1] === 'true', italic: font[2] === 'true' },
      border: m[11] === 'true', align: m[12], sizedToText: m[13] === 'true', shown: m[14] === 'true',
    });
  }
  const icons = [...header.matchAll(/Icon\{(\d+), (\d+), (\d+), (-?\d+)\}/g)].map((m) => ({
    index: Number(m[1]), left: Number(m[2]), top: Number(m[3]), inside: Number(m[4]),
  }));
  assert.equal(controls.length, 17, 'every control row of the header was read');
  assert.equal(icons.length, 11, 'every icon row of the header was read');
  return { constants, controls, icons };
}

const hex = (rgb) => `#${rgb.toString(16).padStart(6, '0')}`;

test('the window at 100 % matches the design\'s table', { timeout: 120_000 }, async (t) => {
  const { constants, controls, icons } = await expectedLayout();
  const url = await web.pageUrl(t);
  const { page, errors } = await web.open(t, { viewport: { width: 1280, height: 1024 } });
  await web.startGame(page, url, 'Ugo');
  // The layout as laid out, before the transform that fits the window to the viewport.
  const seen = await page.evaluate((names) => {
    const client = document.querySelector('#client');
    const rgb = (css) => {
      const m = css.match(/rgba?\((\d+), (\d+), (\d+)(?:, ([\d.]+))?\)/);
      if (!m) return css;
      if (m[4] !== undefined && Number(m[4]) === 0) return 'transparent';
      return '#' + m.slice(1, 4).map((v) => Number(v).toString(16).padStart(2, '0')).join('');
    };
    const origin = (node) => {
      let left = 0;
      let top = 0;
      for (let n = node; n && n !== client; n = n.offsetParent) {
        left += n.offsetLeft + (n.offsetParent && n.offsetParent !== client ? n.offsetParent.clientLeft : 0);
        top += n.offsetTop + (n.offsetParent && n.offsetParent !== client ? n.offsetParent.clientTop : 0);
      }
      return { left, top };
    };
    const describe = (node) => {
      if (!node) return null;
      const style = getComputedStyle(node);
      // A hidden control has no box: its place is what its style gives it, from its container.
      const laidOut = node.offsetParent !== null;
      const place = laidOut
        ? { ...origin(node), width: node.offsetWidth, height: node.offsetHeight }
        : { left: parseFloat(style.left), top: parseFloat(style.top), width: parseFloat(style.width),
          height: parseFloat(style.height), fromStyle: true };
      return {
        ...place,
        background: rgb(style.backgroundColor), colour: rgb(style.color),
        fontPx: parseFloat(style.fontSize), weight: Number(style.fontWeight), italic: style.fontStyle === 'italic',
        border: parseFloat(style.borderTopWidth) > 0, textAlign: style.textAlign, justify: style.justifyContent,
        text: node.textContent, shown: node.offsetParent !== null && style.visibility !== 'hidden' && !node.hidden,
        title: node.getAttribute('title'),
      };
    };
    const byId = {};
    for (const name of names) byId[name] = describe(document.getElementById(name));
    return {
      byId, client: { width: client.clientWidth, height: client.clientHeight },
      window: (() => {
        for (let n = client; n; n = n.parentElement) {
          const colour = rgb(getComputedStyle(n).backgroundColor);
          if (colour !== 'transparent') return colour;
        }
        return 'transparent';
      })(),
      status: describe(document.querySelector('#stbMain')), time: describe(document.querySelector('#timePanel')),
      help: document.querySelector('#helpPanel')?.textContent ?? null,
      helpTitle: document.querySelector('#helpPanel')?.getAttribute('title') ?? null,
      menu: document.querySelector('#menu')?.textContent ?? null,
    };
  }, [...controls.map((c) => c.name), ...icons.map((i) => `picIcon${i.index}`)]);

  const problems = [];
  const near = (what, got, want) => {
    if (Math.abs(got - want) > 1) problems.push(`${what}: ${got} px, the design ${want.toFixed(1)} px`);
  };
  const same = (what, got, want) => {
    if (got !== want) problems.push(`${what}: ${JSON.stringify(got)}, the design ${JSON.stringify(want)}`);
  };
  same('client area width', seen.client.width, constants.kClientWidth / kTwipsPerPixel);
  near('client area height with the status bar', seen.client.height + (seen.status?.height ?? 0),
    constants.kClientHeight / kTwipsPerPixel);
  same('window background', seen.window, hex(constants.kWindowBackground));
  for (const c of controls) {
    const s = seen.byId[c.name];
    if (!s) {
      problems.push(`#${c.name} is missing`);
      continue;
    }
    const [left, top, width, height] = c.place.map((v) => v / kTwipsPerPixel);
    near(`${c.name} left`, s.left, left);
    near(`${c.name} top`, s.top, top);
    if (!c.sizedToText) {
      near(`${c.name} width`, s.width, width);
      near(`${c.name} height`, s.height, height);
    }
    same(`${c.name} shown`, s.shown, c.shown);
    if (!c.shown) continue;
    same(`${c.name} background`, s.background,
      c.background === constants.kTransparent ? 'transparent' : hex(c.background));
    same(`${c.name} text colour`, s.colour, hex(c.foreground));
    near(`${c.name} font size`, s.fontPx, (c.font.points * 96) / 72);
    same(`${c.name} bold`, s.weight >= 600, c.font.bold);
    same(`${c.name} italic`, s.italic, c.font.italic);
    // A button's raised edge is its own, not the single-line frame the table means.
    if (c.kind !== 'Button') same(`${c.name} frame`, s.border, c.border);
    if (c.align === 'Centre') {
      same(`${c.name} centred`, s.textAlign === 'center' || s.justify === 'center', true);
    }
    // The labels that show a text of the game have it by now; the others keep the design's.
    const gameText = ['tempo', 'Lblpunteggio', 'lblnome1', 'lblnome', 'lblpunti'].includes(c.name);
    if (!gameText && c.kind !== 'List') same(`${c.name} text`, s.text.replace(/\s+/g, ' ').trim(), c.text.replace('&', '').replace(/\s+/g, ' ').trim());
  }
  for (const icon of icons) {
    const s = seen.byId[`picIcon${icon.index}`];
    if (!s) {
      problems.push(`#picIcon${icon.index} is missing`);
      continue;
    }
    const parent = icon.inside >= 0 && !s.fromStyle ? seen.byId[`picIcon${icon.inside}`] : { left: 0, top: 0 };
    near(`picIcon${icon.index} left`, s.left - parent.left, icon.left / kTwipsPerPixel);
    near(`picIcon${icon.index} top`, s.top - parent.top, icon.top / kTwipsPerPixel);
    near(`picIcon${icon.index} width`, s.width, constants.kIconSide / kTwipsPerPixel);
    same(`picIcon${icon.index} shown after start-up`, s.shown, false);
  }
  near('status bar height', seen.status?.height ?? 0, constants.kStatusBarHeight / kTwipsPerPixel);
  near('status bar width', seen.status?.width ?? 0, constants.kClientWidth / kTwipsPerPixel);
  near('time panel width', seen.time?.width ?? 0, constants.kTimePanelWidth / kTwipsPerPixel);
  same('status help', seen.help?.trim(), constants.kHelp);
  same('status help tooltip', seen.helpTitle, constants.kHelp);
  same('exit tooltip', seen.byId.cmdExit?.title, constants.kExitTooltip);
  same('credit menu', seen.menu?.includes(constants.kCreditsMenu), true);
  assert.deepEqual(problems, []);
  assert.deepEqual(errors, []);
});

for (const [width, height] of [[1280, 1024], [1024, 768], [1920, 1080]]) {
  test(`the window whole at ${width}x${height}, its proportions kept`, { timeout: 60_000 }, async (t) => {
    const url = await web.pageUrl(t);
    const { page, errors } = await web.open(t, { viewport: { width, height } });
    await web.startGame(page, url, 'Ugo');
    const shot = path.join(web.outDir, `window-${width}x${height}.png`);
    await page.screenshot({ path: shot });
    t.diagnostic(`picture: ${shot}`);
    const frame = await page.locator('#finestra').boundingBox();
    assert.ok(frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= width + 0.5 && frame.y + frame.height <= height + 0.5,
      `the window lies within the viewport: ${JSON.stringify(frame)}`);
    const fill = Math.max(frame.width / width, frame.height / height);
    assert.ok(fill > 0.95, `the window fills the viewport's narrower side: ${fill.toFixed(3)}`);
    const ratio = frame.width / frame.height;
    const layoutRatio = await page.evaluate(() => {
      const w = document.querySelector('#finestra');
      return w.offsetWidth / w.offsetHeight;
    });
    assert.ok(Math.abs(ratio - layoutRatio) < 0.01, `proportions kept: ${ratio.toFixed(3)} against ${layoutRatio.toFixed(3)}`);
    const scroll = await page.evaluate(() => [document.scrollingElement.scrollWidth > innerWidth,
      document.scrollingElement.scrollHeight > innerHeight]);
    assert.deepEqual(scroll, [false, false], 'the page has nothing to scroll');
    assert.deepEqual(errors, []);
  });
}
