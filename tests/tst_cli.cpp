/*
 * Runs the built command line program against banks written into temporary folders, and compares
 * its exit status, both output streams and the files left behind with fixed expectations. Tests go
 * through runCli unless they need another user, a kill part-way or a shell to form the arguments;
 * those drive a QProcess themselves. Repaired copies are compared with bank::repairBytes of the
 * same bytes, so the program is held to the library's result. Tests that pass bare names to runCli
 * first move the test process into their temporary folder; this current directory is the one state
 * they share.
 */
#include "support/BankFiles.h"
#include "support/RunProgram.h"

#include <bank/messages.h>
#include <bank/repair_copy.h>
#include <cli/terminal_text.h>
#include <program_version.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using fixtures::Bytes;

namespace {

// BRINDLE_CLI has to expand to a string literal, since QStringLiteral takes nothing else. A path
// in standardOutput, such as /dev/full below, becomes the program's standard output; left empty,
// the output comes back in Run::out.
Run runCli(const QStringList &arguments, const QString &standardOutput = {})
{
    return runProgram(QStringLiteral(BRINDLE_CLI), arguments, standardOutput);
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot of the same name. A test that passes bare names to runCli has to set the
// current directory itself, because an earlier test's folder is deleted when that test ends.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void checkListsLikeTheWindow();
    void exitStatus_data();
    void exitStatus();
    void failingBankAmongGoodOnes();
    void outputDirectory();
    void walksFoldersWithRecursive();
    void neverWritesOverANamedBank();
    void outputsOfOneCallNeverReplaceEachOther();
    void sameFolderSpelledTwoWays();
    void failuresNobodyWouldSee_data();
    void failuresNobodyWouldSee();
    void killedRepairLeavesEarlierCopy();
    void checkAsJsonLines();
    void namesThatAreNotUtf8();
    void jsonKeepsEveryPathByte();
};

// Five errors in four sounds give five rows, as sound 2 holds two of them. Sound numbers are
// right-aligned to two places, so 2 and 10 line up. Control bytes are spelt out, as \x81 or \x09,
// while the no-break space U+00A0 passes as it is. The name in row 3 ends at its zero byte;
// checkAsJsonLines shows the same name in full, with "cut" after it.
void TestCli::checkListsLikeTheWindow()
{
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath(QStringLiteral("a.d10")), fixtures::unusualNamesBank());
    fixtures::writeFile(dir.filePath(QStringLiteral("clean.d10")), fixtures::cleanBank());
    const QString a = dir.filePath(QStringLiteral("a.d10"));
    const QString clean = dir.filePath(QStringLiteral("clean.d10"));

    const Run run = runCli({"check", a, clean});

    // The clean bank that comes last does not bring the status back to 0.
    QCOMPARE(run.status, 1);
    // The bank is longer than a whole one, which the line after its count says.
    QCOMPARE(run.out,
             (a + ": 5 errors\n" + a + ": " +
              QString::fromStdString(bank::bankSizeNote(fixtures::unusualNamesBank().size())) +
              "\n"
              "1)  2. €\\x81\u00A0Äéÿ\\x01\\x09z\\\n"
              "2)  2. €\\x81\u00A0Äéÿ\\x01\\x09z\\\n"
              "3)  3. Zero\n"
              "4) 10. Sound 10  \n"
              "5) 64. Sound 64  \n" +
              clean + ": no errors\n")
                 .toUtf8());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).size() == 2); // check writes nothing
}

// The names in the rows are files that exitStatus creates, so a row with a new name may need a new
// file there. Status 0 means that nothing is left to report, 1 that check found errors, and 2 that
// something failed or the call was wrong. The error text is looked for as a part of standard
// error, so a row may give its beginning alone; %DIR% stands for the current directory.
void TestCli::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // What standard error must hold; empty: it must stay empty.
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("check, clean") << QStringList{"check", "clean.d10"} << 0 << QByteArray();
    QTest::newRow("check, errors") << QStringList{"check", "bad.d10"} << 1 << QByteArray();
    QTest::newRow("check, missing bank")
        << QStringList{"check", "missing.d10"} << 2
        << QByteArray("brindle-fixer-cli: missing.d10: Cannot open file \"%DIR%/missing.d10\". No "
                      "such file or directory.\n");
    QTest::newRow("check, a folder")
        << QStringList{"check", "folder.d10"} << 2
        << QByteArray("brindle-fixer-cli: folder.d10: Cannot open file \"%DIR%/folder.d10\". Is a "
                      "directory.\n");
    // A file not named as a bank is never read, as gzip -d leaves a name without its suffix.
    QTest::newRow("check, no bank")
        << QStringList{"check", "photo.png", "clean.d10"} << 2
        << QByteArray("brindle-fixer-cli: photo.png: skipped: not a .d10 bank file.\n");
    QTest::newRow("repair, no bank")
        << QStringList{"repair", "photo.png", "clean.d10"} << 2
        << QByteArray("brindle-fixer-cli: photo.png: skipped: not a .d10 bank file.\n");
    // Both outputs of a bank are decided before either is written.
    QTest::newRow("repair --report, a folder in the list's place")
        << QStringList{"repair", "--report", "listed.d10"} << 2
        << QByteArray("brindle-fixer-cli: listed.d10: cannot write \"err-listed.txt\": Cannot "
                      "create file \"%DIR%/err-listed.txt\". Is a directory.\n");
    // A failure outranks the errors of a later bank.
    QTest::newRow("check, a failing bank before one with errors")
        << QStringList{"check", "missing.d10", "bad.d10"} << 2
        << QByteArray("brindle-fixer-cli: missing.d10: Cannot open file");
    // A bank of no bytes holds no error byte, so it counts as clean and not as a failure.
    QTest::newRow("check, an empty bank") << QStringList{"check", "empty.d10"} << 0 << QByteArray();
    // The same bad.d10 gives 1 under check but 0 here, because its errors end up repaired. A
    // corr-bad.d10 already lies in the folder; since this call does not name it as a bank, its
    // presence is no failure.
    QTest::newRow("repair") << QStringList{"repair", "bad.d10", "clean.d10"} << 0 << QByteArray();
    QTest::newRow("no command") << QStringList{} << 2
                                << QByteArray("brindle-fixer-cli: A subcommand is required\n");
    QTest::newRow("no bank") << QStringList{"repair"} << 2
                             << QByteArray("brindle-fixer-cli: BANK is required\n");
    QTest::newRow("unknown option")
        << QStringList{"check", "--fast", "bad.d10"} << 2
        << QByteArray("brindle-fixer-cli: The following argument was not expected: --fast\n");
    QTest::newRow("output folder missing")
        << QStringList{"repair", "--output-dir", "nowhere", "bad.d10"} << 2
        << QByteArray("brindle-fixer-cli: --output-dir: Directory does not exist: nowhere\n");
    QTest::newRow("unknown command") << QStringList{"fix", "bad.d10"} << 2
                                     << QByteArray("brindle-fixer-cli: unknown command: fix\n");
    QTest::newRow("unknown option before the command")
        << QStringList{"-x"} << 2 << QByteArray("brindle-fixer-cli: unknown option: -x\n");
    QTest::newRow("a bank named like an option")
        << QStringList{"check", "-old.d10"} << 2
        << QByteArray("brindle-fixer-cli: BANK is required (a bank whose name starts with '-' goes "
                      "after '--', as in: brindle-fixer-cli check -- -old.d10)\n");
    // The copy of bad.d10 would be called corr-bad.d10, which the same call names as a bank to
    // repair.
    QTest::newRow("an output that is another bank of the call")
        << QStringList{"repair", "bad.d10", "corr-bad.d10"} << 2
        << QByteArray("brindle-fixer-cli: bad.d10: cannot write \"corr-bad.d10\": File access "
                      "denied (it is a bank, which is never written over)\n");
    // The folder /proc exists, so the option itself is accepted, but it takes no new files even
    // from root. The row therefore holds whoever runs the tests.
    QTest::newRow("an output folder that takes no files")
        << QStringList{"repair", "--report", "--output-dir", "/proc", "bad.d10"} << 2
        << QByteArray(
               "brindle-fixer-cli: bad.d10: cannot write \"/proc/corr-bad.d10\": File access "
               "denied (the folder takes no new files)\n");
    QTest::newRow("repair --report, a clean bank")
        << QStringList{"repair", "--report", "clean.d10"} << 0 << QByteArray();
    QTest::newRow("help") << QStringList{"--help"} << 0 << QByteArray();
    QTest::newRow("version") << QStringList{"--version"} << 0 << QByteArray();
}

// Qt Test calls this once for each row, so every row starts from a newly filled folder, and the
// copies that one repair writes are not there for the next.
void TestCli::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, error);
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath(QStringLiteral("clean.d10")), fixtures::cleanBank());
    // Offset 300 lies in sound 2, and it is this bank's one error byte. That is where the "has 1
    // errors" checked below comes from.
    fixtures::writeFile(dir.filePath(QStringLiteral("bad.d10")),
                        fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    fixtures::writeFile(dir.filePath(QStringLiteral("empty.d10")), Bytes{});
    // A bank named like the repaired copy of another.
    fixtures::writeFile(dir.filePath(QStringLiteral("corr-bad.d10")), fixtures::cleanBank());
    QDir(dir.path()).mkdir(QStringLiteral("folder.d10"));
    // No bank, by its name, although its bytes would scan as one with errors.
    fixtures::writeFile(dir.filePath(QStringLiteral("photo.png")),
                        fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    fixtures::writeFile(dir.filePath(QStringLiteral("listed.d10")),
                        fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    QDir(dir.path()).mkdir(QStringLiteral("err-listed.txt"));
    // This comes before the run, because the bare names in the rows are resolved here. Replacing
    // %DIR% with currentPath() afterwards, and not with dir.path(), gives the folder as the system
    // spells it, even where the temporary folder is reached through a link.
    QDir::setCurrent(dir.path());
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const Run run = runCli(arguments);

    QCOMPARE(run.status, status);
    // An empty expectation is strict: a single byte on standard error fails the row. In the other
    // branch replace() changes error itself, which the checks further down can bear because the
    // parts they look for hold no %DIR%.
    if (error.isEmpty())
        QCOMPARE(run.err, QByteArray());
    else
        QVERIFY2(run.err.contains(error.replace("%DIR%", QFile::encodeName(QDir::currentPath()))),
                 run.err.constData());
    // A repair whose copy could not be written still says what its scan found, as the window
    // lists it and the page says it.
    if (error.contains("bad.d10: cannot write"))
        QVERIFY2(run.out.startsWith("bad.d10: File \"bad.d10\" has 1 errors.\n"),
                 run.out.constData());
    // Nothing is written for a file that is no bank, nor for a bank whose list could not be.
    if (error.contains("skipped") || error.contains("err-listed.txt"))
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The version is taken by pointer and length, so it needs no zero byte at its end.
    if (arguments == QStringList{"--version"})
        QCOMPARE(run.out, "brindle-fixer-cli " +
                              QByteArray(program::Version.data(), program::Version.size()) + "\n");
    if (arguments == QStringList{"--help"})
        QVERIFY(run.out.contains("repair") && run.out.contains("JSON Lines") &&
                run.out.contains("| jq ") && run.out.contains("Exit status:\n  0  "));
    // Each bank's outcome is said once: a clean bank has nothing to save, and says so once.
    if (arguments == QStringList{"repair", "--report", "clean.d10"})
        QCOMPARE(run.out,
                 "clean.d10: " + fixtures::bytesOf(bank::noErrorsMessage("clean.d10")) + "\n");
}

// A folder stands where the copy of the middle bank should go. Unlike permission bits, that stops
// root as well. The banks before and after it must still be repaired, and standard error must hold
// the one failure and nothing else.
void TestCli::failingBankAmongGoodOnes()
{
    QTemporaryDir dir;
    const Bytes bad = fixtures::withErrorsAt(fixtures::cleanBank(), {300});
    fixtures::writeFile(dir.filePath(QStringLiteral("one.d10")), bad);
    fixtures::writeFile(dir.filePath(QStringLiteral("three.d10")), bad);
    QDir(dir.path()).mkdir(QStringLiteral("corr-two.d10"));
    fixtures::writeFile(dir.filePath(QStringLiteral("two.d10")), bad);

    const Run run = runCli(
        {"repair", dir.filePath("one.d10"), dir.filePath("two.d10"), dir.filePath("three.d10")});

    QCOMPARE(run.status, 2);
    QCOMPARE(run.err, ("brindle-fixer-cli: " + dir.filePath("two.d10") + ": cannot write \"" +
                       dir.filePath("corr-two.d10") + "\": File access denied.\n")
                          .toUtf8());
    const QByteArray repaired = fixtures::asByteArray(bank::repairBytes(bad));
    QCOMPARE(fixtures::readFile(dir.filePath("corr-one.d10")), repaired);
    QCOMPARE(fixtures::readFile(dir.filePath("corr-three.d10")), repaired);
}

void TestCli::outputDirectory()
{
    QTemporaryDir banks;
    QTemporaryDir out;
    const Bytes bad = fixtures::withErrorsAt(fixtures::cleanBank(), {300});
    fixtures::writeFile(banks.filePath("x.d10"), bad);

    const Run run =
        runCli({"repair", "--report", "--output-dir", out.path(), banks.filePath("x.d10")});

    QCOMPARE(run.status, 0);
    // Each line names the bank it is about.
    const QByteArray bank = banks.filePath("x.d10").toUtf8() + ": ";
    // The library's message puts \r\n between its two sentences. Replacing that with a newline and
    // the bank's prefix turns "File ... has 1 errors.\r\nCorrected file ..." into two lines that
    // both start with the bank's path, as the program prints them. The copy is named by its full
    // path because it does not lie beside the bank.
    QByteArray repaired = fixtures::bytesOf(
        bank::repairedMessage("x.d10", 1, fixtures::native(out.filePath("corr-x.d10"))));
    QCOMPARE(run.out, bank + repaired.replace("\r\n", "\n" + bank) + "\n" + bank +
                          fixtures::bytesOf(
                              bank::listSavedMessage(fixtures::native(out.filePath("err-x.txt")))) +
                          "\n");
    // The list is sorted by name, which puts corr-x.d10 first. The bank's own folder must gain
    // nothing.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList({"corr-x.d10", "err-x.txt"}));
    QCOMPARE(QDir(banks.path()).entryList(QDir::Files), QStringList{"x.d10"});
    QCOMPARE(fixtures::readFile(out.filePath("corr-x.d10")),
             fixtures::asByteArray(bank::repairBytes(bad)));
}

// -r walks the folders named: banks by name in a file manager's order, no link followed, a folder
// that cannot be read said and passed over; with --output-dir the tree's folders are kept, and
// a name that two trees share is written once. Run as a user who cannot read the locked folder:
// as root, the child takes the identity of nobody.
void TestCli::walksFoldersWithRecursive()
{
    QTemporaryDir dir;
    // QTemporaryDir makes its folder for the owner alone. Without this, a child running as nobody
    // could not even enter it.
    QVERIFY(::chmod(dir.path().toLocal8Bit().constData(), 0755) == 0);
    const QDir root(dir.path());
    for (const char *folder : {"tree/sub/deeper", "tree/locked", "other", "outside", "out"})
        QVERIFY(root.mkpath(folder));
    // The child has to create its copies in here, possibly as a user who does not own the folder.
    QVERIFY(::chmod(root.filePath("out").toLocal8Bit().constData(), 0777) == 0);
    const Bytes bad = fixtures::withErrorsAt(fixtures::cleanBank(), {300});
    for (const char *bank : {"tree/b10.d10", "tree/b2.d10", "tree/sub/deeper/x.D10",
                             "tree/locked/hidden.d10", "other/b2.d10", "outside/far.d10"})
        fixtures::writeFile(root.filePath(bank), bad);
    fixtures::writeFile(root.filePath("tree/sub/clean.d10"), fixtures::cleanBank());
    // A file met on the walk that is not named as a bank is passed over in silence: the exact
    // comparison of standard error below leaves no room for a "skipped" line, such as photo.png
    // gets when it is named in the call.
    fixtures::writeFile(root.filePath("tree/notes.txt"), {'n'});
    // Three links: to a bank outside the tree, to a folder outside it, and to a bank inside it.
    // None may show up in the results. Following the last would list b2.d10 a second time under
    // another name.
    QVERIFY(QFile::link(root.filePath("outside/far.d10"), root.filePath("tree/far.d10")));
    QVERIFY(QFile::link(root.filePath("outside"), root.filePath("tree/outside")));
    QVERIFY(QFile::link(root.filePath("tree/b2.d10"), root.filePath("tree/again.d10")));
    // The folder is locked after hidden.d10 has been written, as an ordinary user could not create
    // the file any more.
    QVERIFY(::chmod(root.filePath("tree/locked").toLocal8Bit().constData(), 0) == 0);

    const auto asReader = [&](const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        if (::geteuid() == 0)
            process.setChildProcessModifier([] {
                // This runs in the child between fork and exec. The groups go first and the user
                // last, since giving up root takes away the right to change the other two. On
                // failure _exit ends the child at once, without running the exit handlers it
                // inherited from the test.
                const gid_t nobody = 65534;
                if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                    ::_exit(127);
            });
        process.start(QStringLiteral(BRINDLE_CLI), arguments);
        process.waitForFinished(60000);
        return Run{process.exitCode(), process.readAllStandardOutput(),
                   process.readAllStandardError()};
    };
    const QByteArray locked =
        "brindle-fixer-cli: tree/locked: cannot read this folder: Permission denied.\n";

    const Run checked = asReader({"check", "-r", "tree"});
    QCOMPARE(checked.status, 2);
    QCOMPARE(checked.err, locked);
    QByteArrayList summaries;
    // The rows of the error lists do not begin with the path, so this keeps the summary lines
    // alone. In the expected order b2 comes before b10, by number and not by character, and x.D10
    // counts as a bank despite its capital letter.
    for (const QByteArray &line : checked.out.split('\n'))
        if (line.startsWith("tree/"))
            summaries << line;
    QCOMPARE(summaries,
             QByteArrayList({"tree/b2.d10: 1 error", "tree/b10.d10: 1 error",
                             "tree/sub/clean.d10: no errors", "tree/sub/deeper/x.D10: 1 error"}));
    // Quiet: the failure alone, the status the same.
    const Run quiet = asReader({"check", "-rq", "tree"});
    QCOMPARE(quiet.status, 2);
    QCOMPARE(quiet.out, QByteArray());
    QCOMPARE(quiet.err, locked);

    const Run repaired = asReader({"repair", "-r", "-q", "--output-dir", "out", "tree", "other"});
    QCOMPARE(repaired.status, 2);
    QCOMPARE(repaired.out, QByteArray());
    QVERIFY2(repaired.err.startsWith(locked), repaired.err.constData());
    // other/b2.d10 would take the name tree/b2.d10 took: it is refused.
    QVERIFY2(repaired.err.contains("other/b2.d10: cannot write \"out/corr-b2.d10\""),
             repaired.err.constData());
    QStringList written;
    QDirIterator outputs(root.filePath("out"), QDir::Files, QDirIterator::Subdirectories);
    while (outputs.hasNext())
        written << root.relativeFilePath(outputs.next());
    // QDirIterator promises no order, so the names are sorted before they are compared. The
    // folders below "tree" are kept but "tree" itself is not: tree/sub/deeper/x.D10 becomes
    // out/sub/deeper/corr-x.D10, its suffix unchanged. The clean bank leaves no copy.
    written.sort();
    QCOMPARE(written,
             QStringList({"out/corr-b10.d10", "out/corr-b2.d10", "out/sub/deeper/corr-x.D10"}));
    QCOMPARE(fixtures::readFile(root.filePath("out/sub/deeper/corr-x.D10")),
             fixtures::asByteArray(bank::repairBytes(bad)));
    // Readable again, so that QTemporaryDir can delete the folder with what lies in it.
    QVERIFY(::chmod(root.filePath("tree/locked").toLocal8Bit().constData(), 0700) == 0);
}

// The copy of a.d10 would be corr-a.d10, which the call also names as a bank, so that copy is
// refused. corr-a.d10 is still repaired, into corr-corr-a.d10. The two banks carry their errors at
// different offsets, 300 and 400, so one written over the other would show in the bytes.
void TestCli::neverWritesOverANamedBank()
{
    QTemporaryDir dir;
    const Bytes bad = fixtures::withErrorsAt(fixtures::cleanBank(), {300});
    const Bytes other = fixtures::withErrorsAt(fixtures::cleanBank(), {400});
    fixtures::writeFile(dir.filePath("a.d10"), bad);
    fixtures::writeFile(dir.filePath("corr-a.d10"), other); // a bank in its own right

    const Run run = runCli(
        {"repair", dir.filePath("a.d10"), dir.filePath("a.d10"), dir.filePath("corr-a.d10")});

    QCOMPARE(run.status, 2);
    QCOMPARE(run.err.count("a.d10: cannot write"), 1); // handled once, though named twice
    QCOMPARE(fixtures::readFile(dir.filePath("a.d10")), fixtures::asByteArray(bad));
    QCOMPARE(fixtures::readFile(dir.filePath("corr-a.d10")), fixtures::asByteArray(other));
    QCOMPARE(fixtures::readFile(dir.filePath("corr-corr-a.d10")),
             fixtures::asByteArray(bank::repairBytes(other)));
}

// Without -r the output folder is flat, so d1/same.d10 and d2/same.d10 both lead to
// out/corr-same.d10 and out/err-same.txt. The first bank keeps both names. The second is refused
// with a single message and writes neither.
void TestCli::outputsOfOneCallNeverReplaceEachOther()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("d1");
    QDir(dir.path()).mkpath("d2");
    QDir(dir.path()).mkpath("out");
    const Bytes first = fixtures::withErrorsAt(fixtures::cleanBank(), {300});
    fixtures::writeFile(dir.filePath("d1/same.d10"), first);
    fixtures::writeFile(dir.filePath("d2/same.d10"),
                        fixtures::withErrorsAt(fixtures::cleanBank(), {400, 500}));
    QDir::setCurrent(dir.path());

    const Run run =
        runCli({"repair", "--report", "--output-dir", "out", "d1/same.d10", "d2/same.d10"});

    QCOMPARE(run.status, 2);
    QCOMPARE(
        run.err,
        QByteArray(
            "brindle-fixer-cli: d2/same.d10: cannot write \"out/corr-same.d10\": Another bank in "
            "this call was saved under that name.\n"));
    QCOMPARE(run.out.count("saved"), 2); // the first bank's copy and list
    QCOMPARE(fixtures::readFile(dir.filePath("out/corr-same.d10")),
             fixtures::asByteArray(bank::repairBytes(first)));
    // Offsets 400 and 500 both lie in sound 2, so the second bank's list would end with a row
    // numbered 2). An end at 1) shows that the list is the first bank's.
    QVERIFY(fixtures::readFile(dir.filePath("out/err-same.txt")).endsWith("1)  2. Sound 02  \r\n"));
}

// However the folder is spelt, a file that an earlier bank of the call wrote is not replaced.
void TestCli::sameFolderSpelledTwoWays()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("d");
    const Bytes first = fixtures::withErrorsAt(fixtures::cleanBank(), {300});
    fixtures::writeFile(dir.filePath("d/x.d10"), first);
    fixtures::writeFile(dir.filePath("d/x.D10"),
                        fixtures::withErrorsAt(fixtures::cleanBank(), {400, 500}));
    QDir::setCurrent(dir.path());

    // The copies, corr-x.d10 and corr-x.D10, have different names, but both lists would be
    // err-x.txt, so the clash lies in the list alone. The detour through d/.. means that comparing
    // the paths as text would not find it.
    const Run run = runCli({"repair", "--report", "d/x.d10", "d/../d/x.D10"});

    QCOMPARE(run.status, 2);
    QCOMPARE(run.err,
             QByteArray(
                 "brindle-fixer-cli: d/../d/x.D10: cannot write \"d/../d/err-x.txt\": Another bank "
                 "in this call was saved under that name.\n"));
    QVERIFY(fixtures::readFile(dir.filePath("d/err-x.txt")).endsWith("1)  2. Sound 02  \r\n"));
    QVERIFY(!QFile::exists(dir.filePath("d/corr-x.D10"))); // refused before anything is written
}

void TestCli::failuresNobodyWouldSee_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("standardOutput");
    QTest::addColumn<QByteArray>("error");

    // A link to the program's own memory, which opens but cannot be read from its start.
    QTest::newRow("a bank that cannot be read")
        << QStringList{"check", "mem.d10"} << QString()
        << QByteArray("brindle-fixer-cli: mem.d10: Cannot read file \"%DIR%/mem.d10\". "
                      "Input/output error.\n");
    // Each write to /dev/full fails as on a full disk. The errors found in bad.d10 would give
    // status 1, but the lost output outranks them and gives 2.
    QTest::newRow("standard output on a full disk")
        << QStringList{"check", "bad.d10"} << "/dev/full"
        << QByteArray("brindle-fixer-cli: cannot write to standard output: No space left on "
                      "device.\n");
}

void TestCli::failuresNobodyWouldSee()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, standardOutput);
    QFETCH(QByteArray, error);
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath("bad.d10"),
                        fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    // The link is resolved when it is opened, so "self" is then the program under test and not
    // this test. Creating the link opens nothing.
    QVERIFY(QFile::link("/proc/self/mem", dir.filePath("mem.d10")));
    QDir::setCurrent(dir.path());

    const Run run = runCli(arguments, standardOutput);

    QCOMPARE(run.status, 2);
    QCOMPARE(run.err, error.replace("%DIR%", QFile::encodeName(QDir::currentPath())));
}

// A repair killed part-way through leaves the earlier copy as it was, and (where the file
// system makes unnamed files) nothing else.
void TestCli::killedRepairLeavesEarlierCopy()
{
    QTemporaryDir dir;
    const QString bankPath = dir.filePath("big.d10");
    fixtures::writeFile(bankPath, fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    // This is 16 GiB, and the shift is done in qint64 because the value does not fit in an int.
    // Growing the file leaves a hole, so the bank takes hardly any disk space, while copying it
    // lasts long enough for the kill to fall in the middle.
    QVERIFY(QFile::resize(bankPath, qint64{16} << 30)); // sparse: its copy takes a while
    const QString earlier = dir.filePath("corr-big.d10");
    fixtures::writeFile(earlier, Bytes{'g', 'o', 'o', 'd'});

    QProcess process;
    process.start(QStringLiteral(BRINDLE_CLI), {"repair", bankPath});
    QVERIFY(process.waitForStarted());
    // Killed as soon as it has its new copy open: a file in the bank's folder.
    const std::string descriptors = "/proc/" + std::to_string(process.processId()) + "/fd";
    const QString folder = QDir(dir.path()).canonicalPath() + "/"; // as /proc spells it
    QString output;
    QElapsedTimer waited;
    waited.start();
    while (output.isEmpty() && waited.elapsed() < 20000) {
        // Descriptors come and go while they are being read. With an error code the calls do not
        // throw for one that has vanished: read_symlink then gives an empty path, which the test
        // on the folder below drops.
        std::error_code gone;
        for (const auto &descriptor : std::filesystem::directory_iterator(descriptors, gone)) {
            const QString target =
                QFile::decodeName(std::filesystem::read_symlink(descriptor, gone).c_str());
            // Pipes and files elsewhere fail the first condition, and the bank being read fails
            // the second. The slash matters: without it corr-big.d10 would be left out as well.
            if (target.startsWith(folder) && !target.endsWith("/big.d10"))
                output = target;
        }
    }
    // The program cannot catch this signal, so no clean-up of its own runs. What is on the disk
    // now depends on the order in which it writes alone.
    process.kill();
    process.waitForFinished();
    QVERIFY2(!output.isEmpty(), "the repair never opened its copy");

    QCOMPARE(fixtures::readFile(earlier), QByteArray("good"));
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // A name with a leading dot means that the new copy had a name on disk, which a killed program
    // leaves behind. Otherwise the file had no name and vanished with the process, so the bank and
    // the earlier copy must be all that is left, hidden files included.
    if (!QFileInfo(output).fileName().startsWith('.'))
        QCOMPARE(left, QStringList({"big.d10", "corr-big.d10"})); // the unnamed file is gone
}

void TestCli::checkAsJsonLines()
{
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath("a.d10"), fixtures::unusualNamesBank());
    fixtures::writeFile(dir.filePath("clean.d10"), fixtures::cleanBank());
    // Longer than the part a scan reads: its size is the file's, not that part's.
    fixtures::writeFile(dir.filePath("long.d10"), fixtures::cleanBank(40000));
    QDir::setCurrent(dir.path());

    const Run run = runCli({"check", "--json", "a.d10", "clean.d10", "long.d10", "missing.d10"});

    QCOMPARE(run.status, 2);
    // With --json a bank that cannot be read is reported as an object on standard output, in its
    // place among the others, so standard error stays empty although the status is 2.
    QCOMPARE(run.err, QByteArray());
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 4);
    QList<QJsonObject> objects;
    for (const QByteArray &line : lines) {
        QJsonParseError problem{};
        objects << QJsonDocument::fromJson(line, &problem).object();
        QCOMPARE(problem.error, QJsonParseError::NoError);
    }
    const QJsonArray found = objects[0]["found"].toArray();
    QCOMPARE(objects[0]["path"].toString(), QStringLiteral("a.d10"));
    QCOMPARE(objects[0]["errors"].toInt(), 5);
    QCOMPARE(found.size(), 5);
    QCOMPARE(found[0].toObject(),
             (QJsonObject{{"number", 1},
                          {"sound", 2},
                          {"name", QStringLiteral("€\u0081\u00A0Äéÿ\u0001\tz\\")},
                          {"offset", 300}}));
    // The length is given because the name holds a zero byte: Zero, the zero byte, cut and two
    // blanks make 10. JSON carries the whole name, where the terminal list stops at Zero.
    QCOMPARE(found[2].toObject()["name"].toString(), QString::fromUtf8("Zero\0cut  ", 10));
    QCOMPARE(found[4].toObject()["offset"].toInt(), 16384);
    // Whole objects are compared, so an extra key would fail here too.
    QCOMPARE(objects[1],
             (QJsonObject{
                 {"path", "clean.d10"}, {"errors", 0}, {"size", 29441}, {"found", QJsonArray()}}));
    QCOMPARE(objects[2],
             (QJsonObject{
                 {"path", "long.d10"}, {"errors", 0}, {"size", 40000}, {"found", QJsonArray()}}));
    QCOMPARE(objects[3],
             (QJsonObject{{"path", "missing.d10"},
                          {"failure", "Cannot open file \"" + dir.filePath("missing.d10") +
                                          "\". No such file or directory."}}));
}

// A bank named in bytes that are not UTF-8 (from an old Windows disk): its files carry the very
// bytes, and so does the header line of its error list.
void TestCli::namesThatAreNotUtf8()
{
    QTemporaryDir dir;
    const std::string name = "caf\xE9.d10";
    const std::string folder = fixtures::native(dir.path()) + "/";
    {
        // The file is made with fopen because a QString cannot carry the lone byte E9 through to
        // the file system.
        std::FILE *bank = std::fopen((folder + name).c_str(), "wb");
        QVERIFY(bank);
        const Bytes bytes = fixtures::withErrorsAt(fixtures::cleanBank(), {300});
        QCOMPARE(std::fwrite(bytes.data(), 1, bytes.size(), bank), bytes.size());
        std::fclose(bank);
    }
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    // QProcess would encode its arguments from QString, so the shell's printf makes the raw byte:
    // octal 351 is hexadecimal E9. With exec the program takes the shell's place, and its exit
    // status is the one read below.
    shell.start("/bin/sh",
                {"-c", QStringLiteral("exec \"%1\" repair --report \"$(printf 'caf\\351.d10')\"")
                           .arg(BRINDLE_CLI)});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.exitCode(), 0);

    std::FILE *list = std::fopen((folder + "err-caf\xE9.txt").c_str(), "rb");
    QVERIFY(list);
    char start[64] = {};
    // The first line takes 32 bytes, so 64 are enough to hold it.
    const std::size_t got = std::fread(start, 1, sizeof start, list);
    std::fclose(list);
    QVERIFY(QByteArray(start, static_cast<qsizetype>(got))
                .startsWith("Brindle Sound bank \"caf\xE9.d10\".\r\n"));
    QVERIFY(::access((folder + "corr-caf\xE9.d10").c_str(), F_OK) == 0);
}

// JSON strings hold only UTF-8: a path in other bytes still comes out in valid JSON, and its
// exact bytes with it, so that two such files never read as the same path.
void TestCli::jsonKeepsEveryPathByte()
{
    QTemporaryDir dir;
    const std::string folder = fixtures::native(dir.path()) + "/";
    for (const std::string name : {"caf\xE9.d10", "\xFF\xFE.d10"}) {
        std::FILE *bank = std::fopen((folder + name).c_str(), "wb");
        QVERIFY(bank);
        const Bytes bytes = fixtures::cleanBank();
        QCOMPARE(std::fwrite(bytes.data(), 1, bytes.size(), bank), bytes.size());
        std::fclose(bank);
    }
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    // Of the five names, the first two exist and the other three do not, which gives status 2. The
    // fourth is proper UTF-8. The fifth ends in E2 82, the first two bytes of a character that
    // needs three.
    shell.start("/bin/sh",
                {"-c", QStringLiteral("exec \"%1\" check --json \"$(printf 'caf\\351.d10')\" "
                                      "\"$(printf '\\377\\376.d10')\" "
                                      "\"$(printf 'gone\\351.d10')\" caf\u00e9.d10 "
                                      "\"$(printf 'cut\\342\\202')\"")
                           .arg(BRINDLE_CLI)});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.exitCode(), 2);
    const QList<QByteArray> lines = shell.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 5);
    QList<QJsonObject> objects;
    for (const QByteArray &line : lines) {
        QJsonParseError problem{};
        objects << QJsonDocument::fromJson(line, &problem).object();
        QCOMPARE(problem.error, QJsonParseError::NoError);
    }
    // Turns an array of numbers back into the bytes they stand for. A missing key gives an empty
    // result, so it cannot pass for a name.
    auto jsonBytes = [](const QJsonValue &value) {
        QByteArray bytes;
        for (const QJsonValue &byte : value.toArray())
            bytes += char(byte.toInt(-1));
        return bytes;
    };
    QCOMPARE(objects[0]["path"].toString(), QStringLiteral("caf\uFFFD.d10"));
    QCOMPARE(jsonBytes(objects[0]["path_bytes"]), QByteArray("caf\xE9.d10"));
    QCOMPARE(jsonBytes(objects[1]["path_bytes"]), QByteArray("\xFF\xFE.d10"));
    QCOMPARE(objects[1]["errors"].toInt(), 0);
    QCOMPARE(jsonBytes(objects[2]["path_bytes"]), QByteArray("gone\xE9.d10"));
    // The failure text quotes the path, so it gets its exact bytes in a key of its own.
    QCOMPARE(jsonBytes(objects[2]["failure_bytes"]),
             "Cannot open file \"" + QFile::encodeName(dir.path()) +
                 "/gone\xE9.d10\". No such file or directory.");
    QVERIFY(objects[2]["failure"].toString().contains(QStringLiteral("gone\uFFFD.d10")));
    // A name in UTF-8 is shown as it is, with nothing added.
    QCOMPARE(objects[3]["path"].toString(), QStringLiteral("caf\u00e9.d10"));
    QCOMPARE(objects[3]["failure"].toString().contains(QStringLiteral("caf\u00e9.d10")), true);
    // A name cut short within a character keeps its end, one U+FFFD for the character it began,
    // as a browser decodes it.
    QCOMPARE(objects[4]["path"].toString(), QStringLiteral("cut\uFFFD"));
    QCOMPARE(jsonBytes(objects[4]["path_bytes"]), QByteArray("cut\xE2\x82"));
    QVERIFY(!objects[3].contains("path_bytes") && !objects[3].contains("failure_bytes"));
}

// The guiless main needs no display. The moc output is included because a class with Q_OBJECT is
// defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
