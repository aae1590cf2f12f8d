/*
 * Clicks through the running program to check what saving the error list leaves on disk, in the
 * message boxes and in the list itself. The usual path is to write a bank into m_dir, choose it,
 * click btnSave, which scans the bank, fills the list and writes a corr- copy, and then click
 * btnFileSave. That order matters: the list is saved only after a scan that ran to its end and
 * found errors; otherwise a "Nothing to save" message appears. The tests share m_dir, so init
 * builds a new Program and cleanup empties the folder around each data row.
 */
#include "support/FaultyFiles.h"
#include "support/Program.h"
#include "support/RepairedBanks.h"

#include <bank/messages.h>

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using fixtures::Bytes;

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothingToSave_data();
    void nothingToSave();
    void savesTheListAsItStands_data();
    void savesTheListAsItStands();
    void unusualNameBytesComeBackUnchanged();
    void userTypingIsSaved();
    void savedAfterCopyFailed();
    void listGoesToAnotherFolderWhereItsOwnTakesNone();
    void failedScanForgetsTheEarlierCount();
    void chooseOtherBankKeepsEarlierReport();
    void failures_data();
    void failures();

private:
    // Brings the program to the point where a list is ready to be saved. For a bank with errors it
    // also leaves one entry in informations, which callers have to skip or count. A failed QVERIFY
    // returns only from this helper, so the calling test still runs on.
    void repairBank(const QString &fileName, const Bytes &bytes)
    {
        const QString path = m_dir.filePath(fileName);
        fixtures::writeFile(path, bytes);
        m_program->chooseBank(path);
        m_program->button("btnSave")->click();
        QVERIFY(m_program->errors.isEmpty());
    }

    std::unique_ptr<Program> m_program;
    // Lives as long as the test object, unlike m_program, so files left in it would be seen by the
    // next row.
    QTemporaryDir m_dir;
};

void TestExport::init()
{
    m_program = std::make_unique<Program>();
}

void TestExport::cleanup()
{
    // The program goes first, so that it no longer exists when its files are deleted.
    m_program.reset();
    // Hidden is needed for the bank named ".d10", and System for the FIFO, which Files alone does
    // not list. Folders such as the one made as corr-bank.d10 need removeRecursively, because
    // QFile::remove does not delete folders.
    for (const QString &name : QDir(m_dir.path())
                                   .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot |
                                              QDir::System | QDir::Hidden))
        QFileInfo(m_dir.filePath(name)).isDir() ? QDir(m_dir.filePath(name)).removeRecursively()
                                                : QFile::remove(m_dir.filePath(name));
}

void TestExport::nothingToSave_data()
{
    QTest::addColumn<QString>("bank"); // what stands under the bank's name
    QTest::addColumn<bool>("repair");  // the repair command ran before the save
    QTest::addColumn<QString>("shown");

    // The expected text comes from the same function family as the program's messages, so these
    // rows check which message is chosen; failedScanForgetsTheEarlierCount spells out its wording.
    const QString notChecked = QString::fromStdString(bank::notCheckedMessage("bank.d10"));
    // Only a completed scan that found nothing may say so.
    QTest::newRow("a clean bank, repaired")
        << "clean" << true << QString::fromStdString(bank::nothingToSaveMessage("bank.d10"));
    // Nothing is claimed about a bank that the program has not read.
    QTest::newRow("a clean bank, before any repair") << "clean" << false << notChecked;
    // The bank has an error, but without a scan the message must not hint at it.
    QTest::newRow("a damaged bank, before any repair") << "damaged" << false << notChecked;
    QTest::newRow("a missing bank, after its failed repair") << "missing" << true << notChecked;
    QTest::newRow("a FIFO, after its failed repair") << "fifo" << true << notChecked;
    // The bank's content is clean here; only the injected read error keeps the scan from
    // finishing, so "nothing found" would be a false report.
    QTest::newRow("a bank whose read fails") << "unreadable" << true << notChecked;
}

void TestExport::nothingToSave()
{
    QFETCH(QString, bank);
    QFETCH(bool, repair);
    QFETCH(QString, shown);
    // An earlier list stands in the place the save would write to, and must survive whichever
    // message is shown.
    const QString earlier = m_dir.filePath(QStringLiteral("err-bank.txt"));
    fixtures::writeFile(earlier, Bytes{'o', 'l', 'd'});
    const QString path = m_dir.filePath(QStringLiteral("bank.d10"));
    if (bank == QLatin1String("fifo"))
        QVERIFY(::mkfifo(fixtures::native(path).c_str(), 0600) == 0);
    else if (bank != QLatin1String("missing"))
        fixtures::writeFile(path, bank == QLatin1String("damaged")
                                      ? fixtures::withErrorsAt(fixtures::cleanBank(), {300})
                                      : fixtures::cleanBank());
    m_program->chooseBank(path);
    // The injected fault is declared inside this block, so its scope ends before the list save is
    // clicked.
    if (repair) {
        FaultyFiles faults;
        if (bank == QLatin1String("unreadable"))
            faults.failAt(FaultyFiles::Read, 0, EIO);
        m_program->button("btnSave")->click();
    }
    const bool failed = !m_program->errors.isEmpty();
    // An error box is expected exactly when a bank that is not clean was repaired: "damaged"
    // without a repair gives false, "missing" with one gives true.
    QCOMPARE(failed, bank != QLatin1String("clean") && repair);

    m_program->button("btnFileSave")->click();

    QCOMPARE(m_program->informations.last(), shown);
    QCOMPARE(fixtures::readFile(earlier), QByteArray("old"));
}

// The list's name is "err-", the bank's name up to its last full stop, and ".txt": "my.old.d10"
// gives "err-my.old.txt", and ".d10" has nothing before its full stop, so it gives "err-.txt".
void TestExport::savesTheListAsItStands_data()
{
    QTest::addColumn<QString>("bankName");
    QTest::addColumn<QString>("listName");

    QTest::newRow("ordinary") << "bank.d10"
                              << "err-bank.txt";
    QTest::newRow("several full stops") << "my.old.d10"
                                        << "err-my.old.txt";
    QTest::newRow("no full stop") << "BANK"
                                  << "err-BANK.txt";
    QTest::newRow("only a leading full stop") << ".d10"
                                              << "err-.txt";
    QTest::newRow("upper-case extension") << "Pads.D10"
                                          << "err-Pads.txt";
}

void TestExport::savesTheListAsItStands()
{
    QFETCH(QString, bankName);
    QFETCH(QString, listName);
    const QString listPath = m_dir.filePath(listName);
    // If the save wrote over the start of this file without dropping the rest, the surplus x bytes
    // would fail the comparison below.
    fixtures::writeFile(listPath, Bytes(10000, 'x')); // longer than the new list
    // Each damaged position gets its own numbered line, even when the sound repeats: 300 and 301
    // both report Sound 02, and 5000 reports Sound 20.
    repairBank(bankName, fixtures::withErrorsAt(fixtures::cleanBank(), {300, 301, 5000}));
    QTemporaryDir elsewhere;
    // A save that used the bare file name would land in this folder, which the last check requires
    // to be empty.
    QDir::setCurrent(elsewhere.path()); // the list still lands beside the bank

    m_program->button("btnFileSave")->click();
    // The second save must give the same bytes and message, so saving may neither clear the list
    // nor forget the error count.
    m_program->button("btnFileSave")->click(); // as often as the user likes

    const QByteArray expected = fixtures::headerLines(bankName.toLatin1()) +
                                "1)  2. Sound 02  \r\n2)  2. Sound 02  \r\n3) 20. Sound 20  \r\n";
    QCOMPARE(m_program->listBytes(), expected);
    QCOMPARE(fixtures::readFile(listPath), expected);
    const QString saved = QStringLiteral("Error list was saved to file \"%1\" .").arg(listName);
    // The first message belongs to the repair and is skipped. The saved message names the file
    // without its folder when the list lies beside its bank.
    QCOMPARE(m_program->informations.mid(1), QStringList({saved, saved}));
    QVERIFY(QDir(elsewhere.path()).isEmpty());
}

void TestExport::unusualNameBytesComeBackUnchanged()
{
    repairBank(QStringLiteral("bank.d10"), fixtures::unusualNamesBank());

    m_program->button("btnFileSave")->click();

    // The names pass through the text control on their way to the file, so a byte lost in
    // conversion to characters and back would show up here.
    QCOMPARE(fixtures::readFile(m_dir.filePath(QStringLiteral("err-bank.txt"))),
             fixtures::headerLines("bank.d10") + fixtures::unusualNamesLines());
}

void TestExport::userTypingIsSaved()
{
    repairBank(QStringLiteral("bank.d10"), fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    // textCursor() returns a copy that still edits the same document; setTextCursor below only
    // moves the visible cursor.
    QTextCursor cursor = m_program->Memo1()->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.deletePreviousChar(); // the final line break
    cursor.insertText(QStringLiteral(" checked é"));
    m_program->Memo1()->setTextCursor(cursor);

    m_program->button("btnFileSave")->click();

    // The save adds no line break of its own after the typed text, and é is written as the single
    // code page byte E9, not as two UTF-8 bytes.
    QCOMPARE(fixtures::readFile(m_dir.filePath(QStringLiteral("err-bank.txt"))),
             fixtures::headerLines("bank.d10") + "1)  2. Sound 02   checked \xE9");
}

// A repair whose copy fails has still scanned the bank in full: its list can be saved.
void TestExport::savedAfterCopyFailed()
{
    // A folder under the copy's name makes creating the copy fail, while the bank itself can still
    // be read.
    QDir(m_dir.path()).mkdir(QStringLiteral("corr-bank.d10"));
    const QString path = m_dir.filePath(QStringLiteral("bank.d10"));
    fixtures::writeFile(path, fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    m_program->chooseBank(path);
    m_program->button("btnSave")->click();
    QCOMPARE(m_program->errors, QStringList{"File access denied.\r\n" +
                                            m_dir.filePath(QStringLiteral("corr-bank.d10"))});

    m_program->button("btnFileSave")->click();

    // Exactly one message: the repair that failed must not have reported success before the list
    // was saved.
    QCOMPARE(m_program->informations,
             QStringList{"Error list was saved to file \"err-bank.txt\" ."});
    QCOMPARE(fixtures::readFile(m_dir.filePath(QStringLiteral("err-bank.txt"))),
             fixtures::headerLines("bank.d10") + "1)  2. Sound 02  \r\n");
}

// A list its bank's folder does not take (a folder in its place) goes, after the error box,
// into the folder the user chooses for it, under its own name.
void TestExport::listGoesToAnotherFolderWhereItsOwnTakesNone()
{
    repairBank(QStringLiteral("bank.d10"), fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    QDir(m_dir.path()).mkdir(QStringLiteral("err-bank.txt"));
    QTemporaryDir elsewhere;
    // Forgets requests made so far, so that the count below covers the list save alone.
    m_program->requests.clear();
    // The answer has to be set before the click, because click() returns only after its handler
    // has run.
    m_program->answerChooser(elsewhere.path());

    m_program->button("btnFileSave")->click();

    QCOMPARE(m_program->errors.size(), 1);
    QCOMPARE(m_program->requests.size(), 1);
    QVERIFY(m_program->requests.constFirst().folder);
    QCOMPARE(m_program->requests.constFirst().fileName, QStringLiteral("err-bank.txt"));
    const QString moved = elsewhere.filePath(QStringLiteral("err-bank.txt"));
    QCOMPARE(m_program->informations.size(), 2); // the repair's, then the list's
    // Away from the bank the message carries the full path, not just the file name as it does
    // beside the bank.
    QCOMPARE(m_program->informations.last(),
             QString::fromStdString(bank::listSavedMessage(moved.toStdString())));
    QCOMPARE(fixtures::readFile(moved),
             fixtures::headerLines("bank.d10") + "1)  2. Sound 02  \r\n");
}

// A scan that failed leaves the bank unchecked, whatever an earlier scan of it found: after a
// copy that failed, the bank removed and a repair that could not open it, nothing is saved.
void TestExport::failedScanForgetsTheEarlierCount()
{
    QDir(m_dir.path()).mkdir(QStringLiteral("corr-bank.d10"));
    const QString path = m_dir.filePath(QStringLiteral("bank.d10"));
    fixtures::writeFile(path, fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    m_program->chooseBank(path);
    m_program->button("btnSave")->click(); // the copy fails: the button stays
    QVERIFY(QFile::remove(path));
    m_program->button("btnSave")->click(); // the scan fails
    // One error from the copy, then one from opening the removed bank.
    QCOMPARE(m_program->errors.size(), 2);
    QVERIFY(m_program->errors.last().startsWith("Cannot open file"));

    m_program->button("btnFileSave")->click();
    // The first scan did count an error, so a count kept from it would lead to a save here instead
    // of this message.
    QCOMPARE(m_program->informations,
             QStringList{"Nothing to save.\r\nFile \"bank.d10\" has not been checked yet."});
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("err-bank.txt"))));
}

// An earlier full report is never replaced by a list of header lines that reports nothing.
void TestExport::chooseOtherBankKeepsEarlierReport()
{
    repairBank(QStringLiteral("bank.d10"), fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    m_program->button("btnFileSave")->click();
    const QString report = m_dir.filePath(QStringLiteral("err-bank.txt"));
    const QByteArray full = fixtures::readFile(report);

    // The chooser returns no path, and the message below still names bank.d10 but calls it
    // unchecked: clicking Button1 is enough to drop the count.
    m_program->answerChooser(std::nullopt);
    m_program->button("Button1")->click();
    m_program->button("btnFileSave")->click();

    QCOMPARE(m_program->informations.last(),
             QStringLiteral("Nothing to save.\r\nFile \"bank.d10\" has not been checked yet."));
    QCOMPARE(fixtures::readFile(report), full);
}

void TestExport::failures_data()
{
    // "%1" stands for the full path of the list, which is known only at run time because the
    // folder is temporary; the full-disk message has no path to fill in.
    QTest::addColumn<QString>("inTheWay");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a file the user may not write")
        << "read-only"
        << "Cannot create file \"%1\". Permission denied.";
    QTest::newRow("a folder") << "folder"
                              << "Cannot create file \"%1\". Is a directory.";
    QTest::newRow("a full disk, over an earlier list") << "full"
                                                       << "Stream write error.";
}

void TestExport::failures()
{
    QFETCH(QString, inTheWay);
    QFETCH(QString, shown);
    // The repair comes before any obstacle is set up, so only the list save can meet it.
    repairBank(QStringLiteral("bank.d10"), fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    const QByteArray list = m_program->listBytes();
    const QString target = m_dir.filePath(QStringLiteral("err-bank.txt"));
    FaultyFiles faults;
    if (inTheWay == QLatin1String("read-only")) {
        fixtures::writeFile(target, Bytes{'o', 'l', 'd'});
        faults.refuseWriteAccess = true; // as the system answers for a read-only file, root too
        shown = shown.arg(target);
    } else if (inTheWay == QLatin1String("folder")) {
        QDir(m_dir.path()).mkdir(QStringLiteral("err-bank.txt"));
        shown = shown.arg(target);
    }
    if (inTheWay == QLatin1String("full")) {
        fixtures::writeFile(target, Bytes{'o', 'l', 'd'});
        // The write fails after the save has begun, and "old" must still be in the file
        // afterwards, so the earlier list may not be emptied before the new one is written.
        faults.failAt(FaultyFiles::Write, 0, ENOSPC);
    }
    const int messagesBefore = m_program->informations.size();

    m_program->button("btnFileSave")->click();

    QCOMPARE(m_program->errors, QStringList{shown});
    QCOMPARE(m_program->informations.size(), messagesBefore);
    QCOMPARE(m_program->listBytes(), list);
    // The list and its count of 1 outlive the failure, which leaves the user able to save again.
    QCOMPARE(m_program->Form1->checkedErrorCount(), std::optional<int>(1));
    if (inTheWay != QLatin1String("folder"))
        QCOMPARE(fixtures::readFile(target), QByteArray("old"));
    // Nothing half-written may stay behind, under a hidden name either. Entries come sorted by
    // name, and the Files filter leaves out the folder standing at err-bank.txt.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).join(' '),
             QStringLiteral("bank.d10 corr-bank.d10") +
                 (inTheWay == QLatin1String("folder") ? "" : " err-bank.txt"));
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
