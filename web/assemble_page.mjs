// Puts the page together: page.html with the caption, the core's loader, its WebAssembly (as
// base64, for the page to hand over) and the bank's session script in place of their markers.
// Usage: node assemble_page.mjs PAGE_HTML SESSION_MJS CORE_JS CORE_WASM CAPTION OUTPUT
import { readFileSync, writeFileSync } from "node:fs";

const [page, session, core, wasm, caption, output] = process.argv.slice(2);
const wasmBase64 = readFileSync(wasm).toString("base64");
const coreScript = readFileSync(core, "utf8") +
  `\nfunction BrindleWasm() {\n  const text = atob("${wasmBase64}");\n` +
  "  return Uint8Array.from(text, (character) => character.charCodeAt(0));\n}\n";
const html = readFileSync(page, "utf8")
  .replaceAll("@CAPTION@", caption)
  .replace("/*@CORE@*/", () => coreScript)
  .replace("/*@SESSION@*/", () => readFileSync(session, "utf8"));
writeFileSync(output, html);
console.log(`written: ${output} (${Buffer.byteLength(html)} bytes)`);
