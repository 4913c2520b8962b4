/*
 * Turns a game path into a POSIX path, or refuses it. Relative and "upd:" paths are split into
 * names, which cannot climb above their base, and then matched against the disk without regard to
 * case through a shared, locked cache. Absolute, drive and volume forms go through CMacFilePath
 * instead and are accepted only if the result lies in an allowed folder. The data root is worked
 * out first, because the patch folder and the allowed list derive from it.
 */
#include "Pellum/GamePath.h"

#include "Pellum/Win32FileSystem.h"
#include "host/fs/Names.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"

#include <mutex>
#include <sys/stat.h>
#include <unordered_map>

namespace Pellum {

namespace {

// Reaching this many entries empties the whole cache; there is no eviction of single entries.
constexpr size_t kCacheLimit = 65536;

struct PathCache {
    std::mutex lock;
    std::unordered_map<std::string, std::string> resolved; // folded request -> real path
};

// Allocated once and never deleted, so it remains usable by code that runs during static
// destruction.
PathCache& Cache()
{
    static PathCache* cache = new PathCache;
    return *cache;
}

// Uses lstat, so a symbolic link counts as existing even when its target does not.
bool Exists(const std::string& posix)
{
    struct stat st;
    return ::lstat(posix.c_str(), &st) == 0;
}

bool IsSeparator(UniChar c)
{
    return c == u'\\' || c == u'/';
}

bool StartsWithNoCase(const CString& text, const char* prefix)
{
    const CString p(prefix);
    return text.GetLength() >= p.GetLength() && CString(text, 0, p.GetLength()).EqualsNoCase(p);
}

// Splits a relative path (UTF-8) into its names; false when ".." climbs
// above the start.
bool SplitRelative(const std::string& path, std::vector<std::string>& names)
{
    names.clear();
    size_t start = 0;
    // Runs one step past the last character so that the final name is handled like the others.
    // "a\\..\\b" gives just "b", and empty names and "." vanish.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '\\' && path[i] != '/')
            continue;
        std::string name = path.substr(start, i - start);
        start = i + 1;
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            // Refuses as soon as the path rises above its start, even if later names would lead
            // back in.
            if (names.empty())
                return false;
            names.pop_back();
            continue;
        }
        names.push_back(std::move(name));
    }
    return true;
}

// A leading separator or a colon anywhere makes a path absolute. "upd:" would match too, so the
// caller has to test for that prefix first.
bool IsAbsoluteForm(const CString& path)
{
    if (path.IsEmpty())
        return false;
    if (IsSeparator(path.GetCharAt(0)))
        return true;
    for (UInt32 i = 0; i < path.GetLength(); ++i)
        if (path.GetCharAt(i) == u':')
            return true; // a drive or a volume
    return false;
}

// The character after the prefix must be a slash: "/data/game/x" is inside "/data/game", but
// "/data/game2" is not. An empty folder or "/" contains nothing, so an unknown root cannot open up
// the whole disk.
bool Inside(const std::string& path, const std::string& folder)
{
    if (folder.empty() || folder == "/")
        return false;
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

std::string ResolveBelow(const std::string& base, const std::vector<std::string>& names)
{
    if (names.empty())
        return base;
    std::string joined;
    // The key holds the base and the case-folded names, separated by zero bytes, so requests
    // differing only in case share an entry while the same name under another base does not.
    std::string key = base;
    key += '\0';
    for (const std::string& name : names) {
        joined += '/';
        joined += name;
        for (char32_t c : host::fs::FoldName(name)) {
            key += '/';
            key.append(reinterpret_cast<const char*>(&c), sizeof c);
        }
        key += '\0';
    }
    PathCache& cache = Cache();
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        const auto it = cache.resolved.find(key);
        if (it != cache.resolved.end()) {
            // A cached item may have been deleted or renamed since, so a hit is checked on disk; a
            // stale entry is dropped and looked up again below.
            if (Exists(it->second))
                return it->second;
            cache.resolved.erase(it);
        }
    }
    // The lock is not held during this disk search. Two threads may resolve the same name at once,
    // and both then store their result under the same key.
    const std::string real = host::fs::MatchPathCase(base + joined);
    // Only existing items are cached, so a missing file that is created later, perhaps in other
    // case, is still found.
    if (Exists(real)) {
        std::lock_guard<std::mutex> guard(cache.lock);
        if (cache.resolved.size() >= kCacheLimit)
            cache.resolved.clear();
        cache.resolved[key] = real;
    }
    return real;
}

std::string PosixOf(const CFile& file)
{
    CString path = file.GetPath(kCFURLPOSIXPathStyle);
    // An item without a path of its own, such as one not yet created, is named through its
    // parent's path plus its own name.
    if (path.IsEmpty() && file.IsValid()) {
        const CString parent = file.GetParent().GetPath(kCFURLPOSIXPathStyle);
        if (parent.IsEmpty())
            return std::string();
        return host::fs::NormalizePath(std::string(parent.GetUTF8()) + "/" + file.GetName().GetUTF8());
    }
    return path.IsEmpty() ? std::string() : host::fs::NormalizePath(path.GetUTF8());
}

} // namespace

std::string GetDataRootFolder()
{
    const CString root = CMacFilePath::GetRootFolder();
    if (root.IsNotEmpty()) {
        // The root's conversion is kept while the root stays the same.
        static std::mutex lock;
        static CString lastRoot;
        static std::string lastPosix;
        std::lock_guard<std::mutex> guard(lock);
        if (root == lastRoot && !lastPosix.empty())
            return lastPosix;
        std::string posix;
        // If the volume form cannot be converted, the code falls through to the folder that holds
        // the application bundle, as it does when no root is set.
        if (host::fs::HFSToPOSIX(root.GetUTF8(), posix) == host::fs::noErr) {
            lastRoot = root;
            lastPosix = host::fs::NormalizePath(posix);
            return lastPosix;
        }
    }
    const std::string bundle = PosixOf(CFile::GetApplicationBundle());
    return bundle.empty() ? std::string() : host::fs::NormalizePath(bundle + "/..");
}

std::string GetPatchFolder()
{
    const std::string root = GetDataRootFolder();
    if (root.empty() || root == "/")
        return std::string();
    // For a root of "/data/game" this gives "/data/upd".
    return host::fs::NormalizePath(root + "/../upd");
}

std::vector<std::string> GetAllowedFolders()
{
    // Entries may be empty when a folder is unknown; Inside rejects those, so callers need not
    // filter the list.
    std::vector<std::string> folders = {GetDataRootFolder(), GetPatchFolder()};
    for (const CFile& folder : GetUserFolders())
        folders.push_back(PosixOf(folder));
    return folders;
}

bool IsInsideAllowedFolders(const std::string& posixPath)
{
    // Normalised first because Inside compares plain text and would be misled by a leftover "..".
    const std::string path = host::fs::NormalizePath(posixPath);
    for (const std::string& folder : GetAllowedFolders())
        if (Inside(path, folder))
            return true;
    return false;
}

bool ResolveGamePath(const CString& path, std::string& posixOut)
{
    // Cleared before anything can fail, so a refused path leaves no old result behind.
    posixOut.clear();
    if (path.IsEmpty())
        return false;
    std::vector<std::string> names;
    if (StartsWithNoCase(path, "upd:")) {
        const std::string patch = GetPatchFolder();
        // Skips the four characters of "upd:"; the rest is split like a relative path, so "upd:"
        // alone resolves to the patch folder itself.
        if (patch.empty() || !SplitRelative(CString(path, 4).GetUTF8(), names))
            return false;
        posixOut = ResolveBelow(patch, names);
        return true;
    }
    if (!IsAbsoluteForm(path)) {
        const std::string root = GetDataRootFolder();
        if (root.empty() || !SplitRelative(path.GetUTF8(), names))
            return false;
        posixOut = ResolveBelow(root, names);
        return true;
    }
    // Absolute, drive and volume forms: the path layer converts them, and the
    // result must land inside an allowed folder.
    const CFile file = CMacFilePath(path, 2).ToFile();
    const std::string posix = PosixOf(file);
    if (posix.empty() || !IsInsideAllowedFolders(posix))
        return false;
    posixOut = posix;
    return true;
}

// On refusal the output is reset to an empty CFile, so a caller that reuses its object does not
// keep the previous item.
bool ResolveGamePath(const CString& path, CFile& out)
{
    std::string posix;
    if (!ResolveGamePath(path, posix)) {
        out = CFile();
        return false;
    }
    out = CFile(StringFromUTF8(posix), kCFURLPOSIXPathStyle);
    return true;
}

void FlushGamePathCache()
{
    PathCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    cache.resolved.clear();
}

} // namespace Pellum
