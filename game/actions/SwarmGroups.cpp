// The swarm manager's definitions and member groups: each group is a swarm
// record made by the swarm set-up (grid, direction table and, for a march,
// the corridor of its path), and its corridor answers the path questions of
// the members that follow it.
#include "game/actions/SwarmManager.h"
#include "ry2api/ry3d/ryscenefile.h"

#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Room for a crowd's chain when its box is measured.
constexpr int32_t kMaxBoxPoints = 1024;

// The first point sets both ends of the box on each axis, whatever they held before; later points
// can only widen it. The margin counts on all three axes, height included: a point at x = 0 with a
// margin of 1.5 gives -1.5 to 1.5.
void GrowBox(SwarmSettings* s, const float* p, float margin, bool* first)
{
    for (int k = 0; k < 3; ++k) {
        if (*first || p[k] - margin < s->boxMin[k])
            s->boxMin[k] = p[k] - margin;
        if (*first || p[k] + margin > s->boxMax[k])
            s->boxMax[k] = p[k] + margin;
    }
    *first = false;
}

// The horizontal length of a spline's middle line.
float SplineLength(const SwarmSpline* spline)
{
    // Heights are left out: points (0, 0, 0) and (3, 5, 4) are 5 apart. A null spline or a single
    // point has length 0.
    float length = 0.0f, last[16];
    const int32_t n = spline ? spline->PointCount() : 0;
    for (int32_t i = 0; i < n; ++i) {
        float m[16];
        spline->PointMatrix(i, m);
        if (i > 0)
            length += std::hypot(m[12] - last[12], m[14] - last[14]);
        std::memcpy(last, m, sizeof last);
    }
    return length;
}

// Gives null for a negative node, a node past the end of the chain and a member whose group has no
// path, so callers test one result for all of these.
SwarmSegment* SegmentAt(const VadadazGroup* g, int32_t node)
{
    if (!g || !g->swarm.path || node < 0)
        return nullptr;
    SwarmSegment* s = g->swarm.path->head;
    for (int32_t i = 0; s && i < node; ++i)
        s = s->next;
    return s;
}

// Where a point stands against a segment: along its middle line and across it.
void Measure(const SwarmSegment* s, const float* p, float* along, float* across)
{
    // Both results are dot products with the segment's direction and normal. The across value is
    // signed, which keeps the two sides of the middle line apart, and along is negative before the
    // start edge. Neither is clamped here.
    const float dx = p[0] - s->startMiddle[0], dz = p[2] - s->startMiddle[2];
    *along = dx * s->centreDirection[0] + dz * s->centreDirection[2];
    *across = dx * s->centreNormal[0] + dz * s->centreNormal[2];
}

// The width runs evenly from the start edge to the end edge. Widths 4 and 2 give 0.5 * (4 - 2 *
// 0.5) = 1.5 at the middle. Beyond either end the nearer edge's width holds.
float HalfWidthAt(const SwarmSegment* s, float along)
{
    const float t = s->centreLength > 0.0f ? std::clamp(along / s->centreLength, 0.0f, 1.0f) : 0.0f;
    return 0.5f * (s->startWidth + (s->endWidth - s->startWidth) * t);
}

// The point at (along, across) of a segment, its height from the middle line.
void PointOn(const SwarmSegment* s, float along, float across, float* out)
{
    // Unlike in HalfWidthAt, t is not clamped, so a point past an end keeps the slope of the
    // middle line. A segment without length keeps its start height.
    const float t = s->centreLength > 0.0f ? along / s->centreLength : 0.0f;
    const float endY = 0.5f * (s->p[2][1] + s->p[3][1]);
    out[0] = s->startMiddle[0] + along * s->centreDirection[0] + across * s->centreNormal[0];
    out[1] = s->startMiddle[1] + (endY - s->startMiddle[1]) * t;
    out[2] = s->startMiddle[2] + along * s->centreDirection[2] + across * s->centreNormal[2];
}

// The heading whose walking direction is the segment's: members move
// against their heading's axis.
uint16_t WalkingHeading(const SwarmSegment* s) { return static_cast<uint16_t>(s->heading + 0x8000u); }

} // namespace

// Without a source the result is the identity matrix. Otherwise the source's matrix passes
// through, and with lowerPositiveX set a point whose x is above 0 sinks by one unit; x, z and the
// rotation stay as they were.
void VadadazAdjustedSpline::PointMatrix(int32_t index, float* out) const
{
    if (!source) {
        for (int32_t i = 0; i < 16; ++i)
            out[i] = i % 5 == 0 ? 1.0f : 0.0f;
        return;
    }
    source->PointMatrix(index, out);
    if (lowerPositiveX && out[12] > 0.0f)
        out[13] -= 1.0f;
}

const char* VadadazPathSpline::Name() const { return path ? path->name : nullptr; }

int32_t VadadazPathSpline::PointCount() const
{
    // The count is capped before the cast so that it cannot turn negative.
    return path && path->points.data ? static_cast<int32_t>(std::min<uint32_t>(path->points.count, 0x7FFFFFFF)) : 0;
}

void VadadazPathSpline::PointMatrix(int32_t index, float* out) const
{
    // The identity is written first, so an index out of range still leaves a usable matrix.
    for (int32_t i = 0; i < 16; ++i)
        out[i] = i % 5 == 0 ? 1.0f : 0.0f;
    const int32_t n = PointCount();
    if (index < 0 || index >= n)
        return;
    const RyPoint3* p = path->points.data;
    // The last point has no successor and takes the direction of the stretch before it. For (0, 0,
    // 0) and (0, 0, -20) both points get dx = 0 and dz = -1. A single point, or two at the same x
    // and z, keeps the default direction along +z.
    const int32_t from = index + 1 < n ? index : index - 1;
    float dx = 0.0f, dz = 1.0f;
    if (from >= 0 && from + 1 < n) {
        const float x = p[from + 1].x - p[from].x, z = p[from + 1].z - p[from].z;
        const float length = std::sqrt(x * x + z * z);
        if (length > 0.0f)
            dx = x / length, dz = z / length;
    }
    // Rows: across (x), up (y), along (z), position.
    out[0] = dz, out[2] = -dx;
    out[8] = dx, out[10] = dz;
    out[12] = p[index].x, out[13] = p[index].y, out[14] = p[index].z;
}

// Two brace names are known, compared without case. With any other name the adjuster is left
// untouched and false tells the caller to stay with the plain path.
bool VadadazAdjustedSpline_Select(VadadazAdjustedSpline* a, const char* braceName, const SwarmSpline* path)
{
    if (!a || !braceName || !path)
        return false;
    if (RyStrICmp(braceName, "HackY2Corridor") == 0)
        a->lowerPositiveX = 1;
    else if (RyStrICmp(braceName, "y2FoyerStairs") == 0)
        a->lowerPositiveX = 0;
    else
        return false;
    a->source = path;
    return true;
}

// Builds the swarm settings from a level object: its spline or points, box, mean height and pool
// size. The settings can point at objectPath or adjustedPath inside the definition itself, so a
// definition must not be copied or moved once made.
VadadazDefinition* VadadazDefinition_Create(cVadadazManager* m, void* object, uint8_t march)
{
    if (!m)
        return nullptr;
    VadadazDefinition* d = new (std::nothrow) VadadazDefinition;
    if (!d)
        return nullptr;
    d->object = object;
    d->march = march;
    const char* name = Vadadaz_LevelPathName(object);
    VadadazPackName_Between(name, '[', ']', d->name);
    d->step = VadadazPackName_Step(name);
    SwarmSettings& s = d->settings;
    s.factory = &gKreepyKrawlyHandler;
    s.cellSize = 2.0f;
    bool first = true;
    double heights = 0.0;
    int32_t counted = 0;
    const float density = m->settings ? m->settings->density : 1.0f;
    if (march) {
        // When the objectSpline service is set its answer is final, even if null; the object is
        // read as a level path only without that service.
        if (gVadadazServices.objectSpline) {
            s.spline = object ? gVadadazServices.objectSpline(object) : nullptr;
        } else if (object) {
            // The listed objects are the level's paths.
            d->objectPath.path = static_cast<const RySceneSpline*>(object);
            // A corridor needs at least two points, so a shorter path leaves the march without a
            // spline.
            s.spline = d->objectPath.PointCount() >= 2 ? &d->objectPath : nullptr;
        }
        VadadazPackName_Between(name, '{', '}', d->adjuster);
        // This comes before the measuring below, so the box and the mean height take in the
        // lowered points.
        if (VadadazAdjustedSpline_Select(&d->adjustedPath, d->adjuster, s.spline))
            s.spline = &d->adjustedPath;
        const int32_t n = s.spline ? s.spline->PointCount() : 0;
        for (int32_t i = 0; i < n; ++i) {
            float p[16];
            s.spline->PointMatrix(i, p);
            GrowBox(&s, &p[12], std::fabs(s.spline->PointWidth(i)), &first);
            heights += p[13];
            ++counted;
        }
        // Counts the whole steps that fit on the path: a length of 20 and a step of 0.5 give 40,
        // and density 1 then makes a pool of 50. A step of 0 leaves just the 10 spare places. The
        // cap keeps the cast to an integer in range.
        const float walks = d->step > 0.0f ? std::floor(SplineLength(s.spline) / d->step) : 0.0f;
        d->poolSize = static_cast<int32_t>(std::min(walks * density + 10.0f, 1.0e6f));
    } else {
        std::vector<float> points(3 * kMaxBoxPoints);
        float (*at)[3] = reinterpret_cast<float (*)[3]>(points.data());
        const int32_t n = object ? std::clamp(Vadadaz_LevelPathPoints(object, at, kMaxBoxPoints), 0, kMaxBoxPoints) : 0;
        for (int32_t i = 0; i < n; ++i) {
            GrowBox(&s, at[i], 0.0f, &first);
            heights += at[i][1];
            ++counted;
        }
        // Ten points at density 0.5 give 9 * 0.5 + 5 = 9.5, cut to 9. With no points n - 1 is
        // negative, and the lower bound of 2 keeps the pool from going under.
        d->poolSize = std::max(2, static_cast<int32_t>(static_cast<float>(n - 1) * density + 5.0f));
    }
    s.height = counted > 0 ? static_cast<float>(heights / counted) : 0.0f;
    VadadazDefinition** tail = &m->definitions;
    while (*tail)
        tail = &(*tail)->next;
    *tail = d;
    return d;
}

// Repeated calls are harmless: a definition that has its group gets the same one back, and
// groupCount stays. New groups go to the end of the list, which keeps them in the order they were
// added.
VadadazGroup* VadadazManager_AddGroup(cVadadazManager* m, VadadazDefinition* d)
{
    if (!m || !d)
        return nullptr;
    if (d->group)
        return d->group;
    VadadazGroup* g = new (std::nothrow) VadadazGroup;
    if (!g)
        return nullptr;
    g->definition = d;
    Swarm_Init(&g->swarm, m, &d->settings);
    d->group = g;
    VadadazGroup** tail = &m->groups;
    while (*tail)
        tail = &(*tail)->next;
    *tail = g;
    ++m->groupCount;
    return g;
}

// The cast relies on memberSystem holding either null or a VadadazGroup. Null comes back for a
// member without a pack and for a pack made without a group.
VadadazGroup* VadadazMember_Group(const KrawlyBigBugDovanTest* member)
{
    return member && member->pack ? static_cast<VadadazGroup*>(member->pack->memberSystem) : nullptr;
}

// The first segment that holds the point wins, so on a shared edge the earlier node is returned.
// The result -1 means outside the corridor, which FollowPathStep treats as lost.
int32_t VadadazCorridor_Node(const KrawlyBigBugDovanTest* member, const float* p)
{
    const VadadazGroup* g = VadadazMember_Group(member);
    if (!g || !g->swarm.path || !p)
        return -1;
    // Rounding on a shared edge must not leave a member between two segments.
    constexpr float kSlack = 1e-4f;
    int32_t node = 0;
    for (const SwarmSegment* s = g->swarm.path->head; s; s = s->next, ++node) {
        float along = 0.0f, across = 0.0f;
        Measure(s, p, &along, &across);
        if (along >= -kSlack && along <= s->centreLength + kSlack && std::fabs(across) <= HalfWidthAt(s, along) + kSlack)
            return node;
    }
    return -1;
}

bool VadadazCorridor_Target(const KrawlyBigBugDovanTest* member, int32_t node, float* out, const float* p,
                            float lookAhead, float lookAheadLost, bool lost)
{
    const SwarmSegment* s = SegmentAt(VadadazMember_Group(member), node);
    if (!s || !out || !p)
        return false;
    float along = 0.0f, across = 0.0f, lane = 0.0f, unused = 0.0f;
    Measure(s, p, &along, &across);
    // A point before the start edge counts as standing on it. False means the look-ahead passes
    // the segment's end: on a length of 20, 19.7 + 0.4 = 20.1 fails, and the caller moves on to
    // the next node.
    along = std::max(along, 0.0f) + (lost ? lookAheadLost : lookAhead);
    if (along > s->centreLength)
        return false;
    // The member keeps the lane of its last target (its own place at a
    // restart), a little inside the edge so the steering's sway stays in
    // the corridor; a lost one is brought back inside.
    Measure(s, member->target, &unused, &lane);
    const float half = HalfWidthAt(s, along);
    // A half width of 1.5 keeps lanes within 1.35; a narrow one of 0.4 gives up a quarter, 0.1,
    // and keeps 0.3.
    const float inside = std::max(half - std::min(0.15f, 0.25f * half), 0.0f);
    PointOn(s, along, std::clamp(lane, -inside, inside), out);
    out[3] = lost ? 1.0f : 0.0f;
    return true;
}

// With a single segment the next node is that same segment, so its members start over at node 0.
int32_t VadadazCorridor_NextNode(const KrawlyBigBugDovanTest* member, int32_t node)
{
    const VadadazGroup* g = VadadazMember_Group(member);
    const int32_t count = g && g->swarm.path ? g->swarm.path->count : 0;
    if (count <= 0 || node < 0)
        return -1;
    // Past the last segment the column walks its path again from the start.
    return node + 1 < count ? node + 1 : 0;
}

// Puts the member on the start edge of the segment and turns it the way the segment runs. It
// changes position and heading, so values read from the member earlier are stale afterwards.
void VadadazCorridor_Place(KrawlyBigBugDovanTest* member, int32_t node)
{
    SwarmSegment* s = SegmentAt(VadadazMember_Group(member), node);
    if (!s || !member)
        return;
    if (node == 0) {
        // A fresh start anywhere across the path's first edge, in the lane
        // of that place.
        SwarmWalker walker{s, 0.0f, 0.0f};
        float m[16];
        SwarmWalker_Step(&walker, m);
        std::memcpy(member->position, &m[12], sizeof member->position);
        // The target must follow the jump, since VadadazCorridor_Target takes the lane from it and
        // would otherwise bring back the old lane.
        std::memcpy(member->target, member->position, sizeof member->position);
    } else {
        // Between segments the member keeps its sideways place, pulled in if the new edge is
        // narrower.
        float along = 0.0f, across = 0.0f;
        Measure(s, member->position, &along, &across);
        const float half = HalfWidthAt(s, 0.0f);
        PointOn(s, 0.0f, std::clamp(across, -half, half), member->position);
    }
    // A segment heading of 32768 wraps to 0 here. Its axis is +z, and FollowPathStep subtracts
    // that axis, so the member walks toward -z.
    member->heading = WalkingHeading(s);
    member->direction = static_cast<uint8_t>(member->heading >> 8);
}

bool VadadazCorridor_Steering(const KrawlyBigBugDovanTest* member, VadadazSteering* out)
{
    const VadadazGroup* g = VadadazMember_Group(member);
    if (!g || !g->definition || !out)
        return false;
    *out = g->definition->steering;
    return true;
}

// Makes the handler's pack once: with a pack already there, or a group whose corridor has no
// segment, it returns false and changes nothing. If AddPack fails, pack stays null and a later
// call can try again.
bool KrawlyMarchHandler::Build()
{
    VadadazGroup* g = static_cast<VadadazGroup*>(group);
    if (pack || !manager || !g || !g->swarm.path || g->swarm.path->count <= 0)
        return false;
    VadadazPackSpec spec;
    RyStrNCpy(spec.name, g->swarm.path->name, int32_t(sizeof spec.name)); // always ended
    spec.pathSource = g->swarm.path;
    // This link is what VadadazMember_Group follows; without it the members would find no
    // corridor, steering or ground.
    spec.memberSystem = g;
    spec.handler = this;
    pack = VadadazManager_AddPack(manager, spec);
    if (!pack)
        return false;
    VadadazTypeList list;
    const char* name = Vadadaz_LevelPathName(source);
    VadadazPack_ParseMemberTypes(&list, manager->Types(), name);
    VadadazPack_PopulatePath(pack, list.types, list.count, manager->settings ? manager->settings->density : 1.0f);
    return true;
}
