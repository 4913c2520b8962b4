#pragma once

// A cut-scene's animation block as loaded with its scene: the tables behind
// the block's offsets checked once, at load, and bound to the loaded scene
// and the game's tables; the next part of a long cut-scene streamed into
// the second buffer.
//
// The block stays as it was read: offsets are followed through the checked
// block, and what binding resolves (names, special handles, parent links,
// indices) lives in native side records beside it.
//
// Layout (little-endian 32-bit words):
//   0 version,
//   4/8 object table offset and count (100-byte entries),
//   12/16 entry table offset and count (92-byte entries),
//   20/24 extra table offset and count (100-byte entries, version 4 and above),
//   28/32 name reference table offset and count (12-byte entries),
//   36/40 set-up record table offset and count (68-byte entries, version 3 and above),
//   44/48 sound name table offset and count (one name offset per sound),
//   52 hook table offset.
// Object and extra entries: 0 name, 4 and 8 two more names (versions above
// 4), 12 flags, 16 static matrix (16 floats), 80 base translation, 92 data.
// Entries: 0 name, 4 and 8 two more names (versions above 4), 12 flags
// (bit 6: has a parent), 16 parent index byte, 17 index byte, 18 byte A,
// 19 byte C, 20 word B, 24 base matrix (16 floats), 88 data.
// Name references: 0 name, 4 kind bits. Set-up records: 0 id word, 4 data.
// Names are offsets of terminated texts; an offset of 0 means none.

#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "ry2api/rycore/ryblockoffset.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstdint>
#include <vector>

constexpr uint32_t kCutsceneHeaderBytes = 56;
constexpr uint32_t kCutsceneObjectBytes = 100;
constexpr uint32_t kCutsceneEntryBytes = 92;
constexpr uint32_t kCutsceneNameRefBytes = 12;
constexpr uint32_t kCutsceneSetupBytes = 68;
constexpr uint32_t kCutsceneEntryHasParent = 0x40;
constexpr uint32_t kCutsceneEntryBound = 0x4;

// What binding resolves for one object or entry.
struct CutsceneBoundEntry {
    uint32_t offset = 0; // of the entry in the block
    const char* names[3] = {};
    uint32_t flags = 0;
    RyHSpecial special{};
    uint8_t parentIndex = 255;
    uint32_t parentOffset = 0; // of the parent object entry, 0 for none
    uint32_t dataOffset = 0;
};

struct CutsceneNameRef {
    const char* name = nullptr;
    uint32_t kind = 0;
    int32_t index = -1;
};

struct CutsceneSetup {
    uint32_t id = 0;
    uint32_t dataOffset = 0;
    const void* sceneRecord = nullptr;
};

struct CutsceneBlock {
    RyLoadedBlock block;
    int32_t version = 0;
    uint32_t flags = 0; // bit 4: the game's hook resolved a reference
    std::vector<CutsceneBoundEntry> objects;
    std::vector<CutsceneBoundEntry> entries;
    std::vector<CutsceneBoundEntry> extras;
    std::vector<CutsceneNameRef> nameRefs;
    std::vector<CutsceneSetup> setups;
    std::vector<const char*> soundNames;
    std::vector<uint16_t> soundIndices;
    uint32_t hookTable = 0;
};

// Checks every table, count, name and parent index against the block and
// makes the side records; false (and the block left empty) when anything
// does not fit. The bytes are not copied: they must outlive the block.
bool CutsceneBlock_Load(CutsceneBlock* block, uint8_t* data, uint32_t size);

// What binding reaches in the game beyond the block (the scene's specials and
// the loaded particle types are found directly): its tables and hooks. Each
// is used only when set; the game's start-up installs the character lookup.
struct CutsceneBindServices {
    int32_t (*findCharacter)(const char* name) = nullptr;
};
extern CutsceneBindServices gCutsceneBindServices;

// Binds the block to the scene and the sound names (case-insensitive).
void CutsceneBlock_Bind(CutsceneBlock* block, RyGScene* scene, const char* const* sounds, uint32_t soundCount);

// Copies what binding resolved per object, entry and extra entry from one
// buffer's block to the other's, table by table as far as both reach.
void Cutscene_CopyInstanceData(const CutsceneBlock* from, CutsceneBlock* to);

// The streaming state of the current cut-scene.
struct CutsceneStream {
    const char* dataName = nullptr; // the cut-scene's data file
    uint8_t swap = 0;
    int32_t partCount = 0;
    int32_t partCounter = 0;
    uint8_t* loadBuffer = nullptr; // handed over by the cut-scene, taken here
    uint32_t loadBufferSize = 0;
    uint8_t loading = 0;
    uint8_t partLoaded = 0;
    uint8_t selector = 0;   // bit 0: the buffer in use; bit 1 set on copies
    int32_t current = -1;   // the current buffer, -1 none
    CutsceneBlock buffers[2];
    uint8_t* bufferBytes[2] = {};
};

// The engine's pending-load word, cleared when a part has loaded.
extern uint32_t gCutscenePendingLoad;

// Loads the next part of the current cut-scene into the load buffer (see
// the part names of Cutscene_PartFileName) and switches buffers for the
// first part. False when nothing was loaded.
bool Cutscene_LoadNextPart(CutsceneStream* stream);
