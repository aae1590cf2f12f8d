#include <ProgramWindows.h>
#include <codepage/CodePage.h>
#include <platform/Application.h>
#include <program_version.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace {

enum ExitStatus { Ended = 0, CannotRun = 1, WrongArguments = 2 };

// Reads the command line before any window exists, so that --help and --version work without
// a desktop: brindle-fixer [BANK]. Ends the process for --help, --version and wrong arguments.
std::optional<QString> bankFromCommandLine(int argc, char *argv[])
{
    QCoreApplication reading(argc, argv);
    platform::configureNames();
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(
        program::Description.data(), static_cast<qsizetype>(program::Description.size())));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("BANK"),
                                 QStringLiteral("A bank (.d10) to show at once, as if it had been "
                                                "chosen in the start window."),
                                 QStringLiteral("[BANK]"));
    const bool parsed = parser.parse(QCoreApplication::arguments());
    if (parsed && parser.isSet(QStringLiteral("help")))
        parser.showHelp(Ended);
    if (parsed && parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (!parsed || parser.positionalArguments().size() > 1) {
        const QString problem =
            parsed ? QStringLiteral("Only one bank can be shown.") : parser.errorText();
        std::fprintf(stderr, "%s\n\n%s", qPrintable(problem), qPrintable(parser.helpText()));
        std::exit(WrongArguments);
    }
    if (parser.positionalArguments().isEmpty())
        return std::nullopt;
    return QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();
}

} // namespace

int main(int argc, char *argv[])
{
    const std::optional<QString> bank = bankFromCommandLine(argc, argv);
    if (!platform::codePageAvailable()) {
        std::fprintf(stderr, "brindle-fixer: %s\n", qPrintable(platform::missingCodePageText()));
        return CannotRun;
    }

    QApplication application(argc, argv);
    platform::configureApplication(application);

    ProgramWindows windows;
    if (bank)
        windows.startWith(*bank);
    else
        windows.start();
    application.exec();
    return Ended;
}
