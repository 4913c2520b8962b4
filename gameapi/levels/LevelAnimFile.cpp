/*
 * Loads animation entries from a buffered data file into one fixed table and binds each to a
 * special of the given scenes by name. A load finds a free load slot, checks the version, then
 * reads entry after entry, stamping each with the slot so that freeing the slot can find them
 * again. Reading goes through the single shared buffered file, so loads cannot overlap. Loading
 * and freeing first make sure the table has been reset, because free entries are marked with -1
 * and a zeroed table would look full.
 */
#include "gameapi/levels/LevelAnimFile.h"

#include "gameapi/levels/BufferedDataFile.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstdint>
#include <cstring>

LevelAnimTable gLevelAnimTable;

namespace {

bool gReady = false;

// An entry counts as free only when specialIndex and loadSlot are both -1, so zeroing alone is not
// enough.
void ClearEntry(LevelAnimEntry& entry)
{
    std::memset(&entry, 0, sizeof entry);
    entry.specialIndex = -1;
    entry.physicsObject = -1;
    entry.loadSlot = -1;
}

void EnsureReady()
{
    if (!gReady)
        LevelAnimFile_Reset();
}

// Returns the index of the first special whose name matches, ignoring case, or -1. At most 19
// characters are compared, as many as an entry name holds before its terminator. A null scene
// gives -1, which is what makes the second scene optional.
int32_t FindSpecial(void* scene, const char* name)
{
    auto* s = static_cast<RyGScene*>(scene);
    if (!s)
        return -1;
    const int32_t count = RySceneGetSpecialCount(s);
    for (int32_t i = 0; i < count; ++i) {
        RyHSpecial handle{};
        RySpecialFromIndex(&handle, s, i);
        const char* special = RySpecialGetName(&handle);
        if (special && RyStrNICmp(special, name, 19) == 0)
            return i;
    }
    return -1;
}

// Before version 5 the stored number is a rate or a length by its sign: 2 becomes 2 * 60 = 120, -4
// becomes -60 / -4 = 15, and 0 stays 0. Version 5 stores a float and version 6 the integer itself.
int32_t FirstKeyTime(uint32_t version)
{
    if (version < 5) {
        const int32_t t = BufferedDataFile_ReadS32();
        // Above INT32_MAX / 60 = 35791394 the product would overflow, so the time is capped.
        if (t > 0)
            return t > INT32_MAX / 60 ? INT32_MAX : t * 60;
        if (t < 0)
            return -60 / t;
        return 0;
    }
    if (version == 5)
        return EdFloatToInt32(BufferedDataFile_ReadF32());
    return BufferedDataFile_ReadS32();
}

// Reads one entry; false when the file ran short (the entry is then left free).
bool ReadEntry(LevelAnimEntry* entry, uint32_t version, void* firstScene, void* secondScene, int32_t slot)
{
    // Sizes in the file, not of the structs: a first key takes 36 bytes, or 40 from version 3 on,
    // a second key 36, and the head 40, or 44 from version 2 on.
    const int64_t firstKeyBytes = 16 + 4 + 16 + (version >= 3 ? 4 : 0);
    const int64_t secondKeyBytes = 16 + 20;
    const int64_t headBytes = 20 + 4 + (version >= 2 ? 4 : 0) + 16;
    if (BufferedDataFile_BytesLeft() < headBytes)
        return false;
    // Built in a local and copied out at the end, so a short file never leaves half an entry in
    // the table.
    LevelAnimEntry e{};
    BufferedDataFile_Read(e.name, 20);
    e.name[19] = '\0';
    e.scene = 1;
    e.specialIndex = FindSpecial(firstScene, e.name);
    // The first scene wins when both hold the name. With no match the entry is still kept, with
    // scene 0 and index -1; its load slot then keeps it from looking free.
    if (e.specialIndex < 0) {
        e.specialIndex = FindSpecial(secondScene, e.name);
        e.scene = e.specialIndex >= 0 ? 2 : 0;
    }
    e.firstKeyCount = BufferedDataFile_ReadU32();
    e.secondKeyCount = version >= 2 ? BufferedDataFile_ReadU32() : 0;
    for (uint32_t& v : e.values)
        v = BufferedDataFile_ReadU32();
    // Counts the file cannot hold end the entry here.
    if (static_cast<int64_t>(e.firstKeyCount) * firstKeyBytes > BufferedDataFile_BytesLeft())
        return false;
    // Each key is read even when there is no room for it, to keep the file position right: of 10
    // keys, 0 to 7 are stored and the last two dropped.
    for (uint32_t k = 0; k < e.firstKeyCount; ++k) {
        LevelAnimKey key{};
        BufferedDataFile_Read(key.name, 16);
        key.name[15] = '\0';
        key.time = FirstKeyTime(version);
        for (uint32_t& v : key.values)
            v = BufferedDataFile_ReadU32();
        if (version >= 3) {
            key.extra[0] = BufferedDataFile_ReadS16();
            key.extra[1] = BufferedDataFile_ReadS16();
        }
        if (k < LEVEL_ANIM_KEYS)
            e.firstKeys[k] = key;
    }
    e.damping = 0.99f;
    if (static_cast<int64_t>(e.secondKeyCount) * secondKeyBytes > BufferedDataFile_BytesLeft())
        return false;
    for (uint32_t k = 0; k < e.secondKeyCount; ++k) {
        LevelAnimSecondKey key{};
        BufferedDataFile_Read(key.name, 16);
        key.name[15] = '\0';
        for (uint32_t& v : key.values)
            v = BufferedDataFile_ReadU32();
        if (k < LEVEL_ANIM_KEYS)
            e.secondKeys[k] = key;
    }
    // The counts are cut only after both loops, which need the file's own numbers to step over the
    // surplus keys.
    if (e.firstKeyCount > LEVEL_ANIM_KEYS)
        e.firstKeyCount = LEVEL_ANIM_KEYS;
    if (e.secondKeyCount > LEVEL_ANIM_KEYS)
        e.secondKeyCount = LEVEL_ANIM_KEYS;
    // The engine's special record carries no physics reference: no physics object.
    e.physicsObject = -1;
    if (version >= 4) {
        if (BufferedDataFile_BytesLeft() < 12)
            return false;
        for (uint32_t& v : e.extra)
            v = BufferedDataFile_ReadU32();
    }
    e.loadSlot = slot;
    *entry = e;
    return true;
}

} // namespace

void LevelAnimFile_Reset()
{
    std::memset(&gLevelAnimTable, 0, sizeof gLevelAnimTable);
    for (LevelAnimEntry& entry : gLevelAnimTable.entries)
        ClearEntry(entry);
    gLevelAnimTable.currentEntry = -1;
    gReady = true;
}

// Clears the entries stamped with this slot, then the slot itself. Entries of other loads stay
// where they are, so the table may have gaps, which later loads fill.
void LevelAnimFile_Free(int32_t slot)
{
    EnsureReady();
    LevelAnimTable& t = gLevelAnimTable;
    if (slot < 0 || slot >= LEVEL_ANIM_SLOTS || !t.slots[slot].used)
        return;
    for (LevelAnimEntry& entry : t.entries)
        if (entry.loadSlot == slot) {
            ClearEntry(entry);
            if (t.loadedCount > 0)
                --t.loadedCount;
        }
    t.slots[slot] = LevelAnimSlot{};
    // The current entry may have been one of those just cleared.
    t.currentEntry = -1;
}

// Checks for a free slot before touching the file, so a full table fails without opening anything.
// LevelAnimFile_LoadOpen repeats the search and does the reading.
int32_t LevelAnimFile_Load(const char* path, void* firstScene, void* secondScene, uint32_t userWord)
{
    EnsureReady();
    LevelAnimTable& t = gLevelAnimTable;
    if (!firstScene)
        return -1;
    int32_t slot = -1;
    for (int32_t i = 0; i < LEVEL_ANIM_SLOTS && slot < 0; ++i)
        if (!t.slots[i].used)
            slot = i;
    if (slot < 0)
        return -1;
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    if (!BufferedDataFile_Open(path, 0))
        return -1;
    return LevelAnimFile_LoadOpen(firstScene, secondScene, userWord);
}

int32_t LevelAnimFile_LoadOpen(void* firstScene, void* secondScene, uint32_t userWord)
{
    EnsureReady();
    LevelAnimTable& t = gLevelAnimTable;
    int32_t slot = -1;
    for (int32_t i = 0; i < LEVEL_ANIM_SLOTS && slot < 0; ++i)
        if (!t.slots[i].used)
            slot = i;
    // The file is closed on failure too, so the caller never has to close it after this call.
    if (!firstScene || slot < 0 || !BufferedDataFile_IsOpen()) {
        BufferedDataFile_Close();
        return -1;
    }
    if (BufferedDataFile_BytesLeft() < 8) {
        BufferedDataFile_Close();
        return -1;
    }
    const uint32_t version = BufferedDataFile_ReadU32();
    if (version > LEVEL_ANIM_MAX_VERSION) {
        BufferedDataFile_Close();
        return -1;
    }
    uint32_t count = BufferedDataFile_ReadU32();
    // With 60 entries loaded, a file of 10 gets the remaining 4 and the rest is left unread.
    const uint32_t room = static_cast<uint32_t>(LEVEL_ANIM_ENTRIES - t.loadedCount);
    if (count > room)
        count = room;
    for (uint32_t i = 0; i < count; ++i) {
        LevelAnimEntry* entry = nullptr;
        for (LevelAnimEntry& e : t.entries)
            if (e.specialIndex == -1 && e.loadSlot == -1) {
                entry = &e;
                break;
            }
        // Without a free entry the data is read into scratch and dropped, which still moves the
        // file on and is not counted.
        LevelAnimEntry scratch{};
        if (!ReadEntry(entry ? entry : &scratch, version, firstScene, secondScene, slot)) {
            // A half-read entry must not keep its place in the table.
            if (entry)
                ClearEntry(*entry);
            // Entries read before the short one stay, and the load still succeeds with its slot.
            break;
        }
        if (entry)
            ++t.loadedCount;
    }
    BufferedDataFile_Close();
    // The slot is taken even if no entry was read, and stays taken until it is freed or the table
    // is reset.
    t.slots[slot] = LevelAnimSlot{1, firstScene, secondScene, userWord};
    t.currentEntry = -1;
    t.counters[0] = t.counters[1] = 0;
    return slot;
}
