#pragma once

// A level's worth of character state for tests: a pool, an optional real
// physics scene with a floor, a small type list, and neutral neighbour
// services; every global it changes is put back afterwards.

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/support/FixedActionIds.h"
#include "game/support/GameMaths.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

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
        savedServices_ = gCharacterServices;
        savedActions_ = gFixedActions;
        savedLevel_ = gCharacterLevel;
        savedInstances_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        savedList_ = gCharList;
        savedListCount_ = gCharListCount;
        savedFrameTime_ = Game_FrameTime;
        savedTypes_ = gActionTypes;
        savedTypeCount_ = gActionTypeCount;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i];
        savedTable_ = gPlayerTable;
        gCharacterServices = CharacterServices{};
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
        gCharacterServices = savedServices_;
        gFixedActions = savedActions_;
        gCharacterLevel = savedLevel_;
        gCharacterInstances = savedInstances_;
        gCharacterCount = savedCount_;
        gCharList = savedList_;
        gCharListCount = savedListCount_;
        Game_FrameTime = savedFrameTime_;
        gActionTypes = savedTypes_;
        gActionTypeCount = savedTypeCount_;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
        gPlayerTable = savedTable_;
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
            c->playerIndex = -1;
            c->baseRadius = 0.3f;
        }
        return c;
    }

    CharacterPool* pool = nullptr;
    KineScene* scene = nullptr;
    std::vector<Entity*> owned;
    CharListEntry entries[4];
    CharacterParams params[4];
    PlayerInfo infos[2];

private:
    CharacterServices savedServices_;
    FixedActionIds savedActions_;
    CharacterLevel savedLevel_;
    CharacterInstance* savedInstances_ = nullptr;
    int32_t savedCount_ = 0;
    CharListEntry* savedList_ = nullptr;
    int32_t savedListCount_ = 0;
    float savedFrameTime_ = 0.0f;
    ActionType* savedTypes_ = nullptr;
    int32_t savedTypeCount_ = 0;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    PlayerTable savedTable_;
};

} // namespace chartest
