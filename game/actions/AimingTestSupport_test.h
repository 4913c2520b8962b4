#pragma once

// A fixture for the aiming and shooting tests: the neighbour tables, the
// fixed action ids and the frame time are saved and given back; the current
// view's camera projects by the identity, so a point's screen position is its
// world x and y; the markers go into a world-text pool of the test's own; the
// aiming and refusal sounds play on the real sound system.

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSecurity.h"
#include "game/controls/GamePads.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/hud/WorldText.h"
#include "game/sound/GameSounds.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/levels/GameWorld.h"
#include "game/actions/AimCursor.h"
#include "game/actions/BoltTypes.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/actions/RangedTargeting.h"
#include "game/characters/Shooting.h"
#include "game/actions/Targets.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/TwoPlayerSplitTestSupport_test.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

// Walls of a real collision world the sight rays meet, for one test.
struct SightWalls {
    SightWalls()
    {
        KineAgentTable_Fill();
        previous = Collision_GetWorld();
        Collision_SetWorld(&scene);
    }
    ~SightWalls()
    {
        for (RigidBody* b : walls) {
            if (b->scene)
                scene.RemoveEntity(b);
            delete b;
        }
        Collision_SetWorld(previous);
    }
    SightWalls(const SightWalls&) = delete;
    SightWalls& operator=(const SightWalls&) = delete;
    // A box centred at (x, y, z) of the half sizes.
    RigidBody* Add(float x, float y, float z, float hx, float hy, float hz)
    {
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(x, y, z);
        RigidBody* b = kinetest::MakeBoxBody(KineVec(hx, hy, hz, 0.0f), pose, 0.0f);
        b->layer = 5; // a level-geometry layer the sight cast keeps
        scene.AddEntity(b);
        walls.push_back(b);
        return b;
    }

    KineScene scene{64};
    KineScene* previous = nullptr;
    std::vector<RigidBody*> walls;
};

struct AimingFixture : ::testing::Test {
    RangedServices savedRanged = gRangedServices;
    RangedTargetingSettings savedSettings = gRangedTargeting;
    ShootingServices savedShooting = gShootingServices;
    AimCursorServices savedCursor = gAimCursorServices;
    TargetMarkerSettings savedMarkers = gTargetMarkerSettings;
    FixedActionIds savedIds = gFixedActions;
    BoltTypeTable* keptBoltTypes = gBoltTypeTable;
    BoltTypeTable noBoltTypes{}; // the bolt types hold no record: every acquisition is as the default type
    float savedFrame = Game_FrameTime;
    RYCAMERA view{};
    RYCAMERA* keptView = nullptr;
    WorldInfo* keptWorld = nullptr;
    WorldTextEntry* keptPool = nullptr;
    int32_t keptCursor = 0;
    std::vector<uint8_t> textMemory = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 16);

    // The character pool the searches walk; only characters in use count.
    static constexpr int32_t kPoolSize = 8;
    std::vector<CharacterInstance> pool = std::vector<CharacterInstance>(kPoolSize);
    CharacterInstance* keptInstances = nullptr;
    int32_t keptCount = 0;
    VirtualSplitScreen split{};
    VirtualSplitScreen* keptSplit = nullptr;
    static inline std::vector<std::pair<int32_t, int32_t>> requests; // (bolt, shots)
    // Each player slot's pad, and the character made player of it: a fire request rumbles the pad.
    static constexpr int32_t kPads = 4;
    static inline GamePadState playerPads[kPads];
    static inline RyPadRecord playerPadRecords[kPads];
    static inline CharacterInstance* padOwners[kPads] = {};
    PadRumbleEntry keptRumble = gPadRumble;
    // The aiming and refusal sounds on the real sound system.
    game::test::GameSounds gameSounds{kSoundAiming, kSoundRefused};
    // The players' type: the game's default data, which aims (one shoot target).
    static inline CharacterParams playerParams;
    static inline CharListEntry playerType;

    void SetUp() override
    {
        keptInstances = gCharacterInstances;
        keptCount = gCharacterCount;
        gCharacterInstances = pool.data();
        gCharacterCount = kPoolSize;
        requests.clear();
        for (int32_t i = 0; i < kPads; ++i) {
            playerPads[i] = GamePadState{};
            playerPadRecords[i] = RyPadRecord{};
            GamePadsTest_PresentPad(playerPadRecords[i]);
            playerPads[i].engineRecord = &playerPadRecords[i];
            padOwners[i] = nullptr;
        }
        playerParams = gCharacterParamsTemplate;
        playerType = CharListEntry{};
        playerType.params = &playerParams;
        // No level, so no zones; the sight rays meet the walls a test builds (none: nothing in the way).
        keptWorld = gCurrentWorld;
        gCurrentWorld = nullptr;
        gRangedServices = RangedServices{};
        // Players 0 and 1 see through views that project by the identity: a point's screen
        // position is its world x and y.
        SplitScreenTest_TwoPlayers(split);
        if (HasFatalFailure())
            return;
        for (int32_t player = 0; player < 2; ++player) {
            const int32_t slot = VirtualSplitScreen_GetPlayerSlot(&split, player);
            SplitScreenView* v = VirtualSplitScreen_GetSlotView(&split, slot);
            ASSERT_NE(v, nullptr);
            RyMtxSetIdentity(v->projection);
        }
        keptSplit = Framework_GetSplitScreen();
        Framework_SetSplitScreen(&split);
        gBoltTypeTable = &noBoltTypes;
        gRangedTargeting = RangedTargetingSettings{};
        gShootingServices = ShootingServices{};
        gAimCursorServices = savedCursor;
        RyMtxSetIdentity(view.world);
        RyMtxSetIdentity(view.viewProj);
        keptView = GameFramework_GetViewCamera(nullptr, 0);
        GameFramework_SetViewCamera(nullptr, &view, 0, 0);
        keptPool = gWorldTextPool;
        keptCursor = gWorldTextCursor;
        uint8_t* cursor = textMemory.data();
        uint8_t* end = textMemory.data() + textMemory.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        gTargetMarkerSettings = TargetMarkerSettings{};
        gFixedActions.shoot = 10;
        gFixedActions.shootTargetting = 124;
        gFixedActions.frozen = 29;
        gFixedActions.jump = 0;
        gFixedActions.dodge = 36;
        gFixedActions.weaponIn = 6;
        gFixedActions.weaponOut = 7;
        Game_FrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        Framework_SetSplitScreen(keptSplit);
        gCharacterInstances = keptInstances;
        gCharacterCount = keptCount;
        gCurrentWorld = keptWorld;
        gRangedServices = savedRanged;
        gBoltTypeTable = keptBoltTypes;
        gRangedTargeting = savedSettings;
        gShootingServices = savedShooting;
        gPadRumble = keptRumble;
        gAimCursorServices = savedCursor;
        GameFramework_SetViewCamera(nullptr, keptView, 0, 0);
        gWorldTextPool = keptPool;
        gWorldTextCursor = keptCursor;
        gTargetMarkerSettings = savedMarkers;
        gFixedActions = savedIds;
        Game_FrameTime = savedFrame;
        TargetLists_Destroy();
    }

    // The world-text slots in use: the cursor and the markers drawn so far.
    static int32_t Texts()
    {
        int32_t n = 0;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            n += gWorldTextPool[i].inUse ? 1 : 0;
        return n;
    }
    // The game sounds playing now.
    std::vector<int32_t> Sounds() const { return gameSounds.Playing(); }
    // A live player character of the players' type on the ground, idle.
    static void MakePlayer(CharacterInstance& c, int8_t slot = 0)
    {
        c.entry = &playerType;
        c.stateFlags = 3u | kCharPlayerControlled;
        c.playerIndex = slot;
        c.onGround = 1;
        c.typeBlock.action.id = -1;
        if (slot >= 0 && slot < kPads) {
            c.typeBlock.control = &playerPads[slot];
            padOwners[slot] = &c;
        }
    }
    // Of the pool's characters only these are in use.
    void Listed(std::initializer_list<CharacterInstance*> listed)
    {
        for (CharacterInstance& c : pool) {
            if (std::find(listed.begin(), listed.end(), &c) != listed.end())
                c.stateFlags |= kCharInUse;
            else
                c.stateFlags &= ~kCharInUse;
        }
    }
    // A live enemy at the point, on screen.
    static void MakeTarget(CharacterInstance& c, float x, float y, float z)
    {
        c.stateFlags = 3u;
        c.playerIndex = -1;
        c.sideFlags = kCharSideBaddie;
        c.onScreen = 1;
        c.typeBlock.action.id = -1;
        c.centre[0] = x;
        c.centre[1] = y;
        c.centre[2] = z;
        c.scaledRadius = 0.5f;
    }
    // Each fire request as its rumble reaches the shooter's pad (two frames; a target's lock taps it for
    // one): the bolt and shots asked.
    static void RecordShots()
    {
        gPadRumble = [](RyPadRecord* pad, float seconds, int32_t, int32_t, float) {
            if (seconds != 2.0f / Game_FrameRate)
                return;
            for (int32_t i = 0; i < kPads; ++i)
                if (pad == &playerPadRecords[i] && padOwners[i])
                    requests.emplace_back(padOwners[i]->fireBoltType, padOwners[i]->fireShots);
        };
    }
};
