#pragma once

// The hang and ledge fixtures: a player under a hangable ceiling, and one
// before a wall with a ledge on a real physics block.

#include "game/actions/Hanging.h"

#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/Terrain.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace hangtest {

class HangTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gHangServices;
        savedAnims = gHangAnims;
        savedFrame = Game_FrameTime;
        Game_FrameTime = 1.0f / 60.0f;
        gHangServices = HangServices{};
        // The surface table: surfaces 7 and 8 are ceilings to hang from.
        for (int32_t s = 0; s < kTerrainCount; ++s) {
            savedBits.push_back(gTerrain[s].phobiaBits);
            gTerrain[s].phobiaBits = s == 7 || s == 8 ? kSurfaceHangable : 0;
        }
        gHangAnims.hangIdle = 50;
        gHangAnims.ledgeIdle = 51;
        c = std::make_unique<CharacterInstance>();
        c->stateFlags = kCharPlayerControlled;
        c->typeBlock.control = &pad;
        Character_SetAction(&c->typeBlock.action, -1);
        c->onGround = 0;
        c->contactsFlag = 1;
        c->storedContact.surface = 7;
        c->storedContact.normal[1] = -1.0f;
        entry.params = &params;
        c->entry = &entry;
    }
    void TearDown() override
    {
        for (int32_t s = 0; s < kTerrainCount; ++s)
            gTerrain[s].phobiaBits = savedBits[size_t(s)];
        gHangServices = saved;
        gHangAnims = savedAnims;
        Game_FrameTime = savedFrame;
    }
    bool Hanging() const { return c->typeBlock.action.id == gFixedActions.hang; }
    static void AllHangable()
    {
        for (int32_t s = 0; s < kTerrainCount; ++s)
            gTerrain[s].phobiaBits = kSurfaceHangable;
    }
    // The type's climb flags word.
    void ClimbFlags(uint32_t flags) { params.flagWords[kFlagWordE] = flags; }

    GameActionsInUse actions;
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c;
    CharacterParams params;
    CharListEntry entry{};
    std::vector<uint8_t> savedBits;
    HangServices saved;
    HangAnimIds savedAnims;
    float savedFrame = 0.0f;
};

// A wall in front with a ledge on a real physics block: its top is where the
// ground probe finds the ledge.
class LedgeGripTest : public HangTest {
protected:
    void SetUp() override
    {
        HangTest::SetUp();
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = std::make_unique<KineScene>(1280);
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene.get());
        gHangServices.ledgeSwitch = true;
        // The character faces +z; the wall's normal points back at it.
        c->storedContact.normal[1] = 0.0f;
        c->storedContact.normal[2] = -1.0f;
        c->storedContact.point[1] = 1.0f;
        c->centre[1] = 0.5f;
        c->capsuleTop = 1.0f; // the probe at the body top, y = 1
        c->lifeScale = 1.0f;
        c->scaledRadius = 0.3f;
        c->groundHeight = kNoGround;
    }
    void TearDown() override
    {
        Ledge(kNoGround);
        Collision_SetWorld(previousWorld);
        scene.reset();
        HangTest::TearDown();
    }
    // The block in front (z from 0 to 2), its top at the height; kNoGround takes it away.
    void Ledge(float top)
    {
        if (block) {
            scene->RemoveEntity(block);
            delete block;
            block = nullptr;
        }
        if (top == kNoGround)
            return;
        KineMatrix m = KineIdentity();
        m.row[3] = KineVec(0.0f, top - 0.5f, 1.0f);
        block = kinetest::MakeBoxBody(KineVec(1.0f, 0.5f, 1.0f, 0), m, 0.0f);
        scene->AddEntity(block);
    }

    std::unique_ptr<KineScene> scene;
    KineScene* previousWorld = nullptr;
    RigidBody* block = nullptr;
};

} // namespace hangtest
