// The web page in headless Chromium, opened from disk: banks chosen through input#bank, the
// buttons pressed, the downloads caught and compared byte for byte with what
// brindle-fixer-cli repair --report writes for the same banks.
// Usage: node page_test.mjs BUILD_WEB_DIR BRINDLE_FIXER_CLI [SCREENSHOT_DIR]
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";
import { cleanBank, repairedByCli, unusualNamesBank, withErrorsAt } from "./banks.mjs";
import { Browser } from "./browser.mjs";

const [buildWeb, cli, screenshots] = process.argv.slice(2);
const pageUrl = pathToFileURL(resolve(buildWeb, "brindle-fixer.html")).href;
const work = mkdtempSync(join(tmpdir(), "brindle-page-"));
const banks = join(work, "banks");
const downloads = join(work, "downloads");
let browser;
let expected;

const Damaged = "My Bänk.v2.d10";
before(async () => {
  mkdirSync(banks);
  mkdirSync(downloads);
  const out = join(work, "cli");
  mkdirSync(out);
  writeFileSync(join(banks, Damaged), unusualNamesBank());
  writeFileSync(join(banks, "clean.d10"), cleanBank());
  writeFileSync(join(banks, "empty.d10"), new Uint8Array(0));
  writeFileSync(join(banks, "Other.D10"), withErrorsAt(cleanBank(), [300]));
  expected = repairedByCli(cli, [Damaged, "clean.d10", "empty.d10", "Other.D10"]
    .map((name) => join(banks, name)), out).files;
  browser = await Browser.start();
  await browser.send("Browser.setDownloadBehavior",
                     { behavior: "allowAndName", downloadPath: downloads, eventsEnabled: true });
});
after(async () => {
  if (browser) await browser.close();
  rmSync(work, { recursive: true, force: true });
});

// Every address the page asks for, from its opening on.
async function openPage() {
  const page = await browser.newPage();
  page.requested = [];
  browser.listeners.push((message) => {
    if (message.method === "Network.requestWillBeSent" && message.sessionId === page.sessionId)
      page.requested.push(message.params.request.url);
  });
  await page.send("Network.enable");
  await page.open(pageUrl);
  return page;
}

// Presses `button` and answers the message it shows; returns the message and the files it
// downloaded meanwhile, by name.
async function press(page, button) {
  const files = new Map();
  const names = new Map();
  const listener = (message) => {
    if (message.method === "Browser.downloadWillBegin")
      names.set(message.params.guid, message.params.suggestedFilename);
  };
  browser.listeners.push(listener);
  const completed = [];
  const progress = (message) => {
    if (message.method === "Browser.downloadProgress" && message.params.state === "completed")
      completed.push(message.params.guid);
  };
  browser.listeners.push(progress);
  try {
    await page.evaluate(`document.getElementById(${JSON.stringify(button)}).click()`);
    await page.waitFor("document.getElementById('message').open");
    const message = await page.evaluate("document.getElementById('message-text').textContent");
    await page.evaluate("document.getElementById('ok').click()");
    await page.waitFor("!document.getElementById('message').open");
    // The repair ends after its message, as in the window.
    await page.waitFor("!document.getElementById('repair').hasAttribute('aria-busy')");
    // A download starts before its message shows; wait for it to end.
    const until = Date.now() + 30000;
    while (completed.length < names.size && Date.now() < until)
      await new Promise((resolve) => setTimeout(resolve, 20));
    for (const guid of completed) files.set(names.get(guid), readFileSync(join(downloads, guid)));
    return { message, files };
  } finally {
    browser.listeners = browser.listeners.filter((l) => l !== listener && l !== progress);
  }
}

const state = (page) => page.evaluate(`({
  bankName: document.getElementById('bank-name').textContent,
  repairEnabled: !document.getElementById('repair').disabled,
  list: document.getElementById('list').value,
  focus: document.activeElement && document.activeElement.id })`);

test("a damaged bank: the repaired copy and the list, as the command line writes them",
     async () => {
  const page = await openPage();
  await page.chooseFiles("#bank", [join(banks, Damaged)]);
  await page.waitFor("!document.getElementById('repair').disabled");
  assert.equal((await state(page)).bankName, `Bank name: ${Damaged}`);

  const repaired = await press(page, "repair");
  assert.equal(repaired.message,
               `File "${Damaged}" has 5 errors.\nCorrected file was saved as "corr-${Damaged}" !!!`);
  assert.deepEqual([...repaired.files.keys()], [`corr-${Damaged}`]);
  assert.deepEqual(repaired.files.get(`corr-${Damaged}`), expected.get(Damaged).copy);
  const after = await state(page);
  assert.equal(after.repairEnabled, false);
  assert.equal(after.focus, "save-list");

  const saved = await press(page, "save-list");
  assert.equal(saved.message, 'Error list was saved to file "err-My Bänk.v2.txt" .');
  assert.deepEqual(saved.files.get("err-My Bänk.v2.txt"), expected.get(Damaged).list);
  assert.equal((await state(page)).focus, "save-list"); // back where it was
  // Nothing fetched, nothing sent: the page itself, and the downloads it made of its own bytes.
  assert.deepEqual(page.requested.filter((url) => !url.startsWith("blob:")), [pageUrl]);
  if (screenshots) {
    mkdirSync(screenshots, { recursive: true });
    await page.send("Emulation.setDeviceMetricsOverride",
                    { width: 760, height: 640, deviceScaleFactor: 1, mobile: false });
    await page.evaluate("window.scrollTo(0, 0)");
    writeFileSync(join(screenshots, "web-page.png"), await page.screenshot());
    await page.send("Emulation.setDeviceMetricsOverride",
                    { width: 760, height: 900, deviceScaleFactor: 2, mobile: false });
    // 200 % zoom: the page laid out in half the CSS pixels, each drawn twice as large.
    await page.evaluate("document.body.style.zoom = '2'; window.scrollTo(0, 0)");
    await page.send("Emulation.setEmulatedMedia",
                    { features: [{ name: "prefers-color-scheme", value: "dark" }] });
    writeFileSync(join(screenshots, "web-page-dark-200.png"), await page.screenshot());
  }
});

test("a typed note is saved with the list, in the code page", async () => {
  const page = await openPage();
  await page.chooseFiles("#bank", [join(banks, "Other.D10")]);
  await page.waitFor("!document.getElementById('repair').disabled");
  await press(page, "repair");
  await page.evaluate(`(() => { const list = document.getElementById('list');
    list.value += 'checked é€ Ж😀'; list.dispatchEvent(new Event('input')); })()`);
  const saved = await press(page, "save-list");
  assert.deepEqual(saved.files.get("err-Other.txt"),
                   Buffer.concat([expected.get("Other.D10").list,
                                  Buffer.from([...Buffer.from("checked "), 0xe9, 0x80, 0x20, 0x3f, 0x3f])]));
});

test("a clean bank, an empty file, and a list not checked yet", async () => {
  const page = await openPage();
  await page.chooseFiles("#bank", [join(banks, "clean.d10")]);
  await page.waitFor("!document.getElementById('repair').disabled");
  const early = await press(page, "save-list");
  assert.equal(early.message, 'Nothing to save.\nFile "clean.d10" has not been checked yet.');
  assert.equal(early.files.size, 0);
  const clean = await press(page, "repair");
  assert.equal(clean.message, 'File "clean.d10" has no errors.');
  assert.equal(clean.files.size, 0);
  assert.equal((await press(page, "save-list")).message,
               'Nothing to save.\nFile "clean.d10" has no errors.');

  // Another bank: the list and the repair button start again, as "Choose other bank" does.
  await page.chooseFiles("#bank", [join(banks, "empty.d10")]);
  await page.waitFor("!document.getElementById('repair').disabled");
  assert.equal((await state(page)).list,
               'Brindle Sound bank "empty.d10".\nLIST OF SOUNDS with ERRORS:\n\n');
  const empty = await press(page, "repair");
  assert.equal(empty.message, 'File "empty.d10" has no errors.');
  assert.equal(expected.get("empty.d10").copy, null);
});

test("a bank the browser cannot read: the failure is shown, and the repair can be tried again",
     async () => {
  const page = await openPage();
  const gone = join(banks, "gone.d10");
  writeFileSync(gone, withErrorsAt(cleanBank(), [300]));
  await page.chooseFiles("#bank", [gone]);
  await page.waitFor("!document.getElementById('repair').disabled");
  // A file picker notes the file's size and time as it is chosen, and the browser refuses to
  // read a file changed since; a file set over the DevTools protocol is noted at its first use.
  assert.equal(await page.evaluate("document.getElementById('bank').files[0].size"), 29441);
  unlinkSync(gone);
  const failed = await press(page, "repair");
  assert.match(failed.message, /^Cannot read file "gone\.d10"\. .+/);
  assert.equal(failed.files.size, 0);
  assert.equal((await state(page)).repairEnabled, true);
  assert.equal((await press(page, "save-list")).message,
               'Nothing to save.\nFile "gone.d10" has not been checked yet.');
});
