/*
 * Builds the 64-bit ability mask in each listed character's parameters, then answers from it, the
 * character's items and the current world what that character may do with spells. The definition
 * and door passes only add bits, whereas the year rules clear some bits and grant them again from
 * the story year, the shop and the character's role. The masks belong to the character list entry,
 * so instances that share an entry share its abilities. The role ids in gAbilityRoles and the
 * level and area pointers there steer both the year rules and the later per-character checks.
 */
#include "game/characters/AbilityRules.h"
#include "game/spells/SpellModeSteps.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "game/items/ItemSlots.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/app/PlayModes.h"
#include "game/shop/ShopRules.h"
#include "game/progress/StoryYears.h"

// Group 0 holds bits 1 to 19, group 1 bits 20 to 22, group 2 bits 23 to 25 and group 3 bits 26 and
// 27; the last four groups have one bit each, 28 to 31.
const uint64_t kSpellGroupMasks[8] = {0xFFFFE, 0x00700000, 0x03800000, 0x0C000000,
    uint64_t{1} << 28, uint64_t{1} << 29, uint64_t{1} << 30, uint64_t{1} << 31};

AbilityRoles gAbilityRoles;
YearFlags gYearFlags;
int32_t gSecurityDoorIndex[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
uint64_t gAbilityBitsInUse = 0;
int32_t (*gItemTypeByteByName)(const char* name) = nullptr;
SpellUseServices gSpellUse;
DefaultAbilityIds gDefaultAbilityIds;
bool (*gCharDefAbilityBytes)(int32_t id, CharDefAbilityBytes* out) = nullptr;

namespace {

constexpr uint64_t Bit(int n) { return uint64_t{1} << n; }

// Every spell group but group 1 (the wand spells granted by the wand rules).
constexpr uint64_t kGroupsButWand = 0xFFFFE | 0x03800000 | 0x0C000000 | 0xF0000000ull;

// The second word holds the high half, so bit 33 of the mask is bit 1 of abilities[1]. SetMask
// must split it the same way.
uint64_t Mask(const CharacterParams* p) { return uint64_t{p->abilities[1]} << 32 | p->abilities[0]; }
void SetMask(CharacterParams* p, uint64_t m)
{
    p->abilities[0] = static_cast<uint32_t>(m);
    p->abilities[1] = static_cast<uint32_t>(m >> 32);
}

// A negative role matches nobody. Without that test, an unset role of -1 would match the -1 that
// Id gives for a character without an entry.
bool Is(int16_t id, int16_t role) { return role >= 0 && id == role; }

// Compares addresses, so the world's level must point into gLevels itself; a copy of the record
// would not match. Negative slots and slots past the end match nothing.
bool IsLevelSlot(const WorldInfo* w, int32_t slot)
{
    return w && w->level && slot >= 0 && gLevels && slot < gLevelCount && w->level == &gLevels[slot];
}

// The index wraps at 32 and only bits 0 to 15 count: index 33 tests bit 1, index 20 answers false,
// and -1 is refused.
bool DoorBit(uint16_t mask, int32_t index)
{
    const int32_t bit = index & 31;
    return index >= 0 && bit < 16 && (mask >> bit & 1);
}

const CharacterParams* ParamsOf(int16_t id)
{
    return gCharList && id >= 0 && id < gCharListCount ? gCharList[id].params : nullptr;
}

} // namespace

uint64_t Character_GetSpellAbilities(const CharacterInstance* c)
{
    const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
    return p ? Mask(p) : 0;
}

// Must run before the ids are compared, which is why CharDefs_DeriveAbilityMask calls it first.
void DefaultAbilities_Lookup()
{
    gDefaultAbilityIds.noDoor = CharList_FindByName("NoDoor");
    gDefaultAbilityIds.loveHearts = CharList_FindByName("LoveHearts");
    gAbilityBitsInUse |= kDefaultAbilityFilter;
}

// Only sets bits on top of what the parameters already hold, so running it again adds nothing new
// for unchanged definitions but never takes a bit back either.
void CharDefs_DeriveAbilityMask()
{
    DefaultAbilities_Lookup();
    const DefaultAbilityIds& ids = gDefaultAbilityIds;
    for (int32_t i = 0; gCharList && i < gCharListCount; ++i) {
        const CharListEntry& e = gCharList[i];
        CharacterParams* p = e.params;
        if (!p || (e.listFlags & kListNoAbilityRules))
            continue;
        const uint32_t f = e.definitionFlags;
        CharDefAbilityBytes b;
        // When the reader reports failure, the bytes are cleared so that anything it half wrote
        // grants no ability.
        if (gCharDefAbilityBytes && !gCharDefAbilityBytes(e.id, &b))
            b = CharDefAbilityBytes{};
        uint64_t m = Mask(p);
        if (f & 0x400000)
            m |= 0x100;
        if (f & 0x4000000)
            m |= 0x200;
        if (f & 0x800000)
            m |= 0x400;
        if (b.flagByte3 & 0x4)
            m |= 0x800;
        if (b.thresholds < 0)
            m |= 0x4000;
        if (b.flagByte3 & 0x40)
            m |= 0x80;
        if (b.optionByte0 & 0x4)
            m |= 0x1;
        if (ids.noDoor >= 0 && e.id == ids.noDoor)
            m |= 0x20000;
        if (ids.loveHearts >= 0 && e.id == ids.loveHearts)
            m |= 0x10000;
        SetMask(p, m);
    }
}

void CharDefs_ApplyDoorAbilities()
{
    // The kDoorType constants used in kDoorGrants index the array filled from these names, so the
    // order of the names has to agree with those constants.
    static const char* const kDoorNames[9] = {"SerpentSpeech", "Snake", "Hourwinder", "Thalwick", "Orlenbrook",
        "Pennistone", "Morvaine", "Boy", "Girl"};
    for (int i = 0; i < 9; ++i)
        gSecurityDoorIndex[i] = SecurityDoorType_FindByName(kDoorNames[i]);
    const int32_t key = gItemTypeByteByName ? gItemTypeByteByName("BrasskinKey") : -1;
    const int32_t book = gItemTypeByteByName ? gItemTypeByteByName("book") : -1;
    // Marks bits 0 to 56 as in use.
    gAbilityBitsInUse |= Bit(57) - 1;
    struct DoorGrant {
        int32_t door;
        int bit;
    };
    const DoorGrant kDoorGrants[] = {{kDoorTypeHouse1, 50}, {kDoorTypeHouse1 + 3, 51}, {kDoorTypeHouse1 + 1, 52},
        {kDoorTypeHouse1 + 2, 53}, {kDoorTypeTimeDevice, 36}, {kDoorTypeSerpentSpeech, 35}};
    for (int32_t i = 0; gCharList && i < gCharListCount; ++i) {
        CharacterParams* p = gCharList[i].params;
        if (!p || (gCharList[i].listFlags & kListNoAbilityRules))
            continue;
        uint64_t m = Mask(p);
        if (p->attributeP & 0x80)
            m |= Bit(44);
        // Both item types are -1 when no reader is installed, and the sign tests then keep bits 45
        // and 46 from being granted.
        for (uint16_t item : p->defaultItems) {
            if (key >= 0 && item == key)
                m |= Bit(45);
            if (book >= 0 && item == book)
                m |= Bit(46);
        }
        if (p->attributeQ & 0x02)
            m |= Bit(47);
        // One of the two bits is added for every character handled here, so none is left without
        // either.
        m |= (p->attributeP & 0x02) ? Bit(49) : Bit(48);
        for (const DoorGrant& g : kDoorGrants)
            if (DoorBit(p->securityAccess, gSecurityDoorIndex[g.door]))
                m |= Bit(g.bit);
        SetMask(p, m);
    }
}

// Works in two stages: first the year decides the friend, hero and builder flags in gYearFlags,
// then each character's mask is rebuilt from those flags, its rule flags and its role. It has to
// run again when the world, the purchases or the replay flag change, since the masks keep the last
// result.
void Abilities_ApplyYearRules(WorldInfo* world)
{
    YearFlags& f = gYearFlags;
    const AbilityRoles& r = gAbilityRoles;
    const AreaRecord* area = world ? world->area : nullptr;
    const LevelRecord* level = world ? world->level : nullptr;
    const bool builderLevel = level && (level->flags2 & kLevel2BuiltByBuilder);
    const bool storyPlay = Game_IsPlainPlay() != 0;
    int32_t year = Story_GetCurrentYear(world, nullptr);
    // In a replay the level's own year replaces the story's. yearIndex counts from zero, so index
    // 2 gives year 3, which turns the second friend on. Hubs, builder levels and areas with bit
    // 0x02 keep the story year.
    if (f.replay && world && !(area && (area->areaBits & 0x02)) && level && !builderLevel &&
        !(level->flags & kLevelHub) && world->yearIndex <= 3)
        year = world->yearIndex + 1;

    f.builderMode = builderLevel ? 1 : 0;
    if (builderLevel) {
        f.firstFriend = f.secondFriend = f.hero = 1;
    } else if (year <= 0) {
        f.firstFriend = f.secondFriend = f.hero = area ? 0 : 1;
    } else {
        if (storyPlay) {
            // The first friend is withdrawn after year 3, and already in that year's listed
            // corridors and areas. The null test in the loop keeps an empty area slot from
            // matching a world that has no area.
            bool closing = year > 3 || IsLevelSlot(world, r.year3Corridors[0]) || IsLevelSlot(world, r.year3Corridors[1]);
            for (const AreaRecord* a : r.year3ClosingAreas)
                closing = closing || (a && a == area);
            f.firstFriend = closing ? 0 : 1;
        } else {
            f.firstFriend = SpellShop_IsBought(23);
        }
        f.secondFriend = year >= 3 ? 1 : 0;
        f.hero = year >= 2 || SpellShop_IsBought(21) ? 1 : 0;
    }
    const bool hubTest = area ? (area->areaBits & 0x02) || (area->flags & (kAreaHub | (1u << 24)))
                              : !world || world->loaded == 0;

    // Collects the bits that must be bought and are not. It stays empty when all spells are
    // allowed, and the limit of 64 keeps the shift defined.
    uint64_t unbought = 0;
    if (!gShopRules.allSpells) {
        const uint64_t bought = BoughtSpells_Get();
        for (const ShopEntryRule& e : gShopRules.entries)
            if (e.mustBuy && e.bit < 64 && !(bought >> e.bit & 1))
                unbought |= Bit(e.bit);
    }

    for (int32_t i = 0; gCharList && i < gCharListCount; ++i) {
        CharacterParams* p = gCharList[i].params;
        if (!p || (gCharList[i].listFlags & kListNoAbilityRules) || p->noSpellRules || p->wandMarker < 0)
            continue;
        const int16_t id = static_cast<int16_t>(gCharList[i].id);
        // These four bits are worked out afresh on each run, so a friend or hero bit from an
        // earlier world does not linger.
        uint64_t m = Mask(p) & ~(Bit(20) | Bit(21) | Bit(33) | Bit(56));
        if (f.builderMode)
            m |= Bit(33);
        uint64_t grant = 0;
        // Characters with kRuleShopSpells keep their stored groups and skip the shop filter. For
        // the others the groups are wiped, including bits 7 to 17 set by
        // CharDefs_DeriveAbilityMask, and come back only through grant.
        if (!(p->ruleFlags & kRuleShopSpells)) {
            m &= ~(kGroupsButWand | kExtraAbilityBits);
            if (!(p->ruleFlags & kRuleEverySpellGroup)) {
                if (Is(id, r.groundskeeper) || Is(id, r.ghostGirl) || Is(id, r.headmistress))
                    grant = Bit(0) | Bit(23);
                else if (Is(id, r.elfServant))
                    grant = Bit(23);
            } else {
                grant = kGroupsButWand | kExtraAbilityBits | Bit(55);
            }
            if (!(p->ruleFlags & kRuleExtraBits))
                grant &= ~kExtraAbilityBits;
            else
                grant |= kGroupsButWand | kExtraAbilityBits | Bit(54) | Bit(55);
            // Filters only the grant, so bits added to the mask directly, such as 20, 21 and 56,
            // do not depend on purchases. Bit 54 for the villain teachers is added after this and
            // needs no purchase either.
            grant &= ~unbought;
        }
        if (Is(id, r.villainTeachers[0]) || Is(id, r.villainTeachers[1]))
            grant = (grant | Bit(54)) & ~kExtraAbilityBits;
        if (Is(id, r.traitor))
            grant &= ~Bit(22);
        if (Is(id, r.youngDarkWizard) && storyPlay &&
            (IsLevelSlot(world, r.year2Flashbacks[0]) || IsLevelSlot(world, r.year2Flashbacks[1])))
            grant &= ~(kExtraAbilityBits | Bit(54));
        // The hero is recognised by id or by role 4 and gets bit 21; the linked-character rules
        // below are for the others.
        const bool hero = Is(id, r.hero) || p->role == 4;
        if (hero && f.hero)
            m |= Bit(21);
        if (!hero && p->linkedCharacter != -1) {
            if (Is(id, r.firstFriend) || p->role == 6) {
                if (f.firstFriend)
                    m |= Bit(20) | Bit(56);
            } else if (Is(id, r.secondFriend) || p->role == 5) {
                if (f.secondFriend)
                    m |= Bit(20) | Bit(56);
            } else if (Is(id, r.werewolfTeacher) || Is(id, r.prisonerForms[0]) || Is(id, r.prisonerForms[1])) {
                // These characters get bit 20 outside plain play or where hubTest holds, and never
                // bit 56 from this chain.
                if (!storyPlay || hubTest)
                    m |= Bit(20);
            } else {
                // Other linked characters always get bit 20, but bit 56 depends on a rule flag of
                // the character they link to, not on their own.
                m |= Bit(20);
                const CharacterParams* linked = ParamsOf(p->linkedCharacter);
                if (linked && (linked->ruleFlags & kRuleLinkedCharacter))
                    m |= Bit(56);
            }
        }
        m |= grant;
        // Comes after the grant is merged, because a grant of the spell groups contains bit 24 and
        // would otherwise bring it back.
        if (f.builderMode)
            m &= ~Bit(24);
        SetMask(p, m);
    }
}

// Mirrors spell mode 3 into bit 0x40 of the spell state, so it must be called after the mode
// changes. It returns the whole updated state, or 0 for null.
uint32_t Character_UpdateWandLightFlag(CharacterInstance* c)
{
    if (!c)
        return 0;
    if (c->spellMode == 3)
        c->spellState |= 0x40;
    else
        c->spellState &= ~0x40u;
    return c->spellState;
}

bool Character_MayLightWand(CharacterInstance* c) { return c != nullptr; }

namespace {

constexpr uint32_t kRuleSpellBits = kRuleShopSpells | kRuleEverySpellGroup | kRuleExtraBits;
constexpr int32_t kTransformPotion = 16;
constexpr int32_t kLevitationLesson = 23;

const CharacterParams* Params(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }
int16_t Id(const CharacterInstance* c) { return c->entry ? static_cast<int16_t>(c->entry->id) : -1; }
// Keeps the low 32 bits of the ability mask, which is enough for the bits 10 and 19 tested below.
uint32_t Items(const CharacterInstance* c)
{
    return static_cast<uint32_t>(Character_GetAbilityMask(const_cast<CharacterInstance*>(c)));
}
bool Potion(const CharacterInstance* c)
{
    return Character_GetTransformKind(c) == kTransformPotion;
}
bool InPrologue()
{
    const WorldInfo* w = gCurrentWorld;
    // The test for a null area stops an unset prologue area from matching a world without one.
    return w && w->area && w->area == gAbilityRoles.prologueArea && Game_IsPlainPlay();
}

// A character the spell rules apply to at all.
bool SpellUser(const CharacterInstance* c, const CharacterParams* p)
{
    const AbilityRoles& r = gAbilityRoles;
    const int16_t id = Id(c);
    return p && !(c->entry->listFlags & kListNoAbilityRules) && p->wandMarker >= 0 && !p->noSpellRules &&
           !Is(id, r.elfServant) && !Is(id, r.ghostGirl) && !Is(id, r.headmistress);
}

} // namespace

// The groundskeeper is settled by item bit 19 alone, before the rule flags and the mask are looked
// at. Without a current area the answer is 1 once the rule flags and the potion test pass, even if
// bit 23 is missing.
int32_t Character_CanUseSpellNow(const CharacterInstance* c)
{
    const CharacterParams* p = c ? Params(c) : nullptr;
    if (!p || !SpellUser(c, p))
        return 0;
    if (Is(Id(c), gAbilityRoles.groundskeeper))
        return (Items(c) >> 19) & 1;
    if (!(p->ruleFlags & kRuleSpellBits) || Potion(c))
        return 0;
    if (!gCurrentWorld || !gCurrentWorld->area)
        return 1;
    if (InPrologue())
        return 0;
    return (Mask(p) >> 23 & 1) && gShopRules.lesson != kLevitationLesson ? 1 : 0;
}

// Only kinds 0, 3, 5, 6, 32 and 35 are restricted, and only for characters with a player index of
// 0 or more. Kind 35 rests on item bit 10, while the others need bit 23 of the character's mask
// and no blocking action in progress.
int32_t Character_CanUseMagicTarget(const CharacterInstance* c, int32_t kind)
{
    if (!c || c->playerIndex < 0)
        return 1;
    const CharacterParams* p = Params(c);
    if (kind == 35)
        return p && !p->noSpellRules && (Items(c) >> 10 & 1) ? 1 : 0;
    if (kind != 0 && kind != 3 && kind != 5 && kind != 6 && kind != 32)
        return 1;
    if (!p || !(Mask(p) >> 23 & 1))
        return 0;
    const int16_t action = c->typeBlock.action.id;
    // A negative entry is an empty slot and blocks nothing.
    for (int16_t blocked : gSpellUse.blockingActions)
        if (blocked >= 0 && action == blocked)
            return 0;
    if (!gLevelRules.spellWheel || !SpellUser(c, p))
        return 1;
    // Where the spell wheel does not govern the character, the target stays usable. Player 0 in
    // spell mode 3 therefore gets 0 in ordinary play but 1 in the prologue; only mode 2 gives 1
    // when the wheel applies.
    if ((Is(Id(c), gAbilityRoles.groundskeeper) && !(Items(c) >> 19 & 1)) || !(p->ruleFlags & kRuleSpellBits) ||
        Potion(c) || InPrologue() || gShopRules.lesson == kLevitationLesson)
        return 1;
    // The spell-wheel state keeps no cooldown of its own: a player's wait is always over.
    if (c->playerIndex == 0 || c->playerIndex == 1)
        return c->spellMode == 2 ? 1 : 0;
    return 1;
}

void Character_ApplyItemRules(CharacterInstance* c)
{
    if (!c)
        return;
    const AbilityRoles& r = gAbilityRoles;
    // Outside the listed levels the groundskeeper loses one item found for 0x80000, which is bit
    // 19, the bit the spell checks read for him. Each call removes at most one.
    if (r.groundskeeper >= 0 && c->typeId == r.groundskeeper) {
        bool keeps = false;
        for (int32_t slot : r.groundskeeperItemLevels)
            keeps = keeps || IsLevelSlot(gCurrentWorld, slot);
        if (!keeps)
            if (ItemSlot* best = Character_FindBestItem(c, 0x80000u, 0, 0, 0, 0))
                Character_RemoveItem(c, best, 0, 0);
    }
    // The mask is read after the removal, so the flag follows the items left. The flag is also
    // cleared when neither condition holds, so a lost item does not leave it set.
    const bool flag = (Character_GetAbilityMask(c) >> 20 & 1) || (r.elfServant >= 0 && c->typeId == r.elfServant);
    c->stateFlags = flag ? (c->stateFlags | kCharacterItemFlag) : (c->stateFlags & ~kCharacterItemFlag);
}
