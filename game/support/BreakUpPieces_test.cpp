/*
 * Exercises break-up pieces from spawn to landing, pull, clatter and cone search, with the part
 * system replaced by function hooks. The createPart hook stores a part and a copy of its
 * description in static lists, and the tests then call the piece callbacks on parts by hand.
 * Hooks, pull, guard and part pool are globals, so the fixture saves or resets them around a test.
 */
#include "game/support/BreakUpPieces.h"

#include "game/characters/AimTarget.h"
#include "game/characters/CharacterInstance.h"
#include "gameapi/effects/objects/part/Parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct PiecesTest : ::testing::Test {
    // These initialisers run when the fixture is constructed, before SetUp overwrites the globals,
    // so they hold the values TearDown has to put back.
    PieceServices saved = gPieceServices;
    float savedPull[3] = {gPiecePull[0], gPiecePull[1], gPiecePull[2]};
    float savedGuard = gClatterGuard;
    // Static because the hooks are lambdas without captures and cannot reach the fixture object.
    // The lists outlive a test, which is why SetUp empties them.
    static inline std::vector<EffectPart> made;
    static inline std::vector<PartDesc> descs;
    static inline int32_t kills = 0;

    void SetUp() override
    {
        made.clear();
        // createPart hands out pointers into this vector. The reserve keeps them valid for up to
        // eight parts; growth beyond that would move the elements.
        made.reserve(8);
        descs.clear();
        kills = 0;
        gPieceServices = PieceServices{};
        gPieceServices.createPart = [](const PartDesc* d) {
            descs.push_back(*d);
            made.emplace_back();
            made.back().flags = PART_FLAG_ACTIVE;
            return &made.back();
        };
        gPieceServices.killPart = [](EffectPart* p, int32_t) {
            p->flags = 0;
            ++kills;
        };
        gPiecePull[0] = gPiecePull[1] = gPiecePull[2] = 0.0f;
        gClatterGuard = 1.0f;
    }
    void TearDown() override
    {
        gPieceServices = saved;
        for (int i = 0; i < 3; ++i)
            gPiecePull[i] = savedPull[i];
        gClatterGuard = savedGuard;
        effectParts = EffectPartPool{};
    }
};

TEST_F(PiecesTest, APieceLivesSevenHundredSecondsUntilItLandsThenFiveBlinking)
{
    gPieceServices.pieces = [](CharacterInstance*, int32_t, int32_t, CharacterPiece* out, int32_t) {
        out[0] = CharacterPiece{};
        out[1] = CharacterPiece{};
        return 2;
    };
    CharacterInstance c;
    const uint16_t heading = 0;
    ASSERT_EQ(Character_SpawnPieces(&c, -1, -1, 1, 2.0f, 0, &heading, 3.0f, 7), 2);
    for (const EffectPart& p : made) {
        EXPECT_GE(p.lifeLeft, 700.0f);
        EXPECT_LT(p.lifeLeft, 702.0f);
    }
    ASSERT_EQ(descs.size(), 2u);
    EXPECT_FLOAT_EQ(descs[0].gravity, -5.0f);
    EXPECT_EQ(descs[0].flags & 0x90u, 0x90u);
    EXPECT_EQ(descs[0].callbacks.onRest, &Piece_OnLand);
    EXPECT_EQ(descs[0].ownerByte2, 7);

    EffectPart& p = made[0];
    Piece_OnLand(&p);
    EXPECT_FLOAT_EQ(p.lifeLeft, kPieceLandedLife);
    // It blinks by the shared part rule (two seconds before its end), and draws by it.
    p.lifeLeft = 1.9f;
    // Inside the last two seconds the expected value is taken from Part_IsShown, so this checks
    // that the two functions agree, not which phase of the blink is showing.
    EXPECT_EQ(Piece_Draw(&p), Part_IsShown(&p));
    p.lifeLeft = 2.1f;
    EXPECT_EQ(Piece_Draw(&p), 1);
    // The owner flags change the life a landing sets: 2.5 seconds for the late blink and 10 for
    // the early one, in place of kPieceLandedLife.
    p.ownerFlags = kPartBlinkLate;
    Piece_OnLand(&p);
    EXPECT_FLOAT_EQ(p.lifeLeft, 2.5f);
    p.ownerFlags = kPartBlinkEarly;
    Piece_OnLand(&p);
    EXPECT_FLOAT_EQ(p.lifeLeft, 10.0f);
}

TEST_F(PiecesTest, ThePullEndsAPieceAfterTenUpdatesAndItClattersOnce)
{
    static std::vector<float> volumes;
    volumes.clear();
    gPieceServices.playSound = [](int32_t id, const float*, float volume) {
        EXPECT_EQ(id, kSoundClatter);
        volumes.push_back(volume);
    };
    EffectPart p{};
    p.flags = PART_FLAG_ACTIVE;
    p.velocity[0] = 0.5f;
    gClatterGuard = 0.0f;
    gPiecePull[0] = 1.0f; // stronger than the part's speed: it is drawn along
    // Ten updates bring the pull count to 10 without a kill; the eleventh update ends the piece.
    for (int i = 0; i < 10; ++i)
        Piece_Update(&p);
    EXPECT_EQ(kills, 0);
    EXPECT_FLOAT_EQ(Piece_PullCount(&p), 10.0f);
    Piece_Update(&p);
    EXPECT_EQ(kills, 1);
    ASSERT_EQ(volumes.size(), 1u); // the guard stays up
    // The angle is 24576 of 65536 units, or 135 degrees, so the expected volume is about 0.707.
    EXPECT_NEAR(volumes[0], std::sin(static_cast<float>(uint16_t(8192 + 16384)) * 6.2831853f / 65536.0f), 1e-4f);
    EXPECT_GT(p.velocity[0], 0.5f);
}

TEST_F(PiecesTest, TheConeSearchKeepsTheGrabbedPartAsAFallback)
{
    std::vector<EffectPart> parts(3);
    effectParts.parts = parts.data();
    effectParts.count = 3;
    for (int i = 0; i < 3; ++i) {
        parts[size_t(i)].flags = PART_FLAG_ACTIVE;
        parts[size_t(i)].kind = 1 << 27;
        parts[size_t(i)].position[2] = 2.0f + i;
    }
    parts[2].position[0] = 6.0f; // outside the square
    // The fixture does not save the aim services, so this test keeps its own copy and puts it back
    // before its last check.
    const AimServices savedAim = gAimServices;
    gAimServices.boltCone = [](int32_t, AimCone* cone) {
        cone->nearSquared = 1.0f;
        cone->farSquared = 10.0f;
        cone->closeAngle = cone->middleAngle = cone->farAngle = 0x1000;
        cone->flatten = true;
        return 1;
    };
    static EffectPart* grabbed = nullptr;
    grabbed = &parts[0];
    gPieceServices.grabbed = [](const CharacterInstance*) { return grabbed; };
    CharacterInstance c;
    const float at[3] = {0, 0, 0}, aim[3] = {0, 0, 1};
    // Parts 0 and 1 have squared distances 4 and 9, both within the cone's 1 to 10. Part 0 is
    // nearer but grabbed, so part 1 is returned.
    EXPECT_EQ(Parts_FindInCone(&c, at, aim, 5.0f, 20.0f, 1, 3), &parts[1]);
    parts[1].flags = 0;
    // With part 1 inactive the grabbed part is the only candidate left and is returned.
    EXPECT_EQ(Parts_FindInCone(&c, at, aim, 5.0f, 20.0f, 1, 3), &parts[0]);
    const float away[3] = {0, 0, -1};
    // Aiming the other way shows that the fallback must pass the cone test too.
    EXPECT_EQ(Parts_FindInCone(&c, at, away, 5.0f, 20.0f, 1, 3), nullptr);
    gAimServices = savedAim; // the real reader: no bolt type 3 in this world, no search
    EXPECT_EQ(Parts_FindInCone(&c, at, aim, 5.0f, 20.0f, 1, 3), nullptr);
}

TEST_F(PiecesTest, ScatterIsSpreadAroundTheDirection)
{
    // The scatter is random, so the bounds are tried on twenty draws.
    for (int i = 0; i < 20; ++i) {
        float v[3];
        Scatter_Velocity(v, nullptr, 0.0f);
        EXPECT_LE(std::fabs(v[0]), gScatterSpeed);
        const float down[3] = {0.0f, -1.0f, 0.0f};
        Scatter_Velocity(v, down, 2.0f);
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 2.0f, 1e-4f);
    }
}

} // namespace
