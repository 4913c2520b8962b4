// Timed effects: ".par" files written from the format's layout and read
// through the engine's file layer, instance timing, and playback seen in the
// parts it makes in a real part pool and the voices of a real sound system.
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/effects/objects/part/TimedFxTestSupport_test.h"
#include "gameapi/effects/objects/part/PartPoolScope_test.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleGroups.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/levels/BufferedDataFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace partest;

// Gives each test an empty effect state, its own data folder and a real part pool. The camera
// count is put back afterwards because particleFrame is shared with other tests.
class TimedFxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCameras_ = particleFrame.cameraCount;
        particleFrame.cameraCount = 0;
        TimedFx_Reset();
    }
    void TearDown() override
    {
        TimedFx_Reset();
        particleFrame.cameraCount = savedCameras_;
    }
    // Writes the bytes under the test's data root and loads them by the game's own kind of path.
    // Returns the file slot, or -1 if refused.
    int32_t Load(const ParBytes& w, int32_t mode, const char* file = "t.par")
    {
        std::filesystem::create_directories(root.root() / "stuff");
        FILE* f = std::fopen((root.root() / "stuff" / file).string().c_str(), "wb");
        std::fwrite(w.b.data(), 1, w.b.size(), f);
        std::fclose(f);
        return TimedFx_LoadFile((std::string("stuff\\") + file).c_str(), mode, nullptr, 0);
    }
    // A definition made in place, in use (its object "NULL instance").
    int32_t Def(float on, float off, float rate, uint8_t slot = 0)
    {
        for (int32_t i = 0; i < TIMED_FX_DEFS; ++i) {
            TimedFxDef& d = timedFx.defs[i];
            // An empty name marks a record these tests may take, so definitions fill up from 0 in
            // the order they are made.
            if (d.name[0]) continue;
            std::snprintf(d.name, sizeof d.name, "D%d", i);
            d.objectHandles[0] = TIMED_FX_NULL_OBJECT;
            d.objectCount = 1;
            d.onTime = on;
            d.offTime = off;
            d.rate = rate;
            d.fileSlot = slot;
            // No distance limit, and a scale of 1, which marks an original, so
            // TimedFx_Housekeeping never retires it.
            d.auxDistance = 0.0f;
            d.auxOne = 1.0f;
            ++timedFx.defCount;
            return i;
        }
        return -1;
    }
    ed::test::DataRoot root;
    PartPoolScope parts;
    int32_t savedCameras_ = 0;
};

const float kAt[3] = {0.0f, 0.0f, 0.0f};

TEST_F(TimedFxTest, FieldsAbsentFromOlderVersionsTakeTheirDefaults)
{
    // The versions sit on either side of a format change: 7 and 8 for bounce, 12 and 13 for the
    // angle width, 19 and 20 for the radius.
    const struct {
        uint32_t v;
        float bounce, auxDistance, radius, trailRate1, trailRate2;
        uint8_t byte0;
        int32_t spin1;
    } cases[] = {
        {1, 0.75f, 25.0f, 0.1f, 60.0f, 60.0f, 0, -100},
        {7, 0.75f, 25.0f, 0.1f, 30.0f, 60.0f, 0, -100},
        {8, 0.5f, 25.0f, 0.1f, 30.0f, 60.0f, 0, -100},
        {12, 0.5f, 0.0f, 0.1f, 30.0f, 40.0f, 0, -100},
        {13, 0.5f, 0.0f, 0.1f, 30.0f, 40.0f, 0, 100},
        {19, 0.5f, 0.0f, 0.1f, 30.0f, 40.0f, 1, 100},
        {20, 0.5f, 0.0f, 0.3f, 30.0f, 40.0f, 1, 100},
    };
    for (const auto& c : cases) {
        // Without the reset, each later file would not land in record 0, where the checks look.
        TimedFx_Reset();
        ASSERT_EQ(Load(ParFile(c.v, {ParDef{}}), 0), 0) << c.v;
        const TimedFxDef& d = timedFx.defs[0];
        // Bounded to 16 bytes, as a name that fills its field need not have a terminator.
        EXPECT_STREQ(std::string(d.name, 16).c_str(), "Sparks") << c.v;
        EXPECT_FLOAT_EQ(d.bounce, c.bounce) << c.v;
        EXPECT_FLOAT_EQ(d.auxDistance, c.auxDistance) << c.v;
        EXPECT_FLOAT_EQ(d.radius, c.radius) << c.v;
        EXPECT_FLOAT_EQ(d.trailRate1, c.trailRate1) << c.v;
        EXPECT_FLOAT_EQ(d.trailRate2, c.trailRate2) << c.v;
        EXPECT_EQ(d.instanceBytes[0], c.byte0) << c.v;
        EXPECT_EQ(d.spinBase[1], c.spin1) << c.v;
        EXPECT_FLOAT_EQ(d.rate, 10.0f) << c.v;
        EXPECT_EQ(d.objectHandles[0], TIMED_FX_NULL_OBJECT) << c.v;
        EXPECT_EQ(d.trailType1, -1) << c.v;
        EXPECT_FLOAT_EQ(d.auxOne, 1.0f) << c.v;
        EXPECT_EQ(timedFx.defCount, 1) << c.v;
    }
}

TEST_F(TimedFxTest, ObjectAndDefinitionNamesResolveOnlyWhereTheyCanBeFound)
{
    ParDef missing;
    missing.name = "Rubble";
    missing.object = "brick";
    missing.object2 = "NULL instance";
    ParDef early;
    early.name = "Early";
    early.hitPart = "LATER"; // further down the same file
    ParDef later;
    later.name = "Later";
    later.hitPart = "rubble";
    ASSERT_EQ(Load(ParFile(20, {missing, early, later}), 0), 0);
    const TimedFxDef& r = timedFx.defs[0];
    EXPECT_EQ(r.objectHandles[0], TIMED_FX_MISSING_OBJECT); // no scene registered
    EXPECT_EQ(r.objectHandles[1], TIMED_FX_NULL_OBJECT);
    EXPECT_EQ(r.objectHandles[2], -1);
    EXPECT_EQ(r.objectScenes[0], 255);
    EXPECT_EQ(r.objectCount, 1);
    EXPECT_EQ(r.flags & TIMED_FX_FLAG_OBJECT_MISSING, TIMED_FX_FLAG_OBJECT_MISSING);
    EXPECT_EQ(timedFx.defs[1].flags & TIMED_FX_FLAG_OBJECT_MISSING, 0u);
    // Not yet read when Early was, so it stays unresolved after loading; playback looks the name
    // up again when it makes a part.
    EXPECT_EQ(timedFx.defs[1].hitPartEffect, -1);
    // Rubble was already loaded, and the search by name ignores case.
    EXPECT_EQ(timedFx.defs[2].hitPartEffect, 0);
    EXPECT_EQ(Scene_FindInstanceIndex(nullptr, "NULL instance"), TIMED_FX_NULL_OBJECT);
    EXPECT_EQ(Scene_FindInstanceIndex(nullptr, "brick"), -1);
}

TEST_F(TimedFxTest, SlotsAfterThePermanentFileSkipItsActiveWord)
{
    ASSERT_EQ(Load(ParFile(20, {}), 0), 0);
    EXPECT_TRUE(TimedFx_SlotActive(0));
    std::vector<int32_t> got;
    // One load more than the 14 slots there are, so the last has to fail.
    for (int i = 0; i < 15; ++i)
        got.push_back(Load(ParFile(20, {}), 1));
    const std::vector<int32_t> want = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, -1};
    EXPECT_EQ(got, want);
    // Releasing a level slot hands it out again.
    TimedFx_ReleaseSlot(3);
    EXPECT_EQ(Load(ParFile(20, {}), 2), 3);
}

TEST_F(TimedFxTest, BadFilesAreRefusedAndShortRecordsEndTheRead)
{
    // Versions 0 and 21 lie just outside the accepted range of 1 to 20.
    EXPECT_EQ(Load(ParFile(0, {}), 0), -1);
    EXPECT_EQ(Load(ParFile(21, {}), 0), -1);
    EXPECT_EQ(TimedFx_LoadFile("stuff\\none.par", 1, nullptr, 0), -1);
    EXPECT_EQ(TimedFx_LoadFile(nullptr, 1, nullptr, 0), -1);

    ParDef second;
    second.name = "Second";
    const ParBytes whole = ParFile(20, {ParDef{}, second});
    ParBytes w;
    // The last 4 bytes are the instance count, so cutting 40 removes 36 from the second definition
    // and leaves the first whole.
    w.b.assign(whole.b.begin(), whole.b.end() - 40); // into the second record
    // The load still succeeds and keeps the complete record; only the cut one is dropped.
    EXPECT_EQ(Load(w, 1), 1);
    EXPECT_EQ(timedFx.defCount, 1);
    EXPECT_EQ(TimedFx_FindByName("Second"), -1);
    EXPECT_EQ(TimedFx_FindByName("sparks"), 0);
}

TEST_F(TimedFxTest, PlacedInstancesFindTheirSlotsOrThePermanentDefinitions)
{
    ParDef perm;
    perm.name = "Fountain";
    ASSERT_EQ(Load(ParFile(20, {perm}), 0), 0);
    ParInst own;
    own.def = "LOCAL"; // its own slot's, any case
    own.angles[1] = 0x4000;
    ParInst permanent;
    permanent.def = "Fountain";
    ParInst wrongCase;
    wrongCase.def = "FOUNTAIN"; // permanent names compare with case
    ParInst unknown;
    unknown.def = "Nothing";
    ParDef local;
    local.name = "Local";
    ASSERT_EQ(Load(ParFile(20, {local}, {own, permanent, wrongCase, unknown}), 1), 1);
    // Of the four placed, only the slot's own name and the exact permanent name find a definition.
    ASSERT_EQ(timedFx.instanceCount, 2);
    const TimedFxInstance& a = timedFx.instances[0];
    EXPECT_EQ(a.definition, 1);
    EXPECT_EQ(a.fileSlot, 1);
    EXPECT_EQ(a.extra[0], 7);
    EXPECT_FLOAT_EQ(a.position[2], 3.0f);
    // A quarter turn about Y takes the X axis to -Z.
    EXPECT_NEAR(a.matrix[0], 0.0f, 1e-5f);
    // The sign is left open here; the check is that the X axis now lies along Z.
    EXPECT_NEAR(std::fabs(a.matrix[2]), 1.0f, 1e-5f);
    EXPECT_EQ(timedFx.instances[1].definition, 0);
    EXPECT_EQ(std::memcmp(a.quota, ParDef{}.bytes, 8), 0);

    // Slot 9 is past the level slots: only the permanent names match.
    for (int s = 2; s <= 7; ++s)
        ASSERT_EQ(Load(ParFile(20, {}), 1), s);
    ASSERT_EQ(Load(ParFile(20, {local}, {own, permanent}), 1), 9);
    // Only the permanent one was added: this file's own "Local" is not found for its instance.
    EXPECT_EQ(timedFx.instanceCount, 3);

    // Releasing a slot frees its definitions and instances.
    TimedFx_ReleaseSlot(1);
    // The instance of Fountain placed by the released file stays, because an instance belongs to
    // the slot of its definition.
    EXPECT_EQ(timedFx.instanceCount, 2);
    EXPECT_EQ(timedFx.instances[0].definition, -1);
    EXPECT_EQ(timedFx.defCount, 2);
}

TEST_F(TimedFxTest, InstancesTakeTheLowestFreeRecordUntilFortyAreInUse)
{
    const int32_t d = Def(1.0f, 0.0f, 4.0f);
    for (int i = 0; i < TIMED_FX_INSTANCES; ++i)
        ASSERT_EQ(TimedFx_AddInstance(d, kAt), i);
    EXPECT_EQ(TimedFx_AddInstance(d, kAt), -1);
    // TimedFx_Start takes its record through TimedFx_AddInstance, so it fails on a full table too.
    EXPECT_EQ(TimedFx_Start(d, kAt, 1), -1);
    EXPECT_EQ(timedFx.instanceCount, 40);
    TimedFx_FreeInstance(5);
    TimedFx_FreeInstance(12);
    // Both 5 and 12 are free; the lower one is taken.
    EXPECT_EQ(TimedFx_Start(d, kAt, 1), 5);
    EXPECT_EQ(TimedFx_Start(-1, kAt, 1), -1);
    EXPECT_EQ(TimedFx_AddInstance(d + 1, kAt), -1); // a free definition
}

TEST_F(TimedFxTest, BurstTimingFollowsTheGridOrStartsAtOnce)
{
    const int32_t d = Def(1.0f, 3.0f, 2.0f);
    const struct {
        // The cycle is 4 seconds with a period of 0.5. Clock 10.5 falls in the pause, so the start
        // is after the end; clock 8.7 falls inside the burst that runs from 8 to 9.
        float clock, burstStart, burstEnd, emitTime;
    } cases[] = {{10.5f, 12.0f, 9.0f, 11.5f}, {8.7f, 8.0f, 9.0f, 8.5f}};
    for (const auto& c : cases) {
        timedFx.clock = c.clock;
        const int32_t i = TimedFx_AddInstance(d, kAt);
        ASSERT_GE(i, 0);
        const TimedFxInstance& inst = timedFx.instances[i];
        EXPECT_FLOAT_EQ(inst.burstStart, c.burstStart) << c.clock;
        EXPECT_FLOAT_EQ(inst.burstEnd, c.burstEnd) << c.clock;
        EXPECT_FLOAT_EQ(inst.emitTime, c.emitTime) << c.clock;
        EXPECT_FLOAT_EQ(inst.cameraDistance, 9999.9f);
        EXPECT_EQ(inst.state, 1);
    }
    const int32_t fast = Def(1.0f, 0.0f, 4.0f);
    timedFx.clock = 20.0f;
    const int32_t s = TimedFx_Start(fast, kAt, 1);
    EXPECT_FLOAT_EQ(timedFx.instances[s].burstStart, 20.0f);
    // One period of 0.25 before the start, which makes the first part due at 20.
    EXPECT_FLOAT_EQ(timedFx.instances[s].emitTime, 19.75f);
    EXPECT_EQ(timedFx.instances[s].repeats, 1);

    // A rate of 0 and a period of 0 give finite times and no parts.
    const int32_t none = Def(0.0f, 0.0f, 0.0f);
    const int32_t z = TimedFx_AddInstance(none, kAt);
    EXPECT_TRUE(std::isfinite(timedFx.instances[z].burstStart));
    EXPECT_TRUE(std::isfinite(timedFx.instances[z].emitTime));
}

TEST_F(TimedFxTest, PlaybackMakesOnePartPerPeriodDue)
{
    timedFx.slotWords[8] = 1; // slot 0 active
    const int32_t d = Def(100.0f, 0.0f, 10.0f);
    timedFx.clock = 1.0f;
    int32_t i = TimedFx_AddInstance(d, kAt);
    // The frame runs from 1.0 to 1.35. A phase of 0 puts parts at 1.0, 1.1, 1.2 and 1.3, while
    // 0.07 puts them at 1.07, 1.17 and 1.27, so the count depends on where the grid falls.
    for (float phase : {0.0f, 0.02f, 0.05f, 0.07f, 0.099f}) {
        parts.Clear();
        timedFx.instances[i].emitTime = 0.9f + phase;
        timedFx.clock = 1.0f;
        TimedFx_UpdateInstances(0.35f);
        EXPECT_GE(parts.Count(), 3u) << phase;
        EXPECT_LE(parts.Count(), 4u) << phase;
    }
    ASSERT_FALSE(parts.Made().empty());
    // The part takes its gravity from the definition, which Def leaves at 0, and not from the
    // pool's defaults.
    EXPECT_FLOAT_EQ(parts.Made()[0]->gravity, 0.0f);
    EXPECT_EQ(parts.Made()[0]->modelIndex, TIMED_FX_NULL_OBJECT);

    // A slot whose active flag is clear plays nothing.
    parts.Clear();
    timedFx.slotWords[8] = 0;
    TimedFx_UpdateInstances(0.35f);
    EXPECT_TRUE(parts.Made().empty());
}

TEST_F(TimedFxTest, ScaledDefinitionsAreCopiesFoundAgainByTheirScale)
{
    // The lookup does not settle on record 0 as a match in the way it does on others, so the
    // definition under test has to come after it.
    Def(1.0f, 1.0f, 1.0f); // record 0 stays taken
    const int32_t d = Def(1.0f, 3.0f, 2.0f);
    // Thirteen characters, one more than a copy's name can keep in front of its number.
    std::strcpy(timedFx.defs[d].name, "AVeryLongName");
    timedFx.defs[d].speedY = 2.0f;
    timedFx.defs[d].gravity = -10.0f;
    timedFx.defs[d].posJitter[1] = 0.5f;
    timedFx.defs[d].rate = 7.0f;
    timedFx.clock = 42.0f;
    EXPECT_EQ(TimedFx_GetScaledDef(d, 1.0f), d);
    EXPECT_EQ(TimedFx_GetScaledDef(5, 2.0f), -1); // free

    // A scale of 3 is off by 2 from the original, above the 1.1 allowed, so a copy is made.
    const int32_t big = TimedFx_GetScaledDef(d, 3.0f);
    ASSERT_GT(big, d);
    const TimedFxDef& c = timedFx.defs[big];
    EXPECT_STREQ(c.name, ("AVeryLongNam" + std::string(big < 10 ? "00" : "0") + std::to_string(big)).c_str());
    EXPECT_FLOAT_EQ(c.speedY, 6.0f);
    EXPECT_FLOAT_EQ(c.gravity, -30.0f);
    EXPECT_FLOAT_EQ(c.posJitter[1], 1.5f);
    EXPECT_FLOAT_EQ(c.rate, 7.0f); // not a scaled field
    EXPECT_FLOAT_EQ(c.lastEmitTime, 42.0f);
    EXPECT_FLOAT_EQ(c.auxOne, 3.0f);
    EXPECT_EQ(timedFx.defCount, 3);

    // Close scales find the copy again; a copy given stands for its original.
    EXPECT_EQ(TimedFx_GetScaledDef(d, 3.2f), big);
    EXPECT_EQ(TimedFx_GetScaledDef(big, 3.0f), big);
    EXPECT_EQ(TimedFx_GetScaledDef(big, 1.0f), d);
    // Scales below 0.01 count as 0.01: within 1.1 of the original, no copy.
    EXPECT_EQ(TimedFx_GetScaledDef(d, 0.0f), d);
    EXPECT_EQ(timedFx.defCount, 3);
    // A copy whose original went is refused.
    timedFx.defs[d].name[0] = '\0';
    timedFx.defs[d].objectHandles[0] = -1;
    EXPECT_EQ(TimedFx_GetScaledDef(big, 3.0f), -1);
}

TEST_F(TimedFxTest, TheClockRebaseKeepsEveryPendingTime)
{
    const int32_t d = Def(1.0f, 3.0f, 2.0f);
    timedFx.clock = 899.5f;
    const int32_t i = TimedFx_AddInstance(d, kAt);
    timedFx.defs[d].lastEmitTime = 899.0f;
    const TimedFxInstance before = timedFx.instances[i];
    // Takes the clock from 899.5 to 900.5, past the limit, and then back by 800.
    TimedFx_Housekeeping(1.0f);
    EXPECT_FLOAT_EQ(timedFx.clock, 100.5f);
    const TimedFxInstance& after = timedFx.instances[i];
    // 900.5 is what the clock would read without the rebase, so both sides are the wait still
    // left.
    EXPECT_FLOAT_EQ(after.emitTime - timedFx.clock, before.emitTime - 900.5f);
    EXPECT_FLOAT_EQ(after.burstStart - timedFx.clock, before.burstStart - 900.5f);
    EXPECT_FLOAT_EQ(after.burstEnd - timedFx.clock, before.burstEnd - 900.5f);
    // Shifted as well, or the definition would seem to have emitted in the future.
    EXPECT_FLOAT_EQ(timedFx.defs[d].lastEmitTime, 99.0f);
}

TEST_F(TimedFxTest, ASwitchOfTwoPlaysOneBurst)
{
    timedFx.slotWords[8] = 1;
    // Clock 5 lies in the long pause of this definition's grid, so any parts must come from the
    // burst the switch starts.
    const int32_t d = Def(0.05f, 10.0f, 100.0f);
    timedFx.clock = 5.0f;
    const int32_t i = TimedFx_AddInstance(d, kAt);
    TimedFxInstance& inst = timedFx.instances[i];
    inst.kind = 1;
    inst.switchIndex = 7;
    // Off to begin with, which leaves the switch as the only thing that can start it.
    inst.state = 0;
    timedFx.switches[7] = 2;
    TimedFx_UpdateInstances(0.1f);
    EXPECT_GT(parts.Count(), 0u);
    // The 2 has been taken up and replaced by 4; the next update turns that to 0, and no second
    // burst follows.
    EXPECT_EQ(timedFx.switches[7], 4);
    EXPECT_EQ(inst.state, 0); // the burst ended within the frame
    timedFx.clock += 0.1f;
    parts.Clear();
    TimedFx_UpdateInstances(0.1f);
    EXPECT_EQ(timedFx.switches[7], 0);
    EXPECT_TRUE(parts.Made().empty());
}

TEST_F(TimedFxTest, ASuspendedGroupPlaysNothingUntilResumed)
{
    // Marks level slot 3 as in use, since a slot that is not in use cannot be paused.
    timedFx.slotWords[3] = 1;
    TimedFx_SetSlotActive(3, true);
    const int32_t d = Def(100.0f, 0.0f, 50.0f, 3);
    timedFx.clock = 5.0f;
    const int32_t i = TimedFx_AddInstance(d, kAt);
    ASSERT_GE(i, 0);
    TimedFx_UpdateInstances(0.1f);
    EXPECT_FALSE(parts.Made().empty());
    parts.Clear();

    // A small distance set by hand, so the value written by the suspension can be told from it.
    timedFx.instances[i].cameraDistance = 1.0f;
    TimedFx_SuspendGroup(3);
    EXPECT_TRUE(TimedFx_GroupPaused(3));
    EXPECT_FLOAT_EQ(timedFx.instances[i].cameraDistance, TIMED_FX_SUSPENDED_TIME);
    timedFx.clock += 0.1f;
    TimedFx_UpdateInstances(0.1f);
    EXPECT_TRUE(parts.Made().empty());

    TimedFx_ResumeGroup(3);
    EXPECT_FALSE(TimedFx_GroupPaused(3));
    // The clock went on during the pause while the emission times stood still, so parts are due as
    // soon as the group resumes.
    timedFx.clock += 0.1f;
    TimedFx_UpdateInstances(0.1f);
    EXPECT_FALSE(parts.Made().empty());

    // The game-wide group and slots not in use are never paused.
    TimedFx_SuspendGroup(0);
    TimedFx_SuspendGroup(5);
    TimedFx_SuspendGroup(-1);
    TimedFx_SuspendGroup(TIMED_FX_SLOTS);
    EXPECT_FALSE(TimedFx_GroupPaused(0));
    EXPECT_FALSE(TimedFx_GroupPaused(5));
    EXPECT_FALSE(TimedFx_GroupPaused(-1));
}

TEST_F(TimedFxTest, AReleasedSlotNoLongerHoldsItsSuspension)
{
    // A level suspended as it ends must not leave the next level loaded into
    // the same slot without its effects.
    timedFx.slotWords[3] = 1;
    TimedFx_SuspendGroup(3);
    ASSERT_TRUE(TimedFx_GroupPaused(3));
    TimedFx_ReleaseSlot(3);
    EXPECT_FALSE(TimedFx_GroupPaused(3));

    // Sets the slot up again by hand, as the next level to use it would.
    timedFx.slotWords[3] = 1;
    TimedFx_SetSlotActive(3, true);
    const int32_t d = Def(100.0f, 0.0f, 50.0f, 3);
    timedFx.clock = 5.0f;
    ASSERT_GE(TimedFx_AddInstance(d, kAt), 0);
    TimedFx_UpdateInstances(0.1f);
    EXPECT_FALSE(parts.Made().empty());
}

TEST_F(TimedFxTest, ADistantCameraLetsTimeRunWithoutParts)
{
    timedFx.slotWords[8] = 1;
    const int32_t d = Def(100.0f, 0.0f, 10.0f);
    // The camera stands first at 30, outside this limit, and later at 20, inside it.
    timedFx.defs[d].auxDistance = 25.0f;
    particleFrame.cameraCount = 1;
    particleFrame.cameras[0][0] = 30.0f;
    particleFrame.cameras[0][1] = 0.0f;
    particleFrame.cameras[0][2] = 0.0f;
    timedFx.clock = 1.0f;
    const int32_t i = TimedFx_AddInstance(d, kAt);
    const float before = timedFx.instances[i].emitTime;
    TimedFx_UpdateInstances(0.5f);
    EXPECT_TRUE(parts.Made().empty());
    // Emission time moves on without parts, so coming closer does not release the ones missed.
    EXPECT_GT(timedFx.instances[i].emitTime, before);
    particleFrame.cameras[0][0] = 20.0f;
    timedFx.clock += 0.5f;
    TimedFx_UpdateInstances(0.5f);
    EXPECT_FALSE(parts.Made().empty());
}

TEST_F(TimedFxTest, RepeatsFreeTheInstanceAfterItsBursts)
{
    timedFx.slotWords[8] = 1;
    const int32_t d = Def(0.2f, 0.3f, 10.0f);
    timedFx.clock = 2.0f;
    const int32_t i = TimedFx_Start(d, kAt, 1);
    // The limit of 20 frames makes an instance that is never freed fail the checks below instead
    // of running forever.
    for (int f = 0; f < 20 && timedFx.instances[i].definition != -1; ++f) {
        TimedFx_UpdateInstances(0.1f);
        timedFx.clock += 0.1f;
    }
    EXPECT_EQ(timedFx.instances[i].definition, -1);
    EXPECT_EQ(timedFx.instanceCount, 0);
    // Parts fall at 2.0 and 2.1. The one at 2.2 sits on the end of the burst, where rounding
    // decides, so two or three are accepted.
    EXPECT_GE(parts.Count(), 2u);
    EXPECT_LE(parts.Count(), 3u);
}

// A definition's sample plays on the instance's voice when its trigger
// comes: as each part is made, or as the burst ends; a burst that started
// before the window starts none in it.
TEST_F(TimedFxTest, SoundsPlayByTheirTriggers)
{
    struct Case {
        uint8_t trigger;
        const char* sample;
        int32_t voices;
    } cases[] = {{3, "s5", 1}, {2, "s7", 1}, {1, "s6", 0}};
    // Every case gets its own sound system and effect state, so a voice left from one cannot count
    // in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        ry::test::SoundScope sound({"s0", "s5", "s6", "s7"});
        ASSERT_TRUE(sound.ok());
        TimedFx_Reset();
        parts.Clear();
        timedFx.slotWords[8] = 1;
        const int32_t d = Def(0.25f, 10.0f, 10.0f);
        TimedFxDef& def = timedFx.defs[d];
        def.soundSamples[0] = sound.Index(c.sample);
        def.soundTriggers[0] = c.trigger;
        timedFx.clock = 1.0f;
        const int32_t i = TimedFx_Start(d, kAt, 0);
        // The burst triggers are played only for an instance marked as having sound, and starting
        // one does not set the mark.
        timedFx.instances[i].hasSound = 1;
        TimedFx_UpdateInstances(0.5f); // parts at 1.0, 1.1, 1.2; the burst ends at 1.25
        // Three parts set off trigger 3, yet one voice is expected, as they share the instance's
        // voice. Trigger 1 stays silent because TimedFx_Start sets the first burst running without
        // going through its opening step.
        EXPECT_EQ(sound.Voices(c.sample), c.voices);
        EXPECT_EQ(parts.Count(), 3u);
    }
}

TEST_F(TimedFxTest, EmitAtRateFillsTheWindow)
{
    const int32_t d = Def(1.0f, 0.0f, 10.0f);
    timedFx.clock = 3.0f;
    // Twenty a second over half a second, counting the one that falls on the end of the window.
    EXPECT_EQ(TimedFx_EmitAtRate(d, kAt, 20.0f, 0.5f, nullptr), 10);
    EXPECT_EQ(TimedFx_EmitAtRate(d, kAt, 0.0f, 0.5f, nullptr), 0);
    EXPECT_EQ(TimedFx_EmitAtRate(d + 1, kAt, 20.0f, 0.5f, nullptr), 0);
    // A negative rate means the definition's own, here 10 a second; a rate of 0 is refused above.
    EXPECT_EQ(TimedFx_EmitAtRate(d, kAt, -1.0f, 0.5f, nullptr), 5);
    // Ten and five: the two refused calls made no parts.
    EXPECT_EQ(parts.Count(), 15u);
}

TEST_F(TimedFxTest, TheFrameworkLoaderReadsThroughTheSameReader)
{
    std::filesystem::create_directories(root.root() / "stuff");
    const ParBytes w = ParFile(20, {ParDef{}});
    FILE* f = std::fopen((root.root() / "stuff" / "general.par").string().c_str(), "wb");
    std::fwrite(w.b.data(), 1, w.b.size(), f);
    std::fclose(f);
    ParticleDefinitionResult result{};
    EXPECT_EQ(Particles_LoadDefinitionFile("stuff\\general.par", 0, &result, 1), 1);
    // The file holds timed effects only, so no particle types are reported.
    EXPECT_EQ(result.typeCount, 0);
    EXPECT_EQ(TimedEffect_FindDefinition("Sparks", 0), 0);
    // This loader reports a missing file as 0, where TimedFx_LoadFile gives -1.
    EXPECT_EQ(Particles_LoadParFile("stuff\\missing.par", 1), 0);
}

} // namespace
