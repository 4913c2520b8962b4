/*
 * Tests the blade pass in two ways. The fixture replaces the whole service table with an empty one
 * and lets stub callbacks log their names, so a test can check which reactions ran and in what
 * order. The later tests outside the fixture check the filling of the colour table, and run the
 * default services against a small part pool. Each changes global state and puts it back at its
 * end.
 */
#include "game/actions/BladeSweep.h"

#include "game/characters/CharacterInstance.h"
#include "game/actions/ActionIds.h"
#include "game/actions/ActionBlock.h"
#include "game/actions/FixedActionIds.h"
#include "gameapi/effects/objects/part/Parts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The services are plain function pointers, so their lambdas cannot capture the fixture; they
// reach its log through this pointer, which is set only while a test runs.
std::vector<std::string>* gCalls = nullptr;

class BladeSweepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gBladeServices;
        // Starts from an empty table: each service a test does not set answers zero or is skipped.
        gBladeServices = BladeServices{};
        gCalls = &calls;
        c = std::make_unique<CharacterInstance>();
        // The default blade stands upright from (1,0,0) to (1,2,0), so its length is 2. The centre
        // lies elsewhere, at x 5, which lets a test tell a locator segment from a sweep.
        SetLocator(0, 1.0f, 0.0f, 0.0f);
        SetLocator(1, 1.0f, 2.0f, 0.0f);
        c->centre[0] = 5.0f, c->centre[1] = 1.0f, c->centre[2] = 0.0f;
        // Exactly 1 is the lowest intensity that lets a pass run.
        c->bladeIntensity = 1.0f;
        c->bladeColour[0] = 2;
        gBladeServices.recordAttacker = [](CharacterInstance*, const float*) { gCalls->push_back("record"); };
        gBladeServices.kill = [](EffectPart*) { gCalls->push_back("kill"); };
        gBladeServices.deflect = [](EffectPart*, CharacterInstance*, int32_t effect) {
            gCalls->push_back("deflect " + std::to_string(effect));
        };
        gBladeServices.rumble = [](CharacterInstance*, float) { gCalls->push_back("rumble"); };
    }
    void TearDown() override
    {
        gBladeServices = saved_;
        gCalls = nullptr;
    }
    void SetLocator(int slot, float x, float y, float z)
    {
        // Only the position elements of the matrix are set, as the pass reads no others.
        float* m = c->typeBlock.locators[slot];
        m[12] = x, m[13] = y, m[14] = z;
    }
    std::unique_ptr<CharacterInstance> c;
    std::vector<std::string> calls;

private:
    BladeServices saved_;
};

TEST_F(BladeSweepTest, BelowFullIntensityNothingHappens)
{
    // The flags would allow a pass, so the intensity alone must stop it; the stub would log "find"
    // if the search were reached.
    c->bladeIntensity = 0.99f;
    c->bladeFlags = kBladeStruck | kBladeTouchesParts;
    gBladeServices.findTouching = [](CharacterInstance*, const BladeSegment*, float) {
        gCalls->push_back("find");
        return static_cast<EffectPart*>(nullptr);
    };
    Character_BladeUpdate(c.get(), 0, 7);
    EXPECT_EQ(c->bladeFlags, kBladeStruck | kBladeTouchesParts);
    EXPECT_EQ(c->bladeColour[0], 2);
    EXPECT_TRUE(calls.empty());
}

TEST_F(BladeSweepTest, MissingTypeLocatorsFallBackToSlotsZeroAndOne)
{
    c->bladeFlags = kBladeStruck | kBladeTouchesParts;
    // Answers 0 without writing the pointers, which forces the fallback to the character's own
    // slots.
    gBladeServices.typeLocators = [](const CharacterInstance*, int32_t, const float**, const float**) {
        return int32_t(0);
    };
    // A made-up address that is only handed from stub to stub and must never be dereferenced. It
    // is static so that the lambda can use it without a capture.
    static EffectPart* part = reinterpret_cast<EffectPart*>(uintptr_t(0x10));
    gBladeServices.findTouching = [](CharacterInstance*, const BladeSegment*, float) { return part; };
    Character_BladeUpdate(c.get(), 0, 7);
    const BladeSegment& s = Blade_LastSegment();
    EXPECT_FLOAT_EQ(s.a[1], 0.0f);
    EXPECT_FLOAT_EQ(s.b[1], 2.0f);
    EXPECT_FLOAT_EQ(s.m[1], 1.0f);
    // A quarter of length 2; the bound below is the middle 1 plus 1.5 times 2.
    EXPECT_FLOAT_EQ(c->bladeRadius, 0.5f);
    EXPECT_FLOAT_EQ(s.boundsMax[1], 4.0f);
    EXPECT_EQ(c->bladeColour[0], kBladeNoColour);
    EXPECT_EQ(c->bladeFlags, kBladeTouchesParts) << "the strike flag is cleared";
    // With partDeflects unset the part does not deflect, so it is killed and then recorded,
    // without a rumble.
    EXPECT_EQ(calls, (std::vector<std::string>{"kill", "record"}));

    // Only a strike left: nothing beyond the clearing.
    calls.clear();
    // findTouching would still return the part, so an empty log shows that the pass ended before
    // the search.
    c->bladeFlags = kBladeStruck;
    c->bladeColour[0] = 1;
    Character_BladeUpdate(c.get(), 0, 7);
    EXPECT_EQ(c->bladeFlags, 0);
    EXPECT_EQ(c->bladeColour[0], kBladeNoColour);
    EXPECT_TRUE(calls.empty());
}

TEST_F(BladeSweepTest, ASweepingHitWorksFromTheCentreAndBatsPartsWithoutABreakableManager)
{
    c->bladeFlags = kBladeSweeping;
    gBladeServices.playerControlled = [](const CharacterInstance*) { return int32_t(1); };
    // Yaw 0 faces +z, so the segment's ends differ from the centre in z only.
    gBladeServices.drawnYaw = [](const CharacterInstance*) { return uint16_t(0); };
    static EffectPart* part = reinterpret_cast<EffectPart*>(uintptr_t(0x10));
    gBladeServices.findTouching = [](CharacterInstance*, const BladeSegment*, float) { return part; };
    gBladeServices.partDeflects = [](const EffectPart*) { return int32_t(1); };
    // hitAlongSegment is still unset here, which stands for having no breakables, and the pass
    // must go on to the parts.
    Character_BladeUpdate(c.get(), 0, 7);
    const BladeSegment& s = Blade_LastSegment();
    EXPECT_FLOAT_EQ(s.a[0], 5.0f);
    EXPECT_NEAR(s.a[2], 0.2f, 1e-5f);
    EXPECT_NEAR(s.b[2], 0.5f, 1e-5f);
    // The ends are 0.3 apart, and a quarter of that is 0.075.
    EXPECT_NEAR(c->bladeRadius, 0.075f, 1e-5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"deflect 7", "rumble", "record"}));

    // A breakable hit along the segment ends the pass there.
    calls.clear();
    gBladeServices.hitAlongSegment = [](CharacterInstance*, const BladeSegment*, float) { return int32_t(1); };
    gBladeServices.spawn = [](int32_t, const float*) { gCalls->push_back("spawn"); };
    // The sweeping flag is still set, as a pass does not clear it. The part could still be found,
    // so the missing "deflect" and "record" prove the early end; the three spawns are the two ends
    // and the middle.
    Character_BladeUpdate(c.get(), 0, 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"spawn", "spawn", "spawn", "rumble"}));
}

TEST_F(BladeSweepTest, APlayersSuperBladeSparksPurple)
{
    // Static for the lambda's sake, so it outlives the test and has to be emptied first.
    static std::vector<int32_t> spawned;
    spawned.clear();
    const BladeColour savedPurple = gBladeColours[3];
    // An id different from the 7 passed in shows which of the two effects was used.
    gBladeColours[3].effects[0] = 44;
    gBladeServices.hasPlayerSlot = [](const CharacterInstance*) { return int32_t(1); };
    gBladeServices.playerControlled = [](const CharacterInstance*) { return int32_t(1); };
    gBladeServices.hitAlongSegment = [](CharacterInstance*, const BladeSegment*, float) { return int32_t(1); };
    gBladeServices.spawn = [](int32_t effect, const float*) { spawned.push_back(effect); };
    gBladeServices.superBlade = [](const CharacterInstance* ch) { return int32_t(ch->powerUpTimer > 0.0f); };
    c->bladeFlags = kBladeSweeping;
    Character_BladeUpdate(c.get(), 0, 7);
    c->powerUpTimer = 1.0f;
    c->bladeFlags = kBladeSweeping;
    Character_BladeUpdate(c.get(), 0, 7);
    gBladeColours[3] = savedPurple;
    // Three sparks per hit: the caller's effect without the power-up, then the purple row's while
    // its timer runs.
    EXPECT_EQ(spawned, (std::vector<int32_t>{7, 7, 7, 44, 44, 44}));
}

TEST(BladeColours, EffectsComeFromTheGameTable)
{
    // Long enough for the highest entry read, 206. Each value is 1000 plus its index, so a result
    // names the entry it came from.
    std::vector<int16_t> ids(210);
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<int16_t>(1000 + i);
    BladeColour saved[5];
    std::copy(std::begin(gBladeColours), std::end(gBladeColours), saved);
    BladeColours_Install(ids.data(), int32_t(ids.size()));
    EXPECT_EQ(gBladeColours[0].effects[0], 1184);
    // Row 1, effect 1 is entry 184 + 2 + 8 = 194.
    EXPECT_EQ(gBladeColours[1].effects[1], 1194);
    EXPECT_EQ(gBladeColours[3].effects[2], 1206);
    // The last row and the colours must survive the filling.
    EXPECT_EQ(gBladeColours[4].gameId, -1);
    EXPECT_EQ(gBladeColours[2].blue, 255);
    std::copy(std::begin(saved), std::end(saved), gBladeColours);
}

} // namespace

// The game's own neighbours: the part pool the blade searches and the kill.
TEST(BladeSweepParts, TheBladeKillsAStrangersPartItTouchesAndSparesItsOwn)
{
    // No service is replaced in this test, so the pass runs through the default table.
    const BladeServices saved = gBladeServices;
    const EffectPartPool savedPool = effectParts;
    auto c = std::make_unique<CharacterInstance>();
    c->playerIndex = -1;
    // Length 1 gives the blade a radius of 0.25 around the middle at y 0.5, where both parts are
    // placed.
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
        // The bounds are filled in by hand because no part update runs here to derive them from
        // the position.
        for (int a = 0; a < 3; ++a)
            p.boundsMin[a] = p.position[a] - 0.1f, p.boundsMax[a] = p.position[a] + 0.1f;
    }
    // The two parts differ only in their owner, so ownership alone decides which one is killed.
    parts[0].owner = reinterpret_cast<uintptr_t>(c.get());
    // The pool borrows the local vector's memory, so the saved pool has to be put back before the
    // test returns.
    effectParts.parts = parts.data();
    effectParts.count = 2;

    Character_BladeUpdate(c.get(), 0, -1);
    EXPECT_TRUE(parts[0].flags & PART_STATE_LIVE) << "its own part is never touched";
    EXPECT_FALSE(parts[1].flags & PART_STATE_LIVE) << "the stranger's part is killed";

    // A part of another kind passes through the blade.
    parts[1].flags = PART_STATE_LIVE;
    // 0x2 shares no bit with the kinds the blade looks for. The touching flag is still set from
    // the first pass.
    parts[1].collisionMask = 0x2;
    Character_BladeUpdate(c.get(), 0, -1);
    EXPECT_TRUE(parts[1].flags & PART_STATE_LIVE);

    // A deflecting part is batted away: it ends and a character holding its block turns to it.
    const FixedActionIds savedFixed = gFixedActions;
    gFixedActions.hold = kActionHold;
    c->typeBlock.action.id = kActionHold;
    parts[1].collisionMask = 0x8;
    parts[1].partFlags = 8;
    // Off to the side, so that the turn has a direction. The blade's radius 0.25 and the part's
    // 0.1 add up to 0.35, more than the 0.3 between them.
    parts[1].position[0] = 0.3f;
    Character_BladeUpdate(c.get(), 0, -1);
    EXPECT_FALSE(parts[1].flags & PART_STATE_LIVE);
    EXPECT_EQ(c->targetYaw, Action_YawTowards(0.3f, 0.0f));
    // Guards against a pass by accident: a yaw that was never written would be 0 too.
    EXPECT_NE(c->targetYaw, 0);
    gFixedActions = savedFixed;

    effectParts = savedPool;
    gBladeServices = saved;
}
