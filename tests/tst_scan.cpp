/*
 * Checks the scan below the window: which offsets of a bank count as errors, which sound each one
 * belongs to, and how an error line is put together. Most scans go through scanFile, which writes
 * the bytes to a temporary file and reads them back with a new BankFile and RepairSession, and
 * countsBySlot turns the result into one string to compare. Tests that need one BankFile for
 * several banks, or a file that cannot be opened, call the scan directly.
 */
#include "support/BankFiles.h"

#include <bank/failure.h>
#include <bank/scan.h>
#include <bank/text_controls.h>
#include <files/bank_file.h>

#include <QTemporaryDir>
#include <QTest>

#include <map>

#include <sys/stat.h>

using fixtures::Bytes;

Q_DECLARE_METATYPE(Bytes)

namespace {

// "slot:count" for every slot with errors, as one comparable string.
QString countsBySlot(const bank::ScanResult &scan)
{
    // The map keeps slots in ascending order, so the text does not depend on the order of the
    // errors. Slots without errors are left out, and a clean scan gives an empty string.
    std::map<int, int> counts;
    // Sounds are numbered from 1 and slots from 0: an error in sound 64 is shown under slot 63.
    for (const bank::FoundError &error : scan.found)
        ++counts[error.sound - 1];
    QStringList shown;
    for (const auto &[slot, count] : counts)
        shown << QStringLiteral("%1:%2").arg(slot).arg(count);
    return shown.join(QLatin1Char(' '));
}

} // namespace

class TestScan : public QObject
{
    Q_OBJECT

private slots:
    void errorLine_data();
    void errorLine();
    void examinedRange_data();
    void examinedRange();
    void everyExaminedPositionSet();
    void nameIsTenRawBytes();

    void readLeavesNothingOfAnEarlierBank();
    void longBankFillsOnlyTheImage();
    void openFailures_data();
    void openFailures();

private:
    // Writes over any earlier file of that name, so data rows can share one. The session gets the
    // bare name, while the scan gets the full path.
    bank::ScanResult scanFile(const QString &name, const Bytes &bytes)
    {
        fixtures::writeFile(m_dir.filePath(name), bytes);
        bank::RepairSession session(name.toStdString(), bank::visibleText);
        return bank::BankFile().scan(fixtures::native(m_dir.filePath(name)), session);
    }

    QTemporaryDir m_dir;
};

void TestScan::errorLine_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("sound");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("sound below 10: two blanks")
        << 3 << 7 << QByteArray("Strings 1 ") << QByteArray("3)  7. Strings 1 ");
    QTest::newRow("sound 9") << 1 << 9 << QByteArray("ABCDEFGHIJ")
                             << QByteArray("1)  9. ABCDEFGHIJ");
    QTest::newRow("sound 10: one blank")
        << 2 << 10 << QByteArray("ABCDEFGHIJ") << QByteArray("2) 10. ABCDEFGHIJ");
    QTest::newRow("separator follows the sound, not the count")
        << 12 << 23 << QByteArray("Brass     ") << QByteArray("12) 23. Brass     ");
    QTest::newRow("largest count")
        << 15744 << 64 << QByteArray("Last      ") << QByteArray("15744) 64. Last      ");
    // Both lengths are given because the name holds a zero byte, where QByteArray would otherwise
    // stop. The name has 10 bytes, and the prefix of count, bracket, blanks, sound and full stop
    // adds 7, which makes 17.
    QTest::newRow("name bytes kept as they are")
        << 4 << 5 << QByteArray("A\0\xFE\x80\r\nxyz\x01", 10)
        << QByteArray("4)  5. A\0\xFE\x80\r\nxyz\x01", 17);
}

void TestScan::errorLine()
{
    QFETCH(int, count);
    QFETCH(int, sound);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, line);
    const std::string built =
        bank::errorLine(count, sound, std::string_view(name.data(), name.size()));
    QCOMPARE(QByteArray(built.data(), static_cast<qsizetype>(built.size())), line);
}

// The rows mark the edges of the examined range. For slot s it runs from s * 256 + 11 to s * 256 +
// 256 inclusive, so it skips most of the slot's own name and ends on the first name byte of the
// next slot.
void TestScan::examinedRange_data()
{
    QTest::addColumn<QList<int>>("errorOffsets");
    QTest::addColumn<QString>("counts");

    QTest::newRow("bytes 11 and 12 of slot 1") << QList<int>{267, 268} << "1:2";
    QTest::newRow("first examined byte of slot 0") << QList<int>{11} << "0:1";
    QTest::newRow("next slot's first name byte counts for the slot before")
        << QList<int>{256} << "0:1";
    // 256 * 63 is 16128, which is also 62 * 256 + 256, the last position of slot 62.
    QTest::newRow("first name byte of slot 63") << QList<int>{256 * 63} << "62:1";
    QTest::newRow("first byte after the sounds counts for sound 64") << QList<int>{16384} << "63:1";
    QTest::newRow("slot byte 10 is never examined") << QList<int>{10, 266, 256 * 63 + 10} << "";
    QTest::newRow("name bytes 1 to 9 are never examined")
        << QList<int>{257, 261, 265, 256 * 40 + 1, 256 * 40 + 9} << "";
    // Offset 0 is a first name byte like 256, but there is no slot before it to count it for.
    QTest::newRow("offset 0 is never examined") << QList<int>{0} << "";
    QTest::newRow("past the first byte after the sounds") << QList<int>{16385, 20000, 29440} << "";
    // 11 and 255 fall in slot 0, 267 in slot 1, 2660 in slot 10 as its byte 100, and 16383 in slot
    // 63 as its byte 255.
    QTest::newRow("several slots")
        << QList<int>{11, 255, 256 + 11, 256 * 10 + 100, 16383} << "0:2 1:1 10:1 63:1";
}

// Through the repair command's own scan of a bank file, as the window and the command line run
// it.
void TestScan::examinedRange()
{
    QFETCH(QList<int>, errorOffsets);
    QFETCH(QString, counts);
    Bytes bytes = fixtures::cleanBank();
    for (int offset : errorOffsets)
        bytes[offset] = bank::ErrorByte;
    QCOMPARE(countsBySlot(scanFile(QStringLiteral("range.d10"), bytes)), counts);
}

void TestScan::everyExaminedPositionSet()
{
    const bank::ScanResult scan =
        scanFile(QStringLiteral("full.d10"), fixtures::everyExaminedPositionBank());
    QStringList expected;
    // Offsets 11 to 256 of a slot, both included, are 246 positions.
    for (int slot = 0; slot < bank::SoundCount; ++slot)
        expected << QStringLiteral("%1:246").arg(slot);
    QCOMPARE(countsBySlot(scan), expected.join(QLatin1Char(' ')));
    QCOMPARE(scan.errorCount(), 64 * 246);
    // Errors are numbered through the whole bank, not afresh for each sound, so the last number
    // equals the total. Its offset is 63 * 256 + 256 = 16384.
    QCOMPARE(scan.found.back().number, 64 * 246);
    QCOMPARE(scan.found.back().offset, std::uint64_t{16384});
}

void TestScan::nameIsTenRawBytes()
{
    Bytes bytes = fixtures::cleanBank();
    const char raw[10] = {'A', 0, '\xFE', '\x80', '\r', '\n', ' ', ' ', '\xFF', 'z'};
    // Slot 5 starts at 1280, and its name is the first ten bytes there. The zero byte and the line
    // break must come back unchanged, so the expected string is built with its length.
    std::copy_n(raw, 10, bytes.begin() + 256 * 5);
    const std::string name = bank::soundName(fixtures::imageOf(bytes), 5);
    QCOMPARE(name.size(), std::size_t{10});
    QCOMPARE(name, std::string(raw, 10));
    // The neighbouring name is untouched. Slot 6 holds sound 7, and its name is padded with blanks
    // to ten bytes.
    QCOMPARE(bank::soundName(fixtures::imageOf(bytes), 6), std::string("Sound 07  "));
}

// One repair object serves a whole batch: a bank never shows what an earlier, longer one left.
void TestScan::readLeavesNothingOfAnEarlierBank()
{
    const QString longPath = m_dir.filePath(QStringLiteral("long.d10"));
    const QString shortPath = m_dir.filePath(QStringLiteral("short.d10"));
    const QString emptyPath = m_dir.filePath(QStringLiteral("empty.d10"));
    fixtures::writeFile(longPath, fixtures::withErrorsAt(fixtures::cleanBank(), {300, 301, 16384}));
    // Only 200 bytes, all within slot 0. Had the long bank's bytes stayed behind, slots 1 and 63
    // would show up again in this scan.
    Bytes shortBank(200, 'x');
    shortBank[150] = bank::ErrorByte;
    fixtures::writeFile(shortPath, shortBank);
    fixtures::writeFile(emptyPath, Bytes{});

    bank::BankFile repair;
    bank::RepairSession session("b.d10", bank::visibleText);
    QCOMPARE(countsBySlot(repair.scan(fixtures::native(longPath), session)),
             QStringLiteral("1:2 63:1"));
    const bank::ScanResult shortScan = repair.scan(fixtures::native(shortPath), session);
    QCOMPARE(countsBySlot(shortScan), QStringLiteral("0:1"));
    QCOMPARE(shortScan.found[0].name, std::string(10, 'x'));
    // Fills the image with errors once more, so that the empty file is tested against leftovers
    // and not against the short bank.
    repair.scan(fixtures::native(longPath), session);
    QVERIFY(repair.scan(fixtures::native(emptyPath), session).clean());
}

void TestScan::longBankFillsOnlyTheImage()
{
    // 16384 is the last offset examined, so it must still be found in a longer file, while the two
    // errors added beyond the image must not be.
    Bytes bytes = fixtures::withErrorsAt(fixtures::cleanBank(bank::ImageSize + 300000), {16384});
    bytes[bank::ImageSize + 10] = bank::ErrorByte;
    bytes[bank::ImageSize + 290000] = bank::ErrorByte; // past the first read too
    QCOMPARE(countsBySlot(scanFile(QStringLiteral("huge.d10"), bytes)), QStringLiteral("63:1"));
}

// In each row %1 stands for the absolute path, including the row that opens the file by a relative
// name.
void TestScan::openFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing") << "gone.d10"
                             << "Cannot open file \"%1\". No such file or directory";
    QTest::newRow("a folder") << "folder.d10"
                              << "Cannot open file \"%1\". Is a directory";
    // Opening a FIFO for reading normally blocks until something opens it for writing. Nothing
    // does so here, so a blocking open would hang the test.
    QTest::newRow("a FIFO, without waiting for a writer")
        << "fifo.d10"
        << "Cannot open file \"%1\". Not a regular file";
    QTest::newRow("a device") << "/dev/null"
                              << "Cannot open file \"%1\". Not a regular file";
    QTest::newRow("relative name, shown absolute")
        << "relative:gone.d10"
        << "Cannot open file \"%1\". No such file or directory";
}

void TestScan::openFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Runs again for each row. From the second row on the folder and the FIFO already exist and
    // both calls fail, which does no harm because their results are not used.
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.d10"));
    ::mkfifo(fixtures::native(m_dir.filePath(QStringLiteral("fifo.d10"))).c_str(), 0600);
    QString path = name.startsWith(QLatin1Char('/')) ? name : m_dir.filePath(name);
    QString opened = path;
    // The prefix is a marker of nine characters and no part of the file name. The scan gets the
    // rest as a relative name, and path keeps the absolute form expected in the message.
    if (name.startsWith(QLatin1String("relative:"))) {
        QDir::setCurrent(m_dir.path());
        opened = name.mid(9);
        path = m_dir.filePath(opened);
    }

    bank::RepairSession session("b.d10", bank::visibleText);
    try {
        bank::BankFile().scan(fixtures::native(opened), session);
        // Reached only if the scan returns without throwing.
        QFAIL("the open did not fail");
    } catch (const bank::FileFailure &failure) {
        QCOMPARE(QString::fromUtf8(failure.what()), expected.arg(path));
    }
}

// No widgets are used here, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestScan)
#include "tst_scan.moc"
