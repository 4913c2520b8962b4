/*
 * Maps catalog and fork calls onto POSIX files and Linux extended attributes. An ItemRef joins a
 * path with a device and inode, and StatRef checks that they still agree before the item is used.
 * A data fork is the file's own content behind a descriptor; a named fork is an attribute, read
 * whole into memory on opening and written back by FlushFork or CloseFork. Open forks share one
 * process-wide table, so renaming, moving and exchanging must also update the paths stored there,
 * or a later flush would go to the old place.
 */
#include "host/fs/Catalog.h"

#include "host/fs/Names.h"
#include "host/fs/Volumes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace host::fs {

const char* const kDataForkName = "";
const char* const kResourceForkName = "resource";

namespace {

constexpr const char* kFinderInfoAttr = "user.finderinfo";
constexpr const char* kForkAttrPrefix = "user.fork.";

// The root already ends in a slash, so it is dropped first: "/" and "a" give "/a", not "//a".
std::string ChildPath(const std::string& folder, const std::string& posixName)
{
    return (folder == "/" ? "" : folder) + "/" + posixName;
}

// A slash at position 0 means the parent is the root: "/usr" gives "/", while "/a/b" gives "/a".
std::string ParentPath(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string LeafName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Confirms that the path still leads to the item the reference was made for. If the file was
// deleted and another made under its name, the inode differs and the answer is fnfErr, so the
// newcomer is not touched by mistake. It uses lstat, so a link stands for itself and not for its
// target.
OSErr StatRef(const ItemRef& ref, struct stat& st)
{
    if (!ref.IsSet())
        return errFSBadFSRef;
    if (::lstat(ref.path.c_str(), &st) != 0)
        return fnfErr;
    if (st.st_dev != ref.device || st.st_ino != ref.inode)
        return fnfErr;
    return noErr;
}

OSErr CheckFolder(const ItemRef& folder)
{
    struct stat st;
    OSErr err = StatRef(folder, st);
    if (err != noErr)
        return err;
    return S_ISDIR(st.st_mode) ? noErr : dirNFErr;
}

// Errors that count as "no such attribute": none stored, a file system without attributes, or an
// item that may not carry them.
bool AttrMissing(int error)
{
    return error == ENODATA || error == ENOTSUP || error == EPERM;
}

std::string ForkAttr(const std::string& forkName)
{
    return std::string(kForkAttrPrefix) + forkName;
}

// Open forks, by reference number (index + 1). The table's lock guards the
// slots; each entry's own lock guards its state while a call uses it, so
// calls on different forks run side by side. Lock order: table, then entry.
struct OpenForkEntry {
    std::mutex lock;
    // Because these stay fixed, a search for an item needs only the table's lock. The path inside
    // can change and is written under the entry's lock too.
    ItemRef item;               // device, inode and fork never change once open
    std::string fork;           // empty for the data fork
    int fd = -1;
    std::vector<uint8_t> bytes; // named forks
    bool dirty = false;
    // Set before the entry enters the table and left alone afterwards, so OpenFork may read it on
    // other entries without their locks.
    bool canWrite = false;
    // May lie past the end of the fork after a read that started there.
    int64_t mark = 0;
};

struct ForkTable {
    std::mutex lock;
    std::vector<std::shared_ptr<OpenForkEntry>> slots;
    size_t next = 0;  // where the search for a free number starts
};

ForkTable& Forks()
{
    // Allocated once and not deleted, so the table still exists while static objects are destroyed
    // at exit.
    static ForkTable* table = new ForkTable;
    return *table;
}

std::atomic<uint64_t> gWriteCalls{0};

// Turns a number into its slot: number 1 is slot 0. Gives null for zero, a negative number, one
// past the table or a closed slot. The caller must hold the table's lock.
std::shared_ptr<OpenForkEntry> FindFork(ForkTable& t, int16_t refNum)
{
    if (refNum <= 0 || static_cast<size_t>(refNum) > t.slots.size())
        return nullptr;
    return t.slots[refNum - 1];
}

// Runs the operation on the open fork under the table's lock; rfNumErr for
// a number that is not open.
template <typename Operation>
OSErr WithFork(int16_t refNum, Operation operation)
{
    // The shared pointer keeps the entry alive if CloseFork empties its slot meanwhile. The
    // table's lock is released before the entry's is taken, so a slow read on one fork does not
    // hold up calls on others.
    std::shared_ptr<OpenForkEntry> f;
    {
        ForkTable& t = Forks();
        std::lock_guard<std::mutex> guard(t.lock);
        f = FindFork(t, refNum);
    }
    if (!f)
        return rfNumErr;
    std::lock_guard<std::mutex> guard(f->lock);
    return operation(*f);
}

int64_t ForkSize(const OpenForkEntry& f)
{
    if (f.fd >= 0) {
        struct stat st;
        return ::fstat(f.fd, &st) == 0 ? st.st_size : -1;
    }
    return static_cast<int64_t>(f.bytes.size());
}

// Turns a position mode and offset into an absolute start. With a fork of 100 bytes, fsFromLEOF
// and -10 give 90, while -101 gives -1 and so posErr. A start past the end is allowed here;
// callers decide what it means.
OSErr Start(const OpenForkEntry& f, uint16_t mode, int64_t offset, int64_t& start)
{
    // The cache bit is masked off, as it has no bearing on the position. In the fsAtMark case the
    // offset is ignored.
    switch (mode & ~noCacheMask) {
    case fsAtMark: start = f.mark; break;
    case fsFromStart: start = offset; break;
    case fsFromLEOF: start = ForkSize(f) + offset; break;
    case fsFromMark: start = f.mark + offset; break;
    default: return paramErr;
    }
    return start < 0 ? posErr : noErr;
}

OSErr FlushEntry(OpenForkEntry& f)
{
    // Data forks write straight to the file, so only a changed named fork has anything to store.
    if (f.fd >= 0 || !f.dirty)
        return noErr;
    std::string attr = ForkAttr(f.fork);
    int rc;
    // An empty resource fork is stored as no attribute at all, matching OpenFork, which opens a
    // missing one as empty. Other named forks keep a zero-length attribute, as for them missing
    // and empty differ.
    if (f.bytes.empty() && f.fork == kResourceForkName) {
        rc = ::lremovexattr(f.item.path.c_str(), attr.c_str());
        if (rc != 0 && errno == ENODATA)
            rc = 0;
    } else {
        rc = ::lsetxattr(f.item.path.c_str(), attr.c_str(), f.bytes.data(), f.bytes.size(), 0);
    }
    // The dirty flag stays set on failure, so a later flush tries again. E2BIG means the value is
    // too large for an attribute and is reported as a full disk.
    if (rc != 0)
        return errno == E2BIG ? dskFulErr : FromErrno(errno);
    f.dirty = false;
    return noErr;
}

} // namespace

// Builds a reference from an absolute path. Only the parent is resolved, so links on the way
// disappear while a link at the end stays itself: if /a/l leads to /b, "/a/l/x" becomes "/b/x"
// even where x is a link. The output is written only on success.
OSErr MakeRef(const std::string& posixPath, ItemRef& out)
{
    if (posixPath.empty() || posixPath[0] != '/')
        return bdNamErr;
    std::string path = NormalizePath(posixPath);
    if (path != "/") {
        char* real = ::realpath(ParentPath(path).c_str(), nullptr);
        if (!real)
            return errno == ENOENT || errno == ENOTDIR ? dirNFErr : FromErrno(errno);
        path = ChildPath(real, LeafName(path));
        std::free(real);
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return FromErrnoOnPath(errno, path.c_str());
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.path = path;
    return noErr;
}

OSErr CheckRef(const ItemRef& ref)
{
    struct stat st;
    return StatRef(ref, st);
}

// noErr means the same item and errFSRefsDifferent two items on one device. ExchangeObjects relies
// on telling these apart from diffVolErr and from a stale reference.
OSErr CompareRefs(const ItemRef& a, const ItemRef& b)
{
    OSErr err = CheckRef(a);
    if (err == noErr)
        err = CheckRef(b);
    if (err != noErr)
        return err;
    if (a.device != b.device)
        return diffVolErr;
    return a.inode == b.inode ? noErr : errFSRefsDifferent;
}

OSErr GetCatalogInfo(const ItemRef& ref, CatalogInfo& out)
{
    struct stat st;
    OSErr err = StatRef(ref, st);
    if (err != noErr)
        return err;
    out = CatalogInfo{};
    out.nodeFlags = S_ISDIR(st.st_mode) ? kNodeIsDirectory : 0;
    out.isAlias = S_ISLNK(st.st_mode);
    out.mode = st.st_mode & 07777;
    out.owner = st.st_uid;
    out.group = st.st_gid;
    out.modifySeconds = st.st_mtim.tv_sec;
    out.accessSeconds = st.st_atim.tv_sec;
    // Without a birth time the earlier of the change and modification times serves: 200 and 150
    // give 150. A change of mode or owner moves the first forward, so it alone could be later than
    // the last edit.
    out.createSeconds = st.st_ctim.tv_sec < st.st_mtim.tv_sec ? st.st_ctim.tv_sec : st.st_mtim.tv_sec;
    struct statx sx;
    // Not every file system records a birth time, so the mask must confirm the field was filled
    // before it replaces the estimate.
    if (::statx(AT_FDCWD, ref.path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME))
        out.createSeconds = sx.stx_btime.tv_sec;
    out.dataSize = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    // The result can be ignored, because the function zeroes its output before anything can fail.
    GetFinderInfo(ref, out.finderInfo);
    ssize_t rsrc = ::lgetxattr(ref.path.c_str(), ForkAttr(kResourceForkName).c_str(), nullptr, 0);
    out.resourceSize = rsrc > 0 ? static_cast<uint64_t>(rsrc) : 0;
    return noErr;
}

OSErr GetName(const ItemRef& ref, std::string& out)
{
    OSErr err = CheckRef(ref);
    if (err != noErr)
        return err;
    VolumeInfo volume = VolumeOfPath(ref.path);
    // The root of a volume goes by the volume's name, not by the last part of its mount path.
    out = ref.path == volume.root ? volume.name : PosixToCatalogName(LeafName(ref.path));
    return noErr;
}

OSErr GetParent(const ItemRef& ref, ItemRef& out)
{
    OSErr err = CheckRef(ref);
    if (err != noErr)
        return err;
    if (ref.path == "/")
        return fnfErr;
    return MakeRef(ParentPath(ref.path), out);
}

// Finds a child by exact spelling first, then by comparing folded names over the whole folder. The
// exact hit saves the scan and makes sure that of two names that fold alike, the one spelled as
// asked wins.
OSErr LookupChild(const ItemRef& folder, const std::string& name, ItemRef& out)
{
    OSErr err = CheckFolder(folder);
    if (err != noErr)
        return err;
    if (!IsUsableName(name))
        return bdNamErr;
    std::string posixName = CatalogToPosixName(name);
    std::string exact = ChildPath(folder.path, posixName);
    struct stat st;
    if (::lstat(exact.c_str(), &st) == 0) {
        out = {st.st_dev, st.st_ino, exact};
        return noErr;
    }
    // Only a missing name justifies the scan; other errors would not be cured by another spelling.
    if (errno != ENOENT)
        return FromErrno(errno);
    DIR* dir = ::opendir(folder.path.c_str());
    if (!dir)
        return FromErrno(errno);
    std::u32string folded = FoldName(posixName);
    OSErr result = fnfErr;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view leaf(entry->d_name);
        if (leaf == "." || leaf == ".." || FoldName(leaf) != folded)
            continue;
        std::string path = ChildPath(folder.path, std::string(leaf));
        // An entry that vanished since readdir returned it is passed over, and the search goes on.
        if (::lstat(path.c_str(), &st) == 0) {
            out = {st.st_dev, st.st_ino, path};
            result = noErr;
            break;
        }
    }
    ::closedir(dir);
    return result;
}

// A missing attribute reads as 16 zero bytes with noErr. A stored value shorter than 16 keeps
// zeros behind it, a longer one is cut to 16, and one over 32 fails with ERANGE and also reads as
// zeros.
OSErr GetFinderInfo(const ItemRef& ref, uint8_t out[16])
{
    std::memset(out, 0, 16);
    OSErr err = CheckRef(ref);
    if (err != noErr)
        return err;
    uint8_t buffer[32];
    ssize_t n = ::lgetxattr(ref.path.c_str(), kFinderInfoAttr, buffer, sizeof buffer);
    if (n < 0)
        return AttrMissing(errno) || errno == ERANGE ? noErr : FromErrno(errno);
    std::memcpy(out, buffer, static_cast<size_t>(std::min<ssize_t>(n, 16)));
    return noErr;
}

OSErr SetFinderInfo(const ItemRef& ref, const uint8_t info[16])
{
    OSErr err = CheckRef(ref);
    if (err != noErr)
        return err;
    static const uint8_t zero[16] = {};
    int rc;
    // All zeros is what GetFinderInfo reports for a missing attribute, so it is stored by removing
    // the attribute, and having none to remove counts as success.
    if (std::memcmp(info, zero, 16) == 0) {
        rc = ::lremovexattr(ref.path.c_str(), kFinderInfoAttr);
        if (rc != 0 && AttrMissing(errno))
            rc = 0;
    } else {
        rc = ::lsetxattr(ref.path.c_str(), kFinderInfoAttr, info, 16, 0);
    }
    return rc == 0 ? noErr : FromErrno(errno);
}

OSErr SetPermissions(const ItemRef& ref, uint32_t mode)
{
    struct stat st;
    OSErr err = StatRef(ref, st);
    if (err != noErr)
        return err;
    // chmod follows links, so going on would change the target instead of the link.
    if (S_ISLNK(st.st_mode))
        return noErr;  // links carry no permissions of their own
    return ::chmod(ref.path.c_str(), mode & 07777) == 0 ? noErr : FromErrno(errno);
}

OSErr SetTimes(const ItemRef& ref, int64_t modifySeconds, int64_t accessSeconds)
{
    OSErr err = CheckRef(ref);
    if (err != noErr)
        return err;
    // utimensat expects the access time first, the reverse of this function's parameters.
    struct timespec times[2] = {{static_cast<time_t>(accessSeconds), 0}, {static_cast<time_t>(modifySeconds), 0}};
    return ::utimensat(AT_FDCWD, ref.path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? noErr : FromErrno(errno);
}

namespace {

// Checks the folder and the name and that nothing of that name exists yet.
OSErr PrepareCreate(const ItemRef& folder, const std::string& name, std::string& path)
{
    OSErr err = CheckFolder(folder);
    if (err != noErr)
        return err;
    if (!IsUsableName(name))
        return bdNamErr;
    ItemRef existing;
    err = LookupChild(folder, name, existing);
    if (err == noErr)
        return dupFNErr;
    // Only fnfErr proves the name free; after another error the folder may not have been searched
    // at all.
    if (err != fnfErr)
        return err;
    path = ChildPath(folder.path, CatalogToPosixName(name));
    return noErr;
}

// The reference of an item just made at the path.
OSErr RefMade(const std::string& path, ItemRef* out)
{
    ItemRef made;
    OSErr err = MakeRef(path, made);
    if (err == noErr && out)
        *out = made;
    // If this fails the item has still been created, and the caller's reference stays unset.
    return err;
}

} // namespace

OSErr CreateFile(const ItemRef& folder, const std::string& name, ItemRef* out, uint32_t mode)
{
    std::string path;
    OSErr err = PrepareCreate(folder, name, path);
    if (err != noErr)
        return err;
    // O_EXCL makes the call fail if another process creates the name after PrepareCreate found it
    // free.
    int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode & 07777);
    if (fd < 0)
        return FromErrno(errno);
    ::close(fd);
    return RefMade(path, out);
}

OSErr CreateDirectory(const ItemRef& folder, const std::string& name, ItemRef* out, uint32_t mode)
{
    std::string path;
    OSErr err = PrepareCreate(folder, name, path);
    if (err != noErr)
        return err;
    if (::mkdir(path.c_str(), mode & 07777) != 0)
        return FromErrno(errno);
    return RefMade(path, out);
}

OSErr CreateAlias(const ItemRef& folder, const std::string& name, const std::string& targetPath, ItemRef* out)
{
    std::string path;
    OSErr err = PrepareCreate(folder, name, path);
    if (err != noErr)
        return err;
    // The target is stored as given and need not exist; ResolveAlias finds out later.
    if (::symlink(targetPath.c_str(), path.c_str()) != 0)
        return FromErrno(errno);
    return RefMade(path, out);
}

OSErr DeleteObject(const ItemRef& ref)
{
    struct stat st;
    OSErr err = StatRef(ref, st);
    if (err != noErr)
        return err;
    if (ref.path == "/")
        return fBsyErr;
    // An open named fork is flushed by path, so the file must stay until its forks are closed.
    // Folders skip the test and rely on rmdir, which refuses one that is not empty.
    if (!S_ISDIR(st.st_mode) && HasOpenForks(ref))
        return fBsyErr;
    int rc = S_ISDIR(st.st_mode) ? ::rmdir(ref.path.c_str()) : ::unlink(ref.path.c_str());
    return rc == 0 ? noErr : FromErrno(errno);
}

namespace {

// Returns like rename, with the reason in errno, and sets EEXIST itself in the fallback so callers
// see one behaviour on both routes.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    int rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL) {
        // File systems without the flag: the name was checked free just before.
        struct stat st;
        if (::lstat(to.c_str(), &st) == 0) {
            errno = EEXIST;
            return -1;
        }
        rc = ::rename(from.c_str(), to.c_str());
    }
    return rc;
}

// Follows a renamed or moved item's open forks to its new path.
void MoveOpenForks(const ItemRef& item, const std::string& newPath)
{
    ForkTable& t = Forks();
    std::lock_guard<std::mutex> guard(t.lock);
    // Matches by device and inode, as the stored path is the very thing out of date. One item can
    // have several open forks, so the loop does not stop at the first.
    for (auto& slot : t.slots)
        if (slot && slot->item.device == item.device && slot->item.inode == item.inode) {
            std::lock_guard<std::mutex> entry(slot->lock);
            slot->item.path = newPath;
        }
}

// The last step after a successful rename. The open forks are moved first, so they follow the item
// even if making the new reference fails.
OSErr Finish(const std::string& newPath, const ItemRef& old, ItemRef* out)
{
    MoveOpenForks(old, newPath);
    ItemRef moved;
    OSErr err = MakeRef(newPath, moved);
    if (err == noErr && out)
        *out = moved;
    return err;
}

} // namespace

OSErr RenameObject(const ItemRef& ref, const std::string& newName, ItemRef* out)
{
    OSErr err = CheckRef(ref);
    if (err != noErr)
        return err;
    if (!IsUsableName(newName))
        return bdNamErr;
    if (ref.path == "/")
        return permErr;
    ItemRef parent, existing;
    err = MakeRef(ParentPath(ref.path), parent);
    if (err != noErr)
        return err;
    err = LookupChild(parent, newName, existing);
    // Finding the item itself is no conflict. Renaming "Readme" to "README" finds "Readme" through
    // the folded search, with the same inode, and may go ahead.
    if (err == noErr && !(existing.device == ref.device && existing.inode == ref.inode))
        return dupFNErr;
    std::string to = ChildPath(parent.path, CatalogToPosixName(newName));
    // The spelling is unchanged, so there is nothing to do; RENAME_NOREPLACE would report the
    // item's own name as taken.
    if (to == ref.path) {
        if (out)
            *out = ref;
        return noErr;
    }
    if (RenameNoReplace(ref.path, to) != 0)
        return FromErrno(errno);
    return Finish(to, ref, out);
}

OSErr RenameReplacing(const ItemRef& ref, const std::string& newName, ItemRef* out)
{
    OSErr err = CheckRef(ref);
    if (err != noErr)
        return err;
    if (!IsUsableName(newName))
        return bdNamErr;
    ItemRef parent, existing;
    err = MakeRef(ParentPath(ref.path), parent);
    if (err != noErr)
        return err;
    std::string to = ChildPath(parent.path, CatalogToPosixName(newName));
    // An item whose name differs only in case is the one replaced.
    std::string onto = to;
    if (LookupChild(parent, newName, existing) == noErr && !(existing.device == ref.device && existing.inode == ref.inode))
        onto = existing.path;
    // The first rename puts the item over the one it replaces, the second gives it the requested
    // spelling. Renaming "tmp" to "Data" beside an existing "data" goes from tmp to data, then
    // from data to Data. Going straight to "Data" would leave the old "data" beside it.
    if (onto != ref.path && ::rename(ref.path.c_str(), onto.c_str()) != 0)
        return FromErrno(errno);
    // The item already sits at the replaced path here, so the open forks and the reference must
    // follow it there.
    if (onto != to && ::rename(onto.c_str(), to.c_str()) != 0)
        return Finish(onto, ref, out);
    return Finish(to, ref, out);
}

OSErr MoveObject(const ItemRef& ref, const ItemRef& folder, ItemRef* out)
{
    OSErr err = CheckRef(ref);
    if (err == noErr)
        err = CheckFolder(folder);
    if (err != noErr)
        return err;
    std::string leaf = LeafName(ref.path);
    ItemRef existing;
    // Finding the item itself means it already lies in that folder, which counts as success.
    if (LookupChild(folder, PosixToCatalogName(leaf), existing) == noErr)
        return existing.device == ref.device && existing.inode == ref.inode ? noErr : dupFNErr;
    std::string to = ChildPath(folder.path, leaf);
    if (RenameNoReplace(ref.path, to) != 0)
        return FromErrno(errno);
    return Finish(to, ref, out);
}

OSErr ExchangeObjects(const ItemRef& a, const ItemRef& b)
{
    OSErr err = CompareRefs(a, b);
    if (err == noErr)
        return noErr;
    if (err != errFSRefsDifferent)
        return err;
    // Both names swap in one step, so neither is missing at any moment.
    if (::renameat2(AT_FDCWD, a.path.c_str(), AT_FDCWD, b.path.c_str(), RENAME_EXCHANGE) != 0)
        return FromErrno(errno);
    // Matching by inode keeps the two passes apart: forks of the first item now carry the second
    // one's path but are not picked up again below. The helper must return before the lock is
    // taken here, since the mutex cannot be locked twice by one thread.
    MoveOpenForks(a, b.path);
    ForkTable& t = Forks();
    std::lock_guard<std::mutex> guard(t.lock);
    for (auto& slot : t.slots)
        if (slot && slot->item.device == b.device && slot->item.inode == b.inode) {
            std::lock_guard<std::mutex> entry(slot->lock);
            slot->item.path = a.path;
        }
    return noErr;
}

// An item that is not a link resolves to itself. For a link realpath follows the whole chain; a
// broken one gives fnfErr with wasAlias already true, so the caller can tell it from a stale
// reference.
OSErr ResolveAlias(const ItemRef& ref, ItemRef& target, bool& wasAlias)
{
    struct stat st;
    OSErr err = StatRef(ref, st);
    wasAlias = false;
    if (err != noErr)
        return err;
    if (!S_ISLNK(st.st_mode)) {
        target = ref;
        return noErr;
    }
    wasAlias = true;
    char* real = ::realpath(ref.path.c_str(), nullptr);
    if (!real)
        return fnfErr;
    err = MakeRef(real, target);
    std::free(real);
    return err;
}

OSErr ListFolder(const ItemRef& folder, std::vector<DirEntry>& out)
{
    out.clear();
    OSErr err = CheckFolder(folder);
    if (err != noErr)
        return err;
    DIR* dir = ::opendir(folder.path.c_str());
    if (!dir)
        return FromErrno(errno);
    while (dirent* entry = ::readdir(dir)) {
        std::string leaf(entry->d_name);
        if (leaf == "." || leaf == "..")
            continue;
        std::string path = ChildPath(folder.path, leaf);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            continue;  // gone while listing
        DirEntry item;
        item.name = PosixToCatalogName(leaf);
        item.ref = {st.st_dev, st.st_ino, path};
        item.isFolder = S_ISDIR(st.st_mode);
        item.isAlias = S_ISLNK(st.st_mode);
        out.push_back(std::move(item));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return CompareNames(a.name, b.name) < 0; });
    return noErr;
}

OSErr ListForks(const ItemRef& ref, std::vector<ForkEntry>& out)
{
    out.clear();
    struct stat st;
    OSErr err = StatRef(ref, st);
    if (err != noErr)
        return err;
    if (S_ISREG(st.st_mode))
        out.push_back({kDataForkName, static_cast<uint64_t>(st.st_size)});
    // The first call only asks for the size. File systems without attributes end here, with the
    // data fork alone in the list.
    ssize_t size = ::llistxattr(ref.path.c_str(), nullptr, 0);
    if (size <= 0)
        return noErr;
    std::string names(static_cast<size_t>(size), '\0');
    size = ::llistxattr(ref.path.c_str(), names.data(), names.size());
    if (size <= 0)
        return noErr;
    // The list may have shrunk between the two calls, so the unused tail is cut off.
    names.resize(static_cast<size_t>(size));
    size_t prefix = std::strlen(kForkAttrPrefix);
    // The names lie end to end, each closed by a zero byte. "user.fork.resource" has 18
    // characters, so the next name begins at 19; cutting the 10 characters of the prefix leaves
    // "resource".
    for (size_t at = 0; at < names.size();) {
        std::string attr(names.c_str() + at);
        at += attr.size() + 1;
        if (attr.compare(0, prefix, kForkAttrPrefix) != 0 || attr.size() == prefix)
            continue;
        ssize_t n = ::lgetxattr(ref.path.c_str(), attr.c_str(), nullptr, 0);
        out.push_back({attr.substr(prefix), static_cast<uint64_t>(n > 0 ? n : 0)});
    }
    return noErr;
}

OSErr CreateFork(const ItemRef& ref, const std::string& forkName)
{
    struct stat st;
    OSErr err = StatRef(ref, st);
    if (err != noErr)
        return err;
    // A regular file has its data fork from the start, so it can only exist already; other items
    // cannot have one.
    if (forkName.empty())
        return S_ISREG(st.st_mode) ? errFSForkExists : notAFileErr;
    // XATTR_CREATE makes the check and the creation one step, so an existing fork is not emptied.
    if (::lsetxattr(ref.path.c_str(), ForkAttr(forkName).c_str(), "", 0, XATTR_CREATE) != 0)
        return errno == EEXIST ? errFSForkExists : FromErrno(errno);
    return noErr;
}

OSErr DeleteFork(const ItemRef& ref, const std::string& forkName)
{
    OSErr err = CheckRef(ref);
    if (err != noErr)
        return err;
    // The data fork is the file's content and cannot be removed on its own.
    if (forkName.empty())
        return errFSBadForkName;
    if (::lremovexattr(ref.path.c_str(), ForkAttr(forkName).c_str()) != 0)
        return errno == ENODATA ? errFSForkNotFound : FromErrno(errno);
    return noErr;
}

// Prepares the entry in full, then enters it in the table under the lock. The entry does not close
// its descriptor when destroyed, so each failure after the open must close it by hand.
OSErr OpenFork(const ItemRef& ref, const std::string& forkName, int8_t permission, int16_t& refNum)
{
    refNum = 0;
    struct stat st;
    OSErr err = StatRef(ref, st);
    if (err != noErr)
        return err;
    if (permission < fsCurPerm || permission > fsRdWrPerm)
        return paramErr;
    auto entry = std::make_shared<OpenForkEntry>();
    entry->item = ref;
    entry->fork = forkName;
    bool wantWrite = permission == fsWrPerm || permission == fsRdWrPerm;
    if (forkName.empty()) {
        if (S_ISDIR(st.st_mode))
            return notAFileErr;
        // fsCurPerm asks for whatever access is possible, so it tries read and write first and
        // then falls back to reading. Write permission also opens for both.
        int fd = ::open(ref.path.c_str(), (wantWrite || permission == fsCurPerm ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 && permission == fsCurPerm)
            fd = ::open(ref.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return errno == ELOOP ? notAFileErr : FromErrno(errno);
        int flags = ::fcntl(fd, F_GETFL);
        // Asks the descriptor what it really got, since the fallback above may have made it
        // read-only.
        entry->canWrite = (flags & O_ACCMODE) == O_RDWR;
        entry->fd = fd;
    } else {
        std::string attr = ForkAttr(forkName);
        ssize_t n = ::lgetxattr(ref.path.c_str(), attr.c_str(), nullptr, 0);
        if (n < 0) {
            if (errno != ENODATA && errno != ENOTSUP)
                return FromErrno(errno);
            // Only the resource fork may be opened without being stored; it starts empty and gets
            // its attribute at the first flush after a change.
            if (forkName != kResourceForkName)
                return errFSForkNotFound;
            n = 0;
        }
        entry->bytes.resize(static_cast<size_t>(n));
        if (n > 0) {
            n = ::lgetxattr(ref.path.c_str(), attr.c_str(), entry->bytes.data(), entry->bytes.size());
            if (n < 0)
                return FromErrno(errno);
            entry->bytes.resize(static_cast<size_t>(n));
        }
        entry->canWrite = wantWrite || (permission == fsCurPerm && ::access(ref.path.c_str(), W_OK) == 0);
        if (wantWrite && ::access(ref.path.c_str(), W_OK) != 0)
            return permErr;
    }

    ForkTable& t = Forks();
    std::lock_guard<std::mutex> guard(t.lock);
    // Allows one explicit writer per fork: asking for write access fails while another open entry
    // can write. An fsCurPerm open skips the test but, once writable, blocks later requests.
    if (entry->canWrite && permission != fsCurPerm)
        for (auto& slot : t.slots)
            if (slot && slot->canWrite && slot->item.device == ref.device && slot->item.inode == ref.inode &&
                slot->fork == forkName) {
                if (entry->fd >= 0)
                    ::close(entry->fd);
                return opWrErr;
            }
    // Numbers are handed out in turn (the table grows until it is full, then
    // wraps), so a stale number rarely meets a new fork at once.
    constexpr size_t kMaxForks = 32767;
    size_t index = t.slots.size();
    // While the table grows, next equals its size, so a new slot is added and closed ones wait.
    // Once all 32767 exist, the search starts at next and wraps: 32767 % 32767 is slot 0, number
    // 1.
    if (t.slots.size() < kMaxForks) {
        for (size_t c = t.next; c < t.slots.size(); ++c)
            if (!t.slots[c]) {
                index = c;
                break;
            }
    } else {
        index = kMaxForks;
        for (size_t k = 0; k < t.slots.size(); ++k)
            if (!t.slots[(t.next + k) % t.slots.size()]) {
                index = (t.next + k) % t.slots.size();
                break;
            }
    }
    // No slot was free. The limit also keeps index + 1 within an int16_t.
    if (index >= kMaxForks) {
        if (entry->fd >= 0)
            ::close(entry->fd);
        return tmfoErr;
    }
    if (index == t.slots.size())
        t.slots.emplace_back();
    t.slots[index] = std::move(entry);
    t.next = index + 1;
    refNum = static_cast<int16_t>(index + 1);
    return noErr;
}

OSErr CloseFork(int16_t refNum)
{
    std::shared_ptr<OpenForkEntry> entry;
    {
        ForkTable& t = Forks();
        std::lock_guard<std::mutex> guard(t.lock);
        if (!FindFork(t, refNum))
            return rfNumErr;
        // Emptying the slot under the table's lock makes the number invalid at once, before the
        // slower flush and close below.
        entry = std::move(t.slots[refNum - 1]);
    }
    std::lock_guard<std::mutex> guard(entry->lock);  // waits for a call still using it
    // The first error wins: a failed flush is reported even if close then succeeds, and the entry
    // is given up either way.
    OSErr err = FlushEntry(*entry);
    if (entry->fd >= 0 && ::close(entry->fd) != 0 && err == noErr)
        err = FromErrno(errno);
    entry->fd = -1;
    return err;
}

OSErr FlushFork(int16_t refNum)
{
    return WithFork(refNum, [](OpenForkEntry& f) { return FlushEntry(f); });
}

// Reads up to count bytes and moves the mark behind the last one read. From a fork of 10 bytes, 5
// bytes at 8 yield 2, a mark of 10 and eofErr.
OSErr ReadFork(int16_t refNum, uint16_t positionMode, int64_t offset, uint64_t count, void* buffer,
               uint64_t* actual)
{
    if (actual)
        *actual = 0;
    return WithFork(refNum, [&](OpenForkEntry& f) -> OSErr {
        int64_t start;
        OSErr err = Start(f, positionMode, offset, start);
        if (err != noErr)
            return err;
        uint64_t done = 0;
        if (f.fd >= 0) {
            // pread may return fewer bytes than asked, so the loop runs until the count is met,
            // the file ends or an error occurs.
            while (done < count) {
                ssize_t n = ::pread(f.fd, static_cast<char*>(buffer) + done, count - done, start + static_cast<int64_t>(done));
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    // What arrived before the error still counts, in both the mark and the actual
                    // count.
                    f.mark = start + static_cast<int64_t>(done);
                    if (actual)
                        *actual = done;
                    return FromErrno(errno);
                }
                if (n == 0)
                    break;
                done += static_cast<uint64_t>(n);
            }
        } else if (static_cast<uint64_t>(start) < f.bytes.size()) {
            done = std::min<uint64_t>(count, f.bytes.size() - static_cast<uint64_t>(start));
            std::memcpy(buffer, f.bytes.data() + start, done);
        }
        f.mark = start + static_cast<int64_t>(done);
        if (actual)
            *actual = done;
        return done < count ? eofErr : noErr;
    });
}

OSErr WriteFork(int16_t refNum, uint16_t positionMode, int64_t offset, uint64_t count, const void* buffer,
                uint64_t* actual)
{
    if (actual)
        *actual = 0;
    return WithFork(refNum, [&](OpenForkEntry& f) -> OSErr {
        if (!f.canWrite)
            return wrPermErr;
        int64_t start;
        OSErr err = Start(f, positionMode, offset, start);
        if (err != noErr)
            return err;
        // Counts accepted calls, not pwrite rounds or bytes; refused permissions and positions do
        // not reach it.
        gWriteCalls.fetch_add(1, std::memory_order_relaxed);
        uint64_t done = 0;
        if (f.fd >= 0) {
            while (done < count) {
                ssize_t n = ::pwrite(f.fd, static_cast<const char*>(buffer) + done, count - done,
                                     start + static_cast<int64_t>(done));
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    err = FromErrno(errno);
                    break;
                }
                done += static_cast<uint64_t>(n);
            }
        } else {
            // Writing past the end fills the gap with zeros: 3 bytes at 12 in a fork of 10 make it
            // 15 long, with bytes 10 and 11 zero.
            if (f.bytes.size() < start + count)
                f.bytes.resize(static_cast<size_t>(start + static_cast<int64_t>(count)));
            std::memcpy(f.bytes.data() + start, buffer, count);
            f.dirty = true;
            done = count;
        }
        // Reached after a failed pwrite too, so the mark and the count cover the bytes written
        // before the error.
        f.mark = start + static_cast<int64_t>(done);
        if (actual)
            *actual = done;
        return err;
    });
}

OSErr GetForkPosition(int16_t refNum, int64_t& position)
{
    return WithFork(refNum, [&](OpenForkEntry& f) -> OSErr {
        position = f.mark;
        return noErr;
    });
}

// Unlike a read or write, this does not leave the mark past the end: asking for 120 in a fork of
// 100 sets it to 100 and returns eofErr.
OSErr SetForkPosition(int16_t refNum, uint16_t positionMode, int64_t offset)
{
    return WithFork(refNum, [&](OpenForkEntry& f) -> OSErr {
        int64_t start;
        OSErr err = Start(f, positionMode, offset, start);
        if (err != noErr)
            return err;
        int64_t size = ForkSize(f);
        if (start > size) {
            f.mark = size;
            return eofErr;
        }
        f.mark = start;
        return noErr;
    });
}

OSErr GetForkSize(int16_t refNum, int64_t& size)
{
    return WithFork(refNum, [&](OpenForkEntry& f) -> OSErr {
        size = ForkSize(f);
        return size < 0 ? ioErr : noErr;
    });
}

// The new size uses the same modes as a position, so fsFromLEOF with -20 cuts 20 bytes off the
// end. Growing fills with zeros.
OSErr SetForkSize(int16_t refNum, uint16_t positionMode, int64_t offset)
{
    return WithFork(refNum, [&](OpenForkEntry& f) -> OSErr {
        if (!f.canWrite)
            return wrPermErr;
        int64_t size;
        OSErr err = Start(f, positionMode, offset, size);
        if (err != noErr)
            return err;
        if (f.fd >= 0) {
            if (::ftruncate(f.fd, size) != 0)
                return FromErrno(errno);
        } else {
            f.bytes.resize(static_cast<size_t>(size));
            f.dirty = true;
        }
        // A mark beyond the new end is pulled back to it, so cutting a fork to 50 moves a mark of
        // 80 to 50. Growing leaves it alone.
        if (f.mark > size)
            f.mark = size;
        return noErr;
    });
}

OSErr GetForkItem(int16_t refNum, ItemRef& out)
{
    return WithFork(refNum, [&](OpenForkEntry& f) -> OSErr {
        out = f.item;
        return noErr;
    });
}

// Reads only the fixed device and inode, so the table's lock is enough and a long read on some
// fork does not delay the answer.
bool HasOpenForks(const ItemRef& ref)
{
    ForkTable& t = Forks();
    std::lock_guard<std::mutex> guard(t.lock);
    for (auto& slot : t.slots)
        if (slot && slot->item.device == ref.device && slot->item.inode == ref.inode)
            return true;
    return false;
}

uint64_t ForkWriteCalls()
{
    // Relaxed order is enough for a plain counter; it says nothing about whether the data of those
    // writes is visible yet.
    return gWriteCalls.load(std::memory_order_relaxed);
}

} // namespace host::fs
