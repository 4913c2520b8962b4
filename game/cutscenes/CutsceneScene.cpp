#include "game/cutscenes/CutscenePlay.h"

#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/cutscene/SceneObjSample.h"
#include "gameapi/framework/FrameworkListOps.h"
#include "gameapi/levels/LevelEditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The scene table's name of a scene file's animation: the file name cut
// after its last '\\' and before its first '.', then "CUT". A name another
// instance's slot holds gets the first free number after it: the table hands
// a named add the slot of that name, and two instances sharing one slot
// would each remove it, the second when it may hold another level's scene.
bool SlotName(const char* path, char* out, size_t size)
{
    const char* base = std::strrchr(path, '\\');
    base = base ? base + 1 : path;
    const char* dot = std::strchr(base, '.');
    const int n = int(dot ? size_t(dot - base) : std::strlen(base));
    if (n <= 0 || std::snprintf(out, size, "%.*sCUT", n, base) >= int(size))
        return false;
    for (int k = 1; SceneTable_FindByName(&gLevelEditor, out) >= 0; ++k)
        if (k > kSceneSlotCount || std::snprintf(out, size, "%.*sCUT%d", n, base, k) >= int(size))
            return false;
    return true;
}

} // namespace

int32_t CutsceneScene_AddToSceneTable(SceneAnimInstance* instance, const char* path)
{
    char name[kSceneNameBytes];
    if (!instance || !path || !SlotName(path, name, sizeof name))
        return -1;
    SceneAddRequest add;
    add.name = name;
    add.path = path;
    add.animation = instance;
    add.flags = kSceneSlotActive | kSceneSlotVisible;
    instance->sceneSlot = SceneTable_AddScene(&gLevelEditor, &add);
    return instance->sceneSlot;
}

namespace {

// The frame of a track block's last key (keys are in frame order; the load checked the block).
float LastKey(const uint8_t* tracks, uint32_t keyBytes)
{
    if (!tracks)
        return 0.0f;
    uint32_t count;
    std::memcpy(&count, tracks, 4);
    float frame = 0.0f;
    if (count)
        std::memcpy(&frame, tracks + kActorTrackHeader + (count - 1) * keyBytes, 4);
    return std::isfinite(frame) ? frame : 0.0f;
}

} // namespace

// The scene file carries no frame count of its own: the last key of its
// light curves and of its actors' and cameras' tracks is the last playable frame.
float CutsceneScene_FrameCount(const CutSceneData* data)
{
    float last = 0.0f;
    if (!data)
        return 1.0f;
    for (uint32_t i = 0; i < data->lightCount; ++i) {
        const RyThresholdTable& t = data->lights[i].table;
        for (uint16_t k = 0; k < t.count; ++k)
            if (std::isfinite(t.thresholds[k]) && t.thresholds[k] > last)
                last = t.thresholds[k];
    }
    for (uint32_t i = 0; data->actors && i < data->actorCount; ++i)
        last = std::fmax(last, LastKey(data->actors[i].tracks, kActorTrackKeyBytes));
    for (uint32_t i = 0; data->cameras && i < data->cameraCount; ++i)
        last = std::fmax(last, LastKey(data->cameras[i].tracks, kCameraTrackKeyBytes));
    return last + 1.0f;
}

SceneAnimInstance* CutsceneScene_LoadInstance(const char* path, float fps, uint8_t** cursor, uint8_t* end,
                                              CutSceneData** dataOut)
{
    if (dataOut)
        *dataOut = nullptr;
    if (!path || !cursor || !*cursor || !end)
        return nullptr;
    CutSceneData* data = CutScene_LoadData(path, cursor, end, 0);
    if (!data)
        return nullptr;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + alignof(SceneAnimInstance) - 1) &
                         ~uintptr_t(alignof(SceneAnimInstance) - 1);
    if (at > reinterpret_cast<uintptr_t>(end) || reinterpret_cast<uintptr_t>(end) - at < sizeof(SceneAnimInstance)) {
        CutScene_ReleaseData(data);
        return nullptr;
    }
    auto* instance = reinterpret_cast<SceneAnimInstance*>(at);
    std::memset(static_cast<void*>(instance), 0, sizeof *instance);
    *cursor = reinterpret_cast<uint8_t*>(at + sizeof(SceneAnimInstance));
    SceneAnim_Create(instance, CutsceneScene_FrameCount(data), fps);
    SceneAnim_Stop(instance);
    instance->base = instance->current = data;
    CutsceneScene_AddToSceneTable(instance, path);
    if (dataOut)
        *dataOut = data;
    return instance;
}

bool CutsceneScene_Load(LevelCutscene* cutscene, const char* path, uint8_t** cursor, uint8_t* end)
{
    if (!cutscene)
        return false;
    CutSceneData* data = nullptr;
    SceneAnimInstance* instance = CutsceneScene_LoadInstance(path, cutscene->fps, cursor, end, &data);
    if (!instance)
        return false;
    cutscene->scene = data;
    cutscene->instance = instance;
    return true;
}

void CutsceneScene_Destroy(LevelCutscene* cutscene)
{
    if (!cutscene || !cutscene->scene)
        return;
    CutScene_ReleaseData(static_cast<CutSceneData*>(cutscene->scene));
    cutscene->scene = nullptr;
}
