#pragma once

// The per-level manager of one gizmo type: owns the type's gizmos, creates,
// instances and deletes them, keeps the active list, reads and writes the
// type's .giz section, makes the type's progress record and hears the
// level container's AI-graph and level events.

#include "game/gizmos/GizmoBase.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/levels/LevelContainer.h"

#include <cstdint>

struct GizmoSys;
class GizmoProgress;

// A node of the active list.
struct GizmoActiveNode : CSListLink<GizmoActiveNode> {
    GizmoBase* gizmo = nullptr;
};

// Listener masks: after construction, and once registered with a container.
constexpr uint32_t kGizmoManagerMask = 0xC000;
constexpr uint32_t kGizmoManagerRegisteredMask = 0x4100;

class GizmoManager : public IFrameworkEventListener {
public:
    GizmoManager();
    ~GizmoManager() override;

    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
    virtual void Update(WorldInfo*, float) {}
    virtual void PostUpdate(WorldInfo*, float) {}
    virtual void Draw(WorldInfo* level, float frameTime);
    virtual void DrawHud(WorldInfo*, int32_t) {}
    virtual uint32_t BoltHit(WorldInfo*, void*, int32_t) { return 0; }
    virtual uint32_t TypeQueryA() { return 0; }
    virtual uint32_t TestBoltOverlap(WorldInfo*, void*, const float*, int32_t, float, const float*, const float*,
                                     void*, int32_t, void*)
    {
        return 0;
    }
    virtual void LevelStarted(int32_t arg);
    virtual void LevelEnded(int32_t arg);
    virtual GizmoProgress* CreateProgress(WorldInfo*) { return nullptr; }
    virtual void SaveProgress(WorldInfo*, GizmoProgress*) {}
    virtual void LoadProgress(WorldInfo*, GizmoProgress*) {}
    // The builder's preview of a piece at a placement (position, x, y, z angles, scale, two type arguments).
    virtual uint32_t DrawPreview(GizmoBase*, const float*, int32_t, int32_t, int32_t, float, int32_t, int32_t, int32_t)
    {
        return 0;
    }
    // The builder places a piece (position, x, y, z angles, flag).
    virtual void PlaceAt(GizmoBase*, const float*, uint16_t, uint16_t, uint16_t, int32_t) {}
    virtual uint32_t GetSectionVersion() { return 0; }
    virtual bool Load(WorldInfo* level, int32_t fileVersion);
    virtual void BeginLoad(WorldInfo*) {}
    virtual void LoadSectionHeader(WorldInfo*) {}
    virtual void EndLoad(WorldInfo*) {}
    virtual void PreloadSounds(WorldInfo*, int32_t, int32_t, int32_t) {}
    virtual void ResolveLinks(WorldInfo*) {}
    virtual void SaveSectionHeader(WorldInfo*, int32_t) {}
    virtual void SaveGizmos(WorldInfo* level, int32_t fileVersion);
    virtual void DeleteAll();
    virtual void OnGizmoRemoved(GizmoBase*) {}
    // Builder pieces of the generic platform table join the AI graph.
    virtual void OnGraphEvent103(uint32_t graph);
    virtual void OnGraphBuilt(uint32_t graph);
    virtual void OnGraphBuildDone(uint32_t) {}
    virtual void OnGraphCleared(uint32_t) {}
    virtual const char* ResolveReference(WorldInfo*, const char* name) { return name; }
    virtual void OnGizmoDeleted(GizmoBase*) {}
    virtual GizmoBase* NewGizmo(WorldInfo*, const float*, uint16_t) { return nullptr; }
    virtual GizmoBase* CloneGizmo(WorldInfo*, GizmoBase*, const float*, uint16_t, uint16_t, uint16_t, int32_t)
    {
        return nullptr;
    }
    // The type's best target for the character within the search, with its
    // distance, contact point and normal and an extra byte; null for none.
    virtual GizmoHead* FindTarget(struct CharacterInstance*, const struct GizmoTargetSearch*, float*, float*, float*,
                                  uint8_t*)
    {
        return nullptr;
    }

    static GizmoBase* CreateGizmo(GizmoManager* manager, WorldInfo* level, const float* position, uint16_t angleY,
                                  int32_t runtime);
    static GizmoBase* InstanceGizmo(GizmoManager* manager, WorldInfo* level, GizmoBase* templateGizmo,
                                    const float* position, uint16_t angleX, uint16_t angleY, uint16_t angleZ,
                                    int16_t groupId, int32_t groupFlag, int32_t cloneArg, int32_t runtime);
    static void DeleteGizmo(GizmoManager* manager, GizmoBase* gizmo, int32_t flag);
    // Reads count records of a section into new gizmos; stops at the end of
    // the section or when no gizmo can be made.
    static void LoadRecords(GizmoManager* manager, WorldInfo* level, int32_t fileVersion, int32_t sectionVersion,
                            int32_t count);
    static void DeleteGizmoTree(GizmoManager* manager, GizmoBase* gizmo);
    static void UpdateActiveList(GizmoManager* manager);
    static GizmoBase* FindGizmo(GizmoManager* manager, const char* name);
    static GizmoBase* FindGizmoByIndex(GizmoManager* manager, uint16_t index);

    CSListHeader<GizmoBase> gizmos;
    uint32_t instanceCount = 0;
    CSListHeader<GizmoActiveNode> active;
    WorldInfo* context = nullptr;
    uint8_t inClassTable = 0;
    uint32_t classTableIndex = 0;
    uint16_t nextIndex = 0;
    uint16_t typeIndex = 0;
    GizmoSys* gizmoSys = nullptr;

protected:
    // The destructor's work, for the editor-aware form's destructor too.
    void TearDown();
};

// An instance of the template through its type's manager in the level (runtime 0).
GizmoBase* Gizmo_InstanceFromTemplate(WorldInfo* level, GizmoBase* templateGizmo, const float* position,
                                      uint16_t angleX, uint16_t angleY, uint16_t angleZ, int16_t groupId,
                                      int32_t groupFlag, int32_t cloneArg);
WorldInfo* GizmoManager_GetLevel(GizmoManager* manager);
// Draws one gizmo through its manager's Draw with the list holding only it.
void GizmoBase_DrawAlone(GizmoBase* gizmo, WorldInfo* level, float frameTime);

// A gizmo manager that is also a class manager of the level editor.
class KuboGizmoManager : public EdClassManager, public GizmoManager {
public:
    const char* GetName() const override = 0;
};

// An editor-aware manager enters its level container's class table under
// its class id (once per container), where the editor finds it.
void KuboGizmoManager_EnterClassTable(KuboGizmoManager* manager, WorldInfo* level, int32_t classId);
// The editor's walk of a manager's list: the first gizmo for null, else the
// one after the given gizmo; null at the end or for a gizmo not in the list.
void* GizmoManager_NextInList(GizmoManager* manager, void* current);

class GizmoHintManager;

// The game's level container; Setup is called once by whoever creates it.
class KuboLevelContainer : public LevelContainer {
public:
    using LevelContainer::LevelContainer;
    void Setup();
    GizmoHintManager* hintManager = nullptr;
};

// Calls f on each gizmo of the manager's list that is a T, in list order.
template <typename T, typename F>
void GizmoManager_ForEachOf(GizmoManager* manager, F&& f)
{
    if (!manager)
        return;
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* t = dynamic_cast<T*>(g))
            f(t);
}
