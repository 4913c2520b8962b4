// A script aiming a character's magic at a target: the target becomes the
// character's and the use button, on which casting is held, is held.
#include "game/spells/MagicTargets.h"

#include "game/actions/CharControl.h"
#include "game/characters/CharacterInstance.h"
#include "game/controls/GamePads.h"

#include <gtest/gtest.h>

namespace {

TEST(MagicTargets, AimingHoldsTheUseButtonAndChoosesTheTarget)
{
    CharacterInstance c;
    GamePadState pad;
    pad.words[1] = 0x1;
    c.typeBlock.control = &pad;
    auto* target = reinterpret_cast<GizmoMagic*>(uintptr_t(0x80));
    MagicTargets_AimMagicAt(&c, target);
    EXPECT_EQ(c.magicTarget, target);
    EXPECT_EQ(pad.words[1], 0x1u | gCharButtons.action);
    // Without a pad only the target is kept.
    CharacterInstance padless;
    MagicTargets_AimMagicAt(&padless, target);
    EXPECT_EQ(padless.magicTarget, target);
    MagicTargets_AimMagicAt(nullptr, target);
}

} // namespace
