/*
 * Works as a state machine in which each answer produces the next request. While a part is
 * running, answers go to it and its next request is copied up by followPart(); otherwise they
 * reach a hook of the derived class, which asks for the next thing. The Create kept in m_output is
 * the pattern for the Write, Commit and Abort after it, and m_writing decides whether ending has
 * to pass through an Abort first.
 */
#include "command.h"

#include "failure.h"

#include <stdexcept>

namespace bank {

namespace {

[[noreturn]] void notAsked(const char *answer)
{
    throw std::logic_error(std::string("a command was answered with ") + answer +
                           " where it asked for something else");
}

} // namespace

void Command::gave(std::span<const std::uint8_t> bytes, std::optional<std::uint64_t> bankSize)
{
    if (m_request.kind != Request::Kind::Read)
        notAsked("bytes");
    if (m_part) {
        m_part->gave(bytes, bankSize);
        return followPart();
    }
    onBytes(bytes, bankSize);
}

void Command::done()
{
    if (m_part) {
        m_part->done();
        return followPart();
    }
    switch (m_request.kind) {
    case Request::Kind::Abort:
        m_writing = false;
        // Here end() asked for the Abort, so calling it again with m_writing now false reaches
        // Done. An Abort that the derived class asked for itself goes on through onDone().
        if (m_aborting) {
            m_aborting = false;
            end();
        } else {
            onDone();
        }
        return;
    case Request::Kind::Begin:
    case Request::Kind::Check:
    case Request::Kind::Create:
    case Request::Kind::Write:
        // The output counts as started only once its Create is answered; a Create that fails
        // leaves m_writing as it was, so it adds no Abort.
        if (m_request.kind == Request::Kind::Create)
            m_writing = true;
        onDone();
        return;
    case Request::Kind::Read:
    case Request::Kind::Commit:
    case Request::Kind::Done:
        break;
    }
    notAsked("done");
}

void Command::committed(const Committed &where)
{
    if (m_request.kind != Request::Kind::Commit)
        notAsked("a commit");
    if (m_part) {
        m_part->committed(where);
        return followPart();
    }
    m_writing = false;
    onCommitted(where);
}

void Command::failed(std::exception_ptr why)
{
    if (m_part) {
        m_part->failed(why);
        return followPart();
    }
    if (m_request.kind == Request::Kind::Abort) {
        // What could not be given up is no more the command's than what was: it ends all the
        // same, with the failure that ended it.
        m_writing = false;
        m_aborting = false;
        end();
        return;
    }
    // After a failed Write or Commit m_writing is still true, so end() asks for an Abort before
    // Done.
    endFor(why);
}

void Command::cancel()
{
    m_cancelled = true;
    if (m_part)
        m_part->cancel();
}

void Command::runPart(std::unique_ptr<Command> part)
{
    m_part = std::move(part);
    followPart();
}

void Command::followPart()
{
    if (!m_part->finished())
        return ask(m_part->request());
    // Moved out first because partEnded() may start another part through runPart(), while the
    // local keeps the ended one, and the result passed by reference, alive until the call returns.
    const std::unique_ptr<Command> ended = std::move(m_part);
    partEnded(ended->result());
}

void Command::onBytes(std::span<const std::uint8_t>, std::optional<std::uint64_t>)
{
    notAsked("bytes");
}

void Command::onDone()
{
    notAsked("done");
}

void Command::onCommitted(const Committed &)
{
    notAsked("a commit");
}

void Command::askRead(std::string bank)
{
    ask(Request(Request::Kind::Read, std::move(bank)));
}

void Command::askCreate(const Output &output, bool isList)
{
    if (m_cancelled)
        return endFor(std::make_exception_ptr(Cancelled()));
    askCreate(Request(Request::Kind::Create, m_request.bank, &output, isList));
}

void Command::askCreate(Request create)
{
    if (m_cancelled)
        return endFor(std::make_exception_ptr(Cancelled()));
    m_output = std::move(create);
    ask(m_output);
}

void Command::askWrite(std::span<const Piece> pieces)
{
    if (m_cancelled)
        return endFor(std::make_exception_ptr(Cancelled()));
    Request request = m_output;
    request.kind = Request::Kind::Write;
    request.pieces = pieces;
    ask(std::move(request));
}

void Command::askCommit()
{
    // The cancel flag is not looked at here: a cancel that comes after the last askWrite() does
    // not stop this request.
    Request request = m_output;
    request.kind = Request::Kind::Commit;
    ask(std::move(request));
}

void Command::end()
{
    if (m_writing) {
        m_aborting = true;
        Request request = m_output;
        request.kind = Request::Kind::Abort;
        ask(std::move(request));
        return;
    }
    // Done is set before the hook runs, so finished() already holds inside onEnded().
    ask(Request(Request::Kind::Done));
    onEnded();
}

void Command::endFor(std::exception_ptr why)
{
    try {
        // Rethrown to sort it by type: an InOutError is caught as the FileFailure it derives from,
        // and a type not listed leaves this method before end() is reached.
        std::rethrow_exception(why);
    } catch (const FileFailure &failure) {
        m_result.failure = CommandFailure{failure.what(), failure.outputPath(), why};
    } catch (const Cancelled &) {
        m_result.cancelled = true;
    }
    end();
}

} // namespace bank
