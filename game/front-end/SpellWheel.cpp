/*
 * Decides which spells the character types may use and keeps the two players' spell wheels in step
 * with that. Spells_RefreshAllowed writes a 64-bit mask into the character parameters,
 * RebuildPlayer turns it into eight wheel entries with a spell for each, and PublishWheel hands
 * those to the selector. SpellWheel_Choose goes the other way, from the selector's current slot to
 * the slot and spell stored on the character. The wheel steps share one selector object and do
 * nothing until SpellWheel_Create has made it. A changed mask reaches the entries only through a
 * rebuild or refresh.
 */
#include "game/front-end/SpellWheel.h"

#include "game/front-end/SpellTable.h"

namespace {

// The shift is done on a 64-bit one because the masks use bits above 31, such as 55. The argument
// must be 0 to 63.
constexpr uint64_t Bit(int32_t b) { return uint64_t{1} << b; }

// The last allowed spell in list order wins, so in an ascending list that is the highest one. With
// none allowed the current spell comes back, whether or not the mask has it.
int32_t LastAllowed(uint64_t allowed, const int16_t* list, int32_t current)
{
    int32_t answer = current;
    for (int32_t i = 0; i < SpellGroup_Length(list); ++i)
        if (SpellMask_Allows(allowed, list[i]))
            answer = list[i];
    return answer;
}

} // namespace

// clang-format off
const SpellGroup kSpellGroups[kWheelSlots] = {
    {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, -1},
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, -1}},
    {{20, 21, 22, -1}, {254, -1}},
    {{23, 24, 25, -1}, {254, -1}},
    {{26, 27, -1}, {254, -1}},
    {{28, -1}, {254, -1}},
    {{29, -1}, {254, -1}},
    {{30, -1}, {254, -1}},
    {{31, -1}, {254, -1}},
};
// clang-format on

const WheelEntry kDefaultWheel[kWheelSlots] = {{1, 0, 0},  {20, 1, 0}, {23, 2, 0}, {26, 3, 0},
                                               {28, 4, 0}, {29, 5, 0}, {30, 6, 0}, {31, 7, 0}};

// Only icon 20 is redrawn per kind, for example as 21 for the hero. The special kind is settled
// first and replaces just icon 0, so its icon 20 stays 20.
uint8_t SpellIcon_ForKind(SpellIconKind kind, uint8_t icon)
{
    if (kind == kSpellIconSpecial)
        return icon == 0 ? kWheelSpecialEmptyIcon : icon;
    if (icon != 20)
        return icon;
    switch (kind) {
    case kSpellIconHero: return 21;
    case kSpellIconSecondForm: return 36;
    case kSpellIconSecondFormFixed: return 34;
    case kSpellIconThirdForm: return 35;
    case kSpellIconFourthForm: return 37;
    default: return icon;
    }
}

// With cycle set, finds the next allowed spell after the current one, wrapping round; without it,
// takes the last allowed one of the best list. A bad slot gives -1. When nothing fits, the current
// spell can come back although the mask lacks it, so the result alone does not prove that a spell
// is allowed.
int32_t SpellGroup_NextSpellInMask(uint64_t allowed, int32_t slot, int32_t current, int32_t cycle, int32_t best)
{
    if (slot < 0 || slot >= kWheelSlots)
        return -1;
    const SpellGroup& g = kSpellGroups[slot];
    if (!cycle) {
        // Slot 0 keeps its choice untouched, without a mask check, unless the caller asks for the
        // best spell.
        if (best == 0 && slot == 0)
            return current;
        return LastAllowed(allowed, g.best, current);
    }
    const int16_t* list = g.cycle[0] == kSpellGroupUseBest ? g.best : g.cycle;
    const int32_t n = SpellGroup_Length(list);
    if (current == -1 && n > 0 && SpellMask_Allows(allowed, list[0]))
        return list[0];
    // Stays -1 when the current spell is not in the list, which makes the first step land on index
    // 0.
    int32_t at = -1;
    for (int32_t i = 0; i < n; ++i)
        if (list[i] == current)
            at = i;
    // Example for slot 2, {23, 24, 25}, with 24 current and only 23 and 24 allowed: the position
    // is 1, step 1 gives (1 + 1 + 3) % 3 = 2, spell 25, refused; step 2 gives index 0, spell 23,
    // which is returned.
    for (int32_t step = 1; step <= n; ++step) {
        const int32_t spell = list[(at + step + n) % n];
        if (spell == current)
            break; // a full turn
        if (SpellMask_Allows(allowed, spell))
            return spell;
    }
    if (SpellMask_Allows(allowed, current))
        return current;
    // Passing cycle as 0 takes the branch at the top, so this calls itself once at most.
    return SpellGroup_NextSpellInMask(allowed, slot, current, 0, best);
}

// Builds the mask from two parts: bits 0, 20 and 21 carried over from the current mask, and fresh
// bits from the shop, the level and the lesson. The limits by character and level are applied to
// the carried part before the two are joined, so they do not take away a spell that the fresh part
// grants.
uint64_t Spells_AllowedMask(uint64_t current, const SpellMaskInputs& in)
{
    uint64_t kept = current & (Bit(0) | Bit(20) | Bit(21));
    uint64_t fresh;
    if (in.allSpells) {
        fresh = 0xFFFFFFFFull & ~(Bit(20) | Bit(21));
    } else if (in.everySpellLevel) {
        // Everything is granted first, then the spells that are sold in the shop but not yet known
        // are taken out again, so such a level does not give away what must be bought.
        fresh = ~(Bit(0) | Bit(20) | Bit(21));
        for (int32_t id = 0; id < kSpellCount; ++id)
            if (gSpells[id].soldInShop && !SpellMask_Allows(in.known, id))
                fresh &= ~Bit(id);
        fresh |= Bit(0);
    } else {
        fresh = in.known | Bit(0);
    }
    // The lesson's spell is usable while it is being taught, even if not bought. The range check
    // covers -1 for no lesson and keeps the shift within 64 bits.
    if (in.lesson >= 0 && in.lesson < 64)
        fresh |= Bit(in.lesson);
    if (in.heroLike) {
        kept &= ~Bit(29);
        // On a story level a hero-like character loses the carried bit 21 but keeps 0 and 20.
        // Other characters lose bit 21 on every level.
        if (in.storyLevel)
            kept &= Bit(0) | Bit(20);
    } else {
        kept &= ~(Bit(21) | Bit(30));
    }
    if (!in.mayUse22And25)
        kept &= ~(Bit(22) | Bit(25));
    if (in.firstSpecialLevel)
        kept &= ~Bit(20);
    uint64_t mask = kept | fresh | Bit(55);
    // Comes after the join, so spell 24 is off on these levels even when it is bought, being
    // taught or granted by the all-spells switch.
    if (in.everySpellLevel)
        mask &= ~Bit(24);
    return mask;
}

// ---- the selector and the characters' spell state ---------------------------

#include "game/characters/AbilityRules.h"
#include "game/characters/Cloak.h"
#include "game/characters/CharacterInstance.h"
#include "game/actions/WandLight.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/shop/ShopRules.h"
#include "game/spells/SpellChoice.h"
#include "game/spells/SpellWheelEntries.h"

#include <cstdio>

SpellWheelWords gSpellWheel;
SpellSelectorObject* gSpellSelector = nullptr;

namespace {

constexpr uint32_t kLevelEverySpell = 1u << 1;
constexpr uint32_t kLevelStory = 1u << 31;
// The upper 32 bits except bit 55. These are copied through a refresh unchanged, while the lower
// word and bit 55 are replaced.
constexpr uint64_t kHighWordKept = 0xFFFFFFFF00000000ull & ~(uint64_t{1} << 55);

// The definitions point at the names below, so both have static storage and outlive any one
// selector object.
SelectItemDef gIconDefs[kSpellIconCount];
char gIconNames[kSpellIconCount][24];

// A negative role means that no type is assigned. It matches nothing, not even an id of -1.
bool Is(int16_t role, int16_t id) { return role >= 0 && role == id; }

const CharacterParams* Params(const CharacterInstance* c) { return c && c->entry ? c->entry->params : nullptr; }

bool HeroLike(int16_t id, const CharacterParams* p)
{
    return Is(gAbilityRoles.hero, id) || Is(gSpellServices.heroType, id) || (p && p->role == 4);
}

bool Special(const CharacterInstance* c) { return c && Is(gSpellWheel.specialType, c->typeId); }

// The special type aims with its own ability while it may use spell 0.
bool SpecialAims(const CharacterInstance* c) { return Special(c) && SpellMask_Allows(Character_AllowedSpells(c), 0); }

bool Designated(const CharacterInstance* c, int16_t role) { return c && Is(role, c->typeId); }

// The order decides when a type fits more than one test: special comes before hero, and hero
// before the three forms.
SpellIconKind IconKind(const CharacterInstance* c)
{
    if (!c)
        return kSpellIconOrdinary;
    if (Special(c))
        return kSpellIconSpecial;
    if (HeroLike(c->typeId, Params(c)))
        return kSpellIconHero;
    const int16_t* forms = gSpellWheel.formTypes;
    if (Is(forms[0], c->typeId))
        return kSpellIconSecondForm;
    if (Is(forms[1], c->typeId))
        return kSpellIconThirdForm;
    if (Is(forms[2], c->typeId))
        return kSpellIconFourthForm;
    return kSpellIconOrdinary;
}

// The wheel a character uses: its own player's, or for the designated rider
// without one the player's of the controller it rides; -1 for none.
int32_t WheelPlayer(const CharacterInstance* c)
{
    if (!c)
        return -1;
    int32_t player = c->playerIndex;
    if ((player < 0 || player > 1) && Designated(c, gSpellWheel.rider) && c->typeBlock.controller)
        player = c->typeBlock.controller->playerIndex;
    return player == 0 || player == 1 ? player : -1;
}

const LevelRecord* CurrentLevel() { return gCurrentWorld ? gCurrentWorld->level : nullptr; }

bool FirstSpecialLevel()
{
    const LevelRecord* level = CurrentLevel();
    const int32_t slot = gSpellWheel.firstSpecialLevel;
    // Compares addresses, not contents, so the world's level must point into the level table
    // itself; a copy of the record would not count.
    return level && gLevels && slot >= 0 && slot < gLevelCount && level == &gLevels[slot];
}

// The highest allowed spell of the slot's group, -1 for none.
int32_t BestOfSlot(uint64_t allowed, int32_t slot)
{
    // Membership is read from kSpellGroupMasks, while cycling uses the lists in kSpellGroups, so a
    // spell moved to another slot has to be moved in both.
    for (int32_t spell = kSpellCount - 1; spell >= 0; --spell)
        if (slot >= 0 && slot < kWheelSlots && (kSpellGroupMasks[slot] >> spell & 1) && SpellMask_Allows(allowed, spell))
            return spell;
    return -1;
}

void SetSelection(CharacterInstance* c, int32_t slot, int32_t spell)
{
    c->spellMode = slot < 0 ? kNoWheelSlot : static_cast<uint8_t>(slot);
    c->selectedShopEntry = static_cast<int16_t>(spell < 0 ? -1 : spell);
}

// Copies the entries into lists that live in the selector object, so the array given to the
// selector outlasts this call. Call it after changing a player's entries.
void PublishWheel(SpellSelectorObject* s, int32_t player)
{
    for (int32_t i = 0; i < kWheelSlots; ++i) {
        const WheelEntry& e = s->wheels[player][i];
        s->lists[player][i] = SelectEntry{e.icon, e.slot, e.state};
    }
    SpellSelect_SetList(&s->select, player, s->lists[player], kWheelSlots);
}

} // namespace

// Any stored value of kWheelSlots or more counts as no slot and reads as -1.
int32_t Character_SelectedSlot(const CharacterInstance* c)
{
    return !c || c->spellMode >= kWheelSlots ? -1 : c->spellMode;
}

uint64_t Character_AllowedSpells(const CharacterInstance* c) { return Character_GetSpellAbilities(c); }

void SpellWheel_Create()
{
    // A second call keeps the existing object with its entries and remembered choices. It only
    // takes the new world and makes this selection the active one again.
    if (gSpellSelector) {
        gSpellSelector->world = gCurrentWorld;
        gSpellSelect = &gSpellSelector->select;
        return;
    }
    auto* s = new SpellSelectorObject;
    for (int32_t i = 0; i < kSpellIconCount; ++i) {
        std::snprintf(gIconNames[i], sizeof gIconNames[i], "SpellIcon_%02d", i);
        gIconDefs[i] = SelectItemDef{};
        gIconDefs[i].iconName = gIconNames[i];
        gIconDefs[i].noHelp = 1;
    }
    s->icons = gIconDefs;
    s->iconCount = kSpellIconCount;
    s->select.items = gIconDefs;
    s->select.itemCount = kSpellIconCount;
    s->world = gCurrentWorld;
    s->textures[0] = "SpellSelect_Q_b";
    s->textures[1] = "Spell_back9";
    SpellSelect_LoadWheelObjects(&s->select, nullptr, s->textures[0], s->textures[1]);
    SpellSelect_LoadItems(&s->select, nullptr);
    s->fades[0] = 0.5f;
    s->fades[1] = 0.2f;
    s->flags[0] = s->flags[1] = 1;
    for (int32_t p = 0; p < 2; ++p) {
        for (int32_t i = 0; i < kWheelSlots; ++i) {
            s->wheels[p][i] = kDefaultWheel[i];
            // No spell is tied to an entry until the first rebuild for the player's character.
            s->entrySpells[p][i] = -1;
        }
        PublishWheel(s, p);
        SpellSelect_Set(&s->select, p, 0);
    }
    gSpellSelector = s;
    gSpellSelect = &s->select;
}

void SpellWheel_Destroy()
{
    // Cleared only if it points into the object about to be deleted; a menu's own selection stays
    // active.
    if (gSpellSelect == (gSpellSelector ? &gSpellSelector->select : nullptr))
        gSpellSelect = nullptr;
    delete gSpellSelector;
    gSpellSelector = nullptr;
}

uint8_t SpellIcon_ForCharacter(const CharacterInstance* c, uint8_t icon) { return SpellIcon_ForKind(IconKind(c), icon); }

// The special type does not cycle through spells, so its current one is returned as it is.
int32_t SpellGroup_NextSpell(CharacterInstance* c, int32_t slot, int32_t current, int32_t cycle, int32_t best)
{
    if (Special(c))
        return current;
    return SpellGroup_NextSpellInMask(Character_AllowedSpells(c), slot, current, cycle, best);
}

// Works on the parameters in the character list, so characters that share an entry share the
// result. Wheels already built are not updated here.
void Spells_RefreshAllowed()
{
    SpellMaskInputs in;
    in.known = BoughtSpells_Get();
    in.allSpells = gShopRules.allSpells ? 1 : 0;
    const LevelRecord* level = CurrentLevel();
    in.everySpellLevel = level && (level->flags & kLevelEverySpell) ? 1 : 0;
    in.storyLevel = level && (level->flags & kLevelStory) ? 1 : 0;
    in.firstSpecialLevel = FirstSpecialLevel() ? 1 : 0;
    in.lesson = gShopRules.lesson;
    for (int32_t i = 0; gCharList && i < gCharListCount; ++i) {
        const CharListEntry& e = gCharList[i];
        CharacterParams* p = e.params;
        // The shop's spell users: the year rules leave these types' spells to the shop.
        if (!p || (e.listFlags & kListNoAbilityRules) || p->wandMarker < 0 || !(p->ruleFlags & kRuleShopSpells) ||
            p->noSpellRules)
            continue;
        const int16_t id = static_cast<int16_t>(e.id);
        // The same input struct serves the whole loop, so the two fields that depend on the
        // character must be set again for each one.
        in.heroLike = HeroLike(id, p) ? 1 : 0;
        in.mayUse22And25 = (p->ruleFlags & kRuleExtraBits) ? 1 : 0;
        // Widened before the shift, since shifting a 32-bit word by 32 is undefined. Bits 0, 20
        // and 21 are carried over from what the parameters hold now.
        const uint64_t current = uint64_t{p->abilities[1]} << 32 | p->abilities[0];
        // The high word holds the door and builder abilities the other rules grant: only the
        // wheel's spells and bit 55 are the shop's.
        const uint64_t mask = (current & kHighWordKept) | (Spells_AllowedMask(current, in) & ~kHighWordKept);
        p->abilities[0] = static_cast<uint32_t>(mask);
        p->abilities[1] = static_cast<uint32_t>(mask >> 32);
    }
}

namespace {

// Refills the player's eight entries from the character's mask, then settles the slot, the spell
// and the selector's position. The steps depend on order: the old type's choice is remembered
// before the new entries are published and the position moves.
void RebuildPlayer(SpellSelectorObject* s, CharacterInstance* c, int32_t player)
{
    const uint64_t allowed = Character_AllowedSpells(c);
    int32_t slot = Character_SelectedSlot(c);
    // The stored slot is dropped once the mask has no spell of its group. Slot 1 of the special
    // type is exempt because its ability there is not one of the group's spells.
    if (slot >= 0 && !(allowed & kSpellGroupMasks[slot]) && !(Special(c) && slot == 1)) {
        slot = -1;
        c->spellMode = kNoWheelSlot;
    }
    if (!allowed)
        return;
    const SpellIconKind kind = IconKind(c);
    bool anyFilled = false;
    for (int32_t i = 0; i < kWheelSlots; ++i) {
        WheelEntry& e = s->wheels[player][i];
        const bool usable = SpellWheel_EntryForMask(allowed, i, kind, gSpellWheel.highlightBits, &e);
        int32_t spell = BestOfSlot(allowed, i);
        if (usable && spell < 0)
            spell = 0; // the special type's own slot-1 ability
        s->entrySpells[player][i] = static_cast<int8_t>(usable ? spell : -1);
        if (!usable)
            continue;
        anyFilled = true;
        // With no slot left, the first usable one is adopted. For example, if only spells 23 and
        // 28 are usable, slot 2 is taken.
        if (slot < 0) {
            slot = i;
            c->spellMode = static_cast<uint8_t>(i);
        }
        if (i == slot) {
            c->selectedShopEntry = -1;
            if (gSpellWheel.keepSelection) {
                if (spell == 0)
                    SetSelection(c, -1, -1);
                else
                    c->selectedShopEntry = static_cast<int16_t>(spell);
            }
        }
    }
    if (SpecialAims(c) && Character_SelectedSlot(c) != 2)
        SetSelection(c, 1, 0);
    // A player whose character changed type keeps the old type's choice for its return, and
    // gets back what it chose when it last played the new one.
    const int16_t before = s->lastType[player];
    if (before >= 0 && before != c->typeId)
        SpellSelect_Remember(&s->select, player, static_cast<uint16_t>(before));
    PublishWheel(s, player);
    SelectMemory memory;
    // The remembered position is used only after a type change and only if that entry is filled
    // now, since the allowed spells may have changed in between.
    if (before != c->typeId && c->typeId >= 0 &&
        SpellSelect_FindMemory(&s->select, player, static_cast<uint16_t>(c->typeId), &memory) &&
        memory.current < kWheelSlots && s->wheels[player][memory.current].state != kWheelEmpty) {
        c->spellMode = s->wheels[player][memory.current].slot;
        c->selectedShopEntry = s->entrySpells[player][memory.current];
    }
    s->lastType[player] = c->typeId;
    if (Character_SelectedSlot(c) >= 0)
        SpellSelect_Set(&s->select, player, Character_SelectedSlot(c));
    // Moves on only if at least one entry is filled; otherwise there is nothing to move to.
    if (anyFilled && !SpellSelect_IsCurrentUsable(&s->select, player))
        SpellSelect_Next(&s->select, player);
    // The lesson character's lesson state belongs to the lesson routine, which keeps none here.
}

} // namespace

void SpellWheel_Rebuild(CharacterInstance* c)
{
    SpellSelectorObject* s = gSpellSelector;
    if (!s)
        return;
    // Null rebuilds both players' wheels and skips an empty player slot.
    if (!c) {
        for (int32_t p = 0; p < 2; ++p)
            if (CharacterInstance* pc = PlayerSlots[p])
                RebuildPlayer(s, pc, p);
        return;
    }
    const int32_t player = WheelPlayer(c);
    if (player >= 0)
        RebuildPlayer(s, c, player);
}

// Uses the character's own player number, so a rider that borrows a wheel through WheelPlayer
// chooses nothing here.
void SpellWheel_Choose(CharacterInstance* c)
{
    SpellSelectorObject* s = gSpellSelector;
    const int32_t player = c ? c->playerIndex : -1;
    // A selection other than the game's (a menu's own) chooses no spell.
    if (!s || gSpellSelect != &s->select || (player != 0 && player != 1))
        return;
    c->castBolt = -1;
    const int32_t slot = s->select.group[player];
    if (SpecialAims(c)) {
        SetSelection(c, slot, slot == 2 ? 23 : 0);
        return;
    }
    if (slot < 0 || slot >= kWheelSlots || !SpellSelect_IsGroupUsable(&s->select, player, slot)) {
        SetSelection(c, -1, -1);
        return;
    }
    const int32_t entrySpell = s->entrySpells[player][slot];
    // The mask may have changed since the entry was filled. If it no longer has the entry's spell,
    // the search goes on from the character's last selection within the same slot.
    const int32_t spell = SpellMask_Allows(Character_AllowedSpells(c), entrySpell)
                              ? entrySpell
                              : SpellGroup_NextSpell(c, slot, c->selectedShopEntry, 1, 1);
    SetSelection(c, slot, spell);
    // The selection's particle effect is the level effect table's; the game names none for it.
}

void SpellWheel_RefreshEntries(CharacterInstance* c)
{
    SpellSelectorObject* s = gSpellSelector;
    const int32_t player = WheelPlayer(c);
    if (!s || player < 0 || !gSpellWheel.shown || !Designated(c, gSpellWheel.designated))
        return;
    if (gSpellWheel.refresh) {
        for (int32_t i = 0; i < kWheelSlots; ++i) {
            WheelEntry& e = s->wheels[player][i];
            if (e.state == kWheelEmpty)
                continue;
            // Each call with the refresh switch on moves a filled entry one step along its group.
            // With 26 and 27 both allowed, slot 3 goes from 26 to 27 and back to 26 on the next
            // call.
            const int32_t spell = SpellGroup_NextSpell(c, i, s->entrySpells[player][i], 1, 1);
            s->entrySpells[player][i] = static_cast<int8_t>(spell);
            const uint8_t icon = spell >= 0 && spell < kSpellCount ? gSpells[spell].icon : kDefaultWheel[i].icon;
            e.icon = Special(c) && spell < 0 && i == 1 ? kWheelSpecialEmptyIcon : SpellIcon_ForCharacter(c, icon);
            e.state = (gSpellWheel.highlightBits >> i & 1) ? kWheelHighlighted : kWheelNormal;
        }
        PublishWheel(s, player);
    }
    const int32_t slot = Character_SelectedSlot(c);
    if (gSpellWheel.keepSelection && slot >= 0)
        c->selectedShopEntry = static_cast<int16_t>(SpellGroup_NextSpell(c, slot, c->selectedShopEntry, 1, 1));
}

void SpellWheel_SetHighlighted(int32_t slot, int32_t on)
{
    if (!gSpellSelector || !gSpellWheel.shown || slot < 0 || slot >= kWheelSlots)
        return;
    const uint8_t bit = static_cast<uint8_t>(1u << slot);
    gSpellWheel.highlightBits = on ? (gSpellWheel.highlightBits | bit) : (gSpellWheel.highlightBits & ~bit);
    // The highlight bits are common to both players, so both wheels are rebuilt.
    SpellWheel_Rebuild(nullptr);
}

void Character_ResetSpellState(CharacterInstance* c)
{
    if (!c)
        return;
    c->spellStepBits &= static_cast<uint8_t>(~(kSpellStepCasting | kSpellStepLight));
    // The lesson state, the second forms and the hero's special form revert through their own
    // actions (the cloak takes itself off in the Cloaked action); none is kept here to revert.
}

void Character_SpellAction(CharacterInstance* c, int32_t kind)
{
    const int32_t player = c ? c->playerIndex : -1;
    if (!gSpellSelector || (player != 0 && player != 1))
        return;
    // Set for any action kind, kSpellActionNone included. SpellWheel_CharacterUpdate clears it
    // again at the start of the next update.
    c->spellStepBits |= kSpellStepCasting;
    const uint64_t allowed = Character_AllowedSpells(c);
    const bool designated = Designated(c, gSpellWheel.designated);
    if (kind == kSpellActionForm) {
        // The hero's special form is the cloak.
        if (HeroLike(c->typeId, Params(c)) && SpellMask_Allows(allowed, 21) && !designated && Character_CanCloak(c))
            Character_StartCloak(c, true, false);
    } else if (kind == kSpellActionLight) {
        if (SpellMask_Allows(allowed, 26) && !designated) {
            c->spellStepBits |= kSpellStepLight;
            Character_ToggleWandLight(c);
        }
    }
}

void SpellWheel_CharacterUpdate(CharacterInstance* c)
{
    SpellSelectorObject* s = gSpellSelector;
    const int32_t player = c ? c->playerIndex : -1;
    if (!s || (player != 0 && player != 1))
        return;
    // The reset comes before the action, so the step bits describe this update alone. If spells
    // are off, the function leaves before the pending action is taken, and the request waits.
    Character_ResetSpellState(c);
    if (gSpellWheel.spellsOff && !Special(c))
        return;
    // The pending action is asked for once.
    const int32_t kind = s->pendingAction[player];
    // Cleared before the action runs, so one request is carried out once, even if the character
    // may not perform it.
    s->pendingAction[player] = kSpellActionNone;
    Character_SpellAction(c, kind);
}

void SpellWheel_SpecialTypeAim(CharacterInstance* c)
{
    if (!gSpellSelector || !SpecialAims(c) || c->typeBlock.action.id != -1)
        return;
    // The aim kind follows the slot (0x80000 on slot 1, 0x100000 otherwise); the aim objects
    // are the shooting controller's, which keeps no marker per kind for this type.
}
