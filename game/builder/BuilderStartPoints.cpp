/*
 * Places the players on start pieces, runs the gate races of the obstacle groups and keeps a
 * character within the terrain's walls. Choosing start points goes by gizmo names and fills
 * gBuilderStartPoints, while the snap and the markers go by piece flags and visibility. A race
 * lives in its group as the index of the next gate and a timer, and each update moves it on from
 * the players' movement since their previous position. The other functions place default pieces,
 * or emit particles or a beam for the current frame.
 */
#include "game/builder/BuilderStartPoints.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGizmoWalk.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/basics/GameRandom.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSys.h"
#include "game/levels/LevelTable.h"
#include "game/basics/GameMaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

// Builder_ChooseStartPoints fills both players' entries before it returns 1; when it returns 0 the
// earlier values stay.
BuilderStartPoints gBuilderStartPoints;

namespace {

constexpr int32_t kStartCandidates = 100;
constexpr int32_t kStartPerPlayer = 50;

int32_t Random() { return static_cast<int32_t>(Game_Random() & 0xFFFF); }

// The divisor is rounded up so that the index stays below n: with n = 3 it is 21846, and the
// largest draw, 65535, gives 2. n must not be zero.
GizmoBase* Pick(GizmoBase* const* list, int32_t n) { return list[Random() / (65535 / n + 1)]; }

CharacterInstance* Player(int32_t slot)
{
    return Builder_PlayerCharacter(slot);
}

// v turned about y by a 16-bit yaw.
void Turn(const float* v, uint16_t yaw, float* out)
{
    // A full turn is 65536 yaw steps, so 0x4000 is 90 degrees: sine 1, cosine 0, and a vector
    // along +x comes out along -z.
    const float a = static_cast<float>(yaw) * (6.2831853f / 65536.0f);
    const float s = std::sin(a), c = std::cos(a);
    out[0] = v[0] * c + v[2] * s;
    out[1] = v[1];
    out[2] = -v[0] * s + v[2] * c;
}

void Raised(const GizmoBase* g, float* out)
{
    out[0] = g->position[0];
    out[1] = g->position[1] + 2.0f * Builder_PlateHeight();
    out[2] = g->position[2];
}

float Dist2(const float* a, const float* b)
{
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

} // namespace

// Collects the start gizmos, sorts them by the player in their names and draws one at random for
// each player. If no name holds a player, one start is drawn and the players are set either side
// of it.
int32_t Builder_ChooseStartPoints(BuilderEditor* b, WorldInfo* world)
{
    GizmoBase* all[kStartCandidates];
    int32_t n = 0;
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        if (g->templateGizmo && Builder_FindPiece(b, g, world) && strcasestr(g->name, "Start"))
            all[n++] = g;
        // The walk has to end as soon as the array is full, because the store above has no bounds
        // check of its own.
        return n < kStartCandidates;
    });
    if (n == 0)
        return 0;
    GizmoBase* lists[2][kStartPerPlayer];
    int32_t counts[2] = {};
    for (int32_t i = 0; i < n; ++i) {
        // The player tag is matched by case, unlike "Start" above. A name with both tags counts as
        // player 1's, and one with neither stays only in the full list.
        const int32_t p = strstr(all[i]->name, "P1") ? 0 : strstr(all[i]->name, "P2") ? 1 : -1;
        if (p >= 0 && counts[p] < kStartPerPlayer)
            lists[p][counts[p]++] = all[i];
    }
    GizmoBase* chosen[2] = {};
    for (int32_t p = 0; p < 2; ++p) {
        // A player without a start of their own draws from the other player's list, so the two
        // choices are either both set or both null. The draws are independent, and both players
        // may get the same start.
        const int32_t own = counts[p] ? p : 1 - p;
        if (counts[own])
            chosen[p] = Pick(lists[own], counts[own]);
    }
    BuilderStartPoints& s = gBuilderStartPoints;
    if (chosen[0] && chosen[1]) {
        for (int32_t p = 0; p < 2; ++p) {
            Raised(chosen[p], s.position[p]);
            s.yaw[p] = chosen[p]->angleY;
        }
        return 1;
    }
    // No start names a player: the two stand three studs to either side of one.
    GizmoBase* g = Pick(all, n);
    float centre[3], side[3];
    Raised(g, centre);
    // The offset lies along the start's own x axis, so it has to be turned by the start's yaw
    // before use. Player 1 gets it added and player 2 subtracted, which leaves them six studs
    // apart.
    const float offset[3] = {-3.0f * Builder_StudSize(), 0.0f, 0.0f};
    Turn(offset, g->angleY, side);
    for (int32_t i = 0; i < 3; ++i) {
        s.position[0][i] = centre[i] + side[i];
        s.position[1][i] = centre[i] - side[i];
    }
    s.yaw[0] = s.yaw[1] = g->angleY;
    return 1;
}

// Intersects each player's movement over the frame with the line between the gate's posts, seen
// from above, then checks how far the crossing is from the gate's centre in 3D. Either direction
// of travel counts, and a player slot without a character is skipped.
int32_t Builder_GatePassed(BuilderEditor*, GizmoBase* gate)
{
    if (!gate)
        return 0;
    float left[3], right[3], mid[3];
    // Post ends and centre in the gate's own space: 0.8 apart, 0.4 up and 0.05 forward of its
    // origin.
    const float l[3] = {0.4f, 0.4f, 0.05f}, r[3] = {-0.4f, 0.4f, 0.05f}, m[3] = {0.0f, 0.4f, 0.05f};
    Turn(l, gate->angleY, left);
    Turn(r, gate->angleY, right);
    Turn(m, gate->angleY, mid);
    for (int32_t i = 0; i < 3; ++i) {
        left[i] += gate->position[i];
        right[i] += gate->position[i];
        mid[i] += gate->position[i];
    }
    for (int32_t p = 0; p < 2; ++p) {
        CharacterInstance* c = Player(p);
        if (!c)
            continue;
        const float* from = c->previousPosition;
        const float move[2] = {c->position[0] - from[0], c->position[2] - from[2]};
        const float post[2] = {right[0] - left[0], right[2] - left[2]};
        // The post segment against the frame's movement, on the ground plane.
        const float denom = move[0] * post[1] - move[1] * post[0];
        // Zero when the player stood still or moved parallel to the gate; dividing by it would
        // give no usable crossing.
        if (std::fabs(denom) < 1e-12f)
            continue;
        const float dx = left[0] - from[0], dz = left[2] - from[2];
        // t is the fraction along the movement and u the fraction from left post to right; both
        // must lie in 0 to 1. Moving from z -0.5 to 0.5 at x 0.3 through an unturned gate at the
        // origin gives t = 0.55 and u = 0.125.
        const float t = (dx * post[1] - dz * post[0]) / denom;
        const float u = (dx * move[1] - dz * move[0]) / denom;
        if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f)
            continue;
        const float at[3] = {from[0] + (c->position[0] - from[0]) * t, from[1] + (c->position[1] - from[1]) * t,
                             from[2] + (c->position[2] - from[2]) * t};
        // This is the only test of height: a crossing 0.3 to the side passes at y 0.4 (0.09
        // against 0.16) but not at y 0 (0.25).
        if (Dist2(at, mid) <= 0.4f * 0.4f)
            return 1;
    }
    return 0;
}

// Only the next gate in order is tested, so passing a later one early does nothing. A pass starts
// the clock for the gate after it; otherwise a running clock is counted down.
void Builder_UpdateGates(BuilderEditor* b, BuilderObstacleGroup* group, WorldInfo*, float dt)
{
    // After the last gate nextGate equals gateCount, so a finished race stops here on later calls.
    if (!group || group->nextGate >= group->gateCount || group->nextGate >= kBuilderGroupGates)
        return;
    auto* gate = dynamic_cast<GizmoObstacle*>(group->gates[group->nextGate]);
    if (!gate)
        return;
    if (Builder_GatePassed(b, gate)) {
        group->sound[0] = group->sound[1] = 0;
        const bool start = group->nextGate == 0;
        if (start)
            gate->raceFlags |= kRaceGateRunning;
        else
            gate->raceFlags &= ~kRaceGateRunning;
        ++group->nextGate;
        // Five seconds stand when the following entry is not an obstacle gizmo or there is none;
        // otherwise that gate's own allowance replaces them. The frame of a pass takes nothing off
        // the new time.
        group->timer = 5.0f;
        auto* next = group->nextGate < group->gateCount && group->nextGate < kBuilderGroupGates
                         ? dynamic_cast<GizmoObstacle*>(group->gates[group->nextGate])
                         : nullptr;
        if (next)
            group->timer = next->raceAllowance;
        if (group->nextGate < group->gateCount) {
            Builder_Sound(start ? 276 : 273);
        } else {
            gate->raceFlags |= kRaceGateFinished;
            Builder_Sound(274);
        }
        return;
    }
    // Before the first gate no clock runs. An allowance of zero also ends here, so that gate can
    // be awaited without a limit.
    if (group->nextGate == 0 || group->timer <= 0.0f)
        return;
    const float before = group->timer;
    group->timer -= dt;
    if (group->timer <= 0.0f) {
        // Time is up: the gates up to and including the awaited one lose their running flag, and
        // the race waits at gate 0 again.
        for (int32_t k = 0; k <= group->nextGate && k < kBuilderGroupGates; ++k)
            if (auto* g = dynamic_cast<GizmoObstacle*>(group->gates[k]))
                g->raceFlags &= ~kRaceGateRunning;
        group->timer = 0.0f;
        group->nextGate = 0;
        Builder_Sound(275);
    } else if (group->timer >= 2.0f) {
        Builder_Sound(271);
    } else {
        // True only on the frame that drops below two seconds, so the sound pair is cleared once
        // at the change from 271 to 272.
        if (before >= 2.0f)
            group->sound[0] = group->sound[1] = 0;
        Builder_Sound(272);
    }
}

// Finds the nearest visible start piece and steers the character to it through velocity alone;
// position is not written. It returns 1 once per visit, and startSnapped holds off further pulls
// until the character is out of range.
int32_t Builder_StartPointSnap(BuilderEditor* b, WorldInfo* world, CharacterInstance* c, GizmoBase** out)
{
    if (!b || !c)
        return 0;
    if (b->tutorialActive) {
        const int32_t t = b->tutorialNumber, step = b->tutorialStep;
        if (t == 5 || t == 8 || (t == 7 && step < 2) || (t == 6 && step < 3))
            return 0;
    }
    const int32_t p = c->playerIndex;
    if (p < 0 || p >= kBuilderPlayers)
        return 0;
    const float reference[3] = {c->position[0], c->position[1] + c->halfHeight, c->position[2]};
    GizmoBase* best = nullptr;
    // Distances are squared: 0.15 is a reach of about 0.387, and a point at exactly that value is
    // not taken.
    float bestPoint[3] = {}, bestDist = 0.15f;
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        const BuilderPiece* piece = Builder_FindPiece(b, g, world);
        if (!piece || !(piece->flags & kPieceStartPoint) || !(g->flags & kGizmoVisible))
            return true;
        const float point[3] = {g->position[0], g->position[1] + 0.4f, g->position[2]};
        const float d = Dist2(point, reference);
        if (d < bestDist) {
            bestDist = d;
            best = g;
            std::memcpy(bestPoint, point, sizeof point);
        }
        return true;
    });
    if (!best) {
        // Leaving the range of every start point arms the snap again.
        b->startSnapped[p] = 0;
        return 0;
    }
    const float stick = Builder_StickMagnitude(c);
    if (b->startSnapped[p] || stick > 0.0f || Builder_IsPlayerBusy(b, c))
        return 0;
    // Pull towards the point: velocity approaches 8 x the offset at rate 8.
    const float k = std::min(8.0f * Game_FrameTime, 1.0f);
    const float want[3] = {8.0f * (bestPoint[0] - c->position[0]), 8.0f * (bestPoint[1] + 0.125f - reference[1]),
                           8.0f * (bestPoint[2] - c->position[2])};
    for (int32_t i = 0; i < 3; ++i)
        c->velocity[i] += (want[i] - c->velocity[i]) * k;
    // 0.005625 is 0.075 squared. The character has to be that close before the snap is reported.
    if (Dist2(reference, bestPoint) >= 0.005625f)
        return 0;
    if (out)
        *out = best;
    b->startSnapped[p] = 1;
    return 1;
}

namespace {

// Down to the grid line at or below b, a hundredth of a cell counting as on it.
float SnapDown(float b, float c)
{
    // The small push keeps a value that rounding left just under a grid line on that line: with c
    // = 1, 1.995 becomes 2.005 and snaps to 2, not 1.
    const float v = b + 0.01f * c;
    const float r = std::fmod(v, c);
    // fmod keeps the sign of v, so a negative remainder needs one more cell to go down: -2.3 with
    // c = 1 gives -3.
    return r < 0.0f ? v - r - c : v - r;
}

} // namespace

void Builder_CreateDefaultObjects(BuilderEditor*, WorldInfo* world)
{
    if (!world || !world->builderRecord || !world->gizmoSys || Builder_IsBasePlateLevel(world))
        return;
    static const struct {
        const char* name;
        float base[3];
    } kDefaults[] = {{"StartP1_Ob", {0.795f, 0.0f, -10.152f}},
                     {"StartP2_Ob", {1.719f, 0.0f, -10.152f}},
                     {"EXitBasic_comp", {1.219f, 0.0f, -8.152f}}};
    for (const auto& d : kDefaults) {
        // The gizmo found by name serves as the source for the new instance. A default whose name
        // or manager is not found is skipped and the others are still placed.
        GizmoBase* found = Gizmo_AsBase(GizmoSys_FindGizmo(world->gizmoSys, -1, d.name));
        GizmoManager* manager = found ? GizmoSys_GetManager(world->gizmoSys, found->typeIndex) : nullptr;
        if (!manager)
            continue;
        const float at[3] = {SnapDown(d.base[0], Builder_StudSize()), SnapDown(d.base[1], Builder_PlateHeight()),
                             SnapDown(d.base[2], Builder_StudSize())};
        GizmoManager::InstanceGizmo(manager, world, found, at, 0, 0, 0, -1, 0, 0, 0);
    }
}

// Acts only on a character already beyond an edge, and puts it back inside by its radius plus
// 0.05. One standing closer to a wall than that margin is left alone.
void Builder_ClampToWalls(BuilderEditor*, WorldInfo* world, CharacterInstance* c)
{
    BuilderTerrain* terrain = BuilderTerrain_Of(world);
    // A character in the push-wall action is exempt. The test for a negative id keeps "no action"
    // from matching a negative push-wall id.
    if (!c || !terrain || !world->builderRecord ||
        (c->typeBlock.action.id >= 0 && c->typeBlock.action.id == Builder_ActionPushWall()))
        return;
    const float margin = 0.05f + c->baseRadius;
    float to[3] = {c->position[0], c->position[1], c->position[2]};
    const float left = BuilderTerrain_GetLeftWallX(terrain), right = BuilderTerrain_GetRightWallX(terrain);
    const float front = BuilderTerrain_GetMinZ(terrain), back = BuilderTerrain_GetBackWallZ(terrain);
    if (to[0] < left)
        to[0] = left + margin;
    else if (to[0] > right)
        to[0] = right - margin;
    if (to[2] < front)
        to[2] = front + margin;
    else if (to[2] > back)
        to[2] = back - margin;
    // An exact comparison is right here, since an unclamped coordinate is a plain copy.
    if (to[0] == c->position[0] && to[2] == c->position[2])
        return;
    // Measured before the teleport, which changes the position it is taken from.
    const float dx = to[0] - c->position[0], dz = to[2] - c->position[2];
    Character_Teleport(c, to);
    c->velocity[0] = c->velocity[2] = 0.0f;
    c->velocity[1] = -0.1f;
    // A short step is blended; a long one cuts.
    Builder_BlendCamera(c, dx * dx + dz * dz < 1.0f ? 1.0f : 0.0f);
}

int32_t Builder_StartPointMarkers(BuilderEditor* b, WorldInfo* world, BuilderStartMarker* out, int32_t capacity)
{
    if (!b || !out)
        return 0;
    if (b->tutorialActive) {
        const int32_t t = b->tutorialNumber, step = b->tutorialStep;
        if (t == 5 || t == 8 || (t == 7 && step < 2) || (t == 6 && step < 3))
            return 0;
    }
    int32_t n = 0;
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        const BuilderPiece* piece = Builder_FindPiece(b, g, world);
        if (!piece || !(piece->flags & kPieceStartPoint) || !(g->flags & kGizmoVisible))
            return true;
        // Stops at the caller's capacity; further start pieces get no marker.
        if (n >= capacity)
            return false;
        BuilderStartMarker& m = out[n++];
        m.position[0] = g->position[0];
        m.position[1] = g->position[1] + 0.4f;
        m.position[2] = g->position[2];
        m.kind = piece->flags & kPiecePlayer1 ? 0 : 1;
        return true;
    });
    return n;
}

void Builder_DrawStartPoints(BuilderEditor* b, WorldInfo* world)
{
    BuilderStartMarker markers[kBuilderStartMarkers];
    const int32_t n = Builder_StartPointMarkers(b, world, markers, kBuilderStartMarkers);
    if (n == 0)
        return;
    const int32_t types[2] = {Particles_FindType(kBuilderStartParticles[0]), Particles_FindType(kBuilderStartParticles[1])};
    // A kind whose particle type is not above zero is passed over, and the other kind still shows.
    for (int32_t i = 0; i < n; ++i)
        if (types[markers[i].kind] > 0)
            Particles_EmitAngled(types[markers[i].kind], markers[i].position, -1, Game_FrameTime, 0, 0, nullptr);
}

void Builder_DrawBeam(WorldInfo* world, const float* a, const float* b, uint32_t colour, float width)
{
    // The type id is tested first because it is then used to look up the manager.
    if (!world || !world->gizmoSys || !a || !b || GizmoLightBeam_TypeId < 0)
        return;
    auto* beams = dynamic_cast<GizmoLightBeamManager*>(GizmoSys_GetManager(world->gizmoSys, GizmoLightBeam_TypeId));
    if (beams)
        GizmoLightBeam_DrawQuad(a, b, width * 0.1f, colour, beams->materials[0]);
}
