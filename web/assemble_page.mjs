// Puts the page together: the template page.template.html (its leading comment dropped) with
// the caption, the controls' captions and the texts of the page's thread as the core has them
// (the windows show the same captions), the core's WebAssembly (as base64, for the page to hand
// over), and for its worker the core's loader followed by the worker's bundle (WORK_JS: the
// flow with what it imports), in place of their markers.
// Usage: node assemble_page.mjs PAGE_TEMPLATE CORE_JS CORE_WASM CAPTION OUTPUT WORK_JS
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";

const [page, core, wasm, caption, output, work] = process.argv.slice(2);
const coreLoader = readFileSync(core, "utf8");
const wasmBase64 = readFileSync(wasm).toString("base64");
const pageScript =
  `function BrindleWasm() {\n  const text = atob("${wasmBase64}");\n` +
  "  return Uint8Array.from(text, (character) => character.charCodeAt(0));\n}\n";
const workScript = [coreLoader, readFileSync(work, "utf8")].join("\n");
// The worker's script stands in the page as text, which a closing tag would end early.
if (/<\/script/i.test(workScript)) throw new Error("the worker's script holds </script");
const BrindleCore = createRequire(import.meta.url)(resolve(core));
const brindleCore = await BrindleCore({ wasmBinary: readFileSync(wasm) });
const captions = brindleCore.captions();
// A text that takes a part holds this where the part goes.
const marker = "\u0000";
const texts = JSON.stringify({ ...brindleCore.pageTexts(marker), marker });
const asText = (text) => text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
const html = readFileSync(page, "utf8")
  .replace(/^<!-- TEMPLATE [\s\S]*?-->\n/, "")
  .replaceAll("@CAPTION@", caption)
  .replaceAll("@LOAD_BANK@", asText(captions.loadBank))
  .replaceAll("@REPAIR@", asText(captions.repair))
  .replaceAll("@SAVE_LIST@", asText(captions.saveList))
  .replaceAll("@BANK_NAME@", asText(captions.bankName))
  .replaceAll("@ERROR_LIST@", asText(captions.errorList))
  .replace("/*@WASM@*/", () => pageScript)
  .replace("/*@WORK@*/", () => workScript)
  .replace("/*@TEXTS@*/", () => texts);
if (/@[A-Z_]+@|\/\*@[A-Z]+@\*\/|<!-- TEMPLATE /.test(html)) throw new Error("a marker of the template is left");
writeFileSync(output, html);
console.log(`written: ${output} (${Buffer.byteLength(html)} bytes)`);
