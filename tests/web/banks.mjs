// Banks made by code for the web page's tests, as tests/support/BankFiles.h makes them.
import { execFileSync } from "node:child_process";
import { readFileSync, existsSync } from "node:fs";
import { join } from "node:path";

export const ImageSize = 29441;
export const ErrorByte = 0xfe;

// `size` bytes without any error byte: slot n is named "Sound nn  ", every other byte tells its
// offset apart from its neighbours.
export function cleanBank(size = ImageSize) {
  const bytes = new Uint8Array(size);
  for (let offset = 0; offset < size; ++offset) bytes[offset] = 1 + (offset % 251);
  for (let slot = 0; slot < 64; ++slot) {
    const name = `Sound ${String(slot + 1).padStart(2, "0")}  `;
    for (let index = 0; index < 10 && slot * 256 + index < size; ++index)
      bytes[slot * 256 + index] = name.charCodeAt(index);
  }
  return bytes;
}

export function withErrorsAt(bytes, offsets) {
  const copy = Uint8Array.from(bytes);
  for (const offset of offsets) copy[offset] = ErrorByte;
  return copy;
}

// Sound 2 named with bytes of every kind (0x80 to 0x9F among them, a control byte, a tab) and
// sound 3 with a zero byte that cuts its lines short; error bytes inside and outside the
// examined ranges, one past the first 29,441 bytes.
export function unusualNamesBank() {
  const bank = cleanBank(ImageSize + 3000);
  bank.set([0x80, 0x81, 0xa0, 0xc4, 0xe9, 0xff, 0x01, 0x09, 0x7a, 0x5c], 256);
  bank.set([0x5a, 0x65, 0x72, 0x6f, 0x00, 0x63, 0x75, 0x74, 0x20, 0x20], 512);
  return withErrorsAt(bank, [300, 301, 600, 9 * 256 + 11, 16384, 20000, 30000]);
}

// What brindle-fixer-cli repair --report writes for the banks in `folder`, into `out`: for each
// bank name its repaired copy and its list (null where none is written), and what it printed.
export function repairedByCli(cli, banks, out) {
  const printed = execFileSync(cli, ["repair", "--report", "--output-dir", out, ...banks],
                               { encoding: "utf8" });
  const files = new Map();
  for (const bank of banks) {
    const name = bank.slice(bank.lastIndexOf("/") + 1);
    const dot = name.lastIndexOf(".");
    const base = dot < 0 ? name : name.slice(0, dot);
    const read = (file) => existsSync(join(out, file)) ? readFileSync(join(out, file)) : null;
    files.set(name, { copy: read(`corr-${name}`), list: read(`err-${base}.txt`) });
  }
  return { printed, files };
}
