// The video panel: which controls the flags show, the anti-aliasing levels
// offered, the gamma slider and what reaches the settings store.
#include "platform/media/options/CVideoOptionsPanel.h"
#include "platform/media/options/OptionsTestSupport.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

using ry::test::OptionsTest;

namespace {

bool gCapable = true;
bool Capable(const CDisplayRef&, uint32_t)
{
    return gCapable;
}

// With 0 here RefuseOneLevel passes levels 2 to 5, so the case tables use 0 for "nothing refused".
UInt32 gRefusedLevel = 0;
bool RefuseOneLevel(SInt32 level)
{
    return UInt32(level) != gRefusedLevel;
}

// Builds panels against a replaceable display capability and level filter. Settings and both
// globals must be in place before Make, because it reads the settings at once.
class VideoPanelTest : public OptionsTest {
protected:
    void SetUp() override
    {
        gCapable = true;
        gRefusedLevel = 0;
        // Installed before the base fixture starts and removed after it ends, so the replacement
        // covers the whole life of the base.
        SetDisplayGLFeatureTest(Capable);
        OptionsTest::SetUp();
    }
    void TearDown() override
    {
        // SDL's modifier state is global to the process; a held Alt key would otherwise carry over
        // into the next test and change what a slider message does.
        SDL_SetModState(KMOD_NONE);
        OptionsTest::TearDown();
        SetDisplayGLFeatureTest(nullptr);
    }
    CVideoOptionsPanel* Make(UInt32 flags, AntialiasLevelFilter levels = nullptr)
    {
        // No memory minimum, no extra buffer and no size or depth filter, so only the flags and
        // the level filter differ between panels.
        auto* panel = new CVideoOptionsPanel(Window(), CRect(40, 40, 640, 514), flags, 0, false, nullptr, nullptr,
                                             levels);
        panel->ReadSettings();
        panel->UpdateControls();
        return panel;
    }
    static std::vector<UInt32> Levels(const CVideoOptionsPanel& panel)
    {
        std::vector<UInt32> levels;
        for (const auto& entry : panel.GetQualityEntries())
            levels.push_back(entry.level);
        return levels;
    }
    // Unlike Levels, leaves out the entries that have no popup item.
    static std::vector<UInt32> Offered(const CVideoOptionsPanel& panel)
    {
        std::vector<UInt32> levels;
        for (const auto& entry : panel.GetQualityEntries())
            if (entry.menuItem != 0)
                levels.push_back(entry.level);
        return levels;
    }
};

} // namespace

TEST_F(VideoPanelTest, TheGamesFlagsShowTheModeControlAndTheLevelsButNoGamma)
{
    CVideoOptionsPanel* panel = Make(0x43);
    EXPECT_EQ(Levels(*panel), (std::vector<UInt32>{0, 2, 4, 5}));
    EXPECT_TRUE(panel->GetMainModeControl()->IsVisible());
    EXPECT_TRUE(panel->GetQualityPopup()->IsVisible());
    EXPECT_FALSE(panel->GetGammaSlider()->IsVisible());
    EXPECT_FALSE(panel->GetGammaCheckBox()->IsVisible());
    EXPECT_EQ(panel->GetSecondaryModeControl(), nullptr);
    // Every level fits the display's memory at 1024 x 768.
    EXPECT_EQ(Offered(*panel), (std::vector<UInt32>{0, 2, 4, 5}));
    EXPECT_EQ(host::ui::CountPopupItems(panel->GetQualityPopup()->GetControlRef()), 4);

    // 0x17 adds gamma (0x4) and level 3 (0x10) to the two controls and drops level 5 (0x40).
    CVideoOptionsPanel* all = Make(0x17);
    EXPECT_EQ(Levels(*all), (std::vector<UInt32>{0, 2, 3, 4}));
    EXPECT_TRUE(all->GetGammaSlider()->IsVisible());
}

TEST_F(VideoPanelTest, ALevelNoLongerOfferedFallsBackToTheHighestBelowIt)
{
    // With flags 0x43 the list is 0, 2, 4, 5. Stored 5 with 5 refused drops to 4; stored 3 is not
    // in the list at all and drops to 2 although nothing is refused.
    struct Case {
        UInt32 stored;
        UInt32 refused;
        UInt32 chosen;
    } cases[] = {{4, 4, 2}, {5, 5, 4}, {2, 2, 0}, {5, 0, 5}, {3, 0, 2}};
    for (const Case& c : cases) {
        gRefusedLevel = c.refused;
        CVideoOptionsPanel* panel = Make(0x43, RefuseOneLevel);
        // The stored level comes in through the mode, as the shell's start-up selects it.
        DisplayModeSpec mode = panel->GetModeSpec();
        mode.flags = c.stored;
        panel->GetMainModeControl()->SetMode(mode, false);
        panel->ControlChanged(nullptr, 0);
        EXPECT_EQ(panel->GetModeSpec().flags, c.chosen) << c.stored << " " << c.refused;
    }
}

TEST_F(VideoPanelTest, WithoutAntialiasingThePopupIsHiddenAndLevelZeroStored)
{
    gCapable = false;
    SetModes({{800, 600, 32, 60}, {1024, 768, 32, 60}});
    CVideoOptionsPanel* panel = Make(0x43);
    // The flags ask for the popup, but a display without the capability overrides them.
    EXPECT_FALSE(panel->GetQualityPopup()->IsVisible());
    EXPECT_EQ(panel->GetModeSpec().flags, 0u);
    panel->WriteSettings();
    EXPECT_EQ(Setting(kOptionsDirect3DKey, "FSAALevel"), 0u);
}

TEST_F(VideoPanelTest, TheSliderMapsOntoGammaBothWays)
{
    // The points fit 0.3 + 4 * (1 - slider / 100) squared: at 75 that is 0.3 + 4 * 0.0625 = 0.55.
    // A higher slider value means a lower gamma.
    struct Case {
        SInt32 slider;
        float gamma;
    } cases[] = {{100, 0.3f}, {0, 4.3f}, {50, 1.3f}, {75, 0.55f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(CVideoOptionsPanel::GammaFromSlider(c.slider), c.gamma, 1e-5) << c.slider;
        // The added 1e-4 moves the gamma just off its step: by the same formula 75 comes back as
        // about 74.995, so a conversion that merely truncated would give 74.
        EXPECT_EQ(CVideoOptionsPanel::SliderFromGamma(CVideoOptionsPanel::GammaFromSlider(c.slider) + 1e-4f), c.slider)
            << c.slider;
    }
    EXPECT_EQ(CVideoOptionsPanel::SliderFromGamma(0.0f), 100);
    EXPECT_EQ(CVideoOptionsPanel::SliderFromGamma(9.0f), 0);
}

TEST_F(VideoPanelTest, TheOptionKeyPutsTheDisplaysOwnGammaBack)
{
    // Must be stored before Make, since the slider is enabled only for a panel that read it as on.
    RegWriteBool(HKEY_CURRENT_USER, SetupKey(), "GammaAdjust", true);
    CVideoOptionsPanel* panel = Make(0x47);
    ASSERT_TRUE(panel->GetGammaSlider()->IsEnabled());
    panel->GetGammaSlider()->SetValue(0);
    // The message is delivered by hand, as the slider would send it after a drag.
    panel->ListenToMessage(kMsgSliderChanged, panel->GetGammaSlider());
    EXPECT_NEAR(CVideoOptionsPanel::GetCurrentGamma(), 4.3f, 1e-5);
    const int writes = backend_.gammaWrites;
    EXPECT_GT(writes, 0);

    SDL_SetModState(KMOD_LALT);
    // The slider still stands at 0, which would mean 4.3; with Alt held its position is ignored
    // and it moves to the place of gamma 1.0.
    panel->ListenToMessage(kMsgSliderChanged, panel->GetGammaSlider());
    EXPECT_NEAR(CVideoOptionsPanel::GetCurrentGamma(), 1.0f, 1e-6);
    EXPECT_EQ(panel->GetGammaSlider()->GetValue(), CVideoOptionsPanel::SliderFromGamma(1.0f));
    EXPECT_GT(backend_.gammaWrites, writes);

    // With adjustment off nothing reaches the display.
    RegWriteBool(HKEY_CURRENT_USER, SetupKey(), "GammaAdjust", false);
    // The panel was made with adjustment on, so this also shows that ApplyGamma goes by the stored
    // setting at the time of the call. It reports noErr even when it writes nothing.
    const int before = backend_.gammaWrites;
    EXPECT_EQ(CVideoOptionsPanel::ApplyGamma(2.0f), noErr);
    EXPECT_EQ(backend_.gammaWrites, before);
}

TEST_F(VideoPanelTest, TheChosenModeReachesTheShellsSettings)
{
    // Two modes differ in refresh rate alone, so a panel that lost the rate could not store the
    // right one.
    SetModes({{800, 600, 32, 60}, {800, 600, 32, 75}, {1024, 768, 32, 60}});
    CVideoOptionsPanel* panel = Make(0x43);
    CDisplayModeControl* control = panel->GetMainModeControl();
    DisplayModeSpec mode;
    mode.width = 800;
    mode.height = 600;
    mode.depth = 32;
    // The rate is 16.16 fixed point, 75 * 65536 = 4915200, while the store receives the whole
    // number 75.
    mode.refresh = 75u << 16;
    mode.flags = 4;
    control->SetMode(mode, false);
    // Popup items count from 1.
    panel->ControlChanged(panel->GetQualityPopup(), 3); // the third offered level: 4
    EXPECT_FALSE(panel->WriteSettings());
    const char* key = SetupKey();
    EXPECT_EQ(Setting(key, "ScreenW"), 800u);
    EXPECT_EQ(Setting(key, "ScreenH"), 600u);
    EXPECT_EQ(Setting(key, "ScreenD"), 32u);
    EXPECT_EQ(Setting(key, "ScreenR"), 75u);
    EXPECT_EQ(Setting(key, "UseDesktopRes"), 0u);
    EXPECT_EQ(Setting(key, "UseDesktopDepth"), 0u);
    EXPECT_EQ(Setting(kOptionsDirect3DKey, "FSAALevel"), 4u);
    EXPECT_FALSE(HasSetting(key, "ScreenWSecondary"));
    // Writing does not clear the modified state.
    EXPECT_TRUE(panel->IsModified());
}

TEST_F(VideoPanelTest, TheStoredGammaIsReadOnlyWhenItHasEightBytes)
{
    RegWriteBool(HKEY_CURRENT_USER, SetupKey(), "GammaAdjust", true);
    // Stores the first size bytes of the double, so a size of 4 makes a value that is present but
    // too short.
    auto store = [&](double gamma, DWORD size) {
        UInt64 bits = 0;
        std::memcpy(&bits, &gamma, sizeof bits);
        UInt8 bytes[8];
        // Shifting puts the low byte first on any host: 2.0 is 0x4000000000000000, so bytes 0 to 6
        // are 0 and byte 7 is 0x40.
        for (int i = 0; i < 8; ++i)
            bytes[i] = UInt8(bits >> (8 * i));
        // The form the shell's start-up writes it in.
        RegWriteData(HKEY_CURRENT_USER, SetupKey(), "Gamma", bytes, size, size == 8 ? REG_PELLUM_DOUBLE : REG_BINARY);
    };
    store(2.0, 8);
    CVideoOptionsPanel* panel = Make(0x47);
    // The slider takes the stored gamma and applies its own step of it.
    const SInt32 slider = CVideoOptionsPanel::SliderFromGamma(2.0f);
    EXPECT_EQ(panel->GetGammaSlider()->GetValue(), slider);
    // Gamma 2.0 lies at about 34.8 on the slider, which holds whole steps, so step 35 applies
    // about 1.99 rather than 2.0.
    EXPECT_NEAR(CVideoOptionsPanel::GetCurrentGamma(), CVideoOptionsPanel::GammaFromSlider(slider), 1e-6);

    store(3.0, 4);
    CVideoOptionsPanel* shortValue = Make(0x47);
    // A short value counts as none: the gamma starts from the display's own.
    const SInt32 own = CVideoOptionsPanel::SliderFromGamma(1.0f);
    // The first panel left about 1.99 on the display, so 1.0 here also shows that the last applied
    // gamma is not taken for the display's own.
    EXPECT_EQ(shortValue->GetGammaSlider()->GetValue(), own);
}
