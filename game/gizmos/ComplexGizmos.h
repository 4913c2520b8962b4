#pragma once

// Complex gizmos: one placeable object made of part gizmos and the flow logic
// that wires them, shaped by a definition; each one instances the parts at
// its own place and runs a copy of the definition's part of the level flow.

#include "game/gizmos/GizmoList.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>
#include <vector>

struct GizmoSys;
class GIZFLOW;
struct WorldInfo;

// Part value bits.
constexpr int32_t kPartOptional = 1 << 29;
constexpr int32_t kPartBuilderOnly = 1 << 30;
constexpr int32_t kPartOutputMask = 0x1FFFFFFF;
constexpr int32_t kComplexMaxOutputs = 8;

// Complex state bits.
constexpr uint32_t kComplexBuilt = 2;
constexpr uint32_t kComplexForcedInactive = 4;

struct ComplexOutput {
    GizmoBase* part;
    int32_t index;
};

class ComplexGizmoDef {
public:
    ComplexGizmoDef() = default;
    ComplexGizmoDef(const ComplexGizmoDef&) = delete;
    ComplexGizmoDef& operator=(const ComplexGizmoDef&) = delete;
    virtual ~ComplexGizmoDef();
    char name[32] = {};
    float origin[3] = {};
    GizmoList parts;
    std::vector<ComplexOutput> exported;
    GIZFLOW* flow = nullptr;
    GIZFLOW* subFlow = nullptr;
    uint16_t memberBoxes = 0;
    uint16_t defFlags = 0;
};

class ComplexGizmo : public GizmoBase {
public:
    int32_t GetNumOutputs() override;
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    void SetVisible(int32_t on) override;
    void SetInstanceByte(uint8_t value, int32_t raiseOnly) override;
    void SetRenderFlag(int32_t on) override;
    void SetObjectsParam(uint32_t value) override;
    void PlayAnimation(int32_t on) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void LoadExtraData(WorldInfo* level, int32_t sectionVersion) override;
    void SaveExtraData(WorldInfo* level) override;
    void MoveTo(const float* position) override;
    uint32_t QueryAnim(uint32_t query) override;
    uint32_t HasOptionalParts() override;
    uint32_t GetOptionalPartsIncluded() override { return (options & 1) ? 0 : 1; }
    uint32_t ToggleOptionalParts() override;
    void SetOptionalPartsIncluded(int32_t on) override { options = on ? (options & ~1u) : (options | 1u); }
    void OnPlacementChanged() override;
    void SetSocketState(uint8_t value) override;

    uint16_t flowBase = 0;
    ComplexGizmoDef* definition = nullptr;
    GIZFLOW* flow = nullptr;
    std::vector<ComplexOutput> outputs;
    std::vector<GizmoBase*> parts;
    ComplexGizmo* root = nullptr;
    uint32_t options = 0;
    uint32_t state = 0;
    int16_t rewardItem = -1;
    // The level builder's stud-pad bits: 0x8 a blue pad, 0x10 a green pad,
    // 0x20 its counter was shown.
    uint8_t padFlags = 0;
};

class ComplexGizmoManager : public GizmoManager {
public:
    ~ComplexGizmoManager() override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 5; }
    bool Load(WorldInfo* level, int32_t fileVersion) override;
    void SaveGizmos(WorldInfo* level, int32_t fileVersion) override;
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    // Each part of the definition previewed at the placement (scale and f unused, g handed on).
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ,
                         float scale, int32_t f, int32_t g, int32_t h) override;
    void PlaceAt(GizmoBase* gizmo, const float* position, uint16_t angleX, uint16_t angleY, uint16_t angleZ,
                 int32_t flag) override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t root) override;

    CSListHeader<GizmoBase> parked; // parts taken out of their own managers' lists
    std::vector<ComplexGizmoDef*> definitions; // owned
    uint32_t totalBoxes = 0;
};

// Definition flag: read from a "baseplate_builder" level, dropped after loading.
constexpr uint16_t kComplexDefBaseplateBuilder = 1;

// What complex gizmos need of the level builder, the item types and the
// ground probe; their owners install them. A missing hook answers as an
// absent neighbour.
// The gizmo's builder piece has the named option of the pieces file (its template's piece).
bool ComplexGizmo_PieceHasOption(GizmoBase* gizmo, const char* option);
// The reward item's type index by name (-1 when unknown) and its name by index.
int32_t ComplexGizmo_ItemTypeByName(const char* name);
const char* ComplexGizmo_ItemTypeName(int32_t type);

extern int32_t gComplexGizmoType;
void ComplexGizmo_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);

ComplexGizmoManager* ComplexGizmos_Manager(GizmoSys* gizmoSys);
// A new definition of the manager (the section's reader and the builder make them).
ComplexGizmoDef* ComplexGizmoDef_Create(ComplexGizmoManager* manager, const char* name);
void ComplexGizmoDef_RebuildOutputs(ComplexGizmoDef* definition);

void ComplexGizmos_BindDefinitions(GizmoSys* gizmoSys, GIZFLOW* flow);
void ComplexGizmos_Build(WorldInfo* world, bool incremental);
void ComplexGizmos_UpdateFlows(GizmoSys* gizmoSys);
void ComplexGizmos_ResetFlows(GizmoSys* gizmoSys, GizmoProgress* progress);
void ComplexGizmos_SaveFlowProgress(GizmoSys* gizmoSys, GizmoProgress* progress);
GIZFLOW* ComplexGizmo_Instance(ComplexGizmo* gizmo, WorldInfo* world, int32_t* counter);

// The part of the named complex gizmo whose template has the part name.
GizmoBase* ComplexGizmo_FindPart(GizmoSys* gizmoSys, const char* partName, const char* complexName);
GizmoBase* ComplexGizmo_FindPartByName(ComplexGizmo* complex, const char* name);
GizmoBase* ComplexGizmo_FindPartByTemplate(ComplexGizmo* complex, GizmoBase* templateGizmo);
// The child of the complex gizmo named parent; null when there is none.
GizmoHandle ComplexGizmo_FindChild(GizmoSys* gizmoSys, const char* parent, const char* child);
// Binds the flow's gizmo references again by name.
void GIZFLOW_ResolveGizmos(GIZFLOW* flow, WorldInfo* level);
// Every part goes, with the complex gizmos' flows and lists.
void ComplexGizmos_Teardown(GizmoSys* gizmoSys);
// Flow boxes held by every complex gizmo (they follow the level flow's in the progress bits).
int32_t ComplexGizmos_TotalBoxes(GizmoSys* gizmoSys);
// Each complex gizmo's flow with its first progress bit.
void ComplexGizmos_ForEachFlow(GizmoSys* gizmoSys, void (*visit)(GIZFLOW* flow, int32_t flowBase, void* context),
                               void* context);
// "BasePlate" a "x" b "_Comp" from builder cell coordinates (divided by 32, toward zero).
void ComplexGizmo_MakeBaseplateName(int32_t cellX, int32_t cellZ, char* buffer, int32_t size);
// The same from the gizmo's builder cell; false (buffer untouched) without one.
bool ComplexGizmo_MakeBaseplateName(GizmoBase* gizmo, char* buffer, int32_t size);

// Gizmos flagged temporary leave their managers' lists for the parked list, and come back.
void ComplexGizmos_ParkParts(GizmoSys* gizmoSys);
void ComplexGizmos_UnparkParts(GizmoSys* gizmoSys);
// The builder dissolves a complex gizmo into ordinary gizmos; 0 when it may not.
int32_t ComplexGizmo_Explode(ComplexGizmo* complex, WorldInfo* world);
void ComplexGizmo_HideBuilderOnlyParts(ComplexGizmo* complex);
void ComplexGizmos_HideBuilderOnlyParts(WorldInfo* world);
// 1 when the item parts (at least one) are collected and no other part is visible.
int32_t ComplexGizmo_IsRewardReady(GizmoBase* gizmo);
int32_t ComplexGizmo_CountPieceCells(ComplexGizmo* complex);
// Where a part of the definition stands, and its angles, for a complex gizmo placed so.
void ComplexGizmo_PlacePart(ComplexGizmoDef* definition, GizmoBase* part, const float* position, uint16_t angleX,
                            uint16_t angleY, uint16_t angleZ, float* outPosition, uint16_t* outAngles);
