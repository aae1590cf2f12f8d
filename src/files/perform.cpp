/*
 * Drives a command to its end: takes its current request, carries it out on a source, a sink or
 * the open output, and answers, which moves the command on to its next request. A single output is
 * open at a time and is held between requests, from Create to Commit or Abort. Exceptions become
 * answers, so the command alone decides how to go on. The perform() calls run the loop through,
 * while RunSteps runs the same step one at a time.
 */
#include "perform.h"

#include <memory>
#include <stdexcept>

namespace bank {

namespace {

// Where the loop reads and writes: fixed, or a run's files, whose sources and list sinks
// follow the bank the command begins.
struct Files
{
    BankSource *source = nullptr;
    OutputSink *sink = nullptr;
    OutputSink *lists = nullptr;
    // Null for fixed files; otherwise the three pointers above are filled from it as banks begin.
    RunFiles *run = nullptr;

    void begin(const std::string &bank)
    {
        source = &run->source(bank);
        sink = &run->sink();
        // Dropped so that the next list asks the run again: the sink of the bank before would
        // carry that bank's access.
        lists = nullptr;
    }
    BankSource &bankSource() const
    {
        if (!source)
            throw std::logic_error("a command read a bank that it was given none of");
        return *source;
    }
    OutputSink &sinkFor(const Request &request)
    {
        if (!sink)
            throw std::logic_error("a command wrote an output that it was given no place for");
        if (!request.isList)
            return *sink;
        // A run's list sink knows the bank read last, which the list takes after.
        if (!lists && run)
            lists = &run->listSink();
        // Without a place of their own, lists go where the other outputs go.
        return lists ? *lists : *sink;
    }
};

// A run's own output where its outputs go beside each bank: nothing to make, nothing to give up.
void performForRun(Command &command, const Request &request)
{
    if (request.kind == Request::Kind::Commit)
        return command.committed({});
    command.done();
}

void performOne(Command &command, Files &files, std::unique_ptr<OutputFile> &output)
{
    // The request belongs to the command and may change with the answer, so each case answers last
    // and returns at once.
    const Request &request = command.request();
    if (request.isRun)
        return performForRun(command, request);
    switch (request.kind) {
    case Request::Kind::Begin:
        if (files.run)
            files.begin(request.bank);
        return command.done();
    case Request::Kind::Read: {
        BankSource &source = files.bankSource();
        const std::span<const std::uint8_t> bytes = source.next();
        return command.gave(bytes, source.size());
    }
    case Request::Kind::Check:
        files.sinkFor(request).check(*request.output);
        return command.done();
    case Request::Kind::Create:
        output = files.sinkFor(request).create(*request.output);
        return command.done();
    case Request::Kind::Write:
        output->write(request.pieces);
        return command.done();
    case Request::Kind::Commit: {
        // If commit() throws, the output stays held and the failure goes to the command, which can
        // still ask for Abort.
        const Committed committed = output->commit();
        output.reset();
        return command.committed(committed);
    }
    case Request::Kind::Abort:
        // The output file gives itself up as it goes.
        output.reset();
        return command.done();
    case Request::Kind::Done:
        return;
    }
}

void performNext(Command &command, Files &files, std::unique_ptr<OutputFile> &output)
{
    // The logic errors thrown for a missing source or sink are caught here too and reach the
    // command like a failed file.
    try {
        performOne(command, files, output);
    } catch (...) {
        command.failed(std::current_exception());
    }
}

// `files` is taken by value because beginning a bank changes it. The result is a reference into
// the command, so it is good for as long as the command lives.
const RepairResult &performAll(Command &command, Files files)
{
    std::unique_ptr<OutputFile> output;
    while (!command.finished())
        performNext(command, files, output);
    return command.result();
}

} // namespace

const RepairResult &perform(Command &command, BankSource &source, OutputSink &sink)
{
    return performAll(command, {&source, &sink, &sink});
}

const RepairResult &perform(Command &command, BankSource &source, OutputSink &sink,
                            OutputSink &lists)
{
    return performAll(command, {&source, &sink, &lists});
}

const RepairResult &perform(Command &command, BankSource &source)
{
    // No sink is set: a command that asks for an output here gets a logic error as its answer.
    return performAll(command, {&source});
}

const RepairResult &perform(Command &command, OutputSink &sink)
{
    return performAll(command, {nullptr, &sink, &sink});
}

const RepairResult &perform(Command &command, RunFiles &files)
{
    return performAll(command, {nullptr, nullptr, nullptr, &files});
}

// What performAll() keeps in local variables, kept here between two steps instead.
struct RunSteps::State
{
    Files files;
    std::unique_ptr<OutputFile> output;
};

RunSteps::RunSteps(Command &command, RunFiles &files)
    : m_command(command),
      m_state(std::make_unique<State>(State{{nullptr, nullptr, nullptr, &files}, {}}))
{
}

// Defined here, where State is complete, as the unique_ptr needs to delete it.
RunSteps::~RunSteps() = default;

bool RunSteps::step()
{
    // A step after the end does nothing and returns false again.
    if (!m_command.finished())
        performNext(m_command, m_state->files, m_state->output);
    return !m_command.finished();
}

const Request &RunSteps::next() const
{
    return m_command.request();
}

} // namespace bank
