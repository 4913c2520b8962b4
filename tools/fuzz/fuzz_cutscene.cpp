// Cut-scene images: checked at load, then bound, reset, started and blended.
#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/cutscene/SceneObjSample.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/rymaths.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Three scene path records with keys 0, 1 and 2.
CutSceneScenePaths ScenePaths(RyGScene*)
{
    static uint8_t records[3 * CU2_PATH_POINT_BYTES];
    // Only the first byte of each record, its key, is set; the rest stays zero because the array
    // is static.
    for (uint8_t k = 0; k < 3; ++k)
        records[k * CU2_PATH_POINT_BYTES] = k;
    return {records, 3};
}

} // namespace

// Loads the same image twice, first without a region and then with one, and takes each accepted
// image through binding, sampling, reset, start and blend. Both players share the same cutscene
// data, actors, events and lights. The players and their arrays are locals of one pass, so the
// event states and the blend pool are dropped before the pass ends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> image(data, data + size);
    std::vector<uint8_t> arena(size + 8192);
    uint8_t* cursor = arena.data();
    // The copy is made before the first pass, so whatever that pass changes in image does not
    // reach the second one.
    if (size)
        std::memcpy(cursor, image.data(), size);
    for (int withArena = 0; withArena < 2; ++withArena) {
        uint8_t* at = arena.data();
        CutSceneData* d = withArena ? CutScene_FromImage(at, uint32_t(size), &cursor, arena.data() + arena.size(), 0)
                                    : CutScene_FromImage(image.data(), uint32_t(size), nullptr, nullptr, 1);
        if (!d)
            continue;
        static RySpecial specials[2]{};
        specials[0].namePtr = "Hero";
        specials[1].namePtr = "Door";
        static RySceneDisplay display{};
        display.specials = specials;
        display.specialCount = 2;
        static RYMTL materials[2]{};
        static RyMaterialSet set;
        set.materials.data = materials;
        set.materials.count = set.materials.capacity = 2;
        static RyGScene scene;
        scene.displayRecord = &display;
        scene.materials = &set;
        // Installed before binding so that the callback is available when the actors are bound to
        // the scene.
        cutSceneScenePaths = ScenePaths;
        CutScene_BindActors(d, &scene);

        std::vector<CutSceneActorInstance> actors(d->actorCount);
        std::vector<CutSceneEventState> events(d->events.count);
        // Every event animates materials 1, 2 and one past the scene's set.
        CutSceneAnimationRecord animation{1, &scene, {1, 2, 3}};
        for (CutSceneEventState& e : events)
            e.record = &animation;
        // Holds at least one element so that data() can be used directly; actors and events pass
        // null when they are empty.
        std::vector<uint8_t[4]> lights(d->lightCount ? d->lightCount : 1);
        CutScenePlayer a{}, b{};
        for (CutScenePlayer* p : {&a, &b}) {
            std::memcpy(p->origin, RyMtxIdentity, sizeof p->origin);
            p->current = p->base = d;
            p->actors = actors.empty() ? nullptr : actors.data();
            p->events = events.empty() ? nullptr : events.data();
            p->lights = lights.data();
            p->blendSlot = 255;
        }
        // The actors' and the cameras' tracks before, on and past their keys.
        for (float t : {-1.0f, 1.0f, 6.5f, 1e6f}) {
            for (uint32_t i = 0; i < d->actorCount; ++i) {
                SceneObjActorValues v;
                // The second actor is taken from the other end of the list. With three actors, 0
                // is paired with 2 and 1 with itself.
                SceneObj_SampleActor(&d->actors[i], t, &v, &d->actors[d->actorCount - 1 - i], t, 0.5f);
            }
            for (uint32_t i = 0; i < d->cameraCount; ++i) {
                SceneAnimCameraLens lens{};
                SceneObj_SampleCamera(&d->cameras[i], t, &lens);
            }
        }
        std::vector<float[16]> roots(d->actorCount ? d->actorCount : 1);
        SceneObjJointOutput joints{d->actorCount, roots.data()};
        // The joint output is attached just for this sampling call and detached before the reset,
        // so the later steps run without it.
        a.jointOutput = &joints;
        SceneObj_SampleJoints(&a, 3.0f);
        a.jointOutput = nullptr;
        CutScene_Reset(&a);
        CutScene_Start(&a, 1.0f);
        // The pool is not part of either player. It is emptied here so the blend starts from a
        // known state, and again after the blend so nothing in it outlives players a and b.
        CutScene_ResetBlendPool();
        CutScene_BeginBlend(&a, &b, 0.5f, 0);
        // Has to come before CutScene_ReleaseData, since it still reads the event list inside d.
        CutScene_ReleaseEventStates(events.empty() ? nullptr : events.data(), &d->events);
        CutScene_ResetBlendPool();
        CutScene_ReleaseData(d);
    }
    return 0;
}
