/*
 * Runs the sphere update in a small physics scene with one wall and checks the velocities it
 * leaves on the character and its neighbours. The fixture makes the scene current and fills the
 * type parameters; the tests then place characters, set locators by hand and call the update
 * directly or through the control step. Distances are picked so that a sphere ends just inside or
 * just outside a neighbour or the wall, which makes the sign or size of a velocity enough to tell
 * the outcome.
 */
#include "game/characters/AwkwardShapes.h"

#include "game/actions/CharControl.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/chartypes/CharRecords.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/characters/CharacterQueries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using chartest::CharacterLevelTest;

// A character at the origin with its centre at y = 1 and a wall whose face
// is the plane x = 1 (on the layer the wall cast sees).
class AwkwardShapesTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Game_FrameTime = 0.1f; // rate 10: a pushed velocity reaches its target in one call
        MakeScene();
        // A half width of 0.5 around x = 1.5 puts the near face at x = 1.0.
        RigidBody* wall = kinetest::MakeBoxBody(KineVec(0.5f, 3, 5, 0), KineIdentityAt(1.5f, 1, 0), 0.0f);
        wall->layer = 6;
        scene->AddEntity(wall);
        owned.push_back(wall);
        // The collision world is global, so the old one is kept here and put back in TearDown,
        // before the base class takes its level apart.
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
        GiveLocators(8);
        // The action ids are set by hand so that tests can enter an action just by writing its
        // number into the action block.
        gFixedActions.floatAction = 20;
        gFixedActions.specialMoveAttacker = 21;
        gFixedActions.loop = 22;
        gFixedActions.turn = 23;
        params[0].runSpeed = 1.0f;
        params[0].terrainPlacement = &shapes;
        params[1].runSpeed = 1.0f;
        params[1].namedLocators[kNamedLocatorHead] = 6;
    }
    void TearDown() override
    {
        Collision_SetWorld(previousWorld);
        CharacterLevelTest::TearDown();
    }

    // Puts a character in the state the update accepts: locators cached, box locator on, visible
    // and in no action. A test then breaks one condition at a time. The centre sits at y = 1.0,
    // half a unit above the position.
    CharacterInstance* Place(int32_t type, float x, float z)
    {
        CharacterInstance* c = Take();
        c->entry = &entries[type];
        c->typeId = static_cast<int16_t>(type);
        c->stateFlags = kCharStateMask;
        c->position[0] = x;
        c->position[1] = 0.5f;
        c->position[2] = z;
        c->centre[0] = x;
        c->centre[1] = 1.0f;
        c->centre[2] = z;
        c->halfWidth = 0.25f;
        for (int32_t i = 0; i < 3; ++i) {
            c->boxMin[i] = c->position[i] - 0.25f;
            c->boxMax[i] = c->position[i] + 1.0f;
        }
        c->groundHeight = 0.0f;
        c->typeBlock.action.id = -1;
        c->typeBlock.flags3804 |= kCharLocatorsCached;
        c->boxLocatorOn = 1;
        c->visible = 1;
        c->blockerBody = nullptr;
        return c;
    }
    // The character's locator l at (x, y, z).
    static void SetLocator(CharacterInstance* c, int32_t l, float x, float y, float z)
    {
        c->typeBlock.locators[l][12] = x;
        c->typeBlock.locators[l][13] = y;
        c->typeBlock.locators[l][14] = z;
    }
    // The owner with one sphere of the mode on locator 0 at x, radius 0.3.
    CharacterInstance* Owner(uint8_t mode, float x)
    {
        // Only slot 0 is written here; the fixture's shapes are shared by each character of type
        // 0, so a later call changes the sphere of earlier ones as well.
        shapes.locators[0] = 0;
        shapes.modes[0] = mode;
        shapes.radii[0] = 0.3f;
        CharacterInstance* c = Place(0, 0.0f, 0.0f);
        // Player control turns wall contact on, so tests of other characters have to clear this
        // flag again.
        c->stateFlags |= kCharPlayerControlled;
        SetLocator(c, 0, x, 1.0f, 0.0f);
        return c;
    }
    // Horizontal speed only; a vertical change would not show here.
    static float Speed(const CharacterInstance* c) { return std::hypot(c->velocity[0], c->velocity[2]); }

    CharAwkwardShapes shapes;
    KineScene* previousWorld = nullptr;
};

TEST_F(AwkwardShapesTest, ASphereShovesItsNeighboursAndThePlayerIsPushedOffTheWall)
{
    CharacterInstance* c = Owner(kAwkwardModeTerrainXZ, 0.8f);
    // The neighbour stands 0.2 from the sphere's centre line along z, inside the radius of 0.3, so
    // the shove goes towards positive z. The sphere's ray ends at 0.8 + 0.3 = 1.1, past the wall
    // at 1.0.
    CharacterInstance* b = Place(2, 0.8f, 0.2f);
    Character_UpdateAwkwardShapes(c, kAwkwardOrdinary);
    EXPECT_GT(b->velocity[2], 0.5f) << "shoved away from the sphere";
    EXPECT_LT(c->velocity[0], -0.5f) << "pushed back from the wall";
    EXPECT_NEAR(c->velocity[2], 0.0f, 1e-4f);
}

TEST_F(AwkwardShapesTest, TheControlStepShovesWithTheSpheresOfATypeThatUsesThem)
{
    CharacterInstance* c = Owner(kAwkwardModeTerrainXZ, 0.8f);
    CharacterInstance* b = Place(2, 0.8f, 0.2f);
    // Goes through the control step instead of the update itself, so this covers the type flag
    // that decides whether the spheres are used at all.
    CharControl_Default(c);
    EXPECT_EQ(b->velocity[2], 0.0f) << "the type does not use its spheres";
    params[0].flagWords[kFlagWordD] |= 1u << 29; // "use_awkward_shapes"
    CharControl_Default(c);
    EXPECT_GT(b->velocity[2], 0.5f) << "shoved away from the sphere";
}

TEST_F(AwkwardShapesTest, NothingHappensForACharacterNotDrawnOrInALoopOrTurn)
{
    // Each row breaks a single condition and leaves the others good, so a failure names the guard
    // that let the update through.
    struct Case {
        const char* label;
        uint8_t visible, drawRequest;
        int16_t action;
    } cases[] = {{"not drawn last frame", 0, 1, -1}, {"no draw request", 1, 0, -1}, {"loop", 1, 1, 22}, {"turn", 1, 1, 23}};
    for (const Case& k : cases) {
        CharacterInstance* c = Owner(kAwkwardModeTerrainXZ, 0.8f);
        CharacterInstance* b = Place(2, 0.8f, 0.2f);
        c->visible = k.visible;
        c->boxLocatorOn = k.drawRequest;
        c->typeBlock.action.id = k.action;
        Character_UpdateAwkwardShapes(c, kAwkwardOrdinary);
        EXPECT_EQ(Speed(b), 0.0f) << k.label;
        EXPECT_EQ(Speed(c), 0.0f) << k.label;
        // Clears the state of both characters before the next row places a new pair on the same
        // spots.
        c->stateFlags = b->stateFlags = 0;
    }
}

TEST_F(AwkwardShapesTest, AGhostIsPushedOffTheWallButShovesNobody)
{
    // The trait stops the shove only; the wall contact does not look at it.
    params[0].traits |= kTypeGhost;
    CharacterInstance* c = Owner(kAwkwardModeTerrainXZ, 0.8f);
    CharacterInstance* b = Place(2, 0.8f, 0.2f);
    Character_UpdateAwkwardShapes(c, kAwkwardOrdinary);
    EXPECT_EQ(Speed(b), 0.0f);
    EXPECT_LT(c->velocity[0], -0.5f);
}

TEST_F(AwkwardShapesTest, WallContactNeedsAPlayerAFlagOrAHeldPartner)
{
    CharacterInstance* c = Owner(kAwkwardModeTerrainXZ, 0.8f);
    c->stateFlags &= ~kCharPlayerControlled;
    Character_UpdateAwkwardShapes(c, kAwkwardOrdinary);
    EXPECT_EQ(Speed(c), 0.0f) << "an AI character without the flag";
    params[0].awkwardFlags = kAwkwardAITerrain;
    Character_UpdateAwkwardShapes(c, kAwkwardOrdinary);
    EXPECT_LT(c->velocity[0], -0.5f);

    // A held partner takes the push in place of its holder.
    params[0].awkwardFlags = 0;
    // Clears the push left by the update above, so that the zero speed expected below really shows
    // that nothing was added.
    c->velocity[0] = 0.0f;
    // The hit lies near x = 1, about 4 units from this partner and well within the push reach of
    // 10, so the partner can take the push although it stands far from the wall.
    CharacterInstance* holder = Place(2, -3.0f, 0.0f);
    c->typeBlock.partner = holder;
    c->typeBlock.pairingRole = 2;
    Character_UpdateAwkwardShapes(c, kAwkwardOrdinary);
    EXPECT_EQ(Speed(c), 0.0f);
    EXPECT_LT(holder->velocity[0], -0.5f);
}

TEST_F(AwkwardShapesTest, TheSlotListEndsAtItsFirstEmptySlotAndSkipsMissingLocators)
{
    CharacterInstance* c = Place(0, 0.0f, 0.0f);
    const float* positions[4];
    uint32_t modes[4];
    float radii[4];
    // Slot 1 is empty, so the filled slots 2 and 3 after it are not reached and only locator 1 is
    // returned.
    shapes = CharAwkwardShapes{{1, 255, 2, 3}, {1, 0, 2, 2}, {0.5f, 0, 0.25f, 0.25f}};
    ASSERT_EQ(Character_GetAwkwardShapes(c, positions, modes, radii, 4), 1);
    EXPECT_EQ(positions[0], &c->typeBlock.locators[1][12]);
    EXPECT_EQ(modes[0], 1u);
    EXPECT_EQ(radii[0], 0.5f);
    // Locator 9 is not on the model: skipped, the list goes on.
    shapes = CharAwkwardShapes{{9, 2, 3, 4}, {}, {0.1f, 0.2f, 0.3f, 0.4f}};
    // Slot 0 is skipped, so the first result comes from slot 1 with radius 0.2. The null modes
    // pointer shows that this output is optional.
    ASSERT_EQ(Character_GetAwkwardShapes(c, positions, nullptr, radii, 4), 3);
    EXPECT_EQ(radii[0], 0.2f);
    // Three slots would qualify; max cuts the result to two.
    EXPECT_EQ(Character_GetAwkwardShapes(c, positions, nullptr, nullptr, 2), 2);
    EXPECT_EQ(Character_GetAwkwardShapes(c, positions, nullptr, nullptr, 0), 0);
    params[0].terrainPlacement = nullptr;
    EXPECT_EQ(Character_GetAwkwardShapes(c, positions, nullptr, nullptr, 4), 0);
}

TEST_F(AwkwardShapesTest, ATerrainSphereBelowTheGroundMakesNoWallContact)
{
    // Mode 1 casts a sphere of half the radius (0.15) from y = 1.0: with its
    // lowest point below the ground height the contact is skipped.
    struct Case {
        float ground;
        bool pushed;
    } cases[] = {{0.0f, true}, {0.84f, true}, {0.86f, false}};
    for (const Case& k : cases) {
        CharacterInstance* c = Owner(kAwkwardModeTerrain, 0.8f);
        // Replaces the ground height of 0 that Place set, so only the distance from the sphere to
        // the ground differs between rows.
        c->groundHeight = k.ground;
        Character_UpdateAwkwardShapes(c, kAwkwardOrdinary);
        EXPECT_EQ(c->velocity[0] < -0.5f, k.pushed) << k.ground;
        c->stateFlags = 0;
    }
}

TEST_F(AwkwardShapesTest, ThePlayersAwkwardLocatorSlidesItAlongTheWallNormalOnlyWhenItDipsIn)
{
    // Radius = collision radius / 0.1 x 0.05 = 0.125; the ray reaches
    // locator x + 0.125, the wall is at 1.0.
    shapes.locators[0] = 255;
    params[0].awkwardLocator = 3;
    struct Case {
        float locatorX;
        bool pushed;
    } cases[] = {{0.875f, false}, {0.6f, false}, {0.95f, true}};
    for (const Case& k : cases) {
        CharacterInstance* c = Place(0, 0.0f, 0.0f);
        c->stateFlags |= kCharPlayerControlled;
        // The locator is half a unit above the centre, but this mode casts level at the centre's
        // height, so the extra height changes neither the reach nor the push.
        SetLocator(c, 3, k.locatorX, 1.5f, 0.0f);
        c->velocity[1] = -2.0f;
        Character_UpdateAwkwardShapes(c, kAwkwardPlayerLocator);
        EXPECT_EQ(c->velocity[0] < 0.0f, k.pushed) << k.locatorX;
        EXPECT_NEAR(c->velocity[2], 0.0f, 1e-5f) << k.locatorX;
        EXPECT_EQ(c->velocity[1], -2.0f) << "never vertical";
        c->stateFlags = 0;
    }
}

TEST_F(AwkwardShapesTest, TheSpecialMovePartnerIsNeverShovedByItsAttacker)
{
    // Mode 0 rules out wall contact for the type's sphere, so this test is about the shove. The
    // next line moves the sphere to z = 1.0.
    CharacterInstance* c = Owner(0, 0.0f);
    SetLocator(c, 0, 0.0f, 1.0f, 1.0f);
    // The victim is 0.2 from the sphere's centre line, inside its radius of 0.3, so only the
    // exclusion list keeps it still. The bystander is just as close on the x side and does get
    // shoved.
    CharacterInstance* victim = Place(1, 0.0f, 1.2f);
    SetLocator(victim, 6, 0.0f, 1.5f, 1.2f);
    CharacterInstance* bystander = Place(2, 0.2f, 1.0f);
    c->typeBlock.action.id = 21;
    // A value other than 255 is needed for the ordinary update further down to count the character
    // as attacking.
    c->typeBlock.action.subState = 0;
    c->typeBlock.action.target = victim;
    Character_UpdateAwkwardShapes(c, kAwkwardSpecialMoveAttacker);
    EXPECT_EQ(Speed(victim), 0.0f);
    EXPECT_GT(bystander->velocity[0], 0.5f);
    // Without the variant, an ordinary update still excludes it while attacking.
    bystander->velocity[0] = 0.0f;
    Character_UpdateAwkwardShapes(c, kAwkwardOrdinary);
    EXPECT_EQ(Speed(victim), 0.0f);
    EXPECT_GT(bystander->velocity[0], 0.5f);
}

TEST_F(AwkwardShapesTest, TheFloatingHeadIgnoresSurfacesTheCharacterIgnores)
{
    CharacterInstance* c = Owner(0, 0.0f);
    shapes.locators[0] = 255;
    params[0].namedLocators[kNamedLocatorHead] = 4;
    // The ray ends at 0.9 + 0.075 = 0.975, short of the wall. The cast's own radius of 0.0375
    // brings its front to 1.0125, so the thickness is what makes the contact.
    SetLocator(c, 4, 0.9f, 1.0f, 0.0f);
    c->typeBlock.action.id = 20;
    // Without the reference animation's own speed the reference is two thirds of the run speed: 2.
    params[0].runSpeed = 3.0f;
    // The service is a global hook, so it is set back to null below, which also makes the second
    // update count the wall.
    gCharacterServices.ignoresSurface = [](const CharacterInstance*, int32_t) -> int32_t { return 1; };
    Character_UpdateAwkwardShapes(c, kAwkwardFloatingHead);
    EXPECT_EQ(Speed(c), 0.0f);
    gCharacterServices.ignoresSurface = nullptr;
    Character_UpdateAwkwardShapes(c, kAwkwardFloatingHead);
    // The strength is 2 / 3 x 1.25, about 0.83; multiplied by the run speed of 3 that gives 2.5,
    // away from the wall.
    EXPECT_NEAR(c->velocity[0], -2.5f, 1e-3f) << "reference speed / run speed x 1.25";
    // Only a floating player has the head sphere.
    c->velocity[0] = 0.0f;
    c->typeBlock.action.id = -1;
    Character_UpdateAwkwardShapes(c, kAwkwardFloatingHead);
    EXPECT_EQ(Speed(c), 0.0f);
}

// The carried platform's body stands within the sphere's reach, short of the
// wall: it is out of the world for its carrier's cast, so the sphere pushes
// off nothing, and it is back afterwards; a body that was out stays out.
TEST_F(AwkwardShapesTest, TheBlockerBodyLeavesTheWorldOnlyForTheCast)
{
    // The ray ends at 0.2 + 0.3 = 0.5, half a unit short of the wall, so a push seen later in this
    // test can only come from the deck.
    CharacterInstance* c = Owner(kAwkwardModeTerrainXZ, 0.2f);
    Character_UpdateAwkwardShapes(c, kAwkwardOrdinary);
    ASSERT_EQ(c->velocity[0], 0.0f) << "the wall is out of reach";

    // The deck's near face is at 0.4 - 0.05 = 0.35, within the ray's 0.5.
    RigidBody* deck = kinetest::MakeBoxBody(KineVec(0.05f, 3, 5, 0), KineIdentityAt(0.4f, 1, 0), 0.0f);
    deck->layer = 6;
    owned.push_back(deck);
    // The deck is not in the scene yet, so this update checks that the cast does not add a body it
    // did not take out.
    c->blockerBody = deck;
    Character_UpdateAwkwardShapes(c, kAwkwardOrdinary);
    EXPECT_EQ(c->velocity[0], 0.0f);
    EXPECT_EQ(deck->scene, nullptr) << "it stays out";

    scene->AddEntity(deck);
    c->blockerBody = nullptr;
    Character_UpdateAwkwardShapes(c, kAwkwardOrdinary);
    EXPECT_LT(c->velocity[0], -0.1f) << "a deck nobody carries is a wall";

    c->blockerBody = deck;
    c->velocity[0] = 0.0f;
    Character_UpdateAwkwardShapes(c, kAwkwardOrdinary);
    EXPECT_EQ(c->velocity[0], 0.0f) << "the carried deck is out of its carrier's cast";
    EXPECT_EQ(deck->scene, scene) << "put back";
    c->blockerBody = nullptr;
}

} // namespace
