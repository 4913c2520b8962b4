#include "game/characters/CharacterCastButton.h"

#include "game/characters/CharacterInstance.h"
#include "game/controls/GamePads.h"
#include "game/spells/TargetHolds.h"

#include <gtest/gtest.h>

namespace {

TEST(CharacterCastButton, ButtonBitsAndCastingByPlayer)
{
    // The cast-state bits are the tap marks of the character's mark word; the button is the
    // pad's action button. No character has spell-wheel entries, so a tap alone casts nothing.
    GamePadState pad;
    CharacterInstance c;
    c.typeBlock.control = &pad;
    c.actionMarks = 0;
    struct Case {
        int8_t player;
        int32_t casting, pressed;
        uint32_t bits;
        int32_t state;
    };
    const Case cases[] = {
        {-1, 0, 1, 0, 1}, {-1, 0, 0, kCastHeld, 0},                                  // non-players: the button
        {0, 0, 1, 0, 1}, {0, 0, 0, kCastHeld, 2}, {0, 0, 0, kCastTapped, 0}, {0, 0, 0, 0, 0}, // players
        {0, 1, 1, 0, 1}, {0, 1, 0, kCastHeld | kCastTapped, 2}, {-1, 1, 0, kCastHeld, 2}, // casting: the button first
    };
    for (const Case& k : cases) {
        c.playerIndex = k.player;
        // Casting is performing the fixed casting action ("SpellCast").
        c.typeBlock.action.id = k.casting ? kCastingAction : -1;
        pad.words[1] = k.pressed ? gPadMasks[3] : 0;
        c.actionMarks = k.bits;
        EXPECT_EQ(Character_GetCastButtonState(&c), k.state) << int(k.player) << k.casting << k.pressed << k.bits;
    }
    EXPECT_EQ(Character_GetCastButtonState(nullptr), 0);
}

} // namespace
