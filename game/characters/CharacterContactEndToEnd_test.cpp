// Blows through contact, end to end: characters walking on a real physics
// scene are moved into each other by the character frame, the contact pass
// hands them to the bump solver, and its pair handler's hurts go through the
// hit on the game's own services. Hit points drop, a creature dies, fades and
// leaves the pool, a player dies and comes back at its respawn point.

#include "game/actions/ActionTypes.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterContacts.h"
#include "game/characters/CharacterDead.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/HeardScriptTestSupport_test.h"
#include "game/characters/CharacterUpdate.h"
#include "game/app/GameRules.h"
#include "game/controls/GamePads.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/kine/CollisionQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using chartest::CharacterLevelTest;
using chartest::Calls;

constexpr uint32_t kHurtsOnContact = 0x8000; // +4557 bit 7
constexpr uint32_t kKeptForRespawn = 0x4000; // +12 bit 14
constexpr float kRunSpeed = 2.0f;

class CharacterContactEndToEnd : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCharacterDeadServices);
        Keep(gHitSettings);
        Keep(gFightSettings);
        Keep(gGameConfig);
        Keep(gHitActions);
        MakeScene();
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
        entries[0].bottom = -0.5f;
        entries[0].top = 0.5f;
        params[0].walkSpeed = 1.0f;
        params[0].runSpeed = kRunSpeed;
        params[0].acceleration = 8.0f;
        params[0].turnRate = 0.5f;
        params[0].airGravity = -9.8f;
        ActionTypes_Install();
        CharControl_InstallRoutines();
        // The game's own tables; the characters' scripts record what they hear.
        gCharacterDeadServices = CharacterDeadServices_Defaults();
        gHitActions = HitActionIds{};
        gFightSettings.alwaysStun = 0;
        gGameConfig.dieAirMode = 0;
        Game_FrameTime = 1.0f / 30.0f;
        // The game's frame counter is the framework's.
        Keep(gGameFramework);
        Keep(gKuboGameFramework.frame.frameCount);
        gGameFramework = &gKuboGameFramework;
        DefaultCameraAt(0.0f, 0.0f, 0.0f);
        frame = 0;
    }
    void TearDown() override
    {
        script_.reset(); // before the pool its characters live in goes
        Collision_SetWorld(previousWorld);
        CharacterLevelTest::TearDown();
    }

    CharacterInstance* Walker(const char* name, float x, float targetX, int8_t hitPoints)
    {
        CharacterInstance* c = Take();
        c->typeName = name;
        c->lifeScale = 1.0f;
        c->scale = 1.0f;
        c->visible = 1;
        c->typeBlock.control = &pads[c->index];
        c->typeBlock.action.id = -1;
        c->baseIdle = 1;
        c->hitPoints = hitPoints;
        c->maxHitPoints = 4;
        c->flags4556 |= kHurtsOnContact;
        c->blockerBody = nullptr; // as made: carries no blocker
        c->ai.aiTarget[0] = targetX;
        Character_SetCapsuleFromEntry(c);
        Character_UpdateScaledSizes(c);
        Character_UpdateCollisionBox(c);
        Character_CreatePhysicsBody(c);
        Character_ResetPhysicsBody(c, 1);
        const float p[3] = {x, 0.5f, 0.0f};
        Character_Teleport(c, p);
        script_->Give(c);
        return c;
    }
    // Every walker's script: the states it enters are recorded with its type name.
    std::unique_ptr<chartest::HeardScript> script_ = std::make_unique<chartest::HeardScript>(
        std::vector<std::string>{"Base", "TakenHit", "TakenHitFromPlayer", "LostHitPoints", "JustBeenStunned",
                                 "BeenKilled"},
        &Calls(), chartest::HeardScript::Label::TypeName);
    // One game frame: the characters, then the dead pass.
    void Frame()
    {
        Character_Update();
        Characters_UpdateDead();
        ++frame;
    }
    static int32_t Count(const std::string& call)
    {
        return static_cast<int32_t>(std::count(Calls().begin(), Calls().end(), call));
    }

    static inline uint32_t& frame = gKuboGameFramework.frame.frameCount;
    KineScene* previousWorld = nullptr;
    GamePadState pads[kCharacterPoolSize];
};

TEST_F(CharacterContactEndToEnd, WalkersBumpHurtEachOtherOnceAndTheDeadFadeOrRespawn)
{
    CharacterInstance* player = Walker("player", -3.0f, 100.0f, 4);
    player->playerIndex = 0;
    player->sideFlags |= kKeptForRespawn;
    player->typeBlock.respawnPoint[0] = -6.0f;
    player->typeBlock.respawnPoint[1] = 0.5f;
    PlayerSlots[0] = player;
    player->stateFlags |= kCharPlayerControlled;
    pads[player->index].words[1] = kPadRight; // the player walks right, the others stand
    CharacterInstance* creature = Walker("creature", 0.0f, 0.0f, 2);
    creature->sideFlags |= kCharAIControlled | kCharSideBaddie;
    // A sturdy one further on, reached once the player's hurt cooldown is over.
    CharacterInstance* guard = Walker("guard", 7.0f, 7.0f, 4);
    guard->sideFlags |= kCharAIControlled | kCharSideBaddie;
    for (int32_t i = 0; i < 3; ++i)
        Frame(); // every walker alive for two frames before it takes part

    // The first contact: each hurts the other once, the player's two points
    // kill the creature of two.
    int32_t frames = 0;
    for (; frames < 150; ++frames) {
        Character_Update();
        if (creature->stateFlags >> 24)
            break;
        Characters_UpdateDead();
        ++frame;
    }
    ASSERT_EQ(creature->stateFlags >> 24, 3u) << "the walkers never met";
    EXPECT_EQ(creature->hitPoints, 0);
    EXPECT_LT(player->position[0], creature->position[0]) << "met, not passed";
    EXPECT_NE(player->contactMask & creature->identity, 0u) << "the pair went through the bump response";
    EXPECT_EQ(player->hitPoints, 2);
    EXPECT_EQ(Count("creature TakenHitFromPlayer"), 1);
    EXPECT_EQ(Count("player TakenHit"), 1);
    EXPECT_EQ(Count("creature BeenKilled"), 1);
    EXPECT_EQ(Count("player LostHitPoints"), 1);

    // The dead pass finishes the creature: it leaves the pool, its bit gone
    // from the player's masks; walking on, nobody is hurt again.
    const uint64_t creatureBit = creature->identity;
    Characters_UpdateDead();
    ++frame;
    EXPECT_EQ(creature->stateFlags & kCharInUse, 0u);
    EXPECT_EQ(player->contactMask & creatureBit, 0u);
    for (int32_t f = 0; f < 10; ++f)
        Frame();
    EXPECT_EQ(player->hitPoints, 2);
    EXPECT_EQ(Count("player LostHitPoints"), 1);

    // The guard, reached once the player's hurt time and cooldown have run
    // out: the player's hit costs it two, its own kills the player, who comes back at its respawn point with full hearts after its dead time.
    frames = 0;
    while (!(player->stateFlags >> 24) && frames++ < 300)
        Frame();
    ASSERT_EQ(player->stateFlags >> 24, 3u) << "the player never reached the guard";
    EXPECT_EQ(guard->hitPoints, 2);
    EXPECT_EQ(Count("player BeenKilled"), 1);
    frames = 0;
    while ((player->stateFlags >> 24) && frames++ < 300)
        Frame();
    EXPECT_EQ(player->stateFlags >> 24, 0u);
    EXPECT_GE(frames, 55) << "two seconds dead at 30 frames a second";
    EXPECT_EQ(player->hitPoints, 4);
    EXPECT_NEAR(player->position[0], -6.0f, 0.1f);
    EXPECT_GT(player->protectionTimer, 2.0f);
    EXPECT_NE(player->body, nullptr);
    EXPECT_EQ(player->body ? player->body->scene : nullptr, scene) << "its body back in the scene";
}

} // namespace
