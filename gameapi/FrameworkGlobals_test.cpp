// The framework's globals exist before the entry function with their values.
#include "gameapi/FrameworkGlobals.h"

#include "gameapi/EdClassDefinitions.h"
#include "gameapi/FrameworkEngine.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FrameworkGlobals, BuiltBeforeTheEntryFunctionWithTheirValues)
{
    FrameworkGlobals* g = FrameworkGlobals_Get();
    ASSERT_NE(g, nullptr); // built by the unit's static initialiser

    // Expected names and values in table order; the end entries are left out because the loop
    // below stops at them.
    const struct {
        const EdEnumEntry* list;
        std::vector<std::pair<const char*, int32_t>> want;
    } tables[] = {
        {g->lightFalloff, {{"Linear", 1}, {"InvX2", 0}}},
        {g->keyframeRepeat, {{"NOREPEAT", 0}, {"SOMEREPEAT", 1}, {"LINEAR", 2}, {"PINGPONG", 3}}},
        {g->defaultAnimSets,
         {{"DefaultUnarmedSmall", 0},
          {"DefaultUnarmedMed", 1},
          {"DefaultUnarmedLarge", 2},
          {"DefaultWeapSmall", 3},
          {"DefaultWeapMed", 4},
          {"DefaultWeapLarge", 5}}},
    };
    for (const auto& t : tables) {
        size_t i = 0;
        for (; t.list[i].name; ++i) {
            // Stops a list that is longer than expected before want is indexed past its end. The
            // count check after the loop catches one that is too short: keyframeRepeat must end
            // with i at 4.
            ASSERT_LT(i, t.want.size());
            EXPECT_STREQ(t.list[i].name, t.want[i].first);
            EXPECT_EQ(t.list[i].value, t.want[i].second);
            EXPECT_EQ(t.list[i].hash, RyStrHash(t.want[i].first));
        }
        EXPECT_EQ(i, t.want.size());
    }
    EXPECT_EQ(g->defaultAnimSets[6].value, -1);
    const EdEnumEntry* missing = EdEnum_Find(g->defaultAnimSets, "NoSuchSet");
    // The six names fill indices 0 to 5, so a miss must return the address of entry 6.
    EXPECT_EQ(missing, &g->defaultAnimSets[6]);
    EXPECT_EQ(missing->name, nullptr);
    EXPECT_EQ(EdEnum_Find(g->lightFalloff, "invx2")->value, 0);

    // Samples records built as single members and as array elements. Camera elements 0 and 12 are
    // a diagonal and an off-diagonal element of the identity matrix, hence 1 and 0.
    for (const FrameworkViewRecord* v : {&g->view, &g->views[0], &g->views[2], &g->lastView}) {
        EXPECT_FLOAT_EQ(v->camera[0], 1.0f);
        EXPECT_FLOAT_EQ(v->camera[12], 0.0f);
        EXPECT_FLOAT_EQ(v->fov, 0.75f);
        EXPECT_FLOAT_EQ(v->offsetX, 0.0f);
        EXPECT_FLOAT_EQ(v->nearPlane, 0.15f);
        EXPECT_FLOAT_EQ(v->farPlane, 10000.0f);
    }
    // From here on, one value is sampled from each of several tables, mostly at an index above 0,
    // so a shifted or shortened table is noticed.
    EXPECT_EQ(g->debugColours[2], 0xFF32CD32u);
    EXPECT_EQ(g->sizeEntries[3].first, 64);
    EXPECT_FLOAT_EQ(g->aiTuning.gravity[1], -5.0f);
    EXPECT_FLOAT_EQ(g->aiBoundingBox.halfSize[2], 0.5f);
    EXPECT_EQ(g->text.words[0], 5);
    EXPECT_EQ(g->text.text[0], 0);
    EXPECT_FLOAT_EQ(g->constants[4], -0.6f);
    EXPECT_FLOAT_EQ(g->colours[1][0], 0.49f);

    // The things the level container manager schedules, and the words the frame reads.
    EXPECT_EQ(GlobalEffects_Instance(), &g->globalEffects);
    EXPECT_EQ(CutSceneThing_Instance(), &g->cutSceneThing);
    EXPECT_STREQ(GlobalEffects_Instance()->GetName(), "GlobalEffects");
    // Written through the globals and read through the engine, which shows that the engine sees
    // this very byte. It is set back to 0 because other tests share the globals.
    g->globalEffects.particlesUnderPages = 1;
    EXPECT_EQ(gFrameworkEngine.particlesUnderPages(), 1);
    g->globalEffects.particlesUnderPages = 0;
    // Compares addresses, not values, so an engine that kept its own copy of the counter would
    // fail.
    EXPECT_EQ(gFrameworkEngine.globalEffectsLastFrame(), &g->globalEffects.lastEngineFrame);
}

TEST(FrameworkGlobals, DestroyedThenBuiltAgainOnlyByTheInitialiseCall)
{
    // A mark that a fresh build must wipe: the 9 set here has to read 0 after the globals are
    // built again.
    FrameworkGlobals_Get()->cutSceneThing.words[0] = 9;
    FrameworkGlobals_Destroy();
    EXPECT_EQ(FrameworkGlobals_Get(), nullptr);
    EXPECT_EQ(GlobalEffects_Instance(), nullptr);
    // Each of these two calls has one wrong argument, which shows that both the flag and the
    // priority are needed.
    FrameworkGlobals_Initialise(0, 0xFFFF);
    FrameworkGlobals_Initialise(1, 0);
    EXPECT_EQ(FrameworkGlobals_Get(), nullptr);
    // Also restores the globals for other tests, which expect them to exist.
    FrameworkGlobals_Initialise(1, 0xFFFF);
    ASSERT_NE(FrameworkGlobals_Get(), nullptr);
    EXPECT_EQ(FrameworkGlobals_Get()->cutSceneThing.words[0], 0);
    FrameworkGlobals* before = FrameworkGlobals_Get();
    FrameworkGlobals_Initialise(1, 0xFFFF); // a second call changes nothing
    EXPECT_EQ(FrameworkGlobals_Get(), before);
}

} // namespace
