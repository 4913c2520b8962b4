// The flocks' life at run time: starting a flock, the per-frame boid
// routines (free flight and on the ground), drawing, and the spawned flocks.

#include "game/levels/Flocks.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/PlayerDropIn.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/characters/GroundProbe.h"
#include "gameapi/levels/ResourceRefAccessors.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryrandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Starts, moves and draws the flocks of a level. Flock_Restart places the boids and sets the
// active bit that updating requires. Each frame Flock_UpdateOne waits for the trigger, turns
// characters into spheres the boids react to, releases boids and moves them one by one. A boid's
// direction is bent in turn by obstacles, path, wobble, neighbours and homing, then the step is
// taken and the position is held within bounds. Updating clears the drawn count and nearest
// distance that drawing fills in, so it must come before drawing in a frame.
constexpr float kPi = 3.14159265358979f;
// Stands for "nothing hit" and has to stay larger than any look-ahead, since hits are accepted by
// comparing t with look.
constexpr float kNoHit = 1.0e9f;
constexpr uint8_t kBoidResting = 1u << 2;
// Cleared when a boid has to avoid something. The resting bit is part of it, so an obstacle ahead
// also wakes a resting boid.
constexpr uint8_t kBoidSteerBits = (1u << 2) | (1u << 3);
// Cosine and sine of 20 degrees. Change them as a pair, or the turned direction is no longer of
// unit length.
constexpr float kFeelerCos = 0.939693f;
constexpr float kFeelerSin = 0.34202f;

} // namespace

// Copies the characters in use into out and returns how many were written. Once max is reached the
// remaining ones are ignored.
int32_t Flock_LevelCharacters(FlockCharacter* out, int32_t max)
{
    int32_t n = 0;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount && n < max; ++i) {
        const CharacterInstance& c = gCharacterInstances[i];
        if (!(c.stateFlags & kCharInUse))
            continue;
        FlockCharacter& f = out[n++];
        std::memcpy(f.centre, c.centre, sizeof f.centre);
        f.radius = c.scaledRadius;
        f.stateFlags = c.stateFlags;
        f.sideFlags = c.sideFlags;
        f.playerIndex = c.playerIndex;
        f.typeFlag13 = c.entry && (c.entry->kindFlags & kTypeNoJoinSettle); // the type's flag 13
    }
    return n;
}

namespace {

// The boids of a flock share one model, so the time has to be set right before each draw for
// groups to show different frames.
void DrawExtra(const RyHSpecial* model, float frame, const float matrix[16])
{
    RySpecialSetAnimTime(model, frame);
    RySpecialDraw(model, matrix, nullptr);
}


} // namespace

bool Flock_PlayerCentre(int32_t player, float out[3])
{
    const CharacterInstance* c = player >= 0 && player < kMaxPlayers ? PlayerSlots[player] : nullptr;
    constexpr uint32_t kInPlayAndControlled = kCharActive | kCharPlayerControlled;
    // Comparing with the whole mask demands both bits; a plain non-zero test would accept either
    // one. On false, out is left untouched.
    if (!c || (c->stateFlags & kInPlayAndControlled) != kInPlayAndControlled)
        return false;
    std::memcpy(out, c->centre, 3 * sizeof(float));
    return true;
}

// Leaves height untouched when no ground is found, so the caller must test the result before using
// it.
bool Flock_GroundHeight(const float point[3], float* height)
{
    constexpr float kReach = 1.0f; // how far above the boid the ground may lie
    const float h = Character_GetGroundHeight(nullptr, point, kReach, 0xFF);
    if (h == kNoGroundHeight)
        return false;
    *height = h;
    return true;
}

void (*gFlockReleaseScene)(RyGScene* scene) = SceneData_Release;

// The first animation is used before a flock is triggered and the second afterwards. Both start at
// -1.
FlockServices gFlockServices = {{-1, -1}};

namespace {

// The boids' draws come from the engine's shared generator.
float Rand01() { return RyRandFloat(); }
// Maps the range 0 to 1 onto -1 to 1, so a draw of 0.25 becomes -0.5.
float RandSigned() { return Rand01() * 2.0f - 1.0f; }

// A vector of no length becomes zero instead of being divided by zero; a boid with such a
// direction stays in place for that step.
void Normalise(float* v)
{
    const float l = RyVecLength(v);
    if (l > 0.0f)
        v[0] /= l, v[1] /= l, v[2] /= l;
    else
        v[0] = v[1] = v[2] = 0.0f;
}

// Gives null unless the path has point data and at least two points. That guarantees one segment
// or more and a non-zero divisor in PointAt.
const RySceneSpline* SplineOf(const FlockRecord* f)
{
    const auto* s = static_cast<const RySceneSpline*>(f->spline);
    return s && s->pointCount >= 2 && s->points.data ? s : nullptr;
}
// A closed path has one more segment, from the last point back to the first: five points make five
// segments closed and four open.
int32_t SegmentCount(const FlockRecord* f, const RySceneSpline* s)
{
    return (f->flags & kFlockSplineClosed) ? s->pointCount : s->pointCount - 1;
}
void PointAt(const RySceneSpline* s, int32_t i, float out[3])
{
    // The remainder wraps an index equal to pointCount back to 0, which the closing segment needs
    // for its end point.
    const RyPoint3& p = s->points.data[i % s->pointCount];
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
}
float SegmentLength(const RySceneSpline* s, int32_t i, float dir[3] = nullptr)
{
    float a[3], b[3];
    PointAt(s, i, a);
    PointAt(s, i + 1, b);
    float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float l2 = RyVecDot(d, d);
    // Segments shorter than 0.001 count as having no length, and their direction is returned as
    // zero, which avoids dividing by a tiny number.
    const float l = l2 < 1.0e-6f ? 0.0f : std::sqrt(l2);
    if (dir)
        for (int k = 0; k < 3; ++k)
            dir[k] = l > 0.0f ? d[k] / l : 0.0f;
    return l;
}

// Layout of speed as used here and in UpdateBoid: [0] cruising speed, [1] factor for the fast
// speed, [2] factor when frightened, [3] look-ahead time, [4] body radius. With [0] = 2 and [1] =
// 1.5 the fast speed is 3.
float Cruise(const FlockRecord* f) { return f->speed[0]; }
float Fast(const FlockRecord* f) { return f->speed[0] * f->speed[1]; }
float BodyRadius(const FlockRecord* f) { return f->speed[4]; }

// Ray (origin, unit direction) against a sphere: the distance along the ray
// to its surface, 0 inside it, kNoHit when missed or behind.
float RaySphere(const float* p, const float* d, const float* c, float r)
{
    const float o[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    // Negative inside the sphere and positive outside. For a centre 5 straight ahead and radius 2,
    // c2 is 21, b is -5 and disc is 4, which gives a distance of 5 - 2 = 3.
    const float c2 = RyVecDot(o, o) - r * r;
    if (c2 <= 0.0f)
        return 0.0f;
    const float b = RyVecDot(o, d);
    const float disc = b * b - c2;
    // A positive b means the centre lies behind the ray, and a negative disc means the line passes
    // the sphere by.
    if (b > 0.0f || disc < 0.0f)
        return kNoHit;
    return -b - std::sqrt(disc);
}

// Ray against a box in the horizontal plane (slab distances on x and z).
float RayBoxFlat(const float* p, const float* d, const float* c, const float* half)
{
    // Starting near at 0 makes a point inside the box return 0, and a box wholly behind the ray
    // fails the near > far test.
    float near = 0.0f, far = kNoHit;
    for (int axis : {0, 2}) {
        const float lo = c[axis] - half[axis], hi = c[axis] + half[axis];
        // A ray almost parallel to the slab cannot be divided through; it can hit only if it
        // already starts between the two sides.
        if (std::fabs(d[axis]) < 1.0e-6f) {
            if (p[axis] < lo || p[axis] > hi)
                return kNoHit;
            continue;
        }
        float t0 = (lo - p[axis]) / d[axis], t1 = (hi - p[axis]) / d[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        // Narrows the stretch of the ray that lies within both slabs. Moving along x from 0
        // towards a box at 5 with half size 1 gives 4 to 6, so the result is 4 if z fits.
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far)
            return kNoHit;
    }
    return near;
}

// A character as the boids see it: a sphere with an enlarged radius, rebuilt per flock on each
// update.
struct Reactor {
    float position[3];
    float radius;
};

struct Hit {
    float distance = kNoHit;
    float centre[3] = {};
    // Set when a character's sphere is within the look-ahead, even if a volume lies nearer and
    // supplies the distance and centre.
    bool frightened = false;
    // Set when the flock's own boundary is the nearest hit. The boundary is tested last, so no
    // other object can replace it afterwards.
    bool containment = false;
};

// Keeps distance and centre in step. With equal distances the earlier hit stays.
void Consider(Hit& hit, float t, const float* centre)
{
    if (t < hit.distance) {
        hit.distance = t;
        std::memcpy(hit.centre, centre, sizeof hit.centre);
    }
}

void TestVolume(Hit& hit, const FlockVolume& v, const float* p, const float* d, float look, float body)
{
    // Bit 4 switches a volume on, and Flock_SetVolumeFlag sets or clears it.
    if (!(v.flags & 4))
        return;
    float t = kNoHit;
    if (v.kind == 0) {
        // The volume is grown by the body radius so that the boid can be treated as a point.
        t = RaySphere(p, d, v.position, v.radius + body);
    } else {
        const float half[3] = {v.halfExtents[0] + body, v.halfExtents[1] + body, v.halfExtents[2] + body};
        // Quick rejection by a circle around the box: half the diagonal of a square on the longer
        // side, plus the look-ahead. Half sizes 3 and 1 with a look of 2 give about 6.24. Height
        // is not considered.
        const float reach = 1.4142135f * std::max(half[0], half[2]) + look;
        const float dx = p[0] - v.position[0], dz = p[2] - v.position[2];
        if (dx * dx + dz * dz > reach * reach)
            return;
        t = RayBoxFlat(p, d, v.position, half);
    }
    if (t <= look)
        Consider(hit, t, v.position);
}

// The nearest thing ahead of a boid within the look-ahead.
Hit Probe(const FlockLevelData* data, const FlockRecord* f, const float* p, const float* d, float look,
          const Reactor* reactors, int32_t reactorCount)
{
    Hit hit;
    const float body = BodyRadius(f);
    for (uint16_t k = 0; f->volumes && k < f->volumeCount; ++k)
        TestVolume(hit, f->volumes[k], p, d, look, body);
    // These volumes lie behind the first volumeCount ones in the same array, hence the offset.
    for (uint16_t k = 0; data && data->volumes && k < data->secondVolumeCount; ++k)
        TestVolume(hit, data->volumes[data->volumeCount + k], p, d, look, body);
    for (int32_t r = 0; r < reactorCount; ++r) {
        const float* c = reactors[r].position;
        const float o[3] = {c[0] - p[0], c[1] - p[1], c[2] - p[2]};
        const float reach = look + reactors[r].radius;
        // A sphere whose surface is farther away than the look-ahead cannot be hit, so the ray
        // test is spared.
        if (RyVecDot(o, o) > reach * reach)
            continue;
        const float t = RaySphere(p, d, c, reactors[r].radius);
        if (t <= look) {
            hit.frightened = true;
            Consider(hit, t, c);
        }
    }
    if (f->flags & kFlockNoContainment)
        return hit;
    if (f->flags & kFlockSpawnBox) {
        for (int axis : {0, 2}) {
            if (std::fabs(d[axis]) < 1.0e-6f)
                continue;
            // The wall on the side the boid is heading for, moved in by the body radius. With
            // centre 10, half size 5 and body 1 it is at 14, so a boid at 12 flying straight at it
            // gets t = 2.
            const float wall = f->centre[axis] + (d[axis] > 0.0f ? 1.0f : -1.0f) * (f->spawnBox[axis] - body);
            // A boid already past the wall and still heading out would get a negative distance, so
            // 0 is used.
            const float t = std::max(0.0f, (wall - p[axis]) / d[axis]);
            // Tests the distance itself, although Consider does so too, because containment may be
            // set only if the wall really is the nearest hit.
            if (t <= look && t < hit.distance) {
                Consider(hit, t, f->centre);
                hit.containment = true;
            }
        }
    } else {
        const float radius = f->spawnRadius - body;
        if (radius > 0.0f) {
            const float o[3] = {p[0] - f->centre[0], p[1] - f->centre[1], p[2] - f->centre[2]};
            const float b = RyVecDot(o, d);
            const float c2 = RyVecDot(o, o) - radius * radius;
            const float disc = b * b - c2;
            // The boid is normally inside, so the far root is the way out: from the centre of a
            // sphere of radius 9 it is 9. Outside with no crossing it is 0.
            float t = disc >= 0.0f ? -b + std::sqrt(disc) : 0.0f;
            // With a look-ahead longer than the radius the boundary would be in view in every
            // direction, so a short fixed distance replaces the computed one.
            if (look > radius)
                t = 0.1f;
            if (t < 0.0f)
                t = 0.0f;
            if (t <= look && t < hit.distance) {
                Consider(hit, t, f->centre);
                hit.containment = true;
            }
        }
    }
    return hit;
}

// The wobble turn of the direction about the vertical axis.
void WobbleTurn(float* d, float angle)
{
    const float theta = 0.2f * angle;
    // Halfway between straight ahead and a turn by theta, which for small angles makes the real
    // turn half of theta. An angle of 1 gives theta 0.2 and a turn of 0.1 radians.
    const float hx = std::sin(theta) / 2.0f, hz = (1.0f + std::cos(theta)) / 2.0f;
    const float hl = std::sqrt(hx * hx + hz * hz);
    // acos yields 0 to pi without a sign, so a negative hx restores the left-hand turn below. The
    // clamp keeps rounding from pushing the argument past 1.
    float phi = std::acos(std::clamp(hl > 0.0f ? hz / hl : 1.0f, -1.0f, 1.0f));
    if (hx < 0.0f)
        phi = 2.0f * kPi - phi;
    const float c = std::cos(phi), s = std::sin(phi);
    const float x = d[0], z = d[2];
    d[0] = x * c + z * s;
    d[2] = z * c - x * s;
}

// Must run once per boid, since it counts. UpdateBoid leaves right after it and finished boids are
// not updated again. The last one hides the flock and raises both outputs.
void FinishBoid(FlockRecord* f, FlockBoid& b)
{
    b.state |= kBoidFinished;
    if (++f->finished >= f->boidCount) {
        f->runtimeFlags &= ~kFlockShown;
        f->runtimeFlags |= kFlockActive | kFlockTriggered | kFlockFinished;
    }
}

// Follows the path: returns true when the path set the direction itself.
bool FollowSpline(FlockRecord* f, FlockBoid& b, float frameTime)
{
    const RySceneSpline* s = SplineOf(f);
    if (!s)
        return false;
    const int32_t segments = SegmentCount(f, s);
    // Despite its name, segmentFraction holds a distance along the segment. Cruise 2, path speed
    // 1.5 and a frame of 0.1 move the point 0.3 further, whatever the boid's own position.
    float along = Cruise(f) * f->splineSpeed * frameTime + b.segmentFraction;
    int32_t seg = b.segment;
    float length = SegmentLength(s, seg);
    // At most one lap: a path of zero-length segments ends the walk.
    for (int32_t steps = 0; along > length && steps <= segments; ++steps) {
        along -= length;
        ++seg;
        // A closed path goes on at segment 0; an open one stops with seg equal to segments, which
        // marks the end for the code below.
        if (seg >= segments) {
            if (f->flags & kFlockSplineClosed) {
                seg = 0;
            } else {
                seg = segments;
                break;
            }
        }
        length = SegmentLength(s, seg);
    }
    const float tolerance2 = f->splineTolerance * f->splineTolerance;
    if (seg >= segments) {
        // The end of an open path is the goal.
        float goal[3];
        PointAt(s, s->pointCount - 1, goal);
        const float o[3] = {goal[0] - b.position[0], goal[1] - b.position[1], goal[2] - b.position[2]};
        // Close enough to the last point, the boid jumps back to the start if the path restarts,
        // or is finished.
        if (RyVecDot(o, o) <= tolerance2) {
            if (f->flags & kFlockSplineRestart) {
                PointAt(s, 0, b.position);
                b.segment = 0;
                b.segmentFraction = 0.0f;
            } else {
                FinishBoid(f, b);
            }
            return true;
        }
        for (int k = 0; k < 3; ++k)
            b.direction[k] += o[k] * 0.01f;
        // Parks the point at the end of the last segment, so the next forward step overruns it
        // again and the boid keeps heading for the goal.
        b.segment = uint8_t(segments - 1);
        b.segmentFraction = SegmentLength(s, segments - 1);
        return true;
    }
    b.segment = uint8_t(seg);
    b.segmentFraction = along;
    float start[3], dir[3];
    PointAt(s, seg, start);
    SegmentLength(s, seg, dir);
    const float target[3] = {start[0] + dir[0] * along, start[1] + dir[1] * along, start[2] + dir[2] * along};
    const float o[3] = {target[0] - b.position[0], target[1] - b.position[1], target[2] - b.position[2]};
    const float d2 = RyVecDot(o, o);
    // Outside the tolerance the pull grows with the squared distance: at twice the tolerance the
    // ratio is 4 and the factor 0.02. Inside it, or with no tolerance, the factor is 0.002.
    const float pull = tolerance2 > 0.0f && d2 > tolerance2 ? (d2 / tolerance2) * 0.005f : 0.002f;
    for (int k = 0; k < 3; ++k)
        b.direction[k] += o[k] * pull;
    return false;
}

// Steers by the neighbours' current values. Boids are updated in array order and in place, so
// those earlier in the array have already moved this frame.
void ApplyRules(FlockRecord* f, int32_t self, bool flat)
{
    FlockBoid& b = f->boids[self];
    float cohesion[3] = {}, alignment[3] = {}, separation[3] = {};
    int32_t nc = 0, na = 0;
    // Layout of rules: [0] cohesion weight and [1] its radius, [2] separation radius, [3]
    // alignment weight and [4] its radius. Radii are squared to compare without a square root.
    const float cr2 = f->rules[1] * f->rules[1], ar2 = f->rules[4] * f->rules[4], sr2 = f->rules[2] * f->rules[2];
    for (uint16_t j = 0; j < f->boidCount; ++j) {
        if (j == self)
            continue;
        const FlockBoid& o = f->boids[j];
        const float d[3] = {o.position[0] - b.position[0], o.position[1] - b.position[1], o.position[2] - b.position[2]};
        const float d2 = RyVecDot(d, d);
        if (d2 < cr2) {
            for (int k = 0; k < 3; ++k)
                cohesion[k] += o.position[k];
            ++nc;
        }
        if (d2 < ar2) {
            for (int k = 0; k < 3; ++k)
                alignment[k] += o.direction[k];
            ++na;
        }
        // Only flat flocks push apart here; the offsets to close neighbours are summed with their
        // sign reversed.
        if (flat && d2 < sr2)
            for (int k = 0; k < 3; ++k)
                separation[k] -= d[k];
    }
    if (nc) {
        // Above the crowd limit the sign turns and the boid leaves the group: with a limit of 6, a
        // seventh neighbour makes it move away from their centre.
        const float sign = nc > f->crowdLimit ? -1.0f : 1.0f;
        for (int k = 0; k < 3; ++k)
            b.direction[k] += sign * (cohesion[k] / float(nc) - b.position[k]) * f->rules[0] * 0.01f;
    }
    if (na) {
        const float sign = na > f->crowdLimit ? -1.0f : 1.0f;
        // Reads the direction after cohesion has changed it, so swapping the two blocks would
        // change the result.
        for (int k = 0; k < 3; ++k)
            b.direction[k] += sign * (alignment[k] / float(na) - b.direction[k]) * f->rules[3] * 4.0f;
    }
    for (int k = 0; k < 3; ++k)
        b.direction[k] += separation[k];
}

// The hard limit after the step, whereas Probe makes boids turn beforehand. Flat flocks are not
// limited in height.
void Contain(FlockRecord* f, FlockBoid& b, bool flat)
{
    if (f->flags & kFlockNoContainment)
        return;
    if (f->flags & kFlockSpawnBox) {
        for (int axis = 0; axis < 3; ++axis) {
            if (flat && axis == 1)
                continue;
            const float lo = f->centre[axis] - f->spawnBox[axis], hi = f->centre[axis] + f->spawnBox[axis];
            if (b.position[axis] < lo || b.position[axis] > hi) {
                b.position[axis] = std::clamp(b.position[axis], lo, hi);
                // At floor or ceiling the boid bounces with a quarter of its vertical direction,
                // and the vertical wobble is cleared so that it does not press on outwards.
                if (axis == 1) {
                    b.direction[1] *= -0.25f;
                    b.wobbleB = 0.0f;
                } else {
                    b.direction[axis] = -b.direction[axis];
                }
            }
        }
        return;
    }
    const float r = f->spawnRadius;
    if (r <= 0.0f)
        return;
    float o[3] = {b.position[0] - f->centre[0], flat ? 0.0f : b.position[1] - f->centre[1], b.position[2] - f->centre[2]};
    const float l = RyVecLength(o);
    if (l <= r)
        return;
    // Scales the offset back to the surface: at distance 12 with radius 10 it is multiplied by
    // 10/12.
    for (int k = 0; k < 3; ++k)
        o[k] *= r / l;
    b.position[0] = f->centre[0] + o[0];
    b.position[2] = f->centre[2] + o[2];
    if (!flat) {
        b.position[1] = f->centre[1] + o[1];
        // Near the top or bottom of the sphere the vertical direction is turned round at half
        // strength. Sideways motion is left to the steering.
        if (std::fabs(o[1]) > 0.9f * r)
            b.direction[1] = -b.direction[1] * 0.5f;
    }
}

// Runs in a fixed order: probe, avoid, follow the path, rest or wake, wobble and rules, homing,
// speed, step, containment. Later stages use the direction and state left by earlier ones.
void UpdateBoid(FlockLevelData* data, FlockRecord* f, int32_t index, const Reactor* reactors, int32_t reactorCount,
                float dt)
{
    FlockBoid& b = f->boids[index];
    const bool flat = !(f->flags & kFlock3D);
    if (flat)
        b.direction[1] = 0.0f;
    Normalise(b.direction);
    // The look-ahead grows with speed but is at least the body radius, so an almost motionless
    // boid still notices what touches it.
    const float look = std::max(BodyRadius(f), b.speed * f->speed[3]);
    Hit hit = Probe(data, f, b.position, b.direction, look, reactors, reactorCount);
    float target = Cruise(f);
    const bool avoiding = hit.distance < kNoHit;
    // A fright raises the speed at once instead of gradually, and restarts the flight timer.
    if (hit.frightened) {
        b.flightTimer = 0.0f;
        b.speed = std::max(b.speed, Fast(f));
    }
    if (avoiding) {
        b.state &= uint8_t(~kBoidSteerBits);
        // Horizontal and at right angles to the direction: flying along +z gives -x. It starts on
        // the side of the left feeler.
        float side[3] = {-b.direction[2], 0.0f, b.direction[0]};
        if (flat) {
            // Two feelers 20 degrees either way: turn to the freer side.
            const float left[3] = {b.direction[0] * kFeelerCos - b.direction[2] * kFeelerSin, 0.0f,
                                   b.direction[0] * kFeelerSin + b.direction[2] * kFeelerCos};
            const float right[3] = {b.direction[0] * kFeelerCos + b.direction[2] * kFeelerSin, 0.0f,
                                    -b.direction[0] * kFeelerSin + b.direction[2] * kFeelerCos};
            const float hl = Probe(data, f, b.position, left, look, reactors, reactorCount).distance;
            const float hr = Probe(data, f, b.position, right, look, reactors, reactorCount).distance;
            // The longer free distance wins: 2 on the left and 5 on the right reverse the side
            // vector. A tie keeps it.
            if (hr > hl)
                side[0] = -side[0], side[2] = -side[2];
        } else {
            const float toward[3] = {hit.centre[0] - b.position[0], 0.0f, hit.centre[2] - b.position[2]};
            // Away from what was hit; the containment turns inwards instead.
            const bool closer = RyVecDot(side, toward) > 0.0f;
            // For an obstacle the side vector is reversed if it points towards the centre; for the
            // boundary it is reversed if it points away, which brings the boid back inwards.
            if (closer != hit.containment)
                side[0] = -side[0], side[2] = -side[2];
        }
        const float scale = 0.03f * (hit.distance > 0.0f ? b.speed : 1.0f);
        b.direction[0] += side[0] * scale;
        b.direction[2] += side[2] * scale;
        if (hit.distance <= 0.0f)
            target = Fast(f);
        else if (hit.frightened)
            target = Cruise(f) * f->speed[2];
        else
            target = Fast(f) + (target - Fast(f)) * hit.distance / look;
    } else if (hit.frightened) {
        target = Cruise(f) * f->speed[2];
    }
    const bool onPath = SplineOf(f) != nullptr;
    if (onPath && !(b.state & kBoidResting))
        FollowSpline(f, b, dt);
    // FollowSpline may just have finished this boid, in which case it must not be moved any more.
    if (b.state & kBoidFinished)
        return;
    // A longest flight time of zero or less turns resting off.
    const float maxFlight = f->flightTimes[1], minFlight = f->flightTimes[0];
    if (!avoiding && !hit.frightened && maxFlight > 0.0f) {
        b.flightTimer += dt;
        if (!(b.state & kBoidResting)) {
            if (b.flightTimer > maxFlight) {
                b.state |= kBoidResting;
                // Example with times 4 and 10: rest begins once the timer passes 10 and sets it to
                // 10 to 13. The boid wakes above 18, so it rests 5 to 8 seconds.
                b.flightTimer = maxFlight + Rand01() * 3.0f;
            }
        } else if (b.flightTimer > maxFlight + 8.0f) {
            b.state &= uint8_t(~kBoidResting);
            // Starting the timer partway varies the next flight: with times 4 and 10 it begins at
            // 0 to 6, leaving 4 to 10 seconds in the air.
            b.flightTimer = Rand01() * std::max(0.0f, maxFlight - minFlight);
            b.speed = Fast(f);
        }
        if (b.state & kBoidResting)
            target = 0.01f;
    }
    if (!avoiding && !hit.frightened && !(b.state & kBoidResting)) {
        if (f->wobbleA[0] > 0.0f) {
            // A random walk kept within the limit in wobbleA[1]; wobbleA[0] sets how fast it
            // changes.
            b.wobbleA = std::clamp(b.wobbleA + RandSigned() * f->wobbleA[0] * dt, -f->wobbleA[1], f->wobbleA[1]);
            WobbleTurn(b.direction, b.wobbleA);
        }
        if (!flat && f->wobbleB[0] > 0.0f) {
            b.wobbleB = std::clamp(b.wobbleB + RandSigned() * f->wobbleB[0] * dt, -f->wobbleB[1], f->wobbleB[1]);
            b.direction[1] += b.wobbleB * 0.5f;
        }
        if (f->flags & kFlockRules)
            ApplyRules(f, index, flat);
    }
    if (f->homingWeight > 0.0f)
        for (int k = 0; k < 3; ++k)
            b.direction[k] += (f->centre[k] - b.position[k]) * f->homingWeight;
    // Speed changes in proportion to itself, twice its value per second, and stops at the target:
    // 4 with a frame of 0.05 falls to 3.6.
    if (b.speed > target)
        b.speed = std::max(target, b.speed * (1.0f - 2.0f * dt));
    else if (b.speed < target)
        b.speed = std::min(target, b.speed * (1.0f + 2.0f * dt));
    // Path and homing may have added a vertical part, so it is cleared again before the direction
    // is brought to unit length.
    if (flat)
        b.direction[1] = 0.0f;
    Normalise(b.direction);
    float heading = std::atan2(b.direction[0], b.direction[2]);
    // atan2 gives -pi to pi; negative angles are moved up by a full turn, so the heading runs from
    // 0 to 2 pi with 0 along +z.
    if (heading < 0.0f)
        heading += 2.0f * kPi;
    b.heading = heading;
    for (int k = 0; k < 3; ++k)
        b.position[k] += b.direction[k] * b.speed * dt;
    Contain(f, b, flat);
}

bool Passes(const FlockRecord* f, const FlockCharacter& c)
{
    // Demands bit 1 and an empty top byte. Bit 0 plays no part here, unlike in the reactor test of
    // Flock_UpdateOne.
    if ((c.stateFlags & 0xFF000002u) != 2u)
        return false;
    // The option bits add up: a value of 5 asks for a player whose type also has flag 13.
    if ((f->actionOption & 1) && c.playerIndex < 0)
        return false;
    if ((f->actionOption & 2) && !(c.sideFlags & 1))
        return false;
    if ((f->actionOption & 4) && !c.typeFlag13)
        return false;
    float o[3];
    for (int k = 0; k < 3; ++k)
        o[k] = c.centre[k] - f->actionPoint[k];
    // Applies to the box kinds too, which must then pass the box test as well.
    if (RyVecDot(o, o) > f->actionRadius * f->actionRadius)
        return false;
    if (f->actionKind == 4 || f->actionKind == 5)
        for (int k = 0; k < 3; ++k)
            if (std::fabs(o[k]) > f->actionBox[k])
                return false;
    return true;
}

void UpdateArray(FlockLevelData* data, FlockRecord* flocks, uint16_t count, float dt)
{
    for (uint16_t i = 0; flocks && i < count; ++i)
        Flock_UpdateOne(data, &flocks[i], dt);
}

// A turn about the vertical axis with the position in elements 12 to 14. At yaw 0 only the
// position differs from the identity.
void YawMatrix(float m[16], const float* position, float yaw)
{
    const float c = std::cos(yaw), s = std::sin(yaw);
    const float values[16] = {c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f,
                              position[0], position[1], position[2], 1.0f};
    std::memcpy(m, values, sizeof values);
}

void DrawFlock(FlockRecord* f, float dt)
{
    if (!(f->runtimeFlags & kFlockShown) || !f->boids || !f->boidCount)
        return;
    const int32_t perGroup = std::max(1, f->boidCount / 5);
    const bool character = (f->flags & kFlockModelCharacter) != 0;
    if (character) {
        const int32_t anim = gFlockServices.characterAnimations[(f->runtimeFlags & kFlockTriggered) ? 1 : 0];
        // A change of animation, such as on triggering, starts the group times again from 0.
        if (anim != f->animId) {
            f->animId = anim;
            // No animation length is known for a character type outside a character, so the groups start together.
            for (float& t : f->animTimes)
                t = 0.0f;
        }
        for (float& t : f->animTimes)
            t += 30.0f * dt;
    } else {
        // The cycle is 8 frames long. fmod keeps the sign, so a negative speed needs the
        // correction below.
        f->animFrame = std::fmod(f->animFrame + f->modelAnimSpeed * dt, 8.0f);
        if (f->animFrame < 0.0f)
            f->animFrame += 8.0f;
    }
    float players[2][3];
    bool hasPlayer[2] = {};
    for (int p = 0; p < 2; ++p)
        hasPlayer[p] = Flock_PlayerCentre(p, players[p]);
    for (uint16_t i = 0; i < f->boidCount; ++i) {
        const FlockBoid& b = f->boids[i];
        if (!(b.state & kBoidReleased) || (b.state & kBoidFinished))
            continue;
        // Boids fall into five groups by index. With 12 boids a group has 2, and boids 10 and 11,
        // which would make a sixth, join the last.
        const int32_t group = std::min(4, i / perGroup);
        float m[16];
        YawMatrix(m, b.position, b.heading + kPi);
        // Nothing draws a character type at an animation time outside a character: such boids only count.
        if (!character && (f->flags & kFlockModelExtra)) {
            // Groups are 4/3 of a frame apart, so group 3 runs 4 frames ahead of group 0.
            const float frame = std::fmod(f->animFrame + float(group) * (4.0f / 3.0f), 8.0f);
            DrawExtra(&f->model, frame, m);
        }
        ++f->drawnCount;
        for (int p = 0; p < 2; ++p) {
            if (!hasPlayer[p])
                continue;
            const float o[3] = {b.position[0] - players[p][0], b.position[1] - players[p][1],
                                b.position[2] - players[p][2]};
            const float d2 = RyVecDot(o, o);
            // nearestDistance holds a square and starts afresh in Flock_UpdateOne, so it covers
            // both players and the whole flock for this frame.
            if (d2 < f->nearestDistance) {
                f->nearestDistance = d2;
                std::memcpy(f->nearest, b.position, sizeof f->nearest);
            }
        }
    }
}

} // namespace

// Brings a flock back to its starting state, discarding released, finished and triggered marks. It
// uses random draws, so positions may differ between restarts.
void Flock_Restart(FlockRecord* f)
{
    if (!f)
        return;
    // Half the size of the scatter area. A sphere gives the same value on the three axes, and with
    // neither flag it stays zero.
    float extent[3] = {};
    if (f->flags & kFlockSpawnSphere)
        extent[0] = extent[1] = extent[2] = f->spawnRadius;
    else if (f->flags & kFlockSpawnBox)
        std::memcpy(extent, f->spawnBox, sizeof extent);
    f->released = 0;
    f->finished = 0;
    f->spawnTimer = 0.0f;
    std::memcpy(f->centre, f->home, sizeof f->centre);
    for (uint16_t i = 0; f->boids && i < f->boidCount; ++i) {
        FlockBoid& b = f->boids[i];
        b = FlockBoid{};
        b.speed = Cruise(f);
    }
    const bool threeD = (f->flags & kFlock3D) != 0;
    const RySceneSpline* s = SplineOf(f);
    if (s && (f->flags & kFlockAlongSpline)) {
        const int32_t segments = SegmentCount(f, s);
        for (uint16_t i = 0; f->boids && i < f->boidCount; ++i) {
            FlockBoid& b = f->boids[i];
            int32_t seg = 0;
            if (!(f->flags & kFlockAtHome))
                seg = std::min(segments - 1, int32_t(Rand01() * float(segments)));
            b.segment = uint8_t(seg);
            PointAt(s, seg, b.position);
            SegmentLength(s, seg, b.direction);
            const float t = f->splineTolerance;
            b.position[0] += (Rand01() - 0.5f) * t;
            b.position[2] += (Rand01() - 0.5f) * t;
            if (threeD)
                b.position[1] += (Rand01() - 0.5f) * t;
            if (f->wobbleA[0] > 0.0f)
                b.wobbleA = RandSigned() * f->wobbleA[1];
            if (!threeD)
                b.wobbleB = RandSigned() * f->wobbleB[1];
        }
    } else if (f->boids) {
        const bool atHome = (f->flags & kFlockAtHome) != 0;
        const bool rising = (f->flags & kFlockRising) != 0;
        for (uint16_t i = 0; i < f->boidCount; ++i) {
            FlockBoid& b = f->boids[i];
            if (atHome) {
                std::memcpy(b.position, f->centre, sizeof b.position);
                continue;
            }
            // Relative to the centre for now; the centre is added after the boids have been pushed
            // apart. Boids at home skip both steps, having been given the centre directly.
            b.position[0] = RandSigned() * extent[0];
            b.position[1] = threeD && !rising ? RandSigned() * extent[1] : 0.0f;
            b.position[2] = RandSigned() * extent[2];
            b.direction[0] = RandSigned();
            b.direction[1] = threeD ? RandSigned() : 0.0f;
            b.direction[2] = RandSigned();
            // Makes a rising boid start with at least 0.3 upwards before the direction is brought
            // to unit length.
            if (rising)
                b.direction[1] = std::max(0.3f, std::fabs(b.direction[1]));
            Normalise(b.direction);
        }
        if (!atHome) {
            // Boids closer than the body radius push apart.
            const float body2 = BodyRadius(f) * BodyRadius(f);
            // Repeated because one push may bring a boid close to another. Positions change in
            // place: a gap of 1 with body radius 1.5 becomes 2 after the first boid moves. The
            // work grows with the square of the boid count.
            for (int pass = 0; pass < 8; ++pass)
                for (uint16_t i = 0; i < f->boidCount; ++i) {
                    float push[3] = {};
                    for (uint16_t j = 0; j < f->boidCount; ++j) {
                        if (i == j)
                            continue;
                        float d[3];
                        for (int k = 0; k < 3; ++k)
                            d[k] = f->boids[i].position[k] - f->boids[j].position[k];
                        if (RyVecDot(d, d) < body2)
                            for (int k = 0; k < 3; ++k)
                                push[k] += d[k];
                    }
                    for (int k = 0; k < 3; ++k)
                        f->boids[i].position[k] += push[k];
                }
            for (uint16_t i = 0; i < f->boidCount; ++i)
                for (int k = 0; k < 3; ++k)
                    f->boids[i].position[k] += f->centre[k];
        }
    }
    // Has to follow the placing, since the ground is looked up at the boid's final x and z.
    // Without ground the height stays as it was.
    if (f->flags & kFlockOnGround)
        for (uint16_t i = 0; f->boids && i < f->boidCount; ++i) {
            float h;
            if (Flock_GroundHeight(f->boids[i].position, &h))
                f->boids[i].position[1] = h;
        }
    // Assigns the whole word, so old triggered and finished bits are dropped. Kind 0 is triggered
    // at once below, while kinds 2 to 5 wait for a character.
    f->runtimeFlags = ((f->flags & kFlockStartHidden) ? 0u : kFlockShown) | kFlockActive;
    if (f->actionKind == 0)
        f->runtimeFlags |= kFlockTriggered;
    if (f->actionKind >= 2 && f->actionKind <= 5)
        f->runtimeFlags |= kFlockVolumeAction;
    for (int k = 0; k < 3; ++k)
        f->actionPoint[k] = f->home[k] + f->actionOffset[k];
    if (f->flags & kFlockModelCharacter) {
        f->animId = gFlockServices.characterAnimations[0];
        for (float& t : f->animTimes)
            t = 0.0f;
    }
}

void Flock_UpdateOne(FlockLevelData* data, FlockRecord* f, float dt)
{
    if (!f)
        return;
    // Reset before the active test, so a flock that is switched off does not keep last frame's
    // values.
    f->drawnCount = 0;
    f->nearestDistance = 1.0e9f;
    if (!(f->runtimeFlags & kFlockActive) || !f->boids)
        return;
    FlockCharacter characters[kFlockCharacterMax];
    const int32_t n = Flock_LevelCharacters(characters, kFlockCharacterMax);
    if (!(f->runtimeFlags & (kFlockTriggered | kFlockFinished))) {
        if (f->runtimeFlags & kFlockVolumeAction)
            for (int32_t i = 0; i < n; ++i)
                if (Passes(f, characters[i])) {
                    // Also shows a flock that started hidden.
                    f->runtimeFlags |= kFlockShown | kFlockTriggered;
                    break;
                }
        if (!(f->runtimeFlags & kFlockTriggered))
            return;
    }
    const bool flat = !(f->flags & kFlock3D);
    Reactor reactors[kFlockCharacterMax];
    int32_t reactorCount = 0;
    // Without the reacting flag the list stays empty and Probe sees no characters.
    for (int32_t i = 0; (f->flags & kFlockReacts) && i < n; ++i) {
        const FlockCharacter& c = characters[i];
        if ((c.stateFlags & 0xFF000003u) != 3u)
            continue;
        Reactor& r = reactors[reactorCount++];
        std::memcpy(r.position, c.centre, sizeof r.position);
        // Puts the sphere level with the flock's centre, so a character's own height plays no part
        // for a flat flock.
        if (flat)
            r.position[1] = f->centre[1];
        r.radius = c.radius * 3.0f;
        const bool other = (c.sideFlags & 1) != 0;
        // Bits 10 and 12 belong to one side and 11 and 13 to the other, and the flee bit is tested
        // first. A radius of 0.5 becomes 1.5, and with a flee scale of 2 it becomes 3.
        if (f->flags & (1u << (other ? 11 : 10)))
            r.radius *= f->fleeScale;
        else if (f->flags & (1u << (other ? 13 : 12)))
            r.radius *= f->attractScale;
    }
    // Boids are released in array order, one per spawn interval.
    f->spawnTimer -= dt;
    // Can release several boids in one frame: from 0, with an interval of 0.1 and a frame of 0.25,
    // the timer runs -0.25, -0.15, -0.05, 0.05 and three are let go. An interval of 0 releases the
    // whole flock.
    while (f->spawnTimer < 0.0f && f->released < f->boidCount) {
        f->boids[f->released].state |= kBoidReleased;
        f->spawnTimer += f->spawnInterval;
        ++f->released;
    }
    for (uint16_t i = 0; i < f->boidCount; ++i) {
        const FlockBoid& b = f->boids[i];
        if ((b.state & kBoidReleased) && !(b.state & kBoidFinished))
            UpdateBoid(data, f, i, reactors, reactorCount, dt);
    }
}

void Flock_UpdateAll(FlockLevelData* data, float dt)
{
    if (!data)
        return;
    UpdateArray(data, data->flocks, data->flockCount, dt);
    UpdateArray(data, data->spawned, data->spawnedCount, dt);
}

void Flock_DrawAll(FlockLevelData* data, float dt)
{
    if (!data)
        return;
    for (uint16_t i = 0; data->flocks && i < data->flockCount; ++i)
        DrawFlock(&data->flocks[i], dt);
    for (uint16_t i = 0; data->spawned && i < data->spawnedCount; ++i)
        DrawFlock(&data->spawned[i], dt);
}

// Hands out a record and a run of boids from the arrays reserved with the level, and gives null
// when either is used up. The record has default values, so the caller still has to fill in its
// settings.
FlockRecord* Flock_Spawn(FlockLevelData* data, uint16_t boidCount)
{
    if (!data || !data->spawned || data->spawnedCount >= data->spawnedCapacity)
        return nullptr;
    const uint16_t left = uint16_t(data->spawnedBoidCapacity - data->spawnedBoidsUsed);
    if (!left || !data->spawnedBoids)
        return nullptr;
    FlockRecord* f = &data->spawned[data->spawnedCount++];
    *f = FlockRecord{};
    // The flock may be smaller than asked for: a request for 20 with 12 left gets 12, so callers
    // should read boidCount back.
    f->boidCount = std::min(boidCount, left);
    f->boids = data->spawnedBoids + data->spawnedBoidsUsed;
    data->spawnedBoidsUsed = uint16_t(data->spawnedBoidsUsed + f->boidCount);
    return f;
}

// Searches the scenes in order and takes the first match. animSpeed is written only on success.
bool Flock_FindExtraObject(const FlockLevelData* data, RyHSpecial* out, const char* name, float* animSpeed)
{
    for (uint8_t i = 0; data && name && i < data->extraCount && i < kFlockExtras; ++i) {
        RyGScene* scene = data->extras[i].scene;
        if (scene && RySpecialFind(scene, out, name)) {
            if (animSpeed)
                *animSpeed = data->extras[i].animSpeed;
            return true;
        }
    }
    return false;
}

void Flock_SetVolumeFlag(FlockVolume* volume, int32_t on)
{
    if (volume)
        volume->flags = uint8_t(on ? (volume->flags | 4u) : (volume->flags & ~4u));
}

// Looks through the first volumeCount volumes only, by exact name, and returns the first match as
// a pointer into the array.
FlockVolume* Flock_FindVolume(const FlockLevelData* data, const char* name)
{
    for (uint16_t i = 0; data && data->volumes && name && i < data->volumeCount; ++i)
        if (std::strcmp(data->volumes[i].name, name) == 0)
            return &data->volumes[i];
    return nullptr;
}

void Flock_ReleaseExtras(FlockLevelData* data)
{
    if (!data)
        return;
    for (uint8_t i = 0; i < data->extraCount && i < kFlockExtras; ++i) {
        if (data->extras[i].scene && gFlockReleaseScene)
            gFlockReleaseScene(data->extras[i].scene);
        // Clearing the slot and the count means a second call finds nothing left to release.
        data->extras[i] = FlockExtra{};
    }
    data->extraCount = 0;
}
