/*
 * Finds metal beside the paths of moving objects at load and turns it into random sparks each
 * frame. Sparks_Build walks the paths of eligible movers, probes for metal and stores the points
 * in world->sparkTable, using memory from the caller's region. Sparks_Update then draws random
 * numbers for movers in motion, for the stored points and for players close to them.
 * gSparkServices has to be filled in before the build, since the movers and their paths come from
 * there.
 */
#include "game/levels/Sparks.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/Hanging.h"
#include "game/characters/CharacterBody.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryrandom.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include <cmath>
#include <cstring>

SparkServices gSparkServices;

namespace {

constexpr float kPathStep = 0.15f;
constexpr float kProbeLength = 0.4f;
constexpr float kProbeRadius = 0.2f;
constexpr float kNoHit = 10.0f;
constexpr float kNear = 2.0f;

SparkServices& S() { return gSparkServices; }
// 1 at 60 frames a second and 2 at 30. Chances are multiplied by it so that the rate per second
// stays about the same.
float FrameScale() { return Game_FrameTime / (1.0f / 60.0f); }

// A sphere cast against the level's collision: true on a hit, with the point and the hit surface's type.
bool Cast(const float* from, const float* to, float radius, float hit[3], int32_t* surface)
{
    float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    if (!Collision_CastRay(from, d, radius, 0.0f, 0, 0xFF1Fu, 0xFFFFu))
        return false;
    // After a hit, d holds the way to it. A 0.2 sphere and a wall face 0.5 away give a point 0.3
    // out: the sphere's centre, not the face.
    for (int i = 0; i < 3; ++i)
        hit[i] = from[i] + d[i];
    *surface = Collision_GetLastHitSurface();
    return true;
}

// The nearest metal hit of the eight level probes from a point.
bool Probe(const float* p, float out[3])
{
    float best = kNoHit;
    bool found = false;
    for (int k = 0; k < 8; ++k) {
        // 0x2000 is an eighth of a 16-bit turn, so the eight probes go round in the horizontal
        // plane.
        const uint32_t yaw = static_cast<uint32_t>(k) * 0x2000u;
        const float to[3] = {p[0] + Angle_Sin16(yaw) * kProbeLength, p[1], p[2] + Angle_Cos16(yaw) * kProbeLength};
        float hit[3];
        int32_t surface = -1;
        if (!Cast(p, to, kProbeRadius, hit, &surface) || surface != kSparkSurface)
            continue;
        const float d = std::sqrt((hit[0] - p[0]) * (hit[0] - p[0]) + (hit[1] - p[1]) * (hit[1] - p[1]) +
                                  (hit[2] - p[2]) * (hit[2] - p[2]));
        if (d < best) {
            best = d;
            std::memcpy(out, hit, sizeof(float) * 3);
            found = true;
        }
    }
    return found;
}

} // namespace

void Sparks_BodySparks(CharacterInstance* c, int32_t type, int32_t count)
{
    if (!c || !(c->typeBlock.flags3804 & kCharLocatorsCached))
        return;
    for (int32_t l = 0; l < 16; ++l)
        if (Character_HasLocator(c, l))
            Particles_EmitAngled(type, &c->typeBlock.locators[l][12], count, Game_FrameTime, 0, 0, nullptr);
}

void Sparks_Build(WorldInfo* world, uint8_t** cursor, uint8_t* end)
{
    // An existing table is kept, so building again needs world->sparkTable set to null first.
    if (!world || world->sparkTable || !cursor || !*cursor || !end)
        return;
    uint8_t* const e = end;
    auto* table = static_cast<SparkTable*>(Game_BumpAlloc(cursor, &e, sizeof(SparkTable)));
    if (!table)
        return;
    table = new (table) SparkTable{};
    world->sparkTable = table;
    const int32_t movers = S().moverCount ? S().moverCount(world) : 0;
    float points[kSparkPoints][3];
    for (int32_t i = 0; i < movers && table->points < kSparkPoints && table->count < kSparkRecords; ++i) {
        SparkMover m;
        if (!S().mover || !S().mover(world, i, &m) || m.kind != S().sparkKind || m.hasController || m.pathPoints < 1)
            continue;
        int32_t n = 0;
        float p[3];
        // Points gather in the local array because their number is not known yet. Testing
        // table->points + n holds the total at 128: with 21 points a path, six paths give 126 and
        // the seventh adds 2.
        for (float d = 0.0f; table->points + n < kSparkPoints && S().pathPoint && S().pathPoint(world, i, d, p);
             d += kPathStep)
            if (Probe(p, points[n]))
                ++n;
        // A path without metal takes none of the eight records.
        if (n == 0)
            continue;
        auto* block = static_cast<float*>(Game_BumpAlloc(cursor, &e, sizeof(float) * 3 * n));
        if (!block)
            break;
        std::memcpy(block, points, sizeof(float) * 3 * n);
        table->records[table->count++] = SparkRecord{block, n};
        table->points += n;
    }
}

void Sparks_MovingObjects(WorldInfo* world)
{
    const int32_t movers = S().moverCount ? S().moverCount(world) : 0;
    for (int32_t i = 0; i < movers; ++i) {
        SparkMover m;
        if (!S().mover || !S().mover(world, i, &m) || m.kind != S().sparkKind || !m.moving)
            continue;
        if (RyRandFloat() >= 0.1f * FrameScale())
            continue;
        float p[3], hit[3];
        if (S().pathPoint && S().pathPoint(world, i, RyRandFloat() * m.pathLength, p) && Probe(p, hit))
            Particles_EmitAngled(S().sparkSlot, hit, kSparkCount, Game_FrameTime, 0, 0, nullptr);
    }
}

void Sparks_Update(WorldInfo* world)
{
    if (!world || gCutscenePlaying)
        return;
    // Runs before the table check, as it probes afresh and needs no table.
    Sparks_MovingObjects(world);
    const SparkTable* t = world->sparkTable;
    if (!t)
        return;
    for (int32_t r = 0; r < t->count; ++r) {
        const SparkRecord& rec = t->records[r];
        // The chance grows with the record's size, so points spark equally often whatever record
        // they are in: 64 points give 0.4 a frame at 60 frames a second.
        if (rec.count > 0 && RyRandFloat() < rec.count * (1.0f / 128.0f) * 0.8f * FrameScale()) {
            int32_t k = static_cast<int32_t>(RyRandFloat() * rec.count);
            k = k >= rec.count ? rec.count - 1 : k;
            Particles_EmitAngled(S().sparkSlot, rec.points + 3 * k, kSparkCount, Game_FrameTime, 0, 0, nullptr);
        }
    }
    for (int32_t slot = 0; slot < 8; ++slot) {
        CharacterInstance* c = ActionAsk_PlayerSlot(slot);
        if (!c || !(c->stateFlags & kCharPlayerControlled))
            continue;
        if (S().climbAction != -1 && c->typeBlock.action.id == S().climbAction)
            continue;
        // Metal surfaces are the special surfaces: the hang rules decide who may use them.
        if (!Surface_SpecialGrabDefault(c))
            continue;
        // With no records d stays huge, and the kNear test skips the player.
        float d = 1.0e30f;
        for (int32_t r = 0; r < t->count; ++r) {
            const SparkRecord& rec = t->records[r];
            // Distance is taken to a record's first and last points, not to those between.
            d = std::fmin(d, RyVecDist(c->position, rec.points, nullptr));
            if (rec.count > 1)
                d = std::fmin(d, RyVecDist(c->position, rec.points + 3 * (rec.count - 1), nullptr));
        }
        if (d >= kNear)
            continue;
        if (d <= 0.0f)
            d = 0.0001f;
        // At 0.25 or nearer the chance is capped at 0.2; at 1.5 it is 0.05 / 1.5, about 0.033. The
        // first case avoids dividing by a tiny d.
        const float chance = d <= 0.0001f ? 0.2f : std::fmin(0.2f, std::fmax(0.001f, 0.05f / d));
        if (RyRandFloat() < chance * FrameScale())
            Sparks_BodySparks(c, S().bodySparkSlot, kBodySparkCount);
        // Rumble needs no random draw: it is asked for on every update within 1.0, with strength
        // 0.2 at a distance of 0.5.
        if (d < 1.0f)
            ActionAsk_Rumble(c, (1.0f - d) * 0.4f);
    }
}
