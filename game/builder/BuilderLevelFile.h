#pragma once

// Saved builder levels: the level header section written through the
// buffered data file, the level block (big-endian header words, the sections
// stored or LZ2K-compressed, a checksum word), and the premade ".sav" file
// (a big-endian length, then the block with its checksum).

#include <cstdint>

class BuilderEditor;
struct BuilderLevelRecord;
class GizmoBase;
struct WorldInfo;

constexpr uint32_t kBuilderBlockBytes = 51200;
constexpr uint32_t kBuilderImageBytes = 262144;
constexpr uint32_t kBuilderBlockHeader = 20;
constexpr int32_t kBuilderHeaderVersion = 4;
// Added to every block checksum and data checksum, by the writer and readers alike.
constexpr uint32_t kBuilderChecksumSeed = 0x4C564C31u;
// Offsets of the block's header words.
constexpr uint32_t kBlockVersion = 0, kBlockLength = 4, kBlockTerrain = 8, kBlockGizmos = 12, kBlockFlow = 16;

uint32_t Builder_GetBE32(const uint8_t* p);
void Builder_PutBE32(uint8_t* p, uint32_t value);
// The seed plus the sum of words big-endian words from p.
uint32_t Builder_Checksum(const uint8_t* p, uint32_t words);

// 1 on success, 0 when the output cannot be opened or the section did not
// fit it. With a base name the section goes whole to "<name>.bls" (a host
// path), replacing the old file only once written; without, into the
// buffered data file's current source.
int32_t Builder_WriteLevelHeader(BuilderEditor* builder, const BuilderLevelRecord* record, const char* baseName);
// 1 when a whole section of version 2, 3 or 4 was read into the record; a
// refused section leaves the record as it was. Byte 143 is 0 either way.
int32_t Builder_ReadLevelHeader(BuilderEditor* builder, BuilderLevelRecord* record, const char* baseName);

// Packs the world's level: the data into image (kBuilderImageBytes), the
// block into block (kBuilderBlockBytes). L, the block length without its
// checksum; 0 (nothing handed over) without a record or when it does not fit.
uint32_t Builder_PackLevel(BuilderEditor* builder, WorldInfo* world, uint8_t* block, uint8_t* image);

// Why a block was refused.
enum class BuilderBlockFault {
    None,
    Version,
    Length,
    Checksum,
    Offsets,
    Stream,
    Header,
    Terrain,
};
const char* Builder_BlockFaultText(BuilderBlockFault fault);

// Checks the block (room bytes readable at block) and unpacks its image into
// image (kBuilderImageBytes); nothing of the level changes. The image's
// length through imageLength.
BuilderBlockFault Builder_CheckLevelBlock(const uint8_t* block, uint32_t room, uint8_t* image, uint32_t* imageLength);
// Checks and rebuilds the world's level from the block: record, terrain,
// gizmos and obstacle groups. Refused blocks change nothing.
BuilderBlockFault Builder_UnpackLevelBlock(BuilderEditor* builder, WorldInfo* world, const uint8_t* block,
                                           uint32_t room, uint8_t* image);

// Empties the three obstacle groups and fills them from the record's stored
// names, each found among the level's obstacles (at most ten a group).
void Builder_RefillObstacleGroups(BuilderEditor* builder, WorldInfo* world, const BuilderLevelRecord* record);

// Reads a premade ".sav" file into buffer (room bytes): 1 when the block was
// read whole; else sets the builder's loadError.
int32_t Builder_ReadPremadeFile(BuilderEditor* builder, uint8_t* buffer, uint32_t room, const char* path);
// Writes the block (L + 4 bytes at block) as a ".sav" file; 1 on success.
int32_t Builder_WritePremadeFile(const uint8_t* block, const char* hostPath);

// Copies the record into the progress data's slot, packs the level into the
// builder's buffers and asks the save system to store the block in the save
// slot. L; 0 when nothing could be packed (no save is started).
uint32_t Builder_SaveLevel(BuilderEditor* builder, WorldInfo* world, int32_t saveSlot);
// Fills buffer from a premade ".sav" file, or asks the save system to load
// the slot into it; sets loadError on failure (and for neither).
void Builder_LoadLevelBlock(BuilderEditor* builder, uint8_t* buffer, const char* fileName, int32_t saveSlot);

// 1 when the engine's save system runs and is not busy.
int32_t Builder_SaveSystemReady();
// Non-zero when the level cannot be saved now: in a session, while the save
// system is busy or has no storage device, or during an unfinished tutorial.
// The save lock (set by the game) answers 0 whatever the state.
extern int32_t gBuilderSaveLock;
int32_t Builder_CannotSave(const BuilderEditor* builder);
// 1 when there is a storage device to save to: the save core with a game slot chosen.
int32_t Builder_SaveDeviceReady();

// The builder level slot a level-table record names (255: none).
int32_t Builder_LevelSlotOf(const struct LevelRecord* level);
// The progress data's record of a stored builder level played from its area
// (null: none); with a path buffer (256 bytes) also the premade file's path.
BuilderLevelRecord* Builder_GetStoredLevelRecord(BuilderEditor* builder, WorldInfo* world, char* path);

constexpr int32_t kBuilderSnapshots = 50;
constexpr uint32_t kBuilderSnapshotRoom = 262144; // the write pointer wraps with less left
// Packs the level into the undo ring when layoutDirty is set, unless it
// equals the level shown; drops the oldest snapshots for room.
void Builder_TakeSnapshot(BuilderEditor* builder, WorldInfo* world);

// Replaces the level's flow graph with one made anew from its sockets' wiring.
void Builder_RebuildFlow(WorldInfo* world);
