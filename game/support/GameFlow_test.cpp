/*
 * Checks the name hash, the sound preload list, the autosave states and the completion percentage.
 * The hash and list tests need no game state, while the autosave test uses the fixture and steers
 * the code through the global save data and the cutscene flag.
 */
#include "game/support/GameCoreTestSupport_test.h"

#include "game/support/GameData.h"
#include "game/support/GameFlow.h"

#include <string>

namespace {

using game_test::GameCoreTest;

TEST(GameFlow, NameHashFoldsCaseAndPadsToItsWidth)
{
    EXPECT_EQ(Game_NameHash("camera"), Game_NameHash("CAMERA"));
    EXPECT_EQ(Game_NameHash("abc"), Game_NameHash("abc "));
    // "abcd" already fills the width of four, so no padding hides the fifth letter.
    EXPECT_NE(Game_NameHash("abcd"), Game_NameHash("abcde"));
    // Only the first 32 characters count, so 40 and 32 equal letters give the same hash.
    const std::string forty(40, 'q');
    EXPECT_EQ(Game_NameHash(forty.c_str()), Game_NameHash(forty.substr(0, 32).c_str()));
    // 5381 * 79 + 'A', then three spaces to the width of four.
    uint32_t h = 5381u * 79u + 'A';
    for (int i = 0; i < 3; ++i)
        h = h * 79u + 32u;
    EXPECT_EQ(Game_NameHash("a"), h);
    EXPECT_EQ(Game_NameHash(nullptr), Game_NameHash(""));
}

TEST(GameFlow, PreloadListAddsEachIdOnceAndStopsAtItsCapacity)
{
    static SfxPreloadList list;
    SfxPreloadList_Clear(&list);
    SfxPreloadList_Add(&list, 88);
    SfxPreloadList_Add(&list, 88);
    EXPECT_EQ(list.count, 1);
    // Id 88 comes up again here and is dropped as a duplicate; the rest fill the list until
    // further adds are ignored.
    for (int32_t id = 0; id < 2000; ++id)
        SfxPreloadList_Add(&list, id);
    EXPECT_EQ(list.count, SfxPreloadList::kCapacity);
    EXPECT_EQ(SfxPreloadList_End(&list), SfxPreloadList::kCapacity);
    // The array has one entry more than the capacity, so even a full list ends in -1.
    EXPECT_EQ(list.ids[SfxPreloadList::kCapacity], -1);
}

TEST_F(GameCoreTest, AutosaveWaitsDuringACutsceneAndSavesAfter)
{
    AutosaveRecord record;
    gGameData.storyPosition = 3;
    // State 1 is a waiting autosave and 0 is none. The changed story position is enough to request
    // one here, although the last argument is 0.
    Game_AutosaveCheck(&record, nullptr, 0);
    EXPECT_EQ(record.state, 1);
    gCutscenePlaying = 1;
    EXPECT_EQ(Game_AutosaveTick(&record, nullptr), 0);
    EXPECT_EQ(record.state, 1);
    gCutscenePlaying = 0;
    // The tick returns 1 on the call that carries out the save, and the record then remembers the
    // saved position for the next comparison.
    EXPECT_EQ(Game_AutosaveTick(&record, nullptr), 1);
    EXPECT_EQ(record.state, 0);
    EXPECT_EQ(record.storyPosition, 3u);
    // Nothing changed since: no new autosave.
    Game_AutosaveCheck(&record, nullptr, 0);
    EXPECT_EQ(record.state, 0);
    // A last argument of 1 requests a save even though nothing has changed.
    Game_AutosaveCheck(&record, nullptr, 1);
    EXPECT_EQ(record.state, 1);
    gGameData = GameData{};
}

TEST(GameFlow, CompletionPercentWithoutATotalIsZero)
{
    EXPECT_EQ(Completion_Percent(5, 0), 0.0f);
    EXPECT_EQ(Completion_Percent(5, 20), 25.0f);
}

} // namespace
