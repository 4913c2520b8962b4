/*
 * Turns a chain of knots into evenly spaced points along cubic curves, for splines placed in the
 * level editor. Each spline owns its knots and its point blocks; Recentre rebuilds the points from
 * the knots and then moves the matrix to their average. Two shared helpers create, destroy and
 * list the objects for the editor, and a knot can only be created for a spline that is already in
 * SplineHelper's list. Property writes may empty the points but do not rebuild them; that happens
 * on the created event, on SetMatrix, or when Recentre or GeneratePoints is called. The two define
 * functions at the end register the classes and their properties.
 */
#include "gameapi/scene/SplineObject.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/PlaceableClass.h"
#include "gameapi/scene/SceneNode.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/framework/ShortString.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Used twice: as the largest gap at which a curve counts as straight, and as the accepted error
// when searching for a distance.
constexpr float kFlatness = 0.01f;
// Two levels of halving, so one measurement adds up at most four chords.
constexpr int kMaxDepth = 2;
constexpr int kSearchRounds = 256;
// Smaller steps, including zero and negative ones, give one point per knot. The distance walk
// could not advance with a step of zero.
constexpr float kKnotsOnlyBelow = 0.1f;
constexpr float kDropDistance = 10.0f;

void Lerp(float* out, const float* a, const float* b, float t)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
}

float Distance(const float* a, const float* b)
{
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}

// de Casteljau at t: the left part's control points, and the right part's.
void Split(const float* p0, const float* p1, const float* p2, const float* p3, float t, float (*left)[3],
           float (*right)[3])
{
    // a, b and c come from the first round, d and e from the second, and f is the point on the
    // curve. Both parts share f, so they join without a gap.
    float a[3], b[3], c[3], d[3], e[3], f[3];
    Lerp(a, p0, p1, t);
    Lerp(b, p1, p2, t);
    Lerp(c, p2, p3, t);
    Lerp(d, a, b, t);
    Lerp(e, b, c, t);
    Lerp(f, d, e, t);
    // Either part may be null, so a caller that needs just one passes nullptr for the other.
    if (left) {
        std::memcpy(left[0], p0, sizeof left[0]);
        std::memcpy(left[1], a, sizeof a);
        std::memcpy(left[2], d, sizeof d);
        std::memcpy(left[3], f, sizeof f);
    }
    if (right) {
        std::memcpy(right[0], f, sizeof f);
        std::memcpy(right[1], e, sizeof e);
        std::memcpy(right[2], c, sizeof c);
        std::memcpy(right[3], p3, sizeof right[3]);
    }
}

// Approximates the curve's length by chords, halving until a piece is flat or the depth limit is
// reached. For (0,0,0), (0,4,0), (4,4,0), (4,0,0) the curve's middle is (2,3,0) and the chord's is
// (2,0,0), a gap of 3, so it splits. Four chords then give about 7.80, against 4 for the single
// chord.
float Measure(const float* p0, const float* p1, const float* p2, const float* p3, int depth)
{
    const float chord = Distance(p0, p3);
    if (depth >= kMaxDepth)
        return chord;
    float left[4][3], right[4][3];
    Split(p0, p1, p2, p3, 0.5f, left, right);
    float middle[3];
    Lerp(middle, p0, p3, 0.5f);
    if (Distance(middle, left[3]) < kFlatness)
        return chord;
    return Measure(left[0], left[1], left[2], left[3], depth + 1) +
           Measure(right[0], right[1], right[2], right[3], depth + 1);
}

// Row-vector point transform by an affine matrix.
void TransformPoint(float* p, const float* m)
{
    // The inputs are copied first because p is overwritten while the sums are still being formed.
    // A fourth component is left as it was.
    const float x = p[0], y = p[1], z = p[2];
    for (int k = 0; k < 3; ++k)
        p[k] = x * m[k] + y * m[4 + k] + z * m[8 + k] + m[12 + k];
}

// Transposes the 3x3 part and turns the translation back through it. This is an inverse only for
// rotation plus translation; scale would not be undone. out must not be m, because it is cleared
// before m is read.
void RigidInverse(float* out, const float* m)
{
    std::memset(out, 0, sizeof(float) * 16);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            out[4 * r + k] = m[4 * k + r];
    for (int k = 0; k < 3; ++k)
        out[12 + k] = -(m[12] * out[k] + m[13] * out[4 + k] + m[14] * out[8 + k]);
    out[15] = 1.0f;
}

// With row vectors the product applies a first and b second. The result is built in a temporary,
// so out may be the same array as a or b.
void Multiply(float* out, const float* a, const float* b)
{
    float t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * r + k] * b[4 * k + c];
            t[4 * r + c] = sum;
        }
    std::memcpy(out, t, sizeof t);
}

// Object pointers cross the editor interface as Placeable pointers in a void*. The cast must go
// back through Placeable, since casting straight to SplineObject would skip any base offset.
SplineObject* AsSpline(void* object) { return static_cast<SplineObject*>(static_cast<Placeable*>(object)); }

} // namespace

// The four points are a knot's position, its out handle, the next knot's in handle and the next
// knot's position.
float Spline_SegmentLength(const float* p0, const float* p1, const float* p2, const float* p3)
{
    return Measure(p0, p1, p2, p3, 0);
}

// Searches for the curve parameter whose left part has length d, halving the step each round. On a
// straight segment of length 8 with evenly spaced handles and d = 2, s = 0.5 measures 4, which is
// too long; s = 0.25 measures 2 and the search ends. out receives four floats.
void Spline_PointAtDistance(const float* p0, const float* p1, const float* p2, const float* p3, float d, float* out)
{
    float s = 0.5f;
    float stepSize = 0.25f;
    for (int round = 0; round < kSearchRounds; ++round) {
        float left[4][3];
        Split(p0, p1, p2, p3, s, left, nullptr);
        const float length = Measure(left[0], left[1], left[2], left[3], 0);
        if (std::fabs(length - d) <= kFlatness)
            break;
        // The steps 0.25, 0.125 and so on add up to no more than 0.5, so s stays between 0 and 1
        // whatever d is. A d longer than the curve ends near its far end.
        s += length > d ? -stepSize : stepSize;
        stepSize *= 0.5f;
    }
    // Split once more, because s may have moved since the last measurement if the rounds ran out.
    float left[4][3];
    Split(p0, p1, p2, p3, s, left, nullptr);
    out[0] = left[3][0];
    out[1] = left[3][1];
    out[2] = left[3][2];
    out[3] = 1.0f;
}

// ---- lists and blocks

template <typename T>
void SplineList<T>::Append(T* item)
{
    // Both links are overwritten, so the item must not be in another list at this point.
    item->next = nullptr;
    item->prev = last;
    (last ? last->next : first) = item;
    last = item;
    ++count;
}

// The item must belong to this very list: an item without neighbours rewrites first and last here.
// Its links are cleared, so a loop that unlinks must fetch the next item beforehand.
template <typename T>
void SplineList<T>::Unlink(T* item)
{
    (item->prev ? item->prev->next : first) = item->next;
    (item->next ? item->next->prev : last) = item->prev;
    item->next = item->prev = nullptr;
    --count;
}

// The member bodies are in this source file, so these instantiations are what other source files
// link against. A list of a new type needs its own line here.
template struct SplineList<SplineKnot>;
template struct SplineList<SplinePointBlock>;
template struct SplineList<SplineObject>;

// kind doubles as the capacity: AppendPoint compares count with it, and InvalidatePoints uses it
// to recognise generated blocks.
SplinePointBlock::SplinePointBlock(uint32_t capacity) : kind(capacity)
{
    // Sizes are multiples of 16, as the alignment asks, and a capacity of 0 still allocates one
    // point. If allocation fails, points stays null and AppendPoint checks for that.
    points = static_cast<float (*)[4]>(std::aligned_alloc(16, sizeof(float[4]) * (capacity ? capacity : 1)));
    if (points)
        std::memset(points, 0, sizeof(float[4]) * (capacity ? capacity : 1));
}

// Memory from aligned_alloc has to be released with free, not delete.
SplinePointBlock::~SplinePointBlock() { std::free(points); }

// ---- knots

void SplineKnot::GetMatrix(float* m)
{
    if (!m)
        return;
    std::memcpy(m, kIdentity, sizeof kIdentity);
    m[12] = pos[0];
    m[13] = pos[1];
    m[14] = pos[2];
}

// Takes only the translation row, as a knot has no rotation. The in and out handles are points in
// the same space as pos, so they do not follow the move, and the spline's points are not rebuilt.
void SplineKnot::SetMatrix(const float* m)
{
    if (m)
        std::memcpy(pos, m + 12, sizeof pos);
}

// Copies all four components, so p needs room for four floats.
void SplineKnot::GetPosition(float* p)
{
    if (p)
        std::memcpy(p, pos, sizeof pos);
}

void SplineKnot::SetPosition(const float* p)
{
    if (p)
        std::memcpy(pos, p, sizeof pos);
}

// ---- the spline

SplineObject::SplineObject(const EdCreationContext* context) : Placeable(context ? context->sceneSlot : -1)
{
    classId = uint8_t(SplineHelper_Get()->placeableNumber);
    std::memcpy(matrix, kIdentity, sizeof matrix);
    std::memcpy(secondMatrix, kIdentity, sizeof secondMatrix);
}

// The spline owns its blocks and knots. It does not remove itself from SplineHelper's list, so
// that has to be done before the delete.
SplineObject::~SplineObject()
{
    while (SplinePointBlock* block = blocks.first) {
        blocks.Unlink(block);
        delete block;
    }
    while (SplineKnot* knot = knots.first) {
        knots.Unlink(knot);
        delete knot;
    }
}

void SplineObject::GetMatrix(float* out)
{
    if (out)
        std::memcpy(out, matrix, sizeof matrix);
}

void SplineObject::GetPosition(float* out)
{
    if (out)
        std::memcpy(out, matrix + 12, sizeof(float) * 4);
}

// Moves only the spline's own matrix; knots and points stay put. SetMatrix is the call that
// carries them along.
void SplineObject::SetPosition(const float* in)
{
    if (!in)
        return;
    matrix[12] = in[0];
    matrix[13] = in[1];
    matrix[14] = in[2];
    matrix[15] = 1.0f;
}

void SplineObject::SetMatrix(const float* in)
{
    if (!in)
        return;
    float inverse[16], delta[16];
    // The delta must be worked out while matrix still holds the old placement. Going from (10, 0,
    // 0) to (12, 0, 0) without rotation gives a delta of (2, 0, 0), which is applied to every knot
    // and its handles.
    RigidInverse(inverse, matrix);
    Multiply(delta, inverse, in);
    for (SplineKnot* k = knots.first; k; k = k->next) {
        TransformPoint(k->pos, delta);
        TransformPoint(k->in, delta);
        TransformPoint(k->out, delta);
    }
    std::memcpy(matrix, in, sizeof matrix);
    // Replaces the translation just stored with the average of the points, if there are any, so
    // the position read back can differ from the one passed in. The rotation is kept.
    Recentre();
}

void SplineObject::SetName(const char* text)
{
    // Must come first: a knot's Spline property reads this name, so listeners told about the knots
    // below find the new one.
    Placeable::SetName(text);
    if (!gGameFramework)
        return;
    const int32_t knotClass = SceneObject_ClassNumber(KnotHelper_Get());
    for (SplineKnot* k = knots.first; k; k = k->next) {
        FrameworkEventObjectClassData named;
        named.type = kEventObjectNamed;
        named.classNumber = knotClass;
        named.object = k;
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, kEventObjectNamed, &named);
    }
}

// Appends at the end whatever the place value is; the order is only corrected by SortKnots. The
// spline owns the knot. Null params leave the knot's initial values, and a failed allocation
// returns null.
SplineKnot* SplineObject::AddKnot(const KnotParams* params)
{
    auto* knot = new (std::nothrow) SplineKnot;
    if (!knot)
        return nullptr;
    knot->spline = this;
    knots.Append(knot);
    if (params) {
        std::memcpy(knot->pos, params->pos, sizeof knot->pos);
        std::memcpy(knot->in, params->in, sizeof knot->in);
        std::memcpy(knot->out, params->out, sizeof knot->out);
        knot->place = params->place;
    }
    return knot;
}

// Looks the pointer up before using it, so a knot of another spline is ignored. The knot is
// deleted as well as unlinked.
void SplineObject::RemoveKnot(SplineKnot* knot)
{
    for (SplineKnot* k = knots.first; k; k = k->next)
        if (k == knot) {
            knots.Unlink(k);
            delete k;
            return;
        }
}

void SplineObject::SortKnots()
{
    if (knots.count < 2)
        return;
    // Insertion sort keeps knots of one place in their order.
    SplineList<SplineKnot> sorted;
    while (SplineKnot* k = knots.first) {
        knots.Unlink(k);
        SplineKnot* after = sorted.last;
        // Walks back from the tail and stops at an equal place, so equal knots keep their order.
        // For places 3, 1, 2: 3 is appended, 1 passes it to the front, and 2 passes 3 and stops
        // after 1.
        while (after && after->place > k->place)
            after = after->prev;
        // Also covers the empty list, where both are null. Past this test there is always a
        // following knot, so before can be used without a check.
        if (after == sorted.last) {
            sorted.Append(k);
            continue;
        }
        SplineKnot* before = after ? after->next : sorted.first;
        k->prev = after;
        k->next = before;
        (after ? after->next : sorted.first) = k;
        before->prev = k;
        ++sorted.count;
    }
    knots = sorted;
}

// Deletes the generated blocks but keeps the others with a count of 0, so their storage is filled
// again by AppendPoint.
void SplineObject::InvalidatePoints()
{
    for (SplinePointBlock* b = blocks.first; b;) {
        // Fetched first, because Unlink clears the links and the block may then be deleted.
        SplinePointBlock* next = b->next;
        if (b->kind == SplinePointBlock::kGenerated) {
            blocks.Unlink(b);
            delete b;
        } else {
            b->count = 0;
        }
        b = next;
    }
}

// Fills the first block that has room, so emptied blocks are used up before a new one is made. If
// memory runs out the point is dropped without an error.
void SplineObject::AppendPoint(const float* point)
{
    SplinePointBlock* block = blocks.first;
    while (block && block->count >= block->kind)
        block = block->next;
    if (!block) {
        block = new (std::nothrow) SplinePointBlock;
        if (!block || !block->points) {
            delete block;
            return;
        }
        blocks.Append(block);
    }
    std::memcpy(block->points[block->count++], point, sizeof(float) * 4);
}

void SplineObject::GeneratePoints()
{
    InvalidatePoints();
    // Changes p in place, so each point needs its own copy. With drop set and a height of 2, a y
    // of 5 becomes 5 - 10 + 2 = -3.
    auto lifted = [&](float* p) {
        if (drop)
            p[1] -= kDropDistance;
        p[1] += height;
        AppendPoint(p);
    };
    if (!knots.first)
        return;
    if (step < kKnotsOnlyBelow) {
        for (SplineKnot* k = knots.first; k; k = k->next) {
            float p[4] = {k->pos[0], k->pos[1], k->pos[2], k->pos[3]};
            lifted(p);
        }
        // Repeats the first knot so that the run ends where it began: three knots give four
        // points.
        if (closed) {
            float p[4] = {knots.first->pos[0], knots.first->pos[1], knots.first->pos[2], knots.first->pos[3]};
            lifted(p);
        }
        return;
    }
    // Distance from the start of the current segment to the next point. With a step of 3 and two
    // segments of length 10, points fall at 0, 3, 6 and 9; 12 - 10 leaves 2, so the second segment
    // has them at 2, 5 and 8. Spacing thus continues across knots.
    float carried = 0.0f;
    // Counted after the blocks were emptied, so it starts at 0 unless a pointSource is set; then
    // its count goes against the limit.
    int32_t made = PointCount();
    for (SplineKnot* k = knots.first; k; k = k->next) {
        SplineKnot* n = k->next;
        if (!n) {
            // The last knot starts a segment only in a closed spline, which runs back to the first
            // knot and needs at least two.
            if (!closed || knots.count < 2)
                break;
            n = knots.first;
        }
        const float length = Spline_SegmentLength(k->pos, k->out, n->in, n->pos);
        // The strict comparison leaves a point that falls exactly on the segment's end to the next
        // segment, where it sits at distance 0, so a shared knot is not emitted twice.
        while (carried < length && made < kSplineMaxPoints) {
            float p[4];
            Spline_PointAtDistance(k->pos, k->out, n->in, n->pos, carried, p);
            lifted(p);
            ++made;
            carried += step;
        }
        carried -= length;
    }
}

int32_t SplineObject::PointCount() const
{
    // A point source takes precedence over the spline's own blocks, here and in GetPoint, so the
    // two always agree on the range.
    if (pointSource)
        return pointSource->pointCount;
    int32_t n = 0;
    for (const SplinePointBlock* b = blocks.first; b; b = b->next)
        n += int32_t(b->count);
    return n;
}

bool SplineObject::GetPoint(int32_t index, float* out) const
{
    if (index < 0 || !out)
        return false;
    if (pointSource) {
        if (index >= pointSource->pointCount)
            return false;
        pointSource->GetPoint(index, out);
        return true;
    }
    for (const SplinePointBlock* b = blocks.first; b; b = b->next) {
        if (index < int32_t(b->count)) {
            std::memcpy(out, b->points[index], sizeof(float) * 4);
            return true;
        }
        // Makes the index relative to the next block: with counts 4 and 4, index 5 becomes entry 1
        // of the second block.
        index -= int32_t(b->count);
    }
    return false;
}

// Averages the points as stored, so height and drop are part of the centre. Without points the
// matrix is left unchanged, which also avoids a division by zero.
void SplineObject::RecomputeCentre()
{
    const int32_t n = PointCount();
    if (n <= 0)
        return;
    float sum[3] = {};
    for (int32_t i = 0; i < n; ++i) {
        float p[4];
        if (!GetPoint(i, p))
            break;
        for (int k = 0; k < 3; ++k)
            sum[k] += p[k];
    }
    for (int k = 0; k < 3; ++k)
        matrix[12 + k] = sum[k] / float(n);
    matrix[15] = 1.0f;
}

void SplineObject::Recentre()
{
    // Splines with this bit keep the points they have; only their centre is worked out again.
    if (!(spareWord & kSplineAutoCreated))
        GeneratePoints();
    RecomputeCentre();
}

// ---- the helpers

SplineHelper* SplineHelper_Get()
{
    // Created on the first call and shared from then on, so list and class record are the same for
    // all callers.
    static SplineHelper helper;
    return &helper;
}

KnotHelper* KnotHelper_Get()
{
    static KnotHelper helper;
    return &helper;
}

// Only compares addresses and never reads through the argument, so it can check a pointer not yet
// known to be a spline.
bool SplineHelper::Holds(const SplineObject* spline) const
{
    for (const SplineObject* s = splines.first; s; s = s->next)
        if (s == spline)
            return true;
    return false;
}

SplineObject* SplineHelper::Find(const void* object) const
{
    // The comparison is made on the Placeable address, the form in which CreateObject hands
    // splines out.
    for (SplineObject* s = splines.first; s && object; s = s->next)
        if (static_cast<const void*>(static_cast<Placeable*>(s)) == object)
            return s;
    return nullptr;
}

int32_t SplineHelper::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    if (type == kEventObjectCreated && event)
        ObjectCreated(*static_cast<FrameworkEventCreateData*>(event));
    return 1;
}

// CreateObject makes no points itself; they are first built here, when the creation is announced.
void SplineHelper::ObjectCreated(const FrameworkEventCreateData& event)
{
    // Other classes' objects, and splines of no list of ours, are not ours.
    if (SplineObject* spline = Find(event.object))
        spline->Recentre();
}

void SplineHelper::Listen()
{
    if (!gGameFramework)
        return;
    // The list stores listener pointers, whose address can differ from the helper's own. The
    // search prevents a second entry, so repeated calls do not deliver events twice.
    auto* self = static_cast<IFrameworkEventListener*>(this);
    for (CMListNode* node = gGameFramework->listeners.first; node; node = node->next)
        if (node->item == self)
            return;
    CMListBase::PushBack(&gGameFramework->listeners, self);
}

void* SplineHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext* context)
{
    auto* spline = new (std::nothrow) SplineObject(context);
    if (!spline)
        return nullptr;
    // Membership in this list is what makes Holds accept the spline, both for adding knots and for
    // destroying it.
    splines.Append(spline);
    return static_cast<Placeable*>(spline);
}

// A null current starts the walk at the first spline, and a null result ends it.
void* SplineHelper::NextObject(void* current, void*)
{
    SplineObject* next = current ? AsSpline(current)->next : splines.first;
    return next ? static_cast<Placeable*>(next) : nullptr;
}

void SplineHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    SplineObject* spline = object ? AsSpline(object) : nullptr;
    if (!spline || !Holds(spline))
        return;
    busy = 1;
    KnotHelper* knotHelper = KnotHelper_Get();
    FrameworkContextRecord context{1, spline->GetSceneSlot(), 0};
    while (SplineKnot* k = spline->knots.first) {
        // Sent while the knot still exists, so listeners can read it; the deletion follows below.
        if (gGameFramework)
            gGameFramework->SendDestroyEvent(k, SceneObject_ClassNumber(knotHelper), 0, 0, 0, &context);
        gLevelEditor.destroying = 1;
        knotHelper->DestroyObject(k, 0, 0, 0);
        gLevelEditor.destroying = 0;
        // KnotHelper removes a knot through its own spline pointer. If that is not this spline,
        // the knot is still first here and the loop would never end, so it is removed directly. k
        // may already be deleted and is only compared.
        if (spline->knots.first == k) // not this spline's any more
            spline->RemoveKnot(k);
    }
    // Unlinked before the delete, because the destructor does not do it and the list would keep a
    // dangling entry.
    splines.Unlink(spline);
    delete spline;
    busy = 0;
}

void SplineHelper::PropertyChanged(void* object, EdClassRecord* record, uint32_t changeFlags)
{
    if (!object || !record)
        return;
    if (record == classRecord) {
        // Only averages the existing points. If the property write has just emptied them and there
        // is no point source, the matrix stays as it is.
        AsSpline(object)->RecomputeCentre();
    } else if (record == KnotHelper_Get()->classRecord && (changeFlags & 1)) {
        // This is where a knot's place takes effect, since AddKnot only appends.
        if (SplineObject* spline = static_cast<SplineKnot*>(object)->spline)
            spline->SortKnots();
    }
}

void* KnotHelper::CreateObject(const void* parameters, int32_t, uint32_t, uint32_t, const EdCreationContext*)
{
    // The parent comes from the object stream, not from an argument. Without a current owner, or
    // with one that is not a listed spline, no knot is created.
    void* owner = EdObjectStream_CurrentOwner();
    SplineHelper* splines = SplineHelper_Get();
    SplineObject* spline = owner ? AsSpline(owner) : nullptr;
    if (!spline || !splines->Holds(spline))
        return nullptr;
    return spline->AddKnot(static_cast<const KnotParams*>(parameters));
}

void KnotHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    auto* knot = static_cast<SplineKnot*>(object);
    if (knot && knot->spline)
        knot->spline->RemoveKnot(knot);
}

void* KnotHelper::GetParentObject(void* object)
{
    SplineObject* spline = object ? static_cast<SplineKnot*>(object)->spline : nullptr;
    return spline ? static_cast<Placeable*>(spline) : nullptr;
}

// The record is filled in by Spline_DefineClass, so it is meaningful only after that has run.
EdClassRecord* KnotHelper::GetOwnerClass() { return SplineHelper_Get()->classRecord; }

// ---- property references

int32_t EdRefSpline::GetValue(void* object, int32_t typeId, void* destination, int32_t) const
{
    if (!object || !destination)
        return 0;
    SplineObject* s = AsSpline(object);
    // memberOffset serves as a selector here and not as a byte offset, so each property needs its
    // own case in both GetValue and SetValue.
    switch (memberOffset) {
    case kSplineStep:
        return WriteFloat(destination, s->step);
    case kSplineHeight:
        return WriteFloat(destination, s->height);
    case kSplineDrop:
        return WriteInt(typeId, destination, s->drop);
    case kSplineClosed:
        return WriteInt(typeId, destination, s->closed);
    default:
        return 0;
    }
}

int32_t EdRefSpline::SetValue(void* object, int32_t typeId, const void* source, int32_t)
{
    if (!object || !source)
        return 0;
    SplineObject* s = AsSpline(object);
    switch (memberOffset) {
    case kSplineStep:
    case kSplineHeight: {
        const float value = ReadFloat(typeId, source);
        // Refused before anything is stored, so the old value survives. A NaN step would pass the
        // knots-only test in GeneratePoints and end the walk after one point.
        if (!std::isfinite(value))
            return 0;
        (memberOffset == kSplineStep ? s->step : s->height) = value;
        break;
    }
    case kSplineDrop:
        s->drop = ReadInt(typeId, source) != 0 ? 1 : 0;
        break;
    case kSplineClosed:
        s->closed = ReadInt(typeId, source);
        break;
    default:
        return 0;
    }
    // Only empties the points; they stay missing until the next rebuild.
    if (SplineHelper_Get()->autoInvalidate)
        s->InvalidatePoints();
    return 1;
}

void* EdRefKnot::GetDataPtr(void* object) const
{
    // An offset with the top bit set has no storage of its own, so there is no address to give.
    if (!object || (memberOffset & 0x80000000u))
        return nullptr;
    return static_cast<char*>(object) + memberOffset;
}

int32_t EdRefKnot::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    auto* k = static_cast<SplineKnot*>(object);
    switch (memberOffset) {
    case kKnotPos:
        // Vectors always write 16 bytes whatever the limit says, so the destination must have room
        // for them. Only the text case passes the limit on.
        std::memcpy(destination, k->pos, sizeof k->pos);
        return 16;
    case kKnotIn:
        std::memcpy(destination, k->in, sizeof k->in);
        return 16;
    case kKnotOut:
        std::memcpy(destination, k->out, sizeof k->out);
        return 16;
    case kKnotSpline:
        return CopyText(k->spline ? k->spline->GetName() : nullptr, destination, limit);
    case kKnotRadius:
        return WriteFloat(destination, 0.0f);
    case kKnotLevelFile:
        return WriteInt(typeId, destination, k->spline ? k->spline->GetSceneSlot() : -1);
    default:
        return EdRef::GetValue(object, typeId, destination, limit);
    }
}

int32_t EdRefKnot::SetValue(void* object, int32_t typeId, const void* source, int32_t limit)
{
    if (!object || !source)
        return 0;
    auto* k = static_cast<SplineKnot*>(object);
    switch (memberOffset) {
    case kKnotPos: {
        const auto* v = static_cast<const float*>(source);
        k->pos[0] = v[0];
        k->pos[1] = v[1];
        k->pos[2] = v[2];
        // The fourth component is forced to 1 whatever the source holds, while In and Out below
        // copy theirs as given.
        k->pos[3] = 1.0f;
        if (k->sceneNode) {
            SceneNode* node = SceneNode::FromClassObject(k->sceneNode);
            const int32_t slot = k->spline ? k->spline->GetSceneSlot() : -1;
            // The slot is range-checked before it indexes the editor's table. A knot without a
            // spline gets -1 and skips the update, as does a node without a parent.
            if (node && node->parent && slot >= 0 && slot < kSceneSlotCount && gLevelEditor.slots[slot].container)
                SceneNode_UpdateLocal(node);
        }
        break;
    }
    case kKnotIn:
        std::memcpy(k->in, source, sizeof k->in);
        break;
    case kKnotOut:
        std::memcpy(k->out, source, sizeof k->out);
        break;
    case kKnotSpline:
    case kKnotRadius:
    case kKnotLevelFile:
        // These values are derived from the spline or fixed, so they can be read but not written.
        return 0;
    default:
        return EdRef::SetValue(object, typeId, source, limit);
    }
    if (SplineHelper_Get()->autoInvalidate && k->spline)
        k->spline->InvalidatePoints();
    return 1;
}

// ---- the classes

namespace {

// The parameter object a level stream reads before creating a knot.
KnotParams gKnotParams;

} // namespace

void Knot_DefineClass(EdClassRegistry* registry)
{
    EdClassRecord* params = EdClassRegistry_AddClass(registry, "KnotParams", nullptr, 0, nullptr, nullptr, 1.0f);
    if (params) {
        // These are real byte offsets into KnotParams, read by the plain EdRef, unlike the
        // selectors used for the knot's own properties.
        EdClass_AddProperty(params, new EdRef(registry, "RyVec", "Pos", uint32_t(offsetof(KnotParams, pos)), 0, 0));
        EdClass_AddProperty(params, new EdRef(registry, "RyVec", "In", uint32_t(offsetof(KnotParams, in)), 0, 0));
        EdClass_AddProperty(params, new EdRef(registry, "RyVec", "Out", uint32_t(offsetof(KnotParams, out)), 0, 0));
        EdClass_AddProperty(params,
                            new EdRef(registry, "Int", "SplinePlace", uint32_t(offsetof(KnotParams, place)), 0, 0));
    }
    KnotHelper* helper = KnotHelper_Get();
    EdClassRecord* record = EdClassRegistry_AddClass(registry, "Knot", helper, 0x80A0040, nullptr, "Level Editor", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    if (params) {
        record->parameterClass = params;
        // One object serves all knots. AddKnot copies the values out, so reading the next knot's
        // parameters does not change earlier ones.
        record->parameterObject = &gKnotParams;
    }
    EdClass_AddProperty(record, new EdRefKnot(registry, "VuVec", "Pos", kKnotPos, 0, 0x8));
    EdClass_AddProperty(record, new EdRefKnot(registry, "VuVec", "In", kKnotIn, 0, 0x8));
    EdClass_AddProperty(record, new EdRefKnot(registry, "VuVec", "Out", kKnotOut, 0, 0x8));
    EdClass_AddProperty(record, new EdRefKnot(registry, "String", "Spline", kKnotSpline, 32, 0x10000002));
    EdClass_AddProperty(record, new EdRefKnot(registry, "Char", "LEDFile", kKnotLevelFile, 0, 0x10000100));
    EdClass_AddProperty(record, new EdRefKnot(registry, "Float", "Radius", kKnotRadius, 0, 0x10000040));
}

void Spline_DefineClass(EdClassRegistry* registry)
{
    SplineHelper* helper = SplineHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "Spline", helper, 0x8000020, nullptr, "Level Editor.Placeable", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    EdClassRegistry_AddPlaceableHelper(registry, helper);
    // Does nothing while there is no framework, so the framework must exist by now for new splines
    // to get their points from the created event.
    helper->Listen();
    record->classFlags |= ED_CLASS_MANAGED;
    // The shared properties are added only if Placeable is already registered, so that class has
    // to be defined first.
    if (EdClassRegistry_FindClassIndex(registry, "Placeable") >= 0)
        EdClass_AddProperty(record, new EdRef(registry, "Placeable", "Placeable", 0, 0, 0));
    EdClass_AddProperty(record, new EdRefSpline(registry, "Float", "Height", kSplineHeight, 0, 0));
    EdClass_AddProperty(record, new EdRefSpline(registry, "Float", "Step", kSplineStep, 0, 0));
    EdClass_AddProperty(record, new EdRefSpline(registry, "Int", "Drop", kSplineDrop, 0, 0));
    EdClass_AddProperty(record, new EdRefSpline(registry, "Int", "Closed", kSplineClosed, 0, 0));
}
