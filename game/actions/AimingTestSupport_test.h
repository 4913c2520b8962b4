#pragma once

// A fixture for the aiming and shooting tests: the neighbour tables, the
// fixed action ids and the frame time are saved and given back; screen
// projection is the identity on x and y, so a point's screen position is its
// world x and y.

#include "game/characters/CharacterInstance.h"
#include "game/hud/WorldText.h"
#include "game/actions/AimCursor.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/actions/RangedTargeting.h"
#include "game/actions/Shooting.h"
#include "game/actions/Targets.h"

#include <gtest/gtest.h>

#include <vector>

struct AimingFixture : ::testing::Test {
    TargetObjectServices savedObjects = gTargetObjectServices;
    RangedServices savedRanged = gRangedServices;
    RangedTargetingSettings savedSettings = gRangedTargeting;
    ShootingServices savedShooting = gShootingServices;
    AimCursorServices savedCursor = gAimCursorServices;
    TargetMarkerSettings savedMarkers = gTargetMarkerSettings;
    FixedActionIds savedIds = gFixedActions;
    float savedFrame = Game_FrameTime;

    static inline std::vector<CharacterInstance*> characters;
    static inline int32_t rays = 0;
    static inline int32_t texts = 0;
    static inline std::vector<std::pair<int32_t, int32_t>> requests; // (bolt, shots)
    static inline std::vector<int32_t> sounds;

    void SetUp() override
    {
        characters.clear();
        requests.clear();
        sounds.clear();
        rays = texts = 0;
        gTargetObjectServices = TargetObjectServices{};
        gTargetObjectServices.castRay = [](const float*, const float*, float*, intptr_t*) {
            ++rays;
            return 0; // nothing in the way
        };
        gRangedServices = RangedServices{};
        gRangedServices.project = [](const CharacterInstance*, const float p[3], float out[3]) {
            out[0] = p[0];
            out[1] = p[1];
            out[2] = 1.0f;
            return true;
        };
        gRangedServices.characters = [](int32_t* count) {
            *count = static_cast<int32_t>(characters.size());
            return characters.data();
        };
        gRangedServices.boltRecord = [](int32_t) -> const BoltType* { return nullptr; };
        gRangedServices.screenTargetable = [](const CharacterInstance*, const CharacterInstance*) { return 1; };
        gRangedTargeting = RangedTargetingSettings{};
        gShootingServices = ShootingServices{};
        gShootingServices.disarmOn = [] { return false; };
        gShootingServices.playSound = [](int32_t id, const float*) { sounds.push_back(id); };
        // The game's clocks; the pad, the text and the sounds are the test's.
        gAimCursorServices = savedCursor;
        gAimCursorServices.stick = nullptr;
        gAimCursorServices.printText = nullptr;
        gAimCursorServices.playSound = nullptr;
        gAimCursorServices.project = [](const CharacterInstance*, const float p[3], float out[2]) {
            out[0] = p[0];
            out[1] = p[1];
            return true;
        };
        gAimCursorServices.addText = [](const WorldTextRequest*) -> WorldTextEntry* {
            ++texts;
            return nullptr;
        };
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
        gTargetObjectServices = savedObjects;
        gRangedServices = savedRanged;
        gRangedTargeting = savedSettings;
        gShootingServices = savedShooting;
        gAimCursorServices = savedCursor;
        gTargetMarkerSettings = savedMarkers;
        gFixedActions = savedIds;
        Game_FrameTime = savedFrame;
        TargetLists_Destroy();
    }

    // A live player character on the ground, idle.
    static void MakePlayer(CharacterInstance& c, int8_t slot = 0)
    {
        c.stateFlags = 3u | kCharPlayerControlled;
        c.playerIndex = slot;
        c.onGround = 1;
        c.typeBlock.action.id = -1;
    }
    // A live non-player at the point, on screen.
    static void MakeTarget(CharacterInstance& c, float x, float y, float z)
    {
        c.stateFlags = 3u;
        c.playerIndex = -1;
        c.onScreen = 1;
        c.typeBlock.action.id = -1;
        c.centre[0] = x;
        c.centre[1] = y;
        c.centre[2] = z;
        c.scaledRadius = 0.5f;
    }
    static void RecordShots()
    {
        gShootingServices.rumble = [](CharacterInstance* c, int32_t) {
            requests.emplace_back(c->fireBoltType, c->fireShots);
        };
    }
};
