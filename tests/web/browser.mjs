// Debian's browsers, driven from node: Chromium (over the DevTools protocol) and Firefox ESR
// (over WebDriver BiDi) headless through puppeteer-core, and WebKitGTK's MiniBrowser through
// WebKitWebDriver and selenium-webdriver, in an X display of its own (xvfb-run). Nothing is
// downloaded but the npm packages.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";
import { Builder, By } from "selenium-webdriver";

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

const decoded = (taken) => taken.map(({ name, base64, failure }) =>
  ({ name, bytes: base64 === undefined ? null : Buffer.from(base64, "base64"), failure }));

export class Browser {
  static async start(engine) {
    if (engine === "webkit") return WebKit.start();
    const profile = mkdtempSync(join(tmpdir(), `brindle-${engine}-`));
    const { browser, executablePath, args } = Engines[engine];
    const launched = await puppeteer.launch({ browser, executablePath, headless: true,
                                              userDataDir: profile, args });
    return new Browser(engine, launched, profile);
  }

  constructor(engine, browser, profile) {
    this.engine = engine;
    this.browser = browser;
    this.profile = profile;
  }

  // A new page, which notes every address it asks for and every error it logs or throws.
  async newPage() {
    const page = await this.browser.newPage();
    const wrapped = new Page(page);
    page.on("request", (request) => wrapped.requested.push(request.url()));
    page.on("console", (message) => { if (message.type() === "error") wrapped.problems.push(message.text()); });
    page.on("pageerror", (error) => wrapped.problems.push(String(error)));
    await page.evaluateOnNewDocument(catchDownloads);
    return wrapped;
  }

  async close() {
    try { await this.browser.close(); } catch { /* already gone */ }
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

  // The files handed to the downloads since the last call, by name, with their bytes.
  async takeDownloads() {
    return decoded(await this.page.evaluate(TakeDownloads));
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
class WebKit {
  static async start() {
    const port = await freePort();
    const driverProcess = spawn(Engines.webkit.driver, [`--port=${port}`], { stdio: "ignore" });
    const server = `http://127.0.0.1:${port}`;
    for (let tries = 0; ; ++tries) {
      try {
        await fetch(`${server}/status`);
        break;
      } catch (failure) {
        if (tries > 100) throw failure;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    }
    return new WebKit(driverProcess, server);
  }

  constructor(driverProcess, server) {
    this.engine = "webkit";
    this.driverProcess = driverProcess;
    this.server = server;
    this.drivers = [];
  }

  // WebKitWebDriver runs one session at a time: a new page ends the one before.
  async newPage() {
    await this.endSessions();
    const driver = await new Builder().usingServer(this.server).withCapabilities({
      browserName: "MiniBrowser",
      "webkitgtk:browserOptions": { binary: Engines.webkit.executablePath, args: ["--automation"] },
    }).build();
    this.drivers.push(driver);
    return new WebDriverPage(driver);
  }

  async endSessions() {
    for (const driver of this.drivers.splice(0)) {
      try { await driver.quit(); } catch { /* already gone */ }
    }
  }

  async close() {
    await this.endSessions();
    this.driverProcess.kill();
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
}
