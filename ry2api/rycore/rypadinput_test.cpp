#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/ryctrl.h"

#include "ry2api/rycore/ryaccessors.h"

#include "ry2api/rycore/ryupdatesystem.h"
#include "Tevra/Source/DirectInput/DirectInputTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The pad layer over the real DirectInput keyboard, fed by the Win32
// layer's key events.
class PadKeyboard : public ditest::InputFixture {
protected:
    void SetUp() override
    {
        ditest::InputFixture::SetUp();
        RyPadResetBuiltInDescriptions();
        RyPadRecordsReset();
        RyPadMultiPort = 0;
        RyPadPortCount = 2;
        RyPadWindowActive = 1;
        RySystem.frameTime = 1.0f / 60.0f;
        hooked = nullptr;
        RyPadDefaultsHook = [](RyPadInputContext* c) { hooked = c; };
        RyPadInputStart(context.get(), window_, nullptr);
        RyPadDefaultsHook = nullptr;
        ASSERT_EQ(hooked, context.get());
        ASSERT_EQ(RyPadContext, context.get());
        ASSERT_NE(context->keyboard, nullptr);
    }
    void TearDown() override
    {
        RyInputRelease(context.get());
        ditest::InputFixture::TearDown();
    }
    void Frame()
    {
        Drain();
        RyPadInputLatchContext(context.get());
        RyPadPollLearn(context.get());
        RyPadUpdateFrame();
    }
    std::unique_ptr<RyPadInputContext> context = std::make_unique<RyPadInputContext>();
    static inline RyPadInputContext* hooked = nullptr;
};

TEST_F(PadKeyboard, SinglePortFollowsTheKeyboardSlotInUse)
{
    Frame();
    for (int s = 10; s < 14; ++s)
        EXPECT_EQ(RyPadRecords[s].connected, 1) << s;
    EXPECT_EQ(RyPadRecords[4].connected, 0);
    EXPECT_EQ(RyPadPorts[0].pad, 10);

    // T is mapped only by slot 11 ("Keyboard1"): up.
    Key(SDL_KEYDOWN, SDL_SCANCODE_T, SDLK_t);
    Frame();
    EXPECT_EQ(RyPadPorts[0].pad, 11);
    EXPECT_EQ(RyPadRecords[11].buttons, RY_PAD_UP);
    EXPECT_EQ(RyPadRecords[11].pressed, RY_PAD_UP);
    EXPECT_NE(RyKeyIsDown(0x14), 0);
    EXPECT_EQ(RyKeyWasPressed(0x14), 1);
    EXPECT_EQ(RyKeyGetLast(), 0x14u);

    Key(SDL_KEYUP, SDL_SCANCODE_T, SDLK_t);
    Frame();
    EXPECT_EQ(RyPadPorts[0].pad, 10);
    EXPECT_EQ(RyPadRecords[11].released, RY_PAD_UP);
}

TEST_F(PadKeyboard, TheActiveBitFollowsAConnectedPadOnAnActivePort)
{
    RyPadRecords[3].flags = RY_PAD_FLAG_ACTIVE; // a stale bit on a record without a pad
    Frame();
    // Single-port play claims no port: connected pads are not active.
    ASSERT_EQ(RyPadRecords[10].connected, 1);
    EXPECT_EQ(RyPadRecords[10].flags & RY_PAD_FLAG_ACTIVE, 0u);
    EXPECT_EQ(RyPadRecords[3].flags & RY_PAD_FLAG_ACTIVE, 0u);

    RyPadAssign(0, 10);
    const int32_t slot = RyPadPorts[0].pad;
    Frame();
    for (int32_t i = 0; i < RY_PAD_RECORDS; ++i)
        EXPECT_EQ(RyPadRecords[i].flags & RY_PAD_FLAG_ACTIVE, i == slot ? RY_PAD_FLAG_ACTIVE : 0u) << i;

    RyPadDeactivateAllPorts();
    Frame();
    EXPECT_EQ(RyPadRecords[slot].flags & RY_PAD_FLAG_ACTIVE, 0u);
    RyPadResetPorts(0);
}

TEST_F(PadKeyboard, HeldKeyMovesTheStickOverFrames)
{
    Key(SDL_KEYDOWN, SDL_SCANCODE_D, SDLK_d);
    const uint8_t expected[] = {149, 170, 191, 213, 234, 255, 255};
    for (uint8_t e : expected) {
        Frame();
        EXPECT_EQ(RyPadRecords[10].sticks[0], e);
    }
    Key(SDL_KEYUP, SDL_SCANCODE_D, SDLK_d);
    Frame();
    EXPECT_LT(RyPadRecords[10].sticks[0], 255);
}

TEST_F(PadKeyboard, CapsLockReadsReleased)
{
    Key(SDL_KEYDOWN, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK);
    Key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q);
    Drain();
    const uint8_t* keys = RyKeyboardReadContext(context.get());
    EXPECT_EQ(keys[0x3A], 0);
    EXPECT_NE(keys[0x10], 0);
    EXPECT_EQ(context->keyboardReadFlag, 1);
}

TEST_F(PadKeyboard, TheReadReportsOnlyAKeyNewlyPressed)
{
    EXPECT_EQ(RyAnyInputFlag(), 0u);
    Key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q);
    Drain();
    RyKeyboardReadContext(context.get());
    EXPECT_EQ(RyAnyInputFlag(), 0x10u);
    RyKeyboardReadContext(context.get()); // still held: nothing new
    EXPECT_EQ(RyAnyInputFlag(), 0u);
    EXPECT_EQ(RyKeyGetLast(), 0x10u);
}

TEST_F(PadKeyboard, AModeChangeSuppressesKeysUntilTheySettle)
{
    Key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q);
    Drain();
    context->lastKey = 0;
    context->menuMode = 0;
    RyInputSetMode(1);
    // Q held: every read is cleared and the count stays at 6.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RyKeyboardReadContext(context.get())[0x10], 0);
        EXPECT_EQ(context->settleCounter, 6);
    }
    Key(SDL_KEYUP, SDL_SCANCODE_Q, SDLK_q);
    Drain();
    for (int i = 5; i >= 0; --i) {
        RyKeyboardReadContext(context.get());
        EXPECT_EQ(context->settleCounter, i);
    }
    Key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q);
    Drain();
    EXPECT_NE(RyKeyboardReadContext(context.get())[0x10], 0);
}

TEST_F(PadKeyboard, F2LearntOnAKeyboardSlotJoinsPortOne)
{
    context->learnRequestMask = 0xFFFFFFFFu;
    Key(SDL_KEYDOWN, SDL_SCANCODE_F2, SDLK_F2);
    Frame(); // captured
    Frame(); // latched
    int32_t slot = 0;
    EXPECT_EQ(RyPadFindJoinDevice(1, 0, &slot, 0), 1);
    EXPECT_EQ(slot, 13);
    EXPECT_EQ(RyPadFindJoinDevice(0, 0, &slot, 0), 0);
}

// Return, keypad Enter and Space join the keyboard's first player as F1
// does; port 1 still wants F2.
TEST_F(PadKeyboard, TheAcceptKeysJoinPortZero)
{
    const struct {
        SDL_Scancode scancode;
        SDL_Keycode symbol;
    } keys[] = {{SDL_SCANCODE_RETURN, SDLK_RETURN}, {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER}, {SDL_SCANCODE_SPACE, SDLK_SPACE}};
    for (const auto& key : keys) {
        context->learnRequestMask = 0xFFFFFFFFu;
        Key(SDL_KEYDOWN, key.scancode, key.symbol);
        Frame(); // captured
        Frame(); // latched
        int32_t slot = 0;
        EXPECT_EQ(RyPadFindJoinDevice(0, 0, &slot, 0), 1) << SDL_GetScancodeName(key.scancode);
        EXPECT_EQ(slot, 11);
        EXPECT_EQ(RyPadFindJoinDevice(1, 0, &slot, 0), 0) << SDL_GetScancodeName(key.scancode);
        Key(SDL_KEYUP, key.scancode, key.symbol);
        Frame();
        Frame();
    }
}

// The menus read the ports' views: port 0 follows the pad in use until a
// port is claimed, then each view is its port's pad, an unclaimed port's
// reading disconnected.
TEST_F(PadKeyboard, ThePortViewsFollowThePortsPads)
{
    Key(SDL_KEYDOWN, SDL_SCANCODE_T, SDLK_t); // mapped by "Keyboard1" only
    Frame();
    EXPECT_EQ(RyPadPortViews[0].connected, 1);
    EXPECT_EQ(RyPadPortViews[0].buttons, RY_PAD_UP);
    EXPECT_EQ(RyPadPortViews[1].connected, 0);
    Key(SDL_KEYUP, SDL_SCANCODE_T, SDLK_t);
    Frame();

    RyPadAssign(1, 11); // port 1 does not own the mouse: "Keyboard2"
    Key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q); // l2 on every keyboard row
    Frame();
    EXPECT_EQ(RyPadPortViews[1].connected, 1);
    EXPECT_NE(RyPadPortViews[1].buttons, 0u);
    EXPECT_EQ(RyPadPortViews[1].buttons, RyPadRecords[13].buttons);
    EXPECT_EQ(RyPadPortViews[0].connected, 0) << "port 0 is not claimed";
    Key(SDL_KEYUP, SDL_SCANCODE_Q, SDLK_q);
    Frame();
    RyPadResetPorts(0);
}

// The game's layouts leave the arrows and Space free on "Keyboard1": there
// the arrows also drive its left stick and Space is also cross; keys the
// layout gives a control keep that meaning, and so do the keys of the second
// keyboard once it plays on a port.
TEST_F(PadKeyboard, KeyboardOneTakesTheArrowsAndSpaceWhereItsLayoutLeavesThemFree)
{
    constexpr uint16_t U = 0xFFFF;
    // The first layout: A D W S, cross Y, start Return; the second: the arrows.
    const uint16_t first[25] = {30, 32, 17, 31, U, U, U, U, 2, 3, 16, 18, 36, 35, 21, 34, U, U, U, 28, U, U, U, U, U};
    const uint16_t second[25] = {203, 205, 200, 208, U, U, U, U, 12, 13, 25, 27, 43, 40, 26, 39, U, U, U, 14, U, U, U, U, U};
    RyPadSetKeyboardLayouts(first, nullptr, second, nullptr, nullptr);
    RyPadAssign(0, 11);
    const auto held = [&](SDL_Scancode scancode, SDL_Keycode symbol) {
        Key(SDL_KEYDOWN, scancode, symbol);
        for (int i = 0; i < 8; ++i)
            Frame();
        const RyPadRecord record = RyPadRecords[11];
        Key(SDL_KEYUP, scancode, symbol);
        for (int i = 0; i < 8; ++i)
            Frame();
        return record;
    };
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode symbol;
        uint8_t stick[2]; // left x, left y
    } sticks[] = {{SDL_SCANCODE_UP, SDLK_UP, {128, 0}},      {SDL_SCANCODE_W, SDLK_w, {128, 0}},
                  {SDL_SCANCODE_DOWN, SDLK_DOWN, {128, 255}}, {SDL_SCANCODE_LEFT, SDLK_LEFT, {0, 128}},
                  {SDL_SCANCODE_RIGHT, SDLK_RIGHT, {255, 128}}};
    for (const Case& c : sticks) {
        const RyPadRecord r = held(c.scancode, c.symbol);
        EXPECT_EQ(r.sticks[0], c.stick[0]) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(r.sticks[1], c.stick[1]) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(r.sticks[2], 128) << SDL_GetScancodeName(c.scancode) << ": the right stick stays";
    }
    EXPECT_EQ(held(SDL_SCANCODE_SPACE, SDLK_SPACE).buttons, RY_PAD_CROSS);
    EXPECT_EQ(held(SDL_SCANCODE_Y, SDLK_y).buttons, RY_PAD_CROSS);
    EXPECT_EQ(held(SDL_SCANCODE_RETURN, SDLK_RETURN).buttons, RY_PAD_START);

    // The second keyboard joins port 1: its arrows are its own.
    RyPadAssign(1, 13);
    const RyPadRecord up = held(SDL_SCANCODE_UP, SDLK_UP);
    EXPECT_EQ(up.sticks[1], 128);
    EXPECT_EQ(held(SDL_SCANCODE_SPACE, SDLK_SPACE).buttons, RY_PAD_CROSS);
    RyPadResetPorts(0);
    RyPadResetBuiltInDescriptions();
}

// The join search asks for learning every frame, so the learn poll runs
// first and marks slots read; the frame's own read, and a second read
// before the latch, must still find the keyboards and move their sticks.
TEST_F(PadKeyboard, KeyboardsStayConnectedUnderTheLearnPollAndARepeatedRead)
{
    context->learnRequestMask = 0xFFFFFFFFu;
    Key(SDL_KEYDOWN, SDL_SCANCODE_D, SDLK_d);
    uint8_t last = 128;
    // Five frames cover every learn poll position, the keyboards' among them.
    for (int frame = 0; frame < 10; ++frame) {
        Frame();
        for (int s = 10; s < 14; ++s)
            ASSERT_EQ(RyPadRecords[s].connected, 1) << "slot " << s << " frame " << frame;
        EXPECT_GE(RyPadRecords[10].sticks[0], last) << frame;
        last = RyPadRecords[10].sticks[0];
        const uint8_t stick = RyPadRecords[10].sticks[0];
        RyPadUpdateFrame(); // another reader polls before the latch
        for (int s = 10; s < 14; ++s)
            ASSERT_EQ(RyPadRecords[s].connected, 1) << "again: slot " << s << " frame " << frame;
        EXPECT_EQ(RyPadRecords[10].sticks[0], stick) << "a repeated read answers this frame's read";
    }
    EXPECT_EQ(last, 255);
    Key(SDL_KEYUP, SDL_SCANCODE_D, SDLK_d);
}

} // namespace

// The control layer's names over the same keyboard: key tests, the join
// scan with its mask, the refresh of a port's record and the binding check.
TEST_F(PadKeyboard, TheControlLayerNamesAnswerAsThePadLayer)
{
    context->learnRequestMask = 0xFFFFFFFFu;
    Key(SDL_KEYDOWN, SDL_SCANCODE_F2, SDLK_F2);
    Frame();
    Frame();
    int32_t device = 0;
    EXPECT_EQ(RyPadFindNewDevice(1, 0, &device, 0x3C00u), 0); // every keyboard slot in use
    EXPECT_EQ(device, -1);
    EXPECT_EQ(RyPadFindNewDevice(1, 0, &device, 0), 1);
    EXPECT_EQ(device, 13);
    Key(SDL_KEYUP, SDL_SCANCODE_F2, SDLK_F2);

    Key(SDL_KEYDOWN, SDL_SCANCODE_T, SDLK_t);
    Frame();
    EXPECT_EQ(RyKeyPressed(0x14), 1);
    EXPECT_NE(RyKeyDown(0x14), 0);
    Frame();
    EXPECT_EQ(RyKeyPressed(0x14), 0); // held, not new
    EXPECT_NE(RyKeyDown(0x14), 0);
    EXPECT_EQ(RyKeyDown(300), 0);


    // A record counts as present only while its device feeds an active port;
    // the refresh keeps this frame's presses.
    EXPECT_EQ(RyPadRefresh(nullptr, 0), 0);
    EXPECT_EQ(RyPadRefresh(&RyPadRecords[10], 0), 0);
    RyPadAssign(0, 10);
    const int32_t slot = RyPadPorts[0].pad;
    Key(SDL_KEYUP, SDL_SCANCODE_T, SDLK_t);
    Frame();
    Key(SDL_KEYDOWN, SDL_SCANCODE_T, SDLK_t);
    Frame();
    ASSERT_EQ(slot, 11);
    const uint32_t pressed = RyPadRecords[slot].pressed;
    EXPECT_EQ(pressed, RY_PAD_UP);
    EXPECT_EQ(RyPadRefresh(&RyPadRecords[slot], 0), 1);
    EXPECT_EQ(RyPadRecords[slot].pressed, pressed);
    EXPECT_EQ(RyPadRefresh(&RyPadRecords[4], 0), 0);
    RyPadDeactivateAllPorts();
    Frame();
    EXPECT_EQ(RyPadRefresh(&RyPadRecords[slot], 0), 0);
    RyPadResetPorts(0);

    // Binding checks, on a port map and on a device slot's map.
    std::memset(context->portMappings, 0, sizeof context->portMappings);
    RyPadContextBindControl(context.get(), 5, 11, KEYDIGITAL, 0x1E, 1, 1, 1, 0);
    struct Case {
        int32_t action;
        int toPort;
        int32_t index;
        int expected;
    };
    const Case cases[] = {
        {5, 1, 1, 1},  {5, 1, 0, 0}, {6, 1, 1, 0}, {-1, 1, 1, 0}, {RY_PAD_CONTROLS, 1, 1, 0},
        {5, 1, RY_PAD_PORT_COUNT, 0}, {5, 1, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RyCtrlIsActionBound(nullptr, c.action, c.toPort, c.index), c.expected)
            << c.action << " " << c.toPort << " " << c.index;
    std::memset(&context->devices[4].mapping, 0, sizeof context->devices[4].mapping);
    RyPadContextBindControl(context.get(), 2, 4, PADDIGITAL, 3, 1, 0, 0, 0);
    EXPECT_EQ(RyCtrlIsActionBound(context.get(), 2, 0, 4), 1);
    EXPECT_EQ(RyCtrlIsActionBound(context.get(), 3, 0, 4), 0);
    EXPECT_EQ(RyCtrlIsActionBound(context.get(), 2, 0, RY_PAD_SLOTS), 0);
}

// The control block's names over the same context: dead zones, sensitivity,
// a binding, the checksum and its step, the current port.
TEST_F(PadKeyboard, TheControlBlockNamesReachThePadLayersSettingsAndMaps)
{
    RyCtrlSetDeadZone(4, 40);
    RyCtrlSetDeadZone(11, 40); // a keyboard keeps none
    EXPECT_EQ(RyCtrlGetDeadZone(4), 40);
    EXPECT_EQ(RyCtrlGetDeadZone(11), 0);
    RyCtrlSetSensitivity(10, 7);
    RyCtrlSetSensitivity(4, 7); // a pad keeps none
    EXPECT_EQ(RyCtrlGetSensitivity(10), 7);
    EXPECT_EQ(RyCtrlGetSensitivity(4), 0);

    std::memset(context->portMappings, 0, sizeof context->portMappings);
    EXPECT_EQ(RyCtrlBindingsChecksum(), RyPadPortMappingsHash());
    const uint32_t before = RyCtrlBindingsChecksum();
    RyCtrlBind(3, 11, KEYDIGITAL, 0x1F, 1, 1, 0, 0);
    EXPECT_EQ(RyCtrlIsActionBound(nullptr, 3, 1, 0), 1);
    EXPECT_NE(RyCtrlBindingsChecksum(), before);
    EXPECT_EQ(RyCtrlChecksumStep(0x80000001u, 0), 0x12345678u ^ 0x00000003u);

    const int8_t port = RyPadGetCurrentPort();
    RyPadSetCurrentPort(1);
    EXPECT_EQ(RyCtrlCurrentPort(), 1);
    RyPadSetCurrentPort(port);

    uint8_t kind = 0;
    int16_t index = 0;
    EXPECT_EQ(RyCtrlReadAnyInput(0, 19, &kind, &index, 0), -1); // nothing pressed
}
