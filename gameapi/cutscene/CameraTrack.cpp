/*
 * Finds the track cells that contain a position and builds a camera from them. Locating tests the
 * cells, keeps the matches in a shared candidate array and reports the one nearest to its camera
 * line. Placing reads that same array, computes a camera for each usable candidate and averages
 * them, so it must follow the locate call whose result it is given, with no other locate in
 * between. A forced cell narrows the next search and is cleared by placing. Flat cells are tested
 * in x and z alone; the others use boxes and planes.
 */
#include "gameapi/cutscene/CameraTrack.h"

#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstring>

// Only the first gTrackCandidateCount entries belong to the latest locate; later ones may hold
// older matches.
TrackCandidate gTrackCandidates[kTrackCandidates] = {};
int32_t gTrackCandidateCount = 0;
// -1 means no forced cell. CameraTrack_Place resets it on each return, so a caller sets it again
// for each search it should steer.
int32_t gTrackForcedCell = -1;

namespace {

// 65536 divided by two pi: a full turn is 65536 angle units.
constexpr float kRadiansTo16 = 10430.378f;

bool Flat(const TrackCell& c)
{
    return (c.mode & 1) != 0;
}

// The bounds themselves count as inside. For a flat cell the height (axis 1) is ignored.
bool InBox(const float* p, const float* mn, const float* mx, bool flat)
{
    for (int a = 0; a < 3; ++a) {
        if (flat && a == 1) continue;
        if (p[a] < mn[a] || p[a] > mx[a]) return false;
    }
    return true;
}

// Returns null for a missing list or an index outside it; callers rely on this to reject a segment
// that runs past an open list.
const float* Point(const TrackPointList& list, int32_t i)
{
    return list.points && i >= 0 && i < list.count ? list.points[i] : nullptr;
}

// The segment's end index in a point list of n points (a loop wraps).
int32_t EndIndex(const TrackCell& c, int32_t segment, int32_t n)
{
    // In a loop of 5 points, segment 4 ends at point 0. In an open list it would end at 5, which
    // Point turns into null.
    const int32_t e = segment + 1;
    return c.closedLoop && n > 0 ? e % n : e;
}

// Twice the signed area of the triangle a, b, p seen in x and z. The sign tells the side of the
// line p is on, and 0 means on it.
float Cross2(const float* a, const float* b, const float* p)
{
    return (b[0] - a[0]) * (p[2] - a[2]) - (b[2] - a[2]) * (p[0] - a[0]);
}

// Distance of p from the line through a and b, across the line (x and z).
float DistanceAcross(const float* a, const float* b, const float* p)
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    const float len = std::sqrt(dx * dx + dz * dz);
    // When a and b coincide there is no line and the division below would be by zero, so the
    // distance to the point itself is used.
    if (len == 0.0f) return std::sqrt((p[0] - a[0]) * (p[0] - a[0]) + (p[2] - a[2]) * (p[2] - a[2]));
    return std::fabs(Cross2(a, b, p)) / len;
}

// The corners point into the cell's own edge lists and are valid only as long as those lists are.
struct SegmentCorners {
    const float* a0; // first edge, start
    const float* a1; // first edge, end
    const float* b1; // second edge, end
    const float* b0; // second edge, start
};

// On false some corners may be null, so the caller must not read them.
bool Corners(const TrackCell& c, int32_t s, SegmentCorners* q)
{
    q->a0 = Point(c.edges[0], s);
    q->a1 = Point(c.edges[0], EndIndex(c, s, c.edges[0].count));
    q->b0 = Point(c.edges[1], s);
    q->b1 = Point(c.edges[1], EndIndex(c, s, c.edges[1].count));
    return q->a0 && q->a1 && q->b0 && q->b1;
}

// Inside the quadrilateral a0, a1, b1, b0 in either winding; on an edge counts.
bool InQuad(const SegmentCorners& q, const float* p)
{
    // The corners are taken in order around the outline, not edge by edge, so that an inside point
    // is on the same side of all four lines.
    const float* v[4] = {q.a0, q.a1, q.b1, q.b0};
    bool nonNegative = true, nonPositive = true;
    for (int i = 0; i < 4; ++i) {
        const float k = Cross2(v[i], v[(i + 1) % 4], p);
        if (k < 0.0f) nonNegative = false;
        if (k > 0.0f) nonPositive = false;
    }
    return nonNegative || nonPositive;
}

// A true distance only for a unit normal; the sign is what the containment test uses.
float PlaneDistance(const float* plane, const float* p)
{
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
}

bool InSegment3D(const TrackCell& c, int32_t s, const float* p)
{
    if (!c.segments || s >= c.segmentRecords) return false;
    const TrackSegment& seg = c.segments[s];
    // The box rejects most far points before the planes are evaluated; a point lying on a plane
    // still counts as inside.
    if (!InBox(p, seg.boxMin, seg.boxMax, false)) return false;
    for (const float* plane : seg.planes)
        if (PlaneDistance(plane, p) < 0.0f) return false;
    return true;
}

bool Contains(const TrackCell& c, int32_t s, const float* p)
{
    if (!Flat(c)) return InSegment3D(c, s, p);
    SegmentCorners q;
    return Corners(c, s, &q) && InQuad(q, p);
}

// How far p is along the segment, from 0 at its start to 1 at its end. With p 3 units from the
// start and 1 from the end, it is 3 / 4 = 0.75. For a cell that is not flat the segment record is
// read unchecked, so Contains must have accepted s first.
float Fraction(const TrackCell& c, int32_t s, const float* p)
{
    float first, second;
    if (Flat(c)) {
        SegmentCorners q;
        if (!Corners(c, s, &q)) return 0.0f;
        // The start line joins the two edges' start points, and the end line their end points, so
        // these distances run along the track.
        first = DistanceAcross(q.a0, q.b0, p);
        second = DistanceAcross(q.a1, q.b1, p);
    } else {
        const TrackSegment& seg = c.segments[s];
        first = std::fabs(PlaneDistance(seg.planes[0], p));
        second = std::fabs(PlaneDistance(seg.planes[1], p));
    }
    // Both distances can be 0 in a collapsed segment; that counts as the start.
    const float sum = first + second;
    return sum > 0.0f ? first / sum : 0.0f;
}

// The camera line's start and end for the segment.
bool Line(const TrackCell& c, int32_t s, float* start, float* end)
{
    // A camera line of the cell's own takes precedence. If it lacks a point for this segment the
    // call fails and does not fall back on the segment record.
    if (c.cameraLine.count > 0) {
        const float* a = Point(c.cameraLine, s);
        const float* b = Point(c.cameraLine, EndIndex(c, s, c.cameraLine.count));
        if (!a || !b) return false;
        std::memcpy(start, a, 3 * sizeof(float));
        std::memcpy(end, b, 3 * sizeof(float));
        return true;
    }
    if (!c.segments || s >= c.segmentRecords) return false;
    std::memcpy(start, c.segments[s].lineStart, 3 * sizeof(float));
    std::memcpy(end, c.segments[s].lineEnd, 3 * sizeof(float));
    return true;
}

uint16_t Angle16(float radians)
{
    // The mask wraps negative angles: minus a quarter turn is -16384, which becomes 49152.
    return static_cast<uint16_t>(static_cast<int32_t>(std::lround(radians * kRadiansTo16)) & 0xFFFF);
}

// Working state of one pass. The cells and the position are borrowed from the caller, mask gets a
// bit for each matching cell, and deferred records that a cell was passed over because of the hint
// cell.
struct Search {
    const TrackCell* cells;
    const float* position;
    TrackCandidate found[kTrackCandidates];
    int32_t count = 0;
    uint32_t mask = 0;
    bool deferred = false;
};

// Tries the cell's segments outward from the start, the one above first.
int32_t FindSegment(const TrackCell& c, int32_t n, int32_t start, const float* p)
{
    // From start 3 of 6 segments the order is 3, 4, 2, 5, 1, 0. The starting segment wins where
    // segments overlap, which keeps a good hint stable.
    if (Contains(c, start, p)) return start;
    for (int32_t step = 1; step < n; ++step) {
        const int32_t up = start + step, down = start - step;
        if (up >= n && down < 0) break;
        if (up < n && Contains(c, up, p)) return up;
        if (down >= 0 && Contains(c, down, p)) return down;
    }
    return -1;
}

// Adds at most one candidate for the cell. The tests run before the count is raised, so a cell
// that fails any of them leaves no partial entry.
void TryCell(Search& search, int32_t index, int32_t hintCell, int32_t hintSegment, bool firstPass)
{
    if (search.count >= kTrackCandidates) return;
    const TrackCell& c = search.cells[index];
    if (!c.enabled || (c.flags2 & 1)) return;
    // The hint cell can hold back cells that overlap it. They are skipped in the first pass and
    // tried again only if that pass finds nothing.
    if (firstPass && hintCell >= 0 && index != hintCell && (search.cells[hintCell].deferMask >> index & 1u)) {
        search.deferred = true;
        return;
    }
    const float* p = search.position;
    if (!InBox(p, c.boxMin, c.boxMax, Flat(c))) return;
    const int32_t n = CameraTrack_SegmentCount(&c);
    if (n <= 0) return;
    int32_t start = n / 2;
    // The hint segment is a good first guess for a position that moved little; without one the
    // search starts in the middle.
    if (index == hintCell && hintSegment >= 0 && hintSegment < n) start = hintSegment;
    const int32_t s = FindSegment(c, n, start, p);
    if (s < 0) return;
    float a[3], b[3];
    if (!Line(c, s, a, b)) return;

    TrackCandidate& k = search.found[search.count++];
    k = TrackCandidate{};
    k.cell = static_cast<uint8_t>(index);
    k.segment = s;
    // Past the last segment a loop goes on to 0 and an open track gives -1.
    k.nextSegment = s + 1 < n ? s + 1 : (c.closedLoop ? 0 : -1);
    k.fraction = Fraction(c, s, p);
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    for (int i = 0; i < 3; ++i) k.point[i] = a[i] + k.fraction * d[i];
    const float e[3] = {p[0] - k.point[0], p[1] - k.point[1], p[2] - k.point[2]};
    k.distance = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    // Yaw 0 points along +z and a quarter turn, 16384, along +x. CameraTrack_Place rebuilds the
    // direction from these two angles, so both places must keep the same convention.
    k.yaw = Angle16(std::atan2(d[0], d[2]));
    k.pitch = Angle16(std::atan2(d[1], std::sqrt(d[0] * d[0] + d[2] * d[2])));
    // The mask has 32 bits, so a cell index must stay below 32.
    search.mask |= 1u << index;
}

void Run(Search& search, int32_t hintCell, int32_t hintSegment, bool firstPass)
{
    if (firstPass && gTrackForcedCell >= 0 && gTrackForcedCell < kTrackCells) {
        // Passing false for the first pass keeps the hint cell from deferring the forced one.
        TryCell(search, gTrackForcedCell, hintCell, hintSegment, false);
        return;
    }
    // Starting at the hint puts it first in the candidates, and the modulo wraps the rest round,
    // so each cell is tried at most once.
    const int32_t first = hintCell >= 0 && hintCell < kTrackCells ? hintCell : 0;
    for (int32_t i = 0; i < kTrackCells && search.count < kTrackCandidates; ++i)
        TryCell(search, (first + i) % kTrackCells, hintCell, hintSegment, firstPass);
}

} // namespace

// Gives the number of segments for which the point lists and records hold data, never below 0. An
// open flat cell with a segmentCount of 6, edges of 6 and 5 points and enough records is cut to 5
// and then to 4.
int32_t CameraTrack_SegmentCount(const TrackCell* cell)
{
    if (!cell) return 0;
    int32_t n = cell->segmentCount + (cell->closedLoop ? 1 : 0);
    if (Flat(*cell)) {
        for (const TrackPointList& list : cell->edges) {
            // A loop has as many segments as points, because the last point joins the first; an
            // open list has one fewer.
            const int32_t limit = cell->closedLoop ? list.count : list.count - 1;
            if (n > limit) n = limit;
        }
    } else if (n > cell->segmentRecords) {
        n = cell->segmentRecords;
    }
    if (cell->cameraLine.count > 0) {
        const int32_t limit = cell->closedLoop ? cell->cameraLine.count : cell->cameraLine.count - 1;
        if (n > limit) n = limit;
    } else if (n > cell->segmentRecords) {
        // Without a camera line the line comes from the segment records, so their number limits a
        // flat cell too.
        n = cell->segmentRecords;
    }
    // An empty open list gives a limit of -1, which becomes 0 here.
    return n > 0 ? n : 0;
}

// Fills result with the nearest match and the shared array with all the matches found. When
// nothing matches, result keeps kTrackNoCell and segment -1.
void CameraTrack_Locate(const TrackCell* cells, const float* position, int32_t hintCell, int32_t hintSegment,
                        TrackLocateResult* result)
{
    if (!result) return;
    *result = TrackLocateResult{};
    result->cell = kTrackNoCell;
    result->segment = -1;
    // Cleared before the argument check, so that after a failed call placing finds no leftover
    // candidates.
    gTrackCandidateCount = 0;
    if (!cells || !position) return;
    // The hint is used as an index into cells later on, so a value out of range is turned into no
    // hint.
    if (hintCell < -1 || hintCell >= kTrackCells) hintCell = -1;

    Search search;
    search.cells = cells;
    search.position = position;
    Run(search, hintCell, hintSegment, true);
    // The second pass runs without a hint, so nothing is deferred and the cells held back get
    // their turn.
    if (search.count == 0 && search.deferred) {
        search = Search{};
        search.cells = cells;
        search.position = position;
        const int32_t forced = gTrackForcedCell;
        gTrackForcedCell = -1;
        Run(search, -1, -1, false);
        gTrackForcedCell = forced;
        result->secondPass = 1;
    }
    gTrackCandidateCount = search.count;
    std::memcpy(gTrackCandidates, search.found, sizeof(TrackCandidate) * static_cast<size_t>(search.count));
    result->matchMask = search.mask;
    result->candidates = search.count;
    if (search.count == 0) {
        // secondPass stays 1 only if the second pass found a match.
        result->secondPass = 0;
        return;
    }
    // The strict comparison keeps the earlier candidate on a tie, which favours the hint cell.
    int32_t best = 0;
    for (int32_t i = 1; i < search.count; ++i)
        if (search.found[i].distance < search.found[best].distance) best = i;
    const TrackCandidate& k = search.found[best];
    result->cell = k.cell;
    result->segment = k.segment;
    result->fraction = k.fraction;
    std::memcpy(result->point, k.point, sizeof result->point);
    result->nearest = k;
}

namespace {

float HorizontalLength(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[2] * v[2]);
}

// Moves the camera towards the look-at point by the cell's pull, or puts it
// at the cell's distance from it.
void PullTowards(float* camera, const float* look, const TrackCellParams& q)
{
    // Either flag limits the move to x and z, and the camera's height stays as it was.
    const bool flat = (q.flags & 0x2000u) || (q.flags & 0x20000u);
    float d[3] = {camera[0] - look[0], flat ? 0.0f : camera[1] - look[1], camera[2] - look[2]};
    // A set look distance overrides the pull. With a distance of 4, a camera 10 away along x ends
    // 4 away on the same side; one practically on the look-at point has no direction and stays.
    if (q.lookDistance > 0.0f) {
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (len > 1e-6f)
            for (int a = 0; a < 3; ++a)
                if (!(flat && a == 1))
                    camera[a] = look[a] + d[a] / len * q.lookDistance;
    } else if (q.pull > 0.0f) {
        // A pull of 0.25 closes a quarter of the gap; values above 1 are cut to 1 so the camera
        // cannot pass the look-at point.
        const float f = q.pull < 1.0f ? q.pull : 1.0f;
        for (int a = 0; a < 3; ++a)
            camera[a] -= d[a] * f;
    }
}

} // namespace

// Returns 1 with camera and look-at written, or 0. If the pointers are valid but there is no
// usable candidate, cameraOut gets the target and lookAtOut and outputs are left as they were.
int32_t CameraTrack_Place(const TrackCell* cells, const TrackPlaceRequest* request, float* cameraOut,
                          float* lookAtOut, TrackPlaceOutputs* outputs)
{
    // The destructor clears the forced cell on each way out, including the early returns.
    struct ClearForced {
        ~ClearForced() { gTrackForcedCell = -1; }
    } clearForced;
    if (!cells || !request || !request->target || !cameraOut || !lookAtOut)
        return 0;
    const TrackLocateResult* result = request->result;
    const float* given = request->target;
    if (!result || result->cell == kTrackNoCell || gTrackCandidateCount <= 0) {
        std::memcpy(cameraOut, given, 3 * sizeof(float));
        return 0;
    }

    // The players' centre and direction; two players sharing a view look at
    // a point between them, nearer the one closer to the track.
    const int32_t players = request->playerPositions && request->playerCount > 0
                                ? (request->playerCount < 4 ? request->playerCount : 4)
                                : 0;
    float centre[3] = {given[0], given[1], given[2]}, heading[3] = {};
    // Without players the centre stays on the given target and the heading stays zero.
    if (players > 0) {
        centre[0] = centre[1] = centre[2] = 0.0f;
        for (int32_t i = 0; i < players; ++i)
            for (int a = 0; a < 3; ++a) {
                centre[a] += request->playerPositions[i][a] / float(players);
                if (request->playerDirections)
                    heading[a] += request->playerDirections[i][a] / float(players);
            }
    }
    float target[3] = {given[0], given[1], given[2]};
    if (request->mode == 1 && players >= 2) {
        const float* p0 = request->playerPositions[0];
        const float* p1 = request->playerPositions[1];
        const float a[3] = {p0[0] - result->point[0], 0.0f, p0[2] - result->point[2]};
        const float b[3] = {p1[0] - result->point[0], 0.0f, p1[2] - result->point[2]};
        const float d0 = HorizontalLength(a), d1 = HorizontalLength(b);
        // With the players 2 and 6 units from the track point, t is 0.25 and the target lies a
        // quarter of the way from the first to the second. If both stand on the point, the middle
        // is used.
        const float t = d0 + d1 > 1e-6f ? d0 / (d0 + d1) : 0.5f;
        for (int c = 0; c < 3; ++c)
            target[c] = p0[c] + (p1[c] - p0[c]) * t;
    }

    // A second player's cell defers the cells of its mask.
    uint32_t skip = 0;
    if (request->other && request->other->cell < kTrackCells)
        skip = cells[request->other->cell].deferMask;

    float camera[3] = {}, look[3] = {}, fov = 0.0f, blend = 0.0f;
    int32_t used = 0;
    const int32_t count = gTrackCandidateCount < kTrackCandidates ? gTrackCandidateCount : kTrackCandidates;
    for (int32_t i = 0; i < count; ++i) {
        const TrackCandidate& k = gTrackCandidates[i];
        // The range test must come first, because the cell number is used as a shift count and
        // then as an index.
        if (k.cell >= kTrackCells || (skip & (1u << k.cell)))
            continue;
        const TrackCell& c = cells[k.cell];
        const TrackCellParams& q = c.params;
        const float cp = RyCosAngle(k.pitch), sp = RySinAngle(k.pitch);
        const float cy = RyCosAngle(k.yaw), sy = RySinAngle(k.yaw);
        const float dir[3] = {cp * sy, sp, cp * cy};
        float p[3];
        // This mode takes a fixed distance along the track and a fixed height, and ignores how far
        // the target is to the side.
        if (c.mode & 0x80) {
            p[0] = k.point[0] + dir[0] * q.fixedDistance[0];
            p[1] = k.point[1] + dir[1] * q.fixedDistance[0] + q.fixedDistance[1];
            p[2] = k.point[2] + dir[2] * q.fixedDistance[0];
        } else {
            for (int a = 0; a < 3; ++a)
                p[a] = k.point[a] + dir[a] * q.viewDistance;
            // Across the track by the target's sideways offset from the point.
            const float side[3] = {cy, 0.0f, -sy};
            // With yaw 0 the side vector is +x, so a target 4 units that way with a followFactor
            // of 0.5 shifts the camera by 2.
            const float offset = (target[0] - k.point[0]) * side[0] + (target[2] - k.point[2]) * side[2];
            p[0] += side[0] * offset * q.followFactor;
            p[2] += side[2] * offset * q.followFactor;
        }
        p[1] += q.heightFactor * (target[1] - k.point[1]);

        // Lag from last frame's camera, axis by axis.
        const float* lag = request->options[0] ? q.lag2 : q.lag;
        // The first option selects the second set of both the lags and the height offset.
        const float heightOffset = request->options[0] ? q.heightOffset2 : q.heightOffset;
        // Three zero lags mean no easing at all: the height is set from the players' centre,
        // replacing the one computed above, and mode bit 0x20 caps it at the top of the segment's
        // box.
        if (lag[0] == 0.0f && lag[1] == 0.0f && lag[2] == 0.0f) {
            p[1] = centre[1] + heightOffset;
            const int32_t seg = k.segment;
            if ((c.mode & 0x20) && c.segments && seg >= 0 && seg < c.segmentRecords &&
                p[1] > c.segments[seg].boxMax[1])
                p[1] = c.segments[seg].boxMax[1];
        } else {
            p[1] += heightOffset;
            // A lag of 0.25 moves from 10 towards 18 as far as 12. A lag of 1 or more follows at
            // once, and 0 or less holds the axis. Without a previous camera there is nothing to
            // ease from.
            if (const float* prev = request->previousCamera)
                for (int a = 0; a < 3; ++a)
                    if (lag[a] < 1.0f)
                        p[a] = prev[a] + (p[a] - prev[a]) * (lag[a] > 0.0f ? lag[a] : 0.0f);
        }

        float l[3];
        // A look factor of 0 looks at the track point and 1 at the target.
        for (int a = 0; a < 3; ++a)
            l[a] = k.point[a] + (target[a] - k.point[a]) * q.lookFactors[0];
        l[1] += heightOffset;
        // Comes after the lag, so the look distance holds for the eased position as well.
        PullTowards(p, l, q);
        for (int a = 0; a < 3; ++a) {
            camera[a] += p[a];
            look[a] += l[a];
        }
        fov += q.fov;
        blend += q.blend;
        ++used;
    }
    // Happens when the second player's cell defers all the candidates.
    if (used == 0) {
        std::memcpy(cameraOut, given, 3 * sizeof(float));
        return 0;
    }
    // Candidates count equally, whatever their distance from the position.
    for (int a = 0; a < 3; ++a) {
        camera[a] /= float(used);
        look[a] /= float(used);
    }
    fov /= float(used);
    blend /= float(used);

    // The limits below come from the nearest cell alone and are not averaged.
    const TrackCellParams& q = cells[result->cell < kTrackCells ? result->cell : 0].params;
    // Two players: the camera stays within reach of this view's player.
    if (players >= 2 && request->other && q.maxDistance > 0.0f) {
        const float* me = request->playerPositions[0];
        const float d[3] = {camera[0] - me[0], 0.0f, camera[2] - me[2]};
        const float len = HorizontalLength(d);
        // Beyond the reach the camera is put back on the circle around the player in x and z; its
        // height is not touched.
        if (len > q.maxDistance) {
            camera[0] = me[0] + d[0] / len * q.maxDistance;
            camera[2] = me[2] + d[2] / len * q.maxDistance;
        }
    }
    if (q.minHeight > 0.0f) {
        // The ground is looked up under the camera after the reach limit has moved it. Where none
        // is found the height stays.
        const float ground = Collision_FindGround(camera, 0, 5.0f, 5.0f, 0xFF);
        if (ground != kCollisionNoGround && camera[1] < ground + q.minHeight)
            camera[1] = ground + q.minHeight;
    }
    if (players == 1 && q.approach > 0.0f) {
        const float d[3] = {look[0] - camera[0], look[1] - camera[1], look[2] - camera[2]};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (len > 1.0f) {
            // The camera stops 1 unit short of the look-at point: from 5 away, an approach of 10
            // moves it only 4.
            const float move = q.approach < len - 1.0f ? q.approach : len - 1.0f;
            for (int a = 0; a < 3; ++a)
                camera[a] += d[a] / len * move;
        }
    }
    std::memcpy(cameraOut, camera, sizeof camera);
    std::memcpy(lookAtOut, look, sizeof look);
    if (outputs) {
        outputs->fov = fov;
        outputs->blend = blend;
        std::memcpy(outputs->playersCentre, centre, sizeof centre);
        std::memcpy(outputs->playersDirection, heading, sizeof heading);
        outputs->candidates = used;
    }
    return 1;
}

// A shorter form of CameraTrack_Place for callers with no previous camera, options or second view.
// fovOut may be null and is written only on success.
int32_t CameraTrack_PlaceCamera(const TrackCell* cells, const float* target, const float (*playerPositions)[3],
                                int32_t playerCount, const TrackLocateResult* result, float* cameraOut,
                                float* lookAtOut, float* fovOut)
{
    // The zeroed request turns off easing, the point between two players and the reach limit,
    // since those depend on fields left unset here.
    TrackPlaceRequest request{};
    request.target = target;
    request.playerPositions = playerPositions;
    request.playerCount = playerCount;
    request.result = result;
    TrackPlaceOutputs outputs{};
    const int32_t placed = CameraTrack_Place(cells, &request, cameraOut, lookAtOut, &outputs);
    if (placed && fovOut)
        *fovOut = outputs.fov;
    return placed;
}
