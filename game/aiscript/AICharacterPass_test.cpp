/*
 * Runs whole passes over characters taken from a test level and checks the lists, pads and fields
 * they leave behind. Most tests set a few fields on live characters, run a pass, change one
 * condition and run it again, so the second result shows what that condition does. The fixture
 * resets the shared globals for each test and supplies a path control system through
 * gCurrentWorld, which is why the pass itself can be given a null world. A marker in each creature
 * record tells which characters reached their AI update.
 */
#include "game/aiscript/AICharacterPass.h"
#include "game/levels/EffectSlotScope_test.h"

#include "game/characters/AttackOrder.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterSight.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/ai/AISystem.h"

#include <algorithm>
#include <vector>

namespace {

// Shared by all tests here and not reset in SetUp, so a test should check only what its own passes
// have set.
AISystem gSystem{};
// A creature record the AI update has not placed yet: the update copies its character's place.
constexpr float kNotPlaced = -12345.0f;

// Holds the level, the globals the pass reads and the list of characters a test has made.
class AICharacterPassTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        // The globals are handed to Keep before they are overwritten below, so it sees their
        // earlier values.
        Keep(gAIPass);
        Keep(gLevelAISystem);
        Keep(gCharacterSight);
        Keep(gAttackOrder);
        Keep(PlayerFocus1);
        Keep(PlayerFocus2);
        Keep(gCurrentWorld);
        gAIPass = AIPassState{};
        gCharacterSight = CharacterSightState{};
        gLevelAISystem = &gSystem;
        // The level's path control system holds the party's follow state.
        world.pathControl = AIPathControlSys_Create();
        // The pass reads the follow distance through this global and not through its world
        // argument.
        gCurrentWorld = &world;
        // A fixed step of 1/60 s lets tests count frames exactly.
        Game_FrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        // The path control is deleted and its pointer cleared, so a test may call TearDown and
        // SetUp again and get a new one.
        CharacterLevelTest::TearDown();
        AIPathControlSys_Delete(world.pathControl);
        world.pathControl = nullptr;
    }

    // Gives the character the state bits the pass looks for and sets the marker. A character built
    // without this would not show up in Updated.
    CharacterInstance* Live()
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharStateMask;
        c->ai.creature.position[1] = kNotPlaced;
        live.push_back(c);
        return c;
    }
    // The live characters the pass gave their AI update, in the pool's order.
    std::vector<CharacterInstance*> Updated() const
    {
        // The comparison is exact, which works because the marker is assigned from the same
        // constant. Results follow the pool index and not the order in which the test made the
        // characters.
        std::vector<CharacterInstance*> out;
        for (int32_t i = 0; i < gCharacterCount; ++i)
            for (CharacterInstance* c : live)
                if (c == &gCharacterInstances[i] && c->ai.creature.position[1] != kNotPlaced)
                    out.push_back(c);
        return out;
    }

    // Looks through the goodies only, which is where a party member without side bits is filed.
    bool Listed(const CharacterInstance* c) const
    {
        for (int32_t i = 0; i < gAIPass.goodieCount; ++i)
            if (gAIPass.goodies[i] == c)
                return true;
        return false;
    }

    std::vector<CharacterInstance*> live;
    WorldInfo world{};
};

// The member would end the truce, yet the locked pass leaves it at 1. Once unlocked, the same
// setup turns it to 0.
TEST_F(AICharacterPassTest, TheTruceLockKeepsTheSwitch)
{
    CharacterInstance* p = Live();
    p->playerIndex = 0;
    PlayerSlots[0] = p; // a type that breaks the truce (no mode flag)
    gCharacterSight.truce = 1;
    gCharacterSight.truceLock = 1;
    AIGame_CharacterPass(nullptr);
    EXPECT_EQ(gCharacterSight.truce, 1);
    gCharacterSight.truceLock = 0;
    AIGame_CharacterPass(nullptr);
    EXPECT_EQ(gCharacterSight.truce, 0);
}

TEST_F(AICharacterPassTest, OffScreenPartyMembersStayListedWithoutAFollowDistance)
{
    CharacterInstance* p = Live();
    p->playerIndex = 0;
    PlayerSlots[0] = p;
    // A value of 2 lies well past the 0.85 edge, so only the missing follow distance keeps the
    // member listed in the first pass.
    p->typeBlock.screenPoint[0] = 2.0f;
    AIGame_CharacterPass(nullptr);
    EXPECT_TRUE(Listed(p));
    world.pathControl->followDistance = 3.0f;
    // The member serves as its own target just to have a pointer that the pass must clear.
    p->ai.target = p;
    AIGame_CharacterPass(nullptr);
    EXPECT_FALSE(Listed(p));
    EXPECT_EQ(p->ai.target, nullptr);
}

// Both have stood still for 2, over the limit of 1.5. The one with the ability gets a jump request
// and a fresh wait, the other gets the stuck flag and no request.
TEST_F(AICharacterPassTest, AStuckCharacterJumpsOnlyWithTheJumpAbility)
{
    GamePadState pads[2];
    CharacterInstance* jumper = Live();
    CharacterInstance* walker = Live();
    // These pads have no engine record, so the pass empties them first and a jump bit found
    // afterwards comes from this pass.
    jumper->typeBlock.control = &pads[0];
    walker->typeBlock.control = &pads[1];
    jumper->ai.navAbilities = kNavJump;
    jumper->stillTime = walker->stillTime = 2.0f;
    AIGame_CharacterPass(nullptr);
    EXPECT_NE(pads[0].requested & kRequestJump, 0u);
    EXPECT_FLOAT_EQ(jumper->stillTime, 0.0f);
    EXPECT_EQ(jumper->ai.aiFlags & kAIFlagStuck, 0u);
    EXPECT_EQ(pads[1].requested & kRequestJump, 0u);
    EXPECT_NE(walker->ai.aiFlags & kAIFlagStuck, 0u);
}

// Without the level flag the neutral sits at 32768 and its bonus is ignored. With it, base 5 plus
// bonus 3 is taken off.
TEST_F(AICharacterPassTest, NeutralAvoidancePriority)
{
    CharacterInstance* n = Live();
    n->sideFlags |= kCharSideNeutral;
    n->priorityBonus = 3;
    CharacterInstance* other = Live();
    AIGame_CharacterPass(nullptr);
    EXPECT_EQ(n->avoidPriority, 32768);
    // A plain character that is neither a player nor in the party has base 5 and no bonus.
    EXPECT_EQ(other->avoidPriority, 5);
    gAIPass.levelFlags84 = 2;
    AIGame_CharacterPass(nullptr);
    EXPECT_EQ(n->avoidPriority, 32768 - 8);
}

TEST_F(AICharacterPassTest, AForcedTargetThatIsGoneIsForgotten)
{
    CharacterInstance* c = Live();
    CharacterInstance* target = Live();
    c->forcedTarget = target;
    AIGame_CharacterPass(nullptr);
    EXPECT_EQ(c->forcedTarget, target);
    // Only the in-use bit is cleared. The record stays in the pool, so the pass can still read its
    // flags through the old pointer.
    target->stateFlags &= ~kCharInUse;
    AIGame_CharacterPass(nullptr);
    EXPECT_EQ(c->forcedTarget, nullptr);
}

TEST_F(AICharacterPassTest, TakenOverAndMindControlledCharactersSkipTheAI)
{
    Keep(gFixedActions);
    // The two actions get ids of their own so that the third character, left in its default
    // action, matches neither and is the only one updated.
    gFixedActions.beenTakenOver = 7;
    gFixedActions.mindControl = 8;
    CharacterInstance* a = Live();
    CharacterInstance* b = Live();
    CharacterInstance* c = Live();
    a->typeBlock.action.id = 7;
    b->typeBlock.action.id = 8;
    AIGame_CharacterPass(nullptr);
    EXPECT_EQ(Updated(), (std::vector<CharacterInstance*>{c}));
}

// All three are in the deactivated action. Flag 0x40 or phase 3 is enough to be updated, and the
// one with neither is skipped.
TEST_F(AICharacterPassTest, DeactivatedCharactersSkipTheAIUnlessExempted)
{
    gFixedActions.deactivated = 22;
    CharacterInstance* off = Live();
    CharacterInstance* flagged = Live();
    CharacterInstance* phase3 = Live();
    for (CharacterInstance* c : {off, flagged, phase3})
        c->typeBlock.action.id = 22;
    flagged->flags4544 |= 0x40;
    phase3->typeBlock.action.bytes2[0] = 3;
    AIGame_CharacterPass(nullptr);
    EXPECT_EQ(Updated(), (std::vector<CharacterInstance*>{flagged, phase3}));
}

// A computer-driven party member drops byte 3815, so a stuck one may jump.
TEST_F(AICharacterPassTest, PartyMembersDropByte3815)
{
    CharacterInstance* member = Live();
    // A party index and no player control is the combination that clears the byte. The other two
    // characters each lack one half of it and keep their 1.
    member->playerIndex = 1;
    CharacterInstance* other = Live();
    CharacterInstance* player = Live();
    player->stateFlags |= kCharPlayerControlled;
    player->playerIndex = 0;
    for (CharacterInstance* c : {member, other, player})
        c->typeBlock.byte3815 = 1;
    AIGame_CharacterPass(nullptr);
    EXPECT_EQ(member->typeBlock.byte3815, 0);
    EXPECT_EQ(other->typeBlock.byte3815, 1);
    EXPECT_EQ(player->typeBlock.byte3815, 1);
}

// The human in slot 0 uses up no delay, so the member in slot 1 starts at 0 and the next ones
// follow 0.2 apart.
TEST_F(AICharacterPassTest, PartyDelaysGoToTheAIControlledMembersInSlotOrder)
{
    CharacterInstance* human = Live();
    human->stateFlags |= kCharPlayerControlled;
    human->playerIndex = 0;
    PlayerSlots[0] = human;
    for (int32_t i = 1; i < 4; ++i) {
        CharacterInstance* m = Live();
        m->playerIndex = int8_t(i);
        PlayerSlots[i] = m;
    }
    AIGame_CharacterPass(nullptr);
    // Entry 0 and entries 4 to 7 are not written by the party step and show the default of 0.5.
    const float expected[8] = {0.5f, 0.0f, 0.2f, 0.4f, 0.5f, 0.5f, 0.5f, 0.5f};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(gAIPass.partyDelays[i], expected[i]) << i;
}

TEST_F(AICharacterPassTest, HoverWingsFlapAndPlayersAreHeardMoving)
{
    GamePadState pads[2];
    CharacterInstance* flyer = Live();
    flyer->entry = &entries[1];
    params[1].flagWords[kFlagWordC] |= 1u << 8;
    // Puts the stick threshold at 0.99, so a pad at rest counts as slow.
    params[1].walkSpeed = 1.0f;
    flyer->typeBlock.control = &pads[0];
    flyer->typeBlock.byte3815 = 1; // hovering with a slow stick
    int32_t flaps = 0;
    for (int32_t f = 0; f < 30; ++f) {
        // Cleared each frame, so a flap is counted once and not again from an old request.
        pads[0].requested = 0;
        AIGame_CharacterPass(nullptr);
        flaps += (pads[0].requested & kRequestJump) != 0;
    }
    // Six frames add up to about 0.1, which is not above the limit, so the flap comes on the
    // seventh. In 30 frames that means frames 7, 14, 21 and 28.
    EXPECT_EQ(flaps, 4) << "every 0.1 s and a frame at 60 frames a second";

    // A running player is heard by a baddie that faces away from it.
    flyer->typeBlock.control = nullptr;
    gCharacterSight.truce = 0;
    // The lock stops the pass from switching the truce back on, which would get in the way of the
    // hostility checked below.
    gCharacterSight.truceLock = 1;
    CharacterInstance* runner = Live();
    runner->stateFlags |= kCharPlayerControlled;
    runner->playerIndex = 0;
    PlayerSlots[0] = runner;
    runner->onGround = 1;
    runner->halfHeight = 0.5f;
    runner->typeBlock.control = &pads[1];
    static int engine = 0;
    pads[1].engineRecord = reinterpret_cast<RyPadRecord*>(&engine); // a pad: its stick is kept
    CharacterInstance* b = Live();
    b->sideFlags |= kCharSideBaddie | kCharAIControlled;
    // Placed at z 3 and facing along +z, so the runner is at its back and sight alone does not
    // give it away.
    b->centre[2] = 3.0f;
    b->facing[2] = 1.0f;
    b->viewRange = b->hearDistance = 10.0f;
    b->maxViewHeight = b->minViewHeight = 5.0f;
    pads[1].stickMagnitude = 0.0f;
    for (int32_t f = 0; f < 4; ++f)
        AIGame_CharacterPass(nullptr);
    EXPECT_EQ(b->hostilityMask & Character_Bit(runner->index), 0u) << "standing still behind it";
    // Above the runner's tiptoe speed, and on the ground with a control block, so the pass marks
    // it as heard. Nothing else changes between the two halves of the test.
    pads[1].stickMagnitude = 2.0f;
    for (int32_t f = 0; f < 4; ++f)
        AIGame_CharacterPass(nullptr);
    EXPECT_NE(b->hostilityMask & Character_Bit(runner->index), 0u);
}

TEST_F(AICharacterPassTest, PadLimitedCharactersKeepTheirRequests)
{
    static int engine = 0;
    GamePadState pads[2];
    CharacterInstance* limited = Live();
    limited->stateFlags |= kCharPadLimited;
    CharacterInstance* free = Live();
    CharacterInstance* cs[] = {limited, free};
    for (int32_t i = 0; i < 2; ++i) {
        pads[i].engineRecord = reinterpret_cast<RyPadRecord*>(&engine); // a pad: its requests are kept
        cs[i]->typeBlock.control = &pads[i];
        // Both words start with the same bits, since requests are kept in the two of them. The
        // unlimited character is there for comparison and must end up the same.
        pads[i].requested = pads[i].words[1] = 0x8FF;
    }
    AIGame_CharacterPass(nullptr);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pads[i].requested, 0x8FFu) << i;
        EXPECT_EQ(pads[i].words[1], 0x8FFu) << i;
    }
}

// The first pass shows the member is listed in its normal state, so its absence after the action
// changes comes from the stun.
TEST_F(AICharacterPassTest, StunnedPartyMembersLeaveTheLists)
{
    Keep(gHitActions);
    gHitActions.stunned = 86;
    CharacterInstance* p = Live();
    p->playerIndex = 0;
    PlayerSlots[0] = p;
    AIGame_CharacterPass(nullptr);
    EXPECT_TRUE(Listed(p));
    p->typeBlock.action.id = 86;
    AIGame_CharacterPass(nullptr);
    EXPECT_FALSE(Listed(p));
}

TEST_F(AICharacterPassTest, AFollowerOutOfViewCatchesUpWithTheLeader)
{
    Keep(gVehicleAreaFlag);
    // The first row is the case that moves the member. Each later row changes one condition, and
    // only the respawn point on the leader still allows the move.
    struct Case {
        const char* what;
        bool drawn;
        float follow;
        int32_t vehicleArea;
        int32_t modeFlag;
        bool onLeader; // the respawn point is where the leader stands
        bool moved;
    } cases[] = {
        {"out of view", false, 3.0f, 0, 1, false, true},
        {"respawn point on the leader", false, 3.0f, 0, 1, true, true},
        {"drawn last frame", true, 3.0f, 0, 1, false, false},
        {"no follow distance", false, 0.0f, 0, 1, false, false},
        {"vehicle area", false, 3.0f, 1, 1, false, false},
        {"mode flag off", false, 3.0f, 0, 0, false, false},
    };
    for (const Case& k : cases) {
        // Every row gets a new level and new globals. The extra pair keeps the calls balanced with
        // the ones the test framework makes.
        TearDown();
        SetUp();
        world.pathControl->followMode = 1; // following the leader
        world.pathControl->following = 1;
        game::test::EffectSlotScope change(64); // the change effect's slot
        ASSERT_TRUE(change.ok());
        world.pathControl->followDistance = k.follow;
        gVehicleAreaFlag = k.vehicleArea;
        gCharacterSight.gameModeFlag = k.modeFlag;
        CharacterInstance* leader = Live();
        leader->stateFlags |= kCharPlayerControlled;
        leader->playerIndex = 0;
        leader->yaw = 1234;
        leader->position[0] = 8.0f;
        // In the on-leader row both points are at x 8 and z 5, which makes the pass shift the
        // member by 0.01 along z.
        const float respawn[3] = {k.onLeader ? 8.0f : 5.0f, 0.0f, 5.0f};
        if (k.onLeader)
            leader->position[2] = 5.0f;
        std::copy(respawn, respawn + 3, leader->typeBlock.respawnPoint);
        PlayerSlots[0] = PlayerFocus1 = leader;
        CharacterInstance* member = Live();
        member->playerIndex = 1;
        PlayerSlots[1] = member;
        // Neither possible respawn x is 40, so comparing x tells whether the member was moved. The
        // shift is along z and does not disturb it.
        member->position[0] = 40.0f;
        if (k.drawn)
            member->sched |= 1u << 16;
        AIGame_CharacterPass(nullptr);
        EXPECT_EQ(member->position[0] == respawn[0], k.moved) << k.what;
        // The change effect must start once for a move and not at all otherwise.
        EXPECT_EQ(change.Started().size(), k.moved ? 1u : 0u) << k.what;
        if (k.moved) {
            EXPECT_EQ(member->yaw, 1234) << k.what;
            EXPECT_FLOAT_EQ(member->position[2], k.onLeader ? 5.01f : 5.0f) << k.what;
        }
    }
}

// The character is live, so only the missing system can keep its marker in place.
TEST_F(AICharacterPassTest, NothingWithoutAnAISystem)
{
    gLevelAISystem = nullptr;
    Live();
    AIGame_CharacterPass(nullptr);
    EXPECT_TRUE(Updated().empty());
}

// The AI scripts see the camera targets as the system's players, where they
// stand this frame.
TEST_F(AICharacterPassTest, TheScriptsSeeTheCameraTargetsAsPlayers)
{
    CharacterInstance* hero = Live();
    hero->typeName = "hero";
    hero->position[0] = 4.0f;
    PlayerFocus1 = hero;
    PlayerFocus2 = nullptr;
    // A bare creature is enough for the conditions called below, which get null for the argument
    // after the system.
    AICreatureAI ai{};
    AICreature creature{};
    creature.ai = &ai;
    AIGame_CharacterPass(nullptr);
    ASSERT_NE(gSystem.firstPlayer, nullptr);
    EXPECT_EQ(gSystem.secondPlayer, nullptr);
    // The type name is set as "hero" and asked for as "HERO", so this also shows that case does
    // not matter.
    EXPECT_EQ(AICondition_PlayerIs(&gSystem, nullptr, &creature, "HERO", 0), 1.0f);
    EXPECT_EQ(AICondition_PlayerIs(&gSystem, nullptr, &creature, "villain", 0), 0.0f);
    EXPECT_FLOAT_EQ(gSystem.firstPlayer->character->position[0], 4.0f);
    EXPECT_EQ(gSystem.firstPlayer->character->brain, hero->brain);

    CharacterInstance* friendly = Live();
    friendly->position[2] = 3.0f;
    PlayerFocus2 = friendly;
    // Moved between two passes, so a view that was filled once and never refreshed would still
    // show 4.
    hero->position[0] = -2.0f;
    AIGame_CharacterPass(nullptr);
    EXPECT_FLOAT_EQ(gSystem.firstPlayer->character->position[0], -2.0f) << "refreshed by every pass";
    ASSERT_NE(gSystem.secondPlayer, nullptr);
    // The creature is at the origin and the second player at z 3, which gives a range of 3.
    EXPECT_FLOAT_EQ(AICondition_Player2Range(&gSystem, nullptr, &creature, nullptr, 0), 3.0f);

    // With both focuses gone the next pass must clear the views, not leave those of the last
    // frame.
    PlayerFocus1 = PlayerFocus2 = nullptr;
    AIGame_CharacterPass(nullptr);
    EXPECT_EQ(gSystem.firstPlayer, nullptr);
    EXPECT_EQ(gSystem.secondPlayer, nullptr);
}

} // namespace
