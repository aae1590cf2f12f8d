// The core compiled to WebAssembly against the native build, under node: for many generated
// banks, the repaired copy (fed in slices of every size) and the saved list are byte for byte
// what brindle-fixer-cli writes. Usage: node core_property.mjs BUILD_WEB_DIR BRINDLE_FIXER_CLI
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import test from "node:test";
import { ImageSize, cleanBank, repairedByCli, unusualNamesBank, withErrorsAt } from "./banks.mjs";

const [buildWeb, cli] = process.argv.slice(2);
const BrindleCore = createRequire(import.meta.url)(resolve(buildWeb, "brindle_core.js"));

// A small generator with a seed, so that a failing bank can be made again.
function randomFrom(seed) {
  let state = seed >>> 0;
  return (below) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state % below;
  };
}

function generatedBank(random) {
  const sizes = [0, 1, 255, 256, 16384, 16385, ImageSize - 1, ImageSize, ImageSize + 1,
                 70000 + random(200000)];
  let bank = cleanBank(sizes[random(sizes.length)]);
  // Runs of error bytes, single ones, and any byte at all in a few names.
  const errors = random(4) === 0 ? 0 : random(60);
  for (let count = 0; count < errors && bank.length > 0; ++count) {
    const at = random(bank.length);
    for (let run = random(5) + 1; run > 0 && at + run < bank.length; --run) bank[at + run] = 0xfe;
  }
  for (let name = random(4); name > 0 && bank.length >= 16384; --name)
    for (let index = 0; index < 10; ++index) bank[random(64) * 256 + index] = random(256);
  return bank;
}

function call(core, name, result, ...args) {
  return core.ccall(name, result, args.map((arg) => typeof arg === "string" ? "string" : "number"),
                    args);
}

// The page's work on one bank: the repair command, then the export; the copy in `sliceSize`.
function repairInCore(core, name, bytes, sliceSize) {
  const session = call(core, "brindle_choose", "number", name);
  const handOver = (piece) => core.HEAPU8.set(piece, call(core, "brindle_input", "number", session, piece.length));
  const output = (size) => {
    const at = call(core, "brindle_output", "number", session);
    return Buffer.from(core.HEAPU8.slice(at, at + size));
  };
  let list = call(core, "brindle_new_list", "string", session);
  handOver(bytes.subarray(0, ImageSize));
  list = call(core, "brindle_scan", "string", session, list);
  let copy = null;
  if (call(core, "brindle_error_count", "number", session) > 0) {
    const pieces = [];
    for (let from = 0; from < bytes.length; from += sliceSize) {
      handOver(bytes.subarray(from, from + sliceSize));
      pieces.push(output(call(core, "brindle_copy", "number", session)));
    }
    pieces.push(output(call(core, "brindle_finish_copy", "number", session)));
    copy = Buffer.concat(pieces);
  }
  const repairMessage = call(core, "brindle_repair_message", "string", session);
  const saved = call(core, "brindle_save_list", "number", session, list) === 1;
  const savedList = saved ? output(call(core, "brindle_output_size", "number", session)) : null;
  const saveMessage = call(core, "brindle_message", "string", session);
  call(core, "brindle_forget", null, session);
  return { copy, list: savedList, repairMessage, saveMessage };
}

test("the WebAssembly core writes what brindle-fixer-cli writes", async () => {
  const core = await BrindleCore();
  const work = mkdtempSync(join(tmpdir(), "brindle-web-"));
  try {
    const folder = join(work, "banks");
    const out = join(work, "out");
    mkdirSync(folder);
    mkdirSync(out);
    const random = randomFrom(20261215);
    const banks = new Map([["My Bänk.v2.d10", unusualNamesBank()],
                           ["clean.d10", cleanBank()],
                           ["empty.d10", new Uint8Array(0)],
                           ["€ and Ж.D10", withErrorsAt(cleanBank(), [267, 268])]]);
    for (let number = 0; number < 60; ++number)
      banks.set(`generated ${number}.d10`, generatedBank(random));
    for (const [name, bytes] of banks) writeFileSync(join(folder, name), bytes);
    const expected = repairedByCli(cli, [...banks.keys()].map((name) => join(folder, name)), out);

    // The command line names its files by their path in the output folder; the page by name.
    const printed = expected.printed.replaceAll(`${out}/`, "");
    const sliceSizes = [1, 7, 256, 4093, 65536, 4 << 20];
    let number = 0;
    for (const [name, bytes] of banks) {
      const page = repairInCore(core, name, bytes, sliceSizes[number++ % sliceSizes.length]);
      const cliFiles = expected.files.get(name);
      assert.deepEqual(page.copy, cliFiles.copy, `the copy of ${name}`);
      assert.deepEqual(page.list, cliFiles.list, `the list of ${name}`);
      // Each message is printed as the command line prints it, CR LF as a plain line break.
      const shown = (message) => message.replaceAll("\r\n", "\n");
      assert.ok(printed.includes(shown(page.repairMessage) + "\n"), page.repairMessage);
      if (page.list) assert.ok(printed.includes(shown(page.saveMessage) + "\n"), page.saveMessage);
      else assert.equal(page.saveMessage, `Nothing to save.\r\nFile "${name}" has no errors.`);
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});
