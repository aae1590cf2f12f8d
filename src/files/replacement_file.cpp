#include "replacement_file.h"

#include "file_operations.h"
#include <bank/failure.h>
#include <bank/names.h>

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bank {

namespace {

bool isProtected(const struct stat &status, std::span<const FileIdentity> protectedFiles)
{
    const FileIdentity identity{status.st_dev, status.st_ino};
    return std::find(protectedFiles.begin(), protectedFiles.end(), identity) !=
           protectedFiles.end();
}

// What stands under the final name before the new file takes its place.
struct EarlierFile
{
    bool exists = false;
    std::optional<mode_t> mode; // permissions to keep: those of a plain file, never of a link
    uid_t owner = 0;
    gid_t group = 0;
};

// Whether `name` in `folder` may be given a new file, and what stands there already.
int lookAtFinalName(int folder, const std::string &name,
                    std::span<const FileIdentity> protectedFiles, EarlierFile &earlier)
{
    FileOperations &operations = fileOperations();
    struct stat status
    {
    };
    if (operations.fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    earlier.exists = true;
    earlier.owner = status.st_uid;
    earlier.group = status.st_gid;
    if (S_ISLNK(status.st_mode)) {
        // The link itself is replaced, but never when it leads to a bank.
        struct stat target
        {
        };
        if (operations.fstatat(folder, name.c_str(), &target, 0) == 0 &&
            isProtected(target, protectedFiles))
            return SameAsBank;
        return 0;
    }
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    if (!S_ISREG(status.st_mode))
        return NotRegularFile;
    if (isProtected(status, protectedFiles))
        return SameAsBank;
    // A file the user may not write stays refused, although a rename could replace it.
    if (operations.faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    // A setuid, setgid or sticky bit is never handed on: a file planted with one in a folder
    // that root repairs in would otherwise become a program that runs as root.
    earlier.mode = status.st_mode & 0777;
    return 0;
}

// Whether `error` of a call that sets a file's permissions (its list, its bits or its owner) says
// that the file system keeps none of a file's own: no lists (EOPNOTSUPP), or, as FAT does, no
// bits either (the kernel's FAT answers EPERM for bits it cannot keep, FUSE's ENOSYS).
bool setsNone(int error)
{
    return error == EOPNOTSUPP || error == ENOSYS || error == EPERM;
}

// Gives the new file the earlier file's owner and group where the process may (root, or the
// capability to change owners); an ordinary user may still give it the earlier group. Where
// neither is allowed the new file stays the user's own, which is no failure.
int keepOwner(int descriptor, const EarlierFile &earlier)
{
    FileOperations &operations = fileOperations();
    if (operations.fchown(descriptor, earlier.owner, earlier.group) == 0)
        return 0;
    if (!setsNone(errno))
        return errno;
    if (operations.fchown(descriptor, static_cast<uid_t>(-1), earlier.group) == 0 ||
        setsNone(errno))
        return 0;
    return errno;
}

// Whether the new file must stay the process's own and private: the user who would get it (the
// earlier file's owner, or the folder's for a new name) is another and may not read `source`,
// or whether they may could not be checked.
int givenTo(int folder, const EarlierFile &earlier, const std::optional<ReadAccess> &source,
            KeptPrivate &keptPrivate)
{
    uid_t reader = earlier.owner;
    gid_t readerGroup = earlier.group;
    if (!earlier.exists) {
        struct stat status
        {
        };
        if (fileOperations().fstatat(folder, ".", &status, 0) != 0)
            return errno;
        reader = status.st_uid;
        readerGroup = status.st_gid;
    }
    keptPrivate = KeptPrivate::No;
    if (reader == ::geteuid())
        return 0;
    const ReadVerdict verdict =
        source ? mayRead(reader, readerGroup, *source) : ReadVerdict::NotChecked;
    if (verdict == ReadVerdict::MayNot)
        keptPrivate = KeptPrivate::ReaderMayNotRead;
    else if (verdict == ReadVerdict::NotChecked)
        keptPrivate = KeptPrivate::NotChecked;
    return 0;
}

// The most the new file may let others do: what the bank lets them (its bits as its access
// list narrows them, and nothing for whom the folders on its way shut out), less the setuid,
// setgid and sticky bits, and always writing for its owner, so that a copy of a read-only bank
// can be replaced by the next repair. A bank not looked up lends nothing.
mode_t bitsAllowedBy(const std::optional<ReadAccess> &source)
{
    return (source ? effectiveBits(*source) : 0666) | S_IWUSR;
}

bool hasNamedEntries(acl_t acl)
{
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (::acl_get_tag_type(entry, &tag) == 0 && (tag == ACL_USER || tag == ACL_GROUP))
            return true;
    }
    return false;
}

// The most the group and others of a new file of `status` may do with it, as group and others'
// bits: what the bank lets those who may fall into them do. Where the file's group is not the
// bank's (a setgid folder's, an earlier file's), its group may hold anybody, and its others the
// members of the bank's group, whom the bank's group bits may shut out though its others' let
// everybody else in (0604); where its owner is not the bank's, the bank's owner is among them,
// whom the bank's owner bits may shut out likewise (0044).
mode_t everybodyMay(const ReadAccess &source, const struct stat &status)
{
    const mode_t allowed = effectiveBits(source);
    const mode_t group = (allowed >> 3) & 7;
    mode_t everybody = allowed & 7;
    if (status.st_gid != source.group)
        everybody &= group;
    if (status.st_uid != source.owner)
        everybody &= (allowed >> 6) & 7;
    return (status.st_gid == source.group ? group : everybody) << 3 | everybody;
}

// Sets the three entries of the owner, the owning group and others in `acl` to `bits`, leaves
// out the named entries where `keepNamed` is false and narrows them to the group's bits where
// it is true, and makes the mask anew where named entries stay (and none where none do).
int narrowAccessList(acl_t &acl, mode_t bits, bool keepNamed)
{
    const mode_t groupBits = (bits >> 3) & 7;
    acl_entry_t entry = nullptr;
    std::vector<acl_entry_t> leftOut;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        acl_permset_t permissions = nullptr;
        if (::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &permissions) != 0)
            return errno;
        mode_t allowed = 0;
        switch (tag) {
        case ACL_USER_OBJ:
            allowed = (bits >> 6) & 7;
            break;
        case ACL_GROUP_OBJ:
            allowed = groupBits;
            break;
        case ACL_OTHER:
            allowed = bits & 7;
            break;
        case ACL_USER:
        case ACL_GROUP:
            if (!keepNamed) {
                leftOut.push_back(entry);
                continue;
            }
            allowed = groupBits & permissionBits(permissions);
            break;
        default: // the mask, made anew below
            continue;
        }
        ::acl_clear_perms(permissions);
        for (const acl_perm_t permission : {ACL_READ, ACL_WRITE, ACL_EXECUTE})
            if ((allowed & mode_t(permission)) && ::acl_add_perm(permissions, permission) != 0)
                return errno;
        if (::acl_set_permset(entry, permissions) != 0)
            return errno;
    }
    for (acl_entry_t named : leftOut)
        if (::acl_delete_entry(acl, named) != 0)
            return errno;
    if (hasNamedEntries(acl))
        return ::acl_calc_mask(&acl) == 0 ? 0 : errno;
    // Without named entries the list is the bits alone, as for a bank that has none: a mask
    // would make it a list of its own, which `ls -l` marks with '+'. Setting such a list takes
    // away one that a folder's default entries gave the new file.
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (::acl_get_tag_type(entry, &tag) != 0)
            return errno;
        if (tag == ACL_MASK)
            return ::acl_delete_entry(acl, entry) == 0 ? 0 : errno;
    }
    return 0;
}

// Gives the new file `bits` (its owner, group and others) and, where its file system keeps
// access control lists, a list that says just that and whatever named entries of the bank's
// list may stand (see namedEntriesReach()); the list replaces whatever a folder's default
// entries gave the file. Where the file system keeps no lists, the bits alone speak.
int grant(int descriptor, mode_t bits, const std::optional<ReadAccess> &source)
{
    FileOperations &operations = fileOperations();
    std::unique_ptr<std::remove_pointer_t<acl_t>, int (*)(void *)> acl(
        source && source->acl ? ::acl_dup(source->acl.get()) : ::acl_from_mode(bits), ::acl_free);
    if (!acl)
        return errno;
    acl_t list = acl.release();
    const int narrowed = narrowAccessList(list, bits, source && namedEntriesReach(*source));
    acl.reset(list);
    if (narrowed != 0)
        return narrowed;
    if (operations.aclSetFd(descriptor, acl.get()) == 0)
        return 0;
    if (!setsNone(errno))
        return errno;
    if (operations.fchmod(descriptor, bits) == 0)
        return 0;
    if (!setsNone(errno))
        return errno;
    // A file system that keeps no permissions of a file's own (FAT) gives every file those of
    // its mount: the file may stand as they are where they let nobody read or write more than
    // `bits` do. (FAT marks every file executable, which gives no one its data.)
    struct stat status
    {
    };
    if (operations.fstatat(descriptor, "", &status, AT_EMPTY_PATH) != 0)
        return errno;
    return (status.st_mode & 0666 & ~bits) == 0 ? 0 : FileSystemGivesMore;
}

std::size_t nameLimitOf(int folder)
{
    const long limit = ::fpathconf(folder, _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : std::size_t{NAME_MAX};
}

// A hidden name for `name`: ".{name}.{six random letters}", with as much of `name` as the
// limit leaves room for.
std::string hiddenNameFor(const std::string &name, std::size_t limit)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr std::size_t SuffixLength = 6;
    std::random_device random;
    std::string hidden(1, '.');
    hidden.append(name, 0, std::min(name.size(), limit - SuffixLength - 2)).append(1, '.');
    for (std::size_t index = 0; index < SuffixLength; ++index)
        hidden += Letters[random() % (sizeof Letters - 1)];
    return hidden;
}

// O_TMPFILE needs a file system that supports it, and giving the file a name needs /proc.
bool unnamedFilesPossible()
{
    static const bool possible = ::access("/proc/self/fd", F_OK) == 0;
    return possible;
}

bool refusedUnnamed(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

} // namespace

ReplacementFile::ReplacementFile(ReplacementFile &&other) noexcept
    : m_folder(std::move(other.m_folder)), m_name(std::exchange(other.m_name, {})),
      m_temporaryName(std::exchange(other.m_temporaryName, {})), m_nameLimit(other.m_nameLimit),
      m_file(std::move(other.m_file)), m_replaces(other.m_replaces),
      m_keptPrivate(other.m_keptPrivate)
{
}

ReplacementFile &ReplacementFile::operator=(ReplacementFile &&other) noexcept
{
    if (this != &other) {
        discard();
        m_folder = std::move(other.m_folder);
        m_name = std::exchange(other.m_name, {});
        m_temporaryName = std::exchange(other.m_temporaryName, {});
        m_nameLimit = other.m_nameLimit;
        m_file = std::move(other.m_file);
        m_replaces = other.m_replaces;
        m_keptPrivate = other.m_keptPrivate;
    }
    return *this;
}

ReplacementFile::~ReplacementFile()
{
    discard();
}

template <typename Attempt> int ReplacementFile::underHiddenName(Attempt attempt)
{
    if (m_nameLimit == 0) // looked up only when a hidden name is needed
        m_nameLimit = nameLimitOf(m_folder.descriptor());
    for (int tries = 0; tries < 100; ++tries) {
        m_temporaryName = hiddenNameFor(m_name, m_nameLimit);
        if (attempt(m_temporaryName))
            return 0;
        const int error = errno;
        m_temporaryName.clear(); // nothing was made under it
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

int ReplacementFile::check(const std::string &path,
                           std::span<const FileIdentity> protectedFiles) noexcept
{
    OpenFolder folder;
    if (const int error = OpenFolder::open(folderPart(path), folder))
        return error;
    EarlierFile earlier;
    return lookAtFinalName(folder.descriptor(), std::string(fileNamePart(path)), protectedFiles,
                           earlier);
}

int ReplacementFile::create(const std::string &path, std::span<const FileIdentity> protectedFiles,
                            const std::optional<ReadAccess> &source, ReplacementFile &file) noexcept
{
    ReplacementFile created;
    if (const int error = OpenFolder::open(folderPart(path), created.m_folder))
        return error;
    const int folder = created.m_folder.descriptor();
    created.m_name = fileNamePart(path);
    // Nothing is made of a bank whose readers are not known.
    if (source && source->aclError != 0)
        return AccessListUnreadable;
    // A name longer than the file system takes fails here, as ENAMETOOLONG.
    EarlierFile earlier;
    if (const int error = lookAtFinalName(folder, created.m_name, protectedFiles, earlier))
        return error;
    created.m_replaces = earlier.exists;
    if (const int error = givenTo(folder, earlier, source, created.m_keptPrivate))
        return error;
    // A new name is made with the bank's bits, which the umask (or the folder's default access
    // control list) narrows as for any new file.
    const bool keptPrivate = created.m_keptPrivate != KeptPrivate::No;
    const mode_t mode = keptPrivate ? 0600 : bitsAllowedBy(source);

    FileOperations &operations = fileOperations();
    if (unnamedFilesPossible()) {
        created.m_file =
            PosixFile(operations.openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (!created.m_file.isOpen() && !refusedUnnamed(errno))
            return errno == ENOENT ? FolderTakesNoFiles : errno;
    }
    if (!created.m_file.isOpen()) {
        const int error = created.underHiddenName([&](const std::string &name) {
            created.m_file = PosixFile(operations.openat(
                folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
            return created.m_file.isOpen();
        });
        // The folder is there (it was opened): "no such file" means it takes none.
        if (error != 0)
            return error == ENOENT ? FolderTakesNoFiles : error;
    }
    const int descriptor = created.m_file.descriptor();
    if (keptPrivate) {
        // Also where the hidden name was made earlier with other bits, say by a failed try,
        // or a folder's default access list gave others a share.
        if (const int error = grant(descriptor, 0600, std::nullopt))
            return error;
        file = std::move(created);
        return 0;
    }
    if (earlier.exists)
        if (const int error = keepOwner(descriptor, earlier))
            return error;
    // The bits as made (a new name, which the umask narrows) or as the earlier file had them,
    // never more than the bank allows; set after a change of owner, which may clear some.
    struct stat status
    {
    };
    if (operations.fstatat(descriptor, "", &status, AT_EMPTY_PATH) != 0)
        return errno;
    mode_t bits = (earlier.mode ? *earlier.mode : status.st_mode & 0777) & bitsAllowedBy(source);
    if (source)
        bits &= ~(S_IRWXG | S_IRWXO) | everybodyMay(*source, status);
    if (const int error = grant(descriptor, bits, source))
        return error;
    file = std::move(created);
    return 0;
}

int ReplacementFile::write(std::span<const unsigned char> bytes) noexcept
{
    return m_file.writeAll(bytes);
}

int ReplacementFile::write(std::span<const Piece> pieces) noexcept
{
    try {
        m_gathered.clear();
        for (const Piece &piece : pieces)
            m_gathered.push_back({const_cast<std::uint8_t *>(piece.data), piece.size});
    } catch (const std::bad_alloc &) {
        return ENOMEM;
    }
    return m_file.writeAll(m_gathered);
}

int ReplacementFile::commit() noexcept
{
    FileOperations &operations = fileOperations();
    const int folder = m_folder.descriptor();
    auto fail = [this](int error) {
        discard();
        return error;
    };
    if (m_replaces && operations.fdatasync(m_file.descriptor()) != 0)
        return fail(errno);

    if (m_temporaryName.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(m_file.descriptor());
        auto linkAs = [&](const std::string &name) {
            return operations.linkat(AT_FDCWD, self.c_str(), folder, name.c_str(),
                                     AT_SYMLINK_FOLLOW) == 0;
        };
        if (!m_replaces) {
            // A new name: the link makes the complete file appear at once.
            if (linkAs(m_name)) {
                // A failed close may mean lost data (NFS reports write errors there): the
                // name goes again, as a hidden name would.
                if (const int error = m_file.close()) {
                    removeName(m_name);
                    return error;
                }
                return 0;
            }
            if (errno != EEXIST)
                return fail(errno);
            // The name was taken meanwhile: replace that file like any earlier one.
            m_replaces = true;
            if (operations.fdatasync(m_file.descriptor()) != 0)
                return fail(errno);
        }
        if (const int error = underHiddenName(linkAs))
            return fail(error);
    }
    if (const int error = m_file.close())
        return fail(error);
    if (operations.renameat(folder, m_temporaryName.c_str(), folder, m_name.c_str()) != 0)
        return fail(errno);
    m_temporaryName.clear();
    return 0;
}

void ReplacementFile::discard() noexcept
{
    if (!m_temporaryName.empty()) {
        removeName(m_temporaryName);
        m_temporaryName.clear();
    }
    m_file.close();
}

void ReplacementFile::removeName(const std::string &fileName) noexcept
{
    FileOperations &operations = fileOperations();
    const int folder = m_folder.descriptor();
    const char *const name = fileName.c_str();
    if (operations.unlinkat(folder, name, 0) != 0 && errno != ENOENT) {
        // A full file system can refuse even a removal (FUSE file systems do): giving back the
        // file's space first lets the second try succeed.
        if (m_file.isOpen()) {
            operations.ftruncate(m_file.descriptor(), 0);
        } else {
            PosixFile hidden(operations.openat(
                folder, name, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
        }
        operations.unlinkat(folder, name, 0);
    }
}

} // namespace bank
