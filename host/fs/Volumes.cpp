/*
 * Presents the POSIX tree as named volumes and translates between colon-separated and
 * slash-separated paths. One process-wide Registry holds the boot name, the mount base, the
 * registered folders and the numbers handed out, guarded by its lock. Lookups go from path, name
 * or number to a VolumeInfo copy, so results stay valid after the registry changes. The path
 * conversions build on these lookups and on FindChildName, which reads folders on disk to find the
 * real spelling of a name.
 */
#include "host/fs/Volumes.h"

#include "host/fs/Names.h"

#include <cstdlib>
#include <dirent.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace host::fs {

namespace {

// Access to the fields goes through the lock. It is not recursive, so a function holding it must
// not call another one that takes it.
struct Registry {
    std::mutex lock;
    std::string bootName = "System";
    std::string mountBase;
    std::vector<VolumeInfo> registered;
    // Entries are never removed, so a root keeps its number for the life of the process, even
    // after it is unregistered and registered again.
    std::map<std::string, int16_t> mountedRefNums;  // root → number, first seen first
    // Counts downwards from just below kBootVolumeRefNum (-100), so new numbers start clear of the
    // boot volume's.
    int16_t nextRefNum = -101;
};

// The registry is created on first use and never deleted, so it can still be used while static
// objects are being destroyed.
Registry& GetRegistry()
{
    static Registry* registry = [] {
        auto* r = new Registry;
        const char* user = std::getenv("USER");
        r->mountBase = std::string("/media/") + (user && *user ? user : "");
        // Without a user name the base would be "/media/"; dropping the slash matters because
        // IsUnder and the path building below expect none at the end.
        if (r->mountBase.back() == '/')
            r->mountBase.pop_back();
        return r;
    }();
    return *registry;
}

// The character after the prefix must be a slash, so "/media/ab" is not under "/media/a". A path
// counts as under itself.
bool IsUnder(const std::string& path, const std::string& root)
{
    if (root == "/")
        return !path.empty() && path[0] == '/';
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

// The caller must hold r.lock, since a new root changes both the map and the counter.
int16_t MountedRefNum(Registry& r, const std::string& root)
{
    auto it = r.mountedRefNums.find(root);
    if (it != r.mountedRefNums.end())
        return it->second;
    int16_t number = r.nextRefNum--;
    r.mountedRefNums[root] = number;
    return number;
}

// Empty pieces are kept: "a::b" gives "a", "" and "b", and "a:" gives "a" and "". HFSToPOSIX
// relies on this to see doubled and trailing colons.
std::vector<std::string> Split(const std::string& s, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = s.find(separator, start);
        parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// The child's real name in the folder, matched without case; empty when none.
std::string FindChildName(const std::string& folder, const std::string& posixName)
{
    struct stat st;
    std::string exact = (folder == "/" ? "" : folder) + "/" + posixName;
    // An exact match wins before any folding, which matters where "Readme" and "README" exist side
    // by side. lstat also finds a symbolic link whose target is gone.
    if (::lstat(exact.c_str(), &st) == 0)
        return posixName;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    std::string found;
    std::u32string folded = FoldName(posixName);
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // With several names that differ only in case, the first one readdir returns is taken, and
        // that order is not specified.
        if (FoldName(name) == folded) {
            found = name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

std::string BootVolumeName()
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.bootName;
}

void SetBootVolumeName(const std::string& name)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // An unusable name is ignored and the old one stays; a ':' would split the volume name when a
    // path is parsed.
    if (!name.empty() && name.find(':') == std::string::npos)
        r.bootName = name;
}

std::string MountBase()
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.mountBase;
}

void SetMountBase(const std::string& posixFolder)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.mountBase = NormalizePath(posixFolder);
}

OSErr RegisterVolume(const std::string& name, const std::string& posixFolder)
{
    if (name.empty() || name.find(':') != std::string::npos)
        return bdNamErr;
    char* real = ::realpath(posixFolder.c_str(), nullptr);
    if (!real)
        return dirNFErr;
    // The root is stored with symbolic links resolved, and VolumeOfPath later compares paths with
    // this spelling as text. realpath allocated the buffer, hence the free below.
    std::string root(real);
    std::free(real);
    struct stat st;
    if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return dirNFErr;
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (NamesEqualNoCase(name, r.bootName))
        return dupFNErr;
    for (const VolumeInfo& v : r.registered)
        if (NamesEqualNoCase(v.name, name))
            return dupFNErr;
    // Two names registered for the same folder get the same number.
    r.registered.push_back({name, root, MountedRefNum(r, root)});
    return noErr;
}

void UnregisterVolume(const std::string& name)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto it = r.registered.begin(); it != r.registered.end(); ++it)
        if (NamesEqualNoCase(it->name, name)) {
            r.registered.erase(it);
            return;
        }
}

// The longest matching registered root wins, so a volume nested in another is found first. Next
// come folders under the mount base, and the boot volume takes the rest. The path is compared as
// text, not looked up on disk.
VolumeInfo VolumeOfPath(const std::string& posixPath)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    const VolumeInfo* best = nullptr;
    for (const VolumeInfo& v : r.registered)
        if (IsUnder(posixPath, v.root) && (!best || v.root.size() > best->root.size()))
            best = &v;
    if (best)
        return *best;
    // A base of "/" is left out, as it would turn each top-level folder into a volume. The base
    // folder itself belongs to the boot volume. With base /media/u, "/media/u/Disk/a" gives the
    // root "/media/u/Disk".
    if (r.mountBase.size() > 1 && IsUnder(posixPath, r.mountBase) && posixPath.size() > r.mountBase.size() + 1) {
        size_t start = r.mountBase.size() + 1;
        size_t end = posixPath.find('/', start);
        std::string leaf = posixPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string root = r.mountBase + "/" + leaf;
        return {PosixToCatalogName(leaf), root, MountedRefNum(r, root)};
    }
    return {r.bootName, "/", kBootVolumeRefNum};
}

bool FindVolumeByName(const std::string& name, VolumeInfo& out)
{
    Registry& r = GetRegistry();
    std::unique_lock<std::mutex> guard(r.lock);
    if (NamesEqualNoCase(name, r.bootName)) {
        out = {r.bootName, "/", kBootVolumeRefNum};
        return true;
    }
    for (const VolumeInfo& v : r.registered)
        if (NamesEqualNoCase(v.name, name)) {
            out = v;
            return true;
        }
    // The base is copied because the folder search below runs without the lock, and another thread
    // may change the base meanwhile.
    std::string base = r.mountBase;
    guard.unlock();
    if (base.size() <= 1)
        return false;
    std::string leaf = FindChildName(base, CatalogToPosixName(name));
    if (leaf.empty())
        return false;
    struct stat st;
    std::string root = base + "/" + leaf;
    if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // The lock is taken again because MountedRefNum may add an entry.
    guard.lock();
    out = {PosixToCatalogName(leaf), root, MountedRefNum(r, root)};
    return true;
}

bool FindVolumeByRefNum(int16_t refNum, VolumeInfo& out)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (refNum == kBootVolumeRefNum) {
        out = {r.bootName, "/", kBootVolumeRefNum};
        return true;
    }
    for (const VolumeInfo& v : r.registered)
        if (v.refNum == refNum) {
            out = v;
            return true;
        }
    // A mounted volume is found here only after an earlier lookup gave it a number. The IsUnder
    // test drops roots outside the present mount base, such as unregistered folders elsewhere.
    for (const auto& [root, number] : r.mountedRefNums)
        if (number == refNum && IsUnder(root, r.mountBase)) {
            out = {PosixToCatalogName(root.substr(root.find_last_of('/') + 1)), root, number};
            return true;
        }
    return false;
}

OSErr HFSToPOSIX(const std::string& hfsPath, std::string& posixPath)
{
    if (hfsPath.empty() || hfsPath[0] == ':')
        return bdNamErr;
    std::vector<std::string> parts = Split(hfsPath, ':');
    VolumeInfo volume;
    if (!FindVolumeByName(parts[0], volume))
        return nsvErr;
    std::vector<std::string> stack;  // real POSIX names below the root
    // "Disk:a:b::c" splits into "Disk", "a", "b", "" and "c"; the empty piece removes "b" and the
    // result is a/c below the volume's root. Stepping up at the root does nothing.
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty()) {
            // A trailing ':' marks a folder; each further ':' steps up.
            if (i + 1 < parts.size() && !stack.empty())
                stack.pop_back();
            continue;
        }
        if (part == "." || part == "..")
            return bdNamErr;  // names, never steps through the tree
        std::string folder = volume.root;
        for (const std::string& s : stack)
            folder += (folder == "/" ? "" : "/") + s;
        std::string posixName = CatalogToPosixName(part);
        std::string real = FindChildName(folder, posixName);
        // A name that does not exist is kept as given, so the path of an item still to be created
        // can be converted.
        stack.push_back(real.empty() ? posixName : real);
    }
    std::string path = volume.root;
    for (const std::string& s : stack)
        path += (path == "/" ? "" : "/") + s;
    posixPath = path;
    return noErr;
}

std::string POSIXToHFS(const std::string& posixPath)
{
    std::string path = NormalizePath(posixPath);
    VolumeInfo volume = VolumeOfPath(path);
    std::string hfs = volume.name;
    // A root of "/" already ends in the slash to be skipped; for other roots the slash begins the
    // remainder and is removed below. With "/media/u/Disk" as root, "/media/u/Disk/a:b/c" becomes
    // "Disk:a/b:c".
    std::string rest = volume.root == "/" ? path.substr(1) : path.substr(volume.root.size());
    if (!rest.empty() && rest[0] == '/')
        rest.erase(0, 1);
    if (rest.empty())
        return hfs;
    for (const std::string& part : Split(rest, '/')) {
        hfs += ':';
        hfs += PosixToCatalogName(part);
    }
    return hfs;
}

std::string MatchPathCase(const std::string& posixPath)
{
    std::string path = "/";
    bool missing = false;
    for (const std::string& part : Split(posixPath, '/')) {
        if (part.empty())
            continue;
        // Below a missing folder nothing can exist, so the search stops and the remaining names
        // are copied.
        std::string real = missing ? std::string() : FindChildName(path, part);
        missing = real.empty();
        path += (path == "/" ? "" : "/") + (missing ? part : real);
    }
    return path;
}

// Works on the text alone: "/a/./b/../c//" becomes "/a/c", even if b is a symbolic link. A ".." at
// the top is dropped, and a relative path is treated as if it began at "/".
std::string NormalizePath(const std::string& posixPath)
{
    std::vector<std::string> stack;
    for (const std::string& part : Split(posixPath, '/')) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!stack.empty())
                stack.pop_back();
            continue;
        }
        stack.push_back(part);
    }
    std::string out;
    for (const std::string& s : stack)
        out += "/" + s;
    return out.empty() ? "/" : out;
}

} // namespace host::fs
