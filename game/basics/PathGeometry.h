#pragma once

// Geometry the game's movers share: following a point path at a speed, the
// path segment nearest a point, a path evaluated at a fraction with eased
// headings, directions as 16-bit yaw and pitch, rotation about an axis,
// aiming, segment crossings and pushing a point out of a plane.

#include <cstdint>

struct RySpline;

// A caller-owned walker along a path (usable with more than one point;
// looped paths join the last point back to the first).
struct PathFollower {
    const RySpline* path;
    int16_t segment;
    uint8_t looped;
    uint8_t finished;
    float distance; // along the current segment
    float length;   // of the current segment
    float position[3];
    float progress; // 0..1 over the whole path
};

// Zeroed; with a usable path, on point 0 or advanced by the start distance.
void PathFollower_Init(PathFollower* follower, const RySpline* path, float startDistance, uint8_t looped);
// As above, starting on the point nearest the position among first (0 when
// negative) up to last (the count when negative, at most the count).
void PathFollower_InitNearest(const float* position, PathFollower* follower, const RySpline* path, uint8_t looped,
                              int32_t first, int32_t last);
// Moves along the path (backwards for a negative distance); a non-looped
// path stops on its end point with the finished flag.
void PathFollower_Advance(PathFollower* follower, float distance);
// The same walker under the name the walking objects use: started a distance
// along the path, advanced by a signed distance.
inline void PathWalker_Start(PathFollower* walker, const RySpline* path, float startDistance, uint8_t looped = 0)
{
    PathFollower_Init(walker, path, startDistance, looped);
}
inline void PathWalker_Advance(PathFollower* walker, float distance) { PathFollower_Advance(walker, distance); }

// In the x-z plane: 1 with the ends of the edge nearest the position when
// its inside-the-path test (the path taken as a polygon) equals wantInside.
int32_t Path_FindSegment(const float* position, const RySpline* path, float* outEnd, float* outStart,
                         int32_t wantInside);
// The point at a fraction (clamped to 0..1) of the path and its heading,
// eased towards the next segment's.
void Path_GetPosAndAngles(const RySpline* path, float fraction, float* outPosition, uint16_t* outPitch,
                          uint16_t* outYaw, uint8_t looped);
// The point a distance along the path (wrapping round a looped one; from
// point 0 back for a negative distance) and the heading of its segment.
// 1 when a one-way path ran out at either end.
int32_t Spline_GetPosAndAngles(const RySpline* path, float distance, float* outPoint, uint16_t* outYaw,
                               uint16_t* outPitch, uint8_t looped);
// The heading of a segment (its last segment's on a non-looped path's end point).
void Path_SegmentAngles(const RySpline* path, int32_t segment, uint8_t looped, uint16_t* outPitch,
                        uint16_t* outYaw);

// Yaw from x and z, pitch from y against the horizontal length.
void Vec_ToAngles(const float* v, uint16_t* outPitch, uint16_t* outYaw);
// The yaw as above, then the pitch of v turned about Y to cancel that yaw.
void Vec_ToAnglesRotY(const float* v, uint16_t* outYaw, uint16_t* outPitch);
// The same about X: the first angle (a pitch) from y against z, the second
// the yaw of v turned back about X by the first.
void Vec_ToAnglesRotX(const float* v, uint16_t* outA, uint16_t* outB);
// Rotates v about the axis (normalised in place) by the angle.
void Vec_RotateAboutAxis(float* v, uint32_t angle, float* axis);

// Where a target moving at a velocity meets a shot of the speed from the
// shooter (three refinements); the direction to it, and the point when asked.
void Math_PredictIntercept(const float* shooter, const float* target, const float* velocity, float speed,
                           float* outDirection, float* outPoint);
// The launch velocity of a lob at the speed from a point to a moving target
// under gravity.
void Math_LaunchVelocity(float* outVelocity, const float* from, const float* target, const float* velocity,
                         float speed, float gravity);
// In the x-z plane: 1 when the segments cross, with the crossing's fraction
// along each when asked.
int32_t Segments_IntersectXZ(const float* aStart, const float* aEnd, const float* bStart, const float* bEnd,
                             float* outFractionA, float* outFractionB);
// 0 when the point (moved offset along the normal) is in front of the plane;
// else 1, with the point put half a unit in front when asked. The signed
// distance is stored when asked.
int32_t Math_PlanePushOut(const float* point, const float* planePoint, const float* normal, float* outPoint,
                          float offset, float* outDistance);
