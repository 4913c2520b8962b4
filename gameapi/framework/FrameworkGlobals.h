#pragma once

// The framework's global objects that exist before the game's entry
// function: the thing event record of the framework object's unit, the
// game's thing, and the framework unit's globals (AI blockage clouds and
// tuning, the editor class interfaces with their kinds, the enumeration
// tables editor properties use, the character animation state, the effects
// and cut-scene things, GUI asset lists, shared tables and view records).
// Each unit builds its globals in one initialiser, in a fixed order; they go
// in reverse order at exit.

#include "gameapi/framework/BaseThing.h"
#include "gameapi/framework/CSList.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/gui/ISerialise.h"

#include <atomic>
#include <cstdint>

class RyRefCounted;

// An enumeration entry: RyStrHash of the name, the value, the name. A list
// ends with an entry whose name is null.
struct EdEnumEntry {
    uint32_t hash;
    int32_t value;
    const char* name;
};

// Finds a name in a list (case-insensitive); the end entry when it is not there.
const EdEnumEntry* EdEnum_Find(const EdEnumEntry* list, const char* name);

// The effects thing: in update pass 14, once per rendered frame, it runs the
// particle frame step while `particlesUnderPages` (its enabled byte) is set;
// the process pass reads the same byte for the paused step under pages.
class GlobalEffects : public BaseThing {
public:
    const char* GetName() const override { return "GlobalThing"; }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    uint8_t particlesUnderPages = 0;
    uint8_t partsHeld = 0; // set: the parts get a frame time of 0
    uint8_t bytes[2] = {};
    uint32_t lastEngineFrame = 0;
    uint8_t levelData = 0; // set by a level load once the level's lighting data is read
};

struct CutScenePlayer;

// Publishes the cutscene instance the framework tracks (null none): keyframe
// clips that follow a cutscene read its time.
class CutSceneThing : public BaseThing {
public:
    const char* GetName() const override { return "CutSceneThing"; }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    CutScenePlayer* trackedInstance = nullptr;
    uint32_t playing = 0;
    float pendingTimeOffset = 0.0f;
    int32_t words[2] = {}; // the two capture parameters
};
// The framework's tracked cutscene instance: written by cutscene playback
// and the level's cutscene load; nothing without the framework's globals.
void CutSceneThing_SetTracked(CutScenePlayer* instance);
CutScenePlayer* CutSceneThing_Tracked();

// A view record: camera matrix, then the view values.
struct FrameworkViewRecord {
    float camera[16];
    float fov = 0.75f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float nearPlane = 0.15f;
    float farPlane = 10000.0f;
    int32_t cleared[3] = {};
    FrameworkViewRecord();
};

struct AI_AABB {
    float colour[4];
    float halfSize[3] = {0.5f, 0.5f, 0.5f};
    float w = 1.0f;
};

struct AITuning {
    float values[7] = {0.999994f, 0.005f, 0.7f, -0.7f, 0.98f, 0.998f, 0.02f};
    float more[4] = {0.07f, 0.4f, 0.75f, 0.05f};
    float step = 0.1f;
    uint8_t flag = 1;
    float range = 10.0f;
    float cosNear = 0.9848f; // cos 10 degrees
    float angle = 55.0f;
    float cosFar = 0.5736f; // cos 55 degrees
    int32_t cleared = 0;
    int16_t cleared16 = 0;
    float gravity[4] = {0.0f, -5.0f, 0.0f, 1.0f};
};

struct SizeEntry {
    int32_t first;
    int32_t second;
    int32_t third;
};

struct FrameworkTextRecord {
    void* list = nullptr;
    char text[256] = {};
    int32_t words[3] = {5, 0, 0};
    float scales[3] = {1.0f, 1.0f, 1.0f};
    uint8_t byte = 0;
    char text2[256] = {};
};

struct ShapeRecord {
    uint16_t words[2] = {};
    uint8_t rest[236] = {};
};

// An AI object cloud: 64 entries of 64 bytes, their count and a flag byte.
struct ObjectCloudEntry {
    uint8_t data[64] = {};
};

class ObjectCloud {
public:
    ObjectCloud() = default;
    ObjectCloud(const ObjectCloud&) = delete;
    ObjectCloud& operator=(const ObjectCloud&) = delete;
    virtual ~ObjectCloud() = default;

    ObjectCloudEntry entries[64];
    int32_t count = 0;
    uint8_t flag = 0;
};

// The clouds of objects that block AI movement.
class CloudBlockage : public ObjectCloud {};

// The defaults a character animation state starts from; the character animation
// code gives the words their use. Named apart from the character system's queued
// CharAnimState, a different record.
struct CharAnimStateDefaults {
    int32_t words[4] = {};
    int32_t selected = -1;
    int32_t word5 = 0;
    uint8_t enabled[2] = {1, 1};
    uint8_t byte2 = 0;
    float values[9] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t flags[4] = {1, 0, 0, 0};
    int32_t tail[2] = {};
};

// A reference slot that starts empty and lets go of what it holds when it goes.
struct FrameworkRefHolder {
    FrameworkRefHolder();
    FrameworkRefHolder(const FrameworkRefHolder&) = delete;
    FrameworkRefHolder& operator=(const FrameworkRefHolder&) = delete;
    ~FrameworkRefHolder();
    RyRefCounted* object = nullptr;
};

// A block from the general allocator, freed when it goes.
struct FrameworkOwnedBlock {
    FrameworkOwnedBlock() = default;
    FrameworkOwnedBlock(const FrameworkOwnedBlock&) = delete;
    FrameworkOwnedBlock& operator=(const FrameworkOwnedBlock&) = delete;
    ~FrameworkOwnedBlock();
    void* data = nullptr;
};

// The header each GUI asset list carries: an empty name, cleared words and
// flag bit 0 set (bits 1 and 2 clear).
struct GUIAssetListHeader {
    char name[32] = {};
    uint32_t words[2] = {};
    uint32_t flags = 1;
};

// One GUI asset list with its header.
struct GUIAssetListEntry {
    GUIAssetListHeader asset;
    ISerialiseList* list = nullptr;
};

// The GUI asset lists in the order they are built.
enum GUIAssetListIndex : int32_t {
    kGUIAssetScenes = 0,
    kGUIAssetBitmaps = 1,
    kGUIAssetPlain = 2,
    kGUIAssetFonts = 3,
};

// The class helper of "AI Creature App Data" objects; the base helper's behaviour.
class AICreatureAppDataHelper : public EdClassInterface {};
AICreatureAppDataHelper* AICreatureAppDataHelper_Get();

// Class interface kinds: the manager index each family's helper carries.
constexpr int32_t kClassKindPlaceable = 1;
constexpr int32_t kClassKindAI = 2;
constexpr int32_t kClassKindSound = 3;
constexpr int32_t kClassKindDynamicLight = 7;

struct FrameworkGlobals;

// Builds, at its place among the framework unit's globals, the objects of
// other units whose classes live elsewhere (their accessors construct them
// once; the runtime destroys them after the framework unit's own globals).
struct FrameworkGlobalsStep {
    enum Kind : int32_t {
        kAIClassInterfaces,
        kNavigationClassInterfaces,
        kSoundClassInterface,
        kKineClassInterfaces,
        kSceneClassInterfaces,
        kKeyframeClassInterfaces,
        kGUIAssetLists,
        kCollisionCollector,
        kEditorClassInterfaces,
        kFrameworkThing,
    };
    FrameworkGlobalsStep(FrameworkGlobals* globals, Kind kind);
};

// The framework unit's globals, in the order they are built. The steps build
// other units' objects at their places in that order. The level editor, the
// class editor, the keyframe track helpers, the framework event record and
// the framework thing are their own units' globals, and the physics effects
// are made at start-up.
struct FrameworkGlobals {
    CloudBlockage blockageClouds[16];
    AI_AABB aiBoundingBox;
    FrameworkGlobalsStep aiClassInterfaces{this, FrameworkGlobalsStep::kAIClassInterfaces};
    AITuning aiTuning;
    FrameworkGlobalsStep navigationClassInterfaces{this, FrameworkGlobalsStep::kNavigationClassInterfaces};
    int32_t navigationWord = 0;
    int16_t navigationShort = 4;
    FrameworkRefHolder aiReference;
    EdEnumEntry lightFalloff[3];
    EdEnumEntry keyframeRepeat[5];
    FrameworkGlobalsStep soundClassInterface{this, FrameworkGlobalsStep::kSoundClassInterface};
    uint32_t debugColours[9] = {0xFFFF0000, 0xFF000000, 0xFF32CD32, 0xFF808080, 0xFF90EE90, 0xFFFFFF00, 0, 0, 0};
    int32_t sizes[3] = {10, 32, 64};
    SizeEntry sizeEntries[4] = {{2, 0, 0}, {8, 0, 0}, {32, 0, 0}, {64, 0, 0}};
    CSListHeaderBase animStateList;
    CharAnimStateDefaults charAnimState;
    CutSceneThing cutSceneThing;
    FrameworkGlobalsStep kineClassInterfaces{this, FrameworkGlobalsStep::kKineClassInterfaces};
    CSListHeaderBase placeableList;
    FrameworkGlobalsStep sceneClassInterfaces{this, FrameworkGlobalsStep::kSceneClassInterfaces};
    FrameworkGlobalsStep keyframeClassInterfaces{this, FrameworkGlobalsStep::kKeyframeClassInterfaces};
    FrameworkRefHolder viewReference;
    CSListHeaderBase viewLists[4];
    FrameworkViewRecord view;
    FrameworkTextRecord text;
    ISerialiseList sceneAssets;
    ISerialiseList plainAssets;
    GUIAssetListEntry guiAssets[4];
    FrameworkGlobalsStep guiAssetLists{this, FrameworkGlobalsStep::kGUIAssetLists};
    FrameworkGlobalsStep collisionCollector{this, FrameworkGlobalsStep::kCollisionCollector};
    uint16_t pairs[4][2] = {};
    float constants[5] = {2.0f, 5.4f, 4.0f, 16.0f, -0.6f};
    GlobalEffects globalEffects;
    EdEnumEntry defaultAnimSets[7];
    float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ShapeRecord shapes[40];
    FrameworkGlobalsStep editorClassInterfaces{this, FrameworkGlobalsStep::kEditorClassInterfaces};
    uint8_t cleared32[32] = {};
    FrameworkOwnedBlock frameworkThingBlock;
    FrameworkGlobalsStep frameworkThing{this, FrameworkGlobalsStep::kFrameworkThing};
    CSListHeaderBase memoryLists[2];
    int32_t cleared17[17] = {};
    float colours[3][4] = {{0.28f, 0.28f, 0.0f, 1.0f}, {0.49f, 0.49f, 0.0f, 1.0f}, {0.32f, 0.32f, 0.0f, 1.0f}};
    float corners[4][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    float directions[4][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    float centre[4] = {0.5f, 0.5f, 0.0f, 1.0f};
    float defaultColour[4];
    FrameworkViewRecord views[3];
    float viewColours[2][4];
    FrameworkViewRecord lastView;
    int32_t word = 0;
};

// The engine's default colour that several records start from.
extern const float kEngineDefaultColour[4];

// Builds the globals (only with flag 1 and priority 0xFFFF); a second call
// does nothing. Runs before the entry function; tests may call it again
// after FrameworkGlobals_Destroy.
void FrameworkGlobals_Initialise(int32_t flag, int32_t priority);
// Destroys them in reverse order (registered to run at exit).
void FrameworkGlobals_Destroy();
// Null before initialisation and after destruction.
FrameworkGlobals* FrameworkGlobals_Get();
// The GUI asset list at an index (GUIAssetListIndex); null outside 0..3 or
// while the globals are not built.
GUIAssetListEntry* FrameworkGlobals_GUIAssetList(int32_t index);
// The 48-byte cleared block the framework unit gives the framework thing
// (freed when the globals go); null while they are not built.
void* FrameworkGlobals_FrameworkThingBlock();

// The game's thing, built by its own unit before the framework unit: a thing
// that listens to every event category.
class KuboGameThing;

// The game's answers to the game thing's update, render and event slots.
// gameapi never links the game: the game fills the table when its framework
// object is built; an empty entry keeps the thing's own answer.
struct KuboGameThingHooks {
    void (*update)(KuboGameThing* thing, ThingProcessData* data, const int32_t* registration, int32_t parameter);
    void (*render)(KuboGameThing* thing, ThingRenderData* data, const int32_t* registration, int32_t parameter);
    int32_t (*handleEvent)(KuboGameThing* thing, uint32_t type, FrameworkEventData* event);
};
extern KuboGameThingHooks gKuboGameThingHooks;

// A pause (kind 1) or resume (kind 0) request, consumed by the next update.
struct KuboGameThingPauseRequest {
    uint8_t kind = 0;
    uint8_t flags = 0;
    int32_t padPort = 0;
    uint8_t byte = 0;
};

class KuboGameThing : public BaseThing, public IFrameworkEventListener {
public:
    KuboGameThing() : IFrameworkEventListener(0xFFFFFFFFu) {}
    ~KuboGameThing() override { delete pauseRequest; }
    const char* GetName() const override { return "KuboGameThing"; }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override;
    // Without the game's answer: acts on no event; answers 1.
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    struct Slot {
        int32_t id = -1;
        int32_t value = 0;
    };
    Slot slots[8];
    uint8_t bytes[2] = {};
    int32_t words[2] = {-1, -1};
    float scale = 1.0f;
    uint8_t flag = 1;
    int32_t cleared[2] = {};

    // The game-mode machine: the ten previous modes, most recent first, each
    // with the engine frame at which it was entered.
    struct ModeEntry {
        int32_t mode = -1;
        uint32_t frame = 0;
    };
    ModeEntry history[10];
    int32_t mode = -1;
    uint32_t modeFrame = 0;
    int32_t requestedMode = -1;
    int32_t modeParameter = -1; // what loading screen mode 3 hands over to
    int32_t introDone = 0;
    int32_t fadeCountdown = 0;
    // Written once by the permanent load on the background thread.
    std::atomic<void*> legalPage{nullptr};
    uint8_t active = 1;
    float introTimer = 0.0f;
    float introLength = 1.0f;
    uint8_t goToTitles = 0;
    uint8_t refresh = 0;
    KuboGameThingPauseRequest* pauseRequest = nullptr;
};

// The framework object's unit: the framework's thing event record (channel
// mask and container -1, no container). The game's framework object itself
// is built by the game's own unit, which publishes it as gGameFramework.
void FrameworkObjectGlobals_Initialise(int32_t flag, int32_t priority);
void FrameworkObjectGlobals_Destroy();
ThingEventData* FrameworkObjectGlobals_ThingEventData();

// The game thing's unit.
void GameThingGlobals_Initialise(int32_t flag, int32_t priority);
void GameThingGlobals_Destroy();
KuboGameThing* KuboGameThing_Instance();

// Runs each unit's initialiser in order (framework object, game thing,
// framework unit; the OpenGL-context lock of the render core sets itself up
// on first use); called once before the entry function.
void FrameworkUnits_Initialise();
