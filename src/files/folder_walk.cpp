/*
 * Walks a folder tree by recursion and gathers the files wanted, each with the folder it lies in,
 * then puts them in a run's order. Folders are read through error codes instead of exceptions, so
 * one that fails is noted and its siblings are still visited.
 */
#include "folder_walk.h"

#include <bank/batch.h>
#include <bank/names.h>

#include <filesystem>
#include <map>
#include <system_error>

namespace bank {

namespace {

namespace fs = std::filesystem;

class Walker
{
public:
    Walker(const std::string &root, bool everyFile) : m_root(root), m_everyFile(everyFile) {}

    // Takes the folder's path below the root, "" for the root itself. That relative path is
    // carried down because it later names the output folder: "a/x" is filed under "a".
    void walk(const std::string &folderInTree)
    {
        const std::string folder = folderInTree.empty() ? m_root : joinPath(m_root, folderInTree);
        std::error_code error;
        fs::directory_iterator entries(folder, error);
        for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
            const fs::directory_entry &entry = *entries;
            const std::string name = entry.path().filename().string();
            const std::string inTree = folderInTree.empty() ? name : folderInTree + "/" + name;
            std::error_code ignored;
            // Tested before is_directory(), which follows links and would lead the walk into a
            // linked folder.
            if (entry.is_symlink(ignored))
                continue;
            if (entry.is_directory(ignored)) {
                walk(inTree);
            } else if (m_everyFile || isBankFileName(name)) {
                // Also a file that cannot be looked at: its read then says why.
                m_found.emplace(inTree, folderInTree);
            }
        }
        // Set when the folder could not be opened or when reading it broke off midway; entries
        // found before the break are kept.
        if (error)
            m_walk.unread.push_back({folder, error.value()});
    }

    // Called once, after the walk, since it moves the gathered lists out.
    FolderWalk result()
    {
        std::vector<RunFile> files;
        for (const auto &[inTree, folder] : m_found)
            files.push_back({inTree, 0, {}});
        // The map is sorted by plain path, which need not be a run's order; the folders are looked
        // up again by path after the sorting.
        inRunOrder(files);
        for (const RunFile &file : files)
            m_walk.banks.push_back({joinPath(m_root, file.path), m_found.at(file.path)});
        return std::move(m_walk);
    }

private:
    std::string m_root;
    bool m_everyFile;
    std::map<std::string, std::string> m_found; // by path in the tree, the folder it lies in
    FolderWalk m_walk;
};

} // namespace

FolderWalk banksInFolder(const std::string &root)
{
    Walker walker(root, false);
    walker.walk("");
    return walker.result();
}

FolderWalk filesInFolder(const std::string &root)
{
    Walker walker(root, true);
    walker.walk("");
    return walker.result();
}

} // namespace bank
