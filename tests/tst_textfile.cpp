/*
 * Saves texts through bank::saveTextFile into one temporary folder and reads the files back byte
 * for byte. The first test covers saves that succeed, over a missing, a longer or a shorter file.
 * The second drives the save into refusals and injected faults, compares the message of the
 * bank::FileFailure thrown, then checks that the bank kept its contents.
 */
#include "support/BankFiles.h"
#include "support/FaultyFiles.h"

#include <bank/failure.h>
#include <files/text_file.h>

#include <QTemporaryDir>
#include <QTest>

class TestTextFile : public QObject
{
    Q_OBJECT

private slots:
    void writesExactlyTheText_data();
    void writesExactlyTheText();
    void failures_data();
    void failures();

private:
    // Shared by the rows of both tests, so what one row leaves behind is still there for the next.
    QTemporaryDir m_dir;
};

void TestTextFile::writesExactlyTheText_data()
{
    QTest::addColumn<QByteArray>("before"); // what the file held, or "<missing>"
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("new file") << QByteArray("<missing>") << QByteArray("a\r\nb\r\n");
    // 5000 bytes shrink to 20 here; without truncation the other 4980 would show up in the
    // comparison.
    QTest::newRow("longer old file is emptied first")
        << QByteArray(5000, 'x') << QByteArray("1)  2. Piano 1    \r\n");
    QTest::newRow("every byte value") << QByteArray("old") << [] {
        QByteArray all;
        for (int byte = 0; byte < 256; ++byte)
            all.append(static_cast<char>(byte));
        return all;
    }();
    QTest::newRow("empty text leaves an empty file") << QByteArray("old") << QByteArray();
}

void TestTextFile::writesExactlyTheText()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, text);
    const QString path = m_dir.filePath(QStringLiteral("err-%1.txt").arg(QTest::currentDataTag()));
    if (before != "<missing>")
        fixtures::writeFile(path, fixtures::Bytes(before.begin(), before.end()));

    // The length is passed along because the row with all 256 byte values starts with a zero byte,
    // where a plain C string would end.
    bank::saveTextFile(fixtures::native(path), std::string_view(text.data(), text.size()), {},
                       std::nullopt);
    QCOMPARE(fixtures::readFile(path), text);
}

void TestTextFile::failures_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a folder of that name") << "taken"
                                           << "Cannot create file \"%1\". Is a directory";
    QTest::newRow("folder missing") << "nowhere/err-x.txt"
                                    << "Cannot create file \"%1\". No such file or directory";
    QTest::newRow("the bank itself, through a link")
        << "err-linked.txt"
        << "Cannot create file \"%1\". It is a bank, which is never written over";
    QTest::newRow("a device in the file's place")
        << "/dev/full"
        << "Cannot create file \"%1\". Not a regular file";
    QTest::newRow("a write that fails") << "write:err-x.txt"
                                        << "Stream write error";
    QTest::newRow("a sync over an earlier file that fails")
        << "sync:err-old.txt"
        << "Cannot create file \"%1\". Input/output error";
}

void TestTextFile::failures()
{
    QFETCH(QString, target);
    QFETCH(QString, expected);
    const QString bank = m_dir.filePath(QStringLiteral("linked.d10"));
    fixtures::writeFile(bank, fixtures::cleanBank(100));
    // The link's path differs from the bank's, so comparing names would not be enough to refuse
    // this target.
    QFile::link(bank, m_dir.filePath(QStringLiteral("err-linked.txt")));
    QDir(m_dir.path()).mkdir(QStringLiteral("taken"));
    FaultyFiles faults;
    if (target.startsWith(QLatin1String("write:")))
        faults.failAt(FaultyFiles::Write, 0, ENOSPC);
    if (target.startsWith(QLatin1String("sync:"))) {
        faults.failAt(FaultyFiles::Fdatasync, 0, EIO);
        fixtures::writeFile(m_dir.filePath(QStringLiteral("err-old.txt")), {'o', 'l', 'd'});
    }
    // "write:err-x.txt" has its colon at 5 and becomes "err-x.txt". Without a colon indexOf gives
    // -1, and mid(0) keeps the whole target.
    target = target.mid(target.indexOf(QLatin1Char(':')) + 1);
    const QString path = target.startsWith(QLatin1Char('/')) ? target : m_dir.filePath(target);

    try {
        const std::string banks[] = {fixtures::native(bank)};
        bank::saveTextFile(fixtures::native(path), "text", bank::identitiesOf(banks), std::nullopt);
        QFAIL("the save did not fail");
    } catch (const bank::FileFailure &failure) {
        // "Stream write error" has no %1, so arg() returns it unchanged and merely logs a warning.
        QCOMPARE(QString::fromUtf8(failure.what()), expected.arg(path));
    }
    QCOMPARE(fixtures::readFile(bank), fixtures::asByteArray(fixtures::cleanBank(100)));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("err-x.txt"))));
    // Rows before the sync one find no such file, and both sides read "<missing>". Where it
    // exists, it must still hold the old three bytes.
    QCOMPARE(fixtures::readFile(m_dir.filePath(QStringLiteral("err-old.txt"))),
             QFile::exists(m_dir.filePath(QStringLiteral("err-old.txt"))) ? "old" : "<missing>");
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
