// A player puts a detonator down by pad taps, its fuse burns out, the blast
// it leaves reaches a second character, which breaks into pieces that fly
// and land. The hit and the part module are recording doubles.

#include "game/characters/CharacterInstance.h"
#include "game/support/Blasts.h"
#include "game/support/BreakUpPieces.h"
#include "game/support/Detonators.h"
#include "game/support/FixedActionIds.h"
#include "game/support/GameMaths.h"
#include "gameapi/effects/objects/part/Parts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace {

struct DetonatorBlastEndToEnd : ::testing::Test {
    DetonatorServices savedDet = gDetonatorServices;
    BlastServices savedBlasts = gBlastServices;
    PieceServices savedPieces = gPieceServices;
    FixedActionIds savedIds = gFixedActions;
    float savedFrame = Game_FrameTime;
    alignas(16) uint8_t region[4096] = {};
    static inline bool held = false, pressed = false;
    static inline CharacterInstance* everyone[2] = {};
    static inline std::deque<EffectPart> parts;
    static inline int32_t hits = 0;

    void SetUp() override
    {
        held = pressed = false;
        hits = 0;
        parts.clear();
        Blasts_Clear();
        gDetonatorServices = DetonatorServices{};
        gDetonatorServices.world = [] { return true; };
        gDetonatorServices.groundHeight = [](const float*) { return 0.0f; };
        gDetonatorServices.buttonHeld = [](const CharacterInstance*) { return held; };
        gDetonatorServices.buttonPressed = [](const CharacterInstance*) { return pressed; };
        gBlastServices = BlastServices{};
        gBlastServices.characters = [](int32_t* n) {
            *n = 2;
            return everyone;
        };
        // The character hit: a killing blow breaks the victim into two pieces.
        gBlastServices.takeHit = [](CharacterInstance*, CharacterInstance* victim, int32_t, uint32_t) {
            ++hits;
            Character_SpawnPieces(victim, -1, -1, 0, 1.0f, 0, nullptr, 0.0f, 0);
            return 2;
        };
        gPieceServices = PieceServices{};
        gPieceServices.pieces = [](CharacterInstance*, int32_t, int32_t, CharacterPiece* out, int32_t) {
            out[0] = CharacterPiece{};
            out[1] = CharacterPiece{};
            return 2;
        };
        gPieceServices.createPart = [](const PartDesc* d) {
            parts.emplace_back();
            EffectPart& p = parts.back();
            std::memset(static_cast<void*>(&p), 0, sizeof p);
            p.flags = PART_FLAG_ACTIVE;
            p.callbacks = d->callbacks;
            std::memcpy(p.velocity, d->velocity, sizeof p.velocity);
            p.gravity = d->gravity;
            return &p;
        };
        gFixedActions.placeDetonator = 70;
        gFixedActions.pickUpDetonator = 71;
        uint8_t* cursor = region;
        Detonators_Init(12, -1, -1, -1, 0, &cursor, 0, nullptr);
        Detonators_RegisterGameTypes("WalkingBomb");
        Game_FrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        Detonators_Release();
        gDetonatorServices = savedDet;
        gBlastServices = savedBlasts;
        gPieceServices = savedPieces;
        gFixedActions = savedIds;
        Game_FrameTime = savedFrame;
        Blasts_Clear();
    }
};

TEST_F(DetonatorBlastEndToEnd, APlacedDetonatorsBlastBreaksABystander)
{
    CharacterInstance player, bystander;
    player.stateFlags = 0x3u | kCharPlayerControlled;
    player.onGround = 1;
    player.typeBlock.action.id = -1;
    player.identity = Character_Bit(0);
    bystander.stateFlags = 0x3u;
    bystander.playerIndex = -1;
    bystander.typeBlock.action.id = -1;
    bystander.identity = Character_Bit(1);
    bystander.centre[0] = 0.3f;
    bystander.scaledRadius = 0.3f;
    bystander.halfHeight = 0.5f;
    bystander.boxMin[0] = 0.0f, bystander.boxMin[1] = -0.5f, bystander.boxMin[2] = -0.3f;
    bystander.boxMax[0] = 0.6f, bystander.boxMax[1] = 0.5f, bystander.boxMax[2] = 0.3f;
    bystander.hitPoints = 3;
    everyone[0] = &player;
    everyone[1] = &bystander;

    // A tap: pressed for one frame, then released; the Place action runs to its end.
    pressed = held = true;
    Character_DetonatorControl(nullptr, &player);
    pressed = held = false;
    int frames = 1;
    for (; frames < 200 && player.typeBlock.action.id != -1; ++frames)
        Character_DetonatorControl(nullptr, &player);
    PlacedDetonator* placed = Thing_FindOwnedBy(&player, 0.0f);
    ASSERT_NE(placed, nullptr);
    EXPECT_FLOAT_EQ(placed->base[0], 0.0f); // under the player's feet
    // The player walks away; the bystander stays beside the detonator.
    player.centre[0] = player.boxMin[0] = player.boxMax[0] = -5.0f;

    // The fuse: ten seconds, then 0.7 more.
    int fuseFrames = 0;
    while (placed->flags & kDetInUse) {
        Detonators_Update(nullptr);
        Blasts_Update();
        ASSERT_LT(++fuseFrames, 60 * 12);
    }
    EXPECT_NEAR(fuseFrames / 60.0f, 10.7f, 2.0f / 60.0f);
    const Blast* blast = Blasts_Get(0);
    EXPECT_EQ(blast->options, 0x4061u);
    EXPECT_EQ(blast->playerIndex, 0);

    // The blast grows over half a second and reaches the bystander once.
    for (int i = 0; i < 40; ++i)
        Blasts_Update();
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(blast->hitCount, 1);
    ASSERT_EQ(parts.size(), 2u);
    for (EffectPart& p : parts) {
        EXPECT_GE(p.lifeLeft, 700.0f);
        EXPECT_FLOAT_EQ(p.gravity, -5.0f);
        p.callbacks.onRest(&p); // it lands
        EXPECT_FLOAT_EQ(p.lifeLeft, 5.0f);
    }
}

} // namespace
