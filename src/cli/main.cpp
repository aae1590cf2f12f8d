// brindle-fixer-cli: checks and repairs many banks at once, from a terminal or a script.
// It does what the window program does, with the same core, so that the two never disagree.
#include <bank/batch.h>
#include <bank/code_page.h>
#include <bank/error_list.h>
#include <bank/failure.h>
#include <bank/messages.h>
#include <bank/names.h>
#include <bank/scan.h>
#include <bank/text_controls.h>
#include <cli/terminal_text.h>
#include <files/batch_files.h>
#include <files/folder_walk.h>
#include <files/perform.h>
#include <program_version.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

enum ExitStatus { Handled = 0, ErrorsFound = 1, Failed = 2 };

constexpr char32_t SoftHyphen = 0xAD;

// A line of the error list for a terminal: UTF-8, up to the zero byte where the window's list
// cuts it, and every byte that does not print written as \xNN.
std::string forTerminal(std::string_view line)
{
    std::string shown;
    for (const char byte : bank::beforeFirstZero(line)) {
        const std::string character = bank::codePageToUtf8(std::string_view(&byte, 1));
        char32_t decoded = 0;
        bank::utf8CharacterLength(character, decoded);
        // The controls, and the soft hyphen, which a terminal may not show at all.
        if (!bank::isTextControl(decoded) && decoded != SoftHyphen) {
            shown += character;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(byte));
            shown += escaped;
        }
    }
    return shown;
}

// A message about the bank at `bankPath`, each of its lines after the bank's path, so that
// banks of the same name from different folders are told apart. The message shows names
// escaped already; the path is escaped here.
void say(const std::string &bankPath, const std::string &message)
{
    const std::string prefix = cli::terminalText(bankPath) + ": ";
    std::string_view rest = message;
    for (;;) {
        const std::size_t lineEnd = rest.find(bank::LineBreak);
        std::cout << prefix << rest.substr(0, lineEnd) << '\n';
        if (lineEnd == std::string_view::npos)
            break;
        rest.remove_prefix(lineEnd + bank::LineBreak.size());
    }
}

// One line on standard error, in which every name is escaped; `output` is the file the
// failure is about, empty for the bank itself.
void fail(const std::string &bankPath, std::string_view failure, std::string_view output = {})
{
    std::cout.flush();
    std::cerr << cli::terminalText(bank::failureLine(bankPath, failure, output)) << std::endl;
}

void failWith(const std::string &bankPath, const std::exception &failure)
{
    const auto *fileError = dynamic_cast<const bank::FileFailure *>(&failure);
    fail(bankPath, failure.what(), fileError ? fileError->outputPath() : std::string());
}

// The banks a command was given: each as named, or where it walks folders (-r), the banks in
// each folder named and below it, with the folder each lies in below the one named; and the
// folders it could not read.
struct Given
{
    std::vector<std::string> banks;
    std::map<std::string, std::string> treeFolders;
    std::vector<bank::UnreadFolder> unread;
};

Given banksGiven(const std::vector<std::string> &named, bool recursive)
{
    Given given;
    for (const std::string &name : named) {
        std::error_code notFolder;
        if (!recursive || !std::filesystem::is_directory(name, notFolder)) {
            given.banks.push_back(name);
            continue;
        }
        bank::FolderWalk walk = bank::banksInFolder(name);
        for (bank::FoundBank &found : walk.banks) {
            given.treeFolders.emplace(found.path, found.folderInTree);
            given.banks.push_back(std::move(found.path));
        }
        given.unread.insert(given.unread.end(), walk.unread.begin(), walk.unread.end());
    }
    return given;
}

// Says which folders of a walk could not be read; the status tells whether any was.
template <typename ShowFailure> int showUnread(const Given &given, ShowFailure showFailure)
{
    for (const bank::UnreadFolder &folder : given.unread)
        showFailure(folder.path, bank::FileFailure(bank::folderNotReadText(folder.error)));
    return given.unread.empty() ? Handled : Failed;
}

// Scans each bank once: `show` prints what was found, `showFailure` a bank that could not be
// read or a file that is no bank, which is never read. The status tells whether any bank had
// errors or failed, or any file was no bank.
template <typename Show, typename ShowFailure>
int checkEach(const Given &given, Show show, ShowFailure showFailure)
{
    bank::BatchFiles files(given.banks, {});
    int status = showUnread(given, showFailure);
    for (const std::string &bankPath : files.banks()) {
        try {
            const bank::BatchFiles::Checked checked = files.check(bankPath, cli::terminalText);
            show(bankPath, checked);
            if (!checked.scan.clean() && status == Handled)
                status = ErrorsFound;
        } catch (const std::exception &failure) {
            showFailure(bankPath, failure);
            status = Failed;
        }
    }
    return status;
}

void showAsText(const std::string &bankPath, const bank::BatchFiles::Checked &checked)
{
    std::cout << bank::checkSummary(cli::terminalText(bankPath), checked.scan.errorCount()) << '\n';
    if (checked.bankSizeNote)
        say(bankPath, *checked.bankSizeNote);
    for (const bank::FoundError &error : checked.scan.found)
        std::cout << forTerminal(bank::errorLine(error)) << '\n';
}

// Sets `key` to `bytes` read as UTF-8. JSON strings cannot hold bytes that are not UTF-8, so
// there the string shows U+FFFD (the JSON library's replacement, as a browser decodes), and
// "{key}_bytes" gives every byte exactly, as an array of numbers, from which a program gets the
// very name back.
void insertText(nlohmann::json &object, const std::string &key, std::string_view bytes)
{
    object[key] = std::string(bytes);
    if (bank::isValidUtf8(bytes))
        return;
    nlohmann::json every = nlohmann::json::array();
    for (const char byte : bytes)
        every.push_back(static_cast<unsigned char>(byte));
    object[key + "_bytes"] = std::move(every);
}

// One object on a line, its keys in alphabetical order.
void writeJsonLine(const nlohmann::json &object)
{
    std::cout << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// A bank's findings as one line of JSON.
void showAsJson(const std::string &bankPath, const bank::BatchFiles::Checked &checked)
{
    const bank::ScanResult &scan = checked.scan;
    nlohmann::json found = nlohmann::json::array();
    for (const bank::FoundError &error : scan.found)
        found.push_back({{"number", error.number},
                         {"sound", error.sound},
                         {"name", bank::codePageToUtf8(error.name)},
                         {"offset", error.offset}});
    nlohmann::json line{{"errors", scan.errorCount()}, {"size", checked.size}, {"found", found}};
    insertText(line, "path", bankPath);
    writeJsonLine(line);
}

void failAsJson(const std::string &bankPath, const std::exception &failure)
{
    nlohmann::json line = nlohmann::json::object();
    insertText(line, "path", bankPath);
    insertText(line, "failure", bank::withFullStop(failure.what()));
    writeJsonLine(line);
}

// Repairs each bank once; `quiet` leaves out every line but the failures.
int repair(const Given &given, const std::string &outputDir, bool report, bool quiet)
{
    bank::BatchFiles files(given.banks, outputDir, given.treeFolders);
    bank::Batch batch(files, report, cli::terminalText);
    int status = showUnread(given, failWith);
    for (const std::string &bankPath : files.banks()) {
        bank::perform(*batch.repair(bankPath), files);
        const bank::BatchRow &repaired = batch.rows().back();
        if (repaired.result == bank::BatchRow::Result::Skipped) {
            fail(bankPath, bank::skippedRow());
            status = Failed;
            continue;
        }
        for (const bank::Outcome &outcome : repaired.outcomes)
            if (!quiet)
                say(bankPath, outcome.message);
        if (repaired.failure) {
            fail(bankPath, repaired.failure->text, repaired.failure->outputPath);
            status = Failed;
        }
    }
    return status;
}

// A full disk or a closed pipe behind standard output is a failure like any other.
int checkedOutput(int status)
{
    errno = 0;
    if (std::cout.flush())
        return status;
    std::cerr << bank::standardOutputFailure(errno != 0 ? errno : EIO) << std::endl;
    return Failed;
}

// What is wrong with the word after the program's name, when it is neither one of the
// commands nor one of the program's own options.
std::optional<std::string> unknownFirstWord(int argc, char **argv)
{
    if (argc < 2)
        return std::nullopt;
    const std::string word = argv[1];
    if (word == "check" || word == "repair" || word == "--help" || word == "-h" ||
        word == "--version")
        return std::nullopt;
    return (word[0] == '-' ? "unknown option: " : "unknown command: ") + cli::terminalText(word);
}

} // namespace

int main(int argc, char **argv)
{
    CLI::App app{std::string(program::Description) +
                     ".\nChecks and repairs Brindle D-10 sound-bank files (.d10): lists the stray "
                     "0xFE bytes in the 64 sound slots and writes repaired copies named "
                     "corr-{name}.",
                 "brindle-fixer-cli"};
    app.set_version_flag("--version",
                         std::string(bank::CommandLineName) + " " + std::string(program::Version));
    // A bank named like an option is taken for one, and its command may go without banks.
    bool dashedWord = false;
    for (int index = 2; index < argc && std::string_view(argv[index]) != "--"; ++index) {
        const std::string_view word = argv[index];
        dashedWord = dashedWord ||
                     (word[0] == '-' && word != "--json" && word != "--report" && word != "-r" &&
                      word != "--recursive" && word != "-q" && word != "--quiet");
    }
    app.failure_message([dashedWord](const CLI::App *command, const CLI::Error &error) {
        std::string text = CLI::FailureMessage::simple(command, error);
        if (dashedWord && dynamic_cast<const CLI::RequiredError *>(&error) &&
            text.find("BANK") != std::string::npos)
            text.insert(text.find('\n'), " (a bank whose name starts with '-' goes after '--', "
                                         "as in: brindle-fixer-cli check -- -old.d10)");
        // CLI11 names the words it could not take; each of its lines is escaped on its own.
        std::string shown = std::string(bank::CommandLineName) + ": ";
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            shown += cli::terminalText(std::string_view(text).substr(start, end - start));
            if (end < text.size())
                shown += '\n';
            start = end + 1;
        }
        return shown;
    });
    app.require_subcommand(1);
    app.footer("A bank whose name starts with '-' goes after '--', as in:\n"
               "  brindle-fixer-cli check -- -old.d10\n"
               "check --json prints JSON Lines, one object per line; for instance, the banks "
               "with errors:\n"
               "  brindle-fixer-cli check --json *.d10 | jq -r 'select(.errors > 0) | .path'\n"
               "Exit status:\n"
               "  0  every bank was handled (and, for check, none has errors)\n"
               "  1  check: some bank has errors\n"
               "  2  a wrong argument, a file not named .d10 (skipped, never read), a bank\n"
               "     that could not be read or written, a folder that could not be read\n"
               "     (with -r), or standard output that could not be written");

    if (const std::optional<std::string> wrong = unknownFirstWord(argc, argv)) {
        std::cerr << bank::CommandLineName << ": " << *wrong
                  << "\nRun with --help for more information.\n";
        return Failed;
    }

    std::vector<std::string> checkBanks;
    CLI::App *checkCommand =
        app.add_subcommand("check", "List the error bytes of each bank, as the window lists them. "
                                    "Writes no file.");
    bool json = false;
    checkCommand->add_flag("--json", json,
                           "JSON Lines: one JSON object per bank and line: path, errors and the "
                           "error bytes "
                           "found (number, sound, name, offset), or path and failure. A path or "
                           "failure that is not UTF-8 also comes as path_bytes or failure_bytes, "
                           "its exact bytes as an array of numbers");
    bool checkRecursive = false;
    checkCommand->add_flag("-r,--recursive", checkRecursive,
                           "Check every .d10 bank in each folder named and in the folders below "
                           "it (links to folders are not followed)");
    bool checkQuiet = false;
    checkCommand
        ->add_flag("-q,--quiet", checkQuiet,
                   "Print nothing but failures; the exit status tells whether a bank has errors")
        ->excludes("--json");
    checkCommand->add_option("BANK", checkBanks, "Bank files to check (with -r, also folders)")
        ->required();

    std::vector<std::string> repairBanks;
    std::string outputDir;
    bool report = false;
    CLI::App *repairCommand = app.add_subcommand(
        "repair",
        "Write corr-{name} for each bank with errors, as the window's repair button does.");
    repairCommand->add_flag("--report", report,
                            "Also write err-{base}.txt, the error list the window saves");
    repairCommand
        ->add_option("--output-dir", outputDir,
                     "Write the files into DIR instead of beside each bank")
        ->type_name("DIR")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
    bool repairRecursive = false;
    repairCommand->add_flag("-r,--recursive", repairRecursive,
                            "Repair every .d10 bank in each folder named and in the folders below "
                            "it (links to folders are not followed); with --output-dir, the "
                            "files go into the same folders below DIR");
    bool repairQuiet = false;
    repairCommand->add_flag("-q,--quiet", repairQuiet, "Print nothing but failures");
    repairCommand->add_option("BANK", repairBanks, "Bank files to repair (with -r, also folders)")
        ->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        return app.exit(error) == 0 ? Handled : Failed;
    }

    if (checkCommand->parsed()) {
        const Given given = banksGiven(checkBanks, checkRecursive);
        if (json)
            return checkedOutput(checkEach(given, showAsJson, failAsJson));
        if (checkQuiet)
            return checkedOutput(checkEach(
                given, [](const std::string &, const auto &) {}, failWith));
        return checkedOutput(checkEach(given, showAsText, failWith));
    }
    return checkedOutput(
        repair(banksGiven(repairBanks, repairRecursive), outputDir, report, repairQuiet));
}
