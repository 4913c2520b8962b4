#pragma once

// The game object with its AI interface, for tests that run the game's AI
// registration; what that registration writes goes back with the scope.

#include "game/app/KuboGame.h"
#include "game/characters/LinkTraversal.h"
#include "gameapi/ai/AIGraphLinks.h"

#include <cstdint>

struct DefaultGameAIScope {
    DefaultGameAIScope()
    {
        game.CreateAIInterface();
        gKuboGame = &game;
    }
    ~DefaultGameAIScope()
    {
        gKuboGame = keptGame;
        gLinkTraversalTables = keptTables;
        gLinkTraversalModes = keptModes;
        gLinkFlagBits = keptBits;
        gAIJumpBit = keptJump;
        gAIDoubleJumpBit = keptDoubleJump;
        gAIBigJumpBit = keptBigJump;
    }
    DefaultGameAIScope(const DefaultGameAIScope&) = delete;
    DefaultGameAIScope& operator=(const DefaultGameAIScope&) = delete;

    IKuboGame* const keptGame = gKuboGame;
    const LinkTraversalTables keptTables = gLinkTraversalTables;
    const LinkTraversalModes keptModes = gLinkTraversalModes;
    const LinkFlagBits keptBits = gLinkFlagBits;
    const uint32_t keptJump = gAIJumpBit;
    const uint32_t keptDoubleJump = gAIDoubleJumpBit;
    const uint32_t keptBigJump = gAIBigJumpBit;
    DefaultGame game;
};
