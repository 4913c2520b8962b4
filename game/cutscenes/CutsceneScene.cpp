#include "game/cutscenes/CutscenePlay.h"

#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/cutscene/SceneAnimInstance.h"

#include <cmath>
#include <cstring>
#include <new>

// The scene file carries no frame count of its own: the last key of its
// keyed curves is the last playable frame.
float CutsceneScene_FrameCount(const CutSceneData* data)
{
    float last = 0.0f;
    if (data)
        for (uint32_t i = 0; i < data->lightCount; ++i) {
            const RyThresholdTable& t = data->lights[i].table;
            for (uint16_t k = 0; k < t.count; ++k)
                if (std::isfinite(t.thresholds[k]) && t.thresholds[k] > last)
                    last = t.thresholds[k];
        }
    return last + 1.0f;
}

bool CutsceneScene_Load(LevelCutscene* cutscene, const char* path, uint8_t** cursor, uint8_t* end)
{
    if (!cutscene || !path || !cursor || !*cursor || !end)
        return false;
    CutSceneData* data = CutScene_LoadData(path, cursor, end, 0);
    if (!data)
        return false;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + alignof(SceneAnimInstance) - 1) &
                         ~uintptr_t(alignof(SceneAnimInstance) - 1);
    if (at > reinterpret_cast<uintptr_t>(end) || reinterpret_cast<uintptr_t>(end) - at < sizeof(SceneAnimInstance)) {
        CutScene_ReleaseData(data);
        return false;
    }
    auto* instance = reinterpret_cast<SceneAnimInstance*>(at);
    std::memset(static_cast<void*>(instance), 0, sizeof *instance);
    *cursor = reinterpret_cast<uint8_t*>(at + sizeof(SceneAnimInstance));
    SceneAnim_Create(instance, CutsceneScene_FrameCount(data), cutscene->fps);
    SceneAnim_Stop(instance);
    instance->base = instance->current = data;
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
