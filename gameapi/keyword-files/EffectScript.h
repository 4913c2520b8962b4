#pragma once

// Effect scripts: named, timed lists of effect commands (particles, parts,
// sounds, other scripts, named parameters and callbacks, scene specials),
// read from one keyword file into a process-wide store; the beam types of
// the same file go to the beam definitions. Main thread only.

#include "gameapi/lights/EnvironmentEffects.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/rycore/ryparse.h"

#include <cstdint>

struct RYMTL;
struct RyGScene;

constexpr int32_t kEffectScriptCapacity = 150;
constexpr int32_t kEffectCommandCapacity = 32;
constexpr int32_t kEffectSpecialCapacity = 350;
constexpr int32_t kEffectNameAreaBytes = 10240;
constexpr int32_t kEffectScriptNameBytes = 32;

enum EffectCommandKind : int32_t {
    kEffectParticle = 0,
    kEffectPart = 1,
    kEffectSound = 2,
    kEffectScript = 3,
    kEffectSpecial = 4,
    kEffectParam = 5,
    kEffectCallback = 6,
};
constexpr uint16_t kEffectFlagMarkedSpecial = 0x20;

using EffectCallbackFn = void (*)(void* context, float value);

struct EffectSpecialParams {
    float values[20];
    int32_t words[2];
    bool flag;
};

struct EffectCommand {
    float matrix[16]; // row-major, translation in the fourth row
    int32_t kind;
    uint16_t flags;
    // Index (particle type, part, sample, script, special handle entry) or
    // parameter value; -1 or 0 when unresolved. Callbacks use `callback`.
    int32_t reference;
    EffectCallbackFn callback;
    float value;
    union {
        int32_t second;
        float secondFloat;
    };
    float extra[2];
    float startTime;
    const char* name; // the unresolved name in the name area, or null
    EffectSpecialParams* params;
};

struct EffectScript {
    EffectCommand* commands;
    char name[kEffectScriptNameBytes];
    int8_t commandCount;
    float time; // the next command's start while loading, then the length
    uint16_t word;
};

// What the game answers for named parameters and callbacks.
struct EffectScriptHooks {
    int32_t (*paramCount)() = nullptr;
    int32_t (*callbackCount)() = nullptr;
    void (*paramGet)(int32_t index, const char** name, int32_t* value) = nullptr;
    void (*callbackGet)(int32_t index, const char** name, EffectCallbackFn* function) = nullptr;
    void (*reserved[2])() = {nullptr, nullptr}; // stored by slots 4 and 5, read by nothing
};

// What the reader asks the particle and sound systems. A particle type is
// found by name (Particles_FindType: 1 .. n-1, or -1); its class is its
// drawing kind and its length the sum of its four phase times. The parts are
// the timed-effect definitions (0 .. 127, or -1), their length the sum of
// their four phase times. Samples are the framework's sound system's (-1 when
// none); a loaded scene is the first whose name contains the part given.
int32_t EffectScript_ParticleClass(int32_t type);
float EffectScript_ParticleLength(int32_t type);
int32_t EffectScript_Part(const char* name);
float EffectScript_PartLength(int32_t part);
int32_t EffectScript_Sample(const char* name);
RyGScene* EffectScript_LoadedScene(const char* namePart);
// The names the save writes for resolved commands (null: the kept name is written).
const char* EffectScript_ParticleName(int32_t type);
const char* EffectScript_PartName(int32_t part);
const char* EffectScript_SampleName(int32_t sample);

struct EffectScriptStore {
    char fileName[128];
    EffectScript* scripts;
    int16_t scriptCount;
    int16_t scriptSlots; // slots holding a command buffer
    // The special handles are the effect file's special references
    // (vfxSpecialRefs); the store keeps their parameter blocks.
    EffectSpecialParams* params;
    int16_t paramCount;
    RyGScene* scene; // the default scene
    int32_t sceneWords[2];
    char* names;
    char* nameCursor;
    uint32_t flags; // bit 0: keep the loading capacities
    uint8_t loadByte;
    EffectBeamTypeList* beams;
    EffectScriptHooks hooks;
    // Frames an owned placed effect may go unrefreshed (0: no limit).
    uint8_t refreshLimit;
};
extern EffectScriptStore* gEffectScripts;
extern RYMTL* gEffectMaterial;
// 0 while no store is loaded.
extern int32_t gEffectScriptLoads;

// Creates the store (and the shared effect material once).
void EffectScript_Init(bool keep);
// The level loading's and the start-up's entry: unless a store is loaded,
// creates one, loads the framework's effect scene and reads its effect-script
// file; true when it loaded.
bool EffectScript_LoadOnce();
// Reads the file into the store; false when it could not be opened (the
// scripts pointer then stays null).
bool EffectScript_Load(const char* path, bool keep);
// The same over an open parser, which stays open.
void EffectScript_LoadFrom(RyParser* parser, const char* name, bool keep);
// Counts a load down; at 0 frees the store and its default scene.
void EffectScript_Release();
// The index of the store's first script of that name (case-insensitive), -1 when none.
int32_t EffectScript_Find(const char* name);
void EffectBeam_ResolveSpecial(EffectBeamType* beam);
// The first drawn part of the scene's special of the name; null when none.
RYMTL* EffectScene_FindSpecialPart(RyGScene* scene, const char* name);
// The reader's current placement matrix, shared with the effect instance lists.
float* EffectScript_CurrentMatrix();

// The script and command keywords, from "Begin", ending in a null entry.
extern const RyParCommand kEffectScriptCommands[];

// ---- the same store under the placed-effect names
//
// The placed effects read the store as their definition data: a script is a
// definition, a command an element, a beam type a beam definition.
using VfxData = EffectScriptStore;
using VfxDef = EffectScript;
using VfxElement = EffectCommand;
using VfxSpecialParams = EffectSpecialParams;
using VfxBeamDef = EffectBeamType;

inline void VfxData_Create(bool editing) { EffectScript_Init(editing); }
inline bool VfxData_Load(const char* path, bool editing) { return EffectScript_Load(path, editing); }
// The per-level entries: load once under the counter, release at 0.
inline bool VfxData_Startup() { return EffectScript_LoadOnce(); }
inline void VfxData_Shutdown() { EffectScript_Release(); }
inline int32_t VfxThing_FindEffectIndex(const char* name) { return EffectScript_Find(name); }
inline void VfxBeamDef_Bind(VfxBeamDef* beam) { EffectBeam_ResolveSpecial(beam); }

// Seconds an element runs: particles and parts their value when above 0,
// else their target's four phase times; specials their value; the rest 0.1.
float VfxElement_Life(const VfxElement& element);
// The largest start plus life over the definition's elements (0 for none).
void VfxDef_ComputeDuration(VfxDef* definition);
// The file's "End": the open definition gets its duration and is closed;
// without one nothing changes.
void VfxDef_ParseEnd(RyParser* parser);
// Looks a kept name up again by the element's kind (particle, part, sound,
// definition); the name stays, so every level load binds it anew.
void VfxElement_Resolve(VfxElement* element);
// The definition data an instance plays (null when none is loaded or the
// index is out of range).
const VfxDef* VfxData_Definition(int32_t index);
// Every element, every duration and every beam definition bound again.
void VfxData_Rebind();
// The name the save writes: the target's own when resolved, else the kept one.
const char* VfxElement_GetName(const VfxElement* element);
// Registers a game function: 0 parameter count, 1 parameter get, 2 callback
// count, 3 callback get, 4 and 5 reserved; nothing without a store.
void VfxData_SetCallback(int32_t index, void (*function)());
// The first beam definition of the name ("None" for an unnamed one); none
// found: null when exact, else the list's first.
VfxBeamDef* VfxBeamDef_Find(const char* name, bool exact);
// Writes the definitions and beam definitions in the file's own syntax to
// the path (null: the loaded file's), the old file kept as "<path>.bak".
// 1 on success, 0 without a store or when the file cannot be written.
int32_t VfxData_Save(const char* path);
