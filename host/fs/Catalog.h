#pragma once

#include "host/fs/FileErrors.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// The catalog: items of the file system named by identity, with the
// operations of the Mac File Manager over POSIX. Names passed in and out are
// catalog names (UTF-8, '/' allowed, looked up without regard to case);
// paths are absolute POSIX paths.
namespace host::fs {

// One item: its identity (device, inode) and where it was last seen.
struct ItemRef {
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;

    bool IsSet() const { return !path.empty(); }
};

constexpr uint16_t kNodeLocked = 0x0001;
constexpr uint16_t kNodeIsDirectory = 0x0010;

// The Finder flag that marks an item invisible, and the one a copy clears.
constexpr uint16_t kFinderIsInvisible = 0x4000;
constexpr uint16_t kFinderHasBeenInited = 0x0100;

struct CatalogInfo {
    uint16_t nodeFlags = 0;
    uint32_t mode = 0;          // permission bits (07777)
    uid_t owner = 0;
    gid_t group = 0;
    int64_t createSeconds = 0;  // Unix time
    int64_t modifySeconds = 0;
    int64_t accessSeconds = 0;
    uint8_t finderInfo[16] = {};
    uint64_t dataSize = 0;
    uint64_t resourceSize = 0;
    bool isAlias = false;       // a symbolic link
};

// Builds a reference for an existing item; the leaf is not followed when it
// is a link, folders on the way are resolved.
OSErr MakeRef(const std::string& posixPath, ItemRef& out);

// noErr when the reference still names its item where it was seen.
OSErr CheckRef(const ItemRef& ref);

// noErr when both name the same item; diffVolErr on different devices;
// errFSRefsDifferent otherwise; the check error when either is stale.
OSErr CompareRefs(const ItemRef& a, const ItemRef& b);

OSErr GetCatalogInfo(const ItemRef& ref, CatalogInfo& out);
// The item's catalog name (the volume's name for a volume's root).
OSErr GetName(const ItemRef& ref, std::string& out);
// The folder that holds the item; fnfErr for the root of the file system.
OSErr GetParent(const ItemRef& ref, ItemRef& out);

// Looks a name up in a folder: the exact name first, then a scan that
// ignores case. fnfErr when missing, dirNFErr when the folder is no folder.
OSErr LookupChild(const ItemRef& folder, const std::string& name, ItemRef& out);

// Finder information: 16 bytes, zero when never set.
OSErr GetFinderInfo(const ItemRef& ref, uint8_t out[16]);
OSErr SetFinderInfo(const ItemRef& ref, const uint8_t info[16]);
// Permission bits and modification/access times (Unix seconds).
OSErr SetPermissions(const ItemRef& ref, uint32_t mode);
OSErr SetTimes(const ItemRef& ref, int64_t modifySeconds, int64_t accessSeconds);

// Creates exclusively, with the mode before the process's umask.
OSErr CreateFile(const ItemRef& folder, const std::string& name, ItemRef* out, uint32_t mode = 0666);
OSErr CreateDirectory(const ItemRef& folder, const std::string& name, ItemRef* out, uint32_t mode = 0777);
// An alias: a symbolic link in the folder, to the target's path.
OSErr CreateAlias(const ItemRef& folder, const std::string& name, const std::string& targetPath,
                  ItemRef* out);

// Deletes one item; never follows links. fBsyErr for a folder that is not
// empty or a file with an open fork.
OSErr DeleteObject(const ItemRef& ref);
// Renames inside the folder; dupFNErr when another item has the name.
OSErr RenameObject(const ItemRef& ref, const std::string& newName, ItemRef* out);
// Renames onto an existing item of that name in one step, replacing it.
OSErr RenameReplacing(const ItemRef& ref, const std::string& newName, ItemRef* out);
// Moves into another folder under the same name; diffVolErr across devices.
OSErr MoveObject(const ItemRef& ref, const ItemRef& folder, ItemRef* out);
// Swaps the two items' places.
OSErr ExchangeObjects(const ItemRef& a, const ItemRef& b);

// An alias's target, links followed to the end; wasAlias false (and the
// item itself) for anything else. fnfErr when the target is missing.
OSErr ResolveAlias(const ItemRef& ref, ItemRef& target, bool& wasAlias);

struct DirEntry {
    std::string name;   // catalog name
    ItemRef ref;
    bool isFolder = false;
    bool isAlias = false;
};

// A folder's items in catalog order (case-insensitive name order).
OSErr ListFolder(const ItemRef& folder, std::vector<DirEntry>& out);

// Forks. The data fork is the file's contents; the resource fork and any
// other named fork live in extended attributes ("user." namespace).
extern const char* const kDataForkName;      // ""
extern const char* const kResourceForkName;  // "resource"

struct ForkEntry {
    std::string name;
    uint64_t size = 0;
};

// Every fork with content, the data fork first (also when empty).
OSErr ListForks(const ItemRef& ref, std::vector<ForkEntry>& out);
OSErr CreateFork(const ItemRef& ref, const std::string& forkName);
OSErr DeleteFork(const ItemRef& ref, const std::string& forkName);

// Permissions and position modes of fork calls.
inline constexpr int8_t fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3;
inline constexpr uint16_t fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3, noCacheMask = 0x20;

OSErr OpenFork(const ItemRef& ref, const std::string& forkName, int8_t permission, int16_t& refNum);
OSErr CloseFork(int16_t refNum);
OSErr FlushFork(int16_t refNum);
// eofErr when fewer bytes than asked were there; actual tells how many.
OSErr ReadFork(int16_t refNum, uint16_t positionMode, int64_t offset, uint64_t count, void* buffer,
               uint64_t* actual);
OSErr WriteFork(int16_t refNum, uint16_t positionMode, int64_t offset, uint64_t count, const void* buffer,
                uint64_t* actual);
OSErr GetForkPosition(int16_t refNum, int64_t& position);
OSErr SetForkPosition(int16_t refNum, uint16_t positionMode, int64_t offset);
OSErr GetForkSize(int16_t refNum, int64_t& size);
OSErr SetForkSize(int16_t refNum, uint16_t positionMode, int64_t offset);
// The item whose fork is open under the number.
OSErr GetForkItem(int16_t refNum, ItemRef& out);
// Whether any fork of the item is open.
bool HasOpenForks(const ItemRef& ref);

// Number of write calls that reached the file system since start, for
// measuring buffering.
uint64_t ForkWriteCalls();

} // namespace host::fs
