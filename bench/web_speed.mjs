// The web page's speed in headless Chromium and Firefox ESR, each figure beside its floor in
// one run: the page's own work from choosing a 30 KB bank to its listed errors, the page
// file's size, and banks of 64, 256 and 512 MiB repaired to the finished download through each
// route the page takes (the copy held in memory; the copy written to a file of the browser's
// origin-private file system, then downloaded), against the plainest page that reads every
// slice, as a repair must, and downloads the chosen file itself (bench/floor_page.html). Both
// pages are served from a loopback server, where both routes work in both engines.
// Usage: node bench/web_speed.mjs BUILD_WEB_DIR BRINDLE_FIXER_CLI
// (ENGINES=chromium,firefox SIZES=64,256,512 RUNS=3 are the defaults; fewer for a quick look.)
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync }
  from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { cleanBank, withErrorsAt, writeLargeBank } from "../tests/web/banks.mjs";
import { Browser } from "../tests/web/browser.mjs";

const [buildWeb, cli] = process.argv.slice(2);
const pagePath = resolve(buildWeb, "brindle-fixer.html");
const floorPath = resolve(dirname(fileURLToPath(import.meta.url)), "floor_page.html");
const work = mkdtempSync(join(tmpdir(), "brindle-web-bench-"));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const MiB = 1024 * 1024;
const Runs = Number(process.env.RUNS || 3);

// The floor page takes the archive library the repair page holds from here.
const archivePath = resolve(dirname(fileURLToPath(import.meta.url)), "../web/node_modules/fflate/umd/index.js");
const server = createServer((request, response) => {
  const file = { "/page.html": pagePath, "/floor.html": floorPath, "/fflate.js": archivePath }[request.url];
  if (!file) return response.writeHead(404).end();
  const type = file === archivePath ? "text/javascript" : "text/html; charset=utf-8";
  response.writeHead(200, { "content-type": type }).end(readFileSync(file));
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const address = (page) => `http://127.0.0.1:${server.address().port}/${page}.html`;

// How the page is made to take a route, before its own scripts run; the tasks longer than 50 ms
// on its thread are kept where the browser reports them (Chromium).
function takeRoute(seams) {
  window.BrindleTestSeams = seams;
  window.showSaveFilePicker = undefined; // no one answers a save dialog here
  window.longTasks = [];
  if (PerformanceObserver.supportedEntryTypes.includes("longtask"))
    new PerformanceObserver((found) => {
      for (const task of found.getEntries()) window.longTasks.push(task);
    }).observe({ type: "longtask" });
}
const Routes = {
  "in memory": { memoryCopyLimit: Number.MAX_SAFE_INTEGER },
  "through a file": { memoryCopyLimit: 0 },
};

// Waits until `folder` holds a complete file of `size` bytes (no browser's part file).
async function finishedDownload(folder, size, timeout = 600000) {
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    for (const name of readdirSync(folder)) {
      if (/\.(crdownload|part)$/.test(name)) continue;
      const path = join(folder, name);
      try {
        if (statSync(path).size === size) return path;
      } catch {
        // Renamed by the browser as it was looked at: seen again under its own name.
      }
    }
    await new Promise((done) => setTimeout(done, 20));
  }
  return null;
}

// The longest task on the page's thread from the press to the finished download in a run of
// downloadTime(), in milliseconds (over 50 ms), by engine, bank and route.
const longestTasks = [];

// Seconds from the press to the finished download of the copy of `bank`, through `page`, in a
// browser of its own (so that no blob storage holds anything of an earlier run); null when
// the browser did not finish it.
async function downloadTime(engine, page, bank, route) {
  const downloads = join(work, "downloads");
  rmSync(downloads, { recursive: true, force: true });
  mkdirSync(downloads);
  const browser = await Browser.start(engine, { downloads });
  try {
    const tab = await browser.newPage(route ? { before: [takeRoute], argument: route } : {});
    await tab.open(address(page));
    await tab.chooseFiles("#bank", [bank]);
    await tab.waitFor("!document.getElementById('repair').disabled");
    const start = performance.now();
    await tab.evaluate("window.pressedAt = performance.now(); document.getElementById('repair').click()");
    // The page's copy goes to the downloads as its message is closed, at once here.
    if (page === "page") {
      await tab.waitFor("document.getElementById('message').open", 600000);
      await tab.evaluate("document.getElementById('ok').click()");
    }
    const done = await finishedDownload(downloads, statSync(bank).size);
    const seconds = done ? (performance.now() - start) / 1000 : null;
    if (route) longestTasks.push({ engine, size: statSync(bank).size, route,
                                   longest: await tab.evaluate(`Math.max(0, ...window.longTasks
                                     .filter((task) => task.startTime >= window.pressedAt)
                                     .map((task) => task.duration))`) });
    return seconds;
  } finally {
    await browser.close();
    rmSync(downloads, { recursive: true, force: true });
  }
}

// Seconds from choosing the 1,000 banks of `folder` together to the finished archive of their
// outputs in the downloads, in a browser of its own.
async function manyBanksTime(engine, folder, page = "page") {
  const downloads = join(work, "downloads");
  rmSync(downloads, { recursive: true, force: true });
  mkdirSync(downloads);
  const browser = await Browser.start(engine, { downloads });
  try {
    const tab = await browser.newPage();
    await tab.open(address(page));
    const banks = readdirSync(folder).map((name) => join(folder, name));
    const start = performance.now();
    await tab.chooseFiles("#banks", banks);
    const archive = join(downloads, "brindle-fixer-outputs.zip");
    for (let size = -1; ;) {
      await new Promise((done) => setTimeout(done, 20));
      if (performance.now() - start > 120000) return null;
      // The page's archive goes to the downloads as its message is closed, at once here.
      if (page === "page" && await tab.evaluate("document.getElementById('message').open"))
        await tab.evaluate("document.getElementById('ok').click()");
      const now = readdirSync(downloads).includes("brindle-fixer-outputs.zip") ? statSync(archive).size : -1;
      if (now > 0 && now === size) break;
      size = now;
    }
    return (performance.now() - start - 20) / 1000;
  } finally {
    await browser.close();
    rmSync(downloads, { recursive: true, force: true });
  }
}

// Milliseconds of the page's own work from choosing a 30 KB bank to its listed errors.
async function smallBankWork() {
  const browser = await Browser.start("chromium");
  try {
    const page = await browser.newPage();
    await page.open(address("page"));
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
    return median(works);
  } finally {
    await browser.close();
  }
}

const seconds = (values) => values.includes(null) ? "not completed" : `${median(values).toFixed(2)} s`;
const ratio = (ours, floor) => ours.includes(null) || floor.includes(null) ? "-"
  : (median(ours) / median(floor)).toFixed(2);
try {
  const rows = [];
  for (const engine of (process.env.ENGINES || "chromium,firefox").split(",")) {
    for (const [damage, spacing] of [["few errors", 1 << 30], ["an error every 3 KB", 3000]]) {
      for (const mib of (process.env.SIZES || "64,256,512").split(",").map(Number)) {
        const bank = join(work, "bank.d10");
        writeLargeBank(bank, mib * MiB, spacing);
        const times = { floor: [], "in memory": [], "through a file": [], cli: [] };
        // Side by side, in turn, so that all see the machine alike.
        for (let run = 0; run < Runs; ++run) {
          times.floor.push(await downloadTime(engine, "floor", bank, null));
          for (const [name, route] of Object.entries(Routes))
            // The page keeps copies up to 256 MiB in memory: larger ones only through a file.
            if (name !== "in memory" || mib <= 256)
              times[name].push(await downloadTime(engine, "page", bank, route));
          const out = join(work, "cli");
          mkdirSync(out);
          const start = performance.now();
          spawnSync(cli, ["repair", "--output-dir", out, bank], { stdio: "ignore" });
          times.cli.push((performance.now() - start) / 1000);
          rmSync(out, { recursive: true, force: true });
        }
        rmSync(bank);
        const goals = { "in memory": "at most 1.2", "through a file": "at most 1.3" };
        for (const name of Object.keys(Routes)) {
          if (times[name].length === 0) continue;
          rows.push(`| ${engine} | ${mib} MiB, ${damage} | ${name} | ${seconds(times[name])} | ` +
                    `${seconds(times.floor)} | ${ratio(times[name], times.floor)} | ${goals[name]} | ` +
                    `${median(times.cli).toFixed(2)} s |`);
        }
      }
    }
  }
  // 1,000 banks of 30 KB, 69 % of them damaged, as the command line's benchmark has them.
  const folder = join(work, "many");
  mkdirSync(folder);
  spawnSync(process.env.BRINDLE_MAKE_BANK, [folder, "many", "1000", "69"]);
  const manyRows = [];
  for (const engine of (process.env.ENGINES || "chromium,firefox").split(",")) {
    const page = [];
    const floor = [];
    const byCli = [];
    for (let run = 0; run < Runs; ++run) {
      floor.push(await manyBanksTime(engine, folder, "floor"));
      page.push(await manyBanksTime(engine, folder));
      const out = join(work, "many-out");
      mkdirSync(out);
      const start = performance.now();
      spawnSync(cli, ["repair", "--report", "--output-dir", out, ...readdirSync(folder).map((name) => join(folder, name))],
                { stdio: "ignore" });
      byCli.push((performance.now() - start) / 1000);
      rmSync(out, { recursive: true, force: true });
    }
    manyRows.push(`| ${engine}: 1,000 banks of 30 KB chosen together, to the finished archive (median of ${Runs}) | ${seconds(page)} | under 5 s |`);
    manyRows.push(`| the floor: each file read and archived unchanged by the same library (median of ${Runs}) | ${seconds(floor)} | |`);
    manyRows.push(`| page against that floor | ${ratio(page, floor)} | at most 1.5 |`);
    manyRows.push(`| the same, brindle-fixer-cli repair --report (median of ${Runs}) | ${median(byCli).toFixed(2)} s | |`);
    manyRows.push(`| page against the command line | ${ratio(page, byCli)} | at most 10 |`);
  }

  console.log(`| work | measured | goal |\n|---|---|---|`);
  console.log(`| page work from choosing a 30 KB bank to its listed errors (Chromium, median of 15) | ${(await smallBankWork()).toFixed(1)} ms | under 50 ms |`);
  console.log(`| the page file | ${(statSync(pagePath).size / 1024).toFixed(0)} KB | under 200 KB |`);
  for (const row of manyRows) console.log(row);
  console.log(`\nMedians of ${Runs} runs, from the press to the finished download:\n`);
  console.log("| engine | bank | route | page | floor | page / floor | goal | brindle-fixer-cli repair |");
  console.log("|---|---|---|---|---|---|---|---|");
  for (const row of rows) console.log(row);
  console.log("\nThe longest task on the page's thread during each repair (Chromium reports them; goal: none over 50 ms at 256 MiB):\n");
  console.log("| engine | bank | route | longest task over 50 ms |\n|---|---|---|---|");
  for (const { engine, size, route, longest } of longestTasks)
    if (engine === "chromium")
      console.log(`| ${engine} | ${size / MiB} MiB | ${route.memoryCopyLimit ? "in memory" : "through a file"} | ${longest ? `${longest.toFixed(0)} ms` : "none"} |`);
} finally {
  server.close();
  rmSync(work, { recursive: true, force: true });
}
