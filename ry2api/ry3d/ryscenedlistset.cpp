/*
 * Builds one display-list set per scene, with a record, snapshot, header and possibly a sort entry
 * for each declared material, and registers it with the renderer. A fixed table maps scenes to
 * their sets, so a lookup is a linear scan and unmake finds what make allocated. Materials point
 * back into the set, which is why unmake has to run while they are still alive.
 */
#include "ry2api/ry3d/ryscenedlistset.h"

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "platform/foundation/system/CDebugLog.h"

#include <cstring>
#include <new>

namespace {

// Owns every array that the embedded set points into, so the whole must stay put and allocated
// while the set is registered.
struct MadeSet {
    RYDLISTSET set;
    RYMTL** materials;
    RYDLISTMTL* records;
    RYDLISTMTL** recordPtrs;
    RyDListSnapshot* snapshots;
    RyDListCmd (*headers)[4];
    uint32_t* drawn;
    RySortEntry* sorts;
};

// A null scene marks the entry as free.
struct Entry {
    const RyGScene* scene;
    MadeSet* made;
};
constexpr int kScenes = 64;
Entry gSets[kScenes];

// Also takes a half-built set: the pointers start null, and deleting null does nothing.
void Free(MadeSet* m)
{
    delete[] m->materials;
    delete[] m->records;
    delete[] m->recordPtrs;
    delete[] m->snapshots;
    delete[] m->headers;
    delete[] m->drawn;
    delete[] m->sorts;
    delete m;
}

} // namespace

bool RySceneDListSetMake(RyGScene* scene)
{
    if (!scene || RySceneDListSetOf(scene)) return false;
    RySceneDisplay* display = scene->displayRecord;
    const uint32_t declared = scene->materials && display && display->materials ? scene->materials->declaredCount : 0;
    if (declared == 0) return false;
    Entry* slot = nullptr;
    for (Entry& e : gSets)
        if (!e.scene) {
            slot = &e;
            break;
        }
    if (!slot) {
        CDebugLog::GetInstance()->Log("ry3d", kLogWarning, "scene display-list sets full: the scene is not drawn");
        return false;
    }
    const int32_t n = int32_t(declared);
    auto* m = new (std::nothrow) MadeSet{};
    if (!m) return false;
    m->materials = new (std::nothrow) RYMTL*[size_t(n)]();
    m->records = new (std::nothrow) RYDLISTMTL[size_t(n)]();
    m->recordPtrs = new (std::nothrow) RYDLISTMTL*[size_t(n)]();
    m->snapshots = new (std::nothrow) RyDListSnapshot[size_t(n)]();
    m->headers = new (std::nothrow) RyDListCmd[size_t(n)][4]();
    // One word per 32 materials, rounded up, plus one: 33 materials give 2 + 1 = 3 words.
    m->drawn = new (std::nothrow) uint32_t[size_t(n + 31) / 32 + 1]();
    m->sorts = new (std::nothrow) RySortEntry[size_t(n)]();
    if (!m->materials || !m->records || !m->recordPtrs || !m->snapshots || !m->headers || !m->drawn || !m->sorts) {
        Free(m);
        return false;
    }
    RYDLISTSET& set = m->set;
    int32_t sorts = 0;
    for (int32_t k = 0; k < n; ++k) {
        RYMTL* mtl = display->materials[k];
        m->materials[k] = mtl;
        RYDLISTMTL& r = m->records[k];
        r.slot = k;
        r.snapshot = &m->snapshots[k];
        RyDListSnapshotReset(r.snapshot);
        r.dyn_list.Reset();
        r.st_list.Reset();
        r.set = &set;
        RyDListCmd* h = m->headers[k];
        RyDListHeaderWrite(h, mtl);
        r.header = h;
        m->recordPtrs[k] = &r;
        // A material some other set already lists keeps that record.
        if (!mtl || mtl->dlistRecord) continue;
        // Entries are packed, so sorts can end below n; first keeps the material's index k for the
        // way back.
        RySortEntry& e = m->sorts[sorts++];
        e.key = RyDListSortKey(mtl);
        e.head = h;
        e.set = &set;
        e.count = 1;
        e.first = uint16_t(k);
    }
    set.materialCount = n;
    set.materials = m->materials;
    set.records = m->recordPtrs;
    set.drawn = m->drawn;
    set.sortCount = sorts;
    set.sorts = m->sorts;
    set.stateContext = &ryRenderState;
    if (!RyDListRegisterSet(&set)) {
        Free(m);
        return false;
    }
    // Done only after registration succeeds, so that a failed make leaves no material pointing at
    // freed records.
    for (int32_t i = 0; i < sorts; ++i) m->materials[m->sorts[i].first]->dlistRecord = &m->records[m->sorts[i].first];
    *slot = {scene, m};
    return true;
}

void RySceneDListSetUnmake(RyGScene* scene)
{
    if (!scene) return;
    for (Entry& e : gSets) {
        if (e.scene != scene) continue;
        MadeSet* m = e.made;
        RyDListUnregisterSet(&m->set);
        // Clears only links to this set's own records; a material listed by another set keeps its
        // link.
        for (int32_t k = 0; k < m->set.materialCount; ++k)
            if (m->materials[k] && m->materials[k]->dlistRecord == &m->records[k]) m->materials[k]->dlistRecord = nullptr;
        Free(m);
        e = {};
        return;
    }
}

RYDLISTSET* RySceneDListSetOf(const RyGScene* scene)
{
    // Without this test a null scene would match a free entry, whose made is null.
    if (!scene) return nullptr;
    for (const Entry& e : gSets)
        if (e.scene == scene) return &e.made->set;
    return nullptr;
}
