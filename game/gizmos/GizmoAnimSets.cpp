#include "game/gizmos/GizmoAnimSets.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoFile.h"
#include "game/specials/KuboSpecial.h"

#include <cstddef>
#include <vector>

void GizmoFile_WriteAnimSets(GameAnimSet* set, GizmoAnimSetCallback callback, void* argument)
{
    GizmoFile_WriteU8(3);
    if (!set) {
        GizmoFile_WriteU8(0);
        return;
    }
    std::vector<GameAnimObj*> objects;
    for (GameAnimObj* o = set->objects; o; o = o->next)
        objects.push_back(o);
    // The count byte is the set's own; never write more entries than it says,
    // nor promise more than the list holds.
    const size_t n = objects.size() < set->objectCount ? objects.size() : set->objectCount;
    GizmoFile_WriteU8(static_cast<uint8_t>(n));
    for (size_t i = n; i-- > 0;) {
        GameAnimObj* o = objects[i];
        const char* name = o->special ? o->special->Name() : nullptr;
        GizmoFile_WriteAnimSetEntry(name, o->startFrame, o->endFrame, o->flags & 0xFFFFu);
        // The reader hands only named entries to its callback: an unnamed one
        // carries no data of the owner's, or every entry after it would be misread.
        if (o->userData && callback && name && name[0])
            callback(o, argument);
    }
}

bool GizmoFile_ReadAnimSets(GameAnimSet* set, WorldInfo*, GizmoAnimSetCallback callback, void* argument,
                            const char* typeName, const char* gizmoName, int32_t flag)
{
    uint8_t version = 0, count = 0;
    bool whole = GizmoFile_ReadAnimSetHeader(&version, &count);
    for (int32_t i = 0; whole && i < count; ++i) {
        GizmoAnimSetEntry e;
        if (!GizmoFile_ReadAnimSetEntry(version, &e)) {
            whole = false;
            break;
        }
        if (e.length == 0)
            continue;
        GameAnimObj* object = GameAnimObj_CreateByName(set, e.name, e.start, e.end, 0, flag);
        if (object)
            object->flags = (object->flags & 0xFFFF0000u) | (e.flags & 0xFFFFu);
        else
            GizmoFile_ReportMissing(e.name, typeName, gizmoName);
        if (callback)
            callback(object, argument);
        whole = !GizmoFile_Overrun();
    }
    GameAnimSet_RecomputeLengths(set);
    return whole;
}
