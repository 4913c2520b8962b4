/*
 * Checks the held rope's points, the preview drawn at a placement and the choice of whip rope,
 * without a graphics device. The fixture registers the grapple type in a test world and swaps in
 * known hang ids, then puts the globals back. Expected heights follow from a point placed at y 10
 * and hands a few units below, so the distance along y alone decides the order of points.
 */
#include "game/app/SpecialDrawsTestSupport_test.h"
#include "game/gizmos/GrappleHeldRope.h"

#include "game/gizmos/GizmoGrappleHang.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GrappleRope.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/gizmos/RopeStripsTestSupport_test.h"
#include "game/app/GameServices.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include <memory>

#include <gtest/gtest.h>

#include <cstring>

namespace {
using namespace gizmo_test;

// A row of two nulls ends the table, so new types go before it.
constexpr GizmoTypeTableRow kTypes[] = {{RegisterTestA, nullptr}, {Grapple_Register, nullptr}, {nullptr, nullptr}};

// Gives each test a world with the grapple type registered and the action and animation ids fixed
// at 68 and 7.
class HeldRopeTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        // Both globals are saved before the base set-up registers the types, so the values kept
        // are those from before the test.
        savedId_ = GizmoGrapple_TypeId;
        savedIds_ = gGrappleHangIds;
        gGrappleHangIds = GrappleHangIds{};
        gGrappleHangIds.grappleAction = 68;
        gGrappleHangIds.gunoutAnim = 7;
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        // The base is torn down first, while the test's type id is still in place; the saved
        // globals return afterwards.
        GizmoFixture::TearDown();
        GizmoGrapple_TypeId = savedId_;
        gGrappleHangIds = savedIds_;
    }
    GizmoGrapple* Make(bool rope)
    {
        const float at[3] = {0.0f, 10.0f, 0.0f};
        auto* g = static_cast<GizmoGrapple*>(GizmoManager::CreateGizmo(GizmoGrapple_Manager(&world), &world, at, 0, 0));
        g->ropeLength = 4.0f;
        g->SetFlagBit(kGrappleHasRope, rope);
        // Reset comes after the length and the rope flag, so that it works from the values the
        // test wants.
        g->Reset(&world);
        return g;
    }
    GrappleHanger On(GizmoGrapple* g)
    {
        GrappleHanger h;
        // Matches the grappleAction id from SetUp; phase, flags and animation keep their defaults
        // until a test changes them.
        h.actionId = 68;
        h.actionObject = g;
        return h;
    }
    static GrappleHands Hands(float y)
    {
        GrappleHands hands;
        hands.centre[1] = y;
        // The eye sits half a unit above the centre, so a result shows which of the two was
        // picked: 7.0 for the centre, 7.5 for the eye. With no locators set, each holder gives one
        // point.
        hands.eye[1] = y + 0.5f;
        return hands;
    }

private:
    int32_t savedId_ = -1;
    GrappleHangIds savedIds_;
};

TEST_F(HeldRopeTest, HandsAreTheCentreOrTheEyeWithoutLocatorsAndTheNearerHandFirst)
{
    GizmoGrapple* rope = Make(true);
    GizmoGrapple* bare = Make(false);
    GrappleHands hands = Hands(7.0f);
    float out[2][3];
    ASSERT_EQ(Grapple_HandPoints(rope, hands, out), 1);
    EXPECT_FLOAT_EQ(out[0][1], 7.0f);
    ASSERT_EQ(Grapple_HandPoints(bare, hands, out), 1);
    EXPECT_FLOAT_EQ(out[0][1], 7.5f);
    hands.locators = 2;
    hands.hand[0][1] = 7.0f;
    hands.hand[1][1] = 8.0f; // nearer the hook: goes first
    ASSERT_EQ(Grapple_HandPoints(rope, hands, out), 2);
    EXPECT_FLOAT_EQ(out[0][1], 8.0f);
    EXPECT_FLOAT_EQ(out[1][1], 7.0f);
    // Now the second hand is the farther one, so the order the model gives is kept.
    hands.hand[1][1] = 6.0f;
    ASSERT_EQ(Grapple_HandPoints(rope, hands, out), 2);
    EXPECT_FLOAT_EQ(out[0][1], 7.0f);
}

TEST_F(HeldRopeTest, ThePointsFromTheHookThroughTheHandsAndTheSlack)
{
    GizmoGrapple* rope = Make(true);
    rope->ropeType = 2;
    GrappleHanger h = On(rope);
    const GrappleHands hands = Hands(7.0f), lower = Hands(5.0f);
    GrappleHeldRope r;
    ASSERT_TRUE(Grapple_HeldRope(&h, hands, &lower, kRopeWhip, false, false, &r));
    EXPECT_FALSE(r.lines);
    EXPECT_FLOAT_EQ(r.start[1], rope->hookPoint[1]);
    // Five points down to the upper hand, one for the lower holder, then the slack nodes.
    ASSERT_EQ(r.count, 5 + 1 + kGrappleRopeNodes);
    const float span = 7.0f - rope->hookPoint[1];
    // The first point lies a fifth of the way from the hook to the hand; the fifth, checked next,
    // is the hand itself.
    EXPECT_NEAR(r.points[0][1], rope->hookPoint[1] + span * 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(r.points[4][1], 7.0f);
    EXPECT_FLOAT_EQ(r.points[5][1], 5.0f); // the lower holder's hand
    EXPECT_FLOAT_EQ(r.points[6][1], rope->ropeNodes[0].position[1]);
    EXPECT_EQ(r.ropeType, 2);

    // A bare hook: lines, no slack; nothing while the hook was just caught with its animation loaded.
    GizmoGrapple* bare = Make(false);
    GrappleHanger b = On(bare);
    ASSERT_TRUE(Grapple_HeldRope(&b, hands, nullptr, kRopeWhip, false, false, &r));
    EXPECT_TRUE(r.lines);
    EXPECT_EQ(r.count, 5);
    // The flag alone does not hide the lines; the animation must be loaded as well, as the two
    // calls show.
    b.actionFlags |= kGrappleJustCaught;
    EXPECT_FALSE(Grapple_HeldRope(&b, hands, nullptr, kRopeWhip, false, true, &r));
    EXPECT_TRUE(Grapple_HeldRope(&b, hands, nullptr, kRopeWhip, false, false, &r));
    b.actionFlags = 0;
    b.actionPhase = 1; // hanging at the top
    EXPECT_FALSE(Grapple_HeldRope(&b, hands, nullptr, kRopeWhip, false, false, &r));

    // The grapple going out: nothing until 0.3 s are left, then shooting from the hand.
    b.actionPhase = 0;
    b.actionAnim = gGrappleHangIds.gunoutAnim;
    b.actionTime = 0.35f;
    EXPECT_FALSE(Grapple_HeldRope(&b, hands, nullptr, kRopeWhip, false, false, &r));
    b.actionTime = 0.2f;
    ASSERT_TRUE(Grapple_HeldRope(&b, hands, nullptr, kRopeWhip, false, false, &r));
    // While the line shoots out, the list holds just the hand; the moving end is in start.
    ASSERT_EQ(r.count, 1);
    EXPECT_FLOAT_EQ(r.points[0][1], 7.5f);
    // With 0.2 s left, (0.3 - 0.2) / 0.2 = 0.5, so the start is halfway from the eye at 7.5 to the
    // hook.
    EXPECT_NEAR(r.start[1], 7.5f + (bare->hookPoint[1] - 7.5f) * 0.5f, 1e-5f);

    // A whip hook takes the holder's whip rope, drawn as the snake with the extra on.
    GizmoGrapple* whip = Make(true);
    whip->kindBits |= kGrappleWhipHook;
    // The kind bit changed after Make had already reset the gizmo, so it is reset again.
    whip->Reset(&world);
    GrappleHanger w = On(whip);
    ASSERT_TRUE(Grapple_HeldRope(&w, hands, nullptr, kRopeWhip, true, false, &r));
    EXPECT_EQ(r.ropeType, kRopeSnake);
    EXPECT_EQ(r.count, 5); // no slack below a whip
    // The snake extra replaces the whip rope only: a holder's type 3 stays 3 with the extra on.
    ASSERT_TRUE(Grapple_HeldRope(&w, hands, nullptr, 3, true, false, &r));
    EXPECT_EQ(r.ropeType, 3);
}

// A preview: the marker faded by the alpha's top byte, and with flag bit 1 a
// straight rope of six points spaced a sixth of its length below the hook.
TEST_F(HeldRopeTest, DrawAtAPlacementShowsTheMarkerAndAStraightRope)
{
    // The level's things, each a special of a drawn scene whose engine draws are read back.
    std::vector<uint8_t> names(kSpecialNamePoolBytes + 64);
    // The cursor moves through the buffer while names.data() stays put, so the end passed beside
    // it is computed from the vector.
    uint8_t* namesCursor = names.data();
    SpecialNames_Init(kBuiltInSpecialNames, &namesCursor, names.data() + names.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    const auto count = static_cast<size_t>(SpecialNames_Count());
    constexpr int32_t kThings = 512;
    // The scene has a fixed number of slots, and each name needs one for the handles below.
    ASSERT_LE(count, size_t(kThings));
    auto things = std::make_unique<game::test::SpecialDraws<kThings>>();
    std::vector<SpecialHandle> handles(count);
    for (size_t i = 0; i < count; ++i)
        handles[i] = {things->Handle(int32_t(i)), 1, -1};
    world.specialHandles = handles.data();
    // The last thing drawn and its opacity.
    const auto seen = [&] {
        // Special -1 stands for nothing drawn, so a missing draw fails the comparison instead of
        // reading an empty list.
        const std::vector<game::test::SpecialDraw> drawn = things->Draws();
        return drawn.empty() ? game::test::SpecialDraw{-1, {}, -1.0f, 0} : drawn.back();
    };
    // Declared after the name and handle buffers, so it is destroyed before them: the world drops
    // its pointer and the names are reset while the memory still exists. It also runs when an
    // ASSERT leaves the test early.
    struct Restore {
        WorldInfo& world;
        ~Restore()
        {
            world.specialHandles = nullptr;
            SpecialNames_Reset();
        }
    } restore{world};
    RopeStrips ropes;
    GizmoGrapple* rope = Make(true);
    rope->ropeLength = 3.0f;
    const float at[3] = {1.0f, 2.0f, 3.0f};
    // The top byte 0x80 is 128, giving an opacity of 128 / 255, about 0.5. The last argument holds
    // the flags; bit 1 is the value 2 used further down.
    EXPECT_EQ(GizmoGrappleManager_DrawAt(rope, at, 0, 0, 0, 1.0f, 0, 0x80000000u, 0), 1u);
    EXPECT_EQ(seen().special, SpecialNames_Find("grapple_point"));
    EXPECT_NEAR(seen().opacity, 128.0f / 255.0f, 1e-6f);
    EXPECT_FALSE(ropes.Drawn()); // no rope without flag bit 1
    EXPECT_EQ(GizmoGrappleManager_DrawAt(rope, at, 0, 0, 0, 1.0f, 0, 0xFF000000u, 2), 1u);
    // One strip: the hook, then the rope's points.
    std::vector<std::array<float, 3>> p = ropes.Points();
    ASSERT_EQ(p.size(), size_t(kGrappleRopeNodes + 1));
    EXPECT_NEAR(p[0][1], 2.0f + kGrappleHookOffset[1], 1e-5f);
    EXPECT_NEAR(p[0][2], 3.0f + kGrappleHookOffset[2], 1e-5f);
    // The rope ends its full length of 3 below the hook, whatever the number of points between.
    EXPECT_NEAR(p.back()[1], p[0][1] - 3.0f, 1e-5f);
    // A whip hook hangs from the placement itself.
    ropes.Clear();
    rope->kindBits |= kGrappleWhipHook;
    GizmoGrappleManager_DrawAt(rope, at, 0, 0, 0, 1.0f, 0, 0xFF000000u, 2);
    EXPECT_EQ(seen().special, SpecialNames_Find("whip_hook"));
    p = ropes.Points();
    ASSERT_FALSE(p.empty());
    EXPECT_FLOAT_EQ(p[0][1], 2.0f);
    EXPECT_EQ(GizmoGrappleManager_DrawAt(nullptr, at, 0, 0, 0, 1.0f, 0, 0, 2), 0u);
}

TEST(GrappleWhipRope, AWhipIsDrawnWithItsTypesRopeAndWithTheWhipRopeWithoutOne)
{
    // The character list is global and is pointed at local arrays here. The checks below are all
    // EXPECT, so a failed one still reaches the lines that put the list back.
    CharListEntry* const keptList = gCharList;
    const int32_t keptCount = gCharListCount;
    CharListEntry entries[2];
    CharacterParams params[2];
    for (int i = 0; i < 2; ++i)
        entries[i].params = &params[i];
    // Type 0 has a whip with the chain rope; type 1 has none (its texture byte unset).
    params[0].flagWords[kFlagWordC] |= 1u << 9;
    params[0].whipTexture = 4;
    // Row 0 is a real rope, Brown, so this zero must not be taken as a choice; without the whip
    // flag the answer is the whip rope.
    params[1].whipTexture = 0;
    gCharList = entries;
    gCharListCount = 2;
    auto c = std::make_unique<CharacterInstance>();
    c->typeId = 0;
    EXPECT_EQ(Character_WhipRopeType(c.get()), 4);
    c->typeId = 1;
    EXPECT_EQ(Character_WhipRopeType(c.get()), kRopeWhip);
    // A null character is answered like a type without a whip.
    EXPECT_EQ(Character_WhipRopeType(nullptr), kRopeWhip);
    gCharList = keptList;
    gCharListCount = keptCount;
}

} // namespace
