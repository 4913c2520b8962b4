/*
 * Tests the game-flow routines against worked values: the name hash, the sound preload list, the
 * autosave's check and tick, and the lookups of players and gizmos by name. Several tests point
 * engine or game globals at objects on their own stack, so they keep the old pointers and put them
 * back before returning. The gizmo tests do the same for the current world through their fixture.
 */
#include "game/app/GameCoreTestSupport_test.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "ry2api/rycore/PC/rysavecore_pc.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/actions/FixedActionIds.h"
#include "game/progress/GameData.h"
#include "game/app/GameFlow.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include "ry2api/rycore/rystring.h"

#include <string>
#include <vector>

namespace {

using game_test::GameCoreTest;

TEST(GameFlow, NameHashFoldsCaseAndPadsToItsWidth)
{
    EXPECT_EQ(Game_NameHash("camera"), Game_NameHash("CAMERA"));
    // Three characters are padded to the width of 4, so a trailing space typed by hand gives the
    // same hash.
    EXPECT_EQ(Game_NameHash("abc"), Game_NameHash("abc "));
    // Four characters stay at width 4, while five move to width 8 and take in three spaces.
    EXPECT_NE(Game_NameHash("abcd"), Game_NameHash("abcde"));
    // No width holds 40 characters, so the hash keeps to 32 and the last 8 characters have no
    // effect.
    const std::string forty(40, 'q');
    EXPECT_EQ(Game_NameHash(forty.c_str()), Game_NameHash(forty.substr(0, 32).c_str()));
    // 5381 * 79 + 'A', then three spaces to the width of four.
    uint32_t h = 5381u * 79u + 'A';
    for (int i = 0; i < 3; ++i)
        h = h * 79u + 32u;
    EXPECT_EQ(Game_NameHash("a"), h);
    // Both have length 0 and hash as four spaces.
    EXPECT_EQ(Game_NameHash(nullptr), Game_NameHash(""));
}

TEST(GameFlow, PreloadListAddsEachIdOnceAndStopsAtItsCapacity)
{
    static SfxPreloadList list;
    SfxPreloadList_Clear(&list);
    SfxPreloadList_Add(&list, 88);
    SfxPreloadList_Add(&list, 88);
    EXPECT_EQ(list.count, 1);
    // The list already holds 88, so ids 0 to 1023 add 1023 more and fill it exactly. Ids 1024 to
    // 1999 are refused.
    for (int32_t id = 0; id < 2000; ++id)
        SfxPreloadList_Add(&list, id);
    EXPECT_EQ(list.count, SfxPreloadList::kCapacity);
    EXPECT_EQ(SfxPreloadList_End(&list), SfxPreloadList::kCapacity);
    // The terminator sits in the extra element behind the last id, at index 1024.
    EXPECT_EQ(list.ids[SfxPreloadList::kCapacity], -1);

    // A name the sound table lacks (-1) never ends the list early.
    SfxPreloadList_Clear(&list);
    SfxPreloadList_Add(&list, 5);
    SfxPreloadList_Add(&list, -1);
    SfxPreloadList_Add(&list, 6);
    EXPECT_EQ(SfxPreloadList_End(&list), 2);
    // The refused -1 leaves no gap: 6 lands directly behind 5.
    EXPECT_EQ(list.ids[1], 6);
}

TEST(GameFlow, CharacterSoundsJoinThePreloadListInSlotOrder)
{
    static SfxPreloadList list;
    int16_t slots[kCharSoundSlots];
    // Each slot's id is 100 plus its index, so the expected list below reads as slot numbers.
    for (int i = 0; i < kCharSoundSlots; ++i)
        slots[i] = static_cast<int16_t>(100 + i);
    slots[7] = -1; // no sound in slot 7
    slots[1] = 999; // slot 1 is not one the list takes
    CharSfxSource hero;
    hero.soundSlots = slots;
    hero.secondFlags = 0x20;
    hero.modelCapability = 0x80;

    SfxPreloadList_Clear(&list);
    // Without bit 0x2 in listFlags the call returns before it looks at the slots or at the two
    // flag samples.
    CharSfx_AddToList(nullptr, &hero, &list); // the flags record does not ask for it
    EXPECT_EQ(list.count, 0);

    hero.listFlags = 0x2;
    hero.towCable = hero.flies = 1; // names need a sound table: none here
    CharSfx_AddToList(nullptr, &hero, &list);
    // 24 ids: the samples 196 and 204 from the flags, then 22 slots. Slot 1 is not in the order,
    // and slot 7 holds -1, which the list refuses.
    const std::vector<int32_t> expected = {196, 204, 102, 103, 105, 104, 106, 108, 121, 109, 110, 111,
                                           112, 122, 123, 113, 114, 115, 116, 117, 118, 119, 120, 100};
    EXPECT_EQ(std::vector<int32_t>(list.ids, list.ids + list.count), expected);

    // Each id once: a second character with the same sounds adds nothing.
    CharSfx_AddToList(nullptr, &hero, &list);
    EXPECT_EQ(list.count, static_cast<int32_t>(expected.size()));
    // A null character or a null list returns at once; these two calls only have to come back.
    CharSfx_AddToList(nullptr, nullptr, &list);
    CharSfx_AddToList(nullptr, &hero, nullptr);
}

TEST_F(GameCoreTest, AutosaveWaitsDuringACutsceneAndSavesAfter)
{
    // The framework's save object takes the request for the engine's chosen save slot.
    FrameworkSave save;
    FrameworkSave* const keptSave = gFrameworkSave;
    gFrameworkSave = &save;
    RySaveCore_pc core; // the engine's own core, not started
    core.selectedSlot = 0;
    RySaveCore* const keptCore = RySave.core;
    RySave.core = &core;
    AutosaveRecord record;
    // The fresh record holds story position 0, so 3 counts as unsaved progress. The null world
    // passes as a place that saves.
    gGameData.storyPosition = 3;
    Game_AutosaveCheck(&record, nullptr, 0);
    EXPECT_EQ(record.state, 1);
    gCutscenePlaying = 1;
    // The cutscene holds the tick back without dropping the request: state 1 survives for the call
    // after it ends.
    EXPECT_EQ(Game_AutosaveTick(&record, nullptr), 0);
    EXPECT_EQ(record.state, 1);
    gCutscenePlaying = 0;
    EXPECT_EQ(Game_AutosaveTick(&record, nullptr), 1);
    EXPECT_EQ(save.state, 1) << "the slot's save is under way";
    EXPECT_EQ(record.state, 0);
    EXPECT_EQ(record.storyPosition, 3u);
    // Nothing changed since: no new autosave.
    Game_AutosaveCheck(&record, nullptr, 0);
    EXPECT_EQ(record.state, 0);
    // Force arms the save although the progress still equals the record.
    Game_AutosaveCheck(&record, nullptr, 1);
    EXPECT_EQ(record.state, 1);
    // The progress is global and would carry story position 3 into later tests. The save object
    // and core are locals, so the globals must let go of them before they are destroyed.
    gGameData = GameData{};
    RySave.core = keptCore;
    gFrameworkSave = keptSave;
}


TEST(GameFlow, PlayerNamesAreAskedOfTheFirstTwoControlledPlayersWithAModel)
{
    // The slots will point at local characters, so all three old pointers are kept for the end of
    // the test.
    CharacterInstance* saved[3] = {PlayerSlots[0], PlayerSlots[1], PlayerSlots[2]};
    CharListEntry entries[3];
    RyStrNCpy(entries[0].name, "Wizard", sizeof entries[0].name);
    RyStrNCpy(entries[1].name, "Owl", sizeof entries[1].name);
    RyStrNCpy(entries[2].name, "Troll", sizeof entries[2].name);
    CharRecord record;
    CharacterInstance players[3];
    for (int i = 0; i < 3; ++i) {
        players[i].entry = &entries[i];
        players[i].record = &record;
        players[i].stateFlags = kCharacterPlayerControlled;
        PlayerSlots[i] = &players[i];
    }
    EXPECT_EQ(Player_HasName("wizard"), 1.0f);
    EXPECT_EQ(Player_HasName("OWL"), 1.0f);
    EXPECT_EQ(Player_HasName("Troll"), 0.0f); // the third player is not asked
    // The entry still carries the name, but a character without a record does not match.
    players[1].record = nullptr;
    EXPECT_EQ(Player_HasName("Owl"), 0.0f);
    // Name and record are intact here; losing the player-controlled flag alone is enough to end
    // the match.
    players[0].stateFlags = 0;
    EXPECT_EQ(Player_HasName("Wizard"), 0.0f);
    for (int i = 0; i < 3; ++i)
        PlayerSlots[i] = saved[i];
}

TEST(GameFlow, CompletionPercentWithoutATotalIsZero)
{
    // A total of zero gives 0 percent instead of a division by zero; 5 of 20 gives 25.
    EXPECT_EQ(Completion_Percent(5, 0), 0.0f);
    EXPECT_EQ(Completion_Percent(5, 20), 25.0f);
}

} // namespace

namespace {

// Makes the fixture's world the current one, because the lookups by name take no world and read
// gCurrentWorld. The old pointer returns before the base fixture is torn down.
class NamedGizmoTest : public gizmo_test::GizmoFixture {
protected:
    void SetUp() override
    {
        GizmoFixture::SetUp();
        savedWorld_ = gCurrentWorld;
        gCurrentWorld = &world;
    }
    void TearDown() override
    {
        gCurrentWorld = savedWorld_;
        GizmoFixture::TearDown();
    }
    WorldInfo* savedWorld_ = nullptr;
};

TEST_F(NamedGizmoTest, NamedObjectsAndTheirFlagAreFoundOverEveryType)
{
    using namespace gizmo_test;
    // The two gizmos have different types, so finding both shows that the search is not bound to
    // one type.
    GizmoBase* gate = Place(kTypeB, "Gate");
    GizmoBase* lever = Place(kTypeA, "Lever");
    EXPECT_EQ(Game_FindNamedObject(nullptr, "gATE", nullptr), gate);
    EXPECT_EQ(Game_FindNamedObject(nullptr, "Lever", nullptr), lever);
    EXPECT_EQ(Game_FindNamedObject(nullptr, "Door", nullptr), nullptr);
    EXPECT_EQ(Game_FindNamedObject(nullptr, "", nullptr), nullptr);
    EXPECT_EQ(Game_FindNamedObject(nullptr, nullptr, nullptr), nullptr);

    EXPECT_EQ(Gizmo_IsFlaggedByName("gate", nullptr), 1.0f);
    // The gizmo can still be found by name; only its active flag is cleared, and that alone turns
    // the answer to 0.0.
    gate->SetFlag(kGizmoActive, 0);
    EXPECT_EQ(Gizmo_IsFlaggedByName("gate", nullptr), 0.0f);
    // A given gizmo is asked directly, whatever the name says.
    EXPECT_EQ(Gizmo_IsFlaggedByName("gate", lever), 1.0f);
    EXPECT_EQ(Gizmo_IsFlaggedByName("nothing", nullptr), 0.0f);
    // An empty or null name gives 0.0 even with an active gizmo passed in, as the name is tested
    // first.
    EXPECT_EQ(Gizmo_IsFlaggedByName("", lever), 0.0f);
    EXPECT_EQ(Gizmo_IsFlaggedByName(nullptr, lever), 0.0f);

    // No world loaded: nothing to find.
    gCurrentWorld = nullptr;
    EXPECT_EQ(Game_FindNamedObject(nullptr, "Lever", nullptr), nullptr);
    EXPECT_EQ(Gizmo_IsFlaggedByName("Lever", nullptr), 0.0f);
}

} // namespace
