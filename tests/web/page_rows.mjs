// What the page shows for a folder of banks repaired in place, as JSON on standard output, for
// a test of the window to set beside its own: the rows (each file's path in the folder, its
// error bytes and what became of it) and the totals. The page is served to Chromium from a
// loopback server of this script's own; its folder chooser answers with a folder of the
// origin-private file system, filled with FOLDER's files first.
// Usage: node page_rows.mjs WEB_DIR FOLDER
import { readdirSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { Browser } from "./browser.mjs";

const [webDir, folder] = process.argv.slice(2);

// Every file below FOLDER, by its path there, in base64.
const files = [];
(function walk(at, prefix) {
  for (const name of readdirSync(at)) {
    const path = join(at, name);
    if (statSync(path).isDirectory()) walk(path, `${prefix}${name}/`);
    else files.push([prefix + name, readFileSync(path).toString("base64")]);
  }
})(folder, "");

function folderChooser() {
  window.showDirectoryPicker = async () =>
    (await navigator.storage.getDirectory()).getDirectoryHandle("picked", { create: true });
}

const server = createServer((request, response) => {
  if (request.url !== "/brindle-fixer.html") return response.writeHead(404).end();
  response.writeHead(200, { "content-type": "text/html; charset=utf-8" })
    .end(readFileSync(join(webDir, "brindle-fixer.html")));
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const browser = await Browser.start("chromium");
try {
  const page = await browser.newPage({ before: [folderChooser] });
  await page.open(`http://127.0.0.1:${server.address().port}/brindle-fixer.html`);
  await page.evaluate(`(async () => {
    const picked = await (await navigator.storage.getDirectory())
      .getDirectoryHandle("picked", { create: true });
    for (const [path, base64] of ${JSON.stringify(files)}) {
      const parts = path.split("/");
      let into = picked;
      for (const part of parts.slice(0, -1)) into = await into.getDirectoryHandle(part, { create: true });
      const writable = await (await into.getFileHandle(parts.at(-1), { create: true })).createWritable();
      await writable.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
      await writable.close();
    }
  })()`);
  await page.evaluate("document.getElementById('in-place').click()");
  await page.waitFor("document.getElementById('message').open", 120000);
  const shown = await page.evaluate(`({
    totals: document.getElementById("summary-totals").textContent,
    rows: [...document.querySelectorAll("#summary-rows tr")]
      .map((row) => [...row.cells].map((cell) => cell.textContent)) })`);
  process.stdout.write(JSON.stringify(shown));
} finally {
  await browser.close();
  server.close();
}
