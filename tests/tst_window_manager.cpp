#include "support/BankFiles.h"
#include "support/Program.h"
#include "support/RunProgram.h"

#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

// What xdotool, standing in for the user's keyboard, says: the windows it found, one a line.
QStringList xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(30000))
        qFatal("xdotool %s did not end", qPrintable(arguments.join(QLatin1Char(' '))));
    return QString::fromLatin1(tool.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The windows of the process `pid` that are on the screen.
QStringList windowsShownBy(qint64 pid)
{
    return xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)});
}

} // namespace

// Under a real window manager (openbox, whose frame is not the standard one): each window
// stands in the middle of the screen; the main window has its outer size, frame and caption
// included, and the start window its client area, which its title picture fills.
class TestWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void outerSizeAndPlace_data();
    void outerSizeAndPlace();
    void folderNamedAtStartRepairedWithReturn();
};

void TestWindowManager::outerSizeAndPlace_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("outerSize");  // empty: the client area is kept
    QTest::addColumn<QSize>("clientArea"); // empty: the outer size is kept
    QTest::newRow("start window") << "Form2" << QSize() << QSize(425, 253);
    QTest::newRow("main window") << "Form1" << QSize(367, 463) << QSize();
}

void TestWindowManager::outerSizeAndPlace()
{
    QFETCH(QString, window);
    QFETCH(QSize, outerSize);
    QFETCH(QSize, clientArea);
    Program program(Program::Start::Nothing);
    QWidget *shown =
        window == QLatin1String("Form2") ? static_cast<QWidget *>(program.Form2) : program.Form1;
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QTRY_VERIFY_WITH_TIMEOUT(!shown->windowHandle()->frameMargins().isNull(), 20000);
    const QMargins frame = shown->windowHandle()->frameMargins();
    QVERIFY2(frame != QMargins(8, 31, 8, 8), "the window manager draws the standard frame");

    if (outerSize.isEmpty())
        outerSize = clientArea.grownBy(frame);
    const QRect screen = shown->screen()->geometry();
    const QPoint centred(screen.x() + (screen.width() - outerSize.width()) / 2,
                         screen.y() + (screen.height() - outerSize.height()) / 2);
    QTRY_COMPARE_WITH_TIMEOUT(shown->frameGeometry().size(), outerSize, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(shown->frameGeometry().topLeft(), centred, 20000);
    QCOMPARE(shown->size(), outerSize.shrunkBy(frame));
    // The title picture covers the whole client area: no strip of the window shows beside it.
    if (window == QLatin1String("Form2"))
        QVERIFY(program.label("Image1")->geometry().contains(shown->rect()));
}

// The program started as the file manager starts it with a folder: its window comes up with
// the focus on its one button, Return repairs the folder as the command line does, Return
// closes the message, and closing the window ends the program.
void TestWindowManager::folderNamedAtStartRepairedWithReturn()
{
    QTemporaryDir dir;
    const QList<std::pair<QString, fixtures::Bytes>> tree{
        {"banks/b10.d10", fixtures::withErrorsAt(fixtures::cleanBank(), {300, 9000})},
        {"banks/b2.d10", fixtures::cleanBank()},
        {"banks/notes.txt", {'n'}},
        {"banks/sub/short.D10", fixtures::withErrorsAt(fixtures::cleanBank(10000), {5000})}};
    fixtures::writeTree(dir.filePath("window"), tree);
    fixtures::writeTree(dir.filePath("cli"), tree);

    QProcess program;
    program.start(QStringLiteral(BRINDLE_WINDOW), {dir.filePath("window/banks")});
    QVERIFY(program.waitForStarted());
    const qint64 pid = program.processId();
    QTRY_COMPARE_WITH_TIMEOUT(windowsShownBy(pid).size(), 1, 30000);
    const QString window = windowsShownBy(pid).constFirst();
    xdotool({"windowactivate", "--sync", window});
    xdotool({"key", "Return"});
    // The message at the run's end is a second window.
    QTRY_COMPARE_WITH_TIMEOUT(windowsShownBy(pid).size(), 2, 60000);
    xdotool({"key", "Return"});
    QTRY_COMPARE_WITH_TIMEOUT(windowsShownBy(pid), QStringList{window}, 30000);
    xdotool({"windowactivate", "--sync", window});
    xdotool({"key", "alt+F4"});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const Run cli = runProgram(QStringLiteral(BRINDLE_CLI),
                               {"repair", "-r", "-q", "--report", dir.filePath("cli/banks")});
    QCOMPARE(cli.status, 0);
    QCOMPARE(fixtures::filesBelow(dir.filePath("window")),
             fixtures::filesBelow(dir.filePath("cli")));
    QVERIFY(fixtures::filesBelow(dir.filePath("window")).contains("banks/sub/err-short.txt"));
}

QTEST_MAIN(TestWindowManager)
#include "tst_window_manager.moc"
