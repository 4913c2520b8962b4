// Hits, death and respawn on a real physics scene: a player's never-stun hit
// kills a creature of one hit point, which breaks into pieces, is told it was
// killed, fades in the dead-character pass and leaves the pool, its body and
// every mask; a killed player comes back at its respawn point with full hearts.
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterDead.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/BodyPiecesTestSupport_test.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/HeardScriptTestSupport_test.h"
#include "game/app/GameRules.h"

#include <memory>
#include <algorithm>
#include <string>

using chartest::CharacterLevelTest;
using chartest::Calls;

namespace {

class CharacterHitsEndToEnd : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCharacterDeadServices);
        Keep(gHitSettings);
        Keep(gFightSettings);
        MakeScene();
        pieces_ = std::make_unique<BodyPiecesScope>();
        ASSERT_TRUE(pieces_->Ok());
        gCharacterDeadServices = CharacterDeadServices{};
        Game_FrameTime = 0.1f;
    }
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
        pieces_->Give(c);
        script_->Give(c);
        return c;
    }
    void TearDown() override
    {
        script_.reset(); // before the pool its characters live in goes
        pieces_.reset();
        CharacterLevelTest::TearDown();
    }
    static bool Sent(const std::string& m) { return std::find(Calls().begin(), Calls().end(), m) != Calls().end(); }
    std::unique_ptr<BodyPiecesScope> pieces_;
    // Every character's script: the states it enters are recorded with its index.
    std::unique_ptr<chartest::HeardScript> script_ = std::make_unique<chartest::HeardScript>(
        std::vector<std::string>{"Base", "TakenHit", "TakenHitFromPlayer", "LostHitPoints", "BeenKilled"}, &Calls(),
        chartest::HeardScript::Label::Index);
};

TEST_F(CharacterHitsEndToEnd, ACreatureDiesFadesAndLeavesWhileAPlayerRespawns)
{
    gFightSettings.alwaysStun = 1; // never-stun still goes to the damage
    CharacterInstance* player = Make(0.0f, 4);
    player->playerIndex = 0;
    player->sideFlags |= 0x4000; // kept for respawn
    player->typeBlock.respawnPoint[0] = -6.0f;
    CharacterInstance* creature = Make(3.0f, 1);
    creature->sideFlags |= kCharAIControlled | kCharSideBaddie;
    creature->deathTimer = 0.3f;
    player->contactMask = creature->identity;
    player->hostilityMask = Character_Bit(creature->index);
    ASSERT_NE(creature->body, nullptr);
    ASSERT_EQ(creature->body->scene, scene);

    EXPECT_EQ(Character_TakeHit(player, creature, 1, kHitFromPlayer | kHitPunch | kHitNeverStun, 0), 2);
    EXPECT_EQ(BodyPiecesScope::PiecesOf(creature), 1);
    EXPECT_TRUE(Sent("1 BeenKilled"));
    EXPECT_EQ(creature->stateFlags >> 24, 3u);

    // The fade runs to its end, then the creature leaves the pool.
    Characters_UpdateDead();
    EXPECT_EQ(creature->stateFlags & kCharInUse, 0u);
    EXPECT_EQ(creature->body == nullptr || creature->body->scene == nullptr, true);
    EXPECT_EQ(player->contactMask, 0u);
    EXPECT_EQ(player->hostilityMask, 0u);

    // A killed player comes back after its dead time.
    Character_KillUnlessProtected(player, 3, nullptr, 1, 0, 0, 0.0f);
    int frames = 0;
    while ((player->stateFlags >> 24) != 0 && frames < 100) {
        Characters_UpdateDead();
        ++frames;
    }
    EXPECT_EQ(player->stateFlags >> 24, 0u);
    EXPECT_GE(frames, 20); // two seconds of dead time at 0.1 s a frame
    EXPECT_EQ(player->hitPoints, 4);
    EXPECT_FLOAT_EQ(player->position[0], -6.0f);
    EXPECT_FLOAT_EQ(player->protectionTimer, 2.5f);
}

} // namespace
