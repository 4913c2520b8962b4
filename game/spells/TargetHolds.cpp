#include "game/spells/TargetHolds.h"
#include "game/actions/RangedTargeting.h"
#include "game/characters/CharacterRangedTargeting.h"

#include "game/app/DovanConfig.h"

#include "game/gizmos/GizmoUse.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/BoltTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/characters/AbilityRules.h"
#include "game/items/ItemSlots.h"
#include "game/controls/GamePads.h"
#include "game/app/GameRuleHooks.h"
#include "game/shop/ShopRules.h"
#include "game/spells/SpellChoice.h"
#include "game/actions/WandLight.h"

TargetIconServices gTargetIcons;

int32_t Spell_CastButtonHeld(const CharacterInstance* c)
{
    const GamePadState* pad = c ? c->typeBlock.control : nullptr;
    return pad && (pad->words[1] & gPadMasks[3]) ? 1 : 0;
}

uint32_t Spell_CastBits(const CharacterInstance* c)
{
    return c ? c->actionMarks & (kCastTapped | kCastHeld) : 0u;
}

float Character_GetCastHoldTime(const CharacterInstance* c) { return c ? c->tapTimers[0] : 0.0f; }

namespace {

// After the search, the bolt cast at the current target (or at nothing) becomes the character's
// chosen bolt, unless one is chosen already.
void ChooseCastBolt(CharacterInstance* c)
{
    if (c->castBolt >= 0)
        return;
    const TargetRecord* current = Character_GetCurrentTarget(c);
    int32_t bolt = -1;
    if (current && current->object && Target_Kind(current->word) != kTargetNone) {
        const SpellTarget target = Target_ToSpellTarget(*current);
        bolt = Spell_ChooseForTarget(c, &target);
    } else {
        bolt = Spell_ChooseForTarget(c, nullptr);
    }
    if (bolt >= 0)
        c->castBolt = static_cast<int16_t>(bolt);
}

bool HasBit(uint64_t mask, int32_t bit) { return bit >= 0 && bit < 64 && (mask >> bit & 1); }

const BoltType* TypeOf(int32_t bolt)
{
    return bolt >= 0 ? BoltType_Get(bolt) : nullptr;
}

uint64_t SpellAbilities(const CharacterInstance* c)
{
    return Character_GetSpellAbilities(c);
}

void ClearTarget(CharacterInstance* c)
{
    if (TargetRecord* current = Character_GetCurrentTarget(c))
        *current = TargetRecord{};
}

int32_t SetCharacterTarget(CharacterInstance* c, CharacterInstance* found)
{
    Character_SetTargetCharacter(c, found);
    return 1;
}

int32_t ViewClass(uint32_t word) { return static_cast<int32_t>((word >> kTargetViewShift) & 3u); }

// The icon of a spell-wheel slot; 493 for none.
int32_t SlotIcon(int32_t slot) { return slot >= 0 ? kTargetIconBase + slot : kTargetIconNoSlot; }

int32_t EntrySlot(int32_t entry)
{
    return entry >= 0 && entry < kShopEntryCount ? Spell_EntryWheelSlot(entry) : -1;
}

} // namespace

// A rider of a vehicle that uses its rider's items casts as on foot.
int32_t Spell_RidesItemsVehicle(const CharacterInstance* c)
{
    const CharacterInstance* v = c && (c->riding & 1u) ? c->typeBlock.controller : nullptr;
    const CharacterParams* p = v && v->entry ? v->entry->params : nullptr;
    return int32_t(p && (p->riderFlags & kRiderUseRidersItems));
}

int32_t Target_FindForBolt(CharacterInstance* c, int32_t bolt, float range, const float origin[3],
                           const float direction[3], int32_t* outAnimation)
{
    if (!c)
        return 0;
    if (Spell_RidesItemsVehicle(c))
        return Target_FindBasic(c, 1, 0x1555, range);
    if (!gCurrentWorld || !origin || !direction)
        return 0;
    const BoltType* type = TypeOf(bolt);
    if (!type) {
        bolt = gRuleTuning.defaultBoltType;
        type = TypeOf(bolt);
    }
    if (type && (type->flags & kBoltNeedsNoTarget))
        return 0;
    if (outAnimation)
        *outAnimation = ActionAsk_CurrentAnim(c);
    if (CharacterInstance* found = Target_FindInCone(c, origin, direction, range, range, 0.0f, 1, 1, bolt, 0x1555, 0, 0, 0))
        return SetCharacterTarget(c, found);
    if (c->spellMode == 7 && HasBit(SpellAbilities(c), 31) && !(type && (type->flags2 & kBolt2OnlyTargetBosses))) {
        TargetRecord gizmo;
        if (Target_FindGizmoTarget(c, gSpellBolts.blasting, range, &gizmo, nullptr)) {
            const uint32_t kind = gizmo.word & kTargetKindMask;
            if ((kind == 5 || kind == 6) && Target_IsOnScreen(c, gizmo.position)) {
                if (TargetRecord* current = Character_GetCurrentTarget(c))
                    *current = gizmo;
                return 1;
            }
        }
    }
    if (CharacterInstance* found = Target_FindInCone(c, origin, direction, range, range, 0.0f, 0, 1, bolt, 0x1555, 0, 0, 0))
        return SetCharacterTarget(c, found);
    ClearTarget(c);
    return 0;
}

SpellTarget Target_ToSpellTarget(const TargetRecord& r)
{
    SpellTarget t;
    t.object = r.object;
    t.kind = static_cast<uint8_t>(r.word & kTargetKindMask);
    t.flags = static_cast<uint8_t>(r.word & 0xFF);
    t.boltChoice = r.bolt;
    const CharacterInstance* character = t.kind == 2 ? static_cast<const CharacterInstance*>(r.object) : nullptr;
    // Characters keep no full-character or protected-form state, so every character target is a plain one.
    (void)character;
    return t;
}

int32_t TargetList_GetIcon(CharacterInstance* c, TargetRecord* record, TargetIconColour* colour)
{
    if (colour)
        *colour = TargetIconColour{};
    if (!c || !record)
        return -1;
    TargetList* list = Character_GetTargetList(c);
    if (!list)
        if (TargetRecord* current = Character_GetCurrentTarget(c))
            record->bolt = current->bolt;
    if (ViewClass(record->word) != 0)
        return gTargetIcons.specialIcon;
    const uint32_t kind = record->word & kTargetKindMask;
    const uint64_t mask = SpellAbilities(c);
    if (record->bolt == kBoltAutomatic) {
        if (kind == 5)
            return HasBit(mask, 31) ? SlotIcon(EntrySlot(31)) : kTargetIconNoSlot;
        // The choice on a copy leaves the record and the HUD index as they were.
        const uint8_t hud = c->hudSpell;
        const SpellTarget target = Target_ToSpellTarget(*record);
        Spell_ChooseForTarget(c, &target);
        const int32_t chosen = c->hudSpell;
        c->hudSpell = hud;
        // No previous icon slot is kept: an unchosen spell shows the plain icon.
        return SlotIcon(chosen != 255 ? EntrySlot(chosen) : -1);
    }
    if (record->bolt == 0 || (kind == 2 && !HasBit(mask, 24)))
        return kTargetIconBase + 1;
    if (record->bolt == kBoltLesson)
        return (kind == 2 && (record->word & kTargetHeld)) || HasBit(mask, 24) ? kTargetIconBase + 2
                                                                                : kTargetIconBase + 1;
    return SlotIcon(EntrySlot(record->bolt));
}

// The use kind of what the character uses now (-1: it uses nothing).
static int32_t Spell_CurrentUseKind(CharacterInstance* c)
{
    const UseLinkRecord* r = Character_UseLink(c);
    return r && r->currentObject ? UseInfo_Kind(r->currentInfo) : -1;
}

int32_t Target_HoldUseKind(int32_t kind)
{
    switch (kind) {
    case 8: return 47;
    case 9: return 0;
    case 10: return 32;
    case 11: return 6;
    case 2: return 5;
    default: return -1;
    }
}

int32_t Target_ApplyHold(CharacterInstance* c, TargetListEntry* entry, float holdTime)
{
    if (!c || !entry)
        return 0;
    const int32_t kind = static_cast<int32_t>(entry->word & kTargetKindMask);
    const int32_t use = Target_HoldUseKind(kind);
    if (use < 0)
        return 0;
    if (ViewClass(entry->word) != 0)
        return 1;
    if (holdTime <= kHoldThreshold)
        return 1;
    if ((kind == 11 || kind == 2) && Spell_CurrentUseKind(c) != use)
        return 1;
    // The groundskeeper's carried item keeps no hold flag to move on.
    if (TargetList* list = Character_GetTargetList(c))
        list->count = 0;
    // Starting the use of a held target is not built, so a hold past the threshold is refused.
    return 0;
}

namespace {

// The HUD index of a held target: an automatic bolt byte is chosen (at most 254), another copied.
void FollowHud(CharacterInstance* c, const TargetRecord* record)
{
    if (!record) {
        c->hudSpell = 255;
        return;
    }
    if (record->bolt == kBoltAutomatic) {
        const SpellTarget target = Target_ToSpellTarget(*record);
        Spell_ChooseForTarget(c, &target);
        if (c->hudSpell > 254)
            c->hudSpell = 254;
    } else {
        c->hudSpell = record->bolt;
    }
}

TargetRecord RecordOf(const TargetListEntry& e)
{
    TargetRecord r;
    r.object = e.object;
    r.word = e.word;
    r.holdTime = e.holdTime;
    r.bolt = Target_ListBolt(e.word);
    r.subIndex = Target_ListSubIndex(e.word);
    return r;
}

// A character target held in spell mode 2 by a character with ability bit 23 that may lock on it.
bool BecomesLessonTarget(CharacterInstance* c, uint32_t word, void* object)
{
    return (word & kTargetKindMask) == 2 && !(word & kTargetHeld) && c->spellMode == 2 &&
           HasBit(SpellAbilities(c), 23) && Target_CanLockOn(c, static_cast<const CharacterInstance*>(object));
}

uint32_t Levitated(uint32_t word) { return (word | kTargetHeld) & ~kTargetReleased; }

// Applies a held entry; false when the hold is refused. A held entry has no use prompt to remove and
// the character no hold glow to show.
bool Hold(CharacterInstance* c, TargetListEntry* e)
{
    return Target_ApplyHold(c, e, e->holdTime - 1.0f) != 0;
}

} // namespace

int32_t TargetList_Step(CharacterInstance* c)
{
    if (!c)
        return 0;
    TargetList* list = Character_GetTargetList(c);
    TargetRecord* current = Character_GetCurrentTarget(c);
    if (list && list->entries) {
        const TargetListEntry* held = nullptr;
        for (int32_t i = 0; i < list->count && !held; ++i)
            if (list->entries[i].word & kTargetHeld)
                held = &list->entries[i];
        const TargetRecord heldRecord = held ? RecordOf(*held) : TargetRecord{};
        FollowHud(c, held ? &heldRecord : nullptr);
        if (gDovanMagic.masterSwitches[2]) {
            for (int32_t i = 0; i < list->count; ++i) {
                TargetListEntry& e = list->entries[i];
                if (e.word & kTargetHeld) {
                    if (!Hold(c, &e))
                        return 0;
                } else if (BecomesLessonTarget(c, e.word, e.object)) {
                    e.word = (Levitated(e.word) & 0x00FFFFFFu) | (uint32_t{kBoltLesson} << 24);
                    e.holdTime = 1.0f;
                }
            }
        }
    } else if (current) {
        const bool held = (current->word & kTargetKindMask) != 1 && (current->word & kTargetHeld);
        FollowHud(c, held ? current : nullptr);
        if (gDovanMagic.masterSwitches[2]) {
            if (held) {
                TargetListEntry e{current->object, Target_ListWord(*current), current->holdTime};
                if (!Hold(c, &e))
                    return 0;
            } else if (BecomesLessonTarget(c, current->word, current->object)) {
                current->word = Levitated(current->word);
                current->bolt = kBoltLesson;
                current->holdTime = 1.0f;
            }
        }
    } else {
        c->hudSpell = 255;
    }
    return 1;
}

int32_t Spell_StepCastButton(CharacterInstance* c, int32_t state)
{
    if (!c || c->playerIndex < 0)
        return state;
    const bool pressed = Spell_CastButtonHeld(c);
    const uint32_t bits = Spell_CastBits(c);
    // The characters' game data gives no spell-wheel entries, so the button itself decides.
    state = pressed ? 1 : (bits & kCastHeld) ? 2 : 0;
    if (state == 1) {
        Target_FindBasic(c, 1, 0x1555, 3.0f);
        // One bolt a press: the cast action that would hold the next cast back is not run
        // yet, so a held button would choose one every frame.
        const GamePadState* pad = c->typeBlock.control;
        if (pad && (pad->requested & gPadMasks[3]))
            ChooseCastBolt(c);
        return 1;
    }
    if (state == 0)
        return 0;
    const int32_t mode = c->spellMode == 255 ? -1 : c->spellMode;
    const uint64_t mask = SpellAbilities(c);
    if (mode < 0 || mode > 7 || (mode == 1 && !HasBit(mask, 22)) || !(mask & kSpellGroupMasks[mode]))
        return 0;
    // Characters keep no use record nor held object, so no use locks the button and nothing is held.
    if (mode == 2) {
        const AbilityRoles& roles = gAbilityRoles;
        for (int16_t type : {roles.groundskeeper, roles.elfServant, roles.ghostGirl, roles.headmistress})
            if (type >= 0 && c->typeId == type)
                return 0;
        if (HasBit(mask, 24))
            return 2;
        // No hold animation is bound to the best item, so the lift hold plays none.
        return 0;
    }
    if (mode == 3) {
        // The light lesson's stages are not built, so no lesson stage holds the light.
        if (!c->spellLight)
            return 0;
        if (Character_InFlaggedZone(c))
            return 2;
        Character_ToggleWandLight(c);
        return 0;
    }
    return 2;
}
