#pragma once

// A small registry of test gizmo types over a bump arena, a level record and
// world hooks that answer from the fixture; every global the gizmo framework
// keeps is given back afterwards.

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoGroups.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace gizmo_test {

// A managed test gizmo with a 16-bit value and an extra-block value.
class TestGizmo : public GizmoBase {
public:
    ~TestGizmo() override
    {
        if (onGone)
            onGone(this);
    }
    bool LoadData(WorldInfo*, int32_t) override
    {
        value = GizmoFile_ReadU16();
        return true;
    }
    bool SaveData(WorldInfo*) override
    {
        GizmoFile_WriteU16(value);
        return true;
    }
    void LoadExtraData(WorldInfo*, int32_t) override { extra = GizmoFile_ReadS32(); }
    void SaveExtraData(WorldInfo*) override { GizmoFile_WriteS32(extra); }
    void OnPlacementChanged() override { ++placementChanges; }
    int32_t GetNumOutputs() override { return numOutputs; }
    uint32_t GetOutput(int32_t index, int32_t) override { return index >= 0 && index < 32 ? (outputs >> index) & 1 : 0; }
    uint32_t Switch(int32_t off, int32_t mode) override
    {
        const bool on = (flags & kGizmoActive) != 0;
        if (mode & 1)
            return (on && off) || (!on && !off);
        SetActive(!off);
        return 1;
    }

    uint16_t value = 0;
    int32_t extra = 0;
    uint32_t outputs = 0; // bit i: output i
    int32_t numOutputs = 0;
    int32_t placementChanges = 0;
    void (*onGone)(TestGizmo*) = nullptr; // run as the gizmo is deleted
};

struct Recording {
    std::vector<std::string> events;
};
inline Recording* gRecording = nullptr;

inline void Note(const std::string& text)
{
    if (gRecording)
        gRecording->events.push_back(text);
}

class TestManager : public GizmoManager {
public:
    GizmoBase* NewGizmo(WorldInfo*, const float*, uint16_t) override
    {
        if (refuseNew)
            return nullptr;
        return new TestGizmo();
    }
    GizmoBase* CloneGizmo(WorldInfo*, GizmoBase* from, const float*, uint16_t, uint16_t, uint16_t, int32_t) override
    {
        auto* g = static_cast<TestGizmo*>(CreateGizmo(this, context, nullptr, 0, 0));
        if (g)
            g->value = static_cast<TestGizmo*>(from)->value;
        return g;
    }
    void OnGizmoRemoved(GizmoBase* g) override { Note("removed " + std::to_string(typeIndex) + " " + g->name); }
    void EndLoad(WorldInfo*) override { Note("endload " + std::to_string(typeIndex)); }
    GizmoProgress* CreateProgress(WorldInfo*) override;
    // The first four gizmos' active and visible bits.
    void SaveProgress(WorldInfo*, GizmoProgress* progress) override
    {
        int32_t i = 0;
        for (GizmoBase* g = gizmos.First(); g && i < 4; g = CSListHeader<GizmoBase>::Next(g), ++i) {
            progress->items[0]->SetBit(2 * i, (g->flags & kGizmoActive) ? 1 : 0);
            progress->items[0]->SetBit(2 * i + 1, (g->flags & kGizmoVisible) ? 1 : 0);
        }
    }
    void LoadProgress(WorldInfo*, GizmoProgress* progress) override
    {
        int32_t i = 0;
        for (GizmoBase* g = gizmos.First(); progress && g && i < 4; g = CSListHeader<GizmoBase>::Next(g), ++i) {
            g->SetActive(progress->items[0]->GetBit(2 * i));
            g->SetVisible(progress->items[0]->GetBit(2 * i + 1));
        }
    }
    void Draw(WorldInfo* level, float frameTime) override
    {
        for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            drawn.push_back(g->name);
        GizmoManager::Draw(level, frameTime);
    }
    // Builder previews and placements: {gizmo, position, angles}.
    struct Placement {
        GizmoBase* gizmo;
        float position[3];
        uint16_t angles[3];
        int32_t argument;
    };
    uint32_t DrawPreview(GizmoBase* g, const float* p, int32_t ax, int32_t ay, int32_t az, float, int32_t,
                         int32_t c, int32_t) override
    {
        previews.push_back({g, {p[0], p[1], p[2]},
                            {static_cast<uint16_t>(ax), static_cast<uint16_t>(ay), static_cast<uint16_t>(az)}, c});
        return 1;
    }
    void PlaceAt(GizmoBase* g, const float* p, uint16_t ax, uint16_t ay, uint16_t az, int32_t flag) override
    {
        placements.push_back({g, {p[0], p[1], p[2]}, {ax, ay, az}, flag});
    }
    bool refuseNew = false;
    std::vector<std::string> drawn;
    std::vector<Placement> previews, placements;
};

inline GizmoProgress* TestManager::CreateProgress(WorldInfo*)
{
    auto* progress = new GizmoProgress(1);
    progress->items[0]->AllocBits(9);
    return progress;
}

inline GizmoManager* MakeTestManager(WorldInfo*) { return new TestManager(); }

// Data-only entries: each holds a name index into gEntryNames; the section
// is a count and that many u8 values.
inline std::vector<std::string> gEntryNames;
inline int32_t gEntryCapacity = 4;
inline int32_t CountEntries(WorldInfo*) { return gEntryCapacity; }
inline const char* EntryName(GizmoHead* entry)
{
    const uint32_t data = static_cast<GizmoDataEntry*>(entry)->data;
    return data < gEntryNames.size() ? gEntryNames[data].c_str() : nullptr;
}
inline uintptr_t LevelValue(WorldInfo*) { return 1; }
inline std::vector<uint8_t> gDataSection;
inline bool LoadDataSection(WorldInfo*, uintptr_t)
{
    gDataSection.clear();
    const int32_t n = GizmoFile_ReadU8();
    for (int32_t i = 0; i < n && !GizmoFile_Overrun(); ++i)
        gDataSection.push_back(GizmoFile_ReadU8());
    return !GizmoFile_Overrun();
}
inline void SaveDataSection(WorldInfo*, uintptr_t)
{
    GizmoFile_WriteU8(static_cast<uint8_t>(gDataSection.size()));
    for (uint8_t v : gDataSection)
        GizmoFile_WriteU8(v);
}
inline void DataEndLoad(WorldInfo*, uintptr_t) { Note("endload data"); }

// Type 0 "TestA" (tag "ta_"), 1 "TestB" (compact header, table name "Bee"),
// 2 "TestData" (data-only), 3 "GizmoGroup", 4 "TestOwn" (ownProgress).
inline void RegisterTestA(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "TestA";
    d->tag = "ta_";
    d->spare = 0;
    d->hooks.createManager = MakeTestManager;
}
inline void RegisterTestB(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "TestB";
    d->tag = "";
    d->hooks.createManager = MakeTestManager;
    d->hooks.flags = kGizmoTypeCompactHeader;
}
inline void RegisterTestData(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "TestData";
    d->tag = "msg_";
    d->hooks.countEntries = CountEntries;
    d->hooks.getName = EntryName;
    d->hooks.createLevelValue = LevelValue;
    d->hooks.loadSection = LoadDataSection;
    d->hooks.saveSection = SaveDataSection;
    d->hooks.endLoad = DataEndLoad;
}
inline void OwnProgress() {}
inline void RegisterTestOwn(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "TestOwn";
    d->hooks.createManager = MakeTestManager;
    d->hooks.ownProgress = OwnProgress;
}

constexpr GizmoTypeTableRow kTestTypes[] = {
    {RegisterTestA, nullptr},       {RegisterTestB, "Bee"},   {RegisterTestData, nullptr},
    {GizmoGroup_Register, nullptr}, {RegisterTestOwn, nullptr}, {MessageGizmo_Register, nullptr},
    {nullptr, nullptr},
};
constexpr int32_t kTypeA = 0, kTypeB = 1, kTypeData = 2, kTypeGroup = 3, kTypeOwn = 4, kTypeMessage = 5;

// A level with a gizmo system of the fixture's types, over a base test whose
// set-up runs first (a test of real neighbours, or the plain test).
template <class Base>
class GizmoFixtureOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        savedTypes_ = gGizmoTypes;
        savedGroupType_ = gGizmoGroupType;
        savedPickup_ = gGizmoPickupType;
        savedMessageType_ = gMessageGizmoType;
        savedPlugType_ = gGizmoPlugType;
        gGizmoTypes = nullptr;
        // Type indices of an earlier table name other types in this one.
        gGizmoGroupType = -1;
        gGizmoPickupType = -1;
        gMessageGizmoType = -1;
        gGizmoPlugType = -1;
        gRecording = &recording;
        gEntryNames.clear();
        gEntryCapacity = 4;
        gDataSection.clear();
        arena.assign(1 << 20, 0);
        cursor = AlignedStart();
        end = arena.data() + arena.size();
        RegisterGizmoTypes(&cursor, &end, Types(), 512);
        gFixture = this;
        savedCurrent_ = gCurrentWorld;
        gCurrentWorld = &world;
        world.level = &levelRecord;
        // The level has a level buffer of its own, apart from the one the system is made in.
        levelArena.assign(1 << 16, 0);
        world.bufferCursor = levelArena.data();
        world.bufferEnd = levelArena.data() + levelArena.size();
        sys = CreateGizmoSys(&world, &cursor, &end);
    }
    void TearDown() override
    {
        GizmoSys_Destroy(sys);
        gGizmoTypes = savedTypes_;
        gCurrentWorld = savedCurrent_;
        gGizmoGroupType = savedGroupType_;
        gGizmoPickupType = savedPickup_;
        gMessageGizmoType = savedMessageType_;
        gGizmoPlugType = savedPlugType_;
        KUBOMessageSys_Destroy();
        gRecording = nullptr;
        gFixture = nullptr;
        Base::TearDown();
    }
    // Loads the level's gizmos from .giz bytes held by the fixture; false when the file does not open or load.
    bool LoadGizBytes(const std::string& bytes)
    {
        gizBytes = bytes;
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(gizBytes.data(), static_cast<uint32_t>(gizBytes.size()));
        if (!BufferedDataFile_Open("level", 0))
            return false;
        return LoadGizmoSysOpen(sys, &world);
    }
    // Saves the system as a level file in a temporary data root, makes a new system and loads the file into it;
    // false when the save or the load fails.
    bool SaveAndReload()
    {
        ry::test::FileLayerRoot root;
        if (!SaveGizmoSys(sys, &world, "lvl", nullptr))
            return false;
        const std::string bytes = root.Read("lvl");
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
        return LoadGizBytes(bytes);
    }
    // The registry's table; a fixture may register other types.
    virtual const GizmoTypeTableRow* Types() const { return kTestTypes; }
    uint8_t* AlignedStart()
    {
        uintptr_t at = reinterpret_cast<uintptr_t>(arena.data());
        return arena.data() + ((16 - (at & 15)) & 15);
    }
    TestManager* Manager(int32_t type) { return static_cast<TestManager*>(GizmoSys_GetManager(sys, type)); }
    TestGizmo* Place(int32_t type, const char* name, uint16_t value = 0)
    {
        auto* g = static_cast<TestGizmo*>(GizmoManager::CreateGizmo(Manager(type), &world, nullptr, 0, 0));
        std::strcpy(g->name, name);
        g->value = value;
        return g;
    }
    TestGizmo* Instance(GizmoBase* from, const float* position = nullptr, int16_t group = -1)
    {
        return static_cast<TestGizmo*>(GizmoManager::InstanceGizmo(GizmoSys_GetManager(sys, from->typeIndex), &world,
                                                                   from, position, 0, 0, 0, group, 0, 0, 0));
    }

    std::vector<uint8_t> arena;
    std::vector<uint8_t> levelArena;
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;
    LevelRecord levelRecord;
    WorldInfo world;
    // The current level's gizmo system and container, kept in its world record.
    GizmoSys*& sys = world.gizmoSys;
    LevelContainer*& container = world.container;
    Recording recording;
    std::string gizBytes;
    static inline GizmoFixtureOn* gFixture = nullptr;

private:
    GizmoTypeRegistry* savedTypes_ = nullptr;
    WorldInfo* savedCurrent_ = nullptr;
    int32_t savedGroupType_ = -1;
    int32_t savedPickup_ = -1;
    int32_t savedMessageType_ = -1;
    int32_t savedPlugType_ = -1;
};

class GizmoFixture : public GizmoFixtureOn<::testing::Test> {};

} // namespace gizmo_test
