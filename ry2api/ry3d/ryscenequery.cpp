/*
 * Answers questions about a loaded scene: a material by index, splines by name, a scene along the
 * skeleton chain, the zone around a point and whether a sphere in a zone can be seen. Most calls
 * just read; RySceneGetMtl may grow and move the material array, and RyScenePortalSetOpen changes
 * portal flags. The zone queries work on planes stored as raw words and on index ranges clamped to
 * the arrays behind them. RySceneZoneTestSphere also depends on the portal views, the camera zone
 * and ryCameraPlane being current for the frame.
 */
#include "ry2api/ry3d/ryscenequery.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rysceneposts.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>

float ryCameraPlane[4] = {0, 0, 0, 0};

namespace {

// Must stay the same mapping as the one behind RySceneNameEqual, or the search by part of a name
// and the search by full name would disagree.
unsigned char Fold(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || c >= 0xE0 ? static_cast<unsigned char>(c - 0x20) : c;
}

bool Contains(const char* name, const char* text)
{
    const size_t n = std::strlen(name), m = std::strlen(text);
    // Written as i + m <= n because n - m would wrap for a text longer than the name. An empty
    // text matches at once.
    for (size_t i = 0; i + m <= n; ++i) {
        size_t k = 0;
        while (k < m && Fold(static_cast<unsigned char>(name[i + k])) == Fold(static_cast<unsigned char>(text[k])))
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

float Word(uint32_t w)
{
    float f;
    // Copies the bits unchanged; a pointer cast would break the aliasing rules.
    std::memcpy(&f, &w, sizeof f);
    return f;
}

// Stored portal fields: plane in w0..w3, back and front zones, id, open flags.
float PortalDistance(const RyPortal& p, const float* x)
{
    return Word(p.w0) * x[0] + Word(p.w1) * x[1] + Word(p.w2) * x[2] + Word(p.w3);
}
// The signed cast turns a stored 0xFFFF into -1, the no-zone answer of RySceneFindZone.
int16_t BackZone(const RyPortal& p) { return int16_t(p.h1); }
int16_t FrontZone(const RyPortal& p) { return int16_t(p.h2); }
// Signed 8 bits, so ids run from -128 to 127 and a larger one matches no portal.
int8_t PortalId(const RyPortal& p) { return int8_t(p.b0); }

// A zone's planes and portal list, bounded by the arrays they point into.
uint32_t ZonePlaneCount(const RyPortalSet& s, const RyZone& z)
{
    if (z.firstPlane >= s.planes.count)
        return 0;
    // Subtracting avoids the overflow that firstPlane + planeCount could have. With 10 planes,
    // first 8 and count 5, two are left to test.
    const uint32_t left = s.planes.count - z.firstPlane;
    return z.planeCount < left ? z.planeCount : left;
}
uint32_t ZonePortalCount(const RyPortalSet& s, const RyZone& z)
{
    if (z.listA >= s.indexListA.count)
        return 0;
    const uint32_t left = s.indexListA.count - z.listA;
    return z.b0 < left ? z.b0 : left;
}

// Plane normals point out of the zone. A point exactly on a plane is still inside, so one on a
// shared face lies in both zones, and a zone without planes holds any point.
bool Inside(const RyPortalSet& s, const RyZone& z, const float* x)
{
    const uint32_t n = ZonePlaneCount(s, z);
    for (uint32_t i = 0; i < n; ++i) {
        const RyWords4& p = s.planes.data[z.firstPlane + i];
        if (Word(p.w[0]) * x[0] + Word(p.w[1]) * x[1] + Word(p.w[2]) * x[2] + Word(p.w[3]) > 0.0f)
            return false;
    }
    return true;
}

float Distance(const float* plane, const float* c)
{
    return plane[0] * c[0] + plane[1] * c[1] + plane[2] * c[2] + plane[3];
}

} // namespace

// Returns material i, growing the array when i lies past its end. Null means no material set, an
// index out of range, or a failed allocation. The pointer holds until a later call moves the
// storage, so callers should not keep it across calls that may grow the array.
RYMTL* RySceneGetMtl(RyGScene* scene, int32_t i)
{
    RyMaterialSet* set = scene ? scene->materials : nullptr;
    if (!set || i < 0 || uint32_t(i) >= RY_SCENE_GROW_LIMIT)
        return nullptr;
    RyArenaArray<RYMTL>& a = set->materials;
    const uint32_t n = uint32_t(i) + 1;
    if (n > a.count) {
        if (n > a.capacity || !a.data) {
            // Room for twice the need: index 9 needs 10 elements and allocates 20, so the next ten
            // cause no move.
            const uint32_t capacity = 2 * n;
            RyArena* arena = a.arena ? a.arena : &ryDefaultArena;
            auto* storage = static_cast<RYMTL*>(RyMemArenaAlloc(arena, capacity * uint32_t(sizeof(RYMTL)), 16, "RyMtl"));
            if (!storage)
                return nullptr;
            if (!arena->cursor) {
                // A heap-arena scene frees its blocks from its list.
                auto* list = static_cast<void**>(
                    RyMemAlloc(0, (scene->heapBlockCount + 1) * uint32_t(sizeof(void*)), alignof(void*), "RyGScene"));
                // Nothing in the scene has changed yet, so giving back the new block leaves the
                // old array in use.
                if (!list) {
                    RyMemFree(0, storage);
                    return nullptr;
                }
                if (scene->heapBlockCount)
                    std::memcpy(list, scene->heapBlocks, scene->heapBlockCount * sizeof(void*));
                list[scene->heapBlockCount] = storage;
                RyMemFree(0, scene->heapBlocks);
                scene->heapBlocks = list;
                ++scene->heapBlockCount;
            }
            RYMTL* before = a.data;
            if (a.count)
                std::memcpy(static_cast<void*>(storage), before, a.count * sizeof(RYMTL));
            a.data = storage;
            a.capacity = capacity;
            // Pointers into the old storage follow the move.
            auto moved = [&](RYMTL* p) { return p && p >= before && p < before + a.count ? storage + (p - before) : p; };
            // The count is still the old one here, so the range test covers just the elements that
            // moved: old base + 3 becomes new base + 3, while null and foreign pointers stay as
            // they are.
            for (uint32_t k = 0; k < a.count; ++k) {
                a.data[k].linkA = moved(a.data[k].linkA);
                a.data[k].linkB = moved(a.data[k].linkB);
            }
            if (RySceneDisplay* r = scene->displayRecord) {
                if (r->materials)
                    for (uint32_t k = 0; k < set->declaredCount; ++k)
                        r->materials[k] = moved(r->materials[k]);
                // Commands with opcode 0x80 carry a material address as a plain number and need
                // the same correction.
                for (uint32_t k = 0; k < r->commandCount; ++k)
                    if (r->commands[k].opcode == 0x80 && r->commands[k].operand)
                        r->commands[k].operand = uint64_t(uintptr_t(
                            moved(reinterpret_cast<RYMTL*>(uintptr_t(r->commands[k].operand)))));
            }
            for (uint32_t k = 0; k < scene->texAnimCount; ++k) {
                RySceneTexAnim& e = scene->texAnims[k];
                e.material = moved(e.material);
                if (e.instance)
                    e.instance->material = moved(static_cast<RYMTL*>(e.instance->material));
            }
        }
        // Fills the whole gap, not just element i, so that no element below count is left
        // uninitialised.
        for (uint32_t k = a.count; k < n; ++k) {
            std::memset(static_cast<void*>(&a.data[k]), 0, sizeof(RYMTL));
            RyMtlInit(&a.data[k]);
            a.data[k].owner = set;
        }
        a.count = n;
    }
    return &a.data[i];
}

// Gives the first spline whose full name matches without regard to case; unnamed splines are
// passed over.
RySceneSpline* RySceneFindSpline(RyGScene* scene, const char* name)
{
    if (!scene || !name)
        return nullptr;
    for (uint32_t i = 0; i < scene->splines.count; ++i) {
        RySceneSpline& s = scene->splines.data[i];
        if (s.name && RySceneNameEqual(s.name, name))
            return &s;
    }
    return nullptr;
}

// Writes at most max matches and returns how many it wrote, so a result equal to max may mean that
// more exist.
int32_t RySceneFindSplines(RyGScene* scene, const char* text, RySceneSpline** out, int32_t max)
{
    if (!scene || !text || !out || max < 1)
        return 0;
    int32_t n = 0;
    for (uint32_t i = 0; i < scene->splines.count && n < max; ++i) {
        RySceneSpline& s = scene->splines.data[i];
        if (s.name && s.name[0] && Contains(s.name, text))
            out[n++] = &s;
    }
    return n;
}

// Takes n steps along nextSkeleton. A chain that is too short gives its last scene and sets ended:
// with three scenes, n = 2 gives the third and 0, n = 5 gives the third and 1. Zero or a negative
// n gives the scene itself.
RyGScene* RyChainGetNth(RyGScene* scene, int32_t n, int* ended)
{
    if (!scene) {
        if (ended)
            *ended = 1;
        return nullptr;
    }
    RyGScene* at = scene;
    bool end = false;
    for (int32_t k = 0; k < n; ++k) {
        if (!at->nextSkeleton) {
            end = true;
            break;
        }
        at = at->nextSkeleton;
    }
    if (ended)
        *ended = end ? 1 : 0;
    return at;
}

// There is no early exit, because several portals may share an id. Opening sets bit 0 and keeps
// the other bits; closing clears the whole word.
void RyScenePortalSetOpen(RyGScene* scene, int32_t id, bool open)
{
    if (!scene)
        return;
    for (uint32_t i = 0; i < scene->portals.portals.count; ++i) {
        RyPortal& p = scene->portals.portals.data[i];
        if (PortalId(p) != id)
            continue;
        if (open)
            p.w4 |= 1;
        else
            p.w4 = 0;
    }
}

// Collects up to two zones that hold the point and, if there are two, lets the portal they share
// decide. The result is -1 when no zone holds the point or the two have no portal in common.
int32_t RySceneFindZone(const RyGScene* scene, const float* point)
{
    if (!scene || !point)
        return -1;
    const RyPortalSet& s = scene->portals;
    int32_t one = -1, two = -1, found = 0;
    for (uint32_t z = 0; z < s.zones.count; ++z) {
        if (!Inside(s, s.zones.data[z], point))
            continue;
        ++found;
        if (found == 1) {
            one = int32_t(z);
        } else if (found == 2) {
            two = int32_t(z);
            // With f0 clear in both zones two candidates are enough; otherwise the search goes on
            // for a third.
            if (!s.zones.data[one].f0 && !s.zones.data[two].f0)
                break;
        } else if (found == 3) {
            // The third zone takes the place of the lower priority, and of the second zone on a
            // tie: with priorities 1 and 5 the first is replaced. Any further zone changes
            // nothing.
            if (s.zones.data[one].priority < s.zones.data[two].priority)
                one = int32_t(z);
            else
                two = int32_t(z);
        }
    }
    if (one < 0)
        return -1;
    if (two < 0)
        return one;
    const RyZone& a = s.zones.data[one];
    const RyZone& b = s.zones.data[two];
    const uint32_t na = ZonePortalCount(s, a), nb = ZonePortalCount(s, b);
    for (uint32_t i = 0; i < na; ++i) {
        const int16_t pa = int16_t(s.indexListA.data[a.listA + i]);
        for (uint32_t k = 0; k < nb; ++k) {
            if (int16_t(s.indexListA.data[b.listA + k]) != pa)
                continue;
            if (pa < 0 || uint32_t(pa) >= s.portals.count)
                return -1;
            const RyPortal& p = s.portals.data[pa];
            // A point exactly on the portal plane counts as in front.
            return PortalDistance(p, point) >= 0.0f ? FrontZone(p) : BackZone(p);
        }
    }
    return -1;
}

// Returns 0 for not visible, 1 for no crossing found and 2 for a sphere that crosses a plane. A
// scene without portals, or the camera's own zone, gives 1 with no plane test.
int32_t RySceneZoneTestSphere(const RyGScene* scene, const float* centre, float radius, int32_t zone)
{
    if (!scene || !centre)
        return 0;
    const RyPortalSet& s = scene->portals;
    if (s.portals.count == 0 || zone == s.cameraZone)
        return 1;
    const uint32_t n = s.visibleCount < 16 ? s.visibleCount : 16;
    for (uint32_t i = 0; i < n; ++i) {
        const RyPortalView* v = s.visible[i];
        if (!v || v->zone != uint16_t(zone))
            continue;
        bool rejected = false, inside = true;
        // Planes face inward here. With radius 2, a distance of -3 rejects the sphere, 1 means it
        // crosses, and 3 leaves it fully inside.
        for (int32_t k = 0; k < v->planeCount && !rejected; ++k) {
            const float d = Distance(v->planes + 4 * k, centre);
            if (d < -radius)
                rejected = true;
            else if (d <= radius)
                inside = false;
        }
        // The same zone may be listed again through another portal, so one failed view does not
        // settle the answer.
        if (rejected)
            continue;
        const float d = Distance(ryCameraPlane, centre);
        if (d < -radius)
            continue;
        // A sphere that touches the camera plane gives 2 even when it is inside all the portal
        // planes.
        return inside && d > radius ? 1 : 2;
    }
    return 0;
}
