#include "support/BankFiles.h"
#include "support/RunProgram.h"

#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// No output of brindle-fixer-cli repair --report may be read by a user who may not read its
// bank: judged by opening every file as every user of the table, with real users, groups,
// access control lists, setgid folders, folders' default lists, a file system without lists
// (ramfs) and the program run as root (also with a supplementary group of its own) and as
// those users.
namespace {

const fixtures::Bytes Bank = fixtures::withErrorsAt(fixtures::cleanBank(), {300, 5000});

// The users of the table, each with its own group; u1, u3 and u4 are members of proj (u4's
// own group is proj), u2 of folk.
const QStringList Users{"brindle-u1", "brindle-u2", "brindle-u3", "brindle-u4"};
const QString Proj = "brindle-proj";
const QString Folk = "brindle-folk";

uid_t uidOf(const QString &user)
{
    const passwd *entry = ::getpwnam(user.toLocal8Bit().constData());
    return entry ? entry->pw_uid : uid_t(-1);
}

gid_t gidOf(const QString &group)
{
    const struct group *entry = ::getgrnam(group.toLocal8Bit().constData());
    return entry ? entry->gr_gid : gid_t(-1);
}

bool run(const QString &program, const QStringList &arguments)
{
    return runProgram(program, arguments).status == 0;
}

// Whether `user` may open `path` for reading, as the kernel answers for them.
bool reads(const QString &user, const QString &path)
{
    return run("runuser", {"-u", user, "--", "head", "-c1", path});
}

// Makes `path` a folder (or uses the one there) of `user` and `group` with `mode`.
void folder(const QString &path, const QString &user, const QString &group, mode_t mode)
{
    QDir().mkpath(path);
    const std::string native = fixtures::native(path);
    QVERIFY(::chown(native.c_str(), user == "root" ? 0 : uidOf(user),
                    group == "root" ? 0 : gidOf(group)) == 0);
    QVERIFY(::chmod(native.c_str(), mode) == 0);
}

// Writes `path` (the bank, or an earlier output) for `user` and `group`, with `mode`.
void file(const QString &path, const QString &user, const QString &group, mode_t mode,
          const fixtures::Bytes &bytes = Bank)
{
    fixtures::writeFile(path, bytes);
    const std::string native = fixtures::native(path);
    QVERIFY(::chown(native.c_str(), user == "root" ? 0 : uidOf(user),
                    group == "root" ? 0 : gidOf(group)) == 0);
    QVERIFY(::chmod(native.c_str(), mode) == 0);
}

// Gives `path` the access control list `text` of `type` (ACL_TYPE_ACCESS or _DEFAULT).
bool accessList(const QString &path, const char *text, acl_type_t type = ACL_TYPE_ACCESS)
{
    const acl_t acl = ::acl_from_text(text);
    if (!acl)
        return false;
    const int set = ::acl_set_file(fixtures::native(path).c_str(), type, acl);
    ::acl_free(acl);
    return set == 0;
}

// A ramfs, which keeps no access control lists, mounted at `path` while it lives.
struct Ramfs
{
    explicit Ramfs(const QString &path) : path(fixtures::native(path))
    {
        QDir().mkpath(path);
        mounted = ::mount("brindle-ramfs", this->path.c_str(), "ramfs", 0, "mode=0755") == 0;
    }
    ~Ramfs()
    {
        if (mounted)
            ::umount2(path.c_str(), MNT_DETACH);
    }
    std::string path;
    bool mounted = false;
};

// Where a row puts its bank and its outputs, and who runs the program.
struct Setting
{
    QString bank;
    QString outputs;
    QString runAs = "root"; // a user, "root", or "root in proj": with that supplementary group
};

} // namespace

class TestReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void noOutputReadByWhoCannotReadTheBank_data();
    void noOutputReadByWhoCannotReadTheBank();

private:
    QTemporaryDir m_top;
    QString m_program; // the command line, where every user of the table may run it
    QStringList m_madeUsers;
    QStringList m_madeGroups;
};

void TestReaders::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("only root may make users and act as each of them");
    QVERIFY(m_top.isValid());
    QVERIFY(::chmod(fixtures::native(m_top.path()).c_str(), 0755) == 0);
    m_program = m_top.filePath("brindle-fixer-cli");
    QVERIFY(QFile::copy(QStringLiteral(BRINDLE_CLI), m_program));
    QVERIFY(::chmod(fixtures::native(m_program).c_str(), 0755) == 0);
    for (const QString &group : {Proj, Folk})
        if (gidOf(group) == gid_t(-1)) {
            QVERIFY(run("groupadd", {group}));
            m_madeGroups << group;
        }
    const std::map<QString, QStringList> user{{"brindle-u1", {"-U", "-G", Proj}},
                                              {"brindle-u2", {"-U", "-G", Folk}},
                                              {"brindle-u3", {"-U", "-G", Proj}},
                                              {"brindle-u4", {"-N", "-g", Proj}}};
    for (const auto &[name, options] : user)
        if (uidOf(name) == uid_t(-1)) {
            QVERIFY(
                run("useradd", QStringList{"-M", "-s", "/usr/sbin/nologin"} << options << name));
            m_madeUsers << name;
        }
}

void TestReaders::cleanupTestCase()
{
    for (const QString &name : m_madeUsers)
        run("userdel", {name});
    for (const QString &group : m_madeGroups)
        run("groupdel", {group});
}

void TestReaders::noOutputReadByWhoCannotReadTheBank_data()
{
    QTest::addColumn<QString>("row");
    for (const char *row :
         {"a setgid output folder",
          "a bank without access lists, outputs in a folder with a default list",
          "a replaced output of another group", "a bank behind its owner's 0700 folder",
          "root, a bank named in its access list behind its owner's 0700 folder",
          "a bank whose list narrows its group, outputs on ramfs",
          "root with a supplementary group, replacing another user's output",
          "a bank whose mask shuts out its group, outputs beside it in a setgid folder",
          "root, a bank in a folder that only its group may search",
          "root, a bank reached through a link into its owner's 0700 folder",
          "outputs on ramfs in a setgid folder of another group",
          "a user, outputs in the folder of a bank's owner who may not read it",
          "a user, outputs in the folder of a member of the bank's group",
          "a user, outputs in the folder of a user outside a 0604 bank's group"})
        QTest::newRow(row) << QString::fromLatin1(row);
}

void TestReaders::noOutputReadByWhoCannotReadTheBank()
{
    QFETCH(QString, row);
    const QTemporaryDir dir(m_top.filePath("row-XXXXXX"));
    QVERIFY(::chmod(fixtures::native(dir.path()).c_str(), 0755) == 0);
    const QString banks = dir.filePath("banks");
    const QString outputs = dir.filePath("outputs");
    Setting setting{banks + "/b.d10", outputs};
    std::optional<Ramfs> ramfs;
    auto onRamfs = [&](const QString &path) {
        return ramfs.emplace(path).mounted;
    };
    const char *noRamfs = "no ramfs (a file system without access lists) can be mounted here";
    // Whether the messages must say that the outputs were kept private; nothing: not judged.
    std::optional<bool> privateNote;

    if (row == "a setgid output folder") {
        // u2, of the folder's group, must not read what only proj may.
        setting.runAs = "brindle-u1";
        folder(banks, "brindle-u1", "brindle-u1", 0755);
        file(setting.bank, "brindle-u1", Proj, 0640);
        folder(outputs, "brindle-u1", Folk, 02775);
    } else if (row == "a bank without access lists, outputs in a folder with a default list") {
        setting.runAs = "brindle-u1";
        if (!onRamfs(banks))
            QSKIP(noRamfs);
        folder(banks, "brindle-u1", "brindle-u1", 0755);
        file(setting.bank, "brindle-u1", "brindle-u1", 0640);
        folder(outputs, "brindle-u1", "brindle-u1", 0755);
        if (!accessList(outputs, "u::rwx,g::r-x,o::r-x,u:brindle-u3:rwx,m::rwx", ACL_TYPE_DEFAULT))
            QSKIP("the test folder's file system keeps no access control lists");
    } else if (row == "a replaced output of another group") {
        folder(banks, "root", "root", 0755);
        file(setting.bank, "brindle-u1", Proj, 0640);
        folder(outputs, "brindle-u1", "brindle-u1", 0755);
        for (const char *name : {"corr-b.d10", "err-b.txt"})
            file(outputs + "/" + name, "brindle-u1", Folk, 0660, {1});
    } else if (row == "a bank behind its owner's 0700 folder") {
        setting.runAs = "brindle-u1";
        folder(banks, "brindle-u1", "brindle-u1", 0700);
        file(setting.bank, "brindle-u1", "brindle-u1", 0644);
        folder(outputs, "root", "root", 01777);
    } else if (row == "root, a bank named in its access list behind its owner's 0700 folder") {
        folder(banks, "brindle-u1", "brindle-u1", 0700);
        file(setting.bank, "brindle-u1", "brindle-u1", 0600);
        if (!accessList(setting.bank, "u::rw-,u:brindle-u3:r--,g::---,m::r--,o::---"))
            QSKIP("the test folder's file system keeps no access control lists");
        folder(outputs, "root", "root", 0755);
    } else if (row == "a bank whose list narrows its group, outputs on ramfs") {
        setting.runAs = "brindle-u4";
        folder(banks, "brindle-u4", Proj, 0755);
        file(setting.bank, "brindle-u4", Proj, 0640);
        if (!accessList(setting.bank, "u::rw-,g::---,u:brindle-u3:r--,m::r--,o::---"))
            QSKIP("the test folder's file system keeps no access control lists");
        if (!onRamfs(outputs))
            QSKIP(noRamfs);
        folder(outputs, "brindle-u4", Proj, 0755);
    } else if (row == "root with a supplementary group, replacing another user's output") {
        // The check as u2 must be made with u2's groups alone, not with root's proj too.
        setting.runAs = "root in proj";
        folder(banks, "root", "root", 0755);
        file(setting.bank, "root", Proj, 0640);
        folder(outputs, "brindle-u2", "brindle-u2", 0755);
        for (const char *name : {"corr-b.d10", "err-b.txt"})
            file(outputs + "/" + name, "brindle-u2", "brindle-u2", 0644, {1});
    } else if (row ==
               "a bank whose mask shuts out its group, outputs beside it in a setgid folder") {
        // u3, of proj, may not read the bank: its mask takes the group's read away.
        setting.runAs = "brindle-u1";
        folder(banks, "brindle-u1", Proj, 02775);
        file(setting.bank, "brindle-u1", Proj, 0640);
        if (!accessList(setting.bank, "u::rw-,g::r--,m::---,o::---"))
            QSKIP("the test folder's file system keeps no access control lists");
        setting.outputs = banks;
    } else if (row == "root, a bank in a folder that only its group may search") {
        // Only u2, of folk, reaches the bank.
        folder(banks, "root", Folk, 0710);
        file(setting.bank, "root", "root", 0644);
        folder(outputs, "root", "root", 0755);
    } else if (row == "root, a bank reached through a link into its owner's 0700 folder") {
        // Who reaches the bank is judged by its real path, not by the link's open folder.
        folder(banks, "brindle-u1", "brindle-u1", 0700);
        file(setting.bank, "brindle-u1", "brindle-u1", 0644);
        folder(outputs, "root", "root", 0755);
        const QString link = dir.filePath("b.d10");
        QVERIFY(QFile::link(setting.bank, link));
        setting.bank = link;
    } else if (row == "outputs on ramfs in a setgid folder of another group") {
        // Made with the bank's bits, the outputs must lose their group's read once they take
        // the folder's group: on ramfs through their bits alone.
        setting.runAs = "brindle-u1";
        folder(banks, "brindle-u1", "brindle-u1", 0755);
        file(setting.bank, "brindle-u1", Proj, 0640);
        if (!onRamfs(outputs))
            QSKIP(noRamfs);
        folder(outputs, "brindle-u1", Folk, 02777);
    } else if (row == "a user, outputs in the folder of a bank's owner who may not read it") {
        // nobody owns the bank but its bits give its owner nothing: an output in nobody's
        // folder stays u1's and private, and says so.
        setting.runAs = "brindle-u1";
        folder(banks, "root", "root", 0755);
        file(setting.bank, "nobody", "root", 0044);
        folder(outputs, "nobody", "root", 0777);
        privateNote = true;
    } else if (row == "a user, outputs in the folder of a member of the bank's group") {
        // u4 may read the bank by its group's bits: no note that it was kept private.
        setting.runAs = "brindle-u3";
        folder(banks, "root", "root", 0755);
        file(setting.bank, "brindle-u1", Proj, 0640);
        folder(outputs, "brindle-u4", Proj, 0777);
        privateNote = false;
    } else if (row == "a user, outputs in the folder of a user outside a 0604 bank's group") {
        // u4, outside folk, may read the bank by others' bits: no note either.
        setting.runAs = "brindle-u3";
        folder(banks, "root", "root", 0755);
        file(setting.bank, "brindle-u1", Folk, 0604);
        folder(outputs, "brindle-u4", "brindle-u4", 0777);
        privateNote = false;
    }

    const QStringList repair{"repair", "--report", "--output-dir", setting.outputs, setting.bank};
    const Run repaired =
        setting.runAs == "root" ? runProgram(m_program, repair)
        : setting.runAs == "root in proj"
            ? runProgram("setpriv",
                         QStringList{"--groups", QString::number(gidOf(Proj)), "--", m_program} +
                             repair)
            : runProgram("runuser", QStringList{"-u", setting.runAs, "--", m_program} + repair);
    QVERIFY2(repaired.status == 0, repaired.err.constData());
    if (privateNote)
        QVERIFY2(repaired.out.contains("It is kept private (mode 0600)") == *privateNote,
                 repaired.out.constData());

    for (const char *name : {"corr-b.d10", "err-b.txt"}) {
        const QString output = setting.outputs + "/" + name;
        QVERIFY2(QFileInfo::exists(output), name);
        for (const QString &user : Users)
            QVERIFY2(!reads(user, output) || reads(user, setting.bank),
                     qPrintable(QStringLiteral("%1 reads %2 but not the bank").arg(user, name)));
        // The output's owner keeps what they may do with the file they own.
        struct stat status
        {
        };
        QVERIFY(::stat(fixtures::native(output).c_str(), &status) == 0);
        if (status.st_uid != 0)
            QVERIFY(reads(QString::fromLocal8Bit(::getpwuid(status.st_uid)->pw_name), output));
    }
}

QTEST_GUILESS_MAIN(TestReaders)
#include "tst_readers.moc"
