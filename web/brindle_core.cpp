// The web page's binding to the core: one class, PageBank, for the session of one chosen bank,
// driven by the page's script (web/bank_session.mjs), in the manner of squoosh's codecs: one
// call per command, which returns its whole result as JavaScript values (strings, plain
// objects, byte arrays). The repair command reads the bank and writes its copy through the
// page's own source and sink, whose promises it awaits (emscripten's Asyncify), so that the
// browser's asynchronous files serve the core's one command. Every decision about banks, lists
// and messages is the session's; this only moves bytes and texts across. Texts come back as the
// page shows them: names with their controls made visible, each CR LF a line break.
#include <bank/batch.h>
#include <bank/code_page.h>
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
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using emscripten::val;

// The chosen bank's bytes, from the page's source ({ size, next }): `next()` resolves to { bytes }
// (empty at the bank's end), { failure }, the browser's reason in words (empty: it delivered
// fewer bytes than the bank held when it was chosen), or { changed } at the end of a bank that was
// written to while it was read. It never rejects, as nothing may be thrown across a call the core
// awaits.
class PageSource : public bank::BankSource
{
public:
    PageSource(val source, std::string shownBank)
        : m_source(std::move(source)), m_shownBank(std::move(shownBank))
    {
        if (m_source["size"].isNumber())
            m_size = m_source["size"].as<double>();
    }

    // The size the bank had when it was chosen.
    std::optional<std::uint64_t> size() const override { return m_size; }

    std::span<const std::uint8_t> next() override
    {
        const val read = m_source.call<val>("next").await();
        if (read.hasOwnProperty("changed"))
            throw bank::FileFailure(
                bank::streamFailureText("read", m_shownBank, bank::changedWhileReadReason()));
        if (read.hasOwnProperty("failure")) {
            const std::string reason = read["failure"].as<std::string>();
            throw bank::FileFailure(bank::streamFailureText(
                "read", m_shownBank, reason.empty() ? bank::shortReadReason() : reason));
        }
        const val bytes = read["bytes"];
        m_bytes.resize(bytes["length"].as<std::size_t>());
        // The view is made after the resize, which may move the memory it looks into.
        val(emscripten::typed_memory_view(m_bytes.size(), m_bytes.data())).call<void>("set", bytes);
        return m_bytes;
    }

private:
    val m_source;
    std::string m_shownBank;
    std::optional<std::uint64_t> m_size;
    std::vector<std::uint8_t> m_bytes;
};

// Why an output of a run over many banks is refused: it would land on a bank of the run ("bank")
// or on a folder ("folder"), or its name is longer than a disk takes ("long"); as the error the
// command line meets there.
int refusalCode(const std::string &why)
{
    return why == "bank" ? bank::SameAsBank : why == "long" ? ENAMETOOLONG : EISDIR;
}

// Which output a sink writes: the repaired copy or the error list, each refused in the words
// the command line uses for it.
enum class OutputKind { Copy, List };

// Why the page did not write an output, as its sink answers: { failure } in the page's own words
// (no file chosen, too large for the browser: a whole sentence), { reason } in the browser's,
// { refusal } where the output may not take its name (see refusalCode()), or { cancelled }
// where the user cancelled a run; with { path } where it is about another output than the one
// being written. Texts of failures are worded in the core: the page calls nothing of the core
// while a command of it awaits the page.
void throwIfFailed(const val &answer, const std::string &outputPath,
                   OutputKind kind = OutputKind::Copy)
{
    const std::string path =
        answer.hasOwnProperty("path") ? answer["path"].as<std::string>() : outputPath;
    if (answer.hasOwnProperty("failure"))
        throw bank::FileFailure(answer["failure"].as<std::string>());
    if (answer.hasOwnProperty("cancelled"))
        throw bank::Cancelled();
    if (answer.hasOwnProperty("reason"))
        throw bank::FileFailure(answer["reason"].as<std::string>(), path);
    if (answer.hasOwnProperty("refusal"))
        throw bank::refusedOutput(path, refusalCode(answer["refusal"].as<std::string>()),
                                  kind == OutputKind::List);
}

// A failure as the page says it: one about an output names it, in the command line's words.
std::string failureText(const bank::CommandFailure &failure)
{
    return failure.outputPath.empty()
               ? bank::withFullStop(failure.text)
               : bank::cannotWriteText(bank::visibleText(failure.outputPath), failure.text);
}

// An output on its way to where the page puts it: `write(bytes)` (a view valid only during the
// call) resolves to {} or a failure, `commit()` to { savedAs, note } once the file is complete
// where it went, or a failure.
class PageOutput : public bank::OutputFile
{
public:
    PageOutput(val target, std::string path, std::string &note)
        : m_target(std::move(target)), m_path(std::move(path)), m_note(note)
    {
    }

    void write(std::span<const bank::Piece> pieces) override
    {
        m_bytes.clear();
        for (const bank::Piece &piece : pieces)
            m_bytes.insert(m_bytes.end(), piece.data, piece.data + piece.size);
        const val view(emscripten::typed_memory_view(m_bytes.size(), m_bytes.data()));
        throwIfFailed(m_target.call<val>("write", view).await(), m_path);
    }

    bank::Committed commit() override
    {
        const val committed = m_target.call<val>("commit").await();
        throwIfFailed(committed, m_path);
        m_note = committed["note"].as<std::string>();
        return {bank::KeptPrivate::No, committed["savedAs"].as<std::string>()};
    }

private:
    val m_target;
    std::string m_path;
    std::string &m_note;
    std::vector<std::uint8_t> m_bytes;
};

// Where the page puts the outputs of one kind: `create(path)` resolves to { target } (see
// PageOutput) or a failure; `check(path)`, where the sink has it, to {} or the failure that
// create(path) would meet.
class PageSink : public bank::OutputSink
{
public:
    explicit PageSink(val sink, OutputKind kind = OutputKind::Copy)
        : m_sink(std::move(sink)), m_kind(kind)
    {
    }

    std::unique_ptr<bank::OutputFile> create(const bank::Output &output) override
    {
        const val created = m_sink.call<val>("create", output.path).await();
        throwIfFailed(created, output.path, m_kind);
        return std::make_unique<PageOutput>(created["target"], output.path, m_note);
    }

    void check(const bank::Output &output) override
    {
        if (m_sink["check"].isUndefined())
            return;
        throwIfFailed(m_sink.call<val>("check", output.path).await(), output.path, m_kind);
    }

    // What the page says after the message of a saved copy: where it handed the copy over.
    const std::string &note() const { return m_note; }

private:
    val m_sink;
    OutputKind m_kind;
    std::string m_note;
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

    // The repair command on `list`, the list shown, whole: the bank read from `source` (see
    // PageSource), its copy written into `sink` (see PageSink) as "corr-{name}". Resolves to
    // { list, listShows, errors, message, failed }: the list as it then shows, whether it shows,
    // the count of error bytes once the scan completed, the message (with, where a failure stopped
    // the command, the count in words before it), and whether one did.
    val repair(const std::string &list, val source, val sink)
    {
        PageSource bankSource(std::move(source), shownName());
        PageSink outputs(std::move(sink));
        const bank::RepairResult repaired =
            m_session.repair(bank::listFromDisplay(list), bankSource, outputs,
                             bank::outputsFor(m_session.bankName()).repaired);
        val result = val::object();
        result.set("list", bank::listToDisplay(repaired.list));
        result.set("listShows", repaired.listShows);
        result.set("errors", repaired.errorCount ? val(*repaired.errorCount) : val::undefined());
        // A cancelled repair, like a failed one, may be pressed again.
        result.set("failed", repaired.failure.has_value() || repaired.cancelled);
        std::string message = repaired.message;
        if (repaired.failure)
            message += (message.empty() ? "" : "\n") + failureText(*repaired.failure);
        else if (repaired.cancelled)
            message += (message.empty() ? "" : "\n") + bank::copyCancelledText();
        else if (!repaired.written.empty())
            message += outputs.note();
        result.set("message", shown(message));
        return result;
    }

    // "corr-{name}", the name the copy is offered under.
    std::string repairedName() const { return m_session.repairedFileName(); }

    // The export command on `list`, the list shown, whole: the list in the code page written
    // into `sink` (see PageSink) as "err-{base}.txt", where the repair's scan found error bytes.
    // Resolves to { message, failed }: the message (why there is nothing to save, the list
    // saved with the page's note, or what failed), and whether something failed.
    val exportList(const std::string &list, val sink) const
    {
        PageSink outputs(std::move(sink));
        const bank::RepairResult exported = m_session.exportList(
            bank::listFromDisplay(list), outputs, bank::outputsFor(m_session.bankName()).errorList);
        std::string message = exported.message;
        if (exported.failure)
            message = failureText(*exported.failure);
        else if (!exported.written.empty())
            message += outputs.note();
        val result = val::object();
        result.set("message", shown(message));
        result.set("failed", exported.failure.has_value());
        return result;
    }

private:
    static std::string shown(std::string_view message)
    {
        return bank::withPlainLineBreaks(message);
    }

    bank::RepairSession m_session;
};

// The files of a run over many banks in the page, from the page's `files`: `outputs(path,
// repaired, errorList)` gives { repaired, errorList }, the paths in the run of the outputs of
// that bank's names; `source(path)` a source of
// the bank (see PageSource); `create(path)` a target and `check(path)` whether one could be made
// (see PageSink); `key(path)` what two outputs must not share, `takenBy(earlier, path)` what
// makes two outputs of the same key one ("case", "form"); `refusal(path)` why an output may not
// take that path ("bank", "folder") or null.
class PageRunFiles : public bank::RunFiles
{
public:
    explicit PageRunFiles(val files)
        : m_files(files), m_sink(files), m_listSink(files, OutputKind::List)
    {
    }

    bank::Outputs outputsOf(const std::string &bankPath) override
    {
        const val outputs = m_files.call<val>("outputs", bankPath, bank::repairedFileName(bankPath),
                                              bank::errorListFileName(bankPath));
        const std::string repaired = outputs["repaired"].as<std::string>();
        const std::string errorList = outputs["errorList"].as<std::string>();
        return {{repaired, repaired}, {errorList, errorList}};
    }

    bank::BankSource &source(const std::string &bankPath) override
    {
        m_source = std::make_unique<PageSource>(m_files.call<val>("source", bankPath),
                                                bank::visibleText(bank::fileNamePart(bankPath)));
        return *m_source;
    }

    bank::OutputSink &sink() override { return m_sink; }

    bank::OutputSink &listSink() override { return m_listSink; }

    std::string key(const std::string &outputPath) override
    {
        return m_files.call<std::string>("key", outputPath);
    }

    std::string takenReason(const std::string &earlier, const std::string &outputPath) override
    {
        return m_files.call<std::string>("takenBy", earlier, outputPath) == "form"
                   ? bank::takenInOtherFormReason()
                   : bank::takenInOtherCaseReason();
    }

    std::optional<int> refusal(const std::string &outputPath) override
    {
        const val why = m_files.call<val>("refusal", outputPath);
        if (why.isNull() || why.isUndefined())
            return std::nullopt;
        return refusalCode(why.as<std::string>());
    }

private:
    val m_files;
    PageSink m_sink;
    PageSink m_listSink;
    std::unique_ptr<PageSource> m_source;
};

// A run over many banks in the page: the core's batch over the page's files, which the page
// calls once per file it was given, in the order of its rows; `inArchive` says where the
// outputs go, for the rows' words.
class BankRun
{
public:
    BankRun(val files, bool inArchive)
        : m_files(std::move(files)), m_batch(m_files, true, bank::visibleText),
          m_inArchive(inArchive)
    {
    }

    // The repair of the bank at `path`, its list after it. Resolves to its row (see rowOf()).
    val repair(const std::string &path) { return rowOf(m_batch.repair(path)); }
    // A file that is no bank, and a bank not started (the run was cancelled).
    val skip(const std::string &path) { return rowOf(m_batch.skip(path)); }
    // A file the browser could not hand over, for its `reason`.
    val unreadable(const std::string &path, const std::string &reason)
    {
        return rowOf(m_batch.unreadable(path, reason));
    }
    val notStart(const std::string &path) { return rowOf(m_batch.notStart(path)); }
    // What the run wrote went nowhere (no archive was made), for `why`.
    void notDelivered(const std::string &why) { m_batch.notDelivered(why); }

    // The rows so far, and the totals in words.
    val rows() const
    {
        val rows = val::array();
        for (const bank::BatchRow &row : m_batch.rows())
            rows.call<void>("push", rowOf(row));
        return rows;
    }
    std::string totals() const { return m_batch.totals(); }

private:
    // { path, shownPath, outcome, errors, text }: `outcome` one of "clean", "written", "failed",
    // "cancelled", "notStarted" and "skipped"; `errors` once the bank's scan completed.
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

    PageRunFiles m_files;
    bank::Batch m_batch;
    bool m_inArchive;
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
        .function("repair", &PageBank::repair)
        .function("repairedName", &PageBank::repairedName)
        .function("exportList", &PageBank::exportList);
    emscripten::class_<BankRun>("BankRun")
        .constructor<val, bool>()
        .function("repair", &BankRun::repair)
        .function("skip", &BankRun::skip)
        .function("unreadable", &BankRun::unreadable)
        .function("notStart", &BankRun::notStart)
        .function("notDelivered", &BankRun::notDelivered)
        .function("rows", &BankRun::rows)
        .function("totals", &BankRun::totals);
    emscripten::function("visibleName", &visibleName);
    emscripten::function("isBankFileName", &isBankFile);
    emscripten::function("captions", &captions);
}
