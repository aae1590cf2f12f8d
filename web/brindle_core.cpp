// The web page's binding to the core: one chosen bank's session, driven by the page's script
// (web/bank_session.mjs) with bytes it reads from the chosen file. Every decision about banks,
// lists and messages is the session's; this only moves bytes and texts across, and describes
// the repaired copy as ranges of the chosen file and bytes it made, so that the page builds
// its download mostly from references to the file rather than holding the copy.
#include <bank/code_page.h>
#include <bank/error_list.h>
#include <bank/errors.h>
#include <bank/messages.h>
#include <bank/repair_session.h>

#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A range of the bank at least this long goes to the download as a reference to the chosen
// file; a shorter one is copied with the bytes the core made, since a browser reads each
// reference on its own, and thousands of small ones make a download crawl.
constexpr double ShortestReference = 64 * 1024;

struct PageSession
{
    explicit PageSession(const char *name) : session(name) {}

    bank::RepairSession session;      // named by the bank's file name, UTF-8
    std::vector<std::uint8_t> input;  // the bytes the page hands over
    double inputOffset = 0;           // where they lie in the bank
    std::vector<double> pieces;       // the copy of the last call: (bank offset, size), or
                                      // (-1, size) for the next bytes of `made`
    std::vector<std::uint8_t> made;   // bytes of the copy that are not references
    std::string bytes;                // the saved list's bytes
    std::string text;                 // the last text handed back
    bank::Pieces copied;              // what the last copy call gave, before it is described
};

const char *handBack(PageSession &page, std::string text)
{
    page.text = std::move(text);
    return page.text.c_str();
}

void addPiece(PageSession &page, double from, double size)
{
    auto &pieces = page.pieces;
    const std::size_t count = pieces.size();
    const bool joins = count >= 2 && (from < 0 ? pieces[count - 2] < 0
                                               : pieces[count - 2] >= 0 &&
                                                     pieces[count - 2] + pieces[count - 1] == from);
    if (joins)
        pieces[count - 1] += size;
    else
        pieces.insert(pieces.end(), {from, size});
}

// Describes the pieces of the last copy call: long ranges of the bank's own bytes by where
// they lie in the bank, everything else as bytes made here.
void describe(PageSession &page)
{
    page.pieces.clear();
    page.made.clear();
    const auto *const begin = page.input.data();
    const auto *const end = begin + page.input.size();
    for (const iovec &piece : page.copied) {
        const auto *const data = static_cast<const std::uint8_t *>(piece.iov_base);
        const double size = static_cast<double>(piece.iov_len);
        if (data >= begin && data < end && size >= ShortestReference) {
            addPiece(page, page.inputOffset + static_cast<double>(data - begin), size);
        } else {
            page.made.insert(page.made.end(), data, data + piece.iov_len);
            addPiece(page, -1, size);
        }
    }
    page.copied.clear();
}

} // namespace

extern "C" {

// A bank chosen, by its file name.
EMSCRIPTEN_KEEPALIVE PageSession *brindle_choose(const char *name)
{
    return new PageSession(name);
}

EMSCRIPTEN_KEEPALIVE void brindle_forget(PageSession *page)
{
    delete page;
}

// The list of the chosen bank, as the text box shows it.
EMSCRIPTEN_KEEPALIVE const char *brindle_new_list(PageSession *page)
{
    return handBack(*page, bank::listToDisplay(bank::RepairSession::newList(
                               bank::utf8ToCodePage(page->session.bankName()))));
}

// A repair starts: how many bytes from the bank's start the scan wants.
EMSCRIPTEN_KEEPALIVE double brindle_start_scan(PageSession *page)
{
    return static_cast<double>(page->session.startScan());
}

// Room for `size` bytes of the bank from `offset` on.
EMSCRIPTEN_KEEPALIVE std::uint8_t *brindle_input(PageSession *page, double offset, std::size_t size)
{
    page->inputOffset = offset;
    page->input.resize(size);
    return page->input.data();
}

// The scan of the bank's first bytes, in the input: `display`, the list shown, gets a line for
// each error byte. Returns the list as it then shows.
EMSCRIPTEN_KEEPALIVE const char *brindle_scan(PageSession *page, const char *display)
{
    const bank::ScanResult scan = page->session.scan(page->input);
    std::string list = bank::listFromDisplay(display);
    for (const bank::FoundError &error : scan.found)
        bank::appendListLine(list, bank::errorLine(error));
    return handBack(*page, bank::listToDisplay(list));
}

// Whether the repair goes on to a copy of the whole bank.
EMSCRIPTEN_KEEPALIVE int brindle_needs_copy(PageSession *page)
{
    return page->session.needsCopy() ? 1 : 0;
}

// The copy of the input, the bank's next slice; brindle_finish_copy() after the last one.
// Both return how many pieces describe what they made (see brindle_pieces()).
EMSCRIPTEN_KEEPALIVE std::size_t brindle_copy(PageSession *page)
{
    page->session.copy(page->input, page->copied);
    describe(*page);
    return page->pieces.size() / 2;
}

EMSCRIPTEN_KEEPALIVE std::size_t brindle_finish_copy(PageSession *page)
{
    page->session.finishCopy(page->copied);
    describe(*page);
    return page->pieces.size() / 2;
}

// The last call's copy as pairs of numbers: a range of the bank (its offset and size), or -1
// and how many of the bytes in brindle_made() come next.
EMSCRIPTEN_KEEPALIVE const double *brindle_pieces(PageSession *page)
{
    return page->pieces.data();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t *brindle_made(PageSession *page)
{
    return page->made.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t brindle_made_size(PageSession *page)
{
    return page->made.size();
}

EMSCRIPTEN_KEEPALIVE const char *brindle_repaired_name(PageSession *page)
{
    return handBack(*page, page->session.repairedFileName());
}

// The repair's message, with where a copy went.
EMSCRIPTEN_KEEPALIVE const char *brindle_repair_message(PageSession *page)
{
    std::string message = page->session.repairMessage(page->session.repairedFileName());
    if (page->session.needsCopy())
        message += bank::inDownloadsNote();
    return handBack(*page, std::move(message));
}

// The export of the list shown, `display`: 1 when there is a file to save, its bytes in
// brindle_list_bytes() under brindle_list_file_name(); 0 when there is nothing to save. The
// message to show is brindle_message() either way.
EMSCRIPTEN_KEEPALIVE int brindle_save_list(PageSession *page, const char *display)
{
    page->bytes.clear();
    if (std::optional<std::string> why = page->session.whyNothingToSave()) {
        handBack(*page, std::move(*why));
        return 0;
    }
    page->bytes = bank::listFromDisplay(display);
    handBack(*page, page->session.listSavedMessage(page->session.errorListFileName()) +
                        bank::inDownloadsNote());
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char *brindle_list_bytes(PageSession *page)
{
    return page->bytes.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t brindle_list_size(PageSession *page)
{
    return page->bytes.size();
}

EMSCRIPTEN_KEEPALIVE const char *brindle_message(PageSession *page)
{
    return page->text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char *brindle_list_file_name(PageSession *page)
{
    return handBack(*page, page->session.errorListFileName());
}

// The failure shown when the browser could not read the bank, for `reason` in its words, or
// when it delivered fewer bytes than asked for (`reason` empty).
EMSCRIPTEN_KEEPALIVE const char *brindle_read_failure(PageSession *page, const char *reason)
{
    const std::string why = *reason ? std::string(reason) : bank::shortReadReason();
    return handBack(*page, bank::withFullStop(
                               bank::streamFailureText("read", page->session.bankName(), why)));
}

// A message as a page shows it: each CR LF a line break.
EMSCRIPTEN_KEEPALIVE const char *brindle_shown(PageSession *page, const char *message)
{
    return handBack(*page, bank::withPlainLineBreaks(message));
}
}
