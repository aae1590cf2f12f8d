#pragma once

#include <string>
#include <vector>

namespace bank {

// A bank found in a folder that a command walks: its path (the folder as given, then the
// folders below it), and the folder it lies in below the one given ("" at its top), where the
// command keeps the structure of the tree for its outputs.
struct FoundBank
{
    std::string path;
    std::string folderInTree;
};

// A folder of the tree that could not be read, and why (an errno).
struct UnreadFolder
{
    std::string path;
    int error = 0;
};

struct FolderWalk
{
    std::vector<FoundBank> banks;
    std::vector<UnreadFolder> unread;
};

// The banks in the folder `root` and every folder below it, by their names as every run takes
// banks, in a run's order. A link found in the tree is not followed, as grep -r has it (`root`
// itself may be one), so the walk neither loops nor leaves the tree, nor takes a bank twice. A
// folder that cannot be read is listed as such, and the walk goes on without it.
FolderWalk banksInFolder(const std::string &root);
// The same with every file of the tree, banks or not (`banks` then holds them all), for a run
// that lists what it passes over.
FolderWalk filesInFolder(const std::string &root);

} // namespace bank
