/*
 * Drives the sight pass and the hostility pass over small hand-placed casts and checks the masks,
 * targets and events they leave behind. Sight comes first: CharacterPool_UpdateSight fills the
 * pool's sight masks, and AIGame_UpdateHostility then turns sight, noises and hostility already
 * held into hostility masks and committed targets. Tests about dropping or ranking hostility write
 * the masks by hand and skip the sight pass. Both passes keep cursors between calls, so how many
 * frames are run, and in what order characters are listed, is part of what is checked. The shared
 * state is global, so the fixture resets it before each test.
 */
#include "game/characters/CharacterSight.h"

#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterContacts.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/kine/CollisionQueries.h"

namespace {

// Gives each test a scene of its own as the collision world, a default sight state with the truce
// off, and helpers that place characters and run the passes. Tests with a table of cases call
// TearDown and SetUp themselves to get the same fresh start for each row.
class CharacterSightTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCharacterSight);
        Keep(PlayerFocus1);
        Keep(PlayerFocus2);
        gCharacterSight = CharacterSightState{};
        // The default state has the truce at 1, which would keep AI baddies from turning on the
        // party. A test that wants the truce must therefore set it after SetUp.
        gCharacterSight.truce = 0;
        MakeScene();
        // The old world is remembered before the new scene takes its place, because the sight rays
        // are cast against whatever world is set.
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
        Game_FrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        // The earlier world goes back before the base class tears down, so by then the collision
        // code no longer points at this fixture's scene.
        Collision_SetWorld(previousWorld);
        CharacterLevelTest::TearDown();
    }

    // A fixed wall across x = 0, from z = -50 to 50.
    void Wall()
    {
        // The box is given by half sizes about its centre: 0.5 each side of x = 0 and, about y =
        // 10, from -10 to 30. Characters stand with their centre at y = 1, so a ray along x
        // between them cannot pass over or under it.
        RigidBody* wall = kinetest::MakeBoxBody(KineVec(0.5f, 20.0f, 50.0f, 0), KineIdentityAt(0, 10, 0), 0.0f);
        scene->AddEntity(wall);
        owned.push_back(wall);
    }

    // Places a character at centre height 1 with a view range of 300, wide enough that range
    // matters only where a test shortens it. A goodie faces +x and a baddie -x, so a goodie on the
    // negative side and a baddie on the positive side look at each other.
    CharacterInstance* At(float x, float z, bool baddie)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharStateMask;
        if (baddie)
            c->sideFlags |= kCharSideBaddie;
        c->centre[0] = x, c->centre[1] = 1.0f, c->centre[2] = z;
        c->position[0] = x, c->position[2] = z;
        c->viewRange = 300.0f;
        c->maxViewHeight = c->minViewHeight = 5.0f;
        c->halfHeight = 0.5f;
        c->facing[0] = baddie ? -1.0f : 1.0f;
        // 1.0e9 is the distance that stands for having no target, the same value the pass writes
        // when it commits an empty one.
        c->ai.targetDistance = c->ai.nextTargetDistance = c->ai.nearestDistance = 1.0e9f;
        return c;
    }

    // Reads the mask one way only: a seeing b says nothing about b seeing a, which is bit a of b's
    // own mask.
    bool Sees(const CharacterInstance* a, const CharacterInstance* b) const
    {
        return (pool->sight[a->index] & Character_Bit(b->index)) != 0;
    }

    // Runs hostility frames until the pass commits a cycle (at most n frames).
    void RunHostility(std::vector<CharacterInstance*> goodies, std::vector<CharacterInstance*> baddies, int32_t frames)
    {
        std::vector<CharacterInstance*> all = goodies;
        all.insert(all.end(), baddies.begin(), baddies.end());
        // All the frames asked for are run, with no early stop when a cycle completes. The union
        // is rebuilt from the masks before each pass, so hostility gained in one frame is part of
        // the next frame's input.
        for (int32_t f = 0; f < frames; ++f) {
            uint64_t unionMask = 0;
            for (CharacterInstance* c : all)
                unionMask |= c->hostilityMask;
            AIGame_UpdateHostility(&system, int32_t(all.size()), all.data(), int32_t(goodies.size()), goodies.data(),
                                   int32_t(baddies.size()), baddies.data(), &unionMask);
        }
    }

    KineScene* previousWorld = nullptr;
    AISystem system{};
};

TEST_F(CharacterSightTest, AWallBetweenAPairClearsBothSightBits)
{
    CharacterInstance* g = At(-3.0f, 0.0f, false);
    CharacterInstance* b = At(3.0f, 0.0f, true);
    CharacterInstance* gl[] = {g};
    CharacterInstance* bl[] = {b};
    CharacterPool_UpdateSight(pool, 2, 1, gl, 1, bl, 5.0f);
    EXPECT_TRUE(Sees(g, b));
    EXPECT_TRUE(Sees(b, g));
    Wall();
    CharacterPool_UpdateSight(pool, 2, 1, gl, 1, bl, 5.0f);
    EXPECT_FALSE(Sees(g, b));
    EXPECT_FALSE(Sees(b, g));
    // Out of range nobody notices anybody, wall or not.
    g->viewRange = b->viewRange = 2.0f;
    // Both masks are filled with ones first, since the wall has already cleared these bits. A zero
    // afterwards can only come from the range check: the pair is 6 apart and the view range is now
    // 2.
    pool->sight[g->index] = pool->sight[b->index] = ~0ull;
    CharacterPool_UpdateSight(pool, 2, 1, gl, 1, bl, 5.0f);
    EXPECT_FALSE(Sees(g, b));
}

// The pair stands on either side of the wall, so seeing each other means that no ray was cast. At
// 150 units with a step of 10 the pair counts as visible; a step of zero or less turns that
// shortcut off and the ray meets the wall.
TEST_F(CharacterSightTest, FarPairsSkipTheRayOnlyWithAStepLength)
{
    Wall();
    CharacterInstance* g = At(-75.0f, 0.0f, false);
    CharacterInstance* b = At(75.0f, 0.0f, true);
    CharacterInstance* gl[] = {g};
    CharacterInstance* bl[] = {b};
    CharacterPool_UpdateSight(pool, 2, 1, gl, 1, bl, 10.0f);
    EXPECT_TRUE(Sees(g, b)) << "150 units: visible without a ray";
    for (float step : {0.0f, -1.0f}) {
        CharacterPool_UpdateSight(pool, 2, 1, gl, 1, bl, step);
        EXPECT_FALSE(Sees(g, b)) << "one ray whatever the distance, step " << step;
    }
    // Between the step length and 100 units the segment is cast in pieces.
    g->centre[0] = -40.0f;
    // The pair is now 80 apart, under the 100 unit limit, so the segment is walked in steps of 10
    // and the piece crossing x = 0 hits the wall.
    b->centre[0] = 40.0f;
    CharacterPool_UpdateSight(pool, 2, 1, gl, 1, bl, 10.0f);
    EXPECT_FALSE(Sees(g, b));
}

TEST_F(CharacterSightTest, TheAwarenessWindowLimitsHeight)
{
    CharacterInstance* g = At(-3.0f, 0.0f, false);
    CharacterInstance* b = At(3.0f, 0.0f, true);
    // The centres are now 19 apart in height against a window of 5, while 6 units along x stays
    // well inside the view range. Height alone hides the baddie.
    b->centre[1] = 20.0f;
    CharacterInstance* gl[] = {g};
    CharacterInstance* bl[] = {b};
    CharacterPool_UpdateSight(pool, 2, 1, gl, 1, bl, 5.0f);
    EXPECT_FALSE(Sees(g, b));
    // The flag goes on the watcher and lifts the window for what it sees.
    g->stateFlags |= kCharAlwaysInReach;
    CharacterPool_UpdateSight(pool, 2, 1, gl, 1, bl, 5.0f);
    EXPECT_TRUE(Sees(g, b));
}

// The goodie index runs fastest. With a budget of 2, the first call tests goodies 0 and 1 against
// baddie 0; the second tests goodie 2 against baddie 0, then wraps to goodie 0 against baddie 1.
// Goodie 1 against baddie 1 is still waiting.
TEST_F(CharacterSightTest, TwoSightPairsAFrameInTurn)
{
    CharacterInstance* g[3] = {At(-3, 0, false), At(-3, 2, false), At(-3, 4, false)};
    CharacterInstance* b[2] = {At(3, 0, true), At(3, 2, true)};
    CharacterPool_UpdateSight(pool, 2, 3, g, 2, b, 5.0f);
    EXPECT_TRUE(Sees(g[0], b[0]));
    EXPECT_TRUE(Sees(g[1], b[0]));
    EXPECT_FALSE(Sees(g[2], b[0]));
    EXPECT_FALSE(Sees(g[0], b[1]));
    CharacterPool_UpdateSight(pool, 2, 3, g, 2, b, 5.0f);
    EXPECT_TRUE(Sees(g[2], b[0]));
    EXPECT_TRUE(Sees(g[0], b[1]));
    EXPECT_FALSE(Sees(g[1], b[1]));
    // An empty list or no budget changes nothing.
    const int32_t cursor = pool->goodieCursor;
    CharacterPool_UpdateSight(pool, 0, 3, g, 2, b, 5.0f);
    CharacterPool_UpdateSight(pool, 2, 3, g, 0, b, 5.0f);
    EXPECT_EQ(pool->goodieCursor, cursor);
}

// With no pairs to test, one frame already completes a cycle. The commit replaces the old target
// with the empty next target and its 1.0e9 distance, and the cursor stays at 0.
TEST_F(CharacterSightTest, AnEmptyBaddieListCommitsEveryCycleAtOnce)
{
    CharacterInstance* g = At(0, 0, false);
    CharacterInstance* other = At(5, 0, false);
    g->ai.target = other;
    g->ai.targetDistance = 5.0f;
    RunHostility({g, other}, {}, 1);
    EXPECT_EQ(g->ai.target, nullptr);
    EXPECT_FLOAT_EQ(g->ai.targetDistance, 1.0e9f);
    EXPECT_EQ(gCharacterSight.passCursor, 0);
}

TEST_F(CharacterSightTest, HostilityLastsUntilTheViewRangePlusReach)
{
    CharacterInstance* g = At(0, 0, false);
    CharacterInstance* b = At(9.0f, 0, true);
    g->viewRange = 8.0f;
    b->extraReach = 2.0f;
    // Hostility is set by hand and no sight pass runs, so only distance decides whether it lasts.
    // The limit is the watcher's view range plus the other's extra reach, and reaching it exactly
    // already ends the hostility.
    g->hostilityMask = Character_Bit(b->index);
    RunHostility({g}, {b}, 1);
    EXPECT_NE(g->hostilityMask & Character_Bit(b->index), 0u) << "9 is below 8 + 2";
    b->centre[0] = 10.0f;
    RunHostility({g}, {b}, 1);
    EXPECT_EQ(g->hostilityMask & Character_Bit(b->index), 0u) << "10 reaches 8 + 2";
}

TEST_F(CharacterSightTest, SeeingPairsBecomeHostileAndCommitTargets)
{
    CharacterInstance* g = At(-3, 0, false);
    CharacterInstance* b = At(3, 0, true);
    CharacterInstance* gl[] = {g};
    CharacterInstance* bl[] = {b};
    CharacterPool_UpdateSight(pool, 2, 1, gl, 1, bl, 5.0f);
    // The sight bits must be there before this call, as they are what makes the pair hostile. A
    // single pair fits in one frame, so each of the three frames completes a cycle, leaving room
    // for a target to follow the hostility.
    RunHostility({g}, {b}, 3);
    EXPECT_NE(b->hostilityMask & Character_Bit(g->index), 0u);
    EXPECT_NE(g->hostilityMask & Character_Bit(b->index), 0u);
    EXPECT_EQ(b->ai.target, g);
    EXPECT_EQ(g->ai.target, b);
    EXPECT_NE(b->engagedMask & Character_Bit(g->index), 0u);
}

TEST_F(CharacterSightTest, TheTruceHoldsBackAIBaddiesFromTheParty)
{
    struct Case {
        uint32_t traits;
        // Without a trait or exemption the truce holds; the critter trait or the exempt flag is
        // each enough on its own to break it.
        uint32_t exempt;
        bool hostile;
    } cases[] = {{0, 0, false}, {kTypeCritter, 0, true}, {0, kCharTruceExempt, true}};
    for (const Case& k : cases) {
        // Each row rebuilds the level so that no character, mask or cursor carries over from the
        // row before. SetUp also puts the truce back to 0, which is why it is set again below.
        TearDown();
        owned.clear();
        scene = nullptr;
        SetUp();
        gCharacterSight.truce = 1;
        CharacterInstance* g = At(-3, 0, false);
        g->playerIndex = 0;
        PlayerSlots[0] = g;
        CharacterInstance* b = At(3, 0, true);
        b->sideFlags |= kCharAIControlled;
        b->entry = &entries[1];
        params[1].traits = k.traits;
        b->flags4564 = k.exempt;
        CharacterInstance* gl[] = {g};
        CharacterInstance* bl[] = {b};
        CharacterPool_UpdateSight(pool, 2, 1, gl, 1, bl, 5.0f);
        RunHostility({g}, {b}, 2);
        EXPECT_EQ((b->hostilityMask & Character_Bit(g->index)) != 0, k.hostile) << k.traits << " " << k.exempt;
    }
}

// The actions that take one of a pair out of the fight: a hostility held
// before the frame is dropped, on the side the row names.
TEST_F(CharacterSightTest, BarrelsPuzzlesAndSomeSpecialMovesEndHostility)
{
    Keep(gContactActions);
    Keep(gSpecialMoves);
    Keep(gFixedActions);
    gContactActions.inBarrel = 70;
    gFixedActions.gizPuzzle = 71;
    gFixedActions.specialMoveVictim = 72;
    gFixedActions.specialMoveAttacker = 73;
    SpecialMove moves[2];
    // Move 0 carries the flag that takes a participant out of the fight and move 1 does not. The
    // rows pick between them by index, with -1 for no move.
    moves[0].flags = 0x400000;
    moves[1].flags = 0;
    gSpecialMoves = SpecialMoveTable{moves, 2};
    struct Case {
        const char* what;
        bool onGoodie; // the action is the goodie's (else the baddie's)
        int16_t action;
        int8_t move;
        bool playerControlled;
        // What gets dropped is the hostility towards the acting character, never its own. With the
        // baddie in a barrel, for example, the goodie lets go while the baddie keeps its
        // hostility.
        bool goodieKeeps, baddieKeeps;
    } cases[] = {
        {"baddie in a barrel", false, 70, -1, false, false, true},
        {"goodie in a barrel", true, 70, -1, false, true, false},
        {"goodie at a puzzle", true, 71, -1, false, true, false},
        {"baddie at a puzzle", false, 71, -1, false, true, true},
        {"baddie the victim of a flagged move", false, 72, 0, false, false, true},
        {"baddie the victim of a plain move", false, 72, 1, false, true, true},
        {"player attacker of a flagged move", true, 73, 0, true, true, false},
        {"computer attacker of a flagged move", true, 73, 0, false, true, true},
        {"player attacker of a plain move", true, 73, 1, true, true, true},
    };
    for (const Case& k : cases) {
        TearDown();
        owned.clear();
        scene = nullptr;
        SetUp(); // the fresh fixture puts these back at its own end
        // TearDown has just put the globals back, so they must be saved and set again for this
        // row.
        Keep(gContactActions);
        Keep(gSpecialMoves);
        Keep(gFixedActions);
        gContactActions.inBarrel = 70;
        gFixedActions.gizPuzzle = 71;
        gFixedActions.specialMoveVictim = 72;
        gFixedActions.specialMoveAttacker = 73;
        gSpecialMoves = SpecialMoveTable{moves, 2};
        CharacterInstance* g = At(-3, 0, false);
        CharacterInstance* b = At(3, 0, true);
        CharacterInstance* actor = k.onGoodie ? g : b;
        actor->typeBlock.action.id = k.action;
        actor->specialMove.move = k.move;
        if (k.playerControlled)
            actor->stateFlags |= kCharPlayerControlled;
        // Both sides start out hostile and are only 6 apart, far inside the view range, so
        // distance cannot be what ends it.
        g->hostilityMask = Character_Bit(b->index);
        b->hostilityMask = Character_Bit(g->index);
        RunHostility({g}, {b}, 1);
        EXPECT_EQ((g->hostilityMask & Character_Bit(b->index)) != 0, k.goodieKeeps) << k.what;
        EXPECT_EQ((b->hostilityMask & Character_Bit(g->index)) != 0, k.baddieKeeps) << k.what;
    }
}

// A stunned candidate only takes over from a stunned next target that is
// farther; anyone else takes over from a stunned next target at once.
TEST_F(CharacterSightTest, StunnedCandidatesAreOnlyAFallback)
{
    Keep(gHitActions);
    gHitActions.stunned = 86;
    struct Case {
        bool nearStunned, farStunned;
        const char* expected; // which one g targets after the cycle
    } cases[] = {
        {false, false, "near"},
        {true, false, "far"},   // the stunned near one never replaces the far one
        {false, true, "near"},
        {true, true, "near"},   // both stunned: the nearer wins
    };
    for (const Case& k : cases) {
        TearDown();
        owned.clear();
        scene = nullptr;
        SetUp(); // the fresh fixture puts the action ids back at its own end
        Keep(gHitActions);
        gHitActions.stunned = 86;
        CharacterInstance* g = At(0, 0, false);
        // Listed far first, so the near one is the candidate that must win.
        CharacterInstance* far = At(6, 0, true);
        CharacterInstance* nearer = At(3, 0, true);
        if (k.nearStunned)
            nearer->typeBlock.action.id = 86;
        if (k.farStunned)
            far->typeBlock.action.id = 86;
        // Hostility to both is given up front, so one frame tests both pairs and commits the
        // winner without a sight pass.
        g->hostilityMask = Character_Bit(far->index) | Character_Bit(nearer->index);
        RunHostility({g}, {far, nearer}, 1);
        const CharacterInstance* want = std::string(k.expected) == "near" ? nearer : far;
        EXPECT_EQ(g->ai.target, want) << k.nearStunned << k.farStunned;
    }
}

// Eight goodies against eight baddies make 64 pairs, so a full cycle takes two frames of 32. The
// target set beforehand shows when the commit happens: it survives the first frame and is replaced
// by nothing after the second, as no sight pass has made anyone hostile.
TEST_F(CharacterSightTest, NoFrameTestsMoreThanThirtyTwoPairs)
{
    std::vector<CharacterInstance*> goodies, baddies;
    for (int32_t i = 0; i < 8; ++i) {
        goodies.push_back(At(-3, float(i), false));
        baddies.push_back(At(3, float(i), true));
    }
    CharacterInstance* g = goodies[0];
    g->ai.target = baddies[0];
    RunHostility(goodies, baddies, 1);
    EXPECT_EQ(gCharacterSight.pairTests, 32);
    EXPECT_EQ(g->ai.target, baddies[0]) << "half a cycle commits nothing";
    RunHostility(goodies, baddies, 1);
    // The count starts again each frame; it reads 32 here, not 64.
    EXPECT_EQ(gCharacterSight.pairTests, 32);
    EXPECT_EQ(g->ai.target, nullptr) << "the completed cycle committed";
}

TEST_F(CharacterSightTest, AttackEvents)
{
    CharacterInstance* goodie = At(0, 0, false);
    CharacterInstance* neutral = At(1, 0, false);
    neutral->sideFlags |= kCharSideNeutral;
    const float p[3] = {1, 2, 3};
    Character_NoteAttackEvent(goodie, p, 1);
    EXPECT_EQ(gCharacterSight.eventA.character, goodie);
    EXPECT_FLOAT_EQ(gCharacterSight.eventA.timeToLive, 10.0f);
    EXPECT_EQ(gCharacterSight.eventB.character, goodie);
    EXPECT_FLOAT_EQ(gCharacterSight.eventB.timeToLive, 2.0f);
    // Event B takes a neutral, but event A does not, so A still names the goodie from the call
    // before.
    Character_NoteAttackEvent(neutral, p, 1);
    EXPECT_EQ(gCharacterSight.eventA.character, goodie) << "a neutral leaves event A";
    EXPECT_EQ(gCharacterSight.eventB.character, neutral);
    // A null character is accepted and empties event A's character.
    Character_NoteAttackEvent(nullptr, p, 0);
    EXPECT_EQ(gCharacterSight.eventA.character, nullptr);
    EXPECT_FLOAT_EQ(gCharacterSight.eventA.position[2], 3.0f);

    // A baddie within hearing distance is alerted and becomes hostile.
    CharacterInstance* b = At(4, 0, true);
    // The noise is 4 units away and hearing reaches 6. No sight pass has run, so the alert and the
    // hostility come from the attack event alone.
    b->hearDistance = 6.0f;
    Character_NoteAttackEvent(goodie, goodie->position, 0);
    RunHostility({goodie}, {b}, 1);
    EXPECT_EQ(b->alertedBy, goodie);
    EXPECT_NE(b->hostilityMask & Character_Bit(goodie->index), 0u);
}

TEST_F(CharacterSightTest, TheResetKeepsARunningFightOnlyWhenAsked)
{
    CharacterInstance* g = At(-3, 0, false);
    CharacterInstance* b = At(3, 0, true);
    b->hostilityMask = Character_Bit(g->index);
    // The baddie is both hostile to the goodie and sees it, which makes this a running fight that
    // a reset with 1 leaves alone.
    pool->sight[b->index] = Character_Bit(g->index);
    b->ai.target = g;
    AIGame_ResetHostility(1);
    EXPECT_EQ(b->ai.target, g);
    AIGame_ResetHostility(0);
    EXPECT_EQ(b->hostilityMask, 0u);
    EXPECT_EQ(b->ai.target, nullptr);
    EXPECT_EQ(gCharacterSight.truce, 1);
    // The reset also writes the truce: 1 normally, as just checked, but 0 while the lock is held.
    // The second reset therefore takes it from 1 back to 0.
    gCharacterSight.truceLock = 1;
    AIGame_ResetHostility(0);
    EXPECT_EQ(gCharacterSight.truce, 0);
}

} // namespace
