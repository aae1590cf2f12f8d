// The web page in Debian's browsers: banks chosen through input#bank or dropped, the buttons
// pressed and held, the files the page hands to the downloads (or writes through a file
// handle) caught and compared byte for byte with what brindle-fixer-cli repair --report writes
// for the same banks. Each way the page saves a copy is taken where a browser offers it:
// bytes in memory (every engine), the origin-private file system (Firefox from disk, Chromium
// served from a loopback server of the test's own), the save dialog (Chromium: replaced by one
// that answers with an origin-private file, or that is cancelled, as no headless browser can
// answer the real one), and the refusal where no route holds a copy (WebKit).
// Usage: node page_test.mjs BUILD_WEB_DIR BRINDLE_FIXER_CLI [SCREENSHOT_DIR] [ENGINE...]
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync,
         truncateSync, unlinkSync, utimesSync, writeFileSync, openSync, writeSync, closeSync, existsSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, afterEach, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";
import { cleanBank, generatedBank, repairedByCli, unusualNamesBank, withErrorsAt, writeLargeBank }
  from "./banks.mjs";
import { Browser, Engines, digestsInPage, digestsOfFile } from "./browser.mjs";
// The archive library the page itself is built with, as it pins it.
import { unzipSync } from "../../web/node_modules/fflate/esm/index.mjs";

const [buildWeb, cli, screenshots, ...chosenEngines] = process.argv.slice(2);
const engines = chosenEngines.length > 0 ? chosenEngines : Object.keys(Engines);
const pageFile = resolve(buildWeb, "brindle-fixer.html");
const fromDisk = pathToFileURL(pageFile).href;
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
// Of a bank with errors, which repair --report saved the list of (its last line): the repair's
// message, and the count alone, as a repair that wrote no copy says it (the line on the copy
// left out, a note on the bank's size kept).
const repairSaid = (name) => cliSaid(name).slice(0, -1).join("\n");
const countSaid = (name) => cliSaid(name).slice(0, -1).filter((_, index) => index !== 1).join("\n");
// `actual` holds the bytes of `wanted` (null for no file): a failure names the first byte that
// differs, instead of listing megabytes.
function assertSameBytes(actual, wanted, what) {
  if (actual === wanted || (actual && wanted && Buffer.from(actual).equals(wanted))) return;
  let differs = 0;
  while (actual && wanted && differs < Math.min(actual.length, wanted.length) &&
         actual[differs] === wanted[differs]) ++differs;
  assert.fail(`${what}: ${actual ? actual.length : "no file"} bytes, ${wanted ? wanted.length : "no file"} ` +
              `wanted; the first to differ at ${differs}`);
}
const MiB = 1024 * 1024;

const Damaged = "My Bänk.v2.d10";
// Of two slices and more, changed or cut right after the message.
const Changing = "changing later.d10";
const Bidi = "photo\u202egpj.d10";
// More than the page keeps in memory in any engine, and a bank of the size where Chromium
// gave up downloads held in memory, damaged all through.
const OverMemory = "over memory.d10";
const Huge = "huge.d10";
const hugeCopy = join(work, "huge-cli", `corr-${Huge}`);
// A folder of banks of every kind, and what brindle-fixer-cli repair --report writes for it:
// its outputs by name. The large bank comes first, so that a run is still at work when a test
// cancels it or removes the last bank.
const Many = join(work, "many");
let manyExpected;
let manyTotals; // the start of the summary's totals, with `failed` banks failed
let manyCount;  // how many error bytes brindle-fixer-cli counted in a bank of the folder, by name
// Made once, by the bank maker, as the tests ask for them often (and only read them).
let manyBanksMade = null;
const manyBanks = () => (manyBanksMade ??= [
  ["a large.d10", withErrorsAt(cleanBank(9 * MiB + 3), [300, 6 * MiB])],
  ["clean.d10", cleanBank()], ["damaged.d10", withErrorsAt(cleanBank(), [300, 301, 9000])],
  ["short.d10", withErrorsAt(cleanBank(992), [300])], ["empty.d10", new Uint8Array(0)],
  ["UPPER.D10", withErrorsAt(cleanBank(), [5000])], ["notes.txt", Buffer.from("not a bank")],
  ["line\nfeed\u202e.d10", withErrorsAt(cleanBank(), [300])],
  ...Array.from({ length: 12 }, (_, number) => [`generated ${number}.d10`, generatedBank(7000 + number)]),
  ["z last.d10", withErrorsAt(cleanBank(), [300])]]);
const needs = (...some) => engines.some((engine) => some.includes(engine));
before(async () => {
  mkdirSync(banks);
  const out = join(work, "cli");
  mkdirSync(out);
  writeFileSync(join(banks, Damaged), unusualNamesBank());
  writeFileSync(join(banks, "clean.d10"), cleanBank());
  writeFileSync(join(banks, "empty.d10"), new Uint8Array(0));
  writeFileSync(join(banks, "Other.D10"), withErrorsAt(cleanBank(), [300]));
  writeFileSync(join(banks, Bidi), withErrorsAt(cleanBank(), [300]));
  const changing = cleanBank(9 * MiB + 77);
  for (const at of [300, 301, 5000, 3 * MiB + 5, 8 * MiB + 1]) changing[at] = 0xfe;
  writeFileSync(join(banks, Changing), changing);
  const byCli = repairedByCli(cli, [Damaged, "clean.d10", "empty.d10", "Other.D10",
                                    Changing, Bidi].map((name) => join(banks, name)), out);
  expected = byCli.files;
  // It names the files it wrote by their path in its output folder; the page, by name.
  cliPrinted = byCli.printed.replaceAll(`${out}/`, "");
  if (needs("webkit")) writeLargeBank(join(banks, OverMemory), 300 * MiB, 1 << 20);
  mkdirSync(Many);
  for (const [name, bytes] of manyBanks()) writeFileSync(join(Many, name), bytes);
  mkdirSync(join(work, "many-cli"));
  const manyCli = repairedByCli(cli, manyBanks().map(([name]) => name).filter((name) => /\.d10$/i.test(name))
    .map((name) => join(Many, name)), join(work, "many-cli"));
  manyExpected = new Map();
  const repairedCount = [...manyCli.files.values()].filter(({ copy }) => copy).length;
  // `leftOut` banks with errors not chosen.
  manyTotals = (failed = 0, leftOut = 0) => `${20 - leftOut} banks: ` +
    `${repairedCount - leftOut - failed} repaired, ${20 - repairedCount} without errors, ` +
    `${failed} failed; 1 other file skipped;`;
  // Under its name in the archive, where a line feed cannot stand.
  for (const [name, { copy, list }] of manyCli.files) {
    const inArchive = name.replaceAll("\n", "_");
    if (copy) manyExpected.set(`corr-${inArchive}`, copy);
    if (list) manyExpected.set(`err-${inArchive.slice(0, inArchive.lastIndexOf("."))}.txt`, list);
  }
  manyCount = (name) => Number(manyCli.printed.split("\n")
    .find((line) => line.startsWith(`${join(Many, name)}: File `)).match(/has (\d+) errors/)[1]);
  if (needs("chromium", "firefox")) {
    writeLargeBank(join(banks, Huge), 512 * MiB, 3000);
    mkdirSync(join(work, "huge-cli"));
    repairedByCli(cli, [join(banks, Huge)], join(work, "huge-cli"));
  }
});
after(() => rmSync(work, { recursive: true, force: true }));

const InDownloads = "\nClosing this message hands it to your browser's downloads.";

// The ways a page may save a copy, set up before the page's own scripts: the largest copy it
// keeps in memory, and its save dialog, replaced (by one that answers with a file of the
// origin-private file system, or one that is cancelled) or taken away.
// `answer`: the name the dialog answers with (else the one it suggests); `room`: what the
// browser's storage says it has left for the page.
function routeSeams({ memoryCopyLimit, picker, answer, room }) {
  window.BrindleTestSeams = { memoryCopyLimit };
  if (room !== undefined) navigator.storage.estimate = async () => ({ quota: room, usage: 0 });
  if (picker === "none") window.showSaveFilePicker = undefined;
  if (picker === "private file") window.showSaveFilePicker = async (options) => {
    window.pickerOptions = options;
    return (await navigator.storage.getDirectory())
      .getFileHandle(answer ?? options.suggestedName, { create: true });
  };
  if (picker === "folder") window.showDirectoryPicker = async () =>
    (await navigator.storage.getDirectory()).getDirectoryHandle("picked", { create: true });
  if (picker === "cancelled") window.showSaveFilePicker = async () => {
    throw new DOMException("The user aborted a request.", "AbortError");
  };
}
const Routes = {
  "in memory": null,
  "through the origin-private file system": { memoryCopyLimit: MiB, picker: "none" },
  "through the save dialog": { memoryCopyLimit: MiB, picker: "private file" },
  "with the save dialog cancelled": { memoryCopyLimit: MiB, picker: "cancelled" },
};
// How many copies the page keeps in its folders of the origin-private file system.
const KeptCopies = `(async () => {
  let count = 0;
  const root = await navigator.storage.getDirectory();
  const copies = await root.getDirectoryHandle("brindle-fixer-copies");
  for await (const folder of copies.values())
    for await (const entry of folder.values()) count += entry.kind === "file" ? 1 : 0;
  return count;
})()`;

// A file of the origin-private file system's top, by name, as a Blob.
const privateFile = (name) => `(async () => (await (await navigator.storage.getDirectory())
  .getFileHandle(${JSON.stringify(name)})).getFile())()`;

function describeEngine(title, engine, pageUrl, routes) {
describe(title, () => {
let browser;
before(async () => { browser = await Browser.start(engine); });
afterEach(async () => { if (browser) await browser.closePages(); });
after(async () => { if (browser) await browser.close(); });

async function openPage(route = null) {
  const page = await browser.newPage(route ? { before: [routeSeams], argument: route } : {});
  await page.open(pageUrl);
  return page;
}

async function choose(page, name) {
  await page.chooseFiles("#bank", [join(banks, name)]);
  await page.waitFor("!document.getElementById('repair').disabled");
}

// Presses `button` and answers the message it shows; returns the message and the files it
// downloaded meanwhile, by name.
async function press(page, button, afterMessage) {
  return pressWith(page, `document.getElementById(${JSON.stringify(button)}).click()`, afterMessage);
}

// The actions the page has run so far (a press refused while another runs is none).
const actionsRun = (page) => page.evaluate("performance.getEntriesByName('action').length");

// The same for the presses and choices of `script`, run at once in the page; also counts the
// downloads and the actions the page ran for them. `afterMessage` runs while the message shows,
// `afterClose` once it is closed, when the page has handed its files to the downloads.
async function pressWith(page, script, afterMessage = async () => {}, timeout = 120000,
                         afterClose = async () => {}) {
  const actionsBefore = await actionsRun(page);
  if (typeof script === "function") await script();
  else await page.evaluate(`(() => { ${script}; })()`);
  await page.waitFor("document.getElementById('message').open", timeout);
  const message = await page.evaluate("document.getElementById('message-text').textContent");
  await afterMessage();
  const downloads = await page.takeDownloads();
  await page.evaluate("document.getElementById('ok').click()");
  await page.waitFor("!document.getElementById('message').open");
  // An action ends after its message, as in the window. A second one would have started with
  // the presses, before the first message showed, as the page runs a press at once.
  await page.waitFor("!document.body.hasAttribute('aria-busy')");
  const actions = await actionsRun(page) - actionsBefore;
  await afterClose();
  downloads.push(...await page.takeDownloads());
  const files = new Map(downloads.map(({ name, bytes }) => [name, bytes]));
  return { message, files, downloads: downloads.length, actions };
}

// Whether the element `id` is drawn, as a user sees it: it has a box on screen and is not made
// invisible (what its `hidden` property says may be overridden by a style).
const drawn = (id) => `(() => {
  const element = document.getElementById('${id}');
  return element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
})()`;

const state = (page) => page.evaluate(`({
  bankName: document.getElementById('bank-name').textContent,
  repairEnabled: !document.getElementById('repair').disabled,
  list: document.getElementById('list').value,
  listShows: ${drawn("list-area")},
  // A progress bar or a Cancel drawn while nothing runs would say that something does.
  busyShows: ${drawn("repair-run")} || ${drawn("repair-cancel")} || ${drawn("run")} ||
    ${drawn("cancel")},
  focus: document.activeElement && document.activeElement.id })`);

if (routes.includes("in memory")) {
test("a damaged bank: the repaired copy and the list, as the command line writes them",
     async () => {
  const page = await openPage();
  await choose(page, Damaged);
  const chosen = await state(page);
  assert.equal(chosen.bankName, `Bank name: ${Damaged}`);
  // Nothing listed yet reads as no list at all, not as a list without errors.
  assert.equal(chosen.listShows, false);
  assert.equal(chosen.busyShows, false);
  // A folder is offered where the engine chooses folders; WebKitGTK chooses files alone, and
  // the page says what to do there instead.
  assert.deepEqual(await page.evaluate(`[${drawn("folder")}, ${drawn("no-folder-chooser")}]`),
                   engine === "webkit" ? [false, true] : [true, false]);

  const repaired = await press(page, "repair");
  // The command line's words, and where the page put the file.
  assert.equal(repaired.message, repairSaid(Damaged) + InDownloads);
  assert.deepEqual([...repaired.files.keys()], [`corr-${Damaged}`]);
  assertSameBytes(repaired.files.get(`corr-${Damaged}`), expected.get(Damaged).copy, "the file");
  const after = await state(page);
  assert.equal(after.repairEnabled, false);
  assert.equal(after.listShows, true);
  assert.equal(after.busyShows, false);
  assert.equal(after.focus, "save-list");

  const saved = await press(page, "save-list");
  assert.equal(saved.message, cliSaid(Damaged).at(-1) + InDownloads);
  assertSameBytes(saved.files.get("err-My Bänk.v2.txt"), expected.get(Damaged).list, "the file");
  assert.equal((await state(page)).focus, "save-list"); // back where it was
  // Nothing fetched, nothing sent, nothing logged as an error: the page itself, and the
  // downloads it made of its own bytes.
  assert.deepEqual(page.requested.filter((url) => !url.startsWith("blob:") && url !== pageUrl), []);
  assert.deepEqual(page.problems, []);
  if (screenshots && engine === "chromium" && pageUrl === fromDisk) {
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
  await choose(page, "Other.D10");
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
  await choose(page, "clean.d10");
  const early = await press(page, "save-list");
  assert.equal(early.message, 'Nothing to save.\nFile "clean.d10" has not been checked yet.');
  assert.equal(early.downloads, 0);
  const clean = await press(page, "repair");
  assert.equal(clean.message, cliSaid("clean.d10")[0]);
  assert.equal(clean.downloads, 0);
  assert.equal((await state(page)).listShows, false); // a scan without errors lists none
  assert.equal((await press(page, "save-list")).message,
               'Nothing to save.\nFile "clean.d10" has no errors.');

  // Another bank: the list and the repair button start again, as "Choose other bank" does.
  await choose(page, "empty.d10");
  assert.equal((await state(page)).list,
               'Brindle Sound bank "empty.d10".\nLIST OF SOUNDS with ERRORS:\n\n');
  const empty = await press(page, "repair");
  // Said to be clean, and only 0 bytes long.
  assert.equal(empty.message, cliSaid("empty.d10").join("\n"));
  assert.equal(empty.downloads, 0);
});

test("a name shows its control characters, in the page and in its messages", async () => {
  const page = await openPage();
  await choose(page, Bidi);
  const shown = "photo<U+202E>gpj.d10";
  assert.equal((await state(page)).bankName, `Bank name: ${shown}`);
  const repaired = await press(page, "repair");
  assert.equal(repaired.message, `File "${shown}" has 1 errors.\n` +
               `Corrected file was saved as "corr-${shown}" !!!${InDownloads}`);
  // The file itself keeps its name.
  assertSameBytes(repaired.files.get(`corr-${Bidi}`), expected.get(Bidi).copy, "the file");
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
    change(path);
    // A later modification time, as a save by another program gives it, without waiting for one.
    if (existsSync(path)) {
      const later = new Date(Date.now() + 5000);
      utimesSync(path, later, later);
    }
    const repaired = await press(page, "repair");
    if (now && engine === "firefox") {
      assert.match(repaired.message, /^File "changing\.d10" has 1 errors\./);
      assertSameBytes(repaired.files.get("corr-changing.d10"), expected.get(now).copy, "the file");
      return;
    }
    assert.match(repaired.message, /^Cannot read file "changing\.d10"\. .+/);
    assert.equal(repaired.downloads, 0);
    assert.equal((await state(page)).repairEnabled, true);
    assert.equal((await press(page, "save-list")).message,
                 'Nothing to save.\nFile "changing.d10" has not been checked yet.');
  });
}
}

// The copy is made before the page says that it is saved: whatever happens to the bank once
// the message shows, what the page saved is the repair of the bank as it was read. An editor
// saving the bank again writes 1 MiB at three quarters of it; a failed copy cuts it short.
const overwrite = (path) => {
  const file = openSync(path, "r+");
  const damage = new Uint8Array(MiB).fill(0x41);
  for (let at = 0; at < damage.length; at += 97) damage[at] = 0xfe;
  writeSync(file, damage, 0, damage.length, Math.floor((9 * MiB) * 3 / 4));
  closeSync(file);
};
for (const [routeName, route] of Object.entries(Routes).filter(([name]) => routes.includes(name))) {
  if (route && route.picker === "cancelled") continue;
  for (const [row, change] of [["overwritten", overwrite], ["cut to 1 MiB", (path) => truncateSync(path, MiB)]]) {
    test(`saved ${routeName}: a bank ${row} right after the message is saved as it was read`,
         async () => {
      const path = join(work, `${row}.d10`);
      copyFileSync(join(banks, Changing), path);
      const page = await openPage(route);
      await page.chooseFiles("#bank", [path]);
      await page.waitFor("!document.getElementById('repair').disabled");
      let copy;
      const repaired = await press(page, "repair", async () => {
        change(path);
        if (route && route.picker === "private file")
          copy = (await page.evaluate(digestsInPage(privateFile(`corr-${row}.d10`))));
      });
      const said = repairSaid(Changing).replaceAll(Changing, `${row}.d10`);
      if (route && route.picker === "private file") {
        // Saved where the dialog said, under the name it suggested: no download.
        assert.equal(repaired.message, said);
        assert.equal(repaired.downloads, 0);
        assert.deepEqual(await page.evaluate("window.pickerOptions.suggestedName"), `corr-${row}.d10`);
        const { size, digests } = copy;
        const cliCopy = join(work, "changing-copy");
        writeFileSync(cliCopy, expected.get(Changing).copy);
        assert.deepEqual({ size, digests }, await digestsOfFile(cliCopy));
        return;
      }
      assert.equal(repaired.message, said + InDownloads);
      assertSameBytes(repaired.files.get(`corr-${row}.d10`), expected.get(Changing).copy, "the file");
      if (route) {
        // Kept in the browser's storage for the download, and removed at the next choice.
        assert.equal(await page.evaluate(KeptCopies), 1);
        await choose(page, "clean.d10");
        await page.waitFor(`${KeptCopies}.then((count) => count === 0)`);
      }
    });
  }
}

// A large bank's repair shows how far it has come and can be cancelled: held at a slice of its
// copy, Cancel gives the copy up (no file; the count, and why), and the repair can be tried again.
if (routes.includes("in memory")) {
  test("a large bank's repair cancelled: no copy, its count, and the repair can be tried again",
       async () => {
    const page = await openPage();
    await choose(page, Changing);
    await page.evaluate(`(() => {
      window.BrindleTestSeams = window.BrindleTestSeams || {};
      window.BrindleTestSeams.beforeRead = (from) => from !== ${8 * MiB} ? undefined
        : new Promise((resolve) => { window.heldRead = true; window.releaseRead = resolve; });
    })()`);
    const cancelled = await pressWith(page, async () => {
      await page.evaluate("document.getElementById('repair').click()");
      await page.waitFor(`window.heldRead === true && ${drawn("repair-run")}`);
      assert.equal(await page.evaluate("document.activeElement.id"), "repair-cancel");
      await page.evaluate("document.getElementById('repair-cancel').click()");
      await page.evaluate("(() => { window.BrindleTestSeams.beforeRead = undefined; window.releaseRead(); })()");
    });
    assert.equal(cancelled.message, `${countSaid(Changing)}\nCancelled: no repaired copy was made.`);
    assert.equal(cancelled.downloads, 0);
    assert.equal((await state(page)).repairEnabled, true);
    assert.equal(await page.evaluate(drawn("repair-run")), false);
    const repaired = await press(page, "repair");
    assertSameBytes(repaired.files.get(`corr-${Changing}`), expected.get(Changing).copy, "the copy");
  });
}

// A bank written to while it is read (another program saving it, near its start and its end):
// held before a slice of its copy, the bank is changed, and no copy is saved, whatever the engine
// lets a read of a changed file do. Firefox reads it as it now is, without a failure: the page
// finds the change itself, reading the first and the last slice again.
if (routes.includes("in memory")) {
  test("a bank written to near both ends while it is read: no copy, and why", async () => {
    const path = join(work, "rewritten.d10");
    copyFileSync(join(banks, Changing), path);
    const size = statSync(path).size;
    const page = await openPage();
    await page.chooseFiles("#bank", [path]);
    await page.waitFor("!document.getElementById('repair').disabled");
    await page.evaluate(`(() => {
      window.BrindleTestSeams = window.BrindleTestSeams || {};
      window.BrindleTestSeams.beforeRead = (from) => from !== ${8 * MiB} ? undefined
        : new Promise((resolve) => { window.heldRead = true; window.releaseRead = resolve; });
    })()`);
    const repaired = await pressWith(page, async () => {
      await page.evaluate("document.getElementById('repair').click()");
      await page.waitFor("window.heldRead === true");
      const file = openSync(path, "r+");
      for (const at of [100, size - 100]) writeSync(file, Buffer.from([1, 2, 3, 4]), 0, 4, at);
      closeSync(file);
      const later = new Date(Date.now() + 5000);
      utimesSync(path, later, later);
      await page.evaluate("(() => { window.BrindleTestSeams.beforeRead = undefined; window.releaseRead(); })()");
    });
    assert.equal(repaired.downloads, 0);
    const count = countSaid(Changing).replaceAll(Changing, "rewritten.d10");
    if (engine === "firefox")
      assert.equal(repaired.message, `${count}\nCannot read file "rewritten.d10". It was changed ` +
                   "while it was read, so no repaired copy was made.");
    else
      assert.match(repaired.message, new RegExp(`^${count}\nCannot read file "rewritten\\.d10"\\. .+$`));
    assert.equal((await state(page)).repairEnabled, true);
  });
}

// The guards of the routes: a copy of exactly the memory limit stays in memory (the dialog,
// cancelled here, is never asked); a dialog answered with the bank's own name saves nothing;
// and the storage's room is weighed against the copy's size.
if (routes.includes("with the save dialog cancelled")) {
  test("a copy of exactly the memory limit is kept in memory", async () => {
    const size = readFileSync(join(banks, Changing)).length;
    const page = await openPage({ memoryCopyLimit: size, picker: "cancelled" });
    await choose(page, Changing);
    const repaired = await press(page, "repair");
    assert.equal(repaired.message, repairSaid(Changing) + InDownloads);
    assertSameBytes(repaired.files.get(`corr-${Changing}`), expected.get(Changing).copy, "the file");
  });
}
if (routes.includes("through the save dialog")) {
  test("a save dialog answered with the bank's own name: nothing saved", async () => {
    const page = await openPage({ memoryCopyLimit: MiB, picker: "private file", answer: Changing });
    await choose(page, Changing);
    const repaired = await press(page, "repair");
    assert.equal(repaired.message, `${countSaid(Changing)}\nThe repaired copy was not saved: ` +
                 `"${Changing}" is the bank's own name, and the bank is never replaced.`);
    assert.equal(repaired.downloads, 0);
    assert.equal((await state(page)).repairEnabled, true);
  });
}
if (routes.includes("through the origin-private file system")) {
  test("too little room in the browser's storage: nothing made, and why", async () => {
    const page = await openPage({ memoryCopyLimit: MiB, picker: "none", room: 2 * MiB });
    await choose(page, Changing);
    const repaired = await press(page, "repair");
    assert.equal(repaired.message, `${countSaid(Changing)}\nA repaired copy of 10 MiB needs ` +
                 "more room than this browser has left for the page (1 MiB), so none was made. " +
                 "Make room, or repair the bank with the command line program brindle-fixer-cli.");
    assert.equal(repaired.downloads, 0);
  });
}

if (routes.includes("with the save dialog cancelled")) {
  test("a save dialog cancelled: nothing claimed, nothing saved, the repair can be tried again",
       async () => {
    const page = await openPage(Routes["with the save dialog cancelled"]);
    await choose(page, Changing);
    const repaired = await press(page, "repair");
    assert.equal(repaired.message, countSaid(Changing) +
                 "\nThe repaired copy was not saved: no file was chosen for it.");
    assert.equal(repaired.downloads, 0);
    const after = await state(page);
    assert.equal(after.repairEnabled, true);
    assert.equal(after.listShows, true);
  });
}

if (routes.includes("refused")) {
  test("a copy larger than any route of the browser holds is refused before it is made",
       async () => {
    const page = await openPage();
    await choose(page, OverMemory);
    const repaired = await press(page, "repair");
    assert.match(repaired.message, /^File "over memory\.d10" has \d+ errors\.\nThe file is 314,572,800 bytes long; a whole bank has 29,441\.\nA repaired copy of 300 MiB is more than this browser can save from a page, so none was made\. Repair the bank with the command line program brindle-fixer-cli instead\.$/);
    assert.equal(repaired.downloads, 0);
    assert.equal((await state(page)).repairEnabled, true);
  });
}

if (routes.includes("huge")) {
  test("512 MiB with an error byte every 3 KB: the copy complete, as the command line's",
       { timeout: 600000 }, async () => {
    // Where a save dialog is offered, none answers: the origin-private route.
    const page = await openPage({ picker: "none" });
    await choose(page, Huge);
    let copy;
    const repaired = await pressWith(page, "document.getElementById('repair').click()",
                                     async () => {}, 300000, async () => {
      copy = await page.takeDownloadDigests();
    });
    assert.match(repaired.message, /^File "huge\.d10" has \d+ errors\.\nCorrected file was saved as "corr-huge\.d10" !!!\n/);
    assert.deepEqual(copy.map(({ name, failure }) => [name, failure]), [[`corr-${Huge}`, undefined]]);
    const { size, digests } = copy[0];
    assert.deepEqual({ size, digests }, await digestsOfFile(hugeCopy));
  });
}

if (engine === "chromium" && routes.includes("in memory")) {
  test("a held Enter presses Repair once: no Save, no second message", async () => {
    const page = await openPage();
    await choose(page, "Other.D10");
    await page.evaluate("document.getElementById('repair').focus()");
    await page.holdKey("Enter", 8, () => page.waitFor("document.getElementById('message').open"));
    // Every repeat has reached the page by now: none closed the message or pressed again.
    assert.equal(await page.evaluate("document.getElementById('message').open"), true);
    assert.equal(await actionsRun(page), 1);
    assert.match(await page.evaluate("document.getElementById('message-text').textContent"),
                 /^File "Other\.D10" has 1 errors\./);
    // The copy goes to the downloads as the message closes, not under it.
    assert.deepEqual(await page.takeDownloads(), []);
    await page.evaluate("document.getElementById('ok').click()");
    await page.waitFor("!document.body.hasAttribute('aria-busy')"); // the action has ended
    assert.deepEqual((await page.takeDownloads()).map(({ name }) => name), ["corr-Other.D10"]);
  });
}

// A File made in the page, named `name`, of the bytes given in base64.
const fileInPage = (name, bytes) => `new File([Uint8Array.from(atob(${
  JSON.stringify(Buffer.from(bytes).toString("base64"))}), (c) => c.charCodeAt(0))], ${
  JSON.stringify(name)})`;
// Drops `files` (expressions) on the page, as a file manager does.
const dropInPage = (...files) => `(() => { const data = new DataTransfer();
  for (const file of [${files.join(", ")}]) data.items.add(file);
  document.dispatchEvent(new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true }));
  document.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true })); })()`;
// Chooses `file` through the file input, as its dialog does.
const chooseInPage = (file) => `(() => { const data = new DataTransfer(); data.items.add(${file});
  const input = document.getElementById("bank"); input.files = data.files;
  input.dispatchEvent(new Event("change", { bubbles: true })); })()`;

// The archive the page handed to the downloads, as a user's unpacker meets it: every checksum
// verified (Debian's unzip -t), every entry a plain file made on Unix under a path that stays in
// its folder, and unpacked into an empty folder, beside which nothing lands. Its files, by their
// paths in it.
const UnsafeEntry = /^\/|\\|[\u0000-\u001f\u007f]|(^|\/)\.{1,2}(\/|$)/;
function unpacked(files) {
  const archive = files.get("brindle-fixer-outputs.zip");
  assert.ok(archive, `no archive among ${[...files.keys()]}`);
  const place = mkdtempSync(join(work, "unpacked-"));
  try {
    const zip = join(place, "outputs.zip");
    writeFileSync(zip, archive);
    const tested = spawnSync("unzip", ["-tq", zip], { encoding: "utf8" });
    assert.equal(tested.status, 0, `unzip -t: ${tested.stdout}${tested.stderr}`);
    // 7-Zip, which Windows users open archives with, finds no header at odds with another.
    const sevenZip = spawnSync("7z", ["t", zip], { encoding: "utf8" });
    assert.equal(sevenZip.status, 0, `7z t: ${sevenZip.stdout}${sevenZip.stderr}`);
    assert.doesNotMatch(sevenZip.stdout, /Headers Error|Warnings/);
    // Python's zipfile checks every entry and unpacks them all.
    const python = spawnSync("python3", ["-c", "import sys, zipfile\n" +
      "archive = zipfile.ZipFile(sys.argv[1])\n" +
      "assert archive.testzip() is None\n" +
      "archive.extractall(sys.argv[2])", zip, join(place, "by-python")], { encoding: "utf8" });
    assert.equal(python.status, 0, `python3 zipfile: ${python.stderr}`);
    rmSync(join(place, "by-python"), { recursive: true, force: true });
    const entries = Object.keys(unzipSync(new Uint8Array(archive)));
    for (const entry of entries) assert.doesNotMatch(entry, UnsafeEntry);
    const listed = execFileSync("zipinfo", [zip], { encoding: "utf8" }).split("\n").slice(2, -2);
    assert.equal(listed.length, entries.length);
    for (const line of listed) assert.match(line, /^-rw-r--r-- +\S+ unx /);
    execFileSync("unzip", ["-qq", zip, "-d", join(place, "into")]);
    assert.deepEqual(readdirSync(place).sort(), ["into", "outputs.zip"]);
    const found = new Map();
    const walk = (folder, prefix) => {
      for (const name of readdirSync(folder)) {
        const path = join(folder, name);
        if (statSync(path).isDirectory()) walk(path, `${prefix}${name}/`);
        else found.set(prefix + name, readFileSync(path));
      }
    };
    walk(join(place, "into"), "");
    return found;
  } finally {
    rmSync(place, { recursive: true, force: true });
  }
}
const byName = (outputs) =>
  new Map([...outputs].map(([path, bytes]) => [path.slice(path.lastIndexOf("/") + 1), bytes]));
const assertSameOutputs = (outputs, expected = manyExpected) => {
  assert.deepEqual([...outputs.keys()].sort(), [...expected.keys()].sort());
  for (const [name, bytes] of expected) assertSameBytes(outputs.get(name), bytes, name);
};
const summaryRows = (page) => page.evaluate(`[...document.querySelectorAll("#summary-rows tr")]
  .map((row) => [...row.cells].map((cell) => cell.textContent))`);
const rowOf = (rows, name) => {
  const row = rows.find(([path]) => path === name || path.endsWith(`/${name}`));
  assert.ok(row, `no row of ${name} among ${rows.map(([path]) => path)}`);
  return row;
};
// The files of the folder of many banks, chosen as the engine allows: Chromium takes the
// folder itself; the drivers of Firefox and WebKit take files only, all of them but, in
// WebKit's, the bank whose name holds a line feed, which WebDriver takes for the end of a name.
const manyInput = engine === "chromium" ? "folder" : "banks";
const lineFeedChosen = engine !== "webkit";
const chosenBanks = () => manyBanks().filter(([name]) => lineFeedChosen || !name.includes("\n"));
const chosenTotals = (failed = 0) => manyTotals(failed, lineFeedChosen ? 0 : 1);
const chosenExpected = () =>
  new Map([...manyExpected].filter(([name]) => lineFeedChosen || !name.includes("line_feed")));
const chooseMany = (page) => engine === "chromium"
  ? page.chooseFiles("#folder", [Many])
  : page.chooseFiles("#banks", chosenBanks().map(([name]) => join(Many, name)));
// Holds the next run of many banks before it reads the bank named `name`, until the test
// calls window.release() in the page.
const holdAt = (page, name) => page.evaluate(`(() => {
  window.BrindleTestSeams = window.BrindleTestSeams || {};
  window.heldAt = null;
  window.BrindleTestSeams.beforeBank = (path) => {
    if (path !== ${JSON.stringify(name)} && !path.endsWith(${JSON.stringify(`/${name}`)})) return;
    window.heldAt = path;
    return new Promise((resolve) => { window.release = resolve; });
  };
})()`);
// What brindle-fixer-cli says of the one failing bank among `banks`, made in a folder of their
// own (a name ending in "/" makes a folder), after the bank's name.
function cliFailure(banks, failing) {
  const folder = mkdtempSync(join(work, "cli-failure-"));
  for (const [name, bytes] of banks)
    if (name.endsWith("/")) mkdirSync(join(folder, name));
    else writeFileSync(join(folder, name), bytes);
  const run = spawnSync(resolve(cli), ["repair", "--report", ...banks.map(([name]) => name)
    .filter((name) => !name.endsWith("/"))], { cwd: folder, encoding: "utf8" });
  rmSync(folder, { recursive: true, force: true });
  const line = run.stderr.split("\n").find((text) => text.startsWith(`brindle-fixer-cli: ${failing}: `));
  assert.ok(line, run.stderr);
  return line.slice(`brindle-fixer-cli: ${failing}: `.length);
}

if (routes.includes("many banks")) {
  test("many banks chosen at once: every output as the command line writes it, in an archive " +
       "every unzip accepts; the totals first, the rows in a file manager's order", async () => {
    const page = await openPage();
    await page.evaluate(`document.getElementById(${JSON.stringify(manyInput)}).focus()`);
    const run = await pressWith(page, () => chooseMany(page), async () => {}, 300000);
    assert.ok(run.message.startsWith(chosenTotals()), run.message);
    assert.match(run.message, /error bytes in all\.\nClosing this message hands the archive/);
    const outputs = unpacked(run.files);
    assertSameOutputs(byName(outputs), chosenExpected());
    const rows = await summaryRows(page);
    assert.equal(rows.length, chosenBanks().length);
    const names = rows.map(([path]) => path.slice(path.lastIndexOf("/") + 1));
    assert.ok(names.indexOf("generated 2.d10") < names.indexOf("generated 10.d10"), String(names));
    assert.deepEqual(rowOf(rows, "notes.txt").slice(1), ["", "skipped: not a .d10 bank file"]);
    // Where each output is, as the archive names it; a name's controls shown, not acting.
    const folder = engine === "chromium" ? "many/" : "";
    if (lineFeedChosen) {
      assert.deepEqual(rowOf(rows, "line\u240afeed<U+202E>.d10").slice(1),
                       ["1", `in the archive as "${folder}corr-line_feed<U+202E>.d10" and ` +
                             `"${folder}err-line_feed<U+202E>.txt"`]);
      assert.ok(outputs.has(`${folder}corr-line_feed\u202e.d10`));
    }
    assert.equal((await state(page)).focus, manyInput);
    assert.equal(await page.evaluate(`document.getElementById("summary-totals")
      .compareDocumentPosition(document.querySelector("#summary table")) & Node.DOCUMENT_POSITION_FOLLOWING`),
                 4);
    if (screenshots && engine === "chromium") {
      mkdirSync(screenshots, { recursive: true });
      await page.evaluate("document.querySelector('.many').scrollIntoView()");
      writeFileSync(join(screenshots, "web-page-many.png"), await page.screenshot(760, 900, 1));
    }
    const summary = (await press(page, "save-summary")).files.get("brindle-fixer-summary.txt").toString();
    assert.ok(summary.startsWith(chosenTotals()), summary);
    assert.match(summary, /\tskipped: not a \.d10 bank file\n/);
    assert.doesNotMatch(summary, /[\u0000-\u0008\u000b-\u001f\u007f\u202e]/);
  });

  test("many banks dropped: the same outputs", async () => {
    const page = await openPage();
    const dropped = manyBanks().filter(([name]) => name !== "a large.d10")
      .map(([name, bytes]) => fileInPage(name, bytes));
    const run = await pressWith(page, dropInPage(...dropped), async () => {}, 300000);
    const outputs = unpacked(run.files);
    assertSameOutputs(new Map([...outputs, ...[...manyExpected].filter(([name]) => name.includes("a large"))]));
  });

  // Chromium reads a removed bank of a chosen folder as it was; one cut short it refuses, as
  // Firefox does.
  test("a bank cut short during the run fails alone", async () => {
    const page = await openPage();
    const last = join(Many, "z last.d10");
    // Held before any bank is read, so that the last is read once it is cut.
    await holdAt(page, "a large.d10");
    const run = await pressWith(page, async () => {
      await page.chooseFiles("#banks", chosenBanks().map(([name]) => join(Many, name)));
      await page.waitFor("window.heldAt !== null");
      truncateSync(last, 100);
      await page.evaluate("window.release()");
    }, async () => {}, 300000);
    writeFileSync(last, manyBanks().find(([name]) => name === "z last.d10")[1]);
    assert.ok(run.message.startsWith(chosenTotals(1)), run.message);
    const outputs = byName(unpacked(run.files));
    assert.equal(outputs.has("corr-z last.d10"), false);
    assert.equal(outputs.size, chosenExpected().size - 2);
    assert.match(rowOf(await summaryRows(page), "z last.d10")[2], /^Cannot read file "z last\.d10"\./);
  });

  // Cancel while the run waits before a bank: that bank and those after it are not started;
  // what came before went nowhere, since the archive is not made.
  for (const [moment, held] of [["before the first bank", "a large.d10"],
                                ["in the middle", "generated 3.d10"],
                                ["before the last bank", "z last.d10"]]) {
    test(`a run cancelled ${moment}: no archive, and rows that say so`, async () => {
      const page = await openPage();
      await holdAt(page, held);
      const run = await pressWith(page, async () => {
        await page.chooseFiles("#banks", chosenBanks().map(([name]) => join(Many, name)));
        await page.waitFor("window.heldAt !== null");
        const during = await page.evaluate(`({
          progress: document.getElementById("progress-text").textContent,
          focus: document.activeElement.id })`);
        assert.match(during.progress, new RegExp(`^Bank \\d+ of ${chosenBanks().length - 1}: ${held}$`));
        assert.equal(during.focus, "cancel");
        await page.evaluate("(document.getElementById('cancel').click(), window.release())");
      }, async () => {}, 300000);
      assert.match(run.message, /\nCancelled: no archive was made\.$/);
      assert.equal(run.downloads, 0);
      const rows = await summaryRows(page);
      const heldAt = rows.findIndex(([path]) => path === held);
      const banks = rows.filter(([path]) => path !== "notes.txt");
      const notStarted = rows.slice(heldAt).filter(([path]) => path !== "notes.txt");
      for (const [, errors, result] of notStarted) assert.deepEqual([errors, result], ["", "not started: cancelled"]);
      const before = rows.slice(0, heldAt).filter(([path]) => path !== "notes.txt");
      const cancelled = before.filter(([, , result]) => result === "not written: cancelled, so no archive was made");
      for (const [, , result] of before)
        assert.ok(result === "not written: cancelled, so no archive was made" || / has no errors\./.test(result), result);
      assert.ok(run.message.startsWith(`${banks.length} banks: 0 repaired, ${before.length - cancelled.length} without errors, ` +
                                       `0 failed${cancelled.length ? `, ${cancelled.length} cancelled` : ""}, ` +
                                       `${notStarted.length} not started; 1 other file skipped;`), run.message);
      assert.equal(banks.length, chosenBanks().length - 1);
    });
  }

  // Names that some system reads as folders or controls, and outputs that would land on each
  // other, on a bank or on a folder: nothing leaves its folder, nothing is written twice.
  test("hostile names: entries that stay in their folder, case twins and taken names refused",
       async () => {
    const tree = join(work, "tree");
    const damaged = withErrorsAt(cleanBank(), [300]);
    // A name of 251 bytes, whose outputs' names no disk takes; one name in its two Unicode
    // forms, composed and decomposed.
    const long = `${"l".repeat(247)}.d10`;
    const top = [["\\..\\..\\evil.d10", damaged], ["a\\..\\corr-a\\..\\x.d10", damaged],
                 ["c:d.d10", damaged], ["A.d10", damaged], ["a.d10", damaged], ["y.D10", damaged],
                 ["y.d10", damaged], ["x.d10", damaged], ["corr-x.d10", cleanBank()],
                 [long, damaged], ["caf\u00e9.d10", damaged], ["cafe\u0301.d10", damaged]];
    mkdirSync(join(tree, "sub", "corr-z.d10"), { recursive: true });
    for (const [name, bytes] of top) writeFileSync(join(tree, name), bytes);
    writeFileSync(join(tree, "sub", "z.d10"), damaged);
    writeFileSync(join(tree, "sub", "corr-z.d10", "notes.txt"), "not a bank");
    const page = await openPage();
    const run = await pressWith(page, () => engine === "chromium"
      ? page.chooseFiles("#folder", [tree])
      : page.chooseFiles("#banks", top.map(([name]) => join(tree, name))), async () => {}, 300000);
    const folder = engine === "chromium" ? "tree/" : "";
    const outputs = unpacked(run.files);
    assert.deepEqual([...outputs.keys()].sort(), [
      "corr-_.._.._evil.d10", "err-_.._.._evil.txt", "corr-a_.._corr-a_.._x.d10",
      "err-a_.._corr-a_.._x.txt", "corr-c_d.d10", "err-c_d.txt", "corr-A.d10", "err-A.txt",
      "corr-y.D10", "err-y.txt"].map((name) => folder + name).sort()
      .concat(outputs.has(`${folder}corr-caf\u00e9.d10`)
        ? [`${folder}corr-caf\u00e9.d10`, `${folder}err-caf\u00e9.txt`]
        : [`${folder}corr-cafe\u0301.d10`, `${folder}err-cafe\u0301.txt`]).sort());
    const rows = await summaryRows(page);
    const refused = (name) => rowOf(rows, name)[2];
    assert.equal(refused("a.d10"), `not written: cannot write "${folder}corr-a.d10": Another bank in ` +
                 "this call was saved under that name in other letter case, which Windows and macOS " +
                 "take for the same name.");
    assert.equal(refused("y.d10"), `not written: cannot write "${folder}corr-y.d10": Another bank in ` +
                 "this call was saved under that name in other letter case, which Windows and macOS " +
                 "take for the same name.");
    assert.equal(refused("x.d10"), "not written: " + cliFailure(
      [["x.d10", damaged], ["corr-x.d10", cleanBank()]], "x.d10").replace('"corr-x.d10"', `"${folder}corr-x.d10"`));
    // Refused in the command line's words, with its count; the rest are written.
    assert.equal(refused(long), `not written: cannot write "${folder}corr-${long}": Cannot create ` +
                 `file "${folder}corr-${long}". File name too long.`);
    assert.equal(rowOf(rows, long)[1], "1");
    assert.match(cliFailure([[long, damaged]], long), /^cannot write "corr-l+\.d10": Cannot create file ".*\/corr-l+\.d10"\. File name too long\.$/);
    // Of one name in two forms, the later is refused for what differs.
    assert.deepEqual(rows.filter(([path]) => path.normalize("NFC").endsWith("caf\u00e9.d10"))
      .map(([, , text]) => text.replace(/"[^"]*"/, "NAME")).sort(), [
      'in the archive as NAME and "' + (outputs.has(`${folder}corr-caf\u00e9.d10`)
        ? `${folder}err-caf\u00e9.txt` : `${folder}err-cafe\u0301.txt`) + '"',
      "not written: cannot write NAME: Another bank in this call was saved under that name with " +
      "its accented letters written another way (another Unicode form), which macOS takes for " +
      "the same name."].sort());
    assert.equal(rowOf(rows, "\\..\\..\\evil.d10")[2],
                 `in the archive as "${folder}corr-_.._.._evil.d10" and "${folder}err-_.._.._evil.txt"`);
    if (engine === "chromium")
      assert.equal(refused("z.d10"), "not written: " + cliFailure(
        [["z.d10", damaged], ["corr-z.d10/", null]], "z.d10").replace('"corr-z.d10"', '"tree/sub/corr-z.d10"'));

    // Names a script gives its files, dropped: each output lands in the archive's top.
    const scripted = await pressWith(page, dropInPage(...["../../up.d10", "/abs.d10", "c:\\w.d10"]
      .map((name) => fileInPage(name, damaged))), async () => {}, 300000);
    for (const entry of unpacked(scripted.files).keys()) assert.doesNotMatch(entry, /\//);
  });

  test("a big file that is no bank beside two banks: not read, not counted", async () => {
    const folder = join(work, "with-video");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "one.d10"), withErrorsAt(cleanBank(), [300]));
    writeFileSync(join(folder, "two.d10"), withErrorsAt(cleanBank(), [400]));
    const video = join(folder, "video.mp4");
    writeFileSync(video, "");
    truncateSync(video, 300 * MiB);
    const page = await openPage();
    const run = await pressWith(page, () => page.chooseFiles("#banks", ["one.d10", "two.d10", "video.mp4"]
      .map((name) => join(folder, name))), async () => {}, 300000);
    assert.equal(run.message, "2 banks: 2 repaired, 0 without errors, 0 failed; 1 other file skipped; " +
                 "2 error bytes in all.\nClosing this message hands the archive brindle-fixer-outputs.zip, with " +
                 "every file written, to your browser's downloads.");
    assert.deepEqual([...unpacked(run.files).keys()].sort(),
                     ["corr-one.d10", "corr-two.d10", "err-one.txt", "err-two.txt"]);
  });

  // A browser that cannot decode a name hands the file over with U+FFFD in it: the totals count
  // such files, as their outputs' names are not the banks' own.
  test("a name the browser could not read: counted in the totals", async () => {
    const page = await openPage();
    const run = await pressWith(page, dropInPage(fileInPage("old\ufffd.d10", withErrorsAt(cleanBank(), [300])),
                                                 fileInPage("notes.txt", Buffer.from("not a bank"))));
    assert.match(run.message, /^1 bank: 1 repaired, 0 without errors, 0 failed; 1 other file skipped; 1 file with a name this browser could not read in full; 1 error byte in all\.\n/);
  });

  // Runs that have nothing to write say so, and hand over no archive.
  for (const [row, files, message] of [
    ["no bank among the files", [["notes.txt", "not a bank"], ["picture.jpg", "not one either"]],
     "0 banks: 0 repaired, 0 without errors, 0 failed; 2 other files skipped; 0 error bytes in all.\n" +
     "No bank was repaired: none of the 2 files you chose is a .d10 bank file."],
    ["only clean banks", [["clean.d10", cleanBank()], ["notes.txt", "not a bank"]],
     "1 bank: 0 repaired, 1 without errors, 0 failed; 1 other file skipped; 0 error bytes in all.\n" +
     "No archive was made: no bank needed a file written."],
  ]) {
    test(`a run with ${row}: said so, and no archive`, async () => {
      const folder = mkdtempSync(join(work, "nothing-"));
      for (const [name, bytes] of files) writeFileSync(join(folder, name), bytes);
      const page = await openPage();
      const run = await pressWith(page, () => page.chooseFiles("#banks", files.map(([name]) => join(folder, name))));
      assert.equal(run.message, message);
      assert.equal(run.downloads, 0);
    });
  }
}

if (engine === "chromium" && routes.includes("many banks")) {
  // A page opened from disk in Chromium, its save dialog taken away: no route but memory.
  test("an archive larger than the browser can save: refused, saying how large and what to do",
       async () => {
    const page = await openPage({ memoryCopyLimit: MiB, picker: "none" });
    const run = await pressWith(page, () => page.chooseFiles("#banks", ["damaged.d10", "UPPER.D10"]
      .map((name) => join(Many, name))));
    assert.equal(run.message, "The archive of these banks' outputs could come to 2 MiB, more than " +
                 "this browser can save from a page, so none was made. Choose fewer banks at a " +
                 "time, or repair them with the command line program brindle-fixer-cli.");
    assert.equal(run.downloads, 0);
  });

  test("an empty folder chosen: said so", async () => {
    const empty = mkdtempSync(join(work, "empty-"));
    const page = await openPage();
    const run = await pressWith(page, () => page.chooseFiles("#folder", [empty]));
    assert.match(run.message, /^No bank was repaired: the browser handed over no file\./);
    assert.equal(run.downloads, 0);
  });

  // Chromium hands a page opened from disk a dropped folder it cannot walk by its entries. Its
  // handle of the folder leaves out the one file whose name holds a line feed.
  test("a folder dropped: its banks repaired into the archive", async () => {
    const page = await openPage();
    const run = await pressWith(page, () => page.dropFiles([Many]), async () => {}, 300000);
    assert.match(run.message, /^19 banks: .* 1 other file skipped;/);
    const outputs = unpacked(run.files);
    assert.ok([...outputs.keys()].every((path) => path.startsWith("many/")), String([...outputs.keys()]));
    const named = byName(outputs);
    assert.deepEqual([...named.keys()].sort(),
                     [...manyExpected.keys()].filter((name) => !name.includes("line_feed")).sort());
    for (const [name, bytes] of named) assertSameBytes(bytes, manyExpected.get(name), name);
  });
}

if (engine === "chromium" && routes.includes("many banks")) {
  // Chromium cannot open a file whose name is not UTF-8 (copied from an old Windows disk): that
  // one gets its row, with the browser's reason, and the rest of the folder is repaired.
  // Chromium's folder input reads a backslash in a folder's name as a separator; the page joins
  // the pieces again, and the archive writes the backslashes "_" as in file names.
  test("a folder chosen whose folder has backslashes in its name: one folder in the archive",
       async () => {
    const tree = join(work, "backslashes");
    mkdirSync(join(tree, "bs\\..\\..\\dir"), { recursive: true });
    writeFileSync(join(tree, "bs\\..\\..\\dir", "x.d10"), withErrorsAt(cleanBank(), [300]));
    const page = await openPage();
    const run = await pressWith(page, () => page.chooseFiles("#folder", [tree]), async () => {}, 300000);
    assert.deepEqual([...unpacked(run.files).keys()].sort(),
                     ["backslashes/bs_.._.._dir/corr-x.d10", "backslashes/bs_.._.._dir/err-x.txt"]);
  });

  test("a folder dropped with a name that is not UTF-8: the rest repaired, that one's row says why",
       async () => {
    const folder = join(work, "latin-1");
    mkdirSync(folder, { recursive: true });
    const damaged = withErrorsAt(cleanBank(), [300]);
    writeFileSync(join(folder, "ok.d10"), damaged);
    writeFileSync(Buffer.concat([Buffer.from(`${folder}/caf`), Buffer.from([0xe9]), Buffer.from(".d10")]),
                  damaged);
    const page = await openPage();
    const run = await pressWith(page, () => page.dropFiles([folder]), async () => {}, 300000);
    const rows = await summaryRows(page);
    assert.match(run.message, /^2 banks: 1 repaired, 0 without errors, 1 failed; 0 other files skipped; 1 file with a name this browser could not read in full;/, JSON.stringify(rows));
    assert.deepEqual([...unpacked(run.files).keys()].sort(), ["latin-1/corr-ok.d10", "latin-1/err-ok.txt"]);
    const other = rows.find(([path]) => !path.endsWith("ok.d10"));
    assert.ok(other, String(rows.map(([path]) => path)));
    // Chromium gives such a file no name at all: the replacement character stands for it.
    assert.match(other[2], /^Cannot read file "latin-1\/\ufffd"\. .+/);
  });
}

if (routes.includes("many banks in place")) {
  test("a folder repaired in place: every output beside its bank, as the command line writes it",
       async () => {
    const page = await openPage({ picker: "folder" });
    // The folder the replaced dialog answers with, filled as a user's folder of banks.
    for (const [name, bytes] of manyBanks())
      await page.evaluate(`(async () => {
        const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("picked", { create: true });
        const writable = await (await folder.getFileHandle(${JSON.stringify(name)}, { create: true })).createWritable();
        await writable.write(Uint8Array.from(atob(${JSON.stringify(Buffer.from(bytes).toString("base64"))}), (c) => c.charCodeAt(0)));
        await writable.close(); })()`);
    // A folder in the way of one output: that bank fails as the command line says, with its
    // count, and writes nothing.
    await page.evaluate(`(async () => (await (await navigator.storage.getDirectory())
      .getDirectoryHandle("picked")).getDirectoryHandle("corr-damaged.d10", { create: true }))()`);
    const run = await press(page, "in-place", undefined);
    assert.ok(run.message.startsWith(manyTotals(1)), run.message);
    assert.match(run.message, /\nEvery file written is in the folder you chose, beside its bank\.$/);
    assert.equal(run.downloads, 0);
    const rows = await summaryRows(page);
    const damaged = manyBanks().find(([name]) => name === "damaged.d10")[1];
    assert.deepEqual(rowOf(rows, "damaged.d10").slice(1), [String(manyCount("damaged.d10")),
      "not written: " + cliFailure([["damaged.d10", damaged], ["corr-damaged.d10/", null]], "damaged.d10")]);
    assert.equal(rowOf(rows, "UPPER.D10")[2], 'beside the bank as "corr-UPPER.D10" and "err-UPPER.txt"');
    const inFolder = new Map((await page.evaluate(`(async () => {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("picked");
      const files = [];
      for await (const [name, handle] of folder.entries()) {
        if (handle.kind !== "file") continue;
        const bytes = new Uint8Array(await (await handle.getFile()).arrayBuffer());
        let text = "";
        for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
        files.push([name, btoa(text)]);
      }
      return files; })()`)).map(([name, base64]) => [name, Buffer.from(base64, "base64")]));
    for (const [name, bytes] of manyBanks()) assertSameBytes(inFolder.get(name), Buffer.from(bytes), `${name}, untouched`);
    // Beside the banks, names are the banks' own, as the command line writes them.
    const expectedHere = new Map([...manyExpected].filter(([name]) => !name.includes("damaged"))
      .map(([name, bytes]) => [name.replaceAll("line_feed", "line\nfeed"), bytes]));
    const outputsHere = new Map([...inFolder].filter(([name]) => !manyBanks().some(([bank]) => bank === name)));
    assert.deepEqual([...outputsHere.keys()].sort(), [...expectedHere.keys()].sort());
    for (const [name, bytes] of expectedHere) assertSameBytes(outputsHere.get(name), bytes, name);
  });
}

if (routes.includes("in memory")) {
test("a dropped bank is taken whatever the case of its .d10; another file is refused with why",
     async () => {
  const page = await openPage();
  const other = fileInPage("Other.D10", readFileSync(join(banks, "Other.D10")));
  await page.evaluate(dropInPage(other));
  await page.waitFor("!document.getElementById('repair').disabled");
  assert.equal((await state(page)).bankName, "Bank name: Other.D10");
  for (const [files, why] of [
    [[fileInPage("notes\n.txt", Buffer.from("not a bank"))],
     '"notes\u240a.txt" is not a bank file: only .d10 files can be loaded.'],
    // Several files are many banks, each repaired in turn; the bank shown stays.
    [[other, fileInPage("second.d10", cleanBank())],
     "2 banks: 1 repaired, 1 without errors, 0 failed; 0 other files skipped; 1 error byte in " +
     "all.\nClosing this message hands the archive brindle-fixer-outputs.zip, with every file written, to " +
     "your browser's downloads."],
  ]) {
    const refused = await pressWith(page, dropInPage(...files));
    assert.equal(refused.message, why);
    assert.equal((await state(page)).bankName, "Bank name: Other.D10");
  }
  const repaired = await press(page, "repair");
  assertSameBytes(repaired.files.get("corr-Other.D10"), expected.get("Other.D10").copy, "the file");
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
    // The second action comes in the same task as the press, so the repair is still running
    // however small the bank.
    const page = await openPage();
    await choose(page, "Other.D10");
    const repaired = await pressWith(page, script);
    assert.match(repaired.message, /^File "Other\.D10" has 1 errors\./);
    assert.equal(repaired.actions, 1);
    assert.equal(repaired.downloads, 1);
    assertSameBytes(repaired.files.get("corr-Other.D10"), expected.get("Other.D10").copy, "the file");
    const after = await state(page);
    assert.equal(after.bankName, "Bank name: Other.D10");
    assert.equal(after.list.split("\n").length, 3 + 1 + 1);
    const saved = await pressWith(page, `document.getElementById("save-list").click();
                                         document.getElementById("save-list").click()`);
    assert.equal(saved.actions, 1);
    assert.equal(saved.downloads, 1);
    assertSameBytes(saved.files.get("err-Other.txt"), expected.get("Other.D10").list, "the file");
  });
}
}
});
}

// Each engine from disk, as users open the page, with the routes it takes there; Chromium
// also served, where its origin-private file system works.
const EngineRoutes = {
  chromium: ["in memory", "with the save dialog cancelled", "many banks"],
  firefox: ["in memory", "through the origin-private file system", "huge", "many banks",
            "many banks in place"],
  webkit: ["in memory", "refused", "many banks"],
};
for (const engine of engines) describeEngine(`${engine}, from disk`, engine, fromDisk, EngineRoutes[engine]);

if (engines.includes("chromium")) {
  const server = createServer((request, response) => {
    if (request.url !== "/brindle-fixer.html") return response.writeHead(404).end();
    response.writeHead(200, { "content-type": "text/html; charset=utf-8" }).end(readFileSync(pageFile));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  after(() => server.close());
  describeEngine("chromium, served", "chromium",
                 `http://127.0.0.1:${server.address().port}/brindle-fixer.html`,
                 ["through the origin-private file system", "through the save dialog", "huge",
                  "many banks in place"]);
}
