#include "game/gizmos/GizmoPlatform.h"
#include "game/gizmos/GizmoPlatformGame.h"

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoHeightProperty.h"
#include "game/gizmos/GizmoPlatforms.h"
#include "game/gizmos/GizmoActiveVisibleProgress.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>
#include <new>

const PlatformPiece kPlatformPieceTable[kPlatformPieces] = {
    {"platformtop", 0}, {"platform1", 1}, {"platform2", 2}, {"platform4", 4}, {"platform8", 8},
};

int32_t GizmoPlatform_TypeId = -1;

namespace {
constexpr int32_t kTopPiece = 0;
// Opaque: at or above 1.
constexpr float kPieceOpacity = 32.0f;

template <typename F>
void ForEachPlatform(GizmoManager* manager, F&& f)
{
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* p = dynamic_cast<GizmoPlatform*>(g))
            f(p);
}

int32_t CountPlatforms(GizmoManager* manager)
{
    int32_t n = 0;
    ForEachPlatform(manager, [&](GizmoPlatform*) { ++n; });
    return n;
}

void DrawPiece(const RyHSpecial* piece, const float* offset, const float* position, uint16_t angleX,
               uint16_t angleY, uint16_t angleZ, float scale)
{
    if (!RySpecialIsValid(piece))
        return;
    float m[16];
    RyMtxSetTranslation(m, offset);
    RyMtxRotateZ(m, angleZ);
    RyMtxRotateX(m, angleX);
    RyMtxRotateY(m, angleY);
    RyMtxTranslate(m, position);
    if (scale != 1.0f)
        RyMtxScaleUniform(m, scale);
    RySpecialDrawFaded(piece, m, kPieceOpacity, nullptr);
}

GizmoManager* MakeManager(WorldInfo* level)
{
    auto* manager = new (std::nothrow) GizmoPlatformManager();
    if (!manager)
        return nullptr;
    for (int32_t i = 0; i < kPlatformPieces; ++i)
        if (!GizmoPlatform_FindPiece(level, &manager->pieces[i], kPlatformPieceTable[i].modelName))
            manager->pieces[i] = RyHSpecial{};
    return manager;
}
} // namespace

GizmoPlatform::~GizmoPlatform()
{
    GizmoPlatform_ReleaseTop(special);
    special = nullptr;
}

uint32_t GizmoPlatform::GetOutput(int32_t, int32_t)
{
    return (flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible) ? 1 : 0;
}

const char* GizmoPlatform::GetOutputName(int32_t index) { return index == 0 ? "Active" : nullptr; }

void GizmoPlatform::SetVisible(int32_t on)
{
    SetFlag(kGizmoVisible, on & 1);
    GizmoPlatform_SetTopVisible(special, on & 1);
}

void GizmoPlatform::PlaceTop()
{
    if (!special)
        return;
    float m[16];
    RyMtxSetRotationY(m, angleY);
    RyMtxTranslate(m, position);
    m[13] += static_cast<float>(height) * kPlatformStep;
    GizmoPlatform_SetTopMatrix(special, m, false);
}

void GizmoPlatform::Reset(WorldInfo*)
{
    flags |= kGizmoActive | kGizmoVisible;
    if (!special)
        return;
    GizmoPlatform_SetTopVisible(special, 1);
    PlaceTop();
}

bool GizmoPlatform::LoadData(WorldInfo*, int32_t version)
{
    if (version <= 2) {
        GizmoFile_ReadBytes(name, 16);
        name[15] = 0;
        GizmoFile_ReadVec3(position);
    }
    angleY = GizmoFile_ReadU16();
    height = GizmoFile_ReadU8();
    return version >= 2;
}

bool GizmoPlatform::SaveData(WorldInfo*)
{
    GizmoFile_WriteU16(angleY);
    GizmoFile_WriteU8(height);
    return true;
}

void GizmoPlatform::LoadExtraData(WorldInfo*, int32_t version)
{
    if (version > 3)
        height = GizmoFile_ReadU8();
}

void GizmoPlatform::SaveExtraData(WorldInfo*) { GizmoFile_WriteU8(height); }

void GizmoPlatform::OnPlacementChanged()
{
    if (!special)
        return;
    float m[16];
    Gizmo_MatrixFromAngles(m, angleX, angleY, AngleZ());
    m[12] = position[0];
    m[13] = position[1];
    m[14] = position[2];
    GizmoPlatform_SetTopMatrix(special, m, true);
}

bool GizmoPlatform::GetPropertyPosition(int32_t index, float* out)
{
    if (index != 0 || !out)
        return false;
    out[0] = position[0];
    out[1] = position[1] + static_cast<float>(height) * kPlatformStep;
    out[2] = position[2];
    return true;
}

const char* GizmoPlatform::GetPropertyName(int32_t index) { return index == 0 ? "Height" : ""; }

float GizmoPlatform::GetProperty(int32_t index) { return index == 0 ? static_cast<float>(height) : 0.0f; }

void GizmoPlatform::SetProperty(int32_t index, float value)
{
    if (index != 0)
        return;
    height = GizmoHeight_FromProperty(value);
}

bool GizmoPlatform::Step(bool up, bool down)
{
    return GizmoHeight_Step(height, up, down, 1, kPlatformMaxStepHeight);
}

bool GizmoPlatform::StepProperty(int32_t index, float direction)
{
    return index == 0 && Step(direction > 0.0f, direction < 0.0f);
}

GizmoBase* GizmoPlatformManager::NewGizmo(WorldInfo* level, const float*, uint16_t)
{
    auto* g = new (std::nothrow) GizmoPlatform();
    if (!g)
        return nullptr;
    if (RySpecialIsValid(&pieces[kTopPiece])) {
        g->special = GizmoPlatform_CloneTop(level, &pieces[kTopPiece]);
        GizmoPlatform_SetTopVisible(g->special, 0);
    }
    return g;
}

GizmoBase* GizmoPlatformManager::CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position,
                                            uint16_t, uint16_t angleY, uint16_t, int32_t)
{
    auto* from = dynamic_cast<GizmoPlatform*>(templateGizmo);
    if (!level || !from)
        return nullptr;
    GizmoManager* manager = GizmoPlatform_TypeId >= 0
                                ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), GizmoPlatform_TypeId)
                                : this;
    auto* g = dynamic_cast<GizmoPlatform*>(GizmoManager::CreateGizmo(manager ? manager : this, level, position,
                                                                      angleY, 0));
    if (g)
        g->height = from->height;
    return g;
}

void GizmoPlatformManager::PostUpdate(WorldInfo*, float)
{
    ForEachPlatform(this, [](GizmoPlatform* p) { p->PlaceTop(); });
}

void GizmoPlatformManager_DrawPlatform(GizmoPlatformManager* manager, GizmoBase* gizmo, const float* position,
                                       uint16_t angleX, uint16_t angleY, uint16_t angleZ, float scale, bool drawTop,
                                       float heightOverride)
{
    auto* platform = dynamic_cast<GizmoPlatform*>(gizmo);
    if (!manager || !platform || !position)
        return;
    int32_t count = heightOverride > 0.0f ? static_cast<int32_t>(heightOverride) : platform->height;
    float offset[3] = {0.0f, static_cast<float>(count) * kPlatformStep * scale, 0.0f};
    if (drawTop)
        DrawPiece(&manager->pieces[kTopPiece], offset, position, angleX, angleY, angleZ, scale);
    while (count >= 1) {
        const int32_t row = count > 7 ? 4 : count > 3 ? 3 : count > 1 ? 2 : 1;
        DrawPiece(&manager->pieces[row], offset, position, angleX, angleY, angleZ, scale);
        const int32_t steps = kPlatformPieceTable[row].steps;
        count -= steps;
        if (count >= 1)
            offset[1] -= static_cast<float>(steps) * kPlatformStep * scale;
    }
}

void GizmoPlatformManager::Draw(WorldInfo*, float)
{
    ForEachPlatform(this, [&](GizmoPlatform* p) {
        if (p->flags & kGizmoVisible)
            GizmoPlatformManager_DrawPlatform(this, p, p->position, 0, p->angleY, 0, 1.0f, false, 0.0f);
    });
}

GizmoProgress* GizmoPlatformManager::CreateProgress(WorldInfo*)
{
    return GizmoProgress_CreateActiveVisible(CountPlatforms(this));
}

void GizmoPlatformManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    GizmoProgress_SaveActiveVisible(progress, [this](auto&& f) { ForEachPlatform(this, f); });
}

void GizmoPlatformManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    GizmoProgress_LoadActiveVisible(progress, level, [this](auto&& f) { ForEachPlatform(this, f); });
}

void GizmoPlatformManager::MarkTopsSaveMatrix()
{
    ForEachPlatform(this, [](GizmoPlatform* p) {
        GizmoPlatform_SetTopSaveMatrix(p->special);
    });
}

void GizmoPlatformManager::LevelStarted(int32_t arg)
{
    MarkTopsSaveMatrix();
    GizmoManager::LevelStarted(arg);
}

void GizmoPlatform_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (!progress)
        return;
    for (int32_t i = 0; i < progress->count; ++i)
        if (progress->items[i])
            progress->items[i]->SetAll(1);
}

void Platform_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Platform", "", MakeManager);
    descriptor->hooks.resetProgress = GizmoPlatform_SetProgressDefaults;
    descriptor->hooks.flags = 0x182;
    GizmoPlatform_TypeId = static_cast<int32_t>(typeIndex);
}

uint32_t GizmoPlatformManager_DrawAt(GizmoBase* gizmo, const float* position, uint16_t angleX, uint16_t angleY,
                                     uint16_t angleZ, float scale, float heightOverride)
{
    WorldInfo* level = GizmoWorld_CurrentLevel();
    GizmoSys* sys = GizmoWorld_GizmoSys(level);
    auto* manager = GizmoPlatform_TypeId >= 0 && sys
                        ? dynamic_cast<GizmoPlatformManager*>(GizmoSys_GetManager(sys, GizmoPlatform_TypeId))
                        : nullptr;
    GizmoPlatformManager_DrawPlatform(manager, gizmo, position, angleX, angleY, angleZ, scale, true, heightOverride);
    return 1;
}

namespace {
template <typename F>
void ForEachPlaced(GizmoManager* manager, F&& f)
{
    ForEachPlatform(manager, [&](GizmoPlatform* p) {
        if (void* piece = GizmoPlatform_Piece(p))
            f(p, piece);
    });
}
} // namespace

void GizmoPlatformManager::OnGraphBuilt(uint32_t graph)
{
    ForEachPlaced(this, [&](GizmoPlatform* p, void*) {
        GizmoPlatform_LinkPlatformEdges(graph, p, p->special);
    });
}

void GizmoPlatformManager::OnGraphEvent103(uint32_t graph)
{
    ForEachPlaced(this, [&](GizmoPlatform* p, void* piece) {
        GizmoPlatform_ClearTopFlag19(p->special);
        GizmoPlatform_AddToNodeGroup(graph, piece, p, p->special);
    });
}
