/*
 * Keeps a short row of charges trailing behind a character, spends them one at a time and steers
 * the bolts they turn into. The character's BoltRecord is the shared state: the BoltCharges
 * functions fill it and lock its target, and the HomingBolt functions read that target and pass
 * deflection along through its flags. BoltCharges_Update only marks a shot as begun;
 * BoltCharges_Fire later launches the bolt and takes the charge. BoltPool_Create has to run before
 * a record can be allocated. Bolt types, candidates, launching and drawing are reached through
 * gBoltServices, whose callbacks are tested for null before use.
 */
#include "game/hud/BoltCharges.h"

#include "game/actions/Bolts.h"

#include "game/camera/GameCamera.h"
#include "game/basics/GameAngles.h"
#include "game/levels/GamePart.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"
#include "game/hud/Hints.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cmath>
#include <cstring>
#include <new>

BoltServices gBoltServices;
BoltRecord* gBoltPool = nullptr;
// While this is set, Bolt_FindTarget leaves out characters and models and marks down gizmos that
// lie low.
int32_t gBoltLowTargetMode = 0;
int32_t gBoltLowTargetFrames = 0;
// Below 0 there is no glow object, and HomingBolt_DrawGlow adds nothing to the part.
int32_t gBoltGlowObject = -1;
const BoltPartSpawner* gBoltPartSpawner = nullptr;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kMarkerSize = 1.0f;

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Length(const float* v) { return std::sqrt(Dot(v, v)); }
void Sub(const float* a, const float* b, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

// Heading angles of a vector: yaw about the vertical from +z, pitch up.
uint32_t YawOf(const float* v) { return static_cast<uint32_t>(static_cast<int32_t>(std::atan2(v[0], v[2]) * kAngleUnitsPerRadian)) & 0xFFFFu; }
// The horizontal length as second argument keeps the pitch within a quarter turn up or down. A
// negative angle goes through int32_t, since converting a negative float straight to unsigned is
// undefined, and then wraps: 45 degrees down is about -8192, which becomes 57344.
uint32_t PitchOf(const float* v)
{
    const float h = std::sqrt(v[0] * v[0] + v[2] * v[2]);
    return static_cast<uint32_t>(static_cast<int32_t>(std::atan2(v[1], h) * kAngleUnitsPerRadian)) & 0xFFFFu;
}
// The inverse of YawOf and PitchOf: yaw 0 and pitch 0 give a vector of the asked length along +z.
void FromAngles(uint32_t yaw, uint32_t pitch, float length, float* out)
{
    const float cp = Angle_Cos16(pitch);
    out[0] = Angle_Sin16(yaw) * cp * length;
    out[1] = Angle_Sin16(pitch) * length;
    out[2] = Angle_Cos16(yaw) * cp * length;
}

// The character's own boltType wins when it is 0 or more; otherwise the definition's is taken.
// With -1 and a definition of 4 the result is type 4, and with neither it is null, which callers
// must expect.
const BoltTypeInfo* TypeOf(const BoltCharacter* c)
{
    if (!c || !gBoltServices.boltType)
        return nullptr;
    const int32_t type = c->boltType >= 0 ? c->boltType : (c->def ? c->def->boltType : -1);
    return type >= 0 ? gBoltServices.boltType(type) : nullptr;
}
// Reads c without a null test, so callers check it first.
int32_t TypeIdOf(const BoltCharacter* c) { return c->boltType >= 0 ? c->boltType : (c->def ? c->def->boltType : -1); }

bool InPool(const BoltRecord* r)
{
    return gBoltPool && r >= gBoltPool && r < gBoltPool + kBoltPoolRecords;
}

// A candidate's place and radius by kind; false for a target the search
// cannot place.
bool TargetPlace(const BoltRecord* r, float* position, float* radius)
{
    // The search stores pointers to BoltCandidate entries for all the kinds it returns, so one
    // cast serves the four cases. The record does not own what it points to.
    const BoltCandidate* c = static_cast<const BoltCandidate*>(r->target);
    switch (r->targetKind & 0xF) {
    case kBoltTargetCharacter:
    case kBoltTargetGizmo:
    case kBoltTargetObject:
    case kBoltTargetModel:
        std::memcpy(position, c->position, sizeof c->position);
        *radius = c->radius;
        return true;
    default:
        return false;
    }
}

// The count drops first, so that positions[count] is the charge just removed; its place stays
// readable until a new charge overwrites it. The count must be above 0 on entry.
void RemoveLastWithBurst(BoltRecord* r, const BoltTypeInfo* type)
{
    --r->count;
    if (gBoltServices.burst)
        gBoltServices.burst(type ? type->burstParticles : -1, r->positions[r->count]);
}

} // namespace

BoltRecord* BoltPool_Create(uint8_t** cursor, uint8_t* end)
{
    uint8_t* const* endRef = &end;
    // When the buffer is too small, null comes back and gBoltPool keeps its former value.
    void* block = Game_BumpAlloc(cursor, endRef, sizeof(BoltRecord) * kBoltPoolRecords);
    if (!block)
        return nullptr;
    gBoltPool = static_cast<BoltRecord*>(block);
    // The block is raw memory, so each record is constructed in place before BoltPool_Alloc reads
    // its flags.
    for (int32_t i = 0; i < kBoltPoolRecords; ++i)
        new (&gBoltPool[i]) BoltRecord();
    return gBoltPool;
}

// Takes the first record not in use, and gives null when all are taken or no pool exists. Only the
// in-use flag is set; the rest is as construction or BoltPool_Free left it.
BoltRecord* BoltPool_Alloc()
{
    for (int32_t i = 0; gBoltPool && i < kBoltPoolRecords; ++i)
        if (!(gBoltPool[i].flags & kBoltInUse)) {
            gBoltPool[i].flags |= kBoltInUse;
            return &gBoltPool[i];
        }
    return nullptr;
}

// Takes the address of the holder's pointer so that it can be nulled along with the reset. A
// pointer outside the pool, or a record already free, is ignored and the holder is left as it was.
void BoltPool_Free(BoltRecord** holder)
{
    if (!holder || !InPool(*holder) || !((*holder)->flags & kBoltInUse))
        return;
    **holder = BoltRecord();
    *holder = nullptr;
}

void BoltTargetMode_Tick()
{
    // The mode ends on the tick that brings the count from 1 to 0. A mode set with a count of 0 is
    // not ended here.
    if (gBoltLowTargetFrames > 0 && --gBoltLowTargetFrames == 0)
        gBoltLowTargetMode = 0;
}

// Lower is better, and -1 means behind the caster. Scores are built on squared distance, and
// facing is taken as a unit vector. Three units straight ahead, a character scores 9 - 7 = 2,
// while a gizmo or model scores 9; a gizmo 60 degrees off to the side scores 5 + 9 = 14.
float Bolt_Score(uint32_t kind, const float* from, const float* facing, const float* at)
{
    float d[3];
    Sub(at, from, d);
    const float d2 = Dot(d, d);
    const float len = std::sqrt(d2);
    // A target exactly at the start point has no direction; it counts as straight ahead, which
    // avoids a division by zero.
    const float c = len > 0.0f ? Dot(facing, d) / len : 1.0f;
    if (c < 0.0f)
        return -1.0f;
    if (kind == kBoltTargetCharacter) {
        const float s = d2 - 7.0f * c;
        return s > 0.0f ? s : 0.0f;
    }
    if (kind == kBoltTargetModel)
        return d2;
    return (1.0f - c) * 10.0f + d2;
}

// Returns the candidate with the lowest score below maxScore, or null. Callers pass a squared
// reach to match Bolt_Score. On a tie the one met first stays, so gizmos come before characters
// and characters before models. outKind is written only when something was found.
void* Bolt_FindTarget(const float* position, float maxScore, uint32_t* outKind, uint32_t firstKind,
                      uint32_t secondKind, const BoltCharacter* caster)
{
    if (!position || !caster || !gBoltServices.candidates)
        return nullptr;
    const void* best = nullptr;
    uint32_t bestKind = 0;
    float bestScore = maxScore;
    auto consider = [&](uint32_t kind, const BoltCandidate& c, float extra) {
        float s = Bolt_Score(kind, position, caster->facing, c.position);
        if (s < 0.0f)
            return;
        s += extra;
        if (s < bestScore) {
            bestScore = s;
            // This address outlives the loop: it may be returned and kept in a record, and
            // BoltCharges_UpdateLock compares it with the next search's result. The candidate
            // lists therefore have to stay put between calls.
            best = &c;
            bestKind = kind;
        }
    };
    const BoltCandidate* list = nullptr;
    (void)firstKind;
    (void)secondKind;
    // A caster with playerByte 255 is never given a gizmo as target.
    if (caster->playerByte < 255) {
        const int32_t n = gBoltServices.candidates(kBoltTargetGizmo, &list);
        for (int32_t i = 0; i < n; ++i) {
            const BoltCandidate& c = list[i];
            if (!(c.flags & kCandidateTargetable) || (c.flags & kCandidateExcluded))
                continue;
            // The penalty puts a gizmo less than 0.3 above the start point out of the running,
            // unless maxScore is larger still.
            const float low = gBoltLowTargetMode && c.position[1] < position[1] + 0.3f ? 99999.9f : 0.0f;
            consider(kBoltTargetGizmo, c, low);
        }
    }
    if (!gBoltLowTargetMode) {
        const int32_t n = gBoltServices.candidates(kBoltTargetCharacter, &list);
        for (int32_t i = 0; i < n; ++i) {
            const BoltCandidate& c = list[i];
            if (!(c.flags & kCandidateTargetable) || (c.teamBits & 0x6u) ||
                ((c.flags & kCandidatePlayer) && caster->playerByte < 255) || (c.flags & kCandidateImmune) ||
                (c.flags & kCandidateCasterSide))
                continue;
            consider(kBoltTargetCharacter, c, 0.0f);
        }
        const int32_t m = gBoltServices.candidates(kBoltTargetModel, &list);
        for (int32_t i = 0; i < m; ++i) {
            const BoltCandidate& c = list[i];
            if ((c.flags & (kCandidateActive | kCandidateModel)) == (kCandidateActive | kCandidateModel))
                consider(kBoltTargetModel, c, 0.0f);
        }
    }
    if (best && outKind)
        *outKind = bestKind;
    return const_cast<void*>(best);
}

// No definition, or a capacity of 0, means three charges.
int32_t Bolt_Capacity(const BoltCharacter* c)
{
    int32_t capacity = c && c->def && c->def->capacity ? c->def->capacity : 3;
    // The record keeps five charges, whatever the definition asks.
    return capacity > kBoltChargeSlots ? kBoltChargeSlots : capacity;
}

// Eight times the size, so 4 for a size of 0.5; without a character or a positive size it is 3.
float Bolt_Reach(const BoltCharacter* c) { return c && c->size > 0.0f ? 8.0f * c->size : 3.0f; }

// The record keeps its target until lockTimer has run down, so a brief better candidate does not
// make the lock jump. The caller must have checked c and its record.
void BoltCharges_UpdateLock(BoltCharacter* c)
{
    BoltRecord* r = c->record;
    const BoltTypeInfo* type = TypeOf(c);
    const float dt = Game_FrameTime;
    void* seen = r->target;
    uint32_t kind = r->targetKind;
    // While a bolt is in flight no search is made: the present target is kept, and its lock goes
    // on filling.
    if (!(r->flags & kBoltLocked)) {
        // Without a type the reach is 0, and since a score must be below maxScore, nothing is
        // found.
        const float reach = type ? type->range * type->factor : 0.0f;
        seen = Bolt_FindTarget(c->position, reach * reach, &kind, kBoltTargetGizmo, kBoltTargetCharacter, c);
    }
    if (seen && seen == r->target) {
        c->lockTimer = Math_Approach(c->lockTimer, kBoltLockTime, dt);
        return;
    }
    // Another or no target: the lock runs out first, then the target changes.
    c->lockTimer = Math_Approach(c->lockTimer, 0.0f, 2.0f * dt);
    if (c->lockTimer > 0.0f)
        return;
    if (seen) {
        r->target = seen;
        r->targetKind = kind;
    } else if (!(r->flags & kBoltSteering)) {
        r->target = nullptr;
        r->targetKind = 0;
    }
}

// One frame of a character's charges. The order matters: the in-flight flag is renewed before the
// fire test reads it, surplus charges go before a new one may grow, and Follow places the row
// before the lock and its marker are handled.
void BoltCharges_Update(BoltCharacter* c, int32_t fireRequest, float cooldown)
{
    if (!c || !c->record || gBoltServices.gameModeWord == 1)
        return;
    BoltRecord* r = c->record;
    const float dt = Game_FrameTime;
    const BoltTypeInfo* type = TypeOf(c);
    c->fireCooldown = Math_Approach(c->fireCooldown, 0.0f, dt);

    // Worked out afresh on each update, so the flag that BoltCharges_Fire sets lasts only until
    // the service is asked again.
    if (gBoltServices.boltInFlight && gBoltServices.boltInFlight(c, TypeIdOf(c)))
        r->flags |= kBoltLocked;
    else
        r->flags &= static_cast<uint8_t>(~kBoltLocked);

    const bool allowed = !c->def || c->def->canFire;
    // A shot needs the cooldown run out, no bolt in flight, and the newest charge fully popped in.
    if (fireRequest && allowed && c->fireCooldown == 0.0f && !c->busy && !(r->flags & kBoltLocked) &&
        r->popIn >= kBoltPopInTime && (c->playerByte == 255 || c->playerControlled) && r->count > 0) {
        GameSfx_Play(220, c->position, 0);
        if (gBoltServices.rumble)
            gBoltServices.rumble(c, 0.25f, 2);
        // No charge is taken here; the count falls when BoltCharges_Fire runs.
        c->firingFlags |= 3u;
        c->fireCooldown = cooldown;
        r->deflectArmed = 0;
        if (c->playerControlled && type)
            Hint_MarkSeen(type->hint);
    }

    const int32_t capacity = Bolt_Capacity(c);
    // The capacity may have dropped below the count, so the last charges burst until the row fits.
    while (r->count > capacity)
        RemoveLastWithBurst(r, type);

    // A new charge waits until the one before has popped in, so at most one is added per
    // kBoltPopInTime.
    if (r->popIn < kBoltPopInTime) {
        r->popIn += dt;
    } else if (c->playerControlled && c->def && c->def->regenerates &&
               (c->def->refills || (gBoltServices.refillExtraOn && gBoltServices.refillExtraOn())) &&
               c->fireCooldown == 0.0f && !c->busy && !(r->flags & kBoltLocked) && r->count < capacity) {
        // The charge starts at the character's own position, headed half a turn (0x8000) away from
        // its yaw, and Follow then draws it out behind. The index is in range because count is
        // below capacity, which never exceeds the slots.
        std::memcpy(r->positions[r->count], c->position, sizeof c->position);
        r->yaws[r->count] = (c->yaw + 0x8000) & 0xFFFF;
        r->pitches[r->count] = (-c->pitch) & 0xFFFF;
        ++r->count;
        r->popIn = 0.0f;
    }

    BoltCharges_Follow(c);

    if (r->count > 0) {
        BoltCharges_UpdateLock(c);
        if (c->playerControlled && r->target && c->lockTimer > 0.0f && gBoltServices.addMarker) {
            float at[3], radius = 0.0f;
            if (TargetPlace(r, at, &radius))
                gBoltServices.addMarker(at, kMarkerSize * 4.0f);
        }
    }
}

// Places the row and then may pass one charge on. Each charge turns toward the angles of the one
// ahead, so a turn of the character runs down the row with a delay.
void BoltCharges_Follow(BoltCharacter* c)
{
    if (!c || !c->record)
        return;
    BoltRecord* r = c->record;
    const float dt = Game_FrameTime;
    r->handOverCooldown = Math_Approach(r->handOverCooldown, 0.0f, dt);
    const float s = c->size;
    uint32_t prevYaw = (c->yaw + 0x8000u) & 0xFFFFu, prevPitch = static_cast<uint32_t>(-c->pitch) & 0xFFFFu;
    const float* prevPos = c->position;
    for (int32_t i = 0; i < r->count; ++i) {
        r->yaws[i] = static_cast<int32_t>(Angle_LerpFrameScaled(static_cast<uint32_t>(r->yaws[i]), prevYaw, 5.0f));
        r->pitches[i] =
            static_cast<int32_t>(Angle_LerpFrameScaled(static_cast<uint32_t>(r->pitches[i]), prevPitch, 5.0f));
        float place[3];
        // The distance is measured from the character, not from the charge ahead: at size 1 the
        // first three sit 3, 4.25 and 5.5 units away.
        FromAngles(static_cast<uint32_t>(r->yaws[i]), static_cast<uint32_t>(r->pitches[i]), 3.0f * s + 1.25f * s * i,
                   place);
        for (int k = 0; k < 3; ++k)
            place[k] += c->position[k];
        place[1] -= 0.075f;
        // Only the last charge can still be popping in. It covers a share f of the remaining gap
        // each frame, with f starting at 0, where the others are set straight onto their place.
        if (i == r->count - 1 && r->popIn < kBoltPopInTime) {
            const float f = 0.5f * (1.0f - Angle_CosQuarter(2.0f * r->popIn / kBoltPopInTime));
            for (int k = 0; k < 3; ++k)
                r->positions[i][k] += (place[k] - r->positions[i][k]) * f;
        } else {
            std::memcpy(r->positions[i], place, sizeof place);
        }
        if (gBoltServices.trail)
            gBoltServices.trail(prevPos, r->positions[i]);
        prevPos = r->positions[i];
        prevYaw = static_cast<uint32_t>(r->yaws[i]);
        prevPitch = static_cast<uint32_t>(r->pitches[i]);
    }

    // Charges are given only by a character with playerByte 255 whose record carries the hand-over
    // flag.
    if (!(r->flags & kBoltMayHandOver) || c->playerByte != 255 || r->count == 0 || !gBoltServices.players)
        return;
    BoltCharacter* const* players = nullptr;
    const int32_t n = gBoltServices.players(&players);
    const float* last = r->positions[r->count - 1];
    for (int32_t i = 0; i < n; ++i) {
        BoltCharacter* p = players[i];
        if (!p || p == c || !p->record || (p->kindFlags & 0x202u) != 0x202u || p->blocked)
            continue;
        BoltRecord* q = p->record;
        if (q->count >= kBoltChargeSlots || q->handOverCooldown > 0.0f)
            continue;
        // Height is left out: only the ground distance from the last charge to the receiver's
        // centre counts.
        const float dx = p->centre[0] - last[0], dz = p->centre[2] - last[2];
        if (dx * dx + dz * dz > kBoltHandOverDistance * kBoltHandOverDistance)
            continue;
        const int32_t from = r->count - 1, to = q->count;
        std::memcpy(q->positions[to], r->positions[from], sizeof q->positions[to]);
        q->yaws[to] = r->yaws[from];
        q->pitches[to] = r->pitches[from];
        ++q->count;
        // With popIn at 0 the charge glides into the new row from where it hung. The receiver's
        // cooldown and the return below limit the giving to one charge per call.
        q->popIn = 0.0f;
        q->fresh = 1;
        q->handOverCooldown = kBoltHandOverCooldown;
        --r->count;
        return;
    }
}

void BoltCharges_Fire(BoltCharacter* c)
{
    if (!c || !c->record || c->record->count == 0)
        return;
    BoltRecord* r = c->record;
    // This points into the record; the launch reads it before the count drops.
    const float* from = r->positions[r->count - 1];
    Bolt* bolt = gBoltServices.launch ? gBoltServices.launch(c, TypeIdOf(c), from, c->yaw) : nullptr;
    if (bolt)
        bolt->chargeFlags |= kBoltFromCharge;
    // The charge is spent even when launch gives no bolt. The locked flag is set at once, so
    // BoltCharges_UpdateLock holds the target before the next in-flight query.
    --r->count;
    r->flags |= kBoltLocked;
    const BoltTypeInfo* type = TypeOf(c);
    if (c->playerControlled && type)
        Hint_MarkSeen(type->hint);
}

void BoltCharges_Draw(const BoltCharacter* c)
{
    if (!c || !c->record || !gBoltServices.drawCharge)
        return;
    const BoltRecord* r = c->record;
    const BoltTypeInfo* type = TypeOf(c);
    for (int32_t i = 0; i < r->count; ++i) {
        uint32_t spin = c->spin;
        // The newest charge gets only a part of the spin, growing with popIn, so that it turns
        // into step with the others.
        if (i == r->count - 1 && r->popIn < kBoltPopInTime)
            spin = static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(Angle_Diff16(0, c->spin)) *
                                                              Angle_SinQuarter(r->popIn / kBoltPopInTime)));
        const uint32_t xTurn = (0x4000u - spin) & 0xFFFFu;
        // Without a type one call with model -1 and scale 1 is made, and the service decides what
        // to show.
        if (!type) {
            gBoltServices.drawCharge(-1, r->positions[i], 1.0f, xTurn, c->yaw);
            continue;
        }
        // A negative entry is an empty model slot and is passed over.
        for (int32_t model : type->models)
            if (model >= 0)
                gBoltServices.drawCharge(model, r->positions[i], type->scale, xTurn, c->yaw);
    }
}

// Drops the last n charges as pickups, newest first. Asking for 5 of 3 drops 3; a negative n does
// nothing. The charges go even when no pickup service is set.
void BoltCharges_Spill(BoltRecord* r, int32_t n)
{
    if (!r || n < 0)
        return;
    if (n > r->count)
        n = r->count;
    for (int32_t i = 1; i <= n; ++i)
        if (gBoltServices.spawnPickup)
            gBoltServices.spawnPickup(r->positions[r->count - i]);
    r->count = static_cast<uint8_t>(r->count - n);
}

namespace {

BoltCharacter* CasterOf(const Bolt* bolt)
{
    return bolt->owner && gBoltServices.casterOf ? gBoltServices.casterOf(bolt->owner) : nullptr;
}

// A hit or not, the bolt ends with its type's callbacks.
void EndBolt(Bolt* bolt, int32_t) { Bolt_End(bolt, 1); }

} // namespace

void HomingBolt_Launch(Bolt* bolt)
{
    if (!bolt)
        return;
    // The caster's locked target is its record's target, which the steering takes.
    BoltCharacter* caster = CasterOf(bolt);
    // A first steering at launch, so that the opening drop is in the velocity before the first
    // update.
    HomingBolt_Steer(bolt, caster ? caster->record : nullptr);
    if (!(bolt->chargeFlags & kBoltNoOrigin))
        std::memcpy(bolt->start, bolt->position, sizeof bolt->start);
}

void HomingBolt_Steer(Bolt* bolt, BoltRecord* r)
{
    if (!bolt || !r || !gBoltServices.boltType)
        return;
    const BoltTypeInfo* type = gBoltServices.boltType(bolt->typeId);
    // A requested deflection stops the steering, which would otherwise turn the bolt back off its
    // deflected course.
    if (!type || (r->flags & kBoltDeflectRequested))
        return;
    const float dt = Game_FrameTime;
    BoltCharacter* caster = CasterOf(bolt);
    if (!r->target && caster) {
        // The distance the bolt can still fly in its remaining life limits the search, which
        // starts at the bolt but judges angles by the caster's facing.
        const float reach = (bolt->endTime - bolt->age) * bolt->speed;
        uint32_t kind = 0;
        void* t = Bolt_FindTarget(bolt->position, reach * reach, &kind, kBoltTargetGizmo, kBoltTargetCharacter, caster);
        if (t) {
            r->target = t;
            r->targetKind = kind;
        }
    }
    // Without a target, a dropping type has 2 taken off its vertical speed; with one, further
    // down, the speed is set to -2. After half a second the bolt levels toward the caster's
    // centre: 1.5 above it, it aims for -1.5, which shrinks as the gap closes.
    if (!r->target) {
        if (bolt->age == 0.0f && (type->flags & kBoltTypeDropsFirst)) {
            bolt->velocity[1] -= 2.0f;
        } else if (bolt->age >= 0.5f && caster) {
            const float want = caster->centre[1] - bolt->position[1];
            bolt->velocity[1] = Math_Approach(bolt->velocity[1], want, 10.0f * dt);
        }
        return;
    }
    float at[3] = {}, radius = 0.0f, way[3] = {};
    if (TargetPlace(r, at, &radius)) {
        at[1] += 0.1f;
        Sub(at, bolt->position, way);
    }
    // From here BoltCharges_UpdateLock will not clear the target merely because its search finds
    // nothing.
    r->flags |= kBoltSteering;
    if (bolt->age == 0.0f && (type->flags & kBoltTypeDropsFirst)) {
        bolt->velocity[1] = -2.0f;
        return;
    }
    if (r->flags & kBoltDeflectRunning)
        return;
    const float period = type->period > 0.0f ? type->period : 1.0f;
    // The rate is 0 at launch and grows with age, so the bolt leaves along its first course and
    // bends in later. The guard above keeps the division valid for a period of 0.
    const float rate = 500.0f * bolt->age * (1.0f - Angle_CosQuarter(bolt->age / period));
    const uint32_t yaw = Angle_LerpFrameScaled(YawOf(bolt->velocity), YawOf(way), rate);
    const uint32_t pitch = Angle_LerpFrameScaled(PitchOf(bolt->velocity), PitchOf(way), rate);
    // Velocity is rebuilt from the angles at bolt->speed, so turning does not change how fast the
    // bolt flies.
    FromAngles(yaw, pitch, bolt->speed, bolt->velocity);
    FromAngles(yaw, pitch, 1.0f, bolt->direction);
    const float distance = Length(way);
    if (bolt->speed > 0.0f) {
        // The life is stretched to reach the target and never cut: 6 units at speed 12 and age 0.4
        // need 0.5 + 0.05 + 0.4 = 0.95.
        const float need = distance / bolt->speed + 0.05f + bolt->age;
        if (need > bolt->endTime)
            bolt->endTime = need;
    }
}

void HomingBolt_Update(Bolt* bolt)
{
    if (!bolt || !(bolt->state & kBoltLive))
        return;
    BoltCharacter* caster = CasterOf(bolt);
    BoltRecord* r = caster ? caster->record : nullptr;
    HomingBolt_Steer(bolt, r);
    if (r && r->target) {
        float at[3], radius = 0.0f, d[3];
        if (TargetPlace(r, at, &radius)) {
            Sub(at, bolt->position, d);
            // Arrival is tested after steering, against the candidate's own radius, and returns at
            // once so that an ended bolt is neither deflected nor ended twice.
            if (Dot(d, d) <= radius * radius) {
                EndBolt(bolt, 1);
                return;
            }
        }
    }
    // Deflection waits until the life has run out. With no pathBlocked service the path counts as
    // open.
    if (r && bolt->age >= bolt->endTime && (r->flags & kBoltDeflectRequested) &&
        !(gBoltServices.pathBlocked && gBoltServices.pathBlocked(bolt)))
        HomingBolt_Deflect(bolt);
    // Steering can keep moving endTime on, so this fixed limit is what stops a bolt that never
    // arrives.
    if (bolt->age > kBoltLifetimeLimit) {
        EndBolt(bolt, 0);
    }
}

// Reports the hit if the bolt is within the target's radius, then resets the record for the next
// shot. Character targets are not reported through hitTarget here.
void HomingBolt_Hit(Bolt* bolt)
{
    BoltCharacter* caster = bolt ? CasterOf(bolt) : nullptr;
    if (!caster || !caster->record)
        return;
    BoltRecord* r = caster->record;
    if (r->target && bolt->age < kBoltLifetimeLimit) {
        float at[3], radius = 0.0f, d[3];
        const uint32_t kind = r->targetKind & 0xF;
        if (TargetPlace(r, at, &radius)) {
            Sub(at, bolt->position, d);
            if (Dot(d, d) <= radius * radius && kind != kBoltTargetCharacter && gBoltServices.hitTarget)
                gBoltServices.hitTarget(kind, r->target, bolt->position, caster->playerByte);
        }
    }
    r->target = nullptr;
    r->targetKind = 0;
    // Assigning drops the locked, steering and deflection flags together, but keeps the record
    // allocated in the pool.
    r->flags = kBoltInUse;
    const BoltTypeInfo* type = gBoltServices.boltType ? gBoltServices.boltType(bolt->typeId) : nullptr;
    if (bolt->age > kBoltLifetimeLimit && type && (type->flags & kBoltTypeNoHitJolt))
        return;
    GameCam_Jolt(gGameCamDefault, (Game_Random() & 1) ? 0.4f : -0.4f, 0, nullptr);
    if (gBoltServices.rumble)
        gBoltServices.rumble(nullptr, 0.7f, 0);
}

// A bolt with a target is not deflected: that target is returned. Otherwise the first call stores
// the point and arms the deflection, and later calls only mark it as running. A new shot in
// BoltCharges_Update clears the arming.
void* HomingBolt_SetDeflect(Bolt* bolt, const float* point)
{
    BoltCharacter* caster = bolt ? CasterOf(bolt) : nullptr;
    if (!caster || !caster->record)
        return nullptr;
    BoltRecord* r = caster->record;
    if (r->target)
        return r->target;
    if (!r->deflectArmed) {
        r->flags |= kBoltDeflectRequested;
        if (point)
            std::memcpy(r->deflectPoint, point, sizeof r->deflectPoint);
        r->deflectArmed = 1;
        r->deflectTimer = 0.0f;
    } else {
        r->flags |= kBoltDeflectRunning;
    }
    return nullptr;
}

void HomingBolt_Deflect(Bolt* bolt)
{
    BoltCharacter* caster = bolt ? CasterOf(bolt) : nullptr;
    if (!caster || !caster->record)
        return;
    BoltRecord* r = caster->record;
    // The turn is made once, while the timer is still 0; later calls only count time.
    if (r->deflectTimer == 0.0f) {
        const float* p = r->deflectPoint;
        float* v = bolt->velocity;
        float axis[3] = {p[1] * v[2] - p[2] * v[1], p[2] * v[0] - p[0] * v[2], p[0] * v[1] - p[1] * v[0]};
        const float al = Length(axis), pl = Length(p), vl = Length(v);
        float angle = kPi / 2.0f;
        // When the two vectors are parallel, or one is zero, there is no axis to turn about, so
        // the bolt only loses speed.
        if (al > 0.0f && pl > 0.0f && vl > 0.0f) {
            float c = Dot(p, v) / (pl * vl);
            // Rounding can push the cosine just past 1, for which acos has no result.
            c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
            // The velocity turns by twice this angle. With p along z and v along x it is 90
            // degrees, so the bolt turns 180 and flies back along -x.
            angle = std::acos(c);
            for (float& a : axis)
                a /= al;
            // Rodrigues: v' = v cos t + (k x v) sin t + k (k . v)(1 - cos t).
            const float t = 2.0f * angle, ct = std::cos(t), st = std::sin(t), kv = Dot(axis, v);
            const float kx[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                                 axis[0] * v[1] - axis[1] * v[0]};
            for (int i = 0; i < 3; ++i)
                v[i] = v[i] * ct + kx[i] * st + axis[i] * kv * (1.0f - ct);
        }
        for (int i = 0; i < 3; ++i)
            v[i] *= 0.8f;
        // Reduced along with the velocity, because the steering later rebuilds the velocity from
        // this speed.
        bolt->speed *= 0.8f;
        if (gBoltServices.deflectBurst)
            gBoltServices.deflectBurst(bolt->position);
    }
    r->deflectTimer += Game_FrameTime;
    // After 0.2 seconds the flags go, and HomingBolt_Steer may guide the bolt again.
    if (r->deflectTimer >= 0.2f) {
        r->flags &= static_cast<uint8_t>(~(kBoltDeflectRequested | kBoltDeflectRunning));
        r->deflectPoint[0] = r->deflectPoint[1] = r->deflectPoint[2] = 0.0f;
    }
    // The end lies a hair past the present age, so the next update finds it due again while the
    // request stands.
    bolt->endTime = bolt->age + 0.0001f;
}

// Numbers the entries from 1 up to the one whose first is 0 and returns how many there were. A
// null table gives 0; the table must have that end entry.
int32_t IdTable_Number(IdTableEntry* table)
{
    int32_t n = 0;
    for (; table && table[n].first != 0; ++n)
        table[n].number = n + 1;
    return n;
}

int32_t HomingBolt_DrawGlow(EffectPart* part)
{
    const int32_t drawn = Part_IsShown(part);
    if (!drawn || gBoltGlowObject < 0 || !gBoltServices.objectValid || !gBoltServices.drawObject ||
        !gBoltServices.objectValid(gBoltGlowObject))
        return drawn;
    float m[16];
    std::memcpy(m, part->matrix, sizeof m);
    // Only the axes are scaled: every fourth element is skipped, and elements 12 to 15, the
    // translation, stay, so the glow keeps the part's place.
    for (int i = 0; i < 12; ++i)
        if (i % 4 != 3)
            m[i] *= kBoltPartScale;
    gBoltServices.drawObject(gBoltGlowObject, m);
    return drawn;
}

EffectPart* HomingBolt_SpawnPart(const float* position, const void*, const void*, const void*)
{
    const BoltPartSpawner* s = gBoltPartSpawner;
    if (!position || !s || !RySpecialIsValid(&s->object))
        return nullptr;
    // Static, so the address put in the description stays valid after this function returns.
    static const float kStill[3] = {0.0f, 0.0f, 0.0f};
    PartDesc d = partModule.defaults;
    d.position = position;
    d.matrix = nullptr;
    d.velocity = kStill;
    d.radius = s->sizes[0] * kBoltPartScale;
    d.radius2 = s->sizes[1] * kBoltPartScale;
    d.special = &s->object;
    d.gravity = kBoltPartGravity;
    d.callbacks.onDrawFilter = HomingBolt_DrawGlow;
    EffectPart* part = Part_Create(&d, 0);
    if (part)
        part->ownerShort = static_cast<uint16_t>(Game_Random());
    return part;
}
