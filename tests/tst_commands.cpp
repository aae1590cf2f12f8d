/*
 * Calls the bank library directly, without starting a program: the scan, the wording of lists and
 * messages, the names given to outputs and archive entries, the order of a run, and repairs on
 * real files. Table rows set fixed bytes against what the library returns. For a repair the target
 * paths are settled first, BankFile then scans the bank and writes the copy, and the RepairSession
 * it worked on afterwards decides about saving the error list. Two tests reuse one BankFile or one
 * RepairSession, to show that nothing of an earlier bank remains.
 */
#include "support/BankFiles.h"
#include "support/SlicedSource.h"

#include <bank/batch.h>
#include <bank/error_list.h>
#include <bank/failure.h>
#include <bank/messages.h>
#include <bank/repair_copy.h>
#include <bank/scan.h>
#include <bank/text_controls.h>
#include <cli/terminal_text.h>
#include <files/bank_file.h>
#include <files/list_export.h>
#include <files/perform.h>

#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

using fixtures::Bytes;

namespace {

using fixtures::bytesOf;

// An archive's names with text tables of ASCII alone: no other composed form, lower case of A to
// Z; its files are the test's.
class AsciiArchive : public bank::ArchiveFiles
{
public:
    // Naming entries must not touch any content. Should it ever ask for a source or a sink, the
    // exception fails the test.
    bank::BankSource &source(const std::string &) override { throw std::logic_error("unread"); }
    bank::OutputSink &sink() override { throw std::logic_error("unwritten"); }
    bank::OutputSink &listSink() override { throw std::logic_error("unwritten"); }

protected:
    std::string composed(const std::string &text) const override { return text; }
    std::string lowered(const std::string &text) const override { return plainLetters(text); }
};

} // namespace

// The slots run in the order declared here, and the _data slots fill the tables of their
// namesakes.
class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void scanNumbersEveryErrorByte();
    void listTextIsTheWindowsList();
    void messages_data();
    void messages();
    void archiveNamesItsEntries_data();
    void archiveNamesItsEntries();
    void runTakesFilesInAFileManagersOrder();
    void fullStop_data();
    void fullStop();
    void commands_data();
    void commands();
    void oneRepairServesBanksInTurn();
    void sessionShowsNamesByItsRule_data();
    void sessionShowsNamesByItsRule();

private:
    QTemporaryDir m_dir;
};

void TestCommands::scanNumbersEveryErrorByte()
{
    // The first name byte of sound 4 counts for sound 3, with sound 3's name.
    const Bytes bytes = fixtures::withErrorsAt(fixtures::cleanBank(), {268, 267, 3 * 256, 16384});
    // The offsets go in unsorted, 268 before 267, and come out in file order, numbered from 1.
    // Offset 768 opens the fourth block of 256 bytes yet belongs to sound 3, and 16384, which is
    // 64 times 256, to sound 64 in the same way.
    const bank::ScanResult scan = bank::scanImage(fixtures::imageOf(bytes));

    QCOMPARE(scan.errorCount(), 4);
    QStringList found;
    // The name is read as 10 bytes whatever it holds. Its two padding blanks and the separator
    // make the three blanks before each offset.
    for (const bank::FoundError &error : scan.found)
        found << QStringLiteral("%1 %2 %3 %4")
                     .arg(error.number)
                     .arg(error.sound)
                     .arg(QString::fromLatin1(error.name.data(), 10))
                     .arg(error.offset);
    QCOMPARE(found, QStringList({"1 2 Sound 02   267", "2 2 Sound 02   268", "3 3 Sound 03   768",
                                 "4 64 Sound 64   16384"}));
    QCOMPARE(bank::errorLine(scan.found.at(2)), std::string("3)  3. Sound 03  "));
    QVERIFY(bank::scanImage(fixtures::imageOf(fixtures::cleanBank())).clean());
}

// The text the command line saves is the window's list after a repair, byte for byte.
void TestCommands::listTextIsTheWindowsList()
{
    // The texts of the header lines, pinned here once.
    QCOMPARE(bytesOf(bank::newErrorList("bank.d10")),
             QByteArray("Brindle Sound bank \"bank.d10\".\r\nLIST OF SOUNDS with ERRORS:\r\n\r\n"));
    const bank::ScanResult scan = bank::scanImage(fixtures::imageOf(fixtures::unusualNamesBank()));
    QCOMPARE(bytesOf(bank::errorListText("bank.d10", scan)),
             fixtures::headerLines("bank.d10") + fixtures::unusualNamesLines());
    // A result without errors still gives the header lines. The lone byte C4 is not UTF-8 and must
    // reach the header unchanged.
    QCOMPARE(bytesOf(bank::errorListText("\xC4.d10", bank::ScanResult{})),
             fixtures::headerLines("\xC4.d10"));
}

// The library is called while the rows are built, so messages() has nothing to do but compare.
// Sentences within one message are parted by \r\n, whatever the system.
void TestCommands::messages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("no errors") << bytesOf(bank::noErrorsMessage("a.d10"))
                               << QByteArray("File \"a.d10\" has no errors.");
    QTest::newRow("one error, not put into the singular")
        << bytesOf(bank::repairedMessage("a.d10", 1, "corr-a.d10"))
        << QByteArray("File \"a.d10\" has 1 errors.\r\nCorrected file was saved as "
                      "\"corr-a.d10\" !!!");
    QTest::newRow("many errors") << bytesOf(bank::repairedMessage("My.old.D10", 15744,
                                                                  "corr-My.old.D10"))
                                 << QByteArray("File \"My.old.D10\" has 15744 errors.\r\nCorrected "
                                               "file was saved as \"corr-My.old.D10\" !!!");
    QTest::newRow("nothing to save")
        << bytesOf(bank::nothingToSaveMessage("a.d10"))
        << QByteArray("Nothing to save.\r\nFile \"a.d10\" has no errors.");
    QTest::newRow("nothing to save, not checked")
        << bytesOf(bank::notCheckedMessage("a.d10"))
        << QByteArray("Nothing to save.\r\nFile \"a.d10\" has not been checked yet.");
    QTest::newRow("list saved, a blank before the full stop")
        << bytesOf(bank::listSavedMessage("err-a.txt"))
        << QByteArray("Error list was saved to file \"err-a.txt\" .");
    // A run over many banks: its rows and totals, plurals right.
    QTest::newRow("row, written into the archive")
        << bytesOf(bank::writtenRow({"d/corr-a.d10", "d/err-a.txt"}, true))
        << QByteArray("in the archive as \"d/corr-a.d10\" and \"d/err-a.txt\"");
    QTest::newRow("row, written beside the bank")
        << bytesOf(bank::writtenRow({"corr-a.d10"}, false))
        << QByteArray("beside the bank as \"corr-a.d10\"");
    QTest::newRow("row, not written")
        << bytesOf(bank::notWrittenRow("cancelled")) << QByteArray("not written: cancelled");
    QTest::newRow("one repair cancelled") << bytesOf(bank::copyCancelledText())
                                          << QByteArray("Cancelled: no repaired copy was made.");
    // The nine numbers are, in order: banks, repaired, without errors, failed, cancelled, not
    // started, other files skipped, names not read in full, and error bytes. A zero is still said
    // for repaired, without errors and failed, while the cancelled, not started and unread name
    // parts drop out.
    QTest::newRow("totals, one of each")
        << bytesOf(bank::runTotals({1, 1, 0, 0, 0, 0, 1, 0, 1}))
        << QByteArray("1 bank: 1 repaired, 0 without errors, 0 failed; 1 other file skipped; 1 "
                      "error byte in all.");
    // The parts add up to the banks: 0 + 3 + 1 + 2 + 14 = 20.
    QTest::newRow("totals, a cancelled run")
        << bytesOf(bank::runTotals({20, 0, 3, 1, 2, 14, 2, 1, 40}))
        << QByteArray("20 banks: 0 repaired, 3 without errors, 1 failed, 2 cancelled, 14 not "
                      "started; 2 other files skipped; 1 file with a name this browser could not "
                      "read in full; 40 error bytes in all.");
    // Where a run's outputs went, or why none did.
    QTest::newRow("no bank among one file")
        << bytesOf(bank::noBankText(1))
        << QByteArray("No bank was repaired: the file you chose is not a .d10 bank file.");
    QTest::newRow("no bank among many")
        << bytesOf(bank::noBankText(3))
        << QByteArray("No bank was repaired: none of the 3 files you chose is a .d10 bank file.");
    QTest::newRow("run cancelled, into an archive")
        << bytesOf(bank::runCancelledText(true)) << QByteArray("Cancelled: no archive was made.");
    QTest::newRow("run cancelled, into a folder")
        << bytesOf(bank::runCancelledText(false))
        << QByteArray("Cancelled: the files written before stay complete; the bank being "
                      "repaired got none.");
    QTest::newRow("archive saved")
        << bytesOf(bank::archiveSavedAsText("out.zip"))
        << QByteArray("The archive, with every file written, was saved as \"out.zip\".");
    // The page's words on saving, sizes rounded as it says them.
    QTest::newRow("a copy too large, MiB rounded up")
        << bytesOf(bank::tooLargeText((512ULL << 20) + 1, false))
        << QByteArray("A repaired copy of 513 MiB is more than this browser can save from a page, "
                      "so none was made. Repair the bank with the command line program "
                      "brindle-fixer-cli instead.");
    // 5 << 28 bytes are 1.25 GiB, said as 1.3, and one byte under 1.5 GiB is said as 1.5. The text
    // is made although the first size is the smaller one, so comparing the two is left to the
    // caller.
    QTest::newRow("an archive without room, GiB to a tenth, a half rounded up")
        << bytesOf(bank::noRoomText(5ULL << 28, (3ULL << 29) - 1, true))
        << QByteArray("The archive of these banks' outputs could come to 1.3 GiB, more room than "
                      "this browser has left for the page (1.5 GiB), so none was made. Make room, "
                      "choose fewer banks at a time, or repair them with the command line program "
                      "brindle-fixer-cli.");
    QTest::newRow("archive not saved")
        << bytesOf(bank::notSavedText("Quota exceeded", true))
        << QByteArray("The archive could not be saved: Quota exceeded");
    QTest::newRow("no file chosen for the copy")
        << bytesOf(bank::noFileChosenText(false))
        << QByteArray("The repaired copy was not saved: no file was chosen for it.");
    // The first argument counts the banks already done, so 0 of 12 is shown as bank 1.
    QTest::newRow("a run's progress, the bank being begun counted")
        << bytesOf(bank::runProgressText(0, 12, "a/b.d10")) << QByteArray("Bank 1 of 12: a/b.d10");
    QTest::newRow("check, clean") << bytesOf(bank::checkSummary("b/a.d10", 0))
                                  << QByteArray("b/a.d10: no errors");
    QTest::newRow("check, errors")
        << bytesOf(bank::checkSummary("b/a.d10", 3)) << QByteArray("b/a.d10: 3 errors");
}

void TestCommands::messages()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, expected);
    QCOMPARE(message, expected);
}

// The refusal column is an errno value, with 0 for a name that is accepted. The entry name is
// compared in both cases.
void TestCommands::archiveNamesItsEntries_data()
{
    QTest::addColumn<QByteArray>("bankPath");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("refusal");

    QTest::newRow("folders kept") << QByteArray("a/b/x.d10") << QByteArray("a/b/corr-x.d10") << 0;
    // The parts "..", "." and the empty one between two slashes are dropped, so an unpacked
    // archive stays within its folder.
    QTest::newRow("no folder climbed out of or named nothing")
        << QByteArray("../a/./b//x.d10") << QByteArray("a/b/corr-x.d10") << 0;
    // The backslash and the colon become underscores, while the slash goes on separating folders.
    // The bytes 01 and 7F give one underscore each, and so does the pair C2 85, which is a single
    // control character. The letter C3 A9 stays.
    QTest::newRow("separators and controls of any system")
        << QByteArray("a\\b:c/x\x01\x7f\xc2\x85\xc3\xa9.d10")
        << QByteArray("a_b_c/corr-x___\xc3\xa9.d10") << 0;
    // The limit applies to the name with its prefix: 5 + 250 + 4 is 259 bytes, over the 255
    // allowed.
    QTest::newRow("a name no disk takes")
        << QByteArray(250, 'n') + ".d10" << QByteArray("corr-") + QByteArray(250, 'n') + ".d10"
        << ENAMETOOLONG;
    // 5 + 246 + 4 is exactly 255, the longest name accepted.
    QTest::newRow("a name of 255 bytes")
        << QByteArray(246, 'n') + ".d10" << QByteArray("corr-") + QByteArray(246, 'n') + ".d10"
        << 0;
}

void TestCommands::archiveNamesItsEntries()
{
    QFETCH(QByteArray, bankPath);
    QFETCH(QByteArray, entry);
    QFETCH(int, refusal);
    AsciiArchive archive;
    const bank::Outputs outputs = archive.outputsOf(bankPath.toStdString());
    QCOMPARE(QByteArray::fromStdString(outputs.repaired.path), entry);
    QCOMPARE(archive.refusedName(outputs.repaired.path), refusal);
    // Two entries that differ in letter case alone are one.
    QCOMPARE(archive.key(outputs.repaired.path), archive.key(entry.toUpper().toStdString()));
}

// A run takes its files as a file manager shows them: numbers by value, letter case aside, and
// names equal but for it in an order of their own.
void TestCommands::runTakesFilesInAFileManagersOrder()
{
    std::vector<bank::RunFile> files;
    for (const char *path : {"b10.d10", "notes.txt", "B2.d10", "b2.d10", "b01.d10", "a/z.d10",
                             "b 3.d10", "b1.d10", "b1a.d10", "b.d10"})
        files.push_back({path, 0, {}});
    // Sorting is all that happens here: notes.txt keeps its place in the run although it is no
    // bank. Equal numbers are told apart by their zeros, b01 before b1, and names that differ in
    // case alone by the capital, B2 before b2.
    bank::inRunOrder(files);
    QStringList order;
    for (const bank::RunFile &file : files)
        order << QString::fromStdString(file.path);
    QCOMPARE(order, QStringList({"a/z.d10", "b 3.d10", "b.d10", "b01.d10", "b1.d10", "b1a.d10",
                                 "B2.d10", "b2.d10", "b10.d10", "notes.txt"}));
}

// The last byte decides: codes from 47 up get a full stop, and codes up to 46 do not. The rows for
// codes 46 and 47 pin that border from both sides.
void TestCommands::fullStop_data()
{
    QTest::addColumn<QByteArray>("failure");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("letter") << QByteArray("File not found") << QByteArray("File not found.");
    QTest::newRow("digit") << QByteArray("I/O error 21") << QByteArray("I/O error 21.");
    QTest::newRow("slash, code 47") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("full stop, code 46") << QByteArray("Done.") << QByteArray("Done.");
    QTest::newRow("quote, code 34") << QByteArray("Cannot \"x\"") << QByteArray("Cannot \"x\"");
    QTest::newRow("blank") << QByteArray("x ") << QByteArray("x ");
    // Without a last byte there is nothing to judge, so an empty text stays empty.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // The last byte, A4, has to be compared as an unsigned value. As a signed char it would be
    // negative, fall below 46 and get no full stop.
    QTest::newRow("a byte above 127") << QByteArray("B\xC3\xA4") << QByteArray("B\xC3\xA4.");
}

void TestCommands::fullStop()
{
    QFETCH(QByteArray, failure);
    QFETCH(QByteArray, shown);
    QCOMPARE(bytesOf(bank::withFullStop(failure.toStdString())), shown);
}

// The written column names the folder, within the test's own, where both outputs must appear.
// Empty, it means that no file may be written.
void TestCommands::commands_data()
{
    QTest::addColumn<int>("errorCount");
    QTest::addColumn<bool>("intoFolder"); // else beside the bank
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("repairMessage");
    QTest::addColumn<QByteArray>("saveMessage");

    QTest::newRow("clean") << 0 << false << QString() << QByteArray("File \"b.d10\" has no errors.")
                           << QByteArray("Nothing to save.\r\nFile \"b.d10\" has no errors.");
    QTest::newRow("errors, beside the bank")
        << 2 << false << "banks"
        << QByteArray(
               "File \"b.d10\" has 2 errors.\r\nCorrected file was saved as \"corr-b.d10\" !!!")
        << QByteArray("Error list was saved to file \"err-b.txt\" .");
    // Written elsewhere than beside the bank, the messages say where.
    QTest::newRow("errors, into a folder")
        << 2 << true << "out"
        << QByteArray("File \"b.d10\" has 2 errors.\r\nCorrected file was saved as "
                      "\"%OUT%/corr-b.d10\" !!!")
        << QByteArray("Error list was saved to file \"%OUT%/err-b.txt\" .");
}

// Takes one bank through a repair and then the saving of its list. For the clean row an error byte
// is put at 266, just before 267, the lowest offset that scanNumbersEveryErrorByte sees counted.
// Offsets 300 and 301 give the two errors of the other rows.
void TestCommands::commands()
{
    QFETCH(int, errorCount);
    QFETCH(bool, intoFolder);
    QFETCH(QString, written);
    QFETCH(QByteArray, repairMessage);
    QFETCH(QByteArray, saveMessage);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("banks"));
    QDir(dir.path()).mkpath(QStringLiteral("out"));
    // Without errors in the scanned ranges the bank is reported clean, whatever lies elsewhere.
    const Bytes bytes = fixtures::withErrorsAt(
        fixtures::cleanBank(), errorCount ? std::initializer_list<std::size_t>{300, 301}
                                          : std::initializer_list<std::size_t>{266});
    const std::string bankPath = fixtures::native(dir.filePath(QStringLiteral("banks/b.d10")));
    fixtures::writeFile(dir.filePath(QStringLiteral("banks/b.d10")), bytes);
    // An empty folder makes outputsFor place the outputs beside the bank.
    const std::string folder = intoFolder ? fixtures::native(dir.filePath("out")) : std::string();

    bank::BankFile repair;
    bank::RepairSession session("b.d10", bank::visibleText);
    const bank::Outputs outputs = bank::outputsFor(bankPath, folder);
    // The repair has to come before saveErrorList: it leaves its scan in the session, and a
    // session without a scan refuses to save a list, as sessionShowsNamesByItsRule shows.
    const bank::RepairResult repaired = repair.repair(bankPath, session, {}, outputs.repaired);
    QVERIFY(!repaired.failure);
    QCOMPARE(repaired.errorCount, std::optional<int>(errorCount));
    QCOMPARE(repaired.listShows, errorCount > 0);
    // The text to save is handed in by the caller, so the file must hold exactly these bytes and
    // not a list made anew from the scan. For a clean bank this is no failure: the message says
    // why, and nothing is written.
    const bank::RepairResult saved =
        bank::saveErrorList(bankPath, session, "list\r\n", outputs.errorList, repair.bankAccess());
    QVERIFY(!saved.failure);

    QCOMPARE(bytesOf(repaired.message), repairMessage.replace("%OUT%", folder.c_str()));
    QCOMPARE(bytesOf(saved.message), saveMessage.replace("%OUT%", folder.c_str()));
    if (written.isEmpty()) {
        QVERIFY(repaired.written.empty() && saved.written.empty());
        QCOMPARE(QDir(dir.filePath("banks")).entryList(QDir::Files), QStringList{"b.d10"});
    } else {
        const QString where = dir.filePath(written);
        QCOMPARE(repaired.written,
                 std::vector<std::string>{fixtures::native(where + "/corr-b.d10")});
        QCOMPARE(saved.written, std::vector<std::string>{fixtures::native(where + "/err-b.txt")});
        QCOMPARE(fixtures::readFile(where + "/corr-b.d10"),
                 fixtures::asByteArray(bank::repairBytes(bytes)));
        QCOMPARE(fixtures::readFile(where + "/err-b.txt"), QByteArray("list\r\n"));
    }
    // Checked in every row: the bank itself is never changed.
    QCOMPARE(fixtures::readFile(dir.filePath(QStringLiteral("banks/b.d10"))),
             fixtures::asByteArray(bytes));
}

// The buffers are kept from bank to bank: nothing of one bank may reach the next one's copy.
void TestCommands::oneRepairServesBanksInTurn()
{
    QTemporaryDir dir;
    // The largest bank, 307277 bytes, comes first and shorter ones follow, so bytes left in a
    // buffer would show up in a later copy. Errors sit on the last byte of the first and third
    // banks, at 307276 and 399, and at ImageSize in the last bank, the first byte beyond the
    // image.
    const std::vector<Bytes> banks = {
        fixtures::withErrorsAt(fixtures::cleanBank(300 * 1024 + 77),
                               {300, 200000, 300 * 1024 + 76}),
        fixtures::withErrorsAt(fixtures::cleanBank(), {5000}),
        fixtures::withErrorsAt(fixtures::cleanBank(400), {11, 399}),
        fixtures::cleanBank(200), // clean: no copy
        fixtures::withErrorsAt(fixtures::cleanBank(bank::ImageSize + 1), {300, bank::ImageSize}),
    };
    // One BankFile serves the whole loop, which is the point of the test, while each bank gets a
    // session of its own.
    bank::BankFile repair;
    for (std::size_t number = 0; number < banks.size(); ++number) {
        const QString path = dir.filePath(QStringLiteral("b%1.d10").arg(number));
        fixtures::writeFile(path, banks[number]);
        bank::RepairSession session(QFileInfo(path).fileName().toStdString(), bank::visibleText);
        const bank::RepairResult result = repair.repair(
            fixtures::native(path), session, {}, bank::outputsFor(fixtures::native(path)).repaired);
        const bank::ScanResult expected = bank::scanImage(fixtures::imageOf(banks[number]));
        QCOMPARE(QByteArray::fromStdString(result.list),
                 QByteArray::fromStdString(bank::withErrorLines({}, expected)));
        const bool clean = expected.clean();
        const QString copy = dir.filePath(QStringLiteral("corr-b%1.d10").arg(number));
        // A clean bank must leave no copy, and readFile gives "<missing>" for a file that does not
        // exist.
        QCOMPARE(fixtures::readFile(copy),
                 clean ? QByteArray("<missing>")
                       : fixtures::asByteArray(bank::repairBytes(banks[number])));
    }
}

// The main function needs no more than the class definition, so the members defined below it are
// run as well.
QTEST_GUILESS_MAIN(TestCommands)
// Every name in the session's messages passes its front end's rule, and what the export may
// save is the session's decision: nothing before a completed scan, nothing after a clean one.
void TestCommands::sessionShowsNamesByItsRule_data()
{
    QTest::addColumn<bool>("terminal"); // the command line's rule; else the window's
    QTest::addColumn<QByteArray>("name");
    // The name under test holds a line feed and U+009B, which is C2 9B in UTF-8. The terminal rule
    // spells out every byte of both. The window's rule shows the picture character U+240A for the
    // line feed and the code point in angle brackets for the other.
    QTest::newRow("on a terminal") << true << QByteArray("a\\x0A\\xC2\\x9B.d10");
    QTest::newRow("on screen") << false << QByteArray("a\xE2\x90\x8A<U+009B>.d10");
}

void TestCommands::sessionShowsNamesByItsRule()
{
    QFETCH(bool, terminal);
    QFETCH(QByteArray, name);
    bank::RepairSession session("a\n\xC2\x9B.d10",
                                terminal ? cli::terminalText : bank::visibleText);
    // whyNothingToSave() holds a text as long as there is nothing to save. Before a scan the
    // reason is that the bank has not been checked.
    QCOMPARE(bytesOf(session.whyNothingToSave().value_or("")),
             "Nothing to save.\r\nFile \"" + name + "\" has not been checked yet.");
    const fixtures::Bytes clean = fixtures::cleanBank();
    SlicedSource cleanSource(clean, clean.size());
    bank::perform(*session.check({}), cleanSource);
    QCOMPARE(bytesOf(session.whyNothingToSave().value_or("")),
             "Nothing to save.\r\nFile \"" + name + "\" has no errors.");
    const fixtures::Bytes damaged = fixtures::withErrorsAt(fixtures::cleanBank(), {300});
    SlicedSource damagedSource(damaged, damaged.size());
    // The same session checks a second bank, whose result has to replace the clean one. After that
    // there is something to save, and the reason is gone.
    bank::perform(*session.check({}), damagedSource);
    QVERIFY(!session.whyNothingToSave());
    QCOMPARE(bytesOf(session.repairMessage("corr-a\n\xC2\x9B.d10")),
             "File \"" + name + "\" has 1 errors.\r\nCorrected file was saved as \"corr-" + name +
                 "\" !!!");
    // The four characters ".d10" are cut from the expected name to make room for ".txt". The
    // control characters in the middle must be shown by the same rule in the names of the outputs.
    QCOMPARE(bytesOf(session.listSavedMessage("err-a\n\xC2\x9B.txt")),
             "Error list was saved to file \"err-" + name.left(name.size() - 4) + ".txt\" .");
}

#include "tst_commands.moc"
