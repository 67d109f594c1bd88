// SPDX-License-Identifier: GPL-3.0-or-later
// A node:test reporter for run.sh: counts the top-level tests of a run (a file's tests, not their subtests)
// as passed, failed or skipped, with each skip's reason, and writes them as one JSON object at the end.
export default async function* summary(source) {
  const counts = { passed: 0, failed: 0, skipped: 0, skips: [], failures: [] };
  for await (const event of source) {
    if (event.type !== 'test:pass' && event.type !== 'test:fail') continue;
    const { data } = event;
    if (data.nesting !== 0) continue;
    if (data.skip !== undefined && data.skip !== false) {
      counts.skipped++;
      counts.skips.push({ name: data.name, reason: data.skip === true ? 'no reason given' : String(data.skip) });
    } else if (event.type === 'test:pass' && !data.todo) {
      counts.passed++;
    } else {
      counts.failed++;
      counts.failures.push(data.name);
    }
  }
  yield `${JSON.stringify(counts)}\n`;
}
