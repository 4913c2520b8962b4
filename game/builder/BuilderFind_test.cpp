/*
 * Checks how the builder finds placed pieces, fills a piece's command row and turns creature
 * pieces into characters. The first group of tests places gizmos in a small built level and asks
 * which one a search or a screen pick returns as distance, facing, class, filter, tutorial and
 * owner change. The second group reads the availability row back as a list of command ids. The
 * last group runs over loaded character types: spawners are appended to a manager, the creatures
 * are spawned once, and the pool is then searched for characters that carry a source piece. State
 * that outlives a test, such as the builder surface, is saved and put back.
 */
#include "game/builder/BuilderFind.h"

#include "game/builder/BuilderLevelFixture_test.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/builder/BuilderSurface.h"
#include "game/builder/BuilderItemTable.h"
#include "game/builder/BuilderPieces.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/items/ItemTypes.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScript.h"

#include <string>

namespace {

using FindFixture = BuilderLevelFixture;

// One scene grows step by step, so the order of the checks matters: each later piece is placed
// nearer than the last, and the end of the test hides or detaches the near ones again to bring the
// first piece back.
TEST_F(FindFixture, NearestIsStrictlyInsideTheDistanceAndHonoursTheFilters)
{
    CharacterInstance* c = Player(0);
    GizmoBase* atLimit = Place(0, 1.0f, 1.0f, 1.0f); // squared distance 3.0 exactly
    EXPECT_EQ(Builder_FindNearestPiece(builder.get(), c, 3.0f, 0, 0, 0xFFFFFFFF, nullptr, nullptr, -1, -1), nullptr)
        << "squared distance exactly 3.0 is not below 3.0";
    // With the limit at 3.01 the same piece passes, so the check above failed on the boundary
    // alone.
    EXPECT_EQ(Builder_FindNearestPiece(builder.get(), c, 3.01f, 0, 0, 0xFFFFFFFF, nullptr, nullptr, -1, -1), atLimit);

    // Squared distances are now 3.0 for the first piece, 0 + 1 + 1 = 2.0 for this one and 0.25 for
    // the one behind. An unfiltered search therefore returns the one behind, and each filter that
    // rules it out must fall back to this one.
    GizmoBase* near = Place(1, 0.0f, 1.0f, 1.0f);
    GizmoBase* behind = Place(2, 0.0f, 0.0f, -0.5f);
    EXPECT_EQ(Builder_FindNearestPiece(builder.get(), c, 10.0f, 0, 0, 0xFFFFFFFF, nullptr, nullptr, -1, -1), behind);
    EXPECT_EQ(Builder_FindNearestPiece(builder.get(), c, 10.0f, 0, 1, 0xFFFFFFFF, nullptr, nullptr, -1, -1), near)
        << "facing +z, the piece behind is skipped";
    // The excluded gizmo is skipped even though it is the nearest, which leaves the piece at 2.0.
    EXPECT_EQ(Builder_FindNearestPiece(builder.get(), c, 10.0f, 0, 0, 0xFFFFFFFF, behind, nullptr, -1, -1), near);
    EXPECT_EQ(Builder_FindNearestPiece(builder.get(), c, 10.0f, 0, 0, 0x1, nullptr, nullptr, -1, -1), nullptr)
        << "no piece shares the base-plate class";
    // The filter sees the piece of the gizmo's template.
    auto onlyPiece1 = [](const BuilderPiece* p) { return std::strcmp(p->name, "Piece1") == 0 ? 1 : 0; };
    // The filter is given a BuilderPiece and not the gizmo, so it can match on the piece name. The
    // nearer piece comes from template 2 and is refused.
    EXPECT_EQ(Builder_FindNearestPiece(builder.get(), c, 10.0f, 0, 0, 0xFFFFFFFF, nullptr, onlyPiece1, -1, -1), near);
    // Hidden gizmos and gizmos of no piece are never found.
    behind->SetVisible(0);
    // Without a template the gizmo leads to no piece. With the one behind hidden as well, the
    // search is left with the first piece at 3.0, inside the limit of 10.
    near->templateGizmo = nullptr;
    EXPECT_EQ(Builder_FindNearestPiece(builder.get(), c, 10.0f, 0, 0, 0xFFFFFFFF, nullptr, nullptr, -1, -1), atLimit);
    // The plate cell pins the base-plate grid (plates from 5 at world 0).
    EXPECT_EQ(Builder_FindNearestPiece(builder.get(), c, 10.0f, 0, 0, 0xFFFFFFFF, nullptr, nullptr, 5, 5), atLimit);
    // One pinned coordinate is enough to rule a piece out: x must be cell 6 while z is left open
    // with -1, and the remaining piece stands in cell 5.
    EXPECT_EQ(Builder_FindNearestPiece(builder.get(), c, 10.0f, 0, 0, 0xFFFFFFFF, nullptr, nullptr, 6, -1), nullptr);
}

// The plain piece is the nearer one, 0.25 against 1.0 squared, so getting the balloon back proves
// that the tutorial filter ran before the distance was compared.
TEST_F(FindFixture, TutorialSevenStepZeroFindsOnlyBlueBalloons)
{
    // The tutorial filter reads the root template's name, so the template is renamed and not the
    // placed gizmo.
    std::strcpy(templates[3]->name, "BalloonBlueBig");
    GizmoBase* plain = Place(0, 0.0f, 0.0f, 0.5f);
    GizmoBase* balloon = Place(3, 0.0f, 0.0f, 1.0f);
    builder->tutorialActive = 1;
    builder->tutorialNumber = 7;
    builder->tutorialStep = 0;
    EXPECT_EQ(Builder_FindNearestPiece(builder.get(), Player(0), 10.0f, 0, 0, 0xFFFFFFFF, nullptr, nullptr, -1, -1),
              balloon);
    // The point lies right on the plain piece's marker, so a null result can come only from the
    // tutorial filter, which the screen pick shares with the distance search.
    const float onPlain[2] = {0.0f, 0.5f};
    EXPECT_EQ(Builder_PickPieceOnScreen(builder.get(), &world, Player(0), onPlain), nullptr);
    // One step further the balloon rule no longer applies, and the nearer plain piece is found
    // again.
    builder->tutorialStep = 1;
    EXPECT_EQ(Builder_FindNearestPiece(builder.get(), Player(0), 10.0f, 0, 0, 0xFFFFFFFF, nullptr, nullptr, -1, -1),
              plain);
    // Tutorials 5 and 6 skip their own "Tut" pieces.
    builder->tutorialNumber = 5;
    // The step is still 1 here. The name now starts with "Tut", so the nearest piece drops out and
    // the balloon behind it is returned.
    std::strcpy(templates[0]->name, "TutCrate");
    EXPECT_EQ(Builder_FindNearestPiece(builder.get(), Player(0), 10.0f, 0, 0, 0xFFFFFFFF, nullptr, nullptr, -1, -1),
              balloon);
}

// The window around a marker is not symmetric. An offset of 0.15 is accepted on one side, where
// the limit is 0.2, and refused on the other, where it is 0.1. An offset of exactly 0.1 across is
// already outside.
TEST_F(FindFixture, ScreenPickWindowAndOtherPlayersPieces)
{
    GizmoBase* g = Place(0, 0.0f, 0.0f, 0.0f);
    const float below[2] = {0.0f, 0.15f}, above[2] = {0.0f, -0.15f}, aside[2] = {0.1f, 0.0f};
    EXPECT_EQ(Builder_PickPieceOnScreen(builder.get(), &world, Player(0), below), g);
    EXPECT_EQ(Builder_PickPieceOnScreen(builder.get(), &world, Player(0), above), nullptr);
    EXPECT_EQ(Builder_PickPieceOnScreen(builder.get(), &world, Player(0), aside), nullptr);
    // A piece player 2 targets or made last is never player 1's.
    builder->lastPiece[1] = g;
    EXPECT_EQ(Builder_PickPieceOnScreen(builder.get(), &world, Player(0), below), nullptr);
    // The piece stays available to the player who holds it; the rule works only against the other
    // one.
    EXPECT_EQ(Builder_PickPieceOnScreen(builder.get(), &world, Player(1), below), g);
    builder->lastPiece[1] = nullptr;
    // Nearest marker wins; a point behind the camera is skipped.
    GizmoBase* closer = Place(1, 0.0f, 0.0f, 0.1f);
    // The point at 0.15 is 0.05 from the new marker and 0.15 from the old one, and both lie inside
    // the window.
    EXPECT_EQ(Builder_PickPieceOnScreen(builder.get(), &world, Player(0), below), closer);
    LookDown(0, -1.0f);
    EXPECT_EQ(Builder_PickPieceOnScreen(builder.get(), &world, Player(0), below), nullptr);
}

// A gizmo that reports parts and a stretchable property.
struct PartsGizmo : GizmoBase {
    int32_t parts = 0; // bit k: option kind k
    // -1 stands for no stretchable property. 0 is a valid property index, so setting it to 0 is
    // enough to get the stretch command offered.
    int32_t stretch = -1;
    int32_t ledges = 0;
    int32_t GetStretchProperty() override { return stretch; }
    int32_t HasOptionPart(int32_t kind) override { return (parts >> kind) & 1; }
    int32_t HasLedges() override { return ledges; }
};

// Lists the ids with a nonzero entry in ascending order, so a whole row can be compared with a
// literal list. An id offered by mistake fails the check just as a missing one does.
std::vector<int32_t> Offered(const uint8_t* row)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < kBuilderCommands; ++i)
        if (row[i])
            out.push_back(i);
    return out;
}

// Each block sets up one kind of piece and compares the complete row. The row is reused between
// calls, so a fill that left old entries behind would show up in the next comparison.
TEST_F(FindFixture, AvailabilityByKindOfPiece)
{
    using V = std::vector<int32_t>;
    uint8_t row[kBuilderCommands];
    GizmoBase* plate = Place(0, 0.0f, 0.0f, 0.0f, gBuilderClassMasks.basePlates);
    Builder_FillAvailability(&world, plate, nullptr, nullptr, row, 1);
    EXPECT_EQ(Offered(row), (V{6, 9, 10, 13, 14}));
    // Category 2 adds kCmdChange (26) and leaves the other commands of the plate as they were.
    pieces[0].category = 2;
    Builder_FillAvailability(&world, plate, nullptr, nullptr, row, 1);
    EXPECT_EQ(Offered(row), (V{6, 9, 10, 13, 14, 26}));
    // With full at 0 the plate offers nothing, so the six commands above belong to the action
    // menu.
    Builder_FillAvailability(&world, plate, nullptr, nullptr, row, 0);
    EXPECT_EQ(Offered(row), V{});
    // A snap flagged as a base plate counts as one too.
    GizmoBase* prop = Place(1, 0.0f, 0.0f, 0.0f);
    BuilderSnap snap{1, 0, 0, 0, 0, 0};
    Builder_FillAvailability(&world, prop, &snap, nullptr, row, 0);
    EXPECT_EQ(Offered(row), V{});

    Builder_FillAvailability(&world, prop, nullptr, nullptr, row, 1);
    EXPECT_EQ(Offered(row), (V{5, 6, 9, 10, 11, 13}));
    // Rotation 3 takes kCmdRotate (6) out of the row and touches nothing else.
    pieces[1].rotation = 3; // "norotate"
    Builder_FillAvailability(&world, prop, nullptr, nullptr, row, 1);
    EXPECT_EQ(Offered(row), (V{5, 9, 10, 11, 13}));
    Builder_FillAvailability(&world, prop, nullptr, nullptr, row, 0);
    EXPECT_EQ(Offered(row), V{});

    pieces[2].flags = kPieceRaceCheckpoint;
    GizmoBase* gate = Place(2, 0.0f, 0.0f, 0.0f);
    Builder_FillAvailability(&world, gate, nullptr, nullptr, row, 1);
    EXPECT_EQ(Offered(row), (V{5, 6, 9, 13})) << "a race piece is never repeated or copied";

    // A start point bound to player 1 offers only kCmdPlayer1 (15). With the player flag gone,
    // both 15 and 16 are offered. Either way the world needs a builder record, as the null record
    // further down shows.
    pieces[3].flags = kPieceStartPoint | kPiecePlayer1; // "start_player1"
    GizmoBase* start = Place(3, 0.0f, 0.0f, 0.0f);
    BuilderLevelRecord record;
    world.builderRecord = &record;
    Builder_FillAvailability(&world, start, nullptr, nullptr, row, 0);
    EXPECT_EQ(Offered(row), (V{15}));
    pieces[3].flags = kPieceStartPoint;
    Builder_FillAvailability(&world, start, nullptr, nullptr, row, 0);
    EXPECT_EQ(Offered(row), (V{15, 16}));
    world.builderRecord = nullptr;
    Builder_FillAvailability(&world, start, nullptr, nullptr, row, 0);
    EXPECT_EQ(Offered(row), V{});

    // The full argument is 0 for the socket, yet nudge, stretch, pick up and delete are offered: a
    // socket output gets them outside the action menu too.
    pieces[4].flags = kPieceSocketOutput;
    auto* socket = new PartsGizmo();
    socket->templateGizmo = templates[4].get();
    socket->manager = managers[0].get();
    managers[0]->gizmos.Append(socket);
    socket->stretch = 0;
    Builder_FillAvailability(&world, socket, nullptr, nullptr, row, 0);
    EXPECT_EQ(Offered(row), (V{5, 8, 9, 13}));

    // One gizmo meets many conditions at once. The four part bits give commands 0 to 3 and the
    // ledges give 4, while the piece's own fields account for the entries an ordinary piece lacks,
    // such as 7 for raising and lowering or 133 and 134 for the AI settings.
    auto* parts = new PartsGizmo();
    parts->templateGizmo = templates[5].get();
    managers[0]->gizmos.Append(parts);
    parts->parts = 0xF;
    parts->ledges = 1;
    pieces[5].yShift = 2;
    pieces[5].character = 3;
    pieces[5].menu = 13;
    pieces[5].flags = kPieceWireFrom;
    Builder_FillAvailability(&world, parts, nullptr, nullptr, row, 1);
    EXPECT_EQ(Offered(row), (V{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 28, 133, 134}));
    // A piece given by the caller is no race piece, whatever its flags.
    pieces[2].flags = kPieceRaceFinish;
    Builder_FillAvailability(&world, gate, nullptr, &pieces[2], row, 1);
    EXPECT_EQ(Offered(row), (V{5, 6, 9, 10, 11, 13}));
}

// A gizmo whose name matches no piece can offer only what its own methods report.
TEST_F(FindFixture, AvailabilityWithoutAPieceReadsOnlyTheGizmo)
{
    uint8_t row[kBuilderCommands];
    // The row starts out full of nonzero bytes, so the empty result for a null gizmo proves that
    // the fill clears the row before it does anything else.
    std::memset(row, 7, sizeof row);
    Builder_FillAvailability(&world, nullptr, nullptr, nullptr, row, 1);
    EXPECT_EQ(Offered(row), std::vector<int32_t>{});
    auto* loose = new PartsGizmo();
    std::strcpy(loose->name, "NoSuchPiece");
    managers[0]->gizmos.Append(loose);
    // Option kinds and command ids are numbered differently: bit 2 is kOptionBlowUp, which becomes
    // command 0, kCmdBlowUp. The item command 12 comes along with it.
    loose->parts = 0x4; // blow-up
    Builder_FillAvailability(&world, loose, nullptr, nullptr, row, 1);
    EXPECT_EQ(Offered(row), (std::vector<int32_t>{0, 12}));
}

// The layer counts as deadly for the shown kinds 1, 3 and 4, and a creature is under it when its
// piece lies more than 0.1 below the surface. At height 1.0 the piece at 0.85 is 0.15 below and
// fails, while 0.9 is still accepted.
TEST_F(FindFixture, CreaturesUnderADeadlyLayer)
{
    // The surface is a global that other tests see too. The checks in between are EXPECTs, which
    // do not leave the function on failure, so the restore at the end is still reached.
    const BuilderSurfaceState kept = gBuilderSurface;
    gBuilderSurface.currentHeight = 1.0f;
    CharacterInstance* c = Player(0);
    EXPECT_EQ(Builder_IsAboveLayer(builder.get(), c), 1) << "no source piece";
    c->builderSource = Place(0, 0.0f, 0.85f, 0.0f);
    for (int32_t k : {0, 1, 2, 3, 4}) {
        gBuilderSurface.shownKind = k;
        EXPECT_EQ(Builder_IsAboveLayer(builder.get(), c), k == 0 || k == 2 ? 1 : 0) << k;
    }
    c->builderSource->position[1] = 0.9f; // 0.1 below the surface is not below it
    EXPECT_EQ(Builder_IsAboveLayer(builder.get(), c), 1);
    gBuilderSurface = kept;
}

} // namespace

namespace {

// A builder level of the fixture's over real loaded character types, with
// the level's own scripts that creatures are given by name.
class CreatureFixture : public chartest::CharacterMakeTest {
protected:
    // The level fixture is a test class with a pure virtual TestBody. The empty override makes it
    // a concrete type that can be held as a member and set up by hand.
    struct Level : BuilderLevelFixture {
        void TestBody() override {}
    };
    void SetUp() override
    {
        // The character types and the pool come first, then the level on top of them; TearDown
        // undoes the two in reverse order.
        CharacterMakeTest::SetUp();
        level.SetUp();
        for (const char* name : {"b_couple", "guard"}) {
            // Each script is allocated by itself, so the addresses linked into the list stay valid
            // when the vector grows.
            scripts.push_back(std::make_unique<AIScript>());
            AIScript& s = *scripts.back();
            s.name = const_cast<char*>(name);
            // Appends to the doubly linked script list by hand. The old tail's next, or the list's
            // first when it is empty, gets the new script before last moves on.
            s.prev = aiData.scripts.last;
            (aiData.scripts.last ? aiData.scripts.last->next : aiData.scripts.first) = &s;
            aiData.scripts.last = &s;
        }
        level.world.aiData = &aiData;
    }
    void TearDown() override
    {
        // aiData is declared after level and so is destroyed before it; the world must let go of
        // the pointer first.
        level.world.aiData = nullptr;
        level.TearDown();
        CharacterMakeTest::TearDown();
    }
    // A spawner of piece i's template, turned by yaw.
    GizmoObstacle* Spawner(int32_t i, uint16_t yaw = 0)
    {
        auto* o = new GizmoObstacle();
        o->kind = 10;
        o->templateGizmo = level.templates[i].get();
        o->manager = level.managers[0].get();
        o->angleY = yaw;
        level.managers[0]->gizmos.Append(o);
        return o;
    }
    // The characters the spawners made, in the pool's order.
    std::vector<CharacterInstance*> Made() const
    {
        std::vector<CharacterInstance*> made;
        // A set builderSource is what tells a creature made from a piece from the players and from
        // characters made directly with Make.
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            if (pool->instances[i].builderSource)
                made.push_back(&pool->instances[i]);
        return made;
    }
    static std::string ScriptOf(const CharacterInstance* c)
    {
        // The instance, the script and its name may each be null, and the result is then an empty
        // string, which simply fails the comparison.
        const AIScriptInstance* s = c->ai.creature.scriptInstance;
        return s && s->script && s->script->name ? s->script->name : "";
    }
    Level level;
    AILevelData aiData;
    std::vector<std::unique_ptr<AIScript>> scripts;
};

// Eighteen spawners alternate between two pieces. The first seventeen carry the coin flag, so the
// record is offered one creature more than its sixteen places, and the creature itself must still
// be made.
TEST_F(CreatureFixture, CreaturePiecesBecomeCharactersAndTheRecordHoldsSixteen)
{
    level.pieces[0].character = 1;
    level.pieces[0].coupleCharacter = 2;
    level.pieces[1].character = 3;
    std::strcpy(level.pieces[1].aiScript, "guard");
    for (int32_t i = 0; i < 18; ++i)
        Spawner(i % 2, 0x1000)->kind10Bytes[2] = i < 17 ? 1 : 0; // the coin flag
    level.Place(2, 0.0f, 0.0f, 0.0f); // no creature piece: nothing made
    Builder_SpawnPieceCreatures(level.builder.get(), &level.world);
    const std::vector<CharacterInstance*> made = Made();
    // An ASSERT, because the checks below index into the list.
    ASSERT_EQ(made.size(), 18u) << "every creature is made";
    EXPECT_EQ(level.builder->creatureCount, 16) << "the record refuses the seventeenth";
    for (CharacterInstance* c : made) {
        // Yaw counts 65536 units to a turn, so 0x4000 is the quarter turn and the expected value
        // is 0x5000.
        EXPECT_EQ(c->yaw, 0x4000 + 0x1000) << "a quarter turn past the piece's yaw";
        EXPECT_EQ(c->placingGizmo, c->builderSource) << "the spawner placed it";
    }
    // Piece 0 names no script but has a second character, and its creature gets "b_couple". Piece
    // 1 names "guard" itself and has no second character.
    EXPECT_EQ(made[0]->typeId, 1);
    EXPECT_EQ(ScriptOf(made[0]), "b_couple");
    EXPECT_EQ(made[1]->typeId, 3);
    EXPECT_EQ(ScriptOf(made[1]), "guard");
    EXPECT_EQ(level.builder->creatures[0].typeId, 1);
}

// The creatures take their piece's AI settings: the option bytes and the
// hold-back bit of a calm enemy; no level AI object is found by a gizmo's
// name, so each keeps its own brain. Given an object, both brains follow it.
TEST_F(CreatureFixture, CreaturesTakeTheirPiecesAISettings)
{
    // Only the address is used, as a stand-alone object for the creature to follow.
    static int aiObject;
    struct Case {
        uint8_t menu;
        int8_t movement, reaction;
        const char* name;
        bool holdsBack;
    };
    const Case cases[] = {
        {13, 2, 0, "Plain", true},    // an enemy that does not react holds back
        {13, 3, 1, "Guarded", false}, // reaction 1 does not
        {4, 1, 0, "Other", false},    // not an enemy: no hold-back
    };
    // Each case has a piece and a spawner of its own. The menu value belongs to the piece, while
    // movement and reaction are read from the spawner's bytes.
    for (int32_t i = 0; i < 3; ++i) {
        level.pieces[i].character = 1;
        level.pieces[i].menu = cases[i].menu;
        GizmoObstacle* o = Spawner(i);
        o->kind10Bytes[0] = cases[i].movement;
        o->kind10Bytes[1] = cases[i].reaction;
        std::strcpy(o->name, cases[i].name);
    }
    // What a creature of the type starts with: the settings change only their own bits.
    CharacterInstance* plain = Make(1);
    ASSERT_NE(plain, nullptr);
    const uint32_t ownWord = plain->aiFlagWords[0];
    // The hold-back bit is masked out here and in the comparison below, so the test checks that
    // bit by itself and requires the rest of the word to be unchanged.
    const uint32_t holdWord = plain->aiFlagWords[1] & ~kCreatureHoldBack;
    Builder_SpawnPieceCreatures(level.builder.get(), &level.world);
    const std::vector<CharacterInstance*> made = Made();
    ASSERT_EQ(made.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        const CharacterInstance& c = *made[i];
        const Case& k = cases[i];
        EXPECT_EQ(c.aiOptions[0], static_cast<float>(k.movement)) << i;
        EXPECT_EQ(c.aiOptions[1], static_cast<float>(k.reaction)) << i;
        EXPECT_EQ((c.aiFlagWords[1] & kCreatureHoldBack) != 0, k.holdsBack) << i;
        EXPECT_EQ(c.aiFlagWords[1] & ~kCreatureHoldBack, holdWord) << i;
        EXPECT_EQ(c.aiFlagWords[0], ownWord) << i << ": its own brain";
        EXPECT_EQ(c.aiBrainObjects[0], nullptr) << i;
        EXPECT_EQ(c.aiBrainObjects[1], nullptr) << i;
    }
    CharacterInstance& guarded = *made[1];
    // Configured once more with an object, the creature swaps its own-brain bit for the follow
    // bit, and both brain slots point to the object.
    Builder_ConfigureCreature(&guarded, 3.0f, 1.0f, false, &aiObject);
    EXPECT_EQ(guarded.aiFlagWords[0], (ownWord | kCreatureFollowsObject) & ~kCreatureOwnBrain);
    EXPECT_EQ(guarded.aiBrainObjects[0], &aiObject);
    EXPECT_EQ(guarded.aiBrainObjects[1], &aiObject);
}

} // namespace
