#include "support/BankFiles.h"
#include "support/FaultyFiles.h"

#include <bank/errors.h>
#include <bank/bank_repair.h>
#include <bank/repair_copy.h>
#include <bank/text_file.h>

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using fixtures::Bytes;

namespace {

const Bytes Bank = fixtures::withErrorsAt(fixtures::cleanBank(20000), {300, 5000, 19999});
const QByteArray ListText = "Brindle Sound bank \"b.d10\".\r\nline\r\n";
const QByteArray Earlier = "an earlier, good file";

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

// The repaired copy and the error list file are written new and put in place only when
// complete: whatever fails, an earlier file of that name stays and nothing else is left.
class TestOutputs : public QObject
{
    Q_OBJECT

private slots:
    void anyFailedCallLeavesEarlierFile_data();
    void anyFailedCallLeavesEarlierFile();
    void linkInTheOutputsPlaceIsReplaced_data();
    void linkInTheOutputsPlaceIsReplaced();
    void replacedFileKeepsItsPermissions();
    void readErrorsAreFailures();
    void errorTexts_data();
    void errorTexts();

private:
    // Writes the output of `kind` ("corr" or "err") for the bank in `folder`.
    static void writeOutput(const QString &kind, const QString &folder)
    {
        const std::string bankPath = fixtures::native(folder + "/b.d10");
        if (kind == QLatin1String("corr"))
            bank::writeRepairedCopy(bankPath, fixtures::native(folder + "/corr-b.d10"));
        else
            bank::saveTextFile(fixtures::native(folder + "/err-b.txt"),
                               std::string_view(ListText.data(), ListText.size()), {});
    }
    static QString outputName(const QString &kind)
    {
        return kind == QLatin1String("corr") ? QStringLiteral("corr-b.d10")
                                             : QStringLiteral("err-b.txt");
    }
};

void TestOutputs::anyFailedCallLeavesEarlierFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("earlier"); // a file of the output's name exists
    QTest::addColumn<bool>("unnamed"); // the file system makes unnamed files

    for (const char *kind : {"corr", "err"})
        for (bool earlier : {false, true})
            for (bool unnamed : {true, false})
                QTest::addRow("%s-, %s, %s", kind, earlier ? "over an earlier file" : "new name",
                              unnamed ? "unnamed file" : "hidden temporary name")
                    << QString::fromLatin1(kind) << earlier << unnamed;
}

void TestOutputs::anyFailedCallLeavesEarlierFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, earlier);
    QFETCH(bool, unnamed);
    const QByteArray expected =
        kind == QLatin1String("corr") ? fixtures::asByteArray(bank::repairBytes(Bank)) : ListText;

    // Which operations the write goes through: the data is synced only over an earlier file,
    // an unnamed file is linked, and a rename puts a file in place over an earlier one or
    // from its hidden name.
    const bool expectedInUse[FaultyFiles::OperationCount] = {
        kind == QLatin1String("corr"), true, earlier, true, unnamed, earlier || !unnamed};
    for (int operation = 0; operation < FaultyFiles::OperationCount; ++operation) {
        for (int call = 0;; ++call) {
            QTemporaryDir dir;
            fixtures::writeFile(dir.filePath("b.d10"), Bank);
            const QString output = dir.filePath(outputName(kind));
            if (earlier)
                fixtures::writeFile(output, Bytes(Earlier.begin(), Earlier.end()));
            const QStringList before = entries(dir.path());

            bool failed = false;
            bool fired = false;
            {
                FaultyFiles faults;
                faults.readLimit = 4096;
                faults.refuseUnnamedFiles = !unnamed;
                faults.failAt(static_cast<FaultyFiles::Operation>(operation), call, EIO);
                try {
                    writeOutput(kind, dir.path());
                } catch (const bank::FileError &) {
                    failed = true;
                }
                fired = faults.fired();
            }
            const QString where = QStringLiteral("operation %1, call %2").arg(operation).arg(call);
            if (!fired) {
                // Past the last call of this operation: the output is complete and in place.
                QVERIFY2(!failed, qPrintable(where));
                QVERIFY2((call > 0) == expectedInUse[operation], qPrintable(where));
                QCOMPARE(fixtures::readFile(output), expected);
                QCOMPARE(entries(dir.path()), QStringList({"b.d10", outputName(kind)}));
                break;
            }
            QVERIFY2(failed, qPrintable(where));
            QVERIFY2(entries(dir.path()) == before, qPrintable(where));
            QCOMPARE(fixtures::readFile(output), earlier ? Earlier : QByteArray("<missing>"));
            QCOMPARE(fixtures::readFile(dir.filePath("b.d10")), fixtures::asByteArray(Bank));
        }
    }
}

void TestOutputs::linkInTheOutputsPlaceIsReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    QTest::newRow("corr-, a link to another file") << "corr"
                                                   << "other";
    QTest::newRow("err-, a link to another file") << "err"
                                                  << "other";
    QTest::newRow("corr-, a link to /dev/null") << "corr"
                                                << "/dev/null";
    QTest::newRow("err-, a link to a folder") << "err"
                                              << "folder";
}

void TestOutputs::linkInTheOutputsPlaceIsReplaced()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath("b.d10"), Bank);
    fixtures::writeFile(dir.filePath("other"), Bytes{'k', 'e', 'e', 'p'});
    QDir(dir.path()).mkdir("folder");
    const QString output = dir.filePath(outputName(kind));
    QVERIFY(QFile::link(target.startsWith('/') ? target : dir.filePath(target), output));

    writeOutput(kind, dir.path());

    QVERIFY(!QFileInfo(output).isSymLink());
    QCOMPARE(fixtures::readFile(output), kind == QLatin1String("corr")
                                             ? fixtures::asByteArray(bank::repairBytes(Bank))
                                             : ListText);
    QCOMPARE(fixtures::readFile(dir.filePath("other")), QByteArray("keep"));
    QVERIFY(QDir(dir.filePath("folder")).isEmpty());
}

void TestOutputs::replacedFileKeepsItsPermissions()
{
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath("b.d10"), Bank);
    for (const QString &kind : {QStringLiteral("corr"), QStringLiteral("err")}) {
        const QString output = dir.filePath(outputName(kind));
        fixtures::writeFile(output, Bytes{1});
        QVERIFY(::chmod(fixtures::native(output).c_str(), 0640) == 0);
        writeOutput(kind, dir.path());
        struct stat status
        {
        };
        QVERIFY(::stat(fixtures::native(output).c_str(), &status) == 0);
        QCOMPARE(status.st_mode & 07777, mode_t{0640});
    }
}

// A read that fails, at the start or part-way, ends the scan and the copy with a failure.
void TestOutputs::readErrorsAreFailures()
{
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath("b.d10"), Bank);
    const std::string bankPath = fixtures::native(dir.filePath("b.d10"));
    for (int call : {0, 1}) {
        FaultyFiles faults;
        faults.readLimit = 4096;
        faults.failAt(FaultyFiles::Read, call, EIO);
        bank::BankImage image{};
        try {
            bank::readBankImage(bankPath, image);
            QFAIL("the scan went on after a read error");
        } catch (const bank::FileError &failure) {
            QCOMPARE(QString::fromUtf8(failure.what()),
                     QStringLiteral("Cannot read file \"%1\". Input/output error")
                         .arg(dir.filePath("b.d10")));
        }
    }
    FaultyFiles faults;
    faults.failAt(FaultyFiles::Read, 0, EIO);
    QVERIFY_THROWS_EXCEPTION(
        bank::InOutError,
        bank::writeRepairedCopy(bankPath, fixtures::native(dir.filePath("corr-b.d10"))));
    QVERIFY(!QFile::exists(dir.filePath("corr-b.d10")));
}

void TestOutputs::errorTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("ENOENT") << ENOENT << 2 << "File not found";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 3 << "Invalid filename";
    QTest::newRow("EMFILE") << EMFILE << 4 << "Too many open files";
    QTest::newRow("EACCES") << EACCES << 5 << "File access denied";
    QTest::newRow("a folder in the way") << EISDIR << 5 << "File access denied";
    QTest::newRow("ENOSPC") << ENOSPC << 101 << "Disk full";
    // Errors the table does not map read as the system says, never as one of its texts.
    QTest::newRow("EIO, number 5") << EIO << EIO << "Input/output error";
    QTest::newRow("ENXIO, number 6") << ENXIO << ENXIO << "No such device or address";
    QTest::newRow("EFBIG") << EFBIG << EFBIG << "File too large";
}

void TestOutputs::errorTexts()
{
    QFETCH(int, error);
    QFETCH(int, code);
    QFETCH(QString, text);
    const bank::InOutError failure(error);
    QCOMPARE(failure.code(), code);
    QCOMPARE(QString::fromUtf8(failure.what()), text);
}

QTEST_GUILESS_MAIN(TestOutputs)
#include "tst_outputs.moc"
