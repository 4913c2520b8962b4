/*
 * Gives a test its own registry file in a temporary directory and clears the cached settings on
 * both sides of the test. The environment variables, the shared registry and the settings cache
 * belong to the whole process, so only one store should be alive at a time. Values must be written
 * before the code under test first reads them, because later reads come from the cache.
 */
#pragma once

// A private home folder with a freshly opened settings store, for the tests
// of code that reads the Direct3D settings.

#include "Pellum/Win32Registry.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "host/fs/SpecialFolders.h"
#include "platform/foundation/settings/Registry.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace d3dtest {

class SettingsStore {
public:
    SettingsStore()
    {
        // The folders are redirected before the registry is opened, so that its user-domain path
        // is looked up with them in place.
        setenv("HOME", temp_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp_.path() / "config").c_str(), 1);
        std::filesystem::create_directories(temp_.path() / "config");
        opened_ = OpenRegistryFile("Tevra Tests:Registry.xml", host::fs::kUserDomain, host::fs::FourCC("asup")) == 0;
        Tevra::TvrResetSettingsForTesting();
    }
    ~SettingsStore()
    {
        // Saving is off only while the registry closes, then back on for the next store.
        GetSharedRegistry().SetSaveEnabled(false);
        GetSharedRegistry().Close();
        GetSharedRegistry().SetSaveEnabled(true);
        Tevra::TvrResetSettingsForTesting();
    }
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool Opened() const { return opened_; }
    std::filesystem::path Home() const { return temp_.path(); }
    std::filesystem::path Preferences() const { return temp_.path() / "config"; }

    static void SetDWORD(const char* name, DWORD value)
    {
        RegWriteDWORD(HKEY_CURRENT_USER, Tevra::kTvrDirect3DConfigKey, name, value);
    }
    static void SetDouble(const char* name, double value)
    {
        // The length of 8 matches the exact size TvrReadConfigDouble demands.
        RegWriteData(HKEY_CURRENT_USER, Tevra::kTvrDirect3DConfigKey, name, &value, 8, REG_PELLUM_DOUBLE);
    }

private:
    ry::test::TempDir temp_;
    bool opened_ = false;
};

} // namespace d3dtest
