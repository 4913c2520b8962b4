#pragma once

// Plugs: receptacles into which a carried item is put (a key into a lock, a
// part into a machine). A plug accepts up to five item ID bits; what an
// inserted item brought shows on its outputs "Plugged", "ID1" to "ID5" and
// "NotPlugged".

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

// Plug flag bits, in the word above acceptMask.
constexpr uint32_t kPlugInView = 0x10000;
constexpr uint32_t kPlugShowItem = 0x20000;
constexpr uint32_t kPlugLineTest = 0x40000;
constexpr uint32_t kPlugAiDirect = 0x80000;
constexpr uint32_t kPlugAiIgnore = 0x100000;
constexpr uint32_t kPlugKeepItem = 0x200000;
constexpr uint32_t kPlugHomeItem = 0x400000;
constexpr uint32_t kPlugInsertEffects = 0x800000;

constexpr int32_t kPlugSound = 277;
constexpr uint32_t kPlugSectionVersion = 13;

class GizmoPlug : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 7; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    uint32_t Switch(int32_t value, int32_t mode) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;

    uint16_t acceptMask = 0;
    uint32_t plugFlags = 0; // the values above
    uint16_t pluggedBits = 0;
    float highlight = 0.0f;
    float reach = 0.0f;
    void* homeItemType = nullptr;
    void* itemType = nullptr;
    GizmoBase* item = nullptr;
};

class GizmoPlugManager : public GizmoManager {
public:
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return kPlugSectionVersion; }
    void PreloadSounds(WorldInfo* level, int32_t a, int32_t b, int32_t c) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t root) override;
};

// Whether a player carries or stores something that fits and does not already use this plug.
bool GizmoPlug_PlayerOffersFit(GizmoBase* plug, uint16_t acceptMask);
void GizmoPlug_SetItemHome(GizmoBase* item, GizmoBase* plug);
// The kept item's persistent ordinal (-1 when not persistent), and the item of an ordinal in this level.
int32_t GizmoPlug_PersistentOrdinal(GizmoBase* item);
GizmoBase* GizmoPlug_FindItemByOrdinal(WorldInfo* level, int32_t ordinal);
void GizmoPlug_DrawItemAt(GizmoBase* item, const float* matrix);
extern int32_t gGizmoPlugType;

inline void GizmoPlug_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoPlug_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
GizmoManager* GizmoPlugManager_Create(WorldInfo* level);

int32_t GizmoPlug_Insert(GizmoPlug* plug, void* character, uint16_t bits, GizmoBase* item, void* itemType);
GizmoBase* GizmoPlug_Eject(GizmoPlug* plug);
GizmoBase* GizmoPlug_PopOut(GizmoPlug* plug);
GizmoPlug* GizmoPlug_FindNearest(GizmoManager* manager, const float* point, float* outDistanceSq, bool onOnly,
                                 bool useMask, uint16_t mask, bool emptyOnly, bool keepItemOnly, GizmoPlug* only);
int32_t GizmoPlug_CanTakeItem(GizmoPlug* plug);
void GizmoPlug_GetMatrix(GizmoPlug* plug, float* matrix);
void GizmoPlug_SetPosition(GizmoPlug* plug, const float* point);

void Plug_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
inline void GizmoPlug_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    Plug_Register(typeIndex, descriptor);
}
// The scripts' name of the same insert: plugs the sockets of the mask with an item type (no item).
inline int32_t GizmoPlug_Plug(GizmoPlug* plug, void* character, uint16_t socketMask, GizmoBase* item, void* itemType,
                              int32_t)
{
    return GizmoPlug_Insert(plug, character, socketMask, item, itemType);
}
