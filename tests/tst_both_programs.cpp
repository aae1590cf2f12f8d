#include "support/BankFiles.h"
#include "support/Program.h"
#include "support/RunProgram.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The window program and brindle-fixer-cli side by side, each run as a user runs it.
class TestBothPrograms : public QObject
{
    Q_OBJECT

private slots:
    void sameFilesAsTheWindow();
    void windowProgramArguments_data();
    void windowProgramArguments();
};

void TestBothPrograms::sameFilesAsTheWindow()
{
    QTemporaryDir byWindow;
    QTemporaryDir byCli;
    const QString name = QStringLiteral("My Bänk.v2.d10");
    fixtures::writeFile(byWindow.filePath(name), fixtures::unusualNamesBank());
    fixtures::writeFile(byCli.filePath(name), fixtures::unusualNamesBank());
    {
        Program program;
        program.chooseBank(byWindow.filePath(name));
        program.Form1->btnSave->click();
        program.Form1->btnFileSave->click();
        QVERIFY(program.errors.isEmpty());
    }

    const Run run = runProgram(QStringLiteral(BRINDLE_CLI), {"repair", "--report", byCli.filePath(name)});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray("File \"My Bänk.v2.d10\" has 5 errors.\n"
                                 "Corrected file was saved as \"corr-My Bänk.v2.d10\" !!!\n"
                                 "Error list was saved to file \"err-My Bänk.v2.txt\" .\n"));
    for (const QString &output :
         {QStringLiteral("corr-My Bänk.v2.d10"), QStringLiteral("err-My Bänk.v2.txt")}) {
        const QByteArray windowBytes = fixtures::readFile(byWindow.filePath(output));
        QVERIFY(windowBytes != "<missing>");
        QCOMPARE(fixtures::readFile(byCli.filePath(output)), windowBytes);
    }
}

void TestBothPrograms::windowProgramArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QByteArray("Brindle Fixer 1.3.0.0") << QByteArray();
    QTest::newRow("--help") << QStringList{"--help"} << 0
                            << QByteArray("Brindle for D-10 sound bank file fixer") << QByteArray();
    QTest::newRow("two banks") << QStringList{"a.d10", "b.d10"} << 2 << QByteArray()
                               << QByteArray("Usage:");
    QTest::newRow("an unknown option")
        << QStringList{"--fast"} << 2 << QByteArray() << QByteArray("Unknown option 'fast'.");
    QTest::newRow("--help-all, with Qt's own options")
        << QStringList{"--help-all"} << 0 << QByteArray("--platform <platformName[:options]>")
        << QByteArray();
    // Qt's own options are left to Qt, in each of the forms every Qt program takes.
    QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen", "--version"} << 0
                                         << QByteArray("Brindle Fixer 1.3.0.0") << QByteArray();
    QTest::newRow("-style Fusion -reverse") << QStringList{"-style", "Fusion", "-reverse", "-v"}
                                            << 0 << QByteArray("Brindle Fixer 1.3.0.0")
                                            << QByteArray();
    QTest::newRow("--style=Fusion") << QStringList{"--style=Fusion", "--version"} << 0
                                    << QByteArray("Brindle Fixer 1.3.0.0") << QByteArray();
    // A named bank that cannot be one is refused at once, as a drop is.
    QTest::newRow("a missing bank")
        << QStringList{"-platform", "offscreen", "%DIR%/gone.d10"} << 2 << QByteArray()
        << QByteArray("brindle-fixer: Cannot open file \"%DIR%/gone.d10\". No such file or "
                      "directory.\n");
    QTest::newRow("a folder") << QStringList{"%DIR%/folder.d10"} << 2 << QByteArray()
                              << QByteArray("brindle-fixer: Cannot open file "
                                            "\"%DIR%/folder.d10\". Is a directory.\n");
    QTest::newRow("a FIFO") << QStringList{"%DIR%/fifo.d10"} << 2 << QByteArray()
                            << QByteArray("brindle-fixer: Cannot open file \"%DIR%/fifo.d10\". "
                                          "Not a regular file.\n");
}

// Without a desktop too: the arguments are read before any window exists.
void TestBothPrograms::windowProgramArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder.d10"));
    QVERIFY(::mkfifo(fixtures::native(dir.filePath(QStringLiteral("fifo.d10"))).c_str(), 0600) == 0);
    arguments.replaceInStrings(QStringLiteral("%DIR%"), dir.path());
    err.replace("%DIR%", dir.path().toUtf8());
    const Run run = runProgram(QStringLiteral(BRINDLE_WINDOW), arguments, {}, true);
    QCOMPARE(run.status, status);
    QVERIFY2(run.out.contains(out), run.out.constData());
    QVERIFY2(run.err.contains(err), run.err.constData());
    QVERIFY(err.isEmpty() == run.err.isEmpty());
}

QTEST_MAIN(TestBothPrograms)
#include "tst_both_programs.moc"
