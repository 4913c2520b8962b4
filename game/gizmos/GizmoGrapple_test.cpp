#include "game/gizmos/GizmoGrapple.h"
#include "game/characters/CharacterPool.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/gizmos/GizmoGameAnims.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GrappleRope.h"
#include "game/gizmos/GizmoGrappleHang.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/gizmos/GrappleRopeDraw.h"
#include "game/gizmos/GroundShadowsTestSupport_test.h"
#include "game/gizmos/RopeStripsTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kGrappleTypes[] = {{RegisterTestA, nullptr}, {Grapple_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeGrapple = 1;

class GrappleTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kGrappleTypes; }
    void SetUp() override
    {
        savedId_ = GizmoGrapple_TypeId;
        savedIds_ = gGrappleHangIds;
        current = this;
        gGrappleHangIds.grappleAction = kGrappleAction;
        gGrappleHangIds.grappleCatchAction = 99;
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        LetGo();
        GizmoGrapple_TypeId = savedId_;
        gGrappleHangIds = savedIds_;
        current = nullptr;
    }
    GizmoGrappleManager* Grapples() { return GizmoGrapple_Manager(&world); }
    GizmoGrapple* Make(float ropeLength, bool rope = true, uint8_t kind = 0)
    {
        const float at[3] = {0.0f, 10.0f, 0.0f};
        auto* g = static_cast<GizmoGrapple*>(GizmoManager::CreateGizmo(Grapples(), &world, at, 0, 0));
        g->ropeLength = ropeLength;
        g->kindBits = kind;
        g->SetFlagBit(kGrappleHasRope, rope);
        g->Reset(&world);
        return g;
    }
    GizmoGrapple* Read(int32_t version, const Giz& records)
    {
        Giz section;
        section.i32(version).i32(1).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("Grapple", section).i32(0).u8(0);
        LoadGizBytes(file.bytes);
        return Grapples() ? dynamic_cast<GizmoGrapple*>(Grapples()->gizmos.Last()) : nullptr;
    }
    // A level floor the given distance below the hook of a point made at 10 (none for a negative distance).
    void GroundBelow(float below)
    {
        floor_.reset();
        if (below >= 0.0f)
            floor_ = std::make_unique<FloorScene>(kHookHeight - below);
    }
    // A character on the point in the grapple action, this far down its rope; a hanging rope
    // is held at the character's centre.
    CharacterInstance* Hold(GizmoGrapple* g, float distance, const float* hand = nullptr)
    {
        CharacterInstance& c = holders_.emplace_back();
        c.typeBlock.action.id = kGrappleAction;
        if (hand)
            std::memcpy(c.centre, hand, sizeof c.centre);
        GrappleHanger* h = Character_GrappleHanger(&c);
        h->actionId = kGrappleAction;
        h->actionObject = g;
        h->grappleRopeDistance = distance;
        return &c;
    }
    // Every holder lets go.
    void LetGo()
    {
        GrappleCharacter_Clear();
        holders_.clear();
    }
    static constexpr float kHookHeight = 10.0f - 0.023f;
    static constexpr int16_t kGrappleAction = 68;
    static inline GrappleTest* current = nullptr;

private:
    std::deque<CharacterInstance> holders_;
    GrappleHangIds savedIds_;
    int32_t savedId_ = -1;
    std::unique_ptr<FloorScene> floor_;
};

TEST_F(GrappleTest, RopeLengthFollowsTheGroundAndItsBounds)
{
    EXPECT_EQ(GizmoGrapple_TypeId, kTypeGrapple);
    GroundBelow(3.0f);
    GizmoGrapple* g = Make(6.0f);
    // The hook hangs at its offset from the gizmo.
    EXPECT_NEAR(g->hookPoint[1], 10.0f - 0.023f, 1e-5f);
    EXPECT_NEAR(g->hookPoint[2], 0.169f, 1e-5f);
    EXPECT_NEAR(g->ropeTop[1], g->hookPoint[1] - 0.1f, 1e-5f);
    EXPECT_NEAR(g->groundPoint[1], g->hookPoint[1] - 3.0f + 0.005f, 1e-5f);
    EXPECT_NEAR(g->ropeLength, 2.895f, 1e-4f); // 3.0 less the 0.005 lift and 0.1 clearance
    EXPECT_NEAR(g->ropeNodes[5].position[1], g->hookPoint[1] - g->ropeLength, 1e-4f);
    EXPECT_EQ(g->ropeNodes[0].colour, 0xFFFFFFFFu);

    GroundBelow(0.5f);
    EXPECT_NEAR(Make(6.0f)->ropeLength, 0.7f, 1e-6f);
    GroundBelow(-1.0f);
    GizmoGrapple* free = Make(6.0f);
    EXPECT_EQ(free->groundPoint[1], kGrappleNoGround);
    EXPECT_EQ(free->ropeLength, 6.0f);
    // A whip hook hangs at the gizmo itself and reaches at most 1.5.
    GizmoGrapple* whip = Make(6.0f, true, kGrappleWhipHook);
    EXPECT_EQ(whip->ropeLength, 1.5f);
    EXPECT_NEAR(whip->hookPoint[1], 10.0f, 1e-6f);
}

TEST_F(GrappleTest, StepsTheRopeLength)
{
    GizmoGrapple* g = Make(5.95f);
    EXPECT_TRUE(g->StepProperty(0, 1.0f));
    EXPECT_FLOAT_EQ(g->ropeLength, 6.0f);
    EXPECT_FALSE(g->StepProperty(0, 1.0f));
    EXPECT_TRUE(g->Step(true, true)); // down wins
    EXPECT_NEAR(g->ropeLength, 5.9f, 1e-6f);
    g->ropeLength = 0.75f;
    EXPECT_TRUE(g->StepProperty(0, -1.0f));
    EXPECT_FLOAT_EQ(g->ropeLength, 0.7f);
    EXPECT_FALSE(g->StepProperty(0, -1.0f));
    EXPECT_FALSE(g->StepProperty(1, 1.0f));
    GizmoGrapple* whip = Make(1.45f, true, kGrappleWhipHook);
    EXPECT_TRUE(whip->StepProperty(0, 1.0f));
    EXPECT_FLOAT_EQ(whip->ropeLength, 1.5f);
    g->SetProperty(0, 3.25f);
    EXPECT_EQ(g->GetProperty(0), 3.25f);
    float at[3];
    ASSERT_TRUE(g->GetPropertyPosition(0, at));
    EXPECT_NEAR(at[1], g->hookPoint[1] - 3.25f, 1e-5f);
    EXPECT_FALSE(g->GetPropertyPosition(1, at));
}

TEST_F(GrappleTest, OutputsRoomAndOccupants)
{
    GizmoGrapple* g = Make(2.0f);
    EXPECT_STREQ(g->GetOutputName(2), "Occupied By 2");
    EXPECT_EQ(g->GetOutput(0, 0), 1u);
    EXPECT_EQ(g->GetOutput(1, 0), 0u);
    CharacterInstance* first = Hold(g, 0.5f);
    EXPECT_EQ(g->GetOutput(1, 0), 1u);
    EXPECT_EQ(g->GetOutput(2, 0), g->GetOutput(1, 0));
    EXPECT_EQ(GizmoGrapple_HasRoom(g), 1);
    // A character on the point but no longer in the grapple action is not on it.
    CharacterInstance* leaving = Hold(g, 1.0f);
    leaving->typeBlock.action.id = 0;
    EXPECT_EQ(GizmoGrapple_HasRoom(g), 1);
    CharacterInstance* second = Hold(g, 1.5f);
    EXPECT_EQ(GizmoGrapple_HasRoom(g), 0); // a third cannot catch a rope two hold
    EXPECT_EQ(GizmoGrapple_FindOtherOccupant(g, first), second);
    EXPECT_EQ(GizmoGrapple_FindOtherOccupant(g, second), first);
    GizmoGrapple* bare = Make(2.0f, false);
    EXPECT_EQ(GizmoGrapple_HasRoom(bare), 1);
    g->SetActive(0);
    EXPECT_EQ(g->GetOutput(1, 0), 0u);
    EXPECT_EQ(g->GetOutput(7, 0), 0u);
    EXPECT_EQ(GizmoGrapple_HasRoom(g), 0);
    EXPECT_EQ(GizmoGrapple_HasRoom(nullptr), 0);
    g->SetActive(1);
    EXPECT_EQ(g->regrabDelay, 1.0f);
}

TEST_F(GrappleTest, RopeConvergesBelowTheHookOrOnTheLowerHolder)
{
    GroundBelow(-1.0f);
    GizmoGrapple* g = Make(3.0f);
    for (int32_t i = 0; i < 600; ++i)
        Grapples()->LateUpdate(&world, 1.0f / 60.0f);
    // Nobody on it: the end point sits a third of the length down, the slack hanging below.
    EXPECT_NEAR(g->ropeNodes[0].position[1], g->hookPoint[1] - 1.0f - 2.0f / 6.0f, 0.02f);
    EXPECT_NEAR(g->ropeNodes[5].position[1], g->hookPoint[1] - 3.0f, 0.05f);
    // The lower of two holders holds the rope at its centre, 2.5 below the hook.
    const float hand[3] = {g->hookPoint[0], g->hookPoint[1] - 2.5f, g->hookPoint[2]};
    Hold(g, 2.5f, hand);
    Hold(g, 1.0f);
    for (int32_t i = 0; i < 600; ++i)
        Grapples()->LateUpdate(&world, 1.0f / 60.0f);
    EXPECT_NEAR(g->ropeNodes[0].position[1], g->hookPoint[1] - 2.5f - 0.5f / 6.0f, 0.02f);
}

TEST_F(GrappleTest, SectionVersions)
{
    std::string name = "grapple_name_too_long";
    name.resize(16);
    Giz v3;
    v3.raw(name.data(), 16).vec(4, 5, 6).u16(0x4000).f32(0.5f);
    GizmoGrapple* g = Read(3, v3);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "grapple_name_to");
    EXPECT_EQ(g->ropeLength, 2.0f);
    EXPECT_FALSE(g->HasRope());
    EXPECT_EQ(g->RopeShade(), 128);
    EXPECT_NE(g->grappleFlags & kGrappleShowMarker, 0u);
    EXPECT_EQ(g->swingFactor, 0.5f);
    EXPECT_EQ(g->angleY, 0x4000);

    // The attached object is found among the level's specials.
    LevelSpecials specials(world);
    KuboSpecial* raft = specials.Add("raft");
    auto v7 = [&](const char* attached) {
        Giz r;
        r.raw(name.data(), 16).vec(4, 5, 6).u16(0).f32(1.0f).u8(1).f32(3.0f).u16(0).u8(1);
        r.u8(static_cast<uint8_t>(std::strlen(attached))).raw(attached, std::strlen(attached));
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
        return Read(7, r);
    };
    g = v7("raft");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->attachedSpecial, raft);
    EXPECT_EQ(g->grappleFlags & kGrappleShowMarker, 0u); // the marker shows only without an attached object
    EXPECT_TRUE(g->HasRope());
    EXPECT_NE(g->grappleFlags & kGrappleFixedPosition, 0u);
    g = v7("floats");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->attachedSpecial, nullptr); // a name that matches nothing
    EXPECT_NE(g->grappleFlags & kGrappleShowMarker, 0u);

    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    Giz v15;
    v15.str("hook").vec(1, 2, 3).u16(0).f32(1.0f).u8(1).f32(4.0f).u16(0).u8(0).u8(0).u8(1).u8(4).str("linked").u8(200)
        .u8(kGrappleWhipHook);
    v15.str("common").vec(1, 2, 3).u8(1).u8(0).i32(0).u8(0);
    g = Read(15, v15);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "common");
    EXPECT_EQ(g->ropeType, 4);
    EXPECT_STREQ(g->linkedName, "linked");
    EXPECT_EQ(g->RopeShade(), 200);
    EXPECT_TRUE(g->WhipHook());
    EXPECT_EQ(sys->errorText[0], 0);
}

TEST_F(GrappleTest, ProgressAndClone)
{
    EXPECT_EQ(Grapples()->CreateProgress(&world), nullptr);
    GizmoGrapple* g = Make(2.0f);
    g->ropeType = 3;
    g->SetVisible(0);
    GizmoProgress* progress = Grapples()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    Grapples()->SaveProgress(&world, progress);
    g->SetVisible(1);
    Grapples()->LoadProgress(&world, progress);
    EXPECT_EQ(g->flags & kGizmoVisible, 0u);
    delete progress;
    const float at[3] = {1.0f, 2.0f, 3.0f};
    auto* copy = static_cast<GizmoGrapple*>(Grapples()->CloneGizmo(&world, g, at, 0, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ropeType, 3);
    EXPECT_TRUE(copy->HasRope());
    EXPECT_NE(copy->flags & kGizmoVisible, 0u);
}

TEST_F(GrappleTest, CatchSearch)
{
    GizmoGrapple* rope = Make(2.0f); // hook at (0, 9.977, 0.169)
    GrappleSeeker ch;
    ch.player = true;
    ch.hangDistance = 0.25f;
    ch.velocityY = -1.0f;
    ch.eye[0] = 0.2f;
    ch.eye[1] = 9.0f;
    ch.eye[2] = 0.169f;
    const float at[3] = {0.2f, 8.5f, 0.169f};
    EXPECT_EQ(GizmoGrapple_FindForCharacter(Grapples(), at, ch), rope);
    struct Case {
        const char* what;
        void (*change)(GrappleSeeker&);
    };
    const Case refused[] = {
        {"rising", [](GrappleSeeker& c) { c.velocityY = 1.0f; }},
        {"on the ground", [](GrappleSeeker& c) { c.onGround = true; }},
        {"early in a jump", [](GrappleSeeker& c) { c.jumping = true, c.jumpTime = 0.05f; }},
        {"in another action", [](GrappleSeeker& c) { c.inAction = true; }},
        {"above the rope top", [](GrappleSeeker& c) { c.eye[1] = 9.95f; }},
        {"below the rope end", [](GrappleSeeker& c) { c.eye[1] = 7.7f; }},
        {"too deep", [](GrappleSeeker& c) { c.eye[2] = 0.7f; }},
        {"too far sideways", [](GrappleSeeker& c) { c.eye[0] = 0.6f; }},
    };
    for (const Case& c : refused) {
        GrappleSeeker s = ch;
        c.change(s);
        EXPECT_EQ(GizmoGrapple_FindForCharacter(Grapples(), at, s), nullptr) << c.what;
    }
    GrappleSeeker late = ch;
    late.jumping = true;
    late.jumpTime = 0.2f;
    EXPECT_EQ(GizmoGrapple_FindForCharacter(Grapples(), at, late), rope);
    // Having let go, a rising character is not refused for rising.
    GrappleSeeker free = ch;
    free.velocityY = 1.0f;
    free.letGo = true;
    EXPECT_EQ(GizmoGrapple_FindForCharacter(Grapples(), at, free), rope);
    Hold(rope, 0.5f);
    Hold(rope, 1.0f);
    EXPECT_EQ(GizmoGrapple_FindForCharacter(Grapples(), at, ch), nullptr); // full
    LetGo();
    // The nearer sideways wins.
    GizmoGrapple* other = Make(2.0f);
    other->hookPoint[0] = other->ropeTop[0] = 0.1f;
    EXPECT_EQ(GizmoGrapple_FindForCharacter(Grapples(), at, ch), other);
}

// What the manager's draw asks for: ropes nobody holds (each row of the rope
// types drawn with a material of its own), with their faint shadows, and each
// point's own shadow on the ground below it.
TEST_F(GrappleTest, ThePointsShadowFollowsItsRopeTheShadowSwitchAndTheMovingMark)
{
    // The points' own shadows are full; the ropes' faint.
    GroundShadows shadows;
    GrappleRopeType keptRows[kGrappleRopeTypes];
    std::memcpy(keptRows, gGrappleRopeTypes, sizeof keptRows);
    RYMTL materials[kGrappleRopeTypes] = {};
    for (int32_t i = 0; i < kGrappleRopeTypes; ++i)
        gGrappleRopeTypes[i].material = &materials[i];
    RopeStrips ropes;
    const int32_t savedSwitch = gGameShadowSwitch;
    gGameShadowSwitch = 0; // the game's shadow switch
    const int32_t savedBuilder = gBuilderMode;
    gBuilderMode = 0;
    GroundBelow(3.0f);
    GizmoGrapple* g = Make(2.0f);
    struct Seen {
        int32_t shadows = 0;
        int32_t ropeShadows = 0;
    } seen;
    auto draw = [&] {
        ropes.Clear();
        shadows.Clear();
        Grapples()->Draw(&world, 0.0f);
        seen.shadows = shadows.Count(1.0f);
        seen.ropeShadows = shadows.Count(kRopeShadowOpacity);
    };
    // A roped point draws its rope from the hook through its nodes, with the rope's shadow; its own
    // shadow waits for the switch.
    draw();
    EXPECT_EQ(ropes.Points().size(), size_t(kGrappleRopeNodes + 1));
    EXPECT_EQ(ropes.Material(), &materials[g->ropeType]);
    EXPECT_EQ(seen.ropeShadows, 1);
    EXPECT_EQ(seen.shadows, 0);
    gGameShadowSwitch = 1;
    draw();
    EXPECT_EQ(seen.shadows, 1);
    // A moving point casts it only when it asks for it.
    g->grappleFlags |= 3;
    draw();
    EXPECT_EQ(seen.shadows, 0);
    g->grappleFlags |= kGrappleGroundShadow;
    draw();
    EXPECT_EQ(seen.shadows, 1);
    // Without a rope the switch does not matter; inactive points cast none.
    g->grappleFlags &= ~(kGrappleHasRope | kGrappleGroundShadow | 3u);
    gGameShadowSwitch = 0;
    draw();
    EXPECT_FALSE(ropes.Drawn());
    EXPECT_EQ(seen.shadows, 1);
    g->flags &= ~kGizmoActive;
    draw();
    EXPECT_EQ(seen.shadows, 0);
    GizmoManager::DeleteGizmo(Grapples(), g, 0);

    // A whip hook shows its rope, as a whip, only while a built level is played.
    GizmoGrapple* whip = Make(1.0f, true, kGrappleWhipHook);
    draw();
    EXPECT_FALSE(ropes.Drawn());
    EXPECT_EQ(seen.shadows, 0);
    gBuilderMode = 1;
    draw();
    EXPECT_EQ(ropes.Points().size(), size_t(kGrappleRopeNodes + 1));
    EXPECT_EQ(ropes.Material(), &materials[kRopeWhip]);
    (void)whip;
    gBuilderMode = savedBuilder;
    gGameShadowSwitch = savedSwitch;
    std::memcpy(gGrappleRopeTypes, keptRows, sizeof keptRows);
}

TEST(GrappleRopeTest, TypesByNameAndDrawnType)
{
    EXPECT_EQ(GrappleRope_TypeByName("chain", 0), 4);
    EXPECT_EQ(GrappleRope_TypeByName("Rope", 2), 2);
    EXPECT_EQ(GrappleRope_TypeByName(nullptr, 1), 1);
    EXPECT_EQ(GrappleRope_DrawnType(kRopeWhip, true), kRopeSnake);
    EXPECT_EQ(GrappleRope_DrawnType(kRopeWhip, false), kRopeWhip);
    EXPECT_EQ(GrappleRope_DrawnType(4, true), 4);
}

TEST(GrappleRopeTest, ClimbSpeeds)
{
    struct Case {
        float zUp, zDown;
        bool fast;
        float up, down;
    };
    const Case cases[] = {{0, 0, false, 1.0f, 0.75f}, {0, 0, true, 2.0f, 1.5f}, {0.2f, 1.2f, false, 0.5f, 1.2f},
                          {-1, 0, false, 1.0f, 0.75f}};
    for (const Case& c : cases) {
        float up = 0, down = 0;
        Grapple_ClimbSpeeds(c.zUp, c.zDown, c.fast, &up, &down);
        EXPECT_EQ(up, c.up);
        EXPECT_EQ(down, c.down);
    }
}

TEST(GrappleRopeTest, SwingGrowsWithPushesAndDecaysAtRest)
{
    GrappleSwing s;
    constexpr float kDt = 1.0f / 120.0f;
    int32_t crossings = 0;
    EXPECT_TRUE(GrappleSwing_Advance(&s, kDt, 2.0f, true, true, true)); // the first push starts it
    EXPECT_EQ(s.strength, 10);
    EXPECT_EQ(s.phase, 0xA000);
    EXPECT_TRUE(s.forwards);
    while (s.strength < 60 && crossings < 20) {
        const uint8_t before = s.strength;
        GrappleSwing_Advance(&s, kDt, 2.0f, true, true, true);
        crossings += s.strength != before;
    }
    EXPECT_EQ(s.strength, 60);
    EXPECT_EQ(crossings, 5); // six pushes in all
    int32_t halves = 0;
    while (s.strength > 0 && halves < 20) {
        const uint8_t before = s.strength;
        GrappleSwing_Advance(&s, kDt, 2.0f, false, false, false);
        if (s.strength != before) {
            EXPECT_EQ(before - s.strength, 10);
            ++halves;
        }
    }
    EXPECT_EQ(halves, 6);
    // Pushing without sideways input brakes by 20.
    s.strength = 30;
    uint8_t before = s.strength;
    while (s.strength == before)
        GrappleSwing_Advance(&s, kDt, 2.0f, true, false, false);
    EXPECT_EQ(s.strength, 10);
}
// The game's downward ray meets the level's real floor: the ground under the
// hook, and the rope shortened to reach just above it.
TEST_F(GrappleTest, TheGamesRayFindsTheFloorBelowTheHook)
{
    KineScene scene(64);
    Collision_SetWorld(&scene);
    RigidBody floor(MOTION_FIXED);
    floor.SetGeom(new BoxGeom(KineVec(5.0f, 0.5f, 5.0f)));
    floor.SetPosition(KineVec(0.0f, 6.5f, 0.0f)); // its top at 7.0
    scene.AddEntity(&floor);
    GizmoGrapple* g = Make(6.0f);
    EXPECT_NEAR(g->groundPoint[1], 7.0f + 0.005f, 1e-3f);
    EXPECT_NEAR(g->ropeLength, g->hookPoint[1] - 7.0f - 0.105f, 1e-3f);
    scene.RemoveEntity(&floor);
    GizmoGrapple* free = Make(6.0f);
    EXPECT_EQ(free->groundPoint[1], kGrappleNoGround) << "nothing below";
    Collision_SetWorld(nullptr);
}

} // namespace
