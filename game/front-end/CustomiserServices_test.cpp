/*
 * Runs the customiser's helpers against the game's own globals, characters and specials, and
 * checks what they write there. The tests sit on three fixtures: one keeps the timers and drawn
 * views, one takes characters from a level's pool, and one builds specials in a special system of
 * its own. Most tests point a global or a shared record at local objects, call a helper, read the
 * result back from the neighbour's data, and then undo the link. That last step matters, because
 * the globals outlive the locals they were pointed at. Several tests also pin down neighbouring
 * functions that the booths depend on, such as control swapping and terrain flags.
 */
#include "game/app/SpecialDrawsTestSupport_test.h"
#include "game/front-end/CustomiserServices.h"

#include "game/characters/ControlSwap.h"
#include "game/characters/Tagging.h"
#include "game/characters/ControlSwap.h"
#include "game/characters/Tagging.h"
#include "game/actions/TakeOver.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCarry.h"
#include "game/front-end/Customiser.h"
#include "game/characters/CharacterRegistry.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"
#include "game/actions/FixedActionIds.h"
#include "game/app/GameServices.h"
#include "game/app/PermResources.h"
#include "ry2api/ry3d/ryspecial.h"
#include "game/levels/Terrain.h"
#include "game/basics/GameMaths.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialsTestSupport_test.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/KineBodyState.h"
#include "physics/Entity.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The installed table reaching the real neighbours; the table and the
// globals it reads are given back afterwards.
class InstalledServices : public ::testing::Test {
protected:
    InstalledServices() : timers(gGameTimers), view(ryCurrentView)
    {
        // The whole view table is copied, so a test may overwrite an entry without saving it
        // first.
        std::memcpy(views, ryViewTable, sizeof views);
    }
    ~InstalledServices() override
    {
        gGameTimers = timers;
        ryCurrentView = view;
        std::memcpy(ryViewTable, views, sizeof views);
    }
    GameTimerSet timers;
    int32_t view;
    RYVIEW views[RY_VIEW_COUNT];
};

// Follows one attachment and one layer mask through a definition. The mask has three holders that
// must agree: the definition's word, its per-context copies and the instances built from it.
TEST_F(InstalledServices, DefinitionAttachmentsMaskAndModelRefresh)
{
    charsys::test::CharWorld w;
    CharDefinition& def = w.definition;
    CharAttachment hat;
    hat.type = CHAR_ATTACH_MODEL;
    CharAttachment_SetModel(&hat, "hats\\cap", nullptr, CHAR_ATTACH_MODEL);
    // Three points, with only index 2 filled. Index 1 is an empty point inside the table and index
    // 9 lies past its end, and both must read as null.
    def.attachmentTable = {nullptr, nullptr, &hat};
    // Two contexts, both starting at mask 1, so a change to 0x25 shows in each copy.
    def.contextLayers.assign(2, 1);
    CharInst* a = w.NewInstance();
    CharInst* b = w.NewInstance();

    EXPECT_STREQ(CharDef_GetAttachment(&def, 2), "hats\\cap");
    EXPECT_EQ(CharDef_GetAttachment(&def, 1), nullptr); // empty point
    EXPECT_EQ(CharDef_GetAttachment(&def, 9), nullptr); // out of the table
    CharDef_SetAttachment(&def, 2, "hats\\crown_red", "crown");
    EXPECT_STREQ(hat.resourceFile, "hats\\crown_red");
    EXPECT_STREQ(hat.objectName, "crown");
    EXPECT_EQ(hat.type, CHAR_ATTACH_SCENE); // a base name makes it a scene
    CharDef_SetAttachment(&def, 2, "hats\\cap", nullptr);
    EXPECT_EQ(hat.objectName, nullptr);
    EXPECT_EQ(hat.type, CHAR_ATTACH_MODEL);
    CharDef_SetAttachment(&def, 5, "nowhere", nullptr); // no attachment at the point: nothing

    Customiser_SetDefinitionMask(&def, 0x25u);
    EXPECT_EQ(Customiser_DefinitionMask(&def), 0x25u);
    EXPECT_EQ(def.contextLayers[0], 0x25);
    EXPECT_EQ(def.contextLayers[1], 0x25);
    CharInst* later = w.NewInstance(); // new instances start from the definition's mask
    EXPECT_EQ(later->layerMask, 0x25u);

    // 0x41 differs from the 0x25 stored in the definition, so the check proves that the instances
    // take the mask passed in, not the stored one. It must reach the two made before the mask was
    // set as well as the later one.
    Customiser_RefreshModels(&def, 0x41u);
    for (CharInst* i : {a, b, later})
        EXPECT_EQ(i->layerMask, 0x41u);

    // The table holds a pointer to the local hat, which is destroyed before the world declared
    // above it, so the link is cut first.
    def.attachmentTable.clear();
    CharAttachment_SetModel(&hat, nullptr, nullptr, CHAR_ATTACH_SCENE);
}

TEST_F(InstalledServices, TheDrawnCamera)
{
    ryCurrentView = 1;
    RYVIEW& v = ryViewTable[1];
    v.eye[0] = 3.0f;
    v.eye[1] = 4.0f;
    v.eye[2] = -5.0f;
    // A camera turned a quarter about y, standing at the eye: the view
    // matrix takes world points into the camera's frame.
    const float camera[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 3, 4, -5, 1};
    // The view matrix is the inverse of the camera's placement. The rotation helper therefore has
    // to turn it back, and the result is compared with the camera matrix written above.
    RyMtxInvertRigid(v.view, camera);
    EXPECT_EQ(Customiser_DrawnView(), 1);
    float eye[3];
    Customiser_CameraPosition(eye);
    EXPECT_FLOAT_EQ(eye[0], 3.0f);
    EXPECT_FLOAT_EQ(eye[2], -5.0f);
    float m[16];
    Customiser_CameraRotation(m);
    // The first twelve values are the three axis rows. The camera's translation (3, 4, -5) must
    // not come through: the last row reads 0, 0, 1 where it is checked, leaving a pure
    // orientation.
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(m[i], camera[i], 1e-5f) << i;
    EXPECT_FLOAT_EQ(m[12], 0.0f);
    EXPECT_FLOAT_EQ(m[14], 0.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
}

TEST_F(InstalledServices, TheReturnMarkerIsTheGamesUseMarkerAtThePad)
{
    // The fixture does not keep the markers, so this test copies them here and puts them back on
    // its last line.
    const TargetMarkers markers = gTargetMarkers;
    game::test::SpecialDraws<1> marker; // the engine's draws of the marker, read back
    // The opacity of each marker draw, then its x, y, z.
    const auto drawn = [&] {
        // Rebuilt on every call from the draws recorded so far, four floats to a draw. A size of 4
        // therefore means exactly one marker was drawn.
        std::vector<float> out;
        for (const game::test::SpecialDraw& d : marker.Draws())
            out.insert(out.end(), {d.opacity, d.At()[0], d.At()[1], d.At()[2]});
        return out;
    };
    gTargetMarkers.markers[0].special = marker.Handle(0);
    gTargetMarkers.markers[1].special = {};
    // A quarter of the one-second period puts the pulse at its peak, so the opacity read back is
    // just the scale handed in, 0.75.
    gTargetMarkers.pulsePeriod = 1.0f;
    gTargetMarkers.pulseTimer = 0.25f; // the marker's own pulse at its top
    const float pad[4] = {2.0f, 0.001f, -3.0f, 1.0f};
    Customiser_Marker(pad, 0.75f);
    ASSERT_EQ(drawn().size(), 4u); // the second marker has no object: one draw
    EXPECT_NEAR(drawn()[0], 0.75f, 1e-5f);
    EXPECT_EQ(drawn()[1], 2.0f);
    EXPECT_EQ(drawn()[2], 0.001f);
    EXPECT_EQ(drawn()[3], -3.0f);
    const float nowhere[4] = {0.0f, 2000000.0f, 0.0f, 1.0f};
    Customiser_Marker(nowhere, 1.0f); // no ground: nothing
    // The size is still 4, the draw from the first call, so the second call added none.
    EXPECT_EQ(drawn().size(), 4u);
    gTargetMarkers = markers;
}

// Real characters in a level's pool with a physics scene.
class InstalledCharacterServices : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        chartest::CharacterLevelTest::SetUp();
    }
};

// Checks the type search, then takes a body in and out of a scene. After each effective move the
// body's scene pointer and the character's out-of-scene bit must tell the same story.
TEST_F(InstalledCharacterServices, FindsByTypeAndMovesBodies)
{
    CharacterInstance* walker = Take();
    CharacterInstance* other = Take();
    ASSERT_TRUE(walker && other);
    // The other character stays at type 0, so the two searches below can tell them apart, while
    // type 3 matches neither.
    other->typeId = 2;
    EXPECT_EQ(Characters_Find(2, 0, 0, 0, 0), other);
    EXPECT_EQ(Characters_Find(0, 0, 0, 0, 0), walker);
    EXPECT_EQ(Characters_Find(3, 0, 0, 0, 0), nullptr);

    MakeScene();
    WorldInfo world;
    world.physicsScene = scene;
    walker->body = kinetest::MakeBoxBody(KineVec(0.3f, 0.5f, 0.3f, 0), KineIdentityAt(0, 1, 0), 1.0f);
    Customiser_AddBody(&world, walker);
    EXPECT_EQ(walker->body->scene, scene);
    Customiser_AddBody(&world, walker); // already in: stays once
    EXPECT_EQ(walker->body->scene, scene);
    EXPECT_EQ(walker->sideFlags & kCharBodyOutOfScene, 0u);
    Customiser_RemoveBody(&world, walker);
    EXPECT_EQ(walker->body->scene, nullptr);
    EXPECT_NE(walker->sideFlags & kCharBodyOutOfScene, 0u); // the character system's bit follows the body
    // Removing a body that is already out must be harmless. The bit is still set after this call
    // and the one with no world, and only the add with a real world clears it.
    Customiser_RemoveBody(&world, walker);
    Customiser_AddBody(nullptr, walker); // no world: nothing
    EXPECT_NE(walker->sideFlags & kCharBodyOutOfScene, 0u);
    Customiser_AddBody(&world, walker);
    EXPECT_EQ(walker->sideFlags & kCharBodyOutOfScene, 0u);
    // The body leaves the scene again before the test ends, so it is not left registered there.
    Customiser_RemoveBody(&world, walker);
    EXPECT_EQ(walker->body->scene, nullptr);
    Customiser_AddBody(&world, other); // no body: nothing
}

// A character of the player slots, active, steered by a player when asked.
CharacterInstance* InSlot(CharacterInstance* c, int32_t slot, bool player, float x)
{
    // Flags are only added here: passing false for player does not clear a control bit the
    // character already has.
    c->stateFlags |= kCharStateMask | (player ? kCharPlayerControlled : 0u);
    c->playerIndex = static_cast<int8_t>(slot);
    // An action id of -1 means no action, so no action is in progress to influence a search or a
    // swap.
    c->typeBlock.action.id = -1;
    // Callers differ only in x, so the distance between two of these characters can be read
    // straight off their x values.
    c->position[0] = x;
    PlayerSlots[slot] = c;
    return c;
}

// Four characters stand on a line: the occupant at 0, another player at 2, a free member at -5 and
// one at 150. The nearest is taken and the farthest is out of range, so the answer has to be the
// one at -5.
TEST_F(InstalledCharacterServices, LeavingABoothHandsControlToTheNearestFreePartyMember)
{
    Keep(gControlSwap);
    Keep(gTagSettings);
    Keep(gTagServices);
    Keep(gTakeOver);
    Keep(gTagRequest);
    gTagServices = TagServices{};
    Tag_Configure(2, 0.0f, 0);
    gControlSwap.swappingDisabled = 1; // the booth's swap is forced
    GamePadState pad;
    CharacterInstance* occupant = InSlot(Take(), 0, true, 0.0f);
    occupant->typeBlock.control = &pad;
    InSlot(Take(), 1, true, 2.0f); // the other player's: not free
    CharacterInstance* free = InSlot(Take(), 2, false, -5.0f);
    InSlot(Take(), 3, false, 150.0f); // beyond the booth's reach
    // The booth's search: unsuitable ones skipped, behind allowed, players skipped.
    EXPECT_EQ(Tag_FindNearestCandidate(occupant, 1, 1, 1, 100.0f), free); // behind counts too
    // With a reach of 3 the player at 2 is near enough but skipped, and the free member at
    // distance 5 is too far, so nobody is found.
    EXPECT_EQ(Tag_FindNearestCandidate(occupant, 1, 1, 1, 3.0f), nullptr);

    // The booth's swap: tag mode, no blend, forced.
    ASSERT_EQ(Character_SwapControl(occupant, free, 0, 0, 1), 1);
    // A swap moves three things together: the slot entry, the pad pointer and the
    // player-controlled bit. If one stayed behind, slot 0 and the pad would refer to different
    // characters.
    EXPECT_EQ(PlayerSlots[0], free);
    EXPECT_EQ(free->typeBlock.control, &pad);
    EXPECT_TRUE(free->stateFlags & kCharPlayerControlled);
    EXPECT_FALSE(occupant->stateFlags & kCharPlayerControlled);
    EXPECT_EQ(Character_SwapControl(free, free, 0, 0, 1), 0); // refused: nothing moves
}

TEST_F(InstalledCharacterServices, ThePartyIsTheLevelsPlayerListWithItsStartPoints)
{
    // The start points are copied because the test points one of them at a local array.
    const PlayerStartPoint starts[kMaxPlayers] = {gPlayerStartPoints[0], gPlayerStartPoints[1], gPlayerStartPoints[2],
                                                  gPlayerStartPoints[3], gPlayerStartPoints[4], gPlayerStartPoints[5],
                                                  gPlayerStartPoints[6], gPlayerStartPoints[7]};
    // The 2 after the -1 is there on purpose. Index 3 must still give -1, which shows that the
    // list ends at the first negative entry.
    const int16_t list[] = {3, 1, -1, 2};
    gCharacterLevel.defaultPlayers = list;
    const float start[3] = {4.0f, 0.5f, -2.0f};
    gPlayerStartPoints[1].position = start;
    gPlayerStartPoints[2].position = nullptr;
    // Indexes -1 and 8 fall outside the list on either side and must give -1 like the end marker.
    const struct {
        int32_t index, type;
    } types[] = {{0, 3}, {1, 1}, {2, -1}, {3, -1}, {-1, -1}, {8, -1}};
    for (const auto& t : types)
        EXPECT_EQ(Customiser_PartyType(t.index), t.type) << t.index; // nothing after the end is read
    // Filled with 9 so that a helper that wrote nothing would be noticed. The second call likewise
    // has to replace 4 and 0.5 with zeros.
    float at[3] = {9, 9, 9};
    Customiser_PartyStart(1, at);
    EXPECT_EQ(at[0], 4.0f);
    EXPECT_EQ(at[2], -2.0f);
    Customiser_PartyStart(2, at); // no start point: the origin
    EXPECT_EQ(at[0], 0.0f);
    EXPECT_EQ(at[1], 0.0f);
    // With no list at all, even index 0 reports the end.
    gCharacterLevel.defaultPlayers = nullptr;
    EXPECT_EQ(Customiser_PartyType(0), -1);
    // Entry 1 still points at the local start array, so the saved entries go back before that
    // array is gone.
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        gPlayerStartPoints[i] = starts[i];
}

// A character standing in no action may use the pad: nothing has to be
// installed for the booth to see it.
TEST_F(InstalledCharacterServices, ABoothPadIsGroundWithTheCustomiserTerrainBit)
{
    Keep(gFixedActions);
    const TerrainEntry kept = gTerrain[7];
    // Gives terrain 7 the flag the checks ask for. The flag counts only while the character stands
    // on that surface and is not shuffling along a wall, so each condition is broken in turn
    // below.
    gTerrain[7].flags = 0x2000000u;
    CharacterInstance* c = Take();
    c->typeBlock.action.id = -1;
    c->onGround = 1;
    c->surface = 7;
    EXPECT_EQ(Character_TerrainHasFlag(c, 0x2000000u), 1);
    c->surface = 6;
    // Terrain 6 keeps whatever flags the table holds, so the expected answer is computed from the
    // entry itself.
    EXPECT_EQ(Character_TerrainHasFlag(c, 0x2000000u), gTerrain[6].flags & 0x2000000u ? 1 : 0);
    c->surface = 7;
    gFixedActions.wallShuffle = 5;
    c->typeBlock.action.id = 5; // shuffling along a wall uses nothing
    EXPECT_EQ(Character_TerrainHasFlag(c, 0x2000000u), 0);
    c->typeBlock.action.id = -1;
    c->onGround = 0; // in the air over the pad
    EXPECT_EQ(Character_TerrainHasFlag(c, 0x2000000u), 0);
    gTerrain[7] = kept;
}

// Covers the two switches a wheel sets on its character, and the choice of pose: the carried item
// type's own animation comes first, the game's general one is the fallback.
TEST_F(InstalledCharacterServices, AWheelsCharacterIsFrozenFlaggedAndPosesWithWhatItCarries)
{
    Keep(gFixedActions);
    gFixedActions.customiserPose = 41;
    CharacterInstance* c = Take();
    Customiser_SetFrozen(c, 1);
    Customiser_SetInCustomiser(c, 1);
    EXPECT_EQ(c->frozen, 1);
    EXPECT_EQ(c->inCustomiser, 1);
    Customiser_SetFrozen(c, 0);
    Customiser_SetInCustomiser(c, 0);
    EXPECT_EQ(c->frozen, 0);
    EXPECT_EQ(c->inCustomiser, 0);

    EXPECT_EQ(Customiser_ItemAnimation(c), 41); // carrying nothing: the game's pose
    ItemType wand;
    wand.customiserAnimation = 17;
    GizItem item;
    // The pose is found through a chain: the current slot, its item, the item's type and the
    // type's animation, here 17. Without a current slot the chain stops and 41 is used.
    item.type = &wand;
    ItemSlot held;
    held.item = &item;
    c->typeBlock.items.current = &held;
    EXPECT_EQ(Customiser_ItemAnimation(c), 17);
    Customiser_SetAnimation(c, Customiser_ItemAnimation(c));
    EXPECT_EQ(c->customiserAnimation, 17);
    // The slot, item and type are locals, so the character must let go of them before they are
    // destroyed.
    c->typeBlock.items.current = nullptr;
}

// Runs through the conditions for stepping back in, breaking one at a time, then checks the
// separate animal-form test.
TEST_F(InstalledCharacterServices, OnlyAFreeCharacterOutOfTheExcludedActionsStepsBackIntoItsWheel)
{
    Keep(gFixedActions);
    gFixedActions.boothExcluded[0] = 12;
    gFixedActions.boothExcluded[1] = 30;
    CharacterInstance* c = Take();
    CharacterInstance* host = Take();
    // Each row spoils at most one condition. Actions 12 and 30 are the excluded ones, 0x40 is bit
    // 6 and blocks, while 0x20 is the bit beside it and must not. The last two rows cover the two
    // forms of attachment.
    const struct {
        int16_t action;
        uint32_t state;
        bool towed, riding;
        int32_t may;
    } cases[] = {
        {-1, 0, false, false, 1}, {5, 0, false, false, 1},  {12, 0, false, false, 0}, {30, 0, false, false, 0},
        {5, 0x40, false, false, 0}, {5, 0x20, false, false, 1}, {5, 0, true, false, 0}, {5, 0, false, true, 0},
    };
    for (const auto& t : cases) {
        c->typeBlock.action.id = t.action;
        // Assigned, not added, so a state bit from one row cannot leak into the next.
        c->stateFlags = kCharStateMask | t.state;
        c->attachedTo = t.towed ? host : nullptr;
        c->attachment.mode = t.riding ? 2 : 0;
        EXPECT_EQ(Customiser_MayReenter(c), t.may) << t.action << " " << t.state << " " << t.towed << t.riding;
    }
    // Unset exclusion slots hold -1, the same value as a character without an action. A plain
    // comparison would match them and wrongly keep an idle character out.
    gFixedActions.boothExcluded[0] = gFixedActions.boothExcluded[1] = -1;
    c->typeBlock.action.id = -1; // no excluded action known: -1 is not one of them
    c->attachedTo = nullptr;
    c->attachment.mode = 0;
    c->stateFlags = kCharStateMask;
    EXPECT_EQ(Customiser_MayReenter(c), 1);

    CharAlterEgo animal{16, -1}, other{3, 2};
    EXPECT_EQ(Customiser_InAnimalForm(c), 0);
    c->alterEgo = &other;
    EXPECT_EQ(Customiser_InAnimalForm(c), 0);
    c->alterEgo = &animal; // an animal form stays off the pads
    EXPECT_EQ(Customiser_InAnimalForm(c), 1);
    // The alter egos are locals, so the pointer is cleared before they go.
    c->alterEgo = nullptr;
}

TEST_F(InstalledCharacterServices, LockingIntoABoxTakesTheCharactersUseOutOfTheLevelsRegistry)
{
    Keep(gCurrentWorld);
    WorldInfo world;
    gCurrentWorld = &world;
    CustomiserSystem customiser;
    customiser.world = &world;
    CharacterInstance* c = Take();
    c->typeId = 6;
    // Two uses are counted for type 6 up front, so a lock can be seen to take away one use and not
    // the whole entry.
    CharacterRegistry_Add(&world.characterRegistry, &world, 6);
    CharacterRegistry_Add(&world.characterRegistry, &world, 6); // a second character of the type
    CustomiserEditor editor;
    editor.customiser = &customiser;
    editor.character = c;
    // An argument of 0 locks and 1 releases. Locking freezes the character and takes the count
    // from 2 to 1; releasing thaws it and brings the count back to 2.
    CustomiserEditor_LockCharacter(&editor, 0);
    EXPECT_EQ(c->frozen, 1);
    EXPECT_EQ(CharacterRegistry_Uses(&world.characterRegistry, 6), 1);
    CustomiserEditor_LockCharacter(&editor, 1);
    EXPECT_EQ(c->frozen, 0);
    EXPECT_EQ(CharacterRegistry_Uses(&world.characterRegistry, 6), 2);
    // Each lock takes a use, even when the character is already locked: from 2 the pair of calls
    // goes to 1 and then 0. Locks and releases must therefore be paired by the caller.
    CustomiserEditor_LockCharacter(&editor, 0);
    CustomiserEditor_LockCharacter(&editor, 0); // its last use: the entry goes
    EXPECT_EQ(CharacterRegistry_Uses(&world.characterRegistry, 6), 0);
    EXPECT_EQ(world.characterRegistry.count, 0);
}

TEST_F(InstalledCharacterServices, APlayersViewIsTheViewOfItsSplitScreenSlot)
{
    VirtualSplitScreen* split = SplitInTwo();
    // Player 0 sits in slot 1, which shows view 1; player 1 in slot 0.
    split->slots[0].playerSlot = 1;
    // The slots are crossed on purpose, so a helper that returned the player index as the view
    // would fail. It has to look for the slot that names the player and report that slot's view.
    split->slots[1].playerSlot = 0;
    CharacterInstance* first = Take();
    CharacterInstance* second = Take();
    CharacterInstance* nobody = Take();
    first->playerIndex = 0;
    second->playerIndex = 1;
    EXPECT_EQ(Customiser_ViewOf(first), 1);
    EXPECT_EQ(Customiser_ViewOf(second), 0);
    EXPECT_EQ(Customiser_ViewOf(nobody), -1); // no player: every view
    // A slot showing no view of its own gives the same -1 as a character without a player.
    split->slots[0].view = -1;
    EXPECT_EQ(Customiser_ViewOf(second), -1);
}

// The cape is reached indirectly: the definition leads to its record, the record's id picks the
// type's parameters, and the cape layer there decides. Layer 3 counts as a cape and 255 as none.
TEST_F(InstalledCharacterServices, ACapeComesFromTheTypeRecordOfTheDefinition)
{
    CharTable* kept = gCharTable;
    // Cleared so that the test can create a table of its own; the earlier one is put back at the
    // end.
    gCharTable = nullptr;
    ASSERT_NE(CharTable_Create(4, 878, nullptr, nullptr), nullptr);
    CharDefinition caped, plain, unlisted;
    CharRecord a, b;
    a.id = 1;
    a.definition = &caped;
    b.id = 0;
    b.definition = &plain;
    CharTable_AddRecord(nullptr, &a);
    CharTable_AddRecord(nullptr, &b);
    params[1].capeLayer = 3;
    params[0].capeLayer = 255;
    EXPECT_EQ(Customiser_HasCape(&caped), 1);
    EXPECT_EQ(Customiser_HasCape(&plain), 0);
    // A definition with no record in the table has no id to look up, and must answer 0.
    EXPECT_EQ(Customiser_HasCape(&unlisted), 0);
    // The records are locals, so they leave the table before it is destroyed.
    CharTable_RemoveRecord(nullptr, &a);
    CharTable_RemoveRecord(nullptr, &b);
    CharTable_Destroy();
    gCharTable = kept;
}

// Real specials of a level's special system.
class InstalledSpecialServices : public ::testing::Test {
protected:
    InstalledSpecialServices() : hooks(gSpecialHooks)
    {
        // The class numbers are set before the system starts and match those passed when specials
        // are created below: 3 for scene objects, 1 for rigid ones.
        gSpecialSceneClass = 3;
        gSpecialRigidClass = 1;
        SpecialSystem_Init(&system);
        world.specialSystem = &system;
    }
    ~InstalledSpecialServices() override
    {
        // The engine handles are emptied first, since they point at a box that was local to the
        // test and no longer exists. Then the specials go, and only after them the rigid objects
        // they refer to.
        for (SceneObject* o : bound)
            o->drawn.special = RyHSpecial{};
        SpecialSystem_DeleteAll(&system);
        gSpecialHooks = hooks;
        for (SceneObject* o : rigids)
            delete o;
        gSpecialSceneClass = gSpecialRigidClass = -1;
    }
    KuboSpecial* Scene(const char* name)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        object->SetVisible(1);
        return SpecialSystem_CreateSpecial(&system, object, 3);
    }
    // A box whose physics body is its own (freed with its object).
    KuboSpecial* Rigid(const char* name)
    {
        RigidObject* object = specialtest::NewRigidObject(name);
        // Remembered here because the fixture deletes the rigid objects itself, after the special
        // system has let go of its specials.
        rigids.push_back(object);
        return SpecialSystem_CreateSpecial(&system, object, 1);
    }
    std::vector<SceneObject*> rigids;
    SpecialHooks hooks;
    SpecialSystem system;
    WorldInfo world;
    std::vector<SceneObject*> bound;
};

TEST_F(InstalledSpecialServices, PadCornersAlphaAndInstances)
{
    KuboSpecial* pad = Scene("customiser_pad1");
    ASSERT_NE(pad, nullptr);
    ASSERT_EQ(SpecialSystem_FindSpecial(world.specialSystem, "customiser_pad1", 0), pad);

    float corners[4][3];
    EXPECT_EQ(Customiser_PadCorners(pad, corners), 0); // no engine special: no box

    // A box 2 by 4 at its floor y = 0.5, the pad turned a quarter about y
    // and standing at (10, 1, -3).
    const float m[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 1, -3, 1};
    pad->object->SetMatrix(m);
    RySpecial box{};
    box.extentA[0] = -1.0f;
    box.extentA[1] = 0.5f;
    box.extentA[2] = -2.0f;
    box.extentB[0] = 1.0f;
    box.extentB[1] = 3.0f;
    box.extentB[2] = 2.0f;
    int sceneStandIn = 0;
    pad->object->drawn.special = RyHSpecial{reinterpret_cast<RyGScene*>(&sceneStandIn), &box};
    // Registered for the destructor, which empties the handle so that teardown does not reach the
    // local box.
    bound.push_back(pad->object);
    ASSERT_EQ(Customiser_PadCorners(pad, corners), 1);
    // Local (x, 0.5, z) lands at (10 + z, 1.5, -3 - x).
    const float expect[4][3] = {{8, 1.5f, -2}, {8, 1.5f, -4}, {12, 1.5f, -4}, {12, 1.5f, -2}};
    // The corners run round the edge, not in rows. The first is local (-1, -2), which lands at x =
    // 10 - 2 = 8 and z = -3 + 1 = -2; then x flips, then z, then x again.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(corners[i][j], expect[i][j], 1e-5f) << i << "," << j;

    const float spun[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    Customiser_SetEngineMatrix(pad, spun, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(pad->GetMatrix()[12], 4.0f);
    EXPECT_FLOAT_EQ(pad->GetMatrix()[14], 6.0f);
    float at[3] = {1, 1, 1};
    Customiser_SpecialPosition(pad, at);
    EXPECT_FLOAT_EQ(at[0], 4.0f);
    EXPECT_FLOAT_EQ(at[2], 6.0f);
    Customiser_SetGroupBits(pad, 4); // no body: nothing

    // An icon instance is given back through its release.
    KuboSpecial* icon = Scene("MenuIcon_test");
    KuboSpecial* a = SpecialSystem_GetInstance(world.specialSystem, icon, nullptr, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->templateSpecial, icon);
    // Read after the first request, so a second request that shares the instance must show exactly
    // one more use.
    const uint16_t uses = a->useCount;
    KuboSpecial* b = SpecialSystem_GetInstance(world.specialSystem, icon, nullptr, 0);
    // Either outcome is accepted, a shared instance or a new one. In both, two requests are
    // matched by two releases: when shared, one here and one below; otherwise one for each
    // instance.
    if (b == a) {
        EXPECT_EQ(a->useCount, uses + 1);
        a->ReleaseInstance();
        EXPECT_EQ(a->useCount, uses);
    }
    b->ReleaseInstance();
    if (b != a)
        a->ReleaseInstance();
}

// A boxed character rides its box: the box is its mover, and the character
// system moves it with the box's matrix once the customiser owns the box.
TEST_F(InstalledSpecialServices, ABoxedCharacterRidesItsBoxAsItsMover)
{
    CharacterServices keptCharacter = gCharacterServices;
    WorldInfo* keptWorld = gCurrentWorld;
    const float keptFrame = Game_FrameTime;
    KuboSpecial* box = Scene("characterBox1");
    KuboSpecial* stranger = Scene("crate");
    ASSERT_TRUE(box && stranger);
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0.5f, -7, 1};
    box->object->SetMatrix(m);
    // Both objects get the same matrix, so the stranger can be refused only because the customiser
    // does not own it.
    stranger->object->SetMatrix(m);

    auto* customiser = new CustomiserSystem;
    auto* booth = new CharacterMenu;
    // Being the icon of a booth's entry is what makes the box the customiser's. The mover lookup
    // starts from the current world, so the world and its customiser are linked before it is
    // asked.
    CustomiserMenu_AddEntry(booth, 0, kEntryCharacterBox, 0)->icon = box;
    CMListBase::PushBack(&customiser->booths, booth);
    world.customiser = customiser;
    gCurrentWorld = &world;

    auto* c = new CharacterInstance;
    Customiser_SetSupport(c, box, 1000.0f);
    EXPECT_EQ(c->mover, box);
    EXPECT_EQ(c->moverTime, 1000.0f);
    EXPECT_EQ(Customiser_Support(c), box);
    float got[16] = {};
    ASSERT_EQ(Customiser_MoverMatrix(box, got), 1);
    EXPECT_EQ(got[12], 2.0f);
    EXPECT_EQ(Customiser_MoverMatrix(stranger, got), 0); // not the customiser's
    // With no time passing, the blend cannot advance, so the position must come from the support
    // already being settled.
    Game_FrameTime = 0.0f;
    Character_BlendToTarget(c); // settled on the box: exactly its matrix
    EXPECT_FLOAT_EQ(c->position[0], 2.0f);
    EXPECT_FLOAT_EQ(c->position[1], 0.5f);
    EXPECT_FLOAT_EQ(c->position[2], -7.0f);
    Customiser_SetSupport(c, nullptr, 1000.0f);
    EXPECT_EQ(Customiser_Support(c), nullptr);

    delete c;
    // Torn down from the inside out: the entries, then the list that links the booth, then the
    // booth and its owner. The world's pointer is cleared so that it does not keep a deleted
    // customiser.
    CustomiserMenu_FreeEntries(booth);
    CMListBase::Clear(&customiser->booths);
    delete booth;
    delete customiser;
    world.customiser = nullptr;
    gCurrentWorld = keptWorld;
    gCharacterServices = keptCharacter;
    Game_FrameTime = keptFrame;
}

TEST_F(InstalledSpecialServices, BoxGroupBitsAreItsBodysLayer)
{
    KuboSpecial* box = Rigid("customiser_box1");
    ASSERT_NE(box, nullptr);
    RigidBody* body = box->Body();
    ASSERT_NE(body, nullptr);
    // Starts from a known 0, so the 4 and the later 0 can come only from the helper.
    body->layer = 0;
    Customiser_SetGroupBits(box, 4);
    EXPECT_EQ(body->layer, 4u);
    Customiser_SetGroupBits(box, 0); // cleared
    EXPECT_EQ(body->layer, 0u);
    // The box's velocity is its body's.
    const float v[4] = {0.5f, -1.0f, 2.0f, 0.0f};
    box->SetLinearVelocity(v);
    float got[4] = {};
    box->GetLinearVelocity(got);
    EXPECT_FLOAT_EQ(got[1], -1.0f);
}

} // namespace
