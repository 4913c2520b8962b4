// Data folders, path mapping, the data disk image and permission repair.
#include "platform/shell/CMacGame.h"

#include "Pellum/Win32Registry.h"
#include "platform/foundation/files/BundleFiles.h"
#include "host/fs/Catalog.h"
#include "platform/foundation/files/FileUtilities.h"
#include "platform/foundation/system/Clock.h"
#include "platform/foundation/system/DiskImages.h"
#include "platform/foundation/system/Pending.h"

namespace {

CString StringProperty(CMacGame& game, UInt32 code)
{
    const char* value = game.GetStringProperty(code);
    return value ? CString(value) : CString();
}

CFile BundleFolder()
{
    return CFile::GetApplicationBundle().GetParent();
}

CString ColonPath(const CFile& item)
{
    return item.IsValid() ? item.GetPath(kCFURLHFSPathStyle) : CString();
}

} // namespace

bool CMacGame::FillNameMap(CMacFilePath::NameMap&)
{
    return false;
}

bool CMacGame::FillExtensionMap(CMacFilePath::NameMap&)
{
    return false;
}

bool CMacGame::FillPathMap(CMacFilePath::NameMap& map)
{
    const CString dataFolderName = StringProperty(*this, FourCharCodeOf("afan"));
    // Listed by hand: the folder list shows aliases as their targets, and
    // only aliases count here.
    FSRef folder;
    std::vector<host::fs::DirEntry> entries;
    if (BundleFolder().GetFSRef(folder) != noErr || host::fs::ListFolder(folder, entries) != noErr)
        return false;
    for (const host::fs::DirEntry& entry : entries) {
        if (!entry.isAlias)
            continue;
        CFile item(entry.ref);
        if (item.GetName().EqualsNoCase(dataFolderName) || !item.ResolveAlias() || !item.IsFolder())
            continue;
        map[item.GetName()] = ColonPath(item);
    }
    return !map.empty();
}

bool CMacGame::FillFolderLinks(CMacFilePath::NameMap&)
{
    return false;
}

bool CMacGame::PermissionRepairHook()
{
    return false;
}

OSStatus CMacGame::MountDataImage()
{
    InstallEventHandlers();
    SetUpDataFolders();
    return noErr;
}

void CMacGame::SetUpDataFolders()
{
    CMacFilePath::SetTranslateByDefault(true);

    const CString imageName = StringProperty(*this, FourCharCodeOf("ddmg"));
    const CString folderName = StringProperty(*this, FourCharCodeOf("afan"));
    CString bundlePath;
    if (imageName.IsNotEmpty() || folderName.IsNotEmpty()) {
        const CFile bundleFolder = BundleFolder();
        bundlePath = ColonPath(bundleFolder);
        CFile data = AttachDataImage(imageName, UInt32(GetIntProperty(FourCharCodeOf("dcrc"))));
        if (!data.Exists())
            data = CFile(bundleFolder, folderName);
        data.ResolveAlias();
        const CString subfolder = StringProperty(*this, FourCharCodeOf("asub"));
        if (subfolder.IsNotEmpty()) {
            CString posix = data.GetPath(kCFURLPOSIXPathStyle);
            EnsureTrailingSeparator(posix, kCFURLPOSIXPathStyle);
            posix += subfolder;
            data = CFile(posix, kCFURLPOSIXPathStyle);
        }
        if (data.IsFolder())
            fDataPath = ColonPath(data);
    }

    const CString extraImage = StringProperty(*this, FourCharCodeOf("edmg"));
    if (extraImage.IsNotEmpty())
        AttachDataImage(extraImage, UInt32(GetIntProperty(FourCharCodeOf("ecrc"))));

    CMacFilePath::AddKnownFolder(bundlePath);
    CMacFilePath::AddKnownFolder(fDataPath);
    CMacFilePath::AddKnownFolder(ColonPath(GetSupportFolder(CString(), false)));
    CMacFilePath::SetFolderRedirect(bundlePath, fDataPath);
    const CString extraFolder = StringProperty(*this, FourCharCodeOf("cdpt"));
    if (extraFolder.IsNotEmpty())
        CMacFilePath::AddKnownFolder(extraFolder);

    CMacFilePath::NameMap names;
    if (FillNameMap(names))
        CMacFilePath::SetNameMap(names);
    CMacFilePath::NameMap extensions;
    if (FillExtensionMap(extensions))
        CMacFilePath::SetExtensionMap(extensions);
    CMacFilePath::NameMap prefixes;
    if (FillPathMap(prefixes))
        CMacFilePath::SetPrefixSubstitutions(prefixes);

    if (fDataPath.IsNotEmpty()) {
        CMacFilePath::SetRootFolder(fDataPath, false, 0);
        CMacFilePath::AddBaseFolder(fDataPath);
    }

    DWORD timer = 1;
    const char* key = GetStringProperty(FourCharCodeOf("regk"));
    if (!key || !RegQueryDWORD(HKEY_CURRENT_USER, key, "Timer", &timer))
        timer = 1;
    SetClockSource(SInt32(timer));
}

CFile CMacGame::AttachDataImage(const CString& name, UInt32 checksum)
{
    if (name.IsEmpty())
        return CFile();
    CFile image = GetBundleResource(name, CString(), CString());
    if (!image.Exists())
        image = CFile(BundleFolder(), name);
    image.ResolveAlias();
    if (!image.IsFile()) {
        CString absolute("/");
        absolute += name;
        image = CFile(absolute, kCFURLPOSIXPathStyle);
        image.ResolveAlias();
    }
    if (!image.IsFile())
        return CFile();

    const char* key = GetStringProperty(FourCharCodeOf("regk"));
    bool show = false;
    const bool hidden = !(key && RegQueryBool(HKEY_CURRENT_USER, key, "ShowDMG", &show) && show);
    bool useMountPoint = true;
    if (key)
        RegQueryBool(HKEY_CURRENT_USER, key, "UseDMGMountPoint", &useMountPoint);
    CString mountPoint;
    if (useMountPoint) {
        CString stem = name;
        stem.Trim(CString(".dmg"));
        mountPoint = GetSupportFolder(CString(), false).GetPath(kCFURLPOSIXPathStyle);
        EnsureTrailingSeparator(mountPoint, kCFURLPOSIXPathStyle);
        mountPoint += stem;
    }

    CFile volume;
    if (AttachDiskImage(image, &volume, checksum, hidden, mountPoint) != noErr)
        return CFile();
    fMountedImages.push_back(volume.GetPath(kCFURLPOSIXPathStyle));
    const CString volumeName = volume.GetName();
    if (volumeName.IsNotEmpty())
        CMacFilePath::AddVerbatimFolder(volumeName);
    return volume;
}

OSStatus CMacGame::LinkFolders()
{
    CMacFilePath::NameMap links;
    if (!FillFolderLinks(links))
        return noErr;
    CString root = CMacFilePath::GetRootFolder();
    ResolveAliasesInPath(root);
    const CString resourcesPath = ColonPath(GetResourcesFolder(CString(), false));
    const CString supportPath = ColonPath(GetSupportFolder(CString(), false));
    for (const auto& [from, to] : links) {
        CString sourcePath = root;
        sourcePath += CString(":");
        sourcePath += from;
        CFile source(sourcePath, kCFURLHFSPathStyle);
        if (!source.Exists()) {
            sourcePath = resourcesPath;
            sourcePath += from;
            source = CFile(sourcePath, kCFURLHFSPathStyle);
        }
        if (!source.Exists())
            continue;
        CString destinationPath = supportPath;
        destinationPath += to;
        CFile destination(destinationPath, kCFURLHFSPathStyle);
        if (!destination.Exists())
            source.CopyTo(destination);
        if (CFile(destinationPath, kCFURLHFSPathStyle).Exists())
            CMacFilePath::AddPathMapping(ColonPath(source), destinationPath);
    }
    return noErr;
}

OSStatus CMacGame::RepairPermissions()
{
    PENDING("CMacGame::RepairPermissions");
    return noErr;
}
