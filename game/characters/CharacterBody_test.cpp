/*
 * Checks how a character's sizes, centre point and position reach its physics body, and how
 * ground, safe-place and camera results follow from its state. The fixture provides a scene and a
 * capsule entry, and Walker prepares the sizes before it creates a body. The tests then activate,
 * teleport, respawn or place that character and compare its own fields with the body's matrix,
 * flags and scene pointer. A new body starts outside the scene and enters it through activation,
 * so tests about the scene call Character_ResetPhysicsBody first.
 */
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterDead.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "physics/Character.h"

#include <cmath>
#include <memory>

namespace {

using chartest::CharacterLevelTest;

class CharacterBodyTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the scene and the entries used below come from the
        // base fixture.
        CharacterLevelTest::SetUp();
        MakeScene();
        // The capsule's feet lie 0.5 below the character's position, so a position y of 2 has to
        // show up as body feet at 1.5 in the tests below.
        entries[0].bottom = -0.5f;
        entries[0].top = 0.5f;
    }

    // Returns a pooled character with a body that is not in the scene yet. The entry's capsule is
    // read and scaled before the body is created, so the body has its sizes to go by.
    CharacterInstance* Walker()
    {
        CharacterInstance* c = Take();
        Character_SetCapsuleFromEntry(c);
        Character_UpdateScaledSizes(c);
        Character_CreatePhysicsBody(c);
        return c;
    }

    // Goes by the body's own scene pointer, so it cannot tell whether the body was added twice;
    // the activation test checks entityCount for that.
    static int32_t InScene(const KineScene* s, const Entity* e) { return e->scene == s ? 1 : 0; }
};

TEST_F(CharacterBodyTest, ABodyIsACapsuleLinkedBackToItsCharacter)
{
    CharacterInstance* c = Walker();
    // An assertion that stops the test, since the lines below read through the pointer.
    ASSERT_NE(c->body, nullptr);
    EXPECT_EQ(c->body->type, ENTITY_CHARACTER);
    EXPECT_EQ(c->body->layer, 1);
    // Both bits of 0x30 have to be set; comparing with the mask itself rejects a body that has
    // just one of them.
    EXPECT_EQ(c->body->ignoreLayers & 0x30, 0x30);
    EXPECT_EQ(c->flags5508 & 0x100u, 0u);
    // The body's user pointer leads into the character record itself, so the record must stay at
    // its address for as long as the body can be asked for its character.
    ASSERT_EQ(c->body->user, &c->backLink);
    EXPECT_EQ(c->backLink.character, c);
    EXPECT_EQ(c->backLink.kind, 1u);
    EXPECT_FLOAT_EQ(c->radiusFactor, 1.0f / 0.6f);
    // Creating again keeps the one body.
    Entity* body = c->body;
    Character_CreatePhysicsBody(c);
    EXPECT_EQ(c->body, body);
}

TEST_F(CharacterBodyTest, TeleportOfAnInactiveCharacterLeavesTheBodyOutOfTheScene)
{
    CharacterInstance* c = Walker();
    // Deactivated first, so the teleport has to move the body's matrix without adding the body to
    // the scene.
    Character_ResetPhysicsBody(c, 0);
    const float p[3] = {1.0f, 2.0f, 3.0f};
    Character_Teleport(c, p);
    EXPECT_EQ(c->body->scene, nullptr);
    EXPECT_FLOAT_EQ(c->body->matrix.row[3].x, 1.0f);
    // The capsule's own feet at the feet plus the bottom.
    EXPECT_FLOAT_EQ(c->body->matrix.row[3].y + Character_BodyFootOffset(c->body), 1.5f);
    EXPECT_FLOAT_EQ(c->body->matrix.row[3].z, 3.0f);
    // The saved position is that of the character, 2.0, without the capsule's bottom.
    EXPECT_FLOAT_EQ(c->savedPosition[1], 2.0f);
    // An active one goes back into the scene.
    Character_ResetPhysicsBody(c, 1);
    Character_Teleport(c, p);
    EXPECT_EQ(InScene(scene, c->body), 1);
}

// A character respawned in place takes its body along to the respawn point:
// left where it died, the body's next step would pull the character back there.
TEST_F(CharacterBodyTest, ARespawnInPlaceMovesTheBodyToTheRespawnPoint)
{
    CharacterInstance* c = Walker();
    Character_ResetPhysicsBody(c, 1);
    const float diedAt[3] = {-1.5f, 0.0f, -0.6f};
    Character_Teleport(c, diedAt);
    // Only x and z are set, and both differ from the place of death, so a body left behind would
    // still read -1.5 and -0.6.
    c->typeBlock.respawnPoint[0] = 4.0f;
    c->typeBlock.respawnPoint[2] = -6.0f;
    Character_RespawnInPlace(c);
    EXPECT_FLOAT_EQ(c->position[0], 4.0f);
    EXPECT_FLOAT_EQ(c->body->matrix.row[3].x, 4.0f);
    EXPECT_FLOAT_EQ(c->body->matrix.row[3].z, -6.0f);
    EXPECT_EQ(InScene(scene, c->body), 1);
}

TEST_F(CharacterBodyTest, ActivationPutsTheBodyInTheSceneOnce)
{
    CharacterInstance* c = Walker();
    // Counted after creation but before activation. The count of before + 1 further down therefore
    // also shows that creating a body does not add it to the scene.
    const int32_t before = scene->entityCount;
    Character_ResetPhysicsBody(c, 0);
    EXPECT_NE(c->sideFlags & kCharBodyOutOfScene, 0u);
    EXPECT_EQ(c->stateFlags & kCharActive, 0u);
    Character_ResetPhysicsBody(c, 1);
    // The second activation is the point of the test: the body is already in the scene and must
    // not be counted again.
    Character_ResetPhysicsBody(c, 1);
    EXPECT_EQ(scene->entityCount, before + 1);
    EXPECT_EQ(InScene(scene, c->body), 1);
    EXPECT_EQ(c->sideFlags & kCharBodyOutOfScene, 0u);
    EXPECT_NE(c->stateFlags & kCharActive, 0u);
}

TEST_F(CharacterBodyTest, SizesFollowTheEntry)
{
    CharacterInstance* c = Take();
    // A base radius of zero has to give a factor of exactly 0, not an infinite or undefined one.
    c->baseRadius = 0.0f;
    Character_SetCapsuleFromEntry(c);
    EXPECT_EQ(c->radiusFactor, 0.0f);
    // Here the scaled radius is 0.25 x 2 = 0.5, and the collision box takes the same 0.5 as its
    // half width.
    c->baseRadius = 0.25f;
    c->scale = 2.0f;
    Character_SetCapsuleFromEntry(c);
    Character_UpdateScaledSizes(c);
    EXPECT_FLOAT_EQ(c->radiusFactor, 2.0f);
    EXPECT_FLOAT_EQ(c->scaledRadius, 0.5f);
    EXPECT_FLOAT_EQ(c->scaledWidth, 1.0f);
    Character_UpdateCollisionBox(c);
    EXPECT_FLOAT_EQ(c->halfWidth, 0.5f);
    // The avoidance radius stays a tenth wider than the half width: 0.55 against 0.5.
    EXPECT_FLOAT_EQ(c->ai.avoidanceRadius, 0.55f);
}

TEST_F(CharacterBodyTest, CachedLocatorsPlaceTheCentreTwiceTheDriftAhead)
{
    CharacterInstance* c = Take();
    c->framesAlive = 1;
    params[0].centreLocator = 3;
    // Four locators make number 3 the last valid one, so the centre can be taken from it.
    c->record = GiveLocators(4);
    Game_FrameTime = 0.5f;
    c->drift[0] = 1.0f;
    c->drift[2] = -2.0f;
    // Elements 12 to 14 of a cached matrix are its translation, so these writes place the locator
    // at x 10 and z 20.
    float* locator = &c->typeBlock.locators[3][12];
    locator[0] = 10.0f;
    locator[2] = 20.0f;
    c->typeBlock.flags3804 |= kCharLocatorsCached;
    Character_UpdateCentrePoint(c);
    EXPECT_FLOAT_EQ(c->centre[0], 11.0f); // 10 + 2 x 1 x 0.5
    EXPECT_FLOAT_EQ(c->centre[2], 18.0f);
    EXPECT_NE(c->sideFlags & kCharCentreFromLocator, 0u);
    // Without the cache the centre starts from the character's position, set to the same 10 and
    // 20. Only the lead differs: one frame of drift, 1 x 0.5 in x and -2 x 0.5 in z.
    c->typeBlock.flags3804 &= ~kCharLocatorsCached;
    c->position[0] = 10.0f;
    c->position[2] = 20.0f;
    Character_UpdateCentrePoint(c);
    EXPECT_FLOAT_EQ(c->centre[0], 10.5f); // once
    EXPECT_FLOAT_EQ(c->centre[2], 19.0f);
    // The drift's own y survives the update.
    c->drift[1] = 7.0f;
    // A vertical speed different from the drift's y would show up in drift[1] if the update left
    // it there.
    c->verticalSpeed = 1.0f;
    Character_UpdateCentrePoint(c);
    EXPECT_EQ(c->drift[1], 7.0f);
}

TEST_F(CharacterBodyTest, NoGroundIsNeverNear)
{
    CharacterInstance* c = Take();
    float d = 0.0f;
    // With no ground the distance comes back as the large value 2000000, so a caller that compares
    // distances still finds the ground far away.
    EXPECT_EQ(Character_IsNearGround(c, 3.0f, &d, nullptr), 0);
    EXPECT_EQ(d, 2000000.0f);
    // The ground is 0.01 below the capsule's bottom, and the distance is reported as a positive
    // drop.
    c->groundHeight = -0.01f;
    c->capsuleBottom = 0.0f;
    EXPECT_EQ(Character_IsNearGround(c, 3.0f, &d, nullptr), 1);
    EXPECT_FLOAT_EQ(d, 0.01f);
}

TEST_F(CharacterBodyTest, AMovingBodyUnderfootIsNeverASafePlace)
{
    CharacterInstance* c = Take();
    RigidBody* raft = kinetest::MakeBoxBody(KineVec(1, 0.1f, 1, 0), KineIdentityAt(0, 0.5f, 0), 5.0f);
    scene->AddEntity(raft);
    owned.push_back(raft);
    raft->Wake();
    // The case depends on an awake body, so the test stops here if the raft has fallen asleep.
    ASSERT_FALSE(raft->IsSleeping());
    c->groundObject = raft;
    c->onGround = 1;
    // x grows by 1 each frame, so a place recorded by mistake would show in safePosition[0] from
    // the second frame on. After the loop the character is left at x 4, the value expected once
    // the raft is gone.
    for (int32_t frame = 0; frame < 5; ++frame) {
        c->position[0] = static_cast<float>(frame);
        c->position[1] = 0.6f;
        c->boxMin[1] = 0.6f;
        c->groundHeight = 0.55f;
        Character_UpdateSafePosition(c, nullptr);
        EXPECT_EQ(c->flags4556 & kCharSafeRecorded, 0u);
        EXPECT_EQ(c->safePosition[0], 0.0f);
    }
    // Off the raft the same place is recorded.
    c->groundObject = nullptr;
    Character_UpdateSafePosition(c, nullptr);
    EXPECT_NE(c->flags4556 & kCharSafeRecorded, 0u);
    EXPECT_EQ(c->safePosition[0], 4.0f);
    EXPECT_NE(c->sched & kCharSafeThisFrame, 0u);
}

TEST_F(CharacterBodyTest, SplitScreenCameraDistanceIsCapped)
{
    VirtualSplitScreen* split = SplitInTwo();
    ASSERT_EQ(VirtualSplitScreen_IsSplit(split), 1);
    CharacterInstance* far = Take();
    CharacterInstance* near = Take();
    // The squared distance is 1e12, well over the cap of 1e9, so the result is the cap's root,
    // about 31623. The near character's 3 passes unchanged.
    far->position[0] = 1.0e6f;
    near->position[0] = 3.0f;
    for (SplitScreenView& v : split->views) // both cameras at the origin, whatever the engine's camera is
        v.camera.world[12] = v.camera.world[13] = v.camera.world[14] = 0.0f;
    Characters_UpdateCameraDistance();
    // The float comparison below accepts a few units in the last place either way; this line also
    // rules out a value just above the cap.
    EXPECT_LE(far->cameraDistance, std::sqrt(1.0e9f));
    EXPECT_FLOAT_EQ(far->cameraDistance, std::sqrt(1.0e9f));
    EXPECT_FLOAT_EQ(near->cameraDistance, 3.0f);
}

TEST_F(CharacterBodyTest, PlacementFromAMatrix)
{
    CharacterInstance* c = Walker();
    c->bodyHeight = 2.0f;
    // A quarter turn about y: forward (0, 0, 1) turns to (1, 0, 0).
    const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 3, 7, 1};
    Character_SetFromMatrix(c, turned, 1);
    EXPECT_EQ(c->yaw, 0); // 16384 for atan2(1, 0), less a quarter turn
    EXPECT_EQ(c->creationYaw, c->yaw);
    EXPECT_FLOAT_EQ(c->position[1], 2.0f); // translation less half the body height along up
    EXPECT_FLOAT_EQ(c->body->matrix.row[3].y + Character_BodyFootOffset(c->body), 1.5f);
    const float straight[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 3, 7, 1};
    Character_SetFromMatrix(c, straight, 0);
    // Forward stays (0, 0, 1): atan2 gives 0, and taking off a quarter turn gives -16384, which
    // wraps to 49152 in 16 bits.
    EXPECT_EQ(c->yaw, 49152);
    // With fromBox 0 the translation is taken as the feet, so y stays 3 and no half height comes
    // off.
    EXPECT_FLOAT_EQ(c->position[1], 3.0f);
    EXPECT_EQ(c->pitch, 0);
    EXPECT_EQ(c->roll, 0);
}

TEST_F(CharacterBodyTest, LocatorPointsNeedTheLocatorAndTheCache)
{
    CharacterInstance* c = Take();
    c->record = GiveLocators(3);
    const float* point = nullptr;
    EXPECT_EQ(Character_GetLocatorPoint(c, 3, &point), 0); // the model has locators 0..2
    EXPECT_EQ(point, c->model);
    // The return value says that the model has the locator, not that the point came from it: until
    // the matrices are cached, the point is still the model's.
    EXPECT_NE(Character_GetLocatorPoint(c, 2, &point), 0);
    EXPECT_EQ(point, c->model);
    c->typeBlock.flags3804 |= kCharLocatorsCached;
    EXPECT_NE(Character_GetLocatorPoint(c, 2, &point), 0);
    EXPECT_EQ(point, &c->typeBlock.locators[2][12]);
    EXPECT_EQ(Character_GetLocatorPoint(c, 64, &point), 0); // past the cached matrices
}

TEST_F(CharacterBodyTest, HoveringLetsGoOfTheGround)
{
    CharacterInstance* c = Walker();
    Character* body = static_cast<Character*>(c->body);
    // Neither hovering nor carrying, so the snap flag 0x4 has to be set. This first check gives
    // the later ones something to clear.
    Character_UpdateBodyZoneFlag(nullptr, c);
    EXPECT_NE(body->flags & 0x4u, 0u);
    c->hoverHeight = 0.5f;
    Character_UpdateBodyZoneFlag(nullptr, c);
    EXPECT_EQ(body->flags & 0x4u, 0u);
    // Hovering is switched off again, so that only the action can clear the flag in the next
    // check.
    c->hoverHeight = 0.0f;
    gFixedActions.superCarry = 9;
    c->typeBlock.action.id = 9;
    c->typeBlock.action.subState = 6;
    Character_UpdateBodyZoneFlag(nullptr, c);
    EXPECT_EQ(body->flags & 0x4u, 0u);
    // The action's id alone is not enough: with sub-state 5 instead of 6 the body snaps to the
    // ground again.
    c->typeBlock.action.subState = 5;
    Character_UpdateBodyZoneFlag(nullptr, c);
    EXPECT_NE(body->flags & 0x4u, 0u);
}

} // namespace
