/*
 * Runs a full pool of characters through one life on a real scene: taken, given a body, placed,
 * partly pulled out of the scene, stepped once and removed. The checks compare three views that
 * have to agree, namely the scene's entity count, the global character count and the flags on the
 * instances. Teardown goes in a mixed order and must leave no mask, sight or body behind.
 */
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "physics/Character.h"

namespace {

using chartest::CharacterLevelTest;
using CharacterEndToEndTest = CharacterLevelTest;

TEST_F(CharacterEndToEndTest, AFullPoolComesAndGoesOnARealScene)
{
    MakeScene();
    // The count before any character exists; later counts are measured against it.
    const int32_t floorOnly = scene->entityCount;
    CharacterInstance* all[kCharacterPoolSize];
    for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
        CharacterInstance* c = Take();
        ASSERT_NE(c, nullptr);
        all[i] = c;
        Character_SetCapsuleFromEntry(c);
        Character_UpdateScaledSizes(c);
        Character_CreatePhysicsBody(c);
        Character_ResetPhysicsBody(c, 1);
        // A grid eight wide at two units' spacing: i = 10 lands at (4, 0, 2) with yaw 10240.
        const float p[3] = {static_cast<float>(i % 8) * 2.0f, 0.0f, static_cast<float>(i / 8) * 2.0f};
        Character_PlaceAt(c, p, static_cast<uint16_t>(i * 1024), 0);
        EXPECT_EQ(c->yaw, static_cast<uint16_t>(i * 1024));
        EXPECT_FLOAT_EQ(c->body->matrix.row[3].y + Character_BodyFootOffset(c->body), c->capsuleBottom);
        EXPECT_EQ(c->safePosition[0], p[0]);
    }
    // Every character sees every other one, and the others are hostile to it.
    for (CharacterInstance* c : all) {
        // Setting all bits but its own means removal has bits to clear in each mask.
        c->contactMask = c->hostilityMask = c->engagedMask = c->ignoredMask = ~c->identity;
        pool->sight[c->index] = ~c->identity;
    }
    for (int32_t i = 0; i < kCharacterPoolSize; i += 2)
        Character_ResetPhysicsBody(all[i], 0);
    EXPECT_EQ(scene->entityCount, floorOnly + kCharacterPoolSize / 2);
    for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
        EXPECT_EQ(all[i]->body->scene == scene, (i % 2) == 1) << i;
        EXPECT_EQ((all[i]->sideFlags & kCharBodyOutOfScene) != 0, (i % 2) == 0) << i;
    }
    EXPECT_EQ(gCharacterCount, kCharacterPoolSize);

    // The scene steps with the bodies in it.
    KineList<Entity> moved;
    scene->Step(1.0f / 60.0f, moved);

    for (int32_t i = kCharacterPoolSize - 1; i >= 0; i -= 3)
        Character_Remove(nullptr, all[i]);
    // Slots already emptied by the loop above have zero stateFlags and are passed as null, so
    // Character_Remove is also called with nothing to remove.
    for (CharacterInstance* c : all)
        Character_Remove(nullptr, c->stateFlags ? c : nullptr);
    EXPECT_EQ(gCharacterCount, 0);
    EXPECT_EQ(scene->entityCount, floorOnly);
    for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
        const CharacterInstance& c = pool->instances[i];
        EXPECT_EQ(c.stateFlags, 0u);
        EXPECT_EQ(c.body, nullptr);
        EXPECT_EQ(c.contactMask | c.hostilityMask | c.engagedMask | c.ignoredMask, 0u);
        EXPECT_EQ(pool->sight[i], 0u);
    }
}

} // namespace
