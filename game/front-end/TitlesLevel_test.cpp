#include "game/front-end/TitlesLevel.h"

#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/basics/GameMaths.h"
#include "game/hud/HudSteps.h"
#include "game/hud/StatusPages.h"
#include "game/hud/StatusScreenRun.h"
#include "game/levels/LevelSelection.h"
#include "game/pickups/CrestIcons.h"
#include "game/app/GameModes.h"
#include "game/app/PlayModes.h"
#include "game/transitions/ScreenFade.h"
#include "game/app/RulesTestSupport_test.h"
#include "game/actions/WandLight.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TitlesObject gObject;

// The titles over the game thing's mode and the real screen fade table.
class TitlesLevel : public RulesWorld {
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        saved_ = gTitles;
        savedRules_ = gLevelRules;
        savedPlay_ = gPlayState;
        gTitles = TitlesState{};
        gObject = TitlesObject{};
        gTitles.findObject = [](WorldInfo*, const char* name) -> TitlesObject* {
            return std::string(name) == "Titles" ? &gObject : nullptr;
        };
        gTitles.titlesSpeed = 0.8f;
        builtThing_ = KuboGameThing_Instance() == nullptr;
        if (builtThing_)
            GameThingGlobals_Initialise(1, 0xFFFF);
        thing_ = KuboGameThing_Instance();
        ASSERT_NE(thing_, nullptr);
        savedMode_ = thing_->mode;
        thing_->mode = 11;
        ScreenFade_RegisterKinds(&gScreenFadeTable);
    }
    void TearDown() override
    {
        ScreenFade_ClearCurrent();
        gScreenFadeTable = ScreenFadeTable{};
        if (thing_)
            thing_->mode = savedMode_;
        if (builtThing_)
            GameThingGlobals_Destroy();
        gTitles = saved_;
        gLevelRules = savedRules_;
        gPlayState = savedPlay_; // the titles' end raises the exit request
        RulesWorld::TearDown();
    }
    // Whether the titles' fade (kind 6, fading in to full) is running.
    static bool Faded()
    {
        return ScreenFade_GetState(&gScreenFadeTable) == 6 && ScreenFade_GetDirection(&gScreenFadeTable) == 2 &&
               ScreenFade_GetLevel(&gScreenFadeTable) == 1.0f;
    }
    KuboGameThing* thing_ = nullptr;
    bool builtThing_ = false;
    int32_t savedMode_ = 0;
    TitlesState saved_;
    PlayState savedPlay_;
    LevelRuleServices savedRules_;
};

TEST_F(TitlesLevel, WithoutTheTrackTheObjectStillGetsItsCallback)
{
    MakeLevels({{"Titles", ""}});
    gTitlesLevel = &levels_[0];
    world_.level = &levels_[0];
    gLevelRules = LevelRuleServices{};
    Level_OnStarted(&world_); // no music player: no track
    EXPECT_EQ(gObject.step, &Titles_ObjectStep);
    EXPECT_EQ(gObject.flags & kTitlesCallbackActive, kTitlesCallbackActive);
    EXPECT_FLOAT_EQ(gObject.speed, 0.8f);
}

TEST_F(TitlesLevel, TheObjectStepEndsTheTitlesInPlayOnly)
{
    Titles_Start(&world_);
    thing_->mode = 4;
    Titles_ObjectStep();
    EXPECT_FALSE(Faded());
    thing_->mode = 12;
    gTitles.skip = 1; // skipped, counter -1: the cutscene slows (see below), no fade
    Titles_ObjectStep();
    EXPECT_FALSE(Faded());
    EXPECT_EQ(gTitles.finished, 0);
    gTitles.skip = 0;
    Titles_ObjectStep();
    EXPECT_TRUE(Faded());
    EXPECT_EQ(gTitles.finished, 1);
    EXPECT_EQ(gTitles.counter, 0);
    EXPECT_EQ(gTitles.leaveTitles, 1);
}

TEST_F(TitlesLevel, ASkippedTitlesSlowsTheLevelsTitlesCutscene)
{
    // The loaded level's own cutscene set, as the game's speed setter finds it.
    char name[] = "Titles";
    char other[] = "Intro";
    CutsceneDef defs[2];
    defs[0].name = other;
    defs[1].name = name;
    CutScenePlayer players[2] = {};
    players[0].speed = players[1].speed = 1.0f;
    LevelCutscene cutscenes[2];
    LevelCutscene* list[2] = {&cutscenes[0], &cutscenes[1]};
    for (int i = 0; i < 2; ++i) {
        cutscenes[i].def = &defs[i];
        cutscenes[i].instance = &players[i];
    }
    LevelCutsceneSet set;
    set.objects = list;
    set.count = 2;
    world_.cutscenes = &set;
    gCurrentWorld = &world_;
    Titles_Start(&world_);
    gTitles.skip = 1;
    Titles_ObjectStep();
    EXPECT_FLOAT_EQ(players[1].speed, 0.3f);
    EXPECT_FLOAT_EQ(players[0].speed, 1.0f);
    world_.cutscenes = nullptr;
    Titles_ObjectStep(); // no cutscenes: nothing to slow
    set.objects = nullptr;
}

TEST_F(TitlesLevel, MusicStepSpeeds)
{
    Titles_Start(&world_);
    static int cleared = 0;
    cleared = 0;
    gTitles.clearMusicRequest = [] { ++cleared; };
    gTitles.musicRemaining = [] { return 5.0f; };
    gObject.animLength = 10.0f;
    gObject.animTime = 4.0f; // 6 left: the music keeps going
    Titles_MusicStep(&world_);
    EXPECT_FLOAT_EQ(gObject.speed, 1.0f);
    EXPECT_EQ(cleared, 0);
    gObject.animTime = 6.0f; // 4 left, less than the music's 5
    Titles_MusicStep(&world_);
    EXPECT_EQ(cleared, 1);
    gTitles.skip = 1;
    Titles_MusicStep(&world_);
    EXPECT_FLOAT_EQ(gObject.speed, 0.2f);
}

} // namespace

namespace {

// The level-loaded hook finds the wand light's muzzle effect among the placed
// effects the level loaded; without it the wand light has none.
TEST(LevelRuleHooks, TheMuzzleEffectIsLookedUpWhenEffectsLoad)
{
    const int32_t savedMuzzle = gWandLight.muzzleEffect;
    EffectScript_Init(false);
    std::string text = "Begin Other\nEnd\n";
    EffectScriptTest_LoadText(text);
    gWandLight.muzzleEffect = 4;
    Level_OnEffectsLoaded();
    EXPECT_EQ(gWandLight.muzzleEffect, -1) << "no muzzle effect loaded";
    EffectScript_Release();
    EffectScript_Init(false);
    text = "Begin Other\nEnd\nBegin MUZ_wandlight\nEnd\n";
    EffectScriptTest_LoadText(text);
    Level_OnEffectsLoaded();
    EXPECT_EQ(gWandLight.muzzleEffect, 1);
    EffectScript_Release();
    gWandLight.muzzleEffect = savedMuzzle;
}

// The status level's steps run the game's own status screen, configured as at start-up.
TEST(LevelRuleHooks, TheStatusScreenOpensOnThePendingPage)
{
    const CrestServices savedCrests = gCrests;
    const StatusState savedState = gStatusState;
    const StatusConfig savedConfig = gStatusConfig;
    StatusPage* const savedTable = gStatusPageTable;
    const float savedFrameTime = Game_FrameTime;
    StatusScreen_Register();
    gStatusState = StatusState{};
    gStatusState.argument = 5;
    gCrests.pendingStatusPage = -1;
    StatusScreen_Enter();
    EXPECT_EQ(gStatusState.argument, 5) << "no page pending: the screen is not begun";
    gCrests.pendingStatusPage = 37;
    StatusScreen_Enter();
    EXPECT_EQ(gStatusState.argument, 37) << "begun on the pending page";
    gStatusState.hudAlpha = 0.0f;
    Game_FrameTime = 0.1f;
    StatusScreen_Update();
    EXPECT_FLOAT_EQ(gStatusState.hudAlpha, 0.3f) << "the screen's update fades its hud in";
    StatusScreen_Draw(); // no player in the slots: nothing is drawn, nothing fails
    gCrests = savedCrests;
    gStatusState = savedState;
    gStatusConfig = savedConfig;
    gStatusPageTable = savedTable;
    Game_FrameTime = savedFrameTime;
}

} // namespace

namespace {

// Skipped titles past their first pass fade out on the screen transition and end later.
TEST_F(TitlesLevel, SkippedTitlesPastTheirFirstPassFadeWithoutEnding)
{
    Titles_Start(&world_);
    gTitles.skip = 1;
    gTitles.counter = 0;
    Titles_ObjectStep();
    EXPECT_TRUE(Faded());
    EXPECT_EQ(gTitles.finished, 0);
    EXPECT_EQ(gTitles.leaveTitles, 0);
}

} // namespace

namespace {

// The game's own mode query and pending flags: the titles end only in play,
// and their end raises the level-exit request and its companion.
TEST(LevelRuleHooks, TheTitlesEndOnTheGameThingsModeAndRaiseTheExitRequest)
{
    const bool built = KuboGameThing_Instance() == nullptr;
    if (built)
        GameThingGlobals_Initialise(1, 0xFFFF);
    KuboGameThing* thing = KuboGameThing_Instance();
    ASSERT_NE(thing, nullptr);
    const TitlesState saved = gTitles;
    const PlayState savedPlay = gPlayState;
    const int32_t savedMode = thing->mode;
    TitlesObject object;
    gTitles.object = &object;
    gTitles.skip = 0;
    gPlayState.exitRequest = gPlayState.exitCompanion = 0;
    ScreenFade_RegisterKinds(&gScreenFadeTable); // the end fades on the real table
    struct Case {
        int32_t mode;
        int32_t ends;
    } cases[] = {{4, 0}, {10, 0}, {11, 1}, {12, 1}, {13, 0}};
    for (const Case& c : cases) {
        thing->mode = c.mode;
        gTitles.leaveTitles = 0;
        gPlayState.exitRequest = gPlayState.exitCompanion = 0;
        Titles_ObjectStep();
        EXPECT_EQ(gTitles.leaveTitles, c.ends) << c.mode;
        EXPECT_EQ(gPlayState.exitRequest, c.ends) << c.mode;
        EXPECT_EQ(gPlayState.exitCompanion, c.ends) << c.mode;
    }
    ScreenFade_ClearCurrent();
    gScreenFadeTable = ScreenFadeTable{};
    thing->mode = savedMode;
    gPlayState = savedPlay;
    gTitles = saved;
    if (built)
        GameThingGlobals_Destroy();
}

} // namespace
