/*
 * Checks the character lights against fake engine hooks: lights are made in a local list, level
 * lights come from another, and the clock is a plain variable. The fixture points the global
 * character pool at its own array, because light sets are found by a character's address in that
 * pool. Each test changes the type's light records or the level list, runs the install or update
 * calls and reads the resulting light objects.
 */
#include "game/actions/CharLights.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/support/GameMaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace {

// A deque, because adding at the end leaves the addresses of earlier lights valid, and the light
// sets hold on to them.
std::deque<CharLightObject> gMade;
std::vector<CharLightObject*> gLevel;
float gClock = 0.0f;

struct CharLightsTest : ::testing::Test {
    // These initialisers run before the constructor body, so they hold the values from before the
    // test.
    CharLightServices saved = gCharLightServices;
    CharacterInstance* savedInstances = gCharacterInstances;
    int32_t savedCount = gCharacterCount;
    float savedFrameTime = Game_FrameTime;
    CharHeadLight lights[5];
    CharacterParams params;
    CharListEntry entry;
    std::unique_ptr<CharacterInstance[]> pool = std::make_unique<CharacterInstance[]>(kCharacterPoolSize);
    CharLightsTest()
    {
        gMade.clear();
        gLevel.clear();
        gClock = 0.0f;
        Game_FrameTime = 0.1f;
        gCharLightServices = CharLightServices{};
        gCharLightServices.createLight = [] { return &gMade.emplace_back(); };
        gCharLightServices.levelLightCount = [] { return int32_t(gLevel.size()); };
        gCharLightServices.levelLight = [](int32_t i) { return gLevel[size_t(i)]; };
        gCharLightServices.levelClock = [] { return gClock; };
        gCharLightServices.headTailLocators = [](const CharacterInstance*, int8_t* out) { out[0] = 3, out[1] = -1; };
        // An identity matrix for any locator: lights sit at the origin and keep their
        // untransformed direction.
        gCharLightServices.locatorMatrix = [](const CharacterInstance*, int32_t, float* m) {
            std::memset(m, 0, 16 * sizeof(float));
            m[0] = m[5] = m[10] = m[15] = 1.0f;
            return true;
        };
        params.headLights = lights;
        entry.params = &params;
        std::strcpy(entry.name, "Truck");
        gCharacterInstances = pool.get();
        gCharacterCount = kCharacterPoolSize;
        for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
            pool[i].entry = &entry;
            pool[i].typeBlock.action.id = -1;
        }
    }
    ~CharLightsTest() override
    {
        // The sets are static in the tested code and would carry pointers to this test's lights
        // into the next one. They are cleared while gCharacterInstances still points at the pool,
        // since CharLights_SetOf needs that address.
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            if (CharLightSet* s = CharLights_SetOf(&pool[i]))
                *s = CharLightSet{};
        gCharLightServices = saved;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        Game_FrameTime = savedFrameTime;
    }
};

TEST_F(CharLightsTest, ATypeWithoutValidLightRecordsGetsNoLightObjects)
{
    CharLightEffect out[5];
    EXPECT_EQ(CharLightEffects_Build(out, &params, 0), 0);
    EXPECT_EQ(CharLightEffects_Build(out, &params, 1), 5) << "all: the default records";
    EXPECT_EQ(out[0].locator, -1);
    EXPECT_FLOAT_EQ(out[0].cone, 0.82f);
    EXPECT_EQ(out[0].spinSpeed, -1);
    CharLights_Install(&pool[0]);
    CharLights_Update(&pool[0]);
    EXPECT_TRUE(gMade.empty());

    lights[2].locator = 4;
    EXPECT_EQ(CharLightEffects_Build(out, &params, 0), 1) << "valid ones packed from the first";
    EXPECT_EQ(out[0].locator, 4);
    CharLights_Install(&pool[0]);
    CharLights_Update(&pool[0]);
    // The other four effects still have locator -1, so one light is made although the full set was
    // built.
    ASSERT_EQ(gMade.size(), 1u);
    EXPECT_EQ(gMade[0].kind, 2) << "a spot";
    EXPECT_NEAR(gMade[0].coneDegrees, 90.0f - std::asin(0.82f) * 57.29578f, 0.01f);
}

TEST_F(CharLightsTest, BlinkingLightsOfDifferentCharactersBlinkOutOfPhase)
{
    lights[0].locator = 1;
    lights[0].flashOnTime = 0.5f;
    lights[0].flashOffTime = 0.5f;
    lights[0].yrotSpeed = 0;
    CharLights_Install(&pool[0]);
    CharLights_Install(&pool[1]);
    int32_t differ = 0;
    // At step 0 character 0 has phase 0 and is lit, while character 1 has 1.998 modulo 1, or
    // 0.998, and is dark, so the counter rises at once.
    for (int32_t step = 0; step < 10; ++step) {
        gClock = float(step) * 0.1f;
        CharLights_Update(&pool[0]);
        CharLights_Update(&pool[1]);
        differ += CharLights_SetOf(&pool[0])->effects[0].light->lit != CharLights_SetOf(&pool[1])->effects[0].light->lit;
    }
    EXPECT_GT(differ, 0) << "index 1 is shifted by (1 + 2) x 0.666 s";
    pool[0].typeBlock.action.id = 22; // Deactivated: dark
    // Phase 0.1 is in the lit half for character 0, so a dark light here comes from the action and
    // not from the blink.
    gClock = 0.1f;
    CharLights_Update(&pool[0]);
    EXPECT_EQ(CharLights_SetOf(&pool[0])->effects[0].light->lit, 0);
}

TEST_F(CharLightsTest, TheLastLevelLightNamedLikeTheHeadLightIsCopied)
{
    CharLightObject a, b, other;
    std::strcpy(a.name, "HEADLIGHT_truck");
    std::strcpy(b.name, "headlight_Truck");
    std::strcpy(other.name, "headlight_car");
    a.intensity = 1.0f, b.intensity = 2.0f;
    a.lit = b.lit = other.lit = 1;
    // The car light is last but has another name, so b is the last match; a matches too, because
    // case is ignored.
    gLevel = {&a, &b, &other};
    CharLights_CreateHeadTail(&pool[0]);
    CharLightSet* set = CharLights_SetOf(&pool[0]);
    ASSERT_NE(set->head, nullptr);
    EXPECT_EQ(set->tail, nullptr) << "no tail locator";
    EXPECT_FLOAT_EQ(set->head->intensity, 2.0f);
    EXPECT_STREQ(set->head->name, "headlight_Truck_RYHEADLIGHT_COPY");
    EXPECT_EQ(set->head->lit, 1);
    EXPECT_EQ(b.lit, 0) << "the level's own is switched off";
    EXPECT_EQ(a.lit, 1);
    Character_SwitchLightsOff(&pool[0]);
    EXPECT_EQ(set->head->lit, 0);
}

} // namespace

namespace {

TEST_F(CharLightsTest, ACutsceneActorSearchesItsLightsOnceAndLightsThemWithTheCutscene)
{
    CharLightObject level;
    std::strcpy(level.name, "taillight_Truck");
    level.lit = 1;
    gLevel = {&level};
    // The fixture does not save the current world, so this test does it itself.
    WorldInfo* savedWorld = gCurrentWorld;
    auto world = std::make_unique<WorldInfo>();
    AreaRecord area;
    area.flags |= 1u << 30;
    world->area = &area;
    gCurrentWorld = world.get();
    float matrices[16 * 3] = {};
    for (int32_t k = 0; k < 3; ++k)
        matrices[16 * k] = matrices[16 * k + 5] = matrices[16 * k + 10] = matrices[16 * k + 15] = 1.0f;
    // Matrix 2 belongs to the tail's locator, and element 12 is its x translation, which should
    // come out as the light's position.
    matrices[16 * 2 + 12] = 4.0f;
    CharLightPair pair;
    pair.headLocator = 1;
    pair.tailLocator = 2;
    CharLights_UpdateCutsceneActor(&pair, "Truck", matrices, 3, 0);
    EXPECT_EQ(pair.head, nullptr) << "no head light in the level";
    ASSERT_NE(pair.tail, nullptr);
    // Both bits, 1 for the head and 2 for the tail, are set even though the head search found
    // nothing.
    EXPECT_EQ(pair.searched, 3);
    EXPECT_EQ(pair.tail->lit, 0) << "the cutscene has it off";
    EXPECT_FLOAT_EQ(pair.tail->position[0], 4.0f);
    EXPECT_FLOAT_EQ(pair.tail->direction[2], -1.0f);
    const size_t made = gMade.size();
    CharLights_UpdateCutsceneActor(&pair, "Truck", matrices, 3, 1);
    EXPECT_EQ(gMade.size(), made) << "searched once";
    EXPECT_EQ(pair.tail->lit, 1);
    // The next call passes enabled as 0, so a light that stays lit shows that the call left it
    // alone.
    area.flags &= ~(1u << 30);
    CharLights_UpdateCutsceneActor(&pair, "Truck", matrices, 3, 0);
    EXPECT_EQ(pair.tail->lit, 1) << "the area's light flag is off: left as it is";
    gCurrentWorld = savedWorld;
}

} // namespace
