/*
 * Opens a bundle folder, reads its information dictionary and finds resources inside it. Create
 * settles the root, the contents folder and the dictionary once, and the later queries only read
 * them. Resource lookups go through the host catalog one path component at a time, so a name
 * cannot climb out of the resources folder with "..". Failures come back as null or an empty
 * string, not as exceptions raised here.
 */
#include "host/cf/Bundle.h"

#include "host/fs/Catalog.h"
#include "host/fs/Names.h"
#include "host/fs/Process.h"

#include <mutex>
#include <sys/stat.h>

namespace host::cf {

namespace {

bool IsFolder(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as one; a missing path gives
    // false.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One path component that stays where it is.
bool IsPlainComponent(const std::string& part)
{
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos &&
           part.find('\0') == std::string::npos;
}

// The item "leaf" in the sub-folder path below the folder; empty when
// missing or when a step would leave the folder.
std::string FindIn(host::fs::ItemRef folder, const std::string& subfolder, const std::string& leaf)
{
    size_t start = 0;
    while (start < subfolder.size()) {
        size_t end = subfolder.find('/', start);
        if (end == std::string::npos)
            end = subfolder.size();
        std::string part = subfolder.substr(start, end - start);
        start = end + 1;
        // Leading, doubled and trailing slashes produce empty parts, which are skipped: "a//b/"
        // walks a and then b. An empty sub-folder leaves the search in the starting folder.
        if (part.empty())
            continue;
        host::fs::ItemRef next;
        if (!IsPlainComponent(part) || host::fs::LookupChild(folder, part, next) != host::fs::noErr ||
            !IsFolder(next.path))
            return {};
        folder = next;
    }
    host::fs::ItemRef item;
    // A ':' in a POSIX name reads as '/' in a catalog name.
    if (host::fs::LookupChild(folder, host::fs::PosixToCatalogName(leaf), item) != host::fs::noErr)
        return {};
    return item.path;
}

} // namespace

std::unique_ptr<Bundle> Bundle::Create(const std::string& posixPath)
{
    host::fs::ItemRef ref;
    if (host::fs::MakeRef(posixPath, ref) != host::fs::noErr || !IsFolder(ref.path))
        return nullptr;
    auto bundle = std::unique_ptr<Bundle>(new Bundle);
    bundle->path_ = ref.path;
    host::fs::ItemRef contents;
    // Without a Contents folder the bundle is flat, and contents_ then equals path_. ResourcesPath
    // relies on that equality to tell the two layouts apart.
    bundle->contents_ = host::fs::LookupChild(ref, "Contents", contents) == host::fs::noErr && IsFolder(contents.path)
                            ? contents.path
                            : ref.path;
    host::fs::ItemRef contentsRef, plist;
    if (host::fs::MakeRef(bundle->contents_, contentsRef) == host::fs::noErr &&
        host::fs::LookupChild(contentsRef, "Info.plist", plist) == host::fs::noErr) {
        PlistValue info;
        if (ReadPropertyListFile(plist.path, info) && info.Is(PlistValue::Type::Dictionary))
            bundle->info_ = std::move(info);
    }
    // A missing or unreadable Info.plist does not fail the creation; info_ is made a dictionary
    // either way, so GetInfoString can search it.
    if (!bundle->info_.Is(PlistValue::Type::Dictionary))
        bundle->info_ = PlistValue::MakeDictionary();
    return bundle;
}

const Bundle* Bundle::Main()
{
    static std::mutex lock;
    static std::unique_ptr<Bundle> main;
    std::lock_guard<std::mutex> guard(lock);
    std::string path = host::fs::ProcessBundlePath();
    // The path is asked for on each call, and a changed one replaces the stored bundle. The static
    // owns the object, so a pointer from an earlier call ends with that replacement.
    if (!main || main->path_ != path)
        main = path.empty() ? nullptr : Create(path);
    return main.get();
}

std::string Bundle::GetInfoString(const std::string& key) const
{
    const PlistValue* value = info_.Find(key);
    return value ? value->GetString() : std::string();
}

std::string Bundle::ResourcesPath() const
{
    if (contents_ == path_)
        return path_;
    return contents_ + "/Resources";
}

std::string Bundle::FindResource(const std::string& name, const std::string& type, const std::string& subfolder) const
{
    if (!IsPlainComponent(name))
        return {};
    std::string leaf = name;
    if (!type.empty()) {
        // The type may come with or without its dot: "icon" with "png" or ".png" both look for
        // "icon.png". A type of just "." leaves no extension and finds nothing.
        std::string extension = type[0] == '.' ? type.substr(1) : type;
        if (!IsPlainComponent(extension) || extension.find('/') != std::string::npos)
            return {};
        leaf += "." + extension;
        if (!IsPlainComponent(leaf))
            return {};
    }
    host::fs::ItemRef resources;
    if (host::fs::MakeRef(ResourcesPath(), resources) != host::fs::noErr)
        return {};
    // The resources folder itself first, then its localisation folders.
    std::string found = FindIn(resources, subfolder, leaf);
    // The order decides which copy wins, and the search stops at the first hit. The sub-folder is
    // looked up again inside each localisation folder.
    for (const char* localisation : {"Base.lproj", "en.lproj", "English.lproj"}) {
        host::fs::ItemRef folder;
        if (!found.empty())
            break;
        if (host::fs::LookupChild(resources, localisation, folder) == host::fs::noErr && IsFolder(folder.path))
            found = FindIn(folder, subfolder, leaf);
    }
    return found;
}

} // namespace host::cf
