#pragma once

#include "posix_file.h"
#include "readers.h"
#include <bank/names.h>
#include <bank/outcome.h>
#include <bank/repair_session.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bank {

// The export of the error list, as the window's save button and the command line's --report
// run it, for the bank at `bankPath` and its `session`, whose count is that of the completed
// scan of this bank that the list comes from; nothing when it does not come from one (no scan
// since the bank was chosen, or the last one failed), and then nothing is claimed about the
// bank. Without a count, or with a count of 0, there is nothing to save and no file is
// touched; otherwise `listText` is saved as `errorList` (the bank's "err-" output, see
// outputsFor()), and never over a bank:
// `banks` are those of the call, this one among them; when empty, this bank alone. Who may
// read the bank, and so the list, is `source`, as the scan that the list comes from found the
// bank (BankFile::bankAccess()). Returns the export command's whole result, as the repair's:
// a failure of the save is part of it, never thrown.
RepairResult saveErrorList(const std::string &bankPath, const RepairSession &session,
                           std::string_view listText, const Output &errorList,
                           const std::optional<ReadAccess> &source,
                           std::span<const FileIdentity> banks = {});

} // namespace bank
