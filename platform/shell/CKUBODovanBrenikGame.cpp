/*
 * Supplies this game's answers to the shell: property values by four-character code, folder
 * redirections, start-up defaults and suspend, resume and shutdown steps. Property lookups try the
 * tables here and then the base class. Display settings live both in the registry and in the
 * engine, which is reached through CShellServices; the writing methods bring the two together.
 * Most overrides wrap the base method, and whether their own work comes before or after that call
 * matters. The options check box pointer and the suspended flag are the only state kept in the
 * object.
 */
#include "platform/shell/CKUBODovanBrenikGame.h"

#include "Pellum/Win32Registry.h"
#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/foundation/system/LocalizedStrings.h"
#include "platform/media/display/DisplayManager.h"
#include "platform/shell/ShellServices.h"
#include "ry2api/rycore/rywinmain.h"

#include <cstring>

namespace {

struct StringEntry {
    UInt32 code;
    const char* value;
};

// Searched from the top, and the first match wins. A code missing here, such as 'regk', is left to
// the base table.
const StringEntry kStrings[] = {
    {FourCharCodeOf("fnfa"), "kubodovanbrenik"},
    {FourCharCodeOf("fnfe"), "kubodovanbrenik"},
    {FourCharCodeOf("fnfu"), "kubodovanbrenik"},
    {FourCharCodeOf("pcod"), "KDB1"},
    {FourCharCodeOf("sdcd"), "KUBO Dovan Brenik"},
    {FourCharCodeOf("pnam"), "KUBO Dovan Brenik"},
    {FourCharCodeOf("dbtf"), "../.BuildTag.txt"},
    {FourCharCodeOf("ddmg"), "KDBData.dmg"},
    {FourCharCodeOf("devn"), "Halvane Software"},
    {FourCharCodeOf("asub"), "Data"},
    {FourCharCodeOf("cnam"), "Orvex Interactive"},
};

struct IntEntry {
    UInt32 code;
    SInt32 value;
};

// An entry of 0 is still an answer: 'demo' returns 0 without the base being asked, so deleting
// such a line can change the result.
const IntEntry kInts[] = {
    {FourCharCodeOf("dcrc"), 0},
    {FourCharCodeOf("demo"), 0},
    {FourCharCodeOf("legs"), 0},
    {FourCharCodeOf("nocl"), 0},
    {FourCharCodeOf("rprm"), 0},
    {FourCharCodeOf("sdem"), 0},
    {FourCharCodeOf("appt"), SInt32(FourCharCodeOf("KDB1"))},
    {FourCharCodeOf("bloc"), 1},
    {FourCharCodeOf("diab"), 1},
    {FourCharCodeOf("dmou"), 1},
    {FourCharCodeOf("dwnw"), 1024}, // the first start's window
    {FourCharCodeOf("dwnh"), 768},
    {FourCharCodeOf("dvby"), 100},
    {FourCharCodeOf("itun"), 0},
    {FourCharCodeOf("sdis"), 1},
    {FourCharCodeOf("rosx"), 0x1064},
    {FourCharCodeOf("stfe"), 67},
};

const char* const kEnhancedGraphics = "UseEnhancedGraphics";

// The closing colon lets callers append a name directly: "Disk:Saves" becomes "Disk:Saves:". An
// invalid folder gives an empty string, without a colon.
CString ColonPathOf(const CFile& folder)
{
    CString path = folder.IsValid() ? folder.GetPath(kCFURLHFSPathStyle) : CString();
    if (path.IsNotEmpty() && path[path.GetLength() - 1] != ':')
        path += CString(":");
    return path;
}

CString Joined(const CString& left, const char* right)
{
    CString joined = left;
    joined += CString(right);
    return joined;
}

bool EnhancedGraphicsBlocked()
{
    CShellServices& services = GetShellServices();
    return services.HasRadeonX1000Renderer() || services.GetRendererKind() == kRendererKindNoEnhancedGraphics;
}

} // namespace

CMacGame::FunctionProperty CKUBODovanBrenikGame::GetFunctionProperty(UInt32 code)
{
    // The entry function travels as a generic function pointer, so the receiver must cast it back
    // to WinMain's own type before calling it.
    if (code == FourCharCodeOf("main"))
        return reinterpret_cast<FunctionProperty>(&WinMain);
    return CMacGame::GetFunctionProperty(code);
}

const char* CKUBODovanBrenikGame::GetStringProperty(UInt32 code)
{
    for (const StringEntry& entry : kStrings)
        if (entry.code == code)
            return entry.value;
    return CMacGame::GetStringProperty(code);
}

SInt32 CKUBODovanBrenikGame::GetIntProperty(UInt32 code)
{
    for (const IntEntry& entry : kInts)
        if (entry.code == code)
            return entry.value;
    return CMacGame::GetIntProperty(code);
}

void CKUBODovanBrenikGame::WriteDisplaySettings(const DisplaySettings& settings, const CString& suffix)
{
    CShellServices& services = GetShellServices();
    const CString name(kEnhancedGraphics);
    // A renderer that cannot do enhanced graphics overrides the user's stored choice, and the
    // corrected 0 is written back before the base class runs.
    const bool enhanced =
        ReadSettingDWORD(name) != 0 && services.GetRendererKind() != kRendererKindNoEnhancedGraphics;
    WriteSettingDWORD(name, enhanced ? 1 : 0);

    CMacGame::WriteDisplaySettings(settings, suffix);

    services.SetResolution(settings.width, settings.height);
    services.SetEnhancedGraphics(ReadSettingDWORD(name) != 0);
    // Plain graphics turn sample counts into engine modes: 2 gives 1, 4 gives 2, and anything
    // else, such as 3, gives 0. With enhanced graphics only level 5 switches antialiasing on, and
    // the plain mode is left untouched.
    if (!enhanced)
        services.SetAntialiasMode(settings.fsaaLevel == 2 ? 1 : settings.fsaaLevel == 4 ? 2 : 0);
    else
        services.SetEnhancedAntialiasing(settings.fsaaLevel == 5);
    // Saving comes last so that it covers all the setters above.
    services.SaveSettings();
}

void CKUBODovanBrenikGame::WriteDefaultDisplaySettings(bool reset)
{
    CShellServices& services = GetShellServices();
    // Reloading comes first, since the values read below are taken from the engine's settings.
    services.ReloadSettings();

    DisplaySettings settings;
    settings.width = services.GetLargestWidth();
    settings.height = services.GetLargestHeight();
    // Before the engine has started it knows no size: the stored one stays.
    if (settings.width <= 0 || settings.height <= 0) {
        DisplaySettings stored;
        ReadDisplaySettings(stored, CString());
        settings.width = stored.width;
        settings.height = stored.height;
    }
    settings.depth = 32;
    settings.refreshRate = services.GetRefreshRate();
    if (EnhancedGraphicsBlocked())
        services.SetEnhancedGraphicsAvailable(false);
    if (!services.GetEnhancedGraphics()) {
        const SInt32 mode = services.GetAntialiasMode();
        // The reverse of the mapping in WriteDisplaySettings; the two must change together, or a
        // mode would not survive the round trip.
        settings.fsaaLevel = mode == 1 ? 2 : mode == 2 ? 4 : 0;
    } else {
        settings.fsaaLevel = services.GetEnhancedAntialiasing() ? 5 : 0;
    }

    // This also sends the size and antialiasing back to the engine and saves them. The base call
    // follows, so its defaults are written over these stored values where both set the same one.
    WriteDisplaySettings(settings, CString());
    CMacGame::WriteDefaultDisplaySettings(reset);
}

const char* CKUBODovanBrenikGame::GetAdvancedOptionsKey()
{
    return GetStringProperty(FourCharCodeOf("regk"));
}

void CKUBODovanBrenikGame::AddGameOptions(COptionsPanel* panel)
{
    // No box is added in this case, so a control pointer that was null stays null and level 5
    // remains refused.
    if (EnhancedGraphicsBlocked())
        return;
    fEnhancedGraphicsControl = GetShellServices().AddOptionsCheckBox(panel, GetIndexedString(2004, 3),
                                                                     GetStringProperty(FourCharCodeOf("regk")),
                                                                     kEnhancedGraphics);
}

// Level 5 and the ticked box go together: ticked allows 5 alone, while unticked or absent allows
// everything except 5. The box is asked on every call, so a change in the dialog counts at once.
bool CKUBODovanBrenikGame::IsAntialiasLevelAllowed(SInt32 level)
{
    if (!fEnhancedGraphicsControl || !GetShellServices().IsOptionsCheckBoxTicked(fEnhancedGraphicsControl))
        return level != 5;
    return level == 5;
}

SInt32 CKUBODovanBrenikGame::GetDeliveryType()
{
    switch (GetDataBuildNumber()) {
    case 1172:
        return 0;
    case 1194:
        return 1;
    default:
        return CMacGame::GetDeliveryType();
    }
}

bool CKUBODovanBrenikGame::FillNameMap(CMacFilePath::NameMap& map)
{
    // A static setting, so it reaches beyond this object and this map.
    CMacFilePath::SetMapAllNames(true);
    CMacGame::FillNameMap(map);
    // The base's own result is dropped here and in the other Fill methods, which report true in
    // every case.
    return true;
}

bool CKUBODovanBrenikGame::FillExtensionMap(CMacFilePath::NameMap& map)
{
    CMacGame::FillExtensionMap(map);
    return true;
}

bool CKUBODovanBrenikGame::FillFolderLinks(CMacFilePath::NameMap& map)
{
    CMacGame::FillFolderLinks(map);
    return true;
}

// Adds this game's redirections after the base's entries. Keys are colon paths where the Windows
// game expects its folders, and values are the folders used instead. With publisher P and title T,
// the key ending in "P:T:SavedGames" leads to the SavedGames support folder, while "P:T" itself
// leads to the support folder.
bool CKUBODovanBrenikGame::FillPathMap(CMacFilePath::NameMap& map)
{
    CMacGame::FillPathMap(map);

    const CString support = ColonPathOf(GetSupportFolder(CString(), false));
    const CString shaders = ColonPathOf(GetSupportFolder(CString("CachedShaders"), true));
    const CString saves = ColonPathOf(GetSupportFolder(CString("SavedGames"), true));
    const CString resources = ColonPathOf(GetResourcesFolder(CString(), false));
    const CShellServices::SaveLocationNames names = GetShellServices().GetSaveLocationNames();

    const CString applicationSupport = ColonPathOf(GetApplicationSupportFolder());
    map[applicationSupport] = support;
    // An empty name skips its entries, since joining it would give keys with a doubled colon. The
    // first character is read directly, so the pointer itself must not be null.
    if (*names.publisher) {
        const CString publisher = Joined(applicationSupport, names.publisher);
        map[publisher] = support;
        if (*names.title) {
            const CString title = Joined(Joined(publisher, ":"), names.title);
            map[title] = support;
            map[Joined(title, ":CachedShaders")] = shaders;
            map[Joined(title, ":MacShaders:SM2")] = Joined(resources, "MacShaders:SM2:");
            map[Joined(title, ":MacShaders:SM3")] = Joined(resources, "MacShaders:SM3:");
            map[Joined(title, ":SavedGames")] = saves;
        }
    }
    if (*names.developer) {
        const CString developer = Joined(ColonPathOf(GetPreferencesFolder()), names.developer);
        map[developer] = support;
        if (*names.titleKey)
            map[Joined(Joined(developer, ":"), names.titleKey)] = support;
    }
    // The image's volume is not mounted here: "DMG:" names the data folder.
    const CString& data = GetDataPath();
    map[CString("DMG:")] = data.IsNotEmpty() ? ColonPathOf(CFile(data, kCFURLHFSPathStyle)) : CString("KDBData:Data:");
    return true;
}

OSStatus CKUBODovanBrenikGame::PrepareSettings()
{
    // Each line is flushed as it is logged, so a pipe or a file sees it then.
    CDebugLog::GetInstance()->SetBuffered(false);
    CDebugLog::GetInstance()->SetOutputs(kLogConsole);

    // Writes a default only where no value exists, so later starts keep what the user chose.
    const auto writeIfMissing = [](const char* key, const char* name, DWORD value) {
        if (!RegValueExists(HKEY_CURRENT_USER, key, name))
            RegWriteDWORD(HKEY_CURRENT_USER, key, name, value);
    };
    const char* key = GetStringProperty(FourCharCodeOf("regk"));
    writeIfMissing(kDirect3DConfigKey, "RenderTargetMethod", 4);
    writeIfMissing(kDirect3DConfigKey, "UseVBO", 1);
    writeIfMissing(kDirect3DConfigKey, "UseAllFBOs", 1);
    writeIfMissing(key, "FullScreen", 0); // a window, until the user asks for the full screen
    writeIfMissing(key, "ScreenD", 32);
    writeIfMissing(key, "PauseSoundOnSuspend", 0);
    if (!RegValueExists(HKEY_CURRENT_USER, key, "KDBBrightnessCorrection")) {
        const double correction = 0.81818;
        UInt64 bits = 0;
        std::memcpy(&bits, &correction, sizeof bits);
        UInt8 bytes[8];
        // Shifting puts the lowest 8 bits in byte 0, so the stored order is little-endian whatever
        // the host's byte order.
        for (int i = 0; i < 8; ++i)
            bytes[i] = UInt8(bits >> (8 * i));
        RegWriteData(HKEY_CURRENT_USER, key, "KDBBrightnessCorrection", bytes, 8, REG_PELLUM_DOUBLE);
    }
    // The first value follows the engine's current choice instead of a fixed default.
    writeIfMissing(key, kEnhancedGraphics, GetShellServices().GetEnhancedGraphics() ? 1 : 0);
    return CMacGame::PrepareSettings();
}

OSStatus CKUBODovanBrenikGame::CheckDisplaySetup()
{
    const OSStatus status = CMacGame::CheckDisplaySetup();
    if (status != noErr)
        return status;
    bool fullScreen = false;
    RegQueryBool(HKEY_CURRENT_USER, GetStringProperty(FourCharCodeOf("regk")), "FullScreen", &fullScreen);
    SetFullScreen(fullScreen);
    DisplaySettings settings;
    ReadDisplaySettings(settings, CString());
    DisplayModeSpec mode = RequestedModeOf(settings);
    // The refresh rate is 16.16 fixed point: 60 Hz becomes 60 * 65536 = 3932160.
    mode.refresh = UInt32(settings.refreshRate) << 16;
    CDisplayManager::SetRequestedMode(mode);
    return status;
}

OSStatus CKUBODovanBrenikGame::PauseOtherApplications()
{
    // The options dialog belongs to an earlier start-up step and is gone by now. Clearing the
    // pointer keeps IsAntialiasLevelAllowed from asking about a box that no longer exists.
    fEnhancedGraphicsControl = nullptr;
    return CMacGame::PauseOtherApplications();
}

void CKUBODovanBrenikGame::OnSuspend()
{
    ReleaseDisplays();
    GetShellServices().StopAllVoices();
    CMacGame::OnSuspend();
    fSuspendedTiming = true;
}

void CKUBODovanBrenikGame::OnResume(bool displayChanged)
{
    CShellServices& services = GetShellServices();
    services.ApplyBrightness();
    CMacGame::OnResume(displayChanged);
    // A resume can arrive without a suspend before it. Brightness is still applied then, but there
    // is no suspended time to skip and no streams to restart.
    if (fSuspendedTiming) {
        services.SkipSuspendedTime();
        services.ResumeStreams();
        fSuspendedTiming = false;
    }
}

void CKUBODovanBrenikGame::ShutdownCleanup()
{
    CShellServices& services = GetShellServices();
    services.StopMovie();
    // Held for the rest of the run: nothing may draw once the renderer is gone.
    services.RenderLock();
    services.ResetRenderer();
    // The engine is asked for this value after its renderer has been reset, so the services must
    // still be able to answer at that point.
    WriteSettingDWORD(CString(kEnhancedGraphics), services.GetEnhancedGraphics() ? 1 : 0);
    CMacGame::ShutdownCleanup();
}
