// SPDX-License-Identifier: GPL-3.0-or-later
// Opens each address given in Debian's Chromium and waits for the name box, as a person would see the page
// start: for the packaging tests, which check that an unpacked page still opens (served, or from file://).
// Usage: node name-box-shows.mjs URL ...   Exits 0 when every page showed its name box.
import { launch, box, texts } from './lib.mjs';

const urls = process.argv.slice(2);
if (urls.length === 0) {
  console.error('usage: node name-box-shows.mjs URL ...');
  process.exit(2);
}
const browser = await launch();
let failed = 0;
try {
  for (const url of urls) {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    try {
      await page.goto(url);
      await box(page, texts.appTitle).getByText(texts.askName, { exact: true }).waitFor({ timeout: 20_000 });
      if (errors.length > 0) throw new Error(errors.join('; '));
      console.log(`name box shows: ${url}`);
    } catch (error) {
      failed++;
      console.error(`no name box: ${url}: ${error.message.split('\n')[0]}`);
    }
    await page.close();
  }
} finally {
  await browser.close();
}
process.exit(failed === 0 ? 0 : 1);
