// The web page in headless Chromium and Firefox ESR, opened from disk: banks chosen through
// input#bank or dropped, the buttons pressed, the files handed to the downloads caught and
// compared byte for byte with what brindle-fixer-cli repair --report writes for the same banks.
// Usage: node page_test.mjs BUILD_WEB_DIR BRINDLE_FIXER_CLI [SCREENSHOT_DIR] [ENGINE...]
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";
import { cleanBank, repairedByCli, unusualNamesBank, withErrorsAt } from "./banks.mjs";
import { Browser, Engines } from "./browser.mjs";

const [buildWeb, cli, screenshots, ...chosenEngines] = process.argv.slice(2);
const engines = chosenEngines.length > 0 ? chosenEngines : Object.keys(Engines);
const pageUrl = pathToFileURL(resolve(buildWeb, "brindle-fixer.html")).href;
const work = mkdtempSync(join(tmpdir(), "brindle-page-"));
const banks = join(work, "banks");
let expected;
let cliPrinted;
// What brindle-fixer-cli said of the bank named `name`: its lines, without the path before each.
const cliSaid = (name) => {
  const prefix = `${join(banks, name)}: `;
  return cliPrinted.split("\n").filter((line) => line.startsWith(prefix))
    .map((line) => line.slice(prefix.length));
};

const Damaged = "My Bänk.v2.d10";
const Large = "large.d10";
before(async () => {
  mkdirSync(banks);
  const out = join(work, "cli");
  mkdirSync(out);
  writeFileSync(join(banks, Damaged), unusualNamesBank());
  writeFileSync(join(banks, "clean.d10"), cleanBank());
  writeFileSync(join(banks, "empty.d10"), new Uint8Array(0));
  writeFileSync(join(banks, "Other.D10"), withErrorsAt(cleanBank(), [300]));
  // Long enough that a repair is still reading it when the next action comes, and of a size
  // that is no multiple of 256.
  const large = cleanBank(48 * 1024 * 1024 + 77);
  for (let slot = 0; slot < 55; ++slot)
    for (const at of [20, 100, 200]) large[slot * 256 + at] = 0xfe;
  for (let offset = 30000; offset < large.length; offset += 99991) large[offset] = 0xfe;
  writeFileSync(join(banks, Large), large);
  const byCli = repairedByCli(cli, [Damaged, "clean.d10", "empty.d10", "Other.D10", Large]
    .map((name) => join(banks, name)), out);
  expected = byCli.files;
  // It names the files it wrote by their path in its output folder; the page, by name.
  cliPrinted = byCli.printed.replaceAll(`${out}/`, "");
});
after(() => rmSync(work, { recursive: true, force: true }));

for (const engine of engines) describe(engine, () => {
let browser;
before(async () => { browser = await Browser.start(engine); });
after(async () => { if (browser) await browser.close(); });

async function openPage() {
  const page = await browser.newPage();
  await page.open(pageUrl);
  return page;
}

const InDownloads = "\nYour browser keeps it with your downloads.";

// Presses `button` and answers the message it shows; returns the message and the files it
// downloaded meanwhile, by name.
async function press(page, button) {
  return pressWith(page, `document.getElementById(${JSON.stringify(button)}).click()`);
}

// The same for the presses and choices of `script`, run at once in the page; also counts the
// downloads and the messages.
async function pressWith(page, script) {
  await page.evaluate(`(() => { ${script}; })()`);
  await page.waitFor("document.getElementById('message').open", 120000);
  const message = await page.evaluate("document.getElementById('message-text').textContent");
  await page.evaluate("document.getElementById('ok').click()");
  await page.waitFor("!document.getElementById('message').open");
  // An action ends after its message, as in the window; a second one would show its own.
  await page.waitFor("!document.body.hasAttribute('aria-busy')");
  await new Promise((resolve) => setTimeout(resolve, 200));
  const messages = (await page.evaluate("document.getElementById('message').open")) ? 2 : 1;
  const downloads = await page.takeDownloads();
  const files = new Map(downloads.map(({ name, bytes }) => [name, bytes]));
  return { message, files, downloads: downloads.length, messages };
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
  // The command line's words, and where the page put the file.
  assert.equal(repaired.message, cliSaid(Damaged).slice(0, 2).join("\n") + InDownloads);
  assert.deepEqual([...repaired.files.keys()], [`corr-${Damaged}`]);
  assert.deepEqual(repaired.files.get(`corr-${Damaged}`), expected.get(Damaged).copy);
  const after = await state(page);
  assert.equal(after.repairEnabled, false);
  assert.equal(after.focus, "save-list");

  const saved = await press(page, "save-list");
  assert.equal(saved.message, cliSaid(Damaged)[2] + InDownloads);
  assert.deepEqual(saved.files.get("err-My Bänk.v2.txt"), expected.get(Damaged).list);
  assert.equal((await state(page)).focus, "save-list"); // back where it was
  // Nothing fetched, nothing sent, nothing logged as an error: the page itself, and the
  // downloads it made of its own bytes.
  assert.deepEqual(page.requested.filter((url) => !url.startsWith("blob:") && url !== pageUrl), []);
  assert.deepEqual(page.problems, []);
  if (screenshots && engine === "chromium") {
    mkdirSync(screenshots, { recursive: true });
    await page.evaluate("window.scrollTo(0, 0)");
    writeFileSync(join(screenshots, "web-page.png"), await page.screenshot(760, 700, 1));
    // 200 % zoom: the page laid out in half the CSS pixels, each drawn twice as large.
    await page.evaluate("document.body.style.zoom = '2'; window.scrollTo(0, 0)");
    await page.darkColours();
    writeFileSync(join(screenshots, "web-page-dark-200.png"), await page.screenshot(760, 900, 2));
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
  assert.equal(clean.message, cliSaid("clean.d10")[0]);
  assert.equal(clean.files.size, 0);
  assert.equal((await press(page, "save-list")).message,
               'Nothing to save.\nFile "clean.d10" has no errors.');

  // Another bank: the list and the repair button start again, as "Choose other bank" does.
  await page.chooseFiles("#bank", [join(banks, "empty.d10")]);
  await page.waitFor("!document.getElementById('repair').disabled");
  assert.equal((await state(page)).list,
               'Brindle Sound bank "empty.d10".\nLIST OF SOUNDS with ERRORS:\n\n');
  const empty = await press(page, "repair");
  assert.equal(empty.message, cliSaid("empty.d10")[0]);
  assert.equal(expected.get("empty.d10").copy, null);
});

// A bank changed or removed after it was chosen: never read as a shorter bank, never copied
// in part. The page notes the file's size as it is chosen, as a file picker does. Chromium
// also refuses to read a file whose modification time changed since; Firefox reads such a file
// as it now is, and then the whole repair is of that content.
for (const [row, change, now] of [
  ["removed", (path) => unlinkSync(path), null],
  ["cut short", (path) => writeFileSync(path, cleanBank(100)), null],
  ["changed, of the same size", (path) => writeFileSync(path, readFileSync(join(banks, "Other.D10"))),
   "Other.D10"],
]) {
  test(`a bank ${row} after it was chosen: a read failure, or all of it as it now is`, async () => {
    const page = await openPage();
    const path = join(banks, "changing.d10");
    writeFileSync(path, withErrorsAt(cleanBank(), [299, 5000]));
    await page.chooseFiles("#bank", [path]);
    await page.waitFor("!document.getElementById('repair').disabled");
    await new Promise((resolve) => setTimeout(resolve, 1100)); // a later modification time
    change(path);
    const repaired = await press(page, "repair");
    if (now && engine === "firefox") {
      assert.match(repaired.message, /^File "changing\.d10" has 1 errors\./);
      assert.deepEqual(repaired.files.get("corr-changing.d10"), expected.get(now).copy);
      return;
    }
    assert.match(repaired.message, /^Cannot read file "changing\.d10"\. .+/);
    assert.equal(repaired.downloads, 0);
    assert.equal((await state(page)).repairEnabled, true);
    assert.equal((await press(page, "save-list")).message,
                 'Nothing to save.\nFile "changing.d10" has not been checked yet.');
  });
}

// A File made in the page, named `name`, of the bytes given in base64.
const fileInPage = (name, bytes) => `new File([Uint8Array.from(atob(${
  JSON.stringify(Buffer.from(bytes).toString("base64"))}), (c) => c.charCodeAt(0))], ${
  JSON.stringify(name)})`;
// Drops `file` (an expression) on the page, as a file manager does.
const dropInPage = (file) => `(() => { const data = new DataTransfer(); data.items.add(${file});
  document.dispatchEvent(new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true }));
  document.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true })); })()`;
// Chooses `file` through the file input, as its dialog does.
const chooseInPage = (file) => `(() => { const data = new DataTransfer(); data.items.add(${file});
  const input = document.getElementById("bank"); input.files = data.files;
  input.dispatchEvent(new Event("change", { bubbles: true })); })()`;

test("a dropped bank is taken whatever the case of its .d10; any other file is not", async () => {
  const page = await openPage();
  await page.evaluate(dropInPage(fileInPage("Other.D10", readFileSync(join(banks, "Other.D10")))));
  await page.waitFor("!document.getElementById('repair').disabled");
  assert.equal((await state(page)).bankName, "Bank name: Other.D10");
  await page.evaluate(dropInPage(fileInPage("notes.txt", Buffer.from("not a bank"))));
  assert.equal((await state(page)).bankName, "Bank name: Other.D10");
  const repaired = await press(page, "repair");
  assert.deepEqual(repaired.files.get("corr-Other.D10"), expected.get("Other.D10").copy);
});

// One press, one action, on the bank it started with: another bank chosen or dropped while a
// repair runs is refused, and a second press while an action runs does nothing.
const intruder = () => fileInPage("intruder.d10", withErrorsAt(cleanBank(), [300]));
for (const [row, script] of [
  ["another bank chosen during a repair", `document.getElementById("repair").click(); ${chooseInPage(intruder())}`],
  ["another bank dropped during a repair", `document.getElementById("repair").click(); ${dropInPage(intruder())}`],
  ["Repair pressed twice", `document.getElementById("repair").click(); document.getElementById("repair").click()`],
]) {
  test(`${row}: one repair of the bank it started with`, async () => {
    const page = await openPage();
    await page.chooseFiles("#bank", [join(banks, Large)]);
    await page.waitFor("!document.getElementById('repair').disabled");
    const repaired = await pressWith(page, script);
    assert.match(repaired.message, /^File "large\.d10" has 165 errors\./);
    assert.equal(repaired.messages, 1);
    assert.equal(repaired.downloads, 1);
    assert.deepEqual(repaired.files.get(`corr-${Large}`), expected.get(Large).copy);
    const after = await state(page);
    assert.equal(after.bankName, `Bank name: ${Large}`);
    assert.equal(after.list.split("\n").length, 3 + 165 + 1);
    const saved = await pressWith(page, `document.getElementById("save-list").click();
                                         document.getElementById("save-list").click()`);
    assert.equal(saved.messages, 1);
    assert.equal(saved.downloads, 1);
    assert.deepEqual(saved.files.get("err-large.txt"), expected.get(Large).list);
  });
}
});
