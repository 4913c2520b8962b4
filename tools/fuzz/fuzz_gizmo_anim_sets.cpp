// A gizmo section's animation-set sub-record over arbitrary bytes, read from
// the buffered data file's memory source into a set over two named specials,
// with a callback that reads a word of its own per object.
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoFile.h"
#include "game/specials/KuboSpecial.h"
#include "game/gizmos/GizmoAnimSets.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
void ReadWord(GameAnimObj*, void*) { GizmoFile_ReadS16(); }

KuboSpecial* Add(SpecialSystem* system, const char* name, int32_t frames)
{
    auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
    object->SetName(name);
    if (frames > 0) {
        object->anim = new SceneObjectAnim;
        object->anim->owner = object;
        object->anim->frameCount = frames;
    }
    return SpecialSystem_CreateSpecial(system, object, 3);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const SpecialHooks saved = gSpecialHooks;
    gSpecialSceneClass = 3;
    SpecialSystem specials;
    SpecialSystem_Init(&specials);
    Add(&specials, "door", 40);
    Add(&specials, "post", 0);
    GameAnimSys system;
    system.specialSystem = &specials;
    {
        GameAnimSet set;
        set.system = &system;
        set.userDataSize = 16;
        std::vector<uint8_t> bytes(data, data + size);
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (BufferedDataFile_Open("sets", 0)) {
            // Half the bytes form the section window, as a gizmo section bounds its reads.
            const GizmoFileWindow outer = GizmoFile_BeginWindow(static_cast<int64_t>(size / 2 + 1));
            GizmoFile_ReadAnimSets(&set, nullptr, ReadWord, nullptr, "GizFuzz", "fuzz", 1);
            GizmoFile_EndWindow(outer);
            BufferedDataFile_Close();
        }
    }
    SpecialSystem_DeleteAll(&specials);
    gSpecialHooks = saved;
    gSpecialSceneClass = -1;
    return 0;
}
