/*
 * Checks the pad layer with made-up input: records, key states, device ids and mappings are
 * written straight into memory, the layer is called, and its outputs are compared with worked
 * numbers. Plain tests work on a local record or on bare values; the fixture tests share a heap
 * context whose keyboard slots are filled from the built-in rows and which is also installed as
 * the engine's global context. Much of the layer's state is global, so the fixture sets it before
 * each test, and plain tests put back the switches they change. Evaluation keeps its results in
 * the device records, so successive calls act as successive frames.
 */
#include "ry2api/rycore/rypad.h"

#include "ry2api/rycore/ryupdatesystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A context with keyboard slots set up from the built-in rows and no devices.
struct PadFixture : ::testing::Test {
    // make_unique value-initialises the context, so fields the set-up calls leave alone start at
    // zero.
    std::unique_ptr<RyPadInputContext> context = std::make_unique<RyPadInputContext>();
    // Members initialise in declaration order, so this alias must stay below the pointer that owns
    // the context.
    RyPadInputContext* c = context.get();

    void SetUp() override
    {
        // The built-in rows are global and the keyboard slots are filled from them, so they go
        // back to their defaults before RyPadInitKeyboardSlots runs.
        RyPadResetBuiltInDescriptions();
        RyPadContextInit(c);
        RyPadInitKeyboardSlots(c);
        RyPadRecordsReset();
        RyPadMultiPort = 0;
        RyPadPortCount = 2;
        RyPadDeadZoneType = 0;
        RyPadEdgeSuppression = 0;
        RyPadWindowActive = 1;
        // The ramp numbers below depend on this frame time: at 1/60 s a held key moves its control
        // by 5461 a frame, about a sixth of 32767.
        RySystem.frameTime = 1.0f / 60.0f;
        RyApiEventListeners = {};
        RyPadContext = c;
        events.clear();
    }
    void TearDown() override
    {
        // The context is freed with the fixture, after this call; clearing the global first keeps
        // it from pointing at freed memory.
        RyPadContext = nullptr;
        RyApiEventListeners = {};
    }
    // Evaluates a keyboard slot with the given keys held.
    RyPadDeviceRecord& Evaluate(int32_t slot, std::initializer_list<int> keys)
    {
        // Indexed by DirectInput key code, where bit 0x80 marks a key as down; keys not in the
        // list are up.
        uint8_t state[256] = {};
        for (int k : keys)
            state[k] = 0x80;
        RyPadRawState raw{};
        // The slot's own record is both the source of the mapping and the output, so its control
        // values carry over and each call continues the ramp of the one before.
        RyPadEvaluateControls(c, slot, &c->devices[slot], 1, &raw, &c->mouse, state);
        return c->devices[slot];
    }

    struct Event {
        uint32_t code, port, pad;
    };
    // The listener is registered as a plain function pointer and has no fixture instance to reach,
    // so the log is static; SetUp empties it because it outlives each test.
    static inline std::vector<Event> events;
    static void Listen(uint32_t code, RyApiEventData* data)
    {
        // Event data of another type, or a null pointer, makes the cast yield null; such an event
        // is logged with 0xFF for both port and pad.
        auto* pad = dynamic_cast<RyApiPadEventData*>(data);
        events.push_back({code, pad ? pad->port : 0xFFu, pad ? pad->pad : 0xFFu});
    }
};

// The range beyond the zone is stretched rather than cut: with a zone of 20, 21 becomes 1 and 128
// still reaches 127. The edge value 20 itself counts as inside.
TEST(PadRecords, PerAxisDeadZone)
{
    RyPadSetDeadZoneType(1);
    const struct {
        int32_t in, out;
    } cases[] = {{20, 0}, {21, 1}, {128, 127}, {-128, -127}, {-20, 0}, {-21, -1}, {0, 0}};
    for (const auto& k : cases) {
        int32_t x = k.in, y = 0;
        RyPadApplyDeadZone(&x, &y, 20);
        EXPECT_EQ(x, k.out) << k.in;
    }
    RyPadSetDeadZoneType(0);
}

// The zone is measured on the length of the pair: (20, 20) is about 28.3 long and falls inside 30,
// while (20, 30) is about 36.1 and passes. Values outside come back unscaled and unclamped, as
// -500 shows.
TEST(PadRecords, RadialDeadZone)
{
    RyPadSetDeadZoneType(0);
    const struct {
        int32_t x, y, ox, oy;
    } cases[] = {{20, 20, 0, 0}, {20, 30, 20, 30}, {-500, 0, -500, 0}, {0, 0, 0, 0}};
    for (const auto& k : cases) {
        int32_t x = k.x, y = k.y;
        RyPadApplyDeadZone(&x, &y, 30);
        EXPECT_EQ(x, k.ox);
        EXPECT_EQ(y, k.oy);
    }
}

// Pressure depends on how many frames the direction has been held: it stays at 25 through frame
// 100, has reached 63 by frame 200, and stops at 255.
TEST(PadRecords, DirectionPressureFollowsTheHoldCurve)
{
    const struct {
        int frames;
        uint8_t pressure;
    } cases[] = {{1, 25}, {100, 25}, {200, 63}, {240, 127}, {300, 255}, {400, 255}};
    for (const auto& k : cases) {
        // A fresh record for each case starts the hold again; a reused one would add the frames of
        // the previous case.
        RyPadRecord r{};
        // Centre is 128; sticks left at zero would read as pushed fully left and up.
        r.sticks[0] = r.sticks[1] = r.sticks[2] = r.sticks[3] = 128;
        r.buttons = RY_PAD_UP;
        for (int i = 0; i < k.frames; ++i)
            RyPadProcessRecord(&r);
        EXPECT_EQ(r.pressures[2], k.pressure) << k.frames; // up
        EXPECT_EQ(r.pressures[0], 0);                       // left not held
        r.buttons = 0;
        // One frame without the button drops the pressure to 0 at once, with no ramp down.
        RyPadProcessRecord(&r);
        EXPECT_EQ(r.pressures[2], 0);
    }
}

TEST(PadRecords, EdgesStickDirectionsAndFloats)
{
    RyPadRecord r{};
    r.sticks[0] = 0;
    r.sticks[1] = r.sticks[2] = r.sticks[3] = 128;
    r.buttons = 0b0110;
    r.previous = 0;
    RyPadProcessRecord(&r);
    // The first call left 0110 as the previous buttons. Now 0011 & ~0110 gives 0001 pressed, and
    // 0110 & ~0011 gives 0100 released.
    r.buttons = 0b0011;
    RyPadProcessRecord(&r);
    EXPECT_EQ(r.pressed, 0b0001u);
    EXPECT_EQ(r.released, 0b0100u);
    EXPECT_EQ(r.stickDirections, RY_PAD_LEFT);
    EXPECT_EQ(r.newStickDirections, RY_PAD_LEFT); // one frame behind
    EXPECT_FLOAT_EQ(r.leftStick[0], -1.0f);
    // With the record's flags at zero the extra pair reads 127, although its input bytes are 0.
    EXPECT_EQ(r.extraPairOut[0], 127);
    // 43 is 85 below centre: still left of it, but no longer far enough to count as a direction.
    r.sticks[0] = 43;
    RyPadProcessRecord(&r);
    EXPECT_EQ(r.stickDirections, 0u);

    // Without suppression, going from 0011 to 1000 would report 1000 pressed and 0011 released;
    // with it both words stay 0.
    RyPadEdgeSuppression = 1;
    r.buttons = 0b1000;
    RyPadProcessRecord(&r);
    EXPECT_EQ(r.pressed, 0u);
    EXPECT_EQ(r.released, 0u);
    RyPadEdgeSuppression = 0;
}

TEST_F(PadFixture, StandardControlTable)
{
    // The filler shows that the free rows are really written: an untouched row would read 0x5A
    // instead of direction 0 and outputs of -1.
    std::memset(c->controls, 0x5A, sizeof c->controls);
    RyPadControlSlotsInit(c);
    EXPECT_EQ(c->controlCount, 24);
    // One row can feed both an analogue output and a button: row 16 drives output 4 and also bit
    // 2, which is RY_PAD_L1.
    EXPECT_EQ(c->controls[16].direction, 2);
    EXPECT_EQ(c->controls[16].output, 4);
    EXPECT_EQ(c->controls[16].buttonBit, 2);
    EXPECT_EQ(c->controls[24].direction, 0);
    EXPECT_EQ(c->controls[24].output, -1);
    EXPECT_EQ(c->controls[24].buttonBit, -1);
    // Rows do not follow the order of the button bits: row 8 is bit 12 (up) and row 23 is bit 11
    // (start).
    EXPECT_EQ(c->controls[8].buttonBit, 12);
    EXPECT_EQ(c->controls[23].buttonBit, 11);
}

TEST_F(PadFixture, HeldKeyRampsTheStickHalf)
{
    // Slot 10 maps D (0x20) to the positive half of left X.
    int64_t expected = 0;
    for (int frame = 1; frame <= 7; ++frame) {
        const RyPadDeviceRecord& d = Evaluate(10, {0x20});
        // Six steps give 32766, so the seventh frame is the one that meets the clamp at 32767.
        expected = std::min<int64_t>(expected + 5461, 32767);
        EXPECT_EQ(d.controlValues[1], expected) << frame;
    }
    EXPECT_EQ(c->devices[10].controlValues[1], 32767);
    // The stick byte is the value shifted to unsigned and cut to its top 8 bits: (32767 + 32768)
    // >> 8 = 255.
    EXPECT_EQ(c->devices[10].outSticks[0], 255);
    // Released: back towards 0 by the same step.
    EXPECT_EQ(Evaluate(10, {}).controlValues[1], 32767 - 5461);

    // In menu mode the key takes its full value on the first frame instead of ramping.
    c->menuMode = 1;
    EXPECT_EQ(Evaluate(12, {0x1E}).controlValues[0], -32768);
    EXPECT_EQ(c->devices[12].outSticks[0], 0);
}

TEST_F(PadFixture, KeysFeedButtonsAndEscapeCanBeReserved)
{
    // Slot 11 (product 3): cross is keypad 2 (0x50), start is F2 (0x3C).
    EXPECT_EQ(Evaluate(11, {0x50}).outButtons, RY_PAD_CROSS);
    EXPECT_EQ(Evaluate(11, {0x3C}).outButtons, RY_PAD_START);
    // Every keyboard row steers the left stick with A and D.
    EXPECT_EQ(Evaluate(11, {0x1E}).outSticks[0], (32768 - 5461) >> 8);
    Evaluate(11, {});
    // Control 9 is right on the d-pad and key 1 is Escape. The key works as an ordinary binding
    // until it is reserved, after which the evaluation ignores it although the mapping still holds
    // it.
    c->devices[11].mapping.entries[9] = {KEYDIGITAL, 1};
    EXPECT_EQ(Evaluate(11, {0x01}).outButtons, RY_PAD_RIGHT);
    c->escapeReserved = 1;
    EXPECT_EQ(Evaluate(11, {0x01}).outButtons, 0u);
}

// Each pair is scaled by its length over its larger part, then clamped: at 45 degrees the factor
// is about 1.414, so 23170 reaches the corner and 32767 is held at the limit. Rounding leaves
// unclamped results slightly under the exact product, and the expected values include that.
TEST(PadDevices, XInputSticksAreStretchedToTheSquare)
{
    const struct {
        int16_t x, y, ox, oy;
    } cases[] = {{32767, 0, 32766, 0},
                 {16384, 16384, 23169, 23169},
                 {23170, 23170, 32766, 32766},
                 {32767, 32767, 32767, 32767},
                 {-32767, -32767, -32767, -32767},
                 {0, 0, 0, 0}};
    for (const auto& k : cases) {
        int16_t x = k.x, y = k.y;
        RyPadStretchStick(&x, &y);
        EXPECT_EQ(x, k.ox) << k.x << "," << k.y;
        EXPECT_EQ(y, k.oy) << k.x << "," << k.y;
    }
}

TEST_F(PadFixture, Xbox360RowMapsTheTriggersThroughItsAxes)
{
    // The first four bytes form the product id, lowest byte first, so these read 0x028E045E.
    c->devices[0].productGuid[0] = 0x5E;
    c->devices[0].productGuid[1] = 0x04;
    c->devices[0].productGuid[2] = 0x8E;
    c->devices[0].productGuid[3] = 0x02;
    ASSERT_TRUE(RyPadApplyDescription(c, 6, 0, 0, 0, 0, 0));
    const RyPadMapping& m = c->devices[0].mapping;
    EXPECT_EQ(m.entries[17], (RyPadMappingEntry{PADANALOGUEPOS, 6})); // l2
    EXPECT_EQ(m.entries[19], (RyPadMappingEntry{PADANALOGUEPOS, 7})); // r2
    EXPECT_EQ(m.entries[16].kind, PADDIGITAL);                        // l1 from button 4
    EXPECT_EQ(m.entries[16].index, 4);
    EXPECT_EQ(c->devices[0].deadZone, 32);

    // The trigger's button bit comes from the analogue threshold.
    RyPadRawState raw{};
    // 8192 is the lowest value that sets the button bit and 8191 misses it, so the threshold is
    // inclusive.
    raw.axes[6] = 8192;
    RyPadEvaluateControls(c, 0, &c->devices[0], 1, &raw, &c->mouse, nullptr);
    EXPECT_EQ(c->devices[0].outButtons & RY_PAD_L2, RY_PAD_L2);
    raw.axes[6] = 8191;
    RyPadEvaluateControls(c, 0, &c->devices[0], 1, &raw, &c->mouse, nullptr);
    EXPECT_EQ(c->devices[0].outButtons & RY_PAD_L2, 0u);
    // POV bytes read through button indexes 128-131; an unavailable device reads nothing.
    raw.pov[1] = 1;
    RyPadEvaluateControls(c, 0, &c->devices[0], 1, &raw, &c->mouse, nullptr);
    EXPECT_EQ(c->devices[0].outButtons, RY_PAD_RIGHT);
    // The POV byte is still set here; only the ok argument of 0 makes the buttons read empty.
    RyPadEvaluateControls(c, 0, &c->devices[0], 0, &raw, &c->mouse, nullptr);
    EXPECT_EQ(c->devices[0].outButtons, 0u);
}

TEST_F(PadFixture, KeyboardRowsAndPairs)
{
    const RyPadMapping& m = c->devices[10].mapping;
    EXPECT_EQ(m.entries[0], (RyPadMappingEntry{KEYDIGITAL, 0x1E})); // A
    EXPECT_EQ(m.entries[1], (RyPadMappingEntry{KEYDIGITAL, 0x20})); // D
    EXPECT_EQ(m.entries[2], (RyPadMappingEntry{KEYDIGITAL, 0x11})); // W
    EXPECT_EQ(m.entries[3], (RyPadMappingEntry{KEYDIGITAL, 0x1F})); // S
    EXPECT_EQ(c->devices[10].mouseSensitivity, 5);

    RyPadControllerDescription pair{};
    // A pair entry names two buttons for one axis: the first goes to the negative half (control
    // 0), the second to the positive half (control 1).
    pair.axisEntries[0] = {PADANALOGUEPAIR, 9, 11};
    RyPadBuildMapping(c, &pair, 5, 0, 0);
    EXPECT_EQ(c->devices[5].mapping.entries[0], (RyPadMappingEntry{PADDIGITAL, 9}));
    EXPECT_EQ(c->devices[5].mapping.entries[1], (RyPadMappingEntry{PADDIGITAL, 11}));
}

TEST_F(PadFixture, RedefinedKeyOfFFFFLeavesTheButtonUnmapped)
{
    // The list holds 8 keys for the stick halves and then 16 for the buttons, so button 6 sits at
    // 8 + 6 and lands on control 14.
    std::vector<uint16_t> keys(24, 0x30);
    keys[8 + 6] = 0xFFFF; // cross
    keys.push_back(0xFFFF);
    RyPadSetKeyboardLayout(c, 3, keys.data(), 11);
    EXPECT_EQ(c->devices[11].mapping.entries[14].kind, NOTSET); // control 14 = cross
    // The 0xFFFF at cross does not end the list: square, the next entry, still gets its key.
    EXPECT_EQ(c->devices[11].mapping.entries[15], (RyPadMappingEntry{KEYDIGITAL, 0x30}));
    RyPadResetBuiltInDescriptions();
}

TEST_F(PadFixture, KeyboardLayoutsGoToTheirKindsAndTheExclusiveListIsCopiedToItsTerminator)
{
    // RyPadSetKeyboardLayouts takes no context argument, so it works on the global one.
    RyPadInputContext* saved = RyPadContext;
    RyPadContext = c;
    std::vector<uint16_t> first(25, 0xFFFF), second(25, 0xFFFF);
    first[8 + 6] = 0x39;  // cross
    second[8 + 6] = 0x1C;
    // The 7 after the terminator must not arrive; position 4 of the copy reads 0xFF instead.
    const uint8_t list[] = {0, 1, 12, 0xFF, 7};
    // The first list belongs to slot 11 and the third to slot 13; the null lists leave their rows
    // alone.
    RyPadSetKeyboardLayouts(first.data(), nullptr, second.data(), nullptr, list);
    EXPECT_EQ(c->devices[11].mapping.entries[14], (RyPadMappingEntry{KEYDIGITAL, 0x39}));
    EXPECT_EQ(c->devices[13].mapping.entries[14], (RyPadMappingEntry{KEYDIGITAL, 0x1C}));
    EXPECT_EQ(std::vector<uint8_t>(c->exclusiveControls, c->exclusiveControls + 5),
              (std::vector<uint8_t>{0, 1, 12, 0xFF, 0xFF}));
    // An unterminated list stops one short of the end; null empties it.
    std::vector<uint8_t> endless(64, 3);
    RyPadSetKeyboardLayouts(nullptr, nullptr, nullptr, nullptr, endless.data());
    EXPECT_EQ(c->exclusiveControls[RY_PAD_CONTROLS - 2], 3);
    EXPECT_EQ(c->exclusiveControls[RY_PAD_CONTROLS - 1], 0xFF);
    RyPadSetKeyboardLayouts(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(c->exclusiveControls[0], 0xFF);
    RyPadContext = saved;
    RyPadResetBuiltInDescriptions();
}

TEST_F(PadFixture, SharedKeyIsLostByTheExaminedPort)
{
    c->portMappingOwners[0] = 11;
    c->portMappingOwners[1] = 13;
    c->portMappings[0].entries[14] = {KEYDIGITAL, 0x39};
    c->portMappings[1].entries[14] = {KEYDIGITAL, 0x39};
    c->portMappings[0].entries[8] = {KEYDIGITAL, 0x10};
    // The answer runs opposite to the name: 0 means another port's mapping already has the key, 1
    // means it is free.
    EXPECT_EQ(RyPadKeyInUse(c, 0, 4, KEYDIGITAL, 0x39), 0);
    EXPECT_EQ(RyPadKeyInUse(c, 0, 4, KEYDIGITAL, 0x40), 1);
    // The return value counts only controls on the exclusive list, yet the shared key is still
    // removed from the examined port; the other port keeps its binding.
    EXPECT_EQ(RyPadMappingConflicts(c, 0, 4), 0); // no listed controls
    EXPECT_EQ(c->portMappings[0].entries[14].kind, NOTSET);
    EXPECT_EQ(c->portMappings[1].entries[14].kind, KEYDIGITAL);

    // The previous call cleared this entry, so the clash has to be set up again.
    c->portMappings[0].entries[14] = {KEYDIGITAL, 0x39};
    const uint8_t list[] = {8, 14, 0xFF};
    std::memcpy(c->exclusiveControls, list, sizeof list);
    // Control 14 is listed and loses its key, so a conflict is reported; control 8 is listed too
    // but shares its key with nobody and keeps it.
    EXPECT_EQ(RyPadMappingConflicts(c, 0, 4), 1);
    EXPECT_EQ(c->portMappings[0].entries[8].kind, KEYDIGITAL);
}

TEST_F(PadFixture, MenuKeys)
{
    // The key state is double-buffered and the menu keys come from the current half, so the keys
    // are set there.
    uint8_t* keys = c->keyState[c->keyHalf];
    keys[0x1C] = 0x80; // Return
    keys[0x01] = 0x80; // Escape
    // A keyboard slot's own buttons are dropped and replaced by the menu keys: Return gives cross
    // and Escape gives circle. A joystick slot, as in the next check, keeps its buttons and adds
    // them.
    EXPECT_EQ(RyPadMenuKeys(c, 11, RY_PAD_START | RY_PAD_L1), RY_PAD_CROSS | RY_PAD_CIRCLE);
    EXPECT_EQ(RyPadMenuKeys(c, 4, RY_PAD_START), RY_PAD_START | RY_PAD_CROSS | RY_PAD_CIRCLE);
    c->escapeReserved = 1;
    EXPECT_EQ(RyPadMenuKeys(c, 11, RY_PAD_START), RY_PAD_CROSS);
    EXPECT_EQ(RyPadMenuKeys(c, 4, RY_PAD_START), RY_PAD_START | RY_PAD_CROSS);
    std::memset(keys, 0, 256);
    // The third mouse delta is the wheel; a negative value moves down.
    c->mouse.deltas[2] = -1.0f;
    EXPECT_EQ(RyPadMenuKeys(c, 11, 0), 0u); // the wheel only with the mouse enabled
    c->mouseEnabled = 1;
    EXPECT_EQ(RyPadMenuKeys(c, 11, 0), RY_PAD_DOWN);
}

TEST_F(PadFixture, KeyboardSlotForPortFollowsTheMouseOwner)
{
    // Slots 10 and 12 are the ones with the mouse. Port 1 gets 13 while it does not own the mouse
    // and 12 once it does; a joystick slot comes back unchanged.
    EXPECT_EQ(RyPadKeyboardSlotFor(11, 1), 13);
    RyPadSetMouseOwnerPort(1);
    EXPECT_EQ(RyPadKeyboardSlotFor(11, 1), 12);
    EXPECT_EQ(RyPadKeyboardSlotFor(4, 1), 4);
    // Assigning applies the same slot rule, so asking for 10 on port 1 stores 12.
    RyPadAssign(1, 10);
    EXPECT_EQ(RyPadPorts[1].pad, 12);
    EXPECT_EQ(RyPadRecords[12].port, 1);
    EXPECT_EQ(RyPadMultiPort, 1u);
}

TEST_F(PadFixture, AssignedHeldButtonReportsNoPress)
{
    RyPadRecord& r = RyPadRecords[11];
    r.buttons = RY_PAD_CROSS;
    RyPadProcessRecord(&r);
    RyPadAssign(0, 11);
    RyPadProcessRecord(&r);
    EXPECT_EQ(r.pressed, 0u);
    // This is the result of a previous word with all bits set: nothing held can look new, and
    // every bit except cross looks released.
    EXPECT_EQ(r.released, ~RY_PAD_CROSS);
}

TEST_F(PadFixture, PortEventsCarryThePort)
{
    RyAddEventCallback(&PadFixture::Listen);
    EXPECT_FALSE(RyAddEventCallback(&PadFixture::Listen)); // no duplicates
    RyPadActivatePort(1);
    RyPadAssign(0, 11);
    RyPadDeactivateAllPorts();
    // Three events for three calls also show that the refused second registration did not double
    // them; the size must hold before the entries are indexed.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].code, RY_EVENT_PORT_ASSIGNED);
    EXPECT_EQ(events[0].port, 1u);
    EXPECT_EQ(events[1].code, RY_EVENT_PORT_ASSIGNED);
    EXPECT_EQ(events[1].pad, 11u);
    EXPECT_EQ(events[2].code, RY_EVENT_PORTS_DEACTIVATED);
    // The pad's slot is now on hold, and a join search passes over a held slot until its counter
    // clears.
    EXPECT_EQ(c->holdCounters[11], 1);
}

TEST_F(PadFixture, CurrentPortStack)
{
    RyPadSetCurrentPort(0);
    // Each push returns the port that was current before it, and the stack takes 32 entries; the
    // last push leaves port 3 current.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(RyPadPushCurrentPort(int8_t(i % 4)), i == 0 ? 0 : (i - 1) % 4);
    EXPECT_EQ(RyPadPushCurrentPort(2), 3); // full: unchanged
    EXPECT_EQ(RyPadGetCurrentPort(), 3);
    for (int i = 0; i < 32; ++i)
        RyPadPopCurrentPort();
    EXPECT_EQ(RyPadGetCurrentPort(), 0);
    // Popping an empty stack changes nothing and returns the current port.
    EXPECT_EQ(RyPadPopCurrentPort(), 0);
}

TEST_F(PadFixture, LearnedKeysFindTheJoinDevice)
{
    // The fields are the three kinds (digital, mouse, analogue) followed by their three indexes.
    // F2 is start on this slot, so it can join without the any-key argument, while F1 below needs
    // it.
    c->learnLatched[11] = {KEYDIGITAL, 0, 0, 0x3C, 0, 0}; // F2
    int32_t slot = 0;
    EXPECT_EQ(RyPadFindJoinDevice(1, 0, &slot, 0), 1);
    // The key was learned on slot 11, but the answer is the keyboard slot for port 1, which is 13
    // while that port does not own the mouse.
    EXPECT_EQ(slot, 13);
    c->learnLatched[11] = {KEYDIGITAL, 0, 0, 0x3B, 0, 0}; // F1
    EXPECT_EQ(RyPadFindJoinDevice(1, 0, &slot, 0), 0);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(RyPadFindJoinDevice(1, 1, &slot, 0), 1);
    c->holdCounters[11] = 1;
    EXPECT_EQ(RyPadFindJoinDevice(1, 1, &slot, 0), 0);

    uint8_t kind = 0;
    int16_t index = 0;
    // This slot has learned both a button and an axis half; with flags of 1 the axis half is the
    // one returned.
    c->learnLatched[4] = {PADDIGITAL, 0, PADANALOGUENEG, 3, 0, 2};
    EXPECT_EQ(RyPadFindLearnedInput(0, 1, &kind, &index, 0), 4);
    EXPECT_EQ(kind, PADANALOGUENEG);
    EXPECT_EQ(index, 2);
    // Slot 11 still has F1 latched, yet with these flags and slot 4 excluded nothing is found.
    EXPECT_EQ(RyPadFindLearnedInput(1u << 4, 3, &kind, &index, 0), -1);
}

} // namespace

namespace {

TEST_F(PadFixture, LayoutsCycleThroughTheVariants)
{
    // Two user rows for one joystick, variants 2 and 3, telling cross apart.
    for (int i = 0; i < 2; ++i) {
        RyPadControllerDescription& row = c->userDescriptions[i];
        row = {};
        row.productId = 0x12345678;
        row.variant = int16_t(2 + i);
        row.buttonEntries[6] = {PADDIGITAL, uint8_t(i ? 9 : 3)}; // cross
    }
    for (int32_t slot : {4, 5}) {
        const uint8_t guid[4] = {0x78, 0x56, 0x34, 0x12};
        std::memcpy(c->devices[slot].productGuid, guid, 4);
    }
    c->devices[6].productGuid[0] = 0x99; // a device no row describes
    struct Case {
        int32_t variant;
        int16_t cross;
    } cases[] = {{3, 9}, {0, 3}, {2, 3}, {-1, 3}, {1, 3}};
    // The search starts at the given variant and tries four in turn: 0 passes 0 and 1 before it
    // meets the row of variant 2, while 3 matches at once. -1 takes the first row that fits the
    // device.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.variant);
        EXPECT_EQ(RyPadChooseLayout(5, k.variant, -1), 1);
        EXPECT_EQ(c->devices[5].mapping.entries[14], (RyPadMappingEntry{PADDIGITAL, k.cross}));
    }
    EXPECT_EQ(RyPadChooseLayout(5, 3, 1), 1);
    EXPECT_EQ(c->portMappingOwners[1], 5);
    EXPECT_EQ(c->portMappings[1].entries[14].index, 9);
    // No row: the slot's mapping is cleared.
    EXPECT_EQ(RyPadChooseLayout(6, -1, -1), 0);
    EXPECT_EQ(c->devices[6].mapping.entries[14].kind, NOTSET);

    // The port form starts at the port's own variant and refreshes the other ports.
    RyPadPorts[0] = {4, 1, 0};
    RyPadRecords[4].connected = 1;
    RyPadApplyDescription(c, 6, 4, 2, 0, 0, 0);
    // Port 3 starts at variant 3 and so gets cross on button 9. Port 0 is refreshed in the same
    // call from slot 4, which was just given the variant 2 row.
    EXPECT_EQ(RyPadChoosePortLayout(5, 3), 1);
    EXPECT_EQ(c->portMappings[3].entries[14].index, 9);
    EXPECT_EQ(c->portMappingOwners[0], 4);
    EXPECT_EQ(c->portMappings[0].entries[14].index, 3);
    EXPECT_EQ(RyPadChoosePortLayout(5, 1), 1); // variants 1, 2: the variant-2 row
    EXPECT_EQ(c->portMappings[1].entries[14].index, 3);
    EXPECT_EQ(RyPadChoosePortLayout(6, 1), 0);
}

TEST_F(PadFixture, AKeyboardLayoutWithAConflictLeftIsRefused)
{
    EXPECT_EQ(RyPadChooseLayout(11, -1, 0), 1);
    ASSERT_EQ(c->portMappings[0].entries[14].kind, KEYDIGITAL);
    // Port 1's keyboard takes the same key for cross, which port 0 must have.
    c->portMappings[1] = c->portMappings[0];
    c->portMappingOwners[1] = 13;
    const uint8_t list[] = {14, 0xFF};
    std::memcpy(c->exclusiveControls, list, sizeof list);
    // The copied mapping shares all its keys with port 1, but only cross is on the list, and
    // losing it refuses the layout. The refusal does not put the cleared entry back.
    EXPECT_EQ(RyPadChooseLayout(11, -1, 0), 0);
    EXPECT_EQ(c->portMappings[0].entries[14].kind, NOTSET);
}

} // namespace

namespace {

TEST_F(PadFixture, BindingAControl)
{
    RyPadMappingEntry* e = c->devices[4].mapping.entries;
    auto clear = [&] {
        for (int i = 0; i < RY_PAD_CONTROLS; ++i)
            e[i] = {NOTSET, 0};
    };
    // An axis binds both halves of the left stick's X group.
    clear();
    RyPadContextBindControl(c, 1, 4, PADANALOGUEPOS, 3, 0, 0, 0, 0);
    EXPECT_EQ(e[1], (RyPadMappingEntry{PADANALOGUEPOS, 3}));
    EXPECT_EQ(e[0], (RyPadMappingEntry{PADANALOGUENEG, 3}));
    // The given kind goes to the positive half whichever half is named: binding control 0 to the
    // positive direction still puts that on control 1 and the negative on control 0.
    RyPadContextBindControl(c, 0, 4, PADANALOGUEPOS, 5, 0, 0, 0, 0);
    EXPECT_EQ(e[0], (RyPadMappingEntry{PADANALOGUENEG, 5}));
    EXPECT_EQ(e[1], (RyPadMappingEntry{PADANALOGUEPOS, 5}));
    // The element leaves the other controls, unless kept.
    e[8] = {PADANALOGUENEG, 2};
    e[9] = {PADANALOGUEPOS, 2};
    // Giving the negative kind therefore inverts the axis: control 3 takes the negative direction
    // and control 2 the positive.
    RyPadContextBindControl(c, 3, 4, PADANALOGUENEG, 2, 0, 0, 0, 1u << 9);
    EXPECT_EQ(e[8].kind, NOTSET);
    EXPECT_EQ(e[9], (RyPadMappingEntry{PADANALOGUEPOS, 2}));
    EXPECT_EQ(e[3], (RyPadMappingEntry{PADANALOGUENEG, 2}));
    EXPECT_EQ(e[2], (RyPadMappingEntry{PADANALOGUEPOS, 2}));

    // A digital control: other digital controls keep their half, axis halves lose it.
    clear();
    e[12] = {PADANALOGUENEG, 6};
    e[2] = {PADANALOGUEPOS, 6};
    RyPadContextBindControl(c, 14, 4, PADANALOGUEPOS, 6, 0, 0, 0, 0);
    EXPECT_EQ(e[14], (RyPadMappingEntry{PADANALOGUEPOS, 6}));
    EXPECT_EQ(e[12], (RyPadMappingEntry{PADANALOGUENEG, 6}));
    EXPECT_EQ(e[2].kind, NOTSET);

    // Keys and buttons move between controls.
    clear();
    e[15] = {KEYDIGITAL, 0x39};
    e[16] = {KEYDIGITAL, 0x39};
    RyPadContextBindControl(c, 14, 4, KEYDIGITAL, 0x39, 0, 0, 0, 1u << 16);
    EXPECT_EQ(e[14], (RyPadMappingEntry{KEYDIGITAL, 0x39}));
    EXPECT_EQ(e[15].kind, NOTSET);
    EXPECT_EQ(e[16].kind, KEYDIGITAL);

    // Mouse movement pairs 5 and 6; an ungrouped control takes the element alone.
    clear();
    RyPadContextBindControl(c, 3, 4, MOUSEMOVEPOS, 1, 0, 0, 0, 0);
    EXPECT_EQ(e[3], (RyPadMappingEntry{MOUSEMOVEPOS, 1}));
    EXPECT_EQ(e[2], (RyPadMappingEntry{MOUSEMOVENEG, 1}));
    // This row has no analogue output and so no opposite half to bind along with it.
    c->controls[28] = {2, -1, -1};
    RyPadContextBindControl(c, 28, 4, PADANALOGUEPOS, 4, 0, 0, 0, 0);
    EXPECT_EQ(e[28], (RyPadMappingEntry{PADANALOGUEPOS, 4}));

    // A game pad's triggers bind one control; port mappings through the engine's context.
    RyPadMappingEntry* pad = c->devices[0].mapping.entries;
    pad[0] = {NOTSET, 0};
    // Axes 6 and 7 of a game pad slot are the triggers, which have no negative half, so control 0
    // stays empty even though control 1 is half of a stick group.
    RyPadContextBindControl(c, 1, 0, PADANALOGUEPOS, 6, 0, 0, 0, 0);
    EXPECT_EQ(pad[1], (RyPadMappingEntry{PADANALOGUEPOS, 6}));
    EXPECT_EQ(pad[0].kind, NOTSET);
    RyPadBindControl(14, 0, PADDIGITAL, 3, 0, 1, 2, 0);
    EXPECT_EQ(c->portMappings[2].entries[14], (RyPadMappingEntry{PADDIGITAL, 3}));
    RyPadBindControl(14, 0, PADDIGITAL, 3, 0, 1, 4, 0); // no such port
}

} // namespace
