// Spell-it piece motion: the piece list, the build in direct and swirl mode,
// the idle hops and respawns, the collapse, float mode's sway and drop, the
// building sounds and the particles.

#include "game/gizmos/GizmoSpellIt.h"

#include "game/basics/GameAngles.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryrandom.h"
#include "game/sound/GameSfx.h"
#include "game/levels/EffectSlots.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/Entity.h"

#include <cmath>
#include <cstring>
#include <new>

// Moves the pieces of a pile between their start and end places and gives the build its sounds and
// particles. BuildPieces has to come first: it fills the list and the group in the animation set's
// order. UpdatePieces then picks a motion by state; the step functions work from the build timer
// and write currentMatrix, which goes to the spawned object while the code drives a piece and is
// read back from the scene object while physics has it. placedCount and releasedCount are counted
// from the head of the list, so list order is also the order of release and landing.
int32_t GizmoSpellIt_EffectParticle(int32_t entry)
{
    if (entry < 0 || entry >= kEffectSlots)
        return -1;
    const EffectRef ref = gEffectSlots[entry];
    return ref.index != kEffectNone && !(ref.flags & kEffectRefVfx) ? ref.index : -1;
}

namespace {
float GameTime() { return GizmoSpellIt_Clock(); }
SpellItPiece* Next(SpellItPiece* p) { return CSListHeader<SpellItPiece>::Next(p); }

float Sin16(uint32_t a) { return Angle_Sin16(a); }
float Cos16(uint32_t a) { return Angle_Sin16(a + 0x4000u); }
// The sine of t over a period of P seconds as a 16-bit angle.
float SinPeriod(float t, float period)
{
    // The remainder is taken first, so a long-running clock stays in range of the integer
    // conversion. A t of 0.3 over a period of 1.2 gives 0.25 × 65536 = 16384, a quarter turn, and
    // a sine of 1.
    return Sin16(static_cast<uint32_t>(static_cast<int32_t>(std::fmod(t, period) / period * 65536.0f)));
}

void Identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// out = a × b (row vectors); out may not alias.
void Multiply(float* out, const float* a, const float* b)
{
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            out[r * 4 + c] = a[r * 4 + 0] * b[0 * 4 + c] + a[r * 4 + 1] * b[1 * 4 + c] + a[r * 4 + 2] * b[2 * 4 + c] +
                             a[r * 4 + 3] * b[3 * 4 + c];
}

// The rotation of the three angles, rows as the float frame gives them.
void AnglesRotation(float* m, int32_t A, int32_t B, int32_t C)
{
    const float cA = Cos16(static_cast<uint32_t>(A)), sA = Sin16(static_cast<uint32_t>(A));
    const float cB = Cos16(static_cast<uint32_t>(B)), sB = Sin16(static_cast<uint32_t>(B));
    const float cC = Cos16(static_cast<uint32_t>(C)), sC = Sin16(static_cast<uint32_t>(C));
    Identity(m);
    const float rows[9] = {cB * cC, cB * sC, -sB, sA * sB * cC - cA * sC, sA * sB * sC + cA * cC, sA * cB,
                           cA * sB * cC + sA * sC, cA * sB * sC - sA * cC, cA * cB};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            m[r * 4 + c] = rows[r * 3 + c];
}

// A matrix moved by -origin, rotated, moved by the offset and back by +origin.
void RotateAbout(float* out, const float* m, const float* rotation, const float* origin, const float* offset)
{
    float moved[16];
    std::memcpy(moved, m, sizeof moved);
    for (int32_t c = 0; c < 3; ++c)
        moved[12 + c] -= origin[c];
    Multiply(out, moved, rotation);
    for (int32_t c = 0; c < 3; ++c)
        out[12 + c] += offset[c] + origin[c];
}

// Works from the translation already in currentMatrix, so the new matrix has to be stored before
// the call and the old position saved before that. A zero or negative dt gives zero velocity in
// place of a division.
void Velocity(SpellItPiece* p, const float* before, float dt)
{
    for (int32_t c = 0; c < 3; ++c)
        p->velocity[c] = dt > 0.0f ? (p->currentMatrix[12 + c] - before[c]) / dt : 0.0f;
    p->velocity[3] = 0.0f;
}

void PlaySound(int32_t sound, const float* at, float volume = 1.0f)
{
    GameSfx_PlayVolume(sound, at, volume);
}

// Looks an id up on first need and keeps it; slot 4 reads table entry 8. A lookup that gives -1
// isn't kept as an answer, so the next call tries again.
int32_t Effect(GizmoSpellIt* s, int32_t slot)
{
    if (s->effectIds[slot] == -1)
        s->effectIds[slot] = GizmoSpellIt_EffectParticle(2 * slot);
    return s->effectIds[slot];
}

bool Resting(KuboSpecial* object) { return object && GizmoSpellIt_PieceResting(object); }
bool StateQuery(KuboSpecial* object) { return object && object->QueryState(0) != 0; }

// The pieces sit in memory from RyMemAlloc and were built in place, so the destructor is called by
// hand and the block goes back through RyMemFree. Unlinking comes first because the link is part
// of the piece.
void FreePieces(GizmoSpellIt* s)
{
    while (SpellItPiece* p = s->pieces.First()) {
        s->pieces.Unlink(p);
        p->~SpellItPiece();
        RyMemFree(0, p);
    }
}

// Releases the spawned copies before the array that holds their pointers is freed. blocked
// outlives the reset, while counts and pointers start again from zero. If either array can't be
// had, both are dropped and capacity stays 0, which makes BuildPieces turn pieces away.
void AllocGroup(SpellItSpecialGroup& g, int32_t capacity)
{
    for (int32_t i = 0; g.copies && i < g.count; ++i)
        if (g.copies[i])
            g.copies[i]->ReleaseInstance();
    RyMemFree(0, g.sources);
    RyMemFree(0, g.copies);
    const uint32_t blocked = g.blocked;
    g = SpellItSpecialGroup{};
    g.blocked = blocked;
    if (capacity <= 0)
        return;
    const auto bytes = static_cast<uint32_t>(capacity * sizeof(KuboSpecial*));
    g.sources = static_cast<KuboSpecial**>(RyMemAlloc(0, bytes, 16, "SpellItGroup"));
    g.copies = static_cast<KuboSpecial**>(RyMemAlloc(0, bytes, 16, "SpellItGroup"));
    if (!g.sources || !g.copies) {
        RyMemFree(0, g.sources);
        RyMemFree(0, g.copies);
        g.sources = g.copies = nullptr;
        return;
    }
    std::memset(g.sources, 0, bytes);
    std::memset(g.copies, 0, bytes);
    g.capacity = capacity;
}
} // namespace

void SpellIt_InterpolateMatrix(float* out, const float* from, const float* to, float t)
{
    float m[16];
    Matrix_SlerpRotation(m, from, to, t);
    for (int32_t c = 0; c < 3; ++c)
        m[12 + c] = from[12 + c] + (to[12 + c] - from[12 + c]) * t;
    m[15] = 1.0f;
    std::memcpy(out, m, sizeof m);
}

void GizmoSpellIt::FlightSlot(int32_t i, float* start, float* length) const
{
    const int32_t n = PieceCount();
    const float S = swirlMode ? buildTime * releaseShare : 0.0f;
    const float step = n > 0 ? (buildTime - S) / static_cast<float>(n) : 0.0f;
    *start = S + (1.0f - spread) * static_cast<float>(i) * step;
    *length = (buildTime - step) * spread + step;
}

void GizmoSpellIt::BuildPieces()
{
    if (animSet)
        GameAnimSet_ResetObjects(animSet);
    std::memset(averageStart, 0, sizeof averageStart);
    std::memset(averageEnd, 0, sizeof averageEnd);
    // Pieces go before the group, because AllocGroup releases the copies their object pointers may
    // refer to.
    FreePieces(this);
    const int32_t objects = GizmoSpellIt_SetObjectCount(animSet);
    AllocGroup(group, objects);
    for (int32_t i = 0; i < objects; ++i) {
        SpellItAnimObject o{};
        if (!GizmoSpellIt_SetObject(animSet, i, &o) || !o.special || !o.special->IsAnimated())
            continue;
        void* memory = RyMemAlloc(0, sizeof(SpellItPiece), 16, "SpellItPiece");
        // A failed allocation or a full group costs this piece and the loop goes on, so the list
        // can be shorter than the set. That is why animObject keeps the object's index in the set.
        if (!memory || group.count >= group.capacity) {
            RyMemFree(0, memory);
            continue;
        }
        auto* p = new (memory) SpellItPiece();
        p->animObject = i;
        p->special = o.special;
        Identity(p->keyStartMatrix);
        Identity(p->keyEndMatrix);
        o.special->GetMatrixAtTime(o.startFrame, p->keyStartMatrix, 1, 0, 0);
        o.special->GetMatrixAtTime(o.endFrame, p->keyEndMatrix, 1, 0, 0);
        for (float* m : {p->startMatrix, p->endMatrix, p->currentMatrix, p->previousMatrix})
            std::memcpy(m, p->keyStartMatrix, 16 * sizeof(float));
        std::memcpy(p->endMatrix, p->keyEndMatrix, sizeof p->endMatrix);
        std::memset(p->velocity, 0, sizeof p->velocity);
        std::memset(p->previousVelocity, 0, sizeof p->previousVelocity);
        pieces.Append(p);
        // Written in step with the list, so entry i of the group belongs to piece i; ShowPieces
        // pairs them by that index.
        group.sources[group.count++] = o.special;
        for (int32_t c = 0; c < 3; ++c) {
            averageStart[c] += p->keyStartMatrix[12 + c];
            averageEnd[c] += p->keyEndMatrix[12 + c];
        }
    }
    if (const int32_t n = PieceCount())
        for (int32_t c = 0; c < 3; ++c) {
            averageStart[c] /= static_cast<float>(n);
            averageEnd[c] /= static_cast<float>(n);
        }
    averageStart[3] = averageEnd[3] = 1.0f;
}

void GizmoSpellIt::UpdatePieces(float dt)
{
    switch (state) {
    case kSpellItBuilding:
        if (AutoBuilding())
            dt *= gSpellItOptions.altScale;
        if (swirlMode)
            StepSwirl(dt);
        else
            StepDirect(dt);
        if (state == kSpellItFinished)
            return;
        break;
    case kSpellItIdle:
        UpdateIdle(dt);
        break;
    case kSpellItSettling:
        if (options & kSpellItFloat) {
            UpdateDrop();
        } else {
            // Half a sine over settleTime: 182.04445 turns degrees into 16-bit units, so halfway
            // through the angle is 90 degrees and the lift its full 0.2, and at the end it is back
            // to 0.
            const auto a = static_cast<uint32_t>(static_cast<int32_t>(timer / settleTime * 180.0f * 182.04445f)) & 0xFFFF;
            for (SpellItPiece* p = pieces.First(); p; p = Next(p)) {
                // Fetched again from previousMatrix each frame; adding the lift to the last
                // frame's result would pile it up.
                std::memcpy(p->currentMatrix, p->previousMatrix, sizeof p->currentMatrix);
                std::memcpy(p->velocity, p->previousVelocity, sizeof p->velocity);
                p->currentMatrix[13] += 0.2f * Sin16(a);
            }
        }
        break;
    default: // finished: the finish actions in its first frame only
        if (timer == 0.0f)
            FinishActions();
        return;
    }
    if ((state == kSpellItBuilding || state == kSpellItSettling))
        GizmoSpellIt_PushCharactersOut(endPosition, (swirlOuter + swirlInner) * 0.5f);
    int32_t i = 0;
    for (SpellItPiece* p = pieces.First(); p; p = Next(p), ++i) {
        if (!p->object)
            continue;
        // Idle pieces belong to physics, and so do the pieces of a build that are not yet
        // released. The others are placed by matrix, with simulation off so that physics doesn't
        // move them as well.
        const bool driven = state != kSpellItIdle && (state != kSpellItBuilding || i < releasedCount);
        p->object->SetSimulated(driven ? 0 : 1);
        if (driven)
            p->object->SetMatrix(p->currentMatrix);
        else if (p->object->object)
            p->object->object->GetMatrix(p->currentMatrix);
    }
}

void GizmoSpellIt::StepDirect(float dt)
{
    int32_t i = 0;
    for (SpellItPiece* p = pieces.First(); p; p = Next(p), ++i) {
        if (i < placedCount)
            continue;
        float start, length;
        FlightSlot(i, &start, &length);
        const float u = length > 0.0f ? (timer - start) / length : 2.0f;
        // With spread between 0 and 1 the slots have equal length and starts that don't decrease
        // with i, so pieces land in list order and placedCount can serve as the skip limit above.
        if (u > 1.0f) {
            std::memset(p->velocity, 0, sizeof p->velocity);
            std::memcpy(p->currentMatrix, p->endMatrix, sizeof p->currentMatrix);
            ++placedCount;
        } else if (u > 0.0f) {
            const float before[3] = {p->currentMatrix[12], p->currentMatrix[13], p->currentMatrix[14]};
            float m[16];
            // The rotation of this result is kept, while the loop below writes its own
            // translation. The arc adds 0.4 × u × u × (1 - u) to the height: 0.05 halfway and
            // nothing at either end.
            SpellIt_InterpolateMatrix(m, p->startMatrix, p->endMatrix, u);
            // A low arc between the pile and the place.
            for (int32_t c = 0; c < 3; ++c)
                m[12 + c] = p->startMatrix[12 + c] +
                            u * (p->endMatrix[12 + c] + (c == 1 ? 0.4f * u * (1.0f - u) : 0.0f) - p->startMatrix[12 + c]);
            std::memcpy(p->currentMatrix, m, sizeof m);
            Velocity(p, before, dt);
        }
    }
}

void GizmoSpellIt::StepSwirl(float dt)
{
    const bool floating = (options & kSpellItFloat) != 0;
    if (floating)
        UpdateFloatFrame();
    const int32_t n = PieceCount();
    const float S = buildTime * releaseShare;
    const float releaseTime = S * releaseRate;
    // With 10 pieces, buildTime 5, releaseShare 0.4 and releaseRate 0.8, the release lasts 1.6
    // seconds, and at 0.8 five pieces are out. A release time of 0 lets the whole pile go at once.
    // The clamp to n comes before the narrowing to 16 bits.
    const int32_t released = releaseTime > 0.0f ? static_cast<int32_t>(static_cast<float>(n) * timer / releaseTime) : n;
    releasedCount = static_cast<uint16_t>(released < n ? released : n);
    int32_t i = 0;
    for (SpellItPiece* p = pieces.First(); p && i < releasedCount; p = Next(p), ++i) {
        float start, length;
        FlightSlot(i, &start, &length);
        const float u = length > 0.0f ? (timer - start) / length : 2.0f;
        const float before[3] = {p->currentMatrix[12], p->currentMatrix[13], p->currentMatrix[14]};
        float target[16];
        if (floating)
            Multiply(target, p->endMatrix, floatFrame);
        else
            std::memcpy(target, p->endMatrix, sizeof target);
        if (u < 0.0f) {
            // Circling: half a turn of height per second, pieces spread evenly, 1.25 turns a second around.
            const float d[3] = {before[0] - swirlCentre[0], before[1] - swirlCentre[1], before[2] - swirlCentre[2]};
            const auto ph = static_cast<uint32_t>(static_cast<int32_t>(
                                (timer * 180.0f + static_cast<float>(i) * 360.0f / static_cast<float>(n)) * 65536.0f /
                                360.0f)) & 0xFFFF;
            const float hStar = (swirlTop - swirlBottom) * 0.5f * Sin16(ph) + (swirlTop + swirlBottom) * 0.5f;
            const float h = Math_LerpFrameScaled(d[1], hStar, dt * 80.0f);
            const float r = std::sqrt(d[0] * d[0] + d[2] * d[2]);
            // The wanted radius grows with height, like a funnel: with the default sizes it is 0.5
            // at height 1.3 and about 0.27 at 0.7.
            const float rNew =
                Math_LerpFrameScaled(r, swirlInner + hStar * (swirlOuter - swirlInner) / swirlTop, dt * 100.0f);
            float dx = r > 0.0f ? d[0] / r : 1.0f, dz = r > 0.0f ? d[2] / r : 0.0f;
            const float ring = swirlInner + (swirlOuter - swirlInner) * h / swirlTop;
            // 81920 is 1.25 turns in 16-bit units. A piece farther out than the ring for its
            // height turns more slowly, in proportion. On the ring, a dt of 0.02 gives 1638 units,
            // about 9 degrees.
            const float turns = rNew > 0.0f && ring != 0.0f ? dt * 81920.0f / (rNew / ring) + 0.5f : 0.0f;
            const auto turn = static_cast<uint32_t>(static_cast<int32_t>(turns));
            const float st = Sin16(turn), ct = Cos16(turn);
            const float nx = dx * ct + dz * st, nz = -dx * st + dz * ct;
            dx = nx;
            dz = nz;
            float m[16];
            Identity(m);
            m[12] = swirlCentre[0] + dx * rNew;
            m[13] = swirlCentre[1] + h;
            m[14] = swirlCentre[2] + dz * rNew;
            // Stored first without rotation because Velocity reads the new position from
            // currentMatrix, and the heading in turn comes from that velocity. The matrix is
            // stored again once the rotation is in.
            std::memcpy(p->currentMatrix, m, sizeof m);
            Velocity(p, before, dt);
            // Facing along the path: the heading of the velocity plus half a turn.
            const auto heading =
                static_cast<uint32_t>(static_cast<int32_t>(std::atan2(p->velocity[0], p->velocity[2]) * 10430.378f)) +
                0x8000u;
            const float sh = Sin16(heading), chd = Cos16(heading);
            m[0] = chd;
            m[2] = -sh;
            m[8] = sh;
            m[10] = chd;
            std::memcpy(p->currentMatrix, m, sizeof m);
            // Kept up to date through the circling, so the flight begins at the piece's last place
            // and heading and not back in the pile.
            std::memcpy(p->startMatrix, m, sizeof m);
        } else if (u > 0.0f && u <= 1.0f) {
            SpellIt_InterpolateMatrix(p->currentMatrix, p->startMatrix, target, u);
            Velocity(p, before, dt);
        } else {
            // The count moves past i here, so the landing sounds play once per piece in a build.
            // The target is still copied in later frames, because with the float option it keeps
            // moving.
            if (i == placedCount) {
                PlaySound(80, before);
                std::memset(p->velocity, 0, sizeof p->velocity);
                ++placedCount;
                PlaySound(257, before, 1.0f);
            }
            std::memcpy(p->currentMatrix, target, sizeof target);
        }
    }
}

void GizmoSpellIt::UpdateIdle(float dt)
{
    // In this function just a hop sets hopTimer again. A try that ends without one leaves it at or
    // below zero, so the next idle update draws a piece again.
    hopTimer -= dt;
    if (hopTimer > 0.0f)
        return;
    const int32_t n = PieceCount();
    if (n <= 0)
        return;
    const int32_t k = placedCount + static_cast<int32_t>(static_cast<float>(n - 1 - placedCount) * RyRandFloat() + 0.5f);
    SpellItPiece* p = pieces.First();
    for (int32_t i = 0; p && i < k; ++i)
        p = Next(p);
    if (!p)
        return;
    const float d[3] = {startPosition[0] - p->currentMatrix[12], 0.0f, startPosition[2] - p->currentMatrix[14]};
    const bool far = d[0] * d[0] + d[2] * d[2] > pileRadius * pileRadius;
    float v[4] = {}; // the body's velocities are four wide
    bool resting = false;
    if (far) {
        if (RespawnPiece(p)) {
            std::memcpy(p->startMatrix, p->currentMatrix, sizeof p->startMatrix);
            return;
        }
    } else {
        // Being inside the radius restarts the respawn clock, so RespawnPiece measures the time
        // since the piece was last seen in the pile.
        p->timeStamp = GameTime();
        resting = Resting(p->object);
    }
    if (p->object)
        p->object->GetLinearVelocity(v);
    const bool targeted = GizmoSpellIt_Targeted(this);
    // A stray piece hops whether or not anyone aims at the pile; one inside the radius hops just
    // when the gizmo is targeted and the piece rests. The limit on the squared speed means less
    // than 0.01 units a second.
    if ((far || (targeted && resting)) && v[0] * v[0] + v[1] * v[1] + v[2] * v[2] < 0.0001f && StateQuery(p->object)) {
        float hop[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        PlaySound(83, p->currentMatrix + 12);
        Particles_EmitAt(Effect(this, 1), p->currentMatrix + 12, 1, 0, 0);
        if (far) {
            const float len = std::sqrt(d[0] * d[0] + d[2] * d[2]);
            hop[0] = 0.75f * d[0] / len;
            hop[2] = 0.75f * d[2] / len;
        }
        std::memcpy(p->velocity, hop, sizeof hop);
        float spin[4] = {};
        if (p->object)
            p->object->GetAngularVelocity(spin);
        for (int32_t c = 0; c < 3; ++c)
            spin[c] += 1.0f;
        if (p->object) {
            p->object->SetLinearVelocity(hop);
            p->object->SetAngularVelocity(spin);
        }
        bool anyFar = false;
        for (SpellItPiece* q = pieces.First(); q; q = Next(q)) {
            const float qx = startPosition[0] - q->currentMatrix[12], qz = startPosition[2] - q->currentMatrix[14];
            anyFar = anyFar || qx * qx + qz * qz > pileRadius * pileRadius;
        }
        // While a piece lies outside the radius the wait is 0.025 to 0.05 seconds, so strays are
        // brought back quickly; otherwise it is 0.375 to 0.75.
        hopTimer = (anyFar ? 0.025f : 0.375f) * (RyRandFloat() + 1.0f);
    }
    // A build takes off from startMatrix, so it has to follow the piece's present place.
    std::memcpy(p->startMatrix, p->currentMatrix, sizeof p->startMatrix);
}

bool GizmoSpellIt_PieceResting(KuboSpecial* object)
{
    const RigidBody* body = object ? object->Body() : nullptr;
    return body && KineIsSleepingBody(body) && object->QueryState(0) != 0;
}

// Gives false and changes nothing until the piece's time is up. After that it puts the piece at a
// random point of the pile, at the height of startPosition, and restarts its clock.
bool GizmoSpellIt::RespawnPiece(SpellItPiece* p)
{
    const bool resting = Resting(p->object) && StateQuery(p->object);
    // Resting on something above the pile's floor it may lie longer before it comes back.
    const float limit = resting && p->currentMatrix[13] > startPosition[1] - 0.5f ? 25.0f : 5.0f;
    if (GameTime() - p->timeStamp <= limit)
        return false;
    if (resting)
        Particles_EmitAt(Effect(this, 1), p->currentMatrix + 12, 1, 0, 0);
    const auto theta = static_cast<uint32_t>(static_cast<int32_t>(RyRandFloat() * 360.0f * 182.04445f)) & 0xFFFF;
    const float r = static_cast<float>(Game_Random() & 0xFFFF) * (1.0f / 65535.0f) * pileRadius;
    std::memset(p->velocity, 0, sizeof p->velocity);
    std::memcpy(p->currentMatrix, p->keyStartMatrix, sizeof p->currentMatrix);
    p->currentMatrix[12] = startPosition[0] + r * Sin16(theta);
    p->currentMatrix[13] = startPosition[1];
    p->currentMatrix[14] = startPosition[2] + r * Cos16(theta);
    if (p->object) {
        p->object->SetMatrix(p->currentMatrix);
        const float zero[4] = {};
        p->object->SetLinearVelocity(zero);
    }
    p->timeStamp = GameTime();
    Particles_EmitAt(Effect(this, 1), p->currentMatrix + 12, 1, 0, 0);
    return true;
}

void GizmoSpellIt::Collapse(int32_t scatter)
{
    int32_t i = 0;
    for (SpellItPiece* p = pieces.First(); p; p = Next(p), ++i) {
        // Placed pieces were left with zero velocity, so they get 1.5 in a random level direction;
        // the others pass on the velocity already stored for them.
        if (scatter && i < placedCount) {
            const uint32_t a = (RyRand() >> 16) & 0xFFFF;
            p->velocity[0] = 1.5f * Cos16(a);
            p->velocity[1] = 0.0f;
            p->velocity[2] = -1.5f * Sin16(a);
        }
        if (scatter && p->object)
            p->object->SetLinearVelocity(p->velocity);
    }
    releasedCount = 0;
    placedCount = 0;
    SetState(kSpellItIdle);
    autoBuild = 0;
}

void GizmoSpellIt::UpdateFloatFrame()
{
    const float t = GameTime();
    const float sway[3] = {SpellItWobble[0] * SinPeriod(t, 1.2f), SpellItWobble[1] * SinPeriod(t, 1.0f),
                           SpellItWobble[2] * SinPeriod(t, 1.4f)};
    float r[16];
    AnglesRotation(r, static_cast<int32_t>(512.0f * SinPeriod(t, 2.2f)), static_cast<int32_t>(1024.0f * SinPeriod(t, 2.0f)),
                   static_cast<int32_t>(512.0f * SinPeriod(t, 2.4f)));
    // q ↦ (q - end) × R + pivot + sway
    const float offset[3] = {floatPivot[0] - endPosition[0] + sway[0], floatPivot[1] - endPosition[1] + sway[1],
                             floatPivot[2] - endPosition[2] + sway[2]};
    float move[16];
    Identity(move);
    for (int32_t c = 0; c < 3; ++c)
        move[12 + c] = -endPosition[c];
    // The first matrix moves endPosition to the origin, so the object turns about its own end
    // position. Adding endPosition and offset afterwards leaves pivot plus sway, as endPosition
    // cancels out.
    Multiply(floatFrame, move, r);
    for (int32_t c = 0; c < 3; ++c)
        floatFrame[12 + c] += endPosition[c] + offset[c];
}

void GizmoSpellIt::UpdateDrop()
{
    const float dx = endPosition[0] - floatPivot[0], dy = endPosition[1] - floatPivot[1],
                dz = endPosition[2] - floatPivot[2];
    const float L = std::sqrt(dx * dx + dy * dy + dz * dz);
    float g = 5.0f;
    // The fall must fit in settleTime. For L = 0.9 it takes 0.6 seconds at g = 5; with a
    // settleTime of 0.5, g rises to 5 × 1.2 × 1.2 = 7.2, and 0.5 × 7.2 × 0.25 is 0.9 again.
    float tf = std::sqrt(2.0f * L / g);
    if (tf > settleTime) {
        g = 5.0f * (tf / settleTime) * (tf / settleTime);
        tf = settleTime;
    }
    const float s = L > 0.0f ? g * 0.5f * timer * timer / L : 1.0f;
    float w[16];
    float offset[3] = {};
    if (s >= 1.0f) {
        if (!landed) {
            if (landingSound)
                PlaySound(259, endPosition);
            Particles_EmitAt(Effect(this, 4), endPosition, 1, 0, 0);
            landed = 1;
        }
        // tau is the share of settleTime gone by since the landing, and the factor 1 - tau fades
        // the rocking out. The swings are at most about 2.8 degrees on two axes and 11.25 on the
        // third.
        const float tau = (timer - tf) / settleTime;
        const auto ac = static_cast<int32_t>(SinPeriod(std::fmod(tau, 0.3f), 0.3f) * (1.0f - tau) * 512.0f);
        const auto b = static_cast<int32_t>(
            Sin16(static_cast<uint32_t>(static_cast<int32_t>(std::fmod(tau, 0.5f) * 2.0f * 65536.0f))) * (1.0f - tau) *
            2048.0f);
        AnglesRotation(w, ac, b, ac);
    } else {
        Identity(w);
        for (int32_t c = 0; c < 3; ++c)
            offset[c] = (floatPivot[c] - endPosition[c]) * (1.0f - s);
    }
    for (SpellItPiece* p = pieces.First(); p; p = Next(p))
        RotateAbout(p->currentMatrix, p->endMatrix, w, endPosition, offset);
}

void GizmoSpellIt::ShowPieces()
{
    LinkPieces();
    int32_t i = 0;
    for (SpellItPiece* p = pieces.First(); p; p = Next(p), ++i) {
        KuboSpecial* o = group.copies && i < group.count ? group.copies[i] : nullptr;
        if (!o)
            continue;
        if (!StateQuery(o))
            o->SetMatrix(p->startMatrix);
        o->SetVisible((flags & kGizmoVisible) ? 1 : 0);
    }
}

void GizmoSpellIt::UpdateBuildSounds(float dt)
{
    const int32_t n = PieceCount();
    const float S = swirlMode ? buildTime * releaseShare : 0.0f;
    const float E = S * releaseRate;
    if (timer < E) {
        // The first frame of the release sets the phase up and plays nothing; sound k is then due
        // at k × E / n. With E = 1.6 and 8 pieces that is one per 0.2 seconds, and the loop
        // catches up when a long frame passes several.
        if (soundPhase != 256) {
            soundPhase = 256;
            soundCount = 1;
            soundTimer = 0.0f;
        } else {
            SpellItPiece* p = pieces.First();
            for (int32_t i = 0; p && i < soundCount; ++i)
                p = Next(p);
            while (soundCount < n && timer >= E / static_cast<float>(n) * static_cast<float>(soundCount)) {
                PlaySound(256, p ? p->currentMatrix + 12 : position);
                ++soundCount;
                p = p ? Next(p) : nullptr;
            }
        }
        soundTimer += dt;
        return;
    }
    // After the release a pulse repeats, about every 0.2 seconds while pieces still circle and 0.4
    // once the flights begin. Direct mode has S = 0 and so keeps to the slower pulse.
    const float every = timer < S ? 0.2f : 0.4f;
    if (timer < S)
        soundPhase = 258;
    if (soundTimer > every) {
        uint32_t handle = pulseHandle;
        GameSfx_PlayWithParams(258, position, 1.0f, &handle);
        pulseHandle = static_cast<uint16_t>(handle);
        soundTimer = 0.0f;
    }
    soundTimer += dt;
}

void GizmoSpellIt::EmitParticles(float)
{
    const int32_t markers = Effect(this, 2), trails = Effect(this, 6), centre = Effect(this, 3), late = Effect(this, 5);
    if (markers < 0 && trails < 0 && centre < 0 && late < 0)
        return;
    const int32_t n = PieceCount();
    int32_t i = 0;
    for (SpellItPiece* p = pieces.First(); p && (markers >= 0 || trails >= 0); p = Next(p), ++i) {
        // Marks the places still to be filled except the next one, whose index equals placedCount.
        if (markers >= 0 && state == kSpellItBuilding && i > placedCount) {
            float at[16];
            if (options & kSpellItFloat)
                Multiply(at, p->endMatrix, floatFrame);
            else
                std::memcpy(at, p->endMatrix, sizeof at);
            Particles_EmitAngledTimed(markers, at + 12, 2, 0, 0, nullptr);
        }
        if (trails >= 0 && i < releasedCount) {
            float v[3] = {};
            if (i > placedCount)
                for (int32_t c = 0; c < 3; ++c)
                    v[c] = -0.5f * p->velocity[c];
            const float speed = std::sqrt(p->velocity[0] * p->velocity[0] + p->velocity[2] * p->velocity[2]);
            const int32_t fromSpeed = static_cast<int32_t>(175.0f * speed);
            // The next piece to land gets a steady 100. The others go by level speed: 2 gives 350,
            // 3 would give 525 and is cut to 500, and a placed piece with zero velocity gives 0.
            const int32_t count = i == placedCount ? 100 : (fromSpeed < 500 ? fromSpeed : 500);
            Particles_EmitVelTimed(trails, p->currentMatrix + 12, v, count, nullptr, nullptr);
        }
    }
    if (!swirlMode || state != kSpellItBuilding || (centre < 0 && late < 0))
        return;
    int32_t count = 80;
    // Forty percent of the pieces, rounded: 4 for 10. Until that many are placed in a build by
    // hand, the count runs from 15 up to 27 with all 10 released; after that, and in automatic
    // building, it is 80.
    const int32_t needed = static_cast<int32_t>(static_cast<float>(n) * 0.4f + 0.5f);
    if (!AutoBuilding() && placedCount < needed && n > 0)
        count = static_cast<int32_t>(static_cast<float>(releasedCount) * 5.0f / (static_cast<float>(n) * 0.4f) + 15.0f);
    const float at[3] = {swirlCentre[0], swirlCentre[1] + 0.5f * (swirlTop + swirlBottom), swirlCentre[2]};
    if (centre >= 0)
        Particles_EmitAt(centre, at, count & 255, 0, 0);
    if (late >= 0 && timer > buildTime * releaseShare)
        Particles_EmitAt(late, at, (count & 255) / 30, 0, 0);
}
