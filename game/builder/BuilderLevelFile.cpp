/*
 * Turns a builder level into a checksummed block of bytes and back, for save slots, premade files
 * and undo snapshots. Builder_PackLevel lays header section, terrain and gizmos one after another
 * in an image, compresses it when that pays and frames it with a block header and a closing
 * checksum. Builder_UnpackLevelBlock has the frame checked first, then applies the sections to the
 * world and derives obstacle groups and flow graph last. Header and gizmo sections pass through
 * BufferedDataFile, whose source and memory pointer are shared state and must be aimed at the
 * right range before an open. Slot saves and loads merely start a request, carried by the editor's
 * saveBlock, saveSlot and pending flags.
 */
#include "game/builder/BuilderSupport.h"
#include "game/builder/BuilderLevelFile.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFiles.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/progress/BuilderSlotRecords.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSocket.h"
#include "game/gizmos/GizmoSys.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "host/fs/ReplaceFile.h"
#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/rycore/rylz2kcodec.h"
#include "ry2api/rycore/rysavecore.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <strings.h>
#include <vector>

namespace {

// Longest stored name field ReadNameField accepts. A longer one refuses the section, while one
// that merely exceeds its destination is cut.
constexpr int32_t kScratch = 256;
// Bytes the fixed version 1 header takes after the block header. ReadFixedHeader reads at set
// positions up to byte 74 of them.
constexpr uint32_t kV1HeaderBytes = 76;

// An obstacle gizmo of the level by name (null: none).
GizmoBase* FindObstacle(WorldInfo* world, const char* name)
{
    // A negative type id means there is no obstacle type to search, so the answer is null, as it
    // is without a world or gizmo system.
    return world && world->gizmoSys && GizmoObstacle_TypeId >= 0
               ? GizmoSys_FindManagedGizmo(world->gizmoSys, GizmoObstacle_TypeId, name)
               : nullptr;
}
// The builder's levels are the save system's file 1.
int32_t RequestBuilderSave() { return gFrameworkSave ? gFrameworkSave->RequestKind3(1) : 0; }
// Like the save request, this yields 0 without a save system, which callers treat as a refusal.
int32_t RequestBuilderLoad() { return gFrameworkSave ? gFrameworkSave->RequestLoad(1) : 0; }

// Adds 3 and clears the two low bits: 5 becomes 8, and 8 stays 8.
uint32_t Align4(uint32_t n) { return (n + 3u) & ~3u; }
// Rounds a section's end up to a multiple of 4; the padding is checksummed
// data, so it is zeroed.
uint32_t PadTo4(uint8_t* image, uint32_t end)
{
    // The caller must own the up to three bytes past end, since they are written here.
    const uint32_t aligned = Align4(end);
    std::memset(image + end, 0, aligned - end);
    return aligned;
}

// The format must take exactly two strings. Callers with one value end the format in an extra %s
// and pass "", and numbers are turned into text first.
void Log(const char* format, const char* a, const char* b)
{
    CDebugLog::GetInstance()->Log("BuilderLevel", kLogWarning, format, a, b);
}

// Copies at most max characters of a field of n bytes, always terminated.
void CopyField(char* destination, int32_t max, const char* source, int32_t n)
{
    // Stops at the first of three limits: the field's end, max, or a terminator. The destination
    // needs max + 1 bytes, because the terminator is added after the copied characters.
    int32_t length = 0;
    while (length < n && length < max && source[length])
        ++length;
    std::memcpy(destination, source, size_t(length));
    destination[length] = 0;
}

// The memory source's write position after a close.
uint8_t* MemoryPosition() { return static_cast<uint8_t*>(BufferedDataFile_GetMemoryPointer()); }

// The length byte counts the terminator: "abc" is stored as 4, a, b, c, 0, and an empty name as a
// single 0. With the cut at 31 characters the count is at most 32, the most ReadSection accepts.
void WriteName(const char* name)
{
    const int32_t n = int32_t(strnlen(name, 31));
    if (n == 0) {
        BufferedDataFile_WriteU8(0);
        return;
    }
    BufferedDataFile_WriteU8(uint8_t(n + 1));
    BufferedDataFile_Write(name, n);
    BufferedDataFile_WriteU8(0);
}

// Field order and widths must match the newest branch of ReadSection. The two leading names carry
// their length before them, the player names are plain 32-byte fields. A layout change needs a new
// header version and a branch in the reader.
void WriteSection(BuilderEditor* builder, const BuilderLevelRecord* r)
{
    BufferedDataFile_WriteS32(kBuilderHeaderVersion);
    BufferedDataFile_WriteS32(32);
    BufferedDataFile_Write(r->firstName, 32);
    BufferedDataFile_WriteS32(21);
    BufferedDataFile_Write(r->levelName, 21);
    // Holds the place where older versions kept the record's state; ReadSection skips it in
    // version 4, so the state does not travel in this section.
    BufferedDataFile_WriteU8(0);
    BufferedDataFile_WriteU8(r->setTheme);
    BufferedDataFile_WriteU8(r->sceneTheme);
    BufferedDataFile_WriteU8(r->saveSlot);
    BufferedDataFile_WriteU8(r->levelOption);
    BufferedDataFile_Write(r->player1Name, 32);
    BufferedDataFile_Write(r->player2Name, 32);
    BufferedDataFile_WriteF32(r->wallLeftX);
    BufferedDataFile_WriteF32(r->wallRightX);
    BufferedDataFile_WriteF32(r->wallBackZ);
    BufferedDataFile_WriteS16(r->keptValue);
    BufferedDataFile_WriteU8(r->flags & kBuilderCustomWalls);
    BufferedDataFile_WriteU8(r->sessionOption);
    // The builder's groups when there is a builder, else the record's names.
    uint8_t counts[kBuilderRecordGroups] = {};
    // The number of non-empty groups has to be known before the first one is written, so the
    // counts are gathered in a pass of their own.
    uint8_t groups = 0;
    for (int32_t k = 0; k < kBuilderRecordGroups; ++k) {
        counts[k] = builder ? std::min<uint8_t>(builder->obstacleGroups[k].gateCount, kBuilderGroupGates)
                            : std::min<uint8_t>(r->groups[k].count, kBuilderRecordGroupNames);
        groups += counts[k] ? 1 : 0;
    }
    BufferedDataFile_WriteU8(groups);
    for (int32_t k = 0; k < kBuilderRecordGroups; ++k) {
        // Empty groups leave no trace, not even their index. With groups 0 and 2 filled, the file
        // holds two groups and they read back as 0 and 1.
        if (!counts[k])
            continue;
        BufferedDataFile_WriteU8(counts[k]);
        for (int32_t i = 0; i < counts[k]; ++i) {
            if (builder) {
                const GizmoBase* gate = builder->obstacleGroups[k].gates[i];
                // A null gate still writes an empty name, which keeps the number of names equal to
                // the count byte before them.
                WriteName(gate ? gate->name : "");
            } else {
                WriteName(r->groups[k].names[i]);
            }
        }
    }
}

// Reads n bytes when the source still holds them.
bool Take(void* destination, int32_t n)
{
    // Testing the bytes left first means a field that is cut short is refused without consuming
    // part of it.
    return BufferedDataFile_BytesLeft() >= n && BufferedDataFile_Read(destination, n) == n;
}
bool Left(int64_t n) { return BufferedDataFile_BytesLeft() >= n; }

bool ReadNameField(char* destination, int32_t max)
{
    if (!Left(4))
        return false;
    const int32_t n = BufferedDataFile_ReadS32();
    char scratch[kScratch];
    // The length comes from the data, so it is held against the scratch size before the read;
    // negative values are refused too.
    if (n < 0 || n > kScratch || !Take(scratch, n))
        return false;
    CopyField(destination, max, scratch, n);
    return true;
}

int16_t CharacterOf(const char* name)
{
    // An empty name stands for no character and gives -1 without a search of the list.
    return name[0] ? int16_t(CharList_FindByName(name)) : -1;
}

bool ReadPlayerName(char* destination, int16_t* index)
{
    // Player names have no length in front: the field is 32 bytes whatever the name, and the
    // character index is looked up afresh from the name.
    char scratch[32];
    if (!Take(scratch, 32))
        return false;
    CopyField(destination, 31, scratch, 32);
    *index = CharacterOf(destination);
    return true;
}

// Fills the record as it reads, so a refusal halfway leaves it partly changed.
// Builder_ReadLevelHeader therefore passes a copy and keeps it only on success. Each Left test
// covers the fixed-size reads directly after it.
bool ReadSection(BuilderLevelRecord* r)
{
    if (!Left(4))
        return false;
    const int32_t version = BufferedDataFile_ReadS32();
    if (version < 2 || version > kBuilderHeaderVersion)
        return false;
    if (!ReadNameField(r->firstName, 31) || !ReadNameField(r->levelName, 20))
        return false;
    if (version == 4) {
        if (!Left(5))
            return false;
        BufferedDataFile_ReadU8();
        r->setTheme = BufferedDataFile_ReadU8();
        r->sceneTheme = BufferedDataFile_ReadU8();
        r->saveSlot = BufferedDataFile_ReadU8();
        r->levelOption = BufferedDataFile_ReadU8();
    } else {
        // Versions 2 and 3 have no scene theme or save slot, so those fields keep what the record
        // held before.
        if (!Left(3))
            return false;
        r->state = BufferedDataFile_ReadU8();
        r->setTheme = BufferedDataFile_ReadU8();
        r->levelOption = BufferedDataFile_ReadU8();
    }
    if (version >= 3) {
        if (!ReadPlayerName(r->player1Name, &r->player1Character) ||
            !ReadPlayerName(r->player2Name, &r->player2Character))
            return false;
    } else {
        // Version 2 stores the character indices themselves and no names, so the name fields stay
        // as they were.
        if (!Left(4))
            return false;
        r->player1Character = BufferedDataFile_ReadS16();
        r->player2Character = BufferedDataFile_ReadS16();
    }
    // Three floats of 4 bytes, a 16-bit value and two single bytes: 12 + 2 + 2 = 16.
    if (!Left(16))
        return false;
    r->wallLeftX = BufferedDataFile_ReadF32();
    r->wallRightX = BufferedDataFile_ReadF32();
    r->wallBackZ = BufferedDataFile_ReadF32();
    r->keptValue = BufferedDataFile_ReadS16();
    // The custom walls bit is the one flag taken from the data; the record's other flags are kept.
    r->flags = uint8_t((r->flags & ~kBuilderCustomWalls) | (BufferedDataFile_ReadU8() & kBuilderCustomWalls));
    BufferedDataFile_ReadU8(); // the session's option, not kept
    // Themes and level option are refused here when out of range, before the record can reach the
    // level. For older versions the scene theme tested is the one the record already had.
    if (r->setTheme >= kBuilderThemes || r->sceneTheme >= kBuilderScenes || r->levelOption > 12)
        return false;
    if (version < 4)
        return true;
    if (!Left(1))
        return false;
    const uint8_t groups = BufferedDataFile_ReadU8();
    if (groups > kBuilderRecordGroups)
        return false;
    // All groups are cleared, not just the stored ones, so names from the previous level cannot
    // linger behind a smaller group count. Versions before 4 return earlier and leave the groups
    // alone.
    for (int32_t k = 0; k < kBuilderRecordGroups; ++k)
        r->groups[k] = BuilderRecordGroup{};
    r->groupCount = groups;
    for (int32_t k = 0; k < groups; ++k) {
        if (!Left(1))
            return false;
        const uint8_t n = BufferedDataFile_ReadU8();
        if (n == 0 || n > kBuilderRecordGroupNames) // the writer skips empty groups
            return false;
        r->groups[k].count = n;
        for (int32_t i = 0; i < n; ++i) {
            if (!Left(1))
                return false;
            const uint8_t length = BufferedDataFile_ReadU8();
            char scratch[32];
            // The length byte may be 0, for an empty name; 32 is 31 characters and their
            // terminator.
            if (length > 32 || !Take(scratch, length))
                return false;
            CopyField(r->groups[k].names[i], 31, scratch, length);
        }
    }
    return true;
}

bool ReadHostFile(const char* path, std::vector<uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Reads the file to its end in one go; an empty file counts as read and is refused later, when
    // the section has no version.
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

// The level's flow graph is always made anew from its sockets' wiring.
void Builder_RebuildFlow(WorldInfo* world)
{
    // The world must not be null. If the allocation fails, the level is left with a null flow
    // rather than a pointer to the deleted one.
    delete world->flow;
    world->flow = new (std::nothrow) GIZFLOW();
    if (!world->flow)
        return;
    world->flow->gizmoSys = world->gizmoSys;
    GizmoSocket_RelinkAll(world);
}

uint32_t Builder_GetBE32(const uint8_t* p)
{
    // Built from single bytes, so it works at any alignment and on any host byte order: 00 00 01
    // 02 gives 258.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void Builder_PutBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Adds big-endian words to the seed, wrapping at 32 bits. The count is in words, so callers divide
// a byte length that is a multiple of 4; leftover bytes would not be summed.
uint32_t Builder_Checksum(const uint8_t* p, uint32_t words)
{
    uint32_t sum = kBuilderChecksumSeed;
    for (uint32_t i = 0; i < words; ++i)
        sum += Builder_GetBE32(p + 4 * i);
    return sum;
}

// With a base name the section goes to its own .bls file. With null it goes to whatever source the
// caller has set, which is how Builder_PackLevel puts it into the image.
int32_t Builder_WriteLevelHeader(BuilderEditor* builder, const BuilderLevelRecord* record, const char* baseName)
{
    if (!record)
        return 0;
    if (baseName) {
        // Written whole to memory first, so a failure keeps the old file.
        std::vector<uint8_t> image(4096);
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(image.data(), uint32_t(image.size()));
        if (!BufferedDataFile_Open("", 1))
            return 0;
        WriteSection(builder, record);
        BufferedDataFile_Close();
        // The end position has to be fetched before the memory pointer is reset, as it is the sole
        // measure of how much was written.
        const size_t n = size_t(MemoryPosition() - image.data());
        BufferedDataFile_SetMemoryPointer(nullptr, 0);
        const std::string path = std::string(baseName) + ".bls";
        // A section that fills the whole 4096 bytes may have lost its tail, so it counts as failed
        // and the existing file is not replaced.
        return n < image.size() && host::fs::ReplaceFile(path, {{image.data(), n}}) ? 1 : 0;
    }
    if (!BufferedDataFile_Open("", 1))
        return 0;
    WriteSection(builder, record);
    BufferedDataFile_Close();
    return 1;
}

int32_t Builder_ReadLevelHeader(BuilderEditor*, BuilderLevelRecord* record, const char* baseName)
{
    if (!record)
        return 0;
    std::vector<uint8_t> file;
    if (baseName) {
        if (!ReadHostFile((std::string(baseName) + ".bls").c_str(), &file)) {
            // The session option is not taken from a file; it is set to 0 on success and on
            // failure alike, once there is a record.
            record->sessionOption = 0;
            return 0;
        }
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(file.data(), uint32_t(file.size()));
    }
    int32_t result = 0;
    if (BufferedDataFile_Open("", 0)) {
        // Reading into a copy means a refused section leaves the caller's record as it was, apart
        // from the session option.
        BuilderLevelRecord copy = *record;
        if (ReadSection(&copy)) {
            *record = copy;
            result = 1;
        }
        BufferedDataFile_Close();
    }
    // Resets the pointer just when it was set here, before the vector it points into is destroyed.
    // A caller's own memory range stays in place.
    if (baseName)
        BufferedDataFile_SetMemoryPointer(nullptr, 0);
    record->sessionOption = 0;
    return result;
}

// Returns the block's length without its closing checksum word, or 0 on failure. The image
// receives the uncompressed sections from byte 0, without a block header, and the block receives
// the framed result. The header is built apart and copied in last, once version and length are
// settled. No flow offset is written, so that word stays 0 and the flow is rebuilt from the
// sockets on load.
uint32_t Builder_PackLevel(BuilderEditor* builder, WorldInfo* world, uint8_t* block, uint8_t* image)
{
    RyLz2kInit(nullptr, nullptr, 1);
    const uint32_t version = RyLz2kReady() ? 3 : 2;
    BuilderLevelRecord* record = Builder_LevelRecord(world);
    if (!record || !block || !image)
        return 0;
    // Here the image holds data alone, but when unpacked it starts with the block header, so that
    // much is held back to make sure the same data fits on the way in.
    const uint32_t room = kBuilderImageBytes - kBuilderBlockHeader;
    uint8_t header[kBuilderBlockHeader] = {};
    Builder_PutBE32(header + kBlockVersion, version);

    BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
    BufferedDataFile_SetMemoryPointer(image, room);
    // A memory source drops what does not fit: a section that fills the
    // room is taken as cut short.
    if (!Builder_WriteLevelHeader(builder, record, nullptr) || uint32_t(MemoryPosition() - image) >= room)
        return 0;
    uint32_t position = PadTo4(image, uint32_t(MemoryPosition() - image));

    if (BuilderTerrain* terrain = BuilderTerrain_Of(world)) {
        // The terrain writer gets a bare cursor with no limit, so the room has to be proved before
        // it runs.
        if (position + uint32_t(kTerrainSectionBytes) >= room)
            return 0;
        // Offsets count from the start of the block, not of this image. A section at image
        // position 100 is stored as 100 + kBuilderBlockHeader, which is where unpacking will put
        // it.
        Builder_PutBE32(header + kBlockTerrain, position + kBuilderBlockHeader);
        uint8_t* cursor = image + position;
        BuilderTerrain_WriteSection(terrain, &cursor);
        position = PadTo4(image, uint32_t(cursor - image));
    }
    if (world && world->gizmoSys) {
        Builder_PutBE32(header + kBlockGizmos, position + kBuilderBlockHeader);
        // The gizmo section gets just the rest of the room, starting at the aligned position, so
        // it cannot overwrite the sections before it.
        BufferedDataFile_SetMemoryPointer(image + position, room - position);
        if (!BufferedDataFile_Open("", 1))
            return 0;
        SaveGizmoSysOpen(world->gizmoSys, world);
        BufferedDataFile_Close();
        const uint32_t end = uint32_t(MemoryPosition() - image);
        if (end >= room)
            return 0;
        position = PadTo4(image, end);
    }
    BufferedDataFile_SetMemoryPointer(nullptr, 0);
    const uint32_t dataLength = position;
    // Taken over the uncompressed data, so two levels can be compared whether or not their blocks
    // were compressed.
    const uint32_t dataChecksum = Builder_Checksum(image, dataLength / 4);

    uint32_t stored = 0;
    uint32_t finalVersion = version;
    if (version == 3) {
        std::vector<uint8_t> scratch(RY_LZ2K_HEADER + dataLength);
        stored = RyLz2kCompress(image, scratch.data(), dataLength);
        // The extra 4 bytes are the closing checksum. A result no longer than the codec's own
        // header holds no data and counts as not compressed.
        if (stored <= RY_LZ2K_HEADER || kBuilderBlockHeader + Align4(stored) + 4 > kBuilderBlockBytes) {
            finalVersion = 2; // not compressed, or too big compressed: stored when it fits
        } else {
            std::memset(block + kBuilderBlockHeader, 0, Align4(stored));
            std::memcpy(block + kBuilderBlockHeader, scratch.data(), stored);
        }
    }
    if (finalVersion == 2) {
        stored = dataLength;
        // dataLength is already a multiple of 4 thanks to PadTo4, so the stored form needs no
        // padding of its own.
        if (kBuilderBlockHeader + stored + 4 > kBuilderBlockBytes)
            return 0;
        std::memcpy(block + kBuilderBlockHeader, image, stored);
    }
    Builder_PutBE32(header + kBlockVersion, finalVersion);
    // The padding counts towards the length and the checksum. 1001 compressed bytes take 1004, the
    // checksum word sits right after them, and packedBlockLength is 4 more than the length
    // returned.
    const uint32_t length = kBuilderBlockHeader + Align4(stored);
    Builder_PutBE32(header + kBlockLength, length);
    std::memcpy(block, header, kBuilderBlockHeader);
    // Must come after the header is copied into the block, because the sum covers the header as
    // well as the data.
    Builder_PutBE32(block + length, Builder_Checksum(block, length / 4));
    if (builder) {
        builder->packedDataLength = dataLength;
        builder->packedBlockLength = length + 4;
        builder->packedDataChecksum = dataChecksum;
    }
    return length;
}

const char* Builder_BlockFaultText(BuilderBlockFault fault)
{
    switch (fault) {
    case BuilderBlockFault::None: return "none";
    case BuilderBlockFault::Version: return "version outside 1..3";
    case BuilderBlockFault::Length: return "length out of range";
    case BuilderBlockFault::Checksum: return "checksum differs";
    case BuilderBlockFault::Offsets: return "section offsets out of the image";
    case BuilderBlockFault::Stream: return "compressed data malformed";
    case BuilderBlockFault::Header: return "header section refused";
    case BuilderBlockFault::Terrain: return "terrain section refused";
    }
    return "?";
}

// Checks a block and expands it into the image as block header plus uncompressed data, so stored
// offsets can be used on the image directly. The order matters: the length is bounded before the
// checksum walks over it, and the checksum is compared before the data is expanded. The image must
// have room for kBuilderImageBytes. On a fault its contents are not to be relied on.
BuilderBlockFault Builder_CheckLevelBlock(const uint8_t* block, uint32_t room, uint8_t* image, uint32_t* imageLength)
{
    if (!block || room < kBuilderBlockHeader + 4)
        return BuilderBlockFault::Length;
    const uint32_t version = Builder_GetBE32(block + kBlockVersion);
    if (version < 1 || version > 3)
        return BuilderBlockFault::Version;
    const uint32_t length = Builder_GetBE32(block + kBlockLength);
    // The limit against kBuilderBlockBytes comes before length + 4, so that sum cannot wrap around
    // for a huge stored length.
    if (length < kBuilderBlockHeader || length % 4 || length > kBuilderBlockBytes - 4 || length + 4 > room)
        return BuilderBlockFault::Length;
    if (Builder_Checksum(block, length / 4) != Builder_GetBE32(block + length))
        return BuilderBlockFault::Checksum;
    const uint32_t imageRoom = kBuilderImageBytes - kBuilderBlockHeader;
    uint32_t dataLength = length - kBuilderBlockHeader;
    if (version == 3) {
        const uint8_t* stream = block + kBuilderBlockHeader;
        if (dataLength < RY_LZ2K_HEADER || std::memcmp(stream, "LZ2K", 4) != 0)
            return BuilderBlockFault::Stream;
        // The codec's size field is little-endian, unlike the block's own words: bytes 00 10 00 00
        // mean 4096. It is bounded before unpacking because the codec writes straight into the
        // image.
        const uint32_t unpacked = uint32_t(stream[4]) | uint32_t(stream[5]) << 8 | uint32_t(stream[6]) << 16 |
                                  uint32_t(stream[7]) << 24;
        if (unpacked == 0 || unpacked > imageRoom || unpacked % 4)
            return BuilderBlockFault::Stream;
        if (RyLz2kUnpack(stream, dataLength, image + kBuilderBlockHeader) != unpacked)
            return BuilderBlockFault::Stream;
        dataLength = unpacked;
    } else {
        std::memcpy(image + kBuilderBlockHeader, block + kBuilderBlockHeader, dataLength);
    }
    std::memcpy(image, block, kBuilderBlockHeader);
    const uint32_t end = kBuilderBlockHeader + dataLength;
    // Sections follow one another: header, terrain, gizmos, flow.
    uint32_t previous = kBuilderBlockHeader;
    const uint32_t offsets[3] = {Builder_GetBE32(image + kBlockTerrain), Builder_GetBE32(image + kBlockGizmos),
                                 Builder_GetBE32(image + kBlockFlow)};
    for (int32_t s = 0; s < 3; ++s) {
        const uint32_t offset = offsets[s];
        if (!offset)
            continue;
        // Each section must start beyond the previous one. The first comparison is with the end of
        // the block header, so an offset equal to it is refused: the header section cannot be
        // empty. Zero offsets are absent sections and were skipped above.
        if (offset % 4 || offset <= previous || offset >= end)
            return BuilderBlockFault::Offsets;
        previous = offset;
        if (s == 0) {
            if (uint64_t(offset) + kTerrainSectionBytes > end)
                return BuilderBlockFault::Offsets;
            // Terrain has a fixed size, so previous moves to its last byte. With terrain at 200,
            // gizmos may start at 200 + kTerrainSectionBytes but not one step earlier.
            previous = offset + kTerrainSectionBytes - 1;
        }
    }
    // The version 1 header is read without further bounds checks, so its 76 bytes must fit before
    // the terrain, else before the gizmos, else before the end of the data.
    if (version == 1 && (offsets[0] ? offsets[0] : offsets[1] ? offsets[1] : end) < kBuilderBlockHeader + kV1HeaderBytes)
        return BuilderBlockFault::Offsets;
    if (imageLength)
        *imageLength = end;
    return BuilderBlockFault::None;
}

namespace {

// The cast to a signed type brings negative values back: FF FF gives -1.
int16_t GetBE16(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }
float GetBEFloat(const uint8_t* p)
{
    const uint32_t bits = Builder_GetBE32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Version 1 headers have no lengths or version of their own, just fields at set positions in
// big-endian order. Scene theme, save slot, player names and groups are not in them and keep the
// record's values. As in ReadSection, a refusal can leave the record partly filled, so the caller
// passes a copy.
bool ReadFixedHeader(const uint8_t* p, BuilderLevelRecord* r)
{
    CopyField(r->firstName, 31, reinterpret_cast<const char*>(p), 32);
    CopyField(r->levelName, 20, reinterpret_cast<const char*>(p + 32), 21);
    r->state = p[53];
    r->setTheme = p[54];
    r->levelOption = p[55];
    r->player1Character = GetBE16(p + 56);
    r->player2Character = GetBE16(p + 58);
    r->wallLeftX = GetBEFloat(p + 60);
    r->wallRightX = GetBEFloat(p + 64);
    r->wallBackZ = GetBEFloat(p + 68);
    r->keptValue = GetBE16(p + 72);
    // In this version the custom walls flag is the top bit of its byte, so it is translated to
    // kBuilderCustomWalls instead of being copied.
    r->flags = uint8_t((r->flags & ~kBuilderCustomWalls) | ((p[74] & 0x80) ? kBuilderCustomWalls : 0));
    r->sessionOption = 0;
    return r->setTheme < kBuilderThemes && r->levelOption <= 12;
}

} // namespace

BuilderBlockFault Builder_UnpackLevelBlock(BuilderEditor* builder, WorldInfo* world, const uint8_t* block,
                                           uint32_t room, uint8_t* image)
{
    uint32_t end = 0;
    BuilderBlockFault fault = Builder_CheckLevelBlock(block, room, image, &end);
    BuilderLevelRecord* record = Builder_LevelRecord(world);
    if (fault == BuilderBlockFault::None && !record)
        fault = BuilderBlockFault::Header;
    // These words mean something just when the check found no fault. The uses below that touch the
    // level all depend on that.
    const uint32_t version = Builder_GetBE32(image);
    const uint32_t terrainOffset = Builder_GetBE32(image + kBlockTerrain);
    const uint32_t gizmoOffset = Builder_GetBE32(image + kBlockGizmos);
    const uint32_t flowOffset = Builder_GetBE32(image + kBlockFlow);
    // The header section has no stored length; it runs to the first section present, or to the end
    // of the data.
    const uint32_t headerEnd = terrainOffset ? terrainOffset : gizmoOffset ? gizmoOffset : flowOffset ? flowOffset : end;
    BuilderLevelRecord copy = record ? *record : BuilderLevelRecord{};
    if (fault == BuilderBlockFault::None) {
        if (version == 1) {
            if (!ReadFixedHeader(image + kBuilderBlockHeader, &copy))
                fault = BuilderBlockFault::Header;
        } else {
            BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
            BufferedDataFile_SetMemoryPointer(image + kBuilderBlockHeader, headerEnd - kBuilderBlockHeader);
            if (!Builder_ReadLevelHeader(builder, &copy, nullptr))
                fault = BuilderBlockFault::Header;
            BufferedDataFile_SetMemoryPointer(nullptr, 0);
        }
    }
    BuilderTerrain* terrain = BuilderTerrain_Of(world);
    if (fault == BuilderBlockFault::None && terrainOffset && terrain) {
        const uint8_t* cursor = image + terrainOffset;
        if (!BuilderTerrain_ReadSection(terrain, &cursor))
            fault = BuilderBlockFault::Terrain;
    }
    if (fault != BuilderBlockFault::None) {
        char slot[16];
        std::snprintf(slot, sizeof slot, "%d", builder ? builder->saveSlot : -1);
        Log("level block of slot %s refused: %s", slot, Builder_BlockFaultText(fault));
        if (record)
            record->sessionOption = 0;
        return fault;
    }
    // A block without terrain stands for a level without it, so the old terrain must go. This
    // waits until nothing can refuse the block any more.
    if (!terrainOffset && terrain)
        BuilderTerrain_Clear(terrain);
    *record = copy;
    if (builder) {
        // Measured the same way as in Builder_PackLevel, over the data without its header, so a
        // loaded level and a later snapshot of it can be compared.
        builder->packedDataLength = end - kBuilderBlockHeader;
        builder->packedBlockLength = Builder_GetBE32(image + kBlockLength) + 4;
        builder->packedDataChecksum = Builder_Checksum(image + kBuilderBlockHeader, builder->packedDataLength / 4);
    }
    if (gizmoOffset && world && world->gizmoSys) {
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(image + gizmoOffset, (flowOffset ? flowOffset : end) - gizmoOffset);
        // The block's gizmos replace the level's: every manager starts over.
        GizmoSys_RecreateManagers(world, world->gizmoSys);
        if (BufferedDataFile_Open("", 0)) {
            LoadGizmoSysOpen(world->gizmoSys, world);
            BufferedDataFile_Close();
        }
        BufferedDataFile_SetMemoryPointer(nullptr, 0);
    }
    // The record holds just names, so the gates can be looked up only after the block's gizmos are
    // loaded. The flow comes last, as it is linked from the sockets among them.
    Builder_RefillObstacleGroups(builder, world, record);
    if (world && world->gizmoSys)
        Builder_RebuildFlow(world);
    return BuilderBlockFault::None;
}

void Builder_RefillObstacleGroups(BuilderEditor* builder, WorldInfo* world, const BuilderLevelRecord* record)
{
    if (!builder)
        return;
    // The groups start empty: the old members are gone with the old gizmos.
    for (int32_t k = 0; k < kBuilderObstacleGroups; ++k) {
        BuilderObstacleGroup& group = builder->obstacleGroups[k];
        group = BuilderObstacleGroup{};
        // Groups beyond the record's count, or without a record, get no members. A name with no
        // matching obstacle is skipped and the gates after it move up, so gates need not sit at
        // the index of their name.
        const int32_t n = record && k < record->groupCount ? std::min<int32_t>(record->groups[k].count, 10) : 0;
        for (int32_t i = 0; i < n && group.gateCount < kBuilderGroupGates; ++i)
            if (GizmoBase* gate = FindObstacle(world, record->groups[k].names[i]))
                group.gates[group.gateCount++] = gate;
    }
}

// The file is a length word L, then the block's L bytes, then its 4-byte checksum. For L = 1000
// the file must hold at least 1008 bytes and the buffer 1004. Just sizes are checked here; the
// block's contents are left to Builder_CheckLevelBlock. The outcome goes into loadError as well as
// the result.
int32_t Builder_ReadPremadeFile(BuilderEditor* builder, uint8_t* buffer, uint32_t room, const char* path)
{
    if (builder)
        builder->loadError = 0;
    const uint32_t handle = path ? RyFileOpen(path, 0) : 0;
    bool ok = false;
    if (handle) {
        uint8_t word[4];
        const int64_t size = RyFileGetSize(handle);
        if (RyFileRead(handle, word, 4) == 4) {
            const uint32_t length = Builder_GetBE32(word);
            // The 4-aligned buffer takes L + 4; the file must hold L + 8.
            ok = length != 0 && length % 4 == 0 && uint64_t(length) + 4 <= (room & ~3u) &&
                 size >= int64_t(length) + 8 && RyFileRead(handle, buffer, int32_t(length + 4)) == int32_t(length + 4);
        }
        RyFileClose(handle);
    }
    if (!ok) {
        Log("premade level %s%s could not be read", path ? path : "(none)", "");
        if (builder)
            builder->loadError = 1;
    }
    return ok ? 1 : 0;
}

int32_t Builder_WritePremadeFile(const uint8_t* block, const char* hostPath)
{
    if (!block || !hostPath)
        return 0;
    // Trusts the length in the block's header, so the block must be a finished one from
    // Builder_PackLevel, with its checksum behind it.
    const uint32_t length = Builder_GetBE32(block + kBlockLength);
    if (length < kBuilderBlockHeader || length + 4 > kBuilderBlockBytes)
        return 0;
    uint8_t word[4];
    Builder_PutBE32(word, length);
    return host::fs::ReplaceFile(hostPath, {{word, 4}, {block, length + 4}}) ? 1 : 0;
}

// Stores the level's record under its level slot, packs the level and starts the save. The result
// is the packed length, also when the save system refuses the request; 0 means there is no editor
// or nothing was packed.
uint32_t Builder_SaveLevel(BuilderEditor* builder, WorldInfo* world, int32_t saveSlot)
{
    if (!builder)
        return 0;
    BuilderLevelRecord* record = Builder_LevelRecord(world);
    const int32_t levelSlot = world ? Builder_LevelSlotOf(world->level) : 255;
    if (record && levelSlot < 255) {
        if (BuilderLevelRecord* slot = LevelProgress_BuilderRecord(levelSlot)) {
            // A validated level keeps its mark; whatever the state was otherwise, it becomes 1
            // before the copy into the progress data.
            if (record->state != kBuilderRecordValidated)
                record->state = 1;
            std::memcpy(static_cast<void*>(slot), record, sizeof *record);
            LevelProgress_StoreBuilderRecord(levelSlot, slot);
        }
    }
    builder->rebuildNeeded = 1;
    const uint32_t length = Builder_PackLevel(builder, world, builder->blockBuffer, builder->imageBuffer);
    if (!length)
        return 0; // a refused pack never reaches the save system
    builder->saveBlock = builder->blockBuffer;
    builder->saveSlot = saveSlot;
    // Block pointer and slot are set before this release store, so a thread that sees the flag
    // through an acquiring load also sees them. The flag goes up before the request and is taken
    // back if that is refused.
    builder->savePending.store(1, std::memory_order_release);
    if (!RequestBuilderSave()) {
        builder->savePending.store(0, std::memory_order_release);
        char slot[16];
        std::snprintf(slot, sizeof slot, "%d", int(saveSlot));
        Log("the save system refused the save of slot %s%s", slot, "");
    }
    return length;
}

void Builder_LoadLevelBlock(BuilderEditor* builder, uint8_t* buffer, const char* fileName, int32_t saveSlot)
{
    if (!builder)
        return;
    builder->loadError = 0;
    // Rounds the buffer up to a 4-byte boundary. If that skips 3 bytes, the room passed on below
    // is 3 bytes smaller.
    auto* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(buffer) + 3) & ~uintptr_t(3));
    // A .sav name is read at once and takes precedence over the slot. A slot load is merely
    // requested here, and the block arrives later through saveBlock, so the buffer has to outlive
    // this call.
    if (buffer && fileName && Builder_ContainsNoCase(fileName, ".sav")) {
        Builder_ReadPremadeFile(builder, aligned, kBuilderBlockBytes - uint32_t(aligned - buffer), fileName);
    } else if (buffer && saveSlot != -1) {
        builder->saveBlock = aligned;
        builder->saveSlot = saveSlot;
        builder->loadPending.store(1, std::memory_order_release);
        if (!RequestBuilderLoad()) {
            builder->loadPending.store(0, std::memory_order_release);
            builder->loadError = 1;
        }
    } else {
        builder->loadError = 1;
    }
}

int32_t Builder_SaveSystemReady() { return RySave.core && !RySave.core->IsBusy() ? 1 : 0; }

int32_t gBuilderSaveLock = 0;

int32_t Builder_CannotSave(const BuilderEditor* builder)
{
    if (gBuilderMode == 0 || gBuilderSaveLock)
        return 0;
    // An unfinished tutorial blocks saving before the save system is consulted.
    if (builder && builder->tutorialActive && !builder->tutorialComplete)
        return 1;
    const FrameworkSave* save = gFrameworkSave;
    return !save || !save->Free() || !Builder_SaveDeviceReady() ? 1 : 0;
}

// The framework's no-device flag answers the platform's device pages, which
// this system passes through on every new game and load while its one device
// stands ready; the device a save goes to is the core's chosen game slot.
int32_t Builder_SaveDeviceReady() { return RySave.core && FrameworkSaveCore_CurrentSlot() >= 0 ? 1 : 0; }

int32_t Builder_LevelSlotOf(const LevelRecord* level)
{
    // The slot is bits 16 to 23 of the word: 0x00050000 gives 5. 255 stands for no slot, which is
    // also the answer for a null level.
    return level ? int32_t((level->builderWord >> 16) & 0xFF) : 255;
}

// Finds the premade level that the current record points to and returns the progress record of the
// current level's own slot, not of the premade's. An index of 0 or below counts as no premade
// level. A path, if given, must have 256 bytes, and it can be filled in even when the result is
// null.
BuilderLevelRecord* Builder_GetStoredLevelRecord(BuilderEditor*, WorldInfo* world, char* path)
{
    const BuilderLevelRecord* record = Builder_LevelRecord(world);
    if (!world || !world->area || !(world->area->flags & kAreaStoredBuilderLevel) || !record)
        return nullptr;
    if (record->premadeIndex <= 0 || record->premadeIndex >= gLevelCount || !gLevels)
        return nullptr;
    const LevelRecord& premade = gLevels[record->premadeIndex];
    if (Builder_LevelSlotOf(&premade) == 255)
        return nullptr;
    if (path)
        std::snprintf(path, 256, "levels\\%s\\%s.sav", premade.folder ? premade.folder : "", premade.name);
    const int32_t own = Builder_LevelSlotOf(world->level);
    return own < 255 ? LevelProgress_BuilderRecord(own) : nullptr;
}

// Keeps packed levels in the area from editStart to editEnd, used as a ring, with snapshots[]
// listing them from oldest to newest. undoStep counts how far back from the newest the shown level
// is. A level equal to the one shown adds nothing.
void Builder_TakeSnapshot(BuilderEditor* builder, WorldInfo* world)
{
    if (!builder || !builder->layoutDirty)
        return;
    builder->layoutDirty = 0;
    if (!world || builder->editStart == builder->editEnd || !builder->editStart)
        return;
    Builder_SupportPass(builder, world, -1, nullptr); // to its end
    auto dropOldest = [builder] {
        std::memmove(builder->snapshots, builder->snapshots + 1, sizeof(uint8_t*) * size_t(kBuilderSnapshots - 1));
        builder->snapshots[--builder->undoCount] = nullptr;
        // Keeps undoStep within the snapshots that remain: with 3 left it can be 2 at most, and
        // with none left it is 0.
        builder->undoStep = std::min(builder->undoStep, std::max(0, builder->undoCount - 1));
    };
    if (builder->undoCount >= kBuilderSnapshots)
        dropOldest();
    // A block is written in one piece, so the write position returns to the start when the room
    // before the end is too small.
    if (uint64_t(builder->editEnd - builder->editWrite) < kBuilderSnapshotRoom)
        builder->editWrite = builder->editStart;
    // Only snapshots ahead of the write pointer can be overwritten.
    while (builder->undoCount > 0 &&
           uintptr_t(builder->snapshots[0]) - uintptr_t(builder->editWrite) < uintptr_t(kBuilderBlockBytes))
        dropOldest();
    const uint32_t length = Builder_PackLevel(builder, world, builder->editWrite, builder->imageBuffer);
    if (!length)
        return;
    // editWrite has not moved yet, so the block just packed is simply overwritten by the next
    // snapshot.
    if (builder->shownLength != -1 && uint32_t(builder->shownLength) == builder->packedDataLength &&
        builder->shownChecksum == builder->packedDataChecksum)
        return; // the level did not really change
    // A change made after undoing discards the steps that could have been redone. With 5 snapshots
    // and undoStep 2, the count falls to 3 and the new one goes to index 3.
    if (builder->undoStep) {
        builder->undoCount = std::max(0, builder->undoCount - builder->undoStep);
        builder->undoStep = 0;
    }
    builder->snapshots[builder->undoCount++] = builder->editWrite;
    // Skips the block, its 4-byte checksum and up to 3 bytes for alignment. From address 1000 with
    // length 500 the next write starts at 1504.
    builder->editWrite = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(builder->editWrite) + length + 7) &
                                                    ~uintptr_t(3));
    BuilderLevelRecord* record = Builder_LevelRecord(world);
    // A shownLength of -1 means there was nothing to compare with, so the first snapshot leaves
    // the state alone. Later changes set it to 1, which removes a validated mark.
    if (builder->shownLength != -1 && record)
        record->state = 1;
    builder->shownLength = int32_t(builder->packedDataLength);
    builder->shownChecksum = builder->packedDataChecksum;
}
