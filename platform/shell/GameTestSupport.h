/*
 * Gives each derived test a new temporary root and points process-wide state at it: environment
 * variables, bundle path, resource chain, path configuration, shared registry and shell services.
 * Code under test reaches RecordingServices through the installed shell services, and that object
 * works on a State the fixture owns, so a test sets answers in engine_ first and reads calls and
 * values from it afterwards. A fixture that overrides SetUp or TearDown has to call the base
 * version, first when setting up and last when tearing down.
 */
#pragma once
// Shared by the tests of the game class, the settings and the data folders:
// a private install (the application bundle with its data folder beside it),
// a private home with the settings store in it, and recording services.

#include "Pellum/Win32Registry.h"
#include "host/fs/Process.h"
#include "host/fs/SpecialFolders.h"
#include "host/rsrc/ResourceFile.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/shell/CKUBODovanBrenikGame.h"
#include "platform/shell/ShellServices.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ry::test {

// Records what the game class asked; answers from its fields.
class RecordingServices : public CShellServices {
public:
    // Kept apart from the services object, whose ownership passes to SetShellServices, so a test
    // can still set and read it through the fixture.
    struct State {
        // Names of the action hooks in call order. Plain getters and setters add no entry, so a
        // test can compare the whole sequence without noise from queries.
        std::vector<std::string> calls;
        bool enhanced = false;
        bool enhancedAvailable = true;
        int32_t antialiasMode = 0;
        bool enhancedAntialiasing = false;
        // Zero until SetResolution is called; the largest size below does not limit what is stored
        // here.
        int32_t width = 0, height = 0;
        int32_t largestWidth = 1280, largestHeight = 720, refresh = 60;
        uint32_t rendererKind = 0;
        bool radeonX1000 = false;
        void* checkBox = nullptr;
        bool checkBoxTicked = false;
    };
    explicit RecordingServices(State& state) : s(state) {}

    void EnsureGamePadController() override { s.calls.push_back("EnsureGamePadController"); }
    bool GetEnhancedGraphics() override { return s.enhanced; }
    void SetEnhancedGraphics(bool on) override { s.enhanced = on; }
    void SetResolution(int32_t width, int32_t height) override
    {
        s.width = width;
        s.height = height;
    }
    int32_t GetLargestWidth() override { return s.largestWidth; }
    int32_t GetLargestHeight() override { return s.largestHeight; }
    int32_t GetRefreshRate() override { return s.refresh; }
    int32_t GetAntialiasMode() override { return s.antialiasMode; }
    void SetAntialiasMode(int32_t mode) override { s.antialiasMode = mode; }
    bool GetEnhancedAntialiasing() override { return s.enhancedAntialiasing; }
    void SetEnhancedAntialiasing(bool on) override { s.enhancedAntialiasing = on; }
    void SaveSettings() override { s.calls.push_back("SaveSettings"); }
    void ReloadSettings() override { s.calls.push_back("ReloadSettings"); }
    SaveLocationNames GetSaveLocationNames() override
    {
        SaveLocationNames names;
        names.publisher = "Publisher";
        names.title = "Title";
        names.developer = "Developer";
        names.titleKey = "TitleKey";
        return names;
    }
    bool IsEnhancedGraphicsAvailable() override { return s.enhancedAvailable; }
    void SetEnhancedGraphicsAvailable(bool available) override { s.enhancedAvailable = available; }
    void RenderLock() override { s.calls.push_back("RenderLock"); }
    void ResetRenderer() override { s.calls.push_back("ResetRenderer"); }
    void ApplyBrightness() override { s.calls.push_back("ApplyBrightness"); }
    // All four arguments are ignored: the call is recorded by name only, and the returned pointer
    // is whatever the test put in checkBox, null by default.
    void* AddOptionsCheckBox(COptionsPanel*, const CString&, const char*, const char*) override
    {
        s.calls.push_back("AddOptionsCheckBox");
        return s.checkBox;
    }
    bool IsOptionsCheckBoxTicked(void*) override { return s.checkBoxTicked; }
    uint32_t GetRendererKind() override { return s.rendererKind; }
    bool HasRadeonX1000Renderer() override { return s.radeonX1000; }
    void StopAllVoices() override { s.calls.push_back("StopAllVoices"); }
    void ResumeStreams() override { s.calls.push_back("ResumeStreams"); }
    void StopMovie() override { s.calls.push_back("StopMovie"); }
    void SkipSuspendedTime() override { s.calls.push_back("SkipSuspendedTime"); }

private:
    // Not owned; the state has to outlive this object.
    State& s;
};

// The install: "<root>/Install/KUBO Dovan Brenik.app" with "AppFolder/Data"
// beside it; HOME and the XDG folders inside the root; the settings store in
// the game's support folder; recording services; a fresh path configuration.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path home = temp_ / "home";
        std::filesystem::create_directories(home);
        // The final 1 makes setenv replace an existing value, including one left by the previous
        // test. All three variables are set before the store is opened below, so that it lands
        // inside the root.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        install_ = temp_ / "Install";
        bundle_ = install_ / "KUBO Dovan Brenik.app";
        data_ = install_ / "AppFolder" / "Data";
        std::filesystem::create_directories(bundle_ / "Contents" / "MacOS");
        std::filesystem::create_directories(bundle_ / "Contents" / "Resources");
        std::filesystem::create_directories(data_);
        host::fs::SetProcessBundlePath(bundle_.string());
        // The chain is process-wide, so it is reset before the new bundle's resources folder is
        // named.
        host::rsrc::ResetResourceChain();
        host::rsrc::SetMainBundleResourcesFolder((bundle_ / "Contents" / "Resources").string());
        CMacFilePath::ResetConfiguration();
        // A failure here ends SetUp before the recording services are installed; the test body is
        // then skipped, but TearDown still runs.
        ASSERT_EQ(OpenRegistryFile("Orvex Interactive:KUBO Dovan Brenik:Registry.xml", host::fs::kUserDomain,
                                   host::fs::FourCC("asup")),
                  0);
        SetShellServices(std::make_unique<RecordingServices>(engine_));
    }
    void TearDown() override
    {
        // The services go first because they refer to engine_, which dies with the fixture.
        SetShellServices(nullptr);
        CMacFilePath::ResetConfiguration();
        host::rsrc::ResetResourceChain();
        // Saving is off only while the store closes, so that closing does not write it, and is on
        // again for the next user of the shared registry.
        GetSharedRegistry().SetSaveEnabled(false);
        GetSharedRegistry().Close();
        GetSharedRegistry().SetSaveEnabled(true);
    }

    static const char* SetupKey() { return "Software\\Orvex Interactive\\KUBO Dovan Brenik\\Setup"; }
    // The folder that holds the settings store.
    std::filesystem::path SupportFolder() const
    {
        // Mirrors the first two parts of the colon path opened in SetUp, below the XDG_DATA_HOME
        // folder; change them together.
        return temp_ / "home" / "data" / "Orvex Interactive" / "KUBO Dovan Brenik";
    }

    ry::test::TempDir temp_;
    std::filesystem::path install_, bundle_, data_;
    RecordingServices::State engine_;
};

} // namespace ry::test
