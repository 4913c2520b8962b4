/*
 * Creates the things attached to a character's points, places them, picks their detail level,
 * poses and draws them. Kind 0 is an object driven through an installable service table, kind 1 a
 * model drawn through the render services. The instance's list owns the attachments, and its slot
 * array finds them by point, so both must change together. Each update feeds the next: the world
 * matrix serves the level choice, the level serves the pose, and drawing uses all three.
 */
#include "gameapi/charsys/CharAttachmentInst.h"

#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "ry2api/ry3d/ryanimjoints.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

const CharSysObjectServices kNoObjects = {};
// Never null: with no services installed it points at the empty table, so callers only test the
// single function they need.
const CharSysObjectServices* gObjects = &kNoObjects;

bool ValidPoint(const CharInst* inst, int32_t point)
{
    return inst && point >= 0 && point < inst->attachmentSlotCount && inst->attachmentSlots;
}

// Returns null for an invalid point or when memory runs out. The result is not yet in the
// instance's list or slots; without an offset the matrix keeps its default.
CharAttachmentInst* Make(CharInst* inst, int32_t point, int32_t locator, int32_t layer, const float* offset)
{
    if (!ValidPoint(inst, point))
        return nullptr;
    auto* a = new (std::nothrow) CharAttachmentInst;
    if (!a)
        return nullptr;
    a->owner = inst;
    a->point = point;
    a->locator = locator;
    a->layer = layer;
    if (offset)
        std::memcpy(a->offsetMatrix, offset, sizeof a->offsetMatrix);
    return a;
}

} // namespace

// Keeps the pointer, not a copy, so the table must outlive its use. The returned table can be
// passed back later to restore it.
const CharSysObjectServices* CharSys_SetObjectServices(const CharSysObjectServices* services)
{
    const CharSysObjectServices* previous = gObjects;
    gObjects = services ? services : &kNoObjects;
    return previous;
}

// Computes a times b for row vectors, so a is applied first and the translation sits in elements
// 12 to 14. The result is built in r, which lets out be the same array as a or b.
void CharSys_MatrixMultiply(const float* a, const float* b, float* out)
{
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4 + 0] * b[0 * 4 + j] + a[i * 4 + 1] * b[1 * 4 + j] + a[i * 4 + 2] * b[2 * 4 + j] +
                           a[i * 4 + 3] * b[3 * 4 + j];
    std::memcpy(out, r, sizeof r);
}

// Chains offset, then locator, then world. The locator step is left out when the model is not
// skinned, there is no pose or the index is out of range, and the offset then applies straight to
// the world matrix.
void CharInst_LocatorMatrix(const CharInst* inst, int32_t locator, const float* offset, const float* world,
                            float* out)
{
    float m[16];
    std::memcpy(m, offset, sizeof m);
    const CharModel* model = inst->model;
    if (inst->alternateModel >= 0 && inst->alternateModels)
        model = inst->alternateModels[inst->alternateModel];
    // The limit of 256 guards the cast to uint8_t below, where 256 would turn into locator 0.
    if (model && model->kind == kCharModelSkinned && locator >= 0 && uint32_t(locator) < model->locatorCount &&
        locator < 256 && model->locators && inst->pose) {
        float at[16];
        RyLocatorGetMatrix(model->locators, model->locatorCount, uint8_t(locator), inst->pose, inst->jointCount, at);
        CharSys_MatrixMultiply(m, at, m);
    }
    CharSys_MatrixMultiply(m, world, out);
}

// Only a kind 0 object is owned and destroyed; a model is borrowed.
CharAttachmentInst::~CharAttachmentInst()
{
    if (kind == 0 && object && gObjects->destroy)
        gObjects->destroy(object);
    delete[] jointMatrices;
}

CharAttachmentInst* CharAttachmentInst_CreateObject(CharInst* inst, int32_t point, void* object, int32_t locator,
                                                    int32_t layer, const float* offset)
{
    CharAttachmentInst* a = Make(inst, point, locator, layer, offset);
    if (!a)
        return nullptr;
    a->kind = 0;
    // From here the attachment owns the object, and its destructor hands it to destroy.
    a->object = object;
    if (object && gObjects->start)
        gObjects->start(object, inst->noZoneCull);
    CharAttachmentInst_UpdateMatrix(a, 0.0f);
    CharInst_AddAttachment(inst, a);
    return a;
}

// Keeps the pointer to the model reference, so the reference must outlive the attachment. For one
// made from a definition it points into that definition.
CharAttachmentInst* CharAttachmentInst_CreateModel(CharInst* inst, int32_t point, const ResourceRef* model,
                                                   int32_t locator, int32_t layer, const float* offset)
{
    CharAttachmentInst* a = Make(inst, point, locator, layer, offset);
    if (!a)
        return nullptr;
    a->kind = 1;
    a->model = model;
    CharSysSceneInfo scene;
    const auto& render = CharSys_RenderServices();
    // One bit per layer: 3 layers give (1 << 3) - 1 = 0x7. From 32 on all bits are set directly,
    // since shifting a 32-bit value by 32 is undefined.
    if (model && render.scene && render.scene(model, 0, &scene))
        a->layerMask = scene.layerCount >= 32 ? ~0u : (1u << std::max(0, scene.layerCount)) - 1u;
    // The order matters: the level choice reads the world matrix, and the pose is built for the
    // chosen level.
    CharAttachmentInst_UpdateMatrix(a, 0.0f);
    CharAttachmentInst_UpdateLod(a);
    CharAttachmentInst_Evaluate(a);
    CharInst_AddAttachment(inst, a);
    return a;
}

// The point is checked before anything is instantiated, so no object is made that has no slot to
// go to. A locator of -1 means nothing is created.
CharAttachmentInst* CharAttachmentInst_CreateFromDef(CharInst* inst, const CharAttachment* d)
{
    if (!inst || !d || !ValidPoint(inst, d->index) || d->locator == -1)
        return nullptr;
    if (d->type == 0) {
        void* object = gObjects->instantiate ? gObjects->instantiate(d, inst->levelContainer) : nullptr;
        return object ? CharAttachmentInst_CreateObject(inst, d->index, object, d->locator, d->layer, d->offset)
                      : nullptr;
    }
    if (d->type == 1 && d->model.resource)
        return CharAttachmentInst_CreateModel(inst, d->index, &d->model, d->locator, d->layer, d->offset);
    return nullptr;
}

// Takes ownership of the attachment, deleting it if its point is invalid. It must be a new one,
// because whatever holds the slot is deleted first.
void CharInst_AddAttachment(CharInst* inst, CharAttachmentInst* a)
{
    if (!inst || !a)
        return;
    if (!ValidPoint(inst, a->point)) {
        delete a;
        return;
    }
    CharInst_DetachPoint(inst, a->point);
    inst->attachmentSlots[a->point] = a;
    inst->attachments.Append(a);
}

void CharInst_DetachPoint(CharInst* inst, int32_t point)
{
    if (!ValidPoint(inst, point) || !inst->attachmentSlots[point])
        return;
    CharAttachmentInst* old = inst->attachmentSlots[point];
    // The slot and the list both let go before the delete, so neither keeps a dangling pointer.
    inst->attachmentSlots[point] = nullptr;
    inst->attachments.Unlink(old);
    delete old;
}

void CharInst_DeleteAttachments(CharInst* inst)
{
    if (!inst)
        return;
    for (int32_t i = 0; i < inst->attachmentSlotCount && inst->attachmentSlots; ++i)
        inst->attachmentSlots[i] = nullptr;
    while (CharAttachmentInst* a = inst->attachments.first) {
        inst->attachments.Unlink(a);
        delete a;
    }
}

// Attachments added by other means go too. If two definitions share a point, the later one
// replaces the earlier.
void CharInst_RebuildAttachments(CharInst* inst)
{
    if (!inst)
        return;
    CharInst_DeleteAttachments(inst);
    if (!inst->charDef)
        return;
    for (const CharAttachment* d = inst->charDef->attachments.first; d; d = d->next)
        CharAttachmentInst_CreateFromDef(inst, d);
}

void CharInst_UpdateAttachmentMatrices(CharInst* inst, float dt)
{
    if (!inst)
        return;
    for (CharAttachmentInst* a = inst->attachments.first; a; a = a->next)
        CharAttachmentInst_UpdateMatrix(a, dt);
}

// Must run after the pose or the world matrix changes, or the attachment stays at its old place.
void CharAttachmentInst_UpdateMatrix(CharAttachmentInst* a, float dt)
{
    if (!a || !a->owner)
        return;
    CharInst_LocatorMatrix(a->owner, a->locator, a->offsetMatrix, a->owner->world, a->worldMatrix);
    if (a->kind == 0 && a->object && gObjects->setMatrix)
        gObjects->setMatrix(a->object, a->worldMatrix, dt);
}

// A forced level of 0 or more skips the automatic choice, but not the limits at the end. Without
// scene or level information upper stays 0, and so does the result.
void CharAttachmentInst_UpdateLod(CharAttachmentInst* a)
{
    if (!a || !a->owner)
        return;
    const CharInst* inst = a->owner;
    a->lod = std::max(inst->forcedLod, 0);
    int32_t upper = 0;
    const auto& render = CharSys_RenderServices();
    CharSysSceneInfo scene;
    if (a->kind == 1 && a->model && render.scene && render.scene(a->model, 0, &scene)) {
        if (inst->forcedLod < 0 && render.selectLod)
            a->lod = render.selectLod(a->model, a->worldMatrix);
        upper = scene.chainLength - 1;
    } else if (a->kind == 0 && a->object && gObjects->levels) {
        constexpr int32_t kMaxLevels = 16;
        float distances[kMaxLevels] = {};
        float centre[3] = {};
        const int32_t levels = std::min(gObjects->levels(a->object, distances, kMaxLevels, centre), kMaxLevels);
        upper = levels - 1;
        // The object's own switch distances, walked from the current level.
        if (inst->forcedLod < 0 && levels > 0 && render.cameraDistance) {
            const float d = render.cameraDistance(centre);
            // The level starts at 0 here. With 3 levels, switch distances 10 and 25 and a camera
            // at 15, 10 > 15 fails no longer holds it at 0, and 25 > 15 stops it at 1.
            while (a->lod < upper && distances[a->lod] > d)
                ++a->lod;
        }
    }
    // Later limits win. Level 3 with maximum 2, minimum 1 and a chain of 2 goes 2, 2, then 1. An
    // empty chain gives upper -1, which the last line lifts to 0.
    a->lod = std::min(a->lod, inst->maxLod);
    a->lod = std::max(a->lod, inst->minLod);
    a->lod = std::min(a->lod, upper);
    a->lod = std::max(a->lod, 0);
}

// Poses a model's joints from the owner's playing states, using each state's own frame and weight
// so that the attachment moves in step with the character.
void CharAttachmentInst_Evaluate(CharAttachmentInst* a)
{
    if (!a || a->kind != 1 || !a->model)
        return;
    const auto& render = CharSys_RenderServices();
    CharSysSceneInfo scene;
    if (!render.scene || !render.scene(a->model, a->lod, &scene) || scene.jointCount <= 0)
        return;
    // The array is kept while the joint count stays the same, so a change of level reallocates
    // only when the skeleton differs in size.
    if (scene.jointCount != a->jointCount) {
        delete[] a->jointMatrices;
        a->jointMatrices = new (std::nothrow) float[size_t(scene.jointCount) * 16];
        a->jointCount = a->jointMatrices ? scene.jointCount : 0;
        if (!a->jointMatrices)
            return;
    }
    a->layerCount = 0;
    // Lists the set bits in rising order: a mask of 0x5 gives ids 0 and 2.
    for (int bit = 0; bit < 32; ++bit)
        if (a->layerMask & (1u << bit))
            a->layerIds[a->layerCount++] = uint16_t(bit);
    uint8_t mask[kCharMaxJoints];
    std::fill(mask, mask + std::min(a->jointCount, kCharMaxJoints), uint8_t(1));
    void* context = render.beginSampling ? render.beginSampling(a->model, a->lod, a->owner, a->jointCount, mask) : nullptr;
    int32_t sampled = 0;
    // Runs from the oldest state to the newest. States without an animation for this point add
    // nothing.
    for (CharAnimState* s = a->owner->stateTail; s && context; s = s->newer) {
        if (!s->entry || size_t(a->point) >= s->entry->attachmentAnimTable.size())
            continue;
        const CharAttachmentAnim* anim = s->entry->attachmentAnimTable[size_t(a->point)];
        const void* data = anim && render.animation ? render.animation(&anim->animation, nullptr) : nullptr;
        if (data && render.sampleSkeleton && s->animateSkeleton)
            sampled |= render.sampleSkeleton(context, s, data, s->frame, s->weight);
    }
    if (context) {
        // When no state gave a sample the model falls back to its rest pose.
        if (sampled && render.buildJoints)
            render.buildJoints(context, mask, a->jointMatrices, a->jointCount);
        else if (render.restPose)
            render.restPose(a->model, a->lod, a->jointMatrices, a->jointCount);
        if (render.endSampling)
            render.endSampling(context);
    }
}

void CharAttachmentInst_Draw(CharAttachmentInst* a, uint32_t layerMask, const float* world,
                             const uint8_t* ownLighting, uint8_t stale, uint8_t shadowOff)
{
    if (!a || !a->owner)
        return;
    // Layer -1 is drawn with any mask. Others are checked to be 0 to 31 before the shift: with
    // mask 0x6, layer 1 is drawn and layer 3 is not.
    if (a->layer != -1 && (a->layer < 0 || a->layer > 31 || !(layerMask & (1u << a->layer))))
        return;
    float m[16];
    std::memcpy(m, a->worldMatrix, sizeof m);
    // Another world matrix replaces the owner's for this draw only; the stored matrix is left
    // alone.
    if (world)
        CharInst_LocatorMatrix(a->owner, a->locator, a->offsetMatrix, world, m);
    const auto& render = CharSys_RenderServices();
    const uint8_t own = ownLighting ? *ownLighting : a->ownLighting;
    // True only if the lighting really began, so that the end call below always has its match.
    const bool lit = own && render.beginOwnLighting && render.beginOwnLighting(m + 12);
    if (a->kind == 1 && a->model && render.drawModel) {
        CharSysModelDraw draw = CharSysModelDraw_Make(a->model, a->lod, m, a->layerCount, a->layerIds,
                                                      a->jointMatrices);
        draw.shadowOff = shadowOff;
        render.drawModel(&draw);
    } else if (a->kind == 0 && a->object && gObjects->draw) {
        // Null tells the object that no other matrix applies; it was given its own by setMatrix
        // during the update.
        gObjects->draw(a->object, world ? m : nullptr, stale, a->lod, shadowOff);
    }
    if (lit && render.endOwnLighting)
        render.endOwnLighting();
}

namespace {

// Null for a point outside the table; an entry inside it can be null as well, so callers test the
// result.
CharAttachment* AttachmentAt(const CharDefinition* definition, int32_t point)
{
    if (!definition || point < 0 || static_cast<size_t>(point) >= definition->attachmentTable.size())
        return nullptr;
    return definition->attachmentTable[static_cast<size_t>(point)];
}

} // namespace

const char* CharDef_GetAttachment(const CharDefinition* definition, int32_t point)
{
    const CharAttachment* a = AttachmentAt(definition, point);
    // An empty file name counts as no attachment.
    return a && a->resourceFile && a->resourceFile[0] ? a->resourceFile : nullptr;
}

// Does nothing when the point has no attachment entry.
void CharDef_SetAttachment(CharDefinition* definition, int32_t point, const char* name, const char* baseName)
{
    if (CharAttachment* a = AttachmentAt(definition, point))
        CharAttachment_SetModel(a, name, baseName, CHAR_ATTACH_BY_NAMES);
}
