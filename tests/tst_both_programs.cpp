#include "support/BankFiles.h"
#include "support/Program.h"
#include "support/RunProgram.h"

#include <bank/messages.h>
#include <bank/scan.h>
#include <program_version.h>

#include <QDir>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <sys/stat.h>

// The window program and brindle-fixer-cli side by side, each run as a user runs it.
class TestBothPrograms : public QObject
{
    Q_OBJECT

private slots:
    void sameFilesAsTheWindow();
    void shortFilesAreCalledShort_data();
    void shortFilesAreCalledShort();
    void hostileNamesAreText_data();
    void hostileNamesAreText();
    void sameFaultsSameResults_data();
    void sameFaultsSameResults();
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
        program.button("btnSave")->click();
        program.button("btnFileSave")->click();
        QVERIFY(program.errors.isEmpty());
    }

    const Run run =
        runProgram(QStringLiteral(BRINDLE_CLI), {"repair", "--report", byCli.filePath(name)});
    QCOMPARE(run.status, 0);
    const QByteArray bank = byCli.filePath(name).toUtf8() + ": ";
    QCOMPARE(
        run.out,
        bank +
            fixtures::bytesOf(bank::repairedMessage("My Bänk.v2.d10", 5, "corr-My Bänk.v2.d10") +
                              "\r\n" + bank::bankSizeNote(fixtures::unusualNamesBank().size()))
                .replace("\r\n", "\n" + bank) +
            "\n" + bank + fixtures::bytesOf(bank::listSavedMessage("err-My Bänk.v2.txt")) + "\n");
    for (const QString &output :
         {QStringLiteral("corr-My Bänk.v2.d10"), QStringLiteral("err-My Bänk.v2.txt")}) {
        const QByteArray windowBytes = fixtures::readFile(byWindow.filePath(output));
        QVERIFY(windowBytes != "<missing>");
        QCOMPARE(fixtures::readFile(byCli.filePath(output)), windowBytes);
    }
}

// A bank's name is text wherever it is shown: never markup in the window, never a control
// character on a terminal, never a line of its own.
void TestBothPrograms::hostileNamesAreText_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("onTerminal"); // as brindle-fixer-cli prints it
    QTest::addColumn<QString>("inWindow");      // as the window shows it

    auto row = [](const char *what, const QByteArray &name, const QByteArray &onTerminal,
                  const QString &inWindow) {
        QTest::newRow(what) << name << onTerminal << inWindow;
    };
    const QByteArray markup = "<font color=green size=6>Checked: OK<br>no errors<!--.d10";
    row("markup", markup, markup, QString::fromUtf8(markup));
    row("markup, struck", "<s>struck<i>x.d10", "<s>struck<i>x.d10", "<s>struck<i>x.d10");
    row("lines forged", "line\nfake: no errors\n.d10", "line\\x0Afake: no errors\\x0A.d10",
        u"line\u240Afake: no errors\u240A.d10"_qs);
    row("screen cleared, bell, return, backspace",
        "\x1b[2J\x07"
        "a\rb\bc.d10",
        "\\x1B[2J\\x07a\\x0Db\\x08c.d10", u"\u241B[2J\u2407a\u240Db\u2408c.d10"_qs);
    row("DEL",
        "a\x7f"
        "b.d10",
        "a\\x7Fb.d10", u"a\u2421b.d10"_qs);
    row("C1 control",
        "x\xc2\x9b"
        "1m.d10",
        "x\\xC2\\x9B1m.d10", "x<U+009B>1m.d10");
    row("right-to-left override",
        "x\xe2\x80\xae"
        "01d.exe.d10",
        "x\\xE2\\x80\\xAE01d.exe.d10", "x<U+202E>01d.exe.d10");
    row("first-strong isolate",
        "x\xe2\x81\xa8"
        "y.d10",
        "x\\xE2\\x81\\xA8y.d10", "x<U+2068>y.d10");
    row("plain UTF-8 passes", "Bänk €.d10", "Bänk €.d10", u"Bänk €.d10"_qs);
    // Names that are not UTF-8, as the window gets them through Qt (which cannot spell them
    // back, so the file it finds is named with the replacement characters it shows): one
    // replacement character for each byte of a sequence that is no character.
    const QByteArray three = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
    row("not UTF-8, an overlong sequence", "x\xE0\x80\x80y.d10", "x" + three + "y.d10",
        u"x\uFFFD\uFFFD\uFFFDy.d10"_qs);
    row("not UTF-8, a surrogate", "x\xED\xA0\x80y.d10", "x" + three + "y.d10",
        u"x\uFFFD\uFFFD\uFFFDy.d10"_qs);
}

// A file shorter than a whole bank is scanned like any other, but neither program gives it a
// verdict without saying how short it is: an emptied bank is not called fine; nor one longer
// than a bank, whose bytes past it are never listed.
void TestBothPrograms::shortFilesAreCalledShort_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("note"); // empty for a whole bank

    QTest::newRow("0 bytes") << 0
                             << QByteArray(
                                    "The file is only 0 bytes long; a whole bank has 29,441.");
    QTest::newRow("992 bytes") << 992
                               << QByteArray(
                                      "The file is only 992 bytes long; a whole bank has 29,441.");
    QTest::newRow("10,000 bytes")
        << 10000 << QByteArray("The file is only 10,000 bytes long; a whole bank has 29,441.");
    QTest::newRow("29,440 bytes")
        << 29440 << QByteArray("The file is only 29,440 bytes long; a whole bank has 29,441.");
    QTest::newRow("29,441 bytes") << 29441 << QByteArray();
    QTest::newRow("29,442 bytes") << 29442
                                  << QByteArray("The file is 29,442 bytes long; a whole bank has "
                                                "29,441.");
}

void TestBothPrograms::shortFilesAreCalledShort()
{
    QFETCH(int, size);
    QFETCH(QByteArray, note);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.d10"));
    fixtures::writeFile(path, fixtures::cleanBank(std::size_t(size)));
    const QByteArray verdict = "File \"b.d10\" has no errors.";
    {
        Program program;
        program.chooseBank(path);
        program.button("btnSave")->click();
        QCOMPARE(program.informations, QStringList{QString::fromUtf8(
                                           note.isEmpty() ? verdict : verdict + "\r\n" + note)});
    }
    const QByteArray bank = QFile::encodeName(path) + ": ";
    const QByteArray noteLine = note.isEmpty() ? QByteArray() : bank + note + "\n";
    const Run repair = runProgram(QStringLiteral(BRINDLE_CLI), {"repair", path});
    QCOMPARE(repair.out, bank + verdict + "\n" + noteLine);
    const Run check = runProgram(QStringLiteral(BRINDLE_CLI), {"check", path});
    QCOMPARE(check.out, bank + "no errors\n" + noteLine);
    const Run json = runProgram(QStringLiteral(BRINDLE_CLI), {"check", "--json", path});
    QCOMPARE(QJsonDocument::fromJson(json.out).object().value("size").toInt(-1), size);
}

void TestBothPrograms::hostileNamesAreText()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, onTerminal);
    QFETCH(QString, inWindow);
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/";
    const QString path = QFile::decodeName(folder + name);
    fixtures::writeFile(path, fixtures::withErrorsAt(fixtures::cleanBank(), {300}));

    {
        Program program;
        program.chooseBank(path);
        const QLabel &label = *program.label("Label6");
        const QString shown = inWindow;
        QCOMPARE(label.text(), shown);
        // The messages name it as the label does: no line of its own, no text turned around.
        program.button("btnSave")->click();
        QCOMPARE(program.informations,
                 QStringList{QStringLiteral("File \"%1\" has 1 errors.\r\nCorrected file was "
                                            "saved as \"corr-%1\" !!!")
                                 .arg(shown)});
        QVERIFY(QFile::remove(path));
        program.answerChooser(path);
        program.button("Button1")->click();
        program.button("btnSave")->click();
        QCOMPARE(program.errors,
                 QStringList{QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                                 .arg(QFile::decodeName(folder) + shown)});
        // Drawn as the text it is: one line, as wide as all of its characters.
        const QFontMetrics metrics(label.font());
        QVERIFY(label.sizeHint().height() < 2 * metrics.height());
        QVERIFY(label.sizeHint().width() >= metrics.horizontalAdvance(shown));
        QTextDocument tooltip;
        tooltip.setHtml(label.toolTip());
        QCOMPARE(tooltip.toPlainText(), shown);
        QCOMPARE(label.accessibleName(), shown);
    }
    fixtures::writeFile(path, fixtures::withErrorsAt(fixtures::cleanBank(), {300}));

    const QByteArray bank = folder + onTerminal;
    const Run check = runProgram(QStringLiteral(BRINDLE_CLI), {"check", "--", path});
    QCOMPARE(check.out,
             bank + ": 1 error\n" + fixtures::bytesOf(bank::errorLine(1, 2, "Sound 02  ")) + "\n");
    const Run repair = runProgram(QStringLiteral(BRINDLE_CLI), {"repair", "--report", "--", path});
    const QByteArray base = onTerminal.left(onTerminal.lastIndexOf('.'));
    QCOMPARE(repair.out,
             bank + ": " +
                 fixtures::bytesOf(bank::repairedMessage(onTerminal.toStdString(), 1,
                                                         "corr-" + onTerminal.toStdString()))
                     .replace("\r\n", "\n" + bank + ": ") +
                 "\n" + bank + ": " +
                 fixtures::bytesOf(bank::listSavedMessage("err-" + base.toStdString() + ".txt")) +
                 "\n");
    const QString missing = QFile::decodeName(folder + "gone " + name);
    const QByteArray gone = folder + "gone " + onTerminal;
    const Run failed = runProgram(QStringLiteral(BRINDLE_CLI), {"check", "--", missing});
    QCOMPARE(failed.err, "brindle-fixer-cli: " + gone + ": Cannot open file \"" + gone +
                             "\". No such file or directory.\n");
}

// One fault, one result: the window and brindle-fixer-cli repair --report, each on a bank of its
// own with the same fault, fail on the same file (the output, or the bank), the window in its
// error box and the command line on its failure line, and both give the count where the scan
// completed: the window in its list, the command line on the line before its failure.
void TestBothPrograms::sameFaultsSameResults_data()
{
    QTest::addColumn<QString>("folderAt");  // a folder in the way of this output
    QTest::addColumn<bool>("bankIsFolder"); // the bank cannot be read at all
    QTest::addColumn<QString>("failsOn");   // the file both programs name
    QTest::addColumn<int>("count");         // -1: the scan never completed

    QTest::newRow("the copy cannot be written") << "corr-x.d10" << false << "corr-x.d10" << 3;
    QTest::newRow("the list cannot be written") << "err-x.txt" << false << "err-x.txt" << 3;
    QTest::newRow("the bank cannot be read") << QString() << true << "x.d10" << -1;
}

void TestBothPrograms::sameFaultsSameResults()
{
    QFETCH(QString, folderAt);
    QFETCH(bool, bankIsFolder);
    QFETCH(QString, failsOn);
    QFETCH(int, count);
    const fixtures::Bytes bank = fixtures::withErrorsAt(fixtures::cleanBank(), {300, 301, 9000});
    QTemporaryDir byWindow;
    QTemporaryDir byCli;
    for (const QTemporaryDir *dir : {&byWindow, &byCli}) {
        if (bankIsFolder)
            QVERIFY(QDir(dir->path()).mkdir("x.d10"));
        else
            fixtures::writeFile(dir->filePath("x.d10"), bank);
        if (!folderAt.isEmpty())
            QVERIFY(QDir(dir->path()).mkdir(folderAt));
    }

    QString windowFailure;
    int listed = -1;
    {
        Program program;
        program.chooseBank(byWindow.filePath("x.d10"));
        program.button("btnSave")->click();
        if (program.errors.isEmpty())
            program.button("btnFileSave")->click();
        QCOMPARE(program.errors.size(), 1);
        windowFailure = program.errors.front();
        // The list's error lines ("1)  2. Sound 02  "), none where no scan completed.
        listed = int(QString::fromLatin1(program.listBytes())
                         .count(QRegularExpression(QStringLiteral("(^|\\n)\\d+\\)"))));
        if (listed == 0)
            listed = -1;
    }
    const Run run =
        runProgram(QStringLiteral(BRINDLE_CLI), {"repair", "--report", byCli.filePath("x.d10")});
    QCOMPARE(run.status, 2);
    const QByteArray cliFailure = run.err.trimmed();
    QCOMPARE(cliFailure.count('\n'), 0);

    // The same file named: its path in each program's own folder.
    QVERIFY2(windowFailure.contains(byWindow.filePath(failsOn)), qPrintable(windowFailure));
    QVERIFY2(cliFailure.contains(QFile::encodeName(byCli.filePath(failsOn))),
             cliFailure.constData());
    // The same count, or none from either.
    QCOMPARE(listed, count);
    const QByteArray countLine = QFile::encodeName(byCli.filePath("x.d10")) +
                                 ": File \"x.d10\" has " + QByteArray::number(count) + " errors.\n";
    QCOMPARE(run.out.startsWith(countLine), count >= 0);
    if (count < 0)
        QCOMPARE(run.out, QByteArray());
}

void TestBothPrograms::windowProgramArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QByteArray("Brindle Fixer " + QByteArray(program::Version.data(),
                                                                           program::Version.size()))
                               << QByteArray();
    QTest::newRow("--help") << QStringList{"--help"} << 0
                            << QByteArray("Brindle for D-10 sound bank file fixer") << QByteArray();
    // Several banks, or a folder, are a run, whose rows say what cannot be read: taken, and
    // here, with no display, said so.
    QTest::newRow("two banks") << QStringList{"a.d10", "b.d10"} << 1 << QByteArray()
                               << QByteArray("brindle-fixer: no display could be opened");
    QTest::newRow("an unknown option")
        << QStringList{"--fast"} << 2 << QByteArray() << QByteArray("Unknown option 'fast'.");
    QTest::newRow("--help-all, with Qt's own options")
        << QStringList{"--help-all"} << 0 << QByteArray("--platform <platformName[:options]>")
        << QByteArray();
    // Qt's own options are left to Qt, in each of the forms every Qt program takes.
    QTest::newRow("-platform offscreen")
        << QStringList{"-platform", "offscreen", "--version"} << 0
        << QByteArray("Brindle Fixer " +
                      QByteArray(program::Version.data(), program::Version.size()))
        << QByteArray();
    QTest::newRow("-style Fusion -reverse")
        << QStringList{"-style", "Fusion", "-reverse", "-v"} << 0
        << QByteArray("Brindle Fixer " +
                      QByteArray(program::Version.data(), program::Version.size()))
        << QByteArray();
    QTest::newRow("--style=Fusion")
        << QStringList{"--style=Fusion", "--version"} << 0
        << QByteArray("Brindle Fixer " +
                      QByteArray(program::Version.data(), program::Version.size()))
        << QByteArray();
    // A named bank that cannot be one is refused at once, as a drop is.
    QTest::newRow("a missing bank")
        << QStringList{"-platform", "offscreen", "%DIR%/gone.d10"} << 2 << QByteArray()
        << QByteArray("brindle-fixer: Cannot open file \"%DIR%/gone.d10\". No such file or "
                      "directory.\n");
    QTest::newRow("a folder") << QStringList{"%DIR%/folder.d10"} << 1 << QByteArray()
                              << QByteArray("brindle-fixer: no display could be opened");
    // With no display at all, the program says so and ends, instead of aborting.
    QTest::newRow("no display") << QStringList{} << 1 << QByteArray()
                                << QByteArray("brindle-fixer: no display could be opened");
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
    QVERIFY(::mkfifo(fixtures::native(dir.filePath(QStringLiteral("fifo.d10"))).c_str(), 0600) ==
            0);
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
