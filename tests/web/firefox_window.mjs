// The page in a real Firefox window (under Xvfb, with a window manager), with real downloads as
// a user's Firefox makes them: its downloads panel opens with each one and takes the keyboard.
// Repair, then Return from the X keyboard (xdotool): the Return presses the message's OK, and
// the copy arrives in the downloads, whole, as the command line writes it.
// Usage (under xvfb-run, with openbox running):
//   node tests/web/firefox_window.mjs WEB_DIR BRINDLE_FIXER_CLI
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, test } from "node:test";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";
import { repairedByCli, withErrorsAt, cleanBank } from "./banks.mjs";
import { Engines } from "./browser.mjs";

const [webDir, cli] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), "brindle-firefox-window-"));
after(() => rmSync(work, { recursive: true, force: true }));

const until = async (what, check, timeout = 30000) => {
  const start = Date.now();
  while (!(await check())) {
    assert.ok(Date.now() - start < timeout, `waited ${timeout} ms for ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
};

test("Return after Repair presses the message's OK, and the copy arrives in the downloads",
     async () => {
  const bank = join(work, "Piano.d10");
  writeFileSync(bank, withErrorsAt(cleanBank(), [300, 5000]));
  const byCli = mkdtempSync(join(work, "cli-"));
  const expected = repairedByCli(cli, [bank], byCli).files.get("Piano.d10");
  const downloads = mkdtempSync(join(work, "downloads-"));
  // A user's Firefox, but that it saves downloads into `downloads` without asking where.
  const browser = await puppeteer.launch({
    browser: "firefox", executablePath: Engines.firefox.executablePath, headless: false,
    userDataDir: mkdtempSync(join(work, "profile-")),
    extraPrefsFirefox: {
      "browser.download.dir": downloads, "browser.download.folderList": 2,
      "browser.download.useDownloadDir": true,
      "browser.download.always_ask_before_handling_new_types": false,
    },
  });
  try {
    const page = (await browser.pages())[0] || await browser.newPage();
    await page.goto(pathToFileURL(resolve(webDir, "brindle-fixer.html")).href);
    await (await page.$("#bank")).uploadFile(bank);
    await page.waitForFunction("!document.getElementById('repair').disabled");
    // The window has the X keyboard, as a user's window does when they work in it.
    execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--class", "firefox",
                             "windowactivate", "--sync"]);
    // Pressed by the X pointer, as a user presses it: the page then has the keyboard too.
    const [x, y] = await page.evaluate(`(() => {
      const box = document.getElementById("repair").getBoundingClientRect();
      return [Math.round(mozInnerScreenX + box.left + box.width / 2),
              Math.round(mozInnerScreenY + box.top + box.height / 2)];
    })()`);
    execFileSync("xdotool", ["mousemove", "--sync", String(x), String(y), "click", "1"]);
    await page.waitForFunction("document.getElementById('message').open", { timeout: 60000 });
    assert.equal(await page.evaluate("document.activeElement.id"), "ok");
    execFileSync("xdotool", ["key", "Return"]);
    await until("the message to close", () => page.evaluate("!document.getElementById('message').open"));
    const copy = join(downloads, "corr-Piano.d10");
    await until(`the copy in the downloads (${downloads})`, () => readdirSync(downloads).includes("corr-Piano.d10") &&
      statSync(copy).size === expected.copy.length);
    assert.ok(readFileSync(copy).equals(expected.copy), "the copy, as the command line writes it");
  } finally {
    await browser.close().catch(() => {});
  }
});
