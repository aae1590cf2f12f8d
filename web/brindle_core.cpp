// The web page's binding to the core: one chosen bank's session, driven by the page's script
// (web/bank_session.mjs) with bytes it reads from the chosen file. Every decision about banks,
// lists and messages is the session's; this only moves bytes and texts across. The repaired
// copy comes back as bytes, slice by slice, which the page keeps or writes before it says
// anything about the copy.
#include <bank/code_page.h>
#include <bank/error_list.h>
#include <bank/errors.h>
#include <bank/messages.h>
#include <bank/repair_session.h>
#include <bank/text_controls.h>

#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct PageSession
{
    // Names show in the page as in the window: their controls visible, never acted on.
    explicit PageSession(const char *name) : session(name, bank::visibleText) {}

    bank::RepairSession session;      // named by the bank's file name, UTF-8
    std::vector<std::uint8_t> input;  // the bytes the page hands over
    std::vector<std::uint8_t> output; // the repaired copy of the last slice
    std::string bytes;                // the saved list's bytes
    std::string text;                 // the last text handed back
    bool listShows = false;           // whether the list shows, as in the window
};

const char *handBack(PageSession &page, std::string text)
{
    page.text = std::move(text);
    return page.text.c_str();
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
    return handBack(*page, bank::listToDisplay(
                               bank::newErrorList(bank::utf8ToCodePage(page->session.bankName()))));
}

// A repair starts: how many bytes from the bank's start the scan wants.
EMSCRIPTEN_KEEPALIVE double brindle_start_scan(PageSession *page)
{
    return static_cast<double>(page->session.startScan());
}

// Room for the next `size` bytes of the bank that the page hands over.
EMSCRIPTEN_KEEPALIVE std::uint8_t *brindle_input(PageSession *page, std::size_t size)
{
    page->input.resize(size);
    return page->input.data();
}

// The scan of the bank's first bytes, in the input: `display`, the list shown, gets a line for
// each error byte. Returns the list as it then shows.
EMSCRIPTEN_KEEPALIVE const char *brindle_scan(PageSession *page, const char *display)
{
    const bank::ScanResult scan = page->session.scan(page->input);
    const std::string list = bank::withErrorLines(bank::listFromDisplay(display), scan);
    // As in the window, the list shows once a scan has listed an error byte in it.
    page->listShows = !scan.clean();
    return handBack(*page, bank::listToDisplay(list));
}

// Whether the list shows: only once a scan has found error bytes, as in the window.
EMSCRIPTEN_KEEPALIVE int brindle_list_shows(PageSession *page)
{
    return page->listShows ? 1 : 0;
}

// Whether the repair goes on to a copy of the whole bank.
EMSCRIPTEN_KEEPALIVE int brindle_needs_copy(PageSession *page)
{
    return page->session.needsCopy() ? 1 : 0;
}

// The repaired copy of the input, the bank's next slice; brindle_finish_copy() after the last
// one. Both return how many bytes of the copy they made, in brindle_output().
EMSCRIPTEN_KEEPALIVE std::size_t brindle_copy(PageSession *page)
{
    page->output.clear();
    page->session.copy(page->input, page->output);
    return page->output.size();
}

EMSCRIPTEN_KEEPALIVE std::size_t brindle_finish_copy(PageSession *page)
{
    page->output.clear();
    page->session.finishCopy(page->output);
    return page->output.size();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t *brindle_output(PageSession *page)
{
    return page->output.data();
}

EMSCRIPTEN_KEEPALIVE const char *brindle_repaired_name(PageSession *page)
{
    return handBack(*page, page->session.repairedFileName());
}

// The repair's message, once its copy is saved as `savedAs`.
EMSCRIPTEN_KEEPALIVE const char *brindle_repair_message(PageSession *page, const char *savedAs)
{
    return handBack(*page, page->session.repairMessage(savedAs));
}

// The repair's first line alone, for a copy the page could not save: the count of error bytes.
EMSCRIPTEN_KEEPALIVE const char *brindle_count_message(PageSession *page)
{
    return handBack(*page, page->session.countMessage());
}

// The bank's name as the page shows it.
EMSCRIPTEN_KEEPALIVE const char *brindle_shown_name(PageSession *page)
{
    return handBack(*page, page->session.shown(page->session.bankName()));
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
    handBack(*page, page->session.listSavedMessage(page->session.errorListFileName()));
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
    return handBack(*page, bank::withFullStop(bank::streamFailureText(
                               "read", page->session.shown(page->session.bankName()), why)));
}

// A message as a page shows it: each CR LF a line break.
EMSCRIPTEN_KEEPALIVE const char *brindle_shown(PageSession *page, const char *message)
{
    return handBack(*page, bank::withPlainLineBreaks(message));
}
}
