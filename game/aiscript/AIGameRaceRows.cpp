// Script rows that race: along the level's race path against an opponent,
// and along a locator set as a race line with boost areas and a chase.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/scene/Socks.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

using aigame::After;
using aigame::ValueAfter;
using aigame::Whole;

namespace {

constexpr uint32_t kVehicleBoost = 0x40;      // vehicle word bit 6
constexpr uint32_t kRaceBehaviour1 = 1u << 21; // behaviour flags word 1
constexpr uint32_t kRaceBehaviour3 = 1u << 28; // behaviour flags word 3
constexpr float kRaceLookAhead = 10.0f;

// Height is left out, so a locator above or below the character can still count as reached. The
// result stays squared because the caller compares it with a squared radius.
float FlatDistanceSq(const float* a, const float* b)
{
    const float x = a[0] - b[0], z = a[2] - b[2];
    return x * x + z * z;
}

SockRecord* RacePath()
{
    return gCurrentWorld && gCurrentWorld->cameraSocks ? gCurrentWorld->cameraSocks->table : nullptr;
}

// Where the character stands on the race path; false off it.
bool OnPath(const SockRecord* path, const CharacterInstance* c, SockTrackPosition* out)
{
    // A sock index of 255 goes in as -1. Socks_GetPathResult is given neither path nor position,
    // so it must directly follow the Socks_Locate call whose result it hands over.
    SockLocation where{};
    if (!Socks_Locate(path, c->position, c->sockIndex == 255 ? -1 : c->sockIndex, -1, &where) || where.sock < 0)
        return false;
    Socks_GetPathResult(out);
    return out->sock < SOCK_COUNT;
}

// ---- race lines ---------------------------------------------------------

constexpr uint16_t kLineReverse = 0x1;
constexpr uint16_t kLineGoToLocator = 0x2;
constexpr uint16_t kLineChase = 0x4;
constexpr uint16_t kLineNearestPlayer = 0x8;
constexpr float kChaseRepick = 2.0f;

// The line's fields: the look-ahead, the chase timer, the current entry, the
// flags (scratch word) and the boost mask (two scratch words).
float& LookAhead(AIScriptInstance* i) { return i->scratchValues[0]; }
float& ChaseTimer(AIScriptInstance* i) { return i->scratchValues[1]; }
uint16_t& Current(AIScriptInstance* i) { return i->scratchValue; }
// Stored in a raw scratch byte but read as signed, so the backward step is -1 and not 255.
int8_t& Direction(AIScriptInstance* i) { return reinterpret_cast<int8_t&>(i->scratchBytes[0]); }
uint64_t BoostMask(const AIScriptInstance* i) { return uint64_t(i->scratch[0]) | (uint64_t(i->scratch[1]) << 32); }
void SetBoostMask(AIScriptInstance* i, uint64_t mask)
{
    i->scratch[0] = uint32_t(mask);
    i->scratch[1] = uint32_t(mask >> 32);
}

int32_t Entries(const AIConvexLocatorSet* set) { return int32_t(set->members.size()); }
void EntryPoint(const AIConvexLocatorSet* set, int32_t n, float* out) { set->members[size_t(n)].locator->GetPosition(out); }

// Ties keep the lower index. An empty set also gives 0, which is no valid entry, so callers make
// sure there are entries first.
int32_t NearestEntry(const AIConvexLocatorSet* set, const float* point)
{
    int32_t best = 0;
    float bestD = 0.0f;
    for (int32_t n = 0; n < Entries(set); ++n) {
        float p[3];
        EntryPoint(set, n, p);
        const float d = aigame::DistanceSq(p, point);
        if (n == 0 || d < bestD) {
            best = n;
            bestD = d;
        }
    }
    return best;
}

// The shorter way round the closed line from one entry to another: 1 or -1.
int8_t ShorterWay(int32_t from, int32_t to, int32_t entries)
{
    // The second modulo turns a negative remainder into a forward count. From 0 to 4 among 5
    // entries is 4 ahead against 1 back, so the result is -1; from 4 to 0 is 1 ahead, so it is 1.
    // A tie goes forward.
    const int32_t ahead = ((to - from) % entries + entries) % entries;
    return ahead <= entries - ahead ? 1 : -1;
}

// Wraps at both ends: from 0 by -1 among 5 entries gives 4. The count must not be 0.
int32_t Step(int32_t n, int32_t direction, int32_t entries) { return ((n + direction) % entries + entries) % entries; }

CharacterInstance* NearestPlayer(const CharacterInstance* c)
{
    CharacterInstance* best = nullptr;
    float bestD = 1.0e9f;
    for (CharacterInstance* p : PlayerSlots) {
        if (!p || p == c || (p->stateFlags & (kCharInUse | kCharActive)) != (kCharInUse | kCharActive))
            continue;
        const float d = aigame::DistanceSq(p->position, c->position);
        if (d < bestD) {
            bestD = d;
            best = p;
        }
    }
    return best;
}

} // namespace

// Scratch values: the keep-back distance and the catch-up weight.
int32_t AIAct_RaceOpponent(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 0;
    // These refer into the instance, so what the first call reads from the words is still there on
    // later calls, which do not read them.
    float& distance = instance->scratchValues[0];
    float& weight = instance->scratchValues[1];
    if (first) {
        c->racing = 1;
        c->behaviourFlags[0] |= kRaceBehaviour1;
        c->behaviourFlags[2] |= kRaceBehaviour3;
        c->typeBlock.speedFactor = 1.0f;
        distance = 10.0f;
        weight = 0.1f;
        for (int32_t i = 0; words && i < count; ++i) {
            if (const char* v = ValueAfter(words[i], "distance"))
                distance = AIScript_WordValue(instance, v);
            else if (const char* w = ValueAfter(words[i], "catchup_weight"))
                weight = AIScript_WordValue(instance, w);
        }
    }
    // Looked up afresh on each call. Without a path, or with the character off it, the row gives
    // no move and leaves the speed factor as it was.
    SockRecord* path = RacePath();
    SockTrackPosition own{}, ahead{};
    float point[3];
    if (!path || !OnPath(path, c, &own) || !SockCursor_Advance(path, &own, kRaceLookAhead, &ahead, point))
        return 0;
    float factor = 1.0f;
    CharacterInstance* opponent = c->fightOpponent;
    SockTrackPosition theirs{};
    if (opponent && opponent != c && OnPath(path, opponent, &theirs)) {
        // With distance 10 and weight 0.1, a character 5 to 15 further along than its opponent
        // keeps factor 1. At 20 further, d is 10, above 5, and the factor drops to 0.9; level with
        // the opponent, d is -10 and it rises to 1.1.
        const float d = Sock_GetDistance(path, &own) - Sock_GetDistance(path, &theirs) - distance;
        if (d > 0.5f * distance)
            factor = 1.0f - weight;
        else if (d < -0.5f * distance)
            factor = 1.0f + weight;
        // A step from the path point along the middle of the two headings.
        const int32_t turn = int16_t(uint16_t(opponent->yaw - c->yaw));
        // Yaw counts 65536 to a turn, and the 16-bit wrap takes the short way round: from 65000 to
        // 1000 the turn is 1536 and the middle is 232, where a plain average would give 33000,
        // nearly the opposite way.
        const float mid = float(uint16_t(c->yaw + turn / 2)) * (6.28318531f / 65536.0f);
        point[0] += std::sin(mid);
        point[2] += std::cos(mid);
    }
    // The character's moves scale its base speed by the speed factor.
    c->typeBlock.speedFactor = factor;
    AIGame_MoveTo(creature, point, 1, 0.0f, 0.0f);
    return 0;
}

// The words are read on the first call only; later calls work from the instance's scratch fields.
// Each call settles the current entry and direction, then the boost bit, then walks the line to a
// steering point. It returns 1 when there is nothing to follow and 0 after giving a move.
int32_t AIAct_FollowRaceLocSet(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        // Cleared before the words are read, so that a word left out means its default and not a
        // value from an earlier run.
        instance->scratchPointer = nullptr;
        LookAhead(instance) = 1.5f;
        ChaseTimer(instance) = 0.0f;
        instance->scratchWord = 0;
        uint64_t boost = 0;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            const char* v = nullptr;
            if ((v = AIGame_FindKeyValue(&words[i], 1, "LocatorSet="))) {
                instance->scratchPointer = AIGame_FindLocatorSet(system, v);
            } else if ((v = ValueAfter(w, "LookAhead"))) {
                const float l = AIScript_WordValue(instance, v);
                LookAhead(instance) = l < 0.0f ? 0.0f : l;
            } else if (Whole(w, "Reverse")) {
                instance->scratchWord |= kLineReverse;
            } else if (Whole(w, "GoToLocator")) {
                instance->scratchWord |= kLineGoToLocator;
            } else if ((v = AIGame_FindKeyValue(&words[i], 1, "BoostArea="))) {
                // name_0 to name_63, as far as they exist.
                for (int32_t n = 0; n < 64; ++n) {
                    char name[kAIGameWordMax + 8];
                    const AIConvexArea* area =
                        AIGame_NameNumber(name, sizeof name, v, n) ? AIGame_FindArea(system, name) : nullptr;
                    // A missing number ends the run, so areas numbered after a gap are not
                    // collected. The bits are or-ed in, so several BoostArea words add up.
                    const int32_t bit = area ? AIGame_AreaBit(system, area) : -1;
                    if (bit < 0)
                        break;
                    boost |= Character_Bit(uint32_t(bit));
                }
            } else if (Whole(w, "ChaseOpponent")) {
                instance->scratchWord |= kLineChase;
            } else if (Whole(w, "opponent=nearest_player")) {
                instance->scratchWord |= kLineNearestPlayer;
            } else if ((v = AIGame_FindKeyValue(&words[i], 1, "opponent="))) {
                if (CharacterInstance* o = GameHook_Call(system, v))
                    c->fightOpponent = o;
            }
        }
        SetBoostMask(instance, boost);
        // Decided after the loop, so nearest_player wins over an opponent given by name, whatever
        // the word order. If no player qualifies, the opponent is cleared.
        if (instance->scratchWord & kLineNearestPlayer)
            c->fightOpponent = NearestPlayer(c);
        auto* set = static_cast<AIConvexLocatorSet*>(instance->scratchPointer);
        if (set && Entries(set) > 0) {
            Current(instance) = uint16_t(NearestEntry(set, c->position));
            Direction(instance) = (instance->scratchWord & kLineReverse) ? -1 : 1;
        }
    }
    auto* set = static_cast<AIConvexLocatorSet*>(instance->scratchPointer);
    // The boost bit is dropped here because the write further down is not reached on this way out.
    if (!set || Entries(set) == 0) {
        c->vehicleFlags &= ~kVehicleBoost;
        return 1;
    }
    const int32_t entries = Entries(set);
    // EntryPoint indexes without a range check, so the kept index is brought back into range
    // before use.
    if (Current(instance) >= entries)
        Current(instance) = 0;
    AIConvexLocator* own = instance->locator;
    // Outside the radius both entry and direction are picked anew on each call, which overwrites
    // the direction Reverse had set. Once inside, the flag goes, and a chase, if asked for, begins
    // on the next call.
    if ((instance->scratchWord & kLineGoToLocator) && own) {
        float at[3];
        own->GetPosition(at);
        if (FlatDistanceSq(c->position, at) > own->radius * own->radius) {
            Current(instance) = uint16_t(NearestEntry(set, c->position));
            Direction(instance) = ShorterWay(Current(instance), NearestEntry(set, at), entries);
        } else {
            instance->scratchWord &= ~kLineGoToLocator;
        }
    } else if (instance->scratchWord & kLineChase) {
        // The timer starts at 0, so the first chase call picks at once. If no player is found, the
        // earlier opponent is kept.
        ChaseTimer(instance) -= AIGame_FrameTime();
        if (ChaseTimer(instance) <= 0.0f) {
            ChaseTimer(instance) = kChaseRepick;
            if (CharacterInstance* p = NearestPlayer(c))
                c->fightOpponent = p;
            if (c->fightOpponent)
                Direction(instance) =
                    ShorterWay(Current(instance), NearestEntry(set, c->fightOpponent->position), entries);
        }
    }
    AIGame_WriteBit(&c->vehicleFlags, kVehicleBoost, (c->areaMask & BoostMask(instance)) ? 1 : 0);

    // The steering point: along the line ahead of the current entry, at the
    // look-ahead plus the character's radius past the character's own place.
    const float reach = LookAhead(instance) + c->scaledRadius;
    float from[3], to[3];
    int32_t current = Current(instance);
    for (int32_t guard = 0; guard < entries; ++guard) {
        EntryPoint(set, current, from);
        EntryPoint(set, Step(current, Direction(instance), entries), to);
        const float seg[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
        const float length = std::sqrt(seg[0] * seg[0] + seg[1] * seg[1] + seg[2] * seg[2]);
        // How far the character has come along the segment, negative while it is behind the
        // segment's start. Two neighbouring entries at the same place give length 0 and are passed
        // over.
        const float along = length > 0.0f ? ((c->position[0] - from[0]) * seg[0] + (c->position[1] - from[1]) * seg[1] +
                                             (c->position[2] - from[2]) * seg[2]) / length
                                          : length;
        // At 7 along a segment of 10 with a reach of 4, the point would be at 11, past the end, so
        // the next segment is tried. A lone entry steps to itself with length 0 and is steered to
        // directly.
        if (along + reach < length || entries < 2) {
            const float t = length > 0.0f ? (along + reach < 0.0f ? 0.0f : (along + reach) / length) : 0.0f;
            float point[3];
            for (int32_t k = 0; k < 3; ++k)
                point[k] = from[k] + seg[k] * t;
            Current(instance) = uint16_t(current);
            AIGame_MoveTo(creature, point, 1, 0.0f, 0.0f);
            return 0;
        }
        current = Step(current, Direction(instance), entries);
    }
    // The whole line lies within reach: head for the next entry.
    Current(instance) = uint16_t(current);
    AIGame_MoveTo(creature, to, 1, 0.0f, 0.0f);
    return 0;
}
