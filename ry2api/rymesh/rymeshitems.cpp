/*
 * Builds one frame's display-list commands from a stored item. A sprite set goes straight to its
 * own draw call. For a skinned mesh the code gathers the joints named by the mesh's palette and a
 * pair of transposed world matrices in frame memory, then appends the matrix pair, the joint block
 * and the mesh in that order. A null item, a missing mesh or a failed allocation ends the skinned
 * path before anything is appended.
 */
#include "ry2api/rymesh/rymeshitems.h"

#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rymesh/rymeshfunc_blendshape.h"
#include "ry2api/rymesh/ryspriteset.h"

#include <cstring>

namespace {

constexpr uint8_t kJointMatrices = 180; // operand: the joint-matrix block

void Transpose(float* out, const float* m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = m[r * 4 + c];
}

} // namespace

void RyDListAddFaceOnItem(const RyDListCmd* item, RYDLIST* list, const float* world, const float* second,
                          float opacity)
{
    if (!item || !list)
        return;
    RySpriteSetDraw(RyDListOperandPtr<const RySpriteSet>(item->operand), list, world, second, opacity);
}

void RyDListAddSkinnedMesh(const RyDListCmd* item, RYDLIST* list, const float* world, const float* joints,
                           const float* weights, const float* previous, const float* previousJoints)
{
    if (!item || !list)
        return;
    RyFrameMemAlign(16);
    RyRenderMesh* mesh = RyDListOperandPtr<RyRenderMesh>(item->operand);
    if (!mesh)
        return;
    if (mesh->blendShapes) {
        RyRenderMesh* copy = weights ? RyBlendShapeApply(mesh, reinterpret_cast<const RyBlendWeightSet*>(weights))
                                     : RyBlendShapeCopyBase(mesh);
        // Without frame memory for a copy the stored mesh is drawn, unblended.
        if (copy)
            mesh = copy;
    }

    // The palette ends at its first 255 or at its end.
    uint32_t c = 0;
    const uint8_t* palette = mesh->jointPalette.data;
    // Without joints or a palette c stays 0, and the mesh is still drawn with a joint block that
    // holds no matrices.
    if (joints && palette)
        while (c < mesh->jointPalette.count && palette[c] != 255)
            ++c;
    const uint32_t sets = previousJoints ? 2 : 1;
    auto* block = static_cast<RySkinPalette*>(RyFrameMemAlloc(sizeof(RySkinPalette), 128));
    // A matrix takes 64 bytes. With previous joints a second run of c matrices follows the first,
    // so 20 joints need 64 * 20 * 2 = 2560 bytes.
    auto* matrices = c ? static_cast<float*>(RyFrameMemAlloc(size_t(64) * c * sets, 16)) : nullptr;
    if (!block || (c && !matrices))
        return;
    for (uint32_t i = 0; i < c; ++i) {
        Transpose(matrices + 16 * i, joints + 16 * size_t(palette[i]));
        if (previousJoints)
            Transpose(matrices + 16 * (c + i), previousJoints + 16 * size_t(palette[i]));
    }
    // The low half counts the matrices and the high half tells where the previous run starts: 20
    // joints with previous matrices give 40 + 20 * 65536 = 0x00140028, and without them just 20.
    block->counts = previousJoints ? ((2 * c) & 0xFFFFu) + c * 65536u : c & 0xFFFFu;
    block->matrices = matrices;

    auto* pair = static_cast<float*>(RyFrameMemAlloc(sizeof(float) * 32, 16));
    if (!pair)
        return;
    const float* w = world ? world : RyMtxIdentity;
    Transpose(pair, w);
    // Without a previous matrix the current one fills both halves, so the pair shows no movement.
    Transpose(pair + 16, previous ? previous : w);
    if (RyRenderOptionByte() == 0 && RyRenderOptionByte0() == 0)
        pair[31] = -1.0f;
    RyDListAppend(list, RY_DL_MATRIX, 3, RyDListOperand(pair));
    RyDListAppend(list, kJointMatrices, 3, RyDListOperand(block));
    RyDListAppend(list, RY_DL_GEOMETRY, 3, RyDListOperand(mesh));
    pair[15] = 1.0f;
}
