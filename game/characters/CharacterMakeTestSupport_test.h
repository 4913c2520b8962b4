#pragma once

// Character types loaded for a test level: a list of type entries, their
// records in the real character table (bound to a resource context of the
// test's own, walked in type order), and definitions whose animations and
// material mappings the test sets.

#include "game/characters/CharacterAnimation.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterSecurity.h"
#include "game/characters/CharacterSwitch.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/CharacterTypeChange.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "game/characters/PlayerStart.h"
#include "game/characters/PlayersLevel.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/levels/EffectSlotScope_test.h"
#include "game/basics/GameRandom.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/framework/LevelInstances.h"
#include "gameapi/levels/ResourceLoader.h"

#include <cmath>
#include <cstring>

#include <map>
#include <memory>

namespace chartest {

// A type's table beside the real definition its record holds: the
// animations a test declares (made into the definition's loaded entries, with
// game data, as they are declared) and the material mappings a test gives the
// definition (Map), each with replacement materials of its own marks.
struct TypeDefinition {
    std::map<int32_t, CharAnimInfo> anims;
    // What the definition's entries were last made from.
    std::map<int32_t, CharAnimInfo> made;
    bool madeOnce = false;
    std::vector<std::unique_ptr<CharAnimEntry>> entries;
    std::vector<std::unique_ptr<GameAnimData>> gameData;
    // Entries made before: the character-system instances may still play them.
    std::vector<std::unique_ptr<CharAnimEntry>> oldEntries;
    std::vector<std::unique_ptr<GameAnimData>> oldGameData;
    CharMaterialMapping maps[9];
    int32_t marks[9][2] = {};
};

struct TypeWorld {
    std::vector<CharListEntry> entries;
    std::vector<CharacterParams> params;
    std::vector<TypeDefinition> types;                      // by type id
    std::vector<std::unique_ptr<CharDefinition>> definitions; // the records' definitions
    std::vector<CharRecord> records;
    std::vector<bool> loaded; // in the character table (SetLoaded)
    int32_t tempEnds = 0;
    int32_t slideOk = 0;
    GamePadState pads[kGamePadSlots]; // the pad layer's slots
    EdClassRecord gameDataClass{};
};
inline TypeWorld*& World()
{
    static TypeWorld* w = nullptr;
    return w;
}
// The type table of a record's definition, null for a definition of no type.
inline TypeDefinition* TypeOf(const CharDefinition* d)
{
    TypeWorld* w = World();
    for (size_t i = 0; w && d && i < w->definitions.size(); ++i)
        if (w->definitions[i].get() == d)
            return &w->types[i];
    return nullptr;
}

inline bool SameAnims(const std::map<int32_t, CharAnimInfo>& a, const std::map<int32_t, CharAnimInfo>& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || std::memcmp(&i->second, &j->second, sizeof(CharAnimInfo)) != 0)
            return false;
    return true;
}

// Makes the definition's entries from its type's declared animations, once
// per change: one loaded entry each, its length time x fps frames (or up to
// the exit frame given), with game data for the variation, stance and cycle values.
inline void MakeEntries(const CharDefinition* definition)
{
    TypeDefinition* t = TypeOf(definition);
    if (!t || (t->madeOnce && SameAnims(t->anims, t->made)))
        return;
    CharDefinition& d = *const_cast<CharDefinition*>(definition);
    for (auto& e : t->entries)
        t->oldEntries.push_back(std::move(e));
    for (auto& g : t->gameData)
        t->oldGameData.push_back(std::move(g));
    t->entries.clear();
    t->gameData.clear();
    const size_t actions = size_t(CharSys_ActionCount());
    d.entryTable.clear();
    d.firstEntry.assign(actions, 0xFFFF);
    d.variantCount.assign(actions, 0);
    for (const auto& [id, info] : t->anims) {
        if (id < 0 || size_t(id) >= actions)
            continue;
        auto e = std::make_unique<CharAnimEntry>();
        e->actionNumber = uint16_t(id);
        e->framesPerSecond = uint8_t(info.fps);
        e->entryFrame = 0;
        e->exitFrame = int16_t(info.exitFrame > 0.0f ? info.exitFrame : std::lround(info.time * info.fps) + 1);
        e->blendOut = charsys::test::Half(info.blendOut);
        e->cycle = (info.runtimeFlags & kCharEntryCycleBit) ? 1 : 0;
        e->loaded = 1;
        if (info.variationFlags || info.stanceFlags || info.minCycles || info.maxCycles) {
            auto g = std::make_unique<GameAnimData>();
            g->flags = int32_t(uint32_t(info.variationFlags) | (uint32_t(info.stanceFlags) << 16));
            g->minCycles = info.minCycles;
            g->maxCycles = info.maxCycles;
            e->gameData.classRecord = &World()->gameDataClass;
            e->gameData.object = g.get();
            t->gameData.push_back(std::move(g));
        }
        d.firstEntry[size_t(id)] = uint16_t(d.entryTable.size());
        d.variantCount[size_t(id)] = 1;
        d.entryTable.push_back(e.get());
        t->entries.push_back(std::move(e));
    }
    t->made = t->anims;
    t->madeOnce = true;
}

// The type's definition plays the animation (its entries made again at once),
// or no longer has it, or has none at all.
inline void DeclareAnim(int32_t type, int32_t anim, const CharAnimInfo& info)
{
    World()->types[size_t(type)].anims[anim] = info;
    MakeEntries(World()->definitions[size_t(type)].get());
}
inline void ForgetAnim(int32_t type, int32_t anim)
{
    World()->types[size_t(type)].anims.erase(anim);
    MakeEntries(World()->definitions[size_t(type)].get());
}
inline void ForgetAnims(int32_t type)
{
    World()->types[size_t(type)].anims.clear();
    MakeEntries(World()->definitions[size_t(type)].get());
}

// The type's definition maps the material slot; the mapping's replacement
// materials are marks of its own (never drawn: the test only compares them).
inline const CharMaterialMapping& Map(int32_t type, int32_t slot)
{
    TypeDefinition& t = World()->types[size_t(type)];
    CharMaterialMapping& m = t.maps[slot];
    if (m.material < 0) {
        m.material = slot;
        m.replacement = reinterpret_cast<RYMTL*>(&t.marks[slot][0]);
        m.replacement2 = reinterpret_cast<RYMTL*>(&t.marks[slot][1]);
        World()->definitions[size_t(type)]->materials.Append(&m);
    }
    return m;
}

class CharacterMakeTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        std::memcpy(savedCounts_, gSpawnGroupCounts, sizeof savedCounts_);
        std::memcpy(savedNames_, CharacterNameTable, sizeof savedNames_);
        savedSeed_ = Game_GetRandomSeed();
        for (PlayerStartPoint& s : gPlayerStartPoints) {
            Keep(s);
            s = PlayerStartPoint{};
        }
        Keep(gPlayerSnapshot);
        Keep(gRestoreMode);
        Keep(gSnapshotMode);
        Keep(gCharSelectRecords);
        Keep(gSwitchState);
        Keep(gPlayerStartSources);
        Keep(gDoorArrival);
        Keep(gSecurityWords);
        Keep(gVehicleAreaFlag);
        Keep(gBuilderMode);
        Keep(gLocationQuery);
        Keep(gSharedViewPlanes);
        Keep(World());
        Keep(gGamePads);
        Game_SetRandomSeed(12345);
        LevelInstances_Reset(0);
        CharSys_DestroyGlobals();
        CharSys_CreateGlobals();
        CharSysConfig_SetGameTables(gCharSysGlobals);
        gCharSysGlobals->entryGameDataClass = &world.gameDataClass;
        World() = &world;
        gGamePads = world.pads;
        keptTable_ = gCharTable;
        gCharTable = nullptr;
        // The types are found from the loader's current context.
        if (!gResourceLoader)
            loader_ = std::make_unique<chartypes::test::LoaderScope>();
        keptContext_ = gResourceLoader->current;
        gResourceLoader->current = &context_;
        MakeTypes(4);
        InstallServices();
        sounds_ = std::make_unique<game::test::GameSounds>(
            std::initializer_list<int32_t>{kSoundSwitchPrevious, kSoundSwitchNext, kSoundNoRoom});
        ASSERT_TRUE(sounds_->ok());
        changeEffect_ = std::make_unique<game::test::EffectSlotScope>(kChangeEffectSlot);
        ASSERT_TRUE(changeEffect_->ok());
    }

    void TearDown() override
    {
        changeEffect_.reset();
        sounds_.reset();
        LevelInstances_Reset(0);
        for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
            CharacterInstance& c = pool->instances[i];
            Character_FreeCharInst(c.animation.instance);
            c.animation.instance = nullptr;
        }
        CharacterLevelTest::TearDown();
        ForgetTypes();
        CharTable_Destroy();
        gCharTable = keptTable_;
        gResourceLoader->current = keptContext_;
        loader_.reset();
        CharSys_DestroyGlobals();
        std::memcpy(gSpawnGroupCounts, savedCounts_, sizeof savedCounts_);
        std::memcpy(CharacterNameTable, savedNames_, sizeof savedNames_);
        Game_SetRandomSeed(savedSeed_);
    }

    // n types, all loaded, each definition with the base idle.
    void MakeTypes(int32_t n)
    {
        ForgetTypes();
        world.entries.assign(n, CharListEntry{});
        world.params.assign(n, CharacterParams{});
        world.types = std::vector<TypeDefinition>(size_t(n)); // they own entries: never copied
        world.definitions.clear();
        for (int32_t i = 0; i < n; ++i)
            world.definitions.push_back(std::make_unique<CharDefinition>());
        world.records = std::vector<CharRecord>(size_t(n)); // records hold resource handles: never copied
        world.loaded.assign(n, true);
        for (int32_t i = 0; i < n; ++i) {
            CharListEntry& e = world.entries[i];
            snprintf(e.name, sizeof e.name, "type%d", i);
            e.params = &world.params[i];
            e.radius = 0.3f;
            e.bottom = 0.0f;
            e.top = 1.0f;
            world.params[i].hitPoints = 4;
            world.params[i].flagWords[kFlagWordC] = kSwitchAlwaysSelectable;
            world.types[i].anims[kAnimIdle] = CharAnimInfo{};
            world.records[i].id = static_cast<int16_t>(i);
            world.records[i].definition = world.definitions[i].get();
            world.records[i].flags = kCharRecordVariants;
            world.records[i].context = &context_;
            world.definitions[i]->materialTablesBuilt = 1; // the mappings carry their materials
        }
        gCharList = world.entries.data();
        gCharListCount = n;
        CharTable_Create(n, CharSys_ActionCount(), world.entries.data(), nullptr);
        Relink();
        for (int32_t i = 0; i < n; ++i)
            MakeEntries(world.definitions[size_t(i)].get());
    }

    static void InstallServices()
    {
        gCharacterServices.canKeepSliding = [](CharacterInstance*) -> int32_t { return World()->slideOk; };
    }

    // The type's record is in the character table (a loaded type) or not.
    void SetLoaded(int32_t type, bool on)
    {
        world.loaded[size_t(type)] = on;
        Relink();
    }

    CharacterInstance* Make(int32_t type, float x = 0.0f, float z = 0.0f)
    {
        const float p[3] = {x, 0.0f, z};
        return Character_Create(static_cast<uint32_t>(type), p, 0, "Default", nullptr, 0, nullptr, nullptr, 0.0f, 0,
                                kNoItems, -1);
    }

    // The switching sounds started, in order.
    std::vector<int32_t> Sounds() const { return sounds_->Playing(); }
    // The change effects started (the effect table's slot 64).
    static constexpr int32_t kChangeEffectSlot = 64;
    int32_t ChangeEffects() const { return int32_t(changeEffect_->Started().size()); }

    TypeWorld world;

private:
    // The loaded types' records in the table, in type order.
    void Relink()
    {
        for (CharRecord& r : world.records)
            if (r.next || r.prev || (gCharTable && gCharTable->records.first == &r))
                CharTable_RemoveRecord(nullptr, &r);
        for (size_t i = 0; i < world.records.size(); ++i)
            if (world.loaded[i])
                CharTable_AddRecord(nullptr, &world.records[i]);
        CharTable_BindContext(nullptr, &context_);
    }
    // The mappings leave the definitions before the tables that hold them go.
    void ForgetTypes()
    {
        for (size_t i = 0; i < world.definitions.size() && i < world.types.size(); ++i)
            for (CharMaterialMapping& m : world.types[i].maps)
                if (m.material >= 0)
                    world.definitions[i]->materials.Remove(&m);
    }

    ResContext context_{};
    std::unique_ptr<chartypes::test::LoaderScope> loader_;
    ResContext* keptContext_ = nullptr;
    CharTable* keptTable_ = nullptr;
    std::unique_ptr<game::test::GameSounds> sounds_;
    std::unique_ptr<game::test::EffectSlotScope> changeEffect_;
    uint8_t savedCounts_[kSpawnGroupCount] = {};
    int16_t savedNames_[kNamedTypeCount] = {};
    uint32_t savedSeed_ = 0;
};

} // namespace chartest
