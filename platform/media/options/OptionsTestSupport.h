/*
 * SetUp brings up the base fixture and the toolkit, clears the record that the hooks append to,
 * then creates the game and calls SetModes, which points the display manager at backend_. A test
 * creates its window through Window(), drives controls with Click, and checks the outcome in
 * Recorded() or through the settings readers. The backend pointer, the hooks and the record
 * outlive a single test, so SetUp and TearDown have to set and clear them in pairs.
 */
#pragma once
// Shared by the options dialog's tests: the game's shell over a private
// install and settings store, a table of display modes in place of the
// system's, the toolkit on the tests' X server, and recorders in place of the
// modal alerts, the relauncher and the browser.

#include "host/cf/LocalizedStrings.h"
#include "host/display/Display.h"
#include "host/ui/InputSynthesis.h"
#include "host/ui/Toolkit.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/options/OptionsSupport.h"
#include "platform/media/ui/CMacWindow.h"
#include "platform/shell/CKUBODovanBrenikGame.h"
#include "platform/shell/GameTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ry::test {

// The display services: one display and the modes the test sets.
class ModeTableBackend : public host::display::DisplayBackend {
public:
    std::vector<uint32_t> GetDisplays() override { return displays; }
    bool GetBounds(uint32_t display, Rect& bounds) override
    {
        // Validity is judged by the number of displays and not by the ids stored, so the table
        // should hold 1 to n. A refused id leaves bounds unwritten.
        if (display < 1 || display > displays.size())
            return false;
        // Displays stand side by side, each 1024 wide: display 2 gets left 1024 and right 2048.
        // Rect takes top, left, bottom, right.
        const short left = short(1024 * (display - 1));
        bounds = Rect{0, left, 768, short(left + 1024)};
        return true;
    }
    std::vector<host::display::Mode> GetModes(uint32_t) override { return modes; }
    bool GetCurrentMode(uint32_t, host::display::Mode& mode) override
    {
        mode = current;
        return true;
    }
    bool Capture(uint32_t, bool) override { return true; }
    void ReleaseAll() override {}
    // Reports success without changing current, so GetCurrentMode keeps answering with what the
    // test put there.
    bool SwitchToMode(uint32_t, const host::display::Mode&) override { return true; }
    int GetGamma(uint32_t, host::display::GammaRamp& ramp) override
    {
        ramp = gamma;
        return 0;
    }
    int SetGamma(uint32_t, const host::display::GammaRamp& ramp) override
    {
        // The last ramp written is what GetGamma reads back; the counter lets a test tell a
        // repeated write from none.
        gamma = ramp;
        ++gammaWrites;
        return 0;
    }
    bool Fade(double, float, float, bool) override { return true; }

    std::vector<uint32_t> displays{1};
    std::vector<host::display::Mode> modes;
    host::display::Mode current{1024, 768, 32, 60};
    host::display::GammaRamp gamma{};
    int gammaWrites = 0;
};

// Texts of the mode descriptions.
inline CString ModeTexts(int16_t, int16_t index)
{
    switch (index) {
    case 46:
        return CString("%d x %d");
    case 47:
        return CString("%s Hz");
    case 48:
        return CString("stretched");
    case 50:
        return CString("Thousands");
    case 51:
        return CString("Millions");
    default:
        return CString();
    }
}

// answer is what the alert hook returns, so a test sets it before the action that raises the
// alert.
struct OptionsRecord {
    std::vector<SInt32> alerts;
    SInt16 answer = 1;
    std::vector<UInt32> relaunches;
    std::vector<std::string> urls;
};

// The hooks capture nothing and reach the record through this function; being an inline function's
// static, it is one object for the whole test program.
inline OptionsRecord& Recorded()
{
    static OptionsRecord record;
    return record;
}

class OptionsTest : public GameTest {
protected:
    void SetUp() override
    {
        // Read once, at the first video-memory question of the process.
        setenv("RY_VIDEO_MEMORY_MB", "256", 0);
        // The last argument 0 keeps a value already in the environment, so a run can choose
        // another driver. It has to be set before EnsureDisplay brings the display up.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GameTest::SetUp();
        // A failed assertion leaves SetUp at once and the test body is skipped, but TearDown still
        // runs, so it must cope with game_ and window_ being null.
        ASSERT_TRUE(host::ui::EnsureDisplay());
        ASSERT_TRUE(host::ui::InitToolkit());
        // The record survives from test to test; assigning a new one empties the lists and puts
        // answer back to 1.
        Recorded() = OptionsRecord();
        SetOptionsAlertHook([](SInt32 code) {
            Recorded().alerts.push_back(code);
            return Recorded().answer;
        });
        SetRelaunchHook([](UInt32 seconds) { Recorded().relaunches.push_back(seconds); });
        SetOptionsURLHook([](const CString& url) { Recorded().urls.push_back(url.GetStdString(kCFStringEncodingUTF8)); });
        game_ = std::make_unique<CKUBODovanBrenikGame>();
        SetModes({{800, 600, 32, 60}, {1024, 768, 32, 60}});
    }
    void TearDown() override
    {
        window_.reset();
        shown_ = false;
        game_.reset();
        host::cf::FlushLocalizedStrings();
        CDisplayManager::ResetForTesting();
        // backend_ is a member and dies with the fixture, so the pointer registered in SetModes
        // must be withdrawn before that.
        host::display::SetBackend(nullptr);
        SetOptionsAlertHook(nullptr);
        SetRelaunchHook(nullptr);
        SetOptionsURLHook(nullptr);
        GameTest::TearDown();
    }
    // Puts the display manager on a fresh module over these modes.
    void SetModes(const std::vector<host::display::Mode>& modes)
    {
        backend_.modes = modes;
        host::display::SetBackend(&backend_);
        CDisplayManager::ResetForTesting();
        CDisplayManager::SetStringLookup(ModeTexts);
        CDisplayManager::AddModule(2, new CDMModuleCG());
        // These are the text indices handed to the manager; ModeTexts has no case for 45 and 49,
        // which get an empty string.
        const int16_t indices[7] = {45, 46, 47, 48, 49, 50, 51};
        // A failure here returns from SetModes only; the calling test goes on unless it checks for
        // fatal failures itself.
        ASSERT_EQ(CDisplayManager::Initialise(CDisplayRef::MainDisplay(), 1008, indices), 0);
    }
    WindowRef Window()
    {
        if (!window_)
            window_ = std::make_unique<CMacWindow>(host::ui::kDocumentWindowClass, 0, CRect(0, 0, 680, 650));
        return window_->GetWindowRef();
    }
    // A real click on the control's centre through the X server.
    void Click(CControl* control)
    {
        // Window() must have been called before, since window_ is used as it is. The first click
        // shows the window and runs the toolkit for 0.3 seconds so that it is up before input
        // arrives; later clicks skip this.
        if (!shown_) {
            window_->Show(true);
            host::ui::RunToolkitFor(0.3);
            shown_ = true;
        }
        host::ui::SynthesizeControlClick(control->GetControlRef());
        // Gives the click time to be delivered and handled before the caller checks its effect.
        host::ui::RunToolkitFor(0.05);
    }
    static UInt32 VideoMemory() { return GetDisplayVideoMemory(GetCurrentDisplay()); }
    // The unusual default fallback sets a missing value apart from a stored 0; HasSetting settles
    // the remaining doubt.
    static UInt32 Setting(const char* key, const char* name, UInt32 fallback = 0xDEADBEEF)
    {
        DWORD value = 0;
        return RegQueryDWORD(HKEY_CURRENT_USER, key, name, &value) ? value : fallback;
    }
    static bool HasSetting(const char* key, const char* name) { return RegValueExists(HKEY_CURRENT_USER, key, name); }
    static std::string StoredString(const char* key, const char* name)
    {
        CString value;
        RegQueryString(HKEY_CURRENT_USER, key, name, value);
        return value.GetStdString(kCFStringEncodingUTF8);
    }
    static void WriteText(const std::filesystem::path& path, const std::string& text)
    {
        // An output stream does not create directories, so the parents come first. The temporary
        // stream closes at the end of its statement, so the file is complete on return; an
        // existing file is replaced.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // A strings table of the bundle's English localisation.
    void WriteStrings(const std::string& table, const std::string& body)
    {
        WriteText(bundle_ / "Contents" / "Resources" / "en.lproj" / (table + ".strings"), body);
        // Tables read earlier may be held in memory, so they are dropped for the new text to be
        // seen.
        host::cf::FlushLocalizedStrings();
    }
    // A bundle of its own with these information entries becomes the
    // application's (the first bundle's values are kept once read).
    void WriteInfoPlist(const std::string& entries)
    {
        // The counter gives every call a path of its own: Info1.app, then Info2.app. Reusing a
        // path would bring back the values already read from it.
        const std::filesystem::path bundle = install_ / ("Info" + std::to_string(++plists_) + ".app");
        std::filesystem::create_directories(bundle / "Contents" / "MacOS");
        host::fs::SetProcessBundlePath(bundle.string());
        WriteText(bundle / "Contents" / "Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
                      "</dict></plist>\n");
    }

    // Declared before game_ and window_, so it is destroyed after them.
    ModeTableBackend backend_;
    std::unique_ptr<CKUBODovanBrenikGame> game_;
    std::unique_ptr<CMacWindow> window_;
    bool shown_ = false;
    int plists_ = 0;
};

} // namespace ry::test
