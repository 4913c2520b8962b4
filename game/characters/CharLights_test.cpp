/*
 * Checks the character lights against real dynamic light objects, so each assertion looks at what
 * ends up in the level's light scene. The fixture swaps in its own world, character pool and clock
 * for the globals the code under test reads, and restores them afterwards. Its characters share
 * one type record, so a test edits that record, installs the lights, runs an update and inspects
 * the character's light set. Later tests cover the head and tail lights copied from placed lights,
 * including those of a cutscene actor.
 */
#include "game/characters/CharLights.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/hud/GameTimers.h"
#include "game/levels/LevelLightPool.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/DeferredLights.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace {

// Editor slot that holds the test container. The world's sceneSlots[2] names it, and LevelLight
// creates its lights through it.
constexpr int32_t kLightSlot = 11;
// A reference, so assigning to it moves the level clock itself.
float& gClock = gGameTimers.levelClock.time;

// The lights are real dynamic light objects of a level container in the
// world's light scene; the characters' model has locators 0..7, cached at the
// identity; the head light sits on locator 3 and the tail has none.
struct CharLightsTest : ::testing::Test {
    LevelContainer container{"Level", nullptr};
    DynamicLightManager manager{&container};
    std::unique_ptr<WorldInfo> world = std::make_unique<WorldInfo>();
    // The saved globals are read by member initialisers, which run before the constructor body
    // replaces them.
    WorldInfo* savedWorld = gCurrentWorld;
    float savedClock = gGameTimers.levelClock.time;
    game::test::LocatorModel model{8};
    const uint8_t headTail[2] = {3, 255};
    CharacterInstance* savedInstances = gCharacterInstances;
    int32_t savedCount = gCharacterCount;
    float savedFrameTime = Game_FrameTime;
    // The type's five light records. The one entry points at them for the whole pool, so an edit
    // here is seen by the next Build or Install of any character.
    CharHeadLight lights[5];
    CharacterParams params;
    CharListEntry entry;
    std::unique_ptr<CharacterInstance[]> pool = std::make_unique<CharacterInstance[]>(kCharacterPoolSize);
    CharLightsTest()
    {
        gClock = 0.0f;
        Game_FrameTime = 0.1f;
        EXPECT_TRUE(LevelContainer_SetManager(&container, kManagerDynamicLight, &manager));
        gLevelEditor.slots[kLightSlot].container = &container;
        world->sceneSlots[2] = kLightSlot;
        gCurrentWorld = world.get();
        params.headLights = lights;
        params.lightLocatorBlock = headTail;
        entry.params = &params;
        std::strcpy(entry.name, "Truck");
        gCharacterInstances = pool.get();
        gCharacterCount = kCharacterPoolSize;
        for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
            pool[i].entry = &entry;
            pool[i].record = &model.record;
            // No action is running, so the lights are not dark for the reason action 22 gives.
            pool[i].typeBlock.action.id = -1;
            // Elements 0, 5, 10 and 15 are the diagonal, which makes each cached locator an
            // identity matrix at the origin.
            for (float(&m)[16] : pool[i].typeBlock.locators)
                for (int32_t k = 0; k < 16; ++k)
                    m[k] = k % 5 == 0 ? 1.0f : 0.0f;
        }
    }
    ~CharLightsTest() override
    {
        // Must run while gCharacterInstances still points at this pool, since SetOf gives null for
        // a character outside it. Resetting the sets first leaves no link to the objects destroyed
        // next.
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            if (CharLightSet* s = CharLights_SetOf(&pool[i]))
                *s = CharLightSet{};
        // First is read afresh on each pass because DestroyObject takes the object out of the
        // list.
        while (manager.objects.First())
            manager.DestroyObject(static_cast<Placeable*>(manager.objects.First()), 0, 0, nullptr);
        // The container is a member of the fixture, so the editor slot must let go of it before it
        // is destroyed.
        gLevelEditor.slots[kLightSlot].container = nullptr;
        gCurrentWorld = savedWorld;
        gGameTimers.levelClock.time = savedClock;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        Game_FrameTime = savedFrameTime;
    }
    int32_t Made() const { return int32_t(manager.objects.count); }
    // A placed light of the level.
    DynamicLightObject* LevelLight(const char* name)
    {
        DynamicLightObject* o = DynamicLights_CreateObject(kLightSlot);
        if (o) {
            o->SetName(name);
            o->light.enabled = 1;
        }
        return o;
    }
};

TEST_F(CharLightsTest, ATypeWithoutValidLightRecordsGetsNoLightObjects)
{
    CharLightEffect out[5];
    EXPECT_EQ(CharLightEffects_Build(out, &params, 0), 0);
    EXPECT_EQ(CharLightEffects_Build(out, &params, 1), 5) << "all: the default records";
    EXPECT_EQ(out[0].locator, -1);
    EXPECT_FLOAT_EQ(out[0].cone, 0.82f);
    // CharLightEffect itself starts with spinSpeed 0, so the -1 shows that Build wrote the default
    // record into out.
    EXPECT_EQ(out[0].spinSpeed, -1);
    CharLights_Install(&pool[0]);
    CharLights_Update(&pool[0]);
    EXPECT_EQ(Made(), 0);

    lights[2].locator = 4;
    EXPECT_EQ(CharLightEffects_Build(out, &params, 0), 1) << "valid ones packed from the first";
    EXPECT_EQ(out[0].locator, 4);
    // Installed again because the set still holds the records from before locator 4 was given.
    CharLights_Install(&pool[0]);
    CharLights_Update(&pool[0]);
    ASSERT_EQ(Made(), 1) << "one light object in the level's light scene";
    const DynamicLightObject* made = manager.objects.First();
    EXPECT_EQ(CharLights_SetOf(&pool[0])->effects[2].light, made) << "the third record has the locator";
    EXPECT_EQ(made->light.type, 2) << "a spot";
    EXPECT_EQ(made->light.shadowKind, 2) << "the change of kind asks for a rebuild";
    EXPECT_EQ(made->light.shadowMode, 0);
    EXPECT_EQ(made->light.enabled, 1);
    // The cone value is the cosine of the angle: asin(0.82) is about 55.08 degrees, which leaves
    // about 34.92.
    EXPECT_NEAR(made->light.coneAngle, 90.0f - std::asin(0.82f) * 57.29578f, 0.01f);
    EXPECT_FLOAT_EQ(made->light.range, 2.0f);
    CharLights_Update(&pool[0]);
    EXPECT_EQ(Made(), 1) << "made on first use only";
    CharLights_ForgetAll();
    EXPECT_EQ(CharLights_SetOf(&pool[0])->effects[2].light, nullptr) << "the level's lights are gone";
    // With no slot for the light scene the update has nowhere to create a light. Made() stays at 1
    // because ForgetAll dropped the link but left the object in the manager.
    world->sceneSlots[2] = -1;
    CharLights_Update(&pool[0]);
    EXPECT_EQ(CharLights_SetOf(&pool[0])->effects[2].light, nullptr) << "a world without a light scene gets none";
    EXPECT_EQ(Made(), 1);
}

TEST_F(CharLightsTest, ClearingTheLevelsCharactersDropsTheirLightLinks)
{
    lights[0].locator = 1;
    CharLights_Install(&pool[0]);
    CharLights_Update(&pool[0]);
    ASSERT_NE(CharLights_SetOf(&pool[0])->effects[0].light, nullptr);
    // The level's light scene goes with its characters; no link may outlive it.
    CharacterPool characters;
    characters.instances = pool.get();
    CharacterPool_Clear(&characters);
    // Points the global at the pool again after the clear, so SetOf can find pool[0].
    gCharacterInstances = pool.get();
    EXPECT_EQ(CharLights_SetOf(&pool[0])->effects[0].light, nullptr);
    EXPECT_EQ(CharLights_SetOf(&pool[0])->effects[0].locator, -1);
}

TEST_F(CharLightsTest, TheGameReadsTheLocatorsFromTheTypesLightBlock)
{
    // 255 read as a signed byte is -1, no locator. The head is unset and the tail is 6, and one of
    // the two is enough for a result of 1.
    const uint8_t block[2] = {255, 6};
    int8_t pair[2] = {0, 0};
    params.lightLocatorBlock = nullptr;
    EXPECT_EQ(CharLights_GetHeadTailLocators(pair, &pool[0]), 0) << "no block: none";
    params.lightLocatorBlock = block;
    ASSERT_EQ(CharLights_GetHeadTailLocators(pair, &pool[0]), 1);
    EXPECT_EQ(pair[0], -1);
    EXPECT_EQ(pair[1], 6);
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
    // Half a second on and half off make a one second cycle, sampled at clocks 0.0 to 0.9. The
    // test needs only one step at which the two lights disagree.
    for (int32_t step = 0; step < 10; ++step) {
        gClock = float(step) * 0.1f;
        CharLights_Update(&pool[0]);
        CharLights_Update(&pool[1]);
        differ += CharLights_SetOf(&pool[0])->effects[0].light->light.enabled !=
                  CharLights_SetOf(&pool[1])->effects[0].light->light.enabled;
    }
    EXPECT_GT(differ, 0) << "index 1 is shifted by (1 + 2) x 0.666 s";
    pool[0].typeBlock.action.id = 22; // Deactivated: dark
    gClock = 0.1f;
    CharLights_Update(&pool[0]);
    EXPECT_EQ(CharLights_SetOf(&pool[0])->effects[0].light->light.enabled, 0);
}

TEST_F(CharLightsTest, TheLastLevelLightNamedLikeTheHeadLightIsCopied)
{
    // Two names match the type apart from case. The later one is told from the first by its
    // intensity of 2, and the car's light must not be picked.
    DynamicLightObject* a = LevelLight("HEADLIGHT_truck");
    DynamicLightObject* b = LevelLight("headlight_Truck");
    DynamicLightObject* other = LevelLight("headlight_car");
    ASSERT_TRUE(a && b && other);
    a->light.diffuseIntensity = 1.0f, b->light.diffuseIntensity = 2.0f;
    b->light.type = 1;
    // The length is 5, so the normalised copy points along 0.6, 0, 0.8.
    b->light.direction[0] = 3.0f, b->light.direction[1] = 0.0f, b->light.direction[2] = 4.0f;
    CharLights_CreateHeadTail(&pool[0]);
    CharLightSet* set = CharLights_SetOf(&pool[0]);
    ASSERT_NE(set->head, nullptr);
    EXPECT_EQ(set->tail, nullptr) << "no tail locator";
    // Three placed lights and one copy.
    EXPECT_EQ(Made(), 4) << "the copy is a light object of the level";
    EXPECT_FLOAT_EQ(set->head->light.diffuseIntensity, 2.0f);
    EXPECT_EQ(set->head->light.type, 1);
    EXPECT_FLOAT_EQ(set->head->light.direction[2], 0.8f) << "normalised";
    EXPECT_STREQ(set->head->GetName(), "headlight_Truck_RYHEADLIGHT_COPY");
    EXPECT_EQ(set->head->light.enabled, 1);
    EXPECT_EQ(b->light.enabled, 0) << "the level's own is switched off";
    EXPECT_EQ(a->light.enabled, 1);
    CharLights_CreateHeadTail(&pool[0]);
    EXPECT_NE(set->head, nullptr);
    EXPECT_EQ(Made(), 4) << "the old copy was destroyed before the new one was made";
    // Switching off darkens the copy but keeps the link to it.
    Character_SwitchLightsOff(&pool[0]);
    EXPECT_EQ(set->head->light.enabled, 0);
}

} // namespace

namespace {

TEST_F(CharLightsTest, ACutsceneActorSearchesItsLightsOnceAndLightsThemWithTheCutscene)
{
    DynamicLightObject* level = LevelLight("taillight_Truck");
    ASSERT_NE(level, nullptr);
    AreaRecord area;
    // Bit 30 is the area's light flag. While it is set, the update switches the actor's lights by
    // the enabled argument.
    area.flags |= 1u << 30;
    world->area = &area;
    float matrices[16 * 3] = {};
    for (int32_t k = 0; k < 3; ++k)
        matrices[16 * k] = matrices[16 * k + 5] = matrices[16 * k + 10] = matrices[16 * k + 15] = 1.0f;
    // Moves the third matrix, the tail's locator 2, to x = 4, so the light's position shows which
    // matrix was used.
    matrices[16 * 2 + 12] = 4.0f;
    CharLightPair pair;
    pair.headLocator = 1;
    pair.tailLocator = 2;
    CharLights_UpdateCutsceneActor(&pair, "Truck", matrices, 3, 0);
    EXPECT_EQ(pair.head, nullptr) << "no head light in the level";
    ASSERT_NE(pair.tail, nullptr);
    // Both bits are set: a search that found nothing counts as done, so the missing head light is
    // not looked for again.
    EXPECT_EQ(pair.searched, 3);
    EXPECT_EQ(pair.tail->light.enabled, 0) << "the cutscene has it off";
    EXPECT_EQ(level->light.enabled, 0);
    EXPECT_FLOAT_EQ(pair.tail->light.position[0], 4.0f);
    // Under an identity matrix the tail light faces along negative Z.
    EXPECT_FLOAT_EQ(pair.tail->light.direction[2], -1.0f);
    const int32_t made = Made();
    CharLights_UpdateCutsceneActor(&pair, "Truck", matrices, 3, 1);
    EXPECT_EQ(Made(), made) << "searched once";
    EXPECT_EQ(pair.tail->light.enabled, 1);
    area.flags &= ~(1u << 30);
    // Passes enabled 0 on purpose: the light staying at 1 shows that the argument is ignored while
    // the flag is clear.
    CharLights_UpdateCutsceneActor(&pair, "Truck", matrices, 3, 0);
    EXPECT_EQ(pair.tail->light.enabled, 1) << "the area's light flag is off: left as it is";
    // The area is local to this test, while the world lives until the fixture is destroyed.
    world->area = nullptr;
}

} // namespace
