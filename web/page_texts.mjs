// The page's own words, in the page and in its worker alike: where it put a file, or why it
// could not. Every word about banks, lists and runs is the core's.

const mebibytes = (size) => size >= 1 << 30 ? `${(size / 2 ** 30).toFixed(1)} GiB`
                                            : `${Math.ceil(size / 2 ** 20)} MiB`;
// What is saved: the repaired copy of one bank, or the archive of many banks' outputs; and
// what to say when no route of the browser holds it, or its storage has too little room.
export const Copy = {
  name: "The repaired copy",
  tooLarge: (size) => `A repaired copy of ${mebibytes(size)} is more than this browser can save ` +
    "from a page, so none was made. Repair the bank with the command line program " +
    "brindle-fixer-cli instead.",
  noRoom: (size, room) => `A repaired copy of ${mebibytes(size)} needs more room than this ` +
    `browser has left for the page (${mebibytes(room)}), so none was made. Make room, or repair ` +
    "the bank with the command line program brindle-fixer-cli.",
};
export const Archive = {
  name: "The archive",
  tooLarge: (size) => `The archive of these banks' outputs could come to ${mebibytes(size)}, ` +
    "more than this browser can save from a page, so none was made. Choose fewer banks at a " +
    "time, or repair them with the command line program brindle-fixer-cli.",
  noRoom: (size, room) => `The archive of these banks' outputs could come to ${mebibytes(size)}, ` +
    `more room than this browser has left for the page (${mebibytes(room)}), so none was made. ` +
    "Make room, choose fewer banks at a time, or repair them with the command line program " +
    "brindle-fixer-cli.",
};
export const Texts = {
  handedOver: "Closing this message hands it to your browser's downloads.",
  noFileChosen: (what = Copy) => `${what.name} was not saved: no file was chosen for it.`,
  sameAsBank: (name) => `The repaired copy was not saved: "${name}" is the bank's own name, ` +
    "and the bank is never replaced.",
  notWritten: (failure, what = Copy) => `${what.name} could not be saved: ${
    failure && failure.message || failure}`,
  progress: (done, total, path) => `Bank ${done + 1} of ${total}: ${path}`,
  progressSpoken: (done, total) => `Bank ${done + 1} of ${total}`,
  summaryHandedOver: "Closing this message hands the summary, brindle-fixer-summary.txt, to " +
    "your browser's downloads.",
  notRead: (failure) => `No bank was repaired: what was dropped could not be read (${
    failure && failure.message || failure}). Choose the banks with Load several banks, or their ` +
    "folder with Load a folder of banks, instead.",
  notABank: (name) => `"${name}" is not a bank file: only .d10 files can be loaded.`,
};
