/*
 * Turns folder codes, bundle lookups and names into CFile objects, with an empty CFile or CString
 * standing for a failed lookup. The special folder getters share one helper that refreshes a kept
 * object, while the bundle functions first replace a null bundle by the main one and pass found
 * paths through FileAt. Executables are picked by listing a folder of the bundle and testing its
 * items.
 */
#include "platform/foundation/files/BundleFiles.h"

#include "platform/foundation/files/CFileList.h"

#include <sys/stat.h>

namespace hfs = host::fs;

namespace {

// The array of 5 takes a four-letter code and its terminator. The caller gets a copy, so
// re-targeting that leaves the kept object alone.
CFile KeptFolder(CFile& kept, SInt16 domain, const char (&type)[5])
{
    if (!kept.IsValid())
        kept = CFile::FindFolder(domain, hfs::FourCC(type), true);
    return kept;
}

// Can still give null when there is no main bundle, which is why the callers test the result
// again.
const host::cf::Bundle* OrMain(const host::cf::Bundle* bundle)
{
    return bundle ? bundle : host::cf::Bundle::Main();
}

CFile FileAt(const std::string& posixPath)
{
    FSRef ref;
    if (posixPath.empty() || hfs::MakeRef(posixPath, ref) != hfs::noErr)
        return CFile();
    return CFile(ref);
}

// A file the platform would run: typed as an application, or, with no type
// set, executable.
bool IsApplication(const CFile& item)
{
    // A set type decides alone: a file typed as something else is refused even if it is
    // executable. The mode bit tested is the owner's.
    OSType type = item.GetFileType();
    if (type == kApplicationType)
        return true;
    FSRef ref;
    struct stat st;
    return type == 0 && item.IsFile() && item.GetFSRef(ref) == hfs::noErr && ::stat(ref.path.c_str(), &st) == 0 &&
           (st.st_mode & S_IXUSR);
}

} // namespace

CFile GetPicturesFolder()
{
    // Allocated and never deleted, so the object stays usable while other statics are being
    // destroyed at exit.
    static CFile* kept = new CFile;
    return KeptFolder(*kept, hfs::kUserDomain, "pdoc");
}

CFile GetDownloadsFolder()
{
    static CFile* kept = new CFile;
    return KeptFolder(*kept, hfs::kUserDomain, "down");
}

CFile GetSharedDataFolder()
{
    static CFile* kept = new CFile;
    return KeptFolder(*kept, hfs::kLocalDomain, "sdat");
}

CFile GetApplicationSupportFolder()
{
    static CFile* kept = new CFile;
    return KeptFolder(*kept, hfs::kUserDomain, "asup");
}

CFile GetPreferencesFolder()
{
    static CFile* kept = new CFile;
    return KeptFolder(*kept, hfs::kOnSystemDisk, "pref");
}

CFile GetTrashFolder(SInt16 volume)
{
    return CFile::FindFolder(volume, hfs::FourCC("trsh"), false);
}

CString GetBundleInfoValue(const host::cf::Bundle* bundle, const CString& key)
{
    bundle = OrMain(bundle);
    return bundle ? StringFromUTF8(bundle->GetInfoString(UTF8FromString(key))) : CString();
}

CString GetBundleInfoValue(const host::cf::Bundle* bundle, CFStringRef key)
{
    return GetBundleInfoValue(bundle, CString(key, false));
}

CFile GetBundleResource(const host::cf::Bundle* bundle, const CString& name, const CString& type,
                        const CString& subfolder)
{
    bundle = OrMain(bundle);
    if (!bundle)
        return CFile();
    return FileAt(bundle->FindResource(UTF8FromString(name), UTF8FromString(type), UTF8FromString(subfolder)));
}

CFile GetBundleResource(const CString& name, const CString& type, const CString& subfolder)
{
    return GetBundleResource(nullptr, name, type, subfolder);
}

CFile GetBundleResourcesFolder(const host::cf::Bundle* bundle)
{
    bundle = OrMain(bundle);
    return bundle ? FileAt(bundle->ResourcesPath()) : CFile();
}

CFile GetBundleResourcesFolder()
{
    return GetBundleResourcesFolder(nullptr);
}

// When no such item exists the result still carries the folder and the name, so its path can be
// shown or the file created.
CFile GetFileBesideApplication(const CString& name)
{
    return CFile(CFile::GetApplicationBundle().GetParent(), name);
}

CFile FindApplicationFile(const CString& name)
{
    CFile resource = GetBundleResource(nullptr, name, CString(), CString());
    // Exists, not IsValid, is the test here: a CFile that waits for its item to be created is
    // valid too.
    if (resource.Exists())
        return resource;
    return GetFileBesideApplication(name);
}

CFile FindBundleExecutable(const CFile& bundle, int kind)
{
    if (kind < 0 || kind > 2)
        return CFile();
    // If Contents is missing, the inner CFile is not a folder and the outer one stays empty.
    CFile folder(CFile(bundle, CString("Contents")), CString(kind == 0 ? "MacOSClassic" : "MacOS"));
    CString executable;
    if (kind == 2) {
        std::unique_ptr<host::cf::Bundle> info = bundle.CreateBundle();
        if (info)
            executable = StringFromUTF8(info->GetInfoString("CFBundleExecutable"));
        // Without a name from the bundle there is nothing to compare the items with.
        if (executable.IsEmpty())
            return CFile();
    }
    CFileList items(folder, false);
    for (const CFile& item : items) {
        if (kind == 2 ? item.GetName() == executable : IsApplication(item))
            return item;
    }
    return CFile();
}

CString GetPathExtension(const CString& name)
{
    // The index is signed so that the loop can end below 0, and an empty name starts at -1. In
    // "archive.tar.gz" the dot at 11 gives the text from 12, "gz".
    for (SInt32 i = SInt32(name.GetLength()) - 1; i >= 0; --i)
        if (name.GetCharAt(UInt32(i)) == u'.')
            return CString(name, UInt32(i + 1));
    return CString();
}
