#pragma once

#include <string>
#include <string_view>

// Names derived from the bank's path. Paths are byte strings as the file system holds them.
namespace bank {

// A bank's file name ends in ".d10", in any letter case: what the chooser offers, what a drop
// takes and what the page loads.
inline constexpr std::string_view BankExtension = ".d10";
bool isBankFileName(std::string_view name);

// Everything after the last '/': "/banks/my.old.d10" -> "my.old.d10".
std::string_view fileNamePart(std::string_view path);

// The folder part, without the trailing '/': "/banks/a.d10" -> "/banks"; "" for a bare name,
// "/" for a file in the root folder.
std::string folderPart(std::string_view path);

// The file name without its extension (the last '.' and what follows): "my.old.d10" -> "my.old",
// "BANK" -> "BANK", ".d10" -> "".
std::string_view baseName(std::string_view fileName);

// "corr-{name}" and "err-{base}.txt".
std::string repairedFileName(std::string_view bankPath);
std::string errorListFileName(std::string_view bankPath);

// `fileName` in `folder`; just `fileName` when the folder is empty.
std::string joinPath(std::string_view folder, std::string_view fileName);

// `fileName` placed beside the bank, in the bank's folder.
std::string besideBank(std::string_view bankPath, std::string_view fileName);

// Where an output file of the bank goes: into `outputFolder`, or beside the bank when that is
// empty.
std::string outputPath(std::string_view bankPath, std::string_view outputFolder,
                       std::string_view fileName);

// One output file of a bank: where it goes, and how the messages name it: by its name when it
// lies beside the bank, as the window always has, by its path elsewhere.
struct Output
{
    std::string path;
    std::string named;
};

// The two outputs of a bank, "corr-{name}" and "err-{base}.txt", in `outputFolder`, or beside
// the bank when that is empty: named once for all that writes or mentions them.
struct Outputs
{
    Output repaired;
    Output errorList;
};
Outputs outputsFor(std::string_view bankPath, std::string_view outputFolder = {});

// `path` in absolute form, joined to the current directory when it is relative.
std::string absolutePath(const std::string &path);

} // namespace bank
