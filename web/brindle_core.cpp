// The core for the web page: the window's repair command and export, on bytes that the page
// reads from the chosen file and hands over in slices. Everything about banks is decided here;
// the page's script only moves bytes and shows what comes back. No file access is built in.
#include <bank/code_page.h>
#include <bank/error_list.h>
#include <bank/errors.h>
#include <bank/messages.h>
#include <bank/names.h>
#include <bank/repair_copy.h>
#include <bank/scan.h>

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// One chosen bank: from its choice to the choice of the next, as the main window keeps it.
struct Session
{
    std::string name;                     // the bank's file name, UTF-8
    std::optional<int> checkedErrorCount; // of the completed scan the list comes from
    std::vector<std::uint8_t> input;      // the slice the page hands over
    std::vector<std::uint8_t> output;     // what the last call made of it
    std::string text;                     // the last text handed back
    bank::RepairCopy copy;
};

const char *handBack(Session &session, std::string text)
{
    session.text = std::move(text);
    return session.text.c_str();
}

std::string listName(const Session &session)
{
    return bank::utf8ToCodePage(session.name); // as the window puts it into the list
}

} // namespace

extern "C" {

// A new bank, named `name` (its file name): its list holds its three header lines.
EMSCRIPTEN_KEEPALIVE Session *brindle_choose(const char *name)
{
    auto *session = new Session;
    session->name = name;
    return session;
}

EMSCRIPTEN_KEEPALIVE void brindle_forget(Session *session)
{
    delete session;
}

// The list of a newly chosen bank, as the text box shows it.
EMSCRIPTEN_KEEPALIVE const char *brindle_new_list(Session *session)
{
    std::string list;
    for (const std::string &line : bank::headerLines(listName(*session)))
        bank::appendListLine(list, line);
    return handBack(*session, bank::listToDisplay(list));
}

// Room for the next `size` bytes of the bank.
EMSCRIPTEN_KEEPALIVE std::uint8_t *brindle_input(Session *session, std::size_t size)
{
    session->input.resize(size);
    return session->input.data();
}

// The scan of the bank's first bytes, handed over in the input (a shorter bank is all of
// them): the list shown, `display`, gets one line per error byte, and the count is kept as that
// of a completed scan. Returns the list as it then shows.
EMSCRIPTEN_KEEPALIVE const char *brindle_scan(Session *session, const char *display)
{
    bank::BankImage image{};
    std::copy_n(session->input.begin(), std::min(session->input.size(), image.size()),
                image.begin());
    const bank::ScanResult scan = bank::scanImage(image);
    std::string list = bank::listFromDisplay(display);
    for (const bank::FoundError &error : scan.found)
        bank::appendListLine(list, bank::errorLine(error));
    session->checkedErrorCount = scan.errorCount();
    session->copy = bank::RepairCopy();
    return handBack(*session, bank::listToDisplay(list));
}

EMSCRIPTEN_KEEPALIVE int brindle_error_count(Session *session)
{
    return session->checkedErrorCount.value_or(0);
}

// The message of the repair command after the scan.
EMSCRIPTEN_KEEPALIVE const char *brindle_repair_message(Session *session)
{
    const int count = brindle_error_count(session);
    return handBack(*session, count == 0 ? bank::noErrorsMessage(session->name)
                                         : bank::repairedMessage(session->name, count,
                                                                 bank::repairedFileName(session->name)));
}

EMSCRIPTEN_KEEPALIVE const char *brindle_repaired_name(Session *session)
{
    return handBack(*session, bank::repairedFileName(session->name));
}

// The repaired copy of the input, the next slice of the whole bank; returns how many bytes of
// the copy it made (see brindle_output()).
EMSCRIPTEN_KEEPALIVE std::size_t brindle_copy(Session *session)
{
    session->output.clear();
    session->copy.feed(session->input, session->output);
    return session->output.size();
}

// The end of the copy, after the last slice.
EMSCRIPTEN_KEEPALIVE std::size_t brindle_finish_copy(Session *session)
{
    session->output.clear();
    session->copy.finish(session->output);
    return session->output.size();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t *brindle_output(Session *session)
{
    return session->output.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t brindle_output_size(Session *session)
{
    return session->output.size();
}

// The export of the list shown, `display`: 1 when there is a file to save, its bytes in the
// output, under brindle_list_file_name(); 0 when there is nothing to save. The message to show
// is brindle_message() either way.
EMSCRIPTEN_KEEPALIVE int brindle_save_list(Session *session, const char *display)
{
    if (std::optional<std::string> why =
            bank::whyNothingToSave(session->name, session->checkedErrorCount)) {
        handBack(*session, std::move(*why));
        session->output.clear();
        return 0;
    }
    const std::string bytes = bank::listFromDisplay(display);
    session->output.assign(bytes.begin(), bytes.end());
    handBack(*session, bank::listSavedMessage(bank::errorListFileName(session->name)));
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char *brindle_message(Session *session)
{
    return session->text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char *brindle_list_file_name(Session *session)
{
    return handBack(*session, bank::errorListFileName(session->name));
}

// The failure shown when the browser could not read the bank, for `reason` in its words.
EMSCRIPTEN_KEEPALIVE const char *brindle_read_failure(Session *session, const char *reason)
{
    return handBack(*session,
                    bank::withFullStop(bank::streamFailureText("read", session->name, reason)));
}

// A message as a page shows it: each CR LF a line break.
EMSCRIPTEN_KEEPALIVE const char *brindle_shown(Session *session, const char *message)
{
    return handBack(*session, bank::withPlainLineBreaks(message));
}
}
