/*
 * Fills and clears the switches and tuning values that gameplay code reads. Install writes fixed
 * values into the records defined here and into settings that belong to the bolt, magic,
 * spell-letter and locomote units, and Reset takes both groups back to their defaults. The bolt
 * values are copied, so a later change to gBoltInterface alone does not reach gBoltHooks.
 */
#include "game/app/GameHookRecords.h"

#include "game/actions/Bolts.h"

#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/locomote/GizmoLocomote.h"
#include "game/characters/AbilityRules.h"
#include "game/characters/ActionRules.h"
#include "game/characters/CharacterRuleHooks.h"
#include "game/spells/CreatedSpells.h"
#include "game/items/ItemGlow.h"
#include "game/gizmos/PlantPots.h"
#include "game/gizmos/Sparkles.h"
#include "game/spells/SpellModeSteps.h"
#include "game/spells/SpellChoice.h"
#include "game/spells/SpellSteps.h"
#include "game/spells/TargetHolds.h"
#include "game/spells/TargetRules.h"

#include <cstring>

SpellInterfaceRecord gSpellInterface;
BoltInterfaceRecord gBoltInterface;
TargetListInterfaceRecord gTargetListInterface;
CharacterHooksRecord gCharacterHooks;
ItemInterfaceRecord gItemInterface;
// Null before Install and again after Reset.
int32_t (*gCountsAsPlayerHook)(CharacterInstance* first, CharacterInstance* second) = nullptr;

// Assigns constants only, so a second call leaves the same state as the first.
void GameHookRecords_Install()
{
    gCharacterHooks.enabled = 1;

    TargetListInterfaceRecord& t = gTargetListInterface;
    t.bytes[0] = t.bytes[1] = 1;

    SpellInterfaceRecord& s = gSpellInterface;
    // Bytes 4 and 5 are the two switches that stay off.
    const uint8_t spellBytes[8] = {1, 1, 1, 1, 0, 0, 1, 1};
    for (int i = 0; i < 8; ++i)
        s.bytes[i] = spellBytes[i];

    BoltInterfaceRecord& b = gBoltInterface;
    // Bytes 1 and 3 are not written here and keep the 0 they get from the initializer or from
    // Reset.
    b.bytes[0] = b.bytes[2] = 1;
    b.floats[0] = 0.25f;
    b.floats[1] = 0.15f;
    // The live bolts read the record's switches and homing values.
    gBoltHooks.mirror = b.bytes[0];
    gBoltHooks.ignoreOthersWhenTargeted = b.bytes[2];
    gBoltHooks.homingTurnRate = b.floats[0];
    gBoltHooks.homingDelay = b.floats[1];

    gCountsAsPlayerHook = Character_CountsAsPlayer;

    gItemInterface.bytes[0] = 0;
    gItemInterface.bytes[1] = 1;

    // Record C is the magic-target unit's settings: speed-up on at 0.666 and the hold threshold.
    gGizmoMagicSettings.speedUp = 1;
    gGizmoMagicSettings.speedMultiplier = 0.666f;
    gGizmoMagicSettings.levitationThreshold = 0.7f;
    // Record B is the spell-letter unit's own options: auto-building allowed, its speed and the aim
    // hold time.
    gSpellItOptions.altMode = 1;
    gSpellItOptions.altScale = 0.666f;
    gSpellItOptions.useLimit = 0.7f;
    // Record A is the locomote unit's highlight record: its level.
    gLocomoteHighlight.level = 0.7f;
}

void GameHookRecords_Reset()
{
    // These records are replaced whole, so values that were set by something other than Install go
    // too.
    gLocomoteHighlight = LocomoteHighlight{};
    gSpellItOptions = SpellItOptions{};
    gGizmoMagicSettings = GizmoMagicSettings{};
    gSpellInterface = SpellInterfaceRecord{};
    gBoltInterface = BoltInterfaceRecord{};
    // Only the four members that Install writes are taken from a fresh BoltHooks. Anything else
    // gBoltHooks holds survives the reset.
    const BoltHooks plain;
    gBoltHooks.mirror = plain.mirror;
    gBoltHooks.ignoreOthersWhenTargeted = plain.ignoreOthersWhenTargeted;
    gBoltHooks.homingTurnRate = plain.homingTurnRate;
    gBoltHooks.homingDelay = plain.homingDelay;
    gTargetListInterface = TargetListInterfaceRecord{};
    gCharacterHooks = CharacterHooksRecord{};
    gItemInterface = ItemInterfaceRecord{};
    gCountsAsPlayerHook = nullptr;
}
