#pragma once

// Puts the game's action table in use for one test and gives back the table,
// the fixed action ids and the character services the test may change.

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterThrowAim.h"
#include "game/characters/CharacterCombat.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameRandom.h"
#include "game/characters/MeleeContact.h"

class GameActionsInUse {
public:
    GameActionsInUse()
        : types_(gActionTypes), count_(gActionTypeCount), fixed_(gFixedActions),
          character_(gCharacterServices),
          settings_(gCombatSettings), seed_(Game_GetRandomSeed()), throw_(gThrowCharacterAction)
    {
        ActionTypes_Install();
        gCharacterServices = CharacterServices{};
        gCombatSettings = CombatSettings{};
    }
    ~GameActionsInUse()
    {
        gActionTypes = types_;
        gActionTypeCount = count_;
        gFixedActions = fixed_;
        gCharacterServices = character_;
        gCombatSettings = settings_;
        Game_SetRandomSeed(seed_);
        gThrowCharacterAction = throw_;
    }
    GameActionsInUse(const GameActionsInUse&) = delete;
    GameActionsInUse& operator=(const GameActionsInUse&) = delete;

private:
    ActionType* types_;
    int32_t count_;
    FixedActionIds fixed_;
    CharacterServices character_;
    CombatSettings settings_;
    uint32_t seed_;
    int16_t throw_;
};
