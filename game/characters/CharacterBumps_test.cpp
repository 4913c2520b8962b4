/*
 * Tests the pair search, the responses to a bump, the speed fields and the release of pool
 * records. The bump tests need no level: Pair holds two bare characters, Solve runs the search
 * with boxes made from their shapes, and Record notes the callback's arguments in gPairs. The
 * response tests call Characters_BumpPair directly and choose its branch through the contact
 * masks, state bits and side bits. The release tests use the level fixture instead, since they
 * need a pool and, for bodies, a scene.
 */
#include "game/characters/CharacterBumps.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/chartypes/CharRecords.h"
#include "ry2api/rycore/ryrandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Two characters of pool records 0 and 1, side by side along x.
struct Pair {
    // Distinct identity bits let each character appear in the other's contact mask. The previous
    // centres are 1 apart along x, so the direction from a to b is +x and results can be read from
    // velocity[0].
    Pair()
    {
        a.identity = Character_Bit(0);
        b.identity = Character_Bit(1);
        a.index = 0;
        b.index = 1;
        a.scaledMass = b.scaledMass = 1.0f;
        b.previousCentre[0] = 1.0f;
    }
    // Gives both the same shape, so the sum of the radii is twice the radius.
    void Shape(float radius, float halfHeight)
    {
        for (CharacterInstance* c : {&a, &b})
            c->halfWidth = radius, c->halfHeight = halfHeight;
    }
    CharacterInstance a, b;
};

float Length(const CharacterInstance& c)
{
    return std::hypot(c.velocity[0], c.velocity[2]);
}

// Global because the callback is a plain function pointer and cannot carry state. Each use clears
// it first.
std::vector<std::pair<CharacterInstance*, CharacterInstance*>> gPairs;
int32_t Record(CharacterInstance* first, CharacterInstance* second)
{
    gPairs.emplace_back(first, second);
    return 0;
}

// The pair's callback calls for b placed at the offset from a, boxes from
// their centres and shapes.
size_t Solve(Pair& p, float dx, float dy)
{
    // Only b is moved; a stays at its own centre, which makes the offset the distance between
    // them.
    p.b.centre[0] = dx;
    p.b.centre[1] = dy;
    CharacterInstance* list[2] = {&p.a, &p.b};
    float lo[2][3], hi[2][3];
    for (int i = 0; i < 2; ++i)
        for (int axis = 0; axis < 3; ++axis) {
            const float extent = axis == 1 ? list[i]->halfHeight : list[i]->halfWidth;
            lo[i][axis] = list[i]->centre[axis] - extent;
            hi[i][axis] = list[i]->centre[axis] + extent;
        }
    gPairs.clear();
    Characters_BumpSolve(2, list, lo, hi, Record);
    return gPairs.size();
}

TEST(CharacterBumps, WideCharactersBumpAsSpheresAndTallOnesAsEllipsoids)
{
    // The diagonal cases show the distance test at work: 0.6 twice gives 0.72, below 1, while 0.75
    // twice gives 1.125. In the latter the boxes still overlap, so the spheres alone decide.
    struct Case {
        float radius, halfHeight, dx, dy;
        size_t calls;
    } cases[] = {
        {0.5f, 0.5f, 0.0f, 0.9f, 1},  {0.5f, 0.5f, 0.0f, 1.1f, 0},  // spheres, above each other
        {0.5f, 0.5f, 0.6f, 0.6f, 1},  {0.5f, 0.5f, 0.75f, 0.75f, 0},
        {0.5f, 1.0f, 0.0f, 1.9f, 1},  {0.5f, 1.0f, 0.0f, 2.1f, 0},  // ellipsoids: below the half-heights' sum
        {0.5f, 1.0f, 0.9f, 0.0f, 1},  {0.5f, 1.0f, 1.1f, 0.0f, 0},  // beside: below the radii's sum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << "/" << c.halfHeight << " at " << c.dx << ", " << c.dy);
        Pair p;
        p.Shape(c.radius, c.halfHeight);
        // Both masks start out set, so an untouched mask can be told from one the solver has
        // cleared.
        p.a.contactMask = p.b.identity;
        p.b.contactMask = p.a.identity;
        EXPECT_EQ(Solve(p, c.dx, c.dy), c.calls);
        if (c.calls) {
            EXPECT_EQ(gPairs[0].first, &p.a) << "the earlier entry first";
        } else {
            EXPECT_EQ(p.a.contactMask, 0u) << "apart: out of each other's contact mask";
            EXPECT_EQ(p.b.contactMask, 0u);
        }
    }
}

TEST(CharacterBumps, LinkedExcludedAndBoxApartPairsNeverBump)
{
    // Kinds 0 and 1 try the link from either side, kind 2 an exclusion, and kind 3 boxes that are
    // apart. Each has to end with b's contact mask empty.
    for (int kind = 0; kind < 4; ++kind) {
        Pair p;
        p.Shape(0.5f, 0.5f);
        if (kind == 0) p.a.bumpLink = &p.b;
        if (kind == 1) p.b.bumpLink = &p.a;
        if (kind == 2) p.b.bumpExclusion = p.a.identity;
        p.b.contactMask = p.a.identity;
        if (kind == 3) {
            // Overlapping spheres whose boxes the caller gives apart.
            CharacterInstance* list[2] = {&p.a, &p.b};
            const float lo[2][3] = {{0, 0, 0}, {2, 0, 0}}, hi[2][3] = {{1, 1, 1}, {3, 1, 1}};
            gPairs.clear();
            Characters_BumpSolve(2, list, lo, hi, Record);
            EXPECT_TRUE(gPairs.empty());
            // Boxes that only touch at a face go on to the distance test.
            const float touchLo[2][3] = {{0, 0, 0}, {1, 0, 0}}, touchHi[2][3] = {{1, 1, 1}, {2, 1, 1}};
            Characters_BumpSolve(2, list, touchLo, touchHi, Record);
            EXPECT_EQ(gPairs.size(), 1u);
            // Record leaves the masks alone and the solver does not clear them for an overlapping
            // pair. The mask is therefore emptied by hand for the shared check below.
            p.b.contactMask = 0;
        } else {
            // At an offset of 0.1 the shapes overlap deeply, so only the link or the exclusion can
            // keep the callback from being called.
            EXPECT_EQ(Solve(p, 0.1f, 0.0f), 0u) << kind;
        }
        EXPECT_EQ(p.b.contactMask, 0u) << kind;
    }
    Pair p;
    p.Shape(0.5f, 0.5f);
    CharacterInstance* list[2] = {&p.a, &p.b};
    // The same zero-sized box serves both characters and overlaps itself, so the boxes are not
    // what stops these two calls.
    const float box[2][3] = {};
    gPairs.clear();
    Characters_BumpSolve(2, list, box, box, nullptr); // no callback: nothing
    Characters_BumpSolve(1, list, box, box, Record);
    EXPECT_TRUE(gPairs.empty());
}

TEST(CharacterBumps, CharactersOnOneSpotPartAtTwoEachOrFourWhenOnlyOneCanMove)
{
    // A fixed seed makes the random directions the same on every run.
    RyRandSeed(7);
    // -1 leaves both free, 0 fixes a and 1 fixes b.
    for (int fixed = -1; fixed < 2; ++fixed) {
        SCOPED_TRACE(fixed);
        Pair p;
        // Undoes the distance of 1 set by the constructor. With no drift either, the bounce hands
        // the pair to Characters_BumpApart.
        p.b.previousCentre[0] = 0.0f; // the same spot, no drift
        CharacterInstance* still = fixed == 0 ? &p.a : fixed == 1 ? &p.b : nullptr;
        if (still)
            still->stateFlags |= 0x4;
        EXPECT_EQ(Characters_BumpPair(&p.a, &p.b), 2);
        if (!still) {
            EXPECT_NEAR(Length(p.a), 2.0f, 1e-3f);
            EXPECT_NEAR(Length(p.b), 2.0f, 1e-3f);
            // Opposite velocities show that one random direction was shared, not one drawn for
            // each character.
            EXPECT_NEAR(p.a.velocity[0], -p.b.velocity[0], 1e-6f);
        } else {
            CharacterInstance* moved = still == &p.a ? &p.b : &p.a;
            EXPECT_NEAR(Length(*moved), 4.0f, 1e-3f);
            EXPECT_EQ(Length(*still), 0.0f);
        }
        // The still character is checked as well: its push has to match its unchanged velocity of
        // zero.
        for (const CharacterInstance* c : {&p.a, &p.b}) {
            EXPECT_EQ(c->push[0], c->velocity[0]);
            EXPECT_EQ(c->push[2], c->velocity[2]);
        }
    }
}

TEST(CharacterBumps, ABounceSwapsNormalDriftsAndAFixedCharacterLeavesTwiceTheChangeToTheOther)
{
    // The normal is +x and the drifts are 1 and 0, so the change along it is -1. Free, a goes from
    // 1 to 0 and b from 0 to 1. With b fixed, a gets 1 - 2 = -1; with a fixed, b gets 0 + 2 = 2.
    struct Case {
        uint32_t aState, bState;
        float aVelocity, bVelocity;
    } cases[] = {
        {0, 0, 0.0f, 1.0f},    // equal masses: each takes the other's normal drift
        {0, 0x4, -1.0f, 0.0f}, // b never moves: a takes twice the change
        {0x4, 0, 1.0f, 2.0f},
    };
    for (const Case& c : cases) {
        Pair p;
        // Drift and velocity are set together because the bounce measures the drift but adds its
        // change to the velocity.
        p.a.drift[0] = p.a.velocity[0] = 1.0f; // a moves towards b, b stands
        p.a.stateFlags = c.aState;
        p.b.stateFlags = c.bState;
        EXPECT_EQ(Characters_BumpPair(&p.a, &p.b), 2) << "a new contact";
        EXPECT_FLOAT_EQ(p.a.velocity[0], c.aVelocity);
        EXPECT_FLOAT_EQ(p.b.velocity[0], c.bVelocity);
        EXPECT_NE(p.a.contactMask & p.b.identity, 0u);
        EXPECT_NE(p.b.contactMask & p.a.identity, 0u);
        EXPECT_EQ(p.b.push[0], p.b.velocity[0]);
    }
}

TEST(CharacterBumps, StayingInContactTheyPartAtTheClampedSeparationSpeed)
{
    // At rest the speed is clamped up to 0.333, and 0.333 x 1.4285715 = 0.4757143. A shared drift
    // of 2 is clamped down to 0.666, giving 0.9514286 on either side of that drift. In the last
    // case b is fixed and a takes the doubled speed.
    struct Case {
        float drift;
        float aVelocity, bVelocity;
        uint32_t bState;
    } cases[] = {
        {0.0f, -0.4757143f, 0.4757143f, 0},
        {2.0f, 2.0f - 0.9514286f, 2.0f + 0.9514286f, 0},
        {0.0f, -2.0f * 0.4757143f, 0.0f, 0x4},
    };
    for (const Case& c : cases) {
        Pair p;
        p.a.drift[0] = p.b.drift[0] = c.drift;
        p.b.stateFlags = c.bState;
        // One side's mask is enough for the pair to count as already touching.
        p.a.contactMask = p.b.identity; // already touching
        EXPECT_EQ(Characters_BumpPair(&p.a, &p.b), 1);
        EXPECT_FLOAT_EQ(p.a.velocity[0], c.aVelocity);
        EXPECT_FLOAT_EQ(p.b.velocity[0], c.bVelocity);
        EXPECT_FLOAT_EQ(p.a.push[0], c.aVelocity);
    }
    // Touching through the physics scene: the response leaves them be.
    Pair p;
    p.a.contactMask = p.b.identity;
    // The bit is set on b alone, yet a has to keep its velocity too: either side's bit stops the
    // response.
    p.b.sideFlags = 0x80;
    EXPECT_EQ(Characters_BumpPair(&p.a, &p.b), 1);
    EXPECT_EQ(p.a.velocity[0], 0.0f);
}

TEST(CharacterBumps, AStackedPairBlendsApartAlongTheLineBetweenTheirFeet)
{
    const CharacterBumpBlendFn saved = gCharacterBumpBlend;
    // Returning the target makes the result exact: 1.5 along the line instead of one step towards
    // it.
    gCharacterBumpBlend = [](float, float target, float) { return target; };
    Pair p;
    p.b.position[0] = 1.0f; // b along +x of a
    // Only a carries the stacking bit, which is enough to send the pair to the stacking rule.
    p.a.sideFlags = 0x100000;
    EXPECT_EQ(Characters_BumpPair(&p.a, &p.b), 2);
    EXPECT_NEAR(p.b.velocity[0], 1.5f, 1e-3f);
    EXPECT_NEAR(p.b.velocity[2], 0.0f, 1e-3f);
    EXPECT_NEAR(p.a.velocity[0], -1.5f, 1e-3f);
    EXPECT_EQ(p.a.push[0], p.a.velocity[0]);
    gCharacterBumpBlend = saved;
}

TEST(CharacterBumps, SpeedsComeFromTheVelocity)
{
    struct Case {
        float x, y, z, horizontal, speed;
    } cases[] = {{3, 0, 4, 5, 5}, {0, -2, 0, 0, 2}, {3, 12, 4, 5, 13}};
    for (const Case& c : cases) {
        CharacterInstance ch;
        ch.velocity[0] = c.x, ch.velocity[1] = c.y, ch.velocity[2] = c.z;
        Character_UpdateSpeeds(&ch);
        EXPECT_FLOAT_EQ(ch.horizontalSpeed, c.horizontal);
        EXPECT_FLOAT_EQ(ch.speed, c.speed);
    }
}

// Adds nothing to the level fixture; it gives the release tests a suite name of their own.
class CharacterRelease : public chartest::CharacterLevelTest {};

TEST_F(CharacterRelease, AFreedRecordLeavesEverySightWordButNotOthersContactMasks)
{
    CharacterInstance* a = Take();
    CharacterInstance* b = Take();
    CharacterInstance* c = Take();
    ASSERT_TRUE(a && b && c);
    const uint64_t bBit = Character_Bit(b->index);
    // Every bit is set, so the checks can show both that b's bit goes and that no other bit does.
    for (CharacterInstance* x : {a, b, c})
        pool->sight[x->index] = ~uint64_t{0};
    pool->sight[63] = bBit; // a word of a record not in use keeps its bits
    a->contactMask = bBit;
    b->typeName = "hero";
    // Kept from before the release, so the checks below do not rely on what the freed record still
    // holds.
    const uint8_t index = b->index;
    CharacterPool_Free(pool, b);
    EXPECT_EQ(pool->sight[a->index] & bBit, 0u);
    EXPECT_EQ(pool->sight[c->index] & bBit, 0u);
    EXPECT_EQ(pool->sight[a->index] | bBit, ~uint64_t{0}) << "only the freed bit goes";
    EXPECT_EQ(pool->sight[index], 0u);
    EXPECT_EQ(pool->sight[63], bBit);
    // The contact mask of a still names b after the release, unlike the sight words.
    EXPECT_EQ(a->contactMask, bBit);
    EXPECT_EQ(b->stateFlags, 0u) << "free for the next allocation";
    EXPECT_EQ(b->typeName, nullptr);
    // Either argument may be null, and the call then has to return without touching anything.
    CharacterPool_Free(nullptr, a);
    CharacterPool_Free(pool, nullptr);
}

TEST_F(CharacterRelease, AFreedRecordTakesItsBodyOutOfTheSceneWithIt)
{
    MakeScene();
    CharacterInstance* c = Take();
    Character_CreatePhysicsBody(c);
    // Creation alone leaves the body outside the scene; activation adds it, so the count below
    // includes it.
    Character_ResetPhysicsBody(c, 1);
    ASSERT_NE(c->body, nullptr);
    const int32_t withBody = scene->entityCount;
    CharacterPool_Free(pool, c);
    EXPECT_EQ(c->body, nullptr);
    EXPECT_EQ(scene->entityCount, withBody - 1); // and the sanitizer sees no body left behind
}

TEST_F(CharacterRelease, ARecordTakenAgainReleasesABodyLeftWithIt)
{
    MakeScene();
    CharacterInstance* c = Take();
    Character_CreatePhysicsBody(c);
    Character_ResetPhysicsBody(c, 1);
    const int32_t withBody = scene->entityCount;
    // Clearing the state marks the record as free without going through CharacterPool_Free, so its
    // body is still attached and still in the scene.
    c->stateFlags = 0; // let go without its body
    // The test makes sense only if the same record is handed out again, so it stops here
    // otherwise. Taking the record is what has to release the old body.
    ASSERT_EQ(Take(), c);
    EXPECT_EQ(c->body, nullptr);
    EXPECT_EQ(scene->entityCount, withBody - 1);
}

} // namespace
