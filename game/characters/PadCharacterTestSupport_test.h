#pragma once

// A player-controlled character with its own type entry and pad, at sixty
// frames a second: the fixture of the action-handler, path-turn and stunt tests.

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/basics/GameMaths.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/combat/CombatTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>

struct PadCharacterFixture : ::testing::Test {
    GameActionsInUse inUse;
    float savedFrameTime = Game_FrameTime;
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad;
    float rates[3] = {};
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();

    PadCharacterFixture()
    {
        Game_FrameTime = 1.0f / 60.0f;
        params.runSpeed = 4.0f;
        entry.params = &params;
        c->entry = &entry;
        c->typeBlock.control = &pad;
        c->typeBlock.action.id = -1;
        c->playerIndex = 0;
        c->stateFlags = kCharPlayerControlled;
    }
    ~PadCharacterFixture() override { Game_FrameTime = savedFrameTime; }
};
