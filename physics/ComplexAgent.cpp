/*
 * Collides pairs in which a geometry has parts, wraps another or stands on the wrong side for its
 * agent, by handing the work to inner agents. KineAgentTable_Init fills a 15 by 15 table that maps
 * the kinds of A and B to a creator. ComplexAgent keeps child agents for the parts of A near B and
 * reuses them between queries, while CompoundAgent makes its child pairs once, at construction.
 * TransformAgent adjusts the poses and forwards, and MirrorAgent runs an agent with the sides
 * exchanged and converts the contacts back.
 */
#include "physics/ComplexAgent.h"

#include "physics/ComplexGeom.h"
#include "physics/ConvexGeom.h"
#include "physics/KineEngine.h"
#include "physics/KineVecOps.h"

#include <cfloat>
#include <cstring>

namespace {

// Slack around the cached region of a ComplexAgent. More slack means fewer part queries but more
// children to test by box.
constexpr float kRegionMargin = 0.1f;
constexpr float kContactDistance = 0.04f;
constexpr int32_t kPartCapacity = 2048;

// Touching boxes count as overlapping, since the comparisons are strict. One separated axis is
// enough to reject the pair.
inline bool BoxesOverlap(const KineVec4& amin, const KineVec4& amax, const KineVec4& bmin,
                         const KineVec4& bmax)
{
    for (int k = 0; k < 3; ++k)
        if (amin[k] > bmax[k] || bmin[k] > amax[k])
            return false;
    return true;
}

inline KineVec4 Sub3(const KineVec4& a, const KineVec4& b)
{
    return KineVec(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f);
}

// Takes B's local space to A's: poseB applies first, then the inverse of poseA. InverseRigid needs
// poseA to be rotation and translation without scale.
inline KineMatrix RelativePose(const KineMatrix& poseA, const KineMatrix& poseB)
{
    return kine::Mul(poseB, kine::InverseRigid(poseA));
}

using kine::ToLocalDir;

// Tells whether the child must delete the part. A triangle whose parent is the complex geometry is
// a temporary made for this agent; the children of a compound belong to the compound, so they are
// left alone.
bool OwnsPart(Geom* complex, Geom* part)
{
    return part && part->kind == GEOM_TRIANGLE && complex->kind != GEOM_COMPOUND &&
           static_cast<TriangleGeom*>(part)->parent == complex;
}

void DeleteChild(KineComplexChild* c)
{
    // The agent goes first because it refers to the part.
    delete c->agent;
    delete c->ownedPart;
    KineDeleteRecord(c);
}

}  // namespace

// ---- complex ----------------------------------------------------------------

ComplexAgent::ComplexAgent(Geom* a, Geom* b) : Agent(a, b)
{
    // An inverted region that no box can lie inside, so the first UpdateParts is sure to query.
    regionMin = KineVec(FLT_MAX, FLT_MAX, FLT_MAX, 1.0f);
    regionMax = KineVec(-FLT_MAX, -FLT_MAX, -FLT_MAX, -1.0f);
}

ComplexAgent::~ComplexAgent() { ClearChildren(); }

void ComplexAgent::ClearChildren()
{
    while (KineComplexChild* c = children) {
        KineListUnlink(children, c);
        DeleteChild(c);
    }
    // The region must be emptied along with the children. Otherwise the next UpdateParts could
    // find its box inside the old region and return early with no children at all.
    regionMin = KineVec(FLT_MAX, FLT_MAX, FLT_MAX, 1.0f);
    regionMax = KineVec(-FLT_MAX, -FLT_MAX, -FLT_MAX, -1.0f);
}

int32_t ComplexAgent::ChildCount() const
{
    int32_t n = 0;
    for (KineComplexChild* c = children; c; c = c->next)
        ++n;
    return n;
}

void ComplexAgent::UpdateParts(const KineVec4& min, const KineVec4& max)
{
    // With this flag on either geometry the cached region is ignored: each call queries again and
    // replaces all children.
    bool rebuild = ((geomA->flags | geomB->flags) & GEOMF_AGENT) != 0;
    if (!rebuild) {
        bool inside = true;
        // The children stay valid while B's box lies strictly inside the region. If B spans 0 to 1
        // on an axis, the region spans -0.1 to 1.1; a shift of 0.05 ends at 1.05 and returns
        // early, a shift of 0.2 ends at 1.2 and queries again.
        for (int k = 0; k < 3; ++k)
            if (!(min[k] > regionMin[k] && max[k] < regionMax[k]))
                inside = false;
        if (inside)
            return;
    }
    for (int k = 0; k < 3; ++k) {
        regionMin[k] = min[k] - kRegionMargin;
        regionMax[k] = max[k] + kRegionMargin;
    }
    // Static arrays keep this much data off the stack, but all complex agents share them, so calls
    // to UpdateParts must not overlap.
    static void* storage[kPartCapacity];
    static bool kept[kPartCapacity];
    KineList<void> candidates;
    candidates.capacity = kPartCapacity;
    candidates.array = storage;
    geomA->QueryBox(regionMin, regionMax, candidates, geomB->queryMask);

    // Children whose part is still a candidate stay.
    std::memset(kept, 0, sizeof(kept));
    // Matches each old child to the new candidates by reference. Several children may share one
    // reference, when a candidate resolved to several parts, and they stay or go together. The
    // next pointer is read first because the child may be deleted.
    for (KineComplexChild* c = children; c;) {
        KineComplexChild* next = c->next;
        int32_t found = -1;
        if (!rebuild)
            for (int32_t i = 0; i < candidates.count; ++i)
                if (candidates.array[i] == c->reference) {
                    found = i;
                    break;
                }
        if (found < 0) {
            KineListUnlink(children, c);
            DeleteChild(c);
        } else {
            kept[found] = true;
        }
        c = next;
    }
    // Drops the candidates that already have children, filling each hole from the end. Going
    // downwards is what makes this work: with 4 candidates and slot 1 kept, slot 3 moves into slot
    // 1, and slot 3 has already been checked.
    for (int32_t i = candidates.count - 1; i >= 0; --i)
        if (kept[i])
            candidates.array[i] = candidates.array[--candidates.count];

    static void* partStorage[kPartCapacity];
    int32_t made = 0;
    // Candidates are resolved one at a time so that each part can be tied to the reference it came
    // from. The part buffer is reused from its start each time, while made limits the total over
    // the whole update.
    for (int32_t i = 0; i < candidates.count && made < kPartCapacity; ++i) {
        void* one[1] = {candidates.array[i]};
        KineList<void> single;
        single.count = 1;
        single.capacity = 1;
        single.array = one;
        KineList<void> parts;
        parts.capacity = kPartCapacity - made;
        parts.array = partStorage;
        geomA->ResolveParts(single, parts);
        made += parts.count;
        for (int32_t p = 0; p < parts.count; ++p) {
            Geom* part = static_cast<Geom*>(parts.array[p]);
            if (!part)
                continue;
            bool owned = OwnsPart(geomA, part);
            Agent* agent = KineCreateAgent(part, geomB);
            if (!agent) {
                // No child will exist to own the temporary triangle, so it is deleted here.
                if (owned)
                    delete part;
                continue;
            }
            KineComplexChild* c = KineNewRecord<KineComplexChild>();
            c->agent = agent;
            // Stores the candidate and not the part, because the next query returns candidates and
            // the search above compares against them.
            c->reference = candidates.array[i];
            c->ownedPart = owned ? part : nullptr;
            KineListPush(children, c);
        }
    }
}

void ComplexAgent::LocalBounds(const KineMatrix& poseA, const KineMatrix& poseB,
                               const KineVec4& motion, float margin, KineVec4& min, KineVec4& max)
{
    // The parts of A are bounded in A's own frame, so bringing B there once lets a single box be
    // tested against all of them.
    KineMatrix rel = RelativePose(poseA, poseB);
    geomB->GetSweptBounds(rel, min, max, motion, KineVec(margin, margin, margin, 0.0f));
}

bool ComplexAgent::Overlap(const KineMatrix&, const KineMatrix&) { return false; }

void ComplexAgent::Collide(const KineMatrix& poseA, const KineMatrix& poseB, KineContactList& list)
{
    KineVec4 min, max;
    LocalBounds(poseA, poseB, KineVec(0, 0, 0, 0), kContactDistance, min, max);
    UpdateParts(min, max);
    for (KineComplexChild* c = children; c; c = c->next) {
        KineVec4 pmin, pmax;
        c->agent->geomA->GetLocalBounds(pmin, pmax);
        // Children cover the larger cached region, so many may be out of B's reach right now. This
        // test spares them the full collision.
        if (BoxesOverlap(pmin, pmax, min, max))
            c->agent->Collide(poseA, poseB, list);
    }
}

bool ComplexAgent::FindContact(const KineMatrix& poseA, const KineMatrix& poseB,
                               KineContactList& list, const KineVec4& tolerance)
{
    KineVec4 min, max;
    LocalBounds(poseA, poseB, KineVec(0, 0, 0, 0), tolerance.x, min, max);
    UpdateParts(min, max);
    bool any = false;
    for (KineComplexChild* c = children; c; c = c->next) {
        KineVec4 pmin, pmax;
        c->agent->geomA->GetLocalBounds(pmin, pmax);
        // The loop goes on after a hit, so the list gathers contacts from all touching parts.
        if (BoxesOverlap(pmin, pmax, min, max) &&
            c->agent->FindContact(poseA, poseB, list, tolerance))
            any = true;
    }
    return any;
}

bool ComplexAgent::LinearCast(const KineMatrix& poseA, const KineMatrix& poseB,
                              const KineVec4& motionA, const KineVec4& motionB, KineContact& out,
                              KineVec4& fraction)
{
    // Reduces both motions to B's motion as seen from A, in A's axes. If A moves 2 along x and B
    // rests, the difference is -2 along x before the turn into A's frame.
    KineVec4 motion = ToLocalDir(Sub3(motionB, motionA), poseA);
    KineVec4 min, max;
    LocalBounds(poseA, poseB, motion, kContactDistance, min, max);
    UpdateParts(min, max);
    float start = fraction.x;
    for (KineComplexChild* c = children; c; c = c->next) {
        Geom* part = c->agent->geomA;
        KineVec4 pmin, pmax;
        part->GetLocalBounds(pmin, pmax);
        if (!BoxesOverlap(pmin, pmax, min, max))
            continue;
        if (part->kind == GEOM_TRIANGLE) {
            const KineVec4* v = static_cast<TriangleGeom*>(part)->vertices;
            KineVec4 n;
            KineVec4 e1 = Sub3(v[1], v[0]), e2 = Sub3(v[2], v[0]);
            RyVecCross(n.Data(), e1.Data(), e2.Data());
            // Skips a triangle when B moves along its normal, that is, away from its front. For
            // (0,0,0), (1,0,0), (0,1,0) the normal is (0,0,1): motion (0,0,-1) is tested and
            // (0,0,1) is not. Motion parallel to the face gives 0 and is still tested.
            if (RyVecDot(n.Data(), motion.Data()) > 0.0f)
                continue;
        }
        // The contact must name the complex geometry, because the part may be a temporary triangle
        // that a later update deletes.
        if (c->agent->LinearCast(poseA, poseB, motionA, motionB, out, fraction))
            out.geomA = geomA;
    }
    // A hit is recognised by a changed fraction, which is handed on from child to child, so the
    // caller must set it before the cast.
    return fraction.x != start;
}

// ---- compound ---------------------------------------------------------------

CompoundAgent::CompoundAgent(Geom* a, Geom* b) : Agent(a, b)
{
    CompoundGeom* ca = static_cast<CompoundGeom*>(a);
    CompoundGeom* cb = static_cast<CompoundGeom*>(b);
    // Two and three children give up to six agents. Empty slots and pairs without an agent are
    // left out. The set is fixed from here on, so children added to either compound later are not
    // seen.
    for (int32_t i = 0; i < ca->count; ++i)
        for (int32_t j = 0; j < cb->count; ++j) {
            Geom* x = ca->GetChild(i);
            Geom* y = cb->GetChild(j);
            if (!x || !y)
                continue;
            if (Agent* child = KineCreateAgent(x, y))
                KineListPush(children, child);
        }
}

CompoundAgent::~CompoundAgent()
{
    while (Agent* c = children) {
        KineListUnlink(children, c);
        delete c;
    }
}

int32_t CompoundAgent::ChildCount() const
{
    int32_t n = 0;
    for (Agent* c = children; c; c = c->next)
        ++n;
    return n;
}

void CompoundAgent::Reset()
{
    if (children)
        children->Reset();
}

namespace {

// Compares the children in the space of the two poses, each box swept by its own motion. Both are
// grown by kContactDistance, so two resting boxes up to 0.08 apart on an axis still pass.
bool ChildBoxesTouch(Agent* c, const KineMatrix& poseA, const KineMatrix& poseB,
                     const KineVec4& motionA, const KineVec4& motionB)
{
    KineVec4 amin, amax, bmin, bmax;
    KineVec4 margin = KineVec(kContactDistance, kContactDistance, kContactDistance, 0.0f);
    c->geomA->GetSweptBounds(poseA, amin, amax, motionA, margin);
    c->geomB->GetSweptBounds(poseB, bmin, bmax, motionB, margin);
    return BoxesOverlap(amin, amax, bmin, bmax);
}

const KineVec4 kStill = KineVec(0, 0, 0, 0);

}  // namespace

bool CompoundAgent::Overlap(const KineMatrix& poseA, const KineMatrix& poseB)
{
    // Stops at the first overlapping pair, whereas Collide and FindContact below visit them all to
    // fill the list.
    for (Agent* c = children; c; c = c->next)
        if (ChildBoxesTouch(c, poseA, poseB, kStill, kStill) && c->Overlap(poseA, poseB))
            return true;
    return false;
}

void CompoundAgent::Collide(const KineMatrix& poseA, const KineMatrix& poseB, KineContactList& list)
{
    for (Agent* c = children; c; c = c->next)
        if (ChildBoxesTouch(c, poseA, poseB, kStill, kStill))
            c->Collide(poseA, poseB, list);
}

bool CompoundAgent::FindContact(const KineMatrix& poseA, const KineMatrix& poseB,
                                KineContactList& list, const KineVec4& tolerance)
{
    bool any = false;
    for (Agent* c = children; c; c = c->next)
        if (ChildBoxesTouch(c, poseA, poseB, kStill, kStill) &&
            c->FindContact(poseA, poseB, list, tolerance))
            any = true;
    return any;
}

bool CompoundAgent::LinearCast(const KineMatrix& poseA, const KineMatrix& poseB,
                               const KineVec4& motionA, const KineVec4& motionB, KineContact& out,
                               KineVec4& fraction)
{
    float start = fraction.x;
    // Each pair receives the fraction left by the earlier ones, and the return value again comes
    // from comparing it with the start.
    for (Agent* c = children; c; c = c->next)
        if (ChildBoxesTouch(c, poseA, poseB, motionA, motionB))
            c->LinearCast(poseA, poseB, motionA, motionB, out, fraction);
    return fraction.x != start;
}

// ---- transform --------------------------------------------------------------

TransformAgent::TransformAgent(Geom* a, Geom* b, uint8_t sides) : Agent(a, b)
{
    Geom* x = a;
    Geom* y = b;
    // The sides bits choose which geometry to unwrap. If a chosen side is not a transform, or its
    // child is null, inner stays null and the queries report nothing.
    if (sides & TRANSFORM_A)
        x = a->kind == GEOM_TRANSFORM ? static_cast<TransformGeom*>(a)->child : nullptr;
    if (sides & TRANSFORM_B)
        y = b->kind == GEOM_TRANSFORM ? static_cast<TransformGeom*>(b)->child : nullptr;
    inner = (x && y) ? KineCreateAgent(x, y) : nullptr;
}

TransformAgent::~TransformAgent()
{
    delete inner;
    inner = nullptr;
}

void TransformAgent::Reset()
{
    if (inner)
        inner->Reset();
}

void TransformAgent::Poses(const KineMatrix& poseA, const KineMatrix& poseB, KineMatrix& a,
                           KineMatrix& b) const
{
    a = poseA;
    b = poseB;
    // The local matrix applies first and the outer pose second, so the offset turns with its
    // owner. A local shift of 1 along x under a pose that shifts by 5 along x ends at 6. A side
    // that is not a transform keeps its pose unchanged.
    if (geomA->kind == GEOM_TRANSFORM)
        RyMtxMul(a.Data(), static_cast<TransformGeom*>(geomA)->local.Data(), poseA.Data());
    if (geomB->kind == GEOM_TRANSFORM)
        RyMtxMul(b.Data(), static_cast<TransformGeom*>(geomB)->local.Data(), poseB.Data());
}

bool TransformAgent::Overlap(const KineMatrix& poseA, const KineMatrix& poseB)
{
    if (!inner)
        return false;
    KineMatrix a, b;
    Poses(poseA, poseB, a, b);
    return inner->Overlap(a, b);
}

void TransformAgent::Collide(const KineMatrix& poseA, const KineMatrix& poseB,
                             KineContactList& list)
{
    if (!inner)
        return;
    KineMatrix a, b;
    Poses(poseA, poseB, a, b);
    inner->Collide(a, b, list);
}

bool TransformAgent::FindContact(const KineMatrix& poseA, const KineMatrix& poseB,
                                 KineContactList& list, const KineVec4& tolerance)
{
    if (!inner)
        return false;
    KineMatrix a, b;
    Poses(poseA, poseB, a, b);
    return inner->FindContact(a, b, list, tolerance);
}

bool TransformAgent::LinearCast(const KineMatrix& poseA, const KineMatrix& poseB,
                                const KineVec4& motionA, const KineVec4& motionB, KineContact& out,
                                KineVec4& fraction)
{
    if (!inner)
        return false;
    KineMatrix a, b;
    Poses(poseA, poseB, a, b);
    // Only the poses are adjusted. The motions are world space directions, which a local offset
    // does not change.
    return inner->LinearCast(a, b, motionA, motionB, out, fraction);
}

// ---- mirrors ----------------------------------------------------------------

void KineContactSwapSides(KineContact& c)
{
    // The normal must flip along with the swapped sides, or it would point the wrong way between
    // them. Applying the swap twice restores the contact's points, geometries, bits, materials and
    // tags.
    c.normal = KineVec(-c.normal.x, -c.normal.y, -c.normal.z, 1.0f);
    KineVec4 p = c.pointA;
    c.pointA = c.pointB;
    c.pointB = p;
    Geom* g = c.geomA;
    c.geomA = c.geomB;
    c.geomB = g;
    uint32_t bits = c.groupBitsA;
    c.groupBitsA = c.groupBitsB;
    c.groupBitsB = bits;
    uint8_t m = c.materialA;
    c.materialA = c.materialB;
    c.materialB = m;
    uint8_t t = c.surfaceTagA;
    c.surfaceTagA = c.surfaceTagB;
    c.surfaceTagB = t;
}

template <class Inner, class GA, class GB>
bool MirrorAgent<Inner, GA, GB>::Overlap(const KineMatrix& poseA, const KineMatrix& poseB)
{
    return inner.Overlap(poseB, poseA);
}

template <class Inner, class GA, class GB>
void MirrorAgent<Inner, GA, GB>::Collide(const KineMatrix& poseA, const KineMatrix& poseB,
                                         KineContactList& list)
{
    // The list may already hold contacts from other agents, so only those appended from this index
    // on are converted.
    int32_t before = list.count;
    inner.Collide(poseB, poseA, list);
    for (int32_t i = before; i < list.count; ++i) {
        KineContact& c = list.contacts[i];
        // The point moves by the depth along the inner agent's normal, so this has to come before
        // the normal is negated; the other order would shift it the opposite way.
        RyVecMulAdd(c.pointA.Data(), c.pointA.Data(), c.normal.Data(), c.depth);
        c.pointA.w = 1.0f;
        c.normal = KineVec(-c.normal.x, -c.normal.y, -c.normal.z, 1.0f);
    }
}

template <class Inner, class GA, class GB>
bool MirrorAgent<Inner, GA, GB>::FindContact(const KineMatrix& poseA, const KineMatrix& poseB,
                                             KineContactList& list, const KineVec4& tolerance)
{
    int32_t before = list.count;
    bool hit = inner.FindContact(poseB, poseA, list, tolerance);
    for (int32_t i = before; i < list.count; ++i)
        KineContactSwapSides(list.contacts[i]);
    return hit;
}

template <class Inner, class GA, class GB>
bool MirrorAgent<Inner, GA, GB>::LinearCast(const KineMatrix& poseA, const KineMatrix& poseB,
                                            const KineVec4& motionA, const KineVec4& motionB,
                                            KineContact& out, KineVec4& fraction)
{
    // Motions trade places together with the poses, so each stays with its own geometry. On a miss
    // out is not swapped, which leaves a contact from an earlier cast as it was.
    bool hit = inner.LinearCast(poseB, poseA, motionB, motionA, out, fraction);
    if (hit)
        KineContactSwapSides(out);
    return hit;
}

// The member bodies above are visible in this source file alone, so each mirror used elsewhere has
// to be instantiated here or it will not link.
template class MirrorAgent<TriangleBoxAgent, Geom, Geom>;
template class MirrorAgent<ComplexAgent, Geom, Geom>;
template class MirrorAgent<SplineAgent, Geom, SplineGeom>;

// ---- the table --------------------------------------------------------------

namespace {

Agent* CreateComplex(Geom* a, Geom* b) { return new ComplexAgent(a, b); }
Agent* CreateSpline(Geom* a, Geom* b) { return new SplineAgent(a, b); }
Agent* CreateCompound(Geom* a, Geom* b) { return new CompoundAgent(a, b); }
Agent* CreateTransformA(Geom* a, Geom* b) { return new TransformAgent(a, b, TRANSFORM_A); }
Agent* CreateTransformB(Geom* a, Geom* b) { return new TransformAgent(a, b, TRANSFORM_B); }
Agent* CreateTransformAB(Geom* a, Geom* b)
{
    return new TransformAgent(a, b, TRANSFORM_A | TRANSFORM_B);
}
Agent* CreateMirrorTriangleBox(Geom* a, Geom* b) { return new MirrorTriangleBoxAgent(a, b); }
Agent* CreateMirrorComplex(Geom* a, Geom* b) { return new MirrorComplexAgent(a, b); }
Agent* CreateMirrorSpline(Geom* a, Geom* b) { return new MirrorSplineAgent(a, b); }

// One letter a pair: - none, C convex, B box-box, T triangle-box, t mirrored
// triangle-box, X complex, x mirrored complex, S spline, s mirrored spline,
// P compound, A/Z/W transform of A, B, both.
const char* const kTable[15] = {
    "-sXXXXXXXXXXxXX",  // 0 kd terrain
    "SsSSSSSSSSSSSSS",  // 1 spline
    "xsCCTCCCxCCZxxC",  // 2 triangle
    "xsCCCCCCxCCZxxC",  // 3 convex mesh
    "xstCBCCCxCCZxxC",  // 4 box
    "xsCCCCCCxCCZxxC",  // 5 ellipsoid
    "xsCCCCCCxCCZxxC",  // 6 sphere
    "xsCCCCCCxCCZxxC",  // 7 capsule
    "xsXXXXXXPXXXxXX",  // 8 compound
    "xsCCCCCCxCCZxxC",  // 9
    "xsCCCCCCxCCZxxC",  // 10
    "xsAAAAAAxAAWxAA",  // 11 transform
    "XsXXXXXXXXXX-XX",  // 12 dynamic mesh
    "xsXXXXXXxXXZxxX",  // 13 tile map
    "xsCCCCCCxCCZxxC",  // 14 skin
};

// Turns a letter of kTable into a creator. Triangle against box is row 2, column 4, letter T; box
// against triangle is row 4, column 2, letter t, the mirrored agent. A dash yields null, as for
// two terrains or two dynamic meshes, which have no agent.
KineAgentCreator CreatorOf(char c)
{
    switch (c) {
    case 'C':
        return KineCreateConvexConvexAgent;
    case 'B':
        return KineCreateBoxBoxAgent;
    case 'T':
        return KineCreateTriangleBoxAgent;
    case 't':
        return CreateMirrorTriangleBox;
    case 'X':
        return CreateComplex;
    case 'x':
        return CreateMirrorComplex;
    case 'S':
        return CreateSpline;
    case 's':
        return CreateMirrorSpline;
    case 'P':
        return CreateCompound;
    case 'A':
        return CreateTransformA;
    case 'Z':
        return CreateTransformB;
    case 'W':
        return CreateTransformAB;
    default:
        return nullptr;
    }
}

bool g_tableDone = false;

}  // namespace

void KineAgentTable_Fill()
{
    // The row is A's kind and the column B's, so triangle against box lands at 2 * 15 + 4 = 34.
    // Code that reads the table must use the same order.
    for (int a = 0; a < 15; ++a)
        for (int b = 0; b < 15; ++b)
            KineAgentTable[a * 15 + b] = CreatorOf(kTable[a][b]);
}

void KineAgentTable_Init()
{
    // Later calls return without touching the table, so entries changed after the first call
    // survive. Calling KineAgentTable_Fill directly rewrites them all.
    if (g_tableDone)
        return;
    g_tableDone = true;
    KineAgentTable_Fill();
}
