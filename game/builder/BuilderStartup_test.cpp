// The builder level's start-up over a level arena of its own: buffers, the
// save-slot and premade loads, the level name and the tutorial digit.

#include "game/builder/BuilderStartup.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderItemTable.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderSaveRequestsTestSupport_test.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderTutorial.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/LevelSets.h"
#include "gameapi/scene/Socks.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rystringbank.h"
#include "ry2api/rycore/rysavecore.h"
#include "game/characters/CharacterPool.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The level's gizmos are of the fixture's types; its templates include the
// first start point, which a new level instances at its default place.
struct StartupTest : gizmo_test::GizmoFixture {
    BuilderStartServices keptStart = gBuilderStartServices;
    int32_t keptMode = gBuilderMode;
    std::vector<uint8_t> startArena = std::vector<uint8_t>(3u << 20);
    LevelRecord& level = levelRecord;
    std::unique_ptr<BuilderEditor> builder = std::make_unique<BuilderEditor>();
    // A save system with nothing queued or running.
    RySaveSystem::RySaveCore* keptCore = RySave.core;
    std::unique_ptr<RySaveSystem::RySaveCore> core;
    buildertest::SaveRequests saveRequests;
    GizmoBase* startTemplate = nullptr;

    void SetUp() override
    {
        GizmoFixture::SetUp();
        core.reset(RySaveCoreCreate());
        ASSERT_NE(core, nullptr);
        // The builder's levels are the core's second kind, an item a slot.
        const RySaveFileSet levels = {1, 26, "BuilderLevel", 0, kBuilderBlockBytes, kBuilderBlockBytes, 1};
        RySaveCoreSetKinds(core.get(), nullptr, &levels);
        RySave.readIndex = RySave.writeIndex = 0;
        // Every builder item of the selected slot is on the device.
        core->filePresent[1] = ~0u;
        startTemplate = Place(gizmo_test::kTypeA, "StartP1_Ob");
        world.bufferCursor = startArena.data();
        world.bufferEnd = startArena.data() + startArena.size();
        level.flags2 = kLevel2BuiltByBuilder;
        gBuilderStartServices.waitStep = [] {};
        // The framework's save object takes the requests; no answer comes unless a test gives one.
        saveRequests.ChooseSlot();
        gBuilderMode = 1;
    }
    void TearDown() override
    {
        gBuilderStartServices = keptStart;
        gBuilderMode = keptMode;
        core.reset();
        RySave.core = keptCore;
        delete world.flow; // the graph a level built from a block made
        world.flow = nullptr;
        GizmoFixture::TearDown();
    }
    // The start points new levels placed: instances of the start template.
    int32_t NewLevels()
    {
        int32_t n = 0;
        for (GizmoBase* g = Manager(gizmo_test::kTypeA)->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            n += g->templateGizmo == startTemplate ? 1 : 0;
        return n;
    }
    // The load the start-up posted to the save core: the item asked for, -1
    // when none was posted; the command leaves the ring.
    int32_t TakeLoad()
    {
        const uint32_t read = RySave.readIndex.load();
        if (read == RySave.writeIndex.load())
            return -1;
        const RySaveCommand c = RySave.ring[read];
        RySave.readIndex = (read + 1) & (RY_SAVE_RING - 1);
        return c.command == 2 && c.fileSet == &core->fileSets[1] ? c.fileIndex : -2;
    }
    // The slot's content: on the first wait step after the load was posted
    // the core's thread has read these bytes into the block (the rest of it
    // cleared), or, for a short item, failed the read.
    void SlotHolds(const std::vector<uint8_t>& bytes, bool whole = true)
    {
        static std::vector<uint8_t> stored;
        static StartupTest* self;
        static bool readable;
        stored = bytes;
        self = this;
        readable = whole;
        gBuilderStartServices.waitStep = [] {
            if (self->TakeLoad() < 0)
                return;
            if (!readable) {
                RySave.error = 1; // the core's read error
                return;
            }
            auto* to = self->core->destination;
            std::memset(to, 0, kBuilderBlockBytes - 4);
            std::memcpy(to, stored.data(), stored.size());
        };
    }
    void Start(const char* name)
    {
        std::strcpy(level.name, name);
        world.builderRecord = nullptr;
        world.bufferCursor = startArena.data();
        world.bufferEnd = startArena.data() + startArena.size();
        Builder_InitLevelRecord(builder.get(), &world, nullptr);
        ASSERT_NE(world.builderRecord, nullptr);
        Builder_StartLevel(builder.get(), &world);
    }
};

TEST_F(StartupTest, MagicLevelsNameTheirSaveSlot)
{
    Start("BuilderMagic01");
    EXPECT_EQ(builder->isPremadeLevel, 1);
    EXPECT_EQ(builder->saveSlot, 0);
    EXPECT_EQ(TakeLoad(), 0) << "slot 0 was asked of the save core";
    EXPECT_EQ(saveRequests.Take(), 0) << "not through the framework's pages, which wait for frames";
    EXPECT_EQ(builder->loadPending, 0);
    EXPECT_EQ(NewLevels(), 1) << "a load that never ends starts a new level";
    EXPECT_EQ(builder->premadeLoaded, 0);

    Start("BuilderMagic00");
    EXPECT_EQ(builder->saveSlot, -1);
    EXPECT_EQ(TakeLoad(), -1);
    EXPECT_EQ(NewLevels(), 2);

    // An empty slot is not asked for; its neighbours still are.
    core->filePresent[1] &= ~(1u << 2);
    Start("BuilderMagic03");
    EXPECT_EQ(builder->saveSlot, 2);
    EXPECT_EQ(TakeLoad(), -1);
    Start("BuilderMagic04");
    EXPECT_EQ(TakeLoad(), 3);
}

TEST_F(StartupTest, BuffersAndTheEditBlockFollowTheModeWord)
{
    Start("BuilderLevel");
    ASSERT_NE(builder->editStart, nullptr);
    EXPECT_EQ(builder->editEnd - builder->editStart, ptrdiff_t(kBuilderEditBytes));
    EXPECT_EQ(builder->editWrite - builder->editStart, ptrdiff_t(kBuilderBlockBytes));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(builder->imageBuffer) % 16, 0u);
    EXPECT_GE(builder->imageBuffer, world.bufferCursor) << "above what the level holds";
    EXPECT_LE(world.bufferEnd, builder->imageBuffer) << "and kept from later allocations";

    gBuilderMode = 0;
    Start("BuilderLevel");
    EXPECT_EQ(builder->editStart, nullptr);
    EXPECT_EQ(builder->editEnd, nullptr);
    EXPECT_NE(builder->blockBuffer, nullptr);

    // Too little room: the builder level is refused.
    gBuilderMode = 1;
    std::strcpy(level.name, "BuilderLevel");
    world.bufferCursor = startArena.data();
    world.bufferEnd = startArena.data() + kBuilderMinimumFree - 1;
    EXPECT_EQ(Builder_StartLevel(builder.get(), &world), 0);
    EXPECT_EQ(gBuilderMode, 0);
}

TEST_F(StartupTest, NewLevelsAreNamedAndTutorialsFollowTheirDigit)
{
    Start("BuilderLevel");
    EXPECT_STREQ(world.builderRecord->levelName, "MY LEVEL");
    // The builder's own text of the key.
    ry::test::FileLayerRoot texts;
    texts.Write("text.txt", "LABEL PLATFORM TYPE ENGLISH\n"
                            "BUILDER_MYLEVEL All builder \"MEIN LEVEL MIT LANGEM NAMEN\"\n");
    RyStringBankSetCurrent(0);
    ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
    Start("BuilderLevel");
    RyStringBankLoad("none", "LABEL", "ENGLISH");
    EXPECT_STREQ(world.builderRecord->levelName, "MEIN LEVEL MIT LANGE") << "at most 20 characters";

    struct Case {
        const char* name;
        uint8_t active;
        int32_t kind;
    } cases[] = {{"BuilderTutorial2", 1, 7}, {"BuilderTutorial3", 1, 8}, {"BuilderTutorial4", 1, 6},
                 {"BuilderTutorial5", 1, 5}, {"BuilderTutorial1", 0, -1}, {"BuilderTutorial6", 0, -1}};
    const BuilderTutorialTallies kept = gBuilderTutorialTallies;
    for (const Case& c : cases) {
        builder->tutorialNumber = -1;
        for (int32_t& slot : gBuilderTutorialTallies.roadSlots)
            slot = 3;
        Start(c.name);
        EXPECT_EQ(builder->tutorialActive, c.active) << c.name;
        EXPECT_EQ(builder->tutorialNumber, c.kind) << c.name;
        EXPECT_EQ(builder->levelRunning, 1);
        // Only the road tutorial starts with its four road checks empty.
        for (int32_t slot : gBuilderTutorialTallies.roadSlots)
            EXPECT_EQ(slot, c.kind == 5 ? 0 : 3) << c.name;
    }
    gBuilderTutorialTallies = kept;
}

TEST_F(StartupTest, ALevelLoadedFromItsSlotKeepsItsStoredName)
{
    // Pack a named level as the slot's content.
    Start("BuilderLevel");
    std::strcpy(world.builderRecord->levelName, "CASTLE");
    world.builderRecord->state = 1;
    const uint32_t length = Builder_PackLevel(builder.get(), &world, builder->blockBuffer, builder->imageBuffer);
    ASSERT_GT(length, 0u);
    SlotHolds(std::vector<uint8_t>(builder->blockBuffer, builder->blockBuffer + length + 4));
    ASSERT_EQ(NewLevels(), 1);
    Start("BuilderMagic02");
    EXPECT_EQ(builder->saveSlot, 1);
    EXPECT_EQ(builder->premadeLoaded, 1);
    EXPECT_EQ(NewLevels(), 0) << "the slot's level, which holds no start point, is not started as a new one";
    EXPECT_STREQ(world.builderRecord->levelName, "CASTLE");
}

// A slot whose level is cut short or spoilt is refused whole: a new level
// starts, the builder's hint box says the save is damaged, and the slot's
// bytes are the ones it held (nothing is written back).
TEST_F(StartupTest, ASlotThatDoesNotLoadStartsANewLevelAndSaysSo)
{
    Start("BuilderLevel");
    const uint32_t length = Builder_PackLevel(builder.get(), &world, builder->blockBuffer, builder->imageBuffer);
    ASSERT_GT(length, 8u);
    const std::vector<uint8_t> whole(builder->blockBuffer, builder->blockBuffer + length + 4);
    struct Spoilt {
        const char* what;
        std::vector<uint8_t> bytes;
        bool readable = true; // false: the item is shorter than the core reads
    };
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + whole.size() / 2);
    std::vector<uint8_t> flipped = whole;
    flipped[whole.size() / 2] ^= 0xFF;
    for (const Spoilt& k : {Spoilt{"cut short", cut}, Spoilt{"a byte changed", flipped},
                            Spoilt{"the slot's item cut short", whole, false}}) {
        SCOPED_TRACE(k.what);
        SlotHolds(k.bytes, k.readable);
        const int32_t before = NewLevels();
        Start("BuilderMagic02");
        EXPECT_EQ(builder->premadeLoaded, 0);
        EXPECT_EQ(NewLevels(), before + 1) << "a new level instead";
        ASSERT_NE(builder->hintMessage, nullptr);
        EXPECT_STREQ(builder->hintMessage, kSlotDamagedText);
        EXPECT_FLOAT_EQ(builder->hintTime, kSlotDamagedSeconds);
        EXPECT_EQ(saveRequests.Take(), 0) << "nothing saved back over the slot";
        EXPECT_EQ(TakeLoad(), -1) << "nothing else asked of the core";
        EXPECT_EQ(RySave.error.load(), 0u) << "the core's error is taken";
    }
    builder->hintMessage = nullptr;
    // A level whose slot loads says nothing.
    SlotHolds(whole);
    Start("BuilderMagic02");
    EXPECT_EQ(builder->premadeLoaded, 1);
    EXPECT_EQ(builder->hintMessage, nullptr);
}

// The loader's builder step: the level starts up, then the pieces of its
// sets are read through the real file layer and the item table is ready.
TEST_F(StartupTest, TheLoadsBuilderStepReadsThePiecesAfterTheStartUp)
{
    ry::test::FileLayerRoot files;
    files.Write("levels\\Sets\\Props.txt", "giz Crate cost 4 menu prop\ngiz Lamp\n");
    LevelSet set;
    std::snprintf(set.name, sizeof set.name, "Props");
    std::snprintf(set.basePath, sizeof set.basePath, "levels\\Sets\\Props");
    LevelSetNode node{nullptr, nullptr, &set};
    LevelSetList levelSets{&node, &node, 1, nullptr};
    LevelSetList builderSets;
    LevelSetList* const keptSets = gBuilderSetList;
    BuilderEditor* const keptEditor = theBuilderEditor;
    gBuilderSetList = &builderSets;
    theBuilderEditor = builder.get();
    std::strcpy(level.name, "Meadow");
    world.setList = &levelSets;
    // Two sock cameras as the loader leaves them; only the one in use is reframed.
    auto socks = std::make_unique<SockTableHeader>();
    SockRecord table[SOCK_COUNT] = {};
    for (SockRecord& r : table) {
        r.camPosSeek = r.camAngSeek = 5.0f;
        r.camBlendTime = 0.5f;
        r.camFactor2 = 0.25f;
        r.camFramingWord = 7;
        r.camScale[0] = r.camScale[1] = r.camScale[2] = 2.0f;
    }
    table[3].active = 1;
    socks->table = table;
    world.cameraSocks = socks.get();
    Builder_InitLevelRecord(builder.get(), &world, nullptr);
    Builder_FinishLevelLoad(&world);
    world.cameraSocks = nullptr;
    EXPECT_FLOAT_EQ(table[3].camPosSeek, 2.0f);
    EXPECT_FLOAT_EQ(table[3].camAngSeek, 2.0f);
    EXPECT_FLOAT_EQ(table[3].camBlendTime, 1.0f);
    EXPECT_FLOAT_EQ(table[3].camOffset[1], 2.0f);
    EXPECT_FLOAT_EQ(table[3].camOffset[2], -3.75f);
    EXPECT_FLOAT_EQ(table[3].camFactor2, 0.5f);
    EXPECT_EQ(table[3].camFramingWord, 0u);
    for (float v : table[3].camScale)
        EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_FLOAT_EQ(table[4].camFactor2, 0.25f);
    EXPECT_EQ(table[4].camFramingWord, 7u);
    EXPECT_FLOAT_EQ(table[4].camScale[1], 2.0f);
    EXPECT_FLOAT_EQ(table[4].camPosSeek, 5.0f) << "a sock not in use keeps the loader's framing";
    EXPECT_FLOAT_EQ(table[4].camBlendTime, 0.5f);
    EXPECT_EQ(NewLevels(), 1) << "the start-up ran first";
    EXPECT_EQ(builder->levelRunning, 1);
    ASSERT_EQ(world.builderPieceCount, 2);
    EXPECT_STREQ(world.builderPieces->name, "Crate");
    EXPECT_EQ(world.builderPieces->cost, 4);
    EXPECT_EQ(world.builderPieces->menu, 4);
    world.setList = nullptr;
    gBuilderSetList = keptSets;
    theBuilderEditor = keptEditor;
    Builder_ResetItemTableTexts(); // the load resolved them from this test's bank
}

} // namespace
