#include "gameapi/kine/LevelKindObjects.h"

#include "gameapi/kine/KineObjects.h"
#include "physics/Entity.h"

#include <cstddef>
#include <vector>

namespace {

// Ids are never reused, so a stale id cannot reach a later object.
struct KindObjectEntry {
    int32_t id;
    int32_t sceneSlot;
    RigidObject* object;
};
std::vector<KindObjectEntry> gKindObjects;
int32_t gNextKindObjectId = 0;

// The level's kine manager deletes its objects at unload without telling
// us: an entry counts only while the slot's manager still lists the object.
bool StillHeld(const KindObjectEntry& e)
{
    KineManager* manager = KineManager_ForSlot(e.sceneSlot);
    return manager && manager->rigids.Holds(e.object);
}

KindObjectEntry* Entry(int32_t id)
{
    if (id < 0)
        return nullptr;
    for (KindObjectEntry& e : gKindObjects)
        if (e.id == id)
            return &e;
    return nullptr;
}

void Forget(KindObjectEntry* e) { gKindObjects.erase(gKindObjects.begin() + (e - gKindObjects.data())); }

} // namespace

int32_t LevelObjects_CreateKindObject(float* matrix, int32_t kind)
{
    Entity* body = RigidObject_CreateNamedBody(matrix, kind);
    if (!body || body == kNoNamedBody || !body->user)
        return -1;
    auto* object = dynamic_cast<RigidObject*>(static_cast<Placeable*>(body->user));
    if (!object)
        return -1;
    // Entries of objects their level has since destroyed go first.
    for (size_t i = gKindObjects.size(); i-- > 0;)
        if (!StillHeld(gKindObjects[i]))
            gKindObjects.erase(gKindObjects.begin() + std::ptrdiff_t(i));
    if (gNextKindObjectId == INT32_MAX)
        return -1;
    const int32_t id = gNextKindObjectId++;
    gKindObjects.push_back({id, object->GetSceneSlot(), object});
    return id;
}

RigidObject* LevelObject_Find(int32_t id)
{
    KindObjectEntry* e = Entry(id);
    if (!e)
        return nullptr;
    if (!StillHeld(*e)) {
        Forget(e);
        return nullptr;
    }
    return e->object;
}

void LevelObject_Release(int32_t id)
{
    KindObjectEntry* e = Entry(id);
    if (!e)
        return;
    const KindObjectEntry entry = *e;
    Forget(e);
    if (StillHeld(entry))
        RigidObjectHelper_Get()->DestroyObject(static_cast<Placeable*>(entry.object), 0, 0, nullptr);
}
