/*
 * Ties the scene animation player to the live start-up cutscene. Once the hooks are installed, a
 * loaded scene has its actors bound by name to the cutscene's character entries, and the draw hook
 * later follows that binding to the entry's scene, samples the actor and draws the model. The
 * binding is a raw pointer into the cutscene's character vector, so drawing first checks it
 * against the live object.
 */
#include "game/cutscenes/StartUpCutscene.h"

#include "game/cutscenes/CutsceneActors.h"
#include "game/cutscenes/CutsceneCharacters.h"
#include "game/levels/LevelLights.h"
#include "gameapi/charsys/CharSysEngine.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/cutscene/SceneObjSample.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

constexpr int32_t kMaxParts = 32;

// The entry an actor names, only while it is one of the live object's own.
StartUpCutsceneChar* EntryOf(StartUpCutscene* o, void* character)
{
    if (!o || !character)
        return nullptr;
    // Compares addresses without reading through the given pointer, so one left over from another
    // cutscene is not followed.
    for (StartUpCutsceneChar& c : o->characters)
        if (&c == character)
            return &c;
    return nullptr;
}

} // namespace

void StartUpCutscene_InstallHooks()
{
    cutSceneHooks.draw.store(StartUpCutscene_DrawChar);
    cutSceneHooks.sceneLoaded.store(StartUpCutscene_ObjectHook);
    cutSceneHooks.actorsReset.store(CutsceneAnim_ResetActors);
    cutSceneHooks.actorRedirect.store(CutsceneActor_Redirect);
    cutSceneHooks.objectEnd.store(nullptr);
    cutSceneHooks.node.store(nullptr);
}

void StartUpCutscene_ObjectHook(CutSceneData* scene) { StartUpCutscene_BindActors(gStartUpCutscene, scene); }

void StartUpCutscene_BindActors(StartUpCutscene* o, CutSceneData* scene)
{
    if (!scene || !scene->actors)
        return;
    for (uint32_t i = 0; i < scene->actorCount; ++i) {
        CutSceneActor& a = scene->actors[i];
        if (a.record)
            a.record[88] |= CU2_ACTOR_KEEP_STATE; // a puppet
        // Cleared before the search, so an actor that finds no match does not keep an entry from
        // an earlier binding.
        a.character = nullptr;
        if (!o || !a.name)
            continue;
        for (StartUpCutsceneChar& c : o->characters)
            if (c.file && RyStrICmp(c.file, a.name) == 0) {
                a.character = &c;
                break;
            }
    }
}

void StartUpCutscene_DrawChar(int32_t object, CutScenePlayer* instance, float time, int32_t)
{
    const CutSceneData* data = instance ? instance->base : nullptr;
    if (!data || !data->actors || object < 0 || uint32_t(object) >= data->actorCount)
        return;
    const CutSceneActor& actor = data->actors[object];
    const StartUpCutsceneChar* entry = EntryOf(gStartUpCutscene, actor.character);
    if (!entry || !entry->scene || !actor.record)
        return;
    const RyModel* model = CharSysEngine_Model(static_cast<const RyGScene*>(entry->scene));
    if (!model)
        return;
    if (instance->actors && !instance->actors[object].visible)
        return;
    SceneObjActorValues v;
    SceneObj_SampleActor(&actor, time, &v);
    if (v.show == 0)
        return;
    // A sampled mask of zero means none was given and the entry's own is used. A mask of 5 on a
    // model with three layers draws parts 0 and 2.
    const uint32_t mask = v.meshMask ? v.meshMask : entry->layerMask;
    int16_t parts[kMaxParts];
    int32_t count = 0;
    for (int32_t bit = 0; bit < kMaxParts && bit < model->layerCount; ++bit)
        if (mask >> bit & 1u)
            parts[count++] = static_cast<int16_t>(bit);
    if (!count)
        return;
    float* root = v.root;
    // Has to come before the lighting, which reads the position from the root's translation row.
    if (instance->state & kSceneAnimPlaced)
        RyMtxMul(root, root, instance->origin);
    Lighting_SetForPosition(root + 12, 1.0f, 0, nullptr);
    RyModelDrawBindPose(model, root, count, parts);
}
