#include "game/levels/LevelLights.h"

#include "game/levels/LevelLightPool.h"

#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterServices.h"
#include "game/cutscenes/CutsceneNeighbours.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/levels/CharacterLightingApply.h"
#include "game/characters/CharacterTint.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/vehicles/VehicleManager.h"
#include "game/levels/WorldLoad.h"
#include "gameapi/lights/RTLLights.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/editor/ClassEditor.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/LevelInstances.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/DeferredLights.h"
#include "gameapi/lights/RTLSearch.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/ryrenderstate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The light set the script changes work on.
struct Recorder {
    RTLBlock set{};
};
Recorder* gRec = nullptr;

// The game state the shadows' focus reads: the frame's camera, the cutscene
// play, the framework's player count, the player slots and the shadow
// options; all given back at the end of the scope.
class FocusScope {
public:
    FocusScope()
        : camera_(ryFrameState.currentCamera), cutscenes_(gCutscenes), playing_(gCutscenePlaying),
          playerCount_(gPlayerCount), table_(gPlayerTable), view_(ryCurrentView),
          shadows_(RyEngineSettings.shadowsEnabled), method_(RyEngineSettings.shadowMethod)
    {
        std::memcpy(slots_, PlayerSlots, sizeof slots_);
        for (CharacterInstance*& slot : PlayerSlots)
            slot = nullptr;
        gCutscenePlaying = 0;
        gCutscenes.currentCamera = nullptr;
        gPlayerCount = 1;
        gPlayerTable.count = 0;
    }
    ~FocusScope()
    {
        ryFrameState.currentCamera = camera_;
        gCutscenes = cutscenes_;
        gCutscenePlaying = playing_;
        gPlayerCount = playerCount_;
        gPlayerTable = table_;
        ryCurrentView = view_;
        RyEngineSettings.shadowsEnabled = shadows_;
        RyEngineSettings.shadowMethod = method_;
        std::memcpy(PlayerSlots, slots_, sizeof slots_);
    }
    FocusScope(const FocusScope&) = delete;
    FocusScope& operator=(const FocusScope&) = delete;

    // The frame's camera at eye, looking along forward.
    static void Camera(const float eye[3], const float forward[3])
    {
        float* m = ryFrameState.currentCamera.world;
        for (int i = 0; i < 3; ++i) {
            m[12 + i] = eye[i];
            m[8 + i] = forward[i];
        }
    }
    // One active player in the first slot at the point.
    void OnePlayerAt(float x, float y, float z)
    {
        player_.stateFlags = kCharPlayerControlled;
        player_.position[0] = x;
        player_.position[1] = y;
        player_.position[2] = z;
        PlayerSlots[0] = &player_;
        gPlayerTable.count = 1;
    }
    static void Shadows(bool on)
    {
        RyEngineSettings.shadowsEnabled = on ? 1 : 0;
        RyEngineSettings.shadowMethod = 2;
    }

private:
    RYCAMERA camera_;
    CutsceneState cutscenes_;
    uint8_t playing_;
    int32_t playerCount_;
    PlayerTable table_;
    int32_t view_;
    uint8_t shadows_;
    int32_t method_;
    CharacterInstance* slots_[kMaxPlayers] = {};
    CharacterInstance player_;
};

class LevelLightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedActive = gActiveWorld;
        gRec = &rec;
        world.sceneSlots[2] = 7;
        world.level = &level;
        gActiveWorld = &world;
    }
    void TearDown() override
    {
        gActiveWorld = savedActive;
        gRec = nullptr;
    }
    RTLRecord* AddLight(int i, uint32_t id, float c)
    {
        RTLRecord& l = rec.set.records[i];
        l.type = 2;
        l.userId = uint16_t(id);
        for (int k = 0; k < 3; ++k)
            l.hiCol[k] = l.loCol[k] = c;
        return &l;
    }

    Recorder rec;
    WorldInfo world;
    LevelRecord level;
    WorldInfo* savedActive = nullptr;
};

TEST_F(LevelLightsTest, ScriptChangesAreSavedOnceAndRestoredThenTheRecordEmpties)
{
    world.lightSet = &rec.set;
    LightBackupRecord backup{};
    world.lightBackup = &backup;
    RTLRecord* a = AddLight(0, 3, 0.25f);
    ASSERT_EQ(LevelLight_FindById(3), a);
    EXPECT_EQ(LevelLight_FindById(-1), nullptr);
    EXPECT_EQ(LevelLight_FindById(9), nullptr);

    const float red[3] = {1.0f, 0.0f, 0.0f};
    LevelLight_SaveBackup(&world, a, 3);
    LevelLight_SetColour(a, red);
    LevelLight_SetOff(a, 1);
    EXPECT_EQ(a->hiCol[0], 1.0f);
    EXPECT_EQ(a->loCol[0], 1.0f);
    EXPECT_TRUE(a->flags & kRTLFlagMarked);
    // A second save of the same light keeps the first values.
    LevelLight_SaveBackup(&world, a, 3);
    EXPECT_EQ(backup.count, 1);

    // A fifth distinct light is not saved.
    for (int i = 1; i <= 4; ++i)
        LevelLight_SaveBackup(&world, AddLight(i, uint32_t(10 + i), 0.5f), 10 + i);
    EXPECT_EQ(backup.count, 4);
    EXPECT_EQ(backup.savedId[3], 13);

    LevelLights_RestoreBackup(&world);
    EXPECT_EQ(a->hiCol[0], 0.25f);
    EXPECT_EQ(a->loCol[1], 0.25f);
    EXPECT_FALSE(a->flags & kRTLFlagMarked);
    EXPECT_EQ(backup.count, 0);
    EXPECT_EQ(backup.savedId[0], 0);

    // Restoring with count 0 only zeroes the record; no record: nothing.
    backup.savedColour1[0][0] = 5.0f;
    LevelLights_RestoreBackup(&world);
    EXPECT_EQ(backup.savedColour1[0][0], 0.0f);
    world.lightBackup = nullptr;
    LevelLight_SaveBackup(&world, a, 3);
    LevelLights_RestoreBackup(&world);
}

} // namespace

TEST(LightStateRoutinesTest, PresetAtHalfStrengthFlatClearsEverything)
{
    const RyCurrentLights savedLights = ryCurrentLights;
    const GameLightStateRecord savedState = GameLightState;
    float savedHighlight[3], savedHighlightColour[4];
    std::memcpy(savedHighlight, ryHighlightDirection, sizeof savedHighlight);
    std::memcpy(savedHighlightColour, ryHighlightColour, sizeof savedHighlightColour);

    // Strength 2.0 is the preset as it is.
    Lighting_SetPreset(2.0f);
    EXPECT_FLOAT_EQ(GameLightState.colours[0][1], 0.5f);
    EXPECT_FLOAT_EQ(GameLightState.colours[2][2], 1.0f);
    EXPECT_FLOAT_EQ(ryCurrentLights.colours[1][1], 1.0f);
    EXPECT_FLOAT_EQ(ryCurrentLights.ambient[0], 1.0f);
    EXPECT_FLOAT_EQ(GameLightState.directions[1][2], 0.7071f);
    EXPECT_FLOAT_EQ(GameLightState.positional[2], -1.0f);
    EXPECT_FLOAT_EQ(GameLightState.positional[3], 0.0f);
    EXPECT_EQ(GameLightState.positionalFlag, 0);
    EXPECT_FLOAT_EQ(ryHighlightDirection[0], 0.5f);
    EXPECT_FLOAT_EQ(ryHighlightColour[0], savedHighlightColour[0]); // no colour given: kept

    // Other strengths scale colours and ambient by half of it; the preset stays.
    Lighting_SetPreset(1.0f);
    EXPECT_FLOAT_EQ(GameLightState.colours[0][0], 0.5f);
    EXPECT_FLOAT_EQ(ryCurrentLights.colours[2][2], 0.5f);
    EXPECT_FLOAT_EQ(ryCurrentLights.ambient[2], 0.5f);
    EXPECT_FLOAT_EQ(gLightPreset.colours[0][0], 1.0f);
    EXPECT_FLOAT_EQ(gLightPreset.ambient[1], 1.0f);

    Lighting_SetFlat();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(GameLightState.directions[i][0], 1.0f);
        EXPECT_FLOAT_EQ(GameLightState.directions[i][1], 0.0f);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(ryCurrentLights.colours[i][k], 0.0f);
        EXPECT_FLOAT_EQ(ryCurrentLights.ambient[i], 0.0f);
    }

    ryCurrentLights = savedLights;
    GameLightState = savedState;
    std::memcpy(ryHighlightDirection, savedHighlight, sizeof savedHighlight);
    std::memcpy(ryHighlightColour, savedHighlightColour, sizeof savedHighlightColour);
}

TEST(CharacterLightsTest, ResetGivesRecordsInUseAHiddenInstanceAndReleaseGivesItBack)
{
    CharacterInstance* const savedInstances = gCharacterInstances;
    const int32_t savedCount = gCharacterCount;
    LevelInstances_Reset(2);

    auto records = std::make_unique<CharacterInstance[]>(kCharacterPoolSize);
    gCharacterInstances = records.get();
    gCharacterCount = 4;
    records[0].stateFlags = 3;
    records[1].stateFlags = 1; // not in use
    records[2].stateFlags = 3;
    records[3].stateFlags = 3;
    records[40].typeBlock.effect = 7; // beyond the count: forgotten, not freed

    CharacterLights_Reset();
    EXPECT_EQ(records[0].typeBlock.effect, 0);
    EXPECT_EQ(records[1].typeBlock.effect, -1);
    EXPECT_EQ(records[2].typeBlock.effect, 1);
    EXPECT_EQ(records[3].typeBlock.effect, -1); // no instance left to take
    EXPECT_EQ(records[40].typeBlock.effect, -1);
    for (int32_t index : {0, 1}) {
        EXPECT_EQ(LevelInstance_GetKind(index), 2);
        EXPECT_EQ(LevelInstance_SetVisible(index, 0), 0) << "taken hidden";
    }

    records[1].typeBlock.effect = 5; // not in use: kept
    CharacterLights_Release();
    EXPECT_EQ(records[0].typeBlock.effect, -1);
    EXPECT_EQ(records[2].typeBlock.effect, -1);
    EXPECT_EQ(records[1].typeBlock.effect, 5);
    // Both instances are free again: the next two takes find them.
    EXPECT_EQ(LevelInstance_Take(), 0);
    EXPECT_EQ(LevelInstance_Take(), 1);

    LevelInstances_Reset(0);
    gCharacterInstances = savedInstances;
    gCharacterCount = savedCount;
}

// Without a view player the shadows' focus is the active players' centre,
// found in the player slots by the default services.
TEST_F(LevelLightsTest, TheDefaultFocusIsTheCentreOfTheActivePlayers)
{
    CharacterInstance* savedSlots[kMaxPlayers];
    std::memcpy(savedSlots, PlayerSlots, sizeof savedSlots);
    const PlayerTable savedTable = gPlayerTable;
    auto a = std::make_unique<CharacterInstance>();
    auto b = std::make_unique<CharacterInstance>();
    a->stateFlags = b->stateFlags = kCharPlayerControlled;
    const float pa[3] = {2, 0, 4}, pb[3] = {4, 2, -4};
    std::memcpy(a->position, pa, sizeof pa);
    std::memcpy(b->position, pb, sizeof pb);
    for (CharacterInstance*& slot : PlayerSlots)
        slot = nullptr;
    PlayerSlots[0] = a.get();
    PlayerSlots[1] = b.get();
    gPlayerTable.count = 2;

    // One player in the framework: the centre of the active players.
    const int32_t savedCount = gPlayerCount;
    const int32_t savedView = ryCurrentView;
    gPlayerCount = 1;
    float focus[3] = {9, 9, 9};
    Lighting_ShadowFocusPoint(&world, focus);
    EXPECT_FLOAT_EQ(focus[0], 3.0f);
    EXPECT_FLOAT_EQ(focus[1], 1.0f);
    EXPECT_FLOAT_EQ(focus[2], 0.0f);
    // More than one: the player the current view follows.
    gPlayerCount = 2;
    ryCurrentView = 1;
    Lighting_ShadowFocusPoint(&world, focus);
    EXPECT_FLOAT_EQ(focus[0], 4.0f);
    EXPECT_FLOAT_EQ(focus[2], -4.0f);
    ryCurrentView = savedView;
    gPlayerCount = 1;

    // No active player: the origin.
    a->stateFlags = b->stateFlags = 0;
    PlayerSlots[0] = PlayerSlots[1] = nullptr;
    Lighting_ShadowFocusPoint(&world, focus);
    EXPECT_FLOAT_EQ(focus[0], 0.0f);
    EXPECT_FLOAT_EQ(focus[2], 0.0f);

    std::memcpy(PlayerSlots, savedSlots, sizeof savedSlots);
    gPlayerTable = savedTable;
    gPlayerCount = savedCount;
}

namespace {

// The level's lights end to end on real records: the lighting slot's light
// set is its container's block of real-time lights, the framework's modifier
// captures them at the camera each frame and makes them the light state, and
// hands the stored irradiance to the records light evaluation fills.
class LevelLightingChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedActive = gActiveWorld;
        savedModifier = gKuboGameFramework.irradianceModifier;
        savedCurrent = ryCurrentIrradianceModifier;
        savedState = GameLightState;
        std::memcpy(savedCamera, ryFrameState.currentCamera.world, sizeof savedCamera);
        savedSlotState = gLevelEditor.slots[kSlot].state;
        savedSlotContainer = gLevelEditor.slots[kSlot].container;
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerRTL, &manager));
        gLevelEditor.slots[kSlot].state = kSceneSlotScene;
        gLevelEditor.slots[kSlot].container = &container;
        world.sceneSlots[2] = kSlot;
        world.container = &container;
        world.level = &level;
        gActiveWorld = &world;
        modifier = std::make_unique<KuboIrradianceModifier>(2, 1);
        gKuboGameFramework.irradianceModifier = modifier.get();
    }
    void TearDown() override
    {
        RTLManager_RemoveSlot(&manager, kSlot);
        gLevelEditor.slots[kSlot].state = savedSlotState;
        gLevelEditor.slots[kSlot].container = savedSlotContainer;
        gKuboGameFramework.irradianceModifier = savedModifier;
        modifier.reset();
        ryCurrentIrradianceModifier = savedCurrent;
        GameLightState = savedState;
        std::memcpy(ryFrameState.currentCamera.world, savedCamera, sizeof savedCamera);
        gActiveWorld = savedActive;
    }
    // A light of the lighting slot, high colour c and low colour c / 2.
    RTLRecord* AddLight(float x, float y, float z, float c)
    {
        EdCreationContext context{1, kSlot, 0};
        auto* o = static_cast<RTL_CONTAINER*>(
            static_cast<Placeable*>(manager.CreateObject(nullptr, 0, 0, 0, &context)));
        if (!o || !o->record)
            return nullptr;
        RTLRecord& r = *o->record;
        r.position[0] = x;
        r.position[1] = y;
        r.position[2] = z;
        r.inner = 5.0f;
        r.outer = 10.0f;
        r.highTime = 1.0f;
        r.lowTime = 1.0f;
        for (int i = 0; i < 3; ++i) {
            r.hiCol[i] = c;
            r.loCol[i] = c * 0.5f;
        }
        return &r;
    }
    // A dynamic light of the lighting slot with that name.
    DynamicLightObject* NamedLight(const char* name)
    {
        DynamicLightObject* o = DynamicLights_CreateObject(kSlot);
        if (o) {
            o->SetName(name);
            o->light.SetName(name);
        }
        return o;
    }
    void CameraAt(float x, float y, float z)
    {
        ryFrameState.currentCamera.world[12] = x;
        ryFrameState.currentCamera.world[13] = y;
        ryFrameState.currentCamera.world[14] = z;
    }

    static constexpr int32_t kSlot = 9;
    LevelContainer container{"Level", nullptr};
    RTLManager manager{&container};
    WorldInfo world;
    LevelRecord level;
    std::unique_ptr<KuboIrradianceModifier> modifier;
    WorldInfo* savedActive = nullptr;
    KuboIrradianceModifier* savedModifier = nullptr;
    RyIrradianceModifier* savedCurrent = nullptr;
    GameLightStateRecord savedState{};
    float savedCamera[16] = {};
    int32_t savedSlotState = 0;
    LevelContainer* savedSlotContainer = nullptr;
};

TEST_F(LevelLightingChain, TheLevelsLightsAreCapturedAtTheCameraAndMadeTheLightState)
{
    RTLRecord* lamp = AddLight(0.0f, 3.0f, 0.0f, 0.8f);
    ASSERT_NE(lamp, nullptr);
    // The slot has its lights: the default lighting file is not read, and
    // the world's light set is the container's block.
    Level_LoadLights(&world);
    ASSERT_EQ(world.lightSet, manager.block);

    Framework_SetLevelLightSet(&gKuboGameFramework, world.lightSet);
    EXPECT_EQ(modifier->lightSource, manager.block);
    CameraAt(0.0f, 1.0f, 0.0f);
    const float saved = gLevelLightTime;
    gLevelLightTime = 0.25f; // the high colour's time
    Game_UpdateLighting();

    // The light above the camera: direction up, its high colour.
    const float up[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(modifier->stored[0][c], up[c]);
        EXPECT_FLOAT_EQ(modifier->stored[3][c], c < 3 ? 0.8f : 1.0f);
    }
    EXPECT_FLOAT_EQ(modifier->stored[4][0], 0.0f);
    EXPECT_FLOAT_EQ(GameLightState.colours[0][1], 0.8f);
    EXPECT_FLOAT_EQ(GameLightState.directions[0][1], 1.0f);
    EXPECT_FLOAT_EQ(ryLightSetCopy.colours[0][2], 0.8f);
    EXPECT_EQ(GameLightState.positionalFlag, 1);
    EXPECT_FLOAT_EQ(GameLightState.positional[1], 1.0f);

    // The low colour's time; a script turning the light off takes it out.
    gLevelLightTime = 1.5f;
    Game_UpdateLighting();
    EXPECT_FLOAT_EQ(modifier->stored[3][0], 0.4f);
    lamp->userId = 4;
    LevelLight_SetOff(LevelLight_FindById(4), 1);
    Game_UpdateLighting();
    EXPECT_FLOAT_EQ(modifier->stored[3][0], 0.0f);
    EXPECT_FLOAT_EQ(GameLightState.colours[0][0], 0.0f);
    LevelLight_SetOff(lamp, 0);

    // Out of the light's reach the capture finds no light.
    CameraAt(0.0f, 1.0f, 50.0f);
    Game_UpdateLighting();
    EXPECT_FLOAT_EQ(modifier->stored[3][1], 0.0f);

    // Level ending withdraws the set: another set leaves it, its own clears
    // it and the frame captures nothing more.
    RTLBlock other{};
    Framework_ClearLevelLightSet(&gKuboGameFramework, &other);
    EXPECT_EQ(modifier->lightSource, manager.block);
    Framework_ClearLevelLightSet(&gKuboGameFramework, world.lightSet);
    EXPECT_EQ(modifier->lightSource, nullptr);
    CameraAt(0.0f, 1.0f, 0.0f);
    gLevelLightTime = 0.25f;
    Game_UpdateLighting();
    EXPECT_FLOAT_EQ(modifier->stored[3][1], 0.0f);
    gLevelLightTime = saved;
}

// The level's lights are live from the moment its set is handed over: the
// modifier holds them at once, before the level's first frame updates the
// lighting, so what the level draws in that frame (and keeps the light of
// while it rests) is lit by them, not by what was stored before.
TEST_F(LevelLightingChain, TheLevelsLightsAreCapturedAsSoonAsItsSetIsHandedOver)
{
    ASSERT_NE(AddLight(0.0f, 3.0f, 0.0f, 0.8f), nullptr);
    Level_LoadLights(&world);
    ASSERT_EQ(world.lightSet, manager.block);
    for (auto& v : modifier->stored)
        for (float& f : v)
            f = 0.0f;
    CameraAt(0.0f, 1.0f, 0.0f);
    const float saved = gLevelLightTime;
    gLevelLightTime = 0.25f; // the high colour's time
    Framework_SetLevelLightSet(&gKuboGameFramework, world.lightSet);
    EXPECT_FLOAT_EQ(modifier->stored[0][1], 1.0f) << "the light above the camera";
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(modifier->stored[3][c], 0.8f) << "its high colour, though no frame has updated the lights";
    EXPECT_FLOAT_EQ(GameLightState.colours[0][1], 0.8f);
    Framework_ClearLevelLightSet(&gKuboGameFramework, world.lightSet);
    gLevelLightTime = saved;
}

TEST_F(LevelLightingChain, TheModifierHandsTheStoredIrradianceToEvaluatedRecordsByItsMode)
{
    for (int i = 0; i < 7; ++i)
        for (int c = 0; c < 4; ++c)
            modifier->stored[i][c] = c == 3 ? 1.0f : 0.1f * float(i + 1);
    const auto Record = [](bool valid) {
        RyObjectLighting r{};
        r.lit = valid ? 1 : 0;
        for (int c = 0; c < 4; ++c) {
            r.ambient[c] = 0.5f;
            r.colours[0][c] = 2.0f;
        }
        r.directions[0][1] = 0.5f; // half up
        r.directions[1][1] = -1.0f; // down: adds nothing
        r.colours[1][0] = 9.0f;
        return r;
    };

    // Mode 0 only marks the record valid; other modes leave it alone.
    modifier->mode = 0;
    RyObjectLighting r = Record(false);
    modifier->Apply(nullptr, &r);
    EXPECT_EQ(r.lit, 1);
    EXPECT_EQ(r.ambient[0], 0.5f);
    modifier->mode = 7;
    r = Record(false);
    modifier->Modify(nullptr, &r);
    EXPECT_EQ(r.lit, 0);
    EXPECT_EQ(r.colours[0][0], 2.0f);

    // Mode 1 takes the stored irradiance as it is.
    modifier->mode = 1;
    r = Record(false);
    modifier->Modify(nullptr, &r);
    EXPECT_EQ(r.lit, 1);
    EXPECT_FLOAT_EQ(r.directions[2][0], 0.3f);
    EXPECT_FLOAT_EQ(r.colours[0][0], 0.4f);
    EXPECT_FLOAT_EQ(r.ambient[2], 0.7f);

    // Mode 2: an invalid record scales the stored colours by the engine's
    // default scale (1.0); a valid one by its ambient, plus its upward light
    // when the flag word is clear.
    struct Case {
        bool valid;
        int32_t flag;
        float scale;
    } cases[] = {{false, 1, 1.0f}, {true, 1, 0.5f}, {true, 0, 0.5f + 0.5f * 2.0f}};
    modifier->mode = 2;
    for (const Case& c : cases) {
        modifier->enabled = c.flag;
        r = Record(c.valid);
        modifier->Modify(nullptr, &r);
        EXPECT_EQ(r.lit, 1);
        EXPECT_FLOAT_EQ(r.directions[1][0], 0.2f);
        EXPECT_FLOAT_EQ(r.colours[0][1], 0.4f * c.scale) << c.valid << c.flag;
        EXPECT_FLOAT_EQ(r.colours[2][0], 0.6f * c.scale);
        EXPECT_FLOAT_EQ(r.ambient[0], 0.7f * c.scale);
    }
}

// Drawing code that asks for the scene's lights at a point gets the
// captured level lights through the modifier, also where no light set of
// the scene reaches.
TEST_F(LevelLightingChain, TheScenesLightsAtAPointCarryTheCapturedLevelLights)
{
    ASSERT_NE(AddLight(0.0f, 4.0f, 0.0f, 0.6f), nullptr);
    Level_LoadLights(&world);
    Framework_SetLevelLightSet(&gKuboGameFramework, world.lightSet);
    CameraAt(0.0f, 1.0f, 0.0f);
    const float saved = gLevelLightTime;
    gLevelLightTime = 0.0f;
    Game_UpdateLighting();
    gLevelLightTime = saved;
    ASSERT_EQ(ryCurrentIrradianceModifier, modifier.get());

    const uint8_t savedSets = ryLightSets.enabled;
    ryLightSets.enabled = 0;
    GameLightState = GameLightStateRecord{};
    LightData data{};
    const float at[3] = {2.0f, 0.0f, 2.0f};
    Lighting_SetForPosition(at, 1.0f, 0, &data);
    ryLightSets.enabled = savedSets;
    EXPECT_FLOAT_EQ(data.directions[0][1], 1.0f);
    EXPECT_FLOAT_EQ(data.colours[0][0], 0.6f);
    EXPECT_FLOAT_EQ(GameLightState.colours[0][2], 0.6f);
    EXPECT_EQ(ryLightEvalMode, 1);
    // Without an out record the light state is still set.
    GameLightState = GameLightStateRecord{};
    Lighting_SetForPosition(at, 1.0f, 0, nullptr);
    EXPECT_FLOAT_EQ(GameLightState.colours[0][1], 0.6f);
}

TEST_F(LevelLightingChain, DrawingCodeTakesTheRealTimeLightsAtAPointAndAppliesThemScaled)
{
    ASSERT_NE(AddLight(0.0f, 0.0f, 3.0f, 0.5f), nullptr);
    RTLBlock* set = RTLHelper_GetLightSet(RTLHelper_Get(), kSlot);
    RTLBlock_UpdateColours(set, 0.0f);
    LightData data{};
    const float at[3] = {0.0f, 0.0f, 0.0f};
    Lighting_FromRealTimeLights(at, &data, set);
    EXPECT_FLOAT_EQ(data.directions[0][2], 1.0f);
    EXPECT_FLOAT_EQ(data.colours[0][0], 0.5f);
    // Without a position: no light.
    Lighting_FromRealTimeLights(nullptr, &data, set);
    EXPECT_FLOAT_EQ(data.colours[0][0], 0.0f);

    Lighting_FromRealTimeLights(at, &data, set);
    Lighting_ApplyScaled(&data, 2.0f);
    EXPECT_FLOAT_EQ(GameLightState.colours[0][0], 1.0f);
    EXPECT_FLOAT_EQ(data.colours[0][0], 0.5f) << "the caller's record is unchanged";
    LightData_Apply(&data);
    EXPECT_FLOAT_EQ(GameLightState.colours[0][0], 0.5f);
    EXPECT_FLOAT_EQ(ryLightSetCopy.colours[0][0], 0.5f);
}

// A light set animated by time steps (the start-up cutscene's, each frame)
// keeps its own clock: each light shows its high colour for High Time, then
// its low colour for Low Time, over and over.
TEST_F(LevelLightingChain, AnAnimatedLightSetMovesItsLightsBetweenTheirColoursOnItsOwnClock)
{
    RTLRecord* light = AddLight(0.0f, 0.0f, 3.0f, 0.5f);
    ASSERT_NE(light, nullptr);
    light->lowTime = 0.5f; // a cycle of 1.5 s: high for [0, 1), low for [1, 1.5)
    RTLBlock* set = RTLHelper_GetLightSet(RTLHelper_Get(), kSlot);
    ASSERT_NE(set, nullptr);
    EXPECT_FLOAT_EQ(set->animationTime, 0.0f);
    struct Step {
        float dt, colour;
    } steps[] = {{0.0f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.25f}, {0.5f, 0.5f}, {-1.0f, 0.5f}, {0.75f, 0.25f}};
    float clock = 0.0f;
    for (const Step& st : steps) {
        Cutscene_AnimateLights(set, st.dt);
        clock += st.dt > 0.0f ? st.dt : 0.0f;
        EXPECT_FLOAT_EQ(set->animationTime, clock) << "a step back does not run the clock back";
        EXPECT_FLOAT_EQ(light->colour[1], st.colour) << clock;
    }
    Cutscene_AnimateLights(nullptr, 1.0f);
}

// A character on real-time lights takes its target from the level's light
// set at its position; a new instance takes the target directions at once.
// Its draw makes the lighting current: tinted, untinted when fixed, none
// when unlit.
TEST_F(LevelLightingChain, ACharacterTakesTheLevelLightsAtItsPlaceAndIsDrawnInThemTinted)
{
    ASSERT_NE(AddLight(0.0f, 0.0f, 3.0f, 0.5f), nullptr);
    RTLBlock* set = RTLHelper_GetLightSet(RTLHelper_Get(), kSlot);
    RTLBlock_UpdateColours(set, 0.0f);
    auto c = std::make_unique<CharacterInstance>();
    CharacterLightSwitches& sw = *CharacterLighting_Switches(c.get());
    sw.realTimeLights = 1;
    c->groundHeight = 0.0f;
    CharacterLighting_Update(c.get(), set);
    EXPECT_FLOAT_EQ(c->lighting.target.colours[0][0], 0.5f);
    EXPECT_FLOAT_EQ(c->lighting.target.directions[0][2], 1.0f);
    EXPECT_FLOAT_EQ(c->lighting.directions[0][2], 1.0f) << "taken without a blend";
    EXPECT_LE(c->lighting.colours[0][0], 0.5f);
    c->lighting.snap = 1;
    CharacterLighting_Update(c.get(), set);
    EXPECT_FLOAT_EQ(c->lighting.colours[0][1], 0.5f);
    EXPECT_EQ(c->lighting.snap, 0);

    struct Case {
        const char* what;
        float hitTime;
        uint8_t fixed, unlit, blue;
        float oneShotRed;
        float colour[3];
    } cases[] = {
        {"plain", 0.0f, 0, 0, 0, 1.0f, {0.5f, 0.5f, 0.5f}},
        {"hit flash", 0.4f, 0, 0, 0, 1.0f, {1.0f, 0.0f, 0.0f}},
        {"blue", 0.0f, 0, 0, 1, 1.0f, {0.5f, 0.5f, 1.0f}},
        {"one-shot tint", 0.0f, 0, 0, 0, 0.5f, {0.25f, 0.5f, 0.5f}},
        {"fixed: the target untinted", 0.4f, 1, 0, 0, 1.0f, {0.5f, 0.5f, 0.5f}},
        {"unlit", 0.4f, 1, 1, 0, 1.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& k : cases) {
        sw.hitTime = k.hitTime;
        sw.fixedLighting = k.fixed;
        sw.unlit = k.unlit;
        sw.blue = k.blue;
        gCharacterOneShotTint[0] = k.oneShotRed;
        Character_ApplyLighting(c.get());
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(GameLightState.colours[0][i], k.colour[i]) << k.what << " " << i;
        EXPECT_FLOAT_EQ(GameLightState.directions[0][k.unlit ? 0 : 2], 1.0f) << k.what;
    }
    EXPECT_FLOAT_EQ(gCharacterOneShotTint[0], 1.0f) << "the tint lasted one draw";

    // The characters' sampling takes the current level's light set.
    WorldInfo* const savedCurrent = gCurrentWorld;
    world.lightSet = set;
    gCurrentWorld = &world;
    c->lighting.target = CharacterLightData{};
    const float at[3] = {0.0f, 0.0f, 1.0f};
    CharacterLighting_SampleLevel(at, c.get());
    EXPECT_FLOAT_EQ(c->lighting.target.colours[0][2], 0.5f);
    gCurrentWorld = savedCurrent;
    world.lightSet = nullptr;
    CharacterLighting_ClearSwitches();
}

// A player whose vehicle is stuck (state bit 20) flashes red by the vehicle
// manager's stuck pulse, and so does the character partnered with one; a red
// flash of its own that is stronger wins.
TEST(CharacterStuckPulse, AStuckPlayerAndItsPartnerFlashRedByThePulse)
{
    const auto keptLight = GameLightState;
    VehicleManager* const keptManager = gVehicleManager;
    auto manager = std::make_unique<VehicleManager>();
    manager->flags = VEHICLE_MANAGER_LOADED;
    auto player = std::make_unique<CharacterInstance>();
    auto partner = std::make_unique<CharacterInstance>();
    VehicleInstance* vehicle = &manager->instances[0];
    vehicle->character = player.get();
    manager->active[manager->activeCount++] = vehicle;
    gVehicleManager = manager.get();
    player->playerIndex = 0;
    partner->playerIndex = -1;
    partner->typeBlock.partnerLink = player.get();
    for (CharacterInstance* c : {player.get(), partner.get()})
        for (int k = 0; k < 3; ++k)
            c->lighting.colours[0][k] = 0.5f;

    struct Case {
        const char* what;
        bool stuckBit;
        float stuckTime, ownFlashTime;
        float colour[3];
    } cases[] = {
        {"not stuck", false, 9.0f, 0.0f, {0.5f, 0.5f, 0.5f}},
        {"stuck, full pulse", true, 9.0f, 0.0f, {1.0f, 0.0f, 0.0f}},
        {"stuck, half pulse", true, 2.5f, 0.0f, {0.75f, 0.25f, 0.25f}},
        {"its own flash is stronger", true, 2.5f, 4.5f, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& k : cases) {
        player->flags4548 = k.stuckBit ? 1u << 20 : 0u;
        vehicle->stuckTimer = k.stuckTime;
        for (CharacterInstance* c : {player.get(), partner.get()}) {
            CharacterLighting_Switches(c)->redFlashTime = k.ownFlashTime;
            Character_ApplyLighting(c);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(GameLightState.colours[0][i], k.colour[i], 1e-5f)
                    << k.what << (c == partner.get() ? " (partner)" : "") << " " << i;
        }
    }
    CharacterLighting_ClearSwitches();
    gVehicleManager = keptManager;
    GameLightState = keptLight;
}

// A level-editor file whose class editor section holds one steady point
// light of each colour given, written through the registry's Light class.
std::string LightingFile(EdClassRegistry* registry, const std::vector<float>& colours)
{
    EdClassRecord* light = EdClassRegistry_FindClass(registry, "Light");
    std::vector<RTLRecord> records(colours.size());
    std::vector<std::unique_ptr<RTL_CONTAINER>> objects;
    ClassObjectList list;
    for (size_t i = 0; i < colours.size(); ++i) {
        RTLRecord& r = records[i];
        r.type = 2;
        r.matrix[0] = r.matrix[5] = r.matrix[10] = r.matrix[15] = 1.0f;
        for (int c = 0; c < 3; ++c)
            r.hiCol[c] = r.loCol[c] = colours[i];
        r.inner = 5.0f;
        r.outer = 10.0f;
        r.multiplier = 1.0f;
        r.chainPrev = r.chainNext = kRTLChainNone;
        objects.push_back(std::make_unique<RTL_CONTAINER>(0, &r));
        const EdFoundObject item{light, static_cast<Placeable*>(objects.back().get()), 0};
        if (!ClassObjectList_Add(&list, &item))
            return {};
    }
    std::vector<uint8_t> memory(1 << 16);
    const uint32_t handle = RyFileMemOpen(memory.data(), static_cast<uint32_t>(memory.size()), 1);
    int64_t size = -1;
    {
        EdFileOutputStream stream(handle);
        const uint32_t fileInfo = 0;
        const int32_t editors = 1;
        stream.BeginChunk("FileInfo");
        stream.Write(&fileInfo, 4, 1);
        stream.EndChunk();
        stream.BeginChunk("Editors");
        stream.Write(&editors, 4, 1);
        stream.BeginChunk("Class Editor");
        EdSerialiseContext context;
        context.stream = &stream;
        const EdStreamOwner owner{};
        const bool written = EdObjectStream_Write(registry, &list, &owner, &context);
        stream.EndChunk();
        stream.EndChunk();
        if (written && !stream.Failed())
            size = RyFileGetPos(handle);
    }
    RyFileClose(handle);
    return size > 0 ? std::string(reinterpret_cast<const char*>(memory.data()), size_t(size)) : std::string();
}

// The default lighting file is read into the lighting slot only when the
// slot has no lights and the file is there; the slot's light block becomes
// the world's either way.
TEST_F(LevelLightingChain, DefaultLightingIsReadOnlyWhenTheSlotHasNoSetAndTheFileExists)
{
    ed::test::RegistryScope registry;
    Placeable_DefineClass(registry.get());
    RTLLight_DefineClass(registry.get());
    const std::string lighting = LightingFile(registry.get(), {0.9f, 0.3f});
    ASSERT_FALSE(lighting.empty());
    // The level editor reads the file's class editor section through its class editor.
    ClassEditor editor;
    editor.Init();
    gLevelEditor.watchers.Append(&editor);
    struct Case {
        bool has, file;
        std::vector<float> colours; // the slot's lights afterwards
    } cases[] = {{true, true, {0.5f}}, {false, true, {0.9f, 0.3f}}, {false, false, {}}};
    for (const Case& c : cases) {
        ry::test::FileLayerRoot root;
        if (c.file)
            root.Write(kDefaultLightingFile, lighting);
        RTLManager_RemoveSlot(&manager, kSlot);
        if (c.has) {
            ASSERT_NE(AddLight(0, 0, 0, 0.5f), nullptr);
        }
        world.lightSet = nullptr;
        Level_LoadLights(&world);
        ASSERT_NE(world.lightSet, nullptr);
        EXPECT_EQ(world.lightSet, manager.block) << "the slot's block, made when it had none";
        std::vector<float> colours;
        for (const RTLRecord& r : world.lightSet->records)
            if (r.type != 0)
                colours.push_back(r.hiCol[0]);
        EXPECT_EQ(colours, c.colours) << c.has << c.file;
    }
    RTLManager_RemoveSlot(&manager, kSlot);
    gLevelEditor.watchers.Unlink(&editor);
    ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), "Light"));
    ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), "Placeable"));
    RTLHelper_Get()->classRecord = nullptr;
}

// Only the missing global shadow lights are made, as dynamic lights of the
// lighting slot, with the builder's cascades on builder levels.
TEST_F(LevelLightingChain, OnlyTheMissingShadowLightsAreMadeWithBuilderCascades)
{
    struct Case {
        std::vector<std::string> existing;
        bool builder;
        std::vector<std::string> made;
    } cases[] = {
        {{}, false, {"GlobalShadowLight", "GlobalShadowLightCUTSCENE"}},
        {{"lamp", "GlobalShadowLight"}, false, {"GlobalShadowLightCUTSCENE"}},
        {{"GlobalShadowLightCUTSCENE", "GlobalShadowLight"}, true, {}},
        {{"globalshadowlight"}, true, {"GlobalShadowLight", "GlobalShadowLightCUTSCENE"}},
    };
    DynamicLightManager lights{&container};
    ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerDynamicLight, &lights));
    for (const Case& c : cases) {
        lights.DestroySceneObjects(kSlot);
        for (const std::string& name : c.existing)
            ASSERT_NE(NamedLight(name.c_str()), nullptr);
        level.flags2 = c.builder ? kLevel2BuiltByBuilder : 0;
        Lighting_EnsureGlobalShadowLights();
        ASSERT_EQ(lights.objects.count, c.existing.size() + c.made.size());
        DynamicLightObject* o = lights.objects.First();
        for (size_t i = 0; i < c.existing.size(); ++i)
            o = CSListHeader<DynamicLightObject>::Next(o);
        for (size_t i = 0; i < c.made.size(); ++i, o = CSListHeader<DynamicLightObject>::Next(o)) {
            RyDynamicLight& l = o->light;
            EXPECT_EQ(std::string(l.GetName()), c.made[i]);
            EXPECT_EQ(l.splitSizes[3], c.builder ? 20.0f : 10.0f);
            EXPECT_EQ(l.splitSizes[2], 5.0f);
            EXPECT_EQ(l.shadowMode, 2);
            EXPECT_FLOAT_EQ(l.shadowStrength, 0.4f);
            EXPECT_FLOAT_EQ(l.depthBias, 0.0001f);
            const float len =
                std::sqrt(l.direction[0] * l.direction[0] + l.direction[1] * l.direction[1] + l.direction[2] * l.direction[2]);
            EXPECT_NEAR(len, 1.0f, 1e-6f);
            EXPECT_LT(l.direction[1], -0.98f);
            EXPECT_EQ(l.enabled, 1);
        }
    }
    lights.DestroySceneObjects(kSlot);
    level.flags2 = 0;
}

// The shadow lights of the lighting slot go to the focus each frame; the
// cutscene light takes over only while a cutscene plays and it is there.
TEST_F(LevelLightingChain, ShadowLightsFollowTheFocusAndTheCutsceneLightTakesOverOnlyWhenThere)
{
    DynamicLightManager manager{&container};
    ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerDynamicLight, &manager));
    struct Made {
        const char* name;
        int32_t kind, method;
        float at;
    } made[] = {
        {"GlobalShadowLight", 2, 1, 9},
        {"GlobalShadowLightCUTSCENE", 2, 1, 9},
        {"lamp", 3, 1, 5}, // kind 3 casts no sun shadow
        {"spot", 2, 0, 5}, // not a directional shadow method
    };
    std::vector<RyDynamicLight*> lights;
    for (const Made& m : made) {
        DynamicLightObject* o = NamedLight(m.name);
        ASSERT_NE(o, nullptr);
        RyDynamicLight& l = o->light;
        l.shadowMode = m.kind;
        l.shadowKind = m.method;
        l.orientationMode = 0;
        l.depthBias = 0.0001f;
        l.position[0] = l.position[1] = l.position[2] = m.at;
        l.enabled = 1;
        std::memset(l.focusPoints, 0, sizeof l.focusPoints);
        lights.push_back(&l);
    }
    const int32_t view = ryCurrentView >= 0 && ryCurrentView < 3 ? ryCurrentView : 0;
    FocusScope focus;
    FocusScope::Shadows(true);
    const float eye[3] = {0, 0, -10}, forward[3] = {0, 0, 1};
    FocusScope::Camera(eye, forward);
    focus.OnePlayerAt(1, 2, 3);

    // Play: both lights at the players' centre, only the main one enabled.
    Lighting_UpdateGlobalShadowLights();
    EXPECT_FLOAT_EQ(lights[0]->position[1], 2.0f);
    EXPECT_FLOAT_EQ(lights[1]->position[2], 3.0f);
    EXPECT_FLOAT_EQ(lights[2]->position[0], 5.0f);
    EXPECT_FLOAT_EQ(lights[3]->position[0], 5.0f);
    EXPECT_EQ(std::vector<float>(lights[0]->focusPoints[view], lights[0]->focusPoints[view] + 4),
              (std::vector<float>{1, 2, 3, 1}));
    EXPECT_EQ(std::vector<float>(lights[2]->focusPoints[view], lights[2]->focusPoints[view] + 4),
              (std::vector<float>{0, 0, 0, 0}))
        << "a light that casts no sun shadow keeps its view position";
    EXPECT_EQ(lights[0]->enabled, 1);
    EXPECT_EQ(lights[1]->enabled, 0);
    EXPECT_EQ(lights[2]->orientationMode, 0);

    // A cutscene without a camera position: 2 ahead of the camera, the cutscene light on.
    gCutscenePlaying = 1;
    level.flags2 = kLevel2BuiltByBuilder;
    Lighting_UpdateGlobalShadowLights();
    EXPECT_FLOAT_EQ(lights[1]->position[2], -8.0f);
    EXPECT_EQ(lights[0]->enabled, 0);
    EXPECT_EQ(lights[1]->enabled, 1);
    EXPECT_EQ(lights[0]->orientationMode, 3); // builder level
    EXPECT_FLOAT_EQ(lights[1]->depthBias, 0.005f);
    EXPECT_EQ(lights[3]->orientationMode, 0);

    // Without a cutscene light the main one stays on during the cutscene.
    DynamicLights_DestroyObject(kSlot, static_cast<DynamicLightObject*>(CSListHeader<DynamicLightObject>::Next(
        manager.objects.First())));
    lights.erase(lights.begin() + 1);
    Lighting_UpdateGlobalShadowLights();
    EXPECT_EQ(lights[0]->enabled, 1);

    // Titles level: the point of the line of sight nearest the origin.
    gCutscenePlaying = 0;
    level.flags = kLevelTitles;
    Lighting_UpdateGlobalShadowLights();
    EXPECT_FLOAT_EQ(lights[0]->position[2], 0.0f);

    // Shadows off: nothing is placed, and nothing found means nothing enabled.
    level.flags = 0;
    lights[0]->enabled = 0;
    lights[0]->position[0] = 42;
    FocusScope::Shadows(false);
    Lighting_UpdateGlobalShadowLights();
    EXPECT_FLOAT_EQ(lights[0]->position[0], 42.0f);
    EXPECT_EQ(lights[0]->enabled, 0);
    manager.DestroySceneObjects(kSlot);
    level.flags2 = 0;
}

TEST_F(LevelLightingChain, TheGlobalShadowLightsAreMadeAsDynamicLightsAndPlacedEachFrame)
{
    DynamicLightManager lights{&container};
    ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerDynamicLight, &lights));
    Lighting_EnsureGlobalShadowLights();
    ASSERT_EQ(lights.objects.count, 2u);
    DynamicLightObject* main = lights.objects.First();
    DynamicLightObject* cutscene = CSListHeader<DynamicLightObject>::Next(main);
    EXPECT_STREQ(main->light.GetName(), "GlobalShadowLight");
    EXPECT_STREQ(cutscene->light.GetName(), "GlobalShadowLightCUTSCENE");
    const RyDynamicLight& l = main->light;
    EXPECT_EQ(l.type, 0);
    EXPECT_EQ(l.shadowMode, 2);
    EXPECT_EQ(l.shadowKind, 1);
    EXPECT_FLOAT_EQ(l.splitSizes[3], 10.0f);
    EXPECT_FLOAT_EQ(l.shadowStrength, 0.4f);
    EXPECT_FLOAT_EQ(l.depthBias, 0.0001f);
    EXPECT_FLOAT_EQ(l.direction[1], -1.0f / std::sqrt(1.02f));
    EXPECT_FLOAT_EQ(l.shadowDistance, 20.0f);
    EXPECT_EQ(l.enabled, 1);
    // Both there: a second level start makes none.
    Lighting_EnsureGlobalShadowLights();
    EXPECT_EQ(lights.objects.count, 2u);

    // Each frame with shadows on, both go to the players' centre and only
    // the main light shines.
    FocusScope focus;
    FocusScope::Shadows(true);
    focus.OnePlayerAt(1.0f, 2.0f, 3.0f);
    Lighting_UpdateGlobalShadowLights();
    EXPECT_FLOAT_EQ(main->light.position[1], 2.0f);
    EXPECT_FLOAT_EQ(cutscene->light.position[2], 3.0f);
    const int32_t view = ryCurrentView >= 0 && ryCurrentView < 3 ? ryCurrentView : 0;
    EXPECT_FLOAT_EQ(main->light.focusPoints[view][0], 1.0f);
    EXPECT_FLOAT_EQ(main->light.focusPoints[view][3], 1.0f);
    EXPECT_EQ(main->light.enabled, 1);
    EXPECT_EQ(cutscene->light.enabled, 0);

    // Shadows off: the lights stay where they are.
    FocusScope::Shadows(false);
    main->light.position[0] = 42.0f;
    Lighting_UpdateGlobalShadowLights();
    EXPECT_FLOAT_EQ(main->light.position[0], 42.0f);
    lights.DestroySceneObjects(kSlot);
    EXPECT_EQ(lights.objects.count, 0u);
}

} // namespace

TEST(ShadowFocusDefaults, ACutsceneCameraWithAValidPositionIsTheFocusUntilItIsForgotten)
{
    FocusScope scope;
    const float eye[3] = {1, 2, 3}, forward[3] = {0, 0, 1};
    FocusScope::Camera(eye, forward);
    LevelRecord level{};
    WorldInfo world{};
    world.level = &level;
    SceneAnimInstance camera{};
    gCutscenePlaying = 1;
    gCutscenes.currentCamera = &camera;
    gCutscenes.cameraPosition[0] = 40.0f;
    gCutscenes.cameraPosition[1] = 50.0f;
    gCutscenes.cameraPosition[2] = 60.0f;

    struct Case {
        const char* what;
        uint8_t valid;
        float expected[3];
    } cases[] = {
        {"no valid position: two ahead of the camera", 0, {1, 2, 5}},
        {"the camera's position", 1, {40, 50, 60}},
    };
    for (const Case& c : cases) {
        gCutscenes.cameraPositionValid = c.valid;
        float focus[3] = {-1, -1, -1};
        Lighting_ShadowFocusPoint(&world, focus);
        EXPECT_EQ(std::vector<float>(focus, focus + 3), std::vector<float>(c.expected, c.expected + 3)) << c.what;
    }

    // Forgetting the camera forgets its position too.
    Cutscene_ForgetCamera(&camera);
    EXPECT_EQ(gCutscenes.cameraPositionValid, 0);
    gCutscenes.currentCamera = &camera;
    float focus[3];
    Lighting_ShadowFocusPoint(&world, focus);
    EXPECT_FLOAT_EQ(focus[2], 5.0f);

}
