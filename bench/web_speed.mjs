// The web page's speed in headless Chromium, beside brindle-fixer-cli on the same machine:
// the page's own work from choosing a 30 KB bank to its listed errors, the page file's size,
// and a large bank repaired in the page against the command line's repair of it. The large bank
// is 256 MiB: headless Chromium here cancels a download of a blob of 512 MiB (its blob storage
// keeps about 500 MB), whatever the page does.
// Usage: node bench/web_speed.mjs BUILD_WEB_DIR BRINDLE_FIXER_CLI
import { spawnSync } from "node:child_process";
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync, statSync, writeFileSync, writeSync }
  from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { cleanBank, withErrorsAt } from "../tests/web/banks.mjs";
import { Browser } from "./chromium.mjs";

const [buildWeb, cli] = process.argv.slice(2);
const pagePath = resolve(buildWeb, "brindle-fixer.html");
const work = mkdtempSync(join(tmpdir(), "brindle-web-bench-"));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const LargeMiB = 256;

// LargeMiB in 64 KiB pieces, with an error byte about every 3 KB.
function writeLargeBank(path) {
  const piece = cleanBank(65536);
  for (let at = 1500; at < piece.length; at += 3000) piece[at] = 0xfe;
  const file = openSync(path, "w");
  for (let written = 0; written < LargeMiB * 1024 * 1024; written += piece.length) writeSync(file, piece);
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
    await page.waitFor("!document.getElementById('message').open");
  }

  const large = join(work, "large.d10");
  writeLargeBank(large);
  const inPage = [];
  const byCli = [];
  for (let run = 0; run < 3; ++run) {
    // Each run in a browser of its own, whose blob storage holds nothing of earlier runs.
    const browser = await Browser.start();
    await browser.send("Browser.setDownloadBehavior",
                       { behavior: "allowAndName", downloadPath: downloads, eventsEnabled: true });
    const page = await browser.newPage();
    await page.open(pathToFileURL(pagePath).href);
    await page.chooseFiles("#bank", [large]);
    await page.waitFor("!document.getElementById('repair').disabled");
    const done = browser.event("Browser.downloadProgress", (p) => p.state === "completed", 300000);
    const start = performance.now();
    await page.evaluate("document.getElementById('repair').click()");
    const { guid } = await done;
    inPage.push((performance.now() - start) / 1000);
    await page.waitFor("document.getElementById('message').open", 300000);
    await page.evaluate("document.getElementById('ok').click()");
    rmSync(join(downloads, guid), { force: true });
    await browser.close();

    const out = join(work, `out${run}`);
    mkdirSync(out);
    const cliStart = performance.now();
    spawnSync(cli, ["repair", "--output-dir", out, large], { stdio: "ignore" });
    byCli.push((performance.now() - cliStart) / 1000);
    rmSync(out, { recursive: true, force: true });
  }

  const pageMs = median(works);
  const ratio = median(inPage) / median(byCli);
  console.log("| work | measured | goal |");
  console.log("|---|---|---|");
  console.log(`| page work from choosing a 30 KB bank to its listed errors (median of 15) | ${pageMs.toFixed(1)} ms | under 50 ms |`);
  console.log(`| the page file | ${(statSync(pagePath).size / 1024).toFixed(0)} KB | under 200 KB |`);
  console.log(`| ${LargeMiB} MiB bank repaired in the page, to the finished download (median of 3) | ${median(inPage).toFixed(2)} s | |`);
  console.log(`| the same bank, brindle-fixer-cli repair (median of 3) | ${median(byCli).toFixed(2)} s | |`);
  console.log(`| page against brindle-fixer-cli | ${ratio.toFixed(2)} | at most 3 |`);
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
