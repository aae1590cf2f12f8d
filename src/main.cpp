#include <ProgramWindows.h>
#include <bank/errors.h>
#include <codepage/CodePage.h>
#include <platform/Application.h>
#include <program_version.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <optional>

namespace {

enum ExitStatus { Ended = 0, WrongArguments = 2 };

// The options that QApplication takes out of the arguments itself, as in every Qt program
// (-platform offscreen, -style Fusion, --style=Fusion, -reverse, ...); the first list is of those
// that take a value.
const QStringList QtOptionsWithValue = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qmljsdebugger"),   QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowicon"),     QStringLiteral("qwindowtitle"),
    QStringLiteral("session"),         QStringLiteral("display"),
    QStringLiteral("geometry"),        QStringLiteral("style"),
    QStringLiteral("stylesheet"),      QStringLiteral("name"),
    QStringLiteral("title"),           QStringLiteral("visual")};
const QStringList QtFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                             QStringLiteral("nograb"), QStringLiteral("dograb")};

// `arguments` without Qt's own options, which are left to QApplication.
QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept = arguments.mid(0, 1);
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString &argument = arguments[index];
        if (argument == QLatin1String("--")) {
            kept += arguments.mid(index);
            break;
        }
        if (argument.size() < 2 || !argument.startsWith(QLatin1Char('-'))) {
            kept << argument;
            continue;
        }
        const QString option = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const QString name = option.section(QLatin1Char('='), 0, 0);
        if (QtOptionsWithValue.contains(name)) {
            if (!option.contains(QLatin1Char('=')))
                ++index; // the value follows as an argument of its own
        } else if (!QtFlags.contains(name)) {
            kept << argument;
        }
    }
    return kept;
}

[[noreturn]] void refuse(const QString &problem, const QString &help = {})
{
    std::fprintf(stderr, "brindle-fixer: %s\n%s", qPrintable(problem), qPrintable(help));
    std::exit(WrongArguments);
}

// A bank named on the command line must be there and be a plain file, as a dropped one must;
// any such file is taken, as a typed name is, and the repair tells whether it can be read.
void refuseIfNotABank(const QString &path)
{
    const QFileInfo file(path);
    const int error = !file.exists() ? ENOENT
                      : file.isDir() ? EISDIR
                      : !file.isFile() ? bank::NotRegularFile
                                       : 0;
    if (error != 0)
        refuse(QString::fromStdString(
            bank::withFullStop(bank::cannotOpen(platform::toNativePath(path), error).what())));
}

void describeCommandLine(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QString::fromUtf8(
        program::Description.data(), static_cast<qsizetype>(program::Description.size())));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("BANK"),
                                 QStringLiteral("A bank (.d10) to show at once, as if it had been "
                                                "chosen in the start window."),
                                 QStringLiteral("[BANK]"));
}

// --help-all lists Qt's window options too, which only a GUI application knows: one is made on
// the platform that needs no display, and the parser prints the help and ends the process.
[[noreturn]] void showHelpWithQtOptions(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "minimal");
    // Only the help is wanted: not the platform's remarks about a session that is not there.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication application(argc, argv);
    platform::configureNames();
    QCommandLineParser parser;
    describeCommandLine(parser);
    parser.process(application);
    std::exit(Ended); // not reached: process() ends the process for --help-all
}

// Reads the command line before any window exists, so that --help, --help-all and --version
// work without a desktop: brindle-fixer [Qt options] [BANK]. Ends the process for those and for
// wrong arguments.
std::optional<QString> bankFromCommandLine(int argc, char *argv[])
{
    bool helpWithQtOptions = false;
    std::optional<QString> bank;
    {
        QCoreApplication reading(argc, argv);
        platform::configureNames();
        QCommandLineParser parser;
        describeCommandLine(parser);
        const bool parsed = parser.parse(withoutQtOptions(QCoreApplication::arguments()));
        helpWithQtOptions = parsed && parser.isSet(QStringLiteral("help-all"));
        if (parsed && !helpWithQtOptions && parser.isSet(QStringLiteral("help")))
            parser.showHelp(Ended);
        if (parsed && !helpWithQtOptions && parser.isSet(QStringLiteral("version")))
            parser.showVersion();
        if (!parsed || parser.positionalArguments().size() > 1)
            refuse(parsed ? QStringLiteral("Only one bank can be shown.") : parser.errorText(),
                   QLatin1Char('\n') + parser.helpText());
        if (!helpWithQtOptions && !parser.positionalArguments().isEmpty()) {
            bank = QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();
            refuseIfNotABank(*bank);
        }
    }
    if (helpWithQtOptions)
        showHelpWithQtOptions(argc, argv);
    return bank;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::optional<QString> bank = bankFromCommandLine(argc, argv);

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
