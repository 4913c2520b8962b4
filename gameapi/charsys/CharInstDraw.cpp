/*
 * Poses a character instance and draws it, together with its attachments, through a table of
 * render services that the game installs. Evaluation picks a detail level, sizes the joint
 * buffers, blends the queued animation states from oldest to newest, builds the joint matrices and
 * then moves the attachments along. Drawing evaluates first if the instance has not been evaluated
 * in this frame, culls it, and issues one to three passes. It ends by keeping matrices and stamps,
 * from which the next frame decides whether it can draw with velocity.
 */
#include "gameapi/charsys/CharInstDraw.h"

#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharMaterials.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// With this empty table in place gRender is never null, so code here tests just the single service
// it is about to call.
const CharSysRenderServices kNoRender = {};
const CharSysRenderServices* gRender = &kNoRender;

uint32_t Frame() { return gRender->frameCounter ? gRender->frameCounter() : 0u; }
// Clamped because the result indexes viewStamps, which has kCharInstViews elements.
int32_t View() { return gRender->currentView ? std::clamp(gRender->currentView(), 0, kCharInstViews - 1) : 0; }
// Without services the view counts as the main one and velocity is not allowed, so no previous
// matrices are kept or used.
bool MainView() { return !gRender->isMainView || gRender->isMainView(); }
bool VelocityAllowed() { return gRender->velocityAllowed && gRender->velocityAllowed(); }

// A true result also means that the definition and its model resource exist, which later code
// relies on when it uses charDef. On false, out must not be read.
bool SceneOf(const CharInst* inst, int32_t lod, CharSysSceneInfo* out)
{
    return inst->charDef && inst->charDef->model.resource && gRender->scene &&
           gRender->scene(&inst->charDef->model, lod, out);
}

float* AlignedMatrices(int32_t count, size_t alignment)
{
    // A matrix is 16 floats, 64 bytes, so the size is a multiple of both alignments used here (16
    // and 32), as aligned_alloc requires. The memory is released with std::free.
    return static_cast<float*>(std::aligned_alloc(alignment, size_t(count) * 64));
}

// Takes p as a row vector with the translation in m[12] to m[14]. The arrays p and out must not
// overlap, since p is read again after out[0] is written.
void Transform(const float* p, const float* m, float* out)
{
    for (int j = 0; j < 3; ++j)
        out[j] = p[0] * m[0 * 4 + j] + p[1] * m[1 * 4 + j] + p[2] * m[2 * 4 + j] + m[12 + j];
}

// Blend-shape weight buffers {header, count, count weights}, one per layer,
// from the frame's scratch memory; null when it is exhausted.
float** BlendShapeBuffers(int32_t layers, int32_t count)
{
    if (!gRender->scratch)
        return nullptr;
    layers = std::max(layers, 1);
    auto** array = static_cast<float**>(gRender->scratch(uint32_t(sizeof(float*)) * uint32_t(layers)));
    if (!array)
        return nullptr;
    // Two 4-byte header words precede the weights, so 10 blend shapes take 48 bytes and the first
    // weight is at float index 2.
    const uint32_t bytes = 8u + 4u * uint32_t(count);
    for (int32_t i = 0; i < layers; ++i) {
        array[i] = static_cast<float*>(gRender->scratch(bytes));
        if (!array[i])
            return nullptr;
        std::memset(array[i], 0, bytes);
        reinterpret_cast<uint32_t*>(array[i])[1] = uint32_t(count);
    }
    return array;
}

// A state of kind 2 carries its animations itself and leaves frames untouched, so the caller's 0
// stays and its blend shapes are not stretched.
const void* AnimationOf(const CharAnimState* s, bool blendShape, int32_t* frames)
{
    if (s->kind == 2)
        return blendShape ? s->blendShapeAnim : s->anim;
    if (!s->entry || !gRender->animation)
        return nullptr;
    return gRender->animation(blendShape ? &s->entry->blendShape : &s->entry->animation, frames);
}

} // namespace

// Keeps the pointer, so the table must outlive its use. Null puts the empty table back; the
// returned table can be passed in again to restore it.
const CharSysRenderServices* CharSys_SetRenderServices(const CharSysRenderServices* services)
{
    const CharSysRenderServices* previous = gRender;
    gRender = services ? services : &kNoRender;
    return previous;
}

const CharSysRenderServices& CharSys_RenderServices() { return *gRender; }

// Stores the pointers as given, so matrices and layer ids must stay valid until the draw is done.
// The caller fills in materials, pass and previous matrices itself.
CharSysModelDraw CharSysModelDraw_Make(const ResourceRef* model, int32_t lod, const float* world, int32_t layerCount,
                                       const uint16_t* layerIds, const float* jointMatrices)
{
    CharSysModelDraw draw;
    draw.model = model;
    draw.lod = lod;
    draw.world = world;
    draw.layerCount = layerCount;
    draw.layerIds = layerIds;
    draw.jointMatrices = jointMatrices;
    return draw;
}

// pose points into jointMatrices and has to be cleared with it. A count of 0 makes the next
// evaluation of a model with joints allocate again.
void CharInst_FreeJointBuffers(CharInst* inst)
{
    std::free(inst->jointMatrices);
    std::free(inst->prevJointMatrices);
    inst->jointMatrices = inst->prevJointMatrices = nullptr;
    inst->pose = nullptr;
    inst->jointCount = 0;
}

// Goes through all slots whatever the counts say; deleting an empty one does nothing.
void CharInst_DeleteModifiers(CharInst* inst)
{
    for (int32_t i = 0; i < kCharInstModifiers; ++i) {
        delete inst->jointModifiers[i];
        inst->jointModifiers[i] = nullptr;
        inst->jointModifierJoints[i] = -1;
        delete inst->blendShapeModifiers[i];
        inst->blendShapeModifiers[i] = nullptr;
    }
    inst->jointModifierCount = 0;
    inst->blendShapeModifierCount = 0;
}

void CharInst_UpdateLod(CharInst* inst)
{
    if (!inst)
        return;
    // Remembers the old level before a new one is chosen, so that drawing can tell whether the
    // level changed.
    if (!MainView() && VelocityAllowed())
        inst->prevLod = inst->lod;
    inst->lod = inst->forcedLod > 0 ? inst->forcedLod : 0;
    CharSysSceneInfo scene;
    const bool loaded = SceneOf(inst, 0, &scene);
    if (loaded && inst->forcedLod < 0 && gRender->selectLod)
        inst->lod = gRender->selectLod(&inst->charDef->model, inst->world);
    // The order decides conflicts: minLod beats maxLod, and the model's chain beats both. With a
    // selected level of 4, maxLod 2, minLod 3 and a chain of 3, the level goes 2, 3, 2. The last
    // step turns the -1 of an empty chain into 0.
    inst->lod = std::min(inst->lod, inst->maxLod);
    inst->lod = std::max(inst->lod, inst->minLod);
    inst->lod = std::min(inst->lod, loaded ? scene.chainLength - 1 : 0);
    inst->lod = std::max(inst->lod, 0);
    for (CharAttachmentInst* a = inst->attachments.first; a; a = a->next)
        CharAttachmentInst_UpdateLod(a);
}

// Fills mask, which needs room for kCharMaxJoints, and returns how many joints are on. Joints
// beyond the first scene's count are on, as are those of a further level without a remap table;
// the others follow the definition's bits, where joint 70 is bit 6 of word 1.
int32_t CharInst_BuildJointMask(const CharInst* inst, const CharSysSceneInfo& scene, uint8_t* mask)
{
    const int32_t count = std::min(scene.jointCount, kCharMaxJoints);
    int32_t evaluated = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t j = scene.remap ? scene.remap[i] : i;
        bool on = (!scene.remap && inst->lod != 0) || j >= scene.firstSceneJointCount;
        if (!on && j >= 0 && j < kCharMaxJoints && inst->charDef)
            on = (inst->charDef->evaluatedJoints[j >> 6] >> (j & 63)) & 1u;
        mask[i] = on ? 1 : 0;
        evaluated += on;
    }
    return evaluated;
}

// Returns 1 only if the skeleton was sampled; blend shapes alone leave it at 0, and the caller
// then uses the rest pose.
int32_t CharAnimState_Sample(CharAnimState* s, void* context, float** buffers, int32_t layerCount,
                             const uint16_t* layerIds)
{
    int32_t sampled = 0;
    int32_t skeletonFrames = 0;
    if (s->animateSkeleton && context && gRender->sampleSkeleton)
        if (const void* anim = AnimationOf(s, false, &skeletonFrames)) {
            sampled = gRender->sampleSkeleton(context, s, anim, s->frame, s->weight) ? 1 : 0;
            s->notSampled = 0;
        }
    if (s->animateBlendShapes && buffers && gRender->sampleBlendShapes) {
        int32_t frames = 0;
        if (const void* anim = AnimationOf(s, true, &frames)) {
            float frame = s->frame;
            // Frames count from 1, so both ends are mapped onto each other: frame 11 of 21 becomes
            // 10 / 20 * 40 + 1 = 21 of 41. The tests for more than one frame also avoid a division
            // by zero.
            if (s->stretchBlendShapes && skeletonFrames > 1 && frames > 1 && frames != skeletonFrames)
                frame = (frame - 1.0f) / float(skeletonFrames - 1) * float(frames - 1) + 1.0f;
            gRender->sampleBlendShapes(s, anim, frame, s->effectiveWeight, buffers, layerCount, layerIds);
        }
    }
    return sampled;
}

void CharInst_Evaluate(CharInst* inst)
{
    if (!inst)
        return;
    // The stamp lets further draws in the same frame reuse this pose.
    inst->evalStamp = Frame();
    CharInst_UpdateLod(inst);
    CharSysSceneInfo scene;
    const bool loaded = SceneOf(inst, inst->lod, &scene);
    // The locators follow the level the pose is built for.
    if (loaded && scene.charModel)
        inst->model = scene.charModel;
    const int32_t joints = loaded ? std::min(scene.jointCount, kCharMaxJoints) : 0;
    // Buffers are kept while the joint count stays the same. If either allocation fails both are
    // dropped and the count stays 0, so the skeleton is skipped now and allocation is tried again
    // at the next evaluation.
    if (joints != int32_t(inst->jointCount)) {
        CharInst_FreeJointBuffers(inst);
        if (joints > 0) {
            inst->jointMatrices = AlignedMatrices(joints, 16);
            inst->prevJointMatrices = AlignedMatrices(joints, 32);
            if (inst->jointMatrices && inst->prevJointMatrices) {
                inst->jointCount = uint32_t(joints);
                std::memset(inst->jointMatrices, 0, size_t(joints) * 64);
            } else {
                CharInst_FreeJointBuffers(inst);
            }
        }
    }
    inst->pose = inst->jointMatrices;
    // The old buffers came from the scratch memory of an earlier frame and must not be reused.
    inst->blendShapeBuffers = nullptr;
    inst->layerCount = 0;
    // A mask of binary 101 gives layerIds {0, 2} and a layerCount of 2.
    for (int bit = 0; bit < 32; ++bit)
        if (inst->layerMask & (1u << bit))
            inst->layerIds[inst->layerCount++] = uint16_t(bit);

    // Buffers only while some queued state has a blend-shape animation; they
    // hold the model's blend-shape count.
    int32_t blendShapes = 0;
    for (CharAnimState* s = inst->stateTail; s && loaded; s = s->newer)
        if ((s->kind == 2 && s->blendShapeAnim) || (s->kind == 1 && s->entry && s->entry->blendShape.resource))
            blendShapes = std::max(blendShapes, scene.blendShapeCount);
    if (blendShapes > 0)
        inst->blendShapeBuffers = BlendShapeBuffers(inst->layerCount, blendShapes);

    uint8_t mask[kCharMaxJoints] = {};
    const int32_t evaluated = inst->jointCount ? CharInst_BuildJointMask(inst, scene, mask) : 0;
    void* context = evaluated > 0 && gRender->beginSampling
                        ? gRender->beginSampling(&inst->charDef->model, inst->lod, inst, int32_t(inst->jointCount), mask)
                        : nullptr;
    int32_t sampled = 0;
    if (context || blendShapes > 0) {
        for (CharAnimState* s = inst->stateTail; s; s = s->newer)
            sampled |= CharAnimState_Sample(s, context, inst->blendShapeBuffers, inst->layerCount, inst->layerIds);
        // The one-shot state is sampled after the queued ones and then deleted, so it counts for
        // one sampled evaluation.
        if (CharAnimState* once = inst->oneShotState) {
            sampled |= CharAnimState_Sample(once, context, inst->blendShapeBuffers, inst->layerCount, inst->layerIds);
            delete once;
            inst->oneShotState = nullptr;
        }
        for (int32_t i = 0; i < inst->blendShapeModifierCount && i < kCharInstModifiers; ++i) {
            CharInstModifier* m = inst->blendShapeModifiers[i];
            if (m && m->callback) {
                using Fn = float** (*)(uintptr_t, float**, int32_t);
                // Each callback may return a different buffer array, which the next callback and
                // the draw then use. It is handed null if scratch memory ran out.
                inst->blendShapeBuffers =
                    reinterpret_cast<Fn>(m->callback)(m->arguments[0], inst->blendShapeBuffers, inst->layerCount);
            }
        }
    }
    // Runs whether or not anything was sampled, so a modifier never lasts into a second
    // evaluation.
    CharInst_DeleteModifiers(inst);
    if (context) {
        if (sampled && gRender->buildJoints)
            gRender->buildJoints(context, mask, inst->jointMatrices, int32_t(inst->jointCount));
        else if (gRender->restPose)
            gRender->restPose(&inst->charDef->model, inst->lod, inst->jointMatrices, int32_t(inst->jointCount));
        if (gRender->endSampling)
            gRender->endSampling(context);
    }
    // Must follow the building of the joints, because an attachment takes its place from a
    // locator's joint matrix.
    for (CharAttachmentInst* a = inst->attachments.first; a; a = a->next) {
        CharAttachmentInst_UpdateMatrix(a, inst->frameTime);
        CharAttachmentInst_Evaluate(a);
    }
    inst->evaluated = 1;
}

int32_t CharInst_Draw(CharInst* inst, const float* world, const float* overrideMatrix, const float* alphaArg)
{
    if (!inst)
        return 0;
    const uint32_t frame = Frame();
    if (inst->evalStamp != frame)
        CharInst_Evaluate(inst);
    CharSysSceneInfo scene;
    // If the chosen level has no scene, the bounds of level 0 serve instead.
    if (!SceneOf(inst, inst->lod, &scene) && !SceneOf(inst, 0, &scene))
        return 0;
    const float* W = world ? world : inst->world;
    float centre[3], mid[3];
    float half[3];
    for (int i = 0; i < 3; ++i) {
        mid[i] = (scene.boundsMin[i] + scene.boundsMax[i]) * 0.5f;
        half[i] = (scene.boundsMax[i] - scene.boundsMin[i]) * 0.5f;
    }
    Transform(mid, W, centre);
    // Half the box diagonal: a box with half sizes 2, 1 and 2 gets a radius of 3.
    const float radius = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    // A culled instance returns before its view stamp is written, so the next frame does not count
    // it as drawn, and its one-time flags stay set.
    if (!inst->noZoneCull && gRender->zoneCulled && gRender->zoneCulled(centre, radius))
        return 0;

    const void* materials = nullptr;
    int32_t materialCount = 0;
    if (inst->materialOverride) {
        materials = inst->materialTable;
        materialCount = inst->materialCount;
    } else {
        CharDef_EnsureMaterialTables(inst->charDef);
        materials = inst->charDef->replacementTable;
        materialCount = 16;
    }
    const float a = alphaArg ? *alphaArg : inst->alpha;
    const bool translucent = a < 0.99f;
    float** blendShapes = nullptr;
    // W + 12 is the translation of the world matrix, so beyond layerBlendDistance the model is
    // drawn without blend shapes.
    if (inst->blendShapeBuffers && gRender->cameraDistance && gCharSysGlobals &&
        gRender->cameraDistance(W + 12) < gCharSysGlobals->layerBlendDistance)
        blendShapes = inst->blendShapeBuffers;
    const int32_t view = View();
    const bool drewLastFrame = inst->viewStamps[view] + 1 == frame;
    // The saved matrices are usable only if they describe the same thing as the current ones: the
    // same detail level, and a world matrix from the same source, either the caller's or the
    // instance's own.
    const bool velocity = VelocityAllowed() && !MainView() && !inst->snapOnce && !inst->noBlurOnce &&
                          drewLastFrame && inst->evaluated && inst->prevValid && inst->lod == inst->prevLod &&
                          (world != nullptr) == (inst->prevHadMatrix != 0);
    if (gRender->selectJoint) {
        if (inst->highlightOn && inst->highlightJoint >= 0 && inst->highlightJoint < scene.jointCount)
            gRender->selectJoint(scene.renderIndex ? scene.renderIndex[inst->highlightJoint] : 255);
        else
            gRender->selectJoint(-1);
    }
    // A highlight lasts for one draw and must be requested again for the next.
    inst->highlightOn = 0;
    inst->highlightJoint = 0;

    CharSysModelDraw draw = CharSysModelDraw_Make(&inst->charDef->model, inst->lod, W, inst->layerCount,
                                                  inst->layerIds, inst->jointMatrices);
    draw.blendShapeBuffers = blendShapes;
    draw.materials = materials;
    draw.materialCount = materialCount;
    // Draws the model and then its attachments with the same matrix, and returns the model's
    // result alone. It captures draw by reference, so fields changed between calls take effect in
    // the next pass.
    auto drawAll = [&](const float* matrix, int32_t pass, uint8_t shadowOff, uint8_t stale) {
        draw.world = matrix;
        draw.pass = pass;
        draw.shadowOff = shadowOff;
        const int32_t drawn = gRender->drawModel ? gRender->drawModel(&draw) : 0;
        for (CharAttachmentInst* at = inst->attachments.first; at; at = at->next)
            CharAttachmentInst_Draw(at, inst->layerMask, matrix, nullptr, stale, shadowOff);
        return drawn;
    };
    // Below an alpha of 0.99 the instance is drawn twice within one node: pass 0 with shadows off,
    // then pass 1 with the alpha set.
    if (translucent) {
        if (gRender->beginNode)
            gRender->beginNode();
        if (gRender->setRenderParams)
            gRender->setRenderParams(2, 0.01f);
        drawAll(W, 0, 1, !drewLastFrame);
        if (gRender->setRenderParams)
            gRender->setRenderParams(1, a);
    }
    if (velocity) {
        draw.prevWorld = inst->prevWorldMatrix;
        draw.prevJoints = inst->prevJointMatrices;
    }
    const int32_t result = drawAll(W, 1, inst->noShadow, !drewLastFrame);
    // Previous matrices belong to pass 1 only; the override pass below uses a different world
    // matrix.
    draw.prevWorld = draw.prevJoints = nullptr;
    if (translucent) {
        if (gRender->setRenderParams)
            gRender->setRenderParams(0, 0.0f);
        if (gRender->endNode)
            gRender->endNode();
    }
    if (overrideMatrix && !translucent) {
        if (gRender->beginOverride)
            gRender->beginOverride(result);
        drawAll(overrideMatrix, 2, 1, !drewLastFrame);
        if (gRender->endOverride)
            gRender->endOverride();
    }
    // Comes after the passes because it overwrites the matrices they read. A new instance first
    // drawn in frame 10 saves them in frame 11, so it can have velocity from frame 12 on.
    if (!MainView() && inst->evaluated && drewLastFrame) {
        std::memcpy(inst->prevWorldMatrix, W, sizeof inst->prevWorldMatrix);
        if (inst->jointMatrices && inst->prevJointMatrices)
            std::memcpy(inst->prevJointMatrices, inst->jointMatrices, size_t(inst->jointCount) * 64);
        inst->prevValid = 1;
    }
    inst->viewStamps[view] = frame;
    inst->prevLod = inst->lod;
    inst->prevHadMatrix = world ? 1u : 0u;
    inst->snapOnce = 0;
    inst->noBlurOnce = 0;
    return result;
}
