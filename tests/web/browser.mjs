// Debian's browsers, headless, driven through puppeteer-core: Chromium over the DevTools
// protocol, Firefox ESR over WebDriver BiDi. Nothing is downloaded but the npm package.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";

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

export class Browser {
  static async start(engine) {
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

  // The files handed to the downloads since the last call, by name, with their bytes; a file
  // that cannot be read is given as the error's name.
  async takeDownloads() {
    const taken = await this.page.evaluate(async () => {
      const caught = window.caughtDownloads.splice(0);
      const files = [];
      for (const { name, blob } of caught) {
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
    });
    return taken.map(({ name, base64, failure }) =>
      ({ name, bytes: base64 === undefined ? null : Buffer.from(base64, "base64"), failure }));
  }

  async screenshot(width, height, scale) {
    await this.page.setViewport({ width, height, deviceScaleFactor: scale });
    return Buffer.from(await this.page.screenshot({ type: "png" }));
  }

  darkColours() {
    return this.page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  }
}
