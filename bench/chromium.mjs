// Debian's Chromium, headless, driven over the DevTools protocol through a pipe: nothing to
// install from npm, and no port opened.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export class Browser {
  static async start() {
    const profile = mkdtempSync(join(tmpdir(), "brindle-chromium-"));
    const chromium = spawn(process.env.CHROMIUM || "/usr/bin/chromium", [
      "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--disable-dev-shm-usage", "--remote-debugging-pipe", `--user-data-dir=${profile}`,
      "about:blank",
    ], { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    const browser = new Browser(chromium, profile);
    chromium.stderr.on("data", (data) => { browser.log += data; });
    return browser;
  }

  constructor(chromium, profile) {
    this.chromium = chromium;
    this.profile = profile;
    this.log = "";
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    let pending = "";
    chromium.stdio[4].on("data", (data) => {
      pending += data.toString("utf8");
      let end;
      while ((end = pending.indexOf("\0")) >= 0) {
        const message = JSON.parse(pending.slice(0, end));
        pending = pending.slice(end + 1);
        this.receive(message);
      }
    });
    chromium.on("exit", (code) => {
      for (const { reject } of this.waiting.values())
        reject(new Error(`Chromium ended (${code}): ${this.log.slice(-2000)}`));
      this.waiting.clear();
    });
  }

  receive(message) {
    if (message.id && this.waiting.has(message.id)) {
      const { resolve, reject } = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error) reject(new Error(`${message.error.message} ${message.error.data || ""}`));
      else resolve(message.result);
    } else if (message.method) {
      for (const listener of [...this.listeners]) listener(message); // sessionId says whose
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.chromium.stdio[3].write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  // The next event named `method` that `accept` takes, within `timeout` milliseconds.
  event(method, accept = () => true, timeout = 30000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.listeners = this.listeners.filter((l) => l !== listener);
        reject(new Error(`no ${method} within ${timeout} ms`));
      }, timeout);
      const listener = (message) => {
        if (message.method !== method || !accept(message.params)) return;
        clearTimeout(timer);
        this.listeners = this.listeners.filter((l) => l !== listener);
        resolve(message.params);
      };
      this.listeners.push(listener);
    });
  }

  async newPage() {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    return new Page(this, sessionId);
  }

  async close() {
    try { await this.send("Browser.close"); } catch { /* already gone */ }
    await new Promise((resolve) => this.chromium.exitCode !== null ? resolve() : this.chromium.on("exit", resolve));
    rmSync(this.profile, { recursive: true, force: true });
  }
}

export class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // The value of `expression`, awaited when it is a promise.
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", {
      expression, awaitPromise: true, returnByValue: true, userGesture: true,
    });
    if (exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(exceptionDetails)}`);
    return result.value;
  }

  async waitFor(expression, timeout = 30000) {
    const until = Date.now() + timeout;
    while (Date.now() < until) {
      try {
        if (await this.evaluate(expression)) return;
      } catch { /* the page is not there yet: a navigation is under way */ }
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    throw new Error(`not so within ${timeout} ms: ${expression}`);
  }

  async open(url) {
    await this.send("Page.enable");
    await this.send("Page.navigate", { url });
    await this.waitFor("document.documentElement.dataset.ready === 'true'");
  }

  // Sets the files of the file input that `selector` finds, as a user's choice does.
  async chooseFiles(selector, files) {
    const { root } = await this.send("DOM.getDocument");
    const { nodeId } = await this.send("DOM.querySelector", { nodeId: root.nodeId, selector });
    await this.send("DOM.setFileInputFiles", { nodeId, files });
  }

  async screenshot() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }
}
