#pragma once

#include "BankFiles.h"

#include <files/bank_file.h>

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Banks repaired, and their readers found, through the core's files, as the programs do.
namespace fixtures {

// The repair command as the window and the command line run it: the scan's one read of the
// bank, then the copy into `outputFolder`, or beside the bank.
inline bank::Outcome repairBank(const QString &bankPath, const QString &outputFolder = {})
{
    bank::BankFile repair;
    bank::RepairSession session(QFileInfo(bankPath).fileName().toStdString(), bank::visibleText);
    const bank::RepairResult result =
        repair.repair(native(bankPath), session, {},
                      bank::outputsFor(native(bankPath), native(outputFolder)).repaired);
    if (result.failure)
        std::rethrow_exception(result.failure->thrown);
    return {result.message, result.written.empty() ? std::string() : result.written.front()};
}

// Who may read the bank at `bankPath`, as the scan finds it when it opens the bank (opened
// here past the file operations that a test may make fail).
inline std::optional<bank::ReadAccess> accessOf(const QString &bankPath)
{
    const int bank = ::open(native(bankPath).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status
    {
    };
    std::optional<bank::ReadAccess> access;
    if (bank >= 0 && ::fstat(bank, &status) == 0)
        access = bank::readAccessOf(bank, status, native(bankPath));
    if (bank >= 0)
        ::close(bank);
    return access;
}

} // namespace fixtures
