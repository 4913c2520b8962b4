/*
 * Runs the thin character and sleep calls against real Character and RigidBody objects, reading
 * each result back through the matching getter or straight from the body's fields. The second test
 * sets a rigid body, which really sleeps, beside a character, which merely stores a flag.
 */
#include "physics/KineCharacterApi.h"

#include "physics/Character.h"
#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(KineCharacterApi, MovesAndReadsACharacterBody)
{
    std::unique_ptr<Character> body(new Character);
    const float p[3] = {1.0f, 2.0f, -3.0f};
    KineCharacter_SetPosition(body.get(), p);
    float out[3] = {};
    KineCharacter_GetPosition(body.get(), out);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 2.0f);
    EXPECT_EQ(out[2], -3.0f);
    // The input has three floats, so the w of 1 must come from the call itself.
    EXPECT_EQ(body->matrix.row[3].w, 1.0f);
    const float v[3] = {0.5f, 0.0f, 0.0f};
    KineCharacter_SetVelocity(body.get(), v);
    EXPECT_EQ(body->velocity.x, 0.5f);
    PhysicsBody_SetCapsule(body.get(), 0.3f, 0.4f);
    ASSERT_NE(body->geom, nullptr);
    // The offset is minus the sum of height and radius: -(0.4 + 0.3) = -0.7.
    EXPECT_FLOAT_EQ(body->GetFootOffset(), -0.7f);
    // Null bodies are ignored.
    KineCharacter_SetPosition(nullptr, p);
    KineCharacter_GetPosition(nullptr, out);
    EXPECT_FALSE(KineCharacter_Step(nullptr, 0.1f));
}

TEST(KineCharacterApi, SleepStateOfBodies)
{
    std::unique_ptr<RigidBody> box(kinetest::MakeBoxBody(KineVec(1, 1, 1, 0), KineIdentity(), 2.0f));
    PhysicsBody_SetAwake(box.get(), 1);
    EXPECT_EQ(PhysicsBody_IsAsleep(box.get()), 0);
    PhysicsBody_SetAwake(box.get(), 0);
    EXPECT_EQ(PhysicsBody_IsAsleep(box.get()), 1);
    std::unique_ptr<Character> walker(new Character);
    EXPECT_EQ(PhysicsBody_IsAwake(box.get()), 0);
    // A character body only keeps the flag; it never sleeps.
    PhysicsBody_SetAwake(walker.get(), 1);
    EXPECT_EQ(PhysicsBody_IsAwake(walker.get()), 1);
    PhysicsBody_SetAwake(walker.get(), 0);
    EXPECT_EQ(PhysicsBody_IsAwake(walker.get()), 0);
    // Not the inverse of PhysicsBody_IsAwake: after a 0 the character reports neither awake nor
    // asleep.
    EXPECT_EQ(PhysicsBody_IsAsleep(walker.get()), 0);
    EXPECT_EQ(PhysicsBody_IsAsleep(nullptr), 0);
}

} // namespace
