// The page's worker: the core and everything that reads banks and writes outputs, so that the
// page's own thread only shows. The page asks for one command at a time (choose a bank, repair
// it, save its list, repair many banks, cancel) and shows what each returns; what only the page
// can do (the save dialog, the downloads, a test's hold on a run) the worker asks of it.
// Bundled with what it imports into one script by esbuild (see CMakeLists.txt).

import { Zip, ZipPassThrough } from "fflate";
import { BankSession, CopyInMemory, CopyNotSaved, repairBanks } from "./bank_session.mjs";

/* global BrindleCore */ // the core's loader, a classic script that stands before this one

let core = null;
let memoryCopyLimit = 0;
let pageFolderName = "";
const sessions = new Map(); // by the page's number of the chosen bank
let cancelRequested = false;

// What the page is asked, and its answers (or why it could not answer).
const asked = new Map();
let nextAsk = 1;
const ask = (what, args) => new Promise((resolve, reject) => {
  const id = nextAsk++;
  asked.set(id, { resolve, reject });
  postMessage({ ask: id, what, args });
});

// Whether this worker can read the files the page hands it: WebKit lets it read none.
let readsFiles = false;

// A file the page chose, as the page hands it over ({ number, name, size, file }): read here, or
// by the page where this worker cannot read it.
// A test may hold a repair before a slice of its choice is read (the page says whether).
let holdsReads = false;
const chosenFile = ({ number, name, size, file }) => ({
  name, size,
  // The browser's reason where it could not hand the file over at all.
  unreadable: file.unreadable,
  read: async (from, to) => {
    if (holdsReads) await ask("beforeRead", from);
    return readsFiles ? new Uint8Array(await file.slice(from, to).arrayBuffer())
                      : ask("read", { file: number, from, to });
  },
});

// A failure of the browser's in its own words.
const reasonOf = (failure) => String(failure && failure.message || failure);

// Hands `blob` to the downloads under `name`, through the page.
const handToDownloads = (blob, name) => ask("download", { blob, name });

// A copy written through a writable stream of `handle`, which replaces the file only when the
// stream closes complete; `closed()` says where it went once it has.
async function streamedCopy(handle, closed, isArchive, removeOnAbort) {
  const writable = await handle.createWritable();
  const failed = (failure) => new CopyNotSaved(core.notSavedText(reasonOf(failure), isArchive));
  return {
    write: (bytes) => writable.write(bytes.slice()).catch((failure) => { throw failed(failure); }),
    close: async () => {
      await writable.close().catch((failure) => { throw failed(failure); });
      return closed();
    },
    abort: async () => {
      await writable.abort().catch(() => {});
      await removeOnAbort();
    },
  };
}

// The page's folder in the origin-private file system, where the browser offers it (Firefox;
// Chromium when the page is served, not opened from disk); the page removes it at the next
// choice, and those of closed pages.
async function pageFolder() {
  if (!navigator.storage || !navigator.storage.getDirectory ||
      typeof FileSystemFileHandle === "undefined" ||
      !("createWritable" in FileSystemFileHandle.prototype)) return null;
  try {
    const root = await (await navigator.storage.getDirectory())
      .getDirectoryHandle("brindle-fixer-copies", { create: true });
    return await root.getDirectoryHandle(pageFolderName, { create: true });
  } catch {
    return null; // a page from disk in Chromium: SecurityError
  }
}

// A file the page makes, `name`, kept in memory and handed to the downloads once complete.
function inMemory(name) {
  const copy = new CopyInMemory();
  return {
    write: (bytes) => copy.write(bytes),
    close: async () => {
      await handToDownloads(await copy.close(), name);
      return { savedAs: name, note: "\n" + core.handedOverNote() };
    },
    abort: () => copy.abort(),
  };
}

// Where a file the page makes, `name`, goes, for at most `size` bytes; it never takes the name
// of `bank`, the session of the bank it comes from, in the save dialog. It is the repaired copy,
// or the archive of a run's outputs (`isArchive`), as the texts say.
async function openOutput(name, size, bank = null, isArchive = false) {
  if (size <= memoryCopyLimit) return inMemory(name);
  // The save dialog, still within the press: the file is written where the user puts it.
  const picked = await ask("savePicker", { suggestedName: name });
  if (picked.aborted) throw new CopyNotSaved(core.noFileChosenText(isArchive));
  if (picked.failure) throw new CopyNotSaved(core.notSavedText(reasonOf(picked.failure), isArchive));
  if (picked.handle) {
    const { handle } = picked;
    const refusal = bank ? bank.copyNameRefusal(handle.name) : "";
    if (refusal) throw new CopyNotSaved(refusal);
    // The dialog makes a new file at once; a copy that fails leaves it no trace.
    const isNew = (await handle.getFile()).size === 0;
    return streamedCopy(handle, () => ({ savedAs: handle.name, note: "" }), isArchive,
                        async () => { if (isNew && handle.remove) await handle.remove().catch(() => {}); });
  }
  const folder = await pageFolder();
  if (!folder) throw new CopyNotSaved(core.tooLargeText(size, isArchive));
  const { quota = 0, usage = 0 } = await ask("estimate");
  const spare = 1 << 20;
  if (quota - usage < size + spare)
    throw new CopyNotSaved(core.noRoomText(size, Math.max(0, quota - usage - spare), isArchive));
  const handle = await folder.getFileHandle(name, { create: true });
  return streamedCopy(handle, async () => {
    await handToDownloads(await handle.getFile(), name);
    return { savedAs: name, note: "\n" + core.handedOverNote() };
  }, isArchive, () => folder.removeEntry(name).catch(() => {}));
}

// The outputs of many banks in one archive, brindle-fixer-outputs.zip, handed to the downloads
// by the one-bank routes (in memory, or through the browser's storage) once it is complete.
// Each output is made whole before it goes into the archive, so a bank that fails leaves
// nothing in it. Its entries, named by the core, are marked as made on Unix, plain files
// readable by all, as files of a downloaded archive are.
function archiveOutputs() {
  let target = null;
  // The archive's bytes go to the target in pieces of a few MiB, not in the many small ones
  // the archive writes.
  let pending = [];
  let pendingSize = 0;
  let writing = Promise.resolve();
  let closed = null;
  const flush = (final) => {
    const piece = pending.length === 1 ? pending[0] : concatenated(pending, pendingSize);
    pending = [];
    pendingSize = 0;
    writing = writing.then(async () => {
      await target.write(piece);
      if (final) closed = await target.close();
    });
    writing.catch(() => {});
  };
  const zip = new Zip((failure, data, final) => {
    if (failure) {
      writing = writing.then(() => { throw failure; });
      writing.catch(() => {});
      return;
    }
    pending.push(data);
    pendingSize += data.length;
    if (final || pendingSize >= 4 << 20) flush(final);
  });
  const archive = {
    inArchive: true,
    // The archive itself, `name`, for at most `size` bytes: complete once closed, where it went.
    start: async (name, size) => {
      target = await openOutput(name, size, null, true);
      return {
        close: async () => {
          zip.end();
          await writing;
          return closed;
        },
        abort: async () => {
          await writing.catch(() => {});
          await target.abort().catch(() => {});
        },
      };
    },
    open: async (entry) => {
      let parts = [];
      return {
        write: async (bytes) => { parts.push(bytes.slice()); },
        close: async () => {
          const file = new ZipPassThrough(entry);
          file.os = 3; // Unix
          file.attrs = 0o100644 << 16;
          // fflate writes every streamed entry with a data descriptor, which its local header
          // announces (general-purpose bit 3) but its central record does not; readers that
          // compare the two (7-Zip: "Headers Error") take that for damage. Its `flag` is
          // written shifted by one into both: 4 sets bit 3 in the central record too.
          file.flag = 4;
          zip.add(file);
          file.push(concatenated(parts, parts.reduce((sum, part) => sum + part.length, 0)), true);
          parts = [];
          await writing;
        },
        abort: async () => { parts = []; },
      };
    },
  };
  return archive;
}

function concatenated(parts, size) {
  if (parts.length === 1) return parts[0];
  const whole = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  return whole;
}

// A failure of the browser's, with its reason in words for the row that names the file.
const withReason = (failure) => Object.assign(
  failure instanceof Error ? failure : new Error(String(failure)), { reason: reasonOf(failure) });

// The outputs of many banks written beside each bank in `folder`, a folder the user opened for
// writing, each through a writable stream that takes the target's place only when complete.
// Names are the banks' own, as the command line writes them; the disk decides what is one name.
const folderOutputs = (folder) => () => ({
  inArchive: false,
  // A folder in the way is refused before either output of the bank is written.
  check: async (entry) => {
    const parts = entry.split("/");
    let into = folder;
    for (const part of parts.slice(0, -1))
      into = await into.getDirectoryHandle(part).catch(() => null);
    if (!into) return;
    if (await into.getDirectoryHandle(parts[parts.length - 1]).then(() => true, () => false))
      throw Object.assign(new Error(entry), { refusal: "folder" });
  },
  open: async (entry) => {
    const parts = entry.split("/");
    let into = folder;
    for (const part of parts.slice(0, -1)) into = await into.getDirectoryHandle(part);
    const name = parts[parts.length - 1];
    const existed = await into.getFileHandle(name).then(() => true, () => false);
    let writable;
    try {
      writable = await (await into.getFileHandle(name, { create: true })).createWritable();
    } catch (failure) {
      // A folder in the way is refused as the command line refuses it.
      const isFolder = await into.getDirectoryHandle(name).then(() => true, () => false);
      throw isFolder ? Object.assign(new Error(name), { refusal: "folder" }) : withReason(failure);
    }
    return {
      write: (bytes) => writable.write(bytes.slice()).catch((failure) => { throw withReason(failure); }),
      close: () => writable.close().catch((failure) => { throw withReason(failure); }),
      abort: async () => {
        await writable.abort().catch(() => {});
        if (!existed) await into.removeEntry(name).catch(() => {});
      },
    };
  },
  // The folder holds each output as it is written: nothing to close or give up.
  start: async () => ({ close: async () => {}, abort: async () => {} }),
});

// The commands the page asks for, each with its whole result.
const commands = {
  // A bank chosen, as the page's bank number `bank`: its session, which the commands on it
  // keep, so that an action goes on with the bank it started with; its name as the page shows
  // it, and its new list.
  choose: ({ bank, file }) => {
    for (const session of sessions.values()) session.forget();
    sessions.clear();
    const session = new BankSession(core, chosenFile(file));
    sessions.set(bank, session);
    return { shown: session.shownName(), list: session.newList() };
  },

  // A file dropped alone: whether it is a bank, and its name as the page shows it.
  nameOf: ({ name }) => ({ isBank: core.isBankFileName(name), notABank: core.notABankText(name) }),

  // The repair command on the list shown: its result (see BankSession.repair()).
  // Cancel gives up the copy at its next write; the page hears how much of the bank was read.
  repair: async ({ bank, list, holds }) => {
    cancelRequested = false;
    holdsReads = holds;
    const session = sessions.get(bank);
    return session.repair(list, (size) => openOutput(session.repairedName(), size, session), {
      isCancelled: () => cancelRequested,
      progress: (read, size) => postMessage({ bankProgress: [read, size] }),
    });
  },

  // The export of the list shown, a small file that always goes the way of memory: its message.
  save: ({ bank, list }) => sessions.get(bank).save(list, async (name) => inMemory(name)),

  // Every bank among `files` ({ folders, file }) repaired into one archive, or beside each bank
  // in `folder` where one is given. `holds` says that the page holds runs at a bank of its
  // choice (a test). Returns the rows, the totals and where the outputs went, in words.
  many: async ({ files: gathered, folder, holds }) => {
    cancelRequested = false;
    const outputs = folder ? folderOutputs(folder)() : archiveOutputs();
    const files = gathered.map(({ folders, file }) => ({ folders, file: chosenFile(file) }));
    const run = await repairBanks(core, files, outputs, {
      // The run's progress in the core's words, for the page to show.
      progress: (done, total, path) => postMessage({ progress: {
        done, total,
        text: path === null ? "" : core.runProgressText(done, total, path),
        spoken: path === null ? "" : core.runProgressSpoken(done, total),
      } }),
      isCancelled: () => cancelRequested,
      beforeBank: holds ? (path) => ask("beforeBank", path) : undefined,
    });
    try {
      const rows = run.rows();
      return { rows, totals: rows.length ? run.totals() : "", where: run.where() };
    } finally {
      run.forget();
    }
  },
};

// The page's messages: its first gives the core and the settings; then commands, each answered
// by its id once done, Cancel, which the run in progress sees before its next write or bank,
// and the answers to what the worker asked.
let commandsDone = Promise.resolve(); // the commands taken so far, run in turn
const ready = new Promise((resolve) => {
  onmessage = async ({ data }) => {
    if (data.answer) {
      const { resolve, reject } = asked.get(data.answer);
      asked.delete(data.answer);
      if ("failure" in data) reject(new Error(data.failure));
      else resolve(data.value);
    } else if (data.cancel) {
      cancelRequested = true;
    } else if (data.start) {
      ({ memoryCopyLimit, pageFolderName } = data.start);
      core = await BrindleCore({ wasmBinary: data.start.wasm });
      readsFiles = await data.start.probe.arrayBuffer().then(() => true, () => false);
      resolve();
    } else {
      // One command at a time, each on the bank or the run it started with. Cancel and the
      // page's answers are taken at once, above.
      commandsDone = commandsDone.then(async () => {
        await ready;
        try {
          postMessage({ reply: data.id, value: await commands[data.command](data.args) });
        } catch (failure) {
          postMessage({ reply: data.id, failure: String(failure && failure.message || failure) });
        }
      });
    }
  };
});
