#pragma once

// The object every managed gizmo derives from: name, placement, state flags,
// owning manager, template link of instances, object link, and the table of
// default operations that make a gizmo which does nothing.

#include "gameapi/framework/CSList.h"

#include <cstdint>

struct WorldInfo;
struct GameAnimSet;
class KuboSpecial;
class GizmoManager;
class GizmoGroup;
class GizmoGroupTemplate;

// The head shared by gizmos and data-only entries: a handle is told apart by
// its managed byte (1 gizmo, 0 entry).
struct GizmoHead {
    uintptr_t id = 0;
    uint8_t typeIndex = 0;
    uint8_t managed = 0;
};
using GizmoHandle = GizmoHead*;

class GizmoVirtualBase {
public:
    virtual ~GizmoVirtualBase() = default;
};

class GIZMO : public GizmoVirtualBase, public GizmoHead {};

// State flags, kept in the high half of the angleZ/flags word.
constexpr uint32_t kGizmoVisible = 0x10000;
constexpr uint32_t kGizmoActive = 0x20000;
constexpr uint32_t kGizmoTemporary = 0x40000;
constexpr uint32_t kGizmoRuntime = 0x80000;
constexpr uint32_t kGizmoWake = 0x100000;
constexpr uint32_t kGizmoListed = 0x200000;
constexpr uint32_t kGizmoObjectsParam = 0x400000;
constexpr uint32_t kGizmoReferenceable = 0x800000;
constexpr uint32_t kGizmoBuilderOnly = 0x1000000;
constexpr uint32_t kGizmoKeepListed = 0x2000000;

// Link to a scene special (kind 1) or a character locator (kind 3).
struct GizmoObjectLink {
    float offset[3] = {};
    float lastPosition[3] = {};
    char* pendingName = nullptr;
    uint8_t kind = 0;
    uint8_t objectIndex = 0;
    uint8_t extra = 0;
    uint8_t linkFlags = 0; // bit 0 in use, bit 1 moved
    void* target = nullptr;
};
constexpr uint8_t kObjectLinkInUse = 1;
constexpr uint8_t kObjectLinkMoved = 2;

// The item an option's parts give: its item id (0xFFFF none) and flags
// (kGizmoOptionItemSet when an item is set).
struct GizmoOptionRecord {
    uint16_t itemId = 0xFFFF;
    uint32_t flags = 0;
};
constexpr uint32_t kGizmoOptionItemSet = 0x400;

class GizmoBase : public GIZMO, public CSListLink<GizmoBase> {
public:
    GizmoBase();
    GizmoBase(const GizmoBase&) = delete;
    GizmoBase& operator=(const GizmoBase&) = delete;
    ~GizmoBase() override;

    static GizmoBase* GetRootTemplate(GizmoBase* gizmo);
    static void GetObjectMatrix(GizmoBase* gizmo, float* matrix, float* position, bool clearTranslation);
    static bool UpdateObjectPosition(GizmoBase* gizmo);
    static bool QueryObjectState(GizmoBase* gizmo);
    static void MarkObjectMoved(GizmoBase* gizmo);

    virtual int32_t GetNumOutputs() { return 0; }
    virtual uint32_t GetOutput(int32_t, int32_t) { return 0; }
    virtual int32_t GetNumInputs() { return 0; }
    virtual const char* GetOutputName(int32_t) { return nullptr; }
    virtual void SetActive(int32_t on) { SetFlag(kGizmoActive, on); }
    virtual uint32_t Switch(int32_t, int32_t) { return 0; }
    virtual void SetVisible(int32_t on) { SetFlag(kGizmoVisible, on); }
    virtual void SetInstanceByte(uint8_t value, int32_t raiseOnly);
    virtual void Draw(WorldInfo*, float) {}
    virtual void SetObjectEnabled(int32_t on);
    virtual void SetRenderFlag(int32_t) {}
    virtual void Shutdown();
    virtual void Reset(WorldInfo*) {}
    virtual void OnLevelStarted(int32_t) {}
    virtual void OnLevelEnded(int32_t) {}
    virtual void Load(WorldInfo* level, int32_t fileVersion, int32_t sectionVersion);
    virtual bool LoadData(WorldInfo*, int32_t) { return false; }
    virtual void Save(WorldInfo* level);
    virtual bool SaveData(WorldInfo*) { return false; }
    virtual void LoadExtra(WorldInfo* level, int32_t fileVersion);
    virtual void LoadExtraData(WorldInfo*, int32_t) {}
    virtual void SaveExtra(WorldInfo* level);
    virtual void SaveExtraData(WorldInfo*) {}
    virtual void GetMatrix(float* matrix);
    virtual void GetBounds(float* min, float* max);
    virtual void PlacementChanged(int32_t propagate);
    virtual void OnPlacementChanged() {}
    virtual void SetAngleX(uint16_t angle);
    virtual void SetAngleY(uint16_t angle);
    virtual void SetAngleZ(uint16_t angle);
    virtual void SetPosition(const float* position);
    virtual void MoveTo(const float*) {}
    virtual void SetWorldMatrix(const float*) {}
    virtual void* GetDataBlockA() { return nullptr; }
    virtual void* GetDataBlockB() { return nullptr; }
    virtual bool QueryTypeFlag() { return false; }
    virtual void* UpdateAttachment(int32_t, void* attachment, int32_t) { return attachment; }
    virtual void OnInstanced(WorldInfo*, int32_t) {}
    // A drag of the gizmo's size by a delta (y up grows it); true when it
    // changed. The ladder and the lift take it; AdjustSize is the same slot.
    virtual bool DragProperty(const float*) { return false; }
    bool AdjustSize(const float* input) { return DragProperty(input); }
    virtual int32_t GetNumProperties() { return 0; }
    virtual int32_t GetActiveProperty() { return -1; }
    virtual bool GetPropertyPosition(int32_t, float*) { return false; }
    virtual const char* GetPropertyName(int32_t) { return nullptr; }
    virtual float GetProperty(int32_t) { return 0.0f; }
    virtual void SetProperty(int32_t, float) {}
    virtual bool StepProperty(int32_t, float) { return false; }
    virtual void ReleaseAttached() {}
    virtual bool HasGroupMember(int32_t kind);
    virtual GizmoBase* SpawnGroupMembers(int32_t kind);
    virtual bool IsGroupMemberPresent(int32_t kind);
    virtual GizmoBase* GetGroupMember(int32_t kind);
    virtual GizmoBase* GetGroupLeader();
    virtual bool GetPosition(float* out);
    virtual GameAnimSet* GetAnimObject() { return nullptr; }
    virtual KuboSpecial* GetSpecial() { return nullptr; }
    // The brick piece set this gizmo builds and hands out; null for most types.
    virtual struct BrickSet* GetBrickSet() { return nullptr; }
    // Whether a build-it pile may take this gizmo's objects as its bricks, and
    // the brick list it makes of them (an existing list of another count is
    // released; mode 1 stacks the starts below the targets); null for none.
    virtual bool HasBuildPieces() { return false; }
    virtual struct GizBuildItArray* BuildPieces(WorldInfo*, struct GizBuildItArray*, int32_t) { return nullptr; }
    virtual void SetObjectsParam(uint32_t value);
    virtual void PlayAnimation(int32_t on);
    virtual void SetCollisionLayer(int32_t) {}
    virtual float GetAnimFrameCount();
    virtual float GetAnimTime();
    virtual void FlagAnimObjects();
    virtual uint32_t QueryAnim(uint32_t query);
    virtual uint32_t HasOptionalParts() { return 0; }
    virtual uint32_t GetOptionalPartsIncluded() { return 0; }
    virtual void SetOptionalPartsIncluded(int32_t) {}
    virtual uint32_t ToggleOptionalParts() { return 0; }
    virtual void SetSocketState(uint8_t value) { socketState = value; }
    virtual bool IsRuntimeCreated() { return (flags & kGizmoRuntime) != 0; }
    virtual void GetUsePointA(float* out) { CopyPosition(out); }
    virtual void GetUseOffset(float* out);
    virtual void GetUsePointB(float* out) { CopyPosition(out); }
    virtual void GetUsePointC(float* out, int32_t, int32_t) { CopyPosition(out); }
    virtual bool IsUsable() { return true; }
    virtual void GetUsePointD(float* out, int32_t) { CopyPosition(out); }
    virtual bool IsOn() { return (flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible); }
    virtual uint16_t GetEditorTag() { return editorTag; }
    // What the level builder asks of a piece: the stretchable property (the
    // property the builder adjusts, -1 none), whether a part of option kind
    // 0 dig, 1 build, 2 blow-up or 3 spell is present, and whether its ledges
    // can be toggled.
    virtual int32_t GetStretchProperty() { return GetActiveProperty(); }
    virtual int32_t HasOptionPart(int32_t) { return 0; }
    virtual int32_t HasLedges() { return 0; }
    // The state of option k's parts and its flip, and the ledges' state, set
    // and toggle; a flip or toggle the gizmo refuses answers 0.
    virtual int32_t GetOption(int32_t) { return 0; }
    virtual int32_t FlipOption(int32_t) { return 0; }
    virtual int32_t GetLedges() { return 0; }
    virtual void SetLedges(int32_t) {}
    virtual int32_t ToggleLedges() { return 0; }
    // The level builder's navigation switch: 1 when the piece takes part in
    // the level's navigation data as an ordinary obstacle, 0 when its piece
    // brings a navigation mesh of its own.
    virtual void SetBuilderNavigation(int32_t) {}
    // The record of option k's parts (null: the gizmo keeps none).
    virtual struct GizmoOptionRecord* GetOptionRecord(int32_t) { return nullptr; }

    uint16_t AngleZ() const { return static_cast<uint16_t>(flags & 0xFFFF); }
    void StoreAngleZ(uint16_t angle) { flags = (flags & 0xFFFF0000u) | angle; }
    void SetFlag(uint32_t bit, int32_t on) { flags = on ? (flags | bit) : (flags & ~bit); }

    GizmoManager* manager = nullptr;
    GizmoBase* templateGizmo = nullptr;
    char name[32] = {};
    float position[3] = {};
    uint16_t angleX = 0;
    uint16_t angleY = 0;
    uint32_t flags = kGizmoVisible | kGizmoActive; // low half angleZ, high half state flags
    uint8_t socketState = 0;
    uint8_t instanceByte = 0;
    void* builderPiece = nullptr;
    GizmoObjectLink* objectLink = nullptr;
    int32_t userValue = 0;
    uint16_t index = 0;
    uint16_t editorTag = 0;
    void* builderRecord = nullptr;
    GizmoGroupTemplate* groupLink = nullptr;
    GizmoGroup* groupRecord = nullptr;
    uint32_t builderClass = 0; // the builder's class mask of this piece

private:
    void CopyPosition(float* out) const;
};

// Gizmo names compare without regard to case, folded as the engine's strings
// fold (RyStrICmp's rule), inline for the look-ups that walk every gizmo.
bool Gizmo_NameEquals(const char* a, const char* b);

// Rotation about z by angleZ, then about x, then about y; nothing for a null matrix.
void Gizmo_MatrixFromAngles(float* matrix, uint16_t angleX, uint16_t angleY, uint16_t angleZ);

// The disable switch many types share: with mode bit 0 it asks (the value for
// an active gizmo, value == 0 for an inactive one); otherwise active = (value == 0).
inline uint32_t Gizmo_DisableSwitch(GizmoBase* gizmo, int32_t value, int32_t mode)
{
    if (mode & 1)
        return (gizmo->flags & kGizmoActive) ? static_cast<uint32_t>(value) : (value == 0 ? 1 : 0);
    gizmo->SetFlag(kGizmoActive, value == 0);
    return 1;
}

void ObjectLink_Free(GizmoBase* gizmo);
void ObjectLink_Reset(GizmoBase* gizmo);
void ObjectLink_AttachSpecial(GizmoBase* gizmo, KuboSpecial* special, bool keepOffset);
void ObjectLink_AttachLocator(GizmoBase* gizmo, WorldInfo* level, const char* name, uint8_t locator);
void ObjectLink_CopyFromTemplate(GizmoBase* gizmo, WorldInfo* level, int32_t arg);
// The whole record, with a pending name of the destination's own.
void ObjectLink_Copy(GizmoObjectLink* destination, const GizmoObjectLink* source);
void ObjectLink_Save(GizmoBase* gizmo);
// False when the record did not fit the bytes left to read.
bool ObjectLink_Load(GizmoBase* gizmo, WorldInfo* level);

// The gizmo of a managed handle; null for an entry or a null handle.
inline GizmoBase* Gizmo_AsBase(GizmoHandle handle)
{
    return handle && handle->managed ? static_cast<GizmoBase*>(static_cast<GIZMO*>(handle)) : nullptr;
}
inline GizmoHandle Gizmo_Handle(GizmoBase* gizmo) { return gizmo ? static_cast<GizmoHead*>(gizmo) : nullptr; }
