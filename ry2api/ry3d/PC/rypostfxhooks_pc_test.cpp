// The irradiance modifier, the platform suffix substitution, the pad-binding
// accessors, the pad state refresh and the closest point on a segment.

#include "ry2api/ry3d/PC/rypostfxhooks_pc.h"

#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <string>

namespace {

// Walks through nested lifetimes to show that the current pointer follows construction and is
// cleared, not handed back, on destruction.
TEST(IrradianceModifier, TheNewestIsCurrentAndDestroyingAnyLeavesNone)
{
    // Must be set before the first modifier is built, because the constructor takes its copy then.
    ryIrradianceDefaults.first[0] = 0.25f;
    {
        RyIrradianceModifier first;
        EXPECT_EQ(ryCurrentIrradianceModifier, &first);
        EXPECT_EQ(first.keep, 0);
        EXPECT_EQ(first.values.first[0], 0.25f);
        {
            RyIrradianceModifier second;
            EXPECT_EQ(ryCurrentIrradianceModifier, &second);
        }
        // The previous modifier is not restored.
        EXPECT_EQ(ryCurrentIrradianceModifier, nullptr);
        RyIrradianceModifier kept;
        kept.keep = 1;
        // Pointed back by hand so both destructors matter: kept goes first and, with keep set,
        // leaves the pointer alone; then first clears it.
        ryCurrentIrradianceModifier = &first;
    }
    EXPECT_EQ(ryCurrentIrradianceModifier, nullptr);
    // The defaults are global, so they are zeroed again for tests that run later.
    ryIrradianceDefaults = RyIrradianceValues{};
}

// Covers a name already right, replacements of equal and shorter length, a suffix not in the
// table, and empty, cut and null sources.
TEST(PlatformSuffix, NamesTakeThisPlatformsSuffixOfTheirGroup)
{
    struct Case {
        const char* source;
        const char* result;
        int32_t returned;
    } cases[] = {
        {"levels/town_ruv.ghg", "levels/town_ruv.ghg", 1}, // already this platform's
        {"levels/town_wii.ghg", "levels/town_ruv.ghg", 1},
        {"LEVELS/TOWN_WII.GHG", "LEVELS/TOWN_ruv.ghg", 1}, // compared without case
        {"sounds/fx.xma", "sounds/fx.wav", 1},
        {"data_ps2.pak", "data_pc.pak", 1},
        {"notes.txt", "notes.txt", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        // Starts with text in it so that the empty source proves the terminator is written even
        // when nothing is copied.
        char out[64] = "garbage";
        EXPECT_EQ(RyFileSetPlatformExt(out, sizeof out, c.source), c.returned) << c.source;
        EXPECT_EQ(std::string(out), c.result) << c.source;
    }
    // Room for seven characters and the terminator, against a source of twelve.
    char small[8];
    EXPECT_EQ(RyFileSetPlatformExt(small, sizeof small, "long_wii.ghg"), 0);
    EXPECT_EQ(std::string(small), "long_wi");
    char out[16];
    // A null source counts as an empty one; out is uninitialised here, so the zero checked next
    // must come from the call.
    EXPECT_EQ(RyFileSetPlatformExt(out, sizeof out, nullptr), 0);
    EXPECT_EQ(out[0], 0);
}

TEST(SegmentClosestPoint, EndsInteriorAndDegenerateSegments)
{
    // The second point lies before a, giving 4 + 1 = 5; the third lies past b, giving 4 + 4 = 8;
    // the last has no length to project on and gives 9 + 16 = 25.
    struct Case {
        float a[3], b[3], p[3];
        float point[3];
        float distance;
    } cases[] = {
        {{0, 0, 0}, {10, 0, 0}, {5, 3, 0}, {5, 0, 0}, 9},
        {{0, 0, 0}, {10, 0, 0}, {-2, 1, 0}, {0, 0, 0}, 5},
        {{0, 0, 0}, {10, 0, 0}, {12, 0, 2}, {10, 0, 0}, 8},
        {{1, 2, 3}, {1, 2, 3}, {4, 6, 3}, {1, 2, 3}, 25}, // a = b: the squared distance to a
    };
    for (const Case& c : cases) {
        // No expected point has a coordinate of -1, so an unwritten output would fail.
        float point[3] = {-1, -1, -1};
        EXPECT_FLOAT_EQ(RySegmentClosestPoint(c.a, c.b, c.p, point), c.distance);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(point[i], c.point[i]);
        // Leaving out the point must not change the distance.
        EXPECT_FLOAT_EQ(RySegmentClosestPoint(c.a, c.b, c.p, nullptr), c.distance);
    }
}

// The pad layer's records, ports and context, restored after each test.
class PadHooks : public testing::Test {
protected:
    // Saves the pad globals before replacing them, then starts from zeroed records, unmapped ports
    // and a private context, so each test sees only what it sets up.
    void SetUp() override
    {
        std::memcpy(savedRecords_, RyPadRecords, sizeof savedRecords_);
        std::memcpy(savedPorts_, RyPadPorts, sizeof savedPorts_);
        savedContext_ = RyPadContext;
        savedFocus_ = ryInputFocus;
        context_ = std::make_unique<RyPadInputContext>();
        // The owner of the mouse decides which slot each keyboard set resolves to, so the bindings
        // test depends on this value.
        context_->mouseOwnerPort = 0;
        RyPadContext = context_.get();
        std::memset(RyPadRecords, 0, sizeof savedRecords_);
        for (RyPadPort& p : RyPadPorts) p = {-1, 0, 0};
        ryPadRawAccess = 0;
        ryInputFocus = {};
    }
    // Runs before the fixture's members are destroyed, so RyPadContext no longer points at
    // context_ when that is freed, and ryInputFocus no longer points at a test's local state.
    void TearDown() override
    {
        std::memcpy(RyPadRecords, savedRecords_, sizeof savedRecords_);
        std::memcpy(RyPadPorts, savedPorts_, sizeof savedPorts_);
        RyPadContext = savedContext_;
        ryInputFocus = savedFocus_;
        ryPadRawAccess = 0;
    }
    // The query only compares the kind with NOTSET, so any other kind would serve as a binding.
    void Bind(int32_t slot, int32_t control) { context_->devices[slot].mapping.entries[control] = {PADDIGITAL, 3}; }
    // Makes each record recognisable by its seed: 50 gives sticks 50 to 53 and shoulders 60 to 63,
    // so a test can tell which record was copied.
    static void Fill(RyPadRecord& r, uint8_t seed)
    {
        r.connected = 1;
        for (int i = 0; i < 4; ++i) {
            r.sticks[i] = uint8_t(seed + i);
            r.shoulders[i] = uint8_t(seed + 10 + i);
        }
        r.buttons = RY_PAD_CROSS | seed;
        r.pressed = RY_PAD_CROSS;
    }
    std::unique_ptr<RyPadInputContext> context_;
    RyPadRecord savedRecords_[RY_PAD_RECORDS];
    RyPadPort savedPorts_[RY_PAD_PORT_COUNT];
    RyPadInputContext* savedContext_ = nullptr;
    RyInputFocus savedFocus_{};
};

TEST_F(PadHooks, BindingsOfPadsAndKeyboardSets)
{
    Bind(3, 5);
    Bind(10, 2);  // player 0 owns the mouse: keyboard and mouse
    Bind(13, 31); // player 1: keyboard alone
    // Control 40 is within the pad range but past the mapping, and pad 14 is one past the last.
    // Set 1 resolves to slot 13, where 31 is bound and 2 is not; sets 2 and -1 are out of range.
    struct Case {
        int32_t pad, control;
        bool keyboard;
        int32_t set;
        bool bound;
    } cases[] = {
        {3, 5, false, 0, true},    {3, 6, false, 0, false},   {4, 5, false, 0, false},
        {3, 40, false, 0, false},  {14, 5, false, 0, false},  {-1, 5, false, 0, false},
        {3, -1, false, 0, false},  {0, 2, true, 0, true},     {0, 2, true, 1, false},
        {0, 31, true, 1, true},    {0, 32, true, 0, false},   {0, 2, true, 2, false},
        {0, 2, true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pad << " " << c.control << " " << c.keyboard << " " << c.set);
        EXPECT_EQ(RyPadControlIsBound(c.pad, c.control, c.keyboard, c.set), c.bound);
    }
    // Moving the mouse to player 1 moves the sets with it.
    context_->mouseOwnerPort = 1;
    // Set 0 now resolves to slot 11, which has no binding until the next line adds one; the
    // binding in slot 10 no longer counts.
    EXPECT_FALSE(RyPadControlIsBound(0, 2, true, 0));
    Bind(11, 2);
    EXPECT_TRUE(RyPadControlIsBound(0, 2, true, 0));
    // Pad 3, control 5 is still bound in context_, so the false result comes from the null context
    // alone.
    RyPadContext = nullptr;
    EXPECT_FALSE(RyPadControlIsBound(3, 5, false, 0));

    RyPadSetBindingDisplay(1);
    EXPECT_EQ(ryPadBindingDisplay, 1u);
    RyPadSetBindingDisplay(0);
    EXPECT_EQ(ryPadBindingDisplay, 0u);
}

TEST_F(PadHooks, StateRefreshFindsTheRecordOfItsPort)
{
    Fill(RyPadRecords[1], 20);
    Fill(RyPadRecords[5], 50);
    Fill(RyPadRecords[2], 80);
    RyPadPorts[1] = {5, 1, 1}; // port 1 plays on pad 5
    RyPadPorts[2] = {2, 0, 0}; // a port not active is unmapped
    // Port 1 tells the two modes apart: it reads record 5 (seed 50) through its mapping and record
    // 1 (seed 20) with raw access. Port 3 has a record, but a zeroed one, so raw access refuses
    // it.
    struct Case {
        const char* name;
        int32_t port;
        uint8_t raw;
        bool present;
        uint8_t firstStick; // 0: the state keeps its own
    } cases[] = {
        {"mapped port", 1, 0, true, 50},
        {"mapped port, raw access", 1, 1, true, 20},
        {"unmapped port", 2, 0, false, 0},
        {"unmapped port, raw access", 2, 1, true, 80},
        {"unmapped port, raw access, no pad", 3, 1, false, 0},
        {"past the ports", 99, 1, false, 0},
        {"negative port", -1, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ryPadRawAccess = c.raw;
        RyPadState state{};
        state.port = c.port;
        // Starts with the present bit set so that a failed refresh has to clear it, and with bit 0
        // set to catch code that overwrites the whole word.
        state.flags = RY_PAD_STATE_PRESENT | 1u;
        EXPECT_EQ(RyPadStateRefresh(&state), c.present);
        EXPECT_EQ((state.flags & RY_PAD_STATE_PRESENT) != 0, c.present);
        EXPECT_EQ(state.flags & 1u, 1u) << "other flag bits stay";
        EXPECT_EQ(state.sticks[0], c.firstStick);
    }
    ryPadRawAccess = 0;
    RyPadState state{};
    state.port = 1;
    ASSERT_TRUE(RyPadStateRefresh(&state));
    // Seed 50 fills the shoulders with 60, 61, 62, 63 in order.
    const uint8_t analogue[4] = {60, 62, 61, 63};
    EXPECT_EQ(std::memcmp(state.analogue, analogue, 4), 0) << "the middle two exchanged";
    EXPECT_EQ(state.buttons, RY_PAD_CROSS | 50u);
    EXPECT_NE(state.flags & RY_PAD_STATE_CONNECTED, 0u);
    // A record that went away clears both bits.
    RyPadRecords[5].connected = 0;
    EXPECT_FALSE(RyPadStateRefresh(&state));
    EXPECT_EQ(state.flags & (RY_PAD_STATE_CONNECTED | RY_PAD_STATE_PRESENT), 0u);
}

TEST_F(PadHooks, BlockedInputBlanksEveryStateButTheFocus)
{
    Fill(RyPadRecords[5], 50);
    RyPadPorts[0] = {5, 1, 1};
    // Both states have port 0 and so read pad 5; only the address held in ryInputFocus sets them
    // apart.
    RyPadState focus{}, other{};
    ryInputFocus = {&focus, 1};
    EXPECT_TRUE(RyPadStateRefresh(&focus));
    EXPECT_TRUE(RyPadStateRefresh(&other)) << "still present";
    EXPECT_EQ(focus.buttons, RY_PAD_CROSS | 50u);
    EXPECT_EQ(other.buttons, 0u);
    EXPECT_EQ(other.pressed, 0u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(other.sticks[i], 127);
        EXPECT_EQ(other.analogue[i], 0);
    }
    ryInputFocus.blockInput = 0;
    // Each refresh copies from the record again, so the blanking does not outlast the block.
    EXPECT_TRUE(RyPadStateRefresh(&other));
    EXPECT_EQ(other.sticks[0], 50);
}

} // namespace
