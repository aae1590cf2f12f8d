// The page as a release hands it out, opened from disk with no network: a damaged bank chosen
// and repaired gives the repaired copy and the list that brindle-fixer-cli writes, and the page
// asks for nothing beyond itself.
// Usage: node released_page.mjs PAGE_FILE BRINDLE_FIXER_CLI [ENGINE]
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, test } from "node:test";
import { pathToFileURL } from "node:url";
import { cleanBank, repairedByCli, withErrorsAt } from "./banks.mjs";
import { Browser } from "./browser.mjs";

const [pageFile, cli, engine = "chromium"] = process.argv.slice(2);
const pageUrl = pathToFileURL(resolve(pageFile)).href;
const work = mkdtempSync(join(tmpdir(), "brindle-release-"));
after(() => rmSync(work, { recursive: true, force: true }));

test(`the released page in ${engine}: a bank repaired and its list saved, as the command line does`,
     async () => {
  const bank = join(work, "Piano.d10");
  writeFileSync(bank, withErrorsAt(cleanBank(), [300, 5000, 29000]));
  mkdirSync(join(work, "cli"));
  const expected = repairedByCli(cli, [bank], join(work, "cli")).files.get("Piano.d10");

  const browser = await Browser.start(engine);
  try {
    const page = await browser.newPage();
    await page.open(pageUrl);
    await page.chooseFiles("#bank", [bank]);
    await page.waitFor("!document.getElementById('repair').disabled");
    const downloaded = new Map();
    for (const button of ["repair", "save-list"]) {
      await page.evaluate(`document.getElementById(${JSON.stringify(button)}).click()`);
      await page.waitFor("document.getElementById('message').open", 60000);
      await page.evaluate("document.getElementById('ok').click()");
      await page.waitFor("!document.body.hasAttribute('aria-busy')");
      // Handed to the downloads as the message closes.
      for (const { name, bytes } of await page.takeDownloads()) downloaded.set(name, bytes);
    }
    assert.deepEqual([...downloaded.keys()].sort(), ["corr-Piano.d10", "err-Piano.txt"]);
    assert.ok(Buffer.from(downloaded.get("corr-Piano.d10")).equals(expected.copy), "the copy");
    assert.ok(Buffer.from(downloaded.get("err-Piano.txt")).equals(expected.list), "the list");
    assert.deepEqual(page.requested.filter((url) => !url.startsWith("blob:") && url !== pageUrl), []);
    assert.deepEqual(page.problems, []);
  } finally {
    await browser.close();
  }
});
