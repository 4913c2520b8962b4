/*
 * Builds ladders of any height by stacking a few level models: a base, middle pieces of 8, 4, 2
 * and 1 steps, and a top. The type table has to be installed before a manager is made, because the
 * manager looks up each type's models once and both drawing paths index them by the type's
 * position in the table. Loading gives a ladder a type name and a height, and Reset turns them
 * into a type pointer and a climb height. Updates then move and grow the visible ladders, while
 * editor calls change the height and the progress calls handle the active and visible state.
 */
#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoLadderAI.h"

#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoActiveVisibleProgress.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoHeightProperty.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/basics/GameMaths.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <new>

// Stays -1 until the type is registered; GizmoLadderManager_DrawAt tests for that before it asks
// for the manager.
int32_t GizmoLadder_TypeId = -1;

namespace {
// Rows of a type's pieceNames. Rows 2 to 5 are the middle pieces of 1, 2, 4 and 8 steps, so the
// order of names in a table matters.
constexpr int32_t kBase = 0, kTop = 1;
constexpr uint8_t kMinHeight = 6, kMaxHeight = 50;
// Used once per PostUpdate, whatever the frame time.
constexpr float kRegrowStep = 0.05f;
// Points at the caller's table without copying it, so the table must outlive its use here. The
// count leaves out the ending row.
LadderType* gTypes = nullptr;
int32_t gTypeCount = 0;
// Not const, because GizmoLadder_SetTypes writes each row's index into the table.
LadderType gDefaultTypes[] = {
    {"default", {"ladderbase", "laddertop", "ladder1", "ladder2", "ladder4", "ladder8"}, 0},
    {"", {}, 0},
};

// Calls f on each ladder in list order and skips other gizmos. The next link is read after f
// returns, so f must not delete the gizmo it is given.
template <typename F>
void ForEachLadder(GizmoManager* manager, F&& f)
{
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* l = dynamic_cast<GizmoLadder*>(g))
            f(l);
}

int32_t CountLadders(GizmoManager* manager)
{
    int32_t n = 0;
    ForEachLadder(manager, [&](GizmoLadder*) { ++n; });
    return n;
}

// Ignores case and returns null for an unknown name. The pointer leads into the installed table.
const LadderType* FindType(const char* name)
{
    for (int32_t i = 0; i < gTypeCount; ++i)
        if (RyStrICmp(gTypes[i].name, name) == 0)
            return &gTypes[i];
    return nullptr;
}

GizmoManager* MakeManager(WorldInfo* level)
{
    auto* m = new (std::nothrow) GizmoLadderManager();
    if (!m)
        return nullptr;
    if (gTypeCount > 0) {
        // One row of models per type, zeroed at first. The number of rows is fixed here, so a
        // longer table installed later would not fit this manager. If the allocation fails, the
        // ladders still work but are not drawn.
        m->pieces = new (std::nothrow) KuboSpecial* [gTypeCount][kLadderPieces]();
        if (m->pieces)
            for (int32_t r = 0; r < gTypeCount; ++r)
                for (int32_t i = 0; i < kLadderPieces; ++i)
                    m->pieces[r][i] = GizmoWorld_FindLevelSpecial(level, gTypes[r].pieceNames[i]);
    }
    // Makes ladders that are hidden grow from nothing when they are shown again.
    m->regrow = 1;
    return m;
}

struct DrawContext {
    KuboSpecial* const* pieces;
    float matrix[16];
    float up[3];
    float alpha; // below 0: the level's own pass, drawn lit
};

// Draws one piece of the stack; a model that was not found leaves a gap. Each piece starts from a
// copy of the base matrix, because the offset counts from the foot of the ladder and would
// otherwise add up from piece to piece.
void DrawStacked(void* context, int32_t row, float offset)
{
    auto* c = static_cast<DrawContext*>(context);
    KuboSpecial* s = c->pieces[row];
    if (!s)
        return;
    float m[16];
    std::memcpy(m, c->matrix, sizeof m);
    for (int32_t k = 0; k < 3; ++k)
        m[12 + k] += c->up[k] * offset;
    if (c->alpha < 0.0f)
        GizmoWorld_DrawSpecialLit(s, m);
    else
        GizmoWorld_DrawSpecialFaded(s, m, c->alpha);
}
} // namespace

void GizmoLadder_SetTypes(LadderType* table)
{
    // Emptied first, so a null table or one without rows leaves no types at all.
    gTypes = nullptr;
    gTypeCount = 0;
    if (!table || !table[0].name[0])
        return;
    gTypes = table;
    while (table[gTypeCount].name[0]) {
        // The index is a uint8_t, so a table can hold at most 256 types before indices repeat.
        table[gTypeCount].index = static_cast<uint8_t>(gTypeCount);
        ++gTypeCount;
    }
}

void Ladder_InitDefault() { GizmoLadder_SetTypes(gDefaultTypes); }

// Hands the pieces to the callback from bottom to top, with offsets along the ladder. The first
// middle piece starts at 3 steps and the top piece at height minus 3, which is why 6 is taken off.
// For height 21, 15 steps remain: pieces of 8, 4, 2 and 1 at steps 3, 11, 15 and 17, then the top
// at 18. With a height of 6 or less there are no middle pieces and the top sits at 3.
void GizmoLadder_Stack(int32_t height, float scale, void (*piece)(void*, int32_t, float), void* context)
{
    piece(context, kBase, 0.0f);
    float offset = 3.0f * kLadderStep * scale;
    for (int32_t n = height - 6; n > 0;) {
        const int32_t steps = n >= 8 ? 8 : n >= 4 ? 4 : n >= 2 ? 2 : 1;
        const int32_t row = steps == 8 ? 5 : steps == 4 ? 4 : steps == 2 ? 3 : 2;
        piece(context, row, offset);
        offset += static_cast<float>(steps) * kLadderStep * scale;
        n -= steps;
    }
    piece(context, kTop, offset);
}

uint32_t GizmoLadder::GetOutput(int32_t, int32_t)
{
    return (flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible) ? 1 : 0;
}

void GizmoLadder::SetActive(int32_t on)
{
    // The locator links the ladder owns are switched together with the flag, so the AI's graph
    // agrees with the ladder's state.
    GizmoAIGraph_SwitchOwnedLocatorLinks(this, on);
    SetFlag(kGizmoActive, on);
}

void GizmoLadder::SetVisible(int32_t on)
{
    auto* m = dynamic_cast<GizmoLadderManager*>(manager);
    // The scale is dropped on hiding, not on showing. PostUpdate skips hidden ladders, so it stays
    // 0 until the ladder is visible again.
    if (!on && m && m->regrow == 1)
        appearScale = 0.0f;
    SetFlag(kGizmoVisible, on);
}

const LadderType* GizmoLadder_FindType(const char* name) { return FindType(name); }

void GizmoLadder::Reset(WorldInfo*)
{
    // An unknown name gives null, and such a ladder is not drawn.
    type = FindType(typeName);
    flags |= kGizmoActive | kGizmoVisible;
    // Worked out again because LoadExtraData, SetProperty and Step change the height alone.
    climbHeight = static_cast<float>(height) * kLadderStep;
    GizmoBase::MarkObjectMoved(this);
}

bool GizmoLadder::LoadData(WorldInfo*, int32_t version)
{
    // Before version 5 the name and position are part of this record. From there on the fields
    // match SaveData, and the two must keep the same order.
    if (version < 5) {
        GizmoFile_ReadBytes(name, 16);
        name[15] = 0;
    }
    GizmoFile_ReadBytes(typeName, 16);
    typeName[15] = 0;
    if (version < 5)
        GizmoFile_ReadVec3(position);
    angleY = GizmoFile_ReadU16();
    height = GizmoFile_ReadU8();
    // Version 1 has no such byte. The 1 keeps those ladders visible, since Draw tests bit 0.
    showFlags = version >= 2 ? GizmoFile_ReadU8() : 1;
    climbHeight = static_cast<float>(height) * kLadderStep;
    return version >= 3;
}

bool GizmoLadder::SaveData(WorldInfo*)
{
    GizmoFile_WriteBytes(typeName, 16);
    GizmoFile_WriteU16(angleY);
    GizmoFile_WriteU8(height);
    GizmoFile_WriteU8(showFlags);
    return true;
}

void GizmoLadder::LoadExtraData(WorldInfo*, int32_t version)
{
    if (version > 3)
        height = static_cast<uint8_t>(GizmoFile_ReadS8());
}

void GizmoLadder::SaveExtraData(WorldInfo*) { GizmoFile_WriteS8(static_cast<int8_t>(height)); }

bool GizmoLadder::GetPropertyPosition(int32_t index, float* out)
{
    // Index 0 is the top end, height steps above the position. Index 1 fills in the foot as well
    // but still returns false.
    if (!out || index < 0 || index > 1)
        return false;
    out[0] = position[0];
    out[1] = position[1] + (index == 0 ? static_cast<float>(height) * kLadderStep : 0.0f);
    out[2] = position[2];
    return index == 0;
}

const char* GizmoLadder::GetPropertyName(int32_t index) { return index == 0 ? "Height" : index == 1 ? "Bottom" : ""; }

float GizmoLadder::GetProperty(int32_t index) { return index == 0 ? static_cast<float>(height) : 0.0f; }

void GizmoLadder::SetProperty(int32_t index, float value)
{
    if (index != 0)
        return;
    height = GizmoHeight_FromProperty(value);
}

bool GizmoLadder::Step(bool up, bool down)
{
    return GizmoHeight_Step(height, up, down, kMinHeight, kMaxHeight);
}

bool GizmoLadder::StepProperty(int32_t index, float direction)
{
    return index == 0 && Step(direction > 0.0f, direction < 0.0f);
}

// The sign of the vertical movement counts, not its size; no vertical movement means no step.
bool GizmoLadder::DragProperty(const float* delta) { return delta && Step(delta[1] > 0.0f, delta[1] < 0.0f); }

// Frees the table of pointers; the models in it belong to the level.
GizmoLadderManager::~GizmoLadderManager() { delete[] pieces; }

GizmoBase* GizmoLadderManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    return new (std::nothrow) GizmoLadder();
}

GizmoBase* GizmoLadderManager::CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t,
                                          uint16_t angleY, uint16_t, int32_t)
{
    auto* from = dynamic_cast<GizmoLadder*>(templateGizmo);
    if (!level || !from)
        return nullptr;
    auto* g = dynamic_cast<GizmoLadder*>(GizmoManager::CreateGizmo(this, level, position, angleY, 0));
    if (!g)
        return nullptr;
    g->height = from->height;
    g->showFlags = from->showFlags;
    g->type = from->type;
    // Copied along with the type pointer, so that a later Reset, which looks the type up by name,
    // finds the same one.
    std::memcpy(g->typeName, from->typeName, sizeof g->typeName);
    return g;
}

void GizmoLadderManager::PostUpdate(WorldInfo*, float)
{
    ForEachLadder(this, [](GizmoLadder* l) {
        if (!(l->flags & kGizmoVisible))
            return;
        if (l->objectLink && (l->objectLink->linkFlags & kObjectLinkInUse) && GizmoBase::UpdateObjectPosition(l)) {
            float m[16]; // the object's placement on the identity: never stack leftovers
            RyMtxSetIdentity(m);
            GizmoBase::GetObjectMatrix(l, m, nullptr, false);
            // The position follows the linked object; angleY stays as it was.
            l->position[0] = m[12];
            l->position[1] = m[13];
            l->position[2] = m[14];
        }
        if (l->appearScale < 1.0f)
            l->appearScale = Math_Approach(l->appearScale, 1.0f, kRegrowStep);
    });
}

void GizmoLadderManager::Draw(WorldInfo*, float)
{
    if (!pieces)
        return;
    ForEachLadder(this, [&](GizmoLadder* l) {
        if (!(l->flags & kGizmoVisible) || !l->type || (l->flags & kGizmoObjectsParam) || !(l->showFlags & 1))
            return;
        // A negative alpha selects the lit drawing, and the pieces stack straight up.
        DrawContext c{pieces[l->type->index], {}, {0.0f, 1.0f, 0.0f}, -1.0f};
        RyMtxSetRotationY(c.matrix, l->angleY);
        RyMtxTranslate(c.matrix, l->position);
        const bool growing = l->appearScale > 0.0f && l->appearScale < 1.0f;
        // The scale also goes to the stacking, so the gaps shrink with the pieces: at 0.5 the
        // first middle piece sits 1.5 steps up. A scale of exactly 0 draws at full size.
        const float scale = growing ? l->appearScale : 1.0f;
        if (growing) {
            const float s[3] = {scale, scale, scale};
            RyMtxScale(c.matrix, s);
        }
        GizmoLadder_Stack(l->height, scale, DrawStacked, &c);
    });
}

uint32_t GizmoLadderManager_DrawAt(GizmoBase* gizmo, const float* position, uint16_t angleX, uint16_t angleY,
                                   uint16_t angleZ, float, uint32_t colour, float heightOverride)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(GizmoWorld_CurrentLevel());
    auto* m = GizmoLadder_TypeId >= 0 && sys
                  ? dynamic_cast<GizmoLadderManager*>(GizmoSys_GetManager(sys, GizmoLadder_TypeId))
                  : nullptr;
    auto* l = dynamic_cast<GizmoLadder*>(gizmo);
    if (!m || !m->pieces || !l || !l->type || !position)
        return 0;
    // The top byte of the colour is the opacity: 0x80 gives 128 / 255, about 0.5. Even 0 is not
    // negative, so this path uses the faded drawing.
    DrawContext c{m->pieces[l->type->index], {}, {}, static_cast<float>((colour >> 24) & 255) / 255.0f};
    Gizmo_MatrixFromAngles(c.matrix, angleX, angleY, angleZ);
    RyMtxTranslate(c.matrix, position);
    // The pieces stack along the matrix's own up axis, so a tilted ladder stays in one line.
    c.up[0] = c.matrix[4];
    c.up[1] = c.matrix[5];
    c.up[2] = c.matrix[6];
    // An override above 0 replaces the ladder's height and loses its fraction, so 7.9 becomes 7.
    const int32_t h = heightOverride > 0.0f ? static_cast<int32_t>(heightOverride) : l->height;
    GizmoLadder_Stack(h, 1.0f, DrawStacked, &c);
    return 1;
}

GizmoProgress* GizmoLadderManager::CreateProgress(WorldInfo*)
{
    // Sized by the ladders present now. Saving and loading walk the same list in the same order,
    // so ladders added or removed in between would shift the entries.
    return GizmoProgress_CreateActiveVisible(CountLadders(this));
}

void GizmoLadderManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    GizmoProgress_SaveActiveVisible(progress, [this](auto&& f) { ForEachLadder(this, f); });
}

void GizmoLadderManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    GizmoProgress_LoadActiveVisible(progress, level, [this](auto&& f) { ForEachLadder(this, f); });
}

void GizmoLadder_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    GizmoProgress_DefaultActiveVisibleBytes(progress);
}

void GizmoLadder_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Ladder", "", MakeManager);
    descriptor->hooks.resetProgress = GizmoLadder_SetProgressDefaults;
    descriptor->hooks.flags = 0x61C2;
    // The index is kept because GizmoLadderManager_DrawAt is given a gizmo but no manager, and
    // finds the current level's one by it.
    GizmoLadder_TypeId = static_cast<int32_t>(typeIndex);
}

void Ladder_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor) { GizmoLadder_Register(typeIndex, descriptor); }

void GizmoLadderManager::OnGraphBuilt(uint32_t graph)
{
    GizmoLadder_BuildAIRoutes(this, graph);
}
