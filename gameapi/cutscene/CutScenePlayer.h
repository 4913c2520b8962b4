#pragma once

// Cut-scene players: loading a ".cu2" data block, binding its actors to a
// scene's specials, resetting and starting a player, cross-blending two
// players and undoing what event tracks attached. The per-frame playback
// lies elsewhere. Main thread only.
//
// The file image stays position-independent: its table offsets are checked
// against the block once, at load, and followed through the engine's block
// offset; names, handles and table addresses live in the native record
// `CutSceneData` beside the image.
//
// Image header (little-endian 32-bit words):
//   0 version, 4 relocation base (stored: block address minus base),
//   8 sound table, 12 actor table, 16 camera table, 20 event table,
//   24 light curve table (offsets from the base, 0 none),
//   28 animation base (stored as the relocation base), 32 name copy,
//   36 first work buffer, 40 second work buffer, 44 flag byte,
//   48 work size, 52 extra size, 56 event index list, 60 file size,
//   64 version-dependent word: the path set (versions above 9 whose low
//   byte is 8 or more; cleared for the others).
// Tables: sound {word 0, count byte at 4, word 2 old work base, word 8 event
// list switch}; actors and cameras {entries, 16-bit count at byte 4}; events
// {entries, type table, count byte at 8}; light curves {count, 12-byte
// entries whose third word is a curve {16-bit count, 16-bit spare, count
// float thresholds, count value bytes}}; the path set {entries, 16-bit count
// at byte 4} of 68-byte path points whose first word is a key. Names are
// offsets from the base.

#include "ry2api/ry3d/ryscene.h"
#include "ry2api/rycore/ryaccessors.h"
#include "ry2api/rycore/ryblockoffset.h"

#include <atomic>
#include <cstdint>

struct RyGScene;
class SpecialObject;
struct CutScenePlayer;
struct SceneAnimNode;
struct SceneAnimNodeState;

constexpr uint32_t CU2_HEADER_BYTES = 68;
constexpr uint32_t CU2_ACTOR_BYTES = 92;
constexpr uint32_t CU2_CAMERA_BYTES = 100;
constexpr uint32_t CU2_EVENT_BYTES = 100;
constexpr uint32_t CU2_EVENT_TYPE_BYTES = 12;
constexpr uint32_t CU2_LIGHT_BYTES = 12;
constexpr uint32_t CU2_SOUND_BYTES = 36;
constexpr uint32_t CU2_PATH_POINT_BYTES = 68;

// Image header fields.
enum : uint32_t {
    CU2_VERSION = 0,
    CU2_BASE = 4,
    CU2_SOUND_TABLE = 8,
    CU2_ACTOR_TABLE = 12,
    CU2_CAMERA_TABLE = 16,
    CU2_EVENT_TABLE = 20,
    CU2_LIGHT_TABLE = 24,
    CU2_ANIM_BASE = 28,
    CU2_NAME_COPY = 32,
    CU2_WORK1 = 36,
    CU2_WORK2 = 40,
    CU2_FLAGS = 44,
    CU2_WORK_SIZE = 48,
    CU2_EXTRA_SIZE = 52,
    CU2_EVENT_LIST = 56,
    CU2_FILE_SIZE = 60,
    CU2_VERSION_WORD = 64,
};

// Flag byte bits.
constexpr uint8_t CU2_RESERVE_WORK = 0x01;
constexpr uint8_t CU2_TABLES_ONLY = 0x08;
constexpr uint8_t CU2_OWNS_MEMORY = 0x10;

// Actor flag byte (byte 88) bits.
constexpr uint8_t CU2_ACTOR_VISIBLE = 0x1;
constexpr uint8_t CU2_ACTOR_KEEP_STATE = 0x2;
constexpr uint8_t CU2_ACTOR_INITIAL = 0x4; // also "resolved" once bound

// Event type flag bits (byte 4 of a type entry).
constexpr uint8_t CU2_EVENT_SOUND = 0x01;
constexpr uint8_t CU2_EVENT_INITIAL = 0x02;
constexpr uint8_t CU2_EVENT_ANIMATION = 0x08;
constexpr uint8_t CU2_EVENT_ATTACH = 0x10;
// Event record flag byte (byte 88): bit 5 the handle is an emitter.
constexpr uint8_t CU2_EVENT_EMITTER = 0x20;

struct CutSceneActor {
    uint8_t* record; // 92 bytes in the image: matrix, name, flag byte 88
    const char* name;
    // The actor's track block in the image (null: its record's matrix holds;
    // SceneObjSample.h).
    const uint8_t* tracks;
    RyHSpecial handle; // resolved by binding
    // The character that plays the actor, bound by the game (null none),
    // and its character-list index (-1 when the name named no type).
    void* character;
    int16_t characterType;
    // Set: a character taken from a player slot is let go at a level's
    // opening instead of being looked up again among the players.
    uint8_t noRebind;
    // A numbered actor (numbered set, number below 255): the binding keeps
    // the number in numberByte (255 none) and turns number into
    // number x 100 + the scene's actorNumberBase.
    uint8_t numbered;
    uint32_t number;
    uint8_t numberByte;
};

struct CutSceneCamera {
    uint8_t* record;
    const char* name;
    const uint8_t* tracks; // its track block in the image (null: none; SceneObjSample.h)
};

struct CutSceneEventType {
    uint8_t flags;
    uint16_t handler; // 0xFFFF none
};

struct CutSceneEventTable {
    uint8_t* entries;  // 100-byte records
    uint8_t* types;    // 12-byte type entries
    uint8_t count;
};

struct CutSceneLightCurve {
    RyThresholdTable table;
};

struct CutScenePathPoint {
    uint8_t* record; // 68 bytes in the image
    uint32_t key;    // the record's first word
    const uint8_t* sceneRecord; // the bound scene's path record of that key (null none)
};

// A scene's path records: 68-byte records whose first word is a key.
struct CutSceneScenePaths {
    const uint8_t* records;
    uint32_t count;
};
// Where binding finds a scene's path records; the level code points it at
// its own. Null, or a scene with fewer than 3 records: nothing is bound.
extern CutSceneScenePaths (*cutSceneScenePaths)(RyGScene* scene);

struct CutSceneData {
    RyLoadedBlock image;
    int32_t version;
    uint32_t base;          // offset of the relocation base in the image
    uint32_t animationBase; // offset of the animation data
    uint8_t* soundTable;
    CutSceneActor* actors;
    uint16_t actorCount;
    CutSceneCamera* cameras;
    uint16_t cameraCount;
    CutSceneEventTable events;
    CutSceneLightCurve* lights;
    uint32_t lightCount;
    uint8_t* nameCopy;
    uint8_t* work1;
    uint8_t* work2;
    uint8_t flags;
    uint32_t workSize;
    uint32_t extraSize;
    uint16_t* eventIndexList;
    uint32_t eventIndexCount;
    uint8_t ownsEventList;
    uint32_t fileSize;
    uint32_t versionWord;
    CutScenePathPoint* paths; // the path set, from the version-dependent word
    uint16_t pathCount;
    uint32_t actorNumberBase; // added to a numbered actor's number x 100
};

struct CutSceneCueCursor {
    uint8_t* entries; // 4-byte cue states: byte 0 bit 1 fired, byte 1 a counter
    uint8_t current;
    uint8_t remaining;
    uint8_t third;
};

struct CutSceneActorInstance {
    RyHSpecial special;
    SpecialObject* object; // the game object handed to the hooks
    uint8_t flag;
    uint8_t visible;
    uint8_t alpha;
};

// What an animation event animates while it runs: up to three materials of
// a scene, by 1-based index (0 none). The playback side fills it.
struct CutSceneAnimationRecord {
    uint8_t active;
    RyGScene* object;
    uint16_t materials[3];
};

struct CutSceneEventState {
    int32_t state;
    int32_t handle; // or key; -1 none
    CutSceneAnimationRecord* record; // an animation event's record (null none)
};

// The lens of an instance's camera as its evaluation leaves it: the
// depth-of-field block (index -1: none; SceneAnim_Create starts it so) with
// aperture, focal length, focus, range and blur, the point the camera looks
// at when it has one, and the camera's matrix (rows right, up, forward,
// position). Plain data: instances are cleared as bytes.
struct SceneAnimCameraLens {
    int8_t dofIndex;
    float aperture;
    float focalLength;
    float focus;
    float range;
    float blur;
    uint8_t hasTarget;
    float target[3];
    float matrix[16];
    uint8_t tracked; // set once a camera track has placed it
};

struct CutScenePlayer {
    float origin[16];
    CutSceneData* current;
    CutSceneData* base;
    uint32_t state; // bit 1 playing, bit 30 auto-advance, bit 31 use the origin
    uint32_t mode;
    float speed;
    float speedCopy;
    float kept; // kept non-negative
    float marker1;
    float marker2;
    CutSceneCueCursor* cues;
    CutSceneActorInstance* actors; // one per actor of the base data
    uint32_t hookFlag;
    CutSceneEventState* events; // one per event
    uint8_t (*lights)[4];       // one per light curve: byte 0 index, byte 2 bit 0 on
    int32_t cleared[2];
    uint8_t autoAdvance;
    uint8_t autoAdvanceSuppress;
    uint8_t blendSlot; // 255 none
    uint8_t blendFlag;
    CutScenePlayer* blendSource;
    float blendSourceSpeed;
    float blendSourceMarker;
    float blendRate;
    float blendWeight;
    // The scene animation instance's part: list links, the clock in frames
    // (1.0 at the start) and what the step calls. state is its flag word,
    // mode its control word, marker1 its end marker.
    CutScenePlayer* next;
    CutScenePlayer* prev;
    float frames; // the animation's frame count; the last playable frame is frames - 1
    float fps;
    float time;
    float previousTime;
    float evaluatedTime;
    float drawnTime;
    float lastDelta;
    float alpha;
    CutScenePlayer* chained;                 // started when this one ends
    void (*endCallback)(CutScenePlayer* p);  // called once when the end is reached
    int32_t sceneSlot;                       // -1 none
    uint32_t startDelayEnable;
    uint8_t passIndex;
    // Animated nodes (null: none): records and one state per record.
    const SceneAnimNode* nodes;
    SceneAnimNodeState* nodeStates;
    uint16_t nodeCount;
    // The game's state of each actor object (null: the actors are not drawn).
    void* objectStates;
    // The scene's character joint buffer (null: none).
    void* jointOutput;
    // The culling volume: the animation's box centre, the box (min, max) and
    // the distance beyond which the instance is out of view.
    float centre[3];
    float box[6];
    float cullDistance;
    // The animation's effect records with their types, and one state per
    // record (null: no effects).
    const struct SceneAnimEffectList* sceneEffects;
    struct SceneAnimEffectState* sceneEffectStates;
    // The animation's texture-animation set, advanced with the clock (null: none).
    struct RyTexAnimSet* texAnims;
    // Its camera's lens, for the depth of field a cutscene camera hands on.
    SceneAnimCameraLens cameraLens;
};

constexpr uint32_t CUTSCENE_PLAYING = 0x2;
constexpr uint32_t CUTSCENE_AUTO_ADVANCE = 0x40000000;
constexpr uint32_t CUTSCENE_USE_ORIGIN = 0x80000000;

// Hooks the game may install (each called only when set).
using CutsceneDrawHook = void (*)(int32_t object, CutScenePlayer* instance, float time, int32_t frozen);
using CutsceneObjectEndHook = void (*)(CutScenePlayer* instance, int32_t object, float time);
using CutsceneSceneLoadedHook = void (*)(CutSceneData* scene);
using CutsceneActorsResetHook = void (*)(CutScenePlayer* instance);
// What plays an actor object: the game's binding of the actor (written to
// binding), else the actor entry itself.
using CutsceneActorRedirectHook = void* (*)(CutSceneActor* actor, void** binding);
using CutsceneNodeHook = void (*)(CutScenePlayer* instance, int32_t node, const float* matrix);
struct CutSceneHooks {
    void (*setActorMatrix)(SpecialObject* object, const float* matrix);
    void (*setActorVisible)(SpecialObject* object, int visible);
    void (*playerReset)(CutScenePlayer* player);
    // The game's side of scene animations; the level loader installs some of
    // them on its own thread while the main thread plays.
    std::atomic<CutsceneDrawHook> draw{nullptr};
    std::atomic<CutsceneObjectEndHook> objectEnd{nullptr};
    std::atomic<CutsceneSceneLoadedHook> sceneLoaded{nullptr};
    std::atomic<CutsceneActorsResetHook> actorsReset{nullptr};
    std::atomic<CutsceneActorRedirectHook> actorRedirect{nullptr};
    std::atomic<CutsceneNodeHook> node{nullptr};
};
// Clears every hook.
void CutSceneHooks_Reset();
extern CutSceneHooks cutSceneHooks;

// A player's stop operation (its playing bit cleared) and its sound track's restart (the cue
// cursor rewound to the first cue of the current data's sound table).
void CutScene_Stop(CutScenePlayer* player);
void CutScene_ResetSoundTrack(CutScenePlayer* player, float speed);

// Event type handlers: 20-byte records whose third word is the initial handler.
struct CutSceneEventHandler {
    void* first;
    void* second;
    void (*initial)(CutScenePlayer* player, CutSceneEventTable* table, CutSceneEventState* state, uint8_t* record);
    void* fourth;
    void* fifth;
};
void CutScene_SetEventHandlers(const CutSceneEventHandler* handlers, uint32_t count);

// The engine's fallback flag word: while 0 a missing file is tried once more with "_lr".
extern uint32_t ryFallbackFlag;
// Set when only one work buffer is reserved behind a block.
extern uint8_t cutSceneSingleWorkBuffer;
// Cleared by reset unless the sound table's count byte is negative.
extern uint8_t cutSceneSoundPending;

// Loads and checks a ".cu2" file. With an arena ([*cursor, end)) the image,
// work memory, name copy and event index list are carved from it; without one
// the image is allocated here. Null when nothing was read or the image is
// malformed (the reason goes to the debug log).
CutSceneData* CutScene_LoadData(const char* name, uint8_t** cursor, uint8_t* end, int32_t noWorkMemory);
// Checks an image already in memory (size bytes at data) the same way.
CutSceneData* CutScene_FromImage(uint8_t* data, uint32_t size, uint8_t** cursor, uint8_t* end, int32_t noWorkMemory);
// Frees the native record, and the image when it was allocated here.
void CutScene_ReleaseData(CutSceneData* data);

// Resolves actor names to the scene's specials (actors already resolved
// stay), then, when the path set and the scene both have at least 3 points,
// points each path point at the scene's first path record of its key.
void CutScene_BindActors(CutSceneData* data, RyGScene* scene);
void CutScene_Reset(CutScenePlayer* player);
void CutScene_Start(CutScenePlayer* player, float speed);
int32_t CutScene_BeginBlend(CutScenePlayer* from, CutScenePlayer* to, float seconds, uint8_t flag);
const uint8_t* CutScene_GetBlendMap(int32_t slot);
// Returns a blend slot to the pool (the playback side, when a blend ends).
void CutScene_FreeBlendSlot(int32_t slot);
void CutScene_ResetBlendPool();
// Clears every event state and undoes its type's work: an animation event's
// materials lose their texture animation (map and curves 0; only materials
// the scene already has), an attach event's entity is detached from its
// children and reset, an emitter handle is released.
void CutScene_ReleaseEventStates(CutSceneEventState* states, CutSceneEventTable* table);
