#include "game/app/GameHooks.h"

#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"
#include "game/levels/WorldMapChoice.h"
#include "gameapi/framework/FrameworkGlobals.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A loaded world over a small level table; every global is given back.
class GameHookWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLevels_ = gLevels;
        savedCount_ = gLevelCount;
        savedWorld_ = gCurrentWorld;
        savedCurrent_ = gCurrentLevelIndex;
        levels_.assign(4, LevelRecord{});
        for (int32_t i = 0; i < 4; ++i)
            levels_[size_t(i)].index = int16_t(i);
        gLevels = levels_.data();
        gLevelCount = 4;
        gCurrentWorld = &world_;
        GameHooks_Clear();
    }
    void TearDown() override
    {
        GameHooks_Clear();
        gLevels = savedLevels_;
        gLevelCount = savedCount_;
        gCurrentWorld = savedWorld_;
        gCurrentLevelIndex = savedCurrent_;
    }
    std::vector<LevelRecord> levels_;
    WorldInfo world_;
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedCount_ = 0;
    WorldInfo* savedWorld_ = nullptr;
    int32_t savedCurrent_ = -1;
};

// Only the current level's handle, or any handle while the selection is the current level, shows
// its own record; the rest (and the stored "no level", and indices past the table) the default.
TEST_F(GameHookWorld, LevelRecordOfShowsAHandlesLevelOnlyWhileItIsCurrent)
{
    const LevelRecord* none = GameHook_DefaultLevelRecord();
    struct Case {
        bool current;   // the handle is the current-level word itself
        int32_t value;  // the handle's level index
        int32_t selected;
        int32_t expected; // -1: the default record
    } cases[] = {
        {true, 2, -1, 2},      {true, 0xFFFF, -1, -1}, {true, 9, -1, -1},
        {false, 1, -1, -1},    {false, 1, 3, 1},       {false, 0xFFFF, 3, -1},
    };
    for (const Case& c : cases) {
        gCurrentLevelIndex = c.current ? c.value : 3;
        gGameHookState.selectedLevelHandle = c.selected == 3 ? gCurrentLevelIndex : c.selected;
        int32_t other = c.value;
        const int32_t* handle = c.current ? &gCurrentLevelIndex : &other;
        const LevelRecord* expected = c.expected < 0 ? none : &levels_[size_t(c.expected)];
        EXPECT_EQ(GameHook_LevelRecordOf(handle), expected) << c.current << " " << c.value << " " << c.selected;
    }
    EXPECT_EQ(GameHook_LevelRecordOf(nullptr), none);
    EXPECT_EQ(none->index, -1);
}

// Special level A scales by its factor, special level B only in mode 3; a status level's visible
// display of kind 12, or area 21 in state 4, fades to 1 - 2v until v reaches a half.
TEST_F(GameHookWorld, FadeFactorFollowsTheLevelsAndTheAreasRule)
{
    FadeDisplay display;
    gGameHookState.activeDisplay = &display;
    gGameHookState.specialLevelA = &levels_[0];
    gGameHookState.specialLevelB = &levels_[1];
    gGameHookState.fadeFactorA = 0.5f;
    gGameHookState.fadeFactorB = 0.25f;
    gGameHookState.fadeAreaValue = 0.3f;
    levels_[2].flags = kLevelStatus;
    struct Case {
        int32_t level;
        int32_t mode;
        int32_t kind;
        uint8_t hidden;
        float value;
        int32_t area, areaState;
        float expected; // from 0.8
    } cases[] = {
        {0, 0, 12, 0, 0.2f, 21, 4, 0.4f},  // A: the factor alone
        {1, 3, 12, 0, 0.2f, 21, 4, 0.2f},  // B in mode 3
        {1, 2, 12, 0, 0.2f, 21, 4, 0.8f},  // B in another mode: untouched
        {2, 0, 12, 0, 0.2f, -1, 0, 0.6f},  // the display's value
        {2, 0, 12, 0, 0.7f, -1, 0, 0.0f},  // past a half: faded out
        {2, 0, 12, 1, 0.2f, 21, 4, 0.4f},  // hidden: the area's value 0.3
        {2, 0, 11, 0, 0.2f, -1, 0, 0.8f},  // another kind, no area rule: untouched
        {3, 0, 12, 0, 0.2f, 21, 4, 0.4f},  // no status flag: the area's value
        {3, 0, 12, 0, 0.2f, 21, 3, 0.8f},  // area 21 in another state
        {3, 0, 12, 0, 0.2f, 20, 4, 0.8f},
    };
    for (const Case& c : cases) {
        world_.level = &levels_[size_t(c.level)];
        gGameHookState.specialLevelBMode = c.mode;
        display = {c.kind, c.hidden, c.value};
        gGameHookState.areaHistoryId = c.area;
        gGameHookState.fadeAreaState = c.areaState;
        float f = 0.8f;
        GameHook_FadeFactor(&f);
        EXPECT_FLOAT_EQ(f, c.expected) << c.level << " " << c.kind << " " << c.area;
    }
    GameHook_FadeFactor(nullptr);
    gCurrentWorld = nullptr;
    float f = 0.8f;
    GameHook_FadeFactor(&f);
    EXPECT_FLOAT_EQ(f, 0.8f);
}

TEST_F(GameHookWorld, SmallWordHooks)
{
    EXPECT_EQ(Area_GetCurrentId(), -1);
    EXPECT_EQ(GameHook_PollArea(), 0);
    gGameHookState.areaHistoryId = 25;
    EXPECT_EQ(Area_GetCurrentId(), 25);
    EXPECT_EQ(GameHook_PollArea(), 0);
    GameHook_StoreActionValue(2.5f);
    EXPECT_EQ(gGameHookState.actionValue, 2.5f);
    ASSERT_NE(GameHook_ClipName(), nullptr);
    EXPECT_GT(GameHook_ClipName()[0], 0);
    GameHook_RefreshPartyFlag(nullptr); // no character: nothing to refresh
}

} // namespace

#include "game/gizmos/GizmoBuildIt.h"
#include "game/hud/WorldText.h"
#include "game/levels/AreaTable.h"
#include "game/extras/Extras.h"
#include "game/levels/LevelParticles.h"
#include "gameapi/effects/objects/part/TimedFx.h"

#include <memory>

namespace {

struct StartedEffect {
    int32_t effect;
    float at[3];
};
// The timed effects running now: (definition, position).
std::vector<StartedEffect> RunningEffects()
{
    std::vector<StartedEffect> out;
    for (const TimedFxInstance& i : timedFx.instances)
        if (i.definition != -1)
            out.push_back({i.definition, {i.position[0], i.position[1], i.position[2]}});
    return out;
}

// The bonus pile of an area with flag bit 6: built only with twice its pieces gathered, and once
// built (with the save byte no longer negative) every ordinary extra goes on and the level's
// effect 2 starts at the pile. Other piles and other areas are left to the build-it code.
TEST_F(GameHookWorld, TheBonusPileOfABonusAreaNeedsItsPiecesAndGivesTheExtras)
{
    AreaRecord area;
    area.flags = 1u << 6;
    world_.area = &area;
    GizmoBuildIt pile, other;
    GizBuildItArray pieces;
    pieces.entries.resize(3);
    pile.pieces = &pieces;
    pile.endCentre[0] = 5.0f;
    pile.endCentre[2] = -1.0f;
    uint8_t gathered = 5;
    int8_t bonus = -1;
    gGameHookState.selectedBuildIt = &pile;
    gGameHookState.buildItGathered = &gathered;
    gGameHookState.buildItBonusByte = &bonus;
    // The level's effect table: the game's effect 2 is the timed effect 7.
    const auto savedFx = std::make_unique<TimedFxState>(timedFx);
    TimedFx_Reset();
    LevelEffects_SetNameList(kGameEffectNames);
    TimedFxDef& def = timedFx.defs[7];
    std::memset(&def, 0, sizeof def);
    std::strncpy(def.name, "RED_BRICK", sizeof def.name);
    def.objectHandles[0] = TIMED_FX_NULL_OBJECT;
    LevelEffectEntry entries[6];
    for (LevelEffectEntry& e : entries)
        e = LevelEffectEntry{-1, {}};
    entries[2].index = 7;
    LevelEffectTable effects{6, 6, entries};
    world_.effectTable = &effects;

    EXPECT_EQ(GameHook_BuildItAllowed(&pile), 0); // 5 of 6
    gathered = 6;
    EXPECT_EQ(GameHook_BuildItAllowed(&pile), 1);
    gathered = 0;
    EXPECT_EQ(GameHook_BuildItAllowed(&other), 1); // not the bonus pile
    pile.pieces = nullptr;
    EXPECT_EQ(GameHook_BuildItAllowed(&pile), 1); // no parts record
    pile.pieces = &pieces;
    area.flags = 0;
    EXPECT_EQ(GameHook_BuildItAllowed(&pile), 1); // not a bonus area
    EXPECT_EQ(GameHook_BuildItAllowed(nullptr), 1);
    area.flags = 1u << 6;

    const ExtraDefinition plain{"plain", nullptr, 0x1}, kept{"kept", nullptr, 0x2000000};
    ExtraRecord list[3] = {};
    list[0].definition = &plain;
    list[1].definition = &kept;
    const ExtrasState savedExtras = gExtras;
    gExtras.list = list;
    gExtras.count = 2;

    GameHook_BuildItFinished(&pile); // the save byte is still negative
    EXPECT_EQ(list[0].on, 0);
    EXPECT_TRUE(RunningEffects().empty());
    bonus = 0;
    GameHook_BuildItFinished(&other);
    EXPECT_EQ(list[0].on, 0);
    GameHook_BuildItFinished(&pile);
    EXPECT_EQ(list[0].on, 1);
    EXPECT_EQ(list[1].on, 0);
    const auto running = RunningEffects();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].effect, 7);
    EXPECT_EQ(running[0].at[0], 5.0f);
    EXPECT_EQ(running[0].at[2], -1.0f);
    GameHook_BuildItFinished(nullptr);
    EXPECT_EQ(RunningEffects().size(), 1u);
    world_.effectTable = nullptr;
    TimedFx_Reset();
    timedFx = *savedFx;
    LevelEffects_SetNameList(nullptr);
    gExtras = savedExtras;
    Extras_RecomputeMask();
}

} // namespace

#include "game/characters/CharacterInstance.h"
#include "game/app/GameIdTables.h"
#include "game/levels/WorldMapChoice.h"

#include <cstring>

namespace {

// A player's default animation: the extra first, then its state bit 20, then the caller's default
// (entry 10 of the animation ids when that is -1); anyone else only the last rule. The game's own
// list stops short of row 31, so a longer list is bound to reach it.
TEST_F(GameHookWorld, PlayerAnimFollowsTheExtraTheStateAndTheDefault)
{
    int16_t savedIds[kAnimIdTableSize];
    std::memcpy(savedIds, AnimIdTable, sizeof savedIds);
    const ExtrasState savedExtras = gExtras;
    static ExtraDefinition definitions[32];
    static ExtraRecord list[33];
    for (int32_t i = 0; i < 32; ++i)
        list[i].definition = &definitions[i];
    Extras_Init(list);
    ASSERT_EQ(gExtras.count, 32);
    AnimIdTable[2] = 700;
    AnimIdTable[26] = 726;
    AnimIdTable[10] = 710;

    struct Case {
        int8_t player; // -1 none
        bool extraOn;
        bool stateBit;
        int32_t defaultId;
        int32_t expected;
    } cases[] = {
        {0, true, true, 5, 700},   {1, false, true, 5, 726},  {0, false, false, 5, 5},
        {0, false, false, -1, 710}, {-1, true, true, 5, 5},   {-1, true, true, -1, 710},
    };
    for (const Case& c : cases) {
        Extras_SetOn(gExtras.list[31].definition, c.extraOn ? 1 : 0);
        CharacterInstance ch;
        ch.playerIndex = c.player;
        ch.flags4548 = c.stateBit ? 1u << 20 : 0;
        EXPECT_EQ(GameHook_PlayerAnim(&ch, c.defaultId), c.expected)
            << int(c.player) << " " << c.extraOn << " " << c.stateBit << " " << c.defaultId;
    }
    EXPECT_EQ(GameHook_PlayerAnim(nullptr, -1), 710);

    Extras_SetOn(gExtras.list[31].definition, 0);
    gExtras = savedExtras;
    Extras_RecomputeMask();
    std::memcpy(AnimIdTable, savedIds, sizeof savedIds);
}

// The world map's scene: the boxes for a level without a map (current or selected), nothing while
// the base scene is hidden or the move between the levels does not want the world map, else the map
// of the current level's area (areas 15 and up take the selected level's).
TEST_F(GameHookWorld, WorldMapSceneByLevelFlagBaseSceneWantAndArea)
{
    // The want reads the game mode (the world map's is 1), the level last played and the titles level.
    const bool builtThing = !KuboGameThing_Instance();
    if (builtThing)
        GameThingGlobals_Initialise(1, 0xFFFF);
    ASSERT_NE(KuboGameThing_Instance(), nullptr);
    const auto savedMode = KuboGameThing_Instance()->mode;
    const LevelFlowState savedFlow = gLevelFlow;
    LevelRecord* const savedTitles = gTitlesLevel;
    KuboGameThing_Instance()->mode = 1;
    gTitlesLevel = &levels_[3];

    struct Case {
        uint8_t currentArea, selectedArea;
        bool currentBoxes, selectedBoxes;
        int32_t selected; // level-table slot, -1 none
        int32_t base;     // -1 no base scene
        int32_t last;     // the level last played (-1 none: the world map is not wanted)
        const char* expected;
    } cases[] = {
        {0, 1, true, false, 1, 0, 1, "FrontEndBoxes"},
        {0, 1, false, true, 1, 0, 1, "FrontEndBoxes"},
        {0, 1, false, false, 1, 0, 1, nullptr},
        {0, 1, false, false, 1, 1, 1, kWorldMapSceneNames[0]},
        {0, 1, false, false, 1, 1, -1, nullptr},
        {0, 1, false, false, 1, 1, 3, nullptr}, // back from the titles level
        {6, 1, false, false, 1, -1, -1, kWorldMapSceneNames[0]},
        {7, 1, false, false, -1, -1, -1, kWorldMapSceneNames[1]},
        {8, 1, false, false, -1, -1, 1, kWorldMapSceneNames[2]},
        {3, 1, false, false, -1, -1, -1, kWorldMapSceneNames[3]},
        {15, 2, false, false, 1, -1, -1, kWorldMapSceneNames[2]},
        {255, 7, false, false, 1, -1, -1, kWorldMapSceneNames[1]},
        {20, 0, false, false, -1, -1, -1, kWorldMapSceneNames[3]},
    };
    gCurrentLevelIndex = 0;
    for (const Case& c : cases) {
        levels_[0].areaIndex = c.currentArea;
        levels_[0].flags = c.currentBoxes ? kLevelNoWorldMap : 0;
        levels_[1].areaIndex = c.selectedArea;
        levels_[1].flags = c.selectedBoxes ? kLevelNoWorldMap : 0;
        gGameHookState.selectedLevelHandle = c.selected;
        gGameHookState.worldMapBaseShown = c.base;
        gLevelFlow.lastLevel = c.last;
        const char* scene = GameHook_WorldMapScene();
        if (c.expected)
            EXPECT_STREQ(scene, c.expected) << int(c.currentArea) << " " << int(c.selectedArea);
        else
            EXPECT_EQ(scene, nullptr) << int(c.currentArea) << " last " << c.last;
    }
    // Outside the world map's mode the move wants no map either.
    gGameHookState.worldMapBaseShown = 1;
    gLevelFlow.lastLevel = 1;
    KuboGameThing_Instance()->mode = 3;
    EXPECT_EQ(GameHook_WorldMapScene(), nullptr);
    gGameHookState.worldMapBaseShown = -1;
    gCurrentLevelIndex = -1;
    EXPECT_STREQ(GameHook_WorldMapScene(), kWorldMapSceneNames[3]); // no level at all

    gLevelFlow = savedFlow;
    gTitlesLevel = savedTitles;
    KuboGameThing_Instance()->mode = savedMode;
    if (builtThing)
        GameThingGlobals_Destroy();
}

} // namespace
