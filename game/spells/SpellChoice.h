#pragma once

// Which bolt a character casts: the weighted pick over its spell bits, the
// fixed bolt of each spell-wheel slot, the cast animation with its combo,
// and what a landing bolt does.

#include <cstdint>

struct CharacterInstance;
struct BoltType;
class BlowUp;

// Bolt ids bound by name at load time (-1: the bolt is absent).
struct SpellBoltIds {
    int32_t generic = -1; // "magic"
    int32_t blasting = -1;
    int32_t levitation = -1;
    int32_t snareBurning = -1;
    int32_t pixie = -1;
    int32_t wardrobe = -1;
    int32_t wraith = -1;
    int32_t killing = -1;
    int32_t freeze = -1; // "freeze"
    int32_t crossbow = -1; // "crossbow"
};
extern SpellBoltIds gSpellBolts;

// What the spell rules read of the shop and the character types bound by name at load time (-1: the
// type is absent); the characters' animations are their own (ActionAsk_HasAnim, ActionAsk_AnimLength).
struct SpellServices {
    uint8_t shopSetUp = 0;
    int16_t broomType = -1;
    int16_t heroType = -1;
    // The wardrobe creatures' default form, and the special forms the bolts name by role.
    int16_t defaultForm = -1;
    int16_t wraithTypes[3] = {-1, -1, -1};
    int16_t snarePlantTypes[2] = {-1, -1};
    int16_t pixieType = -1;
    int16_t servantType = -1; // the elf servant
};
extern SpellServices gSpellServices;
// A shop entry's spell-wheel slot (-1 none), its bolt (the spell record's data word, -1 none), the
// entry bound to a bought-spell bit (-1 none) and the alternate (item) ability bits of what the
// character holds.
int32_t Spell_EntryWheelSlot(int32_t entry);
int32_t Spell_EntryBolt(int32_t entry);
int32_t Spell_EntryForBoughtBit(int32_t bit);
uint32_t Spell_ItemAbilities(const CharacterInstance* character);

enum SpellTargetRole : int32_t {
    kRolePlain,
    kRoleWraith,
    kRoleSnarePlant,
    kRolePixie,
    kRoleWardrobeCreature,
};
// A target character's role for the special bolts: its type among the special forms, then a
// creature a wardrobe let out, else plain.
int32_t Spell_TargetRole(const CharacterInstance* target);

// A target record of the targeting lists.
struct SpellTarget {
    void* object = nullptr;
    uint8_t kind = 0;        // 4 bits
    uint8_t flags = 0;       // bit 6: spellable
    uint8_t boltChoice = 0;
    uint8_t protectedForm = 0; // a full character that is transformed or has attribute T
    uint8_t fullCharacter = 0; // a character target (kind 2) that is a full character
};
constexpr uint8_t kTargetSpellable = 0x40;

// The live bolt as the impact hook sees it.
struct SpellBoltRecord {
    int32_t type = -1;
    CharacterInstance* source = nullptr;
    uint32_t hitFlags = 0;
    float impact[3] = {};
    uint32_t boltFlags = 0; // bit 0 breaks type-0x100 objects, bit 2 type-0x8000 objects
};

// The character that really casts for this one: the rider that took it over (or controls its
// mind), else the character itself (null for null).
CharacterInstance* Spell_GetController(CharacterInstance* character);

// The bolt a character casts without a target choice (-1 for none).
int32_t Spell_ChooseForNonPlayer(CharacterInstance* character);
int32_t Spell_PickWeighted(CharacterInstance* character, const SpellTarget* target);
// The bolt a character casts at a target record (null: no target); sets the HUD spell index.
int32_t Spell_ChooseForTarget(CharacterInstance* caster, const SpellTarget* target);
int32_t Spell_ChooseCastAnimation(CharacterInstance* character, int32_t proposed, int32_t bolt);
int32_t Bolt_OnImpact(SpellBoltRecord* bolt);
// A bolt without a source, or from a player or a player's ride, is a player's.
int32_t Bolt_FromPlayer(const SpellBoltRecord* bolt);
// Whether a landing bolt's effect applies to the character (the special bolts on their forms).
int32_t Bolt_AppliesEffect(CharacterInstance* character, const SpellBoltRecord* bolt, const BoltType* type);
// A destroyable object hit by a bolt: 1 when the bolt is used (a non-player's bolt without a hit).
int32_t BlowUp_BoltHit(void* manager, BlowUp* object, const SpellBoltRecord* bolt);

// The cast animations bound at game start and the character's default one.
struct CastAnimations {
    int32_t wraith = -1;
    int32_t levitation = -1;
    int32_t light = -1;
};
extern CastAnimations gCastAnimations;
// The default cast animation of a character (the spell interface's answer).
extern int32_t (*gDefaultCastAnimation)(const CharacterInstance* character);
// Whether the groundskeeper with item bit 19 keeps its plain cast.
extern int32_t (*gKeepsPlainCast)(const CharacterInstance* character);

// The further bolts the character rules name by role (-1: absent).
struct SpellReactionBolts {
    int32_t invisibility = -1;
    int32_t disguise = -1;
    int32_t jinx[6] = {-1, -1, -1, -1, -1, -1}; // colour, hair, scalping, antler, herb, insect
    int32_t binding = -1;
    int32_t disarming = -1;
    int32_t stunning = -1;
    int32_t transform = -1;
    int32_t fire = -1;
    int32_t web = -1;
};
extern SpellReactionBolts gReactionBolts;

// The character types the bolt reactions name, bound by name at load time (-1: absent).
struct BoltReactionServices {
    // The types the jinx bolts never reach (the shark and werewolf forms, the groundskeeper).
    int16_t jinxProofTypes[3] = {-1, -1, -1};
    int16_t plantType = -1;
    int16_t darkFollowerType = -1;
};
extern BoltReactionServices gBoltReactions;

// Set when a player form's spell is not bought yet: its bolts lose their power flag.
extern uint8_t gSpellMissing;
constexpr uint32_t kBoltHitLock = 1u << 28;
constexpr uint32_t kBoltPower = 1u << 20;

// Whether the bolt (its record's type when one is given) may affect the character.
int32_t Bolt_AffectsCharacter(CharacterInstance* character, int32_t bolt, const SpellBoltRecord* record);
// A bolt reaching a character: 1 when it hits (the hit taken, the knock), 0 when it passes.
int32_t Bolt_HitCharacter(CharacterInstance* character, SpellBoltRecord* bolt, int32_t boltId);
