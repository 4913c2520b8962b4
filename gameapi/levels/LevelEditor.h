#pragma once

// The framework's level editor thing: the 120-slot scene table, the editor
// layers and the watchers told about scenes coming and going.

#include "gameapi/framework/BaseThing.h"
#include "gameapi/framework/CSList.h"
#include "gameapi/levels/ResourceRef.h"

#include <cstdint>

class BaseEditor;
class LevelContainer;
struct EdCreationContext;
using FrameworkContextRecord = EdCreationContext;
struct CutScenePlayer;
struct RYSCENE;
struct SceneInstance;
struct SceneSpecialAnimators;

constexpr int kSceneSlotCount = 120;
constexpr int kSceneNameBytes = 64;
constexpr int kScenePathBytes = 128;

enum SceneSlotState : int32_t {
    kSceneSlotFree = 0,
    kSceneSlotReserved = 1,
    kSceneSlotScene = 2,
    kSceneSlotInstance = 3,
};

// Scene slot flag bits.
constexpr uint32_t kSceneSlotActive = 1u << 0;
constexpr uint32_t kSceneSlotVisible = 1u << 3;
constexpr uint32_t kSceneSlotGUI = 1u << 4;

struct SceneSlot {
    int32_t state = kSceneSlotFree;
    char name[kSceneNameBytes] = {};
    char path[kScenePathBytes] = {};
    uint32_t nameHash = 0;
    uint32_t fileInfo = 0;
    ResourceRef resource;
    RYSCENE* scene = nullptr;
    SceneInstance* instance = nullptr;
    CutScenePlayer* animation = nullptr; // the scene animation the slot plays (its instance)
    LevelContainer* container = nullptr;
    uint32_t parameter = 0;
    uint32_t flags = 0;
    // The scene's animated specials, made by the first update of the slot.
    SceneSpecialAnimators* specialAnimators = nullptr;
};

// What an adder fills in.
struct SceneAddRequest {
    const char* name = nullptr; // null: made from the path
    const char* path = nullptr;
    RYSCENE* scene = nullptr;
    SceneInstance* instance = nullptr;
    CutScenePlayer* animation = nullptr;
    uint32_t flags = 0;
    ResourceRef* resource = nullptr;
    LevelContainer* container = nullptr; // null: the framework's global container
    FrameworkContextRecord* context = nullptr;
    uint32_t parameter = 0;
};

struct EditorLayer {
    char name[64] = {};
    uint8_t enabled = 0;
    uint8_t index = 0;
};

// The watcher side of the level editor's editors.
class BaseEditor : public CSListLink<BaseEditor> {
public:
    BaseEditor() = default;
    BaseEditor(const BaseEditor&) = delete;
    BaseEditor& operator=(const BaseEditor&) = delete;
    virtual ~BaseEditor() = default;
    virtual void Slot2() {}
    virtual const char* GetEditorName() { return ""; }
    virtual void Slot4() {}
    virtual void Slot5() {}
    virtual void LoadSection(void* record) { (void)record; }
    virtual void SceneAdded(int32_t slot) { (void)slot; }
    virtual void SceneRemoved(int32_t slot) { (void)slot; }
};

class LevelEditor : public BaseThing {
public:
    static constexpr int kLayerCount = 16;

    LevelEditor();
    ~LevelEditor() override;
    const char* GetName() const override { return "LevelEditor"; }
    // The scene pass and the late pass; the registration's first word is the pass code.
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override;

    int32_t lockWord = 0;
    uint8_t destroying = 0;
    int32_t slotsInUse = 0;
    SceneSlot slots[kSceneSlotCount];
    EditorLayer layers[kLayerCount];
    CSListHeader<BaseEditor> watchers;
    uint8_t nestedLoad = 0;
    int32_t lastLoaded = -1;
    uint32_t afterLastLoaded[2] = {};
};

// The framework's one level editor.
extern LevelEditor gLevelEditor;

// The slot's address (its state word first); null above slot 119.
SceneSlot* SceneTable_GetSlotState(LevelEditor* table, int32_t slot);
// Returns the slot number, -1 when the table is full.
int32_t SceneTable_AddScene(LevelEditor* table, const SceneAddRequest* request);
void SceneTable_RemoveScene(LevelEditor* table, int32_t slot, FrameworkContextRecord* context);
void SceneTable_SetVisible(LevelEditor* table, int32_t slot, int32_t visible);
// Kind 8 sends the visibility notice, any other kind the table notice.
void SceneTable_Notify(SceneSlot* slot, int32_t kind);
void SceneTable_SendChanged(LevelEditor* table);
