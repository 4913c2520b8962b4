// Application settings, display settings and folders.
#include "platform/shell/CMacGame.h"

#include "Pellum/Win32Registry.h"
#include "host/cf/CFData.h"
#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/services/ChatAndMusic.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/foundation/system/CArgumentList.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/foundation/system/DiskImages.h"
#include "platform/foundation/system/LocalizedStrings.h"
#include "platform/foundation/threads/CTimerTask.h"
#include "platform/media/images/CImage.h"
#include "platform/shell/ShellServices.h"

#include <cstring>
#include <vector>

namespace {

const char* SetupKey(CMacGame& game)
{
    const char* key = game.GetStringProperty(FourCharCodeOf("regk"));
    return key ? key : "";
}

// Null becomes an empty CString, so callers can join and test the result without a null check.
CString PropertyString(CMacGame& game, UInt32 code)
{
    const char* value = game.GetStringProperty(code);
    return value ? CString(value) : CString();
}

// Builds a value name such as "ScreenW" plus a suffix "2", "ScreenW2"; an empty suffix gives the
// plain name. The string is returned by value, so its c_str() is good only until the end of the
// calling statement.
std::string Name(const CString& name, const CString& suffix)
{
    CString full = name;
    full += suffix;
    return full.GetStdString();
}

// The user's folders are private: saved games, settings and caches live there.
void MakePrivate(const CFile& folder)
{
    SetPermissions(folder, PermissionTriple(1, 1, 1), PermissionTriple(-1, -1, -1), PermissionTriple(-1, -1, -1));
}

// Folders the shell makes hold the user's own data: they are made private.
CFile Child(const CFile& folder, const CString& name, bool create)
{
    CFile child(folder, name);
    // Only a folder created here is made private; one that already exists keeps its permissions.
    // If creation fails the path is still returned, so a valid result does not mean that the
    // folder exists.
    if (create && !child.Exists() && child.CreateFolder() == noErr)
        MakePrivate(child);
    return child;
}

// With always set the value is overwritten; otherwise a stored value, whatever it is, stays.
void WriteDWORDIfMissing(const char* key, const char* name, DWORD value, bool always)
{
    if (always || !RegValueExists(HKEY_CURRENT_USER, key, name))
        RegWriteDWORD(HKEY_CURRENT_USER, key, name, value);
}

} // namespace

// Replaces a stored size that the displays cannot show, both in the settings and in the registry.
// Returns true only when it did so. The value names carry no suffix, so this serves the plain set
// of display settings.
bool SettleStoredMode(DisplaySettings& settings, SInt32 defaultWidth, SInt32 defaultHeight, const char* key)
{
    // The stored size plays no part when the desktop's resolution is used.
    if (settings.useDesktopResolution)
        return false;
    SInt32 widest = 0, tallest = 0;
    const UInt32 modes = CDisplayManager::GetModeCount();
    for (UInt32 i = 0; i < modes; ++i) {
        DisplayModeRecord r;
        if (CDisplayManager::GetMode(i, r)) {
            // The two limits may come from different modes: 1920 x 1080 and 1600 x 1200 give 1920
            // and 1200. Passing this test does not mean that a mode of that size exists; the
            // search below settles it.
            widest = std::max<SInt32>(widest, r.width);
            tallest = std::max<SInt32>(tallest, r.height);
        }
    }
    const SInt32 width = settings.width, height = settings.height;
    const char* why = nullptr;
    if (width <= 0 || height <= 0) {
        // 0 x 0 counts as nothing stored. One zero side or a negative side counts as a damaged
        // size.
        why = width == 0 && height == 0 ? "no screen mode stored" : "the stored screen mode cannot be used";
        settings.width = defaultWidth;
        settings.height = defaultHeight;
    } else if (widest > 0 && (width > widest || height > tallest)) {
        why = "the stored screen mode is larger than any display";
        settings.width = defaultWidth;
        settings.height = defaultHeight;
    }
    // The nearest size the displays list, by the difference in area.
    if (modes > 0) {
        SInt64 best = -1;
        SInt32 bestWidth = settings.width, bestHeight = settings.height;
        for (UInt32 i = 0; i < modes; ++i) {
            DisplayModeRecord r;
            if (!CDisplayManager::GetMode(i, r))
                continue;
            // The side differences separate modes of equal area, so the sum is 0 only for an exact
            // match. For 1024 x 768, the mode 1280 x 720 misses by 135168 + 256 + 48 = 135472 and
            // 800 x 600 by 306432 + 224 + 168 = 306824, so the first wins. On a tie the earlier
            // mode stays.
            const SInt64 miss = std::llabs(SInt64(r.width) * r.height - SInt64(settings.width) * settings.height) +
                                std::llabs(SInt64(r.width) - settings.width) + std::llabs(SInt64(r.height) - settings.height);
            if (best < 0 || miss < best) {
                best = miss;
                bestWidth = r.width;
                bestHeight = r.height;
            }
        }
        // An earlier reason is kept, since it tells why the stored size was dropped. The search
        // also runs on the defaults, which need not be a listed mode either.
        if (best > 0 && !why)
            why = "the display cannot show the stored screen mode";
        settings.width = bestWidth;
        settings.height = bestHeight;
    }
    // No reason means an exact match, or no mode to compare with; the settings are then unchanged.
    if (!why)
        return false;
    // Logs the size as it was stored, from the copies taken before the replacement, next to the
    // new one.
    CDebugLog::GetInstance()->Log("CMacGame", kLogWarning, "%s (%d x %d): starting at %d x %d", why, int(width),
                                  int(height), int(settings.width), int(settings.height));
    RegWriteDWORD(HKEY_CURRENT_USER, key, "ScreenW", DWORD(settings.width));
    RegWriteDWORD(HKEY_CURRENT_USER, key, "ScreenH", DWORD(settings.height));
    return true;
}

// Starts from the product's defaults and lets each stored value replace its own field, so a partly
// filled registry still gives complete settings. The suffix picks a separate set of values;
// WriteDisplaySettings must use the same names.
void CMacGame::ReadDisplaySettings(DisplaySettings& settings, const CString& suffix)
{
    const char* key = SetupKey(*this);
    // Clears what the caller passed in, so old fields cannot survive where the registry has no
    // value.
    settings = DisplaySettings();
    settings.width = GetIntProperty(FourCharCodeOf("dwnw"));
    settings.height = GetIntProperty(FourCharCodeOf("dwnh"));
    settings.depth = GetIntProperty(FourCharCodeOf("dvid"));
    bool flag = false;
    if (RegQueryBool(HKEY_CURRENT_USER, key, Name("UseDesktopRes", suffix).c_str(), &flag))
        settings.useDesktopResolution = flag;
    if (RegQueryBool(HKEY_CURRENT_USER, key, Name("UseDesktopDepth", suffix).c_str(), &flag))
        settings.useDesktopDepth = flag;
    DWORD word = 0;
    if (RegQueryDWORD(HKEY_CURRENT_USER, key, Name("ScreenW", suffix).c_str(), &word))
        settings.width = SInt32(word);
    if (RegQueryDWORD(HKEY_CURRENT_USER, key, Name("ScreenH", suffix).c_str(), &word))
        settings.height = SInt32(word);
    if (RegQueryDWORD(HKEY_CURRENT_USER, key, Name("ScreenD", suffix).c_str(), &word))
        settings.depth = SInt32(word);
    if (RegQueryDWORD(HKEY_CURRENT_USER, key, Name("ScreenR", suffix).c_str(), &word))
        settings.refreshRate = SInt32(word);
    // The antialiasing level lives under the Direct3D key, not under the product's setup key, but
    // takes the same suffix.
    if (RegQueryDWORD(HKEY_CURRENT_USER, kDirect3DConfigKey, Name("FSAALevel", suffix).c_str(), &word))
        settings.fsaaLevel = SInt32(word);
}

void CMacGame::WriteDisplaySettings(const DisplaySettings& settings, const CString& suffix)
{
    const char* key = SetupKey(*this);
    RegWriteBool(HKEY_CURRENT_USER, key, Name("UseDesktopRes", suffix).c_str(), settings.useDesktopResolution);
    RegWriteBool(HKEY_CURRENT_USER, key, Name("UseDesktopDepth", suffix).c_str(), settings.useDesktopDepth);
    RegWriteDWORD(HKEY_CURRENT_USER, key, Name("ScreenW", suffix).c_str(), DWORD(settings.width));
    RegWriteDWORD(HKEY_CURRENT_USER, key, Name("ScreenH", suffix).c_str(), DWORD(settings.height));
    RegWriteDWORD(HKEY_CURRENT_USER, key, Name("ScreenD", suffix).c_str(), DWORD(settings.depth));
    RegWriteDWORD(HKEY_CURRENT_USER, key, Name("ScreenR", suffix).c_str(), DWORD(settings.refreshRate));
    RegWriteDWORD(HKEY_CURRENT_USER, kDirect3DConfigKey, Name("FSAALevel", suffix).c_str(), DWORD(settings.fsaaLevel));
}

// Without reset this only fills gaps and is harmless to the player's choices; with reset it puts
// the listed values back to their defaults. It covers only the names without a suffix.
void CMacGame::WriteDefaultDisplaySettings(bool reset)
{
    const char* key = SetupKey(*this);
    WriteDWORDIfMissing(key, "ScreenD", DWORD(GetIntProperty(FourCharCodeOf("dvid"))), reset);
    WriteDWORDIfMissing(key, "ScreenW", DWORD(GetIntProperty(FourCharCodeOf("dwnw"))), reset);
    WriteDWORDIfMissing(key, "ScreenH", DWORD(GetIntProperty(FourCharCodeOf("dwnh"))), reset);
    WriteDWORDIfMissing(key, "ScreenR", 0, reset);
    WriteDWORDIfMissing(key, "UseDesktopRes", 0, reset);
    WriteDWORDIfMissing(key, "UseDesktopDepth", 0, reset);
    WriteDWORDIfMissing(key, "RestoreResOnSuspend", 1, reset);
    WriteDWORDIfMissing(key, "RestoreMouseOnSuspend", 1, reset);
    WriteDWORDIfMissing(key, "RunEvenIfNotEnoughVRAM", 0, reset);
    WriteDWORDIfMissing(kDirect3DConfigKey, "FSAALevel", 0, reset);
    WriteDWORDIfMissing(kDirectDrawConfigKey, "BlankAllScreens", 1, reset);
    WriteDWORDIfMissing(kDirectDrawConfigKey, "FadeOnFullScreen", 1, reset);
    // The values are saved together, once the last one is written.
    RegSaveAndCloseAll();
}

CFile CMacGame::GetSupportFolder(const CString& name, bool create)
{
    // The folder is that of the shared registry, so the registry must be open before it is asked
    // for.
    if (!GetSharedRegistryRoot())
        OpenApplicationRegistry();
    const CFile folder = GetSharedRegistry().GetFolder();
    // An empty name asks for the folder itself. An invalid folder is returned as it is, so callers
    // must test IsValid.
    if (name.IsEmpty() || !folder.IsValid())
        return folder;
    return Child(folder, name, create);
}

CFile CMacGame::GetResourcesFolder(const CString& name, bool create)
{
    const CFile folder = GetBundleResourcesFolder();
    if (name.IsEmpty() || !folder.IsValid())
        return folder;
    return Child(folder, name, create);
}

// Either name may be empty and is then skipped: an empty name with the subname "Saves" gives
// "Saves" directly in the support folder.
CFile CMacGame::GetSubfolder(const CString& name, const CString& subname, bool create)
{
    CFile folder = GetSupportFolder(CString(), create);
    if (name.IsNotEmpty())
        folder = Child(folder, name, create);
    return subname.IsEmpty() ? folder : Child(folder, subname, create);
}

// The company and product folders are created even when create is false; the flag decides only
// about the last folder. MakePrivate runs on both at each call because Child leaves the
// permissions of existing folders alone.
CFile CMacGame::GetUserSupportFolder(const CString& name, bool create)
{
    CFile company = Child(GetApplicationSupportFolder(), CString("Orvex Interactive"), true);
    MakePrivate(company);
    CFile product = Child(company, PropertyString(*this, FourCharCodeOf("pnam")), true);
    MakePrivate(product);
    return name.IsEmpty() ? product : Child(product, name, create);
}

void CMacGame::WriteSettingDWORD(const CString& name, UInt32 value)
{
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(*this), name.GetStdString().c_str(), value);
}

UInt32 CMacGame::ReadSettingDWORD(const CString& name)
{
    return RegGetDWORD(HKEY_CURRENT_USER, SetupKey(*this), name.GetStdString().c_str());
}

// Without a stored value the answer is false; PrepareSettings writes 1 when the value is missing.
bool CMacGame::GetPauseOnSuspend()
{
    bool pause = false;
    RegQueryBool(HKEY_CURRENT_USER, SetupKey(*this), "PauseOnSuspend", &pause);
    return pause;
}

// Sets up what later code reads: the export folder, the placeholders and the default settings. The
// defaults must be written before the suspend options are read back at the end, or a first run
// would find no values.
OSStatus CMacGame::PrepareSettings()
{
    const CString product = PropertyString(*this, FourCharCodeOf("pnam"));

    CString pictures = GetPicturesFolder().GetPath(kCFURLPOSIXPathStyle);
    // The empty test comes first, because the last character of an empty path would have the index
    // -1. A path that already ends in a slash gets no second one.
    if (pictures.IsNotEmpty() && pictures[pictures.GetLength() - 1] != '/')
        pictures += CString("/");
    pictures += CString("Orvex Interactive");
    CImage::SetExportFolder(pictures.GetStdString(kCFStringEncodingUTF8));

    SetStringPlaceholder(CString("GameAppTitle"), product, true);
    SetStringPlaceholder(CString("GameAppDiscType"), CString("DVD"), true);
    SetStringPlaceholder(CString("GameAppDiscTypePlural"), CString("DVD"), true);

    const char* key = SetupKey(*this);
    WriteDWORDIfMissing(key, "ShowAssertAlerts", 0, false);
    // Written only when missing, so a name the player chose stays. A product called "Game" gives
    // "Game Picture".
    if (!RegValueExists(HKEY_CURRENT_USER, key, "CGScreenshotName")) {
        CString screenshot = product;
        screenshot += CString(" Picture");
        RegWriteString(HKEY_CURRENT_USER, key, "CGScreenshotName", screenshot);
    }
    for (const char* name : {"PauseOnSuspend", "PauseTimersOnSuspend", "PauseSoundOnSuspend", "PauseMoviesOnSuspend",
                             "CenterWindow"})
        WriteDWORDIfMissing(key, name, 1, false);

    // Passes the stored choices on to the timers, sound and movies; a 0 the player stored earlier
    // is still there and wins over the default.
    SetPauseTimersOnSuspend(RegGetBool(HKEY_CURRENT_USER, key, "PauseTimersOnSuspend"));
    SetPauseSoundOnSuspend(RegGetBool(HKEY_CURRENT_USER, key, "PauseSoundOnSuspend"));
    SetPauseMoviesOnSuspend(RegGetBool(HKEY_CURRENT_USER, key, "PauseMoviesOnSuspend"));
    return noErr;
}

// Options without a stored value leave their members as they were. Must run before
// PauseOtherApplications, which acts on these members.
OSStatus CMacGame::ReadSuspendOptions()
{
    const char* key = SetupKey(*this);
    bool flag = false;
    if (RegQueryBool(HKEY_CURRENT_USER, key, "PauseiTunes", &flag))
        fPauseITunes = flag;
    if (RegQueryBool(HKEY_CURRENT_USER, key, "SetiChatAway", &flag))
        fSetIChatAway = flag;
    RegQueryString(HKEY_CURRENT_USER, key, "iChatAwayMessage", fIChatAwayMessage);
    return noErr;
}

OSStatus CMacGame::PauseOtherApplications()
{
    if (fPauseITunes)
        PauseMusicPlayer();
    // The status is changed only when a chat program is running. The message is set after the away
    // state.
    if (fSetIChatAway && FindChatProcess()) {
        SetChatAway();
        SetChatStatusMessage(fIChatAwayMessage);
    }
    return noErr;
}

// Undoes PauseOtherApplications by the same two flags, so they must not change between the two
// calls. The image list is emptied after detaching, so a second call does not detach the images
// again.
void CMacGame::ShutdownCleanup()
{
    if (fPauseITunes)
        ResumeMusicPlayer();
    if (fSetIChatAway)
        RestoreChatStatus();
    for (const CString& mountPoint : fMountedImages)
        DetachDiskImage(mountPoint, false);
    fMountedImages.clear();
}

// Replaces the process's argument list with the stored line, if the player turned that on. The
// program name is set first, so the split arguments follow it. GetIntProperty reads the same list
// for "test", so from here on a switch from the real command line no longer counts.
OSStatus CMacGame::ApplyGameCommandLine()
{
    const char* key = SetupKey(*this);
    CString stored;
    RegQueryString(HKEY_CURRENT_USER, key, "GameCommandLine", stored);
    CArgumentList& arguments = GetCommandLineArguments();
    arguments.Clear();
    SetProgramName(arguments, CString());
    if (RegGetBool(HKEY_CURRENT_USER, key, "GameUseCommandLine"))
        SplitArguments(arguments, stored);
    return noErr;
}

OSStatus CMacGame::SetMouseModifiers()
{
    GetShellServices().EnsureGamePadController();
    RegWriteDWORD(HKEY_CURRENT_USER, kPellumConfigKey, "MouseModifierMiddle", 18432);
    RegWriteDWORD(HKEY_CURRENT_USER, kPellumConfigKey, "MouseModifierRight", 36864);
    RegWriteDWORD(HKEY_CURRENT_USER, kPellumConfigKey, "MouseModifierLeftAndRight", 8704);
    // The base answers are 0 for "dmou", which has no row in the table, and 1 for "hmou": the
    // mouse is not captured and the cursor stays hidden unless a subclass answers otherwise.
    fCaptureMouse = GetIntProperty(FourCharCodeOf("dmou")) != 0;
    fKeepCursorHidden = GetIntProperty(FourCharCodeOf("hmou")) != 0;
    return noErr;
}

// Returns the registry's own error code, so a result other than noErr may come from opening the
// key or from deleting the value.
OSStatus CMacGame::ResetVBOSetting()
{
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, kDirect3DConfigKey, 0, 0, &key);
    if (opened != ERROR_SUCCESS)
        return opened;
    return RegDeleteValueA(key, "UseVBO");
}

// The type tells how value is read: 0 and 2 take the CFStringRef or CFDataRef itself, 1 and 3 a
// pointer to a DWORD or to 8 bytes. A wrong type would misread memory. Other types write nothing,
// and so does a call without a game or a name.
void CMacGame::SetPreference(const char* name, SInt32 type, const void* value)
{
    CMacGame* game = GetInstance();
    if (!game || !name)
        return;
    const char* key = SetupKey(*game);
    // A null value removes the setting, whatever the type.
    if (!value) {
        HKEY handle = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, 0, &handle) == ERROR_SUCCESS)
            RegDeleteValueA(handle, name);
        return;
    }
    switch (type) {
    case 0:
        RegWriteString(HKEY_CURRENT_USER, key, name, CString(static_cast<CFStringRef>(value), false));
        break;
    case 1:
        RegWriteDWORD(HKEY_CURRENT_USER, key, name, *static_cast<const DWORD*>(value));
        break;
    case 2: {
        CFDataRef data = static_cast<CFDataRef>(value);
        RegWriteData(HKEY_CURRENT_USER, key, name, CFDataGetBytePtr(data), DWORD(CFDataGetLength(data)), REG_BINARY);
        break;
    }
    case 3:
        RegWriteData(HKEY_CURRENT_USER, key, name, value, 8, REG_PELLUM_DOUBLE);
        break;
    default:
        break;
    }
}

// Reads what SetPreference wrote under the same type number; result must point to room for a
// CFStringRef, a DWORD, a CFDataRef or 8 bytes. Returns false for a missing value or another type.
// For types 0 and 2 the caller owns the object and must release it.
bool CMacGame::GetPreference(const char* name, SInt32 type, void* result)
{
    CMacGame* game = GetInstance();
    if (!game || !name || !result)
        return false;
    const char* key = SetupKey(*game);
    switch (type) {
    case 0: {
        CString text;
        if (!RegQueryString(HKEY_CURRENT_USER, key, name, text))
            return false;
        CFStringRef copy = text.GetCFString();
        // The string belongs to the local CString, which goes away on return; the extra reference
        // keeps it alive for the caller.
        CFRetain(copy);
        *static_cast<CFStringRef*>(result) = copy;
        return true;
    }
    case 1:
        return RegQueryDWORD(HKEY_CURRENT_USER, key, name, static_cast<DWORD*>(result));
    case 2: {
        DWORD size = 0;
        // The first query has no buffer and asks only for the size; the second fetches the bytes.
        // A size of 0 skips the second and gives an empty CFData, which still counts as found.
        if (!RegQueryData(HKEY_CURRENT_USER, key, name, nullptr, &size))
            return false;
        std::vector<UInt8> bytes(size);
        if (size && !RegQueryData(HKEY_CURRENT_USER, key, name, bytes.data(), &size))
            return false;
        *static_cast<CFDataRef*>(result) = CFDataCreate(nullptr, bytes.data(), CFIndex(size));
        return true;
    }
    case 3: {
        // Read into a local buffer first, so the caller's memory is untouched when the query
        // fails. Copying bytes also asks for no alignment of result.
        UInt8 bytes[8];
        if (!RegQuery8Bytes(HKEY_CURRENT_USER, key, name, bytes))
            return false;
        std::memcpy(result, bytes, 8);
        return true;
    }
    default:
        return false;
    }
}
