/*
 * Maps potion names to effects and applies an effect to the character that drinks one.
 * Potion_ClassifyType has to run on a record first, because it stores the start and end routines
 * there and Potion_Drunk does nothing without a start routine. Potion_Drunk then fetches the
 * type's PotionObject and passes it to the start routine, which keeps it and a running time on the
 * character. Ageing, invisibility and transfiguration work through a magic effect, super strength
 * through an action and its animation, and the disguise through the character choice menu.
 */
#include "game/actions/PotionEffects.h"

#include "game/actions/ActionAsks.h"

#include "game/characters/MagicEffects.h"
#include "game/actions/MagicAnims.h"
#include "game/actions/Transformations.h"
#include "game/characters/CharacterAnimation.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/hub/CharSelect.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/WorldLoad.h"
#include "game/basics/GameMaths.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/framework/MenuStack.h"

#include <cctype>
#include <cstring>

// Its header's idle constant differs in width from the character animation layer's.
void Character_SetAction(CharActionBlock* block, int16_t actionId);

PotionParticleList gPotionParticles;

namespace {

constexpr size_t kNameField = sizeof(PotionRecord{}.name);

// A name may fill its whole field with no terminating zero, so the count stops at the field's end.
size_t NameLength(const char* name) { return strnlen(name, kNameField); }

// Case matters here. The lengths are compared first, so memcmp reads no further than the name
// itself.
bool NameIs(const PotionRecord* r, const char* word)
{
    const size_t n = std::strlen(word);
    return NameLength(r->name) == n && std::memcmp(r->name, word, n) == 0;
}

// Finds the word anywhere in the name, ignoring case: "OldGUISEBREW" matches "Guisebrew" at
// position 3. A word longer than the name never enters the loop.
bool NameHas(const PotionRecord* r, const char* word)
{
    const size_t n = std::strlen(word), length = NameLength(r->name);
    for (size_t at = 0; at + n <= length; ++at) {
        size_t i = 0;
        // The casts matter because tolower is undefined for negative values, which a plain char
        // above 127 can hold.
        while (i < n && std::tolower(uint8_t(r->name[at + i])) == std::tolower(uint8_t(word[i])))
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

bool Transforming(const CharacterInstance* c) { return (c->takeOverState & 0xC0u) != 0; }

void ResetIdle(CharacterInstance* c)
{
    Character_SetIdleAnim(c, 1, kAnimIdle);
}

void Restore(CharacterInstance* c) { TakeOver_RestoreCharacter(c); }

void StartMagic(CharacterInstance* c, PotionObject* potion, uint8_t kind)
{
    c->potionEffect = potion;
    c->potionTime = Potion_Duration(potion);
    Character_ApplyMagicEffect(c, nullptr, kind, 10.0f);
}

} // namespace

void Potion_ClassifyType(PotionRecord* r)
{
    if (!r)
        return;
    struct Rule {
        const char* word;
        bool exact;
        int32_t type;
        void (*start)(CharacterInstance*, PotionObject*);
        void (*end)(CharacterInstance*, PotionObject*);
        // When false, the record's routine pointers are left as they were. That differs from a
        // null routine in a rule with true, which overwrites the pointer, as Transfiguration does
        // with its end routine.
        bool routines;
    };
    static const Rule kRules[] = {
        {"Transfiguration", true, kPotionTransfiguration, Potion_StartTransfiguration, nullptr, true},
        {"SuperStrength", true, kPotionSuperStrength, Potion_StartSuperStrength, Potion_EndSuperStrength, true},
        {"Ageing", true, kPotionAgeing, Potion_StartAgeing, Potion_EndAgeing, true},
        {"Invisibility", true, kPotionInvisibility, Potion_StartInvisibility, Potion_EndInvisibility, true},
        {"Guisebrew", false, kPotionDisguise, Potion_StartDisguise, Potion_EndDisguise, true},
        {"Explode", false, kPotionExplode, nullptr, nullptr, false},
    };
    // The first matching rule wins, so order matters if a new word can occur in the same name as
    // another.
    for (const Rule& rule : kRules)
        if (rule.exact ? NameIs(r, rule.word) : NameHas(r, rule.word)) {
            r->abilityId = rule.type;
            if (rule.routines) {
                r->startRoutine = rule.start;
                r->endRoutine = rule.end;
            }
            return;
        }
    r->abilityId = kPotionPlain;
}

float Potion_Duration(const PotionObject* potion)
{
    if (!potion)
        return kPotionFallbackTime;
    // Any own duration other than 0 hides the type's time, even a negative one: own 0 with a type
    // time of 12 gives 12, but own -5 gives the fallback 30.
    const float t = potion->duration != 0.0f ? potion->duration : potion->type ? potion->type->time : 0.0f;
    return t > 0.0f ? t : kPotionFallbackTime;
}

void Potion_StartSuperStrength(CharacterInstance* c, PotionObject* potion)
{
    if (!c || !potion)
        return;
    c->potionEffect = potion;
    c->potionTime = Potion_Duration(potion);
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, kActionPotionTransformation);
    a.animation = kAnimSuperStrength;
    Magic_PlayNow(c, kAnimSuperStrength);
    // Both timers take the animation's length, not the potion's: a one-second animation gives 1
    // here while potionTime may be 30.
    a.timer = a.remaining = Magic_AnimLength(c, kAnimSuperStrength, 1);
}

void Potion_StartAgeing(CharacterInstance* c, PotionObject* potion)
{
    if (c && potion)
        StartMagic(c, potion, kMagicAgeing);
}

void Potion_StartInvisibility(CharacterInstance* c, PotionObject* potion)
{
    if (c && potion)
        StartMagic(c, potion, kMagicInvisible);
}

void Potion_StartTransfiguration(CharacterInstance* c, PotionObject* potion)
{
    if (c && potion)
        StartMagic(c, potion, kMagicFrog);
}

void Potion_StartDisguise(CharacterInstance* c, PotionObject* potion)
{
    if (!c || !potion)
        return;
    // The disguise works only while no area is current. Otherwise the drink changes nothing, and
    // an earlier potion effect stays on the character.
    if (gCurrentAreaIndex != -1)
        return;
    // Transformed players that are not active are put back first, then the drinker whether active
    // or not. This comes before Players_RecordChoices, so the choices are recorded after the
    // restoring.
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        CharacterInstance* p = ActionAsk_PlayerSlot(slot);
        if (p && Transforming(p) && !(p->stateFlags & kCharActive))
            Restore(p);
    }
    if (Transforming(c))
        Restore(c);
    c->secondFlags |= kSecondFlagChoicePending;
    Players_RecordChoices(1);
    CharSelect_Open(-1, -1, -1);
    Menu_Push(kCharChoiceMenu, -1);
    Game_SetLoading(1);
    c->potionEffect = potion;
    // The potion object's own duration is not consulted for a disguise.
    c->potionTime = kMagicForever;
}

void Potion_EndSuperStrength(CharacterInstance* c, PotionObject* potion)
{
    if (!c || !potion)
        return;
    c->potionEffect = nullptr;
    c->potionTime = 0.0f;
    ResetIdle(c);
}

void Potion_EndAgeing(CharacterInstance* c, PotionObject* potion)
{
    if (!c || !potion)
        return;
    c->controlWord &= ~kControlAged;
    c->potionEffect = nullptr;
    c->potionTime = 0.0f;
    // Clears every shown-part bit, while the next step adds just the ageing bit and keeps the
    // other hidden parts.
    c->partsShown = 0;
    c->partsHidden |= kPartAgeing;
    ResetIdle(c);
}

void Potion_EndInvisibility(CharacterInstance* c, PotionObject* potion)
{
    if (!c || !potion)
        return;
    c->potionEffect = nullptr;
    c->potionTime = 0.0f;
    c->magicEffectTime = 0.0f;
    // Only these three bits change; the rest of the visibility state is kept. Unlike the super
    // strength and ageing ends, this one leaves the animation alone.
    c->invisibility = (c->invisibility | kVisibleShown) & ~(kVisibleFading | kVisibleInvisible);
    c->cloakFade = 0.0f;
}

// Ending a disguise leaves potionEffect and potionTime as the start routine set them.
void Potion_EndDisguise(CharacterInstance*, PotionObject*) {}

PotionObject* Potion_ObjectOf(PotionRecord* type)
{
    // Static storage keeps the returned pointers valid after the call, which matters because
    // characters hold them in potionEffect.
    static PotionObject objects[kPotionRecords];
    if (!type)
        return nullptr;
    // The record's address is the key. Looking for it before claiming a free object keeps a type
    // from getting a second one.
    for (PotionObject& o : objects)
        if (o.type == type)
            return &o;
    for (PotionObject& o : objects)
        if (!o.type) {
            o.type = type;
            return &o;
        }
    return nullptr;
}

void Potion_Drunk(CharacterInstance* c, PotionRecord* type)
{
    // A record whose start routine is null, such as one classified as plain with no routine set
    // before, ends here without any effect.
    if (!c || !type || !type->startRoutine)
        return;
    if (PotionObject* potion = Potion_ObjectOf(type))
        type->startRoutine(c, potion);
}
