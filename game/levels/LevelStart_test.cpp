#include "game/app/GameCoreTestSupport_test.h"
#include "game/levels/Lightning.h"
#include "game/spells/SpellPoints.h"

#include "game/chartypes/CharLoading.h"
#include "game/actions/Bolts.h"
#include "game/builder/BuilderHud.h"
#include "game/aiscript/AIPathSources.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterSteps.h"
#include "game/characters/CharacterTempChange.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/LevelLights.h"
#include "game/levels/LevelSteps.h"
#include "game/cutscenes/CutsceneLevelStart.h"
#include "game/levels/WorldLoad.h"
#include "gameapi/charsys/AnimCache.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/lights/RTLLights.h"
#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "ry2api/ry3d/rylightset.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelStart.h"
#include "game/app/GameInterfaceHook.h"
#include "game/levels/LevelDescriptors.h"
#include "game/extras/Extras.h"
#include "game/actions/TakeOver.h"
#include "gameapi/framework/MenuStack.h"
#include "game/front-end/GuiVariables.h"
#include "game/app/PlayModes.h"
#include "game/hud/Hints.h"
#include "game/chartypes/CharList.h"
#include "game/items/ItemTypes.h"
#include "game/characters/PushSpheres.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptActions.h"
#include "gameapi/ai/Brain.h"
#include "ry2api/rycore/rylist.h"
#include "game/levels/Ripples.h"
#include "game/app/NeighbourSteps.h"
#include "game/hub/HubState.h"
#include "game/hub/DrawnIconsTestSupport_test.h"
#include "game/hud/GamePanel.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/actions/Minecarts.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/Parts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using game_test::GameCoreTest;

// What the level's start of play and the game interface's hook see when the start calls them.
struct StartSeen {
    int32_t calls = 0;
    uint32_t restartFlags = 0;
    int32_t worldStarted = 0;
    uint16_t doorTravellers = 0;
    int32_t beganPlay = 0; // the hook: the level's start of play had run
};
StartSeen gBeginPlaySeen, gHookSeen;

class LevelStartTest : public GameCoreTest {
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        std::memcpy(savedSlots_, PlayerSlots, sizeof savedSlots_);
        std::memset(PlayerSlots, 0, sizeof savedSlots_);
        gLevelStart = LevelStartState{};
        world_.level = &level_;
        savedWorld_ = gCurrentWorld;
        gCurrentWorld = &world_;
        gBeginPlaySeen = gHookSeen = StartSeen{};
        // The start gives the level its tag settings.
        savedTag_ = gTagSettings;
        savedCutscenes_ = gCutscenes;
    }
    void TearDown() override
    {
        gGameInterfaceLevelStartHook = nullptr;
        gTagSettings = savedTag_;
        gDoorTravellerCount = 0;
        gCutscenes = savedCutscenes_;
        gCurrentWorld = savedWorld_;
        gLevelStart = LevelStartState{};
        gPlayState = PlayState{};
        std::memcpy(PlayerSlots, savedSlots_, sizeof savedSlots_);
        GameCoreTest::TearDown();
    }

    LevelRecord level_;
    WorldInfo world_;
    WorldInfo* savedWorld_ = nullptr;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    TagSettings savedTag_{};
    CutsceneState savedCutscenes_{};
};

// The level's start of play comes after the players' reset with the restart flags still to read;
// the game interface's hook comes last, with 0, the flags consumed and the world started.
TEST_F(LevelStartTest, TheStartOfPlaySeesTheFlagsAndTheHookSeesThemConsumed)
{
    level_.callbacks[kSlotBeginPlay] = [](WorldInfo*) {
        ++gBeginPlaySeen.calls;
        gBeginPlaySeen.restartFlags = gLevelStart.restartFlags;
        gBeginPlaySeen.worldStarted = gLevelStart.worldStarted;
        gBeginPlaySeen.doorTravellers = gDoorTravellerCount;
    };
    gGameInterfaceLevelStartHook = [](int32_t value) {
        ++gHookSeen.calls;
        gHookSeen.restartFlags = gLevelStart.restartFlags | uint32_t(value) << 16;
        gHookSeen.worldStarted = gLevelStart.worldStarted;
        gHookSeen.beganPlay = gBeginPlaySeen.calls;
    };
    gDoorTravellerCount = 2;
    gLevelStart.restartFlags = kRestartProgress;
    Level_StartReset(0);
    EXPECT_EQ(gBeginPlaySeen.calls, 1);
    EXPECT_EQ(gBeginPlaySeen.restartFlags, kRestartProgress);
    EXPECT_EQ(gBeginPlaySeen.worldStarted, 0);
    EXPECT_EQ(gBeginPlaySeen.doorTravellers, 0) << "the players' reset runs first";
    EXPECT_EQ(gHookSeen.calls, 1);
    EXPECT_EQ(gHookSeen.restartFlags, 0u) << "consumed, and the hook is called with 0";
    EXPECT_EQ(gHookSeen.worldStarted, 1);
    EXPECT_EQ(gHookSeen.beganPlay, 1);
    EXPECT_EQ(gLevelStart.restartFlags, 0u);
    EXPECT_EQ(gLevelStart.worldStarted, 1);
}

// The take-over code's reset drops the last tagger early on; the display set-up near the end gives
// the level its tag settings, whatever the last play left.
TEST_F(LevelStartTest, TheTagSettingsAreTheLevelsAfterTheStart)
{
    CharacterInstance tagger;
    gTagSettings.mode = 3;
    gTagSettings.distance = 1.75f;
    gTagSettings.lastTagger = &tagger;
    gTakeOver.releaseLock = 1;
    gTagWideSearch = 0;
    Level_StartReset(0);
    EXPECT_EQ(gTagSettings.mode, 2);
    EXPECT_FLOAT_EQ(gTagSettings.distance, 7.5f);
    EXPECT_EQ(gTagSettings.flags, 0x0Eu);
    EXPECT_EQ(gTagSettings.lastTagger, nullptr);
    EXPECT_EQ(gTakeOver.releaseLock, 0);
}

// An area that blocks the score extras starts with them off and the other extras on; elsewhere
// the score extras stay on.
TEST_F(LevelStartTest, AnAreaThatBlocksTheScoreExtrasStartsWithoutThem)
{
    const ExtrasState savedExtras = gExtras;
    Extras_Init(Extras_GameList());
    const auto set = [](const char* key) {
        ASSERT_GE(Extras_FindByName(key), 0) << key;
        Extras_SetOn(gExtras.list[Extras_FindByName(key)].definition, 1);
    };
    AreaRecord areas[2];
    areas[1].flags = 1u << 29; // a bonus builder area
    gAreas = areas;
    gAreaCount = 2;
    for (int32_t area : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "area " << area);
        gCurrentAreaIndex = area;
        set("CHEAT_SCOREX2");
        set("CHEAT_SILHOUETTES");
        Level_StartReset(0);
        EXPECT_EQ(Extras_IsOn("CHEAT_SCOREX2"), area == 0 ? 1 : 0);
        EXPECT_EQ(Extras_IsOn("CHEAT_SILHOUETTES"), 1);
    }
    Extras_SwitchOff(0);
    gExtras = savedExtras;
}

// The framework's start-up makes the animation cache; each level start gives
// it a fresh arena of the level's size, in which a compressed animation
// unpacks (before it, every compressed request answered null).
TEST_F(LevelStartTest, ALevelStartGivesTheAnimationCacheTheLevelsArena)
{
    CharSys_CreateGlobals();
    ASSERT_NE(gAnimCache, nullptr);
    std::string prepared;
    ry::test::PutU32(prepared, 4 + 64);
    prepared.push_back('\x03');
    prepared += "INA";
    prepared.append(64, 'k');
    const std::string block = ry::test::DeflateBlock(prepared);
    Level_StartReset(0);
    EXPECT_EQ(gAnimCache->allocatedSize, kAnimCacheLevelSize);
    const uint8_t* unpacked =
        AnimCache_Get(gAnimCache, ANIMCACHE_DEFLATE, block.data(), int32_t(block.size()), 0);
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(std::memcmp(unpacked, prepared.data(), 4), 0) << "its size word";
    EXPECT_EQ(gAnimCache->entryCount, 1);
    // The next level start empties it into a fresh arena.
    Level_StartReset(0);
    EXPECT_EQ(gAnimCache->entryCount, 0);
    EXPECT_EQ(gAnimCache->allocatedSize, kAnimCacheLevelSize);
}

// Flag 64 skips the players' reset (the door travellers stay); a restart of the same level keeps
// the cutscene state.
TEST_F(LevelStartTest, FlagSixtyFourKeepsThePlayersAndARestartKeepsTheCutscenes)
{
    gDoorTravellerCount = 2;
    gCutscenes.endedCount = 1;
    gLevelStart.restartFlags = kRestartKeepPlayers;
    Level_StartReset(1);
    EXPECT_EQ(gDoorTravellerCount, 2);
    EXPECT_EQ(gCutscenes.endedCount, 1);
    EXPECT_EQ(gLevelStart.restartFlags, 0u);
    gLevelStart.restartFlags = 0;
    Level_StartReset(0);
    EXPECT_EQ(gDoorTravellerCount, 0);
    EXPECT_EQ(gCutscenes.endedCount, 0);
}

// A level start empties the icon slots. The panel prepares its two players'
// icons again on its next update, also when the same characters play on (a
// level entered again, a restart), so both icons draw at their corners.
TEST_F(LevelStartTest, ThePlayersHudIconsDrawAgainAfterALevelStartWithTheSameCharacters)
{
    hubtest::DrawnIcons icons{4};
    CharacterInstance first, second;
    first.typeId = 1, second.typeId = 3;
    for (CharacterInstance* c : {&first, &second}) {
        c->hitPoints = c->maxHitPoints = 2;
        c->stateFlags |= kCharPlayerControlled;
    }
    PlayerSlots[0] = &first;
    PlayerSlots[1] = &second;
    GamePanel panel;
    const auto bothAtTheirCorners = [&](const char* when) {
        SCOPED_TRACE(when);
        icons.icons().clear();
        panel.Update(nullptr, nullptr, 0);
        panel.Draw();
        const std::vector<hubtest::DrawnIcons::Icon>& drawn = icons.icons();
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].type, 1);
        EXPECT_NEAR(drawn[0].x, -0.775f, 1e-4f) << "the first player's corner";
        EXPECT_EQ(drawn[1].type, 3);
        EXPECT_NEAR(drawn[1].x, 0.775f, 1e-4f) << "the second player's corner";
    };
    bothAtTheirCorners("in play");
    Level_StartReset(0);
    bothAtTheirCorners("after a level start");
    gLevelStart.restartFlags = kRestartKeepPlayers;
    Level_StartReset(1);
    bothAtTheirCorners("after a restart that keeps the players");
}

TEST(PartyGroups, TheGroupFollowsControlFreePlayTheDefinitionAndTheClass)
{
    static std::set<std::string> groups;
    const auto has = [](const char* g) { return groups.count(g) ? 1 : 0; };
    struct Case {
        std::set<std::string> groups;
        int32_t allow, freePlay, builder;
        uint32_t listFlags;
        const char* expected;
    } cases[] = {
        {{"PlayerControl", "Freeplay"}, 1, 1, 0, 0, "PlayerControl"},
        {{"Freeplay", "party"}, 0, 1, 0, 0, "Freeplay"},
        {{"party"}, 0, 1, 0, 0, "party"},
        {{"Magic", "Blaster"}, 0, 1, 0, 8, "GeneralParty"}, // free play: none of its groups
        {{"Hero", "Magic"}, 0, 0, 0, 8, "Hero"},
        {{"Magic"}, 0, 0, 0, 8, "Magic"},
        {{"Blaster"}, 0, 0, 0, 0x80, "Blaster"},
        {{"NoWeapon", "party"}, 0, 0, 0, 0, "NoWeapon"},
        {{"party"}, 0, 0, 1, 0, "party"},
        {{}, 0, 0, 1, 0, "BldrGenParty"},
        {{}, 1, 0, 0, 0, "GeneralParty"},
    };
    for (const Case& c : cases) {
        groups = c.groups;
        PartyCharacter pc;
        pc.playable = 1;
        pc.definitionName = "Hero";
        pc.listFlags = c.listFlags;
        bool control = false;
        EXPECT_STREQ(Party_ChooseGroup(pc, c.allow, c.freePlay, c.builder, has, &control), c.expected) << c.expected;
        EXPECT_EQ(control, std::string(c.expected) == "PlayerControl");
    }
}

// The flags go into the GUI variable list; "MenuActive" follows the menu stack's depth.
TEST_F(LevelStartTest, GameFlagsArePublishedWithTheirAllowedValues)
{
    const MenuStack savedMenus = gMenuSystem.stack;
    gMenuSystem.stack.current = 0;
    gMenuSystem.stack.levels[0].menuIndex = kMenuNone; // no menu open
    GuiVariables_Clear();
    gLevelStart.secondPlayer = 1;
    GuiVariable_FindOrCreate("ChallengeMode")->value = 0.5f;
    GameFlags_Publish();
    const auto var = [](const char* name) { return *GuiVariable_Find(name); };
    EXPECT_EQ(var("Player2Active").value, 1.0f);
    EXPECT_EQ(var("ChallengeMode").value, 0.5f); // no challenge: left as it was
    EXPECT_EQ(var("FreePlay").value, 0.0f);
    EXPECT_EQ(var("YearUnlocked").value, 1.0f) << "the first year is always open";
    EXPECT_EQ(var("YearUnlocked").allowedCount, 4);
    EXPECT_EQ(var("YearUnlocked").allowed[3], 4);
    EXPECT_EQ(var("MenuActive").value, 0.0f);
    for (const char* name : {"FreePlay", "Player2Active", "ChallengeMode", "MenuActive"}) {
        EXPECT_EQ(var(name).allowedCount, 2) << name;
        EXPECT_EQ(var(name).allowed[0], 1) << name;
        EXPECT_EQ(var(name).allowed[1], 0) << name;
        EXPECT_EQ(var(name).flags, 0x30000u) << name;
    }
    EXPECT_EQ(gLevelStart.kept[0], GuiVariable_Find("Player2Active"));
    gPlayState.challengeMode = 2;
    gMenuSystem.stack.levels[0].menuIndex = 0; // one menu open
    GameFlags_Publish();
    EXPECT_EQ(var("ChallengeMode").value, 1.0f);
    EXPECT_EQ(var("MenuActive").value, 1.0f);
    // With the list full nothing new is published.
    GuiVariables_Clear();
    for (int32_t i = 0; i < kGuiVariableCapacity; ++i)
        ASSERT_NE(GuiVariable_FindOrCreate(("v" + std::to_string(i)).c_str()), nullptr);
    GameFlags_Publish();
    EXPECT_EQ(gLevelStart.kept[0], nullptr);
    EXPECT_EQ(GuiVariable_Find("FreePlay"), nullptr);
    GuiVariables_Clear();
    gMenuSystem.stack = savedMenus;
}

} // namespace

namespace {

// One flying part at rest at the given place, in a fresh pool of two.
void OneRestingPart(const float* at, float life)
{
    alignas(16) static uint8_t pool[sizeof(EffectPart) * 2 + 16];
    uint8_t* bump = pool;
    Parts_Init(2, &bump, pool + sizeof pool, 0);
    static const float still[3] = {};
    PartDesc desc = partModule.defaults;
    desc.position = at;
    desc.velocity = still;
    desc.life = life;
    Part_Create(&desc, 0);
}

bool AnyPartLive()
{
    bool live = false;
    for (int32_t i = 0; i < effectParts.count; ++i)
        live |= (effectParts.parts[i].flags & PART_STATE_LIVE) != 0;
    return live;
}

// The level start over real records: each subsystem's reset works on the state the test sets up.
class LevelStartRecordsTest : public GameCoreTest {
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        world_.level = &level_;
        savedWorld_ = gCurrentWorld;
        gCurrentWorld = &world_;
        gLevelStart = LevelStartState{};

        savedBolts_ = gBolts;
        gBolts = bolts_;
        savedRipples_ = gRipplePool;
        ripplePool_ = RipplePool{4, 3, ripples_, nullptr, nullptr, nullptr};
        gRipplePool = &ripplePool_;
        savedHint_ = gHints.current;
        hint_ = HintRecord{};
        gHints.current = &hint_;
        player_ = std::make_unique<CharacterInstance>();
        PlayerSlots[0] = player_.get();
        savedTag_ = gTagSettings;
    }
    void TearDown() override
    {
        PlayerSlots[0] = nullptr;
        gTagSettings = savedTag_;
        gCutscenes.queueCount = 0;
        gCurrentLevelIndex = -1;
        gHints.current = savedHint_;
        gRipplePool = savedRipples_;
        gBolts = savedBolts_;
        gBoltCursor = 0;
        gDoorTravellerCount = 0;
        gAIPathTimer.current = 0.0f;
        gCurrentWorld = savedWorld_;
        gLevelStart = LevelStartState{};
        GameCoreTest::TearDown();
    }

public:
    LevelRecord level_;
    WorldInfo world_;
    WorldInfo* savedWorld_ = nullptr;
    Bolt bolts_[kBoltSlots] = {};
    Bolt* savedBolts_ = nullptr;
    Ripple ripples_[4] = {};
    RipplePool ripplePool_{};
    RipplePool* savedRipples_ = nullptr;
    HintRecord hint_{};
    HintRecord* savedHint_ = nullptr;
    std::unique_ptr<CharacterInstance> player_;
    TagSettings savedTag_{};
};

TEST_F(LevelStartRecordsTest, AfterALevelStartEveryBuiltSubsystemIsInItsResetState)
{
    struct Case {
        const char* what;
        void (*dirty)(LevelStartRecordsTest*);
        bool (*reset)(const LevelStartRecordsTest*);
        bool playersReset = false; // part of the players' reset, which restart flag 64 skips
    } cases[] = {
        {"spell bolts",
         [](LevelStartRecordsTest* t) {
             std::memset(static_cast<void*>(&t->bolts_[7]), 0x5A, sizeof(Bolt));
             gBoltCursor = 9;
         },
         [](const LevelStartRecordsTest* t) {
             const auto* b = reinterpret_cast<const uint8_t*>(t->bolts_);
             return gBoltCursor == 0 && std::all_of(b, b + sizeof(t->bolts_), [](uint8_t v) { return v == 0; });
         }},
        {"ripples", [](LevelStartRecordsTest*) {},
         [](const LevelStartRecordsTest* t) { return t->ripplePool_.activeCount == 0; }},
        {"the shown hint",
         [](LevelStartRecordsTest* t) {
             t->hint_.cooldown = 4.0f;
             gHints.current = &t->hint_;
         },
         [](const LevelStartRecordsTest* t) { return t->hint_.cooldown == 0.0f && !gHints.current; }},
        {"door travellers", [](LevelStartRecordsTest*) { gDoorTravellerCount = 2; },
         [](const LevelStartRecordsTest*) { return gDoorTravellerCount == 0; }, true},
        {"AI path control", [](LevelStartRecordsTest*) { gAIPathTimer.current = 3.5f; },
         [](const LevelStartRecordsTest*) { return gAIPathTimer.current == 0.0f; }, true},
        {"cutscene queue", [](LevelStartRecordsTest*) { gCutscenes.queueCount = 2; },
         [](const LevelStartRecordsTest*) { return gCutscenes.queueCount == 0; }},
        {"no level chosen", [](LevelStartRecordsTest*) { gCurrentLevelIndex = 4; },
         [](const LevelStartRecordsTest*) { return gCurrentLevelIndex == -1; }, true},
        {"player respawned", [](LevelStartRecordsTest* t) { t->player_->lifeScale = 0.25f; },
         [](const LevelStartRecordsTest* t) { return t->player_->lifeScale == 1.0f; }},
    };
    for (uint32_t flags : {0u, kRestartPlayers | kRestartRespawn, kRestartKeepPlayers | kRestartRespawn}) {
        SCOPED_TRACE(testing::Message() << "restart flags " << flags);
        for (const Case& c : cases)
            c.dirty(this);
        ripplePool_.activeCount = 3;
        gLevelStart.restartFlags = flags;
        Level_StartReset(0);
        for (const Case& c : cases)
            EXPECT_EQ(c.reset(this), !(c.playersReset && (flags & kRestartKeepPlayers))) << c.what;
        EXPECT_EQ(gLevelStart.restartFlags, 0u);
        EXPECT_EQ(gLevelStart.worldStarted, 1);
    }
}

// Each subsystem the start resets, left in its start state by a level start.
TEST_F(LevelStartRecordsTest, EachResetLeavesItsSubsystemInItsStartState)
{
    static MinecartRecord carts[2];
    static MinecartTable cartTable;
    struct Case {
        const char* what;
        uint32_t restartFlags;
        void (*dirty)(LevelStartRecordsTest*);
        bool (*reset)(const LevelStartRecordsTest*);
    } cases[] = {
        {"the hub focus", 0,
         [](LevelStartRecordsTest*) {
             gHub.focus[kHubFocusArea].index = 3;
             gHub.focus[kHubFocusArea].fade = 0.5f;
         },
         [](const LevelStartRecordsTest*) {
             return std::all_of(std::begin(gHub.focus), std::end(gHub.focus),
                                [](const HubFocus& f) { return f.index == -1 && f.fade == 0.0f; });
         }},
        {"the cutscene state", 0,
         [](LevelStartRecordsTest*) {
             gCutscenes.queueCount = 3;
             gCutscenes.endedCount = 2;
             gCutscenes.barsLevel = 0.5f;
             CutsceneEventBits = 0x41;
             gCutscenes.skipText = "skip";
             gCutscenes.requestMask = 0x10;
             gCutscenes.allowCutSkip = 1;
         },
         // The play state goes; the skip rules the start-up configured stay.
         [](const LevelStartRecordsTest*) {
             const bool reset = gCutscenes.queueCount == 0 && gCutscenes.endedCount == 0 &&
                                gCutscenes.barsLevel == 0.0f && CutsceneEventBits == 0;
             const bool kept = gCutscenes.skipText && std::strcmp(gCutscenes.skipText, "skip") == 0 &&
                               gCutscenes.requestMask == 0x10 && gCutscenes.allowCutSkip == 1;
             gCutscenes = CutsceneState{};
             return reset && kept;
         }},
        // The cart forgets its rider and lean but keeps its rail and its in-use mark.
        {"the carts", 0,
         [](LevelStartRecordsTest* t) {
             cartTable = MinecartTable{carts, 2, 1, 7};
             carts[0] = MinecartRecord{};
             carts[0].rail = reinterpret_cast<RySceneSpline*>(&cartTable);
             carts[0].character = 2;
             carts[0].lean = 0.7f;
             carts[0].flags = kMinecartUsed | 0x10;
             t->world_.cartTable = &cartTable;
         },
         [](const LevelStartRecordsTest*) {
             return carts[0].rail == reinterpret_cast<RySceneSpline*>(&cartTable) && carts[0].character == 2 &&
                    carts[0].lean == 0.0f && carts[0].flags == kMinecartUsed;
         }},
        // The last play's timed effects end and its flying parts go.
        {"the timed effects and parts", kRestartPlayers,
         [](LevelStartRecordsTest*) {
             timedEffects.records[0].state = 5;
             timedEffects.anyActive = 1;
             static const float at[3] = {0.0f, 1.0f, 0.0f};
             OneRestingPart(at, partModule.defaults.life);
         },
         [](const LevelStartRecordsTest*) {
             return timedEffects.records[0].state == -1 && timedEffects.anyActive == 0 && !AnyPartLive();
         }},
        // Any start: a heart dropped in the last level, lying at rest, is not left to be drawn in this one.
        {"the flying parts", 0,
         [](LevelStartRecordsTest*) {
             static const float at[3] = {6.0f, 0.1f, 1.7f};
             OneRestingPart(at, 0.0f); // no end of its own
         },
         [](const LevelStartRecordsTest*) { return !AnyPartLive(); }},
        // No piece marker of the builder HUD still points at a gizmo of the last play.
        {"the builder HUD markers", 0,
         [](LevelStartRecordsTest* t) {
             gBuilderPieceMarkers[1].gizmo = reinterpret_cast<GizmoBase*>(&t->world_);
             gBuilderPieceMarkers[1].alpha = 0.5f;
             gBuilderPieceMarkers[1].fading = 1;
         },
         [](const LevelStartRecordsTest*) {
             return std::all_of(std::begin(gBuilderPieceMarkers), std::end(gBuilderPieceMarkers),
                                [](const BuilderPieceMarker& m) {
                                    return !m.gizmo && m.alpha == 0.0f && m.fading == 0 && m.phase == 0;
                                });
         }},
        // The level's storm stops striking and the spell points are given back.
        {"the storm and the spell points", 0,
         [](LevelStartRecordsTest* t) {
             static LightningStorm storm{};
             storm.strikesLeft = 3;
             storm.strikeDelay = 1.5f;
             t->world_.lightning = &storm;
             gSpellPoints.points[0].active = 1;
             gSpellPoints.points[0].word = 7;
         },
         [](const LevelStartRecordsTest* t) {
             const LightningStorm* storm = t->world_.lightning;
             return storm->strikesLeft == 0 && storm->strikeDelay == 0.0f && gSpellPoints.points[0].active == 0 &&
                    gSpellPoints.points[0].word == 7;
         }},
        // Play starts with no hint shown: the display's timer, alpha and current hint cleared.
        {"the hint display", 0,
         [](LevelStartRecordsTest* t) {
             static HintRecord records[1];
             gHints.records = records;
             gHints.count = 1;
             gHints.current = &t->hint_;
             gHints.timer = 2.0f;
             gHints.alpha = 1.0f;
         },
         [](const LevelStartRecordsTest*) {
             const bool cleared = !gHints.current && gHints.timer == 0.0f && gHints.alpha == 0.0f;
             gHints.records = nullptr;
             gHints.count = 0;
             return cleared;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.dirty(this);
        gLevelStart.restartFlags = c.restartFlags;
        Level_StartReset(0);
        EXPECT_TRUE(c.reset(this));
    }
    world_.cartTable = nullptr;
    world_.lightning = nullptr;
    // A world without a cart table has no rails to reset, and a start without a world resets
    // what it can.
    Level_StartReset(0);
    gCurrentWorld = nullptr;
    Level_StartReset(0);
    EXPECT_EQ(gLevelStart.worldStarted, 1);
    gHub.focus[kHubFocusArea] = HubFocus{};
}

// The start runs the hub, cutscene and rail resets with the others; the timed effects only on a full restart.
TEST_F(LevelStartRecordsTest, TheStartRunsTheRailAndCutsceneResetsAndTheEffectsOnAFullRestart)
{
    MinecartRecord carts[1];
    MinecartTable table{carts, 1, 1, 0};
    world_.cartTable = &table;
    for (uint32_t flags : {0u, kRestartPlayers}) {
        SCOPED_TRACE(testing::Message() << "restart flags " << flags);
        carts[0].lean = 0.4f;
        timedEffects.records[0].state = 5;
        gCutscenes.endedCount = 1;
        gLevelStart.restartFlags = flags;
        Level_StartReset(0);
        EXPECT_EQ(carts[0].lean, 0.0f);
        EXPECT_EQ(gCutscenes.endedCount, 0);
        EXPECT_EQ(timedEffects.records[0].state, (flags & kRestartPlayers) ? -1 : 5);
    }
    // A restart of the same level keeps the cutscene state.
    gCutscenes.endedCount = 1;
    Level_StartReset(1);
    EXPECT_EQ(gCutscenes.endedCount, 1);
    gCutscenes.endedCount = 0;
    timedEffects.records[0].state = -1;
    world_.cartTable = nullptr;
}

TEST_F(LevelStartRecordsTest, AFullRestartResetsTheBrainsOfTheWorldsAIManager)
{
    AIManager manager;
    AILevelData data;
    data.world = &manager;
    world_.aiData = &data;
    AICreatureAI ai{};
    AICreature creature{};
    AIScriptInstance instance{};
    creature.ai = &ai;
    creature.scriptInstance = &instance;
    instance.character = &creature;
    ASSERT_NE(Brain_Create(&creature), nullptr);
    Brain_Register(creature.brain, &manager);
    for (uint32_t flags : {0u, kRestartPlayers}) {
        creature.brain->flags = 0;
        gLevelStart.restartFlags = flags;
        Level_StartReset(1);
        EXPECT_EQ(creature.brain->flags, flags ? kBrainDefaultFlags : 0u) << "restart flags " << flags;
    }
    world_.aiData = nullptr;
    delete creature.brain;
}

TEST_F(LevelStartRecordsTest, TheFlagsAskTheStoryForTheYearAndTheMenuStackForItsDepth)
{
    const MenuStack savedMenus = gMenuSystem.stack;
    gMenuSystem.stack.current = 0;
    gMenuSystem.stack.levels[0].menuIndex = kMenuNone; // no menu open, whatever an earlier test left
    GuiVariables_Clear();
    for (int32_t year : {1, 5}) {
        gLevelStart.currentYear = year;
        GameFlags_Publish();
        ASSERT_NE(GuiVariable_Find("YearUnlocked"), nullptr);
        // The first year is always open; there is no fifth.
        EXPECT_EQ(GuiVariable_Find("YearUnlocked")->value, year == 1 ? 1.0f : 0.0f) << "year " << year;
        EXPECT_EQ(GuiVariable_Find("MenuActive")->value, 0.0f);
    }
    GuiVariables_Clear();
    gMenuSystem.stack = savedMenus;
}

TEST_F(LevelStartRecordsTest, KeepingThePlayersWithoutARespawnLeavesThemWhereTheyAre)
{
    player_->lifeScale = 0.25f;
    gLevelStart.restartFlags = kRestartKeepPlayers;
    Level_StartReset(1);
    EXPECT_EQ(player_->lifeScale, 0.25f);
}

} // namespace

namespace {

// The script groups of a real AI record: the character joins the chosen script at its start state
// or, when inactive, at "InActive".
class PartyScriptsTest : public LevelStartRecordsTest {
protected:
    void SetUp() override
    {
        LevelStartRecordsTest::SetUp();
        for (const char* name : {"party", "PlayerControl"}) {
            AIScript& script = scripts_.emplace_back();
            script = AIScript{};
            script.name = Text(name);
            for (const char* stateName : {"Base", "InActive"}) {
                AIScriptState& st = states_.emplace_back();
                st = AIScriptState{};
                st.name = Text(stateName);
                RyLinkAppend(script.body.states.first, script.body.states.last, &st);
            }
            script.baseState = script.startState = script.body.states.first;
            RyLinkAppend(data_.scripts.first, data_.scripts.last, &script);
        }
        world_.aiData = &data_;
        instance_ = AIScriptInstance{};
        // A playable character of the list, player 0's.
        std::snprintf(entries_[0].name, sizeof entries_[0].name, "Guard");
        savedList_ = gCharList;
        savedListCount_ = gCharListCount;
        gCharList = entries_;
        gCharListCount = 1;
        player_->ai.creature.scriptInstance = &instance_;
        player_->playerIndex = 0;
        player_->typeId = 0;
    }
    void TearDown() override
    {
        gCharList = savedList_;
        gCharListCount = savedListCount_;
        world_.aiData = nullptr;
        player_->ai.creature.scriptInstance = nullptr;
        gPlayState = PlayState{};
        LevelStartRecordsTest::TearDown();
    }
    bool Controlled() const { return (player_->controlWord & (1u << 21)) != 0; }
    char* Text(const char* s) { return texts_.emplace_back(s).data(); }
    const char* ScriptName() const { return instance_.script ? instance_.script->name : ""; }
    const char* StateName() const { return instance_.state ? instance_.state->name : ""; }

    CharListEntry entries_[1] = {};
    CharListEntry* savedList_ = nullptr;
    int32_t savedListCount_ = 0;
    std::deque<std::string> texts_;
    std::deque<AIScript> scripts_;
    std::deque<AIScriptState> states_;
    AILevelData data_;
    AIScriptInstance instance_{};
};

TEST_F(PartyScriptsTest, TheCharacterJoinsTheChosenScriptOfTheWorld)
{
    struct Case {
        int32_t allow;
        int32_t active;
        int32_t freePlay;
        const char* script;
        const char* state;
        bool control;
    } cases[] = {
        {1, 1, 0, "PlayerControl", "Base", true},
        {0, 1, 0, "party", "Base", false},
        {0, 0, 0, "party", "InActive", false},
        {0, 0, 1, "party", "InActive", false}, // free play without "Freeplay" takes "party"
        {0, 1, 1, "party", "Base", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "allow " << c.allow << " active " << c.active << " free " << c.freePlay);
        instance_ = AIScriptInstance{};
        player_->controlWord = 1u << 21;
        player_->stateFlags = c.active ? kCharActive : 0;
        gPlayState.freePlay = c.freePlay;
        Party_UpdateCharacterFlags(player_.get(), c.allow);
        EXPECT_STREQ(ScriptName(), c.script);
        EXPECT_STREQ(StateName(), c.state);
        EXPECT_EQ(Controlled(), c.control);
    }
    // The magic class has no "Magic" script here: the party's.
    entries_[0].kindFlags = 8;
    instance_ = AIScriptInstance{};
    Party_UpdateCharacterFlags(player_.get(), 0);
    EXPECT_STREQ(ScriptName(), "party");
    // Without the world's scripts no group is found and the character joins none.
    world_.aiData = nullptr;
    instance_ = AIScriptInstance{};
    Party_UpdateCharacterFlags(player_.get(), 1);
    EXPECT_STREQ(ScriptName(), "");
}

// Taking or giving up player control moves the character's script group with it.
TEST_F(PartyScriptsTest, ThePlayerFlagMovesTheCharactersScriptGroup)
{
    player_->stateFlags = kCharActive;
    Character_SetPlayerFlag(player_.get(), 1);
    EXPECT_STREQ(ScriptName(), "PlayerControl");
    EXPECT_TRUE(Controlled());
    Character_SetPlayerFlag(player_.get(), 0);
    EXPECT_STREQ(ScriptName(), "party");
    EXPECT_FALSE(Controlled());
}

// A full restart gives each player its group: in the hub with player control; elsewhere the
// character is parked at "InActive", out of play, and keeps none.
TEST_F(PartyScriptsTest, AFullRestartGivesEachPlayerItsScriptGroup)
{
    AreaRecord hubArea;
    hubArea.flags = kAreaHub;
    for (int32_t hub : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "hub " << hub);
        instance_ = AIScriptInstance{};
        player_->stateFlags = kCharActive;
        player_->controlWord = 0;
        world_.area = hub ? &hubArea : nullptr;
        gLevelStart.restartFlags = kRestartPlayers;
        Level_StartReset(1);
        EXPECT_STREQ(ScriptName(), hub ? "PlayerControl" : "party");
        EXPECT_STREQ(StateName(), hub ? "Base" : "InActive");
        EXPECT_EQ(Controlled(), hub != 0);
        EXPECT_EQ((player_->stateFlags & kCharActive) != 0, hub != 0);
        EXPECT_EQ(gPlayState.hubMode, hub);
    }
    world_.area = nullptr;
}


// The default description reads the character itself: its player index, what it drives, its
// active bit and its list entry's class flags and name.
TEST_F(PartyScriptsTest, TheCharactersOwnRecordChoosesItsGroup)
{
    CharListEntry (&entries)[1] = entries_;
    CharacterInstance& c = *player_;
    CharacterInstance other;
    struct Case {
        const char* what;
        int8_t playerIndex;
        uint32_t state;
        uint32_t kind;
        int32_t drives; // 0 none, 1 another character, 2 itself (as every pool character starts)
        int32_t allow;
        const char* script; // "" nothing attached
        const char* stateName;
        bool control;
    } cases[] = {
        {"player, active, allowed", 0, kCharActive, 0, 0, 1, "PlayerControl", "Base", true},
        {"player, inactive", 0, 0, 0, 0, 0, "party", "InActive", false},
        {"not a character kind", 0, kCharActive, 0x40000000, 0, 1, "party", "Base", false},
        {"no player", -1, kCharActive, 0, 0, 1, "", "", true},
        {"drives another", 0, kCharActive, 0, 1, 1, "", "", true},
        {"steers itself", 0, kCharActive, 0, 2, 1, "PlayerControl", "Base", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        instance_ = AIScriptInstance{};
        c.playerIndex = k.playerIndex;
        c.typeId = 0;
        c.stateFlags = k.state;
        c.controlling = k.drives == 1 ? &other : k.drives == 2 ? &c : nullptr;
        c.controlWord = 1u << 21;
        entries[0].kindFlags = k.kind;
        Party_UpdateCharacterFlags(&c, k.allow);
        EXPECT_STREQ(ScriptName(), k.script);
        EXPECT_STREQ(StateName(), k.stateName);
        EXPECT_EQ((c.controlWord & (1u << 21)) != 0, k.control);
    }
    // Outside the list: not playable, so no player control.
    c.typeId = 5;
    c.controlling = nullptr;
    c.stateFlags = kCharActive;
    instance_ = AIScriptInstance{};
    Party_UpdateCharacterFlags(&c, 1);
    EXPECT_STREQ(ScriptName(), "party");
    EXPECT_FALSE(Controlled());
    Party_UpdateCharacterFlags(nullptr, 1);
    c.controlWord = 0;
}

int32_t gHookCalls = 0;
int32_t gHookValue = -1;

// The start's own small resets: the push spheres of the last play go, the story
// variant looks its red letter up among the level's item types, and the game interface's hook
// runs last with 0.
TEST_F(LevelStartRecordsTest, TheRedLetterTheInteractionResetAndTheLevelStartHook)
{
    ItemType types[2] = {};
    std::snprintf(types[0].name, sizeof types[0].name, "Key");
    std::snprintf(types[1].name, sizeof types[1].name, "redletter");
    ItemTypeTable table{types, 2};
    ItemTypes_AddContainer(&world_, &table);
    gGameInterfaceLevelStartHook = [](int32_t v) {
        ++gHookCalls;
        gHookValue = v;
    };
    gHookCalls = 0;
    gPushSpheres.count = 3;
    gRedLetterItemType = nullptr;

    Level_StartReset(0); // no story variant: no lookup
    EXPECT_EQ(gPushSpheres.count, 0);
    EXPECT_EQ(gRedLetterItemType, nullptr);
    EXPECT_EQ(gHookCalls, 1);
    EXPECT_EQ(gHookValue, 0);

    gLevelStart.storyVariant = 1;
    Level_StartReset(1);
    EXPECT_EQ(gRedLetterItemType, &types[1]);
    EXPECT_EQ(gHookCalls, 2);
    std::snprintf(types[1].name, sizeof types[1].name, "Letter");
    Level_StartReset(1);
    EXPECT_EQ(gRedLetterItemType, nullptr);

    gGameInterfaceLevelStartHook = nullptr;
    Level_StartReset(1); // no hook: nothing to call
    EXPECT_EQ(gHookCalls, 3);
    ItemTypes_RemoveLevel(&world_);
}

} // namespace

namespace {

// What the per-level resets of the characters, the lights and the cutscenes keep, before and after
// a real level start.
struct ResetScene {
    CharacterInstance second;
    CharListEntry entries[2] = {};
    std::unique_ptr<RTLBlock> lights = std::make_unique<RTLBlock>();
    LightBackupRecord backup{};
    char cutsceneName[8] = "Gate";
    CutsceneDef def{};
    LevelCutscene cutscene{};
    LevelCutscene* objects[1] = {&cutscene};
    LevelCutsceneSet set{};
};
ResetScene* gScene = nullptr;

} // namespace

TEST_F(LevelStartRecordsTest, EachBuiltResetClearsItsSubsystemsStateOnlyWhenItsFlagAsks)
{
    ResetScene scene;
    gScene = &scene;
    CharListEntry* savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    WorldInfo* savedActive = gActiveWorld;
    // The first player is of a playable kind, the second of the non-character kind.
    gCharList = scene.entries;
    gCharListCount = 2;
    scene.entries[1].kindFlags = kCharKindNotCharacter;
    player_->typeId = 0;
    scene.second.typeId = 1;
    PlayerSlots[1] = &scene.second;
    // A script turned light 3 red and off; its first values are saved.
    RTLRecord& entry = scene.lights->records[0];
    entry.type = 2;
    entry.userId = 3;
    world_.lightSet = scene.lights.get();
    world_.lightBackup = &scene.backup;
    gActiveWorld = &world_;
    // The level's one cutscene.
    scene.def.name = scene.cutsceneName;
    scene.cutscene.def = &scene.def;
    scene.set.objects = scene.objects;
    scene.set.count = 1;
    world_.cutscenes = &scene.set;


    struct Case {
        const char* what;
        uint32_t flag; // 0: every start
        void (*dirty)();
        bool (*reset)();
        bool (*kept)();
    } cases[] = {
        {"the fight timer", 0, [] { gFightTimer = 3.0f; }, [] { return gFightTimer == 0.0f; },
         [] { return gFightTimer == 3.0f; }},
        {"the temporary changes", kRestartPlayers,
         [] {
             gTempChangeSlots[2].active = 1;
             gTempChangeSlots[2].timeLeft = 4.0f;
             gTempChangeSlots[2].formerType = 6;
         },
         [] { return gTempChangeSlots[2].active == 0 && gTempChangeSlots[2].timeLeft == 0.0f &&
                     gTempChangeSlots[2].formerType == -1; },
         [] { return gTempChangeSlots[2].active == 1 && gTempChangeSlots[2].timeLeft == 4.0f; }},
        {"the first player's action state", kRestartPlayers,
         [] {
             PlayerSlots[0]->typeBlock.shield = 0.5f;
             PlayerSlots[0]->typeBlock.toolScale = 0.75f;
         },
         [] { return PlayerSlots[0]->typeBlock.shield == 0.0f && PlayerSlots[0]->typeBlock.toolScale == 0.0f; },
         [] { return PlayerSlots[0]->typeBlock.shield == 0.5f; }},
        // The death state byte becomes 4; the low state bits stay.
        {"the players' state bytes", kRestartStateBytes,
         [] {
             PlayerSlots[0]->stateFlags = 0x01000003u;
             gScene->second.stateFlags = 0x2u;
         },
         [] { return PlayerSlots[0]->stateFlags == 0x04000003u && gScene->second.stateFlags == 0x04000002u; },
         [] { return PlayerSlots[0]->stateFlags == 0x01000003u && gScene->second.stateFlags == 0x2u; }},
        {"the players' protection timers", kRestartTimers,
         [] {
             PlayerSlots[0]->protectionTimer = 0.5f;
             gScene->second.protectionTimer = 0.5f;
         },
         [] { return PlayerSlots[0]->protectionTimer == 2.5f && gScene->second.protectionTimer == 0.0f; },
         [] { return PlayerSlots[0]->protectionTimer == 0.5f && gScene->second.protectionTimer == 0.5f; }},
        {"the script-changed light", 0,
         [] {
             RTLRecord& l = gScene->lights->records[0];
             for (float& c : l.hiCol)
                 c = 0.25f;
             std::memcpy(l.loCol, l.hiCol, sizeof l.loCol);
             LevelLight_SaveBackup(gActiveWorld, &l, 3);
             const float red[3] = {1.0f, 0.0f, 0.0f};
             LevelLight_SetColour(&l, red);
             LevelLight_SetOff(&l, 1);
         },
         [] {
             const RTLRecord& l = gScene->lights->records[0];
             return l.hiCol[0] == 0.25f && l.loCol[1] == 0.25f && !(l.flags & kRTLFlagMarked) &&
                    gScene->backup.count == 0;
         },
         nullptr},
        // Asked for, it outlives the start's queue reset and plays once the frame finds nothing playing.
        {"the pending cutscene", 0,
         [] {
             std::snprintf(gPendingCutsceneName, kPendingCutsceneChars, "gate");
             gCutscenes.requested = nullptr;
         },
         [] { return gPendingCutsceneName[0] == 0 && gCutscenes.requested == &gScene->def && gCutscenes.queueCount == 0; },
         nullptr},
        {"a pending cutscene the level lacks", 0,
         [] {
             std::snprintf(gPendingCutsceneName, kPendingCutsceneChars, "Tower");
             gCutscenes.requested = nullptr;
         },
         [] { return gPendingCutsceneName[0] == 0 && gCutscenes.requested == nullptr; }, nullptr},
    };
    // The players stay where they are (flag 64): their respawn would reset them too.
    for (const Case& c : cases)
        for (uint32_t flags : {0u, c.flag}) {
            SCOPED_TRACE(testing::Message() << c.what << ", restart flags " << flags);
            c.dirty();
            gLevelStart.restartFlags = flags | kRestartKeepPlayers;
            Level_StartReset(1);
            if (flags == c.flag)
                EXPECT_TRUE(c.reset());
            else
                EXPECT_TRUE(c.kept());
        }

    gCutscenes.requested = nullptr;
    gFightTimer = 0.0f;
    TempChange_ClearAll();
    world_.cutscenes = nullptr;
    world_.lightSet = nullptr;
    world_.lightBackup = nullptr;
    gActiveWorld = savedActive;
    PlayerSlots[1] = nullptr;
    gCharList = savedList;
    gCharListCount = savedCount;
    gScene = nullptr;
}

namespace {

} // namespace
