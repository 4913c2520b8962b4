// A player puts a detonator down by pad taps on a real physics floor, its
// fuse burns out, the blast it leaves reaches a second character, which the
// game's own hit code kills and breaks into a piece; the piece flies as a part
// of the real part pool and lands on the floor, as a bright break-up's does. Only
// the character model's piece list is a test double.

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/combat/Blasts.h"
#include "game/characters/BodyPiecesTestSupport_test.h"
#include "game/characters/BreakUpPieces.h"
#include "game/combat/Detonators.h"
#include "game/app/GameRules.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/effects/objects/part/PartSweep.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/kine/CollisionQueries.h"

#include <cstring>
#include <optional>
#include <vector>

using chartest::CharacterLevelTest;

namespace {

constexpr float kPieceHeight = BodyPiecesScope::kPieceHeight;

class DetonatorBlastEndToEnd : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gHitSettings);
        Keep(gFightSettings);
        Keep(gDetonatorServices);
        Keep(partSweep);
        MakeScene();
        savedWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
        Blasts_Clear();


        gDetonatorServices = DetonatorServices{};
        // The blast reaches the pool's characters and hits through the game's hit code.
        // The model has one piece, above the character's feet; the part is the pool's own.
        pieces.emplace();
        ASSERT_TRUE(pieces->Ok());
        partSweep = PartSweepSettings{}; // the real sweep through the world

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
        Blasts_Clear();
        TimedFx_Reset();
        Collision_SetWorld(savedWorld);
        pieces.reset();
        CharacterLevelTest::TearDown();
    }

    // A character standing on the floor with its own physics body.
    CharacterInstance* Make(float x, int8_t hitPoints)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharInUse | kCharActive;
        c->typeBlock.action.id = -1;
        c->hitPoints = hitPoints;
        c->maxHitPoints = 4;
        Character_SetCapsuleFromEntry(c);
        Character_UpdateScaledSizes(c);
        Character_CreatePhysicsBody(c);
        Character_ResetPhysicsBody(c, 1);
        const float p[3] = {x, 0.0f, 0.0f};
        Character_PlaceAt(c, p, 0, 0);
        c->onGround = 1;
        pieces->Give(c);
        return c;
    }

    KineScene* savedWorld = nullptr;
    std::optional<BodyPiecesScope> pieces;
    alignas(16) uint8_t region[4096] = {};
};

TEST_F(DetonatorBlastEndToEnd, APlacedDetonatorsBlastBreaksABystanderWhosePieceLandsOnTheFloor)
{
    params[0].detonatorType = 0; // the characters' type places the first kind of detonator
    CharacterInstance* player = Make(0.0f, 4);
    player->playerIndex = 0;
    player->stateFlags |= kCharPlayerControlled;
    CharacterInstance* bystander = Make(0.4f, 1);
    bystander->sideFlags |= kCharAIControlled | kCharSideBaddie;
    ASSERT_NE(player->body, nullptr);
    ASSERT_EQ(player->body->scene, scene);

    // A tap on the player's pad record at 1/60 s: pressed for one frame, then
    // released; the Place action runs to its end.
    GamePadState pad;
    player->typeBlock.control = &pad;
    pad.words[1] = pad.requested = gDetonatorServices.button;
    Character_DetonatorControl(nullptr, player);
    pad.words[1] = pad.requested = 0;
    for (int frames = 1; frames < 200 && player->typeBlock.action.id != -1; ++frames)
        Character_DetonatorControl(nullptr, player);
    player->typeBlock.control = nullptr;
    PlacedDetonator* placed = Thing_FindOwnedBy(player, 0.0f);
    ASSERT_NE(placed, nullptr);
    EXPECT_NEAR(placed->base[0], 0.0f, 1e-5f); // under the player's feet
    EXPECT_NEAR(placed->base[1], 0.0f, 1e-4f); // on the floor's top
    // The player walks away; the bystander stays beside the detonator.
    const float away[3] = {-5.0f, 0.0f, 0.0f};
    Character_PlaceAt(player, away, 0, 0);

    // The fuse: ten seconds, then 0.7 more; the object sits on the floor all along.
    // The world update's support step runs the fuses and the blasts, in a loaded level of no gizmos.
    struct WorldBack {
        WorldInfo* world = gCurrentWorld;
        ~WorldBack() { gCurrentWorld = world; }
    } worldBack;
    WorldInfo level;
    gCurrentWorld = &level;
    int fuseFrames = 0;
    while (placed->flags & kDetInUse) {
        Support_WorldStep();
        if (placed->flags & kDetInUse) {
            ASSERT_NEAR(placed->base[1], 0.0f, 1e-4f);
        }
        ASSERT_LT(++fuseFrames, 60 * 12);
    }
    EXPECT_NEAR(fuseFrames / 60.0f, 10.7f, 2.0f / 60.0f);
    const Blast* blast = Blasts_Get(0);
    EXPECT_EQ(blast->options, 0x4061u);
    EXPECT_EQ(blast->playerIndex, 0);

    // The blast grows over half a second and kills the bystander once: one piece flies.
    for (int i = 0; i < 40; ++i) {
        Support_WorldStep();
        Parts_Update(Game_FrameTime);
    }
    EXPECT_EQ(blast->hitCount, 1);
    EXPECT_EQ(bystander->hitPoints, 0);
    EXPECT_EQ(bystander->stateFlags >> 24, 3u); // killed
    EXPECT_EQ(player->hitPoints, 4);
    EffectPart* piece = nullptr;
    for (int32_t i = 0; i < effectParts.count; ++i)
        if (effectParts.parts[i].flags & PART_STATE_LIVE)
            piece = &effectParts.parts[i];
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->owner, reinterpret_cast<uintptr_t>(bystander));
    // The ordinary piece predicts its hits: it flies under the pool's own update from the
    // bystander's centre down to the floor, lands on it, not through it, and keeps five
    // seconds of life there.
    EXPECT_EQ(piece->partFlags & (PART_NO_COLLISION | PART_TUMBLE), PART_TUMBLE);
    int flight = 0;
    while (piece->lifeLeft > 600.0f && flight < 60 * 10) {
        Parts_Update(Game_FrameTime);
        ++flight;
    }
    EXPECT_LT(flight, 60 * 10);
    EXPECT_LE(piece->lifeLeft, kPieceLandedLife);
    EXPECT_GT(piece->lifeLeft, kPieceLandedLife - 1.0f);
    EXPECT_LT(piece->position[1], kPieceHeight - 0.3f); // it fell
    EXPECT_NEAR(piece->position[1], 0.0f, 0.3f);
    for (int i = 0; i < 60; ++i)
        Parts_Update(Game_FrameTime);
    EXPECT_TRUE(piece->flags & PART_STATE_LIVE);
    EXPECT_NEAR(piece->position[1], 0.0f, 0.3f); // and stays there

    // A bright break-up lands the same way and keeps five seconds of life there.
    CharacterInstance* breaker = Make(-2.0f, 4);
    Character_BreakIntoPieces(breaker, -1, -1, 1, 1.0f, 0, nullptr, 0.0f);
    EffectPart* bright = nullptr;
    for (int32_t i = 0; i < effectParts.count; ++i)
        if ((effectParts.parts[i].flags & PART_STATE_LIVE) &&
            effectParts.parts[i].owner == reinterpret_cast<uintptr_t>(breaker))
            bright = &effectParts.parts[i];
    ASSERT_NE(bright, nullptr);
    EXPECT_EQ(bright->partFlags & 0x490u, 0x90u);
    int fall = 0;
    while (bright->lifeLeft > 600.0f && fall < 60 * 10) {
        Parts_Update(Game_FrameTime);
        ++fall;
    }
    EXPECT_LT(fall, 60 * 10);
    EXPECT_LE(bright->lifeLeft, kPieceLandedLife);
    EXPECT_GT(bright->lifeLeft, kPieceLandedLife - 1.0f);
    EXPECT_NEAR(bright->position[1], 0.0f, 0.3f); // on the floor, not through it
}

} // namespace
