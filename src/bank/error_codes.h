#pragma once

// What went wrong with a file where no errno says it: values that stand where an errno would go,
// below every errno. The failures (failure.h) carry them; the messages (messages.h) word them.
namespace bank {

// Stands for "this is not a plain file" (a FIFO, socket or device) where an errno would go.
inline constexpr int NotRegularFile = -1;
// Stands for "this would overwrite the bank itself, or another bank of the same call".
inline constexpr int SameAsBank = -2;
// Stands for "the folder takes no new file", where the system says there is no such file
// (as /proc does).
inline constexpr int FolderTakesNoFiles = -3;
// Stands for "the bank's access control list could not be read", so who may read an output of
// it could not be told.
inline constexpr int AccessListUnreadable = -4;
// Stands for "the output's file system sets no permissions of a file's own (FAT, say), and those
// it gives every file let more users read it than may read the bank".
inline constexpr int FileSystemGivesMore = -5;
// Stands for "the bank was written to while it was read", so its copy would be of neither
// version.
inline constexpr int BankChanged = -6;

} // namespace bank
