// Banks for the web page's tests and benchmark, from the one maker of test banks
// (tools/banks/make_bank, whose path comes in BRINDLE_MAKE_BANK), as the C++ tests make theirs.
import { execFileSync } from "node:child_process";
import { readFileSync, existsSync } from "node:fs";
import { join } from "node:path";

const maker = process.env.BRINDLE_MAKE_BANK;
if (!maker) throw new Error("BRINDLE_MAKE_BANK names no make_bank program");
const made = (...words) =>
  new Uint8Array(execFileSync(maker, ["-", ...words.map(String)], { maxBuffer: 1 << 30 }));

export const ErrorByte = 0xfe;

// `size` bytes without any error byte: slot n is named "Sound nn  ", every other byte tells its
// offset apart from its neighbours.
export const cleanBank = (size) => size === undefined ? made("clean") : made("clean", size);

// Sound 2 named with bytes of every kind and sound 3 with a zero byte that cuts its lines
// short; error bytes inside and outside the examined ranges, one past the first 29,441 bytes.
export const unusualNamesBank = () => made("unusual-names");

// A bank made at random from `seed`: of a size where the layout has an edge, or up to
// 270,000 bytes, with runs of error bytes anywhere and a few names of any bytes.
export const generatedBank = (seed) => made("generated", seed);

export function withErrorsAt(bytes, offsets) {
  const copy = Uint8Array.from(bytes);
  for (const offset of offsets) copy[offset] = ErrorByte;
  return copy;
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

// A bank of `size` bytes written straight to `path`: random data with an error byte about every
// `spacing` bytes, and one in its sounds.
export const writeLargeBank = (path, size, spacing) =>
  execFileSync(maker, [path, "large", String(size), String(spacing)]);
