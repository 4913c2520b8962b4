// The advanced panel: "-setreg_" arguments into the settings store, the
// arguments that ask for a relaunch, and the controller popup over
// DirectInput's enumeration of SDL's virtual joysticks.
#include "platform/media/options/CAdvancedOptionsPanel.h"
#include "platform/media/options/OptionsTestSupport.h"

#include "Tevra/Source/DirectInput/TvrDirectInput8.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>

using ry::test::OptionsTest;

namespace {

// Fixture for the advanced panel tests. Make returns a panel that has already read the settings
// store, so a test that needs stored values writes them before calling it, and calls it again to
// see what a freshly opened panel makes of the values just saved.
class AdvancedPanelTest : public OptionsTest {
protected:
    CAdvancedOptionsPanel* Make()
    {
        // The emulation scans for devices at most once a second.
        Tevra::TvrDirectInput8::ResetProcessState();
        // The panel is made on the fixture's window and not deleted by the tests; those that need
        // it gone early reset window_ instead.
        auto* panel = new CAdvancedOptionsPanel(Window(), CRect(0, 0, 600, 474), 0, false, true);
        panel->ReadSettings();
        panel->UpdateControls();
        return panel;
    }
    // Reads a stored value as raw bytes, whatever its type, so that data and double values can be
    // compared byte by byte. A failed query gives an empty vector, which a comparison with the
    // expected bytes then reports.
    std::vector<UInt8> Bytes(const char* key, const char* name)
    {
        UInt8 buffer[64];
        // Goes in as the capacity of the buffer and comes back as the number of bytes stored,
        // which sets the length of the result.
        DWORD size = sizeof buffer;
        if (!RegQueryData(HKEY_CURRENT_USER, key, name, buffer, &size))
            return {};
        return std::vector<UInt8>(buffer, buffer + size);
    }
};

// The game with the controller popup switched on.
class ControllerGame : public CKUBODovanBrenikGame {
public:
    SInt32 GetIntProperty(UInt32 code) override
    {
        // Answers one property code itself and leaves the others to the base game, so that the
        // rest of the panel behaves as with the fixture's game.
        return code == FourCharCodeOf("ctlm") ? 1 : CKUBODovanBrenikGame::GetIntProperty(code);
    }
};

} // namespace

// Covers how the key attribute is resolved and how a value is typed. "d3d" and "ddraw" are short
// names for the Direct3D and DirectDraw keys, a missing key means the application's own key, and
// other text such as "Software\Other" is taken as the path itself.
TEST_F(AdvancedPanelTest, SetregArgumentsWriteTheirTypesAndLeaveTheCommandLine)
{
    auto* panel = Make();
    const char* app = SetupKey();
    EXPECT_TRUE(panel->ApplyRegistryOption(CString("-setreg_key=\"d3d\"name=\"X\"value=\"5\"")));
    EXPECT_EQ(Setting(kOptionsDirect3DKey, "X"), 5u);
    // Without a type, text that reads as a whole number is stored as an integer. A negative one
    // keeps its two's complement bits, so -7 is read back as 0xFFFFFFF9.
    EXPECT_TRUE(panel->ApplyRegistryOption(CString("-setreg_name=\"Neg\"value=\"-7\"")));
    EXPECT_EQ(Setting(app, "Neg"), UInt32(-7));
    // The integer type also accepts hexadecimal with a 0x prefix: 0x1F is 16 + 15 = 31.
    EXPECT_TRUE(panel->ApplyRegistryOption(CString("-setreg_key=\"ddraw\"name=\"H\"value=\"0x1F\"type=\"integer\"")));
    EXPECT_EQ(Setting(kOptionsDirectDrawKey, "H"), 31u);
    EXPECT_TRUE(panel->ApplyRegistryOption(CString("-setreg_name=\"S\"value=\"hello\"type=\"string\"")));
    EXPECT_EQ(StoredString(app, "S"), "hello");
    // Data is written as two hexadecimal digits a byte, in either case, so the four digits "0a0B"
    // become the two bytes 0x0a and 0x0b.
    EXPECT_TRUE(panel->ApplyRegistryOption(CString("-setreg_key=\"Software\\Other\"name=\"D\"value=\"0a0B\"type=\"data\"")));
    EXPECT_EQ(Bytes("Software\\Other", "D"), (std::vector<UInt8>{0x0a, 0x0b}));
    EXPECT_TRUE(panel->ApplyRegistryOption(CString("-setreg_name=\"R\"value=\"2.5\"type=\"double\"")));
    const std::vector<UInt8> real = Bytes(app, "R");
    ASSERT_EQ(real.size(), 8u);
    double value = 0;
    UInt64 bits = 0;
    // A double is stored with its low byte first, so the loop starts at byte 7 and shifts
    // downwards. For 2.5 the stored bytes are six zeros, 0x04 and 0x40, which give the bits
    // 0x4004000000000000 on a host of either byte order.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | real[size_t(i)];
    std::memcpy(&value, &bits, sizeof value);
    EXPECT_EQ(value, 2.5);
    // Only the first occurrence of an attribute counts.
    EXPECT_TRUE(panel->ApplyRegistryOption(CString("-setreg_name=\"First\"name=\"Second\"value=\"1\"value=\"2\"")));
    EXPECT_EQ(Setting(app, "First"), 1u);
    EXPECT_FALSE(HasSetting(app, "Second"));
}

// Each argument uses a name of its own, apart from the first, which has none, so that a value
// written by mistake can be traced to the argument that caused it.
TEST_F(AdvancedPanelTest, MalformedSetregArgumentsWriteNothing)
{
    auto* panel = Make();
    const char* bad[] = {
        "-setreg_value=\"5\"",                             // no name
        "-setreg_name=\"A\"",                              // no value
        "-setreg_name=\"B\"value=\"\"",                    // empty value
        "-setreg_name=\"C\"value=\"5\"type=\"float\"",     // unknown type
        "-setreg_name=\"D\"value=\"abc\"",                 // no type and not a number
        "-setreg_name=\"E\"value=\"abc\"type=\"data\"",    // odd length
        "-setreg_name=\"F\"value=\"a\"type=\"data\"",      // too short
        "-setreg_name=\"G\"value=\"zz\"type=\"data\"",     // not hexadecimal
        "-setreg_name=\"J\"value=\"+a\"type=\"data\"",     // a sign is not a digit
        "-setreg_name=\"H\"value=\"5",                     // unterminated: the rest is the value
        "-notsetreg_name=\"I\"value=\"5\"",
    };
    for (const char* argument : bad) {
        const bool wrote = panel->ApplyRegistryOption(CString(argument));
        // H is the exception in the table: with no closing quote the value runs to the end of the
        // argument, giving 5, and the write succeeds.
        if (std::string(argument).find("name=\"H\"") != std::string::npos) {
            EXPECT_TRUE(wrote);
            EXPECT_EQ(Setting(SetupKey(), "H"), 5u);
            continue;
        }
        EXPECT_FALSE(wrote) << argument;
    }
    // Checks the store as well as the return value, since an argument could be refused after
    // something had been written. H is left out because it was written above.
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "I", "J"})
        EXPECT_FALSE(HasSetting(SetupKey(), name)) << name;
}

// Saving carries out the "-setreg_" arguments and takes them out of the stored text, but only
// while the command line is switched on.
TEST_F(AdvancedPanelTest, TheStoredCommandLineLosesItsSetregArguments)
{
    RegWriteBool(HKEY_CURRENT_USER, SetupKey(), "GameUseCommandLine", true);
    RegWriteString(HKEY_CURRENT_USER, SetupKey(), "GameCommandLine",
                   CString("-windowed  -setreg_key=\"d3d\"name=\"X\"value=\"5\" -nosound"));
    auto* panel = Make();
    EXPECT_TRUE(panel->GetEditText()->IsEnabled());
    // False means no relaunch: removing a "-setreg_" argument does not count as a change that asks
    // for one.
    EXPECT_FALSE(panel->WriteSettings());
    EXPECT_EQ(Setting(kOptionsDirect3DKey, "X"), 5u);
    // The two spaces before the removed argument and the one after it come back as a single space
    // between the remaining arguments.
    EXPECT_EQ(StoredString(SetupKey(), "GameCommandLine"), "-windowed -nosound");
    EXPECT_EQ(Setting(SetupKey(), "GameUseCommandLine"), 1u);

    // Switched off, the arguments stay as they are.
    RegWriteBool(HKEY_CURRENT_USER, SetupKey(), "GameUseCommandLine", false);
    RegWriteString(HKEY_CURRENT_USER, SetupKey(), "GameCommandLine", CString("-setreg_name=\"Y\"value=\"1\""));
    // A second panel is needed because the first has already read the switch as on; this one reads
    // it as off.
    auto* off = Make();
    EXPECT_FALSE(off->GetEditText()->IsEnabled());
    off->WriteSettings();
    EXPECT_FALSE(HasSetting(SetupKey(), "Y"));
    EXPECT_EQ(StoredString(SetupKey(), "GameCommandLine"), "-setreg_name=\"Y\"value=\"1\"");
}

// A relaunch is asked for when a listed option is in force on one side of the change and not on
// the other.
TEST_F(AdvancedPanelTest, OnlyTheRelaunchOptionsAskForARelaunch)
{
    const std::vector<CString> options{CString("-showtestpanel")};
    // Arguments that are switched off count as absent, so switching off "-showtestpanel" asks for
    // a relaunch although the text is the same, while editing it when off on both sides does not.
    // Options are compared as whole words and by case: "-showtestpanelx" is no match, and going
    // from "-ShowTestPanel" to "-showtestpanel" counts as adding the option. Order does not
    // matter.
    struct Case {
        bool usedBefore;
        const char* before;
        bool usedNow;
        const char* now;
        bool relaunch;
    } cases[] = {
        {false, "", true, "-showtestpanel", true},
        {false, "", true, "-windowed", false},
        {true, "-windowed", true, "-windowed -showtestpanel", true},
        {true, "-showtestpanel -a", true, "-a -showtestpanel", false},
        {true, "-showtestpanel", false, "-showtestpanel", true},
        {true, "-a", false, "-showtestpanel", false},
        {false, "-showtestpanel", false, "", false},
        {true, "-showtestpanel", true, "-showtestpanel", false},
        {true, "-ShowTestPanel", true, "-showtestpanel", true},
        {true, "", true, "-showtestpanelx", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAdvancedOptionsPanel::CommandLineNeedsRelaunch(c.usedBefore, CString(c.before), c.usedNow,
                                                                  CString(c.now), options),
                  c.relaunch)
            << c.before << " -> " << c.now;

    // Through the panel: adding the option to enabled arguments.
    RegWriteBool(HKEY_CURRENT_USER, SetupKey(), "GameUseCommandLine", true);
    auto* panel = Make();
    panel->GetEditText()->SetValueText(CString("-showtestpanel"));
    EXPECT_TRUE(panel->WriteSettings());
    // The new panel takes the text just saved as its starting point. The option is now on both
    // sides, and adding "-windowed" asks for nothing.
    auto* again = Make();
    again->GetEditText()->SetValueText(CString("-showtestpanel -windowed"));
    EXPECT_FALSE(again->WriteSettings());
}

// Follows one virtual joystick from enumeration to the stored choice and back, then removes it and
// checks the panel without a controller.
TEST_F(AdvancedPanelTest, TheControllerPopupListsDirectInputsJoysticks)
{
    // The fixture's game is destroyed before ControllerGame is made, so the two do not exist at
    // the same time.
    game_.reset();
    auto game = std::make_unique<ControllerGame>();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0);
    Tevra::TvrDirectInput8::ResetProcessState();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 2;
    desc.nbuttons = 4;
    desc.vendor_id = 0x1234;
    desc.product_id = 0x5678;
    desc.name = "Test Stick";
    // Returns a device index, or a negative number on failure, so 0 is a valid result.
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    SDL_PumpEvents();

    auto* panel = Make();
    ASSERT_TRUE(panel->IsControllerShown());
    ASSERT_EQ(panel->GetControllers().size(), 1u);
    CPopupButton* popup = panel->GetControllerPopup();
    // One joystick gives two items: the automatic choice is item 1 and the stick item 2. With
    // nothing stored, item 1 is selected.
    EXPECT_EQ(host::ui::CountPopupItems(popup->GetControlRef()), 2);
    EXPECT_EQ(popup->GetValue(), 1);
    // Item 1 (automatic) deletes the choice; the controller writes its 16 bytes.
    panel->WriteSettings();
    EXPECT_FALSE(HasSetting(kOptionsDirectInputKey, "SelectedController"));
    popup->SetValue(2);
    panel->WriteSettings();
    // A reference into the panel's own map, so it is good only as long as that panel exists; the
    // copy below it is what later comparisons use after the window is gone from reach of this
    // panel.
    const auto& guid = panel->GetControllers().begin()->second;
    EXPECT_EQ(Bytes(kOptionsDirectInputKey, "SelectedController"), std::vector<UInt8>(guid.begin(), guid.end()));
    const CAdvancedOptionsPanel::ControllerGUID current = guid;
    // A stored value of another size counts as none.
    RegWriteData(HKEY_CURRENT_USER, kOptionsDirectInputKey, "SelectedController", guid.data(), 15, REG_BINARY);
    EXPECT_EQ(Make()->GetControllerPopup()->GetValue(), 1);
    // A choice stored when instance numbers counted on across objects (here
    // the third object's number for the stick) still selects it, and saving
    // writes the stick's current GUID.
    CAdvancedOptionsPanel::ControllerGUID older = current;
    older[6] = 3; // the instance number, little-endian
    older[7] = 0;
    RegWriteData(HKEY_CURRENT_USER, kOptionsDirectInputKey, "SelectedController", older.data(), 16, REG_BINARY);
    Tevra::TvrDirectInput8::ResetProcessState();
    auto* reread = Make();
    // The stored GUID differs from the stick's in bytes 6 and 7, yet item 2 is selected, so
    // matching has to leave the instance number out.
    EXPECT_EQ(reread->GetControllerPopup()->GetValue(), 2);
    reread->WriteSettings();
    EXPECT_EQ(Bytes(kOptionsDirectInputKey, "SelectedController"), std::vector<UInt8>(current.begin(), current.end()));

    // Drops the window with its panels while the stick is still attached. The stick is then closed
    // before it is detached, and the reset makes the next Make scan again instead of reusing the
    // earlier result.
    window_.reset();
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    Tevra::TvrDirectInput8::ResetProcessState();
    // Without joysticks the row is hidden and nothing about controllers is written.
    auto* none = Make();
    EXPECT_FALSE(none->IsControllerShown());
    EXPECT_FALSE(none->GetControllerPopup()->IsVisible());
    // The local game would be destroyed at the end of this body, before the fixture's window_
    // member. Resetting the window first keeps the game alive until the panel's window is gone.
    window_.reset();
    game.reset();
}

namespace {

// The shell's own check-box services; only the renderer is answered here.
class CheckBoxServices : public CShellServices {
public:
    // The flag stands for the renderer test that decides whether the enhanced graphics box is
    // offered, so both outcomes can be run on one machine.
    explicit CheckBoxServices(bool radeon) : radeon_(radeon) {}
    bool HasRadeonX1000Renderer() override { return radeon_; }
    uint32_t GetRendererKind() override { return 0; }

private:
    bool radeon_;
};

} // namespace

// The box reaches the panel in two steps: the game creates the panel, then AdvancedPanelCreated
// adds the box to it through the shell services. The services therefore have to be installed
// before that call.
TEST_F(AdvancedPanelTest, TheGamesEnhancedGraphicsBoxDecidesTheLevels)
{
    SetShellServices(std::make_unique<CheckBoxServices>(false));
    COptionsPanel* created = game_->CreateAdvancedPanel(Window(), CRect(0, 0, 600, 474));
    ASSERT_NE(dynamic_cast<CAdvancedOptionsPanel*>(created), nullptr);
    game_->AdvancedPanelCreated(created);
    auto* panel = static_cast<CAdvancedOptionsPanel*>(created);
    CRegistryCheckBox* box = panel->FindCheckBox(CString("UseEnhancedGraphics"));
    ASSERT_NE(box, nullptr);
    panel->ReadSettings();
    // Nothing has been stored yet, so this is the box's default.
    EXPECT_EQ(box->GetValue(), 1);
    // Ticked: only level 5; not ticked: every level but 5.
    EXPECT_TRUE(CMacGame::FilterAntialiasLevel(5));
    EXPECT_FALSE(CMacGame::FilterAntialiasLevel(4));
    // The level filter follows the click at once; WriteSettings, called further down, is needed
    // only to store the choice.
    Click(box);
    EXPECT_EQ(box->GetValue(), 0);
    EXPECT_FALSE(CMacGame::FilterAntialiasLevel(5));
    EXPECT_TRUE(CMacGame::FilterAntialiasLevel(4));
    panel->WriteSettings();
    EXPECT_EQ(Setting(SetupKey(), "UseEnhancedGraphics"), 0u);

    // A panel that holds no bound check boxes takes none.
    CShellServices& services = GetShellServices();
    auto* plain = new COptionsPanel(Window(), CRect(0, 0, 600, 474), CString("Plain"));
    EXPECT_EQ(services.AddOptionsCheckBox(plain, CString("X"), SetupKey(), "X"), nullptr);
    EXPECT_FALSE(services.IsOptionsCheckBoxTicked(nullptr));

    // On a renderer that cannot run them the box is not offered.
    SetShellServices(std::make_unique<CheckBoxServices>(true));
    COptionsPanel* other = game_->CreateAdvancedPanel(Window(), CRect(0, 0, 600, 474));
    game_->AdvancedPanelCreated(other);
    EXPECT_EQ(static_cast<CAdvancedOptionsPanel*>(other)->FindCheckBox(CString("UseEnhancedGraphics")), nullptr);
}

// The row needs at least two usable localisations. The popup shows one name, while the saved
// preference uses another, and the test keeps the two apart by spelling them differently.
TEST_F(AdvancedPanelTest, TheLanguageRowListsTheBundlesLocalisations)
{
    // The names in the first table match the bundle's folder names and those in the second are
    // shown in the popup. Table keys start at 1 and language ids at 0, so "2" belongs to id 1.
    WriteStrings("LangNames", "\"1\" = \"English\";\n\"2\" = \"French\";\n");
    WriteStrings("LangNamesLoc", "\"1\" = \"English\";\n\"2\" = \"Francais\";\n");
    WriteStrings("Startup", "\"86\" = \"System language\";\n");
    // A single localisation: no choice to offer.
    EXPECT_FALSE(Make()->IsLanguageShown());

    for (const char* name : {"English", "French"})
        std::filesystem::create_directories(bundle_ / "Contents" / "Resources" / (std::string(name) + ".lproj"));
    auto* panel = Make();
    ASSERT_TRUE(panel->IsLanguageShown());
    // "en" has no language id and is left out.
    EXPECT_EQ(panel->GetLanguageIds(), (std::vector<SInt32>{0, 1}));
    ControlRef popup = panel->GetLanguagePopup()->GetControlRef();
    // Two languages give four items: the system's choice is item 1, one item lies between it and
    // the languages, and id 1 ends up at item 4.
    ASSERT_EQ(host::ui::CountPopupItems(popup), 4);
    EXPECT_EQ(host::ui::GetPopupItemText(popup, 1), "System language");
    EXPECT_EQ(host::ui::GetPopupItemText(popup, 4), "Francais");
    EXPECT_EQ(panel->GetLanguagePopup()->GetValue(), 1);

    panel->GetLanguagePopup()->SetValue(4);
    EXPECT_TRUE(panel->WriteSettings());
    // The settings store gets the language id, not the item number 4, and the system preference
    // gets the folder name "French", not the "Francais" shown in the popup.
    EXPECT_EQ(Setting(SetupKey(), "Language"), 1u);
    EXPECT_EQ(GetAppleLanguagesPreference(), std::vector<CString>{CString("French")});

    // Read again the stored language is selected; the system's choice removes the preference.
    auto* again = Make();
    EXPECT_EQ(again->GetLanguagePopup()->GetValue(), 4);
    again->GetLanguagePopup()->SetValue(1);
    EXPECT_TRUE(again->WriteSettings());
    // The system's choice is stored as 999, which lies outside the ids in the list, rather than by
    // deleting the value.
    EXPECT_EQ(Setting(SetupKey(), "Language"), 999u);
    EXPECT_TRUE(GetAppleLanguagesPreference().empty());
    host::cf::SetPreferredLanguages({});
}
