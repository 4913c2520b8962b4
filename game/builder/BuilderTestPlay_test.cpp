/*
 * Exercises the switch from building to test play: the prompt while the switch is held, the start
 * points, the choice of test characters, the restart request, and what becomes of a piece still
 * carried or being rotated. The tests set up the builder state by hand, call Builder_StartTestPlay
 * or Builder_CancelHeldPiece, and then read the builder and the game's globals. The pending mode
 * and the test characters outlive a test, so the fixture copies them as it is constructed and
 * writes them back in TearDown.
 */
#include "game/builder/BuilderTestPlay.h"

#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/builder/BuilderStartPoints.h"
#include "game/builder/BuilderTestPlayTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"

#include <string>

namespace {

// The test switch on the fixture level: the level's real restart request, the
// current area and the world text pool; both players hold pads, their rumbles recorded.
struct TestPlayFixture : BuilderLevelFixture {
    // These initializers run at construction, before SetUp or a test body can change the globals,
    // so they hold the values from before the test.
    int32_t keptPending = gBuilderPendingMode;
    int16_t keptCharacters[2] = {gBuilderTestCharacters[0], gBuilderTestCharacters[1]};
    BuilderLevelRecord record;
    buildertest::LevelRestart restart;
    buildertest::AreaTester area;
    buildertest::PostedTexts posted;
    PlayerPadFor playerPads[2];

    void SetUp() override
    {
        BuilderLevelFixture::SetUp();
        world.builderRecord = &record;
        // The two ids differ from one another and from the 9 used as the area's character, so a
        // result tells both which source and which player's entry was read.
        record.player1Character = 3;
        record.player2Character = 4;
        PlayerSlots[0] = Player(0);
        PlayerSlots[1] = Player(1);
        playerPads[0].Give(Player(0));
        playerPads[1].Give(Player(1));
    }
    void TearDown() override
    {
        gBuilderPendingMode = keptPending;
        gBuilderTestCharacters[0] = keptCharacters[0];
        gBuilderTestCharacters[1] = keptCharacters[1];
        BuilderLevelFixture::TearDown();
    }
    // Walks the list of the first manager, so a piece that was removed shows as a lower count and
    // one that was merely put back does not.
    int32_t Listed() const
    {
        int32_t n = 0;
        for (GizmoBase* g = managers[0]->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            ++n;
        return n;
    }
    // Player 0 carries g, which stood at saved (or is fresh).
    void Carry(GizmoBase* g, float savedY, uint16_t savedYaw = 0)
    {
        // Writes the carrying state directly instead of picking a piece up. The saved x and z are
        // fixed at 1 and 2. A savedY of 2000000 is what the tests pass for a fresh piece, one that
        // has no earlier place to return to.
        builder->playerState[0] = kBuilderStateCarrying;
        builder->lastPiece[0] = g;
        builder->savedPosition[0][0] = 1.0f;
        builder->savedPosition[0][1] = savedY;
        builder->savedPosition[0][2] = 2.0f;
        builder->targetYaw[0] = savedYaw;
    }
};

TEST_F(TestPlayFixture, HoldPromptFlashesAndTheRumbleGrows)
{
    CharacterInstance* c = Player(0);
    struct Case {
        float hold;
        int32_t buildMode;
        bool text;
    } cases[] = {{0.2f, 1, false}, {0.4f, 1, true}, {0.55f, 1, false}, {0.65f, 1, true}, {0.2f, 0, true},
                 {1.15f, 1, false}};
    for (const Case& k : cases) {
        // The recorded calls are cleared so that the size check below counts the rumble of this
        // case alone.
        rumble.calls.clear();
        c->builderHold[kBuilderHoldSwitch] = k.hold;
        Builder_ShowHoldPrompt(c, k.buildMode);
        EXPECT_EQ(!posted.Take().empty(), k.text) << k.hold;
        ASSERT_EQ(rumble.calls.size(), 1u) << k.hold;
        EXPECT_EQ(rumble.calls[0].pad, &playerPads[0].record) << k.hold;
        // Strength is a quarter of the hold time and level is that strength scaled to 255 and
        // truncated: a hold of 0.4 gives 0.1, then 25.5, then 25.
        EXPECT_FLOAT_EQ(rumble.calls[0].strength, 0.25f * k.hold);
        EXPECT_EQ(rumble.calls[0].level, static_cast<int32_t>(0.25f * k.hold * 255.0f)) << k.hold;
        EXPECT_EQ(rumble.calls[0].seconds, 0.0f) << k.hold;
    }
    // Build mode offers the test, test play the way back (the key without text shows itself).
    c->builderHold[kBuilderHoldSwitch] = 0.4f;
    Builder_ShowHoldPrompt(c, 1);
    // From here the prompt is asked for as in test play, so the second posted text must be the
    // other key. The two texts are taken together afterwards, which also checks their order.
    gBuilderMode = 2;
    Builder_ShowHoldPrompt(c, 0);
    const std::vector<std::string> texts = posted.Take();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "BUILDER_TEST");
    EXPECT_EQ(texts[1], "BUILDER_BUILD");
}

TEST_F(TestPlayFixture, HoldingTheSwitchStartsAtTheCharactersPosition)
{
    CharacterInstance* c = Player(0);
    c->position[0] = 4.0f;
    c->position[1] = 0.5f;
    c->position[2] = -3.0f;
    // A yaw other than zero, so that a start point left at its default would be noticed.
    c->yaw = 0x4000;
    // The last argument 0 does not ask for the chosen characters. The area's character would come
    // first, and the record's 3 and 4 are the fallback seen below.
    Builder_StartTestPlay(builder.get(), &world, c, 0);
    EXPECT_TRUE(restart.Take());
    ASSERT_NE(restart.FirstStart(), nullptr);
    EXPECT_FLOAT_EQ(restart.FirstStart()[0], 4.0f);
    EXPECT_FLOAT_EQ(restart.FirstStart()[2], -3.0f);
    // Index 1 is the second player: the yaw of the one character that held the switch is given to
    // both start points.
    EXPECT_EQ(gBuilderStartPoints.yaw[1], 0x4000);
    EXPECT_EQ(gBuilderPendingMode, 2);
    EXPECT_EQ(gBuilderTestCharacters[0], 3) << "no area character: the record's";
    EXPECT_EQ(gBuilderTestCharacters[1], 4);
    EXPECT_EQ(builder->restoreAfterTest, 1);
    ASSERT_FALSE(sounds.empty());
    // 69 is the sound of an accepted switch; a refused one gives 71, as the missing first
    // character shows further down.
    EXPECT_EQ(sounds.back(), 69);
    // Every player's pad is brought to rest for two frames.
    ASSERT_EQ(rumble.calls.size(), 2u);
    for (int32_t p = 0; p < 2; ++p) {
        EXPECT_EQ(rumble.calls[p].pad, &playerPads[p].record);
        EXPECT_EQ(rumble.calls[p].level, 0);
        // The duration is in seconds, so two frames are expressed through the frame rate rather
        // than as a fixed time.
        EXPECT_FLOAT_EQ(rumble.calls[p].seconds, 2.0f / Game_FrameRate);
    }
}

// The game's own restart: both players start where the character stood and
// the level change is asked for as a restart, which starts the level again.
TEST_F(TestPlayFixture, TheSwitchRestartsTheLevelAtTheStartPoints)
{
    CharacterInstance* c = Player(0);
    c->position[0] = 4.0f;
    c->position[2] = -3.0f;
    c->yaw = 0x4000;
    Builder_StartTestPlay(builder.get(), &world, c, 0);
    // The request is left in place here, not taken as in the test before, because the game's own
    // pending flags are what is checked.
    EXPECT_EQ(gRestartPending, 1);
    EXPECT_EQ(gLevelChangePending, 1);
    // The query answers whether no change is pending, so 0 is the result that agrees with the two
    // flags above.
    EXPECT_EQ(Level_IsNoChangePending(), 0);
    for (int32_t p = 0; p < 2; ++p) {
        // Asserted rather than expected, since the next lines read through the pointer.
        ASSERT_NE(gPlayerStartPoints[p].position, nullptr) << p;
        EXPECT_FLOAT_EQ(gPlayerStartPoints[p].position[0], 4.0f) << p;
        EXPECT_FLOAT_EQ(gPlayerStartPoints[p].position[2], -3.0f) << p;
        EXPECT_EQ(gPlayerStartPoints[p].yaw, 0x4000) << p;
    }
}

TEST_F(TestPlayFixture, TestCharactersAndTheMissingFirstOne)
{
    // The area's character stands for both players unless the chosen ones are asked for.
    area.Set(9);
    Builder_StartTestPlay(builder.get(), &world, Player(0), 0);
    EXPECT_EQ(gBuilderTestCharacters[0], 9);
    EXPECT_EQ(gBuilderTestCharacters[1], 9);
    // With 1 as the last argument the record's characters win although the area still offers 9.
    // With no character there is no place to start from, and the pending mode is 3 instead of 2.
    Builder_StartTestPlay(builder.get(), &world, nullptr, 1);
    EXPECT_EQ(gBuilderTestCharacters[0], 3);
    EXPECT_EQ(gBuilderPendingMode, 3);
    EXPECT_TRUE(restart.Take());
    EXPECT_NE(restart.FirstStart(), gBuilderStartPoints.position[0]) << "no start points: the level's default entry";
    // No first character: refused, no restart, but the edits still end.
    sounds.clear();
    // Both sources have to be emptied for a refusal: with the area at -1 alone, the record's first
    // character would be used.
    area.Set(-1);
    record.player1Character = -1;
    GizmoBase* g = Place(1, 0.0f, 0.0f, 0.0f);
    builder->playerState[0] = kBuilderStateRotate;
    builder->targetGizmo[0] = g;
    // The anchor yaw 0x2000 differs from the current 0x6000, so the last check can tell a rotation
    // taken back from one left as it was.
    builder->targetYaw[0] = 0x2000;
    g->angleY = 0x6000;
    builder->changed = 0;
    Builder_StartTestPlay(builder.get(), &world, Player(0), 0);
    EXPECT_FALSE(restart.Take());
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), 71);
    EXPECT_EQ(g->angleY, 0x2000) << "a rotation under way goes back to its anchor yaw";
}

TEST_F(TestPlayFixture, CarriedPiecesArePutBackOrLost)
{
    // A placed piece goes back where it stood.
    GizmoBase* placed = Place(1, 5.0f, 1.0f, 5.0f);
    // The piece stands at (5, 1, 5) but is saved at (1, 0, 2), so a return to the saved place is
    // visible in its position.
    Carry(placed, 0.0f, 0x4000);
    Builder_StartTestPlay(builder.get(), &world, Player(0), 0);
    EXPECT_EQ(Listed(), 1);
    EXPECT_FLOAT_EQ(placed->position[0], builder->savedPosition[0][0]);
    EXPECT_EQ(placed->angleY, 0x4000);
    EXPECT_EQ(builder->lastPiece[0], nullptr);
    // A fresh plain piece is not a socket or race piece: it too is put back (where the
    // fresh marker keeps it out of sight).
    GizmoBase* socket = Place(2, 0.0f, 0.0f, 0.0f);
    pieces[2].flags = kPieceSocketInput;
    Carry(socket, 2000000.0f);
    Builder_CancelHeldPiece(builder.get(), &world, Player(0));
    // The one piece left is the placed one from the first half; the socket brought the count to
    // two before it was removed.
    EXPECT_EQ(Listed(), 1) << "a fresh socket is removed";
    EXPECT_EQ(builder->lastPiece[0], nullptr);
    EXPECT_EQ(builder->menuEntry[0], nullptr);
}

TEST_F(TestPlayFixture, FreshCheckpointDeletesTheRaceBeingBuilt)
{
    pieces[5].flags = kPieceRaceStart;
    pieces[6].flags = kPieceRaceCheckpoint;
    GizmoBase* start = Place(5, 0.0f, 0.0f, 0.0f);
    GizmoBase* gate = Place(6, 1.0f, 0.0f, 0.0f);
    // This third piece is carried and is not entered in the group, so the removal has to reach
    // both the group's gates and the piece in hand.
    GizmoBase* carried = Place(6, 0.0f, 2000000.0f, 0.0f);
    BuilderObstacleGroup& group = builder->obstacleGroups[1];
    group.gates[0] = start;
    group.gates[1] = gate;
    group.gateCount = 2;
    builder->activeGroup[0] = 1;
    Carry(carried, 2000000.0f);
    EXPECT_EQ(Builder_CarriedRaceKind(builder.get(), &world, 0), 2);
    Builder_StartTestPlay(builder.get(), &world, Player(0), 0);
    EXPECT_EQ(Listed(), 0) << "the carried checkpoint and the whole group are gone";
    EXPECT_EQ(group.gateCount, 0);
    // 255 stands for no active group; 0 would not do, as it is a valid group index.
    EXPECT_EQ(builder->activeGroup[0], 255);
}

TEST_F(TestPlayFixture, HandedBackFinishBecomesACheckpointAgain)
{
    pieces[6].flags = kPieceRaceCheckpoint;
    pieces[7].flags = kPieceRaceFinish;
    // The handed-back finish is turned into the piece registered here, so the entry has to be set
    // before the cancel.
    world.builderSpecialPieces[kSpecialRaceCheckpoint] = &pieces[6];
    GizmoBase* finish = Place(7, 0.0f, 2000000.0f, 0.0f);
    builder->activeGroup[0] = 0;
    // Group 0 is active and bit 0 is set, which marks its finish as used; the cancel has to clear
    // it again.
    builder->raceFinishBits = 1;
    Carry(finish, 2000000.0f);
    Builder_CancelHeldPiece(builder.get(), &world, Player(0));
    // Unlike a fresh socket, the finish leaves the player with a piece in hand: the count stays at
    // one and the template is now the checkpoint's.
    ASSERT_NE(builder->lastPiece[0], nullptr);
    EXPECT_EQ(builder->lastPiece[0]->templateGizmo, templates[6].get());
    EXPECT_EQ(builder->raceFinishBits, 0);
    EXPECT_EQ(Listed(), 1);
}

TEST_F(TestPlayFixture, TheAreaTestCharacterIsTheFirstListedTesterOfTheArea)
{
    CharListEntry* const listKept = gCharList;
    const int32_t countKept = gCharListCount;
    AreaRecord* const areasKept = gAreas;
    const int32_t areaCountKept = gAreaCount, currentKept = gCurrentAreaIndex;

    // Entries 0 and 2 may test-play; only 2 and 1 are in the area's lists.
    CharacterParams tester, plain;
    // Bit 22 of this flag word is what makes a character a tester; plain keeps its defaults.
    tester.flagWords[kFlagWordE] = 1u << 22;
    CharListEntry list[3];
    for (uint16_t i = 0; i < 3; ++i)
        list[i].id = i;
    list[0].params = list[2].params = &tester;
    list[1].params = &plain;
    CharIdEntry first[2], second[3];
    first[0].character = 1;
    // Id 7 is in no entry of the character list, so the search has to pass over it and go on to 2.
    second[0].character = 7;
    second[1].character = 2;
    // This local hides the fixture's member of the same name; the area is supplied through the
    // real table here.
    AreaRecord area;
    area.charLists[0] = first;
    area.charLists[1] = second;
    gCharList = list;
    gCharListCount = 3;
    gAreas = &area;
    gAreaCount = 1;
    gCurrentAreaIndex = 0;
    Builder_StartTestPlay(builder.get(), &world, Player(0), 0);
    // Character 0 is a tester but not in the area, and 1 is in the area but no tester, which
    // leaves 2 for both players.
    EXPECT_EQ(gBuilderTestCharacters[0], 2);
    EXPECT_EQ(gBuilderTestCharacters[1], 2);

    // No tester in the area: the record's characters.
    second[1].character = 0xFFFF;
    Builder_StartTestPlay(builder.get(), &world, Player(0), 0);
    EXPECT_EQ(gBuilderTestCharacters[0], 3);
    // Outside any area, the same.
    second[1].character = 2;
    gCurrentAreaIndex = -1;
    Builder_StartTestPlay(builder.get(), &world, Player(0), 0);
    EXPECT_EQ(gBuilderTestCharacters[1], 4);

    // The globals point at arrays on this function's stack and would dangle after it returns. The
    // checks above are expectations, not assertions, so a failed one still reaches these lines.
    gCharList = listKept;
    gCharListCount = countKept;
    gAreas = areasKept;
    gAreaCount = areaCountKept;
    gCurrentAreaIndex = currentKept;
}

} // namespace
