// One chosen bank in the page: the repair command and the export through the core's session
// of that bank, on a file the browser reads in slices. The page and its tests reach banks only
// through this; what to read, whether to copy and what to say is the core's to decide.

// The bank goes to the core in slices of this size, so that a bank of any size fits.
const SliceSize = 4 << 20;

class ShortRead extends Error {}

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

  handOver(offset, bytes) {
    const at = this.call("brindle_input", "number", offset, bytes.length);
    this.core.HEAPU8.set(bytes, at);
  }

  // The repair command on the list shown, `list`. Returns the list as it then shows, the
  // message, and the repaired copy when one is made: its name and its parts, ranges of the
  // chosen file and zero fillers, in order. A read that fails gives `failed` and no copy.
  async repair(list) {
    try {
      this.handOver(0, await this.read(0, this.call("brindle_start_scan", "number")));
      list = this.call("brindle_scan", "string", list);
      let copy = null;
      if (this.call("brindle_needs_copy", "number") === 1) {
        const parts = [];
        // The browser reads the next slice while the core copies this one.
        const readAhead = (from) => {
          const reading = this.read(from, from + this.sliceSize);
          reading.catch(() => {}); // a failure is met where the slice is awaited
          return reading;
        };
        let next = readAhead(0);
        for (let from = 0; from < this.size; from += this.sliceSize) {
          const slice = await next;
          if (from + this.sliceSize < this.size) next = readAhead(from + this.sliceSize);
          this.handOver(from, slice);
          this.takeCopy(this.call("brindle_copy", "number"), parts);
        }
        this.takeCopy(this.call("brindle_finish_copy", "number"), parts);
        copy = { name: this.call("brindle_repaired_name", "string"),
                 parts: parts.map((part) => part instanceof Uint8Array ? part
                   : this.file.slice(part.from, part.from + part.size)) };
      }
      return { list, copy, message: this.shown(this.call("brindle_repair_message", "string")) };
    } catch (failure) {
      const reason = failure instanceof ShortRead ? "" : String(failure && failure.message || failure);
      return { list, copy: null, failed: true,
               message: this.shown(this.call("brindle_read_failure", "string", reason)) };
    }
  }

  // Adds the `count` pieces of the core's last copy call to `parts`: ranges of the bank, joined
  // where they touch, and the bytes it made.
  takeCopy(count, parts) {
    const at = this.call("brindle_pieces", "number") / 8;
    const pieces = this.core.HEAPF64.slice(at, at + 2 * count);
    const madeAt = this.call("brindle_made", "number");
    const made = this.core.HEAPU8.slice(madeAt, madeAt + this.call("brindle_made_size", "number"));
    let next = 0;
    for (let index = 0; index < pieces.length; index += 2) {
      const [from, size] = [pieces[index], pieces[index + 1]];
      const last = parts[parts.length - 1];
      if (from < 0) {
        parts.push(made.subarray(next, next + size));
        next += size;
      } else if (last && !(last instanceof Uint8Array) && last.from + last.size === from) {
        last.size += size;
      } else {
        parts.push({ from, size });
      }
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
}
