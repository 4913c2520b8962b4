/*
 * Carries out what a spell does to the character it hits. A bolt's type is matched against the
 * game's bolt links to give an effect kind, and one dispatcher hands that kind to its handler,
 * which changes actions, animations, hidden parts, items or facing on the character itself.
 * Separate updates, meant to run once a frame, count the current effect's time down and a mark's
 * time up, the latter ending in an explosion. The handlers share the character's action block, so
 * a later effect can replace the action an earlier one set.
 */
#include "game/characters/MagicEffects.h"
#include "game/actions/MagicAnims.h"

#include "game/actions/Bolts.h"
#include "game/actions/BoltTypes.h"
#include "game/actions/DisabledStates.h"
#include "game/characters/HitSteps.h"
#include "game/actions/Transformations.h"
#include "game/characters/HitSteps.h"
#include "game/characters/CharacterPotions.h"
#include "game/characters/AnimationIds.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterTempChange.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/actions/ActionTypes.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/CharacterCreate.h"
#include "gameapi/framework/FrameworkRecordAccess.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/hud/WorldText.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/Cloak.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/characters/Players.h"
#include "game/combat/Blasts.h"
#include "game/actions/GameBoltLinks.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameRules.h"

#include <cmath>
#include <cstdio>

// Handlers compare a character's type with these ids; where an id may be unset, a test for zero or
// more goes with the comparison so that a negative id matches nobody.
MagicTypeIds gMagicTypeIds;

namespace {

uint32_t Random() { return Magic_Random(); }

int32_t PlayerControlled(const CharacterInstance* c)
{
    return Character_IsPlayerControlled(c);
}

int32_t HasAnim(const CharacterInstance* c, int32_t anim) { return c ? CharDef_HasAnim(c->record, anim) : 0; }

float AnimLength(const CharacterInstance* c, int32_t anim, int32_t lessBlendOut)
{
    return Magic_AnimLength(c, anim, lessBlendOut);
}

void PlayNow(CharacterInstance* c, int32_t anim) { Magic_PlayNow(c, anim); }

void Detach(CharacterInstance* c) { Character_DetachFromGizmos(c, 0); }

void ChangeEffect(CharacterInstance* c) { Magic_ChangeEffect(c); }

CharActionBlock& Action(CharacterInstance* c) { return c->typeBlock.action; }

void Block(CharacterInstance* c)
{
    Detach(c);
    Character_SetAction(&Action(c), kActionBlock);
}

// The characters' spell-hit reaction is not given: a character hit by a spell shows none.
void React(CharacterInstance* c, CharacterInstance* /*source*/, int16_t type)
{
    // Only the record of the hit is kept here: the flag and the bolt type that caused it.
    c->spellHitFlags |= kSpellHitReacted;
    c->lastSpellType = type;
}

// The spell table: link position, kind. Order is the match order.
struct SpellKind {
    int32_t position;
    uint8_t kind;
};
constexpr SpellKind kSpellKinds[] = {
    {29, kMagicDisguise}, {30, kMagicInvisible}, {22, 16}, {23, 17}, {24, 18}, {25, 19}, {4, kMagicStun},
    {1, kMagicDisarm}, {12, kMagicBinding}, {35, kMagicWeb}, {16, kMagicOutfit}, {10, kMagicStagger},
    {18, kMagicInsectHead}, {7, kMagicLevitate},
};

// Parts a head change hides, in order.
constexpr int32_t kHeadParts[] = {7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 26, 27, 30};

// One random bit picks between the two drinking animations, and the timer and the remaining time
// both start at the chosen animation's length less its blend out.
void StartDrink(CharacterInstance* c)
{
    CharActionBlock& a = Action(c);
    Character_SetAction(&a, kActionPotionTransformation);
    const int32_t anim = (Random() & 1) ? kAnimDrinkB : kAnimDrinkA;
    PlayNow(c, anim);
    a.animation = int16_t(anim);
    a.remaining = a.timer = AnimLength(c, anim, 1);
}

// The two hero types change into their own disguises, and only under player control. A character
// already in either hero disguise is left alone, and any other type gets the default one.
void Disguise(CharacterInstance* c)
{
    const MagicTypeIds& t = gMagicTypeIds;
    int32_t target = t.defaultDisguise;
    // The test on the type id keeps a character without a type from matching a hero id that is
    // also negative.
    if (c->typeId >= 0 && c->typeId == t.hero1) {
        if (!PlayerControlled(c))
            return;
        target = t.hero1Disguise;
    } else if (c->typeId >= 0 && c->typeId == t.hero2) {
        if (!PlayerControlled(c))
            return;
        target = t.hero2Disguise;
    } else if (c->typeId >= 0 && (c->typeId == t.hero1Disguise || c->typeId == t.hero2Disguise)) {
        return;
    }
    Character_StartPotionTransformation(c, target, 1, 0);
}

void Animal(CharacterInstance* c, uint8_t kind, float time)
{
    const int32_t type = kind == kMagicFrog ? gMagicTypeIds.frog : gMagicTypeIds.rat;
    // The mannequin's change is started with a time of zero, whatever time the caller gave.
    const float changeTime = (gMagicTypeIds.mannequin >= 0 && c->typeId == gMagicTypeIds.mannequin) ? 0.0f : time;
    // A refused change ends here, so neither the end hook nor the change effect is touched.
    if (!Character_StartTempChange(c, changeTime, type, 5, 0))
        return;
    // The standard change back ends it.
    if (c->tempChange)
        c->tempChange->endHook = nullptr;
    ChangeEffect(c);
}

// Each listed part is a bit in the part masks, so part 7 is 0x80. Only parts the character has are
// hidden, and the same bits go into the saved mask.
void HeadChange(CharacterInstance* c, uint8_t kind)
{
    for (int32_t n : kHeadParts) {
        const uint32_t bit = 1u << n;
        if (c->partsPresent & bit) {
            c->partsHidden |= bit;
            c->partsSaved |= bit;
        }
    }
    // The insect head lasts as long as the attacked animation less 0.3, so a length of 2.0 gives
    // 1.7; the other heads last 10.
    c->headEffectTime = kind == kMagicInsectHead ? AnimLength(c, kAnimAttacked33, 0) - 0.3f : 10.0f;
}

void Disarm(CharacterInstance* c)
{
    // Yaw counts 32768 to the half turn. A yaw of 16384 becomes a quarter turn, giving a throw of
    // 1.5 along x and nearly nothing along z.
    const float angle = float(c->yaw) * float(M_PI) / 32768.0f;
    const float velocity[3] = {1.5f * std::sin(angle), 0.0f, 1.5f * std::cos(angle)};
    // The held slot in the hand is dropped with a throw; with empty hands the character blocks.
    const ItemSlot* held = Character_GetHeldItem(c);
    // The slot must exist, hold an item and be in the held state; an item that is put away counts
    // as empty hands.
    if (!(held && held->item && held->state == kSlotHeld)) {
        Block(c);
        return;
    }
    Character_DropCurrentItem(c, 1, velocity);
    // Then every wand goes.
    if (const ItemType* wand = ItemType_FindByName(nullptr, "wand"))
        Character_RemoveItems(c, 1, 0, 1, uint32_t(wand->abilities), uint32_t(wand->abilities >> 32));
}

constexpr uint32_t kTypeStudent = 1u << 23; // flag word E
constexpr uint32_t kTypeTeacher = 1u << 24;
constexpr uint32_t kTypeAdult = 1u << 26;

const CharListEntry* TypeEntry(int32_t type) { return type >= 0 && type < gCharListCount ? &gCharList[type] : nullptr; }

// The level's character list, entries until the end mark, the first 64.
int32_t LevelTypes(const int32_t** out)
{
    // The array is static, so the list handed out holds only until the next call overwrites it.
    // Without a world, level or list the count is 0.
    static int32_t types[64];
    int32_t n = 0;
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    for (const CharIdEntry* e = level ? level->charList : nullptr; e && e->character != kCharIdEnd && n < 64; ++e)
        types[n++] = e->character;
    *out = types;
    return n;
}

// A candidate type is loaded and has an icon; its classes are its type flags.
uint32_t OutfitClasses(int32_t type)
{
    const CharListEntry* e = TypeEntry(type);
    // Zero covers both a type that can't be used and a usable one in none of the three classes, so
    // callers need only the one test.
    if (!e || !e->params || e->icon == 0xFFFF || !Character_LoadedRecord(type))
        return 0;
    const uint32_t flags = e->params->flagWords[kFlagWordE];
    return ((flags & kTypeStudent) ? kOutfitStudent : 0u) | ((flags & kTypeTeacher) ? kOutfitTeacher : 0u) |
           ((flags & kTypeAdult) ? kOutfitAdult : 0u);
}


// The character's type has its loaded record and the character its definition.
bool OutfitAllowed(const CharacterInstance* c)
{
    return c && c->record && c->record->definition && Character_LoadedRecord(c->typeId);
}

// A part of another loaded type's model; none while the models carry no part records.
OutfitPart TakePart(const CharacterInstance* c, int32_t type, int32_t kind)
{
    OutfitPart part;
    const CharRecord* r = Character_LoadedRecord(type);
    // A type sharing the character's own definition has nothing different to give, so the part
    // stays at its defaults.
    if (!c || !r || !c->record || r->definition == c->record->definition)
        return part;
    if (const CharDefPart* p = CharDef_GetPart(r->definition, kind)) {
        part.index = p->index;
        part.values[0] = p->values[0];
        part.values[1] = p->values[1];
    }
    return part;
}

// Students draw from teachers and adults, while everyone else draws from students. The level's
// list supplies the candidates, and with none that fit the character's appearance time is not
// started.
void Outfit(CharacterInstance* c)
{
    if (!OutfitAllowed(c))
        return;
    const int32_t* types = nullptr;
    int32_t n = LevelTypes(&types);
    const bool student = (OutfitClasses(c->typeId) & kOutfitStudent) != 0;
    int32_t candidates[64];
    int32_t count = 0;
    for (int32_t i = 0; i < n && i < 64 && types[i] != -1; ++i) {
        const uint32_t classes = OutfitClasses(types[i]);
        if (!classes)
            continue;
        const bool fits = student ? (classes & (kOutfitTeacher | kOutfitAdult)) != 0 : (classes & kOutfitStudent) != 0;
        if (fits)
            candidates[count++] = types[i];
    }
    if (!count)
        return;
    OutfitPart parts[3];
    constexpr int32_t kKinds[3] = {2, 1, 7};
    for (int32_t k = 0; k < 3; ++k) {
        // The type is drawn afresh for each kind, so the three parts can come from three different
        // types. The count is known to be above zero here, which the remainder needs.
        const int32_t type = candidates[Random() % uint32_t(count)];
        parts[k] = TakePart(c, type, kKinds[k]);
    }
    // Models have no part override tables: the parts taken leave the model as it is.
    c->appearanceTime = 10.0f;
}

void Web(CharacterInstance* c)
{
    CharActionBlock& a = Action(c);
    // A negative action id means no action row, and its flags then read as zero, so having no
    // action does not block the web.
    const ActionType* row = a.id >= 0 ? ActionType_Get(a.id) : nullptr;
    const uint32_t flags2 = row ? row->flags2 : 0u;
    // A character already webbed is turned away too, so a second hit does not restart the grab or
    // wipe out the struggle made so far.
    if ((flags2 & 0x4) || (c->magicBits & kMagicWebProof) || a.id == kActionWebbed || !HasAnim(c, kAnimWebGrab))
        return;
    c->secondFlags &= ~kSecondFlagWebCleared;
    Character_EndCloak(c, false);
    Character_SetAction(&a, kActionWebbed);
    a.timer = 0.0f;
    a.subState = 0;
    a.animation = kAnimWebGrab;
    PlayNow(c, kAnimWebGrab);
    c->struggleMeter = 0.0f;
    c->disabled.struggleCount = 0;
}

void Stagger(CharacterInstance* c, CharacterInstance* source)
{
    // The animation is required because the action is set to play it; without it the character
    // keeps its current action.
    if ((gMagicTypeIds.pixie >= 0 && c->typeId == gMagicTypeIds.pixie) || !HasAnim(c, kAnimAttacked9))
        return;
    Detach(c);
    CharActionBlock& a = Action(c);
    Character_SetAction(&a, kActionTakeHit);
    a.animation = kAnimAttacked9;
    PlayNow(c, kAnimAttacked9);
    a.timer = 4.5f;
    // Without a source the previous attacker stays recorded.
    if (source)
        c->lastAttackerPlayer = uint8_t(source->playerIndex);
}

} // namespace


// The tests run from general to particular: a flagged zone reduces the hit to its record, a
// flagged bolt does nothing, and then the links decide the effect. A bolt that matches no link, or
// a transformation that is refused, falls through to the plain reaction at the end.
void Character_OnSpellHit(CharacterInstance* c, Bolt* bolt)
{
    if (!c || !bolt)
        return;
    CharacterInstance* source = bolt->owner;
    // The type row's own id is preferred; the bolt's stored id serves when there is no row.
    const int16_t type = bolt->type ? bolt->type->id : int16_t(bolt->typeId);
    if (Character_InFlaggedZone(c)) {
        React(c, source, type);
        return;
    }
    if (bolt->flags & 0x10000000u)
        return;
    const auto is = [type](int32_t position) {
        // 0xFFFF marks a link without a bolt type. Without this test a bolt type of -1, which is
        // 0xFFFF as an unsigned 16-bit value, would match every such link.
        return gGameBoltLinkIds[position] != 0xFFFF && uint16_t(type) == gGameBoltLinkIds[position];
    };
    if (is(kBoltLinkTransform)) {
        // The game's character-ability hook is not given: only a spell without a caster transforms.
        const bool able = !source;
        if (able && !(c->magicBits & kMagicTransformProof)) {
            Character_ApplyMagicEffect(c, source, (Random() & 1) ? kMagicFrog : kMagicRat, 10.0f);
            c->spellHitFlags |= kSpellHitReacted;
            c->lastSpellType = type;
            return;
        }
    } else {
        // The first match applies its effect and returns, so the plain reaction is not recorded
        // for it.
        for (const SpellKind& k : kSpellKinds)
            if (is(k.position)) {
                Character_ApplyMagicEffect(c, source, k.kind, 10.0f);
                return;
            }
    }
    // While the hit timer is still running, the reaction is not recorded again.
    if (c->hitTimer <= 0.0f)
        React(c, source, type);
}

// The kind is stored before its handler runs, so it stands even when the handler declines. The
// time given reaches only the animal changes; the other kinds use times of their own.
void Character_ApplyMagicEffect(CharacterInstance* c, CharacterInstance* source, uint8_t kind, float time)
{
    if (!c)
        return;
    c->magicEffectKind = kind;
    switch (kind) {
    case kMagicInvisible:
        c->magicEffectTime = kMagicForever;
        // Fading is cleared as the shown and invisible bits are set, so a fade under way does not
        // carry on.
        c->invisibility = (c->invisibility & ~kVisibleFading) | kVisibleShown | kVisibleInvisible;
        c->cloakFade = 0.0f;
        break;
    case kMagicAgeing: StartDrink(c); break;
    case kMagicDisguise: Disguise(c); break;
    case kMagicFrog:
    case kMagicRat: Animal(c, kind, time); break;
    case kMagicMark:
        // Protected, customised or recovering characters block instead of being marked.
        if ((c->magicBits & (kMagicProtected | kMagicCustomised)) || c->recoveryTime > 0.0f)
            Block(c);
        else
            c->marked = 1;
        break;
    case kMagicStun:
        Character_TakeHitEx(c, source, gFightSettings.stunTime, 0, 13, -1, 0.0f);
        break;
    case kMagicDisarm: Disarm(c); break;
    case kMagicOutfit: Outfit(c); break;
    case kMagicWeb: Web(c); break;
    case kMagicStagger: Stagger(c, source); break;
    case kMagicLevitate: Character_FaceSource(c, source); break;
    default:
        // Kinds outside the head range with no case of their own change nothing but the stored
        // kind.
        if (kind >= kMagicInsectHead && kind <= kMagicLastHead)
            HeadChange(c, kind);
        break;
    }
}

void Character_FaceSource(CharacterInstance* c, const CharacterInstance* source)
{
    if (!c)
        return;
    // A facing lock or a missing source skips only the turn; the levitation below starts either
    // way.
    if (source && !c->facingLock) {
        const float dx = source->position[0] - c->position[0];
        const float dz = source->position[2] - c->position[2];
        // Straight ahead or behind is settled without the arctangent, and a source at the same
        // spot gives yaw 0. Otherwise dx 1 and dz 1 give 8192, while dx -1 and dz 0 give -16384,
        // which wraps to 49152 in 16 bits.
        if (dx == 0.0f)
            c->targetYaw = dz >= 0.0f ? 0 : 32768;
        else
            c->targetYaw = uint16_t(int32_t(std::atan2(dx, dz) * 32768.0f / float(M_PI)));
    }
    Character_StartLevitated(c);
}

void Character_StartLevitated(CharacterInstance* c)
{
    const int32_t pushed = ActionType_FindByName("MagicPushed");
    if (!c || pushed < 0)
        return;
    // A falling character is not lifted.
    if (c->animation.current == kAnimFall)
        return;
    CharActionBlock& a = c->typeBlock.action;
    // A repeat hit only raises the count in the sub-state and leaves the action running. Both id
    // and mode must match, as the same action in another mode is not this levitation.
    if (a.id == pushed && a.mode == kLevitatedMode) {
        ++a.subState;
        return;
    }
    Character_SetAction(&a, int16_t(pushed));
    a.mode = kLevitatedMode;
    a.animation = kAnimLevitatedIdle;
}

void Character_UpdateMagicEffectTimer(CharacterInstance* c)
{
    if (!c || c->magicEffectKind >= kMagicNone)
        return;
    // The call that uses up the time still returns here, so the effect ends on the following call:
    // 0.01 left and a frame of 0.02 give -0.01, and the next call clears it.
    if (c->magicEffectTime > 0.0f) {
        c->magicEffectTime -= Game_FrameTime;
        return;
    }
    c->magicEffectTime = 0.0f;
    // This reads the kind, so it has to come before the kind is reset.
    if (c->magicEffectKind == kMagicInvisible)
        c->invisibility &= ~kVisibleInvisible;
    c->magicEffectKind = kMagicNone;
}

void Character_UpdateMarkTimer(CharacterInstance* c)
{
    if (!c || !c->marked)
        return;
    // The time is tested again after the addition, so the mark goes off in the same call that
    // reaches the fuse.
    if (c->markTime < kMarkFuse)
        c->markTime += Game_FrameTime;
    if (c->markTime < kMarkFuse)
        return;
    // Clearing the time lets a later mark start a full fuse, and clearing the mark keeps the
    // explosion to one.
    c->markTime = 0.0f;
    c->marked = 0;
    Game_Explosion(c->position, 39, 1.0f);
}

void Character_DrawMarkTimer(CharacterInstance* c)
{
    if (!c || !c->marked)
        return;
    char text[32];
    // The text shows the time run so far, not the time left, so it climbs towards the fuse; 1.234
    // reads as 1.23.
    std::snprintf(text, sizeof text, "%.2f", double(c->markTime));
    // Red world text.
    WorldText_AddSimple(text, c->textPoint, 1.0f, nullptr, 0.0f, 255, 0, 0, 135, 0.0f);
}
