// The movement step's look-outs for mud and edges near a player, and the
// ground and mud state it leaves for the animation and the sounds.

#include "game/characters/CharacterMove.h"
#include "game/sound/GameSoundsScope_test.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/characters/CharPlatforms.h"
#include "game/characters/CharacterContacts.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharRecords.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/StudValues.h"
#include "game/levels/Terrain.h"
#include "game/levels/EffectSlots.h"
#include "game/controls/GamePads.h"
#include "ry2api/rycore/rypad.h"
#include "game/basics/GameRandom.h"
#include "game/hud/Hints.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/FixedActionIds.h"
#include "game/app/KuboGameFramework.h"
#include "game/characters/Water.h"
#include "game/actions/SurfaceWater.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Geom.h"
#include "game/camera/GameCamera.h"

#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using chartest::CharacterLevelTest;

constexpr uint8_t kMudTerrain = 6;

class CharacterMoveTimersTest : public CharacterLevelTest {
protected:
    actiontest::TypeAnims model; // the taken characters' type
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        MakeScene(); // the floor's top at 0
        previousWorld_ = Collision_GetWorld();
        Collision_SetWorld(scene);
        entries[0].bottom = -0.5f;
        entries[0].top = 0.5f;
        Game_FrameTime = 1.0f / 60.0f;
        Keep(gVehicleAreaFlag);
        Keep(gGameTimers);
        Keep(gMudHintIds[0]);
        Keep(gMudHintIds[1]);
        Keep(gMudNearby);
        Keep(gTeeterAnimation);
        Keep(gMoveWorkSplit[0]);
        Keep(gMoveWorkSplit[1]);
        Keep(gHints);
        Keep(gEffectSlots[168]);
        gEffectSlots[168] = EffectRef{kEffectNone, 0};
        gVehicleAreaFlag = 0;
        Terrain_ResetBuiltIns();
        Game_SetRandomSeed(12345);
        model.Have({244});
        takenRecord = &model.record;
    }
    void TearDown() override
    {
        Collision_SetWorld(previousWorld_);
        CharacterLevelTest::TearDown();
    }

    // A hazard-proof player standing on the floor at (x, 0, z), its feet at 0
    // and its head at 1.
    CharacterInstance* Player(float x, float z)
    {
        CharacterInstance* c = Take();
        c->playerIndex = 0;
        c->stateFlags |= kCharPlayerControlled;
        c->lifeScale = 1.0f;
        params[0].flags |= kParamsHazardProtection;
        Character_SetCapsuleFromEntry(c);
        Character_UpdateScaledSizes(c);
        Character_CreatePhysicsBody(c);
        Character_ResetPhysicsBody(c, 1);
        const float p[3] = {x, 0.5f, z};
        Character_SetPosition(c, p);
        Stand(c);
        return c;
    }
    void Stand(CharacterInstance* c)
    {
        c->halfWidth = 0.3f;
        c->halfHeight = 0.5f;
        c->boxMin[1] = c->position[1] - 0.5f;
        c->boxMax[1] = c->position[1] + 0.5f;
        c->onGround = 0x3;
        c->groundHeight = 0.0f;
    }

    // A thin slab of the given terrain, its top 0.05 above the floor, over
    // x in [-5, 5] and z in [z0, z0 + 10].
    void Slab(float z0, uint8_t terrain)
    {
        RigidBody* slab = kinetest::MakeBoxBody(KineVec(5.0f, 0.05f, 5.0f, 0), KineIdentityAt(0, 0, z0 + 5.0f), 0.0f);
        slab->geom->surfaceTag = terrain;
        scene->AddEntity(slab);
        owned.push_back(slab);
    }

    void RemoveFloor()
    {
        Entity* floor = owned[0];
        scene->RemoveEntity(floor);
        delete floor;
        owned.erase(owned.begin());
    }
    // Out of the scene once its case is over, so it stands in no later one's way.
    void Drop(CharacterInstance* c)
    {
        Character_ResetPhysicsBody(c, 0);
        c->stateFlags = 0;
    }
    // A computer-driven character at (20, 0, 0) in its own volume of the
    // terrain, whose top stands `surface` above the character's position (no
    // volume when that is at or below the floor's top); `Leave` ends the case.
    CharacterInstance* InLayer(uint8_t terrain, float surface, RigidBody** volume)
    {
        const float top = 0.5f + surface;
        *volume = top > 0.0f ? AddTerrainVolume(KineVec(1.0f, top / 2.0f, 1.0f, 0), 20.0f, top / 2.0f, 0.0f, terrain)
                             : nullptr;
        CharacterInstance* m = Player(20.0f, 0.0f);
        m->playerIndex = -1;
        m->stateFlags &= ~kCharPlayerControlled;
        return m;
    }
    void Leave(CharacterInstance* m, RigidBody* volume)
    {
        Drop(m);
        if (volume) {
            scene->RemoveEntity(volume);
            owned.erase(std::find(owned.begin(), owned.end(), volume));
            delete volume;
        }
    }

    KineScene* previousWorld_ = nullptr;
};

// The look-out runs only for a hazard-proof player near the ground outside
// vehicle areas, and finds the mud the probe of this frame points at.
TEST_F(CharacterMoveTimersTest, MudNearAHazardProofPlayerKeepsItsMudTimerUp)
{
    Slab(0.5f, kMudTerrain); // mud from z = 0.5 on: every probe towards +z lands in it
    struct Case {
        const char* label;
        float fraction;       // of the game clock's second: 0 probes towards +z, 0.5 towards -z
        uint32_t kindFlags;
        bool player;
        bool hazardProof;
        uint32_t traits;
        uint8_t onGround;
        int32_t vehicleArea;
        float feet;           // the body bottom's height
        float timer;
    } cases[] = {
        {"mud ahead", 0.0f, 0, true, true, 0, 0x3, 0, 0.0f, 0.75f},
        {"mud behind", 0.5f, 0, true, true, 0, 0x3, 0, 0.0f, 0.0f},
        {"not hazard-proof", 0.0f, 0, true, false, 0, 0x3, 0, 0.0f, 0.0f},
        {"a vehicle", 0.0f, 0x2000, true, true, 0, 0x3, 0, 0.0f, 0.0f},
        {"not a character", 0.0f, 0x40000000, true, true, 0, 0x3, 0, 0.0f, 0.0f},
        {"no player", 0.0f, 0, false, true, 0, 0x3, 0, 0.0f, 0.0f},
        {"flattens", 0.0f, 0, true, true, kTypeCanFlatten, 0x3, 0, 0.0f, 0.0f},
        {"touching, not near", 0.0f, 0, true, true, 0, 0x1, 0, 0.0f, 0.0f},
        {"vehicle area", 0.0f, 0, true, true, 0, 0x3, 1, 0.0f, 0.0f},
        // The surface lies more than twice the collision height (2 x 0.5) below the feet.
        {"mud far below", 0.0f, 0, true, true, 0, 0x3, 0, 1.1f, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        CharacterInstance* c = Player(0.0f, 0.0f);
        c->typeBlock.mudTimer = 0.0f;
        entries[0].kindFlags = k.kindFlags;
        params[0].flags = k.hazardProof ? kParamsHazardProtection : 0;
        params[0].traits = k.traits;
        if (!k.player) {
            c->playerIndex = -1;
            c->stateFlags &= ~kCharPlayerControlled;
        }
        c->onGround = k.onGround;
        c->boxMin[1] = k.feet;
        gVehicleAreaFlag = k.vehicleArea;
        gGameTimers.play.fraction = k.fraction;
        gMudNearby = 0;
        Character_MoveStep(c);
        EXPECT_EQ(c->typeBlock.mudTimer, k.timer);
        EXPECT_EQ(gMudNearby, k.timer > 0.0f ? 1 : 0);
        Drop(c);
    }
}

TEST_F(CharacterMoveTimersTest, TheMudTimerRunsOutAwayFromTheMudAndASinkingPlayerAlwaysHasIt)
{
    CharacterInstance* c = Player(0.0f, 0.0f); // no mud anywhere
    c->typeBlock.mudTimer = 0.75f;
    Character_MoveStep(c);
    EXPECT_FLOAT_EQ(c->typeBlock.mudTimer, 0.75f - Game_FrameTime);
    for (int32_t f = 0; f < 60 && c->typeBlock.mudTimer > 0.0f; ++f) {
        Stand(c);
        Character_MoveStep(c);
    }
    EXPECT_LE(c->typeBlock.mudTimer, 0.0f);
    gMudNearby = 0;
    Stand(c);
    Character_MoveStep(c);
    EXPECT_EQ(gMudNearby, 0) << "run out: no mud nearby";

    // Sinking on deadly ground: the timer is up and the first mud hint is marked.
    HintRecord hints[1] = {};
    hints[0].name = "mud";
    hints[0].id = 7;
    hints[0].state = kHintPending;
    gHints.records = hints;
    gHints.count = 1;
    gHints.doneBits = nullptr;
    gMudHintIds[0] = 7;
    const struct {
        uint8_t surface;
        uint8_t hint;
    } grounds[] = {{0, kHintPending}, {1, kHintDone}}; // "default", "kill"
    for (const auto& g : grounds) {
        hints[0].state = kHintPending;
        Stand(c);
        c->flags4548 |= 0x10;
        c->surface = g.surface;
        c->typeBlock.mudTimer = 0.0f;
        Character_MoveStep(c);
        EXPECT_EQ(c->typeBlock.mudTimer, 0.75f);
        EXPECT_EQ(hints[0].state, g.hint) << int(g.surface);
    }
}

// Deep in mud a hazard-proof player's pad rumbles on the rate's events (the
// second mud hint marked for a type that can carry the big things), never
// while the camera blends.
TEST_F(CharacterMoveTimersTest, DeepMudRumblesAHazardProofPlayersPadOnTheRatesEvents)
{
    // Mud up to 0.7, over the players' middle (0.5).
    AddTerrainVolume(KineVec(5.0f, 0.35f, 5.0f, 0), 0.0f, 0.35f, 0.0f, kMudTerrain);
    // Player 1's pad on the engine's pad: its rumbles in frames.
    static std::vector<int32_t> rumbles;
    static RyPadRecord record{};
    Keep(GameCam_TransitionState);
    Keep(gPadRumble);
    gPadRumble = [](RyPadRecord* pad, float seconds, int32_t, int32_t, float) {
        if (pad == &record)
            rumbles.push_back(10 + int32_t(std::lround(seconds * Game_FrameRate)));
    };
    GamePadState pad;
    pad.engineRecord = &record;
    const struct {
        const char* label;
        bool sinking, hazardProof;
        int32_t events, blend;
        bool rumbles;
    } cases[] = {
        {"an event", true, true, 1, 0, true},
        {"no event", true, true, 0, 0, false},
        {"the camera blends", true, true, 1, 1, false},
        {"not hazard-proof", true, false, 1, 0, false},
        {"not sinking", false, true, 1, 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        rumbles.clear();
        Game_FrameTime = k.events ? 1.0f / 3.0f : 0.0f; // the rate is three a second
        GameCam_TransitionState = k.blend;
        CharacterInstance* c = Player(0.0f, 0.0f);
        c->playerIndex = 1;
        c->typeBlock.control = &pad;
        PlayerSlots[1] = c;
        params[0].flags = k.hazardProof ? kParamsHazardProtection : 0;
        c->flags4548 = k.sinking ? 0x10 : 0;
        Character_MoveStep(c);
        EXPECT_EQ(rumbles == std::vector<int32_t>{11}, k.rumbles);
        Drop(c);
    }
}

// While the timer runs, mud particles of the game's "CharMud" type leave the
// player's mud point.
TEST_F(CharacterMoveTimersTest, ThePlayerInTheMudGivesOffTheGamesMudParticles)
{
    using namespace ptltest;
    ed::test::DataRoot root;
    ParticleSystemScope scope;
    ASSERT_GE(LoadPlainTypes(root.root(), "stuff\\mud.ptl", {"CharMud"}), 0);
    const int32_t type = Particles_FindType("CharMud");
    ASSERT_GT(type, 0);
    gEffectSlots[168] = EffectRef{static_cast<uint16_t>(type), 0};
    const auto emitted = [type] {
        const ParticleEmitter* e = Particles_EmitterAt(Particles_TypeAt(type)->burstEmitters[0]);
        return e ? int32_t(e->capacity) : 0;
    };

    // A tenth of a second at 25 a second gives two.
    Game_FrameTime = 0.1f;
    CharacterInstance* c = Player(0.0f, 0.0f);
    Character_MoveStep(c);
    EXPECT_EQ(emitted(), 0) << "no mud: none";
    Stand(c);
    c->flags4548 |= 0x10;
    Character_MoveStep(c);
    EXPECT_GE(emitted(), 2);
    EXPECT_LE(emitted(), 3);
}

// Off a ledge ahead, a player facing where it wants gets its edge timer (the
// teeter of its idle); one step back from the edge, or turning, it runs down.
TEST_F(CharacterMoveTimersTest, NoGroundAheadOfAStillPlayerSetsItsEdgeTimer)
{
    // The floor ends at x = 1 (the scene's floor is replaced by a ledge).
    RemoveFloor();
    RigidBody* ledge = kinetest::MakeBoxBody(KineVec(5.0f, 0.5f, 5.0f, 0), KineIdentityAt(-4.0f, -0.5f, 0), 0.0f);
    scene->AddEntity(ledge);
    owned.push_back(ledge);
    struct Case {
        const char* label;
        uint16_t bodyYaw; // 0x4000 faces +x, off the edge
        uint16_t targetYaw;
        bool player;
        int32_t teeter;
        uint8_t onGround;
        float start, timer;
    } cases[] = {
        {"edge ahead", 0x4000, 0, true, 244, 0x3, 0.0f, 0.75f},
        {"ground ahead", 0xC000, 0, true, 244, 0x3, 0.5f, 0.5f - 1.0f / 60.0f},
        {"turning", 0x4000, 0x100, true, 244, 0x3, 0.5f, 0.0f},
        {"no player", 0x4000, 0, false, 244, 0x3, 0.5f, 0.0f},
        {"the game has no teeter", 0x4000, 0, true, -1, 0x3, 0.5f, 0.0f},
        {"the model has no teeter", 0x4000, 0, true, 245, 0x3, 0.5f, 0.0f},
        {"not near the ground", 0x4000, 0, true, 244, 0x1, 0.5f, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        CharacterInstance* c = Player(0.9f, 0.0f);
        c->bodyYaw = k.bodyYaw;
        c->yaw = 0;
        c->targetYaw = k.targetYaw;
        gTeeterAnimation = k.teeter;
        if (!k.player) {
            c->playerIndex = -1;
            c->stateFlags &= ~kCharPlayerControlled;
        }
        c->onGround = k.onGround;
        c->typeBlock.edgeTimer = k.start;
        for (int32_t i = 0; i < 8; ++i) { // wherever the random spread points
            Stand(c);
            c->onGround = k.onGround;
            c->typeBlock.edgeTimer = k.start;
            Character_MoveStep(c);
            EXPECT_FLOAT_EQ(c->typeBlock.edgeTimer, k.timer) << "try " << i;
        }
        Drop(c);
    }
}

TEST_F(CharacterMoveTimersTest, WithTheWorkSplitTheSecondPlayerLooksOnEvenFramesOnly)
{
    RemoveFloor(); // no ground anywhere: every look finds the edge
    uint32_t& frame = gKuboGameFramework.frame.frameCount;
    // The game's frame counter is the framework's.
    Keep(gGameFramework);
    Keep(gKuboGameFramework.frame.frameCount);
    gGameFramework = &gKuboGameFramework;
    gMoveWorkSplit[0] = gMoveWorkSplit[1] = 1;
    const struct {
        int8_t player;
        uint32_t frame;
        float timer;
    } cases[] = {{1, 1, 0.0f}, {1, 2, 0.75f}, {0, 1, 0.75f}, {2, 1, 0.75f}, {3, 3, 0.0f}};
    for (const auto& k : cases) {
        CharacterInstance* c = Player(0.0f, 0.0f);
        c->playerIndex = k.player;
        c->bodyYaw = 0;
        c->yaw = c->targetYaw = 0;
        frame = k.frame;
        c->typeBlock.edgeTimer = 0.0f;
        Character_MoveStep(c);
        EXPECT_EQ(c->typeBlock.edgeTimer, k.timer) << int(k.player) << " on frame " << k.frame;
        Drop(c);
    }
}

// The step leaves the on-ground bits (touching; near the ground) and the
// water and mud state: sinking once the mud is over the position, mud
// underfoot for the sounds while it is over the feet, submerged and wading by
// where water or swamp crosses the body.
TEST_F(CharacterMoveTimersTest, TheStepLeavesTheGroundBitsAndTheWaterAndMudState)
{
    CharacterInstance* c = Player(0.0f, 0.0f);
    c->stateFlags &= ~kCharPlayerControlled;
    c->playerIndex = -1;
    for (int32_t f = 0; f < 30; ++f) {
        c->velocity[1] -= 9.8f * Game_FrameTime;
        Character_MoveStep(c);
    }
    EXPECT_EQ(c->onGround, 0x3) << "standing: touching and near";
    const float up[3] = {0.0f, 3.0f, 0.0f};
    Character_Teleport(c, up);
    c->velocity[1] = 0.0f;
    Character_MoveStep(c);
    EXPECT_EQ(c->onGround, 0) << "in the air";
    Drop(c);

    gFixedActions.doomed = 42;
    constexpr uint8_t kWater = 1, kSwamp = 9, kSnow = 4;
    // Each case stands in its own volume of the terrain, whose top is the
    // terrain's surface: the step's ground probe reports it.
    const struct {
        uint8_t terrain;
        float surface; // above the position; the feet are 0.5 below it, the head 0.5 above, the centre 0.1 above
        bool sinking;
        uint8_t swim;
        uint8_t submerged, wading;
    } cases[] = {
        {kMudTerrain, 0.2f, true, kCharSwimStateMud, 0, 0},
        {kMudTerrain, -0.2f, false, kCharSwimStateMud, 0, 0},
        {kMudTerrain, -0.7f, false, 0, 0, 0},
        {kWater, 0.2f, false, 0, 1, 1},
        {kWater, 0.05f, false, 0, 0, 1},
        {kSwamp, -0.4f, false, 0, 0, 1},
        {kWater, 0.45f, false, 0, 1, 1}, // up to the chin
        {kWater, 0.7f, false, 0, 0, 0}, // over the head: beyond the probe, no terrain
        {kSnow, 0.2f, false, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.terrain) << " " << k.surface);
        // Down to the floor's top (0); a surface below it is the floor's own.
        RigidBody* volume = nullptr;
        CharacterInstance* m = InLayer(k.terrain, k.surface, &volume);
        m->centre[1] = m->position[1] + 0.1f;
        m->flags4548 = k.sinking ? 0 : 0x10;
        Character_MoveStep(m);
        EXPECT_EQ((m->flags4548 & 0x10) != 0, k.sinking);
        EXPECT_EQ(m->swimState, k.swim);
        EXPECT_EQ(m->submerged, k.submerged);
        EXPECT_EQ(m->wading, k.wading);
        EXPECT_EQ(m->underWater, k.submerged);
        EXPECT_EQ(m->waterSurface, k.wading);
        Leave(m, volume);
    }
}

// The edge stop: who keeps to edges (an edge-safe action, the item action's
// middle phases, carrying with the stick pulled back, a player still
// protected after a hurt even in the air), and deep mud ahead stopping those
// not proof against it.
TEST_F(CharacterMoveTimersTest, TheEdgeStopHoldsBackWhoeverMustNotWalkOffOrIntoMud)
{
    RemoveFloor();
    // Ground up to x = 1; beyond it a drop.
    RigidBody* ledge = kinetest::MakeBoxBody(KineVec(5.0f, 0.5f, 5.0f, 0), KineIdentityAt(-4.0f, -0.5f, 0), 0.0f);
    scene->AddEntity(ledge);
    owned.push_back(ledge);
    ActionType actions[2];
    actions[0].flags3 = 0x1; // stops at edges
    gActionTypes = actions;
    gActionTypeCount = 2;
    gFixedActions.superCarry = 84;
    struct Case {
        const char* label;
        bool player;
        int16_t action;
        uint8_t subState;
        uint16_t controlYaw; // the body goes along +x (0x4000)
        float hurtTime;
        uint8_t onGround;
        float push;
        bool stops;
    } cases[] = {
        {"an ordinary walker", false, -1, 0, 0x4000, 0.0f, 0x3, 0.0f, false},
        {"an edge-safe action", false, 0, 0, 0x4000, 0.0f, 0x3, 0.0f, true},
        {"pushed", false, 0, 0, 0x4000, 0.0f, 0x3, 0.5f, false},
        {"the item action's second phase", false, 127, 2, 0x4000, 0.0f, 0x3, 0.0f, true},
        {"the item action's first phase", false, 127, 1, 0x4000, 0.0f, 0x3, 0.0f, false},
        {"carrying, the stick pulled back", false, 84, 0, 0xC000, 0.0f, 0x3, 0.0f, true},
        {"carrying on", false, 84, 0, 0x4000, 0.0f, 0x3, 0.0f, false},
        {"a protected player in the air", true, -1, 0, 0x4000, 1.5f, 0, 0.0f, true},
        {"no longer protected", true, -1, 0, 0x4000, 1.0f, 0, 0.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        CharacterInstance* c = Player(0.95f, 0.0f);
        if (!k.player) {
            c->playerIndex = -1;
            c->stateFlags &= ~kCharPlayerControlled;
        }
        c->typeBlock.action.id = k.action;
        c->typeBlock.action.subState = k.subState;
        c->bodyYaw = 0x4000;
        c->controlYaw = k.controlYaw;
        c->protectionTimer = k.hurtTime;
        c->onGround = k.onGround;
        c->push[0] = k.push;
        c->velocity[0] = 6.0f; // a tenth ahead: past the edge
        Character_MoveStep(c);
        EXPECT_EQ(c->velocity[0] == 0.0f, k.stops);
        Drop(c);
    }
}

TEST_F(CharacterMoveTimersTest, DeepMudAheadStopsAnEdgeSafeWalkerThatIsNotProofAgainstIt)
{
    Slab(0.1f, kMudTerrain); // mud from z = 0.1, its surface 0.05 above the floor
    ActionType actions[2];
    actions[0].flags3 = 0x1;
    gActionTypes = actions;
    gActionTypeCount = 2;
    const struct {
        const char* label;
        bool hazardProof;
        uint8_t terrain; // the character's own
        bool stops;
    } cases[] = {
        {"into the mud", false, 0, true},
        {"hazard-proof", true, 0, false},
        {"already in mud", false, kMudTerrain, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        CharacterInstance* c = Player(0.0f, -0.4f);
        c->playerIndex = -1;
        c->stateFlags &= ~kCharPlayerControlled;
        params[0].flags = k.hazardProof ? kParamsHazardProtection : 0;
        c->typeBlock.action.id = 0;
        c->terrain = k.terrain;
        c->terrainHeight = 2000000.0f;
        c->velocity[2] = 36.0f; // 0.6 ahead: in the mud
        Character_MoveStep(c);
        EXPECT_EQ(c->velocity[2] == 0.0f, k.stops);
        Drop(c);
    }
}

} // namespace

namespace {

// The ground probe after a body step: a character sunk into fixed ground by
// more than a tenth of its height is lifted onto it; a shallower dip is left
// to the body. The kind-13 mark goes on ordinary ground.
TEST_F(CharacterMoveTimersTest, ACharacterSunkIntoFixedGroundIsLiftedOntoIt)
{
    const struct {
        float sunk;
        bool lifted;
    } cases[] = {{0.3f, true}, {0.05f, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sunk);
        CharacterInstance* c = Player(0.0f, 0.0f);
        c->stateFlags &= ~kCharPlayerControlled;
        c->playerIndex = -1;
        const float p[3] = {0.0f, 0.5f - k.sunk, 0.0f};
        Character_SetPosition(c, p);
        Stand(c);
        c->controlFlags |= 0x4;
        Character_MoveStep(c);
        const float bottom = c->position[1] + c->capsuleBottom * c->lifeScale;
        if (k.lifted)
            EXPECT_NEAR(bottom, 0.0f, 1e-4f);
        else
            EXPECT_LT(bottom, -0.01f);
        EXPECT_EQ(c->controlFlags & 0x4, 0u) << "no object of kind 13 underfoot";
        Drop(c);
    }
}

// A character standing on an object over reflecting ground takes that ground
// as its mirror plane (axis Y); a ghost does not.
TEST_F(CharacterMoveTimersTest, OnAnObjectTheReflectingGroundBelowIsTheMirror)
{
    constexpr int8_t kReflect = 2;
    owned[0]->geom->material = kReflect;
    RigidBody* crate = kinetest::MakeBoxBody(KineVec(1.0f, 0.25f, 1.0f, 0), KineIdentityAt(0, 0.25f, 0), 1.0f);
    scene->AddEntity(crate);
    owned.push_back(crate);
    for (const bool ghost : {false, true}) {
        SCOPED_TRACE(ghost ? "ghost" : "walker");
        params[0].flagWords[kFlagWordA] = ghost ? 1u << 15 : 0u;
        CharacterInstance* c = Player(0.0f, 0.0f);
        c->stateFlags &= ~kCharPlayerControlled;
        c->playerIndex = -1;
        const float p[3] = {0.0f, 1.0f, 0.0f};
        Character_SetPosition(c, p);
        Stand(c);
        c->groundHeight = 0.5f;
        c->mirrorAxis = 0;
        c->reflectionPlane = 2000000.0f;
        Character_MoveStep(c);
        EXPECT_EQ(c->groundObject, static_cast<Entity*>(crate));
        EXPECT_EQ(c->mirrorAxis, ghost ? 0 : 2);
        EXPECT_NEAR(c->reflectionPlane, ghost ? 2000000.0f : 0.0f, 1e-4f);
        Drop(c);
    }
}

// Dying in a deadly terrain: a player's stud counter pulses (its studs, when
// it has any, scatter) unless the game keeps them by its stud-drop id; an
// exempt character is left alone.
TEST_F(CharacterMoveTimersTest, APlayerDyingInATerrainLosesItsStudsUnlessExempt)
{
    Keep(gPlayerStudRecords);
    Keep(gStudDropId);
    constexpr uint8_t kKillTerrain = 3;
    AddTerrainVolume(KineVec(5.0f, 0.4f, 5.0f, 0), 0.0f, 0.4f, 0.0f, kKillTerrain); // over the middle
    gFixedActions.doomed = 42;
    ActionType actions[2];
    actions[1].flags = 0x2000000; // harms nobody's doer: exempt
    gActionTypes = actions;
    gActionTypeCount = 2;
    const struct {
        const char* label;
        int32_t dropId;
        int16_t action;
        bool doomed;
        float pulse;
    } cases[] = {
        {"drops", -1, -1, true, 1.5f},
        {"the game keeps them", 7, -1, true, 1.0f},
        {"exempt", -1, 1, false, 1.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        gPlayerStudRecords[0] = PlayerStudRecord{};
        gStudDropId = k.dropId;
        CharacterInstance* c = Player(0.0f, 0.0f);
        Pickups_AttachStudRecord(c, 0);
        c->typeBlock.action.id = k.action;
        Character_MoveStep(c);
        EXPECT_EQ(c->typeBlock.action.id == 42, k.doomed);
        EXPECT_FLOAT_EQ(gPlayerStudRecords[0].pulse, k.pulse);
        c->typeBlock.coinCounter = nullptr;
        Drop(c);
    }
}

// A jump that lands in shallow water splashes (the player's pad rumbles
// lightly, pattern 2, as the water code's splash does); starting to sink into
// mud plays the mud sound, the deep one here.
TEST_F(CharacterMoveTimersTest, AJumpIntoTheShallowsSplashesAndSinkingIntoMudSounds)
{
    struct Rumble {
        int32_t pattern;
        float strength;
        bool operator==(const Rumble&) const = default;
    };
    static std::vector<Rumble> rumbles;
    game::test::GameSounds sounds({104}); // the mud sound
    ASSERT_TRUE(sounds.ok());
    const PadRumbleEntry savedRumble = gPadRumble;
    gPadRumble = [](RyPadRecord*, float, int32_t, int32_t pattern, float strength) {
        rumbles.push_back({pattern, strength});
    };
    constexpr uint8_t kWater = 1;
    AddTerrainVolume(KineVec(2.0f, 0.1f, 2.0f, 0), 0.0f, 0.1f, 0.0f, kWater);          // 0.2 deep
    AddTerrainVolume(KineVec(2.0f, 0.35f, 2.0f, 0), 10.0f, 0.35f, 0.0f, kMudTerrain); // 0.7 deep
    const struct {
        const char* label;
        float x;
        int16_t action;
        std::vector<Rumble> rumbles;
        std::vector<int32_t> sounds;
    } cases[] = {
        {"lunging into the water", 0.0f, 12, {{2, 0.1f}}, {}},
        {"walking into the water", 0.0f, -1, {}, {}},
        {"sinking into mud", 10.0f, -1, {}, {104}},
    };
    RyPadRecord record{};
    GamePadState pad;
    pad.engineRecord = &record;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        rumbles.clear();
        const size_t heard = sounds.Playing().size();
        CharacterInstance* c = Player(k.x, 0.0f);
        c->typeBlock.control = &pad;
        c->typeBlock.action.id = k.action;
        c->wading = c->submerged = 0;
        c->flags4548 &= ~0x10u;
        Character_MoveStep(c);
        EXPECT_EQ(rumbles, k.rumbles);
        const std::vector<int32_t> playing = sounds.Playing();
        EXPECT_EQ(std::vector<int32_t>(playing.begin() + std::ptrdiff_t(heard), playing.end()), k.sounds);
        c->typeBlock.control = nullptr;
        Drop(c);
    }
    gPadRumble = savedRumble;
}

// Moving free of collision (a "dontfixtofloor" type, a free body) passes
// through the floor; a Doomed fall in mud sinks straight through it too.
TEST_F(CharacterMoveTimersTest, FreeMovesAndTheMudFallPassThroughTheFloor)
{
    gFixedActions.doomed = 42;
    const struct {
        const char* label;
        void (*set)(CharacterInstance*);
        bool through;
    } cases[] = {
        {"an ordinary walker", [](CharacterInstance*) {}, false},
        {"a free body", [](CharacterInstance* c) { c->stateFlags |= 0x40; }, true},
        {"with a custom update", [](CharacterInstance* c) { c->customUpdate = [](CharacterInstance*) {}; }, true},
        {"never fixed to the floor", [](CharacterInstance* c) { c->entry->params->flagWords[kFlagWordE] |= 1u << 18; },
         true},
        {"sinking in a Doomed fall", [](CharacterInstance* c) {
             c->typeBlock.action.id = 42;
             c->typeBlock.action.mode = 2;
             c->dyingHeight = 0.6f;
         },
         true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        params[0].flagWords[kFlagWordE] = 0;
        CharacterInstance* c = Player(0.0f, 0.0f);
        c->stateFlags &= ~kCharPlayerControlled;
        c->playerIndex = -1;
        c->visible = 1;
        k.set(c);
        c->stillTime = 1.0f;
        c->velocity[1] = -30.0f; // half a unit this frame
        Character_MoveStep(c);
        EXPECT_EQ(c->position[1] < 0.2f, k.through) << c->position[1];
        c->customUpdate = nullptr;
        if (k.through) {
            EXPECT_EQ(c->onGround & 1, 0);
        }
        Drop(c);
    }
}

// The blocker bodies of carried platforms are out of the way of a
// non-player's step, and of nobody else's but the character's own: a deck
// carried by another character under a falling non-player lets it through to
// the floor, while a player, or a non-player that keeps them, lands on it; a
// player carrying the deck itself falls through. Each goes back after the step.
TEST_F(CharacterMoveTimersTest, BlockerBodiesAreOutOfTheWayOnlyForTheStep)
{
    Keep(gCurrentWorld);
    auto world = std::make_unique<WorldInfo>();
    gCurrentWorld = world.get();
    RigidBody* deck = kinetest::MakeBoxBody(KineVec(1.0f, 0.25f, 1.0f, 0), KineIdentityAt(10.0f, 0.25f, 0), 1.0f);
    scene->AddEntity(deck);
    owned.push_back(deck);
    CharacterInstance* carrier = Player(-10.0f, 0.0f);
    carrier->blockerBody = deck;
    CharPlatform platforms[1];
    platforms[0].character = carrier;
    platforms[0].body = deck;
    CharPlatformTable table{nullptr, 1, platforms};
    world->charPlatforms = &table;
    const struct {
        const char* label;
        bool player;
        bool carriesDeck;
        uint32_t sched;
        bool through;
    } cases[] = {
        {"a non-player", false, false, 0, true},
        {"a non-player that keeps them", false, false, 0x04000000, false},
        {"a player", true, false, 0, false},
        {"a player carrying the deck", true, true, 0, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        CharacterInstance* c = Player(10.0f, 0.0f);
        if (!k.player) {
            c->stateFlags &= ~kCharPlayerControlled;
            c->playerIndex = -1;
        }
        c->blockerBody = k.carriesDeck ? deck : nullptr;
        c->sched |= k.sched;
        const float above[3] = {10.0f, 1.03f, 0.0f}; // its feet just over the deck's top
        Character_SetPosition(c, above);
        Stand(c);
        c->onGround = 0;
        c->standingOnBody = nullptr;
        c->verticalSpeed = c->velocity[1] = -4.0f;
        for (int32_t f = 0; f < 20; ++f) {
            Character_MoveStep(c);
            EXPECT_EQ(deck->scene, scene) << "back after the step";
        }
        EXPECT_EQ(c->standingOnBody == deck, !k.through);
        EXPECT_EQ(c->position[1] < 0.75f, k.through) << "on the floor, not the deck: " << c->position[1];
        c->blockerBody = nullptr;
        Drop(c);
    }
    world->charPlatforms = nullptr;
    carrier->blockerBody = nullptr;
    Drop(carrier);
}

} // namespace

namespace {

// Landing on a carried platform's deck presses a floating carrier down by
// half the lander's vertical speed at the start of the landing step; a
// carrier that stands is not moved.
TEST_F(CharacterMoveTimersTest, LandingOnAPlatformDeckPressesAFloatingCarrier)
{
    Keep(gCurrentWorld);
    auto world = std::make_unique<WorldInfo>();
    gCurrentWorld = world.get();
    RigidBody* deck = kinetest::MakeBoxBody(KineVec(1.0f, 0.25f, 1.0f, 0), KineIdentityAt(10.0f, 0.25f, 0), 1.0f);
    scene->AddEntity(deck);
    owned.push_back(deck);
    CharacterInstance* carrier = Player(-10.0f, 0.0f);
    carrier->blockerBody = deck;
    CharPlatform platforms[1];
    platforms[0].character = carrier;
    platforms[0].body = deck;
    CharPlatformTable table{nullptr, 1, platforms};
    world->charPlatforms = &table;
    for (const float hover : {0.3f, 0.0f}) {
        SCOPED_TRACE(hover > 0.0f ? "floating" : "standing");
        carrier->hoverHeight = hover;
        carrier->verticalSpeed = 0.0f;
        CharacterInstance* lander = Player(10.0f, 0.0f);
        const float above[3] = {10.0f, 1.03f, 0.0f}; // its feet just over the deck's top
        Character_SetPosition(lander, above);
        Stand(lander);
        lander->onGround = 0;
        lander->standingOnBody = nullptr;
        lander->verticalSpeed = -4.0f;
        lander->velocity[1] = -4.0f;
        float landingSpeed = 0.0f;
        for (int32_t f = 0; f < 10 && lander->standingOnBody != deck; ++f) {
            landingSpeed = lander->verticalSpeed;
            Character_MoveStep(lander);
        }
        ASSERT_EQ(lander->standingOnBody, static_cast<Entity*>(deck));
        ASSERT_LT(landingSpeed, 0.0f);
        EXPECT_FLOAT_EQ(carrier->verticalSpeed, hover > 0.0f ? 0.5f * landingSpeed : 0.0f);
        Drop(lander);
    }
    world->charPlatforms = nullptr;
    carrier->blockerBody = nullptr;
    Drop(carrier);
}

} // namespace

namespace {

// The step's ground probe gives a character the water it stands in: deep
// enough in the water layer it floats, in the same depth of snow or in
// shallow water it does not, and on the bare floor it has no water.
TEST_F(CharacterMoveTimersTest, TheStepGivesTheCharacterItsWaterAndDeepInItTheCharacterFloats)
{
    ActionTypes_Install();
    ASSERT_NE(gFixedActions.floatAction, -1);
    Keep(gWaterServices);
    gWaterServices = WaterServices{};
    constexpr uint8_t kWater = 1, kSnow = 4;
    const struct {
        uint8_t terrain;
        float surface; // above the position; the feet are 0.5 below it
        bool floats;
    } cases[] = {
        {kWater, 0.3f, true},
        {kSnow, 0.3f, false},
        {kWater, -0.3f, false}, // up to the shins
        {kWater, -0.6f, false}, // no layer above the floor
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.terrain) << " " << k.surface);
        RigidBody* volume = nullptr;
        CharacterInstance* m = InLayer(k.terrain, k.surface, &volume);
        Character_SetAction(&m->typeBlock.action, -1);
        Character_MoveStep(m);
        if (volume) {
            EXPECT_EQ(m->waterSurfaceType, k.terrain);
            EXPECT_NEAR(m->waterHeight, 0.5f + k.surface, 0.01f);
        } else {
            EXPECT_FALSE(Surface_IsWater(m->waterSurfaceType)) << int(m->waterSurfaceType);
        }
        m->previousPosition[1] = m->position[1];
        Character_UpdateWater(m);
        EXPECT_EQ(FixedAction_Is(m->typeBlock.action.id, gFixedActions.floatAction), k.floats);
        Leave(m, volume);
    }
}

} // namespace
