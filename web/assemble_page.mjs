// Puts the page together: the template page.template.html (its leading comment dropped) with
// the caption, the controls' captions as the core has them (the windows show the same), the
// core's WebAssembly (as base64, for the page to hand over) with the page's own texts for the
// page's thread, and for its worker the core's loader, the archive library, the page's texts and the worker's flow scripts (their
// imports of each other and their exports dropped, as they share one classic script), in place
// of their markers.
// Usage: node assemble_page.mjs PAGE_TEMPLATE CORE_JS CORE_WASM ARCHIVE_JS CAPTION OUTPUT TEXTS_MJS
//        WORK_MJS...
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";

const [page, core, wasm, archive, caption, output, texts, ...work] = process.argv.slice(2);
const asScript = (file) => readFileSync(file, "utf8")
  .replace(/^import [^;]* from "\.\/[a-z_]+\.mjs";\n/gm, "")
  .replace(/^export /gm, "");
const coreLoader = readFileSync(core, "utf8");
const wasmBase64 = readFileSync(wasm).toString("base64");
const pageScript =
  `function BrindleWasm() {\n  const text = atob("${wasmBase64}");\n` +
  "  return Uint8Array.from(text, (character) => character.charCodeAt(0));\n}\n";
const workScript = [coreLoader, readFileSync(archive, "utf8"), asScript(texts),
                    ...work.map(asScript)].join("\n");
// The worker's script stands in the page as text, which a closing tag would end early.
if (/<\/script/i.test(workScript)) throw new Error("the worker's script holds </script");
const BrindleCore = createRequire(import.meta.url)(resolve(core));
const captions = (await BrindleCore({ wasmBinary: readFileSync(wasm) })).captions();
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
  .replace("/*@TEXTS@*/", () => asScript(texts));
if (/@[A-Z_]+@|\/\*@[A-Z]+@\*\/|<!-- TEMPLATE /.test(html)) throw new Error("a marker of the template is left");
writeFileSync(output, html);
console.log(`written: ${output} (${Buffer.byteLength(html)} bytes)`);
