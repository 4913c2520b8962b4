#include "game/characters/CharacterRangedTargeting.h"

#include "game/actions/AimingTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/camera/GameCamera.h"

#include "game/characters/CharacterGizmoTarget.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/items/GizItem.h"
#include "game/actions/RangedTargeting.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <cmath>

namespace {

using RangedTargetingTest = AimingFixture;

// A screen pick takes a non-player of the other side that is not neutral, or any character
// of an always-targetable type.
TEST_F(RangedTargetingTest, ScreenPickFollowsTheTeamRuleAndTheAlwaysTargetableType)
{
    CharacterInstance shooter;
    CharacterInstance& t = pool[0];
    MakePlayer(shooter);
    shooter.centre[1] = 0.0f;
    CharacterParams params = gCharacterParamsTemplate;
    CharListEntry always;
    always.params = &params;
    params.traits |= kTypeAlwaysTargetable;
    struct Case {
        const char* what;
        uint32_t sides;
        int8_t player;
        bool alwaysTargetable;
        int32_t picked;
    } cases[] = {
        {"an enemy", kCharSideBaddie, -1, false, 1},
        {"a team mate", 0, -1, false, 0},
        {"a neutral enemy", kCharSideBaddie | kCharSideNeutral, -1, false, 0},
        {"another player", kCharSideBaddie, 1, false, 0},
        {"a team mate of an always-targetable type", 0, -1, true, 1},
    };
    for (const Case& k : cases) {
        MakeTarget(t, 0.0f, 0.0f, 5.0f);
        t.sideFlags = k.sides;
        t.playerIndex = k.player;
        t.entry = k.alwaysTargetable ? &always : nullptr;
        Listed({&t});
        TargetRecord out;
        EXPECT_EQ(Character_PickScreenTarget(nullptr, &shooter, nullptr, &out), k.picked) << k.what;
    }
    t.entry = nullptr;
}

// Each player picks on its own view of the split screen.
TEST_F(RangedTargetingTest, AScreenPickProjectsWithThePlayersOwnView)
{
    CharacterInstance first, second;
    MakePlayer(first, 0);
    MakePlayer(second, 1);
    CharacterInstance& t = pool[0];
    MakeTarget(t, 2.0f, 0.0f, 5.0f);
    Listed({&t});
    // The second player's view shows x = 2 at the centre of its screen.
    SplitScreenView* v = VirtualSplitScreen_GetSlotView(&split, VirtualSplitScreen_GetPlayerSlot(&split, 1));
    ASSERT_NE(v, nullptr);
    v->projection[12] = -2.0f;
    TargetRecord out;
    EXPECT_EQ(Character_PickScreenTarget(nullptr, &first, nullptr, &out), 0);
    EXPECT_EQ(Character_PickScreenTarget(nullptr, &second, nullptr, &out), 1);
    EXPECT_EQ(out.object, &t);
    // Without a split screen there is no view to pick on.
    Framework_SetSplitScreen(nullptr);
    EXPECT_EQ(Character_PickScreenTarget(nullptr, &second, nullptr, &out), 0);
}

TEST_F(RangedTargetingTest, ScreenPickNeedsTheWindowAndTheRange)
{
    CharacterInstance shooter;
    CharacterInstance& side = pool[0];
    CharacterInstance& near = pool[1];
    CharacterInstance& far = pool[2];
    MakePlayer(shooter);
    shooter.centre[1] = 0.0f;
    // The cursor at (0, 0); each target's screen point is its world x and y.
    MakeTarget(side, 0.1f, 0.0f, 5.0f); // exactly 0.1 to the side
    Listed({&side});
    TargetRecord out;
    EXPECT_EQ(Character_PickScreenTarget(nullptr, &shooter, nullptr, &out), 0);
    EXPECT_EQ(out.object, nullptr);

    MakeTarget(near, 0.05f, 0.0f, 5.0f);
    MakeTarget(far, 0.01f, 0.0f, 21.0f); // nearer the cursor but 21 away
    Listed({&side, &near});
    EXPECT_EQ(Character_PickScreenTarget(nullptr, &shooter, nullptr, &out), 1);
    EXPECT_EQ(out.object, &near);
    Listed({&near, &far});
    EXPECT_EQ(Character_PickScreenTarget(nullptr, &shooter, nullptr, &out), 0);
    EXPECT_EQ(out.object, &far);
    EXPECT_EQ(Target_Visibility(out.word), kTargetOutOfRange);

    // The skip byte ignores characters once.
    Listed({&near});
    Targeting_SetSkipCharacters(1);
    EXPECT_EQ(Character_PickScreenTarget(nullptr, &shooter, nullptr, &out), 0);
    EXPECT_EQ(Targeting_GetSkipCharacters(), 0);
    EXPECT_EQ(Character_PickScreenTarget(nullptr, &shooter, nullptr, &out), 1);

    // A blocked target is returned as blocked when the camera sees it and the retest is on:
    // a narrow post just in front of the shooter, the camera off to the side with a free view.
    SightWalls walls;
    walls.Add(0.0f, 0.0f, 1.0f, 0.3f, 1.0f, 0.1f);
    // Player 0's game camera.
    GameCamera* const keptCameras = gGameCamMain;
    GameCamera cameras[kGameCamMainCount] = {};
    cameras[0].eye[0] = 3.0f;
    cameras[0].eye[2] = -5.0f;
    gGameCamMain = cameras;
    EXPECT_EQ(Character_PickScreenTarget(nullptr, &shooter, nullptr, &out), 0);
    gTargetMarkerSettings.cameraRetest = 1;
    EXPECT_EQ(Character_PickScreenTarget(nullptr, &shooter, nullptr, &out), 1);
    EXPECT_EQ(Target_Visibility(out.word), kTargetBlocked);
    // Without a camera there is nothing to retest from.
    gGameCamMain = nullptr;
    EXPECT_EQ(Character_PickScreenTarget(nullptr, &shooter, nullptr, &out), 0);
    gGameCamMain = keptCameras;
}

// The shooter at the origin faces +z; its target stands off to the right, outside the forward
// cone, so only the side step's wider cone that way finds it.
TEST_F(RangedTargetingTest, ConePickFallsBackToSideSteps)
{
    CharacterInstance shooter;
    CharacterInstance& target = pool[0];
    MakePlayer(shooter);
    MakeTarget(target, 5.0f, 0.0f, 0.0f);
    std::memcpy(target.position, target.centre, sizeof target.position);
    Listed({&target});
    // The shooter's type has its first side step.
    actiontest::TypeAnims anims;
    anims.Add(40, 0.5f);
    anims.Give(&shooter);
    int16_t anim = -1;
    // Without a side step of its type the forward search alone finds nothing.
    shooter.sideStepAnims[0] = 41;
    EXPECT_EQ(Character_AcquireRangedTarget(&shooter, 3, 20.0f, 0, 0, &anim), 0);
    EXPECT_EQ(shooter.targetRecord.object, nullptr);
    shooter.sideStepAnims[0] = 40;
    EXPECT_EQ(Character_AcquireRangedTarget(&shooter, 3, 20.0f, 0, 0, &anim), 1);
    EXPECT_EQ(anim, 40);
    EXPECT_EQ(shooter.targetRecord.object, &target);
    EXPECT_TRUE(shooter.rangedStatus & kHasTarget);

    // A non-player gets no side steps: nothing is found and the record is cleared.
    shooter.playerIndex = -1;
    EXPECT_EQ(Character_AcquireRangedTarget(&shooter, 3, 20.0f, 0, 0, &anim), 0);
    EXPECT_EQ(shooter.targetRecord.object, nullptr);
}

// A gizmo type's manager offering one candidate at a set distance (none below 0).
class AimOfferingManager : public GizmoManager {
public:
    GizmoHead* FindTarget(CharacterInstance*, const GizmoTargetSearch* search, float* distance, float* point,
                          float*, uint8_t*) override
    {
        seen = GizmoAimSearch_Unpack(*search);
        if (offer < 0.0f)
            return nullptr;
        *distance = offer;
        point[0] = offer, point[1] = 1.0f, point[2] = 2.0f;
        return Gizmo_Handle(&gizmo);
    }
    BlowUp gizmo;
    float offer = -1.0f;
    GizmoAimSearch seen;
};

// With no cone target, the level's gizmo types are asked through their
// managers' target slot: the nearest candidate of a kind that can be aimed at
// wins, and its point becomes the aim point, kept with its offset from the gizmo.
TEST_F(RangedTargetingTest, AGizmoTargetIsTheNearestOfferOfAnAimableType)
{
    constexpr int32_t kTypes = 3;
    const int32_t keptIds[3] = {gBlowUpTypeId, GizmoObstacle_TypeId, gGizItemType};
    GizmoTypeRegistry* keptTypes = gGizmoTypes;
    gBlowUpTypeId = 0;
    GizmoObstacle_TypeId = 1;
    gGizItemType = 7; // type 2 has no target kind
    static GizmoTypeRecord records[kTypes] = {};
    static GizmoSysSlot slots[kTypes] = {};
    static AimOfferingManager managers[kTypes];
    static GizmoSys sys{};
    GizmoTypeRegistry registry{kTypes, 0, records};
    gGizmoTypes = &registry;
    for (int32_t t = 0; t < kTypes; ++t) {
        managers[t].offer = -1.0f;
        managers[t].gizmo.typeIndex = uint8_t(t);
        managers[t].gizmo.position[0] = 0.5f;
        slots[t] = GizmoSysSlot{&records[t], 0, 0, nullptr, 0, &managers[t]};
    }
    sys.slots = slots;
    WorldInfo level;
    level.gizmoSys = &sys;
    WorldInfo* const keptCurrent = gCurrentWorld;
    gCurrentWorld = &level;

    CharacterInstance shooter;
    MakePlayer(shooter);
    Listed({}); // no characters: the cone finds none
    struct Case {
        const char* what;
        float offers[kTypes];
        int32_t winner; // -1 none
        int32_t kind;
    } cases[] = {{"a breakable", {3.0f, -1.0f, -1.0f}, 0, kTargetDestroyable},
                 {"the nearer obstacle", {3.0f, 2.0f, -1.0f}, 1, kTargetObstacle},
                 {"equal offers keep the first", {2.0f, 2.0f, -1.0f}, 0, kTargetDestroyable},
                 {"a type with no kind never wins", {3.0f, -1.0f, 1.0f}, 0, kTargetDestroyable},
                 {"nothing aimable", {-1.0f, -1.0f, 1.0f}, -1, kTargetNone}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (int32_t t = 0; t < kTypes; ++t)
            managers[t].offer = k.offers[t];
        Target_Clear(&shooter.targetRecord);
        shooter.rangedStatus = 0;
        const int32_t got = Character_AcquireRangedTarget(&shooter, 3, 20.0f, 0, 0, nullptr);
        if (k.winner < 0) {
            EXPECT_EQ(got, 0);
            EXPECT_EQ(shooter.targetRecord.object, nullptr);
            continue;
        }
        EXPECT_EQ(got, 1);
        EXPECT_EQ(shooter.targetRecord.object, &managers[k.winner].gizmo);
        EXPECT_EQ(Target_Kind(shooter.targetRecord.word), k.kind);
        EXPECT_TRUE(shooter.rangedStatus & kHasTarget);
        EXPECT_FLOAT_EQ(shooter.aimPoint[0], k.offers[k.winner]);
        EXPECT_FLOAT_EQ(shooter.aimPoint[2], 2.0f);
        EXPECT_FLOAT_EQ(shooter.aimVelocity[0], k.offers[k.winner] - 0.5f); // the offset from the gizmo
        // The search the types were handed: the aim, the range and its square.
        const GizmoAimSearch& seen = managers[0].seen;
        EXPECT_FLOAT_EQ(seen.range, 20.0f);
        EXPECT_FLOAT_EQ(seen.maxSquared, 400.0f);
        EXPECT_EQ(seen.aimMode, 1);
    }

    gCurrentWorld = keptCurrent;
    gGizmoTypes = keptTypes;
    gBlowUpTypeId = keptIds[0];
    GizmoObstacle_TypeId = keptIds[1];
    gGizItemType = keptIds[2];
}

} // namespace
