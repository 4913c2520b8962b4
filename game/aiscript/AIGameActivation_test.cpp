#include "game/aiscript/AIGamePlacement.h"

#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kPlayerControlBit = 1u << 21;

// A character the script activates outside any spawner takes its party group afresh: with no
// "PlayerControl" script in reach a player's character loses the player-control bit; a
// character without a player keeps its control word.
TEST(AIGameActivation, ActivatingAPlayersCharacterRefreshesItsPartyGroup)
{
    WorldInfo* savedWorld = gCurrentWorld;
    gCurrentWorld = nullptr;
    struct Case {
        int32_t playerIndex;
        uint32_t expectedControl;
    } cases[] = {{0, 0u}, {-1, kPlayerControlBit}};
    for (const Case& c : cases) {
        CharacterInstance character;
        character.ai.spawnerSlot = 255;
        character.playerIndex = static_cast<int8_t>(c.playerIndex);
        character.controlWord = kPlayerControlBit;
        AIGame_ActivateCharacter(nullptr, &character);
        EXPECT_NE(character.stateFlags & kCharActive, 0u) << c.playerIndex;
        EXPECT_EQ(character.controlWord, c.expectedControl) << c.playerIndex;
    }
    AIGame_ActivateCharacter(nullptr, nullptr);
    gCurrentWorld = savedWorld;
}

} // namespace
