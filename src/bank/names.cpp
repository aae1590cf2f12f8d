/*
 * Derives file names and paths from a bank's path by working on the text alone; only absolutePath
 * goes to the file system library. Splitting looks for '/' and no other separator. outputsFor
 * brings the pieces together: it makes both output names, places each through outputPath and picks
 * how messages name it. The functions that return a string_view point into the caller's text,
 * which must outlive the result.
 */
#include "names.h"

#include <filesystem>

namespace bank {

std::string_view fileNamePart(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string folderPart(std::string_view path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    // Cutting at position 0 would give "", which means a bare name, so the root folder is kept as
    // "/".
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

bool isBankFileName(std::string_view name)
{
    // The subtraction below is unsigned and would wrap for a shorter name.
    if (name.size() < BankExtension.size())
        return false;
    const std::string_view ending = name.substr(name.size() - BankExtension.size());
    for (std::size_t index = 0; index < ending.size(); ++index) {
        const char letter = ending[index];
        // Only A to Z are folded, independent of the locale.
        const char lower = letter >= 'A' && letter <= 'Z' ? char(letter - 'A' + 'a') : letter;
        if (lower != BankExtension[index])
            return false;
    }
    return true;
}

std::string_view baseName(std::string_view fileName)
{
    const auto dot = fileName.rfind('.');
    return dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
}

std::string repairedFileName(std::string_view bankPath)
{
    return "corr-" + std::string(fileNamePart(bankPath));
}

std::string errorListFileName(std::string_view bankPath)
{
    return "err-" + std::string(baseName(fileNamePart(bankPath))) + ".txt";
}

std::string joinPath(std::string_view folder, std::string_view fileName)
{
    if (folder.empty())
        return std::string(fileName);
    // "/" and "/out/" already end in a separator; "/out" gets one.
    const std::string_view separator = folder.back() == '/' ? "" : "/";
    return std::string(folder) + std::string(separator) + std::string(fileName);
}

std::string besideBank(std::string_view bankPath, std::string_view fileName)
{
    return joinPath(folderPart(bankPath), fileName);
}

std::string outputPath(std::string_view bankPath, std::string_view outputFolder,
                       std::string_view fileName)
{
    return outputFolder.empty() ? besideBank(bankPath, fileName) : joinPath(outputFolder, fileName);
}

Outputs outputsFor(std::string_view bankPath, std::string_view outputFolder)
{
    auto output = [&](std::string name) {
        std::string path = outputPath(bankPath, outputFolder, name);
        // `name` may be moved from here because the path was built from it first.
        return Output{path, outputFolder.empty() ? std::move(name) : path};
    };
    return {output(repairedFileName(bankPath)), output(errorListFileName(bankPath))};
}

std::string absolutePath(const std::string &path)
{
    std::error_code ignored;
    const auto absolute = std::filesystem::absolute(path, ignored);
    // On failure the library returns an empty path, and the path is then given back unchanged.
    return absolute.empty() ? path : absolute.string();
}

} // namespace bank
