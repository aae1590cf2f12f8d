// Many banks in the page, as brindle-fixer-cli repair --report does them: every .d10 bank among
// the files given is checked and repaired in turn, each through a session of its own (the
// one-bank flow's BankSession), with its repaired copy and its error list where it has errors;
// everything else is listed as skipped. Both outputs of a bank are decided before either is
// written, so a bank whose list may not be written gets no copy either; a failure ends one bank
// alone. Where the outputs go is the page's `outputs`:
//   entry(folders, name)  the path of an output named `name` of a bank in `folders` of the run
//   key(entry)            what two outputs (or an output and a bank or folder) must not share
//   open(entry)           a target for one output: { write(bytes), close(), abort() }; a failure
//                         may carry the browser's `reason`, or a `refusal` ("folder": one is in
//                         the way)
//   inArchive             whether the outputs go into one archive, made only at the run's end

import { BankSession, CopyNotSaved } from "./bank_session.mjs";

// The totals of a run's rows, in the core's words.
export function runTotals(core, rows) {
  const count = (outcome) => rows.filter((row) => row.outcome === outcome).length;
  return core.runTotals({
    banks: rows.length - count("skipped"), repaired: count("written"), clean: count("clean"),
    failed: count("failed"), cancelled: count("cancelled"), notStarted: count("notStarted"),
    skipped: count("skipped"), unreadableNames: rows.filter((row) => row.unreadableName).length,
    errorBytes: rows.reduce((sum, row) => sum + (row.errors ?? 0), 0),
  });
}

// Why the output being written went nowhere: the run was cancelled.
const CancelledReason = "cancelled";

// The run was cancelled: the output being written is given up, and no other bank is started.
class Cancelled extends CopyNotSaved {}

// Banks up to this size are read whole, ahead of their turn.
const PrefetchLimit = 1 << 20;
const ReadAhead = 8;

const pathOf = ({ folders, file }) => [...folders, file.name].join("/");
// The order a file manager shows: "bank2" before "bank10", letter case aside; names that
// differ in case alone keep an order of their own.
const naturalOrder = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
const byPath = (one, other) => naturalOrder.compare(one.path, other.path) ||
  (one.path < other.path ? -1 : one.path > other.path ? 1 : 0);

// The files of a run in the order of its rows: `files` are { folders, file }, the File and the
// names of the folders it lies in within what was chosen.
export function inRunOrder(files) {
  return files.map((entry) => ({ ...entry, path: pathOf(entry) })).sort(byPath);
}

// Repairs the banks among `files` (from inRunOrder()) in their order. `progress(done, total,
// path)` is told as each bank starts and once all are done; `isCancelled()` is asked between
// banks and slices; `beforeBank(path)`, when given, is awaited before each bank is read.
// Returns one row per file: { path, shownPath, outcome, errors, entries, text }, `outcome` one
// of "skipped", "clean", "written", "failed", "cancelled" and "notStarted", `entries` the
// outputs written.
export async function repairBanks(core, files, outputs,
                                  { progress = () => {}, isCancelled = () => false,
                                    beforeBank = async () => {} } = {}) {
  const isBank = ({ file }) => core.isBankFileName(file.name);
  const bankCount = files.filter(isBank).length;
  // No output lands on a bank or a folder of the run, nor on an output of an earlier bank.
  const taken = new Map();
  for (const entry of files.filter(isBank))
    taken.set(outputs.key(outputs.entry(entry.folders, entry.file.name)), "bank");
  for (const { folders } of files)
    for (let depth = 1; depth <= folders.length; ++depth) {
      const folder = outputs.entry(folders.slice(0, depth - 1), folders[depth - 1]);
      taken.set(outputs.key(folder), "folder");
    }
  const written = new Map(); // by key, the entry written
  const run = { core, outputs, taken, written, isCancelled };

  const rows = [];
  // Small banks are read whole, a few ahead of the one being repaired, so that the browser reads
  // while the core works.
  const ahead = new Map();
  const readAhead = (index) => {
    const entry = files[index];
    if (!entry || ahead.has(index) || !isBank(entry) || entry.file.size > PrefetchLimit) return;
    const bytes = entry.file.slice(0, entry.file.size).arrayBuffer();
    bytes.catch(() => {}); // a failure is met where the bank is read
    ahead.set(index, bytes);
  };
  let done = 0;
  for (const [index, entry] of files.entries()) {
    const row = { path: entry.path, shownPath: core.visibleName(entry.path), entries: [],
                  unreadableName: entry.path.includes("\ufffd") };
    rows.push(row);
    if (!isBank(entry)) {
      row.outcome = "skipped";
      row.text = core.skippedRow();
      continue;
    }
    if (!isCancelled()) {
      progress(done, bankCount, row.shownPath);
      await beforeBank(entry.path);
    }
    if (isCancelled()) {
      row.outcome = "notStarted";
      row.text = core.notStartedRow();
      continue;
    }
    for (let next = index; next <= index + ReadAhead; ++next) readAhead(next);
    const bytes = ahead.get(index);
    ahead.delete(index);
    const chosen = entry.file;
    const file = !bytes ? chosen : {
      name: chosen.name, size: chosen.size,
      read: async (from, to) => new Uint8Array(await bytes).subarray(from, to),
    };
    await repairOne(run, entry.folders, file, row);
    ++done;
  }
  progress(done, bankCount, null);
  return rows;
}

// The rows of a run whose archive was not made (cancelled, or not saved): what they wrote went
// nowhere, `why`.
export function notDelivered(core, rows, why) {
  for (const row of rows.filter((row) => row.outcome === "written")) {
    row.outcome = "cancelled";
    row.entries = [];
    row.text = core.notWrittenRow(why);
  }
}

// Whether `entry` may be written, in the command line's words when it may not.
function refusal(entry, { core, outputs, taken, written }) {
  const key = outputs.key(entry);
  const shown = core.visibleName(entry);
  if (taken.has(key)) return core.refusedOutput(shown, taken.get(key));
  if (written.has(key))
    return core.refusedOutput(shown, written.get(key) === entry ? "taken" : "case");
  return null;
}

async function repairOne(run, folders, file, row) {
  const { core, outputs, written, isCancelled } = run;
  const session = new BankSession(core, file);
  const entries = [outputs.entry(folders, session.repairedName()),
                   outputs.entry(folders, session.errorListName())];
  const targets = [];
  let failure = null; // what the row says when an output was refused or could not be written
  const give = (text) => {
    failure = text;
    return new CopyNotSaved(text);
  };
  // Opens the target of `entry`, or says why it cannot be written.
  const open = async (entry) => {
    try {
      const target = await outputs.open(entry);
      targets.push(target);
      return target;
    } catch (openFailure) {
      const shown = core.visibleName(entry);
      throw give(openFailure && openFailure.refusal ? core.refusedOutput(shown, openFailure.refusal)
                                                    : core.cannotWrite(shown, reasonOf(openFailure)));
    }
  };
  try {
    // Asked once the scan has found error bytes: both names are decided, and both targets
    // opened, before a byte of either is written.
    const openCopy = async () => {
      for (const entry of entries) {
        const refused = refusal(entry, run);
        if (refused) throw give(refused);
      }
      const [copy] = [await open(entries[0]), await open(entries[1])];
      return {
        write: async (bytes) => {
          if (isCancelled()) {
            failure = CancelledReason;
            throw new Cancelled();
          }
          try {
            await copy.write(bytes);
          } catch (writeFailure) {
            throw give(core.cannotWrite(core.visibleName(entries[0]), reasonOf(writeFailure)));
          }
        },
        close: async () => {
          try {
            await copy.close();
          } catch (closeFailure) {
            throw give(core.cannotWrite(core.visibleName(entries[0]), reasonOf(closeFailure)));
          }
          targets.shift();
          return { savedAs: session.repairedName(), note: "" };
        },
        abort: async () => {},
      };
    };
    const repaired = await session.repair(session.newList(), openCopy);
    row.errors = repaired.errors;
    if (repaired.failed) {
      row.outcome = failure === CancelledReason ? "cancelled" : "failed";
      row.text = failure ? core.notWrittenRow(failure) : repaired.message;
      return;
    }
    if (targets.length === 0) {
      row.outcome = "clean"; // its one message says so
      row.text = repaired.message;
      return;
    }
    const saved = session.save(repaired.list);
    const list = targets[0];
    try {
      await list.write(saved.file.bytes);
      await list.close();
    } catch (listFailure) {
      // The copy stands, as where the command line cannot write the list after it.
      written.set(outputs.key(entries[0]), entries[0]);
      row.entries = [entries[0]];
      row.outcome = "failed";
      row.text = core.notWrittenRow(core.cannotWrite(core.visibleName(entries[1]),
                                                     reasonOf(listFailure)));
      return;
    }
    targets.shift();
    for (const entry of entries) written.set(outputs.key(entry), entry);
    row.entries = entries;
    row.outcome = "written";
    row.text = core.writtenRow(entries, outputs.inArchive);
  } finally {
    for (const target of targets) await target.abort().catch(() => {});
    session.forget();
  }
}

const reasonOf = (failure) => failure && failure.reason ||
  String(failure && failure.message || failure);
