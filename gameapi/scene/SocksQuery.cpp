// Sock queries: where a position stands in the socks, and the camera a
// sock gives the players standing in it.

#include "gameapi/scene/Socks.h"

#include "ry2api/rycore/ryangle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Overwritten by each Socks_Locate call, including those Socks_EvaluateCamera makes for the
// players and for the eye, so read a position's path result before the next query.
SockTrackPosition s_pathResult{255, 0, 0.0f};
float s_lookYRatio = 1.0f;

// The camera offset a sock without one of its own gives: behind and above.
constexpr float kDefaultOffset[3] = {0.0f, 2.5f, -6.0f};

// Number of segments that may be indexed: zero until the geometry is built, one more for a
// circuit's closing segment, and capped at the primary track's point count. Three points with
// segmentCount 2 give 2 when open and 3 as a circuit.
int32_t Segments(const SockRecord& s)
{
    const int32_t n = s.primary ? s.primary->pointCount : 0;
    return s.segments ? std::min<int32_t>(s.segmentCount + (s.circuit ? 1 : 0), n) : 0;
}

// The index is checked before the record is read, so hints such as -1 or 40 can be passed straight
// in.
bool Usable(const SockRecord* table, int32_t i)
{
    return table && i >= 0 && i < SOCK_COUNT && table[i].active && !(table[i].flags & SOCK_TURNED_OFF) &&
           Segments(table[i]) > 0;
}

// A ribbon is flat: what stands on it is inside in x and z.
bool Inside(const float* mn, const float* mx, const float* p, bool ribbon)
{
    // Both limits are inclusive, so a point on the face between two segments is inside both and
    // the caller has to choose.
    for (int a = 0; a < 3; ++a)
        if (!(ribbon && a == 1) && !(p[a] >= mn[a] && p[a] <= mx[a]))
            return false;
    return true;
}

// Fraction along the centre line of the point nearest p, and the squared
// distance to it.
float Project(const SockSegment& g, const float* p, float* mid, float* distSq)
{
    float d[3], q[3];
    float len = 0.0f, dot = 0.0f;
    for (int a = 0; a < 3; ++a) {
        d[a] = g.centreEnd[a] - g.centreStart[a];
        q[a] = p[a] - g.centreStart[a];
        len += d[a] * d[a];
        dot += d[a] * q[a];
    }
    // len is the squared length, so dot / len is already the fraction. From z 2 to z 3, a point at
    // z 2.25 gives 0.25. A segment of no length gives 0 instead of a division by zero.
    const float t = len > 0.0f ? std::clamp(dot / len, 0.0f, 1.0f) : 0.0f;
    *distSq = 0.0f;
    // Height counts here even for a ribbon, whose bounds test leaves y out; of two ribbons one
    // above the other, the one nearer in height wins.
    for (int a = 0; a < 3; ++a) {
        mid[a] = g.centreStart[a] + d[a] * t;
        *distSq += (p[a] - mid[a]) * (p[a] - mid[a]);
    }
    return t;
}

// Pass -1 tries the hinted segment, then the scan takes the segment whose centre line is nearest.
// The outputs are written only when a segment holds the point.
bool LocateIn(const SockRecord& s, const float* p, int32_t pointHint, int32_t* segment, float* fraction, float* mid,
              float* distSq)
{
    const bool ribbon = (s.flags & SOCK_RIBBON) != 0;
    const int32_t n = Segments(s);
    bool found = false;
    for (int32_t k = -1; k < n; ++k) {
        const int32_t i = k < 0 ? pointHint : k;
        // Skips a hint outside the range, and in the scan the hinted segment that pass -1 has
        // already tested.
        if (i < 0 || i >= n || (k >= 0 && i == pointHint))
            continue;
        const SockSegment& g = s.segments[i];
        if (!Inside(g.boundsMin, g.boundsMax, p, ribbon))
            continue;
        float m[3], dsq;
        const float t = Project(g, p, m, &dsq);
        // *distSq is read only after a first hit has set it. The strict comparison leaves a tie
        // with the earlier segment: a point on the shared face of segments 1 and 2 stays in 1 at
        // fraction 1.
        if (found && !(dsq < *distSq))
            continue;
        found = true;
        *segment = i, *fraction = t, *distSq = dsq;
        std::memcpy(mid, m, sizeof m);
        if (k < 0)
            break; // the hinted segment holds it
    }
    return found;
}

void Heading(const SockRecord& s, int32_t segment, SockLocation* out)
{
    // The angles are stored per track point, so this is the heading at the segment's start, not
    // blended by the fraction.
    if (s.centreAngles) {
        out->headingPitch = s.centreAngles[segment].pitch;
        out->headingYaw = s.centreAngles[segment].heading;
        return;
    }
    const SockSegment& g = s.segments[segment];
    const float dx = g.centreEnd[0] - g.centreStart[0], dy = g.centreEnd[1] - g.centreStart[1];
    const float dz = g.centreEnd[2] - g.centreStart[2];
    // Pitch is negative for a rising line, and the cast wraps it: a climb of 45 degrees gives
    // about 57344, which is 65536 - 8192.
    out->headingPitch = static_cast<uint16_t>(-Socks_Angle(dy, std::sqrt(dx * dx + dz * dz)));
    out->headingYaw = Socks_Angle(dx, dz);
}

// A player's sock: its own location while that sock is usable, else located afresh.
bool PlayerLocation(const SockRecord* table, const SockCameraQuery& q, int32_t i, SockLocation* out)
{
    // A held location is copied without testing the player's position against it. A point of
    // 0xFFFF fails the segment check and falls through to a fresh search, where it is also skipped
    // as a hint.
    const SockLocation* held = q.locations ? q.locations[i] : nullptr;
    if (held && Usable(table, held->sock) && held->point < Segments(table[held->sock])) {
        *out = *held;
        return true;
    }
    return q.positions &&
           Socks_Locate(table, q.positions[i], held ? held->sock : -1, held ? held->point : -1, out);
}

} // namespace

int32_t Socks_Locate(const SockRecord* table, const float* position, int32_t sockHint, int32_t pointHint,
                     SockLocation* out)
{
    SockLocation at{};
    at.sock = -1;
    at.point = 0xFFFF;
    at.nextPoint = 0xFFFF;
    // Reset before the search, so a failed query reports sock 255 and not the previous hit.
    s_pathResult = SockTrackPosition{255, 0, 0.0f};
    int32_t bestSock = -1, bestSegment = 0;
    float bestFraction = 0.0f, bestMid[3] = {}, bestDist = 0.0f;
    for (int32_t k = -1; table && position && k < SOCK_COUNT; ++k) {
        const int32_t i = k < 0 ? sockHint : k;
        if ((k >= 0 && i == sockHint) || !Usable(table, i))
            continue;
        int32_t segment = 0;
        float fraction = 0.0f, mid[3] = {}, dist = 0.0f;
        // The point hint belongs to the hinted sock, so the other socks are searched without one.
        if (!LocateIn(table[i], position, k < 0 ? pointHint : -1, &segment, &fraction, mid, &dist))
            continue;
        if (bestSock >= 0 && !(dist < bestDist))
            continue;
        bestSock = i, bestSegment = segment, bestFraction = fraction, bestDist = dist;
        std::memcpy(bestMid, mid, sizeof mid);
        if (k < 0)
            break; // the hinted sock holds it
    }
    if (bestSock >= 0) {
        const SockRecord& s = table[bestSock];
        at.sock = static_cast<int8_t>(bestSock);
        at.lane = 0;
        at.point = static_cast<uint16_t>(bestSegment);
        // The modulo closes a circuit: with three points, segment 2 leads back to point 0.
        at.nextPoint = static_cast<uint16_t>((bestSegment + 1) % s.primary->pointCount);
        at.fraction = bestFraction;
        std::memcpy(at.midPoint, bestMid, sizeof bestMid);
        Heading(s, bestSegment, &at);
        s_pathResult = SockTrackPosition{static_cast<uint8_t>(bestSock), bestSegment, bestFraction};
    }
    if (out)
        *out = at;
    return bestSock >= 0 ? 1 : 0;
}

void Socks_GetPathResult(SockTrackPosition* out)
{
    if (out)
        *out = s_pathResult;
}

void Socks_SetSplitLookInputs(int32_t, int32_t, float lookYRatio, float) { s_lookYRatio = lookYRatio; }

float Socks_GetLookYRatio() { return s_lookYRatio; }

int32_t Socks_EvaluateCamera(const SockRecord* table, SockCameraQuery* q)
{
    if (!q)
        return 0;
    const int32_t count = std::clamp<int32_t>(q->playerCount, 0, 8);
    int32_t flags = 0;
    int32_t sock = -1;
    SockLocation where{};
    where.sock = -1;
    if (Usable(table, q->overrideSock)) {
        sock = q->overrideSock;
        flags |= SOCK_CAMERA_OVERRIDE;
    }
    // The first player found in a sock decides it for the whole group. With a usable override the
    // loop does not run, and where.sock stays -1.
    for (int32_t i = 0; i < count && sock < 0; ++i)
        if (PlayerLocation(table, *q, i, &where))
            sock = where.sock;
    if (sock >= 0 && count > 0 && q->focus) {
        const SockRecord& s = table[sock];
        if (where.sock != sock) // the override: its heading where the first player stands
            Socks_Locate(table, q->positions ? q->positions[0] : q->focus[0], sock, -1, &where);
        // The first player is outside the override sock, so the heading of its first segment is
        // used. Usable has ensured that there is one.
        if (where.sock != sock) {
            where = SockLocation{};
            Heading(s, 0, &where);
        }
        float target[3] = {};
        for (int32_t i = 0; i < count; ++i)
            for (int a = 0; a < 3; ++a)
                target[a] += q->focus[i][a] / static_cast<float>(count);
        const float* own = q->split ? s.splitCamOffset : s.camOffset;
        const bool hasOwn = own[0] != 0.0f || own[1] != 0.0f || own[2] != 0.0f;
        float offset[3];
        // Offsets are stored relative to the sock's direction. At heading 0x4000, along +x, (0, 3,
        // -5) becomes about (-5, 3, 0).
        RyVecRotateY(offset, hasOwn ? own : kDefaultOffset, where.headingYaw);
        // A set distance to the target keeps the offset's direction.
        const float wanted = q->split ? s.splitCamDistToTarget : s.camDistToTarget;
        const bool xz = (s.flags & (q->split ? SOCK_SPLIT_CAM_DIST_XZ : SOCK_CAM_DIST_XZ)) != 0;
        // Offset (0, 3, -4) has length 5, so a distance of 10 makes it (0, 6, -8). With the xz
        // flag only the ground length 4 is scaled, giving (0, 3, -10).
        if (wanted > 0.0f) {
            const float len = xz ? std::hypot(offset[0], offset[2])
                                 : std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
            if (len > 0.0f)
                for (int a = 0; a < 3; ++a)
                    if (!(xz && a == 1))
                        offset[a] *= wanted / len;
        }
        // Players apart: the eye backs off by the pull-back ratio of their spread.
        float spread = 0.0f;
        for (int32_t i = 0; i < count; ++i)
            for (int32_t j = i + 1; j < count; ++j)
                spread = std::max(spread, std::sqrt((q->focus[i][0] - q->focus[j][0]) * (q->focus[i][0] - q->focus[j][0]) +
                                                    (q->focus[i][1] - q->focus[j][1]) * (q->focus[i][1] - q->focus[j][1]) +
                                                    (q->focus[i][2] - q->focus[j][2]) * (q->focus[i][2] - q->focus[j][2])));
        const float ratio = q->split ? s.splitPullbackRatio : s.pullbackRatio;
        if (spread > 0.0f && ratio > 0.0f) {
            // Without pullbackUsesOffset the direction is flattened, so backing off leaves the
            // eye's height alone.
            float dir[3] = {offset[0], q->pullbackUsesOffset ? offset[1] : 0.0f, offset[2]};
            const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            if (len > 0.0f)
                for (int a = 0; a < 3; ++a)
                    offset[a] += dir[a] / len * spread * ratio;
        }
        for (int a = 0; a < 3; ++a) {
            q->eye[a] = target[a] + offset[a];
            q->target[a] = target[a];
        }
        q->eye[1] += s.raiseInY;
        // Needs the raised eye height, so it must follow raiseInY. With the eye at 4, the target
        // at 1 and a ratio of 0.5, the target moves to 2.5.
        q->target[1] = q->eye[1] + (q->target[1] - q->eye[1]) * s_lookYRatio;
        // A setting of zero means the sock has none, and the caller's value stays.
        if (s.camPosSeek > 0.0f)
            q->eyeSeekRate = s.camPosSeek;
        if (s.camAngSeek > 0.0f)
            q->aimSeekRate = s.camAngSeek;
        if (s.camBlendTime > 0.0f)
            q->blendTime = s.camBlendTime;
        q->shakeBase = std::max(q->shakeBase, s.shake);
        flags |= SOCK_CAMERA_FRAMED;
    } else {
        // Also drops the override bit when there were no players or no focus points to frame.
        flags = 0;
    }
    if (q->cameraLocation) {
        const SockLocation before = *q->cameraLocation;
        // Runs even when no sock framed the players, with the eye as given. Afterwards the path
        // result describes the eye, not a player.
        Socks_Locate(table, q->eye, before.sock, before.point == 0xFFFF ? -1 : before.point, q->cameraLocation);
    }
    return flags;
}
