/*
 * Runs the sonar ability and the bat swarms that may accompany it. CharAbility_Sonar is called
 * each frame for a character: it starts the action, keeps it alive while the button is held and,
 * after the wind-up, calls Pulse, which hits a random character or breakable in reach. Starting
 * the sonar can also release a swarm, which SonarBats_Update then steps through its states: 0
 * idle, 1 choosing a target, 2 chasing, 3 flying off. SonarBats_Init must have given the slots
 * their flocks first, since a slot without one is ignored.
 */
#include "game/actions/Sonar.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/SpecialMoves.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/actions/CharFacing.h"
#include "game/characters/CharacterHits.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoManager.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharText.h"
#include "game/sound/GameSfx.h"
#include "ry2api/ry3d/ryframestate.h"
#include "game/levels/Flocks.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/extras/Extras.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/ryrandom.h"

#include <algorithm>
#include <cmath>

SonarSwarm gSonarSwarms[kSonarSwarms];
// Non-zero narrows the pulse to a cone ahead of the character; the area-effect extra overrides it.
int32_t gSonarCone = 1;

namespace {

enum : int16_t { kSpecialMoveVictim = 47, kStunned = 86 };
constexpr float kConeCos = 0.79867274f; // 37 degrees
// Stands for "nothing found yet" among squared distances; it is stored unchanged, so the later
// test for equality holds.
constexpr float kNoBest = 1.0e9f;
constexpr int32_t kMaxEnemies = 64;
constexpr int32_t kMaxBreakables = 256;
constexpr uint32_t kSonarBreaks = 1u << 16; // the breakable kind's flag: gives way to the sonar

bool AlwaysSonar(const CharacterInstance* c) { return (c->behaviourFlags[4] & kAlwaysSonarBit) != 0; }
bool Protected(const CharacterInstance* c) { return (c->magicBits & 0x1u) != 0; }
bool Live(const CharacterInstance* c) { return (c->stateFlags & kCharStateMask) == kCharStateMask && !(c->stateFlags >> 24); }
float DistSqr(const float* a, const float* b)
{
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}
int32_t RateCount(float perSecond) { return Rand_RateCount(perSecond, Game_FrameTime); }
// The camera the frame's views are drawn from.
void CameraPosition(float* out)
{
    const float* m = ryFrameState.currentCamera.world;
    for (int i = 0; i < 3; ++i)
        out[i] = m[12 + i];
}
void Sound(int32_t id, const float* at)
{
    GameSfx_Play(id, at, 0);
}
float RandomSpread() { return RyRandFloat() * 2.0f - 1.0f; }
// Anything between the points stops the ray.
bool RayBlocked(const float* from, const float* to)
{
    float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    return Collision_CastSphere(from, d, 0.0f, 1.0f, 0xFFFFu) != 0;
}
// The swarm's flock: one already spawned in this level's pool (a restart) is
// used again, else a new one from the pool (null when it is spent).
FlockRecord* BatFlock(WorldInfo* level, FlockRecord* had)
{
    FlockLevelData* data = level ? level->flocks : nullptr;
    if (!data)
        return nullptr;
    // A slot may still hold a pointer from an earlier pool, so it is reused only if it lies among
    // the records spawned in this level's pool.
    if (had && data->spawned && had >= data->spawned && had < data->spawned + data->spawnedCount)
        return had;
    return Flock_Spawn(data, uint16_t(kSonarBatMembers));
}

// The victim of a hit that took effect turns to face the one who hit it.
void HitAndTurn(CharacterInstance* attacker, CharacterInstance* victim)
{
    const int32_t took = Character_TakeHit(attacker, victim, 0, kHitStunOnly, 0);
    if (!took)
        return;
    const uint16_t yaw = Angle_YawOfXZ(attacker->position[0] - victim->position[0], attacker->position[2] - victim->position[2]);
    // The yaw and facing turn at once; the target yaw follows unless locked, so that the victim
    // does not turn back again.
    victim->yaw = victim->facingYaw = yaw;
    if (!Character_YawLocked(victim))
        victim->targetYaw = yaw;
}

// Inside the box of half-size h about the point, and in the cone when it applies.
bool InReach(const float* centre, const float* point, const float* dir, float h, bool cone)
{
    // Without the cone the reach is a box, with it a sphere cut to the cone. At h = 0.6 an offset
    // of (0.5, 0.5, 0) is inside the box, but its length of about 0.71 puts it outside the sphere.
    const float d[3] = {point[0] - centre[0], point[1] - centre[1], point[2] - centre[2]};
    if (std::fabs(d[0]) > h || std::fabs(d[1]) > h || std::fabs(d[2]) > h)
        return false;
    if (!cone)
        return true;
    const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (d2 > h * h)
        return false;
    // A point at the centre has no direction; it counts as hit, which also avoids dividing by
    // zero.
    if (d2 <= 0.0f)
        return true;
    const float len = std::sqrt(d2);
    // dir must have unit length for this quotient to be the cosine of the angle.
    return (d[0] * dir[0] + d[1] * dir[1] + d[2] * dir[2]) / len >= kConeCos;
}

bool SwarmCandidate(const CharacterInstance* b)
{
    return (b->stateFlags & kCharActive) && !(b->stateFlags >> 24) && b->entry && (b->entry->kindFlags & (1u << 28)) &&
           b->playerIndex == -1 && (b->sideFlags & kCharSideBaddie);
}

void ReleaseSwarm(CharacterInstance* c)
{
    for (int32_t i = 0; i < kSonarSwarms; ++i) {
        SonarSwarm& r = gSonarSwarms[i];
        // Flocks are given out from the first slot on, so the first slot without one ends the
        // search.
        if (!r.flock)
            return;
        // A character whose swarm is already flying gets no second one.
        if (r.owner == c && (r.flock->runtimeFlags & 0x2u))
            return;
        if (r.owner)
            continue;
        // Search index and best distance go back to the start together, because SonarBats_Update
        // spreads the search over several frames.
        r.state = 1;
        r.owner = c;
        r.timer = 0.0f;
        r.hitTimer = 2.0f;
        r.searchIndex = 0;
        r.bestDistance = kNoBest;
        float camera[3] = {};
        CameraPosition(camera);
        // The bats appear near the camera rather than at the character, up to 1 to either side in
        // x.
        r.start[0] = camera[0] + RandomSpread();
        r.start[1] = camera[1] + 0.1f;
        r.start[2] = camera[2];
        FlockRecord* f = r.flock;
        std::copy(r.start, r.start + 3, f->centre);
        f->rules[0] = 0.1f, f->rules[1] = 0.5f;
        // Every bat starts at the same point with its own random direction, so the swarm bursts
        // apart from there.
        for (int32_t m = 0; f->boids && m < f->boidCount; ++m) {
            FlockBoid& b = f->boids[m];
            b = FlockBoid{};
            std::copy(r.start, r.start + 3, b.position);
            float d[3] = {RandomSpread(), RandomSpread(), RandomSpread()};
            const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (len > 0.0f)
                for (float& v : d)
                    v /= len;
            std::copy(d, d + 3, b.direction);
            // The clamp keeps a rounding error from taking acos out of its domain. acos covers
            // only half a turn, so a negative x is mirrored: direction (-1, 0, 0) gives 6.283 -
            // 1.571 = 4.712.
            const float heading = std::acos(std::clamp(d[2], -1.0f, 1.0f));
            b.heading = d[0] < 0.0f ? 6.2831855f - heading : heading;
            b.speed = 3.0f;
        }
        return;
    }
}

// The level's breakables that give way to the sonar: not blown up, visible
// and active, of a kind with the sonar bit, within reach.
int32_t SonarBreakables(WorldInfo* level, const float* centre, const float* dir, bool cone, BlowUp** out)
{
    GizmoManager* manager = level ? BlowUp_ManagerOf(level) : nullptr;
    int32_t n = 0;
    // The cap is the size of the callers' array, so out must have room for kMaxBreakables entries.
    for (GizmoBase* g = manager ? manager->gizmos.First() : nullptr; g && n < kMaxBreakables;
         g = CSListHeader<GizmoBase>::Next(g)) {
        BlowUp* b = static_cast<BlowUp*>(g);
        if ((b->state & kBlowUpBlownUp) || (b->flags & (kGizmoVisible | kGizmoActive)) != (kGizmoVisible | kGizmoActive) ||
            !b->data || !(b->data->typeFlags & kSonarBreaks))
            continue;
        if (InReach(centre, b->position, dir, 0.6f, cone))
            out[n++] = b;
    }
    return n;
}

void Pulse(WorldInfo* level, CharacterInstance* c)
{
    float dir[3] = {0.0f, 0.0f, 1.0f};
    uint16_t yaw = c->yaw;
    // In this phase the always-on sonar points backwards; 32768 is half a turn of the 16-bit yaw.
    if (AlwaysSonar(c) && c->typeBlock.action.id == kSpecialMoveVictim && SpecialMove_GetPhase(c) == 1)
        yaw = uint16_t(yaw + 32768);
    RyVecRotateY(dir, dir, int32_t(yaw));
    const bool cone = gSonarCone && !Extras_IsOn("CHEAT_AREA_EFFECT");

    // Characters are hit only while this extra is on; the breakables further down do not depend on
    // it.
    if (Extras_IsOn("DOVAD_UDURA_ZUZARED")) {
        CharacterInstance* found[kMaxEnemies];
        int32_t count = 0;
        for (int32_t i = 0; i < gCharacterCount && count < kMaxEnemies; ++i) {
            CharacterInstance* b = &gCharacterInstances[i];
            // Leaves out the sonar's owner, players, protected characters, riders and those off
            // the ground; the action flags below rule out more.
            if (b == c || !Live(b) || Protected(b) || b->playerIndex != -1 || (b->riding & 1u) || !b->onGround)
                continue;
            const ActionType* t = ActionType_Get(b->typeBlock.action.id);
            if ((t->flags2 & 0x4u) || (t->flags & 0x32008000u))
                continue;
            if (InReach(c->centre, b->centre, dir, 1.1f, cone))
                found[count++] = b;
        }
        // At most one victim is hit in a frame, at a rate of 5 a second. The added 1 keeps the
        // index below count: for 3 found the divisor is 21846, and the largest draw, 65535, gives
        // index 2.
        if (count > 0 && RateCount(5.0f) >= 1)
            HitAndTurn(c, found[(Game_Random() & 0xFFFFu) / (65535u / uint32_t(count) + 1u)]);
    }

    {
        BlowUp* objects[kMaxBreakables];
        // Breakables are drawn separately from characters, so one frame can hit one of each.
        const int32_t count = SonarBreakables(level, c->centre, dir, cone, objects);
        if (count > 0 && RateCount(5.0f) >= 1) {
            BlowUp* hit = objects[(Game_Random() & 0xFFFFu) / (65535u / uint32_t(count) + 1u)];
            hit->TakeHit(level);
            // The rumble needs a pad with an engine record; characters without one still break
            // things.
            if (c->typeBlock.control && c->typeBlock.control->engineRecord)
                GamePad_RumbleFrames(c->typeBlock.control->engineRecord, 2);
            // The sonar hint's id is not given, so no hint is marked seen.
        }
    }
}

} // namespace

void CharAbility_Sonar(WorldInfo* level, CharacterInstance* c)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    const GamePadState* pad = c->typeBlock.control;
    const uint32_t action = 0x20u; // the action button of the pad masks
    // A new press starts the sonar, while holding the button keeps it going.
    const bool pressed = pad && (pad->requested & action), held = pad && (pad->words[1] & action);
    const bool always = AlwaysSonar(c);

    if (a.id != kActionSonar && !always) {
        // Even when no sonar starts the swarms are updated, so bats already out can fly off.
        if (gBuilderMode == 1 || !c->onGround || !Character_ActionAllowsUse(c) || !pressed) {
            SonarBats_Update(level);
            return;
        }
        Character_SetAction(&a, kActionSonar);
        const bool second = Character_ModelHasAnim(c, kAnimSonar2);
        a.animation = second ? kAnimSonar2 : kAnimSonar;
        // Remembers which animation the model has: only state 1 may switch to the turning
        // animation below.
        a.subState = second ? 2 : 1;
        a.scratch = a.animation; // the saved animation id
        a.timer = 0.0f;
        // This is the time left without the button. A short tap ends after about 0.3 seconds,
        // before the half-second wind-up is over, and so never pulses.
        a.value = 0.3f;
        // A limit on the whole action, 4.8 seconds for characters with this flag; 0 means no
        // limit.
        a.speed = c->entry && CharText_HasFlag(c->entry, "can_scream") ? 4.8f : 0.0f;
        if (Extras_IsOn("CHEAT_SONARBATS"))
            ReleaseSwarm(c);
    }

    // Goes back to the saved animation each frame, since the last frame may have put the turning
    // one in its place.
    a.animation = a.scratch;
    // 8192 is an eighth of a turn, so this asks for more than 45 degrees a second, about 273 units
    // in a frame at 30 frames a second. The frame time test prevents a division by zero.
    if (a.subState == 1 && Character_ModelHasAnim(c, kAnimSonarTurn) && Game_FrameTime > 0.0f &&
        std::fabs(float(Angle_Diff16(c->previousYaw, c->yaw))) / Game_FrameTime > 8192.0f)
        a.animation = kAnimSonarTurn;
    // Until the model really plays the chosen animation, the sound, the timers and the pulse wait.
    if (!always && Character_ModelHasAnim(c, a.animation) && c->animation.current != a.animation)
        return;
    Sound(kSonarSound, c->centre);
    if (!always)
        a.timer += Game_FrameTime;
    // Holding tops the remaining time up to 0.2, so the sonar outlasts the release of the button
    // by at most about that long once the first 0.3 seconds are used up.
    if (a.value < 0.2f && held)
        a.value = 0.2f;
    a.value -= Game_FrameTime;
    if (a.value <= 0.0f && !always) {
        Character_SetAction(&a, -1);
        SonarBats_Update(level);
        return;
    }
    // Passing the limit ends the action, yet this frame still pulses because its timer is beyond
    // the wind-up.
    if (a.speed > 0.0f && a.timer > a.speed)
        Character_SetAction(&a, -1);
    // The first half second winds up.
    if (a.timer >= 0.5f || always)
        Pulse(level, c);
    SonarBats_Update(level);
}

void SonarBats_Init(WorldInfo* level)
{
    const int32_t slots = std::clamp(gPlayerTable.count, 0, kSonarSwarms);
    FlockRecord* had[kSonarSwarms];
    for (int32_t i = 0; i < kSonarSwarms; ++i) {
        // The old flock is noted before the slot is wiped, so that BatFlock can use it again after
        // a restart.
        had[i] = gSonarSwarms[i].flock;
        gSonarSwarms[i] = SonarSwarm{};
    }
    // One slot for each player, up to the size of the table; the rest keep a null flock and are
    // skipped everywhere.
    for (int32_t i = 0; i < slots; ++i) {
        SonarSwarm& r = gSonarSwarms[i];
        r.flock = BatFlock(level, had[i]);
        if (!r.flock)
            continue;
        r.flock->runtimeFlags &= ~0xFu;
        r.flock->rules[0] = 0.5f, r.flock->rules[1] = 1.5f;
        r.flock->spawnRadius = kSonarBatSize;
    }
}

void SonarBats_Update(WorldInfo*)
{
    const int32_t slots = std::clamp(gPlayerTable.count, 0, kSonarSwarms);
    for (int32_t i = 0; i < slots; ++i) {
        SonarSwarm& r = gSonarSwarms[i];
        FlockRecord* f = r.flock;
        if (!f)
            continue;
        // The flock's own height offset, added to each target taken from a character's position.
        const float lift = f->actionOffset[1];
        if (r.state == 1) {
            bool paused = false;
            // The search stops for the frame at each nearer enemy in sight and resumes behind it.
            // With visible enemies at squared distances 9, 16 and 4, the first frame takes 9, the
            // second passes over 16 and takes 4, and the third reaches the end and launches.
            for (; r.searchIndex < gCharacterCount; ++r.searchIndex) {
                CharacterInstance* b = &gCharacterInstances[r.searchIndex];
                if (!r.owner || !SwarmCandidate(b))
                    continue;
                const float d2 = DistSqr(b->centre, r.owner->centre);
                // Nearness is measured from the owner but sight from the swarm's start; the ray is
                // cast last, so farther enemies cost none.
                if (d2 < r.bestDistance && !RayBlocked(r.start, b->centre)) {
                    r.bestDistance = d2;
                    std::copy(b->position, b->position + 3, r.target);
                    // The break skips the loop's own increment, so without this the next frame
                    // would test the same enemy again.
                    ++r.searchIndex;
                    paused = true;
                    break;
                }
            }
            if (paused)
                continue;
            // With no enemy in sight the swarm flies to its owner.
            if (r.bestDistance == kNoBest && r.owner)
                std::copy(r.owner->position, r.owner->position + 3, r.target);
            if (r.owner) {
                r.state = 2;
                // Bit 0x2 marks the swarm as out; the chase below and ReleaseSwarm both rely on
                // it.
                f->runtimeFlags = (f->runtimeFlags | 0x7u) & ~0x8u;
                f->actionPoint[0] = r.target[0], f->actionPoint[1] = r.target[1] + lift, f->actionPoint[2] = r.target[2];
                std::copy(r.start, r.start + 3, f->centre);
            }
            continue;
        }
        if ((r.state != 2 && r.state != 3) || !r.owner || !(f->runtimeFlags & 0x2u))
            continue;
        r.timer += Game_FrameTime;
        const bool sonaring = r.owner->typeBlock.action.id == kActionSonar;
        if (r.state == 2) {
            // When the owner stops, the swarm is sent to a point near and above the camera, and
            // the timer restarts to measure its departure.
            if (!sonaring) {
                r.state = 3;
                r.timer = 0.0f;
                float camera[3] = {};
                CameraPosition(camera);
                f->actionPoint[0] = camera[0] + RandomSpread();
                f->actionPoint[1] = camera[1] + 1.0f;
                f->actionPoint[2] = camera[2];
                continue;
            }
            r.hitTimer -= Game_FrameTime;
            CharacterInstance* best = nullptr;
            float bestD2 = kNoBest;
            bool early = false;
            // The nearest enemy is sought anew each frame and from the swarm, not the owner;
            // stunned and protected ones are passed over.
            for (int32_t k = 0; k < gCharacterCount; ++k) {
                CharacterInstance* b = &gCharacterInstances[k];
                if (!SwarmCandidate(b) || Protected(b))
                    continue;
                const float d2 = DistSqr(b->centre, f->centre);
                if (d2 >= bestD2 || b->typeBlock.action.id == kStunned)
                    continue;
                // While waiting to hit again, reaching an enemy turns the swarm back.
                if (r.hitTimer > 0.0f && d2 <= 0.25f) {
                    early = true;
                    break;
                }
                best = b;
                bestD2 = d2;
            }
            // If the search stopped early with a farther enemy already noted, neither branch runs
            // and the previous aim point stays.
            if (best && !early) {
                f->actionPoint[0] = best->position[0], f->actionPoint[1] = best->position[1] + lift;
                f->actionPoint[2] = best->position[2];
                // The first hit waits out the 2 seconds set at release, later ones 1 second each.
                if (r.hitTimer < 0.0f) {
                    r.hitTimer = 1.0f;
                    HitAndTurn(r.owner, best);
                }
            } else if (!best) {
                f->actionPoint[0] = r.owner->position[0], f->actionPoint[1] = r.owner->position[1] + lift;
                f->actionPoint[2] = r.owner->position[2];
            }
        } else {
            // Starting the sonar again during the departure calls the same swarm back, with the
            // full wait before its next hit.
            if (sonaring) {
                r.hitTimer = 2.0f;
                r.state = 2;
                continue;
            }
            // After 2 seconds of flying off, clearing the owner and the flag bits makes the slot
            // free for another release.
            if (r.timer > 2.0f) {
                r.state = 0;
                r.owner = nullptr;
                f->runtimeFlags = (f->runtimeFlags & ~0x3u) | 0x8u;
                continue;
            }
        }
        // The centre eases towards the aim point instead of jumping; the branches that end in
        // continue leave it in place for that frame.
        Vec3_LerpFrameScaled(f->centre, f->centre, f->actionPoint, 1.0f);
    }
}
