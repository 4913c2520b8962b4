/*
 * Moves followers along point paths and answers geometric questions about paths, directions and
 * aiming. A follower keeps its segment, the distance into it and that segment's cached length;
 * position and progress are worked out from these. It must be initialised before it is advanced,
 * and a change of segment has to refresh the length. Looped paths gain a closing segment from the
 * last point to point 0. Angles are in 16-bit units, with yaw 0 along +z and upward directions
 * given a negative pitch.
 */
#include "game/basics/PathGeometry.h"

#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryspline.h"

#include <cmath>
#include <cstring>

namespace {

// At least two points are required, so there is a segment to measure and no division by zero
// segments.
bool Usable(const RySpline* path) { return path && path->points && path->pointCount > 1; }

// Four points give three segments, or four when looped.
int32_t Segments(const RySpline* path, bool looped) { return path->pointCount - 1 + (looped ? 1 : 0); }

const float* Point(const RySpline* path, int32_t n) { return RySplineGetPoint(path, n); }

// The point a segment runs to: point 0 after the last on a looped path.
int32_t NextPoint(const RySpline* path, int32_t segment) { return segment + 1 < path->pointCount ? segment + 1 : 0; }

// atan2 in angle units; a zero first argument gives 0, or half a turn when
// the second is negative.
int32_t Atan2Units(float a, float b)
{
    if (a == 0.0f)
        return b < 0.0f ? 0x8000 : 0;
    // Truncates towards zero. The result may be negative, and callers wrap it by casting to
    // uint16_t.
    return static_cast<int32_t>(std::atan2(a, b) * kAngleUnitsPerRadian);
}

// Must follow a change of segment, since advancing, placing and progress all use the cached
// length.
void MeasureSegment(PathFollower* f)
{
    const RySpline* p = f->path;
    f->length = RyVecDist(Point(p, f->segment), Point(p, NextPoint(p, f->segment)), nullptr);
}

void PlaceOnSegment(PathFollower* f)
{
    const RySpline* p = f->path;
    const float* a = Point(p, f->segment);
    const float* b = Point(p, NextPoint(p, f->segment));
    // A segment of zero length has no fraction, so its start point is used.
    const float t = f->length > 0.0f ? f->distance / f->length : 0.0f;
    for (int k = 0; k < 3; ++k)
        f->position[k] = a[k] + (b[k] - a[k]) * t;
}

void UpdateProgress(PathFollower* f)
{
    const float t = f->length > 0.0f ? f->distance / f->length : 0.0f;
    // Counts segments evenly whatever their lengths: half way along segment 1 of 4 is 1.5 / 4 =
    // 0.375.
    f->progress = (float(f->segment) + t) / float(Segments(f->path, f->looped));
}

// Stops on an end of a non-looped path.
void StopAt(PathFollower* f, bool atEnd)
{
    const int32_t segments = Segments(f->path, false);
    // The end is held as the last segment at its full length, since the last point starts no
    // segment. A later move backwards can then go on from there.
    f->segment = int16_t(atEnd ? segments - 1 : 0);
    MeasureSegment(f);
    f->distance = atEnd ? f->length : 0.0f;
    // Copies the end point itself, so no rounding from interpolation remains.
    std::memcpy(f->position, Point(f->path, atEnd ? f->path->pointCount - 1 : 0), sizeof f->position);
    f->progress = atEnd ? 1.0f : 0.0f;
    f->finished = 1;
}

float HorizontalLength(const float* v) { return std::sqrt(v[0] * v[0] + v[2] * v[2]); }

} // namespace

void PathFollower_Init(PathFollower* follower, const RySpline* path, float startDistance, uint8_t looped)
{
    // Clearing first means an unusable path leaves a null path behind, which PathFollower_Advance
    // ignores.
    std::memset(follower, 0, sizeof *follower);
    if (!Usable(path))
        return;
    follower->path = path;
    follower->looped = looped;
    // The length has to be known before the advance below, which compares the distance with it.
    MeasureSegment(follower);
    // A zero or negative start stays on point 0.
    if (startDistance > 0.0f) {
        PathFollower_Advance(follower, startDistance);
    } else {
        std::memcpy(follower->position, Point(path, 0), sizeof follower->position);
        follower->progress = 0.0f;
    }
}

void PathFollower_InitNearest(const float* position, PathFollower* follower, const RySpline* path, uint8_t looped,
                              int32_t first, int32_t last)
{
    std::memset(follower, 0, sizeof *follower);
    if (!Usable(path))
        return;
    if (first < 0)
        first = 0;
    // last is exclusive; a negative or too large value stands for the end of the path.
    if (last < 0 || last > path->pointCount)
        last = path->pointCount;
    // No segment starts at or after first, so the follower stays cleared. On an open path of four
    // points this holds from first = 3.
    if (first >= Segments(path, looped))
        return;
    // Also the answer when the range is empty or no point lies within 1e9.
    int32_t nearest = first;
    float best = 1e9f;
    for (int32_t i = first; i < last; ++i) {
        const float d = RyVecDist(position, Point(path, i), nullptr);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    follower->path = path;
    follower->looped = looped;
    if (nearest >= Segments(path, looped)) { // the end point of a non-looped path
        StopAt(follower, true);
        // StopAt marks the follower finished, but here it has only been placed. The next forward
        // move reaches the end again and sets the flag.
        follower->finished = 0;
        return;
    }
    follower->segment = int16_t(nearest);
    MeasureSegment(follower);
    // Snaps to the point itself and not to the closest place on a segment; the distance is still 0
    // from the clearing.
    std::memcpy(follower->position, Point(path, nearest), sizeof follower->position);
    UpdateProgress(follower);
}

void PathFollower_Advance(PathFollower* follower, float distance)
{
    PathFollower* f = follower;
    if (!f || !Usable(f->path))
        return;
    const int32_t segments = Segments(f->path, f->looped);
    // Guards the point lookups against a segment index that does not fit the path.
    if (f->segment < 0 || f->segment >= segments)
        return;
    // From here until the loops are done, distance may lie outside the segment.
    f->distance += distance;
    // Zero-length segments carry the distance on; a path of nothing but
    // them stops after one lap.
    int32_t empty = 0;
    if (distance > 0.0f) {
        // Reaching an end exactly already moves on to the next segment. With lengths of 10,
        // distance 8 plus 5 gives 13, which becomes 3 on the next segment.
        while (f->distance >= f->length) {
            if (f->length <= 0.0f && ++empty > segments) {
                f->distance = 0.0f;
                break;
            }
            f->distance -= f->length;
            if (f->segment + 1 >= segments) {
                if (!f->looped) {
                    StopAt(f, true);
                    return;
                }
                f->segment = 0;
            } else {
                ++f->segment;
            }
            // The loop condition compares against the new segment's length, so it is measured
            // before the next pass.
            MeasureSegment(f);
        }
    } else if (distance < 0.0f) {
        // Landing exactly on 0 stays on this segment. Going below it borrows the previous
        // segment's length: 2 - 5 = -3 becomes 7 on a segment of 10.
        while (f->distance < 0.0f) {
            if (f->segment == 0) {
                if (!f->looped) {
                    StopAt(f, false);
                    return;
                }
                f->segment = int16_t(segments - 1);
            } else {
                --f->segment;
            }
            // The previous segment is measured first, because its own length is what gets added
            // below.
            MeasureSegment(f);
            if (f->length <= 0.0f && ++empty > segments) {
                f->distance = 0.0f;
                break;
            }
            f->distance += f->length;
        }
    } else {
        // With no movement the position is kept as it stands.
        UpdateProgress(f);
        return;
    }
    PlaceOnSegment(f);
    UpdateProgress(f);
}

// Finds the edge near the position on an outline seen from above. The last point is expected to
// repeat point 0: the closing edge is not tested separately, and the neighbour search wraps over
// count - 1 points. Returns 0 with the outputs unwritten when the position is not on the wanted
// side.
int32_t Path_FindSegment(const float* position, const RySpline* path, float* outEnd, float* outStart,
                         int32_t wantInside)
{
    if (!path || !path->points || path->pointCount < 3)
        return 0;
    const int32_t count = path->pointCount;
    // Inside when a ray along the depth axis crosses the edges an odd number of times.
    const float px = position[0], pz = position[2], rz = 100000.0f;
    int32_t crossings = 0;
    for (int32_t i = 1; i < count; ++i) {
        const float* a = Point(path, i - 1);
        const float* b = Point(path, i);
        const float ex = b[0] - a[0], ez = b[2] - a[2];
        // position + (0, rz) s = a + e t
        const float den = -rz * ex; // cross((0, rz), e)
        // An edge without x extent runs parallel to the ray and has no single crossing.
        if (den == 0.0f)
            continue;
        const float wx = a[0] - px, wz = a[2] - pz;
        // s is the fraction along the ray and t along the edge. From the origin, an edge from (-1,
        // 5) to (1, 5) in x and z gives s = 0.00005 and t = 0.5, a crossing.
        const float s = (wx * ez - wz * ex) / den;
        const float t = (wx * rz) / den;
        if (s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f)
            ++crossings;
    }
    const int32_t inside = crossings & 1;
    // wantInside is a flag: nonzero asks for a position inside the outline, zero for one outside.
    if (inside != (wantInside ? 1 : 0))
        return 0;
    int32_t nearest = 0;
    float best = 0.0f;
    // The last point is left out as the repeat of point 0.
    for (int32_t i = 0; i < count - 1; ++i) {
        const float d = RyVecXZDistSqr(position, Point(path, i), nullptr);
        if (i == 0 || d < best) {
            best = d;
            nearest = i;
        }
    }
    // The neighbours wrap around the repeated point: with five points, 0 has neighbours 1 and 3,
    // and 3 has 0 and 2.
    int32_t next, previous;
    if (nearest == 0) {
        next = 1;
        previous = count - 2;
    } else if (nearest == count - 2) {
        next = 0;
        previous = count - 3;
    } else {
        next = nearest + 1;
        previous = nearest - 1;
    }
    // The nearer neighbour selects the edge, and a tie goes to the next one. Start and end stay in
    // path order either way.
    const bool previousNearer = RyVecXZDistSqr(position, Point(path, previous), nullptr) <
                                RyVecXZDistSqr(position, Point(path, next), nullptr);
    const int32_t end = previousNearer ? nearest : next;
    const int32_t start = previousNearer ? previous : nearest;
    if (outEnd)
        std::memcpy(outEnd, Point(path, end), 3 * sizeof(float));
    if (outStart)
        std::memcpy(outStart, Point(path, start), 3 * sizeof(float));
    return 1;
}

// Clamps the segment to the path and gives the direction from its start point to its end point. An
// unusable path leaves the outputs unwritten, so callers set them beforehand.
void Path_SegmentAngles(const RySpline* path, int32_t segment, uint8_t looped, uint16_t* outPitch,
                        uint16_t* outYaw)
{
    if (!Usable(path))
        return;
    const int32_t count = path->pointCount;
    if (segment < 0)
        segment = 0;
    // An open path ends with segment count - 2, so asking for the last point gives the direction
    // of arrival there.
    if (!looped && segment > count - 2)
        segment = count - 2;
    if (segment > count - 1)
        segment = count - 1;
    float d[3];
    const float* a = Point(path, segment);
    const float* b = Point(path, NextPoint(path, segment));
    for (int k = 0; k < 3; ++k)
        d[k] = b[k] - a[k];
    Vec_ToAngles(d, outPitch, outYaw);
}

// Finds a place by fraction, with an equal share for each segment whatever its length. The angles
// turn gradually towards those of the next segment, so they equal the segment's own only at its
// start.
void Path_GetPosAndAngles(const RySpline* path, float fraction, float* outPosition, uint16_t* outPitch,
                          uint16_t* outYaw, uint8_t looped)
{
    if (!Usable(path))
        return;
    const int32_t count = path->pointCount;
    fraction = fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
    // NaN fails both comparisons of the clamp, and converting it to an integer would be undefined.
    if (std::isnan(fraction))
        fraction = 0.0f;
    const int64_t length = int64_t(looped ? count : count - 1) * 65536;
    // Fixed point with 65536 steps to the segment: the high bits give the segment, the low 16 the
    // fraction. Five open points at 0.375 give 98304, which is segment 1 and f = 32768. The
    // product is formed in double to keep long paths exact enough.
    const int64_t p = static_cast<int64_t>(double(length) * double(fraction));
    const int32_t segment = int32_t(p >> 16);
    const int32_t f = int32_t(p & 0xFFFF);
    uint16_t pitch = 0, yaw = 0;
    Path_SegmentAngles(path, segment, looped, &pitch, &yaw);
    float pos[3];
    std::memcpy(pos, Point(path, segment < count ? segment : count - 1), sizeof pos);
    // At fraction 1 an open path gives its last point, which has nothing to run to.
    const bool hasNext = looped || segment + 1 < count;
    if (f != 0 && hasNext) {
        const float t = float(f) / 65536.0f;
        const float* b = Point(path, NextPoint(path, segment));
        for (int k = 0; k < 3; ++k)
            pos[k] += (b[k] - pos[k]) * t;
        const int32_t nextSegment = segment + 1 < count ? segment + 1 : 0;
        // The last segment of an open path has no successor, so its angles hold to the end.
        if (looped || nextSegment <= count - 2) {
            uint16_t nextPitch = 0, nextYaw = 0;
            Path_SegmentAngles(path, nextSegment, looped, &nextPitch, &nextYaw);
            // Blends along the shorter way and wraps in the cast: from 65000 to 100 the difference
            // is 636, so half way adds 318 and gives 65318.
            pitch = uint16_t(pitch + int32_t(int64_t(Angle_Diff16(pitch, nextPitch)) * f / 65536));
            yaw = uint16_t(yaw + int32_t(int64_t(Angle_Diff16(yaw, nextYaw)) * f / 65536));
        }
    }
    if (outPosition)
        std::memcpy(outPosition, pos, sizeof pos);
    if (outPitch)
        *outPitch = pitch;
    if (outYaw)
        *outYaw = yaw;
}

// Finds a place by distance from the start, using a temporary follower. Returns 1 when an open
// path was stopped at either end. The outputs take yaw before pitch, the reverse of
// Path_GetPosAndAngles.
int32_t Spline_GetPosAndAngles(const RySpline* path, float distance, float* outPoint, uint16_t* outYaw,
                               uint16_t* outPitch, uint8_t looped)
{
    if (!Usable(path)) {
        // A single point still has a position, but no direction, so the angles stay unwritten.
        if (path && path->points && path->pointCount == 1 && outPoint)
            std::memcpy(outPoint, Point(path, 0), 3 * sizeof(float));
        return 0;
    }
    if (looped && std::isfinite(distance)) {
        float lap = 0.0f;
        for (int32_t i = 0; i < path->pointCount; ++i)
            lap += RyVecDist(Point(path, i), Point(path, NextPoint(path, i)), nullptr);
        if (lap > 0.0f) {
            // Whole laps are dropped so that the walk covers less than one. fmod keeps the sign:
            // with a lap of 40, -10 stays -10 and becomes 30.
            distance = std::fmod(distance, lap);
            if (distance < 0.0f)
                distance += lap;
        }
    } else if (!std::isfinite(distance)) {
        // An infinite distance would never be used up by subtracting lengths on a looped path.
        distance = 0.0f;
    }
    PathFollower f;
    PathFollower_Init(&f, path, 0.0f, looped);
    // Advancing separately lets a negative distance count: PathFollower_Init would ignore it,
    // while this stops an open path at its start and reports it finished.
    PathFollower_Advance(&f, distance);
    if (outPoint)
        std::memcpy(outPoint, f.position, sizeof f.position);
    uint16_t pitch = 0, yaw = 0;
    Path_SegmentAngles(path, f.segment, looped, &pitch, &yaw);
    if (outYaw)
        *outYaw = yaw;
    if (outPitch)
        *outPitch = pitch;
    return f.finished;
}

void Vec_ToAngles(const float* v, uint16_t* outPitch, uint16_t* outYaw)
{
    if (outYaw)
        *outYaw = uint16_t(Atan2Units(v[0], v[2]));
    // Negated so that upward is a negative pitch. The horizontal length is not negative, so the
    // pitch stays within a quarter turn either way.
    if (outPitch)
        *outPitch = uint16_t(-Atan2Units(v[1], HorizontalLength(v)));
}

void Vec_ToAnglesRotY(const float* v, uint16_t* outYaw, uint16_t* outPitch)
{
    const int32_t yaw = Atan2Units(v[0], v[2]);
    float r[3];
    // Turning back by the yaw brings v into the y-z plane before the pitch is measured. The
    // outputs are yaw first, unlike Vec_ToAngles.
    RyVecRotateY(r, v, -yaw);
    if (outYaw)
        *outYaw = uint16_t(yaw);
    if (outPitch)
        *outPitch = uint16_t(-Atan2Units(r[1], HorizontalLength(r)));
}

void Vec_ToAnglesRotX(const float* v, uint16_t* outA, uint16_t* outB)
{
    // The first angle has the pitch's sign, so turning by minus it brings v
    // into the x-z plane; the second is then that vector's yaw.
    const int32_t a = -Atan2Units(v[1], v[2]);
    float r[3];
    RyVecRotateX(r, v, -a);
    if (outA)
        *outA = uint16_t(a);
    if (outB)
        *outB = uint16_t(Atan2Units(r[0], r[2]));
}

// Builds the rotation matrix for an axis and angle and applies it to v in place. A quarter turn
// about +y takes +z to +x, matching the yaw convention.
void Vec_RotateAboutAxis(float* v, uint32_t angle, float* axis)
{
    // Normalises the caller's own axis, so it is changed on return. The matrix is a pure rotation
    // only for a unit axis.
    RyVecNormalise(axis, axis);
    const float c = Angle_Cos16(angle), s = Angle_Sin16(angle), t = 1.0f - c;
    const float x = axis[0], y = axis[1], z = axis[2];
    const float m[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                           {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                           {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    // v is overwritten row by row, so the later rows need the old components.
    const float in[3] = {v[0], v[1], v[2]};
    for (int r = 0; r < 3; ++r)
        v[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2];
}

// Estimates where a shot of constant speed meets a moving target by refining the flight time three
// times. For a target 10 away, receding at 5 against a speed of 10, the estimates are 15, 17.5 and
// 18.75, closing in on 20. The direction is the full offset, not a unit vector.
void Math_PredictIntercept(const float* shooter, const float* target, const float* velocity, float speed,
                           float* outDirection, float* outPoint)
{
    float p[3] = {target[0], target[1], target[2]};
    for (int i = 0; i < 3; ++i) {
        // A speed of zero gives no flight time, so the target's present place is used.
        const float time = speed != 0.0f ? RyVecDist(p, shooter, nullptr) / speed : 0.0f;
        for (int k = 0; k < 3; ++k)
            p[k] = target[k] + velocity[k] * time;
    }
    if (outDirection)
        for (int k = 0; k < 3; ++k)
            outDirection[k] = p[k] - shooter[k];
    if (outPoint)
        std::memcpy(outPoint, p, sizeof p);
}

void Math_LaunchVelocity(float* outVelocity, const float* from, const float* target, const float* velocity,
                         float speed, float gravity)
{
    // The flight time is estimated from height 0 beneath the start; the true height enters through
    // d below.
    const float ground[3] = {from[0], 0.0f, from[2]};
    float p[3];
    Math_PredictIntercept(ground, target, velocity, speed, nullptr, p);
    const float d[3] = {p[0] - from[0], p[1] - from[1], p[2] - from[2]};
    // speed is the horizontal speed, so the time follows from the horizontal distance alone.
    const float time = speed != 0.0f ? HorizontalLength(d) / speed : 0.0f;
    const uint16_t heading = Angle_YawOfXZ(d[0], d[2]);
    outVelocity[0] = Angle_Sin16(heading) * speed;
    outVelocity[2] = Angle_Cos16(heading) * speed;
    // Solves height = v * time + 0.5 * gravity * time * time for v, with gravity negative when it
    // pulls down: level ground, 2 s and -10 give 10. The added frame time avoids a division by
    // zero when there is no horizontal distance.
    outVelocity[1] = d[1] / (time + Game_FrameTime) - 0.5f * gravity * time;
}

int32_t Segments_IntersectXZ(const float* aStart, const float* aEnd, const float* bStart, const float* bEnd,
                             float* outFractionA, float* outFractionB)
{
    // The x of both ends of one segment in the frame where the other runs
    // along the depth axis from its start.
    auto sides = [](const float* start, const float* end, const float* p, const float* q, float* x) {
        const int32_t yaw = Angle_YawOfXZ(end[0] - start[0], end[2] - start[2]);
        const float* ends[2] = {p, q};
        for (int i = 0; i < 2; ++i) {
            const float rel[3] = {ends[i][0] - start[0], 0.0f, ends[i][2] - start[2]};
            float r[3];
            RyVecRotateY(r, rel, -yaw);
            x[i] = r[0];
        }
        // Zero counts as the positive side, so a true result means one of the two is strictly
        // negative.
        return (x[0] >= 0.0f) != (x[1] >= 0.0f);
    };
    float bInA[2], aInB[2];
    // Both tests are needed: one alone only shows that a segment crosses the endless line through
    // the other. Parallel segments fail, as both ends lie on one side.
    if (!sides(aStart, aEnd, bStart, bEnd, bInA) || !sides(bStart, bEnd, aStart, aEnd, aInB))
        return 0;
    // The distances of A's ends from B's line divide A in proportion: 3 and 1 give 0.75. The sum
    // cannot be zero, because the ends lie on different sides.
    if (outFractionA)
        *outFractionA = std::fabs(aInB[0]) / (std::fabs(aInB[0]) + std::fabs(aInB[1]));
    if (outFractionB)
        *outFractionB = std::fabs(bInA[0]) / (std::fabs(bInA[0]) + std::fabs(bInA[1]));
    return 1;
}

// Tests the point, shifted by offset along the normal, against a plane, and moves it out when the
// shifted point lies on or behind it. normal must have unit length for d to be a distance.
// *outDistance is written in both cases, outPoint only when the result is 1.
int32_t Math_PlanePushOut(const float* point, const float* planePoint, const float* normal, float* outPoint,
                          float offset, float* outDistance)
{
    float p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = point[k] + normal[k] * offset;
    const float d = (p[0] - planePoint[0]) * normal[0] + (p[1] - planePoint[1]) * normal[1] +
                    (p[2] - planePoint[2]) * normal[2];
    if (outDistance)
        *outDistance = d;
    if (d > 0.0f)
        return 0;
    // Leaves the shifted point 0.5 in front of the plane. A point 1 in front with offset -1.2 has
    // d = -0.2, so it moves by 0.7 to 1.7.
    if (outPoint)
        for (int k = 0; k < 3; ++k)
            outPoint[k] = point[k] + normal[k] * (0.5f - d);
    return 1;
}
