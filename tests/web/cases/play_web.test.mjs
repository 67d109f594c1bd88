// SPDX-License-Identifier: GPL-3.0-or-later
// scripts/play.sh --web serves the page on 127.0.0.1 and says where, opens it with xdg-open where there is a
// display and xdg-open, and stops its server at Ctrl+C (SIGINT to its process group, as a terminal sends
// it). VELLATRO_WEB_DIR points it at the page already built, so that no build runs here. The xdg-open found
// on PATH is a script of this test that notes the address it was given.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmod, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import * as web from '../lib.mjs';

const desktops = [
  { name: 'no display', display: undefined, opened: false },
  { name: 'a display with xdg-open', display: ':75', opened: true },
];

for (const { name, display, opened } of desktops) {
  test(`play.sh --web with ${name}`, { timeout: 60_000 }, async (t) => {
    if (!web.supports(t, 'once')) return;
    const work = await mkdtemp(path.join(tmpdir(), 'vellatro-play-'));
    t.after(() => rm(work, { recursive: true, force: true }));
    const noted = path.join(work, 'opened');
    await writeFile(path.join(work, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >>'${noted}'\n`);
    await chmod(path.join(work, 'xdg-open'), 0o755);
    const env = { ...process.env, VELLATRO_WEB_DIR: web.pageDir, PATH: `${work}:${process.env.PATH}` };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    if (display) env.DISPLAY = display;
    const play = spawn(path.join(web.top, 'scripts/play.sh'), ['--web'], { env, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    play.stdout.on('data', (chunk) => { out += chunk; });
    play.stderr.on('data', (chunk) => { out += chunk; });
    const exited = new Promise((resolve) => play.on('exit', (code, signal) => resolve({ code, signal })));
    t.after(() => { try { process.kill(-play.pid, 'SIGKILL'); } catch { /* gone already */ } });
    for (let tries = 0; tries < 100 && !/http:\/\/127\.0\.0\.1:\d+\//.test(out); tries++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    const url = out.match(/http:\/\/127\.0\.0\.1:\d+\//)?.[0];
    assert.ok(url, `an address said: ${out}`);
    assert.match(out, /Ctrl\+C per fermare/);

    const wasm = await fetch(new URL('vellatro.wasm', url));
    assert.equal(wasm.headers.get('content-type'), 'application/wasm');
    const { page, errors } = await web.open(t);
    await page.goto(url);
    await web.box(page, web.texts.appTitle).getByText(web.texts.askName, { exact: true }).waitFor();
    assert.deepEqual(errors, []);
    await new Promise((resolve) => setTimeout(resolve, 300));
    const said = await readFile(noted, 'utf8').catch(() => '');
    assert.equal(said, opened ? `${url}\n` : '');

    process.kill(-play.pid, 'SIGINT');
    const end = await Promise.race([exited, new Promise((resolve) => setTimeout(() => resolve('still running'), 5000))]);
    assert.notEqual(end, 'still running', 'Ctrl+C stops it');
    await assert.rejects(fetch(url), 'nothing listens there any more');
  });
}
