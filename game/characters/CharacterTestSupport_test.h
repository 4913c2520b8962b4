#pragma once

// A level's worth of character state for tests: a pool, an optional real
// physics scene with a floor, a small type list, and neutral neighbour
// services; every global it changes is put back afterwards.

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/camera/GameCamera.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace chartest {

// The calls a neighbour received, in order.
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

class CharacterLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Keep(gCharacterServices);
        Keep(gFixedActions);
        Keep(gCharacterLevel);
        Keep(gCharacterInstances);
        Keep(gCharacterCount);
        Keep(gCharList);
        Keep(gCharListCount);
        Keep(Game_FrameTime);
        Keep(gActionTypes);
        Keep(gActionTypeCount);
        for (CharacterInstance*& slot : PlayerSlots)
            Keep(slot);
        Keep(gPlayerTable);
        // The character update points the camera targets into this pool.
        Keep(PlayerFocus1);
        Keep(PlayerFocus2);
        gCharacterServices = CharacterServices_Defaults();
        // No action table: whatever ran before, every action id is unknown
        // until the test installs its own.
        gFixedActions = FixedActionIds{};
        gActionTypes = nullptr;
        gActionTypeCount = 0;
        Calls().clear();

        pool = CharacterPool_Create(nullptr);
        ASSERT_NE(pool, nullptr);
        gCharacterLevel.pool = pool;
        gCharacterLevel.physics = nullptr;
        gCharacterInstances = pool->instances;
        gCharacterCount = 0;

        for (int32_t i = 0; i < 4; ++i) {
            entries[i].params = &params[i];
            snprintf(entries[i].name, sizeof entries[i].name, "type%d", i);
        }
        gCharList = entries;
        gCharListCount = 4;
        for (CharacterInstance*& s : PlayerSlots)
            s = nullptr;
        gPlayerTable = PlayerTable{2, infos};
    }

    void TearDown() override
    {
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            if (pool->instances[i].body) {
                if (pool->instances[i].body->scene)
                    pool->instances[i].body->scene->RemoveEntity(pool->instances[i].body);
                delete pool->instances[i].body;
            }
        if (scene) {
            for (Entity* e : owned) {
                scene->RemoveEntity(e);
                delete e;
            }
            delete scene;
        }
        CharacterPool_Destroy(pool);
        Keep.Restore();
    }

    // A real scene with a fixed floor whose top is at y = 0.
    void MakeScene()
    {
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = new KineScene(1280);
        RigidBody* floor = kinetest::MakeBoxBody(KineVec(200, 1, 200, 0), KineIdentityAt(0, -1, 0), 0.0f);
        scene->AddEntity(floor);
        owned.push_back(floor);
        gCharacterLevel.physics = scene;
    }

    // A terrain volume (water, mud, swamp...) centred at (x, y, z): the ground
    // probes report its top as the terrain's surface, while bodies pass
    // through it.
    RigidBody* AddTerrainVolume(const KineVec4& half, float x, float y, float z, uint8_t terrain)
    {
        RigidBody* v = kinetest::MakeBoxBody(half, KineIdentityAt(x, y, z), 0.0f);
        v->geom->surfaceTag = terrain;
        v->ignoreLayers = 0xFFFF;
        scene->AddEntity(v);
        owned.push_back(v);
        return v;
    }

    static KineMatrix KineIdentityAt(float x, float y, float z)
    {
        KineMatrix m = KineIdentity();
        m.row[3] = KineVec(x, y, z);
        return m;
    }

    // A taken record of type 0 with the sizes of a small walker.
    CharacterInstance* Take()
    {
        CharacterInstance* c = Character_AllocInstance();
        if (c) {
            c->entry = &entries[0];
            c->typeId = 0;
            c->record = takenRecord;
            c->playerIndex = -1;
            c->baseRadius = 0.3f;
        }
        return c;
    }

    // The default game camera with its eye at the point, the game's until the test ends.
    GameCamera* DefaultCameraAt(float x, float y, float z)
    {
        if (!camera_) {
            camera_ = std::make_unique<GameCamera>();
            *camera_ = GameCamera{};
            Keep(gGameCamDefault);
        }
        camera_->eye[0] = x, camera_->eye[1] = y, camera_->eye[2] = z;
        gGameCamDefault = camera_.get();
        return camera_.get();
    }

    // Characters taken from now on hold a record whose model has the locators 0..count-1.
    CharRecord* GiveLocators(int32_t count)
    {
        locators_ = std::make_unique<game::test::LocatorModel>(count);
        takenRecord = &locators_->record;
        return takenRecord;
    }
    // The locator model goes now: it puts back the render services it found, so a fixture whose
    // own services were current then drops it before they go.
    void DropLocators() { locators_.reset(); }

    // A split screen of two views, installed as the framework's until the test ends.
    VirtualSplitScreen* SplitInTwo()
    {
        split_ = std::make_unique<VirtualSplitScreen>();
        VirtualSplitScreen_Init(split_.get());
        split_->activeSlots = 2;
        split_->mode = 0;
        split_->viewCount = 2;
        for (int32_t i = 0; i < 2; ++i) {
            split_->slots[i].view = static_cast<int8_t>(i);
            split_->views[i].splitWeight = 1.0f;
        }
        VirtualSplitScreen* saved = Framework_GetSplitScreen();
        Keep.Later([saved] { Framework_SetSplitScreen(saved); });
        Framework_SetSplitScreen(split_.get());
        return split_.get();
    }

    CharacterPool* pool = nullptr;
    KineScene* scene = nullptr;
    std::vector<Entity*> owned;
    CharListEntry entries[4];
    // The type record a taken character holds (its model's animations), none unless a test gives one.
    CharRecord* takenRecord = nullptr;
    CharacterParams params[4];
    PlayerInfo infos[2];

    // Puts globals back when the test ends.
    ry::test::KeptGlobals Keep;

private:
    std::unique_ptr<VirtualSplitScreen> split_;
    std::unique_ptr<GameCamera> camera_;
    std::unique_ptr<game::test::LocatorModel> locators_;
};

} // namespace chartest
