// SPDX-License-Identifier: GPL-3.0-or-later
// The web zip's own test (tests/packaging/web_zip_test.sh), run here so that the page's whole stage is one
// command: the zip made from the page under test, its listing, and the unpacked page opening to its name box.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';
import * as web from '../lib.mjs';

test('the web zip holds the page and opens unpacked', { timeout: 180_000 }, (t) => {
  if (!web.supports(t, 'once')) return;
  const script = path.join(web.top, 'tests/packaging/web_zip_test.sh');
  const run = spawnSync('bash', [script, web.pageDir], { encoding: 'utf8' });
  for (const line of `${run.stdout}${run.stderr}`.trim().split('\n')) t.diagnostic(line);
  assert.equal(run.status, 0, run.stderr);
});
