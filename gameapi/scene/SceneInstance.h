#pragma once

// Scene instances: run-time copies of an engine scene that cut scenes and
// animated level objects play, each with per-node data sized from its
// template, optionally registered in the scene table. An instance that
// follows another's animation maps its parts onto the other's through a
// bone map kept in a small process-wide pool.

#include <cstdint>

struct RYSCENE;

// A part's run-time entry; in use while `word` is non-zero.
struct SceneInstancePart {
    uint32_t word = 0;
    float matrix[16] = {};
};

// The record an instance's description points at.
struct SceneInstanceDescription {
    int8_t mode = 0;
};

constexpr uint32_t kSceneInstanceReleasedFlags = 0x1006u;
constexpr int8_t kSceneInstanceNoBoneMap = -1;

struct SceneInstance {
    SceneInstance* next = nullptr;
    SceneInstance* prev = nullptr;
    int32_t list = 0;   // which of the two global lists holds it
    char name[16] = {}; // the last 15 characters of the base name
    RYSCENE* templateScene = nullptr;
    RYSCENE* scene = nullptr;
    uint32_t ownerA = 0;
    uint32_t ownerB = 0;
    float scale[2] = {1.0f, 1.0f};
    uint32_t parameters[2] = {};
    uint32_t flags = 0;
    SceneInstance* followed = nullptr; // the instance whose animation this one follows
    int8_t boneMapSlot = kSceneInstanceNoBoneMap;
    // Per-node data: one entry per special of the template, one part entry
    // per joint of its skeleton (the model's part records are the joints),
    // one attachment per skeleton marker.
    uint32_t nodeCount = 0;
    float (*nodes)[16] = nullptr;
    uint16_t partCount = 0;
    SceneInstancePart* partEntries = nullptr;
    const void* partRecords = nullptr; // partCount records of partRecordSize bytes
    uint32_t partRecordSize = 0;
    uint32_t attachmentCount = 0;
    void** attachments = nullptr;
    const SceneInstanceDescription* description = nullptr;
    int32_t sceneSlot = -1; // the scene-table slot it was registered under
    uint8_t heapOwned = 0;
    uint32_t arenaBytes = 0; // bytes taken from the caller's arena
};

constexpr int kSceneInstanceLists = 2;
// The heads of the two global instance lists.
extern SceneInstance* gSceneInstances[kSceneInstanceLists];

// Makes an instance of the template (from the arena cursor when given,
// 16-byte aligned, else from the heap) at the head of list `list`; with a
// path it is added to the scene table as "<base>CUT<k>" (active, visible).
// Null when memory cannot be had.
SceneInstance* SceneInstance_Create(RYSCENE* templateScene, uint32_t ownerA, uint32_t ownerB, const char* baseName,
                                    uint8_t** arenaCursor, int32_t list, uint32_t parameterA, uint32_t parameterB,
                                    const char* path);
// Unlinks the instance and frees what came from the heap (an arena instance
// stays with its arena's owner); the scene-table slot is the table's.
void SceneInstance_Destroy(SceneInstance* instance);

// Lets go of the instance's links: the released flag bits, the followed
// instance with its bone-map slot, the in-use part entries (each handed to
// the part-release hook) and the description's mode.
void SceneInstance_Release(SceneInstance* instance);

// Engine hooks of the release.
using SceneInstancePartRelease = void (*)(SceneInstancePart* entry, const void* partRecord);
extern SceneInstancePartRelease gSceneInstancePartRelease;
extern uint8_t gSceneInstanceHookFlag;
