#include "game/gizmos/GizmoPuzzle.h"

#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/support/Hints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kPuzzleTypes[] = {{RegisterTestA, nullptr}, {GizPuzzle_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypePuzzle = 1;

std::vector<uint16_t> gRandoms;
size_t gNextRandom = 0;
std::vector<int32_t> gSounds;

class GizmoPuzzleTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kPuzzleTypes; }
    void SetUp() override
    {
        saved_ = gGizmoPuzzle;
        GizmoFixture::SetUp();
        gRandoms = {0, 0, 0, 0};
        gNextRandom = 0;
        gSounds.clear();
        gGizmoPuzzle.random = [] { return gRandoms[gNextRandom++ % gRandoms.size()]; };
        gGizmoPuzzle.playSound = [](int32_t sound, const float*) { gSounds.push_back(sound); };
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        gGizmoPuzzle = saved_;
    }
    GizmoManager* Puzzles() { return GizmoSys_GetManager(sys, kTypePuzzle); }
    GizmoPuzzle* Make(uint8_t kind)
    {
        auto* p = static_cast<GizmoPuzzle*>(GizmoManager::CreateGizmo(Puzzles(), &world, nullptr, 0, 0));
        p->SetKind(kind);
        p->Reset(&world);
        return p;
    }
    // Runs frames without input until the show is over and the pause has run out.
    void WaitForInput(GizmoPuzzle* p)
    {
        for (int i = 0; i < 200 && (p->state & (kPuzzleShowing | kPuzzlePaused)); ++i)
            GizmoPuzzle_Use(p, PuzzleInput{}, 0.05f);
    }
    void PointAt(GizmoPuzzle* p, int32_t cell)
    {
        p->cursorColumn = static_cast<int8_t>(cell % p->Columns());
        p->cursorRow = static_cast<int8_t>(cell / p->Columns());
    }
    bool Pick(GizmoPuzzle* p)
    {
        PuzzleInput select;
        select.select = true;
        return GizmoPuzzle_Use(p, select, 0.05f);
    }

private:
    GizmoPuzzleHooks saved_{};
};

TEST_F(GizmoPuzzleTest, ASequenceShowsFourDistinctCells)
{
    for (uint8_t kind : {kPuzzleSequence3, kPuzzleSequence2}) {
        for (std::vector<uint16_t> r : {std::vector<uint16_t>{0, 0, 0, 0}, {65535, 65535, 65535, 65535}, {40000, 1, 30000, 65000}}) {
            gRandoms = r;
            gNextRandom = 0;
            GizmoPuzzle* p = Make(kind);
            std::set<int> cells(p->sequence, p->sequence + 4);
            EXPECT_EQ(cells.size(), 4u);
            EXPECT_LT(*cells.rbegin(), kind == kPuzzleSequence2 ? 4 : 9);
            EXPECT_GE(*cells.begin(), 0);
            EXPECT_TRUE(p->state & kPuzzleShowing);
            EXPECT_EQ(p->Length(), 4);
        }
    }
    gRandoms = {0, 0, 0, 0};
    gNextRandom = 0;
    GizmoPuzzle* p = Make(kPuzzleSequence3);
    EXPECT_EQ(std::vector<int>(p->sequence, p->sequence + 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_STREQ(p->GetOutputName(0), "Solved");
    EXPECT_EQ(p->GetOutputName(1), nullptr);
}

TEST_F(GizmoPuzzleTest, TheShowPlaysEachStepOnceAndTheRightSequenceSolves)
{
    GizmoPuzzle* p = Make(kPuzzleSequence2);
    WaitForInput(p);
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), 169), 4);
    EXPECT_EQ(p->step, 0);
    for (int i = 0; i < 4; ++i) {
        PointAt(p, p->sequence[i]);
        Pick(p);
        // Picks while the timer runs are ignored.
        const int8_t step = p->step;
        PointAt(p, (p->sequence[i] + 1) % 4);
        Pick(p);
        EXPECT_EQ(p->step, step);
        EXPECT_FALSE(p->state & kPuzzleWrongEntry);
        for (int f = 0; f < 5; ++f)
            GizmoPuzzle_Use(p, PuzzleInput{}, 0.05f);
    }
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
    PointAt(p, (p->sequence[0] + 1) % 9);
    Pick(p);
    EXPECT_TRUE(p->state & kPuzzleWrongEntry);
    EXPECT_EQ(gSounds.back(), 171);
    for (int f = 0; f < 25; ++f)
        GizmoPuzzle_Use(p, PuzzleInput{}, 0.05f);
    EXPECT_TRUE(p->state & kPuzzleShowing);
    EXPECT_FALSE(p->state & kPuzzleWrongEntry);
}

TEST_F(GizmoPuzzleTest, CancellingDuringTheShowRestartsIt)
{
    GizmoPuzzle* p = Make(kPuzzleSequence3);
    for (int f = 0; f < 40; ++f)
        GizmoPuzzle_Use(p, PuzzleInput{}, 0.05f);
    ASSERT_GE(p->step, 1);
    PuzzleInput cancel;
    cancel.cancel = true;
    EXPECT_FALSE(GizmoPuzzle_Use(p, cancel, 0.05f));
    EXPECT_EQ(p->step, -1);
    EXPECT_TRUE(p->state & kPuzzleShowing);
    gSounds.clear();
    WaitForInput(p);
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), 169), 4); // every step shown again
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
    EXPECT_EQ(big->cursorColumn, 2);
}

TEST_F(GizmoPuzzleTest, LoadedPuzzlesAreSequencesAndProgressKeepsTheirBits)
{
    GizmoPuzzle* tiles = Make(kPuzzleSlidingTiles);
    GizmoPuzzle* small = Make(kPuzzleSequence2);
    Puzzles()->EndLoad(&world);
    EXPECT_EQ(tiles->Kind(), kPuzzleSequence3);
    EXPECT_EQ(small->Kind(), kPuzzleSequence2);
    GizmoProgress* progress = Puzzles()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    small->SetActive(0);
    Puzzles()->SaveProgress(&world, progress);
    small->SetActive(1);
    Puzzles()->LoadProgress(&world, progress);
    EXPECT_FALSE(small->flags & kGizmoActive);
    EXPECT_TRUE(tiles->flags & kGizmoActive);
    delete progress;
}

TEST_F(GizmoPuzzleTest, WithoutABookTheCharacterIsOfferedThePuzzleButNeverStartsIt)
{
    PuzzleUserHooks saved = gPuzzleUser;
    gPuzzleUser = PuzzleUserHooks{};
    static int selects[3];
    selects[0] = selects[1] = selects[2] = 0;
    gPuzzleUser.checkUseReach = [](PuzzleUser* c, GizmoPuzzle* p) { c->useTarget = p; };
    gPuzzleUser.selectBook = [](PuzzleUser* c, int32_t mode) {
        ++selects[mode];
        return c->carriesBook;
    };
    GizmoPuzzle* p = Make(kPuzzleSequence3);
    p->standPoint[2] = 0.3f;
    PuzzleUser c;
    c.feet[2] = 0.1f;
    for (int i = 0; i < 3; ++i) {
        c.usePressed = i > 0;
        GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
        EXPECT_EQ(c.useTarget, p);
        EXPECT_EQ(c.actionId, -1);
    }
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    c.usePressed = false;
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    EXPECT_TRUE(c.usePrompt); // what the "BOOKCASE_NEG" hint reads
    static PuzzleUser* player;
    player = &c;
    gPuzzleUser.player = [](int32_t slot) { return slot == 1 ? player : nullptr; };
    HintRecord neg{"BOOKCASE_NEG", "", nullptr, 5, 0, 0, 0.0f, 0.0f, 0, kHintPending, 0.0f, nullptr};
    HintRecord pos = neg;
    pos.name = "BOOKCASE_POS";
    EXPECT_EQ(GizmoPuzzle_HintApplies(&neg), 1);
    EXPECT_EQ(GizmoPuzzle_HintApplies(&pos), 0);
    neg.state = kHintOff;
    EXPECT_EQ(GizmoPuzzle_HintApplies(&neg), 0);
    EXPECT_EQ(selects[0], 1); // the first frame at the puzzle only
    EXPECT_GE(selects[2], 1); // asked to take a book out, none held

    c.carriesBook = c.holdsBook = true;
    c.usePressed = true;
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    EXPECT_EQ(c.actionId, 97);
    EXPECT_EQ(c.puzzle, p);
    EXPECT_EQ(c.facing, 32768); // the puzzle lies straight behind along -z
    c.input.cancel = true;
    GizmoPuzzle_UpdateCharacter(&world, &c, 0.05f);
    EXPECT_EQ(c.actionId, -1);
    gPuzzleUser = saved;
}
} // namespace
