/*
 * Drives the customiser through its public calls in a CustomiserRoom and checks booths, slot
 * characters, the active message, the leave path and the records behind the edits. The tests share
 * one fixture, which lays out the custom types and splines but leaves the customiser unmade, so a
 * test can change the level first. The usual order is Create, then Customiser_UpdateSlots to put
 * characters in the wheel entries, then an update of one booth or of the whole system. Tests that
 * open an editor compare the live records with the customiser's snapshot, which edits leave alone
 * and a restore copies back.
 */
#include "game/front-end/Customiser.h"

#include "game/front-end/FrontEndSteps.h"
#include "game/front-end/LeavePage.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharRecords.h"

#include "game/front-end/CustomiserTestSupport_test.h"
#include "game/progress/SaveCoreTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace CustomLayout;

// The level as tests first find it: eighteen custom types, the customiser flag, one wheel spline
// and a left camera spline. Anything Create reads has to be changed before it is called.
class RoomTest : public ::testing::Test {
protected:
    RoomTest()
    {
        // Type t gets custom slot t + 1, so type 2 is slot 3 and stands at wheel entry 2. Types
        // from 18 up stay ordinary, which is why the tests use 20 to 23 for party members.
        room.MakeCustomTypes();
        // A different body and hat for each type lets a test tell whose look a definition wears,
        // and gives the material pool its eighteen names in category 1.
        for (int32_t t = 0; t < 18; ++t) {
            room.SetMaterial(t, 1, "body" + std::to_string(t));
            room.SetAttachment(t, 0, "hats\\hat" + std::to_string(t));
        }
        room.level.flags = kLevelHasCustomiser;
        // The last two points are 1 apart, which is the wheel radius the booth test expects. A
        // spline of two points makes no booth.
        room.SetSpline("customiser_spline1", {{0, 0, 5}, {0, 0, 0}, {1, 0, 0}});
        // The two camera points differ in z, 4 for the first and 2 for the second, so a test can
        // tell from z alone which one it was given.
        room.SetSpline("custom_cam_left", {{0, 1, 4}, {0, 1, 2}});
    }
    // Runs before the room member is destroyed, so the world and definitions are still there. Some
    // tests have already destroyed the customiser, so this must also work on a world that has
    // none.
    ~RoomTest() override { Customiser_Destroy(&room.world); }
    CustomiserSystem* Create()
    {
        // The result is read from the world, so it is null when the level lacks the flag, and the
        // existing customiser when there is one already.
        Customiser_Create(&room.world);
        return room.world.customiser;
    }
    // Walks the booth list and gives null past its end: Booth(1) with one booth steps to a null
    // node and stops. The world must have a customiser, as the pointer is not checked.
    CharacterMenu* Booth(int32_t i)
    {
        CMListNode* n = room.world.customiser->booths.first;
        for (; n && i > 0; --i)
            n = n->next;
        return n ? static_cast<CharacterMenu*>(n->item) : nullptr;
    }
    CustomiserRoom room;
};

TEST_F(RoomTest, OnlyALevelWithTheFlagGetsACustomiser)
{
    room.level.flags = 0;
    EXPECT_EQ(Create(), nullptr);
    room.level.flags = kLevelHasCustomiser;
    CustomiserSystem* c = Create();
    ASSERT_NE(c, nullptr);
    Customiser_Create(&room.world); // once only
    EXPECT_EQ(room.world.customiser, c);
    // One entry for each of the fixture's body0 to body17.
    EXPECT_EQ(CustomiserPool_Count(&c->materials, 1), 18u);
    Customiser_Destroy(&room.world);
    EXPECT_EQ(room.world.customiser, nullptr);
}

TEST_F(RoomTest, ThePlayFramesStepUpdatesTheCurrentWorldsCustomiser)
{
    // Customiser_Step takes no world and works on the current one, so the room's world has to
    // stand in for it until the end of the test.
    WorldInfo* saved = gCurrentWorld;
    gCurrentWorld = &room.world;
    Customiser_Step(); // no customiser yet
    // -1 means the message was never set, so the step did nothing. The 0 below means it was set
    // with nobody customising.
    EXPECT_EQ(room.Message(), -1.0f);
    Create();
    Customiser_Step();
    EXPECT_EQ(room.Message(), 0.0f);
    gCurrentWorld = saved;
}

TEST_F(RoomTest, OneSplineGivesOneBoothOfEighteenSlotsAndTwoGiveNineEach)
{
    CustomiserSystem* c = Create();
    ASSERT_EQ(c->booths.count, 1u);
    CharacterMenu* booth = Booth(0);
    EXPECT_EQ(CustomiserMenu_Count(booth), 18);
    EXPECT_EQ(CustomiserMenu_EntryAt(booth, 0)->category, 0);
    EXPECT_EQ(CustomiserMenu_EntryAt(booth, 17)->category, 17);
    EXPECT_EQ(booth->current, CustomiserMenu_EntryAt(booth, 0));
    EXPECT_FLOAT_EQ(booth->radius, 1.0f);
    EXPECT_EQ(booth->height, -0.5f);
    EXPECT_FALSE(booth->flags & kWheelEmphasis);
    EXPECT_EQ(booth->topSpeed, 2.0f);
    EXPECT_EQ(booth->cameraB[2], 2.0f);
    EXPECT_EQ(booth->pad, room.Special("Pad_Left"));
    EXPECT_EQ(booth->spinner, room.Special("customiser_spinner1"));
    // Booths are built at creation and a second Create keeps the existing customiser, so it must
    // go before a changed spline can show.
    Customiser_Destroy(&room.world);

    room.SetSpline("customiser_spline2", {{5, 0, 5}, {5, 0, 0}, {6, 0, 0}});
    room.Special("custom_cam_right"); // an object of the camera's name is no spline
    c = Create();
    ASSERT_EQ(c->booths.count, 2u);
    EXPECT_EQ(CustomiserMenu_Count(Booth(0)), 9);
    EXPECT_EQ(CustomiserMenu_Count(Booth(1)), 9);
    // The second booth carries on where the first stops: entries 0 to 8 are categories 0 to 8, and
    // here they are 9 to 17.
    EXPECT_EQ(CustomiserMenu_EntryAt(Booth(1), 0)->category, 9);
    EXPECT_EQ(CustomiserMenu_EntryAt(Booth(1), 8)->category, 17);
    EXPECT_EQ(Booth(1)->pad, room.Special("Pad_Right"));
    EXPECT_EQ(Booth(1)->cameraB[3], 0.0f); // no right camera spline: no camera points
    Customiser_Destroy(&room.world);

    // The second spline is still in the scene from above, so the zero below also shows that it
    // makes no booth without a valid first one.
    room.SetSpline("customiser_spline1", {{0, 0, 0}, {1, 0, 0}}); // too short
    c = Create();
    EXPECT_EQ(c->booths.count, 0u);
    Customiser_Update(c, 0.05f);
    EXPECT_EQ(room.Message(), 0.0f);
}

TEST_F(RoomTest, SlotCharactersStandInTheirBoxesAndAThirdOrdinaryCharacterIsMade)
{
    room.players[0] = room.MakeCharacter(20, true);
    room.players[1] = room.MakeCharacter(21, true);
    room.SetParty({20, 21, 22, 23});
    // Must come before Create and UpdateSlots, so that neither finds a box for the last slot.
    room.RemoveSpecial("characterBox18");
    CustomiserSystem* c = Create();
    Customiser_UpdateSlots(c);
    CharacterMenu* booth = Booth(0);
    EXPECT_NE(CustomiserMenu_EntryAt(booth, 0)->character, nullptr);
    EXPECT_EQ(CustomiserMenu_EntryAt(booth, 0)->icon, room.Special("characterBox1"));
    EXPECT_EQ(CustomiserMenu_EntryAt(booth, 17)->character, nullptr); // no box
    EXPECT_EQ(CustomiserMenu_EntryAt(booth, 3)->character->typeId, 3);
    EXPECT_EQ(room.Def(3).materials[1], "body3");
    EXPECT_EQ(booth->occupant, nullptr);
    // Seventeen slot characters and the first party type without a character.
    const std::vector<int32_t> made = room.Created();
    // Created leaves out the two characters the test made itself. Types 20 and 21 are already
    // played, so 22 is the first free party type and 23 is not made.
    ASSERT_EQ(made.size(), 18u);
    EXPECT_EQ(made.back(), 22);
}

// A custom character already walking the level that no player steers turns
// into the first party type without a character, and its slot gets a fresh one.
TEST_F(RoomTest, AnUnsteeredCustomCharacterBecomesTheFreePartyTypeAndItsSlotGetsANewOne)
{
    room.players[0] = room.MakeCharacter(20, true);
    room.SetParty({20, 21});
    CharacterInstance* wanderer = room.MakeCharacter(2); // custom slot 3, steered by no one
    CustomiserSystem* c = Create();
    Customiser_UpdateSlots(c);
    // Type 20 is held by the player, so 21 is the first party type left over.
    EXPECT_EQ(wanderer->typeId, 21);
    EXPECT_EQ(wanderer->entry, CharList_Entry(21));
    ASSERT_NE(wanderer->animation.instance, nullptr); // dressed as the new type
    EXPECT_EQ(wanderer->animation.instance->charDef, room.CharDef(21));
    CharacterInstance* slot = CustomiserMenu_EntryAt(Booth(0), 2)->character;
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot, wanderer);
    EXPECT_EQ(slot->typeId, 2);
}

TEST_F(RoomTest, LeavingABoothAfterANameChangeAsksForOneSave)
{
    room.SetParty({20});
    CustomiserSystem* c = Create();
    Customiser_UpdateSlots(c);
    CharacterMenu* booth = Booth(0);
    CharacterInstance* slot = booth->current->character;
    ASSERT_NE(slot, nullptr);
    // A player who stands on the pad takes over the front character.
    CharacterInstance* walker = room.MakeCharacter(21, true);
    // Inside the pad box set below, which reaches from -1 to 1 in x and z.
    walker->position[0] = 0.3f;
    walker->position[2] = -0.2f;
    room.players[0] = walker;
    // Also inside the pad box, so a character standing here after the leave is on the pad and can
    // show that it is not taken straight back in.
    room.SetPartyStart(0, 0.5f, 0.0f, -0.3f);
    // The pad's drawn box covers the square from (-1, -1) to (1, 1) at the floor.
    const float lo[3] = {-1, 0, -1}, hi[3] = {1, 0.1f, 1};
    room.SetPadBox("Pad_Left", lo, hi);
    CharacterMenu_Update(booth, 0.05f);
    ASSERT_EQ(booth->occupant, slot);
    EXPECT_EQ(room.players[0], slot);
    EXPECT_TRUE(booth->flags & kWheelOccupied);

    // Record 0 belongs to slot 1, the character at the front of the wheel. This is the change that
    // makes the first leave ask for a save.
    CustomRecord_SetName(CustomRecords_Record(CustomRecords_Live(), 0), "Zed");
    // An empty stack means that any page found after the leave was put there by it.
    Menu_ResetStack();
    // Presses the leave button for one update. The booth must have an occupant, since its pad is
    // used, and sinceAction is set by hand so the result does not hang on how many frames ran
    // before.
    const auto leave = [&] {
        booth->sinceAction = 1.0f;
        Press(room.PadOf(booth->occupant), gCustomiserServices.buttons[5]);
        CharacterMenu_Update(booth, 0.05f);
    };
    leave();
    EXPECT_EQ(booth->occupant, nullptr);
    EXPECT_EQ(booth->lastCharacter, room.players[0]);
    EXPECT_EQ(room.players[0]->typeId, 20); // the party type without a character, made
    EXPECT_EQ(room.pages.Pages(), std::vector<int32_t>{kSaveRequestMenu});
    // Standing on the pad again does nothing until the character steps off.
    CharacterMenu_Update(booth, 0.05f);
    EXPECT_EQ(booth->occupant, nullptr);
    Menu_ResetStack(); // the save question answered: the pad reads again

    // In and out again without a change: no save.
    room.StandOnFloor(room.players[0]);
    // Stands in for stepping off the pad: with the last character forgotten, the same one may
    // enter again.
    booth->lastCharacter = nullptr;
    CharacterMenu_Update(booth, 0.05f);
    ASSERT_EQ(booth->occupant, slot);
    // A party member in the second player slot that no player steers, near the booth.
    CharacterInstance* partner = room.MakeCharacter(22, false);
    // The index has to agree with the player slot filled on the next line.
    partner->playerIndex = 1;
    room.players[1] = partner;
    leave();
    EXPECT_EQ(booth->occupant, nullptr);
    // With an unsteered partner close by, the player takes over that character instead of type 20.
    EXPECT_EQ(room.players[0], partner);
    EXPECT_TRUE(room.pages.Pages().empty());
}

TEST_F(RoomTest, TheActiveMessageFollowsTheFirstTwoPlayersAndRestoringUndoesEdits)
{
    CustomiserSystem* c = Create();
    Customiser_UpdateSlots(c);
    CharacterInstance* slot = Booth(0)->current->character;
    Customiser_Update(c, 0.05f);
    EXPECT_EQ(room.Message(), 0.0f);
    // Both steps are needed for the slot character to count as played: the steering bit and a
    // place in the player slots.
    slot->stateFlags |= kCharPlayerControlled;
    room.players[1] = slot;
    Customiser_Update(c, 0.05f);
    EXPECT_EQ(room.Message(), 1.0f);
    EXPECT_EQ(Customiser_IsSlotCharacter(c, slot), 1);
    EXPECT_EQ(Customiser_AnyPlayerInSlot(c, 0), 1);
    float a[3], b[3];
    EXPECT_EQ(Customiser_GetCameraPoints(c, a, b, slot), 1);
    EXPECT_EQ(a[2], 4.0f); // no editor: camera point A
    CustomiserEditor* editor = CustomiserEditor_Create(c, slot);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Customiser_GetCameraPoints(c, a, b, slot), 1);
    // With an editor open, the first output holds the spline's second point, z 2 instead of 4.
    EXPECT_EQ(a[2], 2.0f);
    editor->state = kEditorWalking;
    Customiser_Update(c, 0.05f);
    EXPECT_EQ(room.Message(), 0.0f);
    room.players[1] = nullptr;
    room.players[2] = slot; // a third player does not count
    // Back on the wheel, a state that would count for the first two players, so the 0 below comes
    // from the third place and not from walking.
    editor->state = kEditorWheel;
    Customiser_Update(c, 0.05f);
    EXPECT_EQ(room.Message(), 0.0f);
    // Called with 1, this does count the third player, although the message stays at 0.
    EXPECT_EQ(Customiser_AnyPlayerInSlot(c, 1), 1);

    uint8_t* live = CustomRecords_Live();
    // A separate copy, so the check after the restore would also fail if the snapshot itself had
    // been changed by the edits.
    std::vector<uint8_t> before(c->snapshot, c->snapshot + kAllBytes);
    CustomiserEditor_ApplyMaterial(editor, 1, "body9", 1);
    CustomRecord_SetName(CustomRecords_Record(live, 0), "Changed");
    // Proves the edits reached the live records. Without it the restore check could pass with
    // nothing to undo.
    EXPECT_NE(std::memcmp(live, c->snapshot, kAllBytes), 0);
    Customiser_RestoreRecords(&room.world);
    EXPECT_EQ(std::memcmp(live, before.data(), kAllBytes), 0);
    Customiser_RemoveEditor(c, editor);
    EXPECT_EQ(slot->customiser, nullptr);
    EXPECT_EQ(c->editors.count, 0u);
}

// Edits still on an open wheel are unconfirmed: leaving the level from the
// leave question abandons them before its saves, staying keeps them.
TEST_F(RoomTest, LeavingTheLevelAbandonsEditsTheWheelHasNotConfirmed)
{
    WorldInfo* savedWorld = gCurrentWorld;
    // Accepting the leave question changes the pending level and the level index, so both are kept
    // and put back with the current world.
    const int32_t savedPending = gLevelChangePending, savedIndex = gCurrentLevelIndex;
    gCurrentWorld = &room.world;

    CustomiserSystem* c = Create();
    CharacterInstance* character = room.MakeCharacter(2, true);
    room.players[0] = character;
    CustomiserEditor* editor = CustomiserEditor_Create(c, character);
    ASSERT_NE(editor, nullptr);
    // Taken after the editor opens and before the rename, so it holds the state that leaving must
    // bring back.
    const std::vector<uint8_t> confirmed(c->snapshot, c->snapshot + kAllBytes);
    uint8_t* live = CustomRecords_Live();
    CustomRecord_SetName(editor->record, "Unsaved");

    MenuPageInput stay;
    stay.back = true;
    LeavePage_Actions(stay);
    EXPECT_STREQ(reinterpret_cast<const char*>(editor->record + kName), "Unsaved"); // staying keeps them
    MenuPageInput leave;
    leave.accept = true;
    leave.item = 0;
    LeavePage_Actions(leave);
    EXPECT_EQ(std::memcmp(live, confirmed.data(), kAllBytes), 0); // restored before the leave's saves

    gCurrentWorld = nullptr; // a level without a customiser: nothing to restore
    CustomRecord_SetName(editor->record, "Kept");
    LeavePage_Actions(leave);
    EXPECT_STREQ(reinterpret_cast<const char*>(editor->record + kName), "Kept");

    gCurrentWorld = savedWorld;
    gLevelChangePending = savedPending;
    gCurrentLevelIndex = savedIndex;
}

TEST_F(RoomTest, EditedRecordsComeBackFromASaveSlotAndDressAFreshDefinition)
{
    // The round trip works on the global save data, so the whole of it is copied here and put back
    // at the end.
    const SaveData saved = gSaveData;
    std::vector<uint8_t> fresh;
    {
        CustomiserSystem* c = Create();
        CharacterInstance* character = room.MakeCharacter(4, true);
        CustomiserEditor* editor = CustomiserEditor_Create(c, character);
        ASSERT_NE(editor, nullptr);
        // Type 4 borrows type 7's body, and below type 2's hat as hair, so the saved look differs
        // from the one the fixture gave it.
        CustomiserEditor_ApplyMaterial(editor, 1, "body7", 1);
        CustomiserEditor_ApplyAccessory(editor, kAccessoryHair, "hats\\hat2");
        CustomRecord_SetName(editor->record, "Saved");
        Customiser_RemoveEditor(c, editor);
    }
    const CustomiserRoom::Definition before = room.Def(4);
    SaveCore_RoundTrip(&fresh);
    ASSERT_NE(CustomRecords_Live(), nullptr);
    // Strips the definition bare, so whatever it wears afterwards can only have come from the
    // loaded record.
    room.ClearDef(4);
    // Type 4 holds custom slot 5, since slots count from 1.
    CustomRecord_ApplyToCharacter(room.CharDef(4), CustomType_FindBySlot(5));
    const CustomiserRoom::Definition& after = room.Def(4);
    for (int32_t k = 0; k < 16; ++k)
        EXPECT_EQ(after.materials[k], before.materials[k]) << k;
    for (int32_t k = 0; k < 9; ++k)
        EXPECT_EQ(after.attachments[k], before.attachments[k]) << k;
    EXPECT_EQ(after.materials[1], "body7");
    EXPECT_EQ(after.attachments[1], "hats\\hat2");
    // Hair is layer bit 4, so the mask is exactly 16 and the hat's bit 3 stays clear.
    EXPECT_EQ(after.mask, 1u << CustomiserRoom::kHairBit);
    EXPECT_EQ(after.mask, before.mask);
    EXPECT_STREQ(CustomType_FindBySlot(5)->displayName, "Saved");
    Customiser_Destroy(&room.world);
    gSaveData = saved;
}

} // namespace

namespace {

// A character freed from the pool with its editor open takes the editor out
// of the current world's customiser.
TEST_F(RoomTest, FreeingACharacterWithAnOpenEditorRemovesTheEditor)
{
    WorldInfo* saved = gCurrentWorld;
    // CharacterPool_Free is given a pool and a character but no world, so the customiser holding
    // the editor is reached through the current world.
    gCurrentWorld = &room.world;
    CustomiserSystem* c = Create();
    Customiser_UpdateSlots(c);
    CharacterInstance* slot = Booth(0)->current->character;
    CustomiserEditor* editor = CustomiserEditor_Create(c, slot);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(slot->customiser, editor);
    ASSERT_EQ(c->editors.count, 1u);
    // A pool of the test's own for the call. The freed character belongs to the room's pool, not
    // to this array.
    std::vector<CharacterInstance> instances(kCharacterPoolSize);
    CharacterPool pool;
    pool.instances = instances.data();
    CharacterPool_Free(&pool, slot);
    EXPECT_EQ(c->editors.count, 0u);
    // The link on the character must be cleared along with the list entry, or it would point at an
    // editor that is gone.
    EXPECT_EQ(slot->customiser, nullptr);
    gCurrentWorld = saved;
}

} // namespace
