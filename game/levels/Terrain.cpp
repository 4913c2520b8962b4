/*
 * Keeps the live terrain and layer tables and lets each world change them through its
 * configuration text. The built-in values go into the live tables at start-up, and
 * Terrain_SaveDefaults then copies those into the permanent arena. Reading a level's text patches
 * private copies of these defaults in the world's own buffer, and Terrain_RestoreForWorld later
 * puts defaults and private copies into the live tables. Overrides therefore need saved defaults
 * first and have no effect until the restore. The dust masks and the conveyor movement are worked
 * out separately, from the live table and the current level.
 */
#include "game/levels/Terrain.h"

#include "game/levels/GameWorld.h"
#include "game/levels/LevelSteps.h"
#include "game/extras/Extras.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>
#include <new>

TerrainEntry gTerrain[kTerrainCount];
TerrainEntry gLayers[kLayerCount];
uint32_t gTerrainMaskWords[4] = {32, 0, 0, 0};
uint32_t gTerrainDustMask = 0;
uint32_t gTerrainNoDustMask = 0;
uint32_t gTerrainMaskCount = 0;

namespace {

struct BuiltIn {
    const char* name;
    uint32_t flags;
    float friction;
    uint8_t phobia;
};

// The position in this list is the terrain's index in the live, default and per-world tables, so
// reordering it changes what an index means. The flags are sums of the bits named in kFlagNames:
// "killreflect" is 0x43, that is kill 0x1, reflect 0x2 and unsafe 0x40.
const BuiltIn kTerrainBuiltIns[kTerrainCount] = {
    {"default", 0, 1.0f, 0},         {"kill", 0x41, 1.0f, 0},           {"reflect", 0x2, 1.0f, 0},
    {"walljump", 0x200000, 1.0f, 0}, {"climb", 0x10000, 1.0f, 0},       {"magnet", 0x10400, 1.0f, 0},
    {"studs", 0, 1.0f, 0},           {"deflecto", 0x800, 1.0f, 0},      {"unused", 0, 1.0f, 0},
    {"trampoline", 0x40000, 1.0f, 0}, {"misc2", 0, 1.0f, 0},            {"killreflect", 0x43, 1.0f, 0},
    {"spark", 0x10, 1.0f, 0},        {"hot", 0x60, 1.0f, 0},            {"misc1", 0, 1.0f, 0},
    {"phobiakill", 0x80040, 1.0f, 0}, {"slippy", 0x440, 1.0f, 0},       {"pushslippy", 0x20002, 0.2f, 0},
    {"shield", 0x51, 1.0f, 0},       {"grabber", 0x200, 1.0f, 0},       {"nowallshuffle", 0x800000, 1.0f, 0},
    {"grabberreflect", 0x202, 1.0f, 0}, {"unsafe", 0x40, 1.0f, 0},      {"damage", 0xC0, 1.0f, 0},
    {"misc3", 0, 1.0f, 0},           {"detonator", 0x1040, 1.0f, 0},    {"endhover", 0, 1.0f, 0},
    {"detonatorslippy", 0x1440, 1.0f, 0}, {"conveyor", 0x100, 1.0f, 0}, {"unsafeconveyor", 0x140, 1.0f, 0},
    {"spinforwards", 0x40, 1.0f, 0}, {"spinbackwards", 0x40, 1.0f, 0},
};

// Position is the index here too. The four phobia layers carry one bit each, and phobia4 with bit
// 8 stands ahead of phobia1 to phobia3.
const BuiltIn kLayerBuiltIns[kLayerCount] = {
    {"default", 0, 1.0f, 0}, {"water", 0x8, 2.0f, 0}, {"ignoreweapons", 0, 2.0f, 0}, {"kill", 0x1, 1.0f, 0},
    {"snow", 0, 1.0f, 0},    {"upkill", 0, 1.0f, 0},  {"mudkill", 0x1, 1.0f, 0},      {"hover", 0, 1.0f, 0},
    {"push", 0x20000, 1.0f, 0}, {"swamp", 0, 1.0f, 0}, {"misc1", 0, 1.0f, 0},         {"misc2", 0, 1.0f, 0},
    {"phobia4", 0, 1.0f, 8}, {"phobia1", 0, 1.0f, 1}, {"phobia2", 0, 1.0f, 2},        {"phobia3", 0, 1.0f, 4},
    {"hover2", 0, 1.0f, 0},
};

struct FlagName {
    const char* name;
    uint32_t bit;
};
// Two pairs share a bit, push with pushslippy and missions with goldbricks, so turning one off
// also turns off the other. Bit 0x200000, which "walljump" carries, has no name here and so cannot
// be switched from text.
const FlagName kFlagNames[] = {
    {"kill", 0x1}, {"reflect", 0x2}, {"dust", 0x4}, {"water", 0x8}, {"ripple", 0x10}, {"hot", 0x20},
    {"unsafe", 0x40}, {"damage", 0x80}, {"conveyor", 0x100}, {"grabber", 0x200}, {"slippy", 0x400},
    {"deflecto", 0x800}, {"detonator", 0x1000}, {"instantpush", 0x2000}, {"killnondroids", 0x4000},
    {"killnonparty", 0x8000}, {"climb", 0x10000}, {"push", 0x20000}, {"pushslippy", 0x20000},
    {"trampoline", 0x40000}, {"phobiakill", 0x80000}, {"deep", 0x100000}, {"spells", 0x400000},
    {"nowallshuffle", 0x800000}, {"shop", 0x1000000}, {"customiser", 0x2000000}, {"missions", 0x4000000},
    {"goldbricks", 0x4000000}, {"levels", 0x8000000}, {"characters", 0x10000000}, {"cutscenes", 0x20000000},
    {"extras", 0x40000000}, {"codes", 0x80000000u},
};

// Both pointers lead into the arena and are set together or not at all, so testing the terrain one
// is enough to know that both exist.
TerrainEntry* gTerrainDefaults = nullptr;
TerrainEntry* gLayerDefaults = nullptr;
SoundInterface* gSound = nullptr;

// Each entry is reset first, which puts debris and sounds back to 0xFFFF. Copying one character
// less than the field keeps the terminator: "detonatorslippy" has 15 characters and just fits the
// 16 bytes.
void Fill(TerrainEntry* table, const BuiltIn* builtIns, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        table[i] = TerrainEntry{};
        strncpy(table[i].name, builtIns[i].name, sizeof table[i].name - 1);
        table[i].flags = builtIns[i].flags;
        table[i].friction = builtIns[i].friction;
        table[i].phobiaBits = builtIns[i].phobia;
    }
}

// Fills the tables during static initialisation. A static object in another source file may be
// constructed earlier and would then see entries without their built-in values.
struct TablesFilled {
    TablesFilled() { Terrain_ResetBuiltIns(); }
} gTablesFilled;

// Places a copy of a table in an arena. The caller's cursor moves only on success, so a failed
// copy uses up no space.
TerrainEntry* Copy(uint8_t** cursor, uint8_t* end, const TerrainEntry* from, int32_t count)
{
    uint8_t* base = *cursor;
    Game_AlignCursor(&base, &end, alignof(TerrainEntry) > 4 ? alignof(TerrainEntry) : 4);
    const size_t bytes = sizeof(TerrainEntry) * size_t(count);
    // The order of the tests matters: if alignment carried base past end, the negative difference
    // would turn into a huge size_t and pass the size test.
    if (!end || end < base || size_t(end - base) < bytes)
        return nullptr;
    auto* table = reinterpret_cast<TerrainEntry*>(base);
    for (int32_t i = 0; i < count; ++i)
        new (&table[i]) TerrainEntry(from[i]);
    *cursor = base + bytes;
    return table;
}

int32_t FindEntry(const BuiltIn* builtIns, int32_t count, const char* name)
{
    for (int32_t i = 0; i < count; ++i)
        if (RyStrICmp(builtIns[i].name, name) == 0)
            return i;
    return -1;
}

} // namespace

uint16_t Terrain_FindSample(const char* name)
{
    const int32_t index = gSound ? Sfx_FindSampleIndex(gSound, name) : -1;
    // 0xFFFF is reserved for "no sample", so an index that would equal or exceed it counts as not
    // found.
    return index < 0 || index > 0xFFFE ? 0xFFFF : static_cast<uint16_t>(index);
}

namespace {

// Applies the rest of a line to one entry from left to right. Unknown words are skipped, and an
// option whose value is missing changes nothing. "wii_only" ends the line at once, but options
// that stood before it stay applied.
void ApplyOptions(RyParser* p, TerrainEntry& e)
{
    char word[RY_PAR_BUFFER_BYTES];
    while (RyParReadWord(p, word, sizeof word)) {
        if (RyStrICmp(word, "wii_only") == 0)
            return;
        if (RyStrICmp(word, "turn_on") == 0 || RyStrICmp(word, "turn_off") == 0) {
            // The choice has to be stored now, because the next read overwrites word with the
            // flag's name.
            const bool on = RyStrICmp(word, "turn_on") == 0;
            if (!RyParReadWord(p, word, sizeof word))
                return;
            // An unknown flag name gives 0, which leaves the flags as they are in both directions.
            const uint32_t bit = Terrain_FlagFromName(word);
            e.flags = on ? (e.flags | bit) : (e.flags & ~bit);
        } else if (RyStrICmp(word, "phobia_on") == 0 || RyStrICmp(word, "phobia_off") == 0) {
            const bool on = RyStrICmp(word, "phobia_on") == 0;
            if (!RyParReadWord(p, word, sizeof word))
                return;
            const auto bits = static_cast<uint8_t>(TypeTable_IdByName(word));
            e.phobiaBits = on ? uint8_t(e.phobiaBits | bits) : uint8_t(e.phobiaBits & ~bits);
        } else if (RyStrICmp(word, "friction") == 0) {
            // The sign is dropped, so "friction -0.5" sets 0.5.
            e.friction = std::fabs(RyParGetFloat(p));
        } else if (RyStrICmp(word, "debris") == 0) {
            if (RyParReadWord(p, word, sizeof word))
                e.debris = static_cast<uint16_t>(Debris_FindByName(word));
        } else if (RyStrICmp(word, "sfx_footstep") == 0) {
            if (RyParReadWord(p, word, sizeof word))
                e.footstepSound = Terrain_FindSample(word);
        } else if (RyStrICmp(word, "sfx_land") == 0) {
            if (RyParReadWord(p, word, sizeof word))
                e.landSound = Terrain_FindSample(word);
        }
    }
}

} // namespace

// Forgetting the saved defaults allows Terrain_SaveDefaults to run again. Their memory is not
// released here, since it belongs to the arena they were copied into.
void Terrain_ResetBuiltIns()
{
    Fill(gTerrain, kTerrainBuiltIns, kTerrainCount);
    Fill(gLayers, kLayerBuiltIns, kLayerCount);
    gTerrainDefaults = gLayerDefaults = nullptr;
}

void Terrain_SaveDefaults(uint8_t** cursor, uint8_t* end)
{
    if (!cursor || !*cursor || gTerrainDefaults)
        return;
    // Works on a copy of the cursor so that the two tables are saved as a pair. If the layers do
    // not fit, the terrain copy is abandoned, the caller's cursor stays put and a later call can
    // try again.
    uint8_t* at = *cursor;
    TerrainEntry* terrain = Copy(&at, end, gTerrain, kTerrainCount);
    TerrainEntry* layers = terrain ? Copy(&at, end, gLayers, kLayerCount) : nullptr;
    if (!layers)
        return;
    gTerrainDefaults = terrain;
    gLayerDefaults = layers;
    *cursor = at;
}

void Terrain_RestoreForWorld(const WorldInfo* world)
{
    if (!gTerrainDefaults)
        return;
    // The defaults go in first, which removes what the previous world changed. A world's private
    // table is a full copy, so it then replaces the whole live table, not just the altered
    // entries.
    memcpy(static_cast<void*>(gTerrain), gTerrainDefaults, sizeof gTerrain);
    memcpy(static_cast<void*>(gLayers), gLayerDefaults, sizeof gLayers);
    if (world && world->terrain)
        memcpy(static_cast<void*>(gTerrain), world->terrain, sizeof gTerrain);
    if (world && world->layers)
        memcpy(static_cast<void*>(gLayers), world->layers, sizeof gLayers);
}

void Terrain_ReadOverrides(WorldInfo* world, RyParser* p)
{
    if (!world)
        return;
    // Cleared before the early returns, so a failed or empty read leaves no table from an earlier
    // reading.
    world->terrain = world->layers = nullptr;
    if (!gTerrainDefaults || !p)
        return;
    char word[RY_PAR_BUFFER_BYTES];
    while (RyParNextLine(p) > 0) {
        if (!RyParReadWord(p, word, sizeof word))
            continue;
        const bool surface = RyStrICmp(word, "surface") == 0;
        if (!surface && RyStrICmp(word, "layer") != 0)
            continue;
        if (!RyParReadWord(p, word, sizeof word))
            continue;
        const int32_t index = surface ? FindEntry(kTerrainBuiltIns, kTerrainCount, word)
                                      : FindEntry(kLayerBuiltIns, kLayerCount, word);
        if (index < 0)
            continue;
        // A reference to the world's own pointer, so the table made below is kept for the
        // following lines. It is made on the first line that names a known entry, and a world
        // without such lines spends no buffer. If the copy does not fit, the line is ignored.
        TerrainEntry*& table = surface ? world->terrain : world->layers;
        if (!table && world->bufferCursor)
            table = surface ? Copy(&world->bufferCursor, world->bufferEnd, gTerrainDefaults, kTerrainCount)
                            : Copy(&world->bufferCursor, world->bufferEnd, gLayerDefaults, kLayerCount);
        if (table)
            ApplyOptions(p, table[index]);
    }
}

void Terrain_ReadLevelOverrides(WorldInfo* world, char* text, uint32_t size)
{
    // Repeated here because Terrain_ReadOverrides is not reached when the text is empty or cannot
    // be opened.
    if (world)
        world->terrain = world->layers = nullptr;
    if (!text || !size)
        return;
    RyParser* p = RyParOpenMem("terrain", text, size);
    if (!p)
        return;
    Terrain_ReadOverrides(world, p);
    RyParCloseFile(p);
}

uint32_t Terrain_FlagFromName(const char* name)
{
    for (const FlagName& f : kFlagNames)
        if (name && RyStrICmp(f.name, name) == 0)
            return f.bit;
    return 0;
}

void Terrain_BuildDustMasks()
{
    gTerrainMaskCount = 16;
    gTerrainDustMask = gTerrainNoDustMask = 0;
    // The 32 entries fill the word exactly, and entry 31 needs the unsigned 1u to shift into the
    // top bit. The masks are a snapshot: after a restore that changes a dust flag they are stale
    // until this runs again.
    for (int32_t i = 0; i < kTerrainCount; ++i)
        (gTerrain[i].flags & kTerrainDust ? gTerrainDustMask : gTerrainNoDustMask) |= 1u << i;
}

void Terrain_SetMaskWord32(uint32_t* word)
{
    if (word)
        *word = 32;
}

void Terrain_ClearMaskWord(uint32_t* word)
{
    if (word)
        *word = 0;
}

void Terrain_SetSoundInterface(SoundInterface* sound) { gSound = sound; }

void Surfaces_SaveOriginals()
{
    Terrain_SetSoundInterface(gGameFramework ? gGameFramework->soundInterface : nullptr);
    // Passes the arena's cursor by address, so the space taken by the two tables stays reserved.
    Terrain_SaveDefaults(PermBuffer_Cursor(), *PermBuffer_End());
}

uint8_t gConveyorOn = 0;
int32_t gBuilderPlayMode = 0;

int32_t Terrain_ApplyConveyor(float* movement, const float* direction)
{
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    if (!movement || !level)
        return 0;
    // A level not made by the builder adds its fixed speeds while the switch is on. A builder
    // level ignores both switch and speeds and follows the given direction, except in play mode 1.
    if (!(level->flags2 & kLevel2BuiltByBuilder)) {
        if (gConveyorOn) {
            movement[0] += level->conveyor[0];
            movement[2] += level->conveyor[1];
        }
    } else if (gBuilderPlayMode != 1 && direction && (direction[0] != 0.0f || direction[2] != 0.0f)) {
        // The test above rules out a zero length and so a division by zero. Only x and z count:
        // direction (3, 0, 4) has length 5 and adds 0.6 and 0.8.
        const float length = std::sqrt(direction[0] * direction[0] + direction[2] * direction[2]);
        movement[0] += direction[0] / length;
        movement[2] += direction[2] / length;
    }
    return 0;
}
