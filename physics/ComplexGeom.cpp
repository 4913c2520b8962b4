/*
 * Casts rays, spheres and shapes against geometry built from several parts, and works out its
 * bounds, mass and closest points. A cast moves the record into the frame of the entity, transform
 * or part, sets the matching matrix on the shared CastCollector, calls the virtual cast there and
 * puts the old matrix back. The collector's fraction shrinks as nearer hits come in, and the part
 * loops report a hit by comparing it before and after. Ray and sphere casts that a kind does not
 * override go through CollectParts, whose node list must end in FreePartList. Matrices act on row
 * vectors, so Mul(local, outer) applies local first.
 */
#include "physics/ComplexGeom.h"

#include "physics/Entity.h"
#include "physics/KineCast.h"
#include "physics/KineEngine.h"
#include "physics/KineVecOps.h"

#include <cfloat>
#include <cmath>

namespace {

using kine::ToLocalPoint;
using kine::ToLocalDir;
using kine::Mul;
using kine::InverseRigid;

// A ray record moved into the frame of matrix m.
template <class Ray>
Ray RayInto(const Ray& ray, const KineMatrix& m)
{
    // Origin and displacement are moved; other fields, such as the radius and the exclusion mask,
    // are copied as they are. A rigid matrix keeps lengths, so a fraction of the displacement
    // means the same in both frames and the collector's fraction needs no conversion.
    // ShapeRay::start is not handled here; the shape casts move it themselves.
    Ray out = ray;
    out.origin = ToLocalPoint(ray.origin, m);
    out.displacement = ToLocalDir(ray.displacement, m);
    return out;
}

// Whether a part passes a cast's filters; a part with no owner is tested on
// its own flags and group bits.
bool PartPasses(const KineRay& ray, Geom* g)
{
    // CompoundGeom::ResolveParts appends null for an index out of range, so a node may carry no
    // part.
    if (!g)
        return false;
    if (g->owner)
        return KineCastAccepts(ray, g, g->owner);
    // The low 16 bits of the mask are compared with the group bits, and one shared bit is enough
    // to reject: mask 0x0005 against group bits 0x0004 leaves 0x0004, so the part is skipped.
    return (g->flags & GEOMF_QUERYABLE) && !(ray.exclusionMask & 0xFFFFu & g->groupBits);
}

// The strict comparison counts touching boxes as overlapping: [0, 1] and [1, 2] pass. This matters
// for a ray along an axis, whose swept box has zero thickness in the other two. An inverted empty
// box (min FLT_MAX, max -FLT_MAX) fails against an ordinary box on the first axis.
bool BoxesOverlap(const KineVec4& amin, const KineVec4& amax, const KineVec4& bmin,
                  const KineVec4& bmax)
{
    for (int i = 0; i < 3; ++i)
        if (amin[i] > bmax[i] || bmin[i] > amax[i])
            return false;
    return true;
}

// Overloads on the record type let the two templates below reach the right virtual cast; a new
// kind of record needs its own overload here.
bool CastOne(Geom* g, const KineRay& ray, CastCollector& c) { return g->CastRay(ray, c); }
bool CastOne(Geom* g, const SphereRay& ray, CastCollector& c) { return g->CastSphere(ray, c); }
bool CastOne(Geom* g, const ShapeRay& ray, CastCollector& c) { return g->CastShape(ray, c); }

// Every child with the same record; true when the collector's fraction fell.
template <class Ray>
bool CastChildren(const CompoundGeom& g, const Ray& ray, CastCollector& c)
{
    // The children share one collector, so a later child sees the fraction an earlier one left.
    // Comparing with the value on entry reports a hit whichever child found it, and the children's
    // own return values are not needed.
    float before = c.fraction;
    for (int i = 0; i < g.count; ++i)
        CastOne(g.children[i], ray, c);
    return c.fraction < before;
}

// The child's cast of a record already in its frame, the collector's matrix
// carrying the local matrix meanwhile.
template <class Ray>
bool CastChild(TransformGeom* t, const Ray& local, CastCollector& c)
{
    if (!t->child)
        return false;
    // The same collector may go on to siblings of this transform, so its matrix has to be restored
    // after the cast. With nested transforms the products chain: the inner call computes
    // Mul(inner, Mul(outer, saved)).
    KineMatrix saved = c.matrix;
    c.matrix = Mul(t->local, saved);
    bool hit = CastOne(t->child, local, c);
    c.matrix = saved;
    return hit;
}

}  // namespace

// --- Geom defaults --------------------------------------------------------------

float Geom::GetMargin() { return 0.0f; }

// The default support is a single point at the origin; the feature argument stays as the caller
// set it.
void Geom::Support(const KineVec4&, KineVec4& point, int16_t&) { point = KineVec(0, 0, 0); }

// Finds the box around a turned box without transforming eight corners: the centre goes through
// the matrix, the half extents through the absolute values of its 3x3 part. Half extents 1, 1, 1
// turned 45 degrees about y become 0.707 + 0.707 = 1.414 in x and z and stay 1 in y. An inverted
// empty box has negative half extents and so comes out inverted too.
void TransformBox(const KineMatrix& m, const KineVec4& min, const KineVec4& max,
                  KineVec4& outMin, KineVec4& outMax)
{
    KineVec4 c, e;
    for (int i = 0; i < 3; ++i) {
        c[i] = (min[i] + max[i]) * 0.5f;
        e[i] = max[i] - c[i];
    }
    for (int i = 0; i < 3; ++i) {
        float wc = c.x * m.row[0][i] + c.y * m.row[1][i] + c.z * m.row[2][i] + m.row[3][i];
        float we = e.x * std::fabs(m.row[0][i]) + e.y * std::fabs(m.row[1][i]) +
                   e.z * std::fabs(m.row[2][i]);
        outMin[i] = wc - we;
        outMax[i] = wc + we;
    }
    outMin.w = outMax.w = 1.0f;
}

void Geom::GetWorldBounds(const KineMatrix& m, KineVec4& min, KineVec4& max)
{
    KineVec4 lmin, lmax;
    GetLocalBounds(lmin, lmax);
    TransformBox(m, lmin, lmax, min, max);
}

// Default ray cast for geometries that hand out parts. The box swept by the ray selects parts in
// this geometry's own frame, hence the identity matrix given to CollectParts; Mul(n->matrix,
// saved) then leads from a part's frame through this one to the caller's.
bool Geom::CastRay(const KineRay& ray, CastCollector& c)
{
    float before = c.fraction;
    KineVec4 end, min, max;
    RyVecAdd(end.Data(), ray.origin.Data(), ray.displacement.Data());
    RyVecMin(min.Data(), ray.origin.Data(), end.Data());
    RyVecMax(max.Data(), ray.origin.Data(), end.Data());
    min.w = max.w = 1.0f;
    PartNode* head = nullptr;
    CollectParts(KineIdentity(), min, max, &head, ray.exclusionMask);
    KineMatrix saved = c.matrix;
    for (PartNode* n = head; n; n = n->next) {
        if (!PartPasses(ray, n->part))
            continue;
        KineRay local = RayInto(ray, n->matrix);
        c.matrix = Mul(n->matrix, saved);
        n->part->CastRay(local, c);
    }
    c.matrix = saved;
    // Freed after the last cast, since triangles made for the query are deleted along with their
    // nodes.
    FreePartList(&head);
    return c.fraction < before;
}

// Same scheme as the ray cast, with the swept box widened by the radius: origin x 0, displacement
// x 10 and radius 2 give -2 to 12. CastSphereParts can take the record unchanged because the nodes
// were collected with the identity matrix.
bool Geom::CastSphere(const SphereRay& ray, CastCollector& c)
{
    float before = c.fraction;
    KineVec4 end, min, max;
    RyVecAdd(end.Data(), ray.origin.Data(), ray.displacement.Data());
    RyVecMin(min.Data(), ray.origin.Data(), end.Data());
    RyVecMax(max.Data(), ray.origin.Data(), end.Data());
    for (int i = 0; i < 3; ++i) {
        min[i] -= ray.radius;
        max[i] += ray.radius;
    }
    min.w = max.w = 1.0f;
    PartNode* head = nullptr;
    CollectParts(KineIdentity(), min, max, &head, ray.exclusionMask);
    CastSphereParts(head, ray, c);
    FreePartList(&head);
    return c.fraction < before;
}

// Names the lasting geometry behind a hit. Triangles made for a query carry a parent and are
// deleted by FreePartList, so a pointer to one must not outlive the part list. A triangle without
// a parent, another kind of geometry and null are returned unchanged.
Geom* KineHitGeometry(Geom* g)
{
    if (g && g->kind == GEOM_TRIANGLE) {
        Geom* parent = static_cast<TriangleGeom*>(g)->parent;
        if (parent)
            return parent;
    }
    return g;
}

// --- Part protocol ----------------------------------------------------------

void ComplexGeom::CollectParts(const KineMatrix& m, const KineVec4& min, const KineVec4& max,
                               PartNode** head, uint32_t mask)
{
    // QueryBox fills the first list with ids and ResolveParts turns them into Geom pointers in the
    // second, so the order of the two calls is fixed. Nodes are added to what *head already holds,
    // so it must start as null or a valid list, and the caller owes the list to FreePartList.
    KineLocalList<void, KINE_PART_QUERY_CAPACITY> candidates;
    KineLocalList<void, KINE_PART_QUERY_CAPACITY> parts;
    QueryBox(min, max, candidates, mask);
    ResolveParts(candidates, parts);
    for (int32_t i = 0; i < parts.count; ++i) {
        PartNode* node = KineNewRecord<PartNode>();
        node->part = static_cast<Geom*>(parts.array[i]);
        node->matrix = m;
        KineListPush(*head, node);
    }
}

// Leaves *head null, so a second call finds an empty list and does nothing. The successor is read
// before the node goes back to the pool.
void FreePartList(PartNode** head)
{
    if (!head)
        return;
    PartNode* n = *head;
    while (n) {
        PartNode* next = n->next;
        // Only triangles a mesh made for the query; a free triangle may be a
        // compound's child and lives on.
        if (n->part && n->part->kind == GEOM_TRIANGLE &&
            static_cast<TriangleGeom*>(n->part)->parent)
            delete n->part;
        KineDeleteRecord(n);
        n = next;
    }
    *head = nullptr;
}

// Casts against a list already collected, which stays with the caller to free. The tests run from
// cheap to dear: filters, then the part's box against the swept box, then the cast itself. Boxes
// are compared in the frame the node matrices lead to, so the ray must be given in that frame.
bool CastRayParts(PartNode* head, const KineRay& ray, CastCollector& c)
{
    if (!head)
        return false;
    float before = c.fraction;
    KineVec4 end, smin, smax;
    RyVecAdd(end.Data(), ray.origin.Data(), ray.displacement.Data());
    RyVecMin(smin.Data(), ray.origin.Data(), end.Data());
    RyVecMax(smax.Data(), ray.origin.Data(), end.Data());
    KineMatrix saved = c.matrix;
    for (PartNode* n = head; n; n = n->next) {
        if (!PartPasses(ray, n->part))
            continue;
        KineVec4 pmin, pmax;
        n->part->GetWorldBounds(n->matrix, pmin, pmax);
        if (!BoxesOverlap(pmin, pmax, smin, smax))
            continue;
        KineRay local = RayInto(ray, n->matrix);
        c.matrix = n->matrix;
        n->part->CastRay(local, c);
    }
    c.matrix = saved;
    return c.fraction < before;
}

// Sphere version of CastRayParts. Widening the swept box by the radius keeps parts that the centre
// line misses but the sphere touches: a centre moving along x = 0 with radius 1 still meets a part
// that starts at x = 0.8.
bool CastSphereParts(PartNode* head, const SphereRay& ray, CastCollector& c)
{
    if (!head)
        return false;
    float before = c.fraction;
    KineVec4 end, smin, smax;
    RyVecAdd(end.Data(), ray.origin.Data(), ray.displacement.Data());
    RyVecMin(smin.Data(), ray.origin.Data(), end.Data());
    RyVecMax(smax.Data(), ray.origin.Data(), end.Data());
    for (int i = 0; i < 3; ++i) {
        smin[i] -= ray.radius;
        smax[i] += ray.radius;
    }
    KineMatrix saved = c.matrix;
    for (PartNode* n = head; n; n = n->next) {
        if (!PartPasses(ray, n->part))
            continue;
        KineVec4 pmin, pmax;
        n->part->GetWorldBounds(n->matrix, pmin, pmax);
        if (!BoxesOverlap(pmin, pmax, smin, smax))
            continue;
        SphereRay local = RayInto(ray, n->matrix);
        c.matrix = n->matrix;
        n->part->CastSphere(local, c);
    }
    c.matrix = saved;
    return c.fraction < before;
}

// Once KineCastAccepts lets the pair through, the geometry is cast in its own frame, while the
// collector's matrix is extended by the entity's so that the way back to the caller's frame stays
// complete.
bool Entity::CastRay(Entity* e, const KineRay& ray, CastCollector& c)
{
    if (!e || !KineCastAccepts(ray, e->geom, e))
        return false;
    KineRay local = RayInto(ray, e->matrix);
    KineMatrix saved = c.matrix;
    c.matrix = Mul(e->matrix, saved);
    bool hit = e->geom->CastRay(local, c);
    c.matrix = saved;
    return hit;
}

bool Entity::CastShape(Entity* e, const ShapeRay& ray, CastCollector& c)
{
    if (!e || !KineCastAccepts(ray, e->geom, e))
        return false;
    ShapeRay local = RayInto(ray, e->matrix);
    // start is a full pose rather than a point, so RayInto leaves it alone. For row vectors the
    // pose comes first and the inverse of the entity's matrix second.
    local.start = Mul(ray.start, InverseRigid(e->matrix));
    KineMatrix saved = c.matrix;
    c.matrix = e->matrix;
    bool hit = e->geom->CastShape(local, c);
    c.matrix = saved;
    return hit;
}

// --- DynamicMesh --------------------------------------------------------------

DynamicMesh::DynamicMesh(const KineDynamicMeshDesc* m) : ComplexGeom(GEOM_DYNAMICMESH), mesh(m)
{
    // The count becomes zero when there is no descriptor or no position array, and a negative
    // count is raised to zero. Loops over the vertices then do nothing and the destructor finds a
    // null pointer.
    vertexCount = m && m->positions ? m->vertexCount : 0;
    if (vertexCount < 0)
        vertexCount = 0;
    if (vertexCount > 0) {
        positions = static_cast<KineVec4*>(KineAlloc(vertexCount * (int32_t)sizeof(KineVec4)));
        // Unpacks three floats a vertex: vertex 2 comes from floats 6, 7 and 8.
        for (int32_t i = 0; i < vertexCount; ++i)
            positions[i] = KineVec(m->positions[3 * i], m->positions[3 * i + 1],
                                   m->positions[3 * i + 2]);
    }
}

// KineFree is given the size of the block, so vertexCount must still hold the value used for the
// allocation.
DynamicMesh::~DynamicMesh()
{
    if (positions)
        KineFree(positions, vertexCount * (int32_t)sizeof(KineVec4));
}

// Starts from an inverted box so that the first vertex sets both ends. With no vertices the box is
// returned inverted, which has no effect when it is merged into another by fmin and fmax.
void DynamicMesh::GetLocalBounds(KineVec4& min, KineVec4& max)
{
    min = KineVec(FLT_MAX, FLT_MAX, FLT_MAX);
    max = KineVec(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int32_t i = 0; i < vertexCount; ++i)
        for (int k = 0; k < 3; ++k) {
            min[k] = std::fmin(min[k], positions[i][k]);
            max[k] = std::fmax(max[k], positions[i][k]);
        }
}

// --- SplineGeom -----------------------------------------------------------------

SplineGeom::SplineGeom(const KineSplineDesc& d) : ComplexGeom(GEOM_SPLINE)
{
    isWall = d.wall;
    int n = d.points ? d.count : 0;
    boxMin = KineVec(FLT_MAX, FLT_MAX, FLT_MAX);
    boxMax = KineVec(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    // Walks the points backwards and pushes at the front, so the list keeps the order of the
    // array: of three points, 2 goes in first and 0 last, and 0 is the head.
    for (int i = n - 1; i >= 0; --i) {
        KineSplinePoint* p = KineNewRecord<KineSplinePoint>();
        p->x = d.points[3 * i];
        p->y = d.points[3 * i + 1];
        p->z = d.points[3 * i + 2];
        p->next = points;
        points = p;
        const float* v = &p->x;
        for (int k = 0; k < 3; ++k) {
            boxMin[k] = std::fmin(boxMin[k], v[k]);
            boxMax[k] = std::fmax(boxMax[k], v[k]);
        }
    }
    // A wall's box grows by height upwards and downwards; that of a plain spline by 0.1 on all
    // sides, so a straight one along an axis still has a box with some thickness.
    if (isWall) {
        boxMin.y -= height;
        boxMax.y += height;
    } else {
        for (int k = 0; k < 3; ++k) {
            boxMin[k] -= 0.1f;
            boxMax[k] += 0.1f;
        }
    }
}

SplineGeom::~SplineGeom()
{
    while (points) {
        KineSplinePoint* next = points->next;
        KineDeleteRecord(points);
        points = next;
    }
}

// Works from the points, not from boxMin and boxMax, so a radius changed after construction is
// taken into account.
void SplineGeom::GetLocalBounds(KineVec4& min, KineVec4& max)
{
    min = KineVec(FLT_MAX, FLT_MAX, FLT_MAX);
    max = KineVec(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (KineSplinePoint* p = points; p; p = p->next) {
        const float* v = &p->x;
        for (int k = 0; k < 3; ++k) {
            min[k] = std::fmin(min[k], v[k] - radius);
            max[k] = std::fmax(max[k], v[k] + radius);
        }
    }
}

// Stands a vertical quad on the segment a-b, reaching height above and below the points, and
// writes it as two triangles; out must have room for both. They share the diagonal aLo-bHi and
// wind the same way: for a at (0,0,0) and b at (1,0,0) both normals, taken from the vertex order,
// point to -z.
void SplineGeom::MakeSegmentWall(int32_t index, const KineVec4& a, const KineVec4& b,
                                 TriangleGeom* out)
{
    KineVec4 up = KineVec(0, height, 0);
    KineVec4 aLo = KineVec(a.x, a.y - up.y, a.z), aHi = KineVec(a.x, a.y + up.y, a.z);
    KineVec4 bLo = KineVec(b.x, b.y - up.y, b.z), bHi = KineVec(b.x, b.y + up.y, b.z);
    const KineVec4 tri[2][3] = {{bLo, aLo, bHi}, {bHi, aLo, aHi}};
    for (int i = 0; i < 2; ++i) {
        TriangleGeom& t = out[i];
        for (int k = 0; k < 3; ++k)
            t.vertices[k] = tri[i][k];
        // Bit 16 tells the second triangle from the first: segment 3 gives 3 and 0x10003. The
        // index can be read back from the low 16 bits as long as it is below 0x10000.
        t.userWord = index + (i ? 0x10000 : 0);
        t.edgeCode = 0;
        // Leads KineHitGeometry back to the spline. It also makes FreePartList delete the
        // triangle, so one that lives in a plain array must stay off part lists.
        t.parent = this;
        t.SetMaterial(material);
        t.SetSurfaceTag(surfaceTag);
        t.SetGroupBits(groupBits);
        t.SetOwner(owner);
    }
}

// --- CompoundGeom ---------------------------------------------------------------

CompoundGeom::CompoundGeom(int16_t cap) : ComplexGeom(GEOM_COMPOUND)
{
    // A capacity of zero or less leaves the array unallocated, and AddChild then refuses every
    // child.
    capacity = cap > 0 ? cap : 0;
    if (capacity) {
        children = static_cast<Geom**>(KineAlloc(capacity * (int32_t)sizeof(Geom*)));
        for (int i = 0; i < capacity; ++i)
            children[i] = nullptr;
    }
}

CompoundGeom::~CompoundGeom()
{
    for (int i = 0; i < count; ++i)
        delete children[i];
    if (children)
        KineFree(children, capacity * (int32_t)sizeof(Geom*));
}

// Takes ownership on success; after false the child still belongs to the caller. The child's
// userWord is overwritten with its index. Group bits are merged upwards (0x0001 and 0x0004 give
// 0x0005), but owner, flags and query mask set earlier on the compound are not passed to the
// newcomer. Refusing null here lets the loops over children go without a check.
bool CompoundGeom::AddChild(Geom* child)
{
    if (!child || count >= capacity)
        return false;
    child->userWord = count;
    children[count++] = child;
    groupBits = (uint16_t)(groupBits | child->groupBits);
    return true;
}

Geom* CompoundGeom::GetChild(int32_t i) const
{
    return i >= 0 && i < count ? children[i] : nullptr;
}

void CompoundGeom::SetOwner(Entity* body)
{
    owner = body;
    for (int i = 0; i < count; ++i)
        children[i]->SetOwner(body);
}

void CompoundGeom::AddFlags(uint8_t bits)
{
    flags = (uint8_t)(flags | bits);
    for (int i = 0; i < count; ++i)
        children[i]->SetFlags((uint8_t)(flags | bits));
}

void CompoundGeom::SetFlags(uint8_t v)
{
    flags = v;
    for (int i = 0; i < count; ++i)
        children[i]->SetFlags(v);
}

void CompoundGeom::ClearFlags(uint8_t bits)
{
    flags = (uint8_t)(flags & ~bits);
    for (int i = 0; i < count; ++i)
        children[i]->ClearFlags(bits);
}

void CompoundGeom::SetQueryMask(uint16_t v)
{
    queryMask = v;
    for (int i = 0; i < count; ++i)
        children[i]->SetQueryMask(v);
}

// Copies in depth. The new compound has the same capacity, so the clones fit. A child whose Clone
// returns null, as SplineGeom's does, is left out, and later children then get lower indices than
// in the source.
Geom* CompoundGeom::Clone()
{
    CompoundGeom* g = new CompoundGeom(capacity);
    g->CopyBase(*this);
    for (int i = 0; i < count; ++i)
        if (Geom* c = children[i]->Clone())
            g->AddChild(c);
    return g;
}

void CompoundGeom::DebugDraw(const KineMatrix& m)
{
    for (int i = 0; i < count; ++i)
        children[i]->DebugDraw(m);
}

// Goes straight to the children instead of building the part list that Geom::CastRay would. The
// children share the compound's frame, so the record and the collector's matrix pass through
// unchanged.
bool CompoundGeom::CastRay(const KineRay& ray, CastCollector& c)
{
    return CastChildren(*this, ray, c);
}

bool CompoundGeom::CastShape(const ShapeRay& ray, CastCollector& c)
{
    return CastChildren(*this, ray, c);
}

bool CompoundGeom::CastSphere(const SphereRay& ray, CastCollector& c)
{
    return CastChildren(*this, ray, c);
}

void CompoundGeom::AddSubmerged(const KineMatrix& m, float h, KineVec4& sum, float& volume,
                                float& area)
{
    for (int i = 0; i < count; ++i)
        children[i]->AddSubmerged(m, h, sum, volume, area);
}

void CompoundGeom::GetLocalBounds(KineVec4& min, KineVec4& max)
{
    min = KineVec(FLT_MAX, FLT_MAX, FLT_MAX);
    max = KineVec(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int i = 0; i < count; ++i) {
        KineVec4 a, b;
        children[i]->GetLocalBounds(a, b);
        for (int k = 0; k < 3; ++k) {
            min[k] = std::fmin(min[k], a[k]);
            max[k] = std::fmax(max[k], b[k]);
        }
    }
}

// best starts slightly above the bound so that a child exactly at it still passes the strict
// comparison: with bound 4, a distance of 4 is below 4.001. A better child tightens the limit for
// the next. If none beats it, q is not written and the raised bound is returned.
float CompoundGeom::ClosestPoint(const KineMatrix& m, const KineVec4& p, KineVec4& q, float bound)
{
    float best = bound + 0.001f;
    for (int i = 0; i < count; ++i) {
        KineVec4 cq;
        float d = children[i]->ClosestPoint(m, p, cq, best);
        // TransformGeom returns this same literal when it has no child, so an exact comparison
        // works.
        if (d == 1.0e9f)
            return 1.0e9f;
        if (d < best) {
            best = d;
            q = cq;
        }
    }
    return best;
}

// The box is ignored and every child becomes a candidate. Its index travels in the list as an id,
// which ResolveParts unpacks.
void CompoundGeom::QueryBox(const KineVec4&, const KineVec4&, KineList<void>& candidates,
                            uint32_t)
{
    for (int i = 0; i < count; ++i)
        candidates.Append(KinePartId((uint32_t)i));
}

void CompoundGeom::ResolveParts(KineList<void>& candidates, KineList<void>& parts)
{
    for (int32_t i = 0; i < candidates.count; ++i)
        parts.Append(GetChild((int32_t)KinePartIdOf(candidates.array[i])));
}

float CompoundGeom::GetVolume()
{
    float v = 0.0f;
    for (int i = 0; i < count; ++i)
        if (children[i]->kind != GEOM_SPHERE)
            v += children[i]->GetVolume();
    return v;
}

// The inertia is that of a solid box around the children not flagged massless, not a sum of their
// own inertias. Mass 12 in a box of 2 x 4 x 6 has half sizes 1, 2 and 3 and gives 12 * (16 + 36) /
// 12 = 52 about x, 40 about y and 20 about z. When no child counts, out is not written.
void CompoundGeom::GetMassProperties(float mass, MassProperties& out)
{
    if (mass < 0.0f) {
        mass = 0.0f;
        for (int i = 0; i < count; ++i)
            mass += KineResolveMass(children[i], -1.0f);
    }
    KineVec4 min = KineVec(FLT_MAX, FLT_MAX, FLT_MAX), max = KineVec(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (children[i]->flags & GEOMF_MASSLESS)
            continue;
        KineVec4 a, b;
        children[i]->GetLocalBounds(a, b);
        for (int k = 0; k < 3; ++k) {
            min[k] = std::fmin(min[k], a[k]);
            max[k] = std::fmax(max[k], b[k]);
        }
        any = true;
    }
    if (!any)
        return;
    float hx = (max.x - min.x) * 0.5f, hy = (max.y - min.y) * 0.5f, hz = (max.z - min.z) * 0.5f;
    KineVec4 c = KineVec((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    out.mass = mass;
    out.inertia = KineMatrix{};
    out.inertia.row[0].x = mass * (4 * hy * hy + 4 * hz * hz) / 12.0f;
    out.inertia.row[1].y = mass * (4 * hz * hz + 4 * hx * hx) / 12.0f;
    out.inertia.row[2].z = mass * (4 * hx * hx + 4 * hy * hy) / 12.0f;
    MassPropertiesMoveCentre(out, c);
}

// --- TransformGeom ----------------------------------------------------------------

TransformGeom::TransformGeom(Geom* c) : Geom(GEOM_TRANSFORM), local(KineIdentity()), child(c)
{
    // These setters also write to the child, but with the values just read from it. They rely on
    // child being set already, which the initialiser list ensures.
    if (child) {
        SetMaterial(child->material);
        SetSurfaceTag(child->surfaceTag);
        SetGroupBits(child->groupBits);
        SetQueryMask(child->queryMask);
    }
}

TransformGeom::~TransformGeom() { delete child; }

// Orthonormalising takes out scale and skew, because CastShape inverts local with InverseRigid,
// which expects a rigid matrix.
void TransformGeom::SetLocalMatrix(const KineMatrix& m)
{
    local = m;
    kine::Orthonormalise(local);
}

void TransformGeom::SetOwner(Entity* body)
{
    owner = body;
    if (child)
        child->SetOwner(body);
}

// The complete flag byte goes down, not just the new bits, so wrapper and child end up with the
// same flags.
void TransformGeom::AddFlags(uint8_t bits)
{
    flags = (uint8_t)(flags | bits);
    if (child)
        child->SetFlags(flags);
}

void TransformGeom::SetFlags(uint8_t v)
{
    flags = v;
    if (child)
        child->SetFlags(v);
}

void TransformGeom::ClearFlags(uint8_t bits)
{
    flags = (uint8_t)(flags & ~bits);
    if (child)
        child->ClearFlags(bits);
}

void TransformGeom::SetMaterial(int8_t v)
{
    material = v;
    if (child)
        child->SetMaterial(v);
}

void TransformGeom::SetSurfaceTag(uint8_t v)
{
    surfaceTag = v;
    if (child)
        child->SetSurfaceTag(v);
}

void TransformGeom::SetGroupBits(uint16_t v)
{
    groupBits = v;
    if (child)
        child->SetGroupBits(v);
}

void TransformGeom::SetQueryMask(uint16_t v)
{
    queryMask = v;
    if (child)
        child->SetQueryMask(v);
}

// The constructor first takes base fields from the cloned child; CopyBase, called after it, lets
// this wrapper's own values prevail. A child that cannot be cloned gives a transform without a
// child.
Geom* TransformGeom::Clone()
{
    Geom* c = child ? child->Clone() : nullptr;
    TransformGeom* g = new TransformGeom(c);
    g->CopyBase(*this);
    g->local = local;
    return g;
}

void TransformGeom::DebugDraw(const KineMatrix& m)
{
    if (child)
        child->DebugDraw(Mul(local, m));
}

// The child's bounds under local are this geometry's own local bounds. Without a child, min and
// max keep what the caller put in.
void TransformGeom::GetLocalBounds(KineVec4& min, KineVec4& max)
{
    if (child)
        child->GetWorldBounds(local, min, max);
}

// Combining the matrices before boxing gives a tighter result than boxing twice. For a cube of
// half size 1, a local turn of 45 degrees undone by m gives 1 again, whereas a box around the
// local box would give 1.414 * 1.414 = 2.
void TransformGeom::GetWorldBounds(const KineMatrix& m, KineVec4& min, KineVec4& max)
{
    if (child)
        child->GetWorldBounds(Mul(local, m), min, max);
}

bool TransformGeom::CastRay(const KineRay& ray, CastCollector& c)
{
    return CastChild(this, RayInto(ray, local), c);
}

bool TransformGeom::CastSphere(const SphereRay& ray, CastCollector& c)
{
    return CastChild(this, RayInto(ray, local), c);
}

bool TransformGeom::CastShape(const ShapeRay& ray, CastCollector& c)
{
    ShapeRay r = RayInto(ray, local);
    r.start = Mul(ray.start, InverseRigid(local));
    return CastChild(this, r, c);
}

float TransformGeom::ClosestPoint(const KineMatrix& m, const KineVec4& p, KineVec4& q, float b)
{
    return child ? child->ClosestPoint(Mul(local, m), p, q, b) : 1.0e9f;
}

// Descends with the combined matrix, so the nodes name the child's parts and the transform itself
// does not appear in the list.
void TransformGeom::CollectParts(const KineMatrix& m, const KineVec4& min, const KineVec4& max,
                                 PartNode** head, uint32_t mask)
{
    if (child)
        child->CollectParts(Mul(local, m), min, max, head, mask);
}

float TransformGeom::GetVolume() { return child ? child->GetVolume() : 0.0f; }

void TransformGeom::GetMassProperties(float mass, MassProperties& out)
{
    if (!child)
        return;
    MassProperties t;
    t.centreOfMass = KineVec(0, 0, 0);
    child->GetMassProperties(mass, t);
    // I' = R^T I R for row vectors turned by L's rotation.
    KineMatrix rot = local, rotT, tmp, turned;
    // The translation is cleared because it must not enter the turned tensor; it acts on the
    // centre of mass below.
    rot.row[3] = KineVec(0, 0, 0, 1);
    RyMtxTranspose(rotT.Data(), rot.Data());
    KineMatrix I = t.inertia;
    // Row and column 3 are made identity so that the full 4x4 products act as 3x3 ones.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            if (r == 3 || k == 3)
                I.row[r][k] = r == k ? 1.0f : 0.0f;
    RyMtxMulFull(tmp.Data(), rotT.Data(), I.Data());
    RyMtxMulFull(turned.Data(), tmp.Data(), rot.Data());
    t.inertia = turned;
    KineVec4 c = t.centreOfMass;
    // With w at 1 the translation row takes effect: a centre at (0,0,0) under a local shift of
    // (5,0,0) becomes (5,0,0).
    c.w = 1.0f;
    RyVecMtxMul(t.centreOfMass.Data(), c.Data(), local.Data());
    t.centreOfMass.w = 1.0f;
    MassPropertiesAdd(out, t);
}

void TransformGeom::AddSubmerged(const KineMatrix& m, float h, KineVec4& sum, float& volume,
                                 float& area)
{
    if (child)
        child->AddSubmerged(Mul(local, m), h, sum, volume, area);
}
