/*
 * Runs the water splash against a loaded effect store and a small hand-built world, and checks the
 * rumble and the placed effect it leaves behind. The fixture links world, level container and
 * effect thing, points the deep and shallow slots at known definitions and replaces the pad rumble
 * with a recorder. Rumbles are recorded as they happen; effects are read back afterwards, so a
 * test splashes, calls Sync and then looks at gSplashEffects, with Mark first where earlier
 * splashes must not count.
 */
#include "game/characters/CharacterSplash.h"
#include "game/characters/LandingEffects.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/levels/GameWorld.h"
#include "game/levels/EffectSlots.h"
#include "game/controls/GamePads.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Rumble {
    int32_t level, pattern;
    float strength;
};
// The recorder lambda captures nothing, so it writes to storage at namespace scope; SetUp empties
// both lists because they outlive a single test.
std::vector<Rumble> gSplashRumbles;
struct Started {
    int32_t definition;
    float at[3];
};
std::vector<Started> gSplashEffects;

class CharacterSplashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedRumble_ = gPadRumble;
        savedWorld_ = gCurrentWorld;
        savedDeep_ = gEffectSlots[kEffectSlotSplashDeep];
        savedShallow_ = gEffectSlots[kEffectSlotSplashShallow];
        gSplashRumbles.clear();
        gSplashEffects.clear();
        gPadRumble = [](RyPadRecord*, float, int32_t level, int32_t pattern, float strength) {
            gSplashRumbles.push_back({level, pattern, strength});
        };
        // The level's placed effects: definitions 0 to 9 of the real store.
        EffectScript_Init(false);
        std::string text;
        for (int i = 0; i < 10; ++i)
            text += "Begin splash" + std::to_string(i) + "\nParticle none 0 0 1\nEnd\n";
        EffectScriptTest_LoadText(text);
        thing_ = new VfxThing(&container_);
        thing_->set = VfxSet_Create();
        container_.vfxThing = thing_;
        world_.container = &container_;
        // Placed effects 7 (deep) and 8 (shallow).
        gEffectSlots[kEffectSlotSplashDeep] = {7, kEffectRefVfx};
        gEffectSlots[kEffectSlotSplashShallow] = {8, kEffectRefVfx};
        gCurrentWorld = &world_;
        c_ = std::make_unique<CharacterInstance>();
        c_->stateFlags = kCharPlayerControlled;
        pad_.engineRecord = &record_;
        c_->typeBlock.control = &pad_;
        // Two thirds of 1.5 over a ground of 0 puts the deep limit at a water height of 1.0; the
        // tests choose their water heights around it.
        c_->bodyHeight = 1.5f;
        c_->groundHeight = 0.0f;
    }
    void TearDown() override
    {
        gPadRumble = savedRumble_;
        gCurrentWorld = savedWorld_;
        // The container loses its pointer before the effect thing is deleted, as container_ itself
        // lives on until the fixture is destroyed.
        container_.vfxThing = nullptr;
        delete thing_;
        EffectScript_Release();
        gEffectSlots[kEffectSlotSplashDeep] = savedDeep_;
        gEffectSlots[kEffectSlotSplashShallow] = savedShallow_;
    }
    // The placed effects started since the last Mark, in instance order.
    void Mark() { marked_ = Count(); }
    // Skips the first marked_ live instances. n advances only for live ones, as the definition
    // test comes first: with marked_ 2 and three live instances, n is 0 and 1 for the skipped ones
    // and 2 for the one collected. This holds only while earlier instances stay live and keep
    // their places before the new ones.
    void Sync()
    {
        gSplashEffects.clear();
        int32_t n = 0;
        for (const VfxInstance& i : thing_->set->instances)
            if (i.definition >= 0 && n++ >= marked_)
                gSplashEffects.push_back({i.definition, {i.matrix[12], i.matrix[13], i.matrix[14]}});
    }
    int32_t Count() const
    {
        int32_t n = 0;
        for (const VfxInstance& i : thing_->set->instances)
            n += i.definition >= 0;
        return n;
    }
    PadRumbleEntry savedRumble_ = nullptr;
    LevelContainer container_{"Level", nullptr};
    VfxThing* thing_ = nullptr;
    int32_t marked_ = 0;
    WorldInfo* savedWorld_ = nullptr;
    EffectRef savedDeep_{}, savedShallow_{};
    WorldInfo world_;
    GamePadState pad_;
    RyPadRecord record_{};
    std::unique_ptr<CharacterInstance> c_;
};

// Water from two thirds of the character's height (or under its ground) is deep: the strong
// rumble and the deep splash; shallower water the light ones. The splash sits on the surface.
// The movement step's splash of a character wading in is the same splash.
TEST_F(CharacterSplashTest, TheWatersDepthChoosesTheRumbleAndTheSplash)
{
    struct Case {
        float water;
        int32_t deep;
    } cases[] = {{0.5f, 0}, {0.99f, 0}, {1.0f, 1}, {3.0f, 1}, {-0.2f, 1}};
    // The height 9 matches none of the water heights, so the check of at[1] below shows that the
    // splash takes its height from the water and only x and z from this position.
    const float at[3] = {4.0f, 9.0f, -2.0f};
    for (const bool movementStep : {false, true}) {
        for (const Case& c : cases) {
            // Both resets are done per case, so the counts of one rumble and one effect below
            // belong to this call alone.
            gSplashRumbles.clear();
            Mark();
            c_->waterHeight = c.water;
            EXPECT_EQ(Character_WaterIsDeep(c_.get()), c.deep) << c.water;
            if (movementStep)
                Character_Splash(c_.get(), at, 0, -1, 1);
            else
                EXPECT_EQ(Character_WaterSplash(c_.get(), at, 1, -1, 1), 1) << c.water;
            ASSERT_EQ(gSplashRumbles.size(), 1u) << movementStep;
            Sync();
            EXPECT_EQ(gSplashRumbles[0].pattern, 2);
            EXPECT_FLOAT_EQ(gSplashRumbles[0].strength, c.deep ? 0.3f : 0.1f);
            ASSERT_EQ(gSplashEffects.size(), 1u);
            EXPECT_EQ(gSplashEffects[0].definition, c.deep ? 7 : 8);
            EXPECT_EQ(gSplashEffects[0].at[0], 4.0f);
            EXPECT_EQ(gSplashEffects[0].at[1], c.water);
            EXPECT_EQ(gSplashEffects[0].at[2], -2.0f);
        }
    }
}

// The water code's splash names an effect slot (the big splash on entering) or -1, at the centre.
TEST_F(CharacterSplashTest, TheWaterCodesSplashTakesItsSlotAtTheCentre)
{
    // The fixture does not save this slot, so the test does, and puts it back before the first
    // ASSERT, which would leave the function early on failure.
    const EffectRef saved = gEffectSlots[kEffectSlotSplashBig];
    gEffectSlots[kEffectSlotSplashBig] = {9, kEffectRefVfx};
    c_->centre[0] = 1.0f;
    c_->centre[2] = 3.0f;
    // 0.5 is below the limit of 1.0, so the call with -1 must end at the shallow definition 8,
    // while the named slot gives 9. The null call adds neither effect nor rumble, which keeps both
    // counts at 2.
    c_->waterHeight = 0.5f;
    Character_WaterSplashAtCentre(c_.get(), 0, kEffectSlotSplashBig);
    Character_WaterSplashAtCentre(c_.get(), 1, -1);
    Character_WaterSplashAtCentre(nullptr, 0, -1);
    gEffectSlots[kEffectSlotSplashBig] = saved;
    Sync();
    ASSERT_EQ(gSplashEffects.size(), 2u);
    EXPECT_EQ(gSplashEffects[0].definition, 9);
    EXPECT_EQ(gSplashEffects[1].definition, 8);
    EXPECT_EQ(gSplashEffects[1].at[0], 1.0f);
    EXPECT_EQ(gSplashEffects[1].at[2], 3.0f);
    EXPECT_EQ(gSplashRumbles.size(), 2u);
}

TEST_F(CharacterSplashTest, WithoutSoundOrWorldOnlyWhatIsAskedHappens)
{
    const float at[3] = {0.0f, 0.0f, 0.0f};
    c_->waterHeight = 0.5f;
    EXPECT_EQ(Character_WaterSplash(c_.get(), at, 0, -1, 0), 1);
    EXPECT_TRUE(gSplashRumbles.empty());
    // A computer-driven character: no pad to rumble.
    c_->stateFlags = 0;
    EXPECT_EQ(Character_WaterSplash(c_.get(), at, 0, -1, 1), 1);
    EXPECT_TRUE(gSplashRumbles.empty());
    // No world: nothing is spawned.
    gCurrentWorld = nullptr;
    // The splashes above count as already seen from here, so the empty list below speaks for the
    // call without a world. gCurrentWorld stays null until TearDown.
    Mark();
    EXPECT_EQ(Character_WaterSplash(c_.get(), at, 0, -1, 0), 0);
    Sync();
    EXPECT_TRUE(gSplashEffects.empty());
    EXPECT_EQ(Character_WaterSplash(nullptr, at, 0, -1, 1), 0);
    EXPECT_EQ(Character_WaterSplash(c_.get(), nullptr, 0, -1, 1), 0);
    EXPECT_EQ(Character_WaterSplash(c_.get(), at, 0, -7, 0), 0);
    EXPECT_EQ(Character_WaterSplash(c_.get(), at, 0, kEffectSlots, 0), 0);
    EXPECT_EQ(Character_WaterIsDeep(nullptr), 0);
}

} // namespace
