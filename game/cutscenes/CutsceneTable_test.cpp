/*
 * Tests the cutscene table and the clip list and viewer built on it, with a separate test of the
 * AI hints. The fixture reads a two-level table, and each test writes definitions as text, loads
 * them into an arena and, where needed, reads clips in behind them. Clips refer to definitions, so
 * Load has to come before ReadClips. TearDown clears the tables so that one test's definitions do
 * not reach the next.
 */
#include "game/cutscenes/AIHints.h"
#include "game/cutscenes/ClipList.h"
#include "game/cutscenes/CutsceneMusic_test.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/MovieTable.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/WorldLoad.h"
#include "game/transitions/Fade.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "gameapi/ai/AIHintTable.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class CutsceneTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // LevelA becomes level 0 and LevelB level 1; the tests below rely on these indexes.
        levelText_ = "level_start\ndir d\nfile LevelA\nlevel_end\n"
                     "level_start\ndir d\nfile LevelB\nlevel_end\n";
        RyParser* p = RyParOpenMem("levels.txt", levelText_.data(), static_cast<uint32_t>(levelText_.size()));
        uint8_t* cursor = levelArena_.data();
        gLevels = LevelTable_Read(p, &cursor, levelArena_.data() + levelArena_.size(), 420, &gLevelCount, nullptr);
        RyParCloseFile(p);
        ASSERT_EQ(gLevelCount, 2);
        Movie_ResetRegistered();
        // The game's text table with every text the missing-text marker (text 0).
        savedTexts_ = gKuboapiText.table;
        savedTextCount_ = gKuboapiText.count;
        texts_.assign(kKuboTextCount, "#");
        gKuboapiText.table = texts_.data();
        gKuboapiText.count = kKuboTextCount;
    }
    void TearDown() override
    {
        // Also points the played set back at its own storage, which matters after the test that
        // sets it to null.
        CutsceneTable_Clear();
        ClipList_Clear();
        Movie_ResetRegistered();
        LevelsTest_ClearCatalogues();
        gKuboapiText.table = savedTexts_;
        gKuboapiText.count = savedTextCount_;
    }
    std::vector<const char*> texts_;
    const char** savedTexts_ = nullptr;
    int32_t savedTextCount_ = 0;
    void ReadClips(const std::string& clips)
    {
        RyParser* p = RyParOpenMem("clips.txt", const_cast<char*>(clips.data()), static_cast<uint32_t>(clips.size()));
        // Starts behind the definitions on a copy of the cursor. The member does not move, so a
        // second read in one test would write over the first clips.
        uint8_t* cursor = cursor_;
        ClipList_Read(p, &cursor, arena_.data() + arena_.size(), nullptr);
        RyParCloseFile(p);
    }
    // Loads definitions from the start of the arena, so a second call in a test replaces the first
    // table. An empty string is passed on as null, meaning no file.
    void Load(const std::string& first, const std::string& second = "")
    {
        // The members keep the text alive for the parser, which is handed a pointer into them.
        first_ = first;
        second_ = second;
        cursor_ = arena_.data();
        CutsceneDefs_LoadText(first_.empty() ? nullptr : first_.data(), static_cast<uint32_t>(first_.size()),
                              second_.empty() ? nullptr : second_.data(), static_cast<uint32_t>(second_.size()),
                              &cursor_, arena_.data() + arena_.size());
    }
    // Builds a definition with a fixed folder; each line of the body must end in a newline. With
    // an empty body it has neither a level nor flags.
    static std::string Def(const std::string& name, const std::string& body)
    {
        return "cutscene_start\ndir folder\nfile " + name + "\n" + body + "cutscene_end\n";
    }
    std::string levelText_, first_, second_;
    CutsceneThemeMusic music_;
    // Room for three level records and some padding, though the tests use two at most.
    std::vector<uint8_t> levelArena_ = std::vector<uint8_t>(sizeof(LevelRecord) * 3 + 16);
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(1 << 20);
    uint8_t* cursor_ = nullptr;
};

TEST_F(CutsceneTableTest, ObjectCutscenesNeedNoLevelOnlyInTheSecondFileOrWhenMarked)
{
    // "plain" has no level and no object flag, so it is dropped. It uses up no index, which leaves
    // 0 for "marked" and 1 for "giz" from the second file.
    Load(Def("plain", "") + Def("marked", "can_be_gizcutscene\n"), Def("giz", ""));
    ASSERT_EQ(gCutsceneDefCount, 2);
    EXPECT_STREQ(gCutsceneDefs[0].name, "marked");
    EXPECT_EQ(gCutsceneDefs[0].flags, kCutsceneDefObject);
    EXPECT_STREQ(gCutsceneDefs[1].name, "giz");
    EXPECT_EQ(gCutsceneDefs[1].flags, kCutsceneDefObject);
    EXPECT_EQ(gCutsceneDefs[1].index, 1);
    EXPECT_EQ(gCutsceneDefs[1].level, -1);
    EXPECT_EQ(Cutscene_FindByName("plain"), nullptr);
}

TEST_F(CutsceneTableTest, FollowOnsTakeTheOrderOfTheirLines)
{
    // In "a" the level line first makes LevelA the follow-on and the next line replaces it with
    // LevelB. In "b" the cutscene is named first, so the later level line sets the level but no
    // follow-on level. In "c" the named cutscene clears the LevelB that the level line had set.
    Load(Def("a", "level LevelA\nnext_playlevel LevelB arrival_door door7\n") +
         Def("b", "next_playcutscene a\nlevel LevelA\n") + Def("c", "level LevelB\nnext_playcutscene nothing\n"));
    ASSERT_EQ(gCutsceneDefCount, 3);
    EXPECT_EQ(gCutsceneDefs[0].nextLevel, &gLevels[1]);
    EXPECT_STREQ(gCutsceneDefs[0].arrivalDoor, "door7");
    EXPECT_EQ(gCutsceneDefs[1].nextLevel, nullptr);
    EXPECT_EQ(gCutsceneDefs[1].nextCutscene, &gCutsceneDefs[0]);
    EXPECT_EQ(gCutsceneDefs[1].level, 0);
    EXPECT_EQ(gCutsceneDefs[2].nextCutscene, nullptr); // names no definition
    EXPECT_EQ(gCutsceneDefs[2].nextLevel, nullptr);
}

TEST_F(CutsceneTableTest, LevelPrefixPicksOneOfTwoSameNamesAndTheBareNameTheEarlier)
{
    Load(Def("same", "level LevelB\n") + Def("same", "level LevelA\n") + Def("same", "level LevelA\n"));
    ASSERT_EQ(gCutsceneDefCount, 2); // the third duplicates the second
    EXPECT_EQ(Cutscene_FindByName("same"), &gCutsceneDefs[0]);
    EXPECT_EQ(Cutscene_FindByName("LevelA|same"), &gCutsceneDefs[1]);
    EXPECT_EQ(Cutscene_FindByName("levelb|SAME"), &gCutsceneDefs[0]);
    // A prefix that names no level is ignored, so this is the same search as for the bare name.
    EXPECT_EQ(Cutscene_FindByName("Unknown|same"), &gCutsceneDefs[0]);
    // 200 characters do not fit the 128-byte look-up buffer, so the search is not even begun.
    EXPECT_EQ(Cutscene_FindByName(std::string(200, 'x').c_str()), nullptr);
}

TEST_F(CutsceneTableTest, UnfinishedAndIncompleteDefinitionsAreDropped)
{
    // There is no "cutscene_end", so the end of the text drops the definition although its fields
    // are complete.
    Load("cutscene_start\ndir folder\nfile nofile_end\nlevel LevelA\n", "");
    EXPECT_EQ(gCutsceneDefCount, 0);
    EXPECT_EQ(gCutsceneDefs, nullptr);
    // Three ways to fail: no folder at all, a name of 64 characters where 63 fit, and a folder of
    // 128 where 127 fit. The last two count as missing because a too long value is not stored.
    Load("cutscene_start\nfile x\nlevel LevelA\ncutscene_end\n" + Def(std::string(64, 'n'), "level LevelA\n") +
         "cutscene_start\ndir " + std::string(128, 'd') + "\nfile y\nlevel LevelA\ncutscene_end\n");
    EXPECT_EQ(gCutsceneDefCount, 0);
}

TEST_F(CutsceneTableTest, FieldsFlagsIntroAndCommonObjects)
{
    // The first definition names the broom twice in different case and spelling, which must give
    // one entry, and then a 32-character object, one over the limit. The level on the
    // "fmvreplace_only" line must be skipped, so the definition stays in LevelB.
    Load(Def("intro", "level LevelB\nlevel_intro\nplay_once\nplay_once_in_area\nsfx theme\nmovie m1\n"
                      "common_object Broom\ncommonobjectscene broom\ncommon_object_scene " +
                          std::string(32, 'o') + "\nfmvreplace_only level LevelA\nmystery words\n") +
         Def("other", "level LevelA\nmovie " + std::string(kMovieNameChars + 1, 'u') + "\ncommonobject Cauldron\n"));
    ASSERT_EQ(gCutsceneDefCount, 2);
    const CutsceneDef& d = gCutsceneDefs[0];
    EXPECT_EQ(d.level, 1);
    EXPECT_EQ(d.flags, kCutsceneDefLevelIntro | kCutsceneDefPlayOnce | kCutsceneDefPlayOnceInArea);
    ASSERT_GE(music_.Theme(), 0);
    EXPECT_EQ(d.music, music_.Theme());
    EXPECT_EQ(d.movie, kMovieBuiltIn) << "the first movie registered";
    EXPECT_STREQ(Movie_Name(d.movie), "m1");
    // Broom is name 0 and sets bit 0, value 1; Cauldron is name 1 and sets bit 1, value 2, below.
    EXPECT_EQ(d.commonObjects[0], 1u);
    EXPECT_EQ(gCutsceneDefs[1].movie, 0xFF) << "a name too long for the movie table";
    EXPECT_EQ(gCutsceneDefs[1].commonObjects[0], 2u);
    ASSERT_EQ(gCommonObjectNameCount, 2);
    EXPECT_STREQ(gCommonObjectNames[0], "Broom");
    EXPECT_STREQ(gCommonObjectNames[1], "Cauldron");
    EXPECT_EQ(gCommonObjectNames[2], nullptr);
    EXPECT_EQ(gLevels[1].introCutscene, &gCutsceneDefs[0]);
    EXPECT_EQ(Level_GetIntroCutscene(&gLevels[0]), nullptr);
    // Everything written lies inside the region, behind the cursor.
    EXPECT_LE(reinterpret_cast<uint8_t*>(gCommonObjectNames[1]), cursor_);
    // File names are stored while the text is read and the record array only afterwards, so the
    // names lie before it.
    EXPECT_LT(reinterpret_cast<uint8_t*>(d.name), reinterpret_cast<uint8_t*>(gCutsceneDefs));
}

TEST_F(CutsceneTableTest, CapacitiesOfDefinitionsAndCommonObjects)
{
    std::string text;
    // 560 definitions are 16 more than the table holds, and each brings an object name of its own,
    // so both limits are passed in one load.
    for (int i = 0; i < 560; ++i)
        text += Def("c" + std::to_string(i), "level LevelA\ncommon_object o" + std::to_string(i) + "\n");
    Load(text);
    EXPECT_EQ(gCutsceneDefCount, kCutsceneDefCapacity);
    EXPECT_EQ(gCommonObjectNameCount, kCommonObjectCapacity);
    // Object 399 is the last name accepted: word 12, bit 15.
    EXPECT_EQ(gCutsceneDefs[399].commonObjects[399 / 32], 1u << (399 % 32));
    // Object 400 finds the list full, so its definition is kept but has no bit for it.
    EXPECT_EQ(gCutsceneDefs[400].commonObjects[12], 0u);
}

TEST_F(CutsceneTableTest, PlayedSetMarksByIndexAndToleratesNoSet)
{
    Load(Def("a", "level LevelA\n") + Def("b", "level LevelA\n"));
    // A look before marking shows that the set starts out empty.
    EXPECT_FALSE(Cutscene_IsPlayed(&gCutsceneDefs[1]));
    Cutscene_MarkPlayed(&gCutsceneDefs[1]);
    EXPECT_TRUE(Cutscene_IsPlayed(&gCutsceneDefs[1]));
    EXPECT_FALSE(Cutscene_IsPlayed(&gCutsceneDefs[0]));
    // Without a set, marking does nothing and the answer is "not played".
    gCutscenePlayedSet = nullptr;
    Cutscene_MarkPlayed(&gCutsceneDefs[0]);
    EXPECT_FALSE(Cutscene_IsPlayed(&gCutsceneDefs[0]));
}

TEST_F(CutsceneTableTest, MinigameCutscenesAreFoundInTheirLevelOnlyForTheVariant)
{
    // Replaces the fixture's levels with the minigame's level alone, because the look-up needs a
    // level of exactly that name.
    levelText_ = std::string("level_start\ndir d\nfile ") + kMinigameLevelName + "\nlevel_end\n";
    RyParser* p = RyParOpenMem("levels.txt", levelText_.data(), static_cast<uint32_t>(levelText_.size()));
    uint8_t* cursor = levelArena_.data();
    gLevels = LevelTable_Read(p, &cursor, levelArena_.data() + levelArena_.size(), 420, &gLevelCount, nullptr);
    RyParCloseFile(p);
    const std::string text = Def(kMinigameCutsceneNames[2], std::string("level ") + kMinigameLevelName + "\n");
    // The same text is loaded twice, so the variant word is the only difference: the slot stays
    // null at first and is filled the second time.
    Load(text);
    EXPECT_EQ(gMinigameCutscenes[2], nullptr);
    gCutsceneGameVariant = 1;
    Load(text);
    // The word is read only during the load, so it can go back to 0 before the checks.
    gCutsceneGameVariant = 0;
    // The definition carries the third name and lands in slot 2; the other names have no
    // definition and stay null.
    EXPECT_EQ(gMinigameCutscenes[2], &gCutsceneDefs[0]);
    EXPECT_EQ(gMinigameCutscenes[0], nullptr);
}

TEST_F(CutsceneTableTest, AnAreaClipIsAvailableOnceTheAreasStoryIsSavedComplete)
{
    Load(Def("seen", "level LevelA\n"));
    AreaRecord areas[1];
    std::strcpy(areas[0].name, "Story");
    gAreas = areas;
    gAreaCount = 1;
    // Static, so that the lambda below can use it without a capture and still convert to a plain
    // function pointer.
    static uint8_t save[16];
    std::memset(save, 0, sizeof save);
    static const AreaSaveSource kSource = {[](int32_t area) -> const uint8_t* { return area == 0 ? save : nullptr; },
                                           nullptr};
    AreaSaves_SetSource(&kSource);
    std::string clips = "clip name seen check area Story\n";
    ReadClips(clips);
    ASSERT_EQ(ClipList_Count(), 1);
    // The save is all zero and the cutscene has not been played, so the clip starts out
    // unavailable.
    EXPECT_EQ(ClipList_IsAvailable(0), 0);
    const uint32_t complete = 1u << 21;
    // The bit is written into the word at byte 8 of the area's save. Nothing is marked as played,
    // so the area check alone makes the clip available.
    std::memcpy(save + 8, &complete, sizeof complete);
    EXPECT_EQ(ClipList_IsAvailable(0), 1);
    // The source and the area table are taken back here, since the area records live on this
    // test's stack.
    AreaSaves_SetSource(nullptr);
    gAreas = nullptr;
    gAreaCount = 0;
}

TEST_F(CutsceneTableTest, MovieClipsNameTheGamesMoviesAndPlayingOneMakesItThePendingMovie)
{
    Load(Def("seen", "level LevelA\n"));
    std::string clips = "clip movie trailer_two\n"
                        "clip movie NoSuchFilm\n";
    ReadClips(clips);
    ASSERT_EQ(ClipList_Count(), 1); // an unknown movie and no level: left out
    const CutsceneClip& clip = ClipList_Get()->clips[0];
    EXPECT_EQ(clip.movie, 2);
    // The clip takes the movie table's spelling, not the lower case of the clip text.
    EXPECT_STREQ(clip.name, "Trailer_Two");
    // Saved because playing a movie clip writes the game's own level-flow state, which the fixture
    // does not restore.
    const int32_t saved = gLevelFlow.pendingMovie;
    EXPECT_EQ(ClipList_Play(0), 0);
    EXPECT_EQ(gLevelFlow.pendingMovie, 2);
    gLevelFlow.pendingMovie = saved;
}

// The clip list over the same table.
TEST_F(CutsceneTableTest, ClipsTakeTheirLevelFromTheDefinitionAndObeyTheirRules)
{
    // LevelB's definition is put first on purpose: a clip without a level must take it from the
    // first match, so its level is 1 and not 0.
    Load(Def("seen", "level LevelB\n") + Def("seen", "level LevelA\n"));
    const int32_t film = Movie_Register("FILM"); // found whatever its case
    ASSERT_GE(film, 0);
    std::string clips = "clip name seen outro\n"             // level from the first definition: LevelB
                        "clip movie film check off\n"        // a movie, always available
                        "clip movie unknown\n"               // no movie, no level: left out
                        "clip name seen in_level LevelA debug\n" // debug never reaches the list
                        "clip in_level LevelA name seen wii_only\n"
                        "notaclip name seen\n"
                        "clip in_level LevelA name seen check off\n";
    ReadClips(clips);
    // The first, second and last lines remain. The others fall out for an unknown movie, the debug
    // and platform words, and a line that does not begin with "clip".
    ASSERT_EQ(ClipList_Count(), 3);
    const CutsceneClip* c = ClipList_Get()->clips;
    EXPECT_EQ(c[0].level, 1);
    EXPECT_EQ(c[0].category, 2);
    EXPECT_EQ(c[1].movie, film);
    EXPECT_STREQ(c[1].name, "FILM");
    // The same cutscene name as clip 0, but the line names its level, which goes before the one of
    // the first definition.
    EXPECT_EQ(c[2].level, 0);

    EXPECT_EQ(ClipList_IsAvailable(0), 0); // not played yet
    // Marks only the LevelB definition, the one clip 0 stands for.
    Cutscene_MarkPlayed(&gCutsceneDefs[0]);
    EXPECT_EQ(ClipList_IsAvailable(0), 1);
    EXPECT_EQ(ClipList_IsAvailable(1), 1);
    EXPECT_EQ(ClipList_IsAvailable(2), 1); // "check off" though never played
    // Index 3 is past the three clips and counts as unavailable.
    EXPECT_EQ(ClipList_IsAvailable(3), 0);

    char label[64], description[64];
    EXPECT_EQ(ClipList_GetLabels(1, label, description, sizeof label, true), 0);
    EXPECT_STREQ(label, "Clip 2"); // a movie gets no category
    EXPECT_STREQ(description, "'FILM'");
    // The result is the clip's category, 2 as checked above; the movie clip gave 0.
    EXPECT_EQ(ClipList_GetLabels(0, label, description, sizeof label, false), 2);
    EXPECT_STREQ(description, "LevelB"); // the level has no area
    // For an index outside the list the result is -1, and the label is still written, so a caller
    // has something to show.
    EXPECT_EQ(ClipList_GetLabels(9, label, description, sizeof label, true), -1);
    EXPECT_STREQ(label, "?");
}

TEST_F(CutsceneTableTest, ViewerWrapsBothWaysAndPlaysTheSelectedLevelClip)
{
    Load(Def("a", "level LevelA\n") + Def("b", "level LevelB\n"));
    // The third clip pairs cutscene "a", defined in LevelA, with LevelB, so accepting it shows
    // which of the two levels is used.
    std::string clips = "clip name a\nclip name b\nclip name a in_level LevelB\n";
    ReadClips(clips);
    ASSERT_EQ(ClipList_Count(), 3);
    // Accepting a clip changes the game's level flow, so the words it touches are saved here and
    // put back at the end.
    const uint8_t savedPending = gLevelChangePending;
    const int32_t savedLevel = gCurrentLevelIndex;
    const uint8_t savedLoading = gGameLoading;
    const int32_t savedDoor = gDoorDestination;
    const LevelSelectionState savedSelection = gLevelSelection;
    gLevelChangePending = 0;
    // A value other than -1, so that the check after accepting can tell that it was cleared.
    gDoorDestination = 4;
    ClipViewerState viewer{1, 2, 2};
    gClipViewer = &viewer;
    // The viewer stands on clip 2, the last of three, so Down wraps to 0 and Up from there wraps
    // back to 2.
    ClipViewer_Update(ClipViewerInput::Down);
    EXPECT_EQ(viewer.selectedIndex, 0);
    ClipViewer_Update(ClipViewerInput::Up);
    EXPECT_EQ(viewer.selectedIndex, 2);
    // Left is no move in this list and must keep the selection.
    ClipViewer_Update(ClipViewerInput::Left);
    EXPECT_EQ(viewer.selectedIndex, 2);
    ClipViewer_Update(ClipViewerInput::Accept);
    EXPECT_EQ(gLevelChangePending, 1) << "the clip's level is asked for";
    // gLevels[1] is LevelB, the level named on the clip's line, and not the LevelA of the
    // definition.
    EXPECT_EQ(gCurrentLevelIndex, gLevels[1].index);
    EXPECT_EQ(gDoorDestination, -1) << "the flow words are cleared";
    EXPECT_EQ(ClipList_GetSelected(), &ClipList_Get()->clips[2]);
    EXPECT_EQ(ClipList_Get()->playing, 1);
    ClipViewer_Update(ClipViewerInput::Back);
    // Back clears bit 0 of the viewer's flags.
    EXPECT_EQ(viewer.flags & 1u, 0u);
    Game_SetLoading(savedLoading);
    gDoorDestination = savedDoor;
    gLevelChangePending = savedPending;
    gCurrentLevelIndex = savedLevel;
    gLevelSelection = savedSelection;
}

// Needs no cutscene table, so it stands outside the fixture and clears the hint list itself before
// and after use.
TEST(AIHintsTest, RegisteringStoresTheBitEvenWhenRefusedAndJumpHeightFollowsBitOne)
{
    AIHint_Clear();
    int32_t out = 0;
    // The last argument may be null when the caller does not want the bit back.
    AIHint_RegisterGlobal("Jump", "jump", 1, nullptr);
    EXPECT_EQ(AIHint_Count(), 1);
    // The 64-character name is refused and the count stays 1, yet the caller still gets its bit,
    // 4.
    AIHint_RegisterGlobal(std::string(64, 'x').c_str(), "long", 4, &out);
    EXPECT_EQ(out, 4);
    AIHint_RegisterGlobal("Zero", "zero", 0, &out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(AIHint_Count(), 1);
    EXPECT_STREQ(AIHint_Get(0)->displayName, "Jump");
    AIHint_Clear();
    const float saved = gAIJumpHeight;
    // Set to a value different from 1.2, so that the two results below can be told apart.
    gAIJumpHeight = 0.7f;
    // 3 has bit one set and gives 1.2; 1 has it clear and gives the global jump height, 0.7.
    EXPECT_FLOAT_EQ(AIHint_JumpHeight(0, 3), 1.2f);
    EXPECT_FLOAT_EQ(AIHint_JumpHeight(0, 1), 0.7f);
    gAIJumpHeight = saved;
}

} // namespace
