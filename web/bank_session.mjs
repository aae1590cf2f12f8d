// One chosen bank in the page: the repair command and the export through the core's session
// of that bank, on a file the browser reads in slices. The page and its tests reach banks only
// through this; what to read, whether to copy and what to say is the core's to decide.

// The bank goes to the core in slices of this size, so that a bank of any size fits.
const SliceSize = 4 << 20;

class ShortRead extends Error {}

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

export class BankSession {
  // `core` is the loaded BrindleCore; `file` the chosen File (or anything with a name, a size
  // and slice(from, to) giving a Blob); the copy reads it `sliceSize` bytes at a time.
  constructor(core, file, sliceSize = SliceSize) {
    this.core = core;
    this.file = file;
    this.sliceSize = sliceSize;
    // Its size as chosen: a file removed or changed later must read short or fail, never as
    // a shorter bank.
    this.size = file.size;
    this.handle = core.ccall("brindle_choose", "number", ["string"], [file.name]);
  }

  forget() {
    this.call("brindle_forget", null);
    this.handle = 0;
  }

  call(name, result, ...args) {
    return this.core.ccall(name, result, ["number", ...args.map((arg) =>
      typeof arg === "string" ? "string" : "number")], [this.handle, ...args]);
  }

  // What the core says, as the page shows it: each CR LF a line break.
  shown(message) {
    return this.call("brindle_shown", "string", message);
  }

  // The bank's name as the page shows it: its control characters visible.
  shownName() {
    return this.call("brindle_shown_name", "string");
  }

  // The list of the chosen bank, its header lines.
  newList() {
    return this.call("brindle_new_list", "string");
  }

  // Bytes `from` to `to` of the bank (fewer only where the bank ends): every one of them, or a
  // failure. A file removed or changed since it was chosen may read short without an error.
  async read(from, to) {
    const wanted = Math.max(0, Math.min(to, this.size) - from);
    const bytes = new Uint8Array(await this.file.slice(from, from + wanted).arrayBuffer());
    if (bytes.length !== wanted) throw new ShortRead();
    return bytes;
  }

  handOver(bytes) {
    const at = this.call("brindle_input", "number", bytes.length);
    this.core.HEAPU8.set(bytes, at);
  }

  // The bytes of the copy that the last copy call made, as a view valid until the next call.
  made(size) {
    const at = this.call("brindle_output", "number");
    return this.core.HEAPU8.subarray(at, at + size);
  }

  // The repair command on the list shown, `list`. When the scan found error bytes, the
  // repaired copy is made slice by slice as the bank is read, into the target that
  // `openCopy(size)` gives for a copy of at most `size` bytes ({ write(bytes), close(), abort() },
  // or a CopyNotSaved failure); only once its close() has resolved to `{ savedAs, note }` does
  // the message say that it was saved as `savedAs`, with `note` after it.
  // Returns the list as it then shows, whether it shows, and the message; `failed` when the
  // bank could not be read or the copy not saved.
  async repair(list, openCopy) {
    let copy = null;
    let listShows = false;
    try {
      this.handOver(await this.read(0, this.call("brindle_start_scan", "number")));
      list = this.call("brindle_scan", "string", list);
      listShows = this.call("brindle_list_shows", "number") === 1;
      if (this.call("brindle_needs_copy", "number") !== 1)
        return { list, listShows, message: this.shown(this.call("brindle_count_message", "string")) };
      copy = await openCopy(this.size);
      // The browser reads the next two slices while the core copies this one.
      const readAhead = (from) => {
        const reading = this.read(from, from + this.sliceSize);
        reading.catch(() => {}); // a failure is met where the slice is awaited
        return reading;
      };
      const reading = [readAhead(0), readAhead(this.sliceSize)];
      for (let from = 0; from < this.size; from += this.sliceSize) {
        const slice = await reading.shift();
        if (from + 2 * this.sliceSize < this.size) reading.push(readAhead(from + 2 * this.sliceSize));
        this.handOver(slice);
        await copy.write(this.made(this.call("brindle_copy", "number")));
      }
      await copy.write(this.made(this.call("brindle_finish_copy", "number")));
      const { savedAs, note } = await copy.close();
      return { list, listShows,
               message: this.shown(this.call("brindle_repair_message", "string", savedAs)) + note };
    } catch (failure) {
      if (copy) await copy.abort().catch(() => {});
      if (failure instanceof CopyNotSaved)
        return { list, listShows, failed: true,
                 message: this.shown(this.call("brindle_count_message", "string")) + "\n" +
                          failure.message };
      const reason = failure instanceof ShortRead ? "" : String(failure && failure.message || failure);
      return { list, listShows, failed: true,
               message: this.shown(this.call("brindle_read_failure", "string", reason)) };
    }
  }

  // The export of the list shown: the message, and the file to save when there is one.
  save(list) {
    const saved = this.call("brindle_save_list", "number", list) === 1;
    const message = this.shown(this.call("brindle_message", "string"));
    if (!saved) return { message, file: null };
    const at = this.call("brindle_list_bytes", "number");
    const bytes = this.core.HEAPU8.slice(at, at + this.call("brindle_list_size", "number"));
    return { message, file: { name: this.call("brindle_list_file_name", "string"), bytes } };
  }

  // "corr-{name}", the name the copy is offered under.
  repairedName() {
    return this.call("brindle_repaired_name", "string");
  }
}

// Any file's name as the page shows it, also of a file that is no bank.
export function shownFileName(core, name) {
  const session = new BankSession(core, { name, size: 0 });
  try {
    return session.shownName();
  } finally {
    session.forget();
  }
}
