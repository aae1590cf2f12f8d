// One chosen bank in the page: the repair command and the export through the core's session
// of that bank (the core's PageBank), on a file the browser reads in slices. The page and its
// tests reach banks only through this; what to read, whether to copy and what to say is the
// core's to decide.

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
  // and slice(from, to) giving a Blob, or read(from, to) giving the bytes); the copy reads it
  // `sliceSize` bytes at a time.
  constructor(core, file, sliceSize = SliceSize) {
    this.file = file;
    this.sliceSize = sliceSize;
    // Its size as chosen: a file removed or changed later must read short or fail, never as
    // a shorter bank.
    this.size = file.size;
    this.bank = new core.PageBank(file.name);
  }

  forget() {
    this.bank.delete();
  }

  // The bank's name as the page shows it: its control characters visible.
  shownName() {
    return this.bank.shownName();
  }

  // The list of the chosen bank, its header lines.
  newList() {
    return this.bank.newList();
  }

  // "corr-{name}", the name the copy is offered under.
  repairedName() {
    return this.bank.repairedName();
  }

  // "err-{base}.txt", the name the list is saved under.
  errorListName() {
    return this.bank.errorListName();
  }

  // Bytes `from` to `to` of the bank (fewer only where the bank ends): every one of them, or a
  // failure. A file removed or changed since it was chosen may read short without an error.
  async read(from, to) {
    const wanted = Math.max(0, Math.min(to, this.size) - from);
    const bytes = this.file.read ? await this.file.read(from, from + wanted)
      : new Uint8Array(await this.file.slice(from, from + wanted).arrayBuffer());
    if (bytes.length !== wanted) throw new ShortRead();
    return bytes;
  }

  // The repair command on the list shown, `list`. When the scan found error bytes, the
  // repaired copy is made slice by slice as the bank is read, into the target that
  // `openCopy(size)` gives for a copy of at most `size` bytes ({ write(bytes), close(), abort() },
  // or a CopyNotSaved failure); only once its close() has resolved to `{ savedAs, note }` does
  // the message say that it was saved as `savedAs`, with `note` after it.
  // Returns the list as it then shows, whether it shows, the count of error bytes (once the scan
  // completed), and the message; `failed` when the bank could not be read or the copy not saved.
  async repair(list, openCopy) {
    let copy = null;
    let scanned = { list, listShows: false };
    try {
      // A bank of one slice is read once, for the scan and the copy alike.
      const whole = this.size <= this.sliceSize ? await this.read(0, this.size) : null;
      const wanted = this.bank.startScan();
      scanned = this.bank.scan(whole ? whole.subarray(0, wanted) : await this.read(0, wanted), list);
      if (!scanned.needsCopy)
        return { list: scanned.list, listShows: scanned.listShows, errors: scanned.errors,
                 message: scanned.message };
      copy = await openCopy(this.size);
      // The browser reads the next two slices while the core copies this one.
      const readAhead = (from) => {
        const reading = this.read(from, from + this.sliceSize);
        reading.catch(() => {}); // a failure is met where the slice is awaited
        return reading;
      };
      const reading = whole ? [Promise.resolve(whole)] : [readAhead(0), readAhead(this.sliceSize)];
      for (let from = 0; from < this.size; from += this.sliceSize) {
        const slice = await reading.shift();
        if (from + 2 * this.sliceSize < this.size) reading.push(readAhead(from + 2 * this.sliceSize));
        await copy.write(this.bank.copy(slice));
      }
      await copy.write(this.bank.finishCopy());
      const { savedAs, note } = await copy.close();
      return { list: scanned.list, listShows: scanned.listShows, errors: scanned.errors,
               message: this.bank.repairMessage(savedAs) + note };
    } catch (failure) {
      if (copy) await copy.abort().catch(() => {});
      const { list: shown, listShows } = scanned;
      if (failure instanceof CopyNotSaved)
        return { list: shown, listShows, errors: scanned.errors, failed: true,
                 message: `${scanned.message}\n${failure.message}` };
      const reason = failure instanceof ShortRead ? "" : String(failure && failure.message || failure);
      return { list: shown, listShows, failed: true, message: this.bank.readFailure(reason) };
    }
  }

  // The export of the list shown: the message, and the file to save when there is one
  // ({ name, bytes }).
  save(list) {
    return this.bank.save(list);
  }
}

// Any file's name as the page shows it, also of a file that is no bank.
export const shownFileName = (core, name) => core.visibleName(name);
