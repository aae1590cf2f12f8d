// The web page's binding to the core: one class, PageBank, for the session of one chosen bank,
// driven by the page's script (web/bank_session.mjs) with bytes it reads from the chosen file,
// in the manner of squoosh's codecs: each call takes what it needs and returns whole results as
// JavaScript values (strings, plain objects, byte arrays). Every decision about banks, lists
// and messages is the session's; this only moves bytes and texts across. Texts come back as the
// page shows them: names with their controls made visible, each CR LF a line break.
#include <bank/code_page.h>
#include <bank/error_list.h>
#include <bank/errors.h>
#include <bank/messages.h>
#include <bank/names.h>
#include <bank/repair_session.h>
#include <bank/text_controls.h>

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using emscripten::val;

class PageBank
{
public:
    // A bank chosen, by its file name (UTF-8).
    explicit PageBank(const std::string &name) : m_session(name, bank::visibleText) {}

    // The bank's name as the page shows it.
    std::string shownName() const { return m_session.shown(m_session.bankName()); }

    // The list of the chosen bank, its header lines, as the text box shows it.
    std::string newList() const { return bank::listToDisplay(m_session.newList()); }

    // A repair starts: how many bytes from the bank's start the scan wants.
    double startScan() { return static_cast<double>(m_session.startScan()); }

    // The scan of `firstBytes` (as startScan() asked for them; fewer only where the bank ends)
    // on `list`, the list shown. Returns { list, listShows, needsCopy, errors, message }: the
    // list as it then shows, whether it shows (once an error byte is listed, as in the window),
    // whether the repair goes on to a copy, its count of error bytes, and the count in words:
    // the repair's whole word when there is no copy to make, and its first line where a copy
    // could not be saved.
    val scan(const val &firstBytes, const std::string &list)
    {
        const bank::ScanResult found =
            m_session.scan(emscripten::convertJSArrayToNumberVector<std::uint8_t>(firstBytes));
        val result = val::object();
        result.set("list",
                   bank::listToDisplay(bank::withErrorLines(bank::listFromDisplay(list), found)));
        result.set("listShows", bank::listShows(found));
        result.set("needsCopy", m_session.needsCopy());
        result.set("errors", found.errorCount());
        result.set("message", shown(m_session.countMessage()));
        return result;
    }

    // The repaired copy of the bank's next `slice`; finishCopy() after the last one. Each
    // returns a view of the bytes it made, valid until the next call.
    val copy(const val &slice)
    {
        m_input = emscripten::convertJSArrayToNumberVector<std::uint8_t>(slice);
        m_output.clear();
        m_session.copy(m_input, m_output);
        return made();
    }

    val finishCopy()
    {
        m_output.clear();
        m_session.finishCopy(m_output);
        return made();
    }

    // "corr-{name}", the name the copy is offered under.
    std::string repairedName() const { return m_session.repairedFileName(); }

    // "err-{base}.txt", the name the list is saved under.
    std::string errorListName() const { return m_session.errorListFileName(); }

    // The repair's message once its copy is saved as `savedAs`.
    std::string repairMessage(const std::string &savedAs) const
    {
        return shown(m_session.repairMessage(savedAs));
    }

    // The failure shown when the browser could not read the bank, for `reason` in its words, or
    // when it delivered fewer bytes than asked for (`reason` empty).
    std::string readFailure(const std::string &reason) const
    {
        const std::string why = reason.empty() ? bank::shortReadReason() : reason;
        return shown(bank::withFullStop(
            bank::streamFailureText("read", m_session.shown(m_session.bankName()), why)));
    }

    // The export of `list`, the list shown. Returns { message, file }: the message, and the
    // file to save ({ name, bytes }, the list in the code page), or null when there is nothing
    // to save.
    val save(const std::string &list) const
    {
        val result = val::object();
        if (std::optional<std::string> why = m_session.whyNothingToSave()) {
            result.set("message", shown(*why));
            result.set("file", val::null());
            return result;
        }
        const std::string bytes = bank::listFromDisplay(list);
        val file = val::object();
        file.set("name", m_session.errorListFileName());
        // A copy the page keeps, not a view; unsigned, as every byte that leaves the core, so
        // that what reads it (an archive's checksum) sees 0xE4 and not -28.
        file.set("bytes", bytesOf(bytes).call<val>("slice"));
        result.set("message", shown(m_session.listSavedMessage(m_session.errorListFileName())));
        result.set("file", file);
        return result;
    }

private:
    static std::string shown(std::string_view message)
    {
        return bank::withPlainLineBreaks(message);
    }

    val made() const
    {
        return val(emscripten::typed_memory_view(m_output.size(), m_output.data()));
    }

    static val bytesOf(const std::string &bytes)
    {
        return val(emscripten::typed_memory_view(
            bytes.size(), reinterpret_cast<const std::uint8_t *>(bytes.data())));
    }

    bank::RepairSession m_session;
    std::vector<std::uint8_t> m_input;
    std::vector<std::uint8_t> m_output;
};

// Any file's name as the page shows it, also of a file that is no bank.
std::string visibleName(const std::string &name)
{
    return bank::visibleText(name);
}

// A failure about the output `output` (as the page shows it) in the command line's words, for
// `reason` in the browser's.
std::string cannotWrite(const std::string &output, const std::string &reason)
{
    return bank::cannotWriteText(output, reason);
}

// An output of a run over many banks refused, in the command line's words: it would land on a
// bank of the run ("bank"), on a folder ("folder"), where an earlier bank of the run was saved
// ("taken"), or under such a name in other letter case ("case").
std::string refusedOutput(const std::string &output, const std::string &why)
{
    const std::string reason = why == "bank"     ? bank::InOutError(bank::SameAsBank).what()
                               : why == "folder" ? bank::InOutError(EISDIR).what()
                               : why == "case"   ? bank::takenInOtherCaseReason()
                                                 : bank::takenByAnotherBankReason();
    return bank::cannotWriteText(output, reason);
}

// The texts of a run over many banks: its rows, with names shown as on the page, and its
// totals from the counts the page's run keeps.
std::string skippedRow()
{
    return bank::skippedRow();
}

std::string writtenRow(const val &outputs, bool inArchive)
{
    std::vector<std::string> shown;
    for (const std::string &output : emscripten::vecFromJSArray<std::string>(outputs))
        shown.push_back(bank::visibleText(output));
    return bank::writtenRow(shown, inArchive);
}

std::string notWrittenRow(const std::string &why)
{
    return bank::notWrittenRow(why);
}

std::string notStartedRow()
{
    return bank::notStartedRow();
}

std::string runTotals(const val &counts)
{
    auto count = [&counts](const char *name) {
        return counts[name].as<int>();
    };
    return bank::runTotals({count("banks"), count("repaired"), count("clean"), count("failed"),
                            count("cancelled"), count("notStarted"), count("skipped"),
                            count("unreadableNames"), count("errorBytes")});
}

// The captions of the controls the page shares with the windows, which the page is built with.
val captions()
{
    val captions = val::object();
    captions.set("loadBank", std::string(bank::LoadBankCaption));
    captions.set("repair", std::string(bank::RepairCaption));
    captions.set("saveList", std::string(bank::SaveListCaption));
    return captions;
}

// Whether a file may be loaded as a bank, by its name.
bool isBankFile(const std::string &name)
{
    return bank::isBankFileName(name);
}

} // namespace

EMSCRIPTEN_BINDINGS(brindle_core)
{
    emscripten::class_<PageBank>("PageBank")
        .constructor<const std::string &>()
        .function("shownName", &PageBank::shownName)
        .function("newList", &PageBank::newList)
        .function("startScan", &PageBank::startScan)
        .function("scan", &PageBank::scan)
        .function("copy", &PageBank::copy)
        .function("finishCopy", &PageBank::finishCopy)
        .function("repairedName", &PageBank::repairedName)
        .function("errorListName", &PageBank::errorListName)
        .function("repairMessage", &PageBank::repairMessage)
        .function("readFailure", &PageBank::readFailure)
        .function("save", &PageBank::save);
    emscripten::function("visibleName", &visibleName);
    emscripten::function("isBankFileName", &isBankFile);
    emscripten::function("cannotWrite", &cannotWrite);
    emscripten::function("refusedOutput", &refusedOutput);
    emscripten::function("captions", &captions);
    emscripten::function("skippedRow", &skippedRow);
    emscripten::function("writtenRow", &writtenRow);
    emscripten::function("notWrittenRow", &notWrittenRow);
    emscripten::function("notStartedRow", &notStartedRow);
    emscripten::function("runTotals", &runTotals);
}
