// The web page's binding to the core, in the manner of squoosh's codecs: PageBank for the
// session of one chosen bank and BankRun for a run over many banks, whose commands the page's
// worker steps (web/bank_session.mjs): a PageCommand says what it asks next as a plain object,
// and takes the worker's answer, until it has ended and gives its whole result as JavaScript
// values (strings, plain objects, byte arrays). The core awaits nothing: the worker reads and
// writes with what its browser offers between two calls. Every decision about banks, lists,
// runs and messages is the core's; this only moves bytes and texts across. Texts come back as
// the page shows them: names with their controls made visible, each CR LF a line break.
#include <bank/batch.h>
#include <bank/code_page.h>
#include <bank/command.h>
#include <bank/error_list.h>
#include <bank/failure.h>
#include <bank/messages.h>
#include <bank/names.h>
#include <bank/repair_session.h>
#include <bank/text_controls.h>

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using emscripten::val;

// Why the page did not write an output, as its sink answers: { failure } in the page's own words
// (no file chosen, too large for the browser: a whole sentence), { reason } in the browser's,
// { refusal } where the output may not take its name ("folder": one is in the way; "long": more
// bytes than a disk takes in a name), { cancelled } where the user cancelled; with { path } where
// it is about another output than the one asked for. A read fails with { changed } (the bank was
// written to while it was read), { short } (it delivered fewer bytes than it held when it was
// chosen) or { reason }.
std::exception_ptr failureOf(const val &answer, const bank::Request &request,
                             const std::string &shownBank)
{
    if (answer.hasOwnProperty("cancelled"))
        return std::make_exception_ptr(bank::Cancelled());
    if (request.kind == bank::Request::Kind::Read) {
        const std::string reason = answer.hasOwnProperty("changed") ? bank::changedWhileReadReason()
                                   : answer.hasOwnProperty("short")
                                       ? bank::shortReadReason()
                                       : answer["reason"].as<std::string>();
        return std::make_exception_ptr(
            bank::FileFailure(bank::streamFailureText("read", shownBank, reason)));
    }
    const std::string path = answer.hasOwnProperty("path") ? answer["path"].as<std::string>()
                             : request.output              ? request.output->path
                                                           : std::string();
    if (answer.hasOwnProperty("failure"))
        return std::make_exception_ptr(bank::FileFailure(answer["failure"].as<std::string>()));
    if (answer.hasOwnProperty("refusal")) {
        const std::string why = answer["refusal"].as<std::string>();
        return std::make_exception_ptr(
            bank::refusedOutput(path, why == "long" ? ENAMETOOLONG : EISDIR, request.isList));
    }
    return std::make_exception_ptr(bank::FileFailure(answer["reason"].as<std::string>(), path));
}

// A failure as the page says it: one about an output names it, in the command line's words.
std::string failureText(const bank::CommandFailure &failure)
{
    return failure.outputPath.empty()
               ? bank::withFullStop(failure.text)
               : bank::cannotWriteText(bank::visibleText(failure.outputPath), failure.text);
}

// A message as the page shows it.
std::string shown(std::string_view message)
{
    return bank::withPlainLineBreaks(message);
}

// Bytes that cross between the page and the core: kept from one call to the next and grown
// when a larger piece comes, never cleared or filled first (a bank's bytes pass through here).
class Crossing
{
public:
    std::span<std::uint8_t> take(std::size_t size)
    {
        if (size > m_capacity) {
            m_bytes.reset(new std::uint8_t[size]);
            m_capacity = size;
        }
        return {m_bytes.get(), size};
    }

private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t m_capacity = 0;
};

// A command of the core, as the worker steps it (see bank_session.mjs): request() gives what it
// asks next, { kind, bank, path, isList, isRun, size, bytes }: kind one of "begin", "read",
// "check", "create", "write", "commit", "abort" and "done"; `bank` the bank's path in a run,
// `path` the output's, `isRun` for the run's own output (the archive, or the chosen folder),
// `size` the most a created output may come to, `bytes` what to write (a view valid until the
// next call). The answers: gave(bytes, size) to a read (empty at the bank's end), done(),
// committed(savedAs, note) (`note` where the page handed the output to the downloads, which
// follows its message) and failed(answer)
// (see failureOf()); cancel() at any time between them. Once it is done, result() gives its
// whole result, which its owner words (see PageBank and BankRun).
class PageCommand
{
public:
    using Wording = std::function<val(const bank::RepairResult &, const std::string &note)>;

    PageCommand(std::unique_ptr<bank::Command> command, Wording wording,
                std::function<std::string(const std::string &)> shownBank)
        : m_command(std::move(command)), m_wording(std::move(wording)),
          m_shownBank(std::move(shownBank))
    {
    }

    val request()
    {
        static constexpr const char *Kinds[] = {"begin", "read",   "check", "create",
                                                "write", "commit", "abort", "done"};
        const bank::Request &request = m_command->request();
        val asked = val::object();
        asked.set("kind", std::string(Kinds[static_cast<int>(request.kind)]));
        asked.set("bank", request.bank);
        if (request.output)
            asked.set("path", request.output->path);
        asked.set("isList", request.isList);
        asked.set("isRun", request.isRun);
        if (request.kind == bank::Request::Kind::Create)
            asked.set("size", static_cast<double>(request.size));
        if (request.kind == bank::Request::Kind::Write) {
            // One piece is handed over as it lies; several are gathered into one.
            if (request.pieces.size() == 1) {
                asked.set("bytes", val(emscripten::typed_memory_view(request.pieces[0].size,
                                                                     request.pieces[0].data)));
            } else {
                std::size_t size = 0;
                for (const bank::Piece &piece : request.pieces)
                    size += piece.size;
                const std::span<std::uint8_t> gathered = m_written.take(size);
                std::size_t at = 0;
                for (const bank::Piece &piece : request.pieces) {
                    std::memcpy(gathered.data() + at, piece.data, piece.size);
                    at += piece.size;
                }
                asked.set("bytes", val(emscripten::typed_memory_view(size, gathered.data())));
            }
        }
        return asked;
    }

    void gave(const val &bytes, double size)
    {
        const std::span<std::uint8_t> read = m_read.take(bytes["length"].as<std::size_t>());
        // The view is made after the memory is taken, which may move the memory it looks into.
        val(emscripten::typed_memory_view(read.size(), read.data())).call<void>("set", bytes);
        m_command->gave(read, static_cast<std::uint64_t>(size));
    }

    void done() { m_command->done(); }

    void committed(const std::string &savedAs, const std::string &note)
    {
        m_note = note;
        m_command->committed({bank::KeptPrivate::No, savedAs, !note.empty()});
    }

    void failed(const val &answer)
    {
        const bank::Request &request = m_command->request();
        m_command->failed(failureOf(answer, request, m_shownBank(request.bank)));
    }

    void cancel() { m_command->cancel(); }

    val result() const { return m_wording(m_command->result(), m_note); }

    bank::Command &command() { return *m_command; }

private:
    std::unique_ptr<bank::Command> m_command;
    Wording m_wording;
    std::function<std::string(const std::string &)> m_shownBank;
    Crossing m_read;    // the bytes of the last read
    Crossing m_written; // pieces gathered for one write
    std::string m_note; // where the page handed the output over
};

class PageBank
{
public:
    // A bank chosen, by its file name (UTF-8).
    explicit PageBank(const std::string &name) : m_session(name, bank::visibleText) {}

    // The bank's name as the page shows it.
    std::string shownName() const { return m_session.shown(m_session.bankName()); }

    // The list of the chosen bank, its header lines, as the text box shows it.
    std::string newList() const { return bank::listToDisplay(m_session.newList()); }

    // "corr-{name}", the name the copy is offered under.
    std::string repairedName() const { return m_session.repairedFileName(); }

    // Why the copy may not be saved under `chosen`, the name of the file the user picked for it
    // in the save dialog (which the page cannot tell from the bank by more than its name): the
    // bank's own, which is never replaced. Empty where it may.
    std::string copyNameRefusal(const std::string &chosen) const
    {
        return chosen == m_session.bankName() ? bank::sameAsBankText(shownName()) : std::string();
    }

    // The repair command on `list`, the list shown: the bank's copy written as "corr-{name}".
    // Its result: { list, listShows, errors, message, failed }: the list as it then shows,
    // whether it shows, the count of error bytes once the scan completed, the message (with,
    // where a failure stopped the command, the count in words before it), and whether one did
    // (or the user cancelled: the repair may be pressed again).
    PageCommand *repair(const std::string &list)
    {
        return new PageCommand(
            m_session.repair(bank::listFromDisplay(list),
                             bank::outputsFor(m_session.bankName()).repaired),
            [](const bank::RepairResult &repaired, const std::string &note) {
                val result = val::object();
                result.set("list", bank::listToDisplay(repaired.list));
                result.set("listShows", repaired.listShows);
                result.set("errors",
                           repaired.errorCount ? val(*repaired.errorCount) : val::undefined());
                result.set("failed", repaired.failure.has_value() || repaired.cancelled);
                std::string message = repaired.message;
                if (repaired.failure)
                    message += (message.empty() ? "" : "\n") + failureText(*repaired.failure);
                else if (repaired.cancelled)
                    message += (message.empty() ? "" : "\n") + bank::copyCancelledText();
                else if (!repaired.written.empty())
                    message += note;
                result.set("message", shown(message));
                return result;
            },
            [shownBank = shownName()](const std::string &) { return shownBank; });
    }

    // The export command on `list`, the list shown: the list in the code page written as
    // "err-{base}.txt", where the repair's scan found error bytes. Its result: { message,
    // failed }: why there is nothing to save, the list saved with the page's note, or what
    // failed.
    PageCommand *exportList(const std::string &list) const
    {
        return new PageCommand(
            m_session.exportList(bank::listFromDisplay(list),
                                 bank::outputsFor(m_session.bankName()).errorList),
            [](const bank::RepairResult &exported, const std::string &note) {
                std::string message = exported.message;
                if (exported.failure)
                    message = failureText(*exported.failure);
                else if (!exported.written.empty())
                    message += note;
                val result = val::object();
                result.set("message", shown(message));
                result.set("failed", exported.failure.has_value());
                return result;
            },
            [shownBank = shownName()](const std::string &) { return shownBank; });
    }

private:
    bank::RepairSession m_session;
};

// The browser's Unicode tables, for the names of a run's files.
struct BrowserText
{
    static std::string composed(const std::string &text)
    {
        return val(text).call<std::string>("normalize", std::string("NFC"));
    }
    static std::string lowered(const std::string &text)
    {
        return val(text).call<std::string>("toLowerCase");
    }
    // Letter case and accents (the marks that decomposition sets apart) aside.
    static std::string plainLetters(const std::string &text)
    {
        static const val marks =
            val::global("RegExp").new_(std::string("\\p{M}"), std::string("gu"));
        return val(text)
            .call<val>("normalize", std::string("NFD"))
            .call<val>("replace", marks, std::string())
            .call<std::string>("toLowerCase");
    }
};

// A run's files in the page, named by the core's rules for `Files` with the browser's text
// tables; the reads and writes are the worker's, as the run's command asks them.
template <class Files> class PageRunFiles : public Files
{
public:
    bank::BankSource &source(const std::string &) override { throw unasked(); }
    bank::OutputSink &sink() override { throw unasked(); }
    bank::OutputSink &listSink() override { throw unasked(); }
    std::string plainLetters(const std::string &path) const override
    {
        return BrowserText::plainLetters(path);
    }

private:
    static std::logic_error unasked()
    {
        return std::logic_error("the page reads and writes a run's files as its command asks");
    }
};

class PageArchiveFiles final : public PageRunFiles<bank::ArchiveFiles>
{
protected:
    std::string composed(const std::string &text) const override
    {
        return BrowserText::composed(text);
    }
    std::string lowered(const std::string &text) const override
    {
        return BrowserText::lowered(text);
    }
};

std::unique_ptr<bank::RunFiles> pageRunFiles(bool inArchive)
{
    if (inArchive)
        return std::make_unique<PageArchiveFiles>();
    return std::make_unique<PageRunFiles<bank::TreeFiles>>();
}

// A run over many banks in the page: the core's run over `files` ({ path, size, unreadable }:
// the path in the run, the size as chosen, and the browser's reason where it could not hand the
// file over), taken in the run's order, its outputs put into the run's own output, an
// archive or the chosen folder, as `inArchive` says, and named by the core's rules for it.
// command() steps it (see PageCommand): it begins each bank, with how many are done of how many.
class BankRun
{
public:
    BankRun(bool inArchive, val files)
        : m_files(pageRunFiles(inArchive)), m_batch(*m_files, true, bank::visibleText),
          m_inArchive(inArchive)
    {
        std::vector<bank::RunFile> runFiles;
        const int count = files["length"].as<int>();
        for (int index = 0; index < count; ++index) {
            const val file = files[index];
            bank::RunFile &runFile = runFiles.emplace_back();
            runFile.path = file["path"].as<std::string>();
            runFile.size = static_cast<std::uint64_t>(file["size"].as<double>());
            if (file["unreadable"].isString())
                runFile.unreadable = file["unreadable"].as<std::string>();
        }
        auto run =
            std::make_unique<bank::RunCommand>(m_batch, *m_files, std::move(runFiles), inArchive);
        m_run = run.get();
        m_command = std::make_unique<PageCommand>(
            std::move(run),
            [](const bank::RepairResult &, const std::string &) { return val::undefined(); },
            [](const std::string &bankPath) {
                return bank::visibleText(bank::fileNamePart(bankPath));
            });
    }

    PageCommand *command() { return m_command.get(); }
    // The paths of the banks the run reads, in the order it takes them.
    val banks() const
    {
        val paths = val::array();
        for (const std::string &path : m_run->banks())
            paths.call<void>("push", path);
        return paths;
    }
    // The banks among the files, and how many have ended; a path as the page shows it.
    int bankCount() const { return m_run->bankCount(); }
    int banksDone() const { return m_run->banksDone(); }

    // Once the run has ended: where its outputs went, or why none did.
    std::string where() const { return shown(m_run->result().message); }

    // The rows so far ({ path, shownPath, outcome, errors, text }: `outcome` one of "clean",
    // "written", "failed", "cancelled", "notStarted" and "skipped"; `errors` once the bank's
    // scan completed), and the totals in words.
    val rows() const
    {
        val rows = val::array();
        for (const bank::BatchRow &row : m_batch.rows())
            rows.call<void>("push", rowOf(row));
        return rows;
    }
    std::string totals() const { return m_batch.totals(); }

private:
    val rowOf(const bank::BatchRow &row) const
    {
        static constexpr const char *Outcomes[] = {"clean",     "written",    "failed",
                                                   "cancelled", "notStarted", "skipped"};
        val shown = val::object();
        shown.set("path", row.path);
        shown.set("shownPath", bank::visibleText(row.path));
        shown.set("outcome", std::string(Outcomes[static_cast<int>(row.result)]));
        shown.set("errors", row.errorCount ? val(*row.errorCount) : val::undefined());
        shown.set("text", bank::withPlainLineBreaks(m_batch.rowText(row, m_inArchive)));
        return shown;
    }

    std::unique_ptr<bank::RunFiles> m_files;
    bank::Batch m_batch;
    bool m_inArchive;
    bank::RunCommand *m_run = nullptr;
    std::unique_ptr<PageCommand> m_command;
};

// Any file's name as the page shows it, also of a file that is no bank.
std::string visibleName(const std::string &name)
{
    return bank::visibleText(name);
}

// The captions of the controls the page shares with the windows, which the page is built with.
val captions()
{
    val captions = val::object();
    captions.set("loadBank", std::string(bank::LoadBankCaption));
    captions.set("repair", std::string(bank::RepairCaption));
    captions.set("saveList", std::string(bank::SaveListCaption));
    captions.set("bankName", std::string(bank::BankNameCaption));
    captions.set("errorList", std::string(bank::ErrorListCaption));
    return captions;
}

// The page's words that take a name, a failure or a size (sizes come as numbers, which are
// exact up to 2^53 bytes).
std::string notSavedText(const std::string &failure, bool isArchive)
{
    return bank::notSavedText(failure, isArchive);
}
std::string tooLargeText(double size, bool isArchive)
{
    return bank::tooLargeText(static_cast<std::uint64_t>(size), isArchive);
}
std::string noRoomText(double size, double room, bool isArchive)
{
    return bank::noRoomText(static_cast<std::uint64_t>(size), static_cast<std::uint64_t>(room),
                            isArchive);
}
std::string runProgressText(int done, int total, const std::string &path)
{
    return bank::runProgressText(done, total, bank::visibleText(path));
}
std::string notABankText(const std::string &name)
{
    return bank::notABankText(bank::visibleText(name));
}

// The page's words for its page's thread, which has no core: each text with no part of its own,
// and each that takes one with `marker` where it goes.
val pageTexts(const std::string &marker)
{
    val texts = val::object();
    texts.set("summaryHandedOver", bank::summaryHandedOverText());
    texts.set("dropNotRead", bank::dropNotReadText(marker));
    texts.set("copyNotSaved", bank::notSavedText(marker, false));
    texts.set("archiveNotSaved", bank::notSavedText(marker, true));
    return texts;
}

// Whether a file may be loaded as a bank, by its name.
bool isBankFile(const std::string &name)
{
    return bank::isBankFileName(name);
}

} // namespace

EMSCRIPTEN_BINDINGS(brindle_core)
{
    emscripten::class_<PageCommand>("PageCommand")
        .function("request", &PageCommand::request)
        .function("gave", &PageCommand::gave)
        .function("done", &PageCommand::done)
        .function("committed", &PageCommand::committed)
        .function("failed", &PageCommand::failed)
        .function("cancel", &PageCommand::cancel)
        .function("result", &PageCommand::result);
    emscripten::class_<PageBank>("PageBank")
        .constructor<const std::string &>()
        .function("shownName", &PageBank::shownName)
        .function("newList", &PageBank::newList)
        .function("repair", &PageBank::repair, emscripten::allow_raw_pointers())
        .function("repairedName", &PageBank::repairedName)
        .function("copyNameRefusal", &PageBank::copyNameRefusal)
        .function("exportList", &PageBank::exportList, emscripten::allow_raw_pointers());
    emscripten::class_<BankRun>("BankRun")
        .constructor<bool, val>()
        .function("command", &BankRun::command, emscripten::allow_raw_pointers())
        .function("banks", &BankRun::banks)
        .function("bankCount", &BankRun::bankCount)
        .function("banksDone", &BankRun::banksDone)
        .function("where", &BankRun::where)
        .function("rows", &BankRun::rows)
        .function("totals", &BankRun::totals);
    emscripten::function("visibleName", &visibleName);
    emscripten::function("isBankFileName", &isBankFile);
    emscripten::function("captions", &captions);
    emscripten::function("pageTexts", &pageTexts);
    emscripten::function("handedOverNote", &bank::handedOverNote);
    emscripten::function("noFileChosenText", &bank::noFileChosenText);
    emscripten::function("notSavedText", &notSavedText);
    emscripten::function("tooLargeText", &tooLargeText);
    emscripten::function("noRoomText", &noRoomText);
    emscripten::function("runProgressText", &runProgressText);
    emscripten::function("runProgressSpoken", &bank::runProgressSpoken);
    emscripten::function("notABankText", &notABankText);
}
