#include "platform/foundation/settings/Registry.h"

#include "host/rsrc/ResourceFile.h"
#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/files/FileUtilities.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr OSType kUnknownCreator = 0x3F3F3F3F;     // '????'
constexpr OSType kPreferencesFileType = 0x70726566; // 'pref'
constexpr OSType kPreferencesFolderType = 0x70726566; // 'pref'
constexpr OSType kApplicationSupportFolderType = 0x61737570; // 'asup'
constexpr SInt16 kOnSystemDisk = -32768;
constexpr SInt16 kUserDomain = -32763;

const char* const kRootKeyNames[] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
};

// True once the shared store has been opened; its root is always read from
// the store itself, since Load and Close replace or drop it.
bool gSharedOpen = false;

// The five root keys and "HKEY_LOCAL_MACHINE\Software" exist in every shared store.
void AddRootKeys(CRegistryKey* root)
{
    for (const char* name : kRootKeyNames)
        if (!root->HasSubKey(CString(name)))
            root->AddSubKey(CString(name));
    CRegistryKey* machine = root->FindSubKey(CString("HKEY_LOCAL_MACHINE"));
    if (!machine->HasSubKey(CString("Software")))
        machine->AddSubKey(CString("Software"));
}

// The 'STR ' resource "Registry Path" of the main bundle's resources: its
// bytes after the length byte.
CString RegistryPathResource()
{
    const int refNum = host::rsrc::OpenMainBundleResourceMap();
    const host::rsrc::ResourceFile* file = refNum > 0 ? host::rsrc::GetResourceFile(refNum) : nullptr;
    const host::rsrc::Resource* resource =
        file ? file->GetNamed(host::rsrc::MakeType("STR "), "Registry Path") : nullptr;
    if (!resource || resource->data.empty())
        return CString();
    const size_t length = std::min<size_t>(resource->data[0], resource->data.size() - 1);
    if (length == 0)
        return CString();
    return CString(reinterpret_cast<const char*>(resource->data.data() + 1), int(length));
}

// Settings kept under Preferences by older versions move to Application Support.
void CarryOverFromPreferences(const CString& path)
{
    const CFile preferences = CFile::FindFolder(kOnSystemDisk, kPreferencesFolderType, false);
    const CFile support = CFile::FindFolder(kUserDomain, kApplicationSupportFolderType, true);
    if (!preferences.IsFolder() || !support.IsFolder())
        return;
    CString stripped = path;
    StripTrailingSeparator(stripped, kCFURLHFSPathStyle);
    const CString leaf = GetLastPathComponent(stripped, kCFURLHFSPathStyle);
    CString folderPath = stripped.Left(stripped.GetLength() - leaf.GetLength());
    StripTrailingSeparator(folderPath, kCFURLHFSPathStyle);
    if (folderPath.IsEmpty())
        return;

    // Both sides are looked up without creating anything.
    auto walk = [](CFile folder, const CString& relative) {
        for (const CString& part : relative.Split(CString(":"))) {
            if (part.IsEmpty())
                continue;
            folder = CFile(folder, part);
            if (!folder.IsFolder())
                return CFile();
        }
        return folder;
    };
    const CFile old = walk(preferences, folderPath);
    if (!old.IsFolder() || walk(support, folderPath).IsFolder())
        return;

    const CString folderName = GetLastPathComponent(folderPath, kCFURLHFSPathStyle);
    const CString parentPath = folderPath.Left(folderPath.GetLength() - folderName.GetLength());
    CFile parent;
    if (CFile::CreateFolderPath(support, parentPath, parent, nullptr, kCFURLHFSPathStyle) != noErr)
        return;
    CFile(old).CopyTo(CFile(parent, folderName));
}

CRegistryKey* RootKeyFor(std::uintptr_t handle)
{
    CRegistryKey* root = GetSharedRegistryRoot();
    if (!root) {
        OpenApplicationRegistry();
        root = GetSharedRegistryRoot();
        if (!root)
            return nullptr;
    }
    switch (handle) {
    case 0: return root;
    case kRegistryClassesRoot: return root->FindSubKey(CString("HKEY_CLASSES_ROOT"));
    case kRegistryCurrentUser: return root->FindSubKey(CString("HKEY_CURRENT_USER"));
    case kRegistryLocalMachine: return root->FindSubKey(CString("HKEY_LOCAL_MACHINE"));
    case kRegistryUsers: return root->FindSubKey(CString("HKEY_USERS"));
    case kRegistryCurrentConfig: return root->FindSubKey(CString("HKEY_CURRENT_CONFIG"));
    default: return nullptr;
    }
}

} // namespace

CRegistry& GetSharedRegistry()
{
    static CRegistry registry;
    return registry;
}

CRegistryKey* GetSharedRegistryRoot()
{
    CRegistryKey* root = gSharedOpen ? GetSharedRegistry().GetRootKey() : nullptr;
    if (root)
        AddRootKeys(root);
    return root;
}

OSStatus OpenRegistryFile(const char* path, SInt16 domain, OSType folderType)
{
    CRegistry& registry = GetSharedRegistry();
    gSharedOpen = false;
    const OSStatus err =
        registry.Open(CString(path ? path : ""), domain, folderType, kUnknownCreator, kPreferencesFileType);
    if (err != noErr)
        return err;
    if (!registry.GetRootKey())
        return memFullErr;
    gSharedOpen = true;
    AddRootKeys(registry.GetRootKey());
    return noErr;
}

CString GetConfiguredRegistryPath()
{
    CString path = RegistryPathResource();
    if (path.IsEmpty())
        path = GetBundleInfoValue(nullptr, CString("TKRegistryPath"));
    return path;
}

OSStatus OpenApplicationRegistry()
{
    const CString path = GetConfiguredRegistryPath();
    if (path.IsNotEmpty())
        CarryOverFromPreferences(path);
    if (path.IsEmpty())
        return fnfErr;
    return OpenRegistryFile(path.GetCString(GetDefaultStringEncoding()), kUserDomain, kApplicationSupportFolderType);
}

bool RegistryTreeContains(const CRegistryKey* tree, const void* key)
{
    if (tree == key)
        return true;
    for (const auto& [name, child] : tree->SubKeys())
        if (RegistryTreeContains(child.get(), key))
            return true;
    return false;
}

CRegistryKey* ResolveRegistryHandle(HKEY root)
{
    const auto handle = reinterpret_cast<std::uintptr_t>(root);
    if (handle == 0 || (handle >= kRegistryClassesRoot && handle <= kRegistryCurrentConfig))
        return RootKeyFor(handle);
    // Handles are key addresses: follow one only while it is a key of the store.
    CRegistryKey* top = RootKeyFor(0);
    return top && RegistryTreeContains(top, root) ? static_cast<CRegistryKey*>(root) : nullptr;
}

CRegistryKey* ResolveRegistryPath(HKEY root, const char* path, bool create, bool* created)
{
    if (created)
        *created = false;
    CRegistryKey* key = ResolveRegistryHandle(root);
    if (!key || !path)
        return key;
    const CString text(path);
    const UInt32 length = text.GetLength();
    UInt32 start = 0;
    while (key && start < length) {
        UInt32 end = start;
        while (end < length && text.GetCharAt(end) != u'\\')
            ++end;
        if (end > start) {
            const CString name(text, start, end - start);
            CRegistryKey* child = key->FindSubKey(name);
            if (!child && create) {
                child = key->AddSubKey(name);
                if (created)
                    *created = true;
            } else if (created) {
                *created = false;
            }
            key = child;
        }
        start = end + 1;
    }
    return key;
}

LONG RegCloseKey(HKEY)
{
    return kRegistrySuccess;
}

LONG RegCreateKeyA(HKEY root, const char* subKey, HKEY* result)
{
    if (!result)
        return kRegistryInvalidParameter;
    CRegistryKey* key = ResolveRegistryPath(root, subKey, true, nullptr);
    if (!key)
        return kRegistryInvalidHandle;
    *result = key;
    return kRegistrySuccess;
}

CRegistryKey* RegFindKey(HKEY root, const char* subKey)
{
    return ResolveRegistryPath(root, subKey, false, nullptr);
}

bool RegQueryBool(HKEY root, const char* subKey, const char* valueName, bool* out)
{
    CRegistryKey* key = RegFindKey(root, subKey);
    if (!key || !out)
        return false;
    // As the Win32 value query answers: booleans and missing values read as
    // absent, data larger than the four-byte buffer does not fit.
    const CString name = valueName && *valueName ? CString(valueName) : CString("(Default)");
    const CRegistryValue* value = nullptr;
    if (!key->FindValue(name, value))
        return false;
    UInt8 bytes[4] = {};
    UInt32 size = 0;
    switch (value->GetType()) {
    case kRegistryTypeInteger: {
        const UInt32 v = UInt32(value->GetDWORD());
        std::memcpy(bytes, &v, 4);
        size = 4;
        break;
    }
    case kRegistryTypeString: {
        const std::string text = value->GetString().GetStdString(GetDefaultStringEncoding());
        if (text.size() + 1 > 4)
            return false;
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        size = UInt32(text.size() + 1);
        break;
    }
    case kRegistryTypeBinary: {
        const UInt8* data = value->GetBinary(size);
        if (size > 4)
            return false;
        if (size)
            std::memcpy(bytes, data, size);
        break;
    }
    default:
        return false;
    }
    UInt32 word = 0;
    std::memcpy(&word, bytes, 4);
    (void)size;
    *out = word != 0;
    return true;
}
