#pragma once

#include "bank_io.h"
#include "names.h"
#include "outcome.h"
#include "repair_copy.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace bank {

// What a command asks of its front end next. A command never reads or writes: it asks for one
// thing at a time, and the front end's loop performs it and answers (see Command).
struct Request
{
    enum class Kind {
        Begin,  // a bank of a run starts: `bank`; answer done() (a front end may show it)
        Read,   // the next bytes of `bank`, from its start: answer gave()
        Check,  // whether `output` could be made, making nothing: answer done()
        Create, // start `output`; nothing of it stands under its name yet: answer done()
        Write,  // write `pieces` into the output started last: answer done()
        Commit, // put the output started last in place: answer committed()
        Abort,  // give up the output started last, leaving no trace: answer done()
        Done,   // the command has ended: result() is whole
    };
    Request() = default;
    explicit Request(Kind kind, std::string bank = {}, const Output *output = nullptr,
                     bool isList = false)
        : kind(kind), bank(std::move(bank)), output(output), isList(isList)
    {
    }

    Kind kind = Kind::Done;
    // The bank's path as the run names it (empty for the one bank of a session).
    std::string bank;
    const Output *output = nullptr;
    // Whether `output` is an error list, which a front end may put elsewhere than a copy.
    bool isList = false;
    // Whether `output` is the run's own, which holds the outputs of its banks (an archive, or
    // the folder they are written into): it stays open while they are written.
    bool isRun = false;
    // Create: the most bytes the output may come to, where the command can tell.
    std::uint64_t size = 0;
    // Valid until the next answer.
    std::span<const Piece> pieces;
};

// A command of the core in steps: request() says what it wants, and the front end answers
// with one of gave(), done(), committed() or failed(), after which request() says the next
// thing, until it is Done. Any request may fail: the failure ends the command (giving up an
// output it had started) and is part of its result. cancel(), at any time between two
// answers, gives up the output being written at its next write.
class Command
{
public:
    virtual ~Command() = default;
    Command() = default;
    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;

    const Request &request() const { return m_request; }
    bool finished() const { return m_request.kind == Request::Kind::Done; }

    // A Read answered: the bank's next bytes, valid until the next answer, empty once it has
    // ended; `bankSize` is its size as it stood when it was opened, where the front end knows.
    void gave(std::span<const std::uint8_t> bytes, std::optional<std::uint64_t> bankSize = {});
    // A Begin, Check, Create, Write or Abort done.
    void done();
    // A Commit done: where the output went.
    void committed(const Committed &where);
    // The request failed, for `why`: a FileFailure with the text the user is shown, or
    // Cancelled. Anything else is no failure of a file, and is thrown on.
    void failed(std::exception_ptr why);
    void cancel();

    // The whole result, once finished().
    const RepairResult &result() const { return m_result; }

protected:
    // The next request, after the answer to the last one.
    virtual void onBytes(std::span<const std::uint8_t> bytes, std::optional<std::uint64_t> size);
    virtual void onDone();
    virtual void onCommitted(const Committed &where);
    // The command ended with `m_result` as it stands (a failure, if any, in it).
    virtual void onEnded() {}

    // Hands every request to `part`, a command of its own (a bank of a run, the list's export
    // after a copy), and every answer and Cancel to it, until it has ended; then partEnded()
    // with its result says what comes next.
    void runPart(std::unique_ptr<Command> part);
    virtual void partEnded(const RepairResult &) {}

    void ask(Request request) { m_request = std::move(request); }
    void askRead(std::string bank = {});
    // Asks to create `output`, which is then the output being written.
    void askCreate(const Output &output, bool isList);
    // The same, for a Create made whole by the command.
    void askCreate(Request create);
    // Asks to write `pieces`, or, where the user cancelled, gives the output up.
    void askWrite(std::span<const Piece> pieces);
    void askCommit();
    // Ends the command: first gives up the output being written, if any.
    void end();
    // Ends the command for `why` (see failed()).
    void endFor(std::exception_ptr why);
    bool cancelled() const { return m_cancelled; }

    RepairResult m_result;

private:
    // Asks what the part asks, or, once it has ended, goes on after it.
    void followPart();

    Request m_request;
    Request m_output; // the Create of the output being written
    std::unique_ptr<Command> m_part;
    bool m_writing = false;  // an output was created and is neither committed nor given up
    bool m_aborting = false; // the command ends once the output is given up
    bool m_cancelled = false;
};

} // namespace bank
