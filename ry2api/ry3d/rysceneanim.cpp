/*
 * Switches the playing flags of a scene's animation groups. The four calls share one selector,
 * which takes a single group when the index is not negative and otherwise matches by id. Only a
 * start also sets the group's time to 0. A missing scene or table, or a table version below 4,
 * turns a call into a no-op.
 */
#include "ry2api/ry3d/rysceneanim.h"

namespace {

template <typename Fn>
void ForGroups(RyScene* scene, int32_t id, int32_t index, Fn fn)
{
    RySceneAnimTable* table = scene ? scene->animTable : nullptr;
    if (!table || table->version < 4 || !table->groups) return;
    if (index >= 0) {
        if (index < table->groupCount) fn(table->groups[index]);
        return;
    }
    for (int32_t i = 0; i < table->groupCount; ++i)
        if (id == RY_SCENE_ANIM_ALL || table->groups[i].id == id) fn(table->groups[i]);
}

void SetPlaying(RySceneAnimGroup& g, uint8_t on)
{
    if (!g.items) return;
    for (int32_t i = 0; i < g.itemCount; ++i) g.items[i].playing = on;
}

} // namespace

void RySceneAnimStart(RyScene* scene, int32_t id, int32_t index)
{
    ForGroups(scene, id, index, [](RySceneAnimGroup& g) {
        // An empty group keeps its time.
        if (g.itemCount <= 0) return;
        g.time = 0.0f;
        SetPlaying(g, 1);
    });
}

void RySceneAnimStop(RyScene* scene, int32_t id, int32_t index)
{
    ForGroups(scene, id, index, [](RySceneAnimGroup& g) { SetPlaying(g, 0); });
}

void RySceneAnimPause(RyScene* scene, int32_t id, int32_t index)
{
    ForGroups(scene, id, index, [](RySceneAnimGroup& g) { SetPlaying(g, 0); });
}

void RySceneAnimUnpause(RyScene* scene, int32_t id, int32_t index)
{
    ForGroups(scene, id, index, [](RySceneAnimGroup& g) { SetPlaying(g, 1); });
}
