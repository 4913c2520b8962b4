/*
 * Finds a level's particle, timed-effect and effect-link files beside its base path, loads them,
 * and keeps the resulting group handles and tables in WorldInfo. The name lists set beforehand
 * supply the fixed entries of both tables, so they must be in place before a load. The particle
 * file goes first because the timed-effect load reads the particle group it leaves in the world. A
 * missing or refused file leaves a group at -1, which the suspend and resume functions skip, while
 * the tables are still built. The link table is shared by all worlds and has one owner at a time.
 */
#include "game/levels/LevelParticles.h"

#include "game/levels/GameWorld.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/charsys/ParticleNameTable.h"
#include "gameapi/effects/objects/part/ParticleGroups.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/effects/objects/ObjectEffects.h"
#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstdio>
#include <cstring>

// Position is meaning here: "RED_BRICK" is effect index 2 for game code, so reordering changes
// which effect starts. The closing nullptr is what CountNames stops at.
const char* const kGameEffectNames[] = {"PART_BLACK_3", "DRAG_PART_1", "RED_BRICK", "PART_ICE",
                                        "PART_PURPLE_2", "RUBBISH", nullptr};

namespace {

// The setters keep the caller's pointer and copy nothing, so a list must outlive its use here.
// Each count is taken once, when the list is set.
const char* const* gEffectNames = nullptr;
int32_t gEffectNameCount = 0;
const char* const* gParticleNames = nullptr;
int32_t gParticleNameCount = 0;

// A null list counts as 0, so clearing a list with nullptr is valid.
int32_t CountNames(const char* const* list)
{
    int32_t n = 0;
    while (list && list[n])
        ++n;
    return n;
}
int32_t gGameGroups[2] = {-1, -1}; // characters, general

// "%s.ext" of the second scene's base path when the level has one.
bool LevelFile(const WorldInfo* world, const char* extension, char (&path)[300])
{
    // Both the common scene and a non-empty common path are needed; otherwise the level's own path
    // is the base.
    const char* base = world->commonScene && world->commonPath[0] ? world->commonPath : world->levelPath;
    // snprintf returns the length it wanted to write, so a result of 300 or more means the path
    // was cut and is refused. A path that does not exist also gives false, which callers take as a
    // level without that file.
    return std::snprintf(path, sizeof path, "%s.%s", base, extension) < int(sizeof path) && RyFilePathExists(path);
}

void CopyName(char (&out)[16], const char* name)
{
    // strncpy writes no terminator when the name fills the space, hence the explicit zero after
    // it. Names longer than 15 characters are cut, and null becomes an empty name.
    std::strncpy(out, name ? name : "", sizeof out - 1);
    out[sizeof out - 1] = 0;
}

} // namespace

void LevelEffects_SetNameList(const char* const* list)
{
    gEffectNames = list;
    gEffectNameCount = CountNames(list);
}

void LevelParticles_SetNameList(const char* const* list)
{
    gParticleNames = list;
    gParticleNameCount = CountNames(list);
}

void LevelParticles_Load(WorldInfo* world)
{
    LevelParticles_LoadPtl(world, gParticleNames, kLevelParticleCapacity, gParticleNameCount);
    LevelParticles_LoadPar(world);
    LevelParticles_LoadLinks(world);
}

namespace {
// The world whose links the table holds: a level streamed into the other
// world replaces them, and only their own world's release clears them.
const WorldInfo* gLinksWorld = nullptr;
} // namespace

void LevelParticles_LoadLinks(WorldInfo* world)
{
    if (!world)
        return;
    char path[300];
    // Without a link file the table and its owner stay as they are, even when they belong to
    // another world.
    if (!LevelFile(world, "fxl", path))
        return;
    ObjectEffectsLevelData level;
    level.path = path;
    level.scenes[0][0] = world->levelScene;
    level.scenes[1][0] = world->commonScene;
    const int32_t read = ObjectEffects_Load(&level);
    // A non-negative return is not enough: the refused-record and leftover-byte counters are
    // checked as well. The reset that follows also removes the good records of a partly bad file.
    if (read < 0 || objectEffects.refusedRecords > 0 || objectEffects.trailingBytes > 0) {
        CDebugLog::GetInstance()->Log("LevelParticles", kLogError,
                                      "%s refused (%d records out of range, %u bytes of a record cut short)", path,
                                      int(objectEffects.refusedRecords), unsigned(objectEffects.trailingBytes));
        ObjectEffects_Reset();
        gLinksWorld = nullptr;
        return;
    }
    gLinksWorld = world;
}

void LevelParticles_ReleaseLinks(const WorldInfo* world)
{
    // When a newer world has taken the table over, the older world's late release must not wipe
    // the newer links.
    if (!world || world != gLinksWorld)
        return;
    ObjectEffects_Reset();
    gLinksWorld = nullptr;
}

int32_t LevelEffects_NameCount() { return gEffectNameCount; }

void LevelParticles_LoadPtl(WorldInfo* world, const char* const* names, int32_t capacity, int32_t nameCount)
{
    if (!world)
        return;
    // Set before the file is looked for, so a missing file cannot leave an earlier load's handle
    // behind.
    world->particleGroup = -1;
    char path[300];
    if (LevelFile(world, "ptl", path)) {
        world->particleGroup = Particles_LoadPtlFile(path, 1, world->levelScene);
        if (world->particleGroup < 0)
            CDebugLog::GetInstance()->Log("LevelParticles", kLogError, "%s refused: the level has no particle types of its own", path);
    }
    // Runs with or without a particle file, and takes its space from the world's buffer by
    // advancing bufferCursor.
    world->particleTable = ParticleNameTable_Build(&world->bufferCursor, world->bufferEnd, capacity, nameCount, names);
}

void LevelParticles_LoadPar(WorldInfo* world)
{
    if (!world)
        return;
    world->effectGroup = -1;
    world->effectTable = nullptr;
    // Comes before the flag test, so a level without effects still hands over its particle group,
    // or -1.
    Particles_SetTimedGroup(world->particleGroup);
    // One of the three bits is enough: flags of 0x40 return here with effectTable null, which
    // ObjTable_StartEffectByIndex accepts.
    if (world->level && (world->level->flags & kLevelNoEffects))
        return;
    char path[300];
    if (LevelFile(world, "par", path)) {
        RyGScene* scenes[2] = {world->levelScene, world->commonScene};
        // The count leaves out the second array element when there is no common scene.
        world->effectGroup = Particles_LoadParFile(path, 1, scenes, world->commonScene ? 2 : 1);
        if (world->effectGroup < 0)
            CDebugLog::GetInstance()->Log("LevelParticles", kLogError, "%s refused: the level has no timed effects of its own", path);
    }
    world->effectTable = LevelEffects_Build(&world->bufferCursor, world->bufferEnd, kLevelEffectCapacity,
                                            world->effectGroup);
}

LevelEffectTable* LevelEffects_Build(uint8_t** cursor, uint8_t* end, int32_t capacity, int32_t group)
{
    // Game_BumpAlloc takes a pointer to the end pointer, so the plain end is wrapped in a
    // one-element array.
    uint8_t* const ends[1] = {end};
    auto* table = static_cast<LevelEffectTable*>(Game_BumpAlloc(cursor, &ends[0], sizeof(LevelEffectTable)));
    auto* entries = table ? static_cast<LevelEffectEntry*>(
                                Game_BumpAlloc(cursor, &ends[0], sizeof(LevelEffectEntry) * size_t(capacity)))
                          : nullptr;
    if (!entries)
        return nullptr;
    table->capacity = capacity;
    table->entries = entries;
    // With 6 names and a capacity of 4, the last two names get no entry.
    table->nameCount = gEffectNameCount < capacity ? gEffectNameCount : capacity;
    // Every entry starts unresolved, so those past the last name still read as -1.
    for (int32_t i = 0; i < capacity; ++i)
        entries[i] = LevelEffectEntry{-1, {}};
    int32_t n = 0;
    for (; n < table->nameCount; ++n) {
        CopyName(entries[n].name, gEffectNames[n]);
        entries[n].index = TimedFx_FindDefinition(entries[n].name, group);
    }
    for (int32_t d = 0; d < TIMED_FX_DEFS && n < capacity; ++d) {
        const TimedFxDef& def = timedFx.defs[d];
        // Definitions from a level's own file are not appended; they are reached through a name
        // that the table already lists.
        if (def.fileSlot != 0 || !TimedFx_DefInUse(d))
            continue;
        // The whole field is copied as it stands, so the last byte is then forced to zero.
        std::memcpy(entries[n].name, def.name, sizeof entries[n].name);
        entries[n].name[15] = 0;
        // The name is looked up again instead of storing d. If definition 1 is game-wide and
        // definition 2 is the level's, both named "RED_BRICK", the entry found at d = 1 gets index
        // 2.
        entries[n].index = TimedFx_FindDefinition(entries[n].name, group);
        ++n;
    }
    return table;
}

void ObjTable_StartEffectByIndex(const LevelEffectTable* table, int32_t index, const float* position)
{
    // Entries appended after the game's names cannot be started: with 6 names, index 6 is refused.
    // The capacity test covers a table too small for the whole name list.
    if (!table || index < 0 || index >= gEffectNameCount || index >= table->capacity)
        return;
    const int32_t definition = table->entries[index].index;
    if (definition != -1)
        TimedFx_Start(definition, position, 1);
}

void LevelParticles_SetGameGroups(int32_t characters, int32_t general)
{
    gGameGroups[0] = characters;
    gGameGroups[1] = general;
}

void LevelParticles_Suspend(WorldInfo* world)
{
    if (!world)
        return;
    if (world->levelAnimation != -1)
        Particles_ReleaseGroupEmitters(world->levelAnimation);
    if (world->particleGroup != -1)
        Particles_DisableGroup(world->particleGroup);
    for (int32_t group : gGameGroups)
        if (group != -1)
            Particles_DisableGroup(group);
    Particles_ReleaseMarkedEmitters();
}

void LevelParticles_Resume(WorldInfo* world)
{
    if (!world)
        return;
    if (world->particleGroup != -1)
        Particles_EnableGroup(world->particleGroup);
    // Turns the whole particle system on, whatever state it was in before the suspend.
    Particles_SetActive(1);
    if (world->levelAnimation != -1)
        Particles_ActivateGroup(world->levelAnimation);
}

void LevelEffects_Suspend(WorldInfo* world)
{
    // A level without its own effect file has group -1 and is skipped, so game-wide effects keep
    // running.
    if (world && world->effectGroup != -1)
        TimedFx_SuspendGroup(world->effectGroup);
}

void LevelEffects_Resume(WorldInfo* world)
{
    if (world && world->effectGroup != -1)
        TimedFx_ResumeGroup(world->effectGroup);
}

void Particles_SetEmitterStateByTypeName(const char* typeName, int32_t on)
{
    const int32_t index = Particles_FindType(typeName);
    // Any non-zero argument becomes state 2, so passing 1 does not set state 1.
    if (index != -1)
        Particles_SetEmitterState(index, on ? 2 : 0);
}

void LevelParticles_Restart(WorldInfo* world)
{
    if (!world)
        return;
    LevelParticles_Suspend(world);
    LevelParticles_Resume(world);
}
