/*
 * Checks what the two game configurations, Dovan and the default, answer to the same questions:
 * which level an area leaves for, which capability word a character's AI gets, and which link bits
 * stand for the jumps. The area tests build small level, area and episode tables from text, bind
 * the game's handler words to them, then ask for exits. The AI tests wire one character to a
 * record, a list entry and parameters, then compare the word each AI computes. Much of this state
 * is game-wide, so the fixtures and the link-flag test copy those globals first and put them back
 * at the end.
 */
#include "game/characters/CharacterInstance.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/levels/DovanHandlerTables.h"
#include "game/actions/FixedActionIds.h"
#include "game/app/KuboGame.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "game/characters/LinkTraversal.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AIRegistration.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The level, area and episode tables read from their text files, and the game's handler words
// bound to them by name, as the permanent load does.
class AreaExitLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler words, progress pointer and play state are game-wide, so they are copied
        // before anything changes. The words are then cleared, so a word found set later was bound
        // by this fixture and is not left from an earlier test.
        std::copy(std::begin(gDovanAreaWords), std::end(gDovanAreaWords), savedAreaWords_);
        std::copy(std::begin(gDovanLevelWords), std::end(gDovanLevelWords), savedLevelWords_);
        savedProgress_ = gSaveData.levels;
        savedPlay_ = gPlayState;
        std::fill(std::begin(gDovanAreaWords), std::end(gDovanAreaWords), nullptr);
        std::fill(std::begin(gDovanLevelWords), std::end(gDovanLevelWords), nullptr);

        // Seven levels. Y1Charms, Y1Forest_A, B1, S1 and Other have empty bodies because the areas
        // below refer to them by name alone.
        levelText_ = Level("Titles", "titles_level\n") + Level("StreetHub1", "hub_level\n") + Level("Y1Charms", "") +
                     Level("Y1Forest_A", "") + Level("B1", "") + Level("S1", "") + Level("Other", "");
        // The reader gets a cursor and an end pointer into the arena, so the records live in the
        // fixture's vector and the global table is usable just as long as the fixture exists.
        ParseInto(levelText_, [&](RyParser* p) {
            uint8_t* cursor = levelArena_.data();
            gLevels = LevelTable_Read(p, &cursor, levelArena_.data() + levelArena_.size(), 420, &gLevelCount, nullptr);
        });
        // Side and Extra differ from an ordinary area by one keyword each, story_hub and
        // bonus_area, while Plain uses the same level as Extra without the keyword. Different
        // answers for those two therefore come from the flag, not the level.
        areaText_ = Area("Y1Prologue", "level Y1Charms\n") + Area("Y1Story", "level Y1Forest_A\n") +
                    Area("Bonus", "level B1\n") + Area("Side", "level S1\nstory_hub\n") +
                    Area("Extra", "level Other\nbonus_area\n") + Area("Plain", "level Other\n");
        ParseInto(areaText_, [&](RyParser* p) {
            uint8_t* cursor = areaArena_.data();
            int32_t count = 0;
            gAreas = AreaTable_Read(p, &cursor, areaArena_.data() + areaArena_.size(), 72, &count);
            gAreaCount = gAreas ? count : 0;
        });
        // Order matters here: Y1Story comes first in the episode and should leave for the hub,
        // while Plain comes second and should not.
        episodeText_ = "episode_start\narea Y1Story\narea Plain\nepisode_end\n";
        ParseInto(episodeText_, [&](RyParser* p) {
            uint8_t* cursor = episodeArena_.data();
            int32_t count = 0;
            gEpisodes = EpisodeTable_Read(p, &cursor, episodeArena_.data() + episodeArena_.size(), kMaxEpisodes, &count);
            gEpisodeCount = gEpisodes ? count : 0;
        });
        // A failed assertion here ends the set-up and skips the test body, but TearDown still
        // runs, so the saved globals are put back either way.
        ASSERT_NE(gLevels, nullptr);
        ASSERT_EQ(gAreaCount, 6);
        ASSERT_NE(gEpisodes, nullptr);
        // Binding looks names up in the tables, so it has to follow the reads above.
        Levels_InstallHandlers(kDovanLevelHandlers);
        Areas_InstallHandlers(kDovanAreaHandlers);
        // Eight zeroed progress entries, enough for the seven levels, mean that no level starts
        // out flagged.
        progress_.assign(SaveLayout::kLevelEntryBytes * 8, 0);
        gSaveData.levels = progress_.data();
        gPlayState = PlayState{};
    }
    void TearDown() override
    {
        std::copy(std::begin(savedAreaWords_), std::end(savedAreaWords_), gDovanAreaWords);
        std::copy(std::begin(savedLevelWords_), std::end(savedLevelWords_), gDovanLevelWords);
        gSaveData.levels = savedProgress_;
        gPlayState = savedPlay_;
        LevelsTest_ClearCatalogues();
    }
    // Opens a parser over the text in memory, hands it to the callback and closes it afterwards.
    // The parser is given a pointer to the string's own characters, so the string must outlive the
    // read.
    template <typename F> static void ParseInto(std::string& text, F read)
    {
        RyParser* p = RyParOpenMem("list.txt", text.data(), static_cast<uint32_t>(text.size()));
        read(p);
        RyParCloseFile(p);
    }
    // The closing keyword follows the body directly, so a body that isn't empty must end with its
    // own newline. Level("B1", "") gives the lines level_start, dir levels\B1, file B1 and
    // level_end.
    static std::string Level(const std::string& name, const std::string& body)
    {
        return "level_start\ndir levels\\" + name + "\nfile " + name + "\n" + body + "level_end\n";
    }
    static std::string Area(const std::string& name, const std::string& body)
    {
        return "area_start\ndir levels\\" + name + "\nfile " + name + "\n" + body + "area_end\n";
    }
    // Compares the text of the names and returns null when none matches. Null is also a valid
    // question with a null answer, so a misspelt name could satisfy a test that expects null.
    AreaRecord* AreaNamed(const char* name)
    {
        for (int32_t i = 0; i < gAreaCount; ++i)
            if (std::string(gAreas[i].name) == name)
                return &gAreas[i];
        return nullptr;
    }
    // Reads the word afresh on each call, so it is meaningful only after the handlers are
    // installed and follows a test that clears the slot.
    LevelRecord* Hub() { return static_cast<LevelRecord*>(gDovanLevelWords[kDovanStreetHubLevel]); }

    std::string levelText_, areaText_, episodeText_;
    // Each of these two arenas holds eight records plus 16 bytes, against seven levels and six
    // areas. Adding more than one level or two areas means enlarging them.
    std::vector<uint8_t> levelArena_ = std::vector<uint8_t>(sizeof(LevelRecord) * 8 + 16);
    std::vector<uint8_t> areaArena_ = std::vector<uint8_t>(sizeof(AreaRecord) * 8 + 16);
    std::vector<uint8_t> episodeArena_ = std::vector<uint8_t>(sizeof(EpisodeRecord) * kMaxEpisodes + 16);
    std::vector<uint8_t> progress_;
    void* savedAreaWords_[kDovanAreaCount] = {};
    void* savedLevelWords_[kDovanLevelCount] = {};
    uint8_t* savedProgress_ = nullptr;
    PlayState savedPlay_;
};

// One row for each rule, asked of both games. The hub and titles levels are asserted first because
// a null there would make the expected exits null too, and the rows would prove nothing.
TEST_F(AreaExitLevel, EachKindOfAreaLeavesForItsLevel)
{
    ASSERT_NE(Hub(), nullptr);
    ASSERT_NE(gTitlesLevel, nullptr);
    DovanGame dovan;
    DefaultGame plain;
    const struct {
        const char* area;
        void* exit;
    } cases[] = {
        {"Y1Prologue", gTitlesLevel}, // none of its levels flagged yet
        {"Y1Story", Hub()},           // first area of an episode
        {"Plain", nullptr},           // second area of the episode
        {"Bonus", Hub()},             // the game's bonus area
        {"Side", Hub()},              // a story-hub area
        {"Extra", Hub()},             // flagged as a bonus area
    };
    for (const auto& c : cases) {
        // Names the area in the failure message, since all rows share the same two expectations.
        SCOPED_TRACE(c.area);
        EXPECT_EQ(dovan.GetAreaExitLevel(AreaNamed(c.area)), c.exit);
        EXPECT_EQ(plain.GetAreaExitLevel(AreaNamed(c.area)), nullptr);
    }
    EXPECT_EQ(dovan.GetAreaExitLevel(nullptr), nullptr);
}

TEST_F(AreaExitLevel, APlayedPrologueLeavesForNothingAndFreePlayOrAChallengeForTheHub)
{
    DovanGame dovan;
    AreaRecord* prologue = AreaNamed("Y1Prologue");
    // The area stores level indices, and each level owns kLevelEntryBytes of progress. An index of
    // 2 would put the flag in bit 0 of byte 2 * kLevelEntryBytes + 3. Setting it for this one
    // level is enough to take the titles exit away from the prologue.
    const int32_t charms = prologue->levels[0];
    progress_[SaveLayout::kLevelEntryBytes * size_t(charms) + 3] |= 1;
    EXPECT_EQ(dovan.GetAreaExitLevel(prologue), nullptr);

    // The prologue is still flagged, so its answer changes from null to the hub through free play
    // alone. Plain, which normally has no exit, changes as well.
    gPlayState.freePlay = 1;
    EXPECT_EQ(dovan.GetAreaExitLevel(prologue), Hub());
    EXPECT_EQ(dovan.GetAreaExitLevel(AreaNamed("Plain")), Hub());
    // Free play is switched off first, so the hub answer below can come only from the challenge
    // mode.
    gPlayState.freePlay = 0;
    gPlayState.challengeMode = 2;
    EXPECT_EQ(dovan.GetAreaExitLevel(AreaNamed("Plain")), Hub());
}

TEST_F(AreaExitLevel, DataWithoutTheHubOrTitlesAnswersNull)
{
    // Cleared after the set-up has bound everything: the areas still exist and still match their
    // rules, but the level they would leave for is gone.
    gDovanLevelWords[kDovanStreetHubLevel] = nullptr;
    gTitlesLevel = nullptr;
    DovanGame dovan;
    EXPECT_EQ(dovan.GetAreaExitLevel(AreaNamed("Bonus")), nullptr);
    EXPECT_EQ(dovan.GetAreaExitLevel(AreaNamed("Y1Prologue")), nullptr);
}

// A character over a real type record whose definition holds the jump (6) and climb (230)
// animations, with the game's fixed ledge actions.
class CharacterAIFlags : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFixed_ = gFixedActions;
        savedPowder_[0] = gSkarnPowderActions[0];
        savedPowder_[1] = gSkarnPowderActions[1];
        gFixedActions.ledge = 40;
        gFixedActions.ledgeTerrain = 41;
        // The AI code reaches animations through the record's definition and type flags through
        // the entry, so both chains are wired to members of this fixture.
        record_.definition = &world_.definition;
        entry_.params = &params_;
        character_.record = &record_;
        character_.entry = &entry_;
        // A junk start value shows that the word is assigned and not merely added to: any leftover
        // bit would break the exact comparisons in the tests.
        character_.ai.creature.capability = 0xDEADBEEF;
    }
    void TearDown() override
    {
        gFixedActions = savedFixed_;
        gSkarnPowderActions[0] = savedPowder_[0];
        gSkarnPowderActions[1] = savedPowder_[1];
    }
    // Adds an animation for the action and marks it loaded. Nothing here takes one away again, so
    // a test must check the missing case before giving the action.
    void Give(int32_t action) { world_.Add({.action = action})->loaded = 1; }
    // Recomputes the whole word on each call, so a test may alternate this with Default() on the
    // same character without one result leaking into the other.
    uint32_t Dovan()
    {
        DovanAI ai;
        ai.SetCharacterAIFlags(&character_);
        return character_.ai.creature.capability;
    }
    uint32_t Default()
    {
        DefaultAI ai;
        ai.SetCharacterAIFlags(&character_);
        return character_.ai.creature.capability;
    }

    charsys::test::CharWorld world_;
    CharRecord record_;
    CharacterParams params_;
    CharListEntry entry_;
    CharacterInstance character_;
    FixedActionIds savedFixed_;
    int16_t savedPowder_[2] = {};
};

// The two games use different bits for the same facts: goodie is 0x200 or 0x1000, baddie 0x400 or
// 0x2000, and the big jump 4 or 8. The 0x20000000 bit is present throughout.
TEST_F(CharacterAIFlags, TheSideGivesTheGoodieOrBaddieBitAndAPlainTypeTheBigJump)
{
    // A goodie with no animations: the side bit and the big jump (no "cannotbigjump").
    EXPECT_EQ(Dovan(), 0x20000200u | 4);
    EXPECT_EQ(Default(), 0x20001000u | 8);
    character_.sideFlags = kCharSideBaddie | kCharSideNeutral; // the baddie bit wins
    EXPECT_EQ(Dovan(), 0x20000400u | 4);
    EXPECT_EQ(Default(), 0x20002000u | 8);
    // Neutral alone gives neither side bit, and the type flag removes the big jump, which leaves
    // the constant bit by itself.
    character_.sideFlags = kCharSideNeutral;
    entry_.kindFlags = 1u << 21; // "cannotbigjump"
    EXPECT_EQ(Dovan(), 0x20000000u);
    EXPECT_EQ(Default(), 0x20000000u);
}

TEST_F(CharacterAIFlags, AnimationsTypeFlagsAndStateBitsAddTheirCapabilities)
{
    // A neutral side and no big jump strip the word to its constant bit, so whatever else appears
    // comes from the animations and type flags. The exact totals are 0x2000000B for Dovan and
    // 0x20000153 for the default.
    character_.sideFlags = kCharSideNeutral;
    entry_.kindFlags = (1u << 21) | (1u << 20) | (1u << 18); // cannotbigjump, zipup, teleport
    Give(6);
    Give(230);
    EXPECT_EQ(Dovan(), 0x20000000u | 3 | 8);
    EXPECT_EQ(Default(), 0x20000000u | 3 | 16 | 64 | 0x100);

    // Action 41 is given before 40 on purpose: while the first ledge action is missing, the
    // default AI must not report bit 128, and giving 40 then turns it on.
    Give(41); // the second ledge action counts only for this game
    EXPECT_EQ(Dovan() & 128, 128u);
    EXPECT_EQ(Default() & 128, 0u);
    Give(40);
    EXPECT_EQ(Default() & 128, 128u);

    character_.sched = 1u << 19;       // may high-jump
    character_.flags4556 = 1u << 17;   // uses doors
    params_.flagWords[kFlagWordC] = 1u << 9; // "has_whip"
    EXPECT_EQ(Dovan() & 0x100, 0x100u);
    EXPECT_EQ(Default() & (4 | 32), uint32_t(4 | 32));
    // Everything else stays as it was, so losing bit 32 ties that bit to the whip and shows that
    // the state flag overrides the type's own has_whip.
    character_.flags4544 = 1u << 30;   // no whip swing now
    EXPECT_EQ(Default() & 32, 0u);
}

// Adds the conditions one at a time: one action is not enough, both with the magic flag give
// 0x800, and dropping the flag removes it although both animations remain.
TEST_F(CharacterAIFlags, SkarnPowderNeedsBothActionsAndTheMagicClass)
{
    gSkarnPowderActions[0] = 50;
    gSkarnPowderActions[1] = 51;
    entry_.kindFlags = 1u << 3; // "magic"
    Give(50);
    EXPECT_EQ(Dovan() & 0x800, 0u);
    Give(51);
    EXPECT_EQ(Dovan() & 0x800, 0x800u);
    entry_.kindFlags = 0;
    EXPECT_EQ(Dovan() & 0x800, 0u);
}

TEST_F(CharacterAIFlags, ACharacterWithoutRecordsGetsOnlyItsSideBits)
{
    // Without an entry there is no "cannotbigjump" to read, so the big jump bit 4 stays beside the
    // goodie bit. The junk start value is still replaced.
    character_.record = nullptr;
    character_.entry = nullptr;
    EXPECT_EQ(Dovan(), 0x20000200u | 4);
    DovanAI().SetCharacterAIFlags(nullptr); // no character: nothing to write
}

// Registering the link flags at start-up also gives the link re-check its
// jump kinds, in either configuration: plain, double and big jumps.
TEST(GameAILinkFlags, RegisteringTheLinkFlagsSetsTheJumpKindsTheLinkReCheckUses)
{
    // Registration fills game-wide tables: each goes back as it was.
    const uint32_t saved[3] = {gAIJumpBit, gAIDoubleJumpBit, gAIBigJumpBit};
    const AILinkFlagRegistry savedFlags = gAILinkFlags;
    AILinkFlagChoice savedChoices[std::size(gAILinkFlagChoices)];
    std::copy(std::begin(gAILinkFlagChoices), std::end(gAILinkFlagChoices), savedChoices);
    const LinkTraversalTables savedTables = gLinkTraversalTables;
    const LinkTraversalModes savedModes = gLinkTraversalModes;
    const LinkFlagBits savedBits = gLinkFlagBits;
    DovanAI dovan;
    DefaultAI fallback;
    // The casts give both list elements one type, which the braced list needs.
    for (IKuboAI* ai : {static_cast<IKuboAI*>(&dovan), static_cast<IKuboAI*>(&fallback)}) {
        // Cleared before each configuration, so the second cannot pass on values the first one
        // left behind.
        gAIJumpBit = gAIDoubleJumpBit = gAIBigJumpBit = 0;
        ai->RegisterLinkFlags();
        // These are expectations and not assertions, so a failure still reaches the lines below
        // that put the tables back.
        EXPECT_EQ(gAIJumpBit, 1u);
        EXPECT_EQ(gAIDoubleJumpBit, 2u);
        EXPECT_EQ(gAIBigJumpBit, 4u);
    }
    gAIJumpBit = saved[0];
    gAIDoubleJumpBit = saved[1];
    gAIBigJumpBit = saved[2];
    gAILinkFlags = savedFlags;
    std::copy(std::begin(savedChoices), std::end(savedChoices), gAILinkFlagChoices);
    gLinkTraversalTables = savedTables;
    gLinkTraversalModes = savedModes;
    gLinkFlagBits = savedBits;
}

} // namespace
