#include "game/chartypes/CharMovingIcons.h"

#include <memory>

float gMovingIconDefaultOffset[3] = {};

namespace {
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
