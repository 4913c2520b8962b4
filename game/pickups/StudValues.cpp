/*
 * Turns stud values into loose pickups or flying icons, and credits or charges the counters they
 * belong to. A value is first rounded and capped, then split into stud kinds; each piece becomes a
 * part in the world or an icon whose end routine adds it to a counter on arrival. Which counter
 * that is depends on the area: a player's own record in ordinary levels, a shared, separate or
 * bonus total in hub-like play. The same records carry the collecting multiplier, which coins
 * raise and the per-frame update lets expire. Heart drop chances and stud losses on hits are
 * worked out here too.
 */
#include "game/pickups/StudValues.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/HitPoints.h"
#include "game/characters/Players.h"
#include "game/hud/StatusDisplay.h"
#include "game/hud/TorpedoPackets.h"
#include "game/hud/WorldText.h"
#include "game/gizmos/GizmoBase.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/PickupKinds.h"
#include "game/pickups/PickupParts.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/app/GameRules.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "ry2api/ry3d/ryscene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Characters hold a pointer into these entries, so the array outlives them and keeps the studs
// when a character goes.
PlayerStudRecord gPlayerStudRecords[2];

namespace {

constexpr uint32_t kAreaPickupsToPanel = 1u << 21;
constexpr uint32_t kAreaNeverAddCoins = 1u << 18;
constexpr uint32_t kAreaBonusBuilder = 1u << 29;
constexpr uint8_t kAreaStoryHub = 0x2;
constexpr uint8_t kAreaKeepsCoins = 0x4;
// Indexed by severity minus one, so severity 1 costs the most and 4 the least.
constexpr uint64_t kStudLoss[4] = {2000, 1000, 200, 20};
constexpr uint64_t kBonusStudLoss[4] = {25000, 12500, 2500, 250};
constexpr int16_t kHeartModel = 200;

WorldInfo* Level() { return gCurrentWorld; }

bool AreaBit(const WorldInfo* level, uint8_t bit) { return level && level->area && (level->area->areaBits & bit); }

// Decides between a player's own record and a common counter. It is asked when an icon launches
// and again when it arrives, so the state at arrival picks the counter that is credited.
bool HubLike(const WorldInfo* level)
{
    const bool hubLevel = level && level->level && (level->level->flags & kLevelHub);
    return hubLevel || gPickupGame.separateCount || Pickups_AreaFlag(level, kAreaHub) ||
           Pickups_AreaFlag(level, kAreaSuperBonus) || AreaBit(level, kAreaStoryHub);
}

// Challenge mode, rounding to tens and the cap; sound 239 for what is left.
uint64_t Prepare(uint64_t value, const float* position)
{
    // Rounding comes before the cap, and the cap is itself a multiple of ten, so the result stays
    // one: 2347 becomes 2340, 7 becomes 0 and makes no sound.
    value = Pickups_ChallengeMode() ? 0 : value - value % 10;
    value = std::min(value, kStudValueCap);
    if (value > 0)
        Pickups_PlaySound(239, position);
    return value;
}

// Player 0 or 1, whichever is in play (both: at random); -1 for neither.
int32_t PlayerInPlay()
{
    const bool a = Pickups_InPlay(PlayerSlots[0]), b = Pickups_InPlay(PlayerSlots[1]);
    if (a && b)
        return static_cast<int32_t>(Game_Random() / 32768);
    return a ? 0 : b ? 1 : -1;
}

void CountValue(uint64_t value, int32_t player, int32_t model, int32_t flightKind)
{
    (void)flightKind;
    WorldInfo* level = Level();
    // Counts arrivals, not studs: one icon adds one here whatever its value.
    ++gPickupGame.pickupCounter;
    if (!HubLike(level)) {
        CharacterInstance* c = player == 0 || player == 1 ? PlayerSlots[player] : nullptr;
        PlayerStudRecord* r = Pickups_StudRecordOf(c);
        // The level's end counts the icons still flying after the characters
        // have gone: into the player's own record, which theirs pointed at.
        if (!r && gPickupGame.flush && (player == 0 || player == 1))
            r = &gPlayerStudRecords[player];
        if (r) {
            r->lastStudModel = static_cast<uint16_t>(model);
            // While a cap is pending the record's studs stay as they are; the icon's model is
            // still remembered.
            if (gPickupGame.capPending < 0) {
                r->studs += value;
                // Pickups_UpdateStudRecord brings this back down to 1, which gives the counter a
                // short swell on each arrival.
                r->pulse = 1.5f;
            }
            if (Pickups_AreaFlag(level, kAreaBonus) && r->studs >= 1000000)
                r->studs = 1000000;
        }
    } else if (gPickupGame.separateCount) {
        gPickupGame.separateStuds += value;
    } else if (Pickups_AreaFlag(level, kAreaSuperBonus)) {
        // The bonus total stops at the target, so it can be compared with it for equality;
        // Pickups_SetStudTarget must have set the target first.
        gPickupGame.bonusStuds = std::min(gPickupGame.bonusStuds + value, gPickupGame.studTarget);
    } else {
        gPickupGame.sharedStuds += value;
    }
    if (!gPickupGame.flush)
        Pickups_PlaySound(236, nullptr);
}

// A stud icon flying from the position to the counter, counted on arrival;
// counted at once when no icon can be made, so no stud is lost.
// A collected coin's icon in hub-like play flies to the player's counter icon
// as the stud counter last placed it (flight kind 2).
void FlyIcon(const float* position, uint64_t value, int32_t player, int32_t model, float delay, bool coin = false)
{
    WorldInfo* level = Level();
    const bool hub = HubLike(level);
    const float anchor = gStatusDisplay.counterAnchorX;
    // Player 0's counter is on the left and player 1's on the right, mirrored about the centre of
    // the screen.
    float x = player == 0 ? -anchor : anchor;
    if (hub && coin && (player == 0 || player == 1))
        x = gStatusDisplay.counterIconX[player];
    const float target[3] = {x, hub ? 0.745f : 0.79f, 1.0f};
    // 0 is an ordinary level, 1 an award in hub-like play, 2 a collected coin there.
    // Pickups_HubIconTarget steers the nonzero kinds.
    const uint32_t flight = hub ? (coin ? 2u : 1u) : 0u;
    WorldTextRequest q;
    q.position = position;
    q.endPosition = target;
    q.size = gPickupScale;
    q.endSize = hub ? 0.5f : 0.35f;
    // Projected from the world point, then drawn moving and sizing toward the
    // counter on the screen.
    q.flags = kWTWorldPosition | kWTDrawMoves | kWTDrawSizes | kWTCurveEaseOut;
    q.duration = 1.0f;
    q.delay = delay;
    q.player = static_cast<uint8_t>(player);
    q.objectId = static_cast<int16_t>(model);
    // The world text draws the icon's model through its scene object.
    WorldTextObject object;
    if (Pickups_ModelObject(model, &object))
        q.object = &object;
    q.user1 = static_cast<uint32_t>(value);
    // The player goes in the low byte and the flight kind in the next: a coin of player 1 in
    // hub-like play gives 1 + 2 * 256 = 513. Pickups_HubIconTarget and Pickups_CountStud unpack it
    // the same way.
    q.user2 = static_cast<uint32_t>(player & 0xFF) | (flight << 8);
    q.end = Pickups_CountStud;
    if (hub)
        q.move = Pickups_HubIconTarget;
    if (!gWorldTextPool || !WorldText_Add(&q))
        CountValue(value, player, model, static_cast<int32_t>(flight));
}

int32_t RandomVariant(int32_t kind)
{
    const PickupKind* k = Pickups_Kind(kind);
    const int32_t n = k ? k->variantCount : 0;
    // Adding 1 to the divisor keeps the result below n for draws up to 65535: with n = 3 the
    // divisor is 21846, and 65535 / 21846 is 2.
    return n > 0 ? static_cast<int32_t>(Game_Random() / (65535 / n + 1)) : 0;
}

} // namespace

PlayerStudRecord* Pickups_StudRecordOf(const CharacterInstance* c)
{
    // The cast relies on studs being the first field of PlayerStudRecord; a field placed before it
    // would shift every access through this pointer.
    return c && c->typeBlock.coinCounter ? reinterpret_cast<PlayerStudRecord*>(c->typeBlock.coinCounter) : nullptr;
}

void Pickups_AttachStudRecord(CharacterInstance* c, int32_t player)
{
    if (c && (player == 0 || player == 1))
        c->typeBlock.coinCounter = &gPlayerStudRecords[player].studs;
}

bool Pickups_InPlay(const CharacterInstance* c) { return c && (c->stateFlags & 3u) == 3u && !(c->stateFlags >> 24); }

void Pickups_SplitValue(uint64_t value, int32_t randomSplit, int32_t counts[4])
{
    for (int32_t i = 0; i < 4; ++i)
        counts[i] = 0;
    if (!randomSplit) {
        // Takes the largest kinds first, so the value is spread over few pieces. If the top two
        // kinds were worth 1000 and 100, then 2300 would give two and three. Whatever is smaller
        // than the lowest kind is left out.
        for (int32_t i = 3; i >= 0; --i) {
            const uint64_t v = Pickups_Kind(kPickupStudKinds[i]) ? Pickups_Kind(kPickupStudKinds[i])->value : 0;
            if (v)
                while (value >= v) {
                    value -= v;
                    ++counts[i];
                }
        }
        return;
    }
    // A draw worth more than the remainder is thrown away and drawn again, so the pieces can't add
    // up to more than the value. Below 10 the loop stops, matching the rounding to tens done in
    // Prepare.
    while (value >= 10) {
        const int32_t kind = Pickups_RandomStudKind();
        const PickupKind* k = Pickups_Kind(kind);
        if (!k || !k->value || k->value > value)
            continue;
        value -= k->value;
        ++counts[kind];
    }
}

int32_t Pickups_SpawnValue(uint64_t value, int32_t hearts, int32_t torpedoes, const float* position,
                           const float* launch, int32_t player, float scale, float floorHeight,
                           CharacterInstance* heartCollector, int32_t randomSplit, int32_t direct)
{
    WorldInfo* level = Level();
    if (!gPickupKinds || !position)
        return 0;
    if (!gGameConfig.heartsCollect)
        hearts = 0;
    if (Pickups_AreaFlag(level, kAreaNeverAddCoins))
        value = 0;
    const bool superBonus = Pickups_AreaFlag(level, kAreaSuperBonus);
    // Bonus areas use the greedy split, super bonus areas excepted.
    if (Pickups_AreaFlag(level, kAreaBonus) && !superBonus)
        randomSplit = 0;
    bool awardDirect = false;
    if (superBonus) {
        awardDirect = true;
        // The studs go to a common total here, so the player picked, whatever the caller passed,
        // just decides which side the icons fly to.
        player = static_cast<int32_t>(Game_Random() / 32768);
    } else if (Pickups_AwardsDirectly(level)) {
        awardDirect = true;
        if (player == -1) {
            const bool both = Pickups_InPlay(PlayerSlots[0]) && Pickups_InPlay(PlayerSlots[1]);
            // With one player in play the award goes to that one; with neither it falls to player
            // 1.
            player = both ? static_cast<int32_t>(Game_Random() / 32768) : Pickups_InPlay(PlayerSlots[0]) ? 0 : 1;
        }
    } else {
        // Elsewhere a direct award needs a named player, since icons must have a counter to fly
        // to; without one the studs are scattered.
        awardDirect = direct && player != -1;
    }
    value = Prepare(value, position);
    int32_t counts[4];
    Pickups_SplitValue(value, randomSplit, counts);
    if (player != 0 && player != 1)
        player = -1;
    if (awardDirect) {
        if (value > 0) {
            gStatusDisplay.counterFlash = 2.0f;
            // The award does its own split, so the counts made above serve just the scattered
            // parts.
            Pickups_AwardValue(value, position, player, randomSplit);
        }
    } else {
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t n = 0; n < counts[i]; ++n) {
                float v[3];
                Parts_LaunchVector(v, launch, scale);
                Pickups_SpawnStudPart(kPickupStudKinds[i], position, v, floorHeight, scale);
            }
    }
    if (hearts > 0 && Pickups_Kind(kPickupHeart)) {
        const bool both = Pickups_InPlay(PlayerSlots[0]) && Pickups_InPlay(PlayerSlots[1]);
        const bool pair = Pickups_VehicleArea(level) && both;
        // With both players in a vehicle area each gets one heart, whatever number was asked for;
        // the loop index then doubles as the player slot.
        if (pair)
            hearts = 2;
        for (int32_t i = 0; i < hearts; ++i) {
            CharacterInstance* to = pair ? PlayerSlots[i] : heartCollector;
            if (!to) {
                const int32_t p = PlayerInPlay();
                to = p >= 0 ? PlayerSlots[p] : nullptr;
            }
            // When studs are awarded directly the heart starts with no launch velocity.
            float v[3] = {};
            if (!awardDirect)
                Parts_LaunchVector(v, launch, scale);
            Pickups_SpawnHeartPart(to, position, v, scale, floorHeight, nullptr);
        }
    }
    // The caller gets the result of the last torpedo spawned, or 0 when there was none.
    int32_t result = 0;
    for (int32_t i = 0; i < torpedoes; ++i) {
        float v[3];
        Parts_LaunchVector(v, launch, scale);
        result = Torpedo_Spawn(position, v, scale, floorHeight);
    }
    return result;
}

int32_t Pickups_SpawnValueWithHeart(const float* position, int32_t player, uint64_t value, int32_t torpedoes,
                                    int32_t randomSplit)
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    // A drop carries torpedoes or a possible heart, not both; the random roll is skipped when
    // there are torpedoes.
    const int32_t hearts = torpedoes ? 0 : Pickups_RollHeartDrop();
    return Pickups_SpawnValue(value, hearts, torpedoes, position, kUp, player, 1.0f, kPickupNoGround, nullptr,
                              randomSplit, 0);
}

void Pickups_AwardValue(uint64_t value, const float* position, int32_t player, int32_t randomSplit)
{
    // Repeats the rounding and cap because this can be called without Pickups_SpawnValue; a value
    // already prepared passes through unchanged.
    value = Prepare(value, position);
    int32_t counts[4];
    Pickups_SplitValue(value, randomSplit, counts);
    gStatusDisplay.counterFlash = 2.0f;
    if (player != 0 && player != 1)
        return;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t kind = kPickupStudKinds[i];
        const PickupKind* k = Pickups_Kind(kind);
        for (int32_t n = 0; k && n < counts[i]; ++n) {
            const int32_t model = k->modelId + RandomVariant(kind);
            if (!Pickups_ModelLoaded(model))
                continue;
            // The delay carries over between calls, so icons leave one after another and a second
            // award queues behind the first: from 0, five icons start at 0, 0.1, 0.2, 0.3 and 0.4.
            FlyIcon(position, k->value, player, model, gPickupGame.awardDelay[player]);
            gPickupGame.awardDelay[player] += 0.1f;
        }
    }
}

namespace {

// "x<multiplier>" moving from one point to another at scale 1.5.
void MultiplierText(int32_t multiplier, const float* from, const float* to, const uint8_t* colour, float seconds)
{
    if (!gWorldTextPool)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "x%i", multiplier);
    WorldText_AddSimple(text, from, 1.5f, to, 1.5f, colour[0], colour[1], colour[2], kWTWorldPosition, seconds);
}

} // namespace

void Pickups_CollectCoin(WorldInfo* level, const float* position, int32_t kind, int32_t variant,
                         CharacterInstance* collector)
{
    const PickupKind* k = Pickups_Kind(kind);
    if (!k)
        return;
    int32_t player = -1;
    if (collector) {
        // Characters other than the two players can't collect; with no collector the coin goes to
        // whichever player is in play.
        if (collector->playerIndex > 1)
            return;
        player = collector->playerIndex;
    } else {
        player = PlayerInPlay();
        if (player < 0)
            return;
    }
    Pickups_PlayNamed(k->collectSample, position);
    if (!HubLike(level))
        gStatusDisplay.counterFlash = 2.0f;
    const int32_t model = k->modelId + variant;
    if (!Pickups_ModelLoaded(model))
        return;
    uint64_t value = k->value;
    int32_t shown = 0;
    if (PlayerStudRecord* r = collector ? Pickups_StudRecordOf(collector) : nullptr) {
        const int32_t m = std::max<int32_t>(r->multiplier, 1);
        const bool boost = player >= 0 && (gPickupGame.boostMask >> player) & 1u;
        // The boost lets the multiplier climb to 5, the extra to 3. With neither, the cap is the
        // present value, so a coin renews the timer without raising it.
        const int32_t cap = boost ? std::max(m, 5) : gPickupGame.multiplierExtra ? std::max(m, 3) : m;
        if (boost || gPickupGame.multiplierExtra || m >= 2) {
            // The coin pays the multiplier as it stood before the raise: with the boost and a
            // start of 1, quick successive coins pay x1, x2, x3 and so on up to x5.
            value *= static_cast<uint64_t>(m);
            shown = m;
            r->multiplier = static_cast<uint8_t>(std::min(m + 1, cap));
            r->multiplierTime = 0.5f;
        }
        // This doubling comes on top of the multiplier and is not part of the text shown: a coin
        // worth 100 at x3 pays 600 and still reads x3.
        if (collector->typeBlock.protectionTime > 0.0f)
            value *= 2;
    }
    if (player >= 0 && position)
        FlyIcon(position, value, player, model, 0.0f, true);
    if (shown && position) {
        const float end[3] = {position[0], position[1] + 0.1f, position[2]};
        MultiplierText(shown, position, end, k->colour, 0.25f);
    }
}

void Pickups_ShowMultiplier(const CharacterInstance* attacker, const CharacterInstance* victim)
{
    const PlayerStudRecord* r = Pickups_StudRecordOf(attacker);
    if (!r || !victim || r->multiplier <= 1)
        return;
    float d[3], length = 0.0f;
    for (int i = 0; i < 3; ++i) {
        d[i] = victim->centre[i] - attacker->centre[i];
        length += d[i] * d[i];
    }
    length = std::sqrt(length);
    float end[3];
    // Ends 0.2 beyond the victim's centre, directly away from the attacker. When both centres
    // coincide there is no direction, and the test avoids a division by zero.
    for (int i = 0; i < 3; ++i)
        end[i] = victim->centre[i] + (length > 0.0f ? 0.2f * d[i] / length : 0.0f);
    const uint8_t white[3] = {255, 255, 255};
    MultiplierText(r->multiplier, victim->centre, end, white, 0.1875f);
}

void Pickups_HubIconTarget(WorldTextEntry* icon)
{
    // A null icon yields 0xFF, which fails the player test below before the pointer is used.
    // Following the stored position matters because the icons shift when the printed number
    // changes width in mid-flight.
    const uint32_t player = icon ? icon->user2 & 0xFF : 0xFF;
    if (player < 2 && ((icon->user2 >> 8) & 0xFF) != 0)
        icon->end[0] = gStatusDisplay.counterIconX[player];
}

void Pickups_CountStud(WorldTextEntry* icon)
{
    if (!icon)
        return;
    CountValue(icon->user1, static_cast<int32_t>(icon->user2 & 0xFF), icon->objectId,
               static_cast<int32_t>((icon->user2 >> 8) & 0xFF));
}

uint64_t Character_GetStudLoss(CharacterInstance* c, int32_t severity)
{
    WorldInfo* level = Level();
    PlayerStudRecord* r = Pickups_StudRecordOf(c);
    // No definition keyword marks a character that keeps its studs: every character can lose them.
    if (!c || Character_IsInvulnerable(c) || !r || AreaBit(level, kAreaKeepsCoins))
        return 0;
    uint64_t* counter = &r->studs;
    // In hubs the hit is charged to the shared studs instead of the character's record, and the
    // counter is flashed to show it.
    if (Pickups_AreaFlag(level, kAreaHub) || AreaBit(level, kAreaStoryHub)) {
        counter = &gPickupGame.sharedStuds;
        gStatusDisplay.counterFlash = 2.0f;
    }
    if (*counter == 0)
        return 0;
    // Where pickups are awarded directly a hit costs half, bonus builder areas cost nothing, and
    // the caller is told 0 so that no studs are scattered.
    const bool halve = Pickups_AwardsDirectly(level);
    if (halve && Pickups_AreaFlag(level, kAreaBonusBuilder))
        return 0;
    uint64_t amount = 0;
    if (severity >= 1 && severity <= 4)
        amount = Pickups_AreaFlag(level, kAreaBonus) ? kBonusStudLoss[severity - 1] : kStudLoss[severity - 1];
    if (gPickupGame.studLossExtra) {
        if (gPickupGame.studLossSetting == 1)
            amount *= 2;
        else if (gPickupGame.studLossSetting == 255)
            amount /= 2;
    }
    if (halve)
        amount /= 2;
    // Rounded after the halvings, so small losses can vanish: severity 4 costs 20, halved twice it
    // is 5, and that rounds to 0.
    amount -= amount % 10;
    // The counter is unsigned, so a loss larger than the balance takes just what is there instead
    // of wrapping round.
    if (amount > *counter) {
        amount = *counter;
        *counter = 0;
    } else {
        *counter -= amount;
    }
    // The studs have already been taken from the counter at this point; the 0 concerns just what
    // the caller gets back.
    if (Extras_MaskFlags(0xFC, 0) || gPickupGame.studMeter > 0 || halve)
        return 0;
    return amount;
}

uint32_t Pickups_HeartDropChance()
{
    int64_t missing = 0, total = 0;
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        const CharacterInstance* c = PlayerSlots[i];
        if (!c || c->maxHitPoints == 0)
            continue;
        missing += c->maxHitPoints - c->hitPoints;
        total += c->maxHitPoints;
    }
    if (total == 0)
        return 0;
    // Each heart already lying in the level counts as one point healed, so the chance falls while
    // hearts wait to be collected.
    if (missing > 0 && effectParts.parts)
        for (int32_t i = 0; i < effectParts.count; ++i) {
            const EffectPart& p = effectParts.parts[i];
            if ((p.flags & PART_STATE_LIVE) && p.modelIndex == kHeartModel)
                --missing;
        }
    const int32_t b = gPickupGame.saveGameByte;
    // Shifts the missing points by the saved byte: 0 adds 8, 5 and 6 both add 3, 8 adds 1. Large
    // bytes can push the sum negative, hence the clamp before the division.
    missing += b <= 5 ? 8 - b : 9 - b;
    missing = std::clamp<int64_t>(missing, 0, total);
    // Fixed point with 65536 as certainty: 3 points missing out of 8 gives 24576. The setting
    // below works opposite to the one for stud loss: 1 halves here and 255 doubles.
    int64_t chance = missing * 65536 / total;
    if (gPickupGame.heartChanceExtra) {
        if (gPickupGame.heartChanceSetting == 1)
            chance /= 2;
        else if (gPickupGame.heartChanceSetting == 255)
            chance *= 2;
    }
    return static_cast<uint32_t>(chance);
}

// The comparison is strict, so a chance of 0 can't produce a heart.
int32_t Pickups_RollHeartDrop() { return Pickups_HeartDropChance() > Game_Random() ? 1 : 0; }

void Pickups_StepMultiplier(CharacterInstance* c, int32_t step, int32_t maximum, float time)
{
    PlayerStudRecord* r = Pickups_StudRecordOf(c);
    if (!r)
        return;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A multiplier above the maximum is pulled down: 4 with step 1 and maximum 3 becomes
    // 3.
    r->multiplier = static_cast<uint8_t>(std::clamp(r->multiplier + step, 1, std::max(maximum, 1)));
    r->multiplierTime = time;
}

void Pickups_ResetStudRecord(PlayerStudRecord* r)
{
    if (!r)
        return;
    // Leaves the studs alone; they outlast the player's leaving play.
    r->pulse = 1.0f;
    r->multiplier = 1;
    r->multiplierTime = 0.0f;
}

void Pickups_UpdateStudRecord(PlayerStudRecord* r, int32_t inPlay, int32_t)
{
    if (!r)
        return;
    const float dt = Game_FrameTime;
    if (inPlay) {
        // Moves toward 1 from either side at 3 per second without overshooting; the 1.5 set by an
        // arriving stud is gone after a sixth of a second.
        r->pulse = r->pulse > 1.0f ? std::max(1.0f, r->pulse - 3.0f * dt) : std::min(1.0f, r->pulse + 3.0f * dt);
        if (r->multiplierTime > 0.0f) {
            r->multiplierTime -= dt;
            if (r->multiplierTime <= 0.0f)
                r->multiplier = 1;
        }
        return;
    }
    // A player out of play loses the multiplier at once, and in bonus areas the studs then drain
    // away frame by frame.
    Pickups_ResetStudRecord(r);
    if (!Pickups_AreaFlag(Level(), kAreaBonus))
        return;
    if (r->studs <= 9) {
        r->studs = 0;
        return;
    }
    uint64_t step = static_cast<uint64_t>(20000.0f * dt);
    // At 60 frames per second 20000 * dt is 333, which rounds to 330. The floor of 10 keeps the
    // drain going on very short frames, where rounding would give 0.
    step = std::max<uint64_t>(step - step % 10, 10);
    r->studs -= std::min(step, r->studs);
}

void Pickups_SetStudTarget(WorldInfo* level)
{
    // An area without a coin total of its own, or no area at all, falls back to the default
    // target.
    gPickupGame.studTarget =
        level && level->area && level->area->coinTotal ? level->area->coinTotal : gPickupGame.studTargetDefault;
}

int32_t Pickups_AwardsDirectly(const WorldInfo* level)
{
    const bool levelToPanel = level && level->level && (level->level->flags & kLevelPickupsToPanel);
    return levelToPanel || Pickups_AreaFlag(level, kAreaPickupsToPanel) || Pickups_AreaFlag(level, kAreaSuperBonus) ||
                   Pickups_VehicleArea(level)
               ? 1
               : 0;
}

int32_t Pickups_IsSharedCounterArea(const WorldInfo* level)
{
    // Differs from HubLike in two ways: challenge mode counts here, and the level's own hub flag
    // does not.
    return Pickups_AreaFlag(level, kAreaHub) || Pickups_AreaFlag(level, kAreaSuperBonus) ||
                   AreaBit(level, kAreaStoryHub) || gPickupGame.separateCount || Pickups_ChallengeMode()
               ? 1
               : 0;
}

PickupValueTable gPickupValues;

bool PickupValues_Current(uint64_t* out)
{
    const PickupValueTable& t = gPickupValues;
    // On failure the output is left untouched; a null output just asks whether an entry is
    // current.
    if (!t.values || t.current < 0 || t.current >= t.count)
        return false;
    if (out)
        *out = t.values[t.current];
    return true;
}
