#include "game/actions/ActionTypes.h"
#include "game/levels/EffectSlotScope_test.h"
#include "game/camera/GameCamera.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/aiscript/AISpawners.h"
#include "game/characters/AnimationIds.h"
#include "game/characters/CharacterAnimation.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterPose.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/CharacterUpdate.h"
#include "game/characters/HitPoints.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharTypeStreaming.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GizmoDoorGame.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/ZoneVisibility.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "game/hud/GameTimers.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTestSupport_test.h"
#include "game/controls/GamePads.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/chartypes/CharCollection.h"
#include "game/extras/Extras.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/charsys/CharInstance.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <cmath>
#include <memory>
#include <set>

using namespace chartest;

namespace {

class CharacterServicesDefaultsTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        gCharacterServices = CharacterServices_Defaults();
        definition.defaultLayers = 0x5;
        record.definition = &definition;
        record.id = 0;
        table_ = std::make_unique<chartypes::test::RecordTableScope>(4, std::initializer_list<CharRecord*>{&record});
    }
    CharDefinition definition;
    CharRecord record;
    std::unique_ptr<chartypes::test::RecordTableScope> table_;
};

bool Listed(const CharInst* inst)
{
    for (const CharInst* i = CharInst_First(); i; i = i->globalNext)
        if (i == inst)
            return true;
    return false;
}

// Setting a character up for its type gives it a character-system instance of
// the type's definition, owned by the character; a second set-up replaces it.
TEST_F(CharacterServicesDefaultsTest, SetUpCreatesAndReplacesTheCharacterSystemInstance)
{
    CharacterInstance* c = &pool->instances[0];
    const float at[3] = {1.0f, 0.0f, 2.0f};
    ASSERT_EQ(Character_SetUpForType(c, 0, 0, at), 1);
    CharInst* first = c->animation.instance;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->charDef, &definition);
    EXPECT_EQ(first->owner, c);
    EXPECT_EQ(c->layerMask, 0x5u) << "the definition's default layers";
    EXPECT_EQ(definition.instanceCount, 1);
    EXPECT_TRUE(Listed(first));

    ASSERT_EQ(Character_SetUpForType(c, 0, 0, at), 1);
    ASSERT_NE(c->animation.instance, nullptr);
    EXPECT_EQ(definition.instanceCount, 1);
    EXPECT_TRUE(Listed(c->animation.instance));

    Character_FreeCharInst(c->animation.instance);
    c->animation.instance = nullptr;
    EXPECT_EQ(definition.instanceCount, 0);
}

// The extras a character asks about by index answer from the game's list.
TEST_F(CharacterServicesDefaultsTest, ExtraByIndexReadsTheGameList)
{
    ExtrasState saved = gExtras;
    ExtraDefinition d{};
    ExtraRecord list[3] = {};
    list[0].definition = &d;
    list[1].definition = &d;
    list[1].on = 1;
    gExtras.list = list;
    gExtras.count = 2;
    EXPECT_EQ(Extras_RowIsOn(0), 0);
    EXPECT_EQ(Extras_RowIsOn(1), 1);
    EXPECT_EQ(Extras_RowIsOn(2), 0);
    EXPECT_EQ(Extras_RowIsOn(-1), 0);
    gExtras = saved;
}

// The AI asks for a type's definition: the one of the type's loaded record.
TEST_F(CharacterServicesDefaultsTest, TheAIFindsTheDefinitionOfALoadedType)
{
    EXPECT_EQ(AIGame_GetCharDefOfType(0), &definition);
    EXPECT_EQ(AIGame_GetCharDefOfType(1), nullptr) << "a listed type without a loaded record";
    EXPECT_EQ(AIGame_GetCharDefOfType(4), nullptr) << "past the list";
}

// Deactivating a character that controls another kills the controlled one.
TEST_F(CharacterServicesDefaultsTest, DeactivatingAControllerKillsWhatItControls)
{
    CharacterInstance* c = &pool->instances[0];
    CharacterInstance* ridden = &pool->instances[1];
    const float at[3] = {};
    ASSERT_EQ(Character_SetUpForType(c, 0, 0, at), 1);
    ASSERT_EQ(Character_SetUpForType(ridden, 0, 0, at), 1);
    ridden->hitPoints = 3;
    c->typeBlock.controller = ridden;
    Character_Deactivate(c);
    EXPECT_EQ(ridden->hitPoints, 0);
    for (CharacterInstance* k : {c, ridden}) {
        Character_FreeCharInst(k->animation.instance);
        k->animation.instance = nullptr;
    }
}

// A type that cannot be loaded on demand is flagged, so streaming passes it over.
TEST_F(CharacterServicesDefaultsTest, ATypeThatFailsToLoadIsFlagged)
{
    CharBits_Init();
    ASSERT_EQ(gCharListCount, 4);
    EXPECT_NE(Character_LoadedRecord(0), nullptr);
    EXPECT_EQ(Character_LoadedRecord(2), nullptr);
    EXPECT_EQ(CharTypes_LoadOnDemand(2, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(CharFlags_Test(2), 1);
    EXPECT_EQ(CharFlags_Test(1), 0);
    CharBits_Init();
}


// A type whose definition has real animation entries: idle, a walk, a build
// with game data, idle variations of both stances, and one entry never loaded.
// A tag or a switch blends the default game camera; a character whose scene
// zone is out of view runs at an eighth.
TEST_F(CharacterServicesDefaultsTest, ASwitchBlendsTheCameraAndAZoneOutOfViewThrottles)
{
    Keep(gGameCamDefault);
    auto camera = std::make_unique<GameCamera>();
    *camera = GameCamera{};
    camera->mode = 1;
    CharacterInstance* c = Take();
    c->visible = 1;
    gGameCamDefault = camera.get();
    GameCam_StartBlend(nullptr, 1.0f, 0.0f, 1);
    EXPECT_EQ(camera->blendStarted, 1);
    EXPECT_FLOAT_EQ(camera->blendDuration, 1.0f);

    // A character whose scene zone the level's visibility table has out of view runs at an eighth.
    Keep(ZoneVisibilityTable);
    Keep(ZoneVisibilityCount);
    uint8_t zones[3] = {1, 0, 1};
    ZoneVisibilityTable = zones;
    ZoneVisibilityCount = 3;
    c->sceneZone = 1;
    EXPECT_EQ(Character_ThrottleDivider(c), 8);
    c->sceneZone = 2;
    EXPECT_EQ(Character_ThrottleDivider(c), 1);
    ZoneVisibilityTable = nullptr;
    c->sceneZone = 1;
    EXPECT_EQ(Character_ThrottleDivider(c), 1) << "without a table every zone is seen";
}

// The characters measure their distance from the default game camera's eye;
// their blob shadows fade out between the level's two fade distances.
TEST_F(CharacterServicesDefaultsTest, CharactersMeasureTheirCameraDistanceFromTheDefaultCamerasEye)
{
    Keep(gGameCamDefault);
    Keep(gCharacterLevel);
    auto camera = std::make_unique<GameCamera>();
    *camera = GameCamera{};
    camera->eye[2] = -7.5f;
    CharacterInstance* c = Take();
    c->position[0] = c->position[1] = c->position[2] = 0.0f;
    gGameCamDefault = nullptr;
    float eye[3] = {};
    EXPECT_EQ(GameCam_DefaultEye(eye), 0) << "no camera yet";
    gGameCamDefault = camera.get();
    ASSERT_EQ(GameCam_DefaultEye(eye), 1);
    EXPECT_FLOAT_EQ(eye[2], -7.5f);
    Characters_UpdateCameraDistance();
    EXPECT_FLOAT_EQ(c->cameraDistance, 7.5f);
}

// A type is placed when the game's placement table has a record of it.
TEST_F(CharacterServicesDefaultsTest, APlacedTypeHasARecordInThePlacementTable)
{
    Keep(gCollection.records);
    Keep(gCollection.count);
    CollectionRecord records[2];
    records[0].type = 12;
    records[1].type = 40;
    gCollection.records = records;
    gCollection.count = 2;
    EXPECT_EQ(IdTable28_Find(40), 1);
    EXPECT_EQ(IdTable28_Find(13), -1);
    gCollection.records = nullptr;
    gCollection.count = 0;
    EXPECT_EQ(IdTable28_Find(12), -1) << "no table";
}

class CharacterAnimDefaultsTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gFramePhases);
        Keep(gFramePhasesEnabled);
        gCharacterServices = CharacterServices_Defaults();
        gCharSysGlobals->entryGameDataClass = &gameClass;
        Add({.action = kAnimIdle, .entryFrame = 0, .exitFrame = 31}, nullptr);
        Add({.action = kAnimWalk, .entryFrame = 0, .exitFrame = 31}, nullptr);
        build.minCycles = build.maxCycles = 3;
        Add({.action = kAnimBuild, .entryFrame = 0, .exitFrame = 31, .blendOut = 0.25f}, &build);
        plainVariation.flags = 0x10;
        Add({.action = kPlainVariation, .exitFrame = 16}, &plainVariation);
        weaponVariation.flags = 0x10 | (0x20 << 16);
        Add({.action = kWeaponVariation, .exitFrame = 16}, &weaponVariation);
        stanceOnly.flags = 0x20 << 16; // a stance without the variation flag
        Add({.action = kStanceOnly, .exitFrame = 16}, &stanceOnly);
        world.Add({.action = kNotLoaded});
        world.definition.defaultLayers = 0x3;
        record.definition = &world.definition;
        record.id = 0;
        table_ = std::make_unique<chartypes::test::RecordTableScope>(4, std::initializer_list<CharRecord*>{&record});
    }
    void TearDown() override
    {
        for (CharacterInstance* c : made)
            if (c->animation.instance) {
                Character_FreeCharInst(c->animation.instance);
                c->animation.instance = nullptr;
            }
        for (auto& e : world.entries)
            e->gameData = {};
        CharacterLevelTest::TearDown();
    }

    void Add(const charsys::test::EntryFields& fields, GameAnimData* data)
    {
        CharAnimEntry* e = world.Add(fields);
        e->loaded = 1;
        if (data) {
            e->gameData.classRecord = &gameClass;
            e->gameData.object = data;
        }
    }

    // A character set up for the type, its controller on the idle.
    CharacterInstance* Make()
    {
        CharacterInstance* c = Take();
        const float at[3] = {};
        EXPECT_EQ(Character_SetUpForType(c, 0, 0, at), 1);
        made.push_back(c);
        CharAnim_SetNow(&c->animation, kAnimIdle);
        return c;
    }

    static constexpr int32_t kPlainVariation = 300, kWeaponVariation = 301, kStanceOnly = 302, kNotLoaded = 303;
    std::unique_ptr<chartypes::test::RecordTableScope> table_;
    charsys::test::CharWorld world;
    EdClassRecord gameClass{};
    GameAnimData build, plainVariation, weaponVariation, stanceOnly;
    CharRecord record;
    std::vector<CharacterInstance*> made;
};

// The animation step drives the controller: the frame moves on by the frame
// time at 30 frames a second, a new base action starts on the engine
// instance, and the instance's layers become the character's.
TEST_F(CharacterAnimDefaultsTest, TheAnimationStepAdvancesTheControllerAndStartsTheNextAction)
{
    CharacterInstance* c = Make();
    ASSERT_NE(c->animation.instance, nullptr);
    Game_FrameTime = 1.0f / 30.0f;
    Character_UpdateAnimation(c);
    EXPECT_EQ(c->animation.current, kAnimIdle);
    EXPECT_NEAR(c->animation.frame, 2.0f, 1e-4f);
    Game_FrameTime = 0.1f;
    Character_UpdateAnimation(c);
    EXPECT_NEAR(c->animation.frame, 5.0f, 1e-4f);

    c->animation.instance->layerMask = 0x9;
    c->animation.next = kAnimWalk;
    Character_UpdateAnimation(c);
    EXPECT_NE(c->animation.events & 0x4, 0) << "the walk was started";
    EXPECT_EQ(c->animation.instance->stateHead->entry->actionNumber, kAnimWalk);
    EXPECT_EQ(c->layerMask, 0x9u);
}

// A build that starts part-way begins at one of its 0.3 s points: the build
// lasts 1.0 s at 30 frames a second, so its four start frames are 1, 10, 19
// and 28, and bit 16 of the state word tells an odd point from an even one.
TEST_F(CharacterAnimDefaultsTest, ABuildStartsAtOneOfItsRestartPoints)
{
    std::set<int32_t> seen;
    CharacterInstance* c = Make();
    Game_FrameTime = 1.0f / 30.0f;
    for (int32_t round = 0; round < 24; ++round) {
        CharAnim_SetNow(&c->animation, kAnimIdle);
        c->animation.next = kAnimBuild;
        Character_UpdateAnimation(c);
        ASSERT_NE(c->animation.events & 0x4, 0);
        const float frame = c->animation.frame;
        const int32_t k = static_cast<int32_t>(std::lround((frame - 1.0f) / 9.0f));
        ASSERT_TRUE(k >= 0 && k <= 3) << frame;
        EXPECT_FLOAT_EQ(frame, 1.0f + 9.0f * static_cast<float>(k));
        EXPECT_EQ((c->typeBlock.flags3800 >> 16) & 1u, static_cast<uint32_t>(k & 1));
        seen.insert(k);
    }
    EXPECT_GT(seen.size(), 1u) << "the point is drawn at random";
}

// Idle timing reads the definition: a fixed three cycles of a 1.0 s animation
// with a 0.25 s blend-out; an animation without cycle data idles 8 to 15 s,
// and so does one the definition has not loaded.
TEST_F(CharacterAnimDefaultsTest, IdleDurationsComeFromTheDefinition)
{
    CharacterInstance* c = Make();
    Character_SetIdle(c, 0, kAnimBuild);
    EXPECT_NEAR(c->idleDuration, 2.75f, 1e-3f);
    for (int32_t animation : {static_cast<int32_t>(kAnimWalk), kNotLoaded}) {
        Character_SetIdle(c, 0, animation);
        EXPECT_GE(c->idleDuration, 8.0f) << animation;
        EXPECT_LE(c->idleDuration, 15.0f) << animation;
    }
}

// The idle variations are the animations flagged as such, split by stance.
TEST_F(CharacterAnimDefaultsTest, IdleVariationsAreSplitByStance)
{
    int16_t out[kAnimNone];
    ASSERT_EQ(Character_CollectIdleVariations(out, kAnimIdle, kAnimWeaponIdle, &record, -1), 1);
    EXPECT_EQ(out[0], kPlainVariation);
    ASSERT_EQ(Character_CollectIdleVariations(out, kAnimWeaponIdle, kAnimWeaponIdle, &record, -1), 1);
    EXPECT_EQ(out[0], kWeaponVariation);
}

// Posing hands the character's layers and world matrix to its instance and
// writes its locator matrices (the identity without a model).
TEST_F(CharacterAnimDefaultsTest, PosingPlacesTheInstanceAndFillsTheLocators)
{
    CharacterInstance* c = Make();
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    for (auto& locator : c->typeBlock.locators)
        for (float& v : locator)
            v = 7.0f;
    Character_EvaluatePose(c, m, c->typeBlock.locators, 0x6);
    CharInst* inst = c->animation.instance;
    EXPECT_EQ(c->layerMask, 0x6u);
    EXPECT_EQ(inst->layerMask, 0x6u);
    EXPECT_EQ(std::vector<float>(inst->world, inst->world + 16), std::vector<float>(m, m + 16));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int32_t i = 0; i < 16; ++i) // the instance gives locators 0-15
        EXPECT_EQ(std::vector<float>(c->typeBlock.locators[i], c->typeBlock.locators[i] + 16),
                  std::vector<float>(identity, identity + 16))
            << i;

    // Without an instance the character keeps the layers it was posed with.
    Character_FreeCharInst(inst);
    c->animation.instance = nullptr;
    Character_EvaluatePose(c, m, c->typeBlock.locators, 0x2);
    EXPECT_EQ(c->layerMask, 0x2u);
}

// The animation step ends with the item update: an item's lifetime runs down.
TEST_F(CharacterAnimDefaultsTest, TheAnimationStepUpdatesTheItems)
{
    CharacterInstance* c = Make();
    ItemType type{};
    GizItem item{};
    item.type = &type;
    item.lifetime = 5.0f;
    ItemSlot slot;
    slot.item = &item;
    slot.state = kSlotAway;
    CharItemArea* area = &c->typeBlock.items;
    area->itemList.first = area->itemList.last = &slot;
    Game_FrameTime = 0.5f;
    Character_UpdateAnimation(c);
    EXPECT_FLOAT_EQ(item.lifetime, 4.5f);
    EXPECT_NE(slot.flags & kSlotHidden, 0) << "an item put away is hidden";
    area->itemList.first = area->itemList.last = nullptr;
}

// A player on a pad counts its pad timers down once a frame.
TEST_F(CharacterAnimDefaultsTest, APlayersPadTimersRunDownEachFrame)
{
    CharacterInstance* c = Make();
    c->stateFlags |= kCharStateMask | kCharPlayerControlled;
    c->visible = 1;
    GamePadState pad;
    const EnginePadSticks sticks;
    pad.enginePad = &sticks;
    pad.timers.timer1 = 0.5f;
    pad.timers.timer2 = 0.0f;
    pad.timers.frames = 2;
    c->typeBlock.control = &pad;
    PlayerSlots[0] = c;
    Game_FrameTime = 0.125f;
    Character_Update();
    EXPECT_FLOAT_EQ(pad.timers.timer1, 0.375f);
    EXPECT_FLOAT_EQ(pad.timers.timer2, 0.0f) << "a timer at 0 stays";
    EXPECT_EQ(pad.timers.frames, 1u);
    c->typeBlock.control = nullptr;
}

// Lighting samples follow the game's frame phases: everyone while they are
// not running, then from phase x count / 3 on.
TEST_F(CharacterAnimDefaultsTest, LightingSamplesFollowTheFramePhases)
{
    // A sample overwrites the character's light target; a mark left in it
    // shows who was not sampled.
    constexpr float kUnsampled = 1234.0f;
    std::vector<CharacterInstance*> all;
    for (int32_t i = 0; i < 6; ++i) {
        CharacterInstance* c = Take();
        c->stateFlags = kCharStateMask;
        c->visible = 1;
        all.push_back(c);
    }
    auto sampled = [&] {
        size_t n = 0;
        for (CharacterInstance* c : all) {
            n += c->lighting.target.ambient[0] != kUnsampled;
            c->lighting.target.ambient[0] = kUnsampled;
        }
        return n;
    };
    gFramePhasesEnabled = 0;
    FramePhases_Update();
    sampled();
    Characters_ExtrasPass();
    EXPECT_EQ(sampled(), 6u);

    gFramePhasesEnabled = 1;
    const std::vector<size_t> expected = {6, 6, 4, 2}; // a frame late, then phases 0, 1 and 2
    for (size_t frame = 0; frame < expected.size(); ++frame) {
        FramePhases_Update();
        Characters_ExtrasPass();
        EXPECT_EQ(sampled(), expected[frame]) << frame;
    }
}


// A character changing type shows the change effect at its centre; none in a
// vehicle area.
TEST_F(CharacterAnimDefaultsTest, AChangeOfTypeShowsTheChangeEffect)
{
    Keep(gVehicleAreaFlag);
    Keep(gChangeEffectRaised);
    game::test::EffectSlotScope change(64); // the change effect's slot
    ASSERT_TRUE(change.ok());
    CharacterInstance* c = Make();
    gVehicleAreaFlag = 0;
    gChangeEffectRaised = 0;
    c->centre[0] = 1.0f;
    c->centre[1] = 2.0f;
    c->centre[2] = 3.0f;
    ASSERT_EQ(Character_ChangeType(c, 0, -1), 1);
    EXPECT_EQ(change.Started(), (std::vector<std::array<float, 3>>{{1.0f, 2.0f, 3.0f}}));
    gVehicleAreaFlag = 1;
    ASSERT_EQ(Character_ChangeType(c, 0, -1), 1);
    EXPECT_EQ(change.Started().size(), 1u);
}

// A character moved this frame finds its zone of the level scene again:
// zones 0 and 1 hold x in [0, 10] and [20, 30]; between them it is in none.
TEST_F(CharacterAnimDefaultsTest, AMovedCharacterFindsItsSceneZone)
{
    Keep(gCurrentWorld);
    auto word = [](float f) {
        uint32_t w;
        std::memcpy(&w, &f, sizeof w);
        return w;
    };
    std::vector<RyWords4> planes;
    std::vector<RyZone> zones;
    for (float lo : {0.0f, 20.0f}) {
        RyZone z{};
        z.firstPlane = static_cast<uint32_t>(planes.size());
        z.planeCount = 2;
        planes.push_back({{word(-1.0f), 0, 0, word(lo)}});
        planes.push_back({{word(1.0f), 0, 0, word(-(lo + 10.0f))}});
        zones.push_back(z);
    }
    RyGScene scene;
    scene.portals.planes.data = planes.data();
    scene.portals.planes.count = static_cast<uint32_t>(planes.size());
    scene.portals.zones.data = zones.data();
    scene.portals.zones.count = static_cast<uint32_t>(zones.size());
    WorldInfo level;
    level.levelScene = &scene;
    gCurrentWorld = &level;

    CharacterInstance* c = Make();
    c->stateFlags |= kCharStateMask;
    c->sideFlags |= kCharAIControlled;
    c->onGround = 1;
    c->visible = 1;
    c->lifeScale = 1.0f;
    c->customUpdate = [](CharacterInstance*) {}; // stays where the test puts it
    for (const auto& [x, zone] : std::vector<std::pair<float, int16_t>>{{25.0f, 1}, {5.0f, 0}, {15.0f, -1}}) {
        c->position[0] = c->centre[0] = x;
        c->flags4532 |= 0xC0000000u; // recompute, from the scene
        Character_Update();
        EXPECT_EQ(c->sceneZone, zone) << x;
    }
    gCurrentWorld = nullptr;
}

// A heart shown for player 1 or 2 rumbles that player's pad for one frame.
TEST_F(CharacterAnimDefaultsTest, AHeartRumblesItsPlayersPad)
{
    static std::vector<std::pair<RyPadRecord*, float>> rumbles;
    rumbles.clear();
    const PadRumbleEntry savedRumble = gPadRumble;
    gPadRumble = [](RyPadRecord* pad, float seconds, int32_t, int32_t, float) { rumbles.emplace_back(pad, seconds); };
    CharacterInstance* c = Take();
    GamePadState slot;
    RyPadRecord engineRecord{};
    slot.engineRecord = &engineRecord;
    c->typeBlock.control = &slot;
    PlayerSlots[1] = c;
    HeartText_Rumble(1);
    ASSERT_EQ(rumbles.size(), 1u);
    EXPECT_EQ(rumbles[0].first, slot.engineRecord);
    EXPECT_FLOAT_EQ(rumbles[0].second, 1.0f / Game_FrameRate);
    HeartText_Rumble(0); // no character in the first slot
    EXPECT_EQ(rumbles.size(), 1u);
    c->typeBlock.control = nullptr;
    gPadRumble = savedRumble;
}

// Characters meet the level's doors: a level of one door, and the game's
// character pool beside it.
constexpr GizmoTypeTableRow kDoorTypes[] = {
    {gizmo_test::RegisterTestA, nullptr}, {Door_Register, nullptr}, {nullptr, nullptr}};
std::vector<void*> gEntered;

class CharacterDoorDefaultsTest : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kDoorTypes; }
    void SetUp() override
    {
        savedDoors_ = gGizmoDoor;
        savedDoorType_ = GizmoDoor_TypeId;
        savedServices_ = gCharacterServices;
        savedWorld_ = gCurrentWorld;
        savedInstances_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        savedLevel_ = gCharacterLevel;
        gGizmoDoor = GizmoDoorHooks{};
        gGizmoDoor.enter = [](GizmoDoor*, WorldInfo*, void* character) { gEntered.push_back(character); };
        gEntered.clear();
        GizmoFixture::SetUp();
        gCurrentWorld = &world;
        gCharacterServices = CharacterServices_Defaults();
        pool = CharacterPool_Create(nullptr);
        ASSERT_NE(pool, nullptr);
        gCharacterLevel.pool = pool;
        gCharacterLevel.physics = nullptr;
        gCharacterInstances = pool->instances;
        gCharacterCount = 0;
        door = static_cast<GizmoDoor*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, GizmoDoor_TypeId), &world, nullptr, 0, 0));
        ASSERT_NE(door, nullptr);
        door->size = 2.0f;
        GizmoDoor_Setup(door);
    }
    void TearDown() override
    {
        // The door goes first: a gizmo going away lets go of the characters using it.
        GizmoFixture::TearDown();
        CharacterPool_Destroy(pool);
        gGizmoDoor = savedDoors_;
        GizmoDoor_TypeId = savedDoorType_;
        gCharacterServices = savedServices_;
        gCurrentWorld = savedWorld_;
        gCharacterInstances = savedInstances_;
        gCharacterCount = savedCount_;
        gCharacterLevel = savedLevel_;
        auto networks = std::move(theDoorSystem.networks);
        theDoorSystem = DoorSystem{};
        theDoorSystem.networks = std::move(networks);
    }

    // A character one unit tall walking through the door's plane this frame.
    CharacterInstance* Walker(bool player, int32_t slot)
    {
        CharacterInstance* c = Character_AllocInstance();
        c->stateFlags = kCharInUse | (player ? kCharPlayerControlled : 0u);
        c->playerIndex = static_cast<int8_t>(slot);
        c->capsuleTop = 1.0f;
        c->scale = 1.0f;
        c->lastPosition[2] = -0.5f;
        c->doorFrom[2] = -0.5f; // where the last door test left it
        c->doorFromSet = 1;
        c->position[2] = 0.5f;
        return c;
    }

    CharacterPool* pool = nullptr;
    GizmoDoor* door = nullptr;

private:
    GizmoDoorHooks savedDoors_;
    int32_t savedDoorType_ = -1;
    CharacterServices savedServices_;
    WorldInfo* savedWorld_ = nullptr;
    CharacterInstance* savedInstances_ = nullptr;
    int32_t savedCount_ = 0;
    CharacterLevel savedLevel_;
};

// A player walking through a door uses it; a character no player controls
// and without a player slot is not tested at all.
TEST_F(CharacterDoorDefaultsTest, APlayerWalkingThroughADoorUsesIt)
{
    CharacterInstance* bystander = Walker(false, -1);
    CharacterInstance* player = Walker(true, 0);
    Characters_ExtrasPass();
    EXPECT_EQ(gEntered, (std::vector<void*>{player}));
    (void)bystander;
}

// The game's action table tells the doors which actions keep a character
// out: a player being doomed walks through without using the door.
TEST_F(CharacterDoorDefaultsTest, ADoomedPlayerDoesNotUseDoors)
{
    const FixedActionIds fixed = gFixedActions;
    ActionType* const types = gActionTypes;
    const int32_t typeCount = gActionTypeCount;
    ActionTypes_Install();
    ASSERT_GE(gFixedActions.doomed, 0);
    CharacterInstance* c = Walker(true, 0);
    c->typeBlock.action.id = gFixedActions.doomed;
    Characters_ExtrasPass();
    EXPECT_TRUE(gEntered.empty());
    c->typeBlock.action.id = 0;
    c->doorFrom[2] = -0.5f; // through the door again, no longer doomed
    Characters_ExtrasPass();
    EXPECT_EQ(gEntered, (std::vector<void*>{c}));
    gFixedActions = fixed;
    gActionTypes = types;
    gActionTypeCount = typeCount;
}

// A refused door (player 2 is changing form by potion) puts a player back
// where it was last frame and pushes it away along the door's normal.
TEST_F(CharacterDoorDefaultsTest, ARefusedDoorPutsThePlayerBackAndPushesItAway)
{
    ActionType* const types = gActionTypes;
    const int32_t typeCount = gActionTypeCount;
    ActionTypes_Install();
    CharacterInstance* const savedSlot = PlayerSlots[1];
    CharacterInstance changing;
    changing.typeBlock.action.id = int16_t(ActionType_FindByName("Potion Transformation"));
    ASSERT_GE(changing.typeBlock.action.id, 0);
    PlayerSlots[1] = &changing;
    CharacterInstance* c = Walker(true, 0);
    Characters_ExtrasPass();
    PlayerSlots[1] = savedSlot;
    gActionTypes = types;
    gActionTypeCount = typeCount;
    EXPECT_TRUE(gEntered.empty());
    EXPECT_FLOAT_EQ(c->position[2], -0.5f);
    EXPECT_FLOAT_EQ(c->push[0], -10.0f * door->normal[0]);
    EXPECT_FLOAT_EQ(c->push[2], -10.0f * door->normal[2]);
    EXPECT_NE(c->push[0] * c->push[0] + c->push[2] * c->push[2], 0.0f);
}

// The movement pass leaves the last position at this frame's by the time the
// doors are tested: the crossing is judged from where the last door test
// left the character, frame to frame.
TEST_F(CharacterDoorDefaultsTest, TheCrossingRunsFromWhereTheLastDoorTestLeftTheCharacter)
{
    CharacterInstance* c = Walker(true, 0);
    c->doorFromSet = 0; // never tested yet
    c->position[2] = c->lastPosition[2] = -0.5f;
    Characters_ExtrasPass();
    EXPECT_TRUE(gEntered.empty());
    c->position[2] = c->lastPosition[2] = 0.5f; // walked through, last position already updated
    Characters_ExtrasPass();
    EXPECT_EQ(gEntered, (std::vector<void*>{c}));
    Characters_ExtrasPass();
    EXPECT_EQ(gEntered.size(), 1u) << "standing beyond it crosses nothing";
}

// A flag-0x20 door of the current level moves the character that went
// through to its first entry, with the game's hooks; the jump back is no
// second crossing.
TEST_F(CharacterDoorDefaultsTest, ASameLevelDoorMovesThePlayerToItsEntryOnce)
{
    const GizmoDoorHooks kept = gGizmoDoor;
    door->doorFlags |= kDoorNonPlayers;
    const int32_t keptLevel = world.levelIndex;
    world.levelIndex = 2;
    door->level = 2; // this level
    door->entryCount = 1;
    const float entry[3] = {3.0f, 0.0f, -4.0f};
    std::copy(entry, entry + 3, door->entries[0].position);
    door->entries[0].angle = 0x4000;
    door->useEntryAngle = 1;
    CharacterInstance* c = Walker(true, 0);
    c->velocity[0] = c->velocity[2] = 2.0f;
    c->typeBlock.action.id = 5;
    GameCamera camera{};
    camera.mode = 0;
    GameCamera* const keptCamera = gGameCamDefault;
    gGameCamDefault = &camera;
    Characters_ExtrasPass();
    gGameCamDefault = keptCamera;
    ASSERT_EQ(gEntered, (std::vector<void*>{c}));
    EXPECT_EQ(door->wasUsed, 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(c->position[k], entry[k]) << k;
    EXPECT_EQ(c->velocity[0], 0.0f);
    EXPECT_EQ(c->velocity[2], 0.0f);
    EXPECT_EQ(c->yaw, 0x4000);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "its action state reset at the entry";
    EXPECT_EQ(camera.blendStarted, 1) << "the default camera blends";
    EXPECT_EQ(camera.blendDuration, 1.0f);
    Characters_ExtrasPass();
    EXPECT_EQ(gEntered.size(), 1u) << "the move to the entry crosses no door";
    world.levelIndex = keptLevel;
    gGizmoDoor = kept;
}

} // namespace

namespace {

// The item a changed or switched character takes out: the one it was putting
// away, on real item slots.
class CharacterItemChoiceTest : public ry::items_test::ItemTypesFixture {
protected:
    void SetUp() override
    {
        ItemTypesFixture::SetUp();
        types_ = Load("item_type Sword\n obj sword\n sword\n rating 5\n hold_locator\n  locator right_hand\n }\n"
                      " putaway_locator\n  locator back\n }\n}\n");
        ASSERT_NE(types_, nullptr);
        c_.stateFlags = kCharStateMask;
        c_.typeBlock.action.id = -1;
        Character_InitItemSlots(Character_ItemArea(&c_));
    }
    void TearDown() override
    {
        ItemTypesFixture::TearDown();
    }
    CharacterInstance c_;
    GizItem sword_;
    ItemTypeTable* types_ = nullptr;
};

TEST_F(CharacterItemChoiceTest, TheItemBeingPutAwayComesBackOut)
{
    const auto selectItem = Character_SelectSwitchItem;
    sword_.type = &types_->records[0];
    ItemSlot* slot = Character_AddItem(&c_, &sword_, 0, 0, 0, 0.0f, 0);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->state, kSlotHeld);
    selectItem(&c_);
    EXPECT_NE(slot->state, kSlotHeld) << "nothing put away and no item for the plain abilities";
    CharItemArea* area = Character_ItemArea(&c_);
    area->puttingAway = slot;
    selectItem(&c_);
    EXPECT_EQ(slot->state, kSlotHeld) << "out at once";
    EXPECT_EQ(area->current, slot);
}

} // namespace
