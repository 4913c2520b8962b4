/*
 * Builds one process-wide object on first use and keeps its state in a static block reached
 * through Globals(). Construction turns the class factory on, registers the class ids, imports
 * preference files into the live settings store and then reads two settings. The free functions
 * other than the hint ones call TvrGetSystem() first, so that a later construction cannot undo
 * what they set. Code that runs during construction must go through Globals() instead, since
 * TvrGetSystem() would re-enter the initialisation of its own static.
 */
#include "Tevra/Source/Direct3D/TvrSystem.h"

#include "Pellum/Win32Registry.h"
#include "Tevra/Source/Direct3D/GLRenderer.h"
#include "platform/media/display/DisplayManager.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "Tevra/Source/DirectInput/TvrClassFactory.h"
#include "host/fs/SpecialFolders.h"
#include "platform/foundation/files/CFile.h"
#include "platform/foundation/files/CFileList.h"
#include "platform/foundation/settings/CRegistry.h"
#include "platform/foundation/settings/Registry.h"

#include <string>

namespace Tevra {

namespace {

constexpr int kExitCallbackCount = 100;
constexpr const char kCalibrationsPath[] = "Software\\Tevra\\DirectInput\\Calibrations";
constexpr const char kVirtualDevicesParent[] = "Software\\Tevra\\DirectInput";
constexpr const char kVirtualDevicesName[] = "VirtualDevices";

// An entry is free when its function is null, whatever its argument, so registering a null
// function takes no slot.
struct ExitEntry {
    TvrExitCallback function = nullptr;
    void* argument = nullptr;
};

struct SystemGlobals {
    ExitEntry exitCallbacks[kExitCallbackCount];
    uint8_t clearSurfacesOnCreate = 1;
    uint8_t packRefreshRate = 1;
    uint32_t hints = 0;
};

// First reached inside the TvrSystem constructor at the latest, so for the process's system object
// this block is destroyed later and still stands while the destructor runs the exit callbacks.
SystemGlobals& Globals()
{
    static SystemGlobals globals;
    return globals;
}

// The factory itself decides what needs the system to be ready.
void* CreateClassObject(const GUID* classID)
{
    return TvrClassFactory(classID);
}

// Goes by slot, lowest first, and not last-registered first as atexit does.
void RunExitCallbacks()
{
    for (ExitEntry& entry : Globals().exitCallbacks) {
        if (!entry.function)
            continue;
        // The slot is copied and emptied before the call, so an entry runs once, and a callback
        // that registers another may reuse this slot without its new entry being wiped on return.
        TvrExitCallback function = entry.function;
        void* argument = entry.argument;
        entry = ExitEntry();
        function(argument);
    }
}

void ReadStartSettings()
{
    // The defaults go in first because TvrReadConfigBool leaves its target alone when the setting
    // is absent.
    SystemGlobals& g = Globals();
    g.clearSurfacesOnCreate = 1;
    g.packRefreshRate = 1;
    TvrReadConfigBool("ClearSurfacesOnCreate", &g.clearSurfacesOnCreate);
    TvrReadConfigBool("PackRefreshRate", &g.packRefreshRate);
}

// Empties the exit slots without calling them, so pending callbacks must be run beforehand. The
// hint word and the two start settings are left as they are.
void ConstructGlobals()
{
    SystemGlobals& g = Globals();
    TvrSetClassFactoryReady(true);
    SetLobbyLaunchRecord(TvrLaunchInfo());
    for (ExitEntry& entry : g.exitCallbacks)
        entry = ExitEntry();
}

CString PreferencesFolderPath()
{
    std::string path;
    if (host::fs::FindFolderPath(host::fs::kOnSystemDisk, host::fs::FourCC("pref"), false, path) != 0)
        return CString();
    return CString(path.c_str());
}

CFile Child(const CFile& folder, const char* name)
{
    return CFile(folder, CString(name));
}

// A store from a file, with write-back as asked; false when it does not load.
bool LoadStore(CRegistry& store, const CFile& file, bool writeBack)
{
    store.SetSaveEnabled(writeBack);
    return store.LoadFile(file) == 0 && store.GetRootKey();
}

} // namespace

const GUID TvrSystem::kClassIDs[10] = {
    {0x5454E9A0, 0xDB65, 0x11CE, {0x92, 0x1C, 0x00, 0xAA, 0x00, 0x6C, 0x49, 0x72}},
    {0x0AB1C531, 0x4745, 0x11D1, {0xA7, 0xA1, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}},
    {0x0AB1C530, 0x4745, 0x11D1, {0xA7, 0xA1, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}},
    {0xAF465C71, 0x9588, 0x11CF, {0xA0, 0x20, 0x00, 0xAA, 0x00, 0x61, 0x57, 0xAC}},
    {0x2DB72491, 0x652C, 0x11D1, {0xA7, 0xA8, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}},
    {0x2DB72490, 0x652C, 0x11D1, {0xA7, 0xA8, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}},
    {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}},
    {0x5102DACD, 0x241B, 0x11D3, {0xAE, 0xA7, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}},
    {0x83783300, 0x4063, 0x4C8A, {0x9D, 0xB3, 0x82, 0x83, 0x0A, 0x7F, 0xEB, 0x31}},
    {0x5102DACE, 0x241B, 0x11D3, {0xAE, 0xA7, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}},
};

TvrSystem::TvrSystem()
{
    ConstructGlobals();
    // The display modules answer their capability questions through OpenGL.
    SetDisplayGLFeatureTest(&DisplaySupportsGLFeature);
    for (const GUID& id : kClassIDs)
        RegisterClassCreator(&CreateClassObject, id);
    // The import comes before the start settings are read, because it merges files over the top of
    // the live store and can change what that read finds.
    const CString folder = PreferencesFolderPath();
    if (!folder.IsEmpty())
        ImportPreferences(folder);
    ReadStartSettings();
}

TvrSystem::~TvrSystem()
{
    // Callbacks run before the factory is switched off, so they still see the switch as the
    // program left it.
    RunExitCallbacks();
    TvrSetClassFactoryReady(false);
}

Pellum::IUnknown* TvrSystem::CreateInstance(const GUID& id)
{
    // The factory returns a void pointer, so this cast holds only while the factory hands out the
    // address of the IUnknown base itself.
    return static_cast<Pellum::IUnknown*>(TvrClassFactory(&id));
}

void TvrSystem::AddExitHandler(void (*routine)(void*), void* argument)
{
    TvrRegisterExitCallback(routine, argument);
}

bool TvrSystem::IsConfigFlagSet(uint32_t)
{
    return false;
}

uint8_t TvrSystem::GetClearSurfacesOnCreate()
{
    return TvrGetClearSurfacesOnCreate();
}

uint8_t TvrSystem::GetPackRefreshRate()
{
    return TvrGetPackRefreshRate();
}

bool TvrSystem::TestStateFlag(uint32_t mask)
{
    return TvrHintTest(mask);
}

void TvrSystem::SetStateFlag(uint32_t mask, bool on)
{
    TvrHintSet(mask, on);
}

void TvrSystem::SetLaunchInfo(const TvrLaunchInfo& record)
{
    TvrSetSavedSettings(record);
}

TvrLaunchInfo TvrSystem::GetLaunchInfo()
{
    TvrLaunchInfo record;
    TvrGetSavedSettings(&record);
    return record;
}

void TvrSystem::ImportPreferences(const CString& preferencesFolder)
{
    const CFile prefs(preferencesFolder, kCFURLPOSIXPathStyle);
    if (!prefs.IsFolder())
        return;
    // Files are named afresh at each step: saving a store replaces its file.
    auto padtuneData = [&] { return Child(Child(prefs, "Padtune"), "Preferences Data"); };

    // Preference merge: TarskConfig's settings into Padtune's, keeping Padtune's own.
    if (Child(prefs, "TarskConfig").Exists()) {
        CRegistry a;
        a.SetSaveEnabled(true);
        CFile padtuneFolder;
        bool existed = false;
        if (CFile::CreateFolderPath(prefs, CString("Padtune"), padtuneFolder, &existed, kCFURLPOSIXPathStyle) == 0 &&
            a.LoadFile(padtuneData()) == 0 && a.GetRootKey()) {
            CRegistry b;
            if (LoadStore(b, Child(Child(prefs, "TarskConfig"), "Preferences Data"), false))
                a.GetRootKey()->Merge(*b.GetRootKey(), false);
            b.Close();
        }
        // The merged settings have to be in Padtune's file by the end of this block, because the
        // calibration step loads that file again and should see TarskConfig's additions.
        a.Close();
    }

    // Calibration import: Padtune's calibrations replace the live ones.
    if (Child(prefs, "Padtune").IsFolder()) {
        CRegistry a;
        if (LoadStore(a, padtuneData(), false)) {
            // The path starts at the store's top ("\\Software\\...").
            const CRegistryKey* found = a.GetRootKey()->FindKeyPath(CString(kCalibrationsPath), u'\\');
            if (found) {
                // Copying through the parent replaces the whole key and does not merge it: a live
                // Calibrations\Old is gone afterwards if the file holds only Calibrations\Pad. The
                // live path is resolved even when nothing is stored there yet, since the copy
                // needs its parent.
                CRegistryKey* live = ResolveRegistryPath(HKEY_CURRENT_USER, kCalibrationsPath, true, nullptr);
                if (live && live->GetParent())
                    live->GetParent()->CopySubKey(*found);
            }
        }
        a.SetSaveEnabled(false);
        a.Close();
    }

    // Virtual devices reset.
    if (CRegistryKey* parent = RegFindKey(HKEY_CURRENT_USER, kVirtualDevicesParent))
        if (parent->HasSubKey(CString(kVirtualDevicesName)))
            parent->DeleteSubKey(CString(kVirtualDevicesName));

    // Virtual devices import: each file's tree over the live store's top.
    const CFile devices = Child(Child(prefs, "Padtune"), "Virtual Devices");
    // The reset above does not depend on this folder, so without it the live store ends up with no
    // virtual devices.
    if (devices.IsFolder()) {
        CRegistryKey* top = ResolveRegistryHandle(nullptr);
        const CFileList items(devices, false);
        for (const CFile& item : items) {
            CRegistry store;
            // A device file's tree starts at the hive name, such as HKEY_CURRENT_USER, hence the
            // merge at the top key. A file that does not load is passed over and the rest still
            // count.
            if (top && LoadStore(store, item, false))
                top->Merge(*store.GetRootKey(), true);
            store.Close();
        }
    }
}

TvrSystem& TvrGetSystem()
{
    static TvrSystem system;
    return system;
}

void TvrResetSystemForTesting()
{
    TvrGetSystem();
    // Has to precede ConstructGlobals, which would drop the pending callbacks unrun.
    RunExitCallbacks();
    ConstructGlobals();
    Globals().hints = 0;
    ReadStartSettings();
}

} // namespace Tevra

bool TvrGetClassFactoryEnabled()
{
    Tevra::TvrGetSystem();
    return TvrGetClassFactoryReady();
}

void TvrSetClassFactoryEnabled(bool enabled)
{
    // Building the system switches the factory on, so it must happen before the caller's value is
    // stored or a false would be lost at first use.
    Tevra::TvrGetSystem();
    TvrSetClassFactoryReady(enabled);
}

uint8_t TvrGetClearSurfacesOnCreate()
{
    Tevra::TvrGetSystem();
    return Tevra::Globals().clearSurfacesOnCreate;
}

uint8_t TvrGetPackRefreshRate()
{
    Tevra::TvrGetSystem();
    return Tevra::Globals().packRefreshRate;
}

// True when at least one of the asked bits is set, so a mask of 0 gives false. Hints set before
// the system exists survive its construction.
bool TvrHintTest(uint32_t bits)
{
    return (Tevra::Globals().hints & bits) != 0;
}

void TvrHintSet(uint32_t bits, bool on)
{
    // Bits outside the mask keep their state: with hints at 20, clearing 4 leaves 16.
    if (on)
        Tevra::Globals().hints |= bits;
    else
        Tevra::Globals().hints &= ~bits;
}

void TvrRegisterExitCallback(TvrExitCallback function, void* argument)
{
    Tevra::TvrGetSystem();
    for (auto& entry : Tevra::Globals().exitCallbacks) {
        if (!entry.function) {
            entry.function = function;
            entry.argument = argument;
            return;
        }
    }
}

void TvrSetSavedSettings(const TvrSavedSettings& record)
{
    // Construction clears the record, so it must be over before the new one is stored.
    Tevra::TvrGetSystem();
    SetLobbyLaunchRecord(record);
}

void TvrGetSavedSettings(TvrSavedSettings* record)
{
    Tevra::TvrGetSystem();
    if (record)
        *record = GetLobbyLaunchRecord();
}
