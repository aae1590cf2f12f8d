// The core compiled to WebAssembly against the native build, under node: for many generated
// banks, the repaired copy (fed in slices of every size) and the saved list are byte for byte
// what brindle-fixer-cli writes. Usage: node core_property.mjs BUILD_WEB_DIR BRINDLE_FIXER_CLI
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import test from "node:test";
import { BankSession, CopyInMemory, CopyNotSaved, repairBanks }
  from "../../web/bank_session.mjs";
import { cleanBank, generatedBank, repairedByCli, unusualNamesBank, withErrorsAt }
  from "./banks.mjs";

const [buildWeb, cli] = process.argv.slice(2);
const cliPath = cli;
const BrindleCore = createRequire(import.meta.url)(resolve(buildWeb, "brindle_core.js"));
const loadCore = () => BrindleCore({ wasmBinary: readFileSync(resolve(buildWeb, "brindle_core.wasm")) });

// A chosen file as the browser gives it, over bytes in memory.
const fileOf = (name, bytes) => {
  const blob = new Blob([bytes]);
  return { name, size: blob.size, slice: (from, to) => blob.slice(from, to) };
};

// The page's copy in memory, as its smaller copies are kept: saved under its own name, once
// complete.
const inMemory = (session, made) => async () => {
  const copy = new CopyInMemory();
  return {
    write: (bytes) => copy.write(bytes),
    close: async () => {
      made.blob = await copy.close();
      return { savedAs: session.repairedName(), note: "" };
    },
    abort: () => copy.abort(),
  };
};

// The page's list in memory, as it is saved: its bytes once complete, under its own name.
const listInMemory = (made) => async (name) => {
  const copy = new CopyInMemory();
  return {
    write: (bytes) => copy.write(bytes),
    close: async () => {
      made.bytes = Buffer.from(await (await copy.close()).arrayBuffer());
      return { savedAs: name, note: "" };
    },
    abort: () => copy.abort(),
  };
};

// The page's work on one bank, through the page's own session script: the repair command,
// then the export; the copy reads the bank in slices of `sliceSize`.
async function repairInCore(core, name, bytes, sliceSize) {
  const session = new BankSession(core, fileOf(name, bytes), sliceSize);
  const made = {};
  const repaired = await session.repair(session.newList(), inMemory(session, made));
  const copy = made.blob ? Buffer.from(await made.blob.arrayBuffer()) : null;
  const list = {};
  const saved = await session.save(repaired.list, listInMemory(list));
  session.forget();
  // Unsigned, as every byte that leaves the core: a checksum over them must see 0xE4, not -28.
  return { copy, list: list.bytes ?? null, listShows: repaired.listShows,
           repairMessage: repaired.message, saveMessage: saved.message };
}

test("the WebAssembly core writes what brindle-fixer-cli writes", async () => {
  const core = await loadCore();
  const work = mkdtempSync(join(tmpdir(), "brindle-web-"));
  try {
    const folder = join(work, "banks");
    const out = join(work, "out");
    mkdirSync(folder);
    mkdirSync(out);
    const banks = new Map([["My Bänk.v2.d10", unusualNamesBank()],
                           ["clean.d10", cleanBank()],
                           ["empty.d10", new Uint8Array(0)],
                           ["€ and Ж.D10", withErrorsAt(cleanBank(), [267, 268])],
                           // Its last, short block ends with a drop still pending.
                           ["pending at the end.d10",
                            withErrorsAt(cleanBank(), [300, cleanBank().length - 1])]]);
    for (let number = 0; number < 60; ++number)
      banks.set(`generated ${number}.d10`, generatedBank(20261215 + number));
    for (const [name, bytes] of banks) writeFileSync(join(folder, name), bytes);
    const expected = repairedByCli(cli, [...banks.keys()].map((name) => join(folder, name)), out);

    // The command line names its files by their path in the output folder; the page by name,
    // and it adds a line that says where a file it hands over went.
    // Each line it prints begins with the bank's path, which the page has no need to say.
    let printed = expected.printed.replaceAll(`${out}/`, "");
    for (const name of banks.keys()) printed = printed.replaceAll(`${join(folder, name)}: `, "");
    // Slices smaller than the scan wants, and the page's own; core_repair feeds the command
    // slices of every size natively.
    const sliceSizes = [256, 4 << 20];
    let number = 0;
    for (const [name, bytes] of banks) {
      const page = await repairInCore(core, name, bytes, sliceSizes[number++ % sliceSizes.length]);
      const cliFiles = expected.files.get(name);
      assert.deepEqual(page.copy, cliFiles.copy, `the copy of ${name}`);
      assert.deepEqual(page.list, cliFiles.list, `the list of ${name}`);
      assert.ok(printed.includes(page.repairMessage + "\n"), page.repairMessage);
      // The list shows once it lists an error byte, as in the window.
      assert.equal(page.listShows, page.copy !== null, `whether the list of ${name} shows`);
      if (page.list) assert.ok(printed.includes(page.saveMessage + "\n"), page.saveMessage);
      else assert.equal(page.saveMessage, `Nothing to save.\nFile "${name}" has no errors.`);
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});

// A read that delivers fewer bytes than the bank held when it was chosen is a read failure,
// before the scan or during the copy: no copy, and nothing claimed about an unread bank.
test("a short read fails the repair", async () => {
  const core = await loadCore();
  const bank = withErrorsAt(cleanBank(cleanBank().length + 5000), [300]);
  for (const [row, deliver, checked] of [
    ["nothing at all", () => new Uint8Array(0), false],
    ["the first bytes short", (from, to) => bank.subarray(from, Math.min(to, 100)), false],
    // Short past the slices the scan takes (8 KiB each, to 32 KiB).
    ["a slice of the copy short", (from, to) => bank.subarray(from, from < 32768 ? to : to - 1), true],
  ]) {
    const file = { name: "x.d10", size: bank.length,
                   slice: (from, to) => new Blob([deliver(from, Math.min(to, bank.length))]) };
    const session = new BankSession(core, file, 8192);
    const made = {};
    let aborted = false;
    const repaired = await session.repair(session.newList(), async () => {
      const copy = await inMemory(session, made)();
      return { ...copy, abort: () => { aborted = true; return copy.abort(); } };
    });
    assert.equal(repaired.failed, true, row);
    assert.equal(made.blob, undefined, row);
    assert.equal(aborted, checked, row); // a copy begun is given up
    // Once the scan completed, its count comes first, as the command line prints it.
    assert.equal(repaired.message, (checked ? 'File "x.d10" has 1 errors.\n' +
                 "The file is 34,441 bytes long; a whole bank has 29,441.\n" : "") +
                 'Cannot read file "x.d10". The file was changed or removed after it was chosen.', row);
    // After a failed scan the bank is not checked; after a failed copy its scan still stands.
    const list = {};
    await session.save(repaired.list, listInMemory(list));
    assert.equal(list.bytes !== undefined, checked, row);
    session.forget();
  }
});

// Where the copy could not be saved (no file chosen, too large for the browser), the message
// says how many error bytes the list holds and why no copy was saved, and claims no copy.
test("a copy that cannot be saved is not announced", async () => {
  const core = await loadCore();
  const session = new BankSession(core, fileOf("x\u202e.d10", withErrorsAt(cleanBank(), [300, 301])));
  const repaired = await session.repair(session.newList(), async () => {
    throw new CopyNotSaved("No file was chosen.");
  });
  assert.equal(repaired.failed, true);
  assert.equal(repaired.listShows, true);
  assert.equal(repaired.message, 'File "x<U+202E>.d10" has 2 errors.\nNo file was chosen.');
  const list = {};
  await session.save(repaired.list, listInMemory(list));
  assert.notEqual(list.bytes, undefined); // the list stands
  session.forget();
});

// A file shorter than a whole bank gets its verdict with a line that says how short it is, in
// the page as in the window and on the command line.
test("short files are called short", async () => {
  const core = await loadCore();
  for (const [size, note] of [
    [0, "The file is only 0 bytes long; a whole bank has 29,441."],
    [992, "The file is only 992 bytes long; a whole bank has 29,441."],
    [10000, "The file is only 10,000 bytes long; a whole bank has 29,441."],
    [29440, "The file is only 29,440 bytes long; a whole bank has 29,441."],
    [29441, null],
  ]) {
    const repaired = await repairInCore(core, "b.d10", cleanBank(size), 4096);
    assert.equal(repaired.repairMessage,
                 'File "b.d10" has no errors.' + (note ? `\n${note}` : ""), `${size} bytes`);
  }
});

// The rows of a run over `files`, through the page's flow for many banks.
async function rowsOfRun(core, files, outputs, options) {
  const run = await repairBanks(core, files, outputs, options);
  try {
    return run.rows();
  } finally {
    run.forget();
  }
}

// Outputs kept in memory by their paths, as the page's archive takes them: each whole.
function outputsInMemory(made) {
  return {
    inArchive: false,
    open: async (path) => {
      const copy = new CopyInMemory();
      return { write: (bytes) => copy.write(bytes),
               close: async () => made.set(path, Buffer.from(await (await copy.close()).arrayBuffer())),
               abort: () => copy.abort() };
    },
  };
}

// A folder of banks of every kind, through the page's flow for many banks, writes what
// brindle-fixer-cli repair --report writes for the same files; a bank that cannot be read fails
// alone, and a cancelled run starts no other bank and leaves nothing of the bank it was on.
test("many banks at once, as the command line repairs them", async () => {
  const core = await loadCore();
  const work = mkdtempSync(join(tmpdir(), "brindle-batch-"));
  try {
    const folder = join(work, "banks");
    const out = join(work, "out");
    mkdirSync(folder);
    mkdirSync(out);
    const banks = new Map([["damaged.d10", withErrorsAt(cleanBank(), [300, 301])],
                           ["clean.d10", cleanBank()],
                           ["short.d10", withErrorsAt(cleanBank(10000), [300])],
                           ["empty.d10", new Uint8Array(0)],
                           ["UPPER.D10", withErrorsAt(cleanBank(), [5000])],
                           ["line\nfeed\u202e.d10", withErrorsAt(cleanBank(), [300])],
                           ["notes.txt", Buffer.from("not a bank")],
                           ["large.d10", withErrorsAt(cleanBank(5 << 20), [300, 3 << 20])]]);
    for (let number = 0; number < 12; ++number)
      banks.set(`generated ${number}.d10`, generatedBank(20261216 + number));
    for (const [name, bytes] of banks) writeFileSync(join(folder, name), bytes);
    const names = [...banks.keys()];
    const cli = repairedByCli(cliPath, names.filter((name) => /\.d10$/i.test(name))
      .map((name) => join(folder, name)), out);
    const made = new Map();
    const files = names.map((name) => ({ folders: [], file: fileOf(name, banks.get(name)) }));
    const rows = await rowsOfRun(core, files, outputsInMemory(made));
    for (const [name, { copy, list }] of cli.files) {
      const base = name.slice(0, name.lastIndexOf("."));
      assert.deepEqual(made.get(`corr-${name}`) || null, copy, `the copy of ${JSON.stringify(name)}`);
      assert.deepEqual(made.get(`err-${base}.txt`) || null, list, `the list of ${JSON.stringify(name)}`);
    }
    const cliWrote = [...cli.files.values()].reduce((sum, { copy, list }) => sum + !!copy + !!list, 0);
    assert.equal(made.size, cliWrote);
    assert.deepEqual(rows.filter((row) => row.outcome === "skipped").map((row) => row.path), ["notes.txt"]);
    assert.equal(rows.find((row) => row.path === "notes.txt").text, "skipped: not a .d10 bank file");
    assert.equal(rows.find((row) => row.path === "damaged.d10").errors, 2);
    assert.equal(rows.find((row) => row.path === "line\nfeed\u202e.d10").shownPath,
                 "line\u240afeed<U+202E>.d10");

    // One bank that cannot be read fails alone.
    const failing = files.map((entry) => entry.file.name !== "damaged.d10" ? entry
      : { ...entry, file: { name: entry.file.name, size: 30000, slice: () => new Blob([]) } });
    const again = new Map();
    const failed = await rowsOfRun(core, failing, outputsInMemory(again));
    assert.match(failed.find((row) => row.path === "damaged.d10").text, /^Cannot read file/);
    assert.equal(failed.filter((row) => row.outcome === "failed").length, 1);
    assert.equal(again.size, cliWrote - 2);

    // Cancelled while the large bank is copied: nothing of it, and no bank after it in the
    // run's order.
    const order = ["UPPER.D10", "large.d10", "damaged.d10", "clean.d10"];
    let slices = 0;
    const cancelled = new Map();
    const partial = await rowsOfRun(core, order.map((name) => ({
      folders: [], file: { ...fileOf(name, banks.get(name)),
                          slice: (from, to) => { if (name === "large.d10") ++slices;
                                                  return new Blob([banks.get(name)]).slice(from, to); } } })),
      outputsInMemory(cancelled), { isCancelled: () => slices > 1 });
    assert.deepEqual([...cancelled.keys()], ["corr-damaged.d10", "err-damaged.txt"]);
    assert.deepEqual(partial.map((row) => [row.path, row.outcome]),
                     [["clean.d10", "clean"], ["damaged.d10", "written"],
                      ["large.d10", "cancelled"], ["UPPER.D10", "notStarted"]]);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});

// A run takes its files in the order a file manager shows them: numbers by their value, letter
// case and accents aside, names that differ in those alone in an order of their own.
test("a run's rows come in the order a file manager shows", async () => {
  const core = await loadCore();
  const names = ["bank10.d10", "notes.txt", "B\u00e4nk1.d10", "Bank2.d10", "bank1.d10",
                 "bank 3.d10", "Ba\u0308nk1.d10", "folder/bank0.d10"];
  const rows = await rowsOfRun(core, names.map((path) => ({
    folders: path.split("/").slice(0, -1), file: fileOf(path.split("/").pop(), cleanBank()),
  })), outputsInMemory(new Map()));
  assert.deepEqual(rows.map((row) => row.path),
                   ["bank 3.d10", "Ba\u0308nk1.d10", "B\u00e4nk1.d10", "bank1.d10", "Bank2.d10",
                    "bank10.d10", "folder/bank0.d10", "notes.txt"]);
});

// A bank read again once read, and found changed, is not copied: wherever the change lies
// against the words the bytes are compared in.
test("a bank of a run changed while it was read is not copied", async () => {
  const core = await loadCore();
  const bank = withErrorsAt(cleanBank(), [300]);
  for (const at of [0, 1001, 1002, 1003, bank.length - 1]) {
    let reads = 0;
    const changed = bank.slice();
    changed[at] ^= 1;
    const file = { name: "x.d10", size: bank.length,
                   slice: (from, to) => new Blob([(reads++ === 0 ? bank : changed).subarray(from, to)]) };
    const made = new Map();
    const rows = await rowsOfRun(core, [{ folders: [], file }], outputsInMemory(made));
    assert.equal(rows[0].outcome, "failed", `changed at ${at}`);
    assert.match(rows[0].text, /changed while it was read/, `changed at ${at}`);
    assert.equal(made.size, 0, `changed at ${at}`);
  }
});

// A drop from several places may hold two files of one name: each is read in its turn, in the
// order given, the second refused the name the first took.
test("two files of one path are each repaired in their turn", async () => {
  const core = await loadCore();
  const made = new Map();
  const rows = await rowsOfRun(core, [withErrorsAt(cleanBank(), [300]), cleanBank()].map((bytes) => ({
    folders: [], file: fileOf("x.d10", bytes),
  })), outputsInMemory(made));
  assert.deepEqual(rows.map((row) => [row.path, row.outcome]), [["x.d10", "written"], ["x.d10", "clean"]]);
  assert.deepEqual([...made.keys()].sort(), ["corr-x.d10", "err-x.txt"]);
});

// One fault, one result: a run over the same banks into one folder fails the same bank, for the
// same output, with the same count, in the page as on the command line (repair --report
// --output-dir); where both read the fault alike (a folder in an output's way),
// in the same words.
test("the same faults give the same results as on the command line", async () => {
  const core = await loadCore();
  const work = mkdtempSync(join(tmpdir(), "brindle-faults-"));
  const damaged = withErrorsAt(cleanBank(), [300, 301, 9000]);
  try {
    for (const [row, banks, fault, sameWords] of [
      ["the copy cannot be written", ["x.d10"], { folderAt: "corr-x.d10" }, true],
      ["the list cannot be written", ["x.d10"], { folderAt: "err-x.txt" }, true],
      ["the bank cannot be read", ["x.d10"], { unreadable: "x.d10" }, false],
    ]) {
      const folder = join(work, row.replaceAll(" ", "-"));
      const out = join(folder, "out");
      mkdirSync(out, { recursive: true });
      for (const bank of banks) {
        mkdirSync(join(folder, bank, ".."), { recursive: true });
        if (fault.unreadable === bank) mkdirSync(join(folder, bank));
        else writeFileSync(join(folder, bank), damaged);
      }
      if (fault.folderAt) mkdirSync(join(out, fault.folderAt));
      const cli = spawnSync(cliPath, ["repair", "--report", "--output-dir", out,
                                      ...banks.map((bank) => join(folder, bank))], { encoding: "utf8" });
      assert.equal(cli.status, 2, row);

      // The page's run: its banks lie in one folder, so their outputs go where the command
      // line's --output-dir puts them.
      const made = new Map();
      const outputs = outputsInMemory(made);
      const open = outputs.open;
      // A folder in the way is seen before either output of the bank is written.
      outputs.check = async (path) => {
        if (path === fault.folderAt) throw Object.assign(new Error(path), { refusal: "folder" });
      };
      outputs.open = async (path) => {
        await outputs.check(path);
        return open(path);
      };
      const files = banks.map((bank) => ({
        folders: bank.split("/").slice(0, -1),
        file: fault.unreadable === bank
          ? { name: "x.d10", size: damaged.length,
              slice: () => ({ arrayBuffer: async () => { throw new Error("Not readable"); } }) }
          : fileOf("x.d10", damaged),
      }));
      const rows = await rowsOfRun(core, files, outputs);
      const failed = rows.filter((row) => row.outcome === "failed");
      const cliFailures = cli.stderr.trim().split("\n");
      assert.equal(failed.length, cliFailures.length, row);
      for (const [index, pageRow] of failed.entries()) {
        const cliLine = cliFailures[index].replaceAll(`${out}/`, "");
        // The count, where the scan completed: the command line printed it before the failure.
        const countLine = new RegExp(`^${join(folder, pageRow.path)}: File "x.d10" has (\\d+) errors\\.$`, "m");
        assert.equal(Number(countLine.exec(cli.stdout)?.[1] ?? NaN), pageRow.errors ?? NaN, row);
        // The output it failed on, or the bank itself.
        const output = /cannot write "([^"]*)"/.exec(cliLine)?.[1] ?? null;
        assert.equal(/cannot write "([^"]*)"/.exec(pageRow.text)?.[1] ?? null, output, row);
        if (sameWords) assert.ok(cliLine.endsWith(pageRow.text.replace(/^not written: /, "")), `${row}: ${cliLine} / ${pageRow.text}`);
      }
      // What the command line wrote, the page wrote.
      assert.deepEqual([...made.keys()].sort(), readdirSync(out)
        .filter((name) => name !== fault.folderAt).sort(), row);
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});

// The page is built with the captions the windows show, from the core, each in its place.
test("the page's controls carry the core's captions", async () => {
  const { loadBank, repair, saveList, bankName, errorList } = (await loadCore()).captions();
  const page = readFileSync(resolve(buildWeb, "brindle-fixer.html"), "utf8");
  assert.deepEqual([loadBank, repair, saveList, bankName, errorList],
                   ["Load bank file", "Repair sound bank and save", "Save errors info to file",
                    "Bank name:", "Error list"]);
  assert.ok(page.includes(`<p id="bank-name" aria-live="polite" data-caption="${bankName}">`));
  assert.ok(page.includes(`<label for="list">${errorList}</label>`));
  assert.ok(page.includes(`<label for="bank">${loadBank}</label>`));
  assert.ok(page.includes(`<button type="button" id="repair" disabled>${repair}</button>`));
  assert.ok(page.includes(`<button type="button" id="save-list" disabled>${saveList}</button>`));
  assert.doesNotMatch(page, /@[A-Z_]+@/);
});
