// Sides, damage, death and defence rows.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/controls/GamePads.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

using namespace aigame;

// Script actions that move characters between sides, hurt or kill them, and set which hits they
// ignore or block. A handler scans its words into local choices, then acts on one character or
// sweeps the pool or the player slots. The work on each character goes through TakeSide,
// Character_TakeHit, KillOne or SetInvulnerable, or is a direct write to its flags. Handlers that
// test first act only on the first call, while the damage and kill rows act on each call. Every
// path returns 1, even when nobody was found.
uint32_t gAIGameGoodieTargetMask = 0x1;
// TakeSide clears both masks before it adds one, so a change of side can't leave the old side's
// target bit behind.
uint32_t gAIGameBaddieTargetMask = 0x2;

namespace {


// The whole of kCharStateMask must be set; a character with only some of its bits doesn't count.
bool Active(const CharacterInstance& c) { return (c.stateFlags & kCharStateMask) == kCharStateMask; }
// Slot 255 stands for no spawner, which keeps such characters out of the sweeps that test this.
bool AISpawned(const CharacterInstance& c) { return c.ai.spawnerSlot != 255; }
// A non-zero top byte of stateFlags or a running protectionTimer is enough. Only the kill row's
// check_if_dead option asks this.
bool DyingOrShielded(const CharacterInstance& c) { return (c.stateFlags >> 24) != 0 || c.protectionTimer > 0.0f; }

// The bits that hold a side. Goodie has no bit of its own: it is the state where all three are
// clear.
constexpr uint32_t kSideBits = kCharSideBaddie | kCharSideNeutral | 0x10000u;

} // namespace

// The place of a named AI area in the level's list, -1 when none.
int32_t AIGame_AreaIndexByName(AISystem* system, const char* name)
{
    // A level without data gives the same -1 as an unknown name, so callers need only test for a
    // negative index.
    if (!system || !system->levelData || !name)
        return -1;
    // Areas without a name are counted too, so the result stays the true list position. Callers
    // turn it into a bit to test against a character's areaMask.
    int32_t i = 0;
    for (AIConvexArea* a = system->levelData->areas.First(); a; a = CSListHeader<AIConvexArea>::Next(a), ++i)
        if (a->name && RyStrICmp(ShortString_Text(a->name), name) == 0)
            return i;
    return -1;
}

// ---- sides -----------------------------------------------------------------

namespace {

// side: -1 goodie, 0 neutral, 1 baddie, 2 goodie and baddie, 3 the spawner type's default.
void TakeSide(CharacterInstance* c, int32_t side)
{
    // Read before the bits are cleared, because the target test at the end compares the old side
    // with the new one.
    const uint32_t old = c->sideFlags & kSideBits;
    c->sideFlags &= ~kSideBits;
    uint32_t bits = 0;
    if (side == 0)
        bits = kCharSideNeutral;
    else if (side == 1)
        bits = kCharSideBaddie;
    else if (side == 2)
        bits = 0x10000u;
    // The spawner's type record is not reachable here: a default side leaves no bit (goodie).
    c->sideFlags |= bits;
    // Rebuilds the target mask from the new side: baddie gets the baddie mask, neutral gets
    // neither, and goodie gets the goodie mask. Side 2 has only 0x10000, so it takes the goodie
    // branch as well.
    c->targetMask &= ~(gAIGameGoodieTargetMask | gAIGameBaddieTargetMask);
    if (bits & kCharSideBaddie)
        c->targetMask |= gAIGameBaddieTargetMask;
    else if (!(bits & kCharSideNeutral))
        c->targetMask |= gAIGameGoodieTargetMask;
    // Targets survive only when the old and new side share a bit, as when a baddie is made baddie
    // again. Goodie has bits 0, so taking that side drops both targets every time.
    if (!(old & bits)) {
        c->currentTarget = nullptr;
        c->ai.target = nullptr;
    }
}

} // namespace

// Reads a side, optional type names, a range and a reference character. Types or a range make it a
// sweep over the pool; otherwise only the reference character changes side. With no side word the
// side is neutral.
int32_t AIAct_SetSide(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    TypeList types;
    int32_t side = 0;
    float range = 0.0f;
    CharacterInstance* own = AIGame_CreatureCharacter(creature);
    // An own character that isn't in use can't serve as the centre of a range or as the single
    // target.
    CharacterInstance* reference = own && (own->stateFlags & kCharInUse) ? own : nullptr;
    // Several spellings share one side value. The value 3 matches no branch in TakeSide, so
    // "default" sets no side bit.
    static const struct {
        const char* word;
        int32_t side;
    } kSides[] = {{"neutral", 0}, {"goodie", -1}, {"goody", -1}, {"baddie", 1}, {"baddy", 1},
                  {"goodiebaddie", 2}, {"goodybaddy", 2}, {"default", 3}};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        bool matched = false;
        for (const auto& s : kSides)
            if (Whole(w, s.word)) {
                side = s.side;
                matched = true;
            }
        // A side word stops here, so it isn't also offered to the type list.
        if (matched)
            continue;
        if (const char* r = After(w, "range="))
            range = AIScript_WordValue(instance, r);
        else if (const char* n = After(w, "character="))
            reference = GameHook_Call(system, n);
        else
            types.Read(system, w);
    }
    if (types.count || range > 0.0f) {
        for (int32_t i = 0; i < PoolCount(); ++i) {
            CharacterInstance& c = gCharacterInstances[i];
            // A sweep leaves out characters without a spawner slot. The single-character path
            // below has no such test.
            if (!Active(c) || !AISpawned(c))
                continue;
            if (types.count && !types.Has(c.typeId))
                continue;
            if (range > 0.0f && reference) {
                // Both sides are squared, which saves a root. With a range of 5 the limit is 25: a
                // squared distance of 24 passes and exactly 25 doesn't.
                if (!(DistanceSq(c.position, reference->position) < range * range))
                    continue;
            }
            TakeSide(&c, side);
        }
        return 1;
    }
    if (reference)
        TakeSide(reference, side);
    return 1;
}

// ---- damage ------------------------------------------------------------------

int32_t AIAct_TakeDamage(RY_AIACT_ARGS)
{
    // Without words that say otherwise, the creature's own character takes one point of damage
    // from no hitter. A spawn set goes before an area or range, and those go before the single
    // victim.
    CharacterInstance* own = AIGame_CreatureCharacter(creature);
    CharacterInstance* victim = own;
    CharacterInstance* hitter = nullptr;
    int32_t damage = 1, set = 0, area = -1;
    float range = 0.0f;
    (void)first;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* n = After(w, "character="))
            victim = GameHook_Call(system, n);
        else if (Whole(w, "Player1"))
            victim = PlayerSlots[0];
        else if (Whole(w, "Player2"))
            victim = PlayerSlots[1];
        else if (const char* h = After(w, "hitter="))
            hitter = GameHook_Call(system, h);
        else if (const char* d = After(w, "damage="))
            damage = AIGame_ToInt(AIScript_WordValue(instance, d));
        else if (const char* a = After(w, "PlayersInTriggerArea="))
            area = AIGame_AreaIndexByName(system, a);
        else if (const char* r = After(w, "PlayersInRange="))
            range = AIScript_WordValue(instance, r);
        else if (Whole(w, "opponent")) {
            // This word sets both roles at once: the opponent is hurt and the own character
            // becomes the hitter. A later "character=" or "hitter=" can still replace either one.
            victim = creature ? AIGame_CreatureCharacter(creature->opponent) : nullptr;
            hitter = own;
        }
    }
    // Found by its own pass over the words, so its place among them doesn't matter. Zero means no
    // set was asked for.
    set = AIGame_SetWord(instance, words, count);
    if (set) {
        for (int32_t i = 0; i < PoolCount(); ++i) {
            CharacterInstance& c = gCharacterInstances[i];
            if ((c.stateFlags & kCharInUse) && c.ai.spawnGroup == set)
                Character_TakeHit(hitter, &c, damage, 0, 1);
        }
        return 1;
    }
    // Index 0 is a real area, so the test is for zero or above and not for non-zero.
    if (area >= 0 || range != 0.0f) {
        // Both limits are needed: the player count says how many slots to visit, and kMaxPlayers
        // keeps the index inside the array.
        for (int32_t p = 0; p < gPlayerCount && p < kMaxPlayers; ++p) {
            CharacterInstance* c = PlayerSlots[p];
            // Skips empty slots, inactive characters, those not under player control and those
            // with a non-zero top state byte.
            if (!c || !Active(*c) || !(c->stateFlags & kCharPlayerControlled) || (c->stateFlags >> 24) != 0)
                continue;
            if (area >= 0) {
                if (!(c->areaMask & Character_Bit(uint32_t(area))))
                    continue;
                Character_TakeHit(hitter, c, damage, 0, 1);
                // A player can lack a pad record, so the rumble is optional while the hit is not.
                // Only the area form rumbles.
                if (GamePadState* pad = c->typeBlock.control) {
                    GamePad_RumbleStrength(pad->engineRecord, 0.5f);
                    GamePad_RumbleSeconds(pad->engineRecord, 0.1f);
                }
            } else if (own) {
                if (DistanceSq(c->position, own->position) < range)
                    Character_TakeHit(hitter, c, damage, 0, 1);
            }
        }
        return 1;
    }
    // A name that finds nobody, or a missing opponent, leaves the victim null and the row then
    // does nothing.
    if (victim)
        Character_TakeHit(hitter, victim, damage, 0, 1);
    return 1;
}

// ---- death -------------------------------------------------------------------

namespace {

// What the kill words ask for. The terrain option counts only together with parts, and debris is
// turned into the kill kind by the handler and not read by KillOne.
struct KillOptions {
    bool respawn = false, atOrigin = false, checkIfDead = false, debris = false, parts = false, terrain = true;
};

// The one way out for every kill in this row. The respawn bits are written and the pieces made
// before Character_Killed is called, so it sees the new bits.
void KillOne(CharacterInstance* v, const KillOptions& o, int32_t kind)
{
    // Both bits are written whether true or false, so a wish left by an earlier kill can't carry
    // over.
    AIGame_WriteBit(&v->behaviourFlags[0], 1u << 27, o.respawn);
    AIGame_WriteBit(&v->behaviourFlags[0], 1u << 28, o.atOrigin);
    if (o.parts)
        Character_BreakIntoPieces(v, -1, -1, o.terrain ? 1 : 0, 0.0f, 0, nullptr, 0.0f);
    Character_Killed(v, kind, nullptr, 0, 1, 0.0f, 0);
}

} // namespace

// Raised by the "snap_cam" word as soon as it is read, whether or not anyone is killed afterwards.
// The kill row never lowers it.
int32_t gAIGameCameraSnap = 0;

// Gathers options and a victim, then takes the first that applies: all AI, a spawn set, an area,
// the last taken-over object, or the single victim.
int32_t AIAct_Kill(RY_AIACT_ARGS)
{
    (void)first;
    CharacterInstance* own = AIGame_CreatureCharacter(creature);
    CharacterInstance* victim = own;
    KillOptions o;
    bool allAi = false, lastTakeOver = false;
    int32_t area = -1;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* n = After(w, "character="))
            victim = GameHook_Call(system, n);
        else if (Whole(w, "opponent")) {
            if (creature && creature->opponent)
                victim = AIGame_CreatureCharacter(creature->opponent);
        } else if (Whole(w, "player2"))
            victim = PlayerFocus2;
        else if (Whole(w, "player1") || Whole(w, "player"))
            victim = PlayerFocus1;
        else if (Whole(w, "lastTakeOverObject")) {
            // Ends the row at once when there is no such object, so no other victim is killed in
            // its place.
            if (!own || !own->lastTakeOverObject)
                return 1;
            lastTakeOver = true;
        } else if (Whole(w, "respawn"))
            o.respawn = true;
        else if (Whole(w, "respawn_at_origin"))
            o.respawn = o.atOrigin = true;
        else if (Holds(w, "all_ai_except") || Whole(w, "all_ai"))
            allAi = true;
        else if (Whole(w, "check_if_dead"))
            o.checkIfDead = true;
        else if (Whole(w, "debris"))
            o.debris = true;
        else if (Whole(w, "parts_on"))
            o.parts = true;
        else if (Whole(w, "dont_terrain_parts"))
            o.terrain = false;
        else if (Whole(w, "snap_cam"))
            gAIGameCameraSnap = 1;
        else if (const char* a = After(w, "area="))
            area = AIGame_AreaIndexByName(system, a);
    }
    // Debris gives kind 3, otherwise 5. The taken-over object below gets its own kind, 6.
    const int32_t kind = o.debris ? 3 : 5;
    const int32_t set = AIGame_SetWord(instance, words, count);
    if (allAi || set || area >= 0) {
        for (int32_t i = 0; i < PoolCount(); ++i) {
            CharacterInstance& c = gCharacterInstances[i];
            if (!Active(c) || (o.checkIfDead && DyingOrShielded(c)))
                continue;
            // Only one test applies per sweep, in the order all AI, set, area. The area bit is
            // worked out only in the last case, where area is known to be zero or above.
            const bool chosen = allAi ? AISpawned(c) && &c != victim
                                : set ? c.ai.spawnGroup == set
                                      : (c.areaMask & Character_Bit(uint32_t(area))) != 0;
            if (chosen)
                KillOne(&c, o, kind);
        }
        return 1;
    }
    if (lastTakeOver) {
        // The word scan has already returned if the own character or its object was null, so both
        // pointers can be used here.
        CharacterInstance* object = own->lastTakeOverObject;
        // Both links are cut before the kill. The object's link is cleared only if it points back
        // here, so a link to another character is kept.
        if (object->lastTakeOverObject == own)
            object->lastTakeOverObject = nullptr;
        own->lastTakeOverObject = nullptr;
        KillOne(object, o, 6);
        return 1;
    }
    if (victim && !(o.checkIfDead && DyingOrShielded(*victim)))
        KillOne(victim, o, kind);
    return 1;
}

// ---- defence ------------------------------------------------------------------

namespace {

// One table row: a script word and the bits it stands for. A word may stand for several bits.
struct NamedBits {
    const char* name;
    uint32_t bits;
};

// Bits for invulnerableExceptions. They are a separate numbering from the block tables: PUNCH is
// 0x40 here but 0x100 there.
const NamedBits kHitKinds[] = {
    {"HIT_BY_AI", 1u << 1}, {"HIT_BY_PLAYER", 1u << 2}, {"HIT_BY_GOODY", 1u << 3}, {"HIT_BY_BADDY", 1u << 4},
    {"HIT_BY_NEUTRAL", 1u << 5}, {"PUNCH", 1u << 6}, {"BOLT", 1u << 7}, {"STREAK", 1u << 8}, {"SLAM", 1u << 9},
    {"ZAP", 1u << 10}, {"SPECIALMOVE", 1u << 12}, {"BASH", 1u << 13}, {"HITBYWHIP", 1u << 15},
    {"HITBYTHROWNITEM", 1u << 17}, {"TORPEDO", 1u << 20}, {"DRAGBOMB", 1u << 21}, {"HEADDROP", 1u << 22},
    {"PARTICLES", 1u << 23}, {"SWORD", 1u << 24}, {"BURN", 1u << 25}, {"SEDUCE", 1u << 26},
    {"MAGICPUSH", 1u << 27}};

// Bits for blockMask. Some words are unions of others: BLUNT is 0x29, that is BLUNT_BASH 0x1,
// BLUNT_COMBO 0x8 and BLUNT_PART 0x20.
const NamedBits kBlockKinds[] = {
    {"ALL", 0xFFFF}, {"BLUNT_BASH", 0x1}, {"SHARP_BASH", 0x2}, {"SMASH_BASH", 0x4}, {"BLUNT_COMBO", 0x8},
    {"SHARP_COMBO", 0x10}, {"BLUNT_PART", 0x20}, {"SHARP_PART", 0x40}, {"SMASH_PART", 0x80}, {"BLUNT", 0x29},
    {"SHARP", 0x92}, {"BASH", 0x3}, {"PUNCH", 0x100}, {"BOLT", 0x200}, {"WHIP", 0x400}, {"COMBO", 0x18}};

// The same blockMask bits under the words of the can-block row. ALL is the sum of the other five,
// 0x700 + 0x18 + 0xE0 = 0x7F8, so the three lowest bits stay out of its reach.
const NamedBits kCanBlockKinds[] = {
    {"ALL", 0x7F8}, {"PUNCH", 0x100}, {"BOLTS", 0x200}, {"WHIP", 0x400}, {"COMBOS", 0x18}, {"PARTS", 0xE0}};

// Names no table holds add nothing.
template <size_t N>
uint32_t BitsOf(const NamedBits (&table)[N], const char* name)
{
    for (const NamedBits& n : table)
        if (Whole(name, n.name))
            return n.bits;
    return 0;
}

constexpr uint32_t kInvulnerable = 1u << 30;
constexpr uint32_t kStillTakeHitAnim = 1u << 20;

// The exception mask is stored even when switching off. The hit animation bit is touched only when
// switching on, so switching off leaves it as it was.
void SetInvulnerable(CharacterInstance* c, bool on, uint32_t mask, bool takeHitAnim)
{
    AIGame_WriteBit(&c->behaviourFlags[1], kInvulnerable, on);
    c->invulnerableExceptions = mask;
    if (on)
        AIGame_WriteBit(&c->behaviourFlags[1], kStillTakeHitAnim, takeHitAnim);
}

} // namespace

// Makes one character, or every active character of the listed types, invulnerable except to the
// hit kinds in the mask. "FALSE" anywhere among the words switches it off instead.
int32_t AIAct_SetInvulnerable(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    TypeList types;
    uint32_t except = 0, include = 0;
    bool off = false, takeHitAnim = false;
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* n = After(w, "character="))
            target = GameHook_Call(system, n);
        else if (const char* e = After(w, "except="))
            except |= Whole(e, "ALL") ? 0xFFFFFFFFu : BitsOf(kHitKinds, e);
        else if (const char* in = After(w, "include="))
            include |= BitsOf(kHitKinds, in);
        else if (Whole(w, "FALSE"))
            off = true;
        else if (Whole(w, "still_do_take_hit_anim"))
            takeHitAnim = true;
        else
            types.Read(system, w);
    }
    // Include takes kinds back out of except, whatever the word order. Excepting PUNCH and BOLT
    // gives 0xC0, and including BOLT leaves 0x40.
    const uint32_t mask = except & ~include;
    if (types.count) {
        for (int32_t i = 0; i < PoolCount(); ++i) {
            CharacterInstance& c = gCharacterInstances[i];
            if (Active(c) && types.Has(c.typeId))
                SetInvulnerable(&c, !off, mask, takeHitAnim);
        }
        return 1;
    }
    // A mask of all ones excepts every kind of hit, so the character is switched off. "except=ALL"
    // with "include=PUNCH" gives 0xFFFFFFBF and stays on.
    if (target)
        SetInvulnerable(target, !off && mask != 0xFFFFFFFFu, mask, takeHitAnim);
    return 1;
}

int32_t AIAct_SetBlockType(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!first || !target)
        return 1;
    uint32_t include = 0, except = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* in = After(words[i], "include="))
            include |= BitsOf(kBlockKinds, in);
        else if (const char* e = After(words[i], "except="))
            except |= BitsOf(kBlockKinds, e);
    }
    // Changes the mask the character already has, and except wins because it is applied last. From
    // 0x100, include=BLUNT gives 0x129 and except=BLUNT_PART then leaves 0x109.
    target->blockMask = uint16_t((target->blockMask | include) & ~except);
    return 1;
}

// Works on the creature's own character only; no word can name another.
int32_t AIAct_CanBlock(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    uint32_t kinds = 0;
    bool clear = false;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* t = After(words[i], "type="))
            kinds |= BitsOf(kCanBlockKinds, t);
        else if (Holds(words[i], "FALSE"))
            clear = true;
    }
    // Applied after the scan, so one "FALSE" turns every listed kind into a removal wherever it
    // stands. Adding PARTS to 0x318 gives 0x3F8; other bits are kept.
    c->blockMask = uint16_t(clear ? c->blockMask & ~kinds : c->blockMask | kinds);
    return 1;
}

// Word order matters: "false" acts on the character named before it, or on the own one if none
// was. A name that finds nobody makes a following "false" do nothing.
int32_t AIAct_SetBoss(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* own = AIGame_CreatureCharacter(creature);
    if (!first || !own)
        return 1;
    constexpr uint32_t kBoss = 1u << 13;
    own->behaviourFlags[6] |= kBoss;
    CharacterInstance* current = own;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* n = After(words[i], "character="))
            current = GameHook_Call(system, n);
        else if (Whole(words[i], "false") && current)
            current->behaviourFlags[6] &= ~kBoss;
    }
    return 1;
}

// Only the first word is read. "class=" sets the own character's ignored class, and "character="
// clears the setting of the named one.
int32_t AIAct_IgnoreBrawlerClass(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first || count == 0)
        return 1;
    if (const char* cls = After(words[0], "class=")) {
        CharacterInstance* own = AIGame_CreatureCharacter(creature);
        static const NamedBits kClasses[] = {{"standard", 1u << 1}, {"advanced", 1u << 2}, {"super", 1u << 3},
                                             {"sniper", 1u << 4}};
        // Assigned, not added, so at most one class is ignored at a time: "advanced" stores 4. An
        // unknown class stores 0 and so clears the setting.
        if (own)
            own->ignoredBrawlerClasses = uint8_t(BitsOf(kClasses, cls));
    } else if (const char* n = After(words[0], "character=")) {
        if (CharacterInstance* c = GameHook_Call(system, n))
            c->ignoredBrawlerClasses = 0;
    }
    return 1;
}
