#pragma once

#include <bank/bank_io.h>
#include <bank/batch.h>
#include <bank/command.h>
#include <bank/outcome.h>

#include <memory>

namespace bank {

// The files' loop for the window and the command line: performs what `command` asks, one
// request after another, synchronously, with the bank's `source` and the outputs' `sink` (and
// `lists` for the error lists, where they go elsewhere), until it ends; returns its result. It
// decides nothing: a failure of a file is the command's answer, as the sink or source words it.
const RepairResult &perform(Command &command, BankSource &source, OutputSink &sink);
const RepairResult &perform(Command &command, BankSource &source, OutputSink &sink,
                            OutputSink &lists);
// The same for a command that writes nothing (the check).
const RepairResult &perform(Command &command, BankSource &source);
// The same for a command that reads no bank (the export).
const RepairResult &perform(Command &command, OutputSink &sink);
// The same for a command of a run over many banks, with the run's files: each bank's source
// as the command begins it, its outputs' sinks. A run whose outputs go beside each bank (a
// RunCommand not into an archive) has no output of its own to make.
const RepairResult &perform(Command &command, RunFiles &files);

// The same loop a request at a time, for a window that stays live between two requests (its
// Cancel is the command's cancel()).
class RunSteps
{
public:
    RunSteps(Command &command, RunFiles &files);
    ~RunSteps();
    // Performs the command's next request; false once it has ended.
    bool step();
    // What the command asks next.
    const Request &next() const;

private:
    struct State;
    Command &m_command;
    std::unique_ptr<State> m_state;
};

} // namespace bank
