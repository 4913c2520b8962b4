/*
 * Steps the controls overlay frame by frame and checks its state, its sound codes and the bindings
 * and settings it passes on. The overlay, the pad ports and the pad context are globals, so the
 * fixture installs its own context and page before each test and puts the pad globals back
 * afterwards. A test gives port 0 a device, opens the overlay past its fade and input wait, and
 * then presses buttons through a hand-filled pad record. Binding and device choice take their
 * input from the context's learnLatched entries instead, so tests write those directly. The
 * callback tests at the end run without the fixture and undo their own changes.
 */
#include "game/controls/ControlsOverlay.h"

#include "game/app/GameModes.h"
#include "game/app/KuboGameThingHooks.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "ry2api/rycore/RyPadTestSupport_test.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/ryprompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Declared here because the overlay's header does not offer it; the fixture swaps in a counter to
// see when settings are written.
extern void (*gControlsOverlayStoreSettings)();

namespace {

// Bits of RyPadRecord::buttons. In these tests cross confirms a row or value and circle backs out.
constexpr uint32_t kCross = 0x40, kCircle = 0x20, kUp = 0x1000, kDown = 0x4000, kRight = 0x2000;
constexpr int32_t kPad = 4;      // a joystick slot
constexpr int32_t kKeyboard = 11; // a keyboard slot

// Globals, because the sound and store callbacks are plain function pointers and a lambda with
// captures could not be converted to one.
std::vector<int32_t> gSounds;
int32_t gStores = 0;

// One page: a required and an optional binding, the value row, then done, cancel and choose device.
enum Row { kRequired, kOptional, kValue, kDone, kCancel, kDevice };

// The member initialisers run at construction, before SetUp, so the saved context, active flag and
// store hook hold the values from before the test touched them.
class ControlsOverlayTest : public ::testing::Test {
protected:
    std::unique_ptr<RyPadInputContext> context_ = std::make_unique<RyPadInputContext>();
    RyPadInputContext* savedContext_ = RyPadContext;
    uint8_t savedActive_ = RyPadWindowActive;
    RyPadPort savedPorts_[RY_PAD_PORT_COUNT];
    void (*savedStore_)() = gControlsOverlayStoreSettings;
    // Fields are type, action, code, flags. The order must match enum Row, since tests use those
    // names as row indices. Row 0 has no optional flag, so action 8 must be bound before "done"
    // works; action 9 may stay empty. The last row only carries the end code.
    ControlsOverlayRow rows_[7] = {
        {kOverlayRowBinding, 8, 11, 0},
        {kOverlayRowBinding, 9, 12, kOverlayOptional},
        {kOverlayRowValue, 0, 36, 0},
        {kOverlayRowCommand, 0, kOverlayDone, 0},
        {kOverlayRowCommand, 0, kOverlayCancel, 0},
        {kOverlayRowCommand, 0, kOverlayChooseDevice, 0},
        {0, 0, kOverlayRowEnd, 0},
    };
    ControlsOverlayRow* pages_[2] = {rows_, nullptr};
    ControlsOverlayDefinition definition_;
    RyPadRecord pad_{};

    void SetUp() override
    {
        // Ports are saved first because the loop below empties them all to device -1.
        std::copy(std::begin(RyPadPorts), std::end(RyPadPorts), savedPorts_);
        ry::test::UsePadContext(context_.get());
        for (RyPadPort& p : RyPadPorts)
            p = RyPadPort{-1, 0, 0};
        gSounds.clear();
        gStores = 0;
        gControlsOverlayStoreSettings = [] { ++gStores; };
        definition_.pages = pages_;
        definition_.sound = [](int32_t code) { gSounds.push_back(code); };
        // Runs after the pages and the sound callback are set, because the overlay copies
        // callbacks out of the definition.
        ControlsOverlay_Init(&definition_, nullptr, nullptr);
        // 128 is the middle of a byte's range, so the stick is at rest; the zeros of the empty
        // record would mean a stick pushed to one end.
        pad_.sticks[0] = pad_.sticks[1] = 128;
    }
    void TearDown() override
    {
        ControlsOverlay_Clear();
        std::copy(std::begin(savedPorts_), std::end(savedPorts_), RyPadPorts);
        RyPadRecordsReset();
        // context_ is destroyed with the fixture after TearDown, so the global must stop pointing
        // at it here.
        RyPadContext = savedContext_;
        RyPadWindowActive = savedActive_;
        gControlsOverlayStoreSettings = savedStore_;
    }

    // Port 0 plays on the device.
    void GivePort0(int32_t device)
    {
        RyPadRecords[device].connected = 1;
        RyPadPorts[0] = RyPadPort{device, 1, 1};
    }
    // The default step of 1/32 s is exact in binary, so summed frame times carry no rounding
    // error: 16 frames are exactly 0.5 s. The second pad is null even in the two-player test.
    int32_t Frame(uint32_t buttons, float dt = 1.0f / 32.0f)
    {
        pad_.buttons = buttons;
        return ControlsOverlay_Update(&pad_, nullptr, dt);
    }
    // Opens for one player and runs the fade-in and the input wait.
    void OpenOne()
    {
        ControlsOverlay_Open(1, 0, -1, 0);
        // One frame of a full second completes the fade-in; the input wait is then run down with
        // no button held, so the test's first press is not lost to it.
        Frame(0, 1.0f);
        while (gControlsOverlay.inputWait > 0)
            Frame(0);
        // A failed ASSERT returns only from this helper, so the calling test would still go on.
        ASSERT_EQ(gControlsOverlay.state, kOverlayOpen);
        gSounds.clear();
    }
    // A press and its release.
    void Press(uint32_t button)
    {
        // The empty frame ends the hold, so the next press of the same button acts at once instead
        // of waiting for the repeat delay.
        Frame(button);
        Frame(0);
    }
    void SelectRow(int32_t row)
    {
        // Moves only downwards and relies on the list wrapping: from kDone (3) to kRequired (0) it
        // goes 4, 5, 0. The row must be selectable and the overlay in browse mode, or the loop
        // never ends.
        while (gControlsOverlay.pages[0].currentRow != row)
            Press(kDown);
        gSounds.clear();
    }
    // Returns the value of the update that cleared the open flag, since the result is reported on
    // that frame alone; -1 means the overlay was still open after 100 frames.
    int32_t RunClose()
    {
        for (int32_t i = 0; i < 100; ++i) {
            const int32_t r = Frame(0, 0.25f);
            if (!gControlsOverlay.open)
                return r;
        }
        return -1;
    }
    // The port mapping is the copy edited while the overlay is open; the device mapping below
    // changes only on accept.
    RyPadMappingEntry& PortBinding(int32_t port, int32_t action) { return context_->portMappings[port].entries[action]; }
    RyPadMappingEntry& DeviceBinding(int32_t device, int32_t action) { return context_->devices[device].mapping.entries[action]; }
};

TEST_F(ControlsOverlayTest, OpeningWhileOpenDoesNothing)
{
    GivePort0(kPad);
    OpenOne();
    Press(kDown);
    const int16_t row = gControlsOverlay.pages[0].currentRow;
    // Every argument differs from the first opening, so a second opening that took effect would
    // show in the fields checked below.
    ControlsOverlay_Open(2, 1, 1, 1);
    EXPECT_EQ(gControlsOverlay.players, 1);
    EXPECT_EQ(gControlsOverlay.state, kOverlayOpen);
    EXPECT_EQ(gControlsOverlay.bindingOnly, 0);
    EXPECT_EQ(gControlsOverlay.pages[0].currentRow, row);
    EXPECT_EQ(gControlsOverlay.devices[0], kPad);
}

TEST_F(ControlsOverlayTest, NotInitialisedItDoesNotOpen)
{
    // SetUp has already initialised the overlay, so that has to be undone first.
    ControlsOverlay_Clear();
    ControlsOverlay_Open(1, 0, -1, 0);
    EXPECT_EQ(ControlsOverlay_IsOpen(), 0);
    EXPECT_EQ(ControlsOverlay_Update(&pad_, nullptr, 0.1f), 0);
}

TEST_F(ControlsOverlayTest, HoldingDownMovesOnceThenEveryTenthAfterHalfASecond)
{
    GivePort0(kPad);
    OpenOne();
    // dt 1/32: the first repeat at frame 16 (0.5 s), then every 0.1 s (3.2 frames: 4, 3, 3, 3, ...).
    std::vector<int32_t> moves;
    for (int32_t f = 0; f < 30; ++f) {
        gSounds.clear();
        Frame(kDown);
        if (std::count(gSounds.begin(), gSounds.end(), 3))
            moves.push_back(f);
    }
    // Repeats fall due at 0.5, 0.6, 0.7, 0.8 and 0.9 s, which is 16, 19.2, 22.4, 25.6 and 28.8
    // frames; each fires on the first whole frame at or after that.
    EXPECT_EQ(moves, (std::vector<int32_t>{0, 16, 20, 23, 26, 29}));
    // Released and pressed again: at once.
    Frame(0);
    gSounds.clear();
    Frame(kDown);
    EXPECT_EQ(gSounds, std::vector<int32_t>{3});
}

TEST_F(ControlsOverlayTest, DeadZoneAndSensitivityStopAtTheirLimits)
{
    struct Case {
        int32_t device;
        uint8_t start;
        uint32_t button;
        int32_t presses;
        float expected;
        int32_t stepSound;
    };
    // Dead zones move by 5 within 16 to 100, so 20 goes to 16 rather than 15. Sensitivity moves by
    // 1 within 1 to 10.
    const Case cases[] = {
        {kPad, 90, kUp, 3, 100.0f, 4},      // 95, 100, then the limit
        {kPad, 20, kDown, 2, 16.0f, 4},     // 16, then the limit
        {kPad, 50, kRight, 1, 55.0f, 4},
        {kKeyboard, 9, kUp, 2, 10.0f, 5},   // 10, then the limit
        {kKeyboard, 2, kDown, 2, 1.0f, 5},  // 1, then the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << c.device << " start " << int(c.start));
        // The previous case leaves the overlay open, and opening an open overlay does nothing, so
        // the new device would not be picked up.
        ControlsOverlay_ForceClose();
        context_->devices[c.device].deadZone = RyPadIsKeyboard(c.device) ? 0 : c.start;
        context_->devices[c.device].mouseSensitivity = RyPadIsKeyboard(c.device) ? c.start : 0;
        GivePort0(c.device);
        OpenOne();
        SelectRow(kValue);
        Press(kCross);
        ASSERT_EQ(gControlsOverlay.subMode, RyPadIsKeyboard(c.device) ? kOverlaySensitivity : kOverlayDeadZone);
        gSounds.clear();
        for (int32_t i = 0; i < c.presses; ++i)
            Press(c.button);
        const float value = RyPadIsKeyboard(c.device) ? gControlsOverlay.sensitivity : gControlsOverlay.deadZones[0];
        EXPECT_EQ(value, c.expected);
        const bool limited = c.presses > 1;
        // Cases with several presses end with one against the limit, which plays 6 instead of the
        // step sound.
        EXPECT_EQ(gSounds.back(), limited ? 6 : c.stepSound);
        // Back restores the value at entry.
        Press(kCircle);
        EXPECT_EQ(gControlsOverlay.subMode, kOverlayBrowse);
        const float restored = RyPadIsKeyboard(c.device) ? gControlsOverlay.sensitivity : gControlsOverlay.deadZones[0];
        EXPECT_EQ(restored, float(c.start));
    }
}

TEST_F(ControlsOverlayTest, DoneWithARequiredBindingMissingStaysOpen)
{
    GivePort0(kPad);
    OpenOne();
    ASSERT_EQ(PortBinding(0, 8).kind, NOTSET);
    SelectRow(kDone);
    Press(kCross);
    EXPECT_EQ(ControlsOverlay_IsOpen(), 1);
    EXPECT_EQ(gControlsOverlay.state, kOverlayOpen);
    EXPECT_EQ(gControlsOverlay.incomplete, 1);
    // Code 2 answers the press on the command, then 6 refuses it.
    EXPECT_EQ(gSounds, (std::vector<int32_t>{2, 6}));

    // Binding button 3 of the pad to the required action lets "done" close with the result 3.
    SelectRow(kRequired);
    Press(kCross);
    ASSERT_EQ(gControlsOverlay.subMode, kOverlayBinding);
    while (gControlsOverlay.inputWait > 0)
        Frame(0);
    Frame(0); // nothing pressed yet: still waiting
    EXPECT_EQ(gControlsOverlay.subMode, kOverlayBinding);
    // The fourth field is the button number; it ends up as the 3 of the port's mapping entry.
    context_->learnLatched[kPad] = {PADDIGITAL, 0, 0, 3, 0, 0};
    Frame(0);
    EXPECT_EQ(gControlsOverlay.subMode, kOverlayBrowse);
    EXPECT_EQ(PortBinding(0, 8), (RyPadMappingEntry{PADDIGITAL, 3}));
    while (gControlsOverlay.inputWait > 0)
        Frame(0);
    SelectRow(kDone);
    Press(kCross);
    EXPECT_EQ(gControlsOverlay.state, kOverlayClosing);
    EXPECT_EQ(RunClose(), kOverlayAccepted);
    // The accepted binding reached the device and the settings were written once.
    EXPECT_EQ(DeviceBinding(kPad, 8), (RyPadMappingEntry{PADDIGITAL, 3}));
    EXPECT_EQ(gStores, 1);
    EXPECT_EQ(ControlsOverlay_GetPortDevice(0), kPad);
    EXPECT_EQ(ControlsOverlay_GetPortDevice(-1), -1);
}

TEST_F(ControlsOverlayTest, CancellingKeepsTheEngineSettingsAndAnUnchangedAcceptWritesNothing)
{
    DeviceBinding(kPad, 8) = {PADDIGITAL, 1};
    context_->devices[kPad].deadZone = 40;
    GivePort0(kPad);
    OpenOne();
    // Change the dead zone and a binding, then cancel.
    SelectRow(kValue);
    Press(kCross);
    Press(kUp);
    // Cross keeps the new value, where circle would have put 40 back.
    Press(kCross);
    EXPECT_EQ(gControlsOverlay.deadZones[0], 45.0f);
    SelectRow(kRequired);
    Press(kCross);
    while (gControlsOverlay.inputWait > 0)
        Frame(0);
    context_->learnLatched[kPad] = {PADDIGITAL, 0, 0, 5, 0, 0};
    Frame(0);
    ASSERT_EQ(PortBinding(0, 8), (RyPadMappingEntry{PADDIGITAL, 5}));
    while (gControlsOverlay.inputWait > 0)
        Frame(0);
    SelectRow(kCancel);
    Press(kCross);
    EXPECT_EQ(RunClose(), kOverlayCancelled);
    EXPECT_EQ(DeviceBinding(kPad, 8), (RyPadMappingEntry{PADDIGITAL, 1}));
    EXPECT_EQ(context_->devices[kPad].deadZone, 40);
    EXPECT_EQ(gStores, 0);

    // Opened again and accepted at once: nothing is rewritten.
    OpenOne();
    SelectRow(kDone);
    Press(kCross);
    EXPECT_EQ(RunClose(), kOverlayAccepted);
    // The cancelled button 5 must be gone by now: had it survived in the port mapping, this accept
    // would have found a change and stored it.
    EXPECT_EQ(gStores, 0);
    EXPECT_EQ(DeviceBinding(kPad, 8), (RyPadMappingEntry{PADDIGITAL, 1}));
}

TEST_F(ControlsOverlayTest, BackAndTheCloseRequest)
{
    GivePort0(kPad);
    OpenOne();
    Press(kCircle);
    EXPECT_EQ(gSounds.front(), 0);
    EXPECT_EQ(RunClose(), kOverlayCancelled);
    OpenOne();
    ControlsOverlay_RequestClose();
    // The request is reported as 4 by the same update that starts the closing fade, not at its
    // end.
    EXPECT_EQ(Frame(0), 4);
    EXPECT_EQ(gControlsOverlay.state, kOverlayClosing);
    // Closes in the middle of the fade, with no further update needed.
    ControlsOverlay_ForceClose();
    EXPECT_EQ(ControlsOverlay_IsOpen(), 0);
    EXPECT_EQ(ControlsOverlay_GetFade(), 0.0f);
}

TEST_F(ControlsOverlayTest, ADeviceAnotherPlayerHasIsRefused)
{
    GivePort0(kPad);
    RyPadRecords[5].connected = 1;
    RyPadPorts[1] = RyPadPort{5, 1, 1};
    ControlsOverlay_Open(2, 0, -1, 0);
    Frame(0, 1.0f);
    while (gControlsOverlay.inputWait > 0)
        Frame(0);
    ASSERT_EQ(gControlsOverlay.devices[1], 5);
    SelectRow(kDevice);
    Press(kCross);
    ASSERT_EQ(gControlsOverlay.subMode, kOverlayDeviceChoice);
    context_->learnLatched[5] = {PADDIGITAL, 0, 0, 0, 0, 0};
    gSounds.clear();
    Frame(0);
    EXPECT_EQ(gSounds, std::vector<int32_t>{6});
    EXPECT_EQ(gControlsOverlay.subMode, kOverlayDeviceChoice);
    // Clears the refused pad's press so that only device 6 is offering itself on the next frame.
    context_->learnLatched[5] = {};
    context_->learnLatched[6] = {PADDIGITAL, 0, 0, 0, 0, 0};
    Frame(0);
    EXPECT_EQ(gControlsOverlay.devices[0], 6);
    EXPECT_EQ(gControlsOverlay.subMode, kOverlayBrowse);
    // Right moves the focus to the second player.
    while (gControlsOverlay.inputWait > 0)
        Frame(0);
    Press(kRight);
    EXPECT_EQ(gControlsOverlay.focus, 1);
}

TEST_F(ControlsOverlayTest, AThirteenthLabelIsNotShownAndUnrefreshedLabelsFadeAway)
{
    for (int32_t i = 0; i < 13; ++i) {
        const std::string text = "label " + std::to_string(i);
        ControlsOverlay_QueueLabel(text.c_str(), 0.0f, 0.1f * float(i), 0, 0, 0, 1.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f, 0);
    }
    auto shown = [] {
        std::vector<std::string> out;
        for (const ControlsOverlayLabel& l : gControlsOverlay.labels)
            if (l.inUse)
                out.push_back(l.text);
        return out;
    };
    const std::vector<std::string> first = shown();
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(std::count(first.begin(), first.end(), "label 12"), 0);
    // The same text at the same place keeps its slot.
    ControlsOverlay_QueueLabel("label 3", 0.0f, 0.3f, 0, 0, 0, 1.0f, 1.0f, 0xFF808080u, 0.5f, 0.0f, 0);
    EXPECT_EQ(shown().size(), 12u);
    // Halving truncates: 0xFF becomes 0x7F and 0x80 becomes 0x40, alpha included. Slot 3 was
    // matched because 0.1f * 3.0f rounds to the same float as 0.3f.
    EXPECT_EQ(gControlsOverlay.labels[3].colour, 0x7F404040u); // scaled by the brightness
    ControlsOverlay_DrawLabels(0.25f);
    // A quarter second raises the fade by 0.5, so a full fade-in takes half a second.
    EXPECT_EQ(gControlsOverlay.labels[0].fade, 0.5f);
    // Not queued again: they fade out and free their slots.
    ControlsOverlay_DrawLabels(0.25f);
    ControlsOverlay_DrawLabels(0.25f);
    EXPECT_EQ(shown().size(), 0u);
    // The text refused earlier finds room now that slots are free.
    ControlsOverlay_QueueLabel("label 12", 0.0f, 1.2f, 0, 0, 0, 1.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f, 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"label 12"});
}

TEST(ControlsOverlayCallbacks, SoundCodesAndTheButtonFilter)
{
    // Codes outside 0 to 6 have no sound and give -1.
    const int32_t sounds[][2] = {{0, 70}, {1, 69}, {2, 69}, {3, 68}, {4, 68}, {5, 68}, {6, 71}, {7, -1}, {-1, -1}};
    for (const auto& s : sounds)
        EXPECT_EQ(ControlsOverlay_SoundId(s[0]), s[1]) << "code " << s[0];
    // Slot, button and expected answer; slot 10 differs between buttons 3 and 4, so both arguments
    // matter.
    const int32_t filter[][3] = {{4, 5, 1}, {10, 3, 1}, {10, 4, 0}, {11, 11, 0}, {12, 12, 1}, {13, 8, 0}};
    for (const auto& f : filter)
        EXPECT_EQ(ControlsOverlay_ButtonFilter(f[0], f[1]), f[2]) << "pad " << f[0] << " button " << f[1];
}

TEST(ControlsOverlayCallbacks, ConfigureInstallsThePromptHookAndFilter)
{
    ControlsOverlay_Configure();
    EXPECT_EQ(gControlsOverlay.initialised, 1);
    EXPECT_GT(gControlsOverlay.pageCount, 0);
    EXPECT_EQ(gControlsOverlay.draw, ControlsOverlay_DrawBackdrop);
    EXPECT_EQ(gControlsOverlay.sound, ControlsOverlay_PlaySound);
    EXPECT_EQ(RyGetPromptDrawHook(), ControlsOverlay_Draw);
    EXPECT_EQ(RyPadGetControlFilter(), ControlsOverlay_ButtonFilter);
    // No fixture cleans up here, so the hook, the filter and the overlay are reset by hand for
    // later tests.
    RySetPromptDrawHook(nullptr);
    RyPadSetControlFilter(nullptr);
    ControlsOverlay_Clear();
}

TEST_F(ControlsOverlayTest, TheFrameDrawsTheOpenOverlayThroughThePromptHook)
{
    // Static so that the captureless hook can reach it; reset below because it keeps its value
    // when the test is repeated.
    static int32_t draws;
    draws = 0;
    RySetPromptDrawHook([] { ++draws; });
    KuboGameThing thing;
    thing.mode = kModePadCheck;
    KuboGameThing_Render(&thing, 5300, 0.0f);
    EXPECT_EQ(draws, 0); // closed
    GivePort0(kPad);
    OpenOne();
    KuboGameThing_Render(&thing, 5300, 0.0f);
    KuboGameThing_Render(&thing, 800, 0.0f);
    // Two renders but one draw: the overlay must not be drawn again for every value of the second
    // argument.
    EXPECT_EQ(draws, 1);
    RySetPromptDrawHook(nullptr);
    EXPECT_EQ(RyPromptDraw(), 0);
}

} // namespace
