/*
 * Keeps one optional icon block per character id and draws a character's model as a screen icon
 * from it. A block is begun with the default camera offset, its other settings are filled in
 * through the returned pointer, and drawing reads them later. Drawing gives 0 whenever a block,
 * record, definition, model or render service it needs is absent, so the caller can fall back to
 * the flat icon.
 */
#include "game/chartypes/CharMovingIcons.h"

#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysClasses.h"

#include <cmath>
#include <memory>
#include <vector>

float gMovingIconDefaultOffset[3] = {};

namespace {
// Indexed by id; a null slot means no block. The slots own the blocks, so a pointer handed out
// ends with the next begin or free for that id.
std::unique_ptr<MovingIconBlock> gBlocks[kMovingIconCharacters];

bool InRange(int32_t id) { return id >= 0 && id < kMovingIconCharacters; }
} // namespace

const MovingIconBlock* MovingIcon_Find(int32_t id) { return InRange(id) ? gBlocks[id].get() : nullptr; }

MovingIconBlock* MovingIcon_Begin(int32_t id)
{
    if (!InRange(id))
        return nullptr;
    gBlocks[id] = std::make_unique<MovingIconBlock>();
    for (int k = 0; k < 3; ++k)
        gBlocks[id]->cameraOffset[k] = gMovingIconDefaultOffset[k];
    return gBlocks[id].get();
}

void MovingIcon_Free(int32_t id)
{
    if (InRange(id))
        gBlocks[id].reset();
}

void MovingIcons_FreeAll()
{
    for (auto& b : gBlocks)
        b.reset();
}

int32_t MovingIcon_Draw(int32_t id, float x, float y, float depth, float scale, float alpha)
{
    const MovingIconBlock* block = MovingIcon_Find(id);
    if (!block || block->force2d)
        return 0;
    const CharRecord* record = CharTable_FindRecord(nullptr, nullptr, id);
    const CharDefinition* definition = record ? record->definition : nullptr;
    const CharSysRenderServices& render = CharSys_RenderServices();
    CharSysSceneInfo scene;
    if (!definition || !render.drawModel || !render.scene || !render.scene(&definition->model, 0, &scene))
        return 0;
    // One 4x4 matrix of 16 floats per joint, a negative count taken as none. Elements 0, 5, 10 and
    // 15 are the diagonal, so joints start as identity and stay so without a rest pose service.
    std::vector<float> joints(size_t(scene.jointCount > 0 ? scene.jointCount : 0) * 16, 0.0f);
    for (size_t j = 0; j < joints.size(); j += 16)
        joints[j] = joints[j + 5] = joints[j + 10] = joints[j + 15] = 1.0f;
    if (render.restPose && scene.jointCount > 0)
        render.restPose(&definition->model, 0, joints.data(), scene.jointCount);
    // Rows: the turned, scaled axes; the last row the screen point less the
    // camera offset at that scale.
    const float c = std::cos(block->rotationY) * scale, s = std::sin(block->rotationY) * scale;
    // The offset is scaled with the model: x 100, offset 3 and scale 2 put the model at 94.
    const float world[16] = {c, 0.0f, -s, 0.0f, 0.0f, scale, 0.0f, 0.0f, s, 0.0f, c, 0.0f,
                             x - block->cameraOffset[0] * scale, y - block->cameraOffset[1] * scale,
                             depth + 1.0f - block->cameraOffset[2] * scale, 1.0f};
    CharSysModelDraw draw = CharSysModelDraw_Make(&definition->model, 0, world, 0, nullptr,
                                                  scene.jointCount > 0 ? joints.data() : nullptr);
    draw.shadowOff = 1;
    // Faded as a translucent character is: in a node of its own at the alpha.
    const bool faded = alpha < 1.0f;
    // The alpha is set inside the node and reset before the node ends, whether or not the model
    // was drawn, so that it does not carry over to later draws.
    if (faded && render.beginNode)
        render.beginNode();
    if (faded && render.setRenderParams)
        render.setRenderParams(1, alpha);
    const int32_t drawn = render.drawModel(&draw);
    if (faded && render.setRenderParams)
        render.setRenderParams(0, 0.0f);
    if (faded && render.endNode)
        render.endNode();
    return drawn ? 1 : 0;
}
