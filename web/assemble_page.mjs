// Puts the page together: page.html with the caption, the controls' captions as the core has
// them (the windows show the same), the core's loader, its WebAssembly (as base64, for the page
// to hand over), the archive library and the page's flow scripts (their imports of each other
// dropped, as they share one module) in place of their markers.
// Usage: node assemble_page.mjs PAGE_HTML CORE_JS CORE_WASM ARCHIVE_JS CAPTION OUTPUT FLOW_MJS...
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";

const [page, core, wasm, archive, caption, output, ...flow] = process.argv.slice(2);
const flowScript = flow.map((file) => readFileSync(file, "utf8")
  .replace(/^import .* from "\.\/[a-z_]+\.mjs";\n/gm, "")).join("\n");
const wasmBase64 = readFileSync(wasm).toString("base64");
const coreScript = readFileSync(core, "utf8") +
  `\nfunction BrindleWasm() {\n  const text = atob("${wasmBase64}");\n` +
  "  return Uint8Array.from(text, (character) => character.charCodeAt(0));\n}\n";
const BrindleCore = createRequire(import.meta.url)(resolve(core));
const captions = (await BrindleCore({ wasmBinary: readFileSync(wasm) })).captions();
const asText = (text) => text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
const html = readFileSync(page, "utf8")
  .replaceAll("@CAPTION@", caption)
  .replaceAll("@LOAD_BANK@", asText(captions.loadBank))
  .replaceAll("@REPAIR@", asText(captions.repair))
  .replaceAll("@SAVE_LIST@", asText(captions.saveList))
  .replace("/*@CORE@*/", () => coreScript)
  .replace("/*@ARCHIVE@*/", () => readFileSync(archive, "utf8"))
  .replace("/*@SESSION@*/", () => flowScript);
writeFileSync(output, html);
console.log(`written: ${output} (${Buffer.byteLength(html)} bytes)`);
