#pragma once

// The freeze fixture: the game's actions, a level pool of ice shells and the
// game's freeze services, kept and restored around each test.

#include "game/actions/Freezing.h"
#include "game/characters/CharacterFreezing.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/controls/GamePads.h"
#include "game/actions/Jumping.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"
#include "game/app/GameServices.h"
#include "ry2api/ry3d/ryscenefile.h"

#include "game/sound/GameSoundsScope_test.h"

#include "game/app/SpecialDrawsTestSupport_test.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

class FreezeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gFreezeServices;
        gFreezeServices = FreezeServices{};
        gFreezeServices.pool = IceShells_Create(&pool, &cursor, region + sizeof region, 16);
        c = std::make_unique<CharacterInstance>();
        c->typeBlock.control = &pad;
        Character_SetAction(&c->typeBlock.action, -1);
    }
    void TearDown() override
    {
        gFreezeServices = saved;
    }
    bool Frozen() const { return c->typeBlock.action.id == gFixedActions.frozen; }
    // Frames at 1/60 s until thawed.
    int Thaw()
    {
        int frames = 0;
        while (Frozen() && frames < 1000) {
            Character_UpdateFrozen(c.get(), 1.0f / 60.0f);
            ++frames;
        }
        return frames;
    }

    GameActionsInUse actions;
    alignas(16) uint8_t region[4096] = {};
    uint8_t* cursor = region;
    IceShellPool* pool = nullptr;
    GamePadState pad; // a fresh press of any button breaks the ice faster
    // Voices of the shell's burst sound.
    int32_t Bursts() const
    {
        const std::vector<int32_t> playing = sounds.Playing();
        return int32_t(std::count(playing.begin(), playing.end(), 193));
    }
    game::test::GameSounds sounds{131, 193};
    std::unique_ptr<CharacterInstance> c;
    FreezeServices saved;
};

} // namespace
