#include "game/actions/GameBoltLinks.h"

#include "game/actions/BoltTypes.h"
#include "game/characters/MagicEffects.h"
#include "game/hud/BoltCharges.h"
#include "game/levels/BossFights.h"

uint16_t gGameBoltLinkIds[kGameBoltLinks] = {
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
};

namespace {

// Spell types whose hit puts a magic effect on the character.
constexpr BoltTypeCallbacks kSpell = {nullptr, nullptr, nullptr, nullptr, nullptr, Character_OnSpellHit};
constexpr BoltTypeCallbacks kPlain = {};
// The charge bolts steer themselves at their carrier's target.
constexpr BoltTypeCallbacks kCharge = {HomingBolt_Launch, HomingBolt_Update, HomingBolt_Hit, nullptr, nullptr, nullptr};

// The first boss's fire: slow while it is fresh, the slow kind carrying a fireball.
constexpr BoltTypeCallbacks kFire = {FireBolt_Launch, FireBolt_Update, nullptr, nullptr, nullptr, nullptr};
constexpr BoltTypeCallbacks kFireSlow = {SlowFireBolt_Launch, FireBolt_Update, SlowFireBolt_End, nullptr, nullptr,
                                         nullptr};

#define LINK(position, name, callbacks) {name, &gGameBoltLinkIds[position], callbacks}

// Position is identity: the spell rules compare a hit's type with the id
// variables by position, so entries are never reordered.
const BoltTypeLink kLinks[kGameBoltLinks + 1] = {
    LINK(0, "fire", kFire),
    LINK(1, "spell_disarm", kSpell),
    LINK(2, "fireslow", kFireSlow),
    LINK(3, "crossbow", kPlain),
    LINK(4, "spell_stun", kSpell),
    // The hazard's third form answers to the normal fire bolt's id.
    LINK(0, "fireball", kFire),
    LINK(6, "spell_transform", kSpell),
    LINK(7, "spell_levitate", kSpell),
    LINK(8, "spell_light", kPlain),
    LINK(9, "spell_unlock", kPlain),
    LINK(10, "spell_stagger", kSpell),
    LINK(11, "spell_repair", kPlain),
    LINK(12, "spell_knock", kSpell),
    LINK(13, "spell_push", kPlain),
    LINK(14, "spell_pull", kPlain),
    LINK(15, "spell_lift", kPlain),
    LINK(16, "spell_outfit", kSpell),
    LINK(17, "spell_shield", kPlain),
    LINK(18, "spell_head1", kSpell),
    LINK(19, "spell_freeze", kPlain),
    LINK(20, "spell_blast", kPlain),
    LINK(21, "spell_sparks", kPlain),
    LINK(22, "spell_head2", kSpell),
    LINK(23, "spell_head3", kSpell),
    LINK(24, "spell_head4", kSpell),
    LINK(25, "spell_head5", kSpell),
    LINK(26, "spell_tickle", kPlain),
    LINK(27, "spell_slime", kPlain),
    LINK(28, "spell_bubbles", kPlain),
    LINK(29, "spell_disguise", kSpell),
    LINK(30, "spell_invisible", kSpell),
    LINK(31, "spell_wind", kPlain),
    LINK(32, "spell_smoke", kPlain),
    LINK(33, "spell_charge", kCharge),
    LINK(34, "spell_water", kPlain),
    LINK(35, "web", kSpell),
    {nullptr, nullptr, {}},
};

#undef LINK

// Torpedoes fly on the bolt code's own rules (the gravity step, the water
// height, the lifetime); the game adds no behaviour of its own to them.
constexpr BoltTypeCallbacks kTorpedoDefaults = {};

} // namespace

const BoltTypeLink* Game_BoltTypeLinks() { return kLinks; }

const BoltTypeCallbacks* Game_TorpedoDefaults() { return &kTorpedoDefaults; }
