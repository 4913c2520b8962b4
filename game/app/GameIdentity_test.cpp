/*
 * Tests how a command line leads to a game id, a game object and the framework settings that
 * follow from them, and then the game and framework objects on their own. The option tests share a
 * fixture that feeds tokens to the real global framework and puts back the globals it saved. The
 * later tests point global tables at local records, so they must undo that before the locals go
 * out of scope. Several expectations depend on the order of steps within a test, because one
 * call's result is the next one's starting state.
 */
#include "game/characters/CharacterInstance.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/characters/AnimationNames.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/Players.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/app/DovanConfig.h"
#include "game/levels/DovanHandlerTables.h"
#include "game/progress/SaveData.h"
#include "game/actions/FixedActionIds.h"
#include "game/app/GameIdentity.h"
#include "game/app/HookTables.h"
#include "game/app/KuboGame.h"
#include "game/app/KuboGameFramework.h"
#include "game/characters/CharacterHits.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/framework/GameFrameworkRun.h"
#include "ry2api/rycore/rylang.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the game's option parsing over a command line and gives the
// framework's state back afterwards.
class OptionParsing : public ::testing::Test {
protected:
    // Runs before any parsing, because a parse replaces the argument pointers, the arena size and
    // the action tables, and may create the character system's globals.
    void SetUp() override
    {
        savedArgv_ = gKuboGameFramework.options.argv;
        savedArgc_ = gKuboGameFramework.options.argc;
        savedArena_ = gGameFrameworkStartUpSwitches.gameArenaSize;
        hadCharSys_ = gCharSysGlobals != nullptr;
        savedTypes_ = gActionTypes;
        savedTypeCount_ = gActionTypeCount;
        savedFixed_ = gFixedActions;
        savedHits_ = gHitActions;
    }
    // The game object is deleted and its pointer nulled, since GameId_CreateGame deletes whatever
    // gKuboGame holds and would otherwise free the same object twice in the next test. The hook
    // tables' keeper is a member, so it is destroyed only after this function has finished.
    void TearDown() override
    {
        gKuboGameFramework.options.argv = savedArgv_;
        gKuboGameFramework.options.argc = savedArgc_;
        gGameFrameworkStartUpSwitches.gameArenaSize = savedArena_;
        delete gKuboGame;
        gKuboGame = nullptr;
        delete gGameConfigObject;
        gGameConfigObject = nullptr;
        GameId_Index = 0;
        // Only globals that came into being during the test are destroyed; a set that was there
        // before SetUp stays for its owner.
        if (!hadCharSys_)
            CharSys_DestroyGlobals();
        gActionTypes = savedTypes_;
        gActionTypeCount = savedTypeCount_;
        gFixedActions = savedFixed_;
        gHitActions = savedHits_; // the game's start-up looked them up in its own action table
    }
    // Can be called several times in one test, each call replacing the previous command line. The
    // pointers are taken only once all strings sit in tokens_, because moving or growing the
    // vector could leave them dangling. argv gets a closing null that argc does not count: two
    // tokens give three pointers and an argc of 2.
    void Parse(std::vector<std::string> tokens)
    {
        tokens_ = std::move(tokens);
        pointers_.clear();
        for (std::string& t : tokens_)
            pointers_.push_back(t.data());
        pointers_.push_back(nullptr);
        gKuboGameFramework.options.argv = pointers_.data();
        gKuboGameFramework.options.argc = static_cast<int32_t>(tokens_.size());
        gKuboGameFramework.ParseCommandLine();
    }

    // The framework's argv points into pointers_, whose entries point into these strings, so both
    // must live until TearDown restores the old argv.
    std::vector<std::string> tokens_;
    std::vector<char*> pointers_;
    char** savedArgv_ = nullptr;
    int32_t savedArgc_ = 0;
    uint32_t savedArena_ = 0;
    bool hadCharSys_ = false;
    ActionType* savedTypes_ = nullptr;
    int32_t savedTypeCount_ = 0;
    FixedActionIds savedFixed_;
    HitActionIds savedHits_;
    // Creating the game object installs its hooks; they go back with the test.
    HookTablesKept keptHookTables_;
};

// An empty command line has an argc of 0, so everything checked here comes from defaults. Index 1
// rather than the initial 0 shows that parsing resets the id first.
TEST_F(OptionParsing, NoTokenGivesThisGameAndPathModeTwo)
{
    Parse({});
    EXPECT_EQ(GameId_Index, 1);
    EXPECT_NE(dynamic_cast<DovanGame*>(gKuboGame), nullptr);
    EXPECT_EQ(gKuboGameFramework.pathMode, 2);
    EXPECT_STREQ(gKuboGameFramework.gameName, "dovan");
    // The budgets' figure and the permanent buffer sized from it.
    EXPECT_EQ(gKuboGameFramework.gameObjectFigures[3], 0x4200000u);
    EXPECT_EQ(gKuboGameFramework.gameObjectFigures[2], 0x2800000u);
    EXPECT_EQ(gGameFrameworkStartUpSwitches.gameArenaSize, 0x4200000u * kPermBufferFactor);
    EXPECT_STREQ(gKuboGameFramework.settingsKeys.productName, "KUBO Dovan Brenik");
    EXPECT_NE(gKuboGame->ai, nullptr);
    EXPECT_NE(gKuboGame->gizmo, nullptr);
    EXPECT_EQ(gKuboGameFramework.menuFade, 1); // the game's pages fade
}

// The first token, "game", matches no table entry and changes nothing; the second matches entry 0
// despite its mixed case.
TEST_F(OptionParsing, KuboInAnyCaseSelectsTheDefaultGame)
{
    Parse({"game", "KuBo"});
    EXPECT_EQ(GameId_Index, 0);
    EXPECT_NE(dynamic_cast<DefaultGame*>(gKuboGame), nullptr);
    EXPECT_EQ(dynamic_cast<DovanGame*>(gKuboGame), nullptr);
    EXPECT_STREQ(gKuboGameFramework.gameName, "kubo");
    // The sum is 0x4700000; its first term is word 0 of DefaultGame's budgets, checked further
    // down.
    EXPECT_EQ(gKuboGameFramework.gameObjectFigures[3], 0x2900000u + 0x1E00000u);
}

// "PATH" counts anywhere inside a token, as "xPATHy" shows, and the token at position 0 is looked
// up like the rest. The second parse expects mode 2 again, so the mode must not carry over from
// the parse before.
TEST_F(OptionParsing, PathTokensSetPathModeOneAndStillReachTheLookup)
{
    Parse({"kubo", "xPATHy"});
    EXPECT_EQ(gKuboGameFramework.pathMode, 1);
    EXPECT_EQ(GameId_Index, 0);
    // The last matching token wins.
    Parse({"kubo", "DOVAN"});
    EXPECT_EQ(GameId_Index, 1);
    EXPECT_EQ(gKuboGameFramework.pathMode, 2);
    // A very long token is only a token.
    Parse({std::string(5000, 'P') + "PATH"});
    EXPECT_EQ(gKuboGameFramework.pathMode, 1);
    EXPECT_EQ(GameId_Index, 1);
}

TEST_F(OptionParsing, FillsTheCharacterSystemsConfigurationForTheGame)
{
    Parse({});
    ASSERT_NE(gCharSysGlobals, nullptr);
    const CharSysConfig& c = *gCharSysGlobals;
    EXPECT_EQ(c.actionCount, 878);
    EXPECT_EQ(c.defaultFramesPerSecond, 30);
    EXPECT_FLOAT_EQ(c.defaultBlendIn, 0.2f);
    EXPECT_FLOAT_EQ(c.defaultBlendOut, 0.2f);
    ASSERT_EQ(c.materialSlots.size(), 16u);
    const std::vector<std::string> first = {"None", "Body", "Arms", "Hands", "Head", "Legs", "Pants", "Back"};
    EXPECT_EQ(std::vector<std::string>(c.materialSlots.begin(), c.materialSlots.begin() + 8), first);
    EXPECT_EQ(c.attachmentPoints.size(), 9u);
    ASSERT_EQ(c.sounds.size(), 32u);
    EXPECT_EQ(c.sounds[0], "CHARSFX 0");
    EXPECT_EQ(c.sounds[31], "CHARSFX 31");
    EXPECT_EQ(c.layerContexts, (std::vector<std::string>{"Cutscene", "Dead"}));

    // Entries' action names resolve through the game's animation-name table
    // (its ids index the definitions' action tables), in any case.
    ASSERT_NE(c.actionLookup, nullptr);
    // Empties the name tables first, so the -1 below does not depend on which tests ran earlier.
    // The same stored lookup then answers 0 for "WALK" once the names are installed, which shows
    // that it reads the tables when called.
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
    EXPECT_EQ(c.actionLookup("walk"), -1); // no table yet
    AnimationNames_Install();
    EXPECT_EQ(c.actionLookup("WALK"), 0);
    EXPECT_EQ(c.actionLookup("idle"), 1);
    EXPECT_EQ(c.actionLookup("Jump"), 6);
    EXPECT_EQ(c.actionLookup("MagicPush"), -1); // an action type's name, not an animation's
    EXPECT_EQ(c.actionLookup(nullptr), -1);
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
}

// Starting from index 1 makes a failed lookup visible: an unknown or null token must leave the 1
// alone, while "Kubo" moves it to 0.
TEST(GameIdentity, SelectAnswersOnlyForTableEntries)
{
    GameId_Reset();
    EXPECT_EQ(GameId_Select("nothing"), 0);
    EXPECT_EQ(GameId_Index, 1);
    EXPECT_EQ(GameId_Select(nullptr), 0);
    EXPECT_EQ(GameId_Select("Kubo"), 1);
    EXPECT_EQ(GameId_Index, 0);
    GameId_Index = 0;
}

// With one record passed for both parameters, the six words must still come out right. Two
// separate records then show that each is filled: word 0 is read from the first and word 5 from
// the second.
TEST(GameObject, BudgetsFillBothRecordsEvenWhenTheyAreOne)
{
    DovanGame dovan;
    MemoryBudgets one;
    dovan.GetMemoryBudgets(&one, &one);
    const uint32_t expected[6] = {0x2200000, 0x2800000, 0, 0, 0x2000000, 0x12C000};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(one.words[i], expected[i]) << i;
    DefaultGame plain;
    MemoryBudgets a;
    MemoryBudgets b;
    plain.GetMemoryBudgets(&a, &b);
    EXPECT_EQ(a.words[0], 0x2900000u);
    EXPECT_EQ(b.words[5], 0xC8000u);
    EXPECT_EQ(plain.GetAreaHandlers(), nullptr);
    EXPECT_EQ(plain.GetLevelHandlers(), nullptr);
    const LevelThingType* types = nullptr;
    // The second output may be null. The list ends at an entry with a null name, here directly
    // after its single type.
    dovan.GetLevelThingTypes(&types, nullptr);
    ASSERT_NE(types, nullptr);
    EXPECT_STREQ(types[0].name, "VadadazManager");
    EXPECT_EQ(types[1].name, nullptr);
}

// Sets the global territory for one scope. The old value is saved in the initialiser list, before
// the constructor body overwrites it, and comes back however the scope is left.
class TerritoryScope {
public:
    explicit TerritoryScope(int32_t t) : saved_(RyLangTerritory) { RyLangTerritory = t; }
    ~TerritoryScope() { RyLangTerritory = saved_; }

private:
    int32_t saved_;
};

// Copies a language list up to and including its closing 23, reading at most 16 entries; a null
// list gives an empty vector. A 23 at position 0 or 1 does not end the copy. Territory 2's list
// stops at position 6, giving seven values.
std::vector<int32_t> Languages(const int32_t* list)
{
    std::vector<int32_t> out;
    for (int i = 0; list && i < 16; ++i) {
        out.push_back(list[i]);
        if (list[i] == 23 && i > 1)
            break;
    }
    return out;
}

TEST(FrameworkObject, TerritoriesSelectTheirLanguageLists)
{
    struct Case {
        int32_t territory;
        std::vector<int32_t> languages;
        uint8_t pageFlag;
    };
    const Case cases[] = {
        {2, {3, 5, 6, 7, 4, 10, 23}, 0},
        {7, {2, 5, 7, 4, 6, 10, 3, 23}, 1},
        {3, {2, 5, 7, 4, 6, 10, 17, 16, 15, 20, 23}, 1},
    };
    for (const Case& c : cases) {
        // Must stand before SelectVariant so that the call sees this case's territory; it ends
        // with each pass of the loop.
        TerritoryScope scope(c.territory);
        gKuboGameFramework.SelectVariant();
        EXPECT_EQ(gKuboGameFramework.offeredLanguagesFlag, 1);
        EXPECT_EQ(Languages(gKuboGameFramework.offeredLanguages), c.languages) << c.territory;
        EXPECT_EQ(gLanguagePageFlag, c.pageFlag) << c.territory;
    }
    // TerritoryScope restores only the territory, so the page flag is set to 1 separately.
    gLanguagePageFlag = 1;
}

// Slot 7 holds a character without the player-controlled flag, which separates the two queries:
// HasPlayer answers 1 there and GetPlayerFlag9 answers 0.
TEST(FrameworkObject, PlayerQueriesStayInsideThePlayerTable)
{
    CharacterInstance hero;
    hero.stateFlags = kCharacterPlayerControlled;
    CharacterInstance other;
    PlayerSlots[0] = &hero;
    PlayerSlots[7] = &other;
    EXPECT_EQ(gKuboGameFramework.GetPlayerFlag9(0), 1);
    EXPECT_EQ(gKuboGameFramework.GetPlayerFlag9(7), 0);
    EXPECT_EQ(gKuboGameFramework.HasPlayer(7), 1);
    EXPECT_EQ(gKuboGameFramework.HasPlayer(3), 0);
    // Index 8 answers without reading past the table (the sanitizer checks).
    for (int32_t index : {8, 16, 17, -1}) {
        EXPECT_EQ(gKuboGameFramework.GetPlayerFlag9(index), 0);
        EXPECT_EQ(gKuboGameFramework.HasPlayer(index), 0);
    }
    // Both slots point at locals of this test and must be emptied before those are destroyed.
    PlayerSlots[0] = PlayerSlots[7] = nullptr;
}

TEST(FrameworkObject, IsTheGlobalFramework)
{
    EXPECT_EQ(gGameFramework, &gKuboGameFramework);
    EXPECT_STREQ(gKuboGameFramework.vfxScenePath, "stuff\\vfx\\vfx.gsc");
    EXPECT_EQ(gKuboGameFramework.sizeWord, 1638400u);
}

} // namespace

// The area texts: the first prologue area until one of its levels is flagged, the bonus area
// always, every other area never.
TEST(GameObject, AreaTextOverridesFollowThePrologueFlagAndTheBonusArea)
{
    // Area 0 plays the prologue with level 0 as its only level, area 1 the bonus area, and area 2
    // an ordinary one.
    std::vector<AreaRecord> areas(3);
    for (int i = 0; i < 3; ++i)
        areas[i].index = static_cast<uint8_t>(i);
    areas[0].levels[0] = 0;
    areas[0].levelCount = 1;
    std::vector<LevelRecord> levels(1);
    // One level needs just one entry's worth of progress bytes.
    std::vector<uint8_t> progress(SaveLayout::kLevelEntryBytes, 0);
    AreaRecord* savedAreas = gAreas;
    const int32_t savedAreaCount = gAreaCount;
    LevelRecord* savedLevels = gLevels;
    const int32_t savedLevelCount = gLevelCount;
    uint8_t* savedProgress = gSaveData.levels;
    gAreas = areas.data();
    gAreaCount = 3;
    gLevels = levels.data();
    gLevelCount = 1;
    gSaveData.levels = progress.data();
    gDovanAreaWords[kDovanPrologueArea] = &areas[0];
    gDovanAreaWords[kDovanBonusArea] = &areas[1];

    DovanGame dovan;
    DefaultGame plain;
    EXPECT_EQ(dovan.GetAreaTextOverride(nullptr, 2), 0);
    // The second argument picks the text: for the prologue 2 gives 38 and 7 gives 42, while 3 has
    // no override and gives 0.
    EXPECT_EQ(dovan.GetAreaTextOverride(&areas[0], 2), 38);
    EXPECT_EQ(dovan.GetAreaTextOverride(&areas[0], 7), 42);
    EXPECT_EQ(dovan.GetAreaTextOverride(&areas[0], 3), 0);
    EXPECT_EQ(dovan.GetAreaTextOverride(&areas[1], 2), 80);
    EXPECT_EQ(dovan.GetAreaTextOverride(&areas[2], 2), 0);
    EXPECT_EQ(plain.GetAreaTextOverride(&areas[1], 2), 0);
    // Level 0's entry starts at offset 0, so this sets bit 0 of its byte 3. The prologue's answer
    // for 2 then drops from 38 to 0, while the bonus area keeps 80.
    progress[3] |= 1; // the prologue's level is flagged
    EXPECT_EQ(dovan.GetAreaTextOverride(&areas[0], 2), 0);
    EXPECT_EQ(dovan.GetAreaTextOverride(&areas[1], 7), 80);

    // The area words and table pointers refer to this test's vectors, so they are reset before the
    // vectors are freed.
    gDovanAreaWords[kDovanPrologueArea] = nullptr;
    gDovanAreaWords[kDovanBonusArea] = nullptr;
    gAreas = savedAreas;
    gAreaCount = savedAreaCount;
    gLevels = savedLevels;
    gLevelCount = savedLevelCount;
    gSaveData.levels = savedProgress;
}
