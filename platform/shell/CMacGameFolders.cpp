// Data folders, path mapping, the data disk image and permission repair.
#include "platform/shell/CMacGame.h"

#include "Pellum/Win32FileSystem.h"
#include "Pellum/Win32Registry.h"
#include "platform/foundation/files/BundleFiles.h"
#include "host/fs/Catalog.h"
#include "platform/foundation/files/FileUtilities.h"
#include "platform/foundation/system/Clock.h"
#include "platform/foundation/system/DiskImages.h"
#include "platform/foundation/services/CCCFNetwork.h"
#include "platform/foundation/system/CArgumentList.h"
#include "platform/foundation/system/SystemInfo.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// Turns a missing property into an empty string, so callers have one case to test for.
CString StringProperty(CMacGame& game, UInt32 code)
{
    const char* value = game.GetStringProperty(code);
    return value ? CString(value) : CString();
}

// The folder that holds the application bundle, where data folders, images and aliases are looked
// for as siblings.
CFile BundleFolder()
{
    return CFile::GetApplicationBundle().GetParent();
}

// The colon-separated form that CMacFilePath is given. An invalid item yields an empty string,
// which callers pass on or test for.
CString ColonPath(const CFile& item)
{
    return item.IsValid() ? item.GetPath(kCFURLHFSPathStyle) : CString();
}

} // namespace

// Returning false tells SetUpDataFolders to leave the name map as it is. An override fills the map
// and returns true to have it installed.
bool CMacGame::FillNameMap(CMacFilePath::NameMap&)
{
    return false;
}

bool CMacGame::FillExtensionMap(CMacFilePath::NameMap&)
{
    return false;
}

// Collects aliases beside the bundle that lead to folders, so a path can refer to such a folder by
// name although it lies elsewhere. The result is also true if the caller's map already had
// entries.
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
        // The order matters. The alias's own name is compared with the data folder's before
        // resolving; afterwards GetName() gives the target's name. A dangling alias drops out at
        // ResolveAlias, one to a file at IsFolder.
        if (item.GetName().EqualsNoCase(dataFolderName) || !item.ResolveAlias() || !item.IsFolder())
            continue;
        // The key is the target's name: an alias "Clips" leading to a folder "Movies" is entered
        // as "Movies". Two aliases whose targets share a name end up as one entry, the later one.
        map[item.GetName()] = ColonPath(item);
    }
    return !map.empty();
}

// False makes LinkFolders return at once. An override gives paths below the root as keys and paths
// below the support folder as values.
bool CMacGame::FillFolderLinks(CMacFilePath::NameMap&)
{
    return false;
}

// False turns RepairPermissions off. An override gives colon paths below the root as keys and the
// mode text for chmod as values.
bool CMacGame::PermissionRepairHook(std::map<CString, CString>&)
{
    return false;
}

// Returns noErr even when no data was found; a caller has to look at the data path to learn that.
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
        // The image is tried first. A failed attachment returns an empty CFile, and the folder of
        // the given name beside the bundle takes its place.
        CFile data = AttachDataImage(imageName, UInt32(GetIntProperty(FourCharCodeOf("dcrc"))));
        if (!data.Exists())
            data = CFile(bundleFolder, folderName);
        // Resolved before the subfolder is added, because a path continued below an alias file
        // would not lead into its target.
        data.ResolveAlias();
        const CString subfolder = StringProperty(*this, FourCharCodeOf("asub"));
        if (subfolder.IsNotEmpty()) {
            CString posix = data.GetPath(kCFURLPOSIXPathStyle);
            // Without the separator "/Games/Data" and "Levels" would join to "/Games/DataLevels".
            EnsureTrailingSeparator(posix, kCFURLPOSIXPathStyle);
            posix += subfolder;
            data = CFile(posix, kCFURLPOSIXPathStyle);
        }
        // A path that is no folder leaves fDataPath untouched, and the root is set further down
        // just when fDataPath is not empty.
        if (data.IsFolder())
            fDataPath = ColonPath(data);
    }
    // RY_DATA_ROOT names the user's own data folder in place of the one beside the bundle.
    if (const char* root = std::getenv("RY_DATA_ROOT"); root && root[0]) {
        // Handled after the image lookup, so an image already attached stays attached and
        // recorded; just its place as the data path is taken over.
        const CFile chosen(CString(root, -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
        if (chosen.IsFolder())
            fDataPath = ColonPath(chosen);
        else
            std::fprintf(stderr, "RY_DATA_ROOT %s is not a folder: the data folder beside the application is used\n",
                         root);
    }

    // Attached for its side effects, the entry in fMountedImages and the verbatim volume name; the
    // returned volume is not needed.
    const CString extraImage = StringProperty(*this, FourCharCodeOf("edmg"));
    if (extraImage.IsNotEmpty())
        AttachDataImage(extraImage, UInt32(GetIntProperty(FourCharCodeOf("ecrc"))));

    CMacFilePath::AddKnownFolder(bundlePath);
    CMacFilePath::AddKnownFolder(fDataPath);
    CMacFilePath::AddKnownFolder(ColonPath(GetSupportFolder(CString(), false)));
    // The user's own folders the game is handed (documents, application data,
    // pictures) stay where they are rather than being placed below the data.
    for (const CFile& folder : GetUserFolders())
        if (folder.IsFolder())
            CMacFilePath::AddKnownFolder(ColonPath(folder));
    // Has to follow the RY_DATA_ROOT step, so that the redirect leads to the folder finally
    // chosen.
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

    // LinkFolders and RepairPermissions later ask CMacFilePath for this root, so they depend on
    // this method having run.
    if (fDataPath.IsNotEmpty()) {
        CMacFilePath::SetRootFolder(fDataPath, false, 0);
        CMacFilePath::AddBaseFolder(fDataPath);
    }

    DWORD timer = 1;
    const char* key = GetStringProperty(FourCharCodeOf("regk"));
    // Source 1 is the fallback for a missing key name as well as a failed read, whatever the query
    // may have left in the variable.
    if (!key || !RegQueryDWORD(HKEY_CURRENT_USER, key, "Timer", &timer))
        timer = 1;
    SetClockSource(SInt32(timer));
}

// Looks for the image in the bundle's resources, then beside the bundle, then with the name taken
// as a path from the root of the file system: "Games/Data.dmg" becomes "/Games/Data.dmg". If none
// is a file, or attaching fails, the result is an empty CFile and nothing is recorded.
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
    // The volume is shown just when the key name exists, ShowDMG can be read and its value is
    // true; in the other cases it stays hidden.
    const bool hidden = !(key && RegQueryBool(HKEY_CURRENT_USER, key, "ShowDMG", &show) && show);
    bool useMountPoint = true;
    if (key)
        RegQueryBool(HKEY_CURRENT_USER, key, "UseDMGMountPoint", &useMountPoint);
    // Stays empty when UseDMGMountPoint is off; otherwise it is a path inside the support folder
    // formed from the image's name.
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
    // The root must already have been set by SetUpDataFolders. Its aliases are resolved so that
    // the source paths built from it name the real location.
    CString root = CMacFilePath::GetRootFolder();
    ResolveAliasesInPath(root);
    const CString resourcesPath = ColonPath(GetResourcesFolder(CString(), false));
    const CString supportPath = ColonPath(GetSupportFolder(CString(), false));
    for (const auto& [from, to] : links) {
        CString sourcePath = root;
        sourcePath += CString(":");
        sourcePath += from;
        CFile source(sourcePath, kCFURLHFSPathStyle);
        // The root has precedence over the bundle's resources. An entry found in neither is
        // skipped, and the method still returns noErr.
        if (!source.Exists()) {
            sourcePath = resourcesPath;
            sourcePath += from;
            source = CFile(sourcePath, kCFURLHFSPathStyle);
        }
        if (!source.Exists())
            continue;
        // No separator is inserted, so supportPath has to end with a colon for the two parts to
        // join correctly.
        CString destinationPath = supportPath;
        destinationPath += to;
        CFile destination(destinationPath, kCFURLHFSPathStyle);
        // An existing copy is never overwritten, which keeps changes made to it in the support
        // folder.
        if (!destination.Exists())
            source.CopyTo(destination);
        // Checked again because the result of the copy is not looked at: if it failed, no mapping
        // is added and the path goes on leading to the source.
        if (CFile(destinationPath, kCFURLHFSPathStyle).Exists())
            CMacFilePath::AddPathMapping(ColonPath(source), destinationPath);
    }
    return noErr;
}

namespace {

constexpr OSStatus kPermissionErr = -54;

// True when the colon path below the root stays below it: no empty part
// (a "::" climbs a folder) and no "." or ".." part.
bool StaysBelowRoot(const CString& key)
{
    // An empty key would name the root itself. "Config:Saves" passes; "Config::Other" and
    // "Config:..:Other" do not.
    if (key.IsEmpty())
        return false;
    for (const CString& part : key.Split(CString(":")))
        if (part.IsEmpty() || part == CString(".") || part == CString(".."))
            return false;
    return true;
}

// The item itself is a symbolic link.
bool IsLink(const std::string& posixPath)
{
    std::error_code error;
    // symlink_status looks at the link and not at its target. With the error argument it does not
    // throw, and a path that cannot be examined counts as no link.
    return std::filesystem::is_symlink(std::filesystem::symlink_status(posixPath, error));
}

} // namespace

OSStatus CMacGame::RepairPermissions()
{
    std::map<CString, CString> items;
    if (!PermissionRepairHook(items) || !IsMacOSX())
        return noErr;
    if (HasArgument(GetCommandLineArguments(), CString("-nopermischeck")))
        return noErr;
    CString root = CMacFilePath::GetRootFolder();
    ResolveAliasesInPath(root);
    const CString dataFolder = StringProperty(*this, FourCharCodeOf("afan"));

    // Holds the latest problem found. An item repaired afterwards does not reset it, and the loop
    // goes on to the remaining items after a failure.
    OSStatus result = noErr;
    for (const auto& [key, mode] : items) {
        // The change below runs recursively with administrator rights, so a key that could climb
        // out of the root is dropped before a path is built.
        if (!StaysBelowRoot(key))
            continue;
        CString path = root;
        EnsureTrailingSeparator(path, kCFURLHFSPathStyle);
        path += key;
        const CFile item(path, kCFURLHFSPathStyle);
        if (!item.Exists())
            continue;
        const std::string posix = item.GetPath(kCFURLPOSIXPathStyle).GetStdString(kCFStringEncodingUTF8);
        // A link would carry the change to its target, which the check of the key cannot see. A
        // tree that is already writable needs no prompt.
        if (IsLink(posix) || CanWriteTree(item))
            continue;
        if (ShowErrorAlert(33, dataFolder + CString(":") + key, CString()) == 2) {
            result = kStartupQuit;
            continue;
        }
        CCCFNetwork authorization;
        if (authorization.Create(nullptr, nullptr, host::system::kAuthorizationFlagDefaults) != noErr) {
            result = kPermissionErr;
            continue;
        }
        static const char kTool[] = "/bin/chmod";
        // The right is tied to one tool: its value is the path and its length without the
        // terminating null, 11 - 1 = 10 characters.
        host::system::AuthorizationItem right = {"system.privilege.admin", sizeof kTool - 1,
                                                 const_cast<char*>(kTool), 0};
        host::system::AuthorizationRights rights = {1, &right};
        const host::system::AuthorizationFlags flags = host::system::kAuthorizationFlagInteractionAllowed |
                                                       host::system::kAuthorizationFlagExtendRights |
                                                       host::system::kAuthorizationFlagPreAuthorize;
        // The user is asked here, before the tool is started. A refusal still has to free the
        // authorization created above.
        if (authorization.CopyRights(&rights, nullptr, flags, nullptr) != noErr) {
            authorization.Free(host::system::kAuthorizationFlagDestroyRights);
            result = kPermissionErr;
            continue;
        }
        // Each argument is one word of its own; nothing passes through a shell.
        std::string modeText = mode.GetStdString(kCFStringEncodingUTF8);
        std::string recursive = "-R";
        // The argument array wants writable character pointers, so the words live in strings that
        // last until the call below; a null pointer ends the list.
        std::string target = posix;
        char* arguments[] = {recursive.data(), modeText.data(), target.data(), nullptr};
        authorization.ExecuteWithPrivileges(kTool, 0, arguments, nullptr);
        // The privileged tool runs on its own: up to three seconds for it.
        for (int waited = 0; waited < 3000 && !CanWriteTree(item); waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The wait ends on success or after 60 pauses of 50 ms, so writability is asked once more
        // to tell the two apart. It is also the one test of whether chmod worked, since the launch
        // result is not used.
        if (!CanWriteTree(item)) {
            ShowErrorAlert(34, CString(), CString());
            result = kPermissionErr;
        }
        // Destroys the rights as well, so they do not outlast the item they were obtained for.
        authorization.Free(host::system::kAuthorizationFlagDestroyRights);
    }
    return result;
}
