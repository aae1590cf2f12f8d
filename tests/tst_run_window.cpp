#include "support/BankFiles.h"
#include "support/Program.h"
#include "support/RunProgram.h"

#include <bank/messages.h>

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using fixtures::Bytes;
using fixtures::filesBelow;
using fixtures::writeTree;

namespace {

// What the window asks the desktop to open, kept instead of opened.
class OpenedFiles : public QObject
{
    Q_OBJECT

public:
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;

public slots:
    void open(const QUrl &url) { paths << url.toLocalFile(); }
};

} // namespace

// The window for many banks, as the program opens it when named several banks or a folder.
class TestRunWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_program = std::make_unique<Program>(Program::Start::Nothing); }
    void cleanup() { m_program.reset(); }

    void folderRepairedWithReturnAsTheCommandLineDoes();
    void cancelBetweenTwoWritesLeavesNoPartialOutput();
    void closedDuringTheRunLeavesNoPartialOutput();
    void aRowOpensItsBanksList();
    void rowsAndTotalsAsThePageShowsThem();

private:
    RunWindow *openRun(const QStringList &named)
    {
        m_program->windows().startWithMany(named);
        auto *window = qApp->findChild<RunWindow *>(QStringLiteral("runWindow"));
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *run = qobject_cast<RunWindow *>(top))
                window = run;
        return window;
    }
    // Three banks, the second a large one, opened as a run in `dir`; `act` is done while the
    // large bank's copy is written, its first write done and its second next.
    RunWindow *openRunActingInALargeBank(const QTemporaryDir &dir,
                                         const std::function<void(RunWindow *)> &act)
    {
        const Bytes damaged = fixtures::withErrorsAt(fixtures::cleanBank(), {300});
        writeTree(dir.path(),
                  {{"a.d10", damaged}, {"b large.d10", largeBank()}, {"c.d10", damaged}});
        RunWindow *window =
            openRun({dir.filePath("a.d10"), dir.filePath("b large.d10"), dir.filePath("c.d10")});
        if (window) {
            auto writes = std::make_shared<int>(0);
            connect(window, &RunWindow::stepped, window, [window, writes, act](bool writingNext) {
                if (writingNext && ++*writes == 4)
                    act(window);
            });
        }
        return window;
    }
    static Bytes largeBank()
    {
        return fixtures::withErrorsAt(fixtures::cleanBank(24 << 20), {300, 20 << 20});
    }
    QTableWidget *rows(RunWindow *window) const
    {
        return window->findChild<QTableWidget *>(QStringLiteral("runFiles"));
    }
    QStringList column(RunWindow *window, int column) const
    {
        QStringList texts;
        for (int row = 0; row < rows(window)->rowCount(); ++row)
            texts << (rows(window)->item(row, column) ? rows(window)->item(row, column)->text()
                                                      : QString());
        return texts;
    }

    std::unique_ptr<Program> m_program;
};

// A folder named at start, repaired with Return: the files beside each bank are the command
// line's (repair -r --report on the same tree), the rows say what became of each file in a file
// manager's order, and the message gives the totals and where the files went.
void TestRunWindow::folderRepairedWithReturnAsTheCommandLineDoes()
{
    QTemporaryDir dir;
    const Bytes damaged = fixtures::withErrorsAt(fixtures::cleanBank(), {300, 9000});
    const QList<std::pair<QString, Bytes>> tree{
        {"banks/b10.d10", damaged},
        {"banks/b2.d10", fixtures::cleanBank()},
        {"banks/notes.txt", {'n'}},
        {"banks/sub/short.D10", fixtures::withErrorsAt(fixtures::cleanBank(10000), {5000})}};
    writeTree(dir.filePath("window"), tree);
    writeTree(dir.filePath("cli"), tree);

    RunWindow *window = openRun({dir.filePath("window/banks")});
    QVERIFY(window && window->isVisible());
    // Each file by its path in the folder named, as the page names a chosen folder's files.
    QCOMPARE(column(window, 0), QStringList({"b2.d10", "b10.d10", "notes.txt", "sub/short.D10"}));
    auto *repair = window->findChild<QPushButton *>(QStringLiteral("runRepair"));
    QCOMPARE(repair->text(), QStringLiteral("Repair all 3 banks and save"));
    QSignalSpy ended(window, &RunWindow::runEnded);
    QCOMPARE(window->focusWidget(), repair);
    // Tab goes between the button and the rows (Cancel, not yet pressable, is passed over).
    QTest::keyClick(repair, Qt::Key_Tab);
    QCOMPARE(window->focusWidget(), rows(window));
    QTest::keyClick(rows(window), Qt::Key_Backtab);
    QCOMPARE(window->focusWidget(), repair);
    QTest::keyClick(repair, Qt::Key_Return);
    QVERIFY(ended.count() == 1 || ended.wait(60000));

    const Run cli = runProgram(QStringLiteral(BRINDLE_CLI),
                               {"repair", "-r", "-q", "--report", dir.filePath("cli/banks")});
    QCOMPARE(cli.status, 0);
    QCOMPARE(filesBelow(dir.filePath("window")), filesBelow(dir.filePath("cli")));
    QCOMPARE(column(window, 1), QStringList({"0", "2", "", "1"}));
    QCOMPARE(column(window, 2).at(2), QStringLiteral("skipped: not a .d10 bank file"));
    QCOMPARE(column(window, 2).at(1),
             QStringLiteral("beside the bank as \"corr-b10.d10\" and \"err-b10.txt\""));
    QCOMPARE(column(window, 2).at(3),
             QStringLiteral("beside the bank as \"sub/corr-short.D10\" and \"sub/err-short.txt\""));
    const QString totals = QStringLiteral(
        "3 banks: 2 repaired, 1 without errors, 0 failed; 1 other file skipped; 3 error bytes "
        "in all.");
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("runTotals"))->text(), totals);
    QCOMPARE(m_program->informations,
             QStringList{totals + "\n" + QString::fromStdString(bank::writtenInPlaceText())});
    // One press is one run.
    QVERIFY(!repair->isEnabled());
}

// Cancel pressed while a large bank's copy is written: no copy of it, nor any part of one, and
// no bank after it started; what came before stays complete.
void TestRunWindow::cancelBetweenTwoWritesLeavesNoPartialOutput()
{
    QTemporaryDir dir;
    RunWindow *window = openRunActingInALargeBank(dir, [](RunWindow *run) {
        run->findChild<QPushButton *>(QStringLiteral("runCancel"))->click();
    });
    QVERIFY(window);
    QSignalSpy ended(window, &RunWindow::runEnded);
    window->findChild<QPushButton *>(QStringLiteral("runRepair"))->click();
    QVERIFY(ended.count() == 1 || ended.wait(60000));

    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"a.d10", "b large.d10", "c.d10", "corr-a.d10", "err-a.txt"}));
    QCOMPARE(column(window, 2).at(2), QString::fromStdString(bank::notStartedRow()));
    QVERIFY2(column(window, 2).at(1).startsWith("not written: cancelled"),
             qPrintable(column(window, 2).at(1)));
}

// The window closed while a large bank's copy is written: the run is cancelled first, so its
// copy is given up whole, and the program ends, with exit code 0.
void TestRunWindow::closedDuringTheRunLeavesNoPartialOutput()
{
    QTemporaryDir dir;
    RunWindow *window = openRunActingInALargeBank(dir, [](RunWindow *run) { run->close(); });
    QVERIFY(window);
    QSignalSpy closing(window, &RunWindow::closing);
    window->findChild<QPushButton *>(QStringLiteral("runRepair"))->click();
    QTimer stuck;
    connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(60000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(closing.count(), 1);

    QVERIFY(!window->isRunning());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"a.d10", "b large.d10", "c.d10", "corr-a.d10", "err-a.txt"}));
    QCOMPARE(fixtures::readFile(dir.filePath("b large.d10")), fixtures::asByteArray(largeBank()));
}

// Once the run has ended, the rows have the focus, and a row opens its bank's error list (Return
// or a double-click), as the desktop opens a text file; a row with no list opens nothing.
void TestRunWindow::aRowOpensItsBanksList()
{
    QTemporaryDir dir;
    writeTree(dir.path(), {{"a.d10", fixtures::withErrorsAt(fixtures::cleanBank(), {300})},
                           {"b.d10", fixtures::cleanBank()}});
    RunWindow *window = openRun({dir.path()});
    QVERIFY(window);
    QSignalSpy ended(window, &RunWindow::runEnded);
    window->findChild<QPushButton *>(QStringLiteral("runRepair"))->click();
    QVERIFY(ended.count() == 1 || ended.wait(60000));

    // The rows have the focus, on the first.
    OpenedFiles opened;
    QTableWidget *table = rows(window);
    QCOMPARE(window->focusWidget(), table);
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(opened.paths, QStringList{dir.filePath("err-a.txt")});
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(opened.paths, QStringList{dir.filePath("err-a.txt")});
    const QPoint cell = table->visualItemRect(table->item(0, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(opened.paths, QStringList({dir.filePath("err-a.txt"), dir.filePath("err-a.txt")}));
}

// The rows and the totals the window shows for a folder are those the page shows for the same
// folder repaired in place (in Chromium): each file by its path in the folder, its error bytes
// and what became of it, word for word.
void TestRunWindow::rowsAndTotalsAsThePageShowsThem()
{
    const QString script = qEnvironmentVariable("BRINDLE_PAGE_ROWS");
    if (script.isEmpty())
        QSKIP("set beside the page's where the page is built: ctest -L page");
    QTemporaryDir dir;
    const QList<std::pair<QString, Bytes>> tree{
        {"b10.d10", fixtures::withErrorsAt(fixtures::cleanBank(), {300, 9000})},
        {"b2.d10", fixtures::cleanBank()},
        {"notes.txt", {'n'}},
        {"tiny.d10", Bytes(100, std::uint8_t{0xFE})},
        {"sub/short.D10", fixtures::withErrorsAt(fixtures::cleanBank(10000), {5000})}};
    writeTree(dir.filePath("window"), tree);
    writeTree(dir.filePath("page"), tree);

    QProcess page;
    page.start(QStringLiteral("node"),
               {script, qEnvironmentVariable("BRINDLE_WEB_DIR"), dir.filePath("page")});
    QVERIFY(page.waitForFinished(240000));
    QVERIFY2(page.exitCode() == 0, page.readAllStandardError().constData());
    const QJsonObject shown = QJsonDocument::fromJson(page.readAllStandardOutput()).object();
    QStringList pageRows;
    for (const QJsonValue &row : shown.value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        pageRows << cells.join(QStringLiteral(" | "));
    }

    RunWindow *window = openRun({dir.filePath("window")});
    QVERIFY(window);
    QSignalSpy ended(window, &RunWindow::runEnded);
    window->findChild<QPushButton *>(QStringLiteral("runRepair"))->click();
    QVERIFY(ended.count() == 1 || ended.wait(60000));
    QStringList windowRows;
    for (int row = 0; row < rows(window)->rowCount(); ++row)
        windowRows << QStringList({column(window, 0).at(row), column(window, 1).at(row),
                                   column(window, 2).at(row)})
                          .join(QStringLiteral(" | "));

    QCOMPARE(windowRows, pageRows);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("runTotals"))->text(),
             shown.value(QStringLiteral("totals")).toString());
}

QTEST_MAIN(TestRunWindow)
#include "tst_run_window.moc"
