// Many banks in the page, as brindle-fixer-cli repair --report does them: every .d10 bank among
// the files given is checked and repaired in turn, each through a session of its own (the
// one-bank flow's BankSession), with its repaired copy where it has errors and its error list;
// everything else is listed as skipped. A failure ends one bank alone. Where the outputs go is
// the page's: `outputs.open(path)` gives a target for one output file (as the one-bank flow's
// copy targets: write, close, abort), named by its path relative to the run, beside its bank.

import { BankSession, CopyNotSaved } from "./bank_session.mjs";

// What the page says of a file it did not take, or of an output it did not write.
export const BatchTexts = {
  notABank: "skipped: not a .d10 bank file",
  onABank: (name) => `not written: "${name}" is a bank of this run`,
  twice: (name) => `not written: another bank of this run was saved as "${name}"`,
  cancelled: "cancelled: nothing written for this bank",
};

// The run was cancelled: the output being written is given up, and no other bank is started.
class Cancelled extends CopyNotSaved {}

// Banks up to this size are read whole, ahead of their turn.
const PrefetchLimit = 1 << 20;
const ReadAhead = 8;

const folderOf = (path) => path.slice(0, path.lastIndexOf("/") + 1);
const nameOf = (path) => path.slice(path.lastIndexOf("/") + 1);

// Repairs the banks among `files` ({ path, file }: its path in the run, "sub/x.d10", and the
// File) in the order given. `progress(done, total)` is told after each; `isCancelled()` is asked
// between slices. Returns one row per file: { path, shownPath, skipped, errors, written, failure,
// message }, where `written` lists the outputs' paths.
export async function repairBanks(core, files, outputs,
                                  { progress = () => {}, isCancelled = () => false } = {}) {
  const banks = new Set(files.filter(({ path }) => core.isBankFileName(nameOf(path)))
    .map(({ path }) => path));
  const written = new Set();
  const rows = [];
  // Small banks are read whole, a few ahead of the one being repaired, so that the browser reads
  // while the core works.
  const ahead = new Map();
  const readAhead = (index) => {
    const entry = files[index];
    if (!entry || ahead.has(index) || !banks.has(entry.path) || entry.file.size > PrefetchLimit)
      return;
    const bytes = entry.file.slice(0, entry.file.size).arrayBuffer();
    bytes.catch(() => {}); // a failure is met where the bank is read
    ahead.set(index, bytes);
  };
  for (const [index, { path, file: chosen }] of files.entries()) {
    for (let next = index; next <= index + ReadAhead; ++next) readAhead(next);
    const bytes = ahead.get(index);
    ahead.delete(index);
    const file = !bytes ? chosen : {
      name: chosen.name, size: chosen.size,
      read: async (from, to) => new Uint8Array(await bytes).subarray(from, to),
    };
    const row = { path, shownPath: core.visibleName(path), written: [] };
    rows.push(row);
    if (!banks.has(path)) {
      row.skipped = BatchTexts.notABank;
    } else if (isCancelled()) {
      row.failure = BatchTexts.cancelled;
    } else {
      await repairOne(core, path, file, outputs, { banks, written, row, isCancelled });
    }
    progress(index + 1, files.length);
  }
  return rows;
}

// Where an output of a bank may go: never over a bank of the run, never over an output an
// earlier bank of the run wrote.
function refusal(outputPath, { banks, written }) {
  if (banks.has(outputPath)) return BatchTexts.onABank(nameOf(outputPath));
  if (written.has(outputPath)) return BatchTexts.twice(nameOf(outputPath));
  return null;
}

async function repairOne(core, path, file, outputs, { banks, written, row, isCancelled }) {
  const session = new BankSession(core, file);
  try {
    const folder = folderOf(path);
    const copyPath = folder + session.repairedName();
    const openCopy = async () => {
      const refused = refusal(copyPath, { banks, written });
      if (refused) throw new CopyNotSaved(refused);
      const target = await outputs.open(copyPath);
      return {
        write: async (bytes) => {
          if (isCancelled()) throw new Cancelled(BatchTexts.cancelled);
          await target.write(bytes);
        },
        close: async () => {
          await target.close();
          written.add(copyPath);
          row.written.push(copyPath);
          return { savedAs: session.repairedName(), note: "" };
        },
        abort: () => target.abort(),
      };
    };
    const repaired = await session.repair(session.newList(), openCopy);
    row.errors = repaired.errors;
    row.message = repaired.message;
    if (repaired.failed) {
      row.failure = isCancelled() ? BatchTexts.cancelled : repaired.message;
      return;
    }
    const saved = session.save(repaired.list);
    if (!saved.file) return; // a clean bank: its one message says so
    const listPath = folder + saved.file.name;
    const refused = refusal(listPath, { banks, written });
    if (refused) {
      row.failure = refused;
      return;
    }
    const target = await outputs.open(listPath);
    try {
      await target.write(saved.file.bytes);
      await target.close();
    } catch (failure) {
      await target.abort().catch(() => {});
      throw failure;
    }
    written.add(listPath);
    row.written.push(listPath);
    row.message += "\n" + saved.message;
  } catch (failure) {
    row.failure = failure instanceof Cancelled ? BatchTexts.cancelled
      : String(failure && failure.message || failure);
  } finally {
    session.forget();
  }
}
