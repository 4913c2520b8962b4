#pragma once

// Ledges: hand-holds built from short stock pieces laid end to end. Each
// piece knows the piece at its start point and the one at its end point, so a
// run of pieces forms one open chain a hanging character shuffles along. A
// piece may follow a moving level object.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

class KuboSpecial;

constexpr int32_t kLedgePieceKinds = 8;
constexpr uint16_t kLedgeNoIndex = 0xFFFF;

constexpr uint8_t LedgeFlag_Hot = 0x01;
constexpr uint8_t LedgeFlag_StopAtStart = 0x02;
constexpr uint8_t LedgeFlag_StopAtEnd = 0x04;
constexpr uint8_t LedgeFlag_SightCheck = 0x08;
constexpr uint8_t LedgeFlag_NoPlayers = 0x10;
constexpr uint8_t LedgeFlag_Hidden = 0x20;

struct LedgePieceKind {
    const char* specialName;
    char key;
    bool straight;
    float start[3];
    float end[3];
    uint16_t cornerTurn;
    uint16_t cornerBisector;
    // Found when progress loads; the hot special falls back to the piece special.
    KuboSpecial* piece;
    KuboSpecial* hot;
};
// Rows in kind order: '8', '4', '2', inner corner, outer corner, end piece, '3', '1'.
extern LedgePieceKind gLedgePieceTable[kLedgePieceKinds];

class GizmoLedge : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 5; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    // Instances re-place their whole chain from this piece.
    void OnPlacementChanged() override;

    const LedgePieceKind& Kind() const { return gLedgePieceTable[kind]; }
    // The kind from the key; an unknown key becomes the '2' piece.
    void ResolveKind();
    // A piece-frame point turned by the yaw and moved to the position.
    void ToWorld(const float* local, float* out) const;

    float boundsMin[3] = {};
    float boundsMax[3] = {};
    KuboSpecial* attached = nullptr;
    float attachOffset[3] = {};
    uint8_t key = 0;
    uint8_t kind = 0;
    uint8_t ledgeFlags = 0;
    uint16_t startIndex = 0;
    uint16_t endIndex = 0;
    uint16_t attachAngle = 0;
    int16_t turn = 0;
    char endName[32] = {};
    char startName[32] = {};
    GizmoLedge* endNeighbour = nullptr;
    GizmoLedge* startNeighbour = nullptr;
};

class GizmoLedgeManager : public GizmoManager {
public:
    void Update(WorldInfo* level, float dt) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 7; }
    void EndLoad(WorldInfo* level) override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    void OnGraphBuilt(uint32_t graph) override;
    void OnGraphEvent103(uint32_t graph) override;
    void OnGizmoDeleted(GizmoBase*) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t arg) override;
};

// -1 until registration.
extern int32_t GizmoLedge_TypeId;

void GizmoLedge_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
// The type table's name for the same routine.
void Ledge_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoLedge_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
// Place one neighbour against a piece's start or end point; 0 when both pieces are corners.
int32_t GizmoLedge_PlaceAtStart(GizmoLedge* ledge, GizmoLedge* neighbour);
int32_t GizmoLedge_PlaceAtEnd(GizmoLedge* ledge, GizmoLedge* neighbour);
// The builder's preview of one piece; 1, or 0 without a gizmo or piece special.
uint32_t GizmoLedgeManager_DrawAt(GizmoBase* gizmo, const float* position, uint16_t angleX, uint16_t angleY,
                                  uint16_t angleZ, float scale, uint32_t colour);
// The gizmo when it is linked in the manager's list, else null.
GizmoBase* GizmoManager_Contains(GizmoManager* manager, GizmoBase* gizmo);
