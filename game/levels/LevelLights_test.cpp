#include "game/levels/LevelLights.h"

#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/WorldLoad.h"
#include "gameapi/lights/DynamicLights.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "ry2api/ry3d/rylightset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records what the lights ask of their neighbours.
struct Recorder {
    bool slotHasSet = false;
    bool fileThere = true;
    std::vector<std::string> filesRead;
    int32_t slotAsked = -99;
    LightSet set{};
    std::vector<std::string> existing;
    std::vector<ShadowLightSetup> created;
};
Recorder* gRec = nullptr;

class LevelLightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedServices = gLevelLights;
        savedActive = gActiveWorld;
        gRec = &rec;
        gLevelLights.hasLightSet = [](int32_t) { return gRec->slotHasSet; };
        gLevelLights.fileExists = [](const char*) { return gRec->fileThere; };
        gLevelLights.loadLightFile = [](const char* path, int32_t, LevelContainer*) {
            gRec->filesRead.push_back(path);
        };
        gLevelLights.lightSet = [](int32_t slot) {
            gRec->slotAsked = slot;
            return &gRec->set;
        };
        gLevelLights.rtlCount = [](LevelContainer*) { return int32_t(gRec->existing.size()); };
        gLevelLights.rtlName = [](LevelContainer*, int32_t i) { return gRec->existing[size_t(i)].c_str(); };
        gLevelLights.createShadowLight = [](LevelContainer*, int32_t, const ShadowLightSetup& s) {
            gRec->created.push_back(s);
        };
        world.sceneSlots[2] = 7;
        world.level = &level;
        gActiveWorld = &world;
    }
    void TearDown() override
    {
        gLevelLights = savedServices;
        gActiveWorld = savedActive;
        gRec = nullptr;
    }
    DynamicLight* AddLight(int i, uint32_t key, float c)
    {
        rec.set.definitions[i].inUse = 1;
        rec.set.definitions[i].key = key;
        DynamicLight& l = rec.set.definitions[i].light;
        for (int k = 0; k < 3; ++k)
            l.colour[k] = l.colour2[k] = c;
        return &l;
    }

    Recorder rec;
    WorldInfo world;
    LevelRecord level;
    LevelLightServices savedServices{};
    WorldInfo* savedActive = nullptr;
};

TEST_F(LevelLightsTest, DefaultLightingIsReadOnlyWhenTheSlotHasNoSetAndTheFileExists)
{
    struct Case {
        bool has, file;
        size_t reads;
    } cases[] = {{true, true, 0}, {false, true, 1}, {false, false, 0}};
    for (const Case& c : cases) {
        rec.slotHasSet = c.has;
        rec.fileThere = c.file;
        rec.filesRead.clear();
        world.lightSet = nullptr;
        Level_LoadLights(&world);
        ASSERT_EQ(rec.filesRead.size(), c.reads) << c.has << c.file;
        if (c.reads) {
            EXPECT_EQ(rec.filesRead[0], "levels\\default_lighting.led");
        }
        // Whether or not the file was read, the slot's set becomes the world's.
        EXPECT_EQ(world.lightSet, &rec.set);
        EXPECT_EQ(rec.slotAsked, 7);
    }
}

TEST_F(LevelLightsTest, ScriptChangesAreSavedOnceAndRestoredThenTheRecordEmpties)
{
    world.lightSet = &rec.set;
    LightBackupRecord backup{};
    world.lightBackup = &backup;
    DynamicLight* a = AddLight(0, 3, 0.25f);
    ASSERT_EQ(LevelLight_FindById(3), a);
    EXPECT_EQ(LevelLight_FindById(-1), nullptr);
    EXPECT_EQ(LevelLight_FindById(9), nullptr);

    const float red[3] = {1.0f, 0.0f, 0.0f};
    LevelLight_SaveBackup(&world, a, 3);
    LevelLight_SetColour(a, red);
    LevelLight_SetOff(a, 1);
    EXPECT_EQ(a->colour2[0], 1.0f);
    EXPECT_TRUE(a->flags & DYNAMIC_LIGHT_OFF);
    // A second save of the same light keeps the first values.
    LevelLight_SaveBackup(&world, a, 3);
    EXPECT_EQ(backup.count, 1);

    // A fifth distinct light is not saved.
    for (int i = 1; i <= 4; ++i)
        LevelLight_SaveBackup(&world, AddLight(i, uint32_t(10 + i), 0.5f), 10 + i);
    EXPECT_EQ(backup.count, 4);
    EXPECT_EQ(backup.savedId[3], 13);

    LevelLights_RestoreBackup(&world);
    EXPECT_EQ(a->colour[0], 0.25f);
    EXPECT_EQ(a->colour2[1], 0.25f);
    EXPECT_FALSE(a->flags & DYNAMIC_LIGHT_OFF);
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

TEST_F(LevelLightsTest, OnlyTheMissingShadowLightsAreMadeWithBuilderCascades)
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
    for (const Case& c : cases) {
        rec.existing = c.existing;
        rec.created.clear();
        level.flags2 = c.builder ? kLevel2BuiltByBuilder : 0;
        Lighting_EnsureGlobalShadowLights();
        ASSERT_EQ(rec.created.size(), c.made.size());
        for (size_t i = 0; i < c.made.size(); ++i) {
            const ShadowLightSetup& s = rec.created[i];
            EXPECT_EQ(std::string(s.name), c.made[i]);
            EXPECT_EQ(s.cascades[3], c.builder ? 20.0f : 10.0f);
            EXPECT_EQ(s.cascades[2], 5.0f);
            EXPECT_EQ(s.kind, 2);
            EXPECT_FLOAT_EQ(s.intensity, 0.4f);
            EXPECT_FLOAT_EQ(s.zBias, 0.0001f);
            const float len = std::sqrt(s.direction[0] * s.direction[0] + s.direction[1] * s.direction[1] +
                                        s.direction[2] * s.direction[2]);
            EXPECT_NEAR(len, 1.0f, 1e-6f);
            EXPECT_LT(s.direction[1], -0.98f);
            EXPECT_EQ(s.enabled, 1);
        }
    }
}

} // namespace

TEST_F(LevelLightsTest, ShadowLightsFollowTheFocusAndTheCutsceneLightTakesOverOnlyWhenThere)
{
    static std::vector<ShadowLightFields> lights;
    static bool cutscene = false;
    static std::vector<float> view;
    lights = {
        {"GlobalShadowLight", 2, 1, 0, 0.0001f, {9, 9, 9}, 1},
        {"GlobalShadowLightCUTSCENE", 2, 1, 0, 0.0001f, {9, 9, 9}, 1},
        {"lamp", 3, 1, 0, 0.0001f, {5, 5, 5}, 1},  // kind 3 casts no sun shadow
        {"spot", 2, 0, 0, 0.0001f, {5, 5, 5}, 1},  // not a directional shadow method
    };
    gLevelLights.rtlCount = [](LevelContainer*) { return int32_t(lights.size()); };
    gLevelLights.rtlRead = [](LevelContainer*, int32_t i, ShadowLightFields* out) {
        *out = lights[size_t(i)];
        return true;
    };
    gLevelLights.rtlWrite = [](LevelContainer*, int32_t i, const ShadowLightFields& f) { lights[size_t(i)] = f; };
    gLevelLights.shadowsOn = [] { return true; };
    gLevelLights.setShadowViewPosition = [](const float p[4]) { view.assign(p, p + 4); };
    gLevelLights.camera = [](float e[3], float d[3]) {
        e[0] = 0; e[1] = 0; e[2] = -10;
        d[0] = 0; d[1] = 0; d[2] = 1;
    };
    gLevelLights.cutsceneCurrent = [] { return cutscene; };
    gLevelLights.cutsceneCameraPosition = [](float*) { return false; };
    gLevelLights.playerCount = [] { return 1; };
    gLevelLights.playersCentre = [](float p[3]) { p[0] = 1; p[1] = 2; p[2] = 3; };

    // Play: both lights at the players' centre, only the main one enabled.
    Lighting_UpdateGlobalShadowLights();
    EXPECT_FLOAT_EQ(lights[0].position[1], 2.0f);
    EXPECT_FLOAT_EQ(lights[1].position[2], 3.0f);
    EXPECT_FLOAT_EQ(lights[2].position[0], 5.0f);
    EXPECT_FLOAT_EQ(lights[3].position[0], 5.0f);
    EXPECT_EQ(view, (std::vector<float>{1, 2, 3, 1}));
    EXPECT_EQ(lights[0].enabled, 1);
    EXPECT_EQ(lights[1].enabled, 0);
    EXPECT_EQ(lights[2].shadowOptions, 0);

    // A cutscene without a camera position: 2 ahead of the camera, the cutscene light on.
    cutscene = true;
    level.flags2 = kLevel2BuiltByBuilder;
    Lighting_UpdateGlobalShadowLights();
    EXPECT_FLOAT_EQ(lights[1].position[2], -8.0f);
    EXPECT_EQ(lights[0].enabled, 0);
    EXPECT_EQ(lights[1].enabled, 1);
    EXPECT_EQ(lights[0].shadowOptions, 3); // builder level
    EXPECT_FLOAT_EQ(lights[1].zBias, 0.005f);
    EXPECT_EQ(lights[3].shadowOptions, 0);

    // Without a cutscene light the main one stays on during the cutscene.
    lights.erase(lights.begin() + 1);
    Lighting_UpdateGlobalShadowLights();
    EXPECT_EQ(lights[0].enabled, 1);

    // Titles level: the point of the line of sight nearest the origin.
    cutscene = false;
    level.flags = kLevelTitles;
    Lighting_UpdateGlobalShadowLights();
    EXPECT_FLOAT_EQ(lights[0].position[2], 0.0f);

    // Shadows off: nothing is placed, and nothing found means nothing enabled.
    level.flags = 0;
    lights[0].enabled = 0;
    lights[0].position[0] = 42;
    gLevelLights.shadowsOn = [] { return false; };
    Lighting_UpdateGlobalShadowLights();
    EXPECT_FLOAT_EQ(lights[0].position[0], 42.0f);
    EXPECT_EQ(lights[0].enabled, 0);
    cutscene = false;
}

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
    const CharacterLightServices savedServices = gCharacterLightServices;
    static std::vector<std::string> calls;
    calls.clear();
    static int32_t next = 10;
    next = 10;
    gCharacterLightServices.destroyObject = [](void* o) { calls.push_back("destroy " + std::to_string(*static_cast<int*>(o))); };
    gCharacterLightServices.instanceAlloc = [] { return next == 12 ? -1 : next++; };
    gCharacterLightServices.instanceSetType = [](int32_t i, int32_t t) {
        calls.push_back("type " + std::to_string(i) + " " + std::to_string(t));
    };
    gCharacterLightServices.instanceSetVisible = [](int32_t i, int32_t v) {
        calls.push_back("visible " + std::to_string(i) + " " + std::to_string(v));
    };
    gCharacterLightServices.instanceFree = [](int32_t i) { calls.push_back("free " + std::to_string(i)); };

    auto records = std::make_unique<CharacterInstance[]>(kCharacterPoolSize);
    gCharacterInstances = records.get();
    gCharacterCount = 4;
    int objects[3] = {1, 2, 3};
    records[0].stateFlags = 3;
    records[0].typeBlock.lights[4].object = &objects[0];
    records[1].stateFlags = 1; // not in use
    records[2].stateFlags = 3;
    records[3].stateFlags = 3;
    records[40].typeBlock.effect = 7; // beyond the count: forgotten, not freed
    records[40].typeBlock.lights[0].object = &objects[1];

    CharacterLights_Reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"destroy 1", "destroy 2", "type 10 2", "visible 10 0", "type 11 2",
                                               "visible 11 0"}));
    EXPECT_EQ(records[0].typeBlock.effect, 10);
    EXPECT_EQ(records[1].typeBlock.effect, -1);
    EXPECT_EQ(records[2].typeBlock.effect, 11);
    EXPECT_EQ(records[3].typeBlock.effect, -1); // no instance left to take
    EXPECT_EQ(records[40].typeBlock.effect, -1);
    EXPECT_EQ(records[0].typeBlock.lights[4].object, nullptr);
    EXPECT_EQ(records[40].typeBlock.lights[0].object, nullptr);

    calls.clear();
    records[2].typeBlock.lights[1].object = &objects[2];
    records[1].typeBlock.effect = 5; // not in use: kept
    CharacterLights_Release();
    EXPECT_EQ(calls, (std::vector<std::string>{"free 10", "free 11", "destroy 3"}));
    EXPECT_EQ(records[0].typeBlock.effect, -1);
    EXPECT_EQ(records[2].typeBlock.effect, -1);
    EXPECT_EQ(records[2].typeBlock.lights[1].object, nullptr);
    EXPECT_EQ(records[1].typeBlock.effect, 5);

    gCharacterInstances = savedInstances;
    gCharacterCount = savedCount;
    gCharacterLightServices = savedServices;
}

// Without a view player the shadows' focus is the active players' centre,
// found in the player slots by the default services.
TEST_F(LevelLightsTest, TheDefaultFocusIsTheCentreOfTheActivePlayers)
{
    gLevelLights.playersCentre = savedServices.playersCentre;
    ASSERT_NE(gLevelLights.playersCentre, nullptr);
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

    float focus[3] = {9, 9, 9};
    Lighting_ShadowFocusPoint(&world, focus);
    EXPECT_FLOAT_EQ(focus[0], 3.0f);
    EXPECT_FLOAT_EQ(focus[1], 1.0f);
    EXPECT_FLOAT_EQ(focus[2], 0.0f);

    // No active player: the origin.
    a->stateFlags = b->stateFlags = 0;
    PlayerSlots[0] = PlayerSlots[1] = nullptr;
    Lighting_ShadowFocusPoint(&world, focus);
    EXPECT_FLOAT_EQ(focus[0], 0.0f);
    EXPECT_FLOAT_EQ(focus[2], 0.0f);

    std::memcpy(PlayerSlots, savedSlots, sizeof savedSlots);
    gPlayerTable = savedTable;
}
