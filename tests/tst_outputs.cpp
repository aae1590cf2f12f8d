#include "support/FaultyFiles.h"
#include "support/RepairedBanks.h"

#include <bank/batch.h>
#include <bank/failure.h>
#include <bank/messages.h>
#include <bank/names.h>
#include <bank/repair_copy.h>
#include <bank/text_controls.h>
#include <files/bank_file.h>
#include <files/batch_files.h>
#include <files/perform.h>
#include <files/readers.h>
#include <files/text_file.h>

#include <QTemporaryDir>
#include <QTest>

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>

using fixtures::Bytes;

namespace {

const Bytes Bank = fixtures::withErrorsAt(fixtures::cleanBank(20000), {300, 5000, 19999});
const QByteArray ListText = "Brindle Sound bank \"b.d10\".\r\nline\r\n";
const QByteArray Earlier = "an earlier, good file";

mode_t modeOf(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(fixtures::native(path).c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The access control list of the file at `path`, as text; empty where there is none.
QByteArray accessListOf(const std::string &path)
{
    const acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (!acl)
        return {};
    char *text = ::acl_to_text(acl, nullptr);
    const QByteArray result(text ? text : "");
    ::acl_free(text);
    ::acl_free(acl);
    return result;
}

// A test folder is made for its owner alone; where what others may do with a bank is tested,
// they must be able to reach it.
void openToAll(const QTemporaryDir &dir)
{
    QVERIFY(::chmod(fixtures::native(dir.path()).c_str(), 0755) == 0);
}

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
    void replacedFileKeepsItsPermissions_data();
    void replacedFileKeepsItsPermissions();
    void newOutputTakesTheBanksPermissions_data();
    void newOutputTakesTheBanksPermissions();
    void newOutputTakesTheBanksAccessList();
    void replacedFileKeepsItsOwner();
    void copyGoesOnlyToWhoMayReadTheBank_data();
    void copyGoesOnlyToWhoMayReadTheBank();
    void foldersOfARunWalkedOncePerFolder();
    void accessFailures_data();
    void accessFailures();
    void fileSystemWithoutPermissions_data();
    void fileSystemWithoutPermissions();
    void longNamesWorkEveryTime_data();
    void longNamesWorkEveryTime();
    void outputNameTooLong();
    void failedNewFileIsRemoved_data();
    void failedNewFileIsRemoved();
    void hiddenFileRemovedAfterFailure_data();
    void hiddenFileRemovedAfterFailure();
    void readErrorsAreFailures();
    void bankChangedWhileRead_data();
    void bankChangedWhileRead();
    void errorTexts_data();
    void errorTexts();

private:
    // Writes the output of `kind` ("corr" or "err") for the bank in `folder`.
    static void writeOutput(const QString &kind, const QString &folder)
    {
        if (kind == QLatin1String("corr"))
            fixtures::repairBank(folder + "/b.d10");
        else
            bank::saveTextFile(fixtures::native(folder + "/err-b.txt"),
                               std::string_view(ListText.data(), ListText.size()), {},
                               fixtures::accessOf(folder + "/b.d10"));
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
    const bool corr = kind == QLatin1String("corr");
    bool expectedInUse[FaultyFiles::OperationCount] = {};
    // Every new file takes its access list from the bank's, read as the bank is opened; the
    // bits alone are set only where a file system keeps no lists, and nobody else is asked
    // whether they may read the bank where the folder and the earlier file are the process's.
    for (const FaultyFiles::Operation always :
         {FaultyFiles::Open, FaultyFiles::Write, FaultyFiles::Close, FaultyFiles::Fstatat,
          FaultyFiles::SetAcl, FaultyFiles::GetAcl})
        expectedInUse[always] = true;
    // The export does not read the bank: the scan that its list comes from did.
    expectedInUse[FaultyFiles::Read] = corr;
    // Only an earlier file is synced, checked for write access, and has its owner kept.
    for (const FaultyFiles::Operation overEarlier :
         {FaultyFiles::Fdatasync, FaultyFiles::Faccessat, FaultyFiles::Fchown})
        expectedInUse[overEarlier] = earlier;
    expectedInUse[FaultyFiles::Linkat] = unnamed;
    expectedInUse[FaultyFiles::Renameat] = earlier || !unnamed;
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
                } catch (const bank::FileFailure &) {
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

void TestOutputs::replacedFileKeepsItsPermissions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("earlierMode");
    QTest::addColumn<int>("bankMode");
    QTest::addColumn<int>("keptMode");

    for (const char *kind : {"corr", "err"}) {
        // More than the umask lets a new file have: kept all the same.
        QTest::addRow("%s-, 0666", kind) << kind << 0666 << 0666 << 0666;
        QTest::addRow("%s-, 0640", kind) << kind << 0640 << 0644 << 0640;
        // Never more readable than the bank: an earlier copy open to all, of a private bank.
        QTest::addRow("%s-, 0644 of a 0600 bank", kind) << kind << 0644 << 0600 << 0600;
        // A planted setuid file must never become a program that runs as whoever repairs.
        QTest::addRow("%s-, setuid 04755", kind) << kind << 04755 << 0755 << 0755;
        QTest::addRow("%s-, setgid 02770", kind) << kind << 02770 << 0770 << 0770;
        QTest::addRow("%s-, sticky 01666", kind) << kind << 01666 << 0666 << 0666;
    }
}

void TestOutputs::replacedFileKeepsItsPermissions()
{
    QFETCH(QString, kind);
    QFETCH(int, earlierMode);
    QFETCH(int, bankMode);
    QFETCH(int, keptMode);
    const mode_t umaskBefore = ::umask(022);
    QTemporaryDir dir;
    openToAll(dir);
    fixtures::writeFile(dir.filePath("b.d10"), Bank);
    QVERIFY(::chmod(fixtures::native(dir.filePath("b.d10")).c_str(), mode_t(bankMode)) == 0);
    const QString output = dir.filePath(outputName(kind));
    fixtures::writeFile(output, Bytes{1});
    QVERIFY(::chmod(fixtures::native(output).c_str(), static_cast<mode_t>(earlierMode)) == 0);

    writeOutput(kind, dir.path());
    ::umask(umaskBefore);

    QCOMPARE(modeOf(output), mode_t(keptMode));
    QVERIFY(fixtures::readFile(output) != QByteArray(1, '\x01'));
}

// A new output is no more readable than its bank, as cp makes a copy: the bank's bits less the
// umask (and less setuid, setgid and sticky), always writable by its owner, and the bank's
// access control list.
void TestOutputs::newOutputTakesTheBanksPermissions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("bankMode");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");

    for (const char *kind : {"corr", "err"}) {
        QTest::addRow("%s-, private bank", kind) << kind << 0600 << 022 << 0600;
        QTest::addRow("%s-, bank for its group", kind) << kind << 0640 << 022 << 0640;
        QTest::addRow("%s-, bank open to all, umask 077", kind) << kind << 0644 << 077 << 0600;
        QTest::addRow("%s-, read-only bank", kind) << kind << 0444 << 022 << 0644;
        QTest::addRow("%s-, setuid bank", kind) << kind << 04755 << 022 << 0755;
    }
}

void TestOutputs::newOutputTakesTheBanksPermissions()
{
    QFETCH(QString, kind);
    QFETCH(int, bankMode);
    QFETCH(int, umask);
    QFETCH(int, mode);
    QTemporaryDir dir;
    openToAll(dir);
    const QString bank = dir.filePath("b.d10");
    fixtures::writeFile(bank, Bank);
    QVERIFY(::chmod(fixtures::native(bank).c_str(), mode_t(bankMode)) == 0);
    const mode_t umaskBefore = ::umask(mode_t(umask));
    writeOutput(kind, dir.path());
    ::umask(umaskBefore);
    const QString output = dir.filePath(outputName(kind));
    QCOMPARE(modeOf(output), mode_t(mode));
    // A bank without an access list gives its output none either: the bits alone, as cp -a
    // copies them (a mask entry would make a list that ls -l marks with '+').
    QCOMPARE(::acl_extended_file(fixtures::native(output).c_str()), 0);
}

void TestOutputs::newOutputTakesTheBanksAccessList()
{
    QTemporaryDir dir;
    openToAll(dir);
    const std::string bank = fixtures::native(dir.filePath("b.d10"));
    fixtures::writeFile(dir.filePath("b.d10"), Bank);
    const acl_t shutOut = ::acl_from_text("u::rw-,u:65534:---,u:1:r--,g::r--,m::r--,o::r--");
    QVERIFY(shutOut);
    const int set = ::acl_set_file(bank.c_str(), ACL_TYPE_ACCESS, shutOut);
    ::acl_free(shutOut);
    if (set != 0)
        QSKIP("the test folder's file system keeps no access control lists");
    const mode_t umaskBefore = ::umask(022);
    for (const QString &kind : {QStringLiteral("corr"), QStringLiteral("err")})
        writeOutput(kind, dir.path());
    ::umask(umaskBefore);
    for (const QString &kind : {QStringLiteral("corr"), QStringLiteral("err")})
        QCOMPARE(accessListOf(fixtures::native(dir.filePath(outputName(kind)))),
                 accessListOf(bank));
}

// A file of the user's stays the user's when root repairs in the user's folder; a new name is
// root's own and follows the umask.
void TestOutputs::replacedFileKeepsItsOwner()
{
    if (::geteuid() != 0)
        QSKIP("only root may give a file to another user");
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath("b.d10"), Bank);
    // The user may reach and read the bank, so the outputs may go to them.
    QVERIFY(::chmod(fixtures::native(dir.path()).c_str(), 0755) == 0);
    QVERIFY(::chmod(fixtures::native(dir.filePath("b.d10")).c_str(), 0755) == 0);
    const uid_t user = 65534;
    const gid_t group = 65534;
    for (const QString &kind : {QStringLiteral("corr"), QStringLiteral("err")}) {
        const QString output = dir.filePath(outputName(kind));
        fixtures::writeFile(output, Bytes{1});
        QVERIFY(::chown(fixtures::native(output).c_str(), user, group) == 0);
        QVERIFY(::chmod(fixtures::native(output).c_str(), 04755) == 0);

        writeOutput(kind, dir.path());

        struct stat status
        {
        };
        QVERIFY(::stat(fixtures::native(output).c_str(), &status) == 0);
        QCOMPARE(status.st_uid, user);
        QCOMPARE(status.st_gid, group);
        QCOMPARE(status.st_mode & 07777, mode_t{0755});
    }
}

void TestOutputs::copyGoesOnlyToWhoMayReadTheBank_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>(
        "earlier"); // an earlier output of nobody's; else a new name in nobody's folder
    QTest::addColumn<uint>("bankOwner");
    QTest::addColumn<uint>("bankGroup");
    QTest::addColumn<int>("bankMode");
    QTest::addColumn<QString>("where");      // of the bank: "beside" the output, a "link" beside
                                             // it, or "elsewhere", in root's 0700 folder
    QTest::addColumn<QString>("accessList"); // the bank's, if any
    QTest::addColumn<bool>("refuseOwner");   // giving files away fails as for an ordinary user
    QTest::addColumn<uint>("owner");         // of the output afterwards
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("keptPrivate");

    const uint root = 0;
    const uint nobody = 65534; // nobody's own group is nogroup, 65534; nobody is in no other
    const QString none;
    for (const char *kind : {"corr", "err"}) {
        auto row = [kind](const char *what) {
            return &QTest::addRow("%s-, %s", kind, what);
        };
        *row("replaced, bank readable by all") << kind << true << root << root << 0644 << "beside"
                                               << none << false << nobody << 0640 << false;
        *row("replaced, bank root's alone") << kind << true << root << root << 0600 << "beside"
                                            << none << false << root << 0600 << true;
        *row("replaced, root's bank through a link")
            << kind << true << root << root << 0600 << "link" << none << false << root << 0600
            << true;
        *row("replaced, bank the user's own") << kind << true << nobody << root << 0600 << "beside"
                                              << none << false << nobody << 0600 << false;
        *row("replaced, bank the user's own but not readable by its owner")
            << kind << true << nobody << nobody << 0040 << "beside" << none << false << root << 0600
            << true;
        *row("replaced, bank readable by the user's group")
            << kind << true << root << nobody << 0640 << "beside" << none << false << nobody << 0640
            << false;
        *row("replaced, bank for another group and readable by others")
            << kind << true << root << root << 0604 << "beside" << none << false << nobody << 0600
            << false;
        *row("replaced, bank for another group alone")
            << kind << true << root << root << 0640 << "beside" << none << false << root << 0600
            << true;
        *row("replaced, bank open to all but to the user by its access list")
            << kind << true << root << root << 0644 << "beside"
            << "u::rw-,u:65534:---,g::r--,m::r--,o::r--" << false << root << 0600 << true;
        *row("replaced, owner not given away (EPERM)")
            << kind << true << root << root << 0644 << "beside" << none << true << root << 0640
            << false;
        *row("new name in the user's folder, bank root's alone")
            << kind << false << root << root << 0600 << "beside" << none << false << root << 0600
            << true;
        *row("new name in the user's folder, bank readable by all")
            << kind << false << root << root << 0644 << "beside" << none << false << root << 0644
            << false;
        *row("new name in the user's folder, bank readable by all in root's 0700 folder")
            << kind << false << root << root << 0644 << "elsewhere" << none << false << root << 0600
            << true;
    }
}

// When the process may read what the user who would get an output may not (run as root,
// say), the output stays the process's own and private: a user's link to a secret, an earlier
// file of theirs and an output folder of theirs never hand them what they could not open
// themselves, by owner, group, bits, access list or a folder on the way.
void TestOutputs::copyGoesOnlyToWhoMayReadTheBank()
{
    if (::geteuid() != 0)
        QSKIP("only root may read what another user may not");
    QFETCH(QString, kind);
    QFETCH(bool, earlier);
    QFETCH(uint, bankOwner);
    QFETCH(uint, bankGroup);
    QFETCH(int, bankMode);
    QFETCH(QString, where);
    QFETCH(QString, accessList);
    QFETCH(bool, refuseOwner);
    QFETCH(uint, owner);
    QFETCH(int, mode);
    QFETCH(bool, keptPrivate);
    const uid_t nobody = 65534;
    const mode_t umaskBefore = ::umask(022);
    QTemporaryDir banks;
    QTemporaryDir outputs;
    // Both folders are open to all but where the bank is kept in root's private folder.
    QVERIFY(::chmod(fixtures::native(banks.path()).c_str(), where == "elsewhere" ? 0700 : 0755) ==
            0);
    QVERIFY(::chmod(fixtures::native(outputs.path()).c_str(), 0755) == 0);
    const std::string secret = fixtures::native(banks.filePath("b.d10"));
    fixtures::writeFile(banks.filePath("b.d10"), Bank);
    QVERIFY(::chown(secret.c_str(), bankOwner, bankGroup) == 0);
    QVERIFY(::chmod(secret.c_str(), static_cast<mode_t>(bankMode)) == 0);
    if (!accessList.isEmpty()) {
        const acl_t acl = ::acl_from_text(accessList.toLatin1().constData());
        QVERIFY(acl);
        const int set = ::acl_set_file(secret.c_str(), ACL_TYPE_ACCESS, acl);
        ::acl_free(acl);
        if (set != 0)
            QSKIP("the test folder's file system keeps no access control lists");
    }
    QString bankPath = banks.filePath("b.d10");
    if (where == "link") {
        bankPath = outputs.filePath("b.d10");
        QVERIFY(::symlink(secret.c_str(), fixtures::native(bankPath).c_str()) == 0);
    } else if (where == "beside") {
        bankPath = outputs.filePath("b.d10");
        QVERIFY(::rename(secret.c_str(), fixtures::native(bankPath).c_str()) == 0);
    }
    const QString output = outputs.filePath(outputName(kind));
    if (earlier) {
        fixtures::writeFile(output, Bytes{1});
        QVERIFY(::chown(fixtures::native(output).c_str(), nobody, nobody) == 0);
        QVERIFY(::chmod(fixtures::native(output).c_str(), 0640) == 0);
    } else {
        QVERIFY(::chown(fixtures::native(outputs.path()).c_str(), nobody, nobody) == 0);
    }

    bool privateSaid = false;
    {
        FaultyFiles faults;
        if (refuseOwner) {
            faults.failAt(FaultyFiles::Fchown, 0, EPERM);
            faults.failAt(FaultyFiles::Fchown, 1, EPERM);
        }
        if (kind == QLatin1String("corr")) {
            const bank::Outcome outcome = fixtures::repairBank(bankPath, outputs.path());
            privateSaid = QByteArray::fromStdString(outcome.message)
                              .endsWith(QByteArray::fromStdString(bank::keptPrivateNote()));
        } else {
            privateSaid = bank::saveTextFile(fixtures::native(output), "list", {},
                                             fixtures::accessOf(bankPath)) ==
                          bank::KeptPrivate::ReaderMayNotRead;
        }
    }
    ::umask(umaskBefore);

    struct stat status
    {
    };
    QVERIFY(::lstat(fixtures::native(output).c_str(), &status) == 0);
    QCOMPARE(uint(status.st_uid), owner);
    QCOMPARE(int(status.st_mode & 07777), mode);
    QCOMPARE(privateSaid, keptPrivate);
}

// Who may read an output is never guessed: a bank whose access list cannot be read, and an output
// whose list cannot be set, fail like any other write and leave nothing; an output on a file
// system that keeps no lists gets the bits the bank's list allows, narrower than its mode
// shows; and where the check as another user cannot be made, the output is kept private and
// the message says that the check could not be made.
// A run walks the folders on the way to the banks of one folder once: a bank reached through a
// link, or a folder that is no longer the one walked, is walked anew.
void TestOutputs::foldersOfARunWalkedOncePerFolder()
{
    QTemporaryDir dir;
    QVERIFY(::chmod(fixtures::native(dir.path()).c_str(), 0755) == 0);
    auto folder = [&](const QString &name, mode_t mode) {
        return QDir(dir.path()).mkdir(name) &&
               ::chmod(fixtures::native(dir.filePath(name)).c_str(), mode) == 0;
    };
    QVERIFY(folder("open", 0755) && folder("closed", 0700));
    fixtures::writeFile(dir.filePath("open/a.d10"), Bank);
    fixtures::writeFile(dir.filePath("closed/b.d10"), Bank);
    QVERIFY(QFile::link(dir.filePath("closed/b.d10"), dir.filePath("open/link.d10")));
    for (const char *bank : {"open/a.d10", "closed/b.d10"})
        QVERIFY(::chmod(fixtures::native(dir.filePath(bank)).c_str(), 0644) == 0);

    bank::FolderReaches reaches;
    // Whether everybody else reaches the bank at `path`, as the run sees it; nothing where it
    // cannot be opened.
    auto othersReach = [&](const QString &path) -> std::optional<bool> {
        bank::PosixFile file;
        if (bank::PosixFile::openForReading(fixtures::native(dir.filePath(path)), file, &reaches) !=
            0)
            return std::nullopt;
        return file.readAccess()->othersReach;
    };
    QCOMPARE(othersReach("open/a.d10"), std::optional(true));
    QCOMPARE(othersReach("open/link.d10"), std::optional(false));
    QCOMPARE(othersReach("open/a.d10"), std::optional(true));
    // Another folder now has the name, and everybody else is kept out of it.
    QVERIFY(QDir(dir.path()).rename("open", "moved"));
    QVERIFY(folder("open", 0700));
    fixtures::writeFile(dir.filePath("open/a.d10"), Bank);
    QCOMPARE(othersReach("open/a.d10"), std::optional(false));
}

void TestOutputs::accessFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("failure"); // the text of the failure; none: the output is made
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("note"); // what follows the output's message

    const QString unreadable = "The bank's access control list could not be read";
    for (const char *kind : {"corr", "err"}) {
        auto row = [kind](const char *what) {
            return &QTest::addRow("%s-, %s", kind, what);
        };
        *row("reading the bank's list fails (EIO)")
            << kind << int(FaultyFiles::GetAcl) << EIO << unreadable << 0 << QByteArray();
        *row("reading the bank's list fails (ENOMEM)")
            << kind << int(FaultyFiles::GetAcl) << ENOMEM << unreadable << 0 << QByteArray();
        *row("setting the output's list fails (EIO)")
            << kind << int(FaultyFiles::SetAcl) << EIO << "Input/output error" << 0 << QByteArray();
        // The bank's mode shows 0640, but its list gives its group nothing.
        *row("the output's file system keeps no lists")
            << kind << int(FaultyFiles::SetAcl) << EOPNOTSUPP << QString() << 0600 << QByteArray();
        *row("the check as the folder's owner cannot start (fork: EAGAIN)")
            << kind << int(FaultyFiles::Fork) << EAGAIN << QString() << 0600
            << QByteArray::fromStdString(bank::keptPrivateNote(bank::KeptPrivate::NotChecked));
    }
}

void TestOutputs::accessFailures()
{
    QFETCH(QString, kind);
    QFETCH(int, operation);
    QFETCH(int, error);
    QFETCH(QString, failure);
    QFETCH(int, mode);
    QFETCH(QByteArray, note);
    const bool asAnotherUser = operation == FaultyFiles::Fork;
    if (::geteuid() != 0 && asAnotherUser)
        QSKIP("only root checks as another user");
    const mode_t umaskBefore = ::umask(022);
    QTemporaryDir dir;
    openToAll(dir);
    const QString bank = dir.filePath("b.d10");
    fixtures::writeFile(bank, Bank);
    if (asAnotherUser) {
        // A new name in nobody's folder, of a bank anybody may read: had the check been made,
        // the output would be nobody's to read.
        QVERIFY(::chmod(fixtures::native(bank).c_str(), 0644) == 0);
        QVERIFY(::chown(fixtures::native(dir.path()).c_str(), 65534, 65534) == 0);
    } else {
        const acl_t acl = ::acl_from_text("u::rw-,g::---,u:65534:r--,m::r--,o::---");
        QVERIFY(acl);
        const int set = ::acl_set_file(fixtures::native(bank).c_str(), ACL_TYPE_ACCESS, acl);
        ::acl_free(acl);
        if (set != 0)
            QSKIP("the test folder's file system keeps no access control lists");
    }
    const QString output = dir.filePath(outputName(kind));
    QString failed;
    QByteArray message;
    {
        FaultyFiles faults;
        faults.failAt(static_cast<FaultyFiles::Operation>(operation), 0, error);
        try {
            if (kind == QLatin1String("corr"))
                message = QByteArray::fromStdString(fixtures::repairBank(bank).message);
            else
                message = QByteArray::fromStdString(bank::keptPrivateNote(bank::saveTextFile(
                    fixtures::native(output), "list", {}, fixtures::accessOf(bank))));
        } catch (const bank::FileFailure &thrown) {
            failed = QString::fromUtf8(thrown.what());
        }
        QVERIFY(faults.fired());
    }
    ::umask(umaskBefore);
    if (!failure.isEmpty()) {
        QVERIFY2(failed.endsWith(failure), qPrintable(failed));
        QCOMPARE(entries(dir.path()), QStringList{"b.d10"});
        return;
    }
    QCOMPARE(failed, QString());
    QCOMPARE(int(modeOf(output)), mode);
    QVERIFY2(note.isEmpty() ? !message.contains("kept private") : message.endsWith(note),
             message.constData());
}

// The hidden name is cut to fit the file system's limit on names, and every name is taken
// relative to the folder: a bank the system could open never fails for its outputs' names,
// however often it is repaired, and however long the path that leads to it.
// A file system that keeps no permissions of a file's own (FAT, on the sticks banks travel on)
// gives every file the mount's: an output may stand with them where they let nobody read or
// write more than the bank allows (FAT's execute bits aside); otherwise it fails with a reason
// that says so, and nothing is left.
void TestOutputs::fileSystemWithoutPermissions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("mountMode");
    QTest::addColumn<int>("bankMode");
    QTest::addColumn<bool>("written");

    for (const char *kind : {"corr", "err"}) {
        QTest::addRow("%s-, FUSE, 0755 mount, bank open to all", kind)
            << kind << ENOSYS << 0755 << 0644 << true;
        QTest::addRow("%s-, kernel, 0755 mount, bank open to all", kind)
            << kind << EPERM << 0755 << 0644 << true;
        QTest::addRow("%s-, FUSE, 0700 mount, private bank", kind)
            << kind << ENOSYS << 0700 << 0600 << true;
        QTest::addRow("%s-, FUSE, 0755 mount, private bank", kind)
            << kind << ENOSYS << 0755 << 0600 << false;
        QTest::addRow("%s-, kernel, 0777 mount, bank for its group", kind)
            << kind << EPERM << 0777 << 0640 << false;
    }
}

void TestOutputs::fileSystemWithoutPermissions()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    QFETCH(int, mountMode);
    QFETCH(int, bankMode);
    QFETCH(bool, written);
    QTemporaryDir dir;
    openToAll(dir);
    const QString bank = dir.filePath("b.d10");
    fixtures::writeFile(bank, Bank);
    QVERIFY(::chmod(fixtures::native(bank).c_str(), mode_t(bankMode)) == 0);
    QString failed;
    {
        FaultyFiles fat;
        fat.refuseUnnamedFiles = true;
        fat.keepsNoPermissions = error;
        fat.mountMode = mode_t(mountMode);
        try {
            writeOutput(kind, dir.path());
        } catch (const bank::FileFailure &thrown) {
            failed = QString::fromUtf8(thrown.what());
        }
    }
    if (written) {
        QCOMPARE(failed, QString());
        QCOMPARE(entries(dir.path()), QStringList({"b.d10", outputName(kind)}));
        return;
    }
    // The copy's text puts the reason in brackets after the code's, the list's after its path.
    QVERIFY2(failed.contains(
                 QString::fromStdString(bank::systemErrorReason(bank::FileSystemGivesMore)).mid(1)),
             qPrintable(failed));
    QCOMPARE(entries(dir.path()), QStringList{"b.d10"});
}

void TestOutputs::longNamesWorkEveryTime_data()
{
    QTest::addColumn<int>("nameLength"); // of the bank's own name
    QTest::addColumn<int>("pathLength"); // of the bank's whole path; 0: in the test folder
    QTest::addColumn<bool>("unnamed");

    for (bool unnamed : {true, false}) {
        const char *how = unnamed ? "unnamed file" : "hidden temporary name";
        for (int length : {243, 246, 250})
            QTest::addRow("%d-byte name, %s", length, how) << length << 0 << unnamed;
        QTest::addRow("4,090-character path, %s", how) << 200 << 4090 << unnamed;
    }
}

void TestOutputs::longNamesWorkEveryTime()
{
    QFETCH(int, nameLength);
    QFETCH(int, pathLength);
    QFETCH(bool, unnamed);
    QTemporaryDir dir;
    QString folder = dir.path();
    // Folders of 200 characters down to where the bank's name makes up the rest of the path.
    const QString step = QLatin1Char('/') + QString(200, QLatin1Char('f'));
    while (pathLength > 0 && pathLength - (folder.size() + step.size()) - 1 >= 20)
        folder += step;
    QVERIFY(QDir().mkpath(folder));
    if (pathLength > 0)
        nameLength = pathLength - int(folder.size()) - 1;
    const QString bankName = QString(nameLength - 4, QLatin1Char('b')) + QStringLiteral(".d10");
    const QString bankPath = folder + QLatin1Char('/') + bankName;
    if (pathLength > 0)
        QCOMPARE(bankPath.size(), pathLength);
    fixtures::writeFile(bankPath, Bank);
    const std::string bank = fixtures::native(bankPath);
    const std::string corr = fixtures::native(folder + QStringLiteral("/corr-") + bankName);
    const std::string err = bank::besideBank(bank, bank::errorListFileName(bank));

    FaultyFiles faults;
    faults.refuseUnnamedFiles = !unnamed;
    for (int time = 0; time < 2; ++time) {
        fixtures::repairBank(bankPath);
        bank::saveTextFile(err, std::string_view(ListText.data(), ListText.size()), {},
                           fixtures::accessOf(bankPath));
    }
    QCOMPARE(fixtures::readFile(QFile::decodeName(corr.c_str())),
             fixtures::asByteArray(bank::repairBytes(Bank)));
    QCOMPARE(fixtures::readFile(QFile::decodeName(err.c_str())), ListText);
    QCOMPARE(entries(folder).size(), 3);
}

// "corr-" and the bank's name together can be longer than any name may be: a failure that
// names the file, and nothing written.
void TestOutputs::outputNameTooLong()
{
    QTemporaryDir dir;
    const QString bankName = QString(251, QLatin1Char('b')) + QStringLiteral(".d10");
    const QString bankPath = dir.filePath(bankName);
    fixtures::writeFile(bankPath, Bank);
    const QString corr = dir.filePath(QStringLiteral("corr-") + bankName);
    const QString err = dir.filePath(QStringLiteral("err-") + QString(251, QLatin1Char('b')) +
                                     QStringLiteral(".txt"));
    const QString tooLong = QStringLiteral("Cannot create file \"%1\". File name too long");
    try {
        fixtures::repairBank(bankPath);
        QFAIL("an output name longer than the file system allows was written");
    } catch (const bank::FileFailure &failure) {
        QCOMPARE(QString::fromUtf8(failure.what()), tooLong.arg(corr));
    }
    try {
        bank::saveTextFile(fixtures::native(err), "list", {}, std::nullopt);
        QFAIL("an output name longer than the file system allows was written");
    } catch (const bank::FileFailure &failure) {
        QCOMPARE(QString::fromUtf8(failure.what()), tooLong.arg(err));
    }
    QCOMPARE(entries(dir.path()), QStringList{bankName});
}

// A hidden temporary file is removed after a failure, even where the removal itself first fails
// (a full FUSE file system refuses it): the file is emptied and removed again. Where removal
// keeps failing, what stays holds nothing.
void TestOutputs::failedNewFileIsRemoved_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("failedRemovals");

    for (const char *kind : {"corr", "err"})
        for (int failedRemovals : {0, 1, 2})
            QTest::addRow("%s-, %d failed removals", kind, failedRemovals)
                << QString::fromLatin1(kind) << failedRemovals;
}

// A new file stands under its name before its last close; a close that fails then (as NFS
// reports lost writes) takes the name away again, also where a full file system first refuses
// the removal. Should every removal fail, only an empty file remains.
void TestOutputs::failedNewFileIsRemoved()
{
    QFETCH(QString, kind);
    QFETCH(int, failedRemovals);
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath("b.d10"), Bank);

    FaultyFiles faults;
    // The output's close is the repair's second (after the bank's), the save's first.
    faults.failAt(FaultyFiles::Close, kind == QLatin1String("corr") ? 1 : 0, EIO);
    for (int call = 0; call < failedRemovals; ++call)
        faults.failAt(FaultyFiles::Unlinkat, call, ENOSPC);
    QVERIFY_THROWS_EXCEPTION(bank::FileFailure, writeOutput(kind, dir.path()));

    if (failedRemovals < 2) {
        QCOMPARE(entries(dir.path()), QStringList{"b.d10"});
        return;
    }
    QCOMPARE(entries(dir.path()), QStringList({"b.d10", outputName(kind)}));
    QCOMPARE(QFileInfo(dir.filePath(outputName(kind))).size(), 0);
}

void TestOutputs::hiddenFileRemovedAfterFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<int>("failedRemovals");

    for (const char *kind : {"corr", "err"})
        for (bool unnamed : {true, false})
            for (int failedRemovals : {0, 1, 2})
                QTest::addRow("%s-, %s, %d failed removals", kind,
                              unnamed ? "unnamed file" : "hidden temporary name", failedRemovals)
                    << QString::fromLatin1(kind) << unnamed << failedRemovals;
}

void TestOutputs::hiddenFileRemovedAfterFailure()
{
    QFETCH(QString, kind);
    QFETCH(bool, unnamed);
    QFETCH(int, failedRemovals);
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath("b.d10"), Bank);
    const QString output = dir.filePath(outputName(kind));
    fixtures::writeFile(output, Bytes(Earlier.begin(), Earlier.end()));

    FaultyFiles faults;
    faults.refuseUnnamedFiles = !unnamed;
    faults.failAt(FaultyFiles::Renameat, 0, EIO); // the hidden file stands complete by then
    for (int call = 0; call < failedRemovals; ++call)
        faults.failAt(FaultyFiles::Unlinkat, call, ENOSPC);
    QVERIFY_THROWS_EXCEPTION(bank::FileFailure, writeOutput(kind, dir.path()));

    QCOMPARE(fixtures::readFile(output), Earlier);
    QStringList expected{"b.d10", outputName(kind)};
    const QStringList left = entries(dir.path());
    if (failedRemovals < 2) {
        QCOMPARE(left, expected);
        return;
    }
    QCOMPARE(left.size(), 3);
    for (const QString &name : left)
        if (!expected.contains(name)) {
            QVERIFY2(name.startsWith(QLatin1Char('.') + outputName(kind) + QLatin1Char('.')),
                     qPrintable(name));
            QCOMPARE(QFileInfo(dir.filePath(name)).size(), 0);
        }
}

// A bank written to while it is read (another program saving it) would give a copy of neither
// version: the window's repair and the command line's batch make none and say why, whatever
// part of the bank was changed, and an earlier copy stays.
void TestOutputs::bankChangedWhileRead_data()
{
    QTest::addColumn<QString>("through");
    QTest::addColumn<qint64>("offset"); // where the bank is written to; -1: appended to
    for (const char *through : {"window", "command line"}) {
        QTest::addRow("%s, its start", through) << through << qint64(300);
        QTest::addRow("%s, its end", through) << through << qint64(599999);
        QTest::addRow("%s, both ends", through) << through << qint64(-2);
        QTest::addRow("%s, appended to", through) << through << qint64(-1);
    }
}

void TestOutputs::bankChangedWhileRead()
{
    QFETCH(QString, through);
    QFETCH(qint64, offset);
    QTemporaryDir dir;
    const QString bank = dir.filePath("b.d10");
    fixtures::writeFile(bank, fixtures::withErrorsAt(fixtures::cleanBank(600000), {300}));
    fixtures::writeFile(dir.filePath("corr-b.d10"), Bytes(Earlier.begin(), Earlier.end()));
    const std::string path = fixtures::native(bank);
    auto overwrite = [&](qint64 at) {
        QFile file(bank);
        QVERIFY(file.open(at < 0 ? QIODevice::Append : QIODevice::ReadWrite));
        if (at >= 0)
            QVERIFY(file.seek(at));
        QVERIFY(file.write("\x01\x02") == 2);
    };

    QString failed;
    {
        FaultyFiles faults;
        // After the scan's read, before the next one.
        faults.beforeRead = [&](int call) {
            if (call != 1)
                return;
            if (offset == -2) {
                overwrite(0);
                overwrite(599998);
            } else {
                overwrite(offset);
            }
        };
        if (through == QLatin1String("window")) {
            try {
                fixtures::repairBank(bank);
            } catch (const bank::FileFailure &thrown) {
                failed = QString::fromStdString(thrown.what());
            }
        } else {
            const std::vector<std::string> banks{path};
            bank::BatchFiles files(banks, {});
            bank::Batch batch(files, true, bank::visibleText);
            bank::perform(*batch.repair(path), files);
            const bank::BatchRow &row = batch.rows().back();
            QCOMPARE(row.result, bank::BatchRow::Result::Failed);
            QCOMPARE(row.errorCount, std::optional<int>(1)); // the scan's count stands
            failed = QString::fromStdString(row.failure->text);
        }
    }
    QCOMPARE(failed, QString::fromStdString(
                         bank::streamFailureText("read", path, bank::changedWhileReadReason())));
    QCOMPARE(entries(dir.path()), QStringList({"b.d10", "corr-b.d10"}));
    QCOMPARE(fixtures::readFile(dir.filePath("corr-b.d10")), Earlier);
}

// A read that fails, at the start or part-way, ends the repair command with a failure: the scan
// never goes on with part of a bank, and the copy never stops short.
void TestOutputs::readErrorsAreFailures()
{
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath("b.d10"),
                        fixtures::withErrorsAt(fixtures::cleanBank(600000), {300}));
    for (int call : {0, 1, 70}) {
        FaultyFiles faults;
        faults.readLimit = 4096;
        faults.failAt(FaultyFiles::Read, call, EIO);
        try {
            fixtures::repairBank(dir.filePath("b.d10"));
            QFAIL("the repair went on after a read error");
        } catch (const bank::FileFailure &failure) {
            // The scan's read (the first 256 KiB) names the bank; the copy's has the code's text.
            QCOMPARE(QString::fromUtf8(failure.what()),
                     call < 64 ? QStringLiteral("Cannot read file \"%1\". Input/output error")
                                     .arg(dir.filePath("b.d10"))
                               : QStringLiteral("Input/output error"));
        }
        QCOMPARE(entries(dir.path()), QStringList{"b.d10"});
    }
}

void TestOutputs::errorTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("ENOENT") << ENOENT << 2 << "File not found";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 3 << "Invalid filename";
    QTest::newRow("EMFILE") << EMFILE << 4 << "Too many open files";
    QTest::newRow("ENOTDIR") << ENOTDIR << 3 << "Invalid filename";
    QTest::newRow("ENFILE") << ENFILE << 4 << "Too many open files";
    QTest::newRow("EACCES") << EACCES << 5 << "File access denied";
    QTest::newRow("EPERM") << EPERM << 5 << "File access denied";
    QTest::newRow("EROFS") << EROFS << 5 << "File access denied";
    QTest::newRow("EDQUOT") << EDQUOT << 101 << "Disk full";
    QTest::newRow("a folder in the way") << EISDIR << 5 << "File access denied";
    QTest::newRow("ENOSPC") << ENOSPC << 101 << "Disk full";
    // The program's own refusals say why.
    QTest::newRow("a bank in the output's place")
        << bank::SameAsBank << 5
        << "File access denied (it is a bank, which is never written over)";
    QTest::newRow("a folder that takes no files")
        << bank::FolderTakesNoFiles << 5 << "File access denied (the folder takes no new files)";
    QTest::newRow("a bank whose access list could not be read")
        << bank::AccessListUnreadable << bank::AccessListUnreadable
        << "The bank's access control list could not be read";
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
