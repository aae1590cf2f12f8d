/*
 * Runs the program's repair from choosing a bank to the files left on disk. A test writes a bank
 * into a temporary folder, chooses it and clicks btnSave, then compares the error list, the
 * recorded messages, the button's state and the copy with what is expected. The folder outlives
 * the single test, so init clears the copy's place and builds a new Program before each test
 * function or data row. Failures come from real obstacles, such as a removed bank, or from
 * FaultyFiles, which has to be armed before the click.
 */
#include "support/BankFiles.h"
#include "support/FaultyFiles.h"
#include "support/Program.h"

#include <bank/messages.h>

#include <bank/repair_copy.h>

#include <QTemporaryDir>
#include <QTest>

using fixtures::Bytes;

namespace {

// The list's text before the first error line. It takes up three lines, which is why
// everyExaminedPositionSet finds the first error line at index 3.
const QByteArray Header = fixtures::headerLines("bank.d10");

} // namespace

class TestRepairCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_program.reset(); }

    void cleanBank();
    void errorsFound_data();
    void errorsFound();
    void namesWithUnusualBytes();
    void everyExaminedPositionSet();
    void bankGoneBeforeRepair();
    void readErrors_data();
    void readErrors();
    void repairedCopyCannotBeCreated_data();
    void repairedCopyCannotBeCreated();
    void copyLandsBesideBankOutsideCurrentDirectory();
    void aFolderThatTakesNoCopyOffersAnother();
    void runAgainAfterFailureAppendsNewSeries();

private:
    QString bankPath() const { return m_dir.filePath(QStringLiteral("bank.d10")); }
    QString repairedPath() const { return m_dir.filePath(QStringLiteral("corr-bank.d10")); }
    // Needs m_program, so it can be called only between init and cleanup. The bank is written
    // before it is chosen, so the program is handed a path that exists.
    void chooseBankWith(const Bytes &bytes)
    {
        fixtures::writeFile(bankPath(), bytes);
        m_program->chooseBank(bankPath());
    }

    std::unique_ptr<Program> m_program;
    // QtTest runs the whole class on one object, so this folder and whatever a test leaves in it
    // are still there for the next test.
    QTemporaryDir m_dir;
};

void TestRepairCommand::init()
{
    m_program = std::make_unique<Program>();
    // Some tests leave a file under this name and others a folder. QFile::remove takes away the
    // file and removeRecursively the folder, so both calls are needed for a clean start.
    QFile::remove(repairedPath());
    QDir(repairedPath()).removeRecursively();
}

void TestRepairCommand::cleanBank()
{
    // Error bytes only where the scan never looks: reported clean and not copied.
    chooseBankWith(fixtures::withErrorsAt(fixtures::cleanBank(), {0, 266, 257, 16385, 29000}));
    m_program->button("btnSave")->click();

    QCOMPARE(m_program->informations,
             QStringList{QString::fromStdString(bank::noErrorsMessage("bank.d10"))});
    // Recorded while the message was up: the button is still enabled then, and the next check
    // finds it disabled once the message is gone.
    QCOMPARE(m_program->buttonEnabledDuringMessage, QList<bool>{true});
    QVERIFY(!m_program->button("btnSave")->isEnabled());
    QVERIFY(!QFile::exists(repairedPath()));
    QCOMPARE(m_program->listBytes(), Header);
    QVERIFY(m_program->Memo1()->isHidden());
    // Zero stands for a finished scan that found nothing. A scan that could not be done gives
    // nullopt instead, as bankGoneBeforeRepair checks.
    QCOMPARE(m_program->Form1->checkedErrorCount(), std::optional<int>(0));
}

void TestRepairCommand::errorsFound_data()
{
    QTest::addColumn<QList<int>>("errorOffsets");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("count");

    // 267 is 256 + 11, so it is byte 11 of the second 256-byte slot. Sounds are numbered from 1,
    // which makes it sound 2.
    QTest::newRow("one error") << QList<int>{267} << QByteArray("1)  2. Sound 02  \r\n") << 1;
    // Six offsets give five lines, because 20000 lies beyond 16384, the last offset examined. 8 *
    // 256 + 50 falls in sound 9 and 9 * 256 + 11 in sound 10, where the line changes from two
    // blanks to one.
    QTest::newRow("sounds 2, 9, 10 and 64, and one outside the examined ranges")
        << QList<int>{267, 268, 8 * 256 + 50, 9 * 256 + 11, 16384, 20000}
        << QByteArray("1)  2. Sound 02  \r\n2)  2. Sound 02  \r\n3)  9. Sound 09  \r\n"
                      "4) 10. Sound 10  \r\n5) 64. Sound 64  \r\n")
        << 5;
    // 3 * 256 is 768, the first name byte of sound 4, yet it is counted for sound 3. Offset 788 is
    // counted for sound 4 itself, whose line shows the overwritten first letter as \xFE.
    QTest::newRow("first name byte of the next sound")
        << QList<int>{3 * 256, 3 * 256 + 20}
        << QByteArray("1)  3. Sound 03  \r\n2)  4. \xFEound 04  \r\n") << 2;
}

void TestRepairCommand::errorsFound()
{
    QFETCH(QList<int>, errorOffsets);
    QFETCH(QByteArray, lines);
    QFETCH(int, count);
    Bytes bank = fixtures::cleanBank(bank::ImageSize + 1000);
    // A file longer than a whole bank: the message says how long it is.
    const QString message =
        QString::fromStdString(bank::repairedMessage("bank.d10", count, "corr-bank.d10") + "\r\n" +
                               bank::bankSizeNote(bank.size()));
    for (int offset : errorOffsets)
        bank[offset] = bank::ErrorByte;
    chooseBankWith(bank);

    m_program->button("btnSave")->click();

    QCOMPARE(m_program->listBytes(), Header + lines);
    QVERIFY(!m_program->Memo1()->isHidden());
    QCOMPARE(m_program->informations, QStringList{message});
    QVERIFY(m_program->errors.isEmpty());
    QVERIFY(!m_program->button("btnSave")->isEnabled());
    // The expected bytes come from repairBytes too, so this proves that the copy holds that
    // function's result, not that the function repairs correctly.
    QCOMPARE(fixtures::readFile(repairedPath()), fixtures::asByteArray(bank::repairBytes(bank)));
    QCOMPARE(fixtures::readFile(bankPath()), fixtures::asByteArray(bank)); // never touched
}

void TestRepairCommand::namesWithUnusualBytes()
{
    chooseBankWith(fixtures::unusualNamesBank());

    m_program->button("btnSave")->click();

    QCOMPARE(m_program->listBytes(), Header + fixtures::unusualNamesLines());
}

void TestRepairCommand::everyExaminedPositionSet()
{
    chooseBankWith(fixtures::everyExaminedPositionBank());

    m_program->button("btnSave")->click();

    QCOMPARE(m_program->Form1->checkedErrorCount(), std::optional<int>(64 * 246));
    const QList<QByteArray> lines = m_program->listBytes().split('\n');
    // Three header lines, 64 * 246 = 15744 error lines, and an empty piece after the last line
    // break. Splitting at \n leaves the \r at the end of each line.
    QCOMPARE(lines.size(), 3 + 64 * 246 + 1);
    QCOMPARE(lines.at(3), QByteArray("1)  1. Sound 01  \r"));
    // The name of sound 64 starts at 63 * 256 = 16128, which is examined as part of sound 63, so
    // its first letter is an error byte. Sound 1 keeps its S because offset 0 is not examined.
    QCOMPARE(lines.at(3 + 64 * 246 - 1), QByteArray("15744) 64. \xFE"
                                                    "ound 64  \r"));
    QVERIFY(m_program->informations.value(0).startsWith("File \"bank.d10\" has 15744 errors."));
}

void TestRepairCommand::bankGoneBeforeRepair()
{
    chooseBankWith(fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    // Removed after it was chosen, so the failure comes with the press and not with the choice.
    QFile::remove(bankPath());

    m_program->button("btnSave")->click();

    QCOMPARE(
        m_program->errors,
        QStringList{
            QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(bankPath())});
    QVERIFY(m_program->informations.isEmpty());
    QCOMPARE(m_program->listBytes(), Header);
    QCOMPARE(m_program->Form1->checkedErrorCount(), std::nullopt);
    QVERIFY(m_program->button("btnSave")->isEnabled());
    QVERIFY(!QFile::exists(repairedPath()));
}

void TestRepairCommand::readErrors_data()
{
    // The bank is read once: its first read serves the scan, the later ones only the copy.
    QTest::addColumn<int>("failingRead");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("lines");

    QTest::newRow("during the scan")
        << 0 << "Cannot read file \"%1\". Input/output error." << QByteArray();
    // Reads are counted from 0, so 1 is the second. The scan is finished by then, and its error
    // line is already in the list when the copy fails.
    QTest::newRow("during the copy")
        << 1 << "Input/output error." << QByteArray("1)  2. Sound 02  \r\n");
}

// A read error is a failure, never "no errors" or a short list.
void TestRepairCommand::readErrors()
{
    QFETCH(int, failingRead);
    QFETCH(QString, shown);
    QFETCH(QByteArray, lines);
    fixtures::writeFile(repairedPath(), Bytes{'o', 'l', 'd'});
    // A bank of 1 << 20 bytes is too long for a single read, so there is a second read to fail.
    chooseBankWith(fixtures::withErrorsAt(fixtures::cleanBank(1 << 20), {300}));
    FaultyFiles faults;
    faults.failAt(FaultyFiles::Read, failingRead, EIO);

    m_program->button("btnSave")->click();

    // The text for the copy has no %1. QString::arg then returns it unchanged, with a warning in
    // the test log, so one expression serves both rows.
    QCOMPARE(m_program->errors, QStringList{shown.arg(bankPath())});
    QVERIFY(m_program->informations.isEmpty());
    QCOMPARE(m_program->listBytes(), Header + lines);
    QVERIFY(m_program->button("btnSave")->isEnabled());
    // A failed repair must leave an earlier copy as it was, neither emptied nor partly
    // overwritten.
    QCOMPARE(fixtures::readFile(repairedPath()), QByteArray("old"));
}

void TestRepairCommand::repairedCopyCannotBeCreated_data()
{
    QTest::addColumn<QString>("inTheWay");
    QTest::newRow("a folder named like the copy") << "folder";
    QTest::newRow("a file named like the copy that the user may not write") << "read-only";
}

void TestRepairCommand::repairedCopyCannotBeCreated()
{
    QFETCH(QString, inTheWay);
    FaultyFiles faults;
    if (inTheWay == QLatin1String("read-only")) {
        fixtures::writeFile(repairedPath(), Bytes{1, 2, 3});
        faults.refuseWriteAccess = true; // as the system answers for a read-only file, root too
    } else {
        QDir(m_dir.path()).mkdir(QStringLiteral("corr-bank.d10"));
    }
    chooseBankWith(fixtures::withErrorsAt(fixtures::cleanBank(), {300}));

    m_program->button("btnSave")->click();

    // The table's text, and on a line of its own which file it is about.
    QCOMPARE(m_program->errors, QStringList{"File access denied.\r\n" + repairedPath()});
    QVERIFY(m_program->informations.isEmpty());
    QCOMPARE(m_program->listBytes(), Header + "1)  2. Sound 02  \r\n");
    // The scan succeeded even though the copy did not, so its count is kept and the button stays
    // enabled for another try.
    QCOMPARE(m_program->Form1->checkedErrorCount(), std::optional<int>(1));
    QVERIFY(m_program->button("btnSave")->isEnabled());
    if (inTheWay == QLatin1String("read-only"))
        QCOMPARE(fixtures::readFile(repairedPath()), QByteArray("\x01\x02\x03"));
}

// A bank on read-only media: after the error box, a folder chosen for the copy takes it, under
// its own name; the press adds one series to the list, and the message names where the copy
// went. Cancelled, the chooser leaves things as the failure left them.
void TestRepairCommand::aFolderThatTakesNoCopyOffersAnother()
{
    const Bytes bank = fixtures::withErrorsAt(fixtures::cleanBank(), {300});
    chooseBankWith(bank);
    QTemporaryDir elsewhere;
    const QString moved = elsewhere.filePath(QStringLiteral("corr-bank.d10"));
    // The cancelled round has to come first: it leaves the button enabled for the second press,
    // while a successful copy disables it. Errors and requests are cleared for each round, but the
    // list and the informations carry over.
    for (const bool answered : {false, true}) {
        m_program->errors.clear();
        m_program->requests.clear();
        FaultyFiles faults;
        // Every file the program would make in the bank's folder is refused, as on a
        // write-protected card; the bank itself is read.
        faults.readOnlyFolder = QDir(m_dir.path()).canonicalPath().toStdString();
        // nullopt stands for a cancelled chooser.
        m_program->answerChooser(answered ? std::optional<QString>(elsewhere.path())
                                          : std::nullopt);

        m_program->button("btnSave")->click();

        QCOMPARE(m_program->errors.size(), 1);
        QVERIFY2(m_program->errors.constFirst().endsWith(repairedPath()),
                 qPrintable(m_program->errors.constFirst()));
        QCOMPARE(m_program->requests.size(), 1);
        QVERIFY(m_program->requests.constFirst().folder);
        QCOMPARE(m_program->requests.constFirst().fileName, QStringLiteral("corr-bank.d10"));
        QCOMPARE(m_program->requests.constFirst().initialDir, m_dir.path());
        // One series for each press, the repair done again elsewhere adding none.
        QCOMPARE(m_program->listBytes(),
                 Header + QByteArray("1)  2. Sound 02  \r\n").repeated(answered ? 2 : 1));
        QVERIFY(!QFile::exists(repairedPath()));
        QCOMPARE(QFile::exists(moved), answered);
    }
    QCOMPARE(fixtures::readFile(moved), fixtures::asByteArray(bank::repairBytes(bank)));
    // A single message after two presses shows that the cancelled round gave none. It names the
    // copy by its full path, where a copy beside the bank is named by file name alone.
    QCOMPARE(m_program->informations, QStringList{QString::fromStdString(bank::repairedMessage(
                                          "bank.d10", 1, moved.toStdString()))});
    QVERIFY(!m_program->button("btnSave")->isEnabled());
}

void TestRepairCommand::copyLandsBesideBankOutsideCurrentDirectory()
{
    const Bytes bank = fixtures::withErrorsAt(fixtures::cleanBank(), {300});
    chooseBankWith(bank);
    QTemporaryDir elsewhere;
    // The current directory belongs to the whole process and is not set back here, so tests that
    // run later must name their files by full path, as bankPath and repairedPath do.
    QDir::setCurrent(elsewhere.path());
    // A clean decoy with the same name. If the program looked the bank up by its bare name, it
    // would read this one, find no errors and write no copy.
    fixtures::writeFile(elsewhere.filePath(QStringLiteral("bank.d10")), fixtures::cleanBank());

    m_program->button("btnSave")->click();

    QCOMPARE(fixtures::readFile(repairedPath()), fixtures::asByteArray(bank::repairBytes(bank)));
    QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("corr-bank.d10"))));
}

void TestRepairCommand::runAgainAfterFailureAppendsNewSeries()
{
    QDir(m_dir.path()).mkdir(QStringLiteral("corr-bank.d10"));
    const Bytes bank = fixtures::withErrorsAt(fixtures::cleanBank(), {300});
    chooseBankWith(bank);
    m_program->button("btnSave")->click();
    QDir(repairedPath()).removeRecursively();

    m_program->button("btnSave")->click();

    // The first press listed its error before the copy failed. The second adds to that list and
    // starts counting at 1 again.
    QCOMPARE(m_program->listBytes(), Header + "1)  2. Sound 02  \r\n1)  2. Sound 02  \r\n");
    QCOMPARE(m_program->informations.size(), 1);
    QVERIFY(!m_program->button("btnSave")->isEnabled());
    QCOMPARE(fixtures::readFile(repairedPath()), fixtures::asByteArray(bank::repairBytes(bank)));
}

// The slots run in the order the class declares them, which differs from the order of their
// definitions above.
QTEST_MAIN(TestRepairCommand)
#include "tst_repair_command.moc"
