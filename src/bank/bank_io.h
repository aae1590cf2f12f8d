#pragma once

#include "messages.h"
#include "names.h"
#include "repair_copy.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>

// Where the files' loop (see files/perform.h) reads a bank and writes its outputs, as a command
// asks: the POSIX file and the replacement file for the windows and the command line. Each throws
// FileFailure, with the text the user is shown, when it fails. The core itself reads and writes
// nothing (see command.h).
namespace bank {

// The user's Cancel, which ends a command where it gives up the output being written: no failure of
// a file, and worded as none (see RepairResult::cancelled).
class Cancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

// The bytes of one bank, from its start.
class BankSource
{
public:
    virtual ~BankSource() = default;
    // The bank's next bytes: a view valid until the next call, empty once the bank has ended.
    // A read that delivers fewer bytes than the bank holds is a failure, never a shorter bank.
    virtual std::span<const std::uint8_t> next() = 0;
    // The bank's size as it stood when it was opened (known once next() was called), where the
    // source can tell; the scan's note on a bank that is not a whole one says it.
    virtual std::optional<std::uint64_t> size() const { return std::nullopt; }
};

// Where an output stands once it is complete: kept private or not, and the name it was saved
// under where that is not the output's own (a browser's save dialog lets the user choose one).
struct Committed
{
    KeptPrivate keptPrivate = KeptPrivate::No;
    std::string savedAs;
    // Handed to the browser's downloads, which say no more of where it went.
    bool handedOver = false;
};

// One output file on its way: nothing of it stands under its name until commit().
class OutputFile
{
public:
    virtual ~OutputFile() = default;
    virtual void write(std::span<const Piece> pieces) = 0;
    // Puts the complete file in place; says whether, and why, it was kept private, and where
    // it went when that is not its own name.
    virtual Committed commit() = 0;
};

// Where the outputs of one bank go.
class OutputSink
{
public:
    virtual ~OutputSink() = default;
    // Starts the output `output` (see outputsFor()); refused, it throws.
    virtual std::unique_ptr<OutputFile> create(const Output &output) = 0;
    // Throws what create() would throw where `output` cannot be made (a folder in its place, a
    // name too long, a folder that takes no file), without making anything; so both outputs of
    // a bank are known to be possible before either is written. Does nothing where the sink
    // cannot tell in advance.
    virtual void check(const Output &) {}
};

} // namespace bank
