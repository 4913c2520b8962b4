/*
 * Answers the level editor's requests to list, count, create, destroy and describe objects. The
 * general helper walks all level containers and passes work to the class manager it finds in each,
 * remembering its container between calls. The gizmo helper works on the gizmo manager of the
 * current level instead, looked up afresh on each call, so its answers follow a change of level. A
 * placement record read from one gizmo can be handed back to create another like it.
 */
#include "game/gizmos/GizmoClassHelpers.h"

#include "game/gizmos/GizmoGroups.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"

#include <cstring>

namespace {
LevelContainer* FirstContainer()
{
    return gLevelContainerManager ? gLevelContainerManager->containers.First() : nullptr;
}
} // namespace

// A walk starts with a null object and passes back each result in turn. The container is kept in
// the helper between calls, so two walks on one helper must not be interleaved. When a container
// has no further object, the search goes on in the next one, skipping those without a manager or
// without objects.
void* KuboClassHelper::NextObject(void* current, void* argument)
{
    LevelContainer* container = current ? currentContainer : FirstContainer();
    if (current && container) {
        if (EdClassManager* m = LevelContainer_GetManager(container, managedSlot))
            if (void* next = m->NextObject(classRecord, current))
                return next;
        container = CSListHeader<LevelContainer>::Next(container);
    } else if (current) {
        return nullptr;
    }
    (void)argument;
    for (; container; container = CSListHeader<LevelContainer>::Next(container))
        if (EdClassManager* m = LevelContainer_GetManager(container, managedSlot))
            if (void* first = m->NextObject(classRecord, nullptr)) {
                // Remembered because the next call is given only the object, not the container it
                // came from.
                currentContainer = container;
                return first;
            }
    return nullptr;
}

void KuboClassHelper::DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context)
{
    WorldInfo* level = GizmoWorld_CurrentLevel();
    LevelContainer* container = level ? GizmoWorld_Container(level) : EdContainer_ForSceneSlot(-1);
    if (EdClassManager* m = LevelContainer_GetManager(container, managedSlot))
        m->DestroyObject(object, a, b, context);
}

GizmoManager* GizmoBaseHelper::Manager()
{
    return GizmoSys_GetManager(GizmoWorld_GizmoSys(GizmoWorld_CurrentLevel()), GetGizmoType());
}

int32_t GizmoBaseHelper::CountObjects(void*)
{
    GizmoManager* m = Manager();
    return m ? static_cast<int32_t>(m->gizmos.count) : 0;
}

void* GizmoBaseHelper::NextObject(void* current, void*)
{
    GizmoManager* m = Manager();
    if (!m)
        return nullptr;
    GizmoBase* g = current ? ToGizmo(current) : nullptr;
    return current ? (g ? CSListHeader<GizmoBase>::Next(g) : nullptr) : m->gizmos.First();
}

// The whole record is copied out whatever size is passed, so the caller must supply all 72 bytes.
// An empty template name places a plain gizmo, turned only by angleY; a name that is not found
// creates nothing.
void* GizmoBaseHelper::CreateObject(const void* parameters, int32_t, uint32_t, uint32_t, const EdCreationContext*)
{
    GizmoManager* m = Manager();
    WorldInfo* level = GizmoWorld_CurrentLevel();
    if (!m || !parameters)
        return nullptr;
    GizmoPlacementRecord r;
    std::memcpy(&r, parameters, sizeof r);
    char name[32];
    std::memcpy(name, r.templateName, sizeof name);
    name[31] = 0;
    // Only the low 16 bits of each angle count: 65541 becomes 5.
    const auto ax = static_cast<uint16_t>(r.angleX), ay = static_cast<uint16_t>(r.angleY),
               az = static_cast<uint16_t>(r.angleZ);
    if (!name[0]) {
        GizmoBase* g = GizmoManager::CreateGizmo(m, level, r.position, ay, r.runtime ? 1 : 0);
        if (g) {
            g->editorTag = 0;
            g->SetPosition(r.position);
        }
        return g;
    }
    GizmoBase* templateGizmo =
        GizmoWorld_FindByName(level, GetGizmoType(), name, true);
    if (!templateGizmo)
        return nullptr;
    return GizmoManager::InstanceGizmo(m, level, templateGizmo, r.position, ax, ay, az, r.groupId, 0, 0,
                                       r.runtime ? 1 : 0);
}

void GizmoBaseHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    if (GizmoManager* m = Manager())
        if (GizmoBase* g = ToGizmo(object))
            GizmoManager::DeleteGizmo(m, g, 0);
}

GizmoBase* GizmoBaseHelper::CreateTagged(void* object, uint16_t tag)
{
    GizmoBase* g = object ? ToGizmo(object) : nullptr;
    if (g)
        g->editorTag = tag;
    return g;
}

uint16_t GizmoBaseHelper::GetTag(void* object)
{
    GizmoBase* g = object ? ToGizmo(object) : nullptr;
    return g ? g->editorTag : 0;
}

// The result is the record size even when nothing was written, so it does not tell success.
// Without a group, groupId keeps what the caller had in it.
uint32_t GizmoBaseHelper::GetPlacementRecord(void* object, GizmoPlacementRecord* record)
{
    GizmoBase* g = object ? ToGizmo(object) : nullptr;
    if (!g || !record)
        return 72;
    std::memset(record->templateName, 0, sizeof record->templateName);
    if (g->templateGizmo)
        std::memcpy(record->templateName, g->templateGizmo->name, sizeof record->templateName);
    std::memcpy(record->position, g->position, sizeof record->position);
    record->angleX = g->angleX;
    record->angleY = g->angleY;
    // The third angle has no field of its own; it lives in the low 16 bits of the gizmo's flags.
    record->angleZ = g->flags & 0xFFFF;
    if (g->groupRecord)
        record->groupId = static_cast<int16_t>(g->groupRecord->id);
    record->runtime = g->IsRuntimeCreated() ? 1 : 0;
    return 72;
}
