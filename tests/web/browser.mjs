// Debian's browsers, driven from node: Chromium (over the DevTools protocol) and Firefox ESR
// (over WebDriver BiDi) headless through puppeteer-core, and WebKitGTK's MiniBrowser through
// WebKitWebDriver and selenium-webdriver, in an X display of its own (xvfb-run). Nothing is
// downloaded but the npm packages.
//
// Every browser runs in a process group of its own, in a UTF-8 locale whatever the machine's
// (a bare machine may set none, and then Chromium takes a chosen file's name for Latin-1),
// and is killed with its whole group when it is closed and when this process ends, however
// a test ended.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";
import { Builder, By } from "selenium-webdriver";

const Utf8Locale = { LANG: "C.UTF-8", LC_ALL: "C.UTF-8" };
const browserEnvironment = () => ({ ...process.env, ...Utf8Locale });

// Process groups of the browsers still running.
const runningGroups = new Set();
const killGroup = (pid) => {
  try { process.kill(-pid, "SIGKILL"); } catch { /* gone already */ }
  runningGroups.delete(pid);
};
process.on("exit", () => { for (const pid of [...runningGroups]) killGroup(pid); });
for (const [signal, number] of [["SIGHUP", 1], ["SIGINT", 2], ["SIGTERM", 15]])
  process.once(signal, () => process.exit(128 + number));

export const Engines = {
  chromium: {
    browser: "chrome",
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--disable-dev-shm-usage"],
  },
  firefox: {
    browser: "firefox",
    executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr",
    args: [],
  },
  webkit: {
    driver: process.env.WEBKIT_WEBDRIVER || "/usr/bin/WebKitWebDriver",
    executablePath: process.env.MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
  },
};

// Before the page's own scripts: each file the page hands to the browser's downloads is kept
// as the Blob it was made of, under the name it was offered with, instead of being saved.
function catchDownloads() {
  const blobs = new Map();
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const url = createObjectURL.call(URL, blob);
    blobs.set(url, blob);
    return url;
  };
  window.caughtDownloads = [];
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (!this.download || !blobs.has(this.href)) return click.call(this);
    window.caughtDownloads.push({ name: this.download, blob: blobs.get(this.href) });
  };
}

// What the page hands to the downloads since the last call, read in the page: name and bytes
// (base64), or the name of the error that reading them gave.
const TakeDownloads = `(async () => {
  const files = [];
  for (const { name, blob } of window.caughtDownloads.splice(0)) {
    try {
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let text = "";
      for (let at = 0; at < bytes.length; at += 0x8000)
        text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
      files.push({ name, base64: btoa(text) });
    } catch (failure) {
      files.push({ name, failure: failure.name });
    }
  }
  return files;
})()`;

// A file's size and the SHA-256 of each of its 4 MiB pieces, in hexadecimal: what the page's
// files are compared by where they are too large to be handed over whole.
const DigestPiece = 4 << 20;
const hex = (bytes) => [...new Uint8Array(bytes)].map((byte) => byte.toString(16).padStart(2, "0")).join("");
export async function digestsOfFile(path) {
  const { open } = await import("node:fs/promises");
  const { createHash } = await import("node:crypto");
  const file = await open(path);
  try {
    const { size } = await file.stat();
    const digests = [];
    const buffer = Buffer.alloc(DigestPiece);
    for (let at = 0; at < size; at += DigestPiece) {
      const { bytesRead } = await file.read(buffer, 0, DigestPiece, at);
      digests.push(createHash("sha256").update(buffer.subarray(0, bytesRead)).digest("hex"));
    }
    return { size, digests };
  } finally {
    await file.close();
  }
}
// The same in the page, of the Blob that `expression` gives.
export const digestsInPage = (expression) => `(async () => {
  const whole = await (${expression});
  const hex = ${hex};
  const digests = [];
  for (let at = 0; at < whole.size; at += ${DigestPiece})
    digests.push(hex(await crypto.subtle.digest("SHA-256",
      await whole.slice(at, at + ${DigestPiece}).arrayBuffer())));
  return { size: whole.size, digests };
})()`;
const TakeDownloadDigests = `(async () => {
  const files = [];
  for (const { name, blob } of window.caughtDownloads.splice(0)) {
    try {
      files.push({ name, ...(await ${digestsInPage("blob")}) });
    } catch (failure) {
      files.push({ name, failure: failure.name });
    }
  }
  return files;
})()`;

const decoded = (taken) => taken.map(({ name, base64, failure }) =>
  ({ name, bytes: base64 === undefined ? null : Buffer.from(base64, "base64"), failure }));

export class Browser {
  // With `downloads`, a folder, the files a page hands to the downloads are saved there under
  // their names, as a user's browser saves them (for the benchmark; tests catch them instead).
  static async start(engine, { downloads } = {}) {
    if (engine === "webkit") return WebKit.start();
    const profile = mkdtempSync(join(tmpdir(), `brindle-${engine}-`));
    const { browser, executablePath, args } = Engines[engine];
    const extraPrefsFirefox = downloads ? {
      "browser.download.dir": downloads, "browser.download.folderList": 2,
      "browser.download.useDownloadDir": true, "browser.download.start_downloads_in_tmp_dir": false,
      "browser.download.always_ask_before_handling_new_types": false,
      "browser.download.alwaysOpenPanel": false,
    } : {};
    const launched = await puppeteer.launch({ browser, executablePath, headless: true,
                                              userDataDir: profile, args, detached: true,
                                              env: browserEnvironment(), extraPrefsFirefox });
    const pid = launched.process().pid;
    runningGroups.add(pid);
    if (downloads && engine === "chromium") {
      const session = await launched.target().createCDPSession();
      await session.send("Browser.setDownloadBehavior",
                         { behavior: "allow", downloadPath: downloads });
    }
    return new Browser(engine, launched, profile, pid, Boolean(downloads));
  }

  constructor(engine, browser, profile, pid, downloading = false) {
    this.engine = engine;
    this.browser = browser;
    this.profile = profile;
    this.pid = pid;
    this.pages = [];
    this.downloading = downloading;
  }

  // A new page, which notes every address it asks for and every error it logs or throws.
  // `before` are scripts (functions, with `argument`) that run in it before the page's own.
  async newPage({ before = [], argument } = {}) {
    const page = await this.browser.newPage();
    const wrapped = new Page(page);
    this.pages.push(page);
    page.on("request", (request) => wrapped.requested.push(request.url()));
    page.on("console", (message) => { if (message.type() === "error") wrapped.problems.push(message.text()); });
    page.on("pageerror", (error) => wrapped.problems.push(String(error)));
    if (!this.downloading) await page.evaluateOnNewDocument(catchDownloads);
    for (const script of before) await page.evaluateOnNewDocument(script, argument);
    return wrapped;
  }

  // Closes the pages opened so far, and with them what they hold.
  async closePages() {
    for (const page of this.pages.splice(0)) await page.close().catch(() => {});
  }

  async close() {
    const closing = this.browser.close().catch(() => {});
    // A browser that does not end within a few seconds is ended.
    await Promise.race([closing, new Promise((resolve) => setTimeout(resolve, 5000))]);
    killGroup(this.pid);
    rmSync(this.profile, { recursive: true, force: true });
  }
}

export class Page {
  constructor(page) {
    this.page = page;
    this.requested = [];
    this.problems = [];
  }

  // The value of `expression`, awaited when it is a promise.
  evaluate(expression) {
    return this.page.evaluate(expression);
  }

  async waitFor(expression, timeout = 30000) {
    await this.page.waitForFunction(expression, { timeout, polling: 20 });
  }

  async open(url) {
    await this.page.goto(url);
    await this.waitFor("document.documentElement.dataset.ready === 'true'");
  }

  // Sets the files of the file input that `selector` finds, as a user's choice does.
  async chooseFiles(selector, files) {
    const input = await this.page.$(selector);
    await input.uploadFile(...files);
  }

  // Drops the files and folders at `paths` on the page, as a file manager does (Chromium).
  async dropFiles(paths) {
    const session = await this.page.createCDPSession();
    const data = { items: [], files: paths, dragOperationsMask: 1 };
    for (const type of ["dragEnter", "dragOver", "drop"])
      await session.send("Input.dispatchDragEvent", { type, x: 100, y: 100, data });
    await session.detach();
  }

  // The files handed to the downloads since the last call, by name, with their bytes.
  async takeDownloads() {
    return decoded(await this.page.evaluate(TakeDownloads));
  }

  // The same, by name, with their size and digests (see digestsOf()), for large files.
  takeDownloadDigests() {
    return this.page.evaluate(TakeDownloadDigests);
  }

  // Presses and holds `key`, then lets the keyboard repeat it `repeats` times before it is let
  // go, as a key held down does.
  async holdKey(key, repeats, whilePressed) {
    await this.page.keyboard.down(key);
    await whilePressed();
    // Each repeat reaches the page before the next, as a held key's do.
    for (let count = 0; count < repeats; ++count) await this.page.keyboard.down(key);
    await this.page.keyboard.up(key);
  }

  close() {
    return this.page.close();
  }

  async screenshot(width, height, scale) {
    await this.page.setViewport({ width, height, deviceScaleFactor: scale });
    return Buffer.from(await this.page.screenshot({ type: "png" }));
  }

  darkColours() {
    return this.page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  }
}

// A free port on the loopback address, for WebKitWebDriver.
const freePort = () => new Promise((resolve) => {
  const server = createServer().listen(0, "127.0.0.1", () => {
    const { port } = server.address();
    server.close(() => resolve(port));
  });
});

// WebKitGTK: the same pages through WebDriver, which has no hook before a page's scripts run:
// the downloads are caught from the page's load on, and the page's errors are not seen.
// How long MiniBrowser may take to come up for a new session. Now and then it never does, and
// WebKitWebDriver then waits for it for ever: the driver is started again, with a browser anew.
const SessionStartLimit = 30000;
const SessionStartTries = 3;

class WebKit {
  static async start() {
    const webkit = new WebKit();
    await webkit.startDriver();
    return webkit;
  }

  constructor() {
    this.engine = "webkit";
    this.drivers = [];
  }

  async startDriver() {
    const port = await freePort();
    this.driverProcess = spawn(Engines.webkit.driver, [`--port=${port}`],
                               { stdio: "ignore", detached: true, env: browserEnvironment() });
    runningGroups.add(this.driverProcess.pid);
    this.server = `http://127.0.0.1:${port}`;
    for (let tries = 0; ; ++tries) {
      try {
        await fetch(`${this.server}/status`);
        break;
      } catch (failure) {
        if (tries > 100) throw failure;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    }
  }

  // WebKitWebDriver runs one session at a time: a new page ends the one before.
  async newPage() {
    await this.endSessions(); // (no scripts before the page's own: WebDriver has no hook)
    for (let tries = 1; ; ++tries) {
      const driver = new Builder().usingServer(this.server).withCapabilities({
        browserName: "MiniBrowser",
        "webkitgtk:browserOptions": { binary: Engines.webkit.executablePath, args: ["--automation"] },
      }).build();
      let timer;
      const started = await Promise.race([
        driver.getSession().then(() => true),
        new Promise((resolve) => { timer = setTimeout(() => resolve(false), SessionStartLimit); }),
      ]);
      clearTimeout(timer);
      if (started) {
        this.drivers.push(driver);
        return new WebDriverPage(driver);
      }
      // The driver and the browser it waits for are one process group.
      killGroup(this.driverProcess.pid);
      driver.getSession().catch(() => {});
      if (tries === SessionStartTries)
        throw new Error(`MiniBrowser did not start within ${SessionStartLimit} ms, ${tries} times`);
      console.error(`MiniBrowser did not come up within ${SessionStartLimit} ms; trying again`);
      await this.startDriver();
    }
  }

  async endSessions() {
    for (const driver of this.drivers.splice(0)) {
      try { await driver.quit(); } catch { /* already gone */ }
    }
  }

  async closePages() {
    await this.endSessions();
  }

  async close() {
    await this.endSessions();
    killGroup(this.driverProcess.pid);
  }
}

class WebDriverPage {
  constructor(driver) {
    this.driver = driver;
    this.requested = [];
    this.problems = [];
  }

  // The value of `expression`, awaited when it is a promise.
  async evaluate(expression) {
    // Part of the script itself: the page's content security policy allows no eval().
    const result = await this.driver.executeAsyncScript(`const done = arguments[0];
      Promise.resolve().then(() => (${expression}))
        .then((value) => done({ value }), (failure) => done({ failure: String(failure) }));`);
    if ("failure" in result) throw new Error(`${expression}: ${result.failure}`);
    return result.value;
  }

  async waitFor(expression, timeout = 30000) {
    const until = Date.now() + timeout;
    while (!(await this.evaluate(expression))) {
      if (Date.now() > until) throw new Error(`not so within ${timeout} ms: ${expression}`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  async open(url) {
    await this.driver.get(url);
    await this.waitFor("document.documentElement.dataset.ready === 'true'");
    await this.evaluate(`(${catchDownloads})()`);
  }

  async chooseFiles(selector, files) {
    await (await this.driver.findElement(By.css(selector))).sendKeys(files.join("\n"));
  }

  async takeDownloads() {
    return decoded(await this.evaluate(TakeDownloads));
  }

  takeDownloadDigests() {
    return this.evaluate(TakeDownloadDigests);
  }
}
