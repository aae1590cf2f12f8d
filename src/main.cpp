#include <ProgramWindows.h>
#include <bank/failure.h>
#include <platform/Application.h>
#include <program_version.h>
#include <strings/NativePath.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace {

enum ExitStatus { Ended = 0, NoDisplay = 1, WrongArguments = 2 };

// The platform Qt falls back on when no display can be opened: it opens none, so that --help,
// --help-all and --version work on a terminal too, and the program can say why it cannot show
// its windows instead of aborting.
constexpr char NoDisplayPlatform[] = "minimal";

// Asks Qt to try the desktop's own platform first, as it would, and then the one that needs
// no display; left alone where the user chose a platform. Returns whether the fallback is ours.
bool fallBackToNoDisplay()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return false;
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    qputenv("QT_QPA_PLATFORM",
            QByteArray(wayland ? "wayland;xcb;" : "xcb;wayland;") + NoDisplayPlatform);
    return true;
}

// Qt's remarks on each platform it tries and cannot use, and the no-display platform's on a
// session that is not there; whether a display was opened is said once, by the program.
void quietWithoutDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((context.category && QByteArray(context.category).startsWith("qt.qpa")) ||
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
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
    const int error = !file.exists()   ? ENOENT
                      : file.isDir()   ? EISDIR
                      : !file.isFile() ? bank::NotRegularFile
                                       : 0;
    if (error != 0)
        refuse(QString::fromStdString(
            bank::withFullStop(bank::cannotOpen(strings::toNativePath(path), error).what())));
}

void describeCommandLine(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QString::fromUtf8(
        program::Description.data(), static_cast<qsizetype>(program::Description.size())));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("BANK"),
        QStringLiteral("A bank (.d10) to show at once, as if it had been chosen in the start "
                       "window; or several banks, or a folder of them, to list in a window that "
                       "repairs them all."),
        QStringLiteral("[BANK...]"));
}

// brindle-fixer [Qt options] [BANK...]: Qt has taken its own options out of the arguments by
// now. Ends the process for --help, --help-all and --version, and for wrong arguments. Gives
// what was named, each as an absolute path: one bank, or several or a folder (a run).
QStringList banksFromCommandLine(const QApplication &application)
{
    QCommandLineParser parser;
    describeCommandLine(parser);
    const bool parsed = parser.parse(application.arguments());
    if (parsed && parser.isSet(QStringLiteral("help-all")))
        parser.process(application); // lists Qt's options too, and ends the process
    if (parsed && parser.isSet(QStringLiteral("help")))
        parser.showHelp(Ended);
    if (parsed && parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (!parsed)
        refuse(parser.errorText(), QLatin1Char('\n') + parser.helpText());
    QStringList named;
    for (const QString &name : parser.positionalArguments())
        named << QFileInfo(name).absoluteFilePath();
    // A run's rows say what became of each file it could not read.
    if (named.size() == 1 && !RunWindow::isRun(named))
        refuseIfNotABank(named.constFirst());
    return named;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool oursToSay = fallBackToNoDisplay();
    const QtMessageHandler standardHandler = qInstallMessageHandler(quietWithoutDisplay);
    QApplication application(argc, argv);
    const bool noDisplay =
        oursToSay && QGuiApplication::platformName() == QLatin1String(NoDisplayPlatform);
    if (!noDisplay)
        qInstallMessageHandler(standardHandler);
    platform::configureApplication(application);

    const QStringList named = banksFromCommandLine(application);
    if (noDisplay) {
        std::fprintf(stderr, "brindle-fixer: no display could be opened: it needs a desktop "
                             "session (X11 or Wayland); for a terminal there is "
                             "brindle-fixer-cli.\n");
        return NoDisplay;
    }

    ProgramWindows windows;
    if (RunWindow::isRun(named))
        windows.startWithMany(named);
    else if (!named.isEmpty())
        windows.startWith(named.constFirst());
    else
        windows.start();
    application.exec();
    return Ended;
}
