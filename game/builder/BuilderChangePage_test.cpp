/*
 * Drives the change page through single button presses on a small level and checks what happens to
 * the targeted gizmo. Each test sets the target and the page cursor by hand, presses accept, then
 * looks at the return value, the number of listed gizmos and the player state. A return of 1
 * stands for a replaced piece, 0 for an untouched level.
 */
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"

namespace {

// Pieces 1-3 form category 4; their templates are listed.
struct ChangeFixture : BuilderPageFixture {

    // The templates must be listed, since the page skips pieces without a palette node. With
    // pieces 1 to 3 in the category, cursor 0 is piece 1 and cursor 2 is piece 3.
    void SetUp() override
    {
        BuilderPageFixture::SetUp();
        ListTemplates();
        for (int32_t i = 1; i <= 3; ++i)
            pieces[i].category = 4;
        builder->playerState[0] = kBuilderStateChange;
    }
    int32_t Press(uint32_t button)
    {
        // The button is down for exactly one update and cleared afterwards, so no press leaks into
        // the next call.
        pressed = button;
        const int32_t r = Builder_ChangePageUpdate(builder.get(), &world, Player(0));
        pressed = 0;
        return r;
    }
};

TEST_F(ChangeFixture, ChoosingThePlacedPieceChangesNothing)
{
    GizmoBase* g = Place(2, 1.0f, 0.0f, 1.0f);
    builder->targetGizmo[0] = g;
    builder->pageCursor[0] = 1; // piece 2 in the category's list
    EXPECT_EQ(Press(0x8), 0);
    EXPECT_EQ(builder->targetGizmo[0], g);
    EXPECT_EQ(Listed(), 1);
    EXPECT_EQ(builder->playerState[0], kBuilderStateActionMenu);
}

TEST_F(ChangeFixture, ReplacementKeepsPivotAndAngles)
{
    GizmoBase* g = Place(2, 1.0f, 0.0f, 1.0f);
    g->angleX = 0x100;
    g->angleY = 0x4000;
    float before[3];
    Builder_GetPivot(builder.get(), g, before);
    builder->targetGizmo[0] = g;
    builder->pageCursor[0] = 2; // piece 3
    EXPECT_EQ(Press(0x8), 1);
    GizmoBase* n = builder->targetGizmo[0];
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(GizmoBase::GetRootTemplate(n), templates[3].get());
    EXPECT_EQ(n->angleX, 0x100);
    EXPECT_EQ(n->angleY, 0x4000);
    float after[3];
    Builder_GetPivot(builder.get(), n, after);
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(after[k], before[k]);
    // One listed gizmo shows both that the old piece went and that a single new one came.
    EXPECT_EQ(Listed(), 1);
    EXPECT_EQ(builder->playerState[0], kBuilderStateActionMenu);
}

// The new piece takes on the options it shares with the old one, as they stood.
TEST_F(ChangeFixture, ReplacementKeepsTheSharedOptionsAndLedges)
{
    auto* old = new SwitchGizmo();
    std::strcpy(old->name, pieces[2].name);
    old->templateGizmo = templates[2].get();
    old->manager = managers[0].get();
    old->builderClass = 0x1200;
    managers[0]->gizmos.Append(old);
    old->parts = (1u << kOptionBlowUp) | (1u << kOptionDigIt);
    // Blow-up is on and dig-it is present but off, so the test can tell an option that is off from
    // build-it, which is absent.
    old->states = 1u << kOptionBlowUp; // dig-it off
    old->ledges = 1;
    // The new piece has build-it, blow-up and dig-it, all on, and ledges off.
    BuilderPieceManager::make = [] () -> GizmoBase* {
        auto* g = new SwitchGizmo();
        g->parts = (1u << kOptionBlowUp) | (1u << kOptionBuildIt) | (1u << kOptionDigIt);
        g->states = g->parts;
        g->ledges = 0;
        return g;
    };
    builder->targetGizmo[0] = old;
    builder->pageCursor[0] = 2; // piece 3
    EXPECT_EQ(Press(0x8), 1);
    auto* n = dynamic_cast<SwitchGizmo*>(builder->targetGizmo[0]);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->states, (1u << kOptionBlowUp) | (1u << kOptionBuildIt)) << "dig-it follows the old piece, build-it stays";
    EXPECT_EQ(n->ledges, 1);
}

TEST_F(ChangeFixture, NothingTargetedCloses)
{
    // With no target even the accept button only closes the page, and nothing is replaced.
    EXPECT_EQ(Press(0x8), 0);
    EXPECT_EQ(builder->playerState[0], kBuilderStateRoaming);
}

} // namespace
