/*
 * Checks the memory and tile puzzles frame by frame: the sequence shown, the picks, the cursor,
 * loading and progress, the stand point, the offer to a character and the drawing. The base
 * fixture sets up a level with a floor, known sounds and a fixed random seed, and its helpers
 * drive a puzzle through GizmoPuzzle_Use in steps of 0.05 s. PuzzleReader adds a player character
 * who can carry a book, and PuzzleDrawTest adds a scene that records what the manager draws.
 * Random seed, player slots, builder mode and target markers are globals, so whatever changes one
 * puts it back for the tests that follow.
 */
#include "game/gizmos/GizmoPuzzle.h"

#include "game/characters/ActionBlock.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharActionRoutines.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPuzzle.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoSoundTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/app/PermResources.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/hud/Hints.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSoundsScope_test.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kPuzzleTypes[] = {{RegisterTestA, nullptr}, {GizPuzzle_Register, nullptr}, {nullptr, nullptr}};
// The index of the puzzle's row in the table above; it must move with that row, since Puzzles()
// looks the manager up by it.
constexpr int32_t kTypePuzzle = 1;


// Base of the puzzle tests. SetUp leaves a floor, the five puzzle sounds and a seed in place, so
// Make gives a repeatable puzzle that is already showing its sequence.
class GizmoPuzzleTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kPuzzleTypes; }
    void SetUp() override
    {
        // Read before anything else can draw a random number, so that TearDown puts back the seed
        // the test started from.
        keptSeed_ = Game_GetRandomSeed();
        GizmoFixture::SetUp();
        // A seed whose next four draws each fall in the lowest share: the sequence 0, 1, 2, 3.
        Game_SetRandomSeed(kFirstCellsSeed);
        // A level floor at height 0 under every stand point.
        floor_.emplace();
        sounds_.emplace(std::initializer_list<int32_t>{kShow, kRight, kWrong, kDone, kCursor});
        ASSERT_TRUE(sounds_->ok());
    }
    void TearDown() override
    {
        // The base goes down first, while the sounds and the floor its puzzles used still exist;
        // then those two go in the reverse order of SetUp.
        GizmoFixture::TearDown();
        sounds_.reset();
        floor_.reset();
        Game_SetRandomSeed(keptSeed_);
    }
    // The puzzle draws its sequence from the game's global random numbers, so a test that needs
    // known cells sets this seed just before Make.
    static constexpr uint32_t kFirstCellsSeed = 877;
    static constexpr int32_t kShow = 169, kRight = 170, kWrong = 171, kDone = 172, kCursor = 173;
    // The puzzle sounds started since the last call, in order.
    std::vector<int32_t> Heard()
    {
        // Playing() gives the whole list, and heard_ counts the entries already handed out. With
        // heard_ at 4 and five entries, just the fifth is returned. The min keeps the start inside
        // the list should it be shorter than last time. Calling this and dropping the result is
        // how tests discard earlier sounds.
        std::vector<int32_t> all = sounds_->Playing();
        std::vector<int32_t> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(heard_, all.size())), all.end());
        heard_ = all.size();
        return fresh;
    }
    std::optional<FloorScene> floor_;
    std::optional<game::test::GameSounds> sounds_;
    size_t heard_ = 0;
    uint32_t keptSeed_ = 0;
    GizmoManager* Puzzles() { return GizmoSys_GetManager(sys, kTypePuzzle); }
    GizmoPuzzle* Make(uint8_t kind)
    {
        // The kind is set before Reset because Reset draws the sequence for the grid of that kind:
        // cells 0 to 3 for 2 x 2, 0 to 8 for 3 x 3.
        auto* p = static_cast<GizmoPuzzle*>(GizmoManager::CreateGizmo(Puzzles(), &world, nullptr, 0, 0));
        p->SetKind(kind);
        p->Reset(&world);
        return p;
    }
    // Runs frames without input until the show is over and the pause has run out.
    void WaitForInput(GizmoPuzzle* p)
    {
        // The limit of 200 frames, 10 s of puzzle time, keeps a show that never ends from hanging
        // the test; the expectations after the call then fail instead.
        for (int i = 0; i < 200 && (p->state & (kPuzzleShowing | kPuzzlePaused)); ++i)
            GizmoPuzzle_Use(p, PuzzleInput{}, 0.05f);
    }
    void PointAt(GizmoPuzzle* p, int32_t cell)
    {
        // The reverse of CursorCell: cell 5 of a three-column grid becomes column 2, row 1, and 1
        // * 3 + 2 gives 5 again. The cursor is written directly, so no frame passes and no cursor
        // sound mixes into what Heard returns.
        p->cursorColumn = static_cast<int8_t>(cell % p->Columns());
        p->cursorRow = static_cast<int8_t>(cell / p->Columns());
    }
    bool Pick(GizmoPuzzle* p)
    {
        // One frame with select pressed. The result is that of GizmoPuzzle_Use: false once the use
        // has ended.
        PuzzleInput select;
        select.select = true;
        return GizmoPuzzle_Use(p, select, 0.05f);
    }
};

TEST_F(GizmoPuzzleTest, ASequenceShowsFourDistinctCells)
{
    for (uint8_t kind : {kPuzzleSequence3, kPuzzleSequence2}) {
        for (uint32_t seed : {0u, 1u, kFirstCellsSeed, 40000u, 65535u}) {
            Game_SetRandomSeed(seed);
            GizmoPuzzle* p = Make(kind);
            // A set drops duplicates, so a size of 4 proves the cells distinct. On the 2 x 2 grid
            // this makes the sequence an ordering of all four cells.
            std::set<int> cells(p->sequence, p->sequence + 4);
            EXPECT_EQ(cells.size(), 4u);
            EXPECT_LT(*cells.rbegin(), kind == kPuzzleSequence2 ? 4 : 9);
            EXPECT_GE(*cells.begin(), 0);
            EXPECT_TRUE(p->state & kPuzzleShowing);
            EXPECT_EQ(p->Length(), 4);
        }
    }
    // The loop above has used up random numbers, so the seed is set again before the exact cells
    // are compared.
    Game_SetRandomSeed(kFirstCellsSeed);
    GizmoPuzzle* p = Make(kPuzzleSequence3);
    EXPECT_EQ(std::vector<int>(p->sequence, p->sequence + 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_STREQ(p->GetOutputName(0), "Solved");
    EXPECT_EQ(p->GetOutputName(1), nullptr);
}

TEST_F(GizmoPuzzleTest, TheShowPlaysEachStepOnceAndTheRightSequenceSolves)
{
    GizmoPuzzle* p = Make(kPuzzleSequence2);
    WaitForInput(p);
    const std::vector<int32_t> shown = Heard();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), kShow), 4);
    EXPECT_EQ(p->step, 0);
    for (int i = 0; i < 4; ++i) {
        PointAt(p, p->sequence[i]);
        Pick(p);
        // Picks while the timer runs are ignored.
        const int8_t step = p->step;
        // The next cell round the 2 x 2 grid, hence a wrong one: 3 wraps to 0. Had this pick
        // counted, it would have raised the wrong-entry flag or changed the step.
        PointAt(p, (p->sequence[i] + 1) % 4);
        Pick(p);
        EXPECT_EQ(p->step, step);
        EXPECT_FALSE(p->state & kPuzzleWrongEntry);
        // Five frames make 0.25 s, longer than the 0.2 s fade of a right pick, so the timer has
        // run out and the next pick counts.
        for (int f = 0; f < 5; ++f)
            GizmoPuzzle_Use(p, PuzzleInput{}, 0.05f);
    }
    // The last right pick does not solve the puzzle at once: the completed entry is celebrated
    // first. Up to 1.5 s is allowed for that.
    for (int f = 0; f < 30 && !(p->state & kPuzzleSolved); ++f)
        GizmoPuzzle_Use(p, PuzzleInput{}, 0.05f);
    EXPECT_EQ(p->GetOutput(0, 0), 1u);
    EXPECT_FALSE(p->flags & kGizmoActive);
    EXPECT_FALSE(GizmoPuzzle_Use(p, PuzzleInput{}, 0.05f)); // a solved, inactive puzzle ends the use
}

TEST_F(GizmoPuzzleTest, AWrongPickShowsTheSequenceAgain)
{
    GizmoPuzzle* p = Make(kPuzzleSequence3);
    WaitForInput(p);
    // One past the first cell of the sequence, wrapping from 8 to 0, so it is wrong whatever was
    // drawn.
    PointAt(p, (p->sequence[0] + 1) % 9);
    // Drops the sounds of the show, leaving the pick's own sound as the one thing the next call
    // can return.
    Heard();
    Pick(p);
    EXPECT_TRUE(p->state & kPuzzleWrongEntry);
    EXPECT_EQ(Heard(), (std::vector<int32_t>{kWrong}));
    // 1.25 s is enough for the wrong entry to finish flashing, yet short enough that the new show
    // is still running when the flags are read.
    for (int f = 0; f < 25; ++f)
        GizmoPuzzle_Use(p, PuzzleInput{}, 0.05f);
    EXPECT_TRUE(p->state & kPuzzleShowing);
    EXPECT_FALSE(p->state & kPuzzleWrongEntry);
}

TEST_F(GizmoPuzzleTest, CancellingDuringTheShowRestartsIt)
{
    GizmoPuzzle* p = Make(kPuzzleSequence3);
    // Two seconds bring the show past its first step. The assertion below makes sure of it, as a
    // cancel before then would not prove that the step goes back to -1.
    for (int f = 0; f < 40; ++f)
        GizmoPuzzle_Use(p, PuzzleInput{}, 0.05f);
    ASSERT_GE(p->step, 1);
    PuzzleInput cancel;
    cancel.cancel = true;
    EXPECT_FALSE(GizmoPuzzle_Use(p, cancel, 0.05f));
    EXPECT_EQ(p->step, -1);
    EXPECT_TRUE(p->state & kPuzzleShowing);
    // Forgets the steps heard before the cancel. The count of 4 below then belongs to the second
    // show alone and would fall short if the show resumed where it was broken off.
    Heard();
    WaitForInput(p);
    const std::vector<int32_t> again = Heard();
    EXPECT_EQ(std::count(again.begin(), again.end(), kShow), 4); // every step shown again
}

TEST_F(GizmoPuzzleTest, CursorMovesOneCellAFrameWithinItsGrid)
{
    GizmoPuzzle* small = Make(kPuzzleSequence2);
    WaitForInput(small);
    PuzzleInput right, down, both, leftUp;
    right.right = true;
    down.down = true;
    both.left = both.right = true;
    leftUp.left = leftUp.up = true;
    // A frame time of 0 moves the cursor without running any timer. Four moves each way are more
    // than the grid is wide or high, so the cursor ends at the last column and row whatever its
    // start.
    for (int i = 0; i < 4; ++i) {
        GizmoPuzzle_Use(small, right, 0.0f);
        GizmoPuzzle_Use(small, down, 0.0f);
    }
    EXPECT_EQ(small->cursorColumn, 1);
    EXPECT_EQ(small->cursorRow, 1);
    GizmoPuzzle_Use(small, both, 0.0f);
    EXPECT_EQ(small->cursorColumn, 1); // left and right together move nowhere
    GizmoPuzzle_Use(small, leftUp, 0.0f);
    EXPECT_EQ(small->cursorColumn, 0); // left with up moves left only
    EXPECT_EQ(small->cursorRow, 1);
    GizmoPuzzle* big = Make(kPuzzleSequence3);
    WaitForInput(big);
    for (int i = 0; i < 4; ++i)
        GizmoPuzzle_Use(big, right, 0.0f);
    // The same kind of push stops at column 2 here and at column 1 above: the limit comes from
    // Columns(), not from a fixed size.
    EXPECT_EQ(big->cursorColumn, 2);
}

TEST_F(GizmoPuzzleTest, LoadedPuzzlesAreSequencesAndProgressKeepsTheirBits)
{
    GizmoPuzzle* tiles = Make(kPuzzleSlidingTiles);
    GizmoPuzzle* small = Make(kPuzzleSequence2);
    // EndLoad turns a sliding-tile puzzle into a 3 x 3 sequence and leaves the sequence kinds
    // alone. Tests of sliding tiles therefore use Make without EndLoad.
    Puzzles()->EndLoad(&world);
    EXPECT_EQ(tiles->Kind(), kPuzzleSequence3);
    EXPECT_EQ(small->Kind(), kPuzzleSequence2);
    GizmoProgress* progress = Puzzles()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    // The puzzle is saved inactive, then made active, so that only LoadProgress can bring the
    // inactive state back. The other puzzle stays active throughout, which shows that each one has
    // its own bits.
    small->SetActive(0);
    Puzzles()->SaveProgress(&world, progress);
    small->SetActive(1);
    Puzzles()->LoadProgress(&world, progress);
    EXPECT_FALSE(small->flags & kGizmoActive);
    EXPECT_TRUE(tiles->flags & kGizmoActive);
    // CreateProgress hands the record over to the caller, who must delete it.
    delete progress;
}

// A player character at a puzzle, its record updated by the puzzle and written back to it.
struct PuzzleReader {
    // Empties the player slots and puts this character in slot 1, so the hint condition, which
    // looks through the slots, can find no other player. The book gets the ability bit by which it
    // is later selected as the best item.
    PuzzleReader()
    {
        LinkRecord_Init(&ch.typeBlock.useLink);
        ch.stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
        Character_SetAction(&ch.typeBlock.action, -1);
        Character_InitItemSlots(Character_ItemArea(&ch));
        std::memcpy(keptSlots, PlayerSlots, sizeof keptSlots);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        PlayerSlots[1] = &ch;
        bookType.abilities = 1u << 11;
        bookType.hold.locatorId = 3;
        book.type = &bookType;
    }
    // Without this the global slots would keep a pointer to a character that no longer exists.
    ~PuzzleReader() { std::memcpy(PlayerSlots, keptSlots, sizeof keptSlots); }
    // A copy would hold pointers into the original, such as the book's type, and would put the
    // player slots back a second time.
    PuzzleReader(const PuzzleReader&) = delete;
    PuzzleReader& operator=(const PuzzleReader&) = delete;
    // The book given to the character to carry.
    ItemSlot* GiveBook() { return Character_AddItem(&ch, &book, 0, 0, 0, 0.0f, 0); }
    CharacterInstance ch;
    ItemType bookType;
    GizItem book;
    CharacterInstance* keptSlots[kMaxPlayers];
};

TEST_F(GizmoPuzzleTest, WithoutABookTheCharacterIsOfferedThePuzzleButNeverStartsIt)
{
    PuzzleReader reader;
    GizmoPuzzle* p = Make(kPuzzleSequence3);
    // The feet are put at z 0.1, 0.2 from this stand point, which is near enough for the puzzle to
    // be offered.
    p->standPoint[2] = 0.3f;
    PuzzleUser c;
    c.character = &reader.ch;
    c.active = true;
    c.feet[2] = 0.1f;
    for (int i = 0; i < 3; ++i) {
        // Use is pressed from the second frame on, when the puzzle has already been offered. The
        // action must still stay at -1, since no book is carried.
        c.usePressed = i > 0;
        GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
        EXPECT_EQ(c.useTarget, p);
        EXPECT_EQ(c.actionId, -1);
    }
    EXPECT_EQ(reader.ch.typeBlock.useLink.requestedObject, Gizmo_Handle(p)) << "offered through the use links";
    EXPECT_EQ(Character_GetHeldItem(&reader.ch), nullptr) << "asked to take a book out, none carried";
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    c.usePressed = false;
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    EXPECT_TRUE(c.usePrompt); // what the "BOOKCASE_NEG" hint reads
    // The hint condition receives just the hint and finds the player through PlayerSlots, so the
    // results in the record must be written back to the character before it is asked.
    Character_TakePuzzleUser(&reader.ch, c);
    HintRecord neg{"BOOKCASE_NEG", "", nullptr, 5, 0, 0, 0.0f, 0.0f, 0, kHintPending, 0.0f, nullptr};
    HintRecord pos = neg;
    pos.name = "BOOKCASE_POS";
    EXPECT_EQ(GizmoPuzzle_HintApplies(&neg), 1);
    EXPECT_EQ(GizmoPuzzle_HintApplies(&pos), 0);
    // The player still stands at the puzzle, so the hint's own state is what makes the answer 0.
    neg.state = kHintOff;
    EXPECT_EQ(GizmoPuzzle_HintApplies(&neg), 0);

    // With a book carried and in the hand the puzzle starts.
    ItemSlot* book = reader.GiveBook();
    ASSERT_NE(book, nullptr);
    // The test fills the record by hand, so giving the character the book does not set these
    // marks; they have to be kept in step with it here.
    c.carriesBook = c.holdsBook = true;
    c.usePressed = true;
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    EXPECT_EQ(c.actionId, 97);
    EXPECT_EQ(c.puzzle, p);
    // Angles are 16-bit with 65536 to a full turn, so 32768 is half a turn.
    EXPECT_EQ(c.facing, 32768); // the puzzle lies straight behind along -z
    // Until the puzzle animation is current the puzzle neither runs nor ends.
    c.input.cancel = true;
    c.animPending = true;
    // Cancel stays pressed in both frames below. The first must leave action and timer untouched
    // because the animation is pending; the second, with that mark cleared, lets the same cancel
    // end the use.
    const float timer = c.actionTimer;
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    EXPECT_EQ(c.actionId, 97);
    EXPECT_FLOAT_EQ(c.actionTimer, timer);
    EXPECT_EQ(Character_GetHeldItem(&reader.ch), book) << "the book is taken out at once while reading";
    c.animPending = false;
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    EXPECT_EQ(c.actionId, -1);
}

TEST_F(GizmoPuzzleTest, TheStandPointSitsOnTheGroundAndFollowsThePlacement)
{
    // A floor through the origin rising toward +z, its normal (0, 0.8, -0.6).
    floor_.reset();
    floor_.emplace(0.0f, std::atan2(0.6f, 0.8f));
    GizmoPuzzle* p = Make(kPuzzleSequence3);
    const float at[3] = {1.0f, 3.0f, 2.0f};
    // The position has to be in place before Reset, which puts the stand point on the ground and
    // takes its offset from the position.
    std::memcpy(p->position, at, sizeof at);
    p->standPoint[0] = 1.0f;
    p->standPoint[2] = 4.0f;
    p->Reset(&world);
    // On a plane with normal (0, 0.8, -0.6) the height is 0.75 * z, so z = 4 gives 3; the point is
    // kept 0.005 above that. The offset from the puzzle at (1, 3, 2) is then (0, 0.005, 2).
    EXPECT_NEAR(p->standPoint[1], 3.005f, 1e-4f) << "just above the ground, 4 along z";
    EXPECT_EQ(p->groundYaw, 32768) << "the slope faces -z";
    // The normal leans by atan(0.6 / 0.8), 36.87 degrees, which is about 6710 of the 65536 units
    // in a turn.
    EXPECT_NEAR(p->groundPitch, 6710, 2) << "leaning by the normal's angle from the vertical";
    // Moved and turned a quarter, the stand point keeps its place beside the puzzle.
    const float moved[3] = {10.0f, 0.0f, 0.0f};
    std::memcpy(p->position, moved, sizeof moved);
    p->angleY = 16384;
    p->OnPlacementChanged();
    // A quarter turn carries the offset of 2 from z over to x. The absolute value leaves open to
    // which side, and the height offset of 0.005 is unaffected by the turn.
    EXPECT_NEAR(std::fabs(p->standPoint[0] - 10.0f), 2.0f, 1e-4f);
    EXPECT_NEAR(p->standPoint[2], 0.0f, 1e-4f);
    EXPECT_NEAR(p->standPoint[1], 3.005f - 3.0f, 1e-4f);

    // Without ground the point waits at the no-ground height until the ground can be probed.
    floor_.reset();
    p->Reset(&world);
    EXPECT_EQ(p->standPoint[1], kPuzzleNoGround);
    static_cast<GizmoPuzzleManager*>(Puzzles())->PostUpdate(&world, 0.05f);
    EXPECT_EQ(p->standPoint[1], kPuzzleNoGround) << "not before the ground is ready";
    // The first PostUpdate ran without a floor and had to leave the marker value alone. With a
    // floor at -1 the next one finds ground and places the point at -1 + 0.005.
    floor_.emplace(-1.0f);
    static_cast<GizmoPuzzleManager*>(Puzzles())->PostUpdate(&world, 0.05f);
    EXPECT_NEAR(p->standPoint[1], -0.995f, 1e-4f);

    // On a moving object the puzzle takes the object's placement and its points follow.
    SceneSpecial object;
    ObjectLink_AttachSpecial(p, object, false);
    ASSERT_NE(p->objectLink, nullptr);
    object.MoveTo(30.0f, 0.0f, 0.0f);
    // Taken after the object moved but before PostUpdate, so it is the offset beside the old
    // position; the same offset must hold at the new one.
    const float standBefore = p->standPoint[0] - p->position[0];
    static_cast<GizmoPuzzleManager*>(Puzzles())->PostUpdate(&world, 0.05f);
    EXPECT_FLOAT_EQ(p->position[0], 30.0f);
    EXPECT_NEAR(p->standPoint[0] - p->position[0], standBefore, 1e-4f);
    // The object is a local of this test while the puzzle lives on until TearDown, so the link is
    // freed before the object goes.
    ObjectLink_Free(p);

    // The approach step draws a user toward the stand point.
    PuzzleUser c;
    EXPECT_EQ(GizmoPuzzle_ApproachStep(&c), 0) << "no puzzle in use";
    c.puzzle = p;
    c.feet[0] = p->standPoint[0] - 1.0f;
    c.feet[2] = p->standPoint[2] + 0.5f;
    EXPECT_EQ(GizmoPuzzle_ApproachStep(&c), 1);
    // Five times the distance on each axis: 1 to go on x gives 5, and -0.5 on z gives -2.5.
    EXPECT_FLOAT_EQ(c.velocity[0], 5.0f);
    EXPECT_FLOAT_EQ(c.velocity[2], -2.5f);
    EXPECT_EQ(Puzzles()->DrawPreview(p, nullptr, 0, 0, 0, 1.0f, 0, 0, 0), 1u);
    EXPECT_EQ(Puzzles()->DrawPreview(nullptr, nullptr, 0, 0, 0, 1.0f, 0, 0, 0), 0u);
}

TEST_F(GizmoPuzzleTest, LoadingFindsAndHidesTheCellSpecialsAndListsTheBookcaseSounds)
{
    // The level has the third cell's model and the glow; the bookcase sounds are resident samples.
    LevelSpecials specials{world};
    KuboSpecial* const cell = specials.Add("Ac_3");
    KuboSpecial* const glow = specials.Add("Ac_Glow");
    // Shares the "Ac_" prefix without being one of the puzzle's names, to show that specials are
    // matched by full name and others stay visible.
    KuboSpecial* const other = specials.Add("Ac_Other");
    const char* const kSounds[] = {"Bkcase_Glow", "Bkcase_Select", "Bkcase_Negative", "Bkcase_Complete",
                                   "Bkcase_Cursor"};
    SoundRig sound;
    sound.Start({"none", kSounds[0], kSounds[1], kSounds[2], kSounds[3], kSounds[4]});
    auto* m = static_cast<GizmoPuzzleManager*>(Puzzles());
    m->BeginLoad(&world);
    // The names count from 1 and the array from 0, so "Ac_3" belongs at index 2. Names the level
    // lacks leave a null pointer.
    EXPECT_EQ(m->cellSpecials[2], cell);
    EXPECT_EQ(m->cellSpecials[0], nullptr);
    EXPECT_EQ(m->targetSpecial, nullptr);
    EXPECT_EQ(m->glowSpecial, glow);
    EXPECT_EQ(cell->object->IsVisible(), 0) << "hidden until drawn";
    EXPECT_EQ(glow->object->IsVisible(), 0);
    EXPECT_NE(other->object->IsVisible(), 0) << "not the puzzle's";
    m->PreloadSounds(&world, 0, 0, 0);
    std::vector<int32_t> listed, wanted;
    for (int32_t i = 0; i < world.levelSfx.count; ++i)
        listed.push_back(world.levelSfx.entries[i].sample);
    for (const char* name : kSounds)
        wanted.push_back(sound.Index(name));
    // Comparing whole lists checks the order as well, and that nothing was listed twice or besides
    // the five samples.
    EXPECT_EQ(listed, wanted);
    sound.Stop();
}

TEST_F(GizmoPuzzleTest, SlidingTilesMoveIntoTheEmptyCellAndSolveWhenInOrder)
{
    GizmoPuzzle* p = Make(kPuzzleSlidingTiles);
    // One move from solved: tiles 0 to 6 are in place, cell 7 is empty and tile 7 waits in cell 8.
    const uint8_t layout[9] = {0, 1, 2, 3, 4, 5, 6, kPuzzleNoTile, 7};
    std::memcpy(p->cells, layout, sizeof layout);
    // The puzzle tracks the empty cell apart from the cells, so both must be set to agree.
    p->emptyCell = 7;
    PuzzleInput none, up, both, right;
    up.up = true;
    both.left = both.right = true;
    right.right = true;
    GizmoPuzzle_Use(p, both, 0.05f);
    EXPECT_EQ(p->movingTile, kPuzzleNoTile) << "left and right together move nothing";
    p->emptyCell = 1; // the top row: nothing lies above
    GizmoPuzzle_Use(p, up, 0.05f);
    EXPECT_EQ(p->movingTile, kPuzzleNoTile);
    p->emptyCell = 7;
    // A direction names the neighbour of the empty cell whose tile moves in. Right of cell 7 is
    // cell 8, so tile 7 travels from 8 to 7, that is, to the left.
    GizmoPuzzle_Use(p, right, 0.05f);
    ASSERT_EQ(p->movingTile, 7);
    EXPECT_EQ(p->moveSource, 8);
    EXPECT_EQ(p->step, 7);
    GizmoPuzzle_Use(p, up, 0.1f); // input while the tile slides is ignored
    EXPECT_EQ(p->moveSource, 8);
    // The slide lasts 0.2 s and two frames of 0.1 s complete it. Only then do the cells change
    // hands, the empty cell become 8 and the order get checked.
    GizmoPuzzle_Use(p, none, 0.1f);
    EXPECT_EQ(p->cells[7], 7);
    EXPECT_EQ(p->cells[8], kPuzzleNoTile);
    EXPECT_EQ(p->emptyCell, 8);
    EXPECT_TRUE(p->state & kPuzzleSolved);
    EXPECT_EQ(p->GetOutput(0, 0), 1u);
    EXPECT_TRUE(p->flags & kGizmoActive) << "it celebrates for 0.2 s first";
    GizmoPuzzle_Use(p, none, 0.25f);
    EXPECT_FALSE(p->flags & kGizmoActive);
    PuzzleInput select;
    select.select = true;
    EXPECT_FALSE(GizmoPuzzle_Use(p, select, 0.05f)) << "a solved, inactive puzzle ends its use";
}

TEST_F(GizmoPuzzleTest, CharactersBusyOrWaitingOnTheNetworkAreHandledApart)
{
    PuzzleReader reader;
    ItemSlot* book = reader.GiveBook();
    ASSERT_NE(book, nullptr);
    // The book in the hand since an earlier frame.
    auto hold = [&] {
        // A failed assertion here leaves just the lambda, not the test, so the caller carries on.
        // The flag is cleared because a book taken out this very frame is not the case wanted.
        ASSERT_NE(Character_SelectBestItem(&reader.ch, 1u << 11, 0, 0, 0, 0, 1), nullptr);
        ASSERT_EQ(book->state, kSlotHeld);
        book->flags &= ~kSlotTakenOutThisFrame;
    };
    // The offer is read from the character's use link and nothing here clears it, so the checks
    // that expect no offer have to come before the one that expects it.
    auto offered = [&] { return reader.ch.typeBlock.useLink.requestedObject != nullptr; };
    PuzzleUser c;
    c.character = &reader.ch;
    c.feet[0] = 50.0f; // far from every puzzle
    c.heldCannotBeTakenOut = true;
    hold();
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    EXPECT_NE(book->state, kSlotHeld) << "away from puzzles an item that cannot be taken out is put away";

    hold();
    c.netWaitForPuzzle = true;
    c.actionId = 94;
    // The wait has 0.08 s left: the first frame of 0.05 s leaves 0.03 and the second uses it up,
    // ending both the action and the waiting mark.
    c.actionTimer = 0.08f;
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    EXPECT_EQ(book->state, kSlotHeld) << "not while waiting";
    EXPECT_EQ(c.actionId, 94);
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    EXPECT_EQ(c.actionId, -1) << "the wait ran out";
    EXPECT_FALSE(c.netWaitForPuzzle);

    GizmoPuzzle* p = Make(kPuzzleSequence3);
    c = PuzzleUser{};
    c.character = &reader.ch;
    c.actionId = 144; // shrugging
    // Set beforehand because an ordinary update works this mark out anew each frame; finding it
    // still set shows the busy character was skipped.
    c.atPuzzle = true;
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    EXPECT_TRUE(c.atPuzzle) << "left alone";
    EXPECT_FALSE(offered());
    c.actionId = -1;
    // Builder mode is a global, so it is put back right after the one call that needs it, before
    // any expectation.
    const int32_t keptMode = gBuilderMode;
    gBuilderMode = 1;
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    gBuilderMode = keptMode;
    EXPECT_FALSE(offered()) << "building the level offers nothing";
    // A character waiting to start on the network starts without pressing use.
    c.netWaitForPuzzle = true;
    // Long enough that the wait cannot run out in this frame. Use is not pressed in the fresh
    // record, so the start comes from the waiting mark.
    c.actionTimer = 5.0f;
    c.carriesBook = c.holdsBook = true;
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    EXPECT_TRUE(offered());
    EXPECT_EQ(c.actionId, 97);
    EXPECT_EQ(c.puzzle, p);
    EXPECT_FALSE(c.netWaitForPuzzle);
}

// What the puzzle manager drew: cells with their light, overlays with their opacity and size.
struct DrawnSpecial {
    int special;
    float at[3];
    float value;
    float scale;
};
// Both lists grow with each Draw until a test clears them, so a test that draws twice and looks at
// one list must empty it in between.
std::vector<DrawnSpecial> gCellsDrawn, gOverlaysDrawn;
// The level's pieces drawn through the engine: 0 to 8 the cells, 9 the glow,
// 10 the target and 11 the game's use marker.
class PuzzleDrawTest : public GizmoPuzzleTest {
public:
    // These numbers follow the order in which SetUp asks the scene for pieces; changing that order
    // means changing them too.
    static constexpr int32_t kGlow = 9, kTarget = 10, kMarker = 11;
    void SetUp() override
    {
        GizmoPuzzleTest::SetUp();
        gCellsDrawn.clear();
        gOverlaysDrawn.clear();
        markers = 0;
        auto* m = static_cast<GizmoPuzzleManager*>(Puzzles());
        for (int i = 0; i < 9; ++i)
            m->cellSpecials[i] = scene.Piece();
        m->glowSpecial = scene.Piece();
        m->targetSpecial = scene.Piece();
        KuboSpecial* const marker = scene.Piece();
        // Only the first cell gets a size, as the manager takes the measure of the whole grid from
        // it: 1.5 wide and 1.2 high.
        RySpecial* cell = LitDrawScene::EngineOf(m->cellSpecials[0]);
        const float lo[3] = {-0.25f, -0.2f, 0.0f}, hi[3] = {0.25f, 0.2f, 0.0f}; // a cell 0.5 wide, 0.4 high
        std::memcpy(cell->extentA, lo, sizeof lo);
        std::memcpy(cell->extentB, hi, sizeof hi);
        keptMarkers_ = gTargetMarkers;
        gTargetMarkers = TargetMarkers{};
        gTargetMarkers.markers[0].special = marker->object->drawn.special;
    }
    void TearDown() override
    {
        gTargetMarkers = keptMarkers_;
        GizmoPuzzleTest::TearDown();
    }
    // The manager's draw, its pieces' draws added to the lists.
    void Draw()
    {
        Puzzles()->Draw(&world, 0.0f);
        for (const LitDraw& d : scene.Draws()) {
            const DrawnSpecial drawn{d.piece, {d.at[0], d.at[1], d.at[2]}, d.opacity, d.scale};
            if (d.piece == kMarker)
                ++markers;
            else
                (d.piece < kGlow ? gCellsDrawn : gOverlaysDrawn).push_back(drawn);
        }
        // Emptied after sorting, or the next Draw would add the same pieces to the lists again.
        scene.Clear();
    }
    LitDrawScene scene;
    TargetMarkers keptMarkers_;
    int markers = 0;
};

TEST_F(PuzzleDrawTest, TheShownCellPulsesWithItsGlowAndTheCursorTargetWaitsForInput)
{
    GizmoPuzzle* p = Make(kPuzzleSequence3);
    p->position[1] = 1.0f;
    // The lit cell is looked up as sequence[step], so these two lines choose cell 4, the middle
    // one, for the light.
    p->sequence[0] = 4;
    p->step = 0;
    p->timer = 0.675f; // a quarter into the step
    Draw();
    ASSERT_EQ(gCellsDrawn.size(), 9u);
    // Cells are 0.5 apart across and 0.4 down, with cell 4 at the puzzle's position (0, 1, 0).
    // Cell 0 is one place left and one up, at (-0.5, 1.4).
    EXPECT_FLOAT_EQ(gCellsDrawn[0].at[0], -0.5f) << "cell 0: the upper left";
    EXPECT_FLOAT_EQ(gCellsDrawn[0].at[1], 1.4f);
    EXPECT_FLOAT_EQ(gCellsDrawn[8].at[0], 0.5f);
    EXPECT_FLOAT_EQ(gCellsDrawn[8].at[1], 0.6f);
    EXPECT_EQ(gCellsDrawn[4].special, 4);
    const float pulse = 0.75f * (1.0f - std::sin(3.14159265f / 4.0f));
    EXPECT_NEAR(GizmoPuzzle_CellLight(p, 4), pulse, 1e-4f);
    EXPECT_FLOAT_EQ(GizmoPuzzle_CellLight(p, 0), 0.0f) << "the others are dark while showing";
    ASSERT_EQ(gOverlaysDrawn.size(), 1u) << "one glow, no target while the sequence shows";
    EXPECT_EQ(gOverlaysDrawn[0].special, 9);
    EXPECT_FLOAT_EQ(gOverlaysDrawn[0].at[0], 0.0f) << "over cell 4";
    EXPECT_NEAR(gOverlaysDrawn[0].scale, 6.56168f * 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(gOverlaysDrawn[0].at[2], -0.0005f) << "just in front of the cell";
    EXPECT_EQ(markers, 1);

    // Waiting for input: the target marker at full size over the cursor's cell.
    p->state &= ~kPuzzleShowing;
    p->timer = 0.0f;
    p->cursorColumn = 2;
    p->cursorRow = 0;
    gOverlaysDrawn.clear();
    Draw();
    ASSERT_EQ(gOverlaysDrawn.size(), 1u);
    EXPECT_EQ(gOverlaysDrawn[0].special, 10);
    EXPECT_FLOAT_EQ(gOverlaysDrawn[0].at[0], 0.5f);
    EXPECT_FLOAT_EQ(gOverlaysDrawn[0].at[1], 1.4f);
    EXPECT_NEAR(gOverlaysDrawn[0].scale, 6.56168f * 0.5f, 1e-4f);
    // Solved and inactive: no target, no use marker.
    p->state |= kPuzzleSolved;
    p->SetActive(0);
    gOverlaysDrawn.clear();
    Draw();
    EXPECT_TRUE(gOverlaysDrawn.empty());
    // The count runs over all draws: one from each of the first two, none from this third.
    EXPECT_EQ(markers, 2);
}

TEST_F(PuzzleDrawTest, LightsAndTheTargetFollowThePicks)
{
    GizmoPuzzle* p = Make(kPuzzleSequence2);
    p->state &= ~kPuzzleShowing;
    // A right pick is marked in correctCells while it fades in. With 0.1 s of the 0.2 s fade gone
    // the light is 0.5 * 0.75 = 0.375.
    p->correctCells = 1u << 2;
    p->timer = 0.1f;
    EXPECT_FLOAT_EQ(GizmoPuzzle_CellLight(p, 2), 0.375f) << "half faded in";
    EXPECT_FLOAT_EQ(GizmoPuzzle_CellLight(p, 1), 0.0f);
    GizmoPuzzle_Use(p, PuzzleInput{}, 0.2f);
    // Once the timer runs out the cell's bit is set in litCells, and its light stays at 0.75 with
    // no timer running.
    EXPECT_TRUE(p->litCells & (1u << 2)) << "the fade is over";
    EXPECT_FLOAT_EQ(GizmoPuzzle_CellLight(p, 2), 0.75f);
    EXPECT_FLOAT_EQ(GizmoPuzzle_TargetScale(p), 1.0f);
    p->state |= kPuzzleWrongEntry;
    p->timer = 0.5f;
    EXPECT_FLOAT_EQ(GizmoPuzzle_CellLight(p, 0), 0.0f) << "every cell pulses, dark half way";
    p->timer = 0.75f;
    EXPECT_GT(GizmoPuzzle_CellLight(p, 3), 0.0f);
    EXPECT_NEAR(GizmoPuzzle_TargetScale(p), 2.0f, 1e-5f) << "the target pulses up to twice its size";
    p->state &= ~kPuzzleWrongEntry;
    p->state |= kPuzzlePaused;
    p->timer = 0.25f;
    // Half of the 0.5 s pause is over, so the marker has grown to half its size.
    EXPECT_FLOAT_EQ(GizmoPuzzle_TargetScale(p), 0.5f);
    p->state = (p->state & ~kPuzzlePaused) | kPuzzleComplete;
    p->timer = 0.3f;
    EXPECT_FLOAT_EQ(GizmoPuzzle_TargetScale(p), 0.3f);

    // A 2 x 2 grid draws no cells of its own: only the glow of its lit cell, at the upper-left places.
    p->state &= ~kPuzzleComplete;
    p->timer = 0.0f;
    Draw();
    EXPECT_TRUE(gCellsDrawn.empty());
    ASSERT_EQ(gOverlaysDrawn.size(), 2u); // the glow of cell 2 and the target
    EXPECT_EQ(gOverlaysDrawn[0].special, 9);
    // A 2 x 2 grid uses the places of the 3 x 3 layout, so its cell 2 sits where a 3 x 3 puzzle
    // has cell 3.
    EXPECT_FLOAT_EQ(gOverlaysDrawn[0].at[0], -0.5f) << "cell 2 of 2 x 2: column 0, row 1";
    EXPECT_FLOAT_EQ(gOverlaysDrawn[0].at[1], 0.0f);
}

TEST_F(PuzzleDrawTest, ASlidingTileIsDrawnBetweenItsCells)
{
    GizmoPuzzle* p = Make(kPuzzleSlidingTiles);
    const uint8_t layout[9] = {0, 1, 2, 3, 4, 5, 6, kPuzzleNoTile, 7};
    std::memcpy(p->cells, layout, sizeof layout);
    p->emptyCell = 7;
    PuzzleInput right;
    right.right = true;
    // A frame time of 0 starts the slide without advancing it, which makes the next 0.1 s exactly
    // half of its 0.2 s.
    GizmoPuzzle_Use(p, right, 0.0f);
    GizmoPuzzle_Use(p, PuzzleInput{}, 0.1f); // half way
    Draw();
    ASSERT_EQ(gCellsDrawn.size(), 8u) << "seven resting tiles and the moving one";
    // The moving tile is drawn after the resting ones. Its model goes by the tile's number, 7, not
    // by the cell it comes from.
    const DrawnSpecial& moving = gCellsDrawn.back();
    EXPECT_EQ(moving.special, 7);
    // Cell 8 lies at x 0.5 and cell 7 at x 0, so half way is 0.25; both are in the bottom row, at
    // y -0.4.
    EXPECT_NEAR(moving.at[0], 0.25f, 1e-5f) << "eased half way from cell 8 to cell 7";
    EXPECT_NEAR(moving.at[1], -0.4f, 1e-5f);
}

TEST_F(PuzzleDrawTest, NewPuzzlesTakeTheGridAndAUniqueNameAndClonesKeepTheirPointsBesideThem)
{
    const float at[3] = {2.0f, 0.0f, 0.0f};
    auto* p = static_cast<GizmoPuzzle*>(Puzzles()->NewGizmo(&world, at, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->gridMin[0], -0.75f) << "the first cell's box, x and y tripled";
    EXPECT_FLOAT_EQ(p->gridMax[1], 0.6f);
    EXPECT_FLOAT_EQ(p->gridMax[2], 0.0f);
    // Searching backwards from position 0 can match only at the start, so this tests that the name
    // begins with "puzzle".
    EXPECT_EQ(std::string(p->name).rfind("puzzle", 0), 0u) << p->name;
    delete p;

    GizmoPuzzle* t = Make(kPuzzleSequence2);
    t->spare = 0.5f;
    t->standPoint[0] = t->position[0];
    t->standPoint[2] = t->position[2] + 1.0f; // one unit along +z of the template
    const float there[3] = {10.0f, 0.0f, 5.0f};
    auto* c = static_cast<GizmoPuzzle*>(Puzzles()->CloneGizmo(&world, t, there, 0, 16384, 0, 0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Kind(), kPuzzleSequence2);
    EXPECT_FLOAT_EQ(c->spare, 0.5f);
    EXPECT_FLOAT_EQ(c->position[0], 10.0f);
    // The template's offset of one unit along z turns with the clone and ends up along x, to
    // either side; z is then the clone's own 5.
    EXPECT_NEAR(std::fabs(c->standPoint[0] - 10.0f), 1.0f, 1e-4f) << "turned a quarter with the clone";
    EXPECT_NEAR(c->standPoint[2], 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(t->standPoint[2], t->position[2] + 1.0f) << "the template is left as it was";
}

// The game's character side: a character record at a puzzle is offered it through its use links and
// prompted, so "BOOKCASE_NEG" applies to it; without a book it never starts.
TEST_F(GizmoPuzzleTest, ACharacterRecordAtAPuzzleIsOfferedItThroughTheGamesOwnServices)
{
    CharacterInstance* keptSlots[kMaxPlayers];
    std::memcpy(keptSlots, PlayerSlots, sizeof keptSlots);
    // The other slots are emptied so that the hint condition below depends on this one character.
    std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);

    GizmoPuzzle* p = Make(kPuzzleSequence3);
    auto ch = std::make_unique<CharacterInstance>();
    UseLinkRecord& link = ch->typeBlock.useLink;
    ch->stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
    ch->scaledRadius = 0.4f;
    ch->position[2] = 0.2f;
    ch->typeBlock.action.id = -1;
    GamePadState pad;
    pad.requested = 0x20;
    ch->typeBlock.control = &pad;
    PlayerSlots[0] = ch.get();

    Character_UpdatePuzzleUseOf(&world, ch.get());
    EXPECT_EQ(link.requestedObject, Gizmo_Handle(p)) << "offered through the use links";
    EXPECT_EQ(UseInfo_Kind(link.requestedInfo), GLOW_GIZPUZZLE);
    pad.requested = 0;
    Character_UpdatePuzzleUseOf(&world, ch.get());
    PuzzleUser view;
    Character_FillPuzzleUser(ch.get(), &view);
    EXPECT_EQ(view.useTarget, p);
    EXPECT_TRUE(view.atPuzzle);
    EXPECT_TRUE(view.usePrompt);
    HintRecord neg{"BOOKCASE_NEG", "", nullptr, 5, 0, 0, 0.0f, 0.0f, 0, kHintPending, 0.0f, nullptr};
    EXPECT_EQ(GizmoPuzzle_HintApplies(&neg), 1);
    pad.requested = 0x20;
    // Runs the character's action routines with the same pad request as at the first offer;
    // without a book they must not start action 97.
    CharAction_RunRoutines(&world, ch.get());
    EXPECT_NE(ch->typeBlock.action.id, 97) << "no book, no puzzle";
    float rates[3] = {};
    EXPECT_EQ(Character_PuzzleActionMove(ch.get(), 0, &pad, 0.0f, rates), 0u) << "no puzzle in use";
    // In the action on the puzzle, the movement draws the character to the stand point.
    ch->typeBlock.action.id = 97;
    // Action and puzzle are set by hand, which passes over the need for a book and tests the
    // movement by itself.
    ch->actionGizmo = Gizmo_Handle(p);
    EXPECT_EQ(Character_PuzzleActionMove(ch.get(), 0, &pad, 0.0f, rates), kActionHandled);
    EXPECT_NEAR(ch->desiredVelocity[2], 5.0f * (p->standPoint[2] - 0.2f), 1e-5f);
    // The action is ended again so that the update below treats the character as free.
    ch->typeBlock.action.id = -1;

    // Away from it the marks go.
    ch->position[0] = 20.0f;
    // link is a reference, so this wipes the record inside the character and with it the earlier
    // offer.
    link = UseLinkRecord{};
    pad.requested = 0;
    Character_UpdatePuzzleUseOf(&world, ch.get());
    Character_FillPuzzleUser(ch.get(), &view);
    EXPECT_FALSE(view.atPuzzle || view.usePrompt);
    EXPECT_EQ(GizmoPuzzle_HintApplies(&neg), 0);

    // The character is freed at the end of this scope, so the slots must stop pointing to it.
    std::memcpy(PlayerSlots, keptSlots, sizeof keptSlots);
}
} // namespace
