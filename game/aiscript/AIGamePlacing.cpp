// Script rows that put characters somewhere: at AI locators, their spawner's
// origin, fixed points, scene specials and points along socks; that give a
// character a locator for later; that store escape and safe positions; and
// the scripted big jump. All act on their first call, the big jump until it
// is over.

#include "game/actions/Jumping.h"
#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/vehicles/VehicleCreate.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "physics/KineTypes.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Each row parses its words, settles on one character or several, works out a point, and hands it
// to AIGame_PlaceCharacter, stores it, or starts a jump towards it. A row returns 1 when it is
// finished and 0 to be called again. AIAct_SetLocator leaves its choice in the character's script
// instance, where AIAct_SnapToLocator, AIAct_SetLocatorSet and AIAct_BigJump later read it, so it
// has to run before rows that rely on the stored locator. A row that finds no character places
// nothing and still returns 1, so the script moves on.
constexpr int32_t kNameSize = 128;
// Words are counted from one here, so the bit lives in behaviourFlags[1].
constexpr uint32_t kEscapeTakesDamage = 1u << 19; // behaviour word 2
// AIAct_BigJump compares the current action id with this to tell whether the jump is still
// running.
constexpr int16_t kBigJumpAction = 30;

using aigame::Whole;
// Needs a match on the whole word, while Contains below accepts the text anywhere inside a word. A
// null word list counts as empty in both.
bool Has(char** words, int32_t count, const char* name)
{
    for (int32_t i = 0; words && i < count; ++i)
        if (Whole(words[i], name))
            return true;
    return false;
}
bool Contains(char** words, int32_t count, const char* part)
{
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && RyStrIStr(words[i], part))
            return true;
    return false;
}

// The result may be null, and the callers test it before use.
AIConvexLocator* Locator(AISystem* system, const char* name)
{
    return reinterpret_cast<AIConvexLocator*>(AIPrepare_FindLocator(system, name));
}

void Copy3(float* to, const float* from) { std::memcpy(to, from, 3 * sizeof(float)); }

// "player=" N counts from 1: slot N - 1 while N is within the player count.
CharacterInstance* PlayerWord(const AIScriptInstance* instance, const char* value)
{
    int32_t n = AIGame_ToInt(AIScript_WordValue(instance, value));
    // With two players, 1 gives slot 0 and 2 gives slot 1, while 0 or 3 gives null. The
    // kMaxPlayers test keeps the index inside the array even if the player count is larger.
    if (n < 1 || n > gPlayerCount || n > kMaxPlayers)
        return nullptr;
    return PlayerSlots[n - 1];
}

// The target of the rows that name one with "character" and one separator.
CharacterInstance* NamedTarget(AISystem* system, AICreature* creature, char** words, int32_t count)
{
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        // The nine letters and one separator are skipped, so in "character=Bob" the name starts at
        // index 10. Testing w[9] keeps w + 10 from pointing beyond the terminator of a bare
        // "character". "characterVariant" shares the prefix but is a key of its own, so it is
        // excluded. The first matching word wins.
        if (w && RyStrNICmp(w, "character", 9) == 0 && w[9] != '\0' && RyStrNICmp(w, "characterVariant", 16) != 0)
            return GameHook_Call(system, w + 10);
    }
    // Without a naming word the row acts on the character that runs the script.
    return AIGame_CreatureCharacter(creature);
}

// The built name of the snap rows: "indexed" the player index, "personal" the record's name.
AIConvexLocator* BuiltLocator(AISystem* system, AIScriptInstance* instance, CharacterInstance* c, char** words,
                              int32_t count)
{
    // A missing "name=" gives null, the same answer as a locator that cannot be found.
    const char* base = AIGame_FindKeyValue(words, count, "name=");
    if (!base)
        return nullptr;
    int32_t random = 0;
    if (const char* r = AIGame_FindKeyValue(words, count, "random="))
        random = AIGame_ToInt(AIScript_WordValue(instance, r));
    char name[kNameSize];
    // A name that does not fit the buffer is never looked up, since a shortened one could match a
    // different locator.
    if (!AIGame_LocatorName(name, kNameSize, base, c, Has(words, count, "indexed"), Has(words, count, "personal"),
                            random))
        return nullptr;
    return Locator(system, name);
}

} // namespace

// The choices are tried in a fixed order: player index, record name, random number, then the plain
// base. A choice that cannot apply falls through to the next, so a character with no player index
// asked for by index may still get a name or a random number.
bool AIGame_LocatorName(char* out, int32_t size, const char* base, const CharacterInstance* c, bool byIndex,
                        bool byName, int32_t randomCount)
{
    if (byIndex && c && c->playerIndex >= 0)
        return AIGame_NameNumber(out, size, base, c->playerIndex);
    if (byName && c && c->entry)
        return AIGame_NameName(out, size, base, c->entry->name);
    // A count of 3 gives 0, 1 or 2. Zero or a negative count skips the draw, which also keeps the
    // modulus from being zero.
    if (randomCount > 0)
        return AIGame_NameNumber(out, size, base, int32_t(RyRand() % uint32_t(randomCount)));
    int n = std::snprintf(out, size_t(size), "%s", base ? base : "");
    // snprintf returns the length the full text needs, so a result equal to size or above means
    // the text was cut. The longest base that passes has size - 1 characters.
    return n >= 0 && n < size;
}

// The shared last step of the snap rows. It moves the character and then overwrites the facing,
// the remembered positions and the velocity, so that nothing of the old place carries over into
// later movement.
void AIGame_PlaceCharacter(CharacterInstance* c, const float* p, uint16_t yaw, bool teleport, bool placeOnGround)
{
    if (!c || !p)
        return;
    float at[3];
    Copy3(at, p); // p may be one of the fields written below
    if (teleport)
        Character_Teleport(c, at);
    else
        Character_SetPosition(c, at);
    c->yaw = yaw;
    c->bodyYaw = yaw;
    // While a take-over state is set, the target yaw is left alone and only the current yaws
    // change.
    if (!c->takeOverState)
        c->targetYaw = yaw;
    // The last entry is a global, so it holds the point of the latest placement by any row, not
    // one point for each character.
    for (float* v : {c->previousPosition, c->centre, c->savedPosition, c->safePosition, c->lastSafePathPosition,
                     gAIGameLastSnap})
        Copy3(v, at);
    for (float& v : c->velocity)
        v = 0.0f;
    // This runs for every placement. The flag governs only the ground placing after it, so
    // "dont_check_terrain" does not switch off the alignment. Both come after the position is
    // written because they are given only the character.
    Character_AlignToGround(c);
    if (placeOnGround)
        Character_PlaceOnGround(c, 0, 1);
}

int32_t AIAct_SnapToLocator(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    // Later words override earlier choices: "character", then "player=", then "allParty", then
    // "characterVariant=". A player number out of range leaves c null, and the loop below then
    // places nobody.
    CharacterInstance* c = NamedTarget(system, creature, words, count);
    if (const char* n = AIGame_FindKeyValue(words, count, "player="))
        c = PlayerWord(instance, n);
    const bool party = Contains(words, count, "allParty");
    int32_t slot = 0;
    if (party)
        c = PlayerSlots[0];
    if (const char* variant = AIGame_FindKeyValue(words, count, "characterVariant=")) {
        c = Player_FindByVariant(system, variant);
        if (!c)
            return 1;
    }
    const bool heightOnly = Contains(words, count, "height_only");
    const bool ground = !Contains(words, count, "dont_check_terrain");
    // Looked up once, before the loop, so with "allParty" a random draw is made once and shared by
    // everyone.
    AIConvexLocator* named = AIGame_FindKeyValue(words, count, "name=") ? BuiltLocator(system, instance, c, words, count)
                                                                         : nullptr;
    // The party is walked from slot 0 and the walk ends at the first empty slot.
    while (c) {
        AIConvexLocator* locator = named;
        // Without "name=" each character goes to the locator held by its own script, so party
        // members can end up at different ones.
        if (!AIGame_FindKeyValue(words, count, "name=")) {
            AIScriptInstance* own = AIGame_CharacterScript(c);
            locator = own ? own->locator : nullptr;
        }
        // One missing locator ends the row. Characters placed earlier in the loop stay where they
        // were put.
        if (!locator)
            return 1;
        float p[3];
        locator->GetPosition(p);
        // Only the height comes from the locator, and x and z keep the character's present values.
        if (heightOnly)
            p[0] = c->position[0], p[2] = c->position[2];
        AIGame_PlaceCharacter(c, p, uint16_t(locator->heading), false, ground);
        // A placed rider's vehicle stands where the rider now stands, turned by its yaw.
        if (Character_TestStateBit20(c))
            Vehicle_PlaceForCharacter(c, Vehicle_YawMatrix(c->yaw, c->position));
        if (!party || ++slot >= kMaxPlayers)
            break;
        c = PlayerSlots[slot];
    }
    return 1;
}

int32_t AIAct_SetLocator(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    const char* base = AIGame_FindKeyValue(words, count, "name=");
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // From here on the named character replaces the script's own, and the locator is stored in
    // that character's script.
    if (const char* name = AIGame_FindKeyValue(words, count, "character="))
        c = GameHook_Call(system, name);
    AIScriptInstance* own = AIGame_CharacterScript(c);
    if (!base || !c)
        return 1;
    const char* nearestTo = AIGame_FindKeyValue(words, count, "nearestto=");
    // "nearestto=" implies "nearest" and only changes the point that distances are measured from.
    const bool nearest = Has(words, count, "nearest") || nearestTo;
    const bool empty = Has(words, count, "empty");
    AIConvexLocator* chosen = nullptr;
    if (nearest || empty) {
        // The default is the character's own position. If the "nearestto=" character is not found,
        // this default stays in use.
        const float* from = c->position;
        if (nearestTo)
            if (CharacterInstance* other = GameHook_Call(system, nearestTo))
                from = other->centre;
        // Compared with squared distances, so a locator about 31,623 units away or farther is not
        // chosen as the nearest.
        float best = 1000000000.0f;
        char name[kNameSize];
        // Candidates are the base name numbered from 0 upwards. The search stops at the first
        // number without a locator, so numbering must have no gaps: with 0, 1 and 3 present, 3 is
        // never looked at.
        for (int32_t n = 0; AIGame_NameNumber(name, kNameSize, base, n); ++n) {
            AIConvexLocator* l = Locator(system, name);
            if (!l)
                break;
            float p[3];
            l->GetPosition(p);
            if (empty) {
                bool taken = false;
                for (int32_t i = 0; gCharacterInstances && i < gCharacterCount && i < kCharacterPoolSize && !taken; ++i) {
                    const CharacterInstance& o = gCharacterInstances[i];
                    // All bits of the mask must be set for a pool entry to count as an occupant.
                    if ((o.stateFlags & kCharStateMask) != kCharStateMask)
                        continue;
                    float dy = o.position[1] - p[1];
                    float dx = o.position[0] - p[0], dz = o.position[2] - p[2];
                    float reach = o.scaledRadius + c->scaledRadius;
                    // Both tests must hold. The occupant's height relative to the locator lies
                    // below the placed character's body height and above minus twice its own, and
                    // the flat distance is no more than both radii together. With radii of 0.5
                    // each, an occupant 0.6 and 0.8 away on the ground is exactly 1.0 off and
                    // still blocks.
                    taken = dy < c->bodyHeight && dy > -2.0f * o.bodyHeight && dx * dx + dz * dz <= reach * reach;
                }
                if (taken)
                    continue;
            }
            if (nearest) {
                float dx = p[0] - from[0], dy = p[1] - from[1], dz = p[2] - from[2];
                float d = dx * dx + dy * dy + dz * dz;
                // The strict comparison lets the lower number win a tie.
                if (d < best)
                    best = d, chosen = l;
            } else {
                // With "empty" alone there is no ranking, so the highest-numbered free locator
                // ends up chosen.
                chosen = l;
            }
        }
    } else {
        chosen = BuiltLocator(system, instance, c, words, count);
    }
    // A search that found nothing stores null, which clears the locator set earlier.
    if (own)
        own->locator = chosen;
    return 1;
}

// The script's current locator set: by name, or the last set of the level's
// AI data holding its current locator.
int32_t AIAct_SetLocatorSet(RY_AIACT_ARGS)
{
    (void)creature;
    if (!first || !instance)
        return 1;
    if (const char* name = AIGame_FindKeyValue(words, count, "name="))
        instance->locatorSet = AIGame_FindLocatorSet(system, name);
    AILevelData* data = system ? system->levelData : nullptr;
    if (!Has(words, count, "from_current_loc") || !instance->locator || !data)
        return 1;
    // There is no early exit, so when several sets share the locator the last in the list is kept.
    // This runs after "name=" and replaces its result if both words are given.
    AIConvexLocatorSet* last = nullptr;
    for (AIConvexLocatorSet* s = data->locatorSets.First(); s; s = CSListHeader<AIConvexLocatorSet>::Next(s))
        for (const AIConvexLocatorSet::Member& m : s->members)
            if (m.locator == instance->locator)
                last = s;
    // Without a match the set chosen before stays.
    if (last)
        instance->locatorSet = last;
    return 1;
}

int32_t AIAct_SnapToOrigin(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* c = NamedTarget(system, creature, words, count);
    float p[3];
    uint16_t yaw = 0;
    // Slot 255 means the character has no spawner. The place call must succeed before p is used,
    // because p has no starting value.
    if (!c || c->ai.spawnerSlot == 255 || !AIGame_SpawnerPlace(system, c->ai.spawnerSlot, p, &yaw))
        return 1;
    AIGame_PlaceCharacter(c, p, yaw, true, !Contains(words, count, "dont_check_terrain"));
    return 1;
}

int32_t AIAct_SetDoomedEscapeLocator(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CharacterInstance* c = NamedTarget(system, creature, words, count);
    if (!c)
        return 1;
    // Both values are cleared first, so a name that finds no locator removes the old escape point
    // as well as its damage flag. The flag is only set together with a locator.
    c->doomedEscapeLocator = nullptr;
    c->behaviourFlags[1] &= ~kEscapeTakesDamage;
    if (AIConvexLocator* l = BuiltLocator(system, instance, c, words, count)) {
        c->doomedEscapeLocator = l;
        if (Contains(words, count, "take_damage"))
            c->behaviourFlags[1] |= kEscapeTakesDamage;
    }
    return 1;
}

int32_t AIAct_SnapToPosition(RY_AIACT_ARGS)
{
    (void)system;
    if (!first)
        return 1;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    float p[3] = {};
    // "roty" is given in degrees and 182.04445 is 65536 / 360, so 90 becomes 16384 and -90 wraps
    // to 49152.
    uint16_t yaw = 0;
    bool ground = true;
    // The character is settled in a pass of its own because "UseCurrentPos" and "StoredPos" read
    // from it. A player word therefore works wherever it stands in the row.
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        if (Whole(w, "player1") || Whole(w, "player"))
            c = PlayerSlots[0];
        else if (Whole(w, "player2"))
            c = PlayerSlots[1];
    }
    if (!c)
        return 1;
    // Words apply in order and later ones overwrite earlier ones. "UseCurrentPos" followed by
    // "y=5" keeps x and z and changes only the height, while a coordinate that nothing sets stays
    // 0.
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        // Skips the letter and its separator, so "x=3" gives "3". A one-letter word gives an empty
        // value instead of reading past its end.
        const char* value = w[0] && w[1] ? w + 2 : "";
        if (Whole(w, "UseCurrentPos"))
            Copy3(p, c->position);
        else if (Whole(w, "StoredPos"))
            Copy3(p, c->storedPosition);
        else if (Whole(w, "BehindCamera")) {
            AIGame_BehindCamera(p);
        } else if (Contains(&words[i], 1, "dont_check_terrain"))
            ground = false;
        else if (RyStrNICmp(w, "special_xz", 10) == 0 || RyStrNICmp(w, "special", 7) == 0) {
            bool xz = RyStrNICmp(w, "special_xz", 10) == 0;
            // The longer prefix is tried first because "special_xz" also begins with "special".
            // The separator after the prefix is skipped when the name is passed on.
            const char* name = w + (xz ? 10 : 7);
            float s[3];
            // If the special is not found, the coordinates gathered so far are kept.
            if (*name && AIGame_SpecialPosition(name + 1, s)) {
                p[0] = s[0], p[2] = s[2];
                if (!xz)
                    p[1] = s[1];
            }
        } else if (RyStrNICmp(w, "roty", 4) == 0)
            yaw = uint16_t(AIGame_ToInt(AIScript_WordValue(instance, w[4] ? w + 5 : "") * 182.04445f));
        else if ((w[0] == 'x' || w[0] == 'X') && !RyStrIStr(w, "player"))
            p[0] = AIScript_WordValue(instance, value);
        else if (w[0] == 'y' || w[0] == 'Y')
            p[1] = AIScript_WordValue(instance, value);
        else if (w[0] == 'z' || w[0] == 'Z')
            p[2] = AIScript_WordValue(instance, value);
    }
    AIGame_PlaceCharacter(c, p, yaw, true, ground);
    return 1;
}

int32_t AIAct_SnapToSockPosition(RY_AIACT_ARGS)
{
    (void)system;
    if (!first)
        return 1;
    CharacterInstance* targets[kMaxPlayers] = {AIGame_CreatureCharacter(creature)};
    int32_t n = 1;
    int32_t sock = -1;
    float distance = 0.0f;
    bool fromEnd = false;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        if (Whole(w, "player1") || Whole(w, "player"))
            targets[0] = PlayerSlots[0], n = 1;
        else if (Whole(w, "player2"))
            targets[0] = PlayerSlots[1], n = 1;
        else if (Whole(w, "party")) {
            // Empty slots are left out, so an index in targets need not equal the player's slot.
            n = 0;
            for (CharacterInstance* p : PlayerSlots)
                if (p)
                    targets[n++] = p;
        } else if (const char* e = AIGame_FindKeyValue(&words[i], 1, "distance_from_end")) {
            // Tested before "distance", which is the beginning of this longer word.
            fromEnd = true;
            // The key carries no separator, so one character is skipped here, unless the word ends
            // right after the key.
            distance = AIScript_WordValue(instance, *e ? e + 1 : e);
        } else if (const char* d = AIGame_FindKeyValue(&words[i], 1, "distance")) {
            distance = AIScript_WordValue(instance, *d ? d + 1 : d);
        } else if (const char* s = AIGame_FindKeyValue(&words[i], 1, "sock")) {
            sock = AIGame_ToInt(AIScript_WordValue(instance, *s ? s + 1 : s));
        }
    }
    float at[3];
    uint16_t pitch = 0, yaw = 0;
    // The starting value of -1 makes a row without a "sock" word end here.
    if (sock < 0 || sock > 31 || !AIGame_SockPoint(sock, fromEnd ? 1 : 0, distance, at, &pitch, &yaw))
        return 1;
    const float turn = 6.28318531f / 65536.0f;
    // Drawn once for the row, so the offsets below keep their spacing relative to one another.
    const uint16_t spin = uint16_t(RyRand());
    for (int32_t k = 0; k < n; ++k) {
        CharacterInstance* c = targets[k];
        if (!c || (c->stateFlags & kCharStateMask) != kCharStateMask)
            continue;
        float p[3] = {at[0], at[1], at[2]};
        // The first two targets stand on the point itself. Later ones are moved one unit away, a
        // length the rotations preserve. Thirds of a turn separate them: indices 2, 3 and 4 add
        // 43690, 0 and 21845 to the spin, and index 5 repeats the direction of index 2.
        if (k >= 2) {
            // The unit x vector turned about z, then by the sock's pitch and its yaw plus half a turn.
            float a = float(uint16_t(spin + k * 65536 / 3)) * turn;
            float v[3] = {std::cos(a), std::sin(a), 0.0f};
            float pa = float(pitch) * turn, ya = float(uint16_t(yaw + 0x8000)) * turn;
            float y1 = v[1] * std::cos(pa) - v[2] * std::sin(pa), z1 = v[1] * std::sin(pa) + v[2] * std::cos(pa);
            float x2 = v[0] * std::cos(ya) + z1 * std::sin(ya), z2 = -v[0] * std::sin(ya) + z1 * std::cos(ya);
            p[0] += x2, p[1] += y1, p[2] += z2;
        }
        AIGame_PlaceCharacter(c, p, yaw, true, true);
    }
    return 1;
}

int32_t AIAct_SetLastSafePathPos(RY_AIACT_ARGS)
{
    (void)first;
    // The first-call flag is ignored because a call that returned 0 has to do the whole job again
    // next time.
    CharacterInstance* c = NamedTarget(system, creature, words, count);
    if (const char* n = AIGame_FindKeyValue(words, count, "player="))
        c = PlayerWord(instance, n);
    if (!c)
        return 1;
    const float* p = c->position;
    float at[3];
    if (const char* name = AIGame_FindKeyValue(words, count, "locator=")) {
        AIConvexLocator* l = Locator(system, name);
        if (!l)
            return 0; // tried again until the locator exists
        l->GetPosition(at);
        p = at;
    }
    Copy3(at, p);
    // Both fields get the same point. Only these records change, and the character itself is not
    // moved.
    Copy3(c->safePosition, at);
    Copy3(c->lastSafePathPosition, at);
    return 1;
}

int32_t AIAct_BigJump(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    // The words are read and the jump started once. Later calls only turn the character and test
    // for the end.
    if (first) {
        // Kept in the script instance because the later calls do not read the words again.
        instance->scratchBytes[0] = Contains(words, count, "FacePlayer") ? 1 : 0;
        float factor = 1.0f;
        // A negative factor is raised to 0, and without the word it is 1.
        if (const char* f = AIGame_FindKeyValue(words, count, "jump_factor="))
            factor = std::fmax(0.0f, AIScript_WordValue(instance, f));
        // The large value marks a coordinate as not given. All three must be given for the point
        // to be used, so "x=5" alone has no effect.
        float xyz[3] = {1000000000.0f, 1000000000.0f, 1000000000.0f};
        const char* keys[3] = {"x=", "y=", "z="};
        for (int32_t k = 0; k < 3; ++k)
            for (int32_t i = 0; words && i < count; ++i)
                if (words[i] && RyStrNICmp(words[i], keys[k], 2) == 0)
                    xyz[k] = AIScript_WordValue(instance, words[i] + 2);
        bool checkTerrain = Has(words, count, "check_terrain");
        float to[3];
        // The character's own centre is the fallback, so a row with no usable destination jumps on
        // the spot.
        Copy3(to, c->centre);
        AIConvexLocator* locator = nullptr;
        if (const char* l = AIGame_FindKeyValue(words, count, "toLoc="))
            locator = Locator(system, l);
        // The script's stored locator is used only when "toLoc=" gave none.
        if (!locator && Contains(words, count, "MyLoc"))
            locator = instance->locator;
        CharacterInstance* target = nullptr;
        if (const char* t = AIGame_FindKeyValue(words, count, "tgt_character="))
            target = GameHook_Call(system, t);
        uint16_t spawnYaw = 0;
        // The destinations rank as spawner origin, character, locator, coordinates, camera, and
        // the first usable one wins. Going to the origin also turns the terrain check off.
        if (Has(words, count, "to_origin") && c->ai.spawnerSlot != 255 &&
            AIGame_SpawnerPlace(system, c->ai.spawnerSlot, to, &spawnYaw)) {
            checkTerrain = false;
        } else if (target) {
            Copy3(to, target->safePosition);
            // Stops short by both radii along the flat line between the two. With the target 10
            // units away on x and radii of 0.5 and 0.7, the landing point is 8.8 units away.
            if (Contains(words, count, "jump_near_player")) {
                float d[3] = {to[0] - c->centre[0], 0.0f, to[2] - c->centre[2]};
                float length = std::sqrt(d[0] * d[0] + d[2] * d[2]);
                float shortBy = c->scaledRadius + target->scaledRadius;
                // Two characters at the same x and z have no direction between them, and the test
                // avoids dividing by zero.
                if (length > 0.0f)
                    to[0] -= d[0] / length * shortBy, to[2] -= d[2] / length * shortBy;
            }
        } else if (locator) {
            locator->GetPosition(to);
        } else if (xyz[0] != 1000000000.0f && xyz[1] != 1000000000.0f && xyz[2] != 1000000000.0f) {
            Copy3(to, xyz);
        } else if (const char* cam = AIGame_FindKeyValue(words, count, "to_camera")) {
            float eye[3];
            uint16_t camYaw = 0;
            if (AIGame_CameraPlace(eye, &camYaw)) {
                // The value counts half turns added to the camera yaw, and the bare word means 1.
                // Odd counts give the direction opposite to that yaw and even counts the yaw
                // itself. The landing point lies 5 units that way from the eye, at eye height.
                int32_t turns = *cam == '=' ? AIGame_ToInt(AIScript_WordValue(instance, cam + 1)) : 1;
                float a = float(uint16_t(camYaw + turns * 32768)) * (6.28318531f / 65536.0f);
                to[0] = eye[0] + 5.0f * std::sin(a), to[1] = eye[1], to[2] = eye[2] + 5.0f * std::cos(a);
            }
        }
        Character_StartMoveTo(c, to, Has(words, count, "slam") ? 1 : 0, factor, 1.0f, checkTerrain ? 1 : 0, 0);
    }
    // Repeated on each call, so the character keeps turning towards slot 0 while both move.
    if (instance->scratchBytes[0] && PlayerSlots[0]) {
        float dx = PlayerSlots[0]->position[0] - c->position[0], dz = PlayerSlots[0]->position[2] - c->position[2];
        // The factor is 65536 / (2 * pi). The x difference comes first, so yaw 0 points along +z
        // and a player straight along +x gives about 16384, a quarter turn.
        uint16_t yaw = uint16_t(AIGame_ToInt(std::atan2(dx, dz) * 10430.378f));
        if (!c->takeOverState)
            c->targetYaw = yaw;
        c->yaw = c->bodyYaw = yaw;
    }
    // Also tested on the first call, right after the start. If the character did not enter that
    // action, the row ends at once.
    return c->typeBlock.action.id != kBigJumpAction ? 1 : 0;
}
