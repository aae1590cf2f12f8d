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
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, truncateSync, unlinkSync,
         writeFileSync, openSync, writeSync, closeSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, afterEach, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";
import { cleanBank, generatedBank, repairedByCli, unusualNamesBank, withErrorsAt, writeLargeBank }
  from "./banks.mjs";
import { Browser, Engines, digestsInPage, digestsOfFile } from "./browser.mjs";
import { unzipSync } from "fflate";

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
const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));
const MiB = 1024 * 1024;

const Damaged = "My Bänk.v2.d10";
const Large = "large.d10";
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
const manyBanks = () => [
  ["a large.d10", withErrorsAt(cleanBank(24 * MiB + 3), [300, 12 * MiB])],
  ["clean.d10", cleanBank()], ["damaged.d10", withErrorsAt(cleanBank(), [300, 301, 9000])],
  ["short.d10", withErrorsAt(cleanBank(992), [300])], ["empty.d10", new Uint8Array(0)],
  ["UPPER.D10", withErrorsAt(cleanBank(), [5000])], ["notes.txt", Buffer.from("not a bank")],
  ["line\nfeed\u202e.d10", withErrorsAt(cleanBank(), [300])],
  ...Array.from({ length: 12 }, (_, number) => [`generated ${number}.d10`, generatedBank(7000 + number)]),
  ["z last.d10", withErrorsAt(cleanBank(), [300])]];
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
  // Long enough that a repair is still reading it when the next action comes, and of a size
  // that is no multiple of 256.
  const large = cleanBank(48 * MiB + 77);
  for (let slot = 0; slot < 55; ++slot)
    for (const at of [20, 100, 200]) large[slot * 256 + at] = 0xfe;
  for (let offset = 30000; offset < large.length; offset += 99991) large[offset] = 0xfe;
  writeFileSync(join(banks, Large), large);
  const changing = cleanBank(9 * MiB + 77);
  for (const at of [300, 301, 5000, 3 * MiB + 5, 8 * MiB + 1]) changing[at] = 0xfe;
  writeFileSync(join(banks, Changing), changing);
  const byCli = repairedByCli(cli, [Damaged, "clean.d10", "empty.d10", "Other.D10", Large,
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
  manyTotals = (failed = 0) => `20 banks: ${repairedCount - failed} repaired, ` +
    `${20 - repairedCount} without errors, ${failed} failed; 1 other files skipped;`;
  for (const [name, { copy, list }] of manyCli.files) {
    if (copy) manyExpected.set(`corr-${name}`, copy);
    if (list) manyExpected.set(`err-${name.slice(0, name.lastIndexOf("."))}.txt`, list);
  }
  if (needs("chromium", "firefox")) {
    writeLargeBank(join(banks, Huge), 512 * MiB, 3000);
    mkdirSync(join(work, "huge-cli"));
    repairedByCli(cli, [join(banks, Huge)], join(work, "huge-cli"));
  }
});
after(() => rmSync(work, { recursive: true, force: true }));

const InDownloads = "\nThis page handed it to your browser's downloads.";

// The ways a page may save a copy, set up before the page's own scripts: the largest copy it
// keeps in memory, and its save dialog, replaced (by one that answers with a file of the
// origin-private file system, or one that is cancelled) or taken away.
function routeSeams({ memoryCopyLimit, picker }) {
  window.BrindleTestSeams = { memoryCopyLimit };
  if (picker === "none") window.showSaveFilePicker = undefined;
  if (picker === "private file") window.showSaveFilePicker = async (options) => {
    window.pickerOptions = options;
    return (await navigator.storage.getDirectory())
      .getFileHandle(options.suggestedName, { create: true });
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

// The same for the presses and choices of `script`, run at once in the page; also counts the
// downloads and the messages. `afterMessage` runs while the message shows.
async function pressWith(page, script, afterMessage = async () => {}, timeout = 120000) {
  if (typeof script === "function") await script();
  else await page.evaluate(`(() => { ${script}; })()`);
  await page.waitFor("document.getElementById('message').open", timeout);
  const message = await page.evaluate("document.getElementById('message-text').textContent");
  await afterMessage();
  const downloads = await page.takeDownloads();
  await page.evaluate("document.getElementById('ok').click()");
  await page.waitFor("!document.getElementById('message').open");
  // An action ends after its message, as in the window; a second one would show its own.
  await page.waitFor("!document.body.hasAttribute('aria-busy')");
  await sleep(200);
  const messages = (await page.evaluate("document.getElementById('message').open")) ? 2 : 1;
  downloads.push(...await page.takeDownloads());
  const files = new Map(downloads.map(({ name, bytes }) => [name, bytes]));
  return { message, files, downloads: downloads.length, messages };
}

const state = (page) => page.evaluate(`({
  bankName: document.getElementById('bank-name').textContent,
  repairEnabled: !document.getElementById('repair').disabled,
  list: document.getElementById('list').value,
  listShows: !document.getElementById('list-area').hidden,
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

  const repaired = await press(page, "repair");
  // The command line's words, and where the page put the file.
  assert.equal(repaired.message, cliSaid(Damaged).slice(0, 2).join("\n") + InDownloads);
  assert.deepEqual([...repaired.files.keys()], [`corr-${Damaged}`]);
  assertSameBytes(repaired.files.get(`corr-${Damaged}`), expected.get(Damaged).copy, "the file");
  const after = await state(page);
  assert.equal(after.repairEnabled, false);
  assert.equal(after.listShows, true);
  assert.equal(after.focus, "save-list");

  const saved = await press(page, "save-list");
  assert.equal(saved.message, cliSaid(Damaged)[2] + InDownloads);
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
    await sleep(1100); // a later modification time
    change(path);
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
      const said = cliSaid(Changing).slice(0, 2).join("\n").replaceAll(Changing, `${row}.d10`);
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

if (routes.includes("with the save dialog cancelled")) {
  test("a save dialog cancelled: nothing claimed, nothing saved, the repair can be tried again",
       async () => {
    const page = await openPage(Routes["with the save dialog cancelled"]);
    await choose(page, Changing);
    const repaired = await press(page, "repair");
    assert.equal(repaired.message, cliSaid(Changing)[0] +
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
    assert.match(repaired.message, /^File "over memory\.d10" has \d+ errors\.\nA repaired copy of 300 MiB is more than this browser can save from a page, so none was made\. Repair the bank with the command line program brindle-fixer-cli instead\.$/);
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
    const repaired = await pressWith(page, "document.getElementById('repair').click()", async () => {
      copy = await page.takeDownloadDigests();
    }, 300000);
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
    await sleep(300);
    assert.equal(await page.evaluate("document.getElementById('message').open"), true);
    assert.match(await page.evaluate("document.getElementById('message-text').textContent"),
                 /^File "Other\.D10" has 1 errors\./);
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

// The outputs in the archive the page handed to the downloads, by their names.
const unpacked = (files) => {
  const archive = files.get("brindle-fixer-outputs.zip");
  assert.ok(archive, `no archive among ${[...files.keys()]}`);
  return new Map(Object.entries(unzipSync(new Uint8Array(archive)))
    .map(([path, bytes]) => [path.slice(path.lastIndexOf("/") + 1), Buffer.from(bytes)]));
};
const assertSameOutputs = (outputs) => {
  assert.deepEqual([...outputs.keys()].sort(), [...manyExpected.keys()].sort());
  for (const [name, bytes] of manyExpected) assertSameBytes(outputs.get(name), bytes, name);
};
// The files of the folder of many banks, chosen as the engine allows: Chromium takes the
// folder itself; Firefox's driver takes files only, all of them.
const chooseMany = (page) => engine === "chromium"
  ? page.chooseFiles("#folder", [Many])
  : page.chooseFiles("#banks", manyBanks().map(([name]) => join(Many, name)));

if (routes.includes("many banks")) {
  test("many banks chosen at once: every output as the command line writes it, in one archive",
       async () => {
    const page = await openPage();
    const run = await pressWith(page, () => chooseMany(page), async () => {}, 300000);
    assert.ok(run.message.startsWith(manyTotals()), run.message);
    assert.match(run.message, /error bytes in all\.\nThis page handed the archive/);
    assertSameOutputs(unpacked(run.files));
    const rows = await page.evaluate(`[...document.querySelectorAll("#summary-rows tr")]
      .map((row) => [...row.cells].map((cell) => cell.textContent))`);
    assert.equal(rows.length, 21);
    assert.deepEqual(rows.find(([name]) => name.endsWith("notes.txt")).slice(1),
                     ["", "skipped: not a .d10 bank file"]);
    assert.ok(rows.some(([name]) => name.endsWith("line\u240afeed<U+202E>.d10")));
    if (screenshots && engine === "chromium") {
      mkdirSync(screenshots, { recursive: true });
      await page.evaluate("document.querySelector('.many').scrollIntoView()");
      writeFileSync(join(screenshots, "web-page-many.png"), await page.screenshot(760, 900, 1));
    }
    const summary = await press(page, "save-summary");
    assert.match(summary.files.get("brindle-fixer-summary.txt").toString(), /\tskipped: not a \.d10 bank file\n/);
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
  test("a bank cut short during the run fails alone; a cancelled run makes no archive", async () => {
    const page = await openPage();
    const last = join(Many, "z last.d10");
    const run = await pressWith(page, async () => {
      await page.chooseFiles("#banks", manyBanks().map(([name]) => join(Many, name)));
      truncateSync(last, 100);
    }, async () => {}, 300000);
    writeFileSync(last, manyBanks().find(([name]) => name === "z last.d10")[1]);
    assert.ok(run.message.startsWith(manyTotals(1)), run.message);
    const outputs = unpacked(run.files);
    assert.equal(outputs.has("corr-z last.d10"), false);
    assert.equal(outputs.size, manyExpected.size - 2);
    const rows = await page.evaluate(`[...document.querySelectorAll("#summary-rows tr")]
      .map((row) => [...row.cells].map((cell) => cell.textContent))`);
    assert.match(rows.find(([name]) => name.endsWith("z last.d10"))[2], /^Cannot read file "z last\.d10"\./);

    const cancelled = await pressWith(page, async () => {
      await chooseMany(page);
      await page.waitFor("!document.getElementById('cancel').hidden");
      await page.evaluate("document.getElementById('cancel').click()");
    }, async () => {}, 300000);
    assert.match(cancelled.message, /\nCancelled: no archive was made\.$/);
    assert.equal(cancelled.downloads, 0);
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
    const run = await press(page, "in-place", undefined);
    assert.ok(run.message.startsWith(manyTotals()), run.message);
    assert.match(run.message, /\nEvery file written is in the folder you chose, beside its bank\.$/);
    assert.equal(run.downloads, 0);
    const inFolder = new Map((await page.evaluate(`(async () => {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("picked");
      const files = [];
      for await (const [name, handle] of folder.entries()) {
        const bytes = new Uint8Array(await (await handle.getFile()).arrayBuffer());
        let text = "";
        for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
        files.push([name, btoa(text)]);
      }
      return files; })()`)).map(([name, base64]) => [name, Buffer.from(base64, "base64")]));
    for (const [name, bytes] of manyBanks()) assertSameBytes(inFolder.get(name), Buffer.from(bytes), `${name}, untouched`);
    assertSameOutputs(new Map([...inFolder].filter(([name]) => !manyBanks().some(([bank]) => bank === name))));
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
     "2 banks: 1 repaired, 1 without errors, 0 failed; 0 other files skipped; 1 error bytes in " +
     "all.\nThis page handed the archive brindle-fixer-outputs.zip, with every file written, to " +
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
    const page = await openPage();
    await choose(page, Large);
    const repaired = await pressWith(page, script);
    assert.match(repaired.message, /^File "large\.d10" has 165 errors\./);
    assert.equal(repaired.messages, 1);
    assert.equal(repaired.downloads, 1);
    assertSameBytes(repaired.files.get(`corr-${Large}`), expected.get(Large).copy, "the file");
    const after = await state(page);
    assert.equal(after.bankName, `Bank name: ${Large}`);
    assert.equal(after.list.split("\n").length, 3 + 165 + 1);
    const saved = await pressWith(page, `document.getElementById("save-list").click();
                                         document.getElementById("save-list").click()`);
    assert.equal(saved.messages, 1);
    assert.equal(saved.downloads, 1);
    assertSameBytes(saved.files.get("err-large.txt"), expected.get(Large).list, "the file");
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
  webkit: ["in memory", "refused"],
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
