/*
 * Decides which bolt a character casts, which cast animation goes with it, and what a bolt does to
 * the character or object it reaches. Both choosers first let SourceBolt settle the cases fixed by
 * the caster itself; the target chooser then weighs the target's kind and role and the shop
 * entries and ends in the weighted pick, while the non-player chooser goes by the controller's
 * spell mode. The landing rules compare the bolt's type with the same global id tables and target
 * roles. In those tables -1 means absent, so an id is checked for being bound before it may match.
 * Choosing is not free of side effects: it writes the HUD index, the remembered spell bit and the
 * combo fields on the character.
 */
#include "game/spells/SpellChoice.h"
#include "game/characters/CharacterItemBolt.h"
#include "game/characters/CharacterCastButton.h"

#include "game/actions/ActionIds.h"
#include "game/actions/BoltTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/levels/GameWorld.h"
#include "game/characters/AbilityRules.h"
#include "game/basics/GameRandom.h"
#include "game/shop/ShopRules.h"
#include "game/spells/TargetHolds.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterHits.h"
#include "game/chartypes/CharList.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/Freezing.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionAsks.h"
#include "game/front-end/SpellTable.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"

SpellBoltIds gSpellBolts;
// A shop entry's spell-wheel slot is a signed byte: 255 is none.
int32_t Spell_EntryWheelSlot(int32_t entry)
{
    // The int8_t cast turns a stored 255 into -1, the same answer as for an entry out of range, so
    // callers test for one value only.
    return entry >= 0 && entry < kSpellCount ? int8_t(gSpells[entry].wheelSlot) : -1;
}

int32_t Spell_EntryBolt(int32_t entry)
{
    // The spell code's data word of a record is the bolt id it casts; most lessons have none.
    if (entry < 0 || entry >= kSpellCount || !gSpells[entry].data)
        return -1;
    // The data pointer must lead to an int32_t that outlives the table entry, since it is read
    // afresh on each call.
    return *static_cast<const int32_t*>(gSpells[entry].data);
}

namespace {

int16_t CreatureForm(const CharacterInstance* c)
{
    return c && c->entry && c->entry->params ? c->entry->params->creatureForm : int16_t{-1};
}

// The wardrobe bolt is for a wardrobe creature of the source's creature form, of the default form
// when the source has none. No type file sets a form, so in play every creature matches only while
// no default form is bound.
bool WardrobeMatches(const CharacterInstance* creature, const CharacterInstance* source)
{
    // A null source yields -1 here and so takes the default form. With default form 3 and a source
    // without a form, a creature of form 3 matches and one of form -1 does not.
    const int16_t wanted = CreatureForm(source);
    return CreatureForm(creature) == (wanted >= 0 ? wanted : gSpellServices.defaultForm);
}

} // namespace

int32_t Spell_TargetRole(const CharacterInstance* t)
{
    if (!t)
        return kRolePlain;
    const SpellServices& s = gSpellServices;
    // The sign test keeps an unbound type (-1) from matching a character whose own typeId is -1.
    const auto isType = [t](int16_t type) { return type >= 0 && t->typeId == type; };
    for (int16_t type : s.wraithTypes)
        if (isType(type))
            return kRoleWraith;
    for (int16_t type : s.snarePlantTypes)
        if (isType(type))
            return kRoleSnarePlant;
    if (isType(s.pixieType))
        return kRolePixie;
    if (t->wardrobeCreature)
        return kRoleWardrobeCreature;
    return kRolePlain;
}

int32_t Spell_EntryForBoughtBit(int32_t bit)
{
    // The first entry with the bit wins if several share it. A result of -1 can go straight into
    // Spell_EntryBolt, which answers -1 for it.
    for (int32_t entry = 0; entry < kShopEntryCount; ++entry)
        if (gShopRules.entries[entry].bit == bit)
            return entry;
    return -1;
}

uint32_t Spell_ItemAbilities(const CharacterInstance* c)
{
    return static_cast<uint32_t>(Character_GetAltAbilityMask(const_cast<CharacterInstance*>(c)));
}

CharacterInstance* Spell_GetController(CharacterInstance* c)
{
    // The rider of a take-over (or the mind controller) holds its action for the link.
    CharacterInstance* rider = c ? c->typeBlock.controller : nullptr;
    // The link alone is not enough: the rider counts only while its own action is one of these
    // two. A rider that is merely linked leaves the character as its own caster.
    if (rider && (rider->typeBlock.action.id == kActionBeenTakenOver || rider->typeBlock.action.id == kActionMindControl))
        return rider;
    return c;
}

SpellServices gSpellServices;
CastAnimations gCastAnimations;
// Both hooks may stay null. Without this one the plain animation counts as -1, so
// Spell_ChooseCastAnimation replaces only a proposal of -1; without the next one no character is
// exempt from the combo.
int32_t (*gDefaultCastAnimation)(const CharacterInstance* character) = nullptr;
int32_t (*gKeepsPlainCast)(const CharacterInstance* character) = nullptr;

namespace {

// The combo animations must have consecutive ids, because the id is computed as first plus
// comboIndex: 562 to 566 for indices 0 to 4.
constexpr int32_t kComboFirst = 562;
constexpr int32_t kComboLength = 5;

// The spell-mode-0 pick list: the bits of spell group 0, each with weight 1.
struct PickRow {
    int32_t bit;
    int32_t weight;
};
constexpr PickRow kPickList[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1},
    {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1}, {19, 1}};

uint64_t Abilities(const CharacterInstance* c)
{
    return Character_GetSpellAbilities(c);
}

// The range test comes before the shift because shifting a 64-bit value by a negative count or by
// 64 and more is undefined. It also makes an unbound bit of -1 read as not held.
bool Has(uint64_t mask, int32_t bit) { return bit >= 0 && bit < 64 && (mask >> bit & 1); }

// The entry's bolt when its slot is the character's spell mode, else -1.
int32_t EntryBoltForMode(int32_t entry, const CharacterInstance* c)
{
    // The character must not be null here; callers check that first. An entry without a slot gives
    // -1, which matches none of the modes 0 to 7.
    if (entry < 0 || Spell_EntryWheelSlot(entry) != c->spellMode)
        return -1;
    return Spell_EntryBolt(entry);
}

int32_t BoltOfBit(int32_t bit)
{
    return Spell_EntryBolt(Spell_EntryForBoughtBit(bit));
}

bool HasAnim(const CharacterInstance* c, int32_t animation)
{
    return ActionAsk_HasAnim(c, animation) != 0;
}

CharacterInstance* Controller(CharacterInstance* c) { return Spell_GetController(c); }

// The choices that come before any target rule: the forced bolt, brooms and list-flagged
// characters (the generic spell), characters without spells (their fixed bolt) and the item
// bolt. True with the bolt in out.
bool SourceBolt(CharacterInstance* c, CharacterInstance* caster, int32_t* out)
{
    const SpellServices& s = gSpellServices;
    // Characters keep no forced bolt: the choice starts with the broom.
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    // This test precedes the fixed bolt, so a list-flagged character with a negative wandMarker
    // still casts the generic spell. The broom and the list flag are looked up on the character
    // itself, not on its controller.
    if ((s.broomType >= 0 && c->typeId == s.broomType) || (c->entry && (c->entry->listFlags & kListNoAbilityRules))) {
        *out = gSpellBolts.generic;
        return true;
    }
    if (p && p->wandMarker < 0) {
        *out = p->fixedBolt;
        return true;
    }
    const uint32_t items = Spell_ItemAbilities(caster);
    // Bit 19 forces the item bolt whatever else is set; bit 0 does so only without bit 20. So 1
    // alone takes the item bolt, while 1 together with 1 << 20 goes on to the spell rules. The
    // item is the controller's. True is final even when the bolt is -1, as with a held item that
    // has no bolt: the callers return that -1 and try nothing else.
    if ((items & (1u << 19)) || (!(items & (1u << 20)) && (items & 1u))) {
        *out = Character_ItemBolt(caster);
        return true;
    }
    return false;
}

bool LightOn(const CharacterInstance* c) { return c->spellLight != 0; }

// A lesson or selected shop entry qualifies when its slot is the caster's spell mode and it
// has a bolt (entry 27 only with the light flag).
bool EntryQualifies(int32_t entry, const CharacterInstance* c, int32_t* bolt)
{
    if (entry == 27 && !LightOn(c))
        return false;
    *bolt = EntryBoltForMode(entry, c);
    // The out value is overwritten with -1 on a mismatch, so callers may read it only after a true
    // result.
    return *bolt >= 0;
}

} // namespace

int32_t Spell_ChooseForTarget(CharacterInstance* c, const SpellTarget* target)
{
    if (!c)
        return -1;
    const SpellServices& s = gSpellServices;
    // Cleared before the early returns, so that a bolt from SourceBolt or a plain cast press does
    // not leave the index of an earlier spell behind. 255 stands for no entry.
    c->hudSpell = 255;
    const bool spellable = target && (target->flags & kTargetSpellable);
    CharacterInstance* caster = Controller(c);
    int32_t bolt = -1;
    if (SourceBolt(c, caster, &bolt))
        return bolt;
    // A spellable target suppresses this shortcut, so a cast press at one still goes through the
    // target rules below.
    if (Character_GetCastButtonState(c) == 1 && !spellable)
        return gSpellBolts.generic;
    const uint8_t kind = target ? (target->kind & 0xF) : 0;
    // Must come before the role lookup: it handles the null target and keeps kind 2 records that
    // are not full characters from having their object read as a CharacterInstance.
    if (!target || (kind == 2 && !target->fullCharacter))
        return Spell_PickWeighted(c, target);
    const uint64_t mask = Abilities(c);
    int32_t index = -1;
    // Without bit 31 a spellable object still gets the generic spell. An object that is not
    // spellable falls through to the shop entries and the weighted pick, unless the mode is 7 and
    // bit 31 is held.
    if (kind == 5 || kind == 6) {
        if ((c->spellMode == 7 || spellable) && Has(mask, 31)) {
            c->hudSpell = 31;
            return gSpellBolts.blasting;
        }
        if (spellable) {
            c->hudSpell = 0;
            return gSpellBolts.generic;
        }
    } else if (kind == 2) {
        // The index chosen here is both the ability bit that is needed and the number shown in
        // hudSpell. It stays -1 for a plain target.
        const CharacterInstance* t = static_cast<const CharacterInstance*>(target->object);
        const int32_t role = Spell_TargetRole(t);
        // The type tested is the controller's, so a hero riding another character is still refused
        // the wardrobe bolt.
        const bool hero = s.heroType >= 0 && caster->typeId == s.heroType;
        if (role == kRoleWraith)
            index = 30;
        else if (role == kRoleSnarePlant)
            index = 27;
        else if (role == kRolePixie)
            index = 28;
        else if (role == kRoleWardrobeCreature && !hero && WardrobeMatches(t, caster))
            index = 29;
        // No type data carry the magic-vulnerable attribute: no target takes its generic or blasting choice.
    }
    // The lesson gets its turn only when the target called for no special bolt.
    if (index < 0 && s.shopSetUp && EntryQualifies(gShopRules.lesson, c, &bolt)) {
        c->hudSpell = static_cast<uint8_t>(gShopRules.lesson);
        return bolt;
    }
    // Unlike the lesson, the selected entry is tried even when a special bolt was found, and wins
    // over it. With a wraith target (index 30), spell mode 2 and a selected entry on slot 2, that
    // entry's bolt is cast.
    if (s.shopSetUp && c->selectedShopEntry >= 0 && EntryQualifies(c->selectedShopEntry, c, &bolt)) {
        c->hudSpell = static_cast<uint8_t>(c->selectedShopEntry);
        return bolt;
    }
    if (index == 0) {
        c->hudSpell = 0;
        return gSpellBolts.generic;
    }
    if (index > 0) {
        uint64_t allowed = mask;
        // For a target that is not spellable the bit must also belong to the spell group of the
        // current mode: bit 30 is refused in mode 0 and accepted in mode 6. Modes of 8 and above
        // have no group, and the test keeps them from indexing past the masks.
        if (!spellable)
            allowed &= c->spellMode < 8 ? kSpellGroupMasks[c->spellMode] : 0;
        // The light flag matters only for index 27, and only when the target is not spellable.
        const bool light = spellable || index != 27 || LightOn(c);
        int32_t chosen = -1;
        switch (index) {
        case 27: chosen = gSpellBolts.snareBurning; break;
        case 28: chosen = gSpellBolts.pixie; break;
        case 29: chosen = gSpellBolts.wardrobe; break;
        case 30: chosen = gSpellBolts.wraith; break;
        case 31: chosen = gSpellBolts.blasting; break;
        default: break;
        }
        // A missing ability, a missing light or an unbound bolt all end in the weighted pick below
        // instead of failing the cast.
        if (Has(allowed, index) && light && chosen >= 0) {
            c->hudSpell = static_cast<uint8_t>(index);
            return chosen;
        }
    }
    return Spell_PickWeighted(c, target);
}

int32_t Spell_ChooseForNonPlayer(CharacterInstance* c)
{
    if (!c)
        return -1;
    CharacterInstance* caster = Controller(c);
    int32_t bolt = -1;
    if (SourceBolt(c, caster, &bolt))
        return bolt;
    // SourceBolt has already run, so a character without a player slot can still cast its fixed
    // bolt or its item's bolt; only the rest get the generic spell.
    if (c->playerIndex < 0)
        return gSpellBolts.generic;
    // Abilities come from the character itself but the mode from its controller. A character in
    // mode 4 taken over by a rider in mode 7 casts the blasting bolt. Only modes 2 and 3 check an
    // ability bit here; modes 4 to 7 return their bolt without one.
    const uint64_t own = Abilities(c);
    switch (caster->spellMode) {
    case 2: return Has(own, 24) ? gSpellBolts.levitation : gSpellBolts.generic;
    case 3: return Has(own, 27) ? gSpellBolts.snareBurning : gSpellBolts.generic;
    case 4: return gSpellBolts.pixie;
    case 5: return gSpellBolts.wardrobe;
    case 6: return gSpellBolts.wraith;
    case 7: return gSpellBolts.blasting;
    default: return gSpellBolts.generic;
    }
}

int32_t Spell_PickWeighted(CharacterInstance* c, const SpellTarget* target)
{
    const bool spellable = target && (target->flags & kTargetSpellable);
    // The answer whenever nothing can be picked: a spellable target still draws the generic spell,
    // any other target or none gives no bolt.
    const int32_t fallback = spellable ? gSpellBolts.generic : -1;
    if (!c)
        return fallback;
    const SpellServices& s = gSpellServices;
    const bool skip18 = target && target->protectedForm;
    if (s.shopSetUp) {
        // The lesson goes before the selected entry, and either must sit on the slot of the
        // current mode. These returns happen before hudSpell is reset, so they leave it as the
        // caller set it.
        int32_t bolt = EntryBoltForMode(gShopRules.lesson, c);
        if (bolt < 0)
            bolt = EntryBoltForMode(c->selectedShopEntry, c);
        if (bolt >= 0)
            return bolt;
    }
    c->hudSpell = 255;
    const uint64_t mask = Abilities(c);
    // A remembered bit is honoured whatever the spell mode is. With bit 40 remembered and held,
    // mode 7 still casts the bolt of the entry bound to bit 40. A protected target passes over bit
    // 18 without forgetting it.
    if (s.shopSetUp && c->rememberedSpellBit >= 0 && !(skip18 && c->rememberedSpellBit == 18)) {
        if (Has(mask, c->rememberedSpellBit)) {
            const int32_t bolt = BoltOfBit(c->rememberedSpellBit);
            if (bolt >= 0)
                return bolt;
        } else {
            // Forgotten only when the ability is gone. A bit that is held but has no bolt stays
            // remembered, and the pick goes on by mode.
            c->rememberedSpellBit = -1;
        }
    }
    // The table keeps member pointers rather than bolt ids. It is static and built once, so copied
    // ids would go stale when gSpellBolts is bound again.
    struct ModeBolt {
        int32_t SpellBoltIds::*bolt;
        int32_t bit;
    };
    // Mode 6 (the wraith bolt) is granted by bit 29, as the wardrobe bolt is.
    static const ModeBolt kModes[8] = {{nullptr, -1}, {&SpellBoltIds::killing, 22},
        {&SpellBoltIds::levitation, 24}, {&SpellBoltIds::snareBurning, 27}, {&SpellBoltIds::pixie, 28},
        {&SpellBoltIds::wardrobe, 29}, {&SpellBoltIds::wraith, 29}, {&SpellBoltIds::blasting, 31}};
    // Guards the table of eight modes below; a mode such as 9 takes the fallback.
    if (c->spellMode > 7)
        return fallback;
    if (c->spellMode != 0) {
        const ModeBolt& m = kModes[c->spellMode];
        return Has(mask, m.bit) ? gSpellBolts.*m.bolt : fallback;
    }
    int32_t sum = 0;
    for (const PickRow& row : kPickList)
        if (Has(mask, row.bit) && !(skip18 && row.bit == 18))
            sum += row.weight;
    // Also keeps the division below from dividing by zero when no bit of the list is held.
    if (sum <= 0)
        return fallback;
    // Scales the draw to 0 .. sum - 1. With all 19 bits held the divisor is 65535 / 19 + 1 = 3450,
    // so a draw of 65535 gives 18 and a draw of 10000 gives 2. Without the + 1 the highest draws
    // would reach sum and land on no row.
    int32_t r = static_cast<int32_t>(Game_Random() / (0xFFFFu / static_cast<uint32_t>(sum) + 1));
    for (const PickRow& row : kPickList) {
        // Must skip exactly the rows that the summing loop skipped, or the draw and the weights no
        // longer agree. With every bit held, r = 2 falls to 1, 0 and then -1 at the third row,
        // which picks bit 3.
        if (!Has(mask, row.bit) || (skip18 && row.bit == 18))
            continue;
        r -= row.weight;
        if (r < 0) {
            const int32_t bolt = BoltOfBit(row.bit);
            return bolt >= 0 ? bolt : fallback;
        }
    }
    return fallback;
}

int32_t Spell_ChooseCastAnimation(CharacterInstance* c, int32_t proposed, int32_t bolt)
{
    if (!c)
        return proposed;
    const int32_t plain = gDefaultCastAnimation ? gDefaultCastAnimation(c) : -1;
    // Only the character's default animation is up for replacement; any other proposal was a
    // specific choice and is kept, and the combo does not advance.
    if (proposed != plain)
        return proposed;
    const bool light = c->spellLight != 0;
    int32_t chosen = -1;
    // The bolt >= 0 tests keep a cast without a bolt (-1) from matching a spell that is itself
    // unbound.
    if (bolt >= 0 && bolt == gSpellBolts.wraith)
        chosen = gCastAnimations.wraith;
    else if (bolt >= 0 && bolt == gSpellBolts.levitation)
        chosen = gCastAnimations.levitation;
    else if ((bolt >= 0 && bolt == gSpellBolts.snareBurning) || (c->spellMode == 3 && light))
        chosen = gCastAnimations.light;
    else if (gKeepsPlainCast && gKeepsPlainCast(c))
        return proposed;
    else {
        // A timer of exactly zero starts the combo over; otherwise the next step follows and
        // wraps. From index 4 with the timer running, (4 + 1) % 5 gives 0, which is animation 562
        // again.
        c->comboIndex = c->comboTimer == 0.0f ? 0 : static_cast<uint8_t>((c->comboIndex + 1) % kComboLength);
        chosen = kComboFirst + c->comboIndex;
        if (HasAnim(c, chosen)) {
            // The timer covers the whole animation plus half a second in which the next cast
            // continues the combo: a 0.5 second animation sets it to 1.0.
            c->comboTimer = ActionAsk_AnimLength(c, chosen) + 0.5f;
        } else {
            // A character that lacks this step drops back to the first one; if it lacks that too,
            // the last line returns the proposal.
            c->comboIndex = 0;
            chosen = kComboFirst;
        }
    }
    // Applies to each branch above, so an unbound wraith, levitation or light animation also ends
    // in the proposal.
    return HasAnim(c, chosen) ? chosen : proposed;
}

int32_t Bolt_OnImpact(SpellBoltRecord* bolt)
{
    if (!bolt)
        return 0;
    // The world has no water system: a landing freeze bolt has no water to freeze.
    return 1;
}

namespace {

// An absent spell (id -1) matches nothing, not even a bolt whose own type is -1.
bool Is(int32_t bolt, int32_t id) { return id >= 0 && bolt == id; }

bool FromPlayer(const SpellBoltRecord* bolt) { return Bolt_FromPlayer(bolt) != 0; }

} // namespace

int32_t Bolt_FromPlayer(const SpellBoltRecord* bolt)
{
    const CharacterInstance* source = bolt ? bolt->source : nullptr;
    if (!source)
        return 1;
    // The conditional operator binds more loosely than ||, so the whole test decides between 1 and
    // 0. A mount counts as the player's through the character it has in controlling.
    return source->playerIndex >= 0 || (source->controlling && source->controlling->playerIndex >= 0) ? 1 : 0;
}

int32_t Bolt_AppliesEffect(CharacterInstance* c, const SpellBoltRecord* bolt, const BoltType* type)
{
    if (!c || !bolt)
        return 0;
    const SpellServices& s = gSpellServices;
    // A null type counts as not affecting characters. For a non-player's bolt this byte is the
    // whole answer, ahead of the servant and role rules.
    const int32_t affects = type && type->affectsCharacters ? 1 : 0;
    if (!FromPlayer(bolt))
        return affects;
    // The elf servant in its protected state.
    if (s.servantType >= 0 && c->typeId == s.servantType && (c->magicBits & 0x1u))
        return 0;
    const int32_t role = Spell_TargetRole(c);
    const int32_t id = bolt->type;
    // A special bolt on its own form applies even when the type is null or its byte is clear. On
    // any other form it falls to the killing test below and does nothing.
    if ((role == kRoleSnarePlant && Is(id, gSpellBolts.snareBurning)) || (role == kRolePixie && Is(id, gSpellBolts.pixie)) ||
        (role == kRoleWardrobeCreature && Is(id, gSpellBolts.wardrobe)) || (role == kRoleWraith && Is(id, gSpellBolts.wraith)))
        return 1;
    // No type data carry the magic-vulnerable attribute: only the killing bolt goes on.
    if (!Is(id, gSpellBolts.killing))
        return 0;
    return affects;
}

int32_t BlowUp_BoltHit(void*, BlowUp* object, const SpellBoltRecord* bolt)
{
    if (!object || !bolt)
        return 0;
    // Returning 1 without TakeHit uses the bolt up while the object stays whole.
    if (!FromPlayer(bolt))
        return 1;
    const uint32_t typeFlags = object->data ? object->data->typeFlags : 0;
    const int32_t id = bolt->type;
    // Flag 0x100 replaces the list of accepted bolts with a test of bolt flag bit 0: any bolt with
    // the bit passes, and even the generic one fails without it. The two later flags add
    // conditions instead, so an object with several flags needs them all met.
    if (typeFlags & 0x100) {
        if (!(bolt->boltFlags & 1u))
            return 0;
    } else if (!Is(id, gSpellBolts.generic) && !Is(id, gSpellBolts.blasting) && !Is(id, gSpellBolts.crossbow)) {
        return 0;
    }
    if ((typeFlags & 0x8000) && !(bolt->boltFlags & 4u))
        return 0;
    if (typeFlags & 0x100000) {
        const BoltType* type = BoltType_Get(id);
        // A bolt id without a type record cannot meet this condition, so the object stays intact.
        if (!type || !(type->flags2 & 2u))
            return 0;
    }
    object->TakeHit(gCurrentWorld);
    return 1;
}

SpellReactionBolts gReactionBolts;
BoltReactionServices gBoltReactions;
uint8_t gSpellMissing = 0;

namespace {

bool Frozen(const CharacterInstance* c) { return (c->statusBits2 & kStatus2Frozen) != 0; }
bool Transformed(const CharacterInstance* c) { return c->transformRecord >= 0; }
bool InProtectedState(const CharacterInstance* c) { return (c->magicBits & 0x1u) != 0; }
// The disarming spell reaches a character with an item in its hand.
bool HoldsDisarmable(const CharacterInstance* c) { return Character_IsHoldingItem(const_cast<CharacterInstance*>(c)); }

int32_t RoleOf(const CharacterInstance* c) { return Spell_TargetRole(c); }

// A type with a bound animation affects exactly the characters that have it.
int32_t TypeRule(const CharacterInstance* c, int32_t id)
{
    // The sign test comes first so that BoltType_Get is not asked for an absent bolt.
    const BoltType* type = id >= 0 ? BoltType_Get(id) : nullptr;
    if (!type || type->animation < 0)
        return 0;
    return HasAnim(c, type->animation) ? 1 : 0;
}

bool IsJinx(int32_t id)
{
    for (int32_t bolt : gReactionBolts.jinx)
        if (Is(id, bolt))
            return true;
    return false;
}

// The proof types are refused before the animation is looked at, so having the bolt's animation
// does not expose them.
int32_t JinxRule(const CharacterInstance* c, int32_t id)
{
    const BoltReactionServices& r = gBoltReactions;
    for (int16_t type : r.jinxProofTypes)
        if (type >= 0 && c->typeId == type)
            return 0;
    // The character record keeps no jinx flags, so none opens the jinx: the type rule answers.
    return TypeRule(c, id);
}

int16_t ActionOf(const CharacterInstance* c) { return c->typeBlock.action.id; }

// The generic spell or a bolt bound to a shop entry, other than the bolts anyone may cast.
bool IsPlayerSpell(int32_t id)
{
    // Needed for the scan below too: Spell_EntryBolt returns -1 for an entry without a bolt, and
    // an absent id would match it.
    if (id < 0)
        return false;
    if (Is(id, gSpellBolts.generic))
        return true;
    const SpellReactionBolts& b = gReactionBolts;
    // Tested before the scan, so one of these bolts stays excluded even when a shop entry is bound
    // to it.
    if (Is(id, gSpellBolts.killing) || Is(id, b.disguise) || Is(id, b.invisibility) || Is(id, b.fire) ||
        Is(id, gSpellBolts.crossbow) || Is(id, b.web))
        return false;
    for (int32_t entry = 0; entry < kShopEntryCount; ++entry)
        if (Spell_EntryBolt(entry) == id)
            return true;
    return false;
}

} // namespace

// The order of the tests is the rule. Invisibility, disguise and a special bolt on its own form
// work through hoverTime; the tests after it do not. Many later cases fall back to TypeRule, so a
// character that fails the specific condition is still affected if it has the animation bound to
// the bolt's type.
int32_t Bolt_AffectsCharacter(CharacterInstance* c, int32_t id, const SpellBoltRecord* record)
{
    if (!c)
        return 0;
    if (record) {
        if (record->hitFlags & kBoltHitLock)
            return 0;
        // The record's type replaces the id argument, so the argument matters only when no record
        // is given.
        id = record->type;
    }
    const SpellReactionBolts& b = gReactionBolts;
    if (Is(id, b.invisibility) || Is(id, b.disguise))
        return 1;
    const int32_t role = RoleOf(c);
    if ((Is(id, gSpellBolts.snareBurning) && role == kRoleSnarePlant) || (Is(id, gSpellBolts.pixie) && role == kRolePixie) ||
        (Is(id, gSpellBolts.wraith) && role == kRoleWraith) ||
        (Is(id, gSpellBolts.wardrobe) && role == kRoleWardrobeCreature &&
         WardrobeMatches(c, record ? record->source : nullptr)))
        return 1;
    // No immunity, ghost or fixed-pose mark is kept for bolts: only the hover keeps them off.
    if (c->hoverTime > 0.0f)
        return 0;
    // No type data carry the magic-vulnerable attribute, which would narrow the bolts to four.
    if (Is(id, gSpellBolts.killing))
        return 1;
    if (Is(id, gSpellBolts.blasting))
        return TypeRule(c, id);
    if (IsJinx(id))
        return JinxRule(c, id);
    // The whole && chain is the condition: not frozen, a frozen action bound, and that action not
    // already running. If any part fails, TypeRule decides.
    if (Is(id, gSpellBolts.freeze))
        return !Frozen(c) && gFixedActions.frozen != -1 && gFixedActions.frozen != ActionOf(c) ? 1 : TypeRule(c, id);
    if (Is(id, b.binding)) {
        const ActionType* action = ActionOf(c) >= 0 ? ActionType_Get(ActionOf(c)) : nullptr;
        // During action 154, or an action with this flag, animation 874 no longer qualifies the
        // character and only the type's own animation does.
        if ((action && (action->flags2 & 4u)) || ActionOf(c) == 154)
            return TypeRule(c, id);
        return HasAnim(c, 874) ? 1 : TypeRule(c, id);
    }
    if (Is(id, b.disarming))
        return HoldsDisarmable(c) ? 1 : TypeRule(c, id);
    if (Is(id, b.stunning))
        return Character_StunTest(c, 0, nullptr, 0) ? 1 : TypeRule(c, id);
    if (Is(id, b.transform))
        return Transformed(c) ? 0 : 1;
    if (Is(id, gSpellBolts.levitation))
        return 1;
    if (Is(id, gSpellBolts.pixie))
        return HasAnim(c, 275) ? 1 : TypeRule(c, id);
    // Bolts without a rule of their own land here, among them the generic spell and the wraith,
    // wardrobe and snare-burning bolts on a character of another role.
    return 1;
}

// Returns 0 before any damage when the bolt could affect the character and neither exception below
// holds; otherwise the hit is used up here with a result of 1. The loss of power for an unbought
// spell comes first and so stays on the bolt in both cases.
int32_t Bolt_HitCharacter(CharacterInstance* c, SpellBoltRecord* bolt, int32_t id)
{
    if (!c || !bolt)
        return 0;
    const BoltReactionServices& r = gBoltReactions;
    const int32_t role = RoleOf(c);
    const bool player = c->playerIndex >= 0;
    if (player) {
        // The same entry numbers that Spell_ChooseForTarget uses for these roles; a player in such
        // a form needs the matching spell bought.
        const int32_t entry = role == kRoleSnarePlant ? 27
                              : role == kRolePixie    ? 28
                              : role == kRoleWraith   ? 30
                              : role == kRoleWardrobeCreature ? 29
                                                              : -1;
        if (entry >= 0 && !SpellShop_IsBought(entry)) {
            gSpellMissing = 1;
            bolt->hitFlags &= ~kBoltPower;
        }
    }
    // The character record keeps no hit-counts, always-hit or plant-hold flag: the types and the
    // list flag decide.
    const bool listFlagged = c->entry && (c->entry->listFlags & kListNoAbilityRules);
    const bool counts = ((bolt->hitFlags & kBoltHitLock) && player) || listFlagged ||
                        (r.darkFollowerType >= 0 && c->typeId == r.darkFollowerType && !player &&
                         !Is(id, gSpellBolts.generic)) ||
                        (r.plantType >= 0 && c->typeId == r.plantType);
    // A player's spell on a non-player goes to the damage step without asking
    // Bolt_AffectsCharacter.
    const bool skipsReaction = !player && IsPlayerSpell(id) && Bolt_FromPlayer(bolt);
    // The null record means the hit lock is not looked at here, and a wardrobe creature is
    // compared with the default form instead of the source's.
    if (!skipsReaction && !counts && Bolt_AffectsCharacter(c, id, nullptr))
        return 0;
    // A shield or the protected state stops the damage but not the hit: the function still returns
    // 1.
    if (c->typeBlock.shield <= 0.0f) {
        if (!InProtectedState(c)) {
            c->spellHitFlags |= 0x0Au;
            // The character record keeps the type only; the source is not remembered.
            c->lastSpellType = static_cast<int16_t>(id);
            const BoltType* type = id >= 0 ? BoltType_Get(id) : nullptr;
            // A bolt without a type record deals 1 damage.
            Character_TakeHit(bolt->source, c, type ? type->damage : 1, kHitBolt, 0);
        }
        if (gSpellServices.broomType >= 0 && c->typeId == gSpellServices.broomType && ActionOf(c) == 20)
            Character_SetAction(&c->typeBlock.action, -1);
        // No knock routine is built: a character out of action 105 is not knocked.
    }
    // While gSpellMissing is set, the generic bolt does not get back the power flag that an
    // unbought spell took away above.
    if (!gSpellMissing && Is(id, gSpellBolts.generic))
        bolt->hitFlags |= kBoltPower;
    return 1;
}
