/*
 * Runs blade passes over a small part pool and reads the outcome from the parts' live flags, the
 * recorded alert, the rumble strengths and the shared segment. The pool, alerts and rumble hook
 * are globals, so the fixture swaps in its own and puts the old ones back. The colour table test
 * and the last test work without the fixture and restore what they change themselves.
 */
#include "game/characters/BladeSweep.h"

#include "game/characters/CharacterAlert.h"
#include "game/characters/CharacterInstance.h"
#include "game/controls/GamePads.h"
#include "ry2api/rycore/rypad.h"
#include "game/actions/ActionIds.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/actions/FixedActionIds.h"
#include "gameapi/effects/objects/part/Parts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The rumble hook is a plain function pointer and cannot capture the fixture, so it reaches the
// running test's list through this pointer.
std::vector<float>* gRumbles = nullptr;

// A blade on a character of its own over the real part pool: what it bats is
// seen on the parts, its rumble on its pad and its blow on the game's alert.
class BladeSweepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before anything is replaced; TearDown restores them even after a failed check.
        savedPool_ = effectParts;
        savedAlert_ = gCurrentAlert;
        savedGeneralAlert_ = gCurrentGeneralAlert;
        savedRumble_ = gPadRumble;
        gRumbles = &rumbles;
        gPadRumble = [](RyPadRecord*, float, int32_t, int32_t, float strength) { gRumbles->push_back(strength); };
        // An empty alert has no character, so a null there later means that no blow was recorded.
        gCurrentAlert = CharacterAlert{};
        c = std::make_unique<CharacterInstance>();
        c->stateFlags = kCharInUse | kCharActive; // a live character: its blows are recorded
        c->playerIndex = -1;
        pad.engineRecord = &padRecord;
        c->typeBlock.control = &pad;
        SetLocator(0, 1.0f, 0.0f, 0.0f);
        SetLocator(1, 1.0f, 2.0f, 0.0f);
        // The centre stands four units from the blade's locators, further than the bounds of the
        // locator segment reach (x from -2 to 4). A part placed for one kind of segment therefore
        // cannot be hit by the other.
        c->centre[0] = 5.0f, c->centre[1] = 1.0f, c->centre[2] = 0.0f;
        c->bladeIntensity = 1.0f;
        // Any value other than kBladeNoColour would do, so that the reset shows.
        c->bladeColour[0] = 2;
        parts.assign(1, EffectPart{});
        // The pool holds a raw pointer into the vector, which must not grow after this.
        effectParts.parts = parts.data();
        effectParts.count = 1;
    }
    void TearDown() override
    {
        effectParts = savedPool_;
        gCurrentAlert = savedAlert_;
        gCurrentGeneralAlert = savedGeneralAlert_;
        gPadRumble = savedRumble_;
        gRumbles = nullptr;
    }
    void SetLocator(int slot, float x, float y, float z)
    {
        float* m = c->typeBlock.locators[slot];
        m[12] = x, m[13] = y, m[14] = z;
    }
    // A stranger's live part of a batted kind standing at the point.
    EffectPart& PartAt(float x, float y, float z)
    {
        // There is a single slot, so a second call replaces the earlier part, and a reference from
        // the first call then shows the new one.
        EffectPart& p = parts[0];
        p = EffectPart{};
        p.flags = PART_STATE_LIVE;
        // One of the two bits in the blade's kind mask; without a shared bit the search passes
        // over the part.
        p.collisionMask = 0x8;
        p.radius = 0.05f;
        p.endEffectType = -1;
        const float at[3] = {x, y, z};
        for (int a = 0; a < 3; ++a) {
            p.position[a] = at[a];
            // The box has to follow the position, since the search is given bounds as well as
            // points.
            p.boundsMin[a] = at[a] - 0.05f, p.boundsMax[a] = at[a] + 0.05f;
        }
        return p;
    }
    static bool Live(const EffectPart& p) { return (p.flags & PART_STATE_LIVE) != 0; }
    // The blow the game last recorded was this character's, at the point.
    bool RecordedAt(const float* at) const
    {
        // Exact comparison: the point handed over must come back unchanged.
        return gCurrentAlert.character == c.get() && gCurrentAlert.point[0] == at[0] &&
               gCurrentAlert.point[1] == at[1] && gCurrentAlert.point[2] == at[2];
    }
    std::unique_ptr<CharacterInstance> c;
    GamePadState pad;
    RyPadRecord padRecord{};
    std::vector<EffectPart> parts;
    std::vector<float> rumbles;

private:
    EffectPartPool savedPool_;
    CharacterAlert savedAlert_;
    CharacterAlert savedGeneralAlert_;
    PadRumbleEntry savedRumble_ = nullptr;
};

TEST_F(BladeSweepTest, BelowFullIntensityNothingHappens)
{
    c->bladeIntensity = 0.99f;
    c->bladeFlags = kBladeStruck | kBladeTouchesParts;
    EffectPart& p = PartAt(1.0f, 1.0f, 0.0f);
    Character_BladeUpdate(c.get(), 0, 7);
    // The strike bit would be gone if the pass had got beyond its intensity check.
    EXPECT_EQ(c->bladeFlags, kBladeStruck | kBladeTouchesParts);
    EXPECT_EQ(c->bladeColour[0], 2);
    EXPECT_TRUE(Live(p));
    EXPECT_EQ(gCurrentAlert.character, nullptr);
}

TEST_F(BladeSweepTest, WithoutTypeLocatorsTheBladeRunsFromSlotsZeroToOne)
{
    c->bladeFlags = kBladeStruck | kBladeTouchesParts;
    EffectPart& p = PartAt(1.0f, 1.0f, 0.0f); // at the blade's middle
    Character_BladeUpdate(c.get(), 0, 7);
    const BladeSegment& s = Blade_LastSegment();
    EXPECT_FLOAT_EQ(s.a[1], 0.0f);
    EXPECT_FLOAT_EQ(s.b[1], 2.0f);
    EXPECT_FLOAT_EQ(s.m[1], 1.0f);
    // The blade is 2 long: 0.25 x 2 gives the radius, and the middle at 1 plus 1.5 x 2 gives the
    // upper bound of 4.
    EXPECT_FLOAT_EQ(c->bladeRadius, 0.5f);
    EXPECT_FLOAT_EQ(s.boundsMax[1], 4.0f);
    EXPECT_EQ(c->bladeColour[0], kBladeNoColour);
    EXPECT_EQ(c->bladeFlags, kBladeTouchesParts) << "the strike flag is cleared";
    EXPECT_FALSE(Live(p)) << "the touched part is killed";
    EXPECT_TRUE(RecordedAt(s.m)) << "the blow is recorded at the blade's middle";
    // Killing a part does not rumble; deflecting one does.
    EXPECT_TRUE(rumbles.empty());

    // Only a strike left: nothing beyond the clearing.
    gCurrentAlert = CharacterAlert{};
    // A fresh live part in reach, so a search that still ran would kill it.
    EffectPart& again = PartAt(1.0f, 1.0f, 0.0f);
    c->bladeFlags = kBladeStruck;
    c->bladeColour[0] = 1;
    Character_BladeUpdate(c.get(), 0, 7);
    EXPECT_EQ(c->bladeFlags, 0);
    EXPECT_EQ(c->bladeColour[0], kBladeNoColour);
    EXPECT_TRUE(Live(again));
    EXPECT_EQ(gCurrentAlert.character, nullptr);
}

TEST_F(BladeSweepTest, ASweepingPlayersBladeWorksFromTheCentreAndBatsPartsWithoutABreakableManager)
{
    c->bladeFlags = kBladeSweeping;
    c->stateFlags |= kCharPlayerControlled;
    c->yaw = 0; // facing +z
    // z = 0.35 is the middle of a sweep that runs from 0.2 to 0.5.
    EffectPart& p = PartAt(5.0f, 1.0f, 0.35f);
    p.partFlags = 8; // a deflecting part
    Character_BladeUpdate(c.get(), 0, 7);
    // This refers to the shared segment, so after the second pass below s.a is that pass's base.
    const BladeSegment& s = Blade_LastSegment();
    EXPECT_FLOAT_EQ(s.a[0], 5.0f);
    EXPECT_NEAR(s.a[2], 0.2f, 1e-5f);
    EXPECT_NEAR(s.b[2], 0.5f, 1e-5f);
    EXPECT_NEAR(c->bladeRadius, 0.075f, 1e-5f);
    EXPECT_FALSE(Live(p)) << "batted away";
    EXPECT_EQ(rumbles, std::vector<float>{0.75f});
    // Breaking an object rumbles at the same strength but records no blow, so this check tells the
    // two apart.
    EXPECT_TRUE(RecordedAt(s.m));

    // A part that only records its attacker stays, the blow recorded at the blade's base.
    rumbles.clear();
    EffectPart& recorder = PartAt(5.0f, 1.0f, 0.35f);
    // PartAt has reset partFlags to 0; with the deflecting bit still set, the part would be batted
    // away instead.
    recorder.flags |= 16u;
    c->bladeFlags = kBladeSweeping;
    Character_BladeUpdate(c.get(), 0, 7);
    EXPECT_TRUE(Live(recorder));
    EXPECT_TRUE(RecordedAt(s.a));
    EXPECT_TRUE(rumbles.empty());
}

TEST(BladeColours, EffectsComeFromTheGameTable)
{
    std::vector<int16_t> ids(210);
    // Each value gives away its index: 1194 can come only from entry 194, which is row 1, effect
    // 1.
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<int16_t>(1000 + i);
    // The table is global, so its contents are put back for the tests that follow.
    BladeColour saved[5];
    std::copy(std::begin(gBladeColours), std::end(gBladeColours), saved);
    BladeColours_Install(ids.data(), int32_t(ids.size()));
    EXPECT_EQ(gBladeColours[0].effects[0], 1184);
    EXPECT_EQ(gBladeColours[1].effects[1], 1194);
    EXPECT_EQ(gBladeColours[3].effects[2], 1206);
    EXPECT_EQ(gBladeColours[4].gameId, -1);
    EXPECT_EQ(gBladeColours[2].blue, 255);
    std::copy(std::begin(saved), std::end(saved), gBladeColours);
}

} // namespace

// The game's own neighbours: the part pool the blade searches and the kill.
TEST(BladeSweepParts, TheBladeKillsAStrangersPartItTouchesAndSparesItsOwn)
{
    // Restored by hand at the end. EXPECT failures carry on to that line, while a failing ASSERT
    // would return before it.
    const EffectPartPool savedPool = effectParts;
    auto c = std::make_unique<CharacterInstance>();
    c->playerIndex = -1;
    c->typeBlock.locators[1][13] = 1.0f; // base at the origin, tip one up
    c->bladeIntensity = 1.0f;
    c->bladeFlags = kBladeTouchesParts;

    std::vector<EffectPart> parts(2);
    for (EffectPart& p : parts) {
        p.flags = PART_STATE_LIVE;
        p.collisionMask = 0x8; // a batted kind
        p.radius = 0.1f;
        p.position[1] = 0.5f;
        p.endEffectType = -1;
        for (int a = 0; a < 3; ++a)
            p.boundsMin[a] = p.position[a] - 0.1f, p.boundsMax[a] = p.position[a] + 0.1f;
    }
    // Both parts lie at the blade's middle and differ only in their owner, which is the
    // character's address as an integer.
    parts[0].owner = reinterpret_cast<uintptr_t>(c.get());
    effectParts.parts = parts.data();
    effectParts.count = 2;

    Character_BladeUpdate(c.get(), 0, -1);
    EXPECT_TRUE(parts[0].flags & PART_STATE_LIVE) << "its own part is never touched";
    EXPECT_FALSE(parts[1].flags & PART_STATE_LIVE) << "the stranger's part is killed";

    // A part of another kind passes through the blade.
    parts[1].flags = PART_STATE_LIVE;
    // 0x2 shares no bit with the blade's kinds 0x8000008.
    parts[1].collisionMask = 0x2;
    Character_BladeUpdate(c.get(), 0, -1);
    EXPECT_TRUE(parts[1].flags & PART_STATE_LIVE);

    // A deflecting part is batted away: it ends and a character holding its block turns to it.
    const FixedActionIds savedFixed = gFixedActions;
    gFixedActions.hold = kActionHold;
    c->typeBlock.action.id = kActionHold;
    parts[1].collisionMask = 0x8;
    parts[1].partFlags = 8;
    // Off to the side, so the yaw towards the part is not 0 and a turn can be seen. The blade's
    // radius 0.25 plus the part's 0.1 still reaches 0.3.
    parts[1].position[0] = 0.3f;
    Character_BladeUpdate(c.get(), 0, -1);
    EXPECT_FALSE(parts[1].flags & PART_STATE_LIVE);
    EXPECT_EQ(c->targetYaw, Action_YawTowards(0.3f, 0.0f));
    EXPECT_NE(c->targetYaw, 0);
    gFixedActions = savedFixed;

    effectParts = savedPool;
}
