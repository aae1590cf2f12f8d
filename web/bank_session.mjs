// One chosen bank in the page: the repair command and the export through the core's session
// of that bank (the core's PageBank), on a file the browser reads in slices. The page and its
// tests reach banks only through this; what to read, whether to copy and what to say is the
// core's to decide.

// The bank goes to the core in slices of this size, so that a bank of any size fits.
const SliceSize = 4 << 20;

// A failure's reason in words: the browser's, or its message.
const reasonOf = (failure) => failure && failure.reason ||
  String(failure && failure.message || failure);

// A failure as the core takes it (see the binding's failureOf()).
function failureOf(failure) {
  const about = failure && failure.path ? { path: failure.path } : {};
  if (failure instanceof CopyNotSaved) return { failure: failure.message, ...about };
  if (failure instanceof ReadFailure) return failure.answer;
  if (failure && failure.refusal) return { refusal: failure.refusal, ...about };
  return { reason: reasonOf(failure), ...about };
}

// A read of the bank that failed, as the core takes it: { short }, { changed } or { reason }.
class ReadFailure extends Error {
  constructor(answer) {
    super("read");
    this.answer = answer;
  }
}

// The worker's one loop: performs what `command` (the core's PageCommand) asks, one request
// after another, until it has ended, and decides nothing. `files` gives the bank's source
// (source(bank), see fileSource()), a target for an output (open(path, isList): { write(bytes),
// close(), abort() }) and, where it can tell, check(path), which throws as open would; a run's
// own target, which holds its outputs (openRun(name, size): { close(), abort() }); begin(bank) is
// awaited as a bank of a run begins. `isCancelled()`, asked before each answer, relays the user's
// Cancel to the command, which gives up the output it is writing.
async function perform(command, files, isCancelled = () => false) {
  let source = null;
  const targets = {}; // the output being written, and the run's own
  const targetOf = ({ isRun }) => isRun ? "run" : "output";
  const steps = {
    begin: async ({ bank }) => {
      source = null;
      if (files.begin) await files.begin(bank);
      return () => command.done();
    },
    read: async ({ bank }) => {
      source ??= files.source(bank);
      const bytes = await source.next();
      return () => command.gave(bytes, source.size);
    },
    check: async ({ path, isList }) => {
      if (files.check) await files.check(path, isList);
      return () => command.done();
    },
    create: async (request) => {
      targets[targetOf(request)] = await (request.isRun ? files.openRun(request.path, request.size)
                                                         : files.open(request.path, request.isList));
      return () => command.done();
    },
    // The bytes are the core's, valid until the next call of it: a target takes its copy of them
    // at once.
    write: async ({ bytes }) => {
      await targets.output.write(bytes);
      return () => command.done();
    },
    // Where the output went, where the target says: otherwise under its own path.
    commit: async (request) => {
      const closed = await targets[targetOf(request)].close();
      delete targets[targetOf(request)];
      return () => command.committed(closed?.savedAs ?? "", closed?.note ?? "");
    },
    abort: async (request) => {
      await targets[targetOf(request)].abort().catch(() => {});
      delete targets[targetOf(request)];
      return () => command.done();
    },
  };
  for (let request = command.request(); request.kind !== "done"; request = command.request()) {
    let answer;
    try {
      answer = await steps[request.kind](request);
    } catch (failure) {
      answer = () => command.failed(failureOf(failure));
    }
    if (isCancelled()) command.cancel();
    answer();
  }
}

// The repaired copy could not be saved where the page would put it, for the reason the page
// gives in its message (no file chosen in the save dialog, a copy larger than the browser can
// save): nothing is claimed about a copy.
export class CopyNotSaved extends Error {}

// A repaired copy kept as bytes the page holds, made into one Blob when it is complete.
export class CopyInMemory {
  constructor() {
    this.parts = [];
    this.blob = null;
  }

  // `bytes` is valid only during the call: a Blob of them is a copy the page keeps.
  async write(bytes) {
    this.parts.push(new Blob([bytes]));
  }

  async close() {
    this.blob = new Blob(this.parts, { type: "application/octet-stream" });
    this.parts = [];
    return this.blob;
  }

  async abort() {
    this.parts = [];
  }
}

// Bytes `from` to `to` of `file`, of `size` bytes as chosen (fewer only where it ends): every
// one of them, or a failure. A file removed or changed since it was chosen may read short
// without an error.
async function read(file, size, from, to) {
  const wanted = Math.max(0, Math.min(to, size) - from);
  const bytes = file.read ? await file.read(from, from + wanted)
    : new Uint8Array(await file.slice(from, from + wanted).arrayBuffer());
  if (bytes.length !== wanted) throw new ReadFailure({ short: true });
  return bytes;
}

const sameBytes = (one, other) => {
  if (one.length !== other.length) return false;
  let index = 0;
  // Four bytes at a time where both lie alike across words, as two reads of one file do: the
  // bytes up to the first whole word one by one, then the words, then the rest.
  const head = (4 - one.byteOffset % 4) % 4;
  if ((one.byteOffset - other.byteOffset) % 4 === 0 && one.length >= head + 4) {
    for (; index < head; ++index) if (one[index] !== other[index]) return false;
    const words = (one.length - head) >> 2;
    const oneWords = new Uint32Array(one.buffer, one.byteOffset + head, words);
    const otherWords = new Uint32Array(other.buffer, other.byteOffset + head, words);
    for (let word = 0; word < words; ++word) if (oneWords[word] !== otherWords[word]) return false;
    index = head + (words << 2);
  }
  for (; index < one.length; ++index) if (one[index] !== other[index]) return false;
  return true;
};

// The bytes of `file` for the core, slice after slice, the browser reading the next two while
// the core works on this one: next() resolves to the next bytes (empty at the bank's end), or
// fails (see ReadFailure). Once all are read, the first and the last slice are read again from
// `chosen`, the file itself: a bank written to while it was read (which Firefox reads without a
// failure) is not copied.
function fileSource(file, size, sliceSize, progress = () => {}, chosen = file) {
  const reading = [];
  let next = 0;
  let delivered = 0;
  let first = null;
  let last = null;
  const unchanged = async () => {
    try {
      // A bank read in one slice is read again once.
      for (const { at, bytes } of first === last ? [first] : [first, last])
        if (!sameBytes(bytes, await read(chosen, size, at, at + bytes.length))) return false;
      return true;
    } catch {
      return false; // gone short, or no longer readable: changed all the same
    }
  };
  const readAhead = () => {
    if (next >= size) return;
    const slice = read(file, size, next, next + sliceSize);
    slice.catch(() => {}); // a failure is met where the slice is awaited
    reading.push(slice);
    next += sliceSize;
  };
  readAhead();
  readAhead();
  return {
    size,
    next: async () => {
      if (reading.length === 0) {
        if (first && !(await unchanged())) throw new ReadFailure({ changed: true });
        first = null;
        return new Uint8Array(0);
      }
      let bytes;
      try {
        bytes = await reading.shift();
      } catch (failure) {
        throw failure instanceof ReadFailure ? failure : new ReadFailure({ reason: reasonOf(failure) });
      }
      readAhead();
      last = { at: delivered, bytes };
      first ??= last;
      delivered += bytes.length;
      progress(delivered, size);
      return bytes;
    },
  };
}

export class BankSession {
  // `core` is the loaded BrindleCore; `file` the chosen File (or anything with a name, a size
  // and slice(from, to) giving a Blob, or read(from, to) resolving to the bytes); the copy reads it
  // `sliceSize` bytes at a time.
  constructor(core, file, sliceSize = SliceSize) {
    this.file = file;
    this.sliceSize = sliceSize;
    // Its size as chosen: a file removed or changed later must read short or fail, never as
    // a shorter bank.
    this.size = file.size;
    this.bank = new core.PageBank(file.name);
    this.names = { shown: this.bank.shownName(), repaired: this.bank.repairedName() };
  }

  forget() {
    this.bank.delete();
  }

  // The bank's name as the page shows it: its control characters visible.
  shownName() {
    return this.names.shown;
  }

  // The list of the chosen bank, its header lines.
  newList() {
    return this.bank.newList();
  }

  // "corr-{name}", the name the copy is offered under.
  repairedName() {
    return this.names.repaired;
  }

  // Why the copy may not be saved as the file named `chosen` the user picked for it, in the
  // core's words; empty where it may.
  copyNameRefusal(chosen) {
    return this.bank.copyNameRefusal(chosen);
  }

  // The bank's bytes for the core; `progress(read, size)` is told as each slice is handed over.
  source(progress) {
    return fileSource(this.file, this.size, this.sliceSize, progress);
  }

  // The repair command on the list shown, `list`, stepped by perform(). When the scan found
  // error bytes, the repaired copy is made slice by slice as the bank is read, into the target
  // that `openCopy(size)` gives for a copy of at most `size` bytes ({ write(bytes), close(),
  // abort() }, or a failure: CopyNotSaved in the page's words, or one that carries the browser's
  // `reason`); only once its close() has resolved to
  // `{ savedAs, note }` does the message say that it was saved as `savedAs`, with `note` after
  // Returns the list as it then shows, whether it shows, the count of error bytes (once the
  // scan completed), the message, and `failed` when the bank could not be read or the copy not
  // saved; a copy begun and not saved is given up.
  // `isCancelled()`, asked before each answer, gives the copy up at its next write;
  // `progress(read, size)` is told as the bank is read.
  async repair(list, openCopy, { isCancelled = () => false, progress } = {}) {
    return this.run(this.bank.repair(list), {
      source: () => this.source(progress),
      open: () => openCopy(this.size),
    }, isCancelled);
  }

  // The export command on the list shown, `list`: where there is a list to save, it is written
  // into the target that `openList(name)` gives (as openCopy's, for a small file). Returns the
  // message and `failed`.
  async save(list, openList) {
    return this.run(this.bank.exportList(list), { open: (path) => openList(path) });
  }

  // Performs `command`, one of this bank's, and gives its result; the command is then done with.
  async run(command, files, isCancelled) {
    try {
      await perform(command, files, isCancelled);
      return command.result();
    } finally {
      command.delete();
    }
  }
}

// Many banks, as brindle-fixer-cli repair --report does them: the core's run over the files
// given (the binding's BankRun) takes them in its order, repairs every .d10 bank among them
// with its repaired copy and its error list where it has errors, lists everything else as
// skipped, names both outputs of a bank and decides whether either may be written before
// writing either, and words the rows and the totals. Where the outputs go is the page's
// `outputs`:
//   inArchive             whether the outputs go into one archive, made only at the run's end
//                         (else beside each bank, in the folder the user chose)
//   open(path)            a target for the output at `path`, as the core named it: { write(bytes),
//                         close(), abort() }; a failure may carry the browser's `reason`, or a
//                         `refusal` ("folder": a folder is in the way)
//   check(path)           (where it can tell) throws as open(path) would, making nothing
//   start(name, size)     (where the outputs go into one) the target that holds them, named
//                         `name`, for at most `size` bytes: { close(), abort() }

// Banks up to this size are read whole, ahead of their turn, a group of them at a time.
const PrefetchLimit = 1 << 20;
const GroupSize = 8;

// The bytes of each of `files`, Files of the chosen banks, read in one read of the browser's
// (each read of a File is a request to the browser's own process): an array of them, or null
// where the group did not read whole, so that each is read alone and fails alone.
async function groupBytes(files) {
  try {
    const whole = new Uint8Array(await new Blob(files).arrayBuffer());
    if (whole.length !== files.reduce((sum, file) => sum + file.size, 0)) return null;
    let at = 0;
    return files.map((file) => whole.subarray(at, at += file.size));
  } catch {
    return null;
  }
}

const wholeFile = (file) => file.read ? file.read(0, file.size)
  : file.slice(0, file.size).arrayBuffer().then((bytes) => new Uint8Array(bytes));

// Repairs the banks among `files` ({ folders, file }: a File and the names of the folders it
// lies in within what was chosen), as the core's run asks.
// `progress(done, total, path)` is told as each bank begins and once all are done;
// `isCancelled()` is asked before each answer to the run; `beforeBank(path)`, when given, is
// awaited as each bank begins. Returns the run: rows() gives one row per file ({ path,
// shownPath, outcome, errors, text }, see the binding's BankRun), totals() the totals in words,
// where() where the outputs went or why none did; forget() when it is shown.
export async function repairBanks(core, files, outputs,
                                  { progress = () => {}, isCancelled = () => false,
                                    beforeBank = async () => {} } = {}) {
  const chosen = files.map(({ folders, file }) => ({ path: [...folders, file.name].join("/"), file }));
  // The files of each path, in the order given, which the run keeps among files of one path
  // (a drop from several places may hold two of one name); such files are read in their turn.
  const byPath = new Map();
  for (const { path, file } of chosen) byPath.set(path, [...(byPath.get(path) ?? []), file]);
  const alone = (path) => byPath.get(path).length === 1;
  const run = new core.BankRun(!!outputs.inArchive, chosen.map(({ path, file }) => ({
    path, size: file.size, unreadable: file.unreadable ?? null,
  })));
  // Small banks are read whole, a group or two ahead of the one being repaired, so that the
  // browser reads while the core works; each is read again as soon as it is read, for the look
  // at whether it changed meanwhile, so that neither read waits on the core.
  const banks = run.banks();
  const turn = new Map(banks.map((path, index) => [path, index]));
  const ahead = new Map();
  const groupsRead = new Set();
  const readGroup = (group) => {
    if (groupsRead.has(group)) return;
    groupsRead.add(group);
    const paths = banks.slice(group * GroupSize, (group + 1) * GroupSize)
      .filter((path) => alone(path) && byPath.get(path)[0].size <= PrefetchLimit);
    if (paths.length === 0) return;
    const files = paths.map((path) => byPath.get(path)[0]);
    // Files the page reads for the worker (WebKit's from disk) are read one by one.
    const grouped = () => files.some((file) => file.read) ? Promise.resolve(null) : groupBytes(files);
    const bytes = grouped();
    const again = bytes.then(grouped);
    for (const [index, path] of paths.entries()) {
      const one = (reading) => reading.then((parts) => parts ? parts[index] : wholeFile(files[index]));
      const read = { bytes: one(bytes) };
      read.again = read.bytes.then(() => one(again));
      for (const reading of [read.bytes, read.again]) reading.catch(() => {}); // met where read
      ahead.set(path, read);
    }
  };
  const command = run.command();
  await perform(command, {
    begin: async (path) => {
      progress(run.banksDone(), run.bankCount(), path);
      const group = Math.floor(turn.get(path) / GroupSize);
      readGroup(group);
      readGroup(group + 1);
      await beforeBank(path);
    },
    source: (path) => {
      const chosen = byPath.get(path).shift();
      const read = ahead.get(path);
      ahead.delete(path);
      if (!read) return fileSource(chosen, chosen.size, SliceSize);
      const from = (reading) => ({ read: async (at, to) => (await reading).subarray(at, to) });
      return fileSource(from(read.bytes), chosen.size, SliceSize, undefined, from(read.again));
    },
    check: outputs.check ? (path) => outputs.check(path) : null,
    open: (path) => outputs.open(path),
    openRun: async (name, size) => outputs.start ? outputs.start(name, size)
      : { close: async () => {}, abort: async () => {} },
  }, isCancelled);
  if (run.bankCount() > 0) progress(run.banksDone(), run.bankCount(), null);
  return {
    rows: () => run.rows(),
    totals: () => run.totals(),
    where: () => run.where(),
    forget: () => run.delete(),
  };
}
