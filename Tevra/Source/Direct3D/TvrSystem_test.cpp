/*
 * Tests the system object's settings, exit callbacks, hints, class factory and preference imports,
 * and then the device and context settings. The system lives as long as the process, so tests that
 * depend on its state call TvrResetSystemForTesting() to start from a known one, and some call it
 * again at the end to leave nothing behind. Settings are written through a SettingsStore. The
 * import tests build store files on disk and compare both the files and the live store afterwards.
 */
#include "Tevra/Source/Direct3D/TvrSystem.h"

#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "platform/foundation/settings/CRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using d3dtest::SettingsStore;

TEST(TvrSystem, StartSettingsDefaultTrueAndFollowTheStore)
{
    SettingsStore store;
    ASSERT_TRUE(store.Opened());
    Tevra::TvrResetSystemForTesting();
    EXPECT_EQ(TvrGetClearSurfacesOnCreate(), 1);
    EXPECT_EQ(TvrGetPackRefreshRate(), 1);
    // Writing to the store changes nothing by itself: the two values are held in memory and are
    // read again only by the reset that follows.
    SettingsStore::SetDWORD("ClearSurfacesOnCreate", 0);
    SettingsStore::SetDWORD("PackRefreshRate", 0);
    Tevra::TvrResetSystemForTesting();
    EXPECT_EQ(TvrGetClearSurfacesOnCreate(), 0);
    EXPECT_EQ(TvrGetPackRefreshRate(), 0);
    // A nonzero number other than 1 still comes back as exactly 1.
    SettingsStore::SetDWORD("PackRefreshRate", 7);
    Tevra::TvrResetSystemForTesting();
    EXPECT_EQ(TvrGetPackRefreshRate(), 1);
    // The reset also switches the class factory on.
    EXPECT_TRUE(TvrGetClassFactoryEnabled());
}

std::vector<int> g_calls;
void Record(void* argument)
{
    g_calls.push_back(int(reinterpret_cast<intptr_t>(argument)));
}

TEST(TvrSystem, ExitCallbacksRunOnceAndTheHundredAndFirstIsDropped)
{
    SettingsStore store;
    Tevra::TvrResetSystemForTesting();
    // Cleared after the reset, because the reset itself runs callbacks that are still registered
    // and could add to the list.
    g_calls.clear();
    // Arguments 0 to 99 fill the hundred slots and 100 finds none free, so the last recorded call
    // is 99.
    for (int i = 0; i < 101; ++i)
        TvrRegisterExitCallback(&Record, reinterpret_cast<void*>(intptr_t(i)));
    // The reset stands in for the destructor here, as both run the callbacks through the same
    // function.
    Tevra::TvrResetSystemForTesting();
    ASSERT_EQ(g_calls.size(), 100u);
    EXPECT_EQ(g_calls.front(), 0);
    EXPECT_EQ(g_calls.back(), 99);
    g_calls.clear();
    // A second reset records nothing, because each slot was emptied when its callback ran.
    Tevra::TvrResetSystemForTesting();
    EXPECT_TRUE(g_calls.empty());
}

TEST(TvrSystem, HintsAndSavedSettings)
{
    SettingsStore store;
    Tevra::TvrResetSystemForTesting();
    EXPECT_FALSE(TvrHintTest(kTvrHintBGRAColourArrays));
    // Sets 16 and 4, making the word 20; clearing 4 below leaves 16.
    TvrHintSet(kTvrHintBGRAColourArrays | kTvrHintNoRHWFixup, true);
    EXPECT_TRUE(TvrHintTest(kTvrHintNoRHWFixup));
    TvrHintSet(kTvrHintNoRHWFixup, false);
    EXPECT_FALSE(TvrHintTest(kTvrHintNoRHWFixup));
    // Asks for 16 and 2 while only 16 is set, which shows that one matching bit is enough.
    EXPECT_TRUE(TvrHintTest(kTvrHintBGRAColourArrays | kTvrHintColoursInGLOrder));
    // An empty mask clears nothing, even with the switch off.
    TvrHintSet(0, false);
    EXPECT_TRUE(TvrHintTest(kTvrHintBGRAColourArrays));

    TvrSavedSettings record;
    record.isHost = 1;
    record.maxPlayers = 0x1234;
    record.playerName = CString("name");
    record.port = 7;
    TvrSetSavedSettings(record);
    TvrSavedSettings back;
    TvrGetSavedSettings(&back);
    EXPECT_EQ(back.maxPlayers, 0x1234);
    EXPECT_EQ(back.playerName, CString("name"));
    EXPECT_EQ(back.port, 7);
    // The reset stores a fresh record over the saved one, so the number is back to 0 and the name
    // is empty.
    Tevra::TvrResetSystemForTesting();
    TvrGetSavedSettings(&back);
    EXPECT_EQ(back.maxPlayers, 0);
    EXPECT_TRUE(back.playerName.IsEmpty());
    TvrSetClassFactoryEnabled(false);
    EXPECT_FALSE(TvrGetClassFactoryEnabled());
    // Switches the factory on again for the tests that follow in the same process.
    Tevra::TvrResetSystemForTesting();
}

TEST(TvrSystem, ClassFactoryMakesOnlyDirectSoundWhileNotReady)
{
    SettingsStore store;
    Tevra::TvrResetSystemForTesting();
    TvrSetClassFactoryEnabled(false);
    const GUID directSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
    for (const GUID& id : Tevra::TvrSystem::kClassIDs) {
        // Starts as a non-null dummy, so the null check below proves that a refused creation wrote
        // to the pointer.
        void* object = reinterpret_cast<void*>(1);
        if (id == directSound) {
            EXPECT_EQ(CoCreateInstance(id, nullptr, 0, id, &object), S_OK);
            ASSERT_NE(object, nullptr);
            // A count of 0 after one Release shows that the caller held the only reference.
            EXPECT_EQ(static_cast<Pellum::IUnknown*>(object)->Release(), 0u);
            continue;
        }
        EXPECT_EQ(CoCreateInstance(id, nullptr, 0, id, &object), E_NOINTERFACE);
        EXPECT_EQ(object, nullptr);
    }
    Tevra::TvrResetSystemForTesting();
}

// A store file holding one key path with one DWORD value.
void WriteStore(const std::filesystem::path& file, const char* path, const char* value, SInt32 number)
{
    // The folder must exist before Save can write the file into it.
    std::filesystem::create_directories(file.parent_path());
    CRegistry store;
    // The file need not exist yet: loading a new path is expected to succeed and give an empty
    // root. A failed ASSERT here leaves only this helper, and the calling test goes on.
    ASSERT_EQ(store.LoadFile(CFile(CString(file.c_str()), kCFURLPOSIXPathStyle)), 0);
    ASSERT_NE(store.GetRootKey(), nullptr);
    CRegistryKey* key = store.GetRootKey();
    CString rest(path);
    // Takes one path part per turn and goes one key deeper. "Software\Tevra" adds Software, steps
    // over the backslash, adds Tevra and stops at the terminator.
    for (const char* p = path; *p;) {
        const char* end = p;
        while (*end && *end != '\\')
            ++end;
        key = key->AddSubKey(CString(p, int(end - p)));
        p = *end ? end + 1 : end;
    }
    key->SetDWORDValue(CString(value), number);
    ASSERT_EQ(store.Save(), 0);
}

// Gives -1 when the file does not load, the key is missing or the value is missing, so a test
// should not store -1 itself. Saving is off so that a look at the file cannot alter it.
SInt32 ReadStore(const std::filesystem::path& file, const char* path, const char* value)
{
    CRegistry store;
    store.SetSaveEnabled(false);
    if (store.LoadFile(CFile(CString(file.c_str()), kCFURLPOSIXPathStyle)) != 0 || !store.GetRootKey())
        return -1;
    const CRegistryKey* key = store.GetRootKey()->FindKeyPath(CString(path), u'\\');
    return key ? key->GetDWORDValue(CString(value), -1) : -1;
}

TEST(TvrSystem, PreferenceImportsMergeCalibrationsAndVirtualDevices)
{
    SettingsStore store;
    ASSERT_TRUE(store.Opened());
    const auto prefs = store.Preferences();
    const auto padtune = prefs / "Padtune" / "Preferences Data";
    // Both files describe the same Pad key with different values, so the merge has to join them
    // inside one key. These paths start at Software, unlike the device file's, which starts at the
    // hive name.
    WriteStore(padtune, "Software\\Tevra\\DirectInput\\Calibrations\\Pad", "X", 1);
    WriteStore(prefs / "TarskConfig" / "Preferences Data", "Software\\Tevra\\DirectInput\\Calibrations\\Pad", "Y", 2);
    WriteStore(prefs / "Padtune" / "Virtual Devices" / "one",
               "HKEY_CURRENT_USER\\Software\\Tevra\\DirectInput\\VirtualDevices\\One", "Id", 11);
    // A live calibration that the import replaces, and stale virtual devices.
    RegWriteDWORD(HKEY_CURRENT_USER, "Software\\Tevra\\DirectInput\\Calibrations\\Old", "Z", 3);
    RegWriteDWORD(HKEY_CURRENT_USER, "Software\\Tevra\\DirectInput\\VirtualDevices\\Stale", "Id", 4);

    Tevra::TvrSystem::ImportPreferences(CString(prefs.c_str()));

    // The merge wrote TarskConfig's value into Padtune's file, keeping Padtune's.
    EXPECT_EQ(ReadStore(padtune, "Software\\Tevra\\DirectInput\\Calibrations\\Pad", "X"), 1);
    // Y began in TarskConfig's file only, so finding it here shows that the merged store was
    // saved.
    EXPECT_EQ(ReadStore(padtune, "Software\\Tevra\\DirectInput\\Calibrations\\Pad", "Y"), 2);
    DWORD value = 0;
    // Y in the live store shows the order of the steps: the merge reached Padtune's file before
    // the calibrations were read from it.
    EXPECT_TRUE(RegQueryDWORD(HKEY_CURRENT_USER, "Software\\Tevra\\DirectInput\\Calibrations\\Pad", "Y", &value));
    EXPECT_EQ(value, 2u);
    // Old was in no file. Its absence shows that the calibrations key is replaced whole, and
    // Stale's shows that the device reset ran.
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, "Software\\Tevra\\DirectInput\\Calibrations\\Old", "Z"));
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, "Software\\Tevra\\DirectInput\\VirtualDevices\\Stale", "Id"));
    // Virtual devices land under the store's top key, as their files lay them out.
    EXPECT_TRUE(RegQueryDWORD(HKEY_CURRENT_USER, "Software\\Tevra\\DirectInput\\VirtualDevices\\One", "Id", &value));
    EXPECT_EQ(value, 11u);
}

TEST(TvrSystem, WithoutTarskConfigTheImportsStillRun)
{
    SettingsStore store;
    ASSERT_TRUE(store.Opened());
    const auto prefs = store.Preferences();
    // Only Padtune's file is made, with no TarskConfig and no Virtual Devices folder, so the merge
    // and the device import are both skipped.
    WriteStore(prefs / "Padtune" / "Preferences Data", "Software\\Tevra\\DirectInput\\Calibrations\\Pad", "X", 5);
    RegWriteDWORD(HKEY_CURRENT_USER, "Software\\Tevra\\DirectInput\\VirtualDevices\\Stale", "Id", 4);
    Tevra::TvrSystem::ImportPreferences(CString(prefs.c_str()));
    DWORD value = 0;
    EXPECT_TRUE(RegQueryDWORD(HKEY_CURRENT_USER, "Software\\Tevra\\DirectInput\\Calibrations\\Pad", "X", &value));
    EXPECT_EQ(value, 5u);
    // The whole key is gone, not just Stale, because the reset deletes it and no device file puts
    // it back.
    EXPECT_EQ(RegFindKey(HKEY_CURRENT_USER, "Software\\Tevra\\DirectInput\\VirtualDevices"), nullptr);
    // Nothing is made where there was no folder.
    Tevra::TvrSystem::ImportPreferences(CString((store.Home() / "missing").c_str()));
}

class TvrSettingsGL : public d3dtest::GLContextTest {};

TEST_F(TvrSettingsGL, DeviceSettingsAreReadOnce)
{
    SettingsStore store;
    ASSERT_TRUE(store.Opened());
    // A default-built struct shows the built-in values without touching the store.
    const Tevra::TvrDeviceSettings defaults;
    EXPECT_TRUE(defaults.warnOnUnimplemented);
    EXPECT_EQ(defaults.drawPrimitiveColourFormat, 1u);
    EXPECT_EQ(defaults.depthBiasMagicValue, 1000000.0);
    SettingsStore::SetDouble("DepthBiasMagicValue", 5.0);
    SettingsStore::SetDWORD("DrawPrimitiveColourFormat", 2);
    SettingsStore::SetDWORD("ForceWireframe", 1);
    // The first read fills a cached struct, so the three settings must be in the store by now.
    const Tevra::TvrDeviceSettings& first = Tevra::TvrReadDeviceSettings();
    EXPECT_EQ(first.depthBiasMagicValue, 5.0);
    EXPECT_EQ(first.drawPrimitiveColourFormat, 2u);
    EXPECT_TRUE(first.forceWireframe);
    // This change comes too late: the next read still answers 5.0 from the cached struct.
    SettingsStore::SetDouble("DepthBiasMagicValue", 9.0);
    EXPECT_EQ(Tevra::TvrReadDeviceSettings().depthBiasMagicValue, 5.0);
}

TEST_F(TvrSettingsGL, UseAllFBOsNeedsFramebufferBlitOrTheARBObject)
{
    SettingsStore store;
    SettingsStore::SetDWORD("UseAllFBOs", 1);
    // Both capabilities are turned off, so the setting alone is not enough to give useAllFBOs.
    GLCapsSet(20, 0);
    GLCapsSet(22, 0);
    EXPECT_FALSE(Tevra::TvrReadDeviceSettings().useAllFBOs);
    // Without this the second read would return the cached false and never look at the changed
    // capability.
    Tevra::TvrResetSettingsForTesting();
    GLCapsSet(20, 1);
    EXPECT_TRUE(Tevra::TvrReadDeviceSettings().useAllFBOs);
}

TEST_F(TvrSettingsGL, FirstContextOverridesCapabilitiesAndForcesExpansion)
{
    SettingsStore store;
    SettingsStore::SetDWORD("GL_ARB_vertex_buffer_object", 0);
    SettingsStore::SetDWORD("GL_EXT_texture_compression_s3tc", 0);
    SettingsStore::SetDWORD("GL_APPLE_packed_pixel", 0);
    SettingsStore::SetDWORD("PerformanceStatsCorner", 3);
    Tevra::TvrReadDeviceSettings();
    EXPECT_FALSE(Tevra::TvrGetExpandTextures());
    // Capability 17 has no override in the store, so its value is kept here to show that
    // initialising leaves it alone.
    const bool detected = GLCapsGet(17);
    const Tevra::TvrContextSettings& settings = Tevra::TvrInitialiseContextSettings();
    EXPECT_EQ(GLCapsGet(24), 0);
    EXPECT_EQ(GLCapsGet(25), 0);
    EXPECT_EQ(GLCapsGet(32), 0);
    EXPECT_EQ(GLCapsGet(17), detected);
    // Texture expansion was off after the device settings were read; initialising the context
    // settings with these overrides turns it on.
    EXPECT_TRUE(Tevra::TvrGetExpandTextures());
    EXPECT_EQ(settings.performanceStatsCorner, 3u);
    // No colour was stored, and the flag reports that apart from any colour value.
    EXPECT_FALSE(settings.hasPerformanceStatsColor);
}

TEST(TvrSettings, ContextCreationSettingsAreReadEachTime)
{
    SettingsStore store;
    EXPECT_EQ(Tevra::TvrReadContextCreationSettings().fsaaLevel, 0u);
    // No reset is needed between the two reads, unlike for the device settings, since nothing is
    // cached.
    SettingsStore::SetDWORD("FSAALevel", 4);
    SettingsStore::SetDWORD("UseGCDMTGL", 1);
    SettingsStore::SetDWORD("UseMTGL", 1);
    const auto s = Tevra::TvrReadContextCreationSettings();
    EXPECT_EQ(s.fsaaLevel, 4u);
    EXPECT_TRUE(s.useGCDMTGL);
    // Both threading settings are stored as 1, yet only useGCDMTGL comes out true: it takes
    // precedence over useMTGL.
    EXPECT_FALSE(s.useMTGL);
    bool flag = true;
    // An absent setting returns false and leaves the target as it was, which is why callers put
    // their default there first.
    EXPECT_FALSE(Tevra::TvrReadConfigBool("Absent", &flag));
    EXPECT_TRUE(flag);
}

} // namespace
