// The web page's speed in headless Chromium, in one run beside its floor and brindle-fixer-cli:
// the page's own work from choosing a 30 KB bank to its listed errors, the page file's size,
// a 256 MiB bank repaired in the page against the plainest page that reads it in slices and
// downloads it unchanged (bench/floor_page.html), and whether a 512 MiB bank completes.
// Usage: node bench/web_speed.mjs BUILD_WEB_DIR BRINDLE_FIXER_CLI
import { spawnSync } from "node:child_process";
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync, statSync, writeFileSync, writeSync }
  from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { cleanBank, withErrorsAt } from "../tests/web/banks.mjs";
import { Browser } from "./chromium.mjs";

const [buildWeb, cli] = process.argv.slice(2);
const pagePath = resolve(buildWeb, "brindle-fixer.html");
const work = mkdtempSync(join(tmpdir(), "brindle-web-bench-"));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const LargeMiB = 256;
const HugeMiB = 512;
const floorPath = resolve(dirname(fileURLToPath(import.meta.url)), "floor_page.html");

// A bank of `mib` MiB in 64 KiB pieces, with an error byte about every 3 KB ("sparse"), or
// only a few in its sounds, as a damaged bank has them ("in its sounds").
function writeLargeBank(path, mib, errors) {
  const piece = cleanBank(65536);
  if (errors === "sparse")
    for (let at = 1500; at < piece.length; at += 3000) piece[at] = 0xfe;
  const first = withErrorsAt(piece, [300, 5000, 16000]);
  const file = openSync(path, "w");
  for (let written = 0; written < mib * 1024 * 1024; written += piece.length)
    writeSync(file, written === 0 ? first : piece);
  closeSync(file);
}

const browser = await Browser.start();
try {
  const downloads = join(work, "downloads");
  mkdirSync(downloads);
  await browser.send("Browser.setDownloadBehavior",
                     { behavior: "allowAndName", downloadPath: downloads, eventsEnabled: true });
  const page = await browser.newPage();
  await page.open(pathToFileURL(pagePath).href);

  // Two banks in turn, so that each choice is a new one.
  const small = [join(work, "small-a.d10"), join(work, "small-b.d10")];
  for (const path of small) writeFileSync(path, withErrorsAt(cleanBank(), [300, 301, 9000, 16384]));
  const works = [];
  for (let run = 0; run < 15; ++run) {
    await page.evaluate("performance.clearMarks(); performance.clearMeasures()");
    await page.chooseFiles("#bank", [small[run % 2]]);
    await page.waitFor("!document.getElementById('repair').disabled");
    await page.evaluate("document.getElementById('repair').click()");
    await page.waitFor("document.getElementById('message').open");
    works.push(await page.evaluate(`performance.getEntriesByName('chosen')[0].duration +
                                    performance.getEntriesByName('listed')[0].duration`));
    await page.evaluate("document.getElementById('ok').click()");
    await page.waitFor("!document.body.hasAttribute('aria-busy')");
  }

  // One large bank through a page, in a browser of its own whose blob storage holds nothing
  // of earlier runs: seconds from the press to the finished download, or null when the
  // browser did not finish it.
  async function downloadTime(path, bank) {
    const browser = await Browser.start();
    try {
      await browser.send("Browser.setDownloadBehavior",
                         { behavior: "allowAndName", downloadPath: downloads, eventsEnabled: true });
      const page = await browser.newPage();
      await page.open(pathToFileURL(path).href);
      await page.chooseFiles("#bank", [bank]);
      await page.waitFor("!document.getElementById('repair').disabled");
      const done = browser.event("Browser.downloadProgress",
                                 (p) => p.state === "completed" || p.state === "canceled", 600000);
      const start = performance.now();
      await page.evaluate("document.getElementById('repair').click()");
      const { guid, state } = await done;
      const seconds = (performance.now() - start) / 1000;
      rmSync(join(downloads, guid), { force: true });
      return state === "completed" ? seconds : null;
    } finally {
      await browser.close();
    }
  }

  const seconds = (values) => values.includes(null) ? "not completed" : `${median(values).toFixed(2)} s`;
  const rows = [];
  for (const errors of ["sparse", "in its sounds"]) {
    const large = join(work, "large.d10");
    writeLargeBank(large, LargeMiB, errors);
    const inPage = [];
    const floor = [];
    const byCli = [];
    // Side by side, in turn, so that both see the machine alike.
    for (let run = 0; run < 3; ++run) {
      floor.push(await downloadTime(floorPath, large));
      inPage.push(await downloadTime(pagePath, large));
      const out = join(work, `out${run}`);
      mkdirSync(out);
      const cliStart = performance.now();
      spawnSync(cli, ["repair", "--output-dir", out, large], { stdio: "ignore" });
      byCli.push((performance.now() - cliStart) / 1000);
      rmSync(out, { recursive: true, force: true });
    }
    rmSync(large);
    rows.push(`| ${LargeMiB} MiB bank, errors ${errors}, repaired in the page to the finished download (median of 3) | ${seconds(inPage)} | |`);
    rows.push(`| the floor: a page that reads it in slices and downloads it unchanged (median of 3) | ${seconds(floor)} | |`);
    if (!inPage.includes(null) && !floor.includes(null))
      rows.push(`| page against the floor | ${(median(inPage) / median(floor)).toFixed(2)} | at most 1.0 |`);
    rows.push(`| the same bank, brindle-fixer-cli repair (median of 3) | ${median(byCli).toFixed(2)} s | |`);
  }
  for (const errors of ["sparse", "in its sounds"]) {
    const huge = join(work, "huge.d10");
    writeLargeBank(huge, HugeMiB, errors);
    const time = await downloadTime(pagePath, huge);
    rmSync(huge);
    rows.push(`| ${HugeMiB} MiB bank, errors ${errors}, repaired in the page | ${time === null ? "not completed" : time.toFixed(2) + " s"} | completes |`);
  }

  console.log("| work | measured | goal |");
  console.log("|---|---|---|");
  console.log(`| page work from choosing a 30 KB bank to its listed errors (median of 15) | ${median(works).toFixed(1)} ms | under 50 ms |`);
  console.log(`| the page file | ${(statSync(pagePath).size / 1024).toFixed(0)} KB | under 200 KB |`);
  for (const row of rows) console.log(row);
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
