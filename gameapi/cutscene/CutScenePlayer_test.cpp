// Cut-scene players over ".cu2" images written here from the file layout:
// loading and its checks, binding, reset, start, blends and the release of
// event states.
#include "gameapi/cutscene/CutScenePlayer.h"

#include "gameapi/cutscene/CutSceneImage_test.h"

#include "gameapi/framework/FrameworkModuleSettings.h"
#include "gameapi/scene/SpecialObject.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using cu2test::Cu2;

// The display record points into this object's own vector and the scene points at its own display,
// so a copy would still refer to the original. The vector is sized once and must not grow
// afterwards. Names are borrowed pointers, which string literals satisfy.
struct Scene {
    explicit Scene(std::vector<const char*> names) : specials(names.size())
    {
        for (size_t i = 0; i < names.size(); ++i) {
            specials[i].namePtr = names[i];
            // Specials start out visible, so a test can tell when starting a player hides one.
            specials[i].flags = RY_SPECIAL_VISIBLE;
        }
        display.specials = specials.data();
        display.specialCount = int32_t(names.size());
        scene.displayRecord = &display;
    }
    std::vector<RySpecial> specials;
    RySceneDisplay display{};
    RyGScene scene;
};

// A player over one data block, with its per-actor and per-event records.
struct Player {
    // A refused load passes null here, so the counts fall back to 0 and the test body can assert
    // on data afterwards. The records are zeroed and sized once from the data block, because the
    // player keeps raw pointers into them.
    explicit Player(CutSceneData* d) : data(d), actors(d ? d->actorCount : 0), events(d ? d->events.count : 0)
    {
        std::memset(&p, 0, sizeof p);
        std::memcpy(p.origin, RyMtxIdentity, sizeof p.origin);
        p.current = p.base = d;
        // A data block without actors or events gives the player null rather than whatever an
        // empty vector returns.
        p.actors = actors.empty() ? nullptr : actors.data();
        p.events = events.empty() ? nullptr : events.data();
        // After the zero fill this field would name slot 0, which is a real blend slot; 255 means
        // none.
        p.blendSlot = 255;
    }
    // The data block belongs to this object, so a test that wraps it here must not release it as
    // well.
    ~Player() { CutScene_ReleaseData(data); }
    CutSceneData* data;
    std::vector<CutSceneActorInstance> actors;
    std::vector<CutSceneEventState> events;
    CutScenePlayer p;
};

// The blend pool, hooks, event handlers and fallback flag are globals shared by the tests, so they
// are put back around each one. TearDown also runs when an ASSERT leaves the body early. The path
// look-up cutSceneScenePaths is not covered, so tests that set it clear it themselves.
struct CutSceneTest : ::testing::Test {
    void SetUp() override { CutScene_ResetBlendPool(); }
    void TearDown() override
    {
        CutScene_ResetBlendPool();
        CutSceneHooks_Reset();
        CutScene_SetEventHandlers(nullptr, 0);
        ryFallbackFlag = 0;
    }
    CutSceneData* Load(Cu2& image)
    {
        // The loaded record keeps pointing into the image, so the bytes are copied into the
        // fixture and outlive the release. When the outer vector grows, the inner vectors are
        // moved and their buffers keep their addresses, so a second load leaves the first valid.
        images.push_back(image.bytes);
        // Without a cursor there is no arena, and the final 1 asks for no work memory.
        return CutScene_FromImage(images.back().data(), uint32_t(images.back().size()), nullptr, nullptr, 1);
    }
    std::vector<std::vector<uint8_t>> images;
};

// Loads the same image as versions 1, 2 and 12. Version 1 ignores the word at 28 and takes the
// relocation base as its animation base; the other two convert that word and refuse the image.
TEST_F(CutSceneTest, VersionOneRelocatesOnlyItsFirstTablePointer)
{
    // Relocation base at offset 16: stored as the block address minus 16.
    for (uint32_t version : {1u, 2u, 12u}) {
        Cu2 image(version);
        image.Add(16);
        image.base = 16;
        // The stored word is 0xFFFFFFF0, so the offset comes out as 0 - 0xFFFFFFF0 = 16 in 32-bit
        // wraparound.
        image.U32(CU2_BASE, 0u - 16u);
        // Converted the same way, this gives offset 0xEDCBA988.
        image.U32(CU2_ANIM_BASE, 0x12345678); // far outside the block
        image.Actors({{"Hero", 0}});
        CutSceneData* d = Load(image);
        if (version == 1) {
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->base, 16u);
            EXPECT_EQ(d->animationBase, d->base);
            ASSERT_EQ(d->actorCount, 1);
            EXPECT_STREQ(d->actors[0].name, "Hero");
            CutScene_ReleaseData(d);
        } else {
            EXPECT_EQ(d, nullptr) << version; // the second pointer is converted and checked
        }
    }
}

// Each case takes a fresh, valid version 12 image with two actors and breaks one thing, so a
// refusal can be traced to that check.
TEST_F(CutSceneTest, MalformedImagesAreRefused)
{
    struct Case {
        const char* what;
        void (*spoil)(Cu2&);
    };
    // The actor table directly follows the 68-byte header, so its count is at 72. A count of 200
    // would need 200 x 92 = 18400 bytes. The spoilt base converts to offset 0x100000, and the path
    // set put at the last 4 bytes leaves no room for the count at its byte 4.
    const Case cases[] = {
        {"version 0", [](Cu2& c) { c.U32(CU2_VERSION, 0); }},
        {"actor table outside", [](Cu2& c) { c.U32(CU2_ACTOR_TABLE, 0x7FFFFFF0); }},
        {"actor count past the block", [](Cu2& c) { c.U16(CU2_HEADER_BYTES + 4, 200); }},
        {"camera table outside", [](Cu2& c) { c.U32(CU2_CAMERA_TABLE, uint32_t(c.bytes.size())); }},
        {"name without terminator", [](Cu2& c) {
             // These four bytes end the image, so the name reaches the end of the block before any
             // zero byte.
             const uint32_t name = c.Add(4);
             std::memcpy(&c.bytes[name], "ABCD", 4);
             // 68 header bytes, 8 table bytes and a 64-byte matrix put the first actor's name word
             // at 140.
             c.U32(CU2_HEADER_BYTES + 8 + 64, name);
         }},
        {"base outside", [](Cu2& c) { c.U32(CU2_BASE, 0u - 0x100000u); }},
        {"light count past the block", [](Cu2& c) {
             // Just the count word is added, while 1000 entries of 12 bytes would have to follow
             // it.
             const uint32_t t = c.Add(4);
             c.U32(t, 1000);
             c.U32(CU2_LIGHT_TABLE, t);
         }},
        {"path set outside", [](Cu2& c) { c.U32(CU2_VERSION_WORD, uint32_t(c.bytes.size()) - 4); }},
        {"path points past the block", [](Cu2& c) {
             c.Paths({1, 2, 3});
             // Stepping back over three 68-byte points and 4 more bytes reaches the count in the
             // 8-byte table before them. Raising it from 3 to 4 makes the last point start exactly
             // at the image's end.
             c.U16(c.bytes.size() - 3 * CU2_PATH_POINT_BYTES - 4, 4);
         }},
        {"event type past the block", [](Cu2& c) {
             c.Events({0}, {{0, 0xFFFF}});
             // The single event record is followed by the single type entry, so this is byte 89 of
             // the event, its type index. Type 50 would begin 600 bytes into a 12-byte table.
             c.bytes[c.bytes.size() - CU2_EVENT_TYPE_BYTES - CU2_EVENT_BYTES + 89] = 50;
         }},
    };
    for (const Case& c : cases) {
        Cu2 image(12);
        image.Actors({{"A", 0}, {"B", 0}});
        c.spoil(image);
        EXPECT_EQ(Load(image), nullptr) << c.what;
    }
    // The first byte holds a valid version, which leaves the length, one byte short of a header,
    // as the reason to refuse.
    uint8_t shortImage[CU2_HEADER_BYTES - 1] = {12};
    EXPECT_EQ(CutScene_FromImage(shortImage, sizeof shortImage, nullptr, nullptr, 1), nullptr);
    EXPECT_EQ(CutScene_FromImage(nullptr, 100, nullptr, nullptr, 1), nullptr);
}

TEST_F(CutSceneTest, TheFileNeverClaimsItsOwnMemory)
{
    // A flag byte with the ownership bit set in the file: the caller's image
    // must not be freed with the record.
    Cu2 image(12);
    image.bytes[CU2_FLAGS] = CU2_OWNS_MEMORY | CU2_TABLES_ONLY;
    image.Actors({{"Hero", 0}});
    CutSceneData* d = Load(image);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->flags & CU2_OWNS_MEMORY);
    CutScene_ReleaseData(d);
    // The first byte is the low byte of the little-endian version word, read after the release to
    // show that the buffer was left alone.
    EXPECT_EQ(images.back()[0], 12); // still ours to read
}

TEST_F(CutSceneTest, LoadsThroughTheFileLayerWithTheLowResolutionRetry)
{
    ry::test::FileLayerRoot root;
    Cu2 image(12);
    image.Actors({{"Hero", 0}});
    // The file exists only under the "_lr" name, so the load below can succeed only through the
    // second try.
    root.Write("cuts\\intro.cu2_lr", image.Text());

    CutSceneData* d = CutScene_LoadData("cuts\\intro.cu2", nullptr, nullptr, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->flags & CU2_OWNS_MEMORY);
    EXPECT_EQ(d->fileSize, image.bytes.size());
    CutScene_ReleaseData(d);

    // A nonzero flag turns the second try off, so the name that loaded a moment ago now gives
    // null.
    ryFallbackFlag = 1;
    EXPECT_EQ(CutScene_LoadData("cuts\\intro.cu2", nullptr, nullptr, 0), nullptr);
    ryFallbackFlag = 0;
    EXPECT_EQ(CutScene_LoadData("cuts\\missing.cu2", nullptr, nullptr, 0), nullptr);

    // Into an arena: the image at the 16-aligned cursor, then work memory,
    // the name copy and the event index list.
    Cu2 work(12);
    work.bytes[CU2_FLAGS] = CU2_RESERVE_WORK;
    work.U32(CU2_WORK_SIZE, 100);
    work.Sound(2, 1);
    work.Events({0, 1, 0, 1}, {{0, 0xFFFF}, {CU2_EVENT_ANIMATION, 0xFFFF}});
    // The extra size counts from the start of the block, so the first work buffer begins 8 bytes
    // past the image's end, before rounding.
    work.U32(CU2_EXTRA_SIZE, uint32_t(work.bytes.size()) + 8);
    root.Write("cuts\\work.cu2", work.Text());
    std::vector<uint8_t> arena(8192);
    // Starting 3 bytes in makes the loader round the cursor up itself: if the arena begins on a
    // 16-byte boundary, the image lands at byte 16.
    uint8_t* cursor = arena.data() + 3;
    uint8_t* end = arena.data() + arena.size();
    d = CutScene_LoadData("cuts\\work.cu2", &cursor, end, 0);
    ASSERT_NE(d, nullptr);
    const uintptr_t block = reinterpret_cast<uintptr_t>(d->image.data);
    EXPECT_EQ(block % 16, 0u);
    EXPECT_FALSE(d->flags & CU2_OWNS_MEMORY);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d->work1), (block + work.bytes.size() + 8 + 15) & ~uintptr_t(15));
    // Each buffer takes the work size plus 1024 bytes, here 1124. The first starts on a 16-byte
    // boundary, so the second follows it at 1136, the next multiple of 16.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d->work2),
              (reinterpret_cast<uintptr_t>(d->work1) + 100 + 1024 + 15) & ~uintptr_t(15));
    EXPECT_STREQ(reinterpret_cast<const char*>(d->nameCopy), "cuts\\work.cu2");
    // The name copy follows the second buffer directly, without rounding.
    EXPECT_EQ(d->nameCopy, d->work2 + 100 + 1024);
    // Events 1 and 3 are the ones whose type carries the animation flag; the list holds their
    // record indices, not their type indices.
    ASSERT_EQ(d->eventIndexCount, 2u);
    EXPECT_EQ(d->eventIndexList[0], 1);
    EXPECT_EQ(d->eventIndexList[1], 3);
    // The cursor ends just past the last 16-bit index, where the next carving from the arena would
    // continue.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(d->eventIndexList + 2), cursor);
    CutScene_ReleaseData(d);

    // A file larger than the arena is not read in part.
    cursor = arena.data();
    EXPECT_EQ(CutScene_LoadData("cuts\\work.cu2", &cursor, arena.data() + 64, 0), nullptr);
    // A refused load leaves the cursor where it was, so the caller can still use the whole arena.
    EXPECT_EQ(cursor, arena.data());

    // Work memory that does not fit the arena refuses the load.
    cursor = arena.data();
    // The image itself fits, but at most 200 bytes remain behind it and one work buffer already
    // needs 1124.
    EXPECT_EQ(CutScene_LoadData("cuts\\work.cu2", &cursor, arena.data() + work.bytes.size() + 200, 0), nullptr);
}

TEST_F(CutSceneTest, BindingStartingAndReset)
{
    // The scene's order differs from the actors' order, so a match by index instead of by name
    // would fail.
    Scene scene({"Door", "Hero", "Lamp"});
    Cu2 image(12);
    image.Actors({{"Hero", 0}, {"Lamp", CU2_ACTOR_VISIBLE}, {"Nobody", 0}});
    Player pl(Load(image));
    ASSERT_NE(pl.data, nullptr);
    CutScene_BindActors(pl.data, &scene.scene);
    EXPECT_EQ(pl.data->actors[0].handle.special, &scene.specials[1]);
    EXPECT_EQ(pl.data->actors[1].handle.special, &scene.specials[2]);
    EXPECT_EQ(pl.data->actors[2].handle.special, nullptr);
    // Once bound, this bit says the actor was resolved, so it must stay clear for a name the scene
    // lacks.
    EXPECT_FALSE(pl.data->actors[2].record[88] & CU2_ACTOR_INITIAL);

    SpecialObject objects[3];
    for (int i = 0; i < 3; ++i) {
        pl.actors[size_t(i)].object = &objects[i];
        // Alphas of 10 on the objects and 3 on the instances differ from 255, so every full alpha
        // seen below was written by the start.
        objects[i].alpha = 10;
        pl.actors[size_t(i)].alpha = 3;
    }
    pl.p.autoAdvance = 1;
    CutScene_Start(&pl.p, 2.0f);
    EXPECT_TRUE(pl.p.state & CUTSCENE_PLAYING);
    EXPECT_TRUE(pl.p.state & CUTSCENE_AUTO_ADVANCE);
    EXPECT_EQ(pl.p.mode & 0xF, 10u);
    EXPECT_FLOAT_EQ(pl.p.speedCopy, 2.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pl.actors[size_t(i)].alpha, 255) << i;
    EXPECT_EQ(objects[0].alpha, 255);
    EXPECT_EQ(objects[1].alpha, 255);
    EXPECT_EQ(objects[2].alpha, 10); // not bound: its object is left alone
    // Hero's record lacks the visible bit and Lamp's has it, and the specials follow the records
    // although both began visible.
    EXPECT_FALSE(scene.specials[1].flags & RY_SPECIAL_VISIBLE);
    EXPECT_TRUE(scene.specials[2].flags & RY_SPECIAL_VISIBLE);

    // Reset places every bound actor by its initial matrix through the hooks.
    static std::vector<std::pair<SpecialObject*, float>> placed;
    static int resets = 0;
    placed.clear();
    cutSceneHooks.setActorMatrix = [](SpecialObject* o, const float* m) { placed.push_back({o, m[12]}); };
    cutSceneHooks.playerReset = [](CutScenePlayer*) { ++resets; };
    pl.p.hookFlag = 1;
    pl.p.state |= CUTSCENE_USE_ORIGIN;
    pl.p.origin[12] = 100.0f;
    pl.p.marker1 = 3.0f;
    pl.p.kept = -2.0f;
    CutScene_Reset(&pl.p);
    EXPECT_FALSE(pl.p.state & CUTSCENE_PLAYING);
    EXPECT_FLOAT_EQ(pl.p.speed, 1.0f);
    EXPECT_FLOAT_EQ(pl.p.marker1, -1.0f);
    // The sign is dropped, not clamped: -2 becomes 2 rather than 0.
    EXPECT_FLOAT_EQ(pl.p.kept, 2.0f);
    // The third actor has no special, so no matrix is sent for it.
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].first, &objects[0]);
    // The origin is the identity moved by 100 along x, so 101 and 102 are the records' own x of 1
    // and 2 carried into it.
    EXPECT_FLOAT_EQ(placed[0].second, 101.0f);
    EXPECT_FLOAT_EQ(placed[1].second, 102.0f);
    EXPECT_EQ(resets, 1);

    // A keep-state actor only copies its visible bit.
    pl.data->actors[1].record[88] |= CU2_ACTOR_KEEP_STATE;
    // Lamp's record still says visible, so a plain actor would be shown again. With keep-state the
    // bit reaches the instance and the special stays hidden.
    scene.specials[2].flags &= ~RY_SPECIAL_VISIBLE;
    CutScene_Reset(&pl.p);
    EXPECT_EQ(pl.actors[1].visible, 1);
    EXPECT_FALSE(scene.specials[2].flags & RY_SPECIAL_VISIBLE);
}

// Of three events just the first may call a handler: the second's type lacks the initial flag, and
// the third's handler index is out of range.
TEST_F(CutSceneTest, ResetRunsInitialHandlersAndLightCurves)
{
    Cu2 image(12);
    image.Events({0, 1, 2}, {{CU2_EVENT_INITIAL, 0}, {CU2_EVENT_ATTACH, 1}, {CU2_EVENT_INITIAL, 7}});
    image.Light({0.5f, 2.0f}, {1, 0});
    image.Sound(1, 0);
    Player pl(Load(image));
    ASSERT_NE(pl.data, nullptr);
    std::vector<uint8_t[4]> lights(1);
    // Starting from zero means the index and the on bit found below were written by the reset.
    std::memset(lights.data(), 0, 4);
    pl.p.lights = lights.data();
    static int initial = 0;
    static const CutSceneEventHandler handlers[2] = {
        {nullptr, nullptr, [](CutScenePlayer*, CutSceneEventTable*, CutSceneEventState* s, uint8_t*) {
             ++initial;
             s->handle = 42;
         }, nullptr, nullptr},
        {},
    };
    CutScene_SetEventHandlers(handlers, 2); // the handler index 7 is past the table
    // This stale handle must be gone after the reset even though its type runs no initial handler.
    pl.events[1].handle = 9;
    cutSceneSoundPending = 1;
    // The sound track restarts: its cue cursor back at the first cue of the sound table.
    ASSERT_NE(pl.data->soundTable, nullptr);
    uint8_t cueStates[8] = {};
    // All three counters start at values the reset must replace: current 3, remaining 99 and third
    // 2.
    CutSceneCueCursor cues{cueStates, 3, 99, 2};
    pl.p.cues = &cues;
    CutScene_Reset(&pl.p);
    EXPECT_EQ(cues.current, 0);
    EXPECT_EQ(cues.third, 0);
    EXPECT_EQ(cues.remaining, pl.data->soundTable[4]);
    EXPECT_EQ(initial, 1);
    // The handler's 42 survives, so any clearing of handles has to come before the initial
    // handlers run.
    EXPECT_EQ(pl.events[0].handle, 42);
    EXPECT_EQ(pl.events[1].handle, -1);
    EXPECT_EQ(lights[0][0], 1);
    EXPECT_EQ(lights[0][2] & 1, 1);
    // The sound table's count byte is 1. Read as signed, a count byte of 128 or more would be
    // negative and leave the flag set.
    EXPECT_EQ(cutSceneSoundPending, 0);
}

TEST_F(CutSceneTest, BlendsMapNamesAndUseThePool)
{
    Cu2 src(12);
    src.Actors({{"Guard", 0}, {"Guard", 0}, {"Guard", CU2_ACTOR_KEEP_STATE}, {"Hero", 0}});
    src.Cameras({"Wide", "Close"});
    Cu2 dst(12);
    dst.Actors({{"Guard", 0}, {"Guard", 0}, {"Guard", 0}, {"Hero", 0}, {"hero", 0}});
    dst.Cameras({"Close", "Wide", "Wide"});
    Player from(Load(src)), to(Load(dst));
    ASSERT_NE(from.data, nullptr);
    ASSERT_NE(to.data, nullptr);

    // A zero-second blend is a plain switch: target started, no slot.
    from.p.state = CUTSCENE_PLAYING;
    // The blend rate is the reciprocal of the seconds, so zero seconds cannot be blended and takes
    // this separate path.
    EXPECT_EQ(CutScene_BeginBlend(&from.p, &to.p, 0.0f, 0), 1);
    EXPECT_FALSE(from.p.state & CUTSCENE_PLAYING);
    EXPECT_TRUE(to.p.state & CUTSCENE_PLAYING);
    EXPECT_EQ(to.p.blendSlot, 255);
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(CutScene_GetBlendMap(s), nullptr);
    // A player cannot blend with itself; the call returns 0.
    EXPECT_EQ(CutScene_BeginBlend(&from.p, &from.p, 1.0f, 0), 0);

    from.p.speed = 0.5f;
    from.p.marker1 = 4.0f;
    EXPECT_EQ(CutScene_BeginBlend(&from.p, &to.p, 0.5f, 3), 1);
    ASSERT_EQ(to.p.blendSlot, 0);
    const uint8_t* map = CutScene_GetBlendMap(0);
    ASSERT_NE(map, nullptr);
    // One byte per target entry, cameras first, holds the source index or 255. Close maps to 1 and
    // the first Wide to 0; the second Wide finds it already used. Two Guards take 0 and 1, the
    // third gets 255 because the remaining source Guard keeps its state, Hero takes 3, and "hero"
    // finds no free match.
    const uint8_t want[] = {1, 0, 255, 0, 1, 255, 3, 255};
    for (size_t i = 0; i < sizeof want; ++i)
        EXPECT_EQ(map[i], want[i]) << i;
    EXPECT_EQ(to.p.blendSource, &from.p);
    // 1 / 0.5 seconds gives 2 per second.
    EXPECT_FLOAT_EQ(to.p.blendRate, 2.0f);
    EXPECT_FLOAT_EQ(to.p.blendWeight, 1.0f);
    // Source speed and end marker are copied into the target when the blend begins.
    EXPECT_FLOAT_EQ(to.p.blendSourceSpeed, 0.5f);
    EXPECT_FLOAT_EQ(to.p.blendSourceMarker, 4.0f);
    EXPECT_EQ(to.p.blendFlag, 3);
    EXPECT_EQ(CutScene_GetBlendMap(8), nullptr);
    EXPECT_EQ(CutScene_GetBlendMap(-1), nullptr);

    // 8 bytes a blend: seven more fit 64 bytes and 8 slots; the ninth does not.
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(CutScene_BeginBlend(&from.p, &to.p, 1.0f, 0), 1) << i;
    // Beginning another blend on the same target does not return the slot it held, so each call
    // used up one more. A slot comes back only through CutScene_FreeBlendSlot or a pool reset.
    EXPECT_EQ(CutScene_BeginBlend(&from.p, &to.p, 1.0f, 0), 0);
    EXPECT_EQ(to.p.blendSlot, 255);
    // Slot 3's map covers bytes 24 to 31 of the 64. Closing that gap moves the later maps, so a
    // pointer from CutScene_GetBlendMap must be fetched again after a free.
    CutScene_FreeBlendSlot(3);
    // The freed slot's bytes come back: the maps above it moved down.
    EXPECT_EQ(CutScene_BeginBlend(&from.p, &to.p, 1.0f, 0), 1);
    EXPECT_EQ(to.p.blendSlot, 3);
    for (int s = 0; s < 8; ++s)
        CutScene_FreeBlendSlot(s);
    EXPECT_EQ(CutScene_BeginBlend(&from.p, &to.p, 1.0f, 0), 1);
    EXPECT_EQ(to.p.blendSlot, 0);
}

TEST_F(CutSceneTest, ReleasingAttachEventsDetachesChildren)
{
    // The table has its full size, with every key at -1, so a search by key can match only the two
    // entries filled in below.
    std::vector<LevelEntity> entries(LEVEL_ENTITY_COUNT);
    for (LevelEntity& e : entries) {
        std::memset(&e, 0, sizeof e);
        e.key = e.parentKey = e.state = -1;
    }
    LevelEntityData level{};
    level.entries = entries.data();
    LevelData_SetCurrent(&level);
    std::memcpy(entries[0].matrix, RyMtxIdentity, sizeof entries[0].matrix);
    entries[0].matrix[3][0] = 10.0f; // parent at x = 10
    entries[0].key = 5;
    entries[0].state = 1;
    std::memcpy(entries[1].matrix, RyMtxIdentity, sizeof entries[1].matrix);
    // A child's matrix is relative to its parent while attached, so its world x is 10 + 1 = 11.
    entries[1].matrix[3][0] = 1.0f; // child 1 to the parent's right
    entries[1].key = 6;
    // The link holds the parent's key, not its index in the table.
    entries[1].parentKey = 5;

    Cu2 image(12);
    image.Events({0, 0}, {{CU2_EVENT_ATTACH, 0}});
    Player pl(Load(image));
    ASSERT_NE(pl.data, nullptr);
    pl.events[0] = {3, 5, nullptr};
    pl.events[1] = {3, 77, nullptr}; // no entry has this key
    CutScene_ReleaseEventStates(pl.p.events, &pl.data->events);
    // The current level is a global pointer to locals of this test, so it is cleared before they
    // go out of scope.
    LevelData_SetCurrent(nullptr);
    EXPECT_EQ(pl.events[0].state, 0);
    EXPECT_EQ(pl.events[0].handle, -1);
    EXPECT_EQ(pl.events[1].handle, -1);
    // The child must take on the parent's matrix before the parent is reset to identity; in the
    // other order it would stay at 1.
    EXPECT_FLOAT_EQ(entries[1].matrix[3][0], 11.0f);
    EXPECT_EQ(entries[1].parentKey, -1);
    EXPECT_EQ(entries[0].key, -1);
    EXPECT_EQ(entries[0].state, -1);
    EXPECT_FLOAT_EQ(entries[0].matrix[3][0], 0.0f);
    EXPECT_FLOAT_EQ(entries[0].matrix[0][0], 1.0f);
}

// Path records of the scene the tests bind to: 68 bytes, key first.
std::vector<uint8_t> gScenePaths;
// Ignores which scene is asked for and derives the count from the byte size, 68 bytes a record.
CutSceneScenePaths ScenePaths(RyGScene*)
{
    return {gScenePaths.data(), uint32_t(gScenePaths.size() / CU2_PATH_POINT_BYTES)};
}
void SetScenePaths(const std::vector<uint32_t>& keys)
{
    // Refilling may move the buffer, so record pointers bound earlier must be bound again before
    // they are used.
    gScenePaths.assign(keys.size() * CU2_PATH_POINT_BYTES, 0);
    for (size_t i = 0; i < keys.size(); ++i)
        std::memcpy(&gScenePaths[i * CU2_PATH_POINT_BYTES], &keys[i], 4);
}
const uint8_t* SceneRecord(size_t i) { return &gScenePaths[i * CU2_PATH_POINT_BYTES]; }

TEST_F(CutSceneTest, BindingPointsPathPointsAtTheScenesFirstRecordOfTheirKey)
{
    Scene scene({"Hero"});
    cutSceneScenePaths = ScenePaths;
    // Key 5 occurs twice, at records 1 and 2, and binding has to choose record 1. Key 7 is
    // missing, and key 9 sits at record 0.
    SetScenePaths({9, 5, 5, 1});
    Cu2 image(12);
    image.Actors({{"Hero", 0}});
    image.Paths({5, 7, 9});
    Player pl(Load(image));
    ASSERT_NE(pl.data, nullptr);
    ASSERT_EQ(pl.data->pathCount, 3);
    EXPECT_EQ(pl.data->paths[1].key, 7u);
    EXPECT_EQ(pl.data->paths[0].record, pl.data->image.data + (pl.data->paths[1].record - pl.data->image.data) -
                                            CU2_PATH_POINT_BYTES);
    CutScene_BindActors(pl.data, &scene.scene);
    EXPECT_NE(pl.data->actors[0].handle.special, nullptr);
    EXPECT_EQ(pl.data->paths[0].sceneRecord, SceneRecord(1));
    EXPECT_EQ(pl.data->paths[1].sceneRecord, nullptr);
    EXPECT_EQ(pl.data->paths[2].sceneRecord, SceneRecord(0));

    // Bound again to a scene without key 9: that point no longer points at the old record.
    SetScenePaths({5, 7, 1});
    // Resolved actors keep their handles on a second binding, but path points are looked up afresh
    // and set to null when their key is gone.
    CutScene_BindActors(pl.data, &scene.scene);
    EXPECT_EQ(pl.data->paths[0].sceneRecord, SceneRecord(0));
    EXPECT_EQ(pl.data->paths[1].sceneRecord, SceneRecord(1));
    EXPECT_EQ(pl.data->paths[2].sceneRecord, nullptr);
    cutSceneScenePaths = nullptr;
}

// Both sides need at least 3 points, so each case falls short in one respect and every point must
// stay unbound.
TEST_F(CutSceneTest, PathPointsAreBoundOnlyWithThreeOnEachSide)
{
    const struct {
        const char* what;
        uint32_t version;
        std::vector<uint32_t> points;
        std::vector<uint32_t> scenePaths;
        bool hook;
        // The path count expected after loading. Version 0x107 is above 9 but its low byte is 7,
        // and version 9 has a large enough low byte but is not above 9, so both load no points.
        uint16_t loaded;
    } cases[] = {
        {"two path points", 12, {1, 2}, {1, 2, 3}, true, 2},
        {"two scene records", 12, {1, 2, 3}, {1, 2}, true, 3},
        {"no scene records", 12, {1, 2, 3}, {}, true, 3},
        {"no look-up", 12, {1, 2, 3}, {1, 2, 3}, false, 3},
        // The word is cleared below minor version 8, and older layouts have none.
        {"version low byte 7", 0x107, {1, 2, 3}, {1, 2, 3}, true, 0},
        {"version 9", 9, {1, 2, 3}, {1, 2, 3}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene({"Hero"});
        cutSceneScenePaths = c.hook ? ScenePaths : nullptr;
        SetScenePaths(c.scenePaths);
        Cu2 image(c.version);
        image.Paths(c.points);
        Player pl(Load(image));
        ASSERT_NE(pl.data, nullptr);
        // Two points are still loaded and counted; being too few only stops the binding.
        EXPECT_EQ(pl.data->pathCount, c.loaded);
        CutScene_BindActors(pl.data, &scene.scene);
        for (uint32_t i = 0; i < pl.data->pathCount; ++i)
            EXPECT_EQ(pl.data->paths[i].sceneRecord, nullptr) << i;
    }
    cutSceneScenePaths = nullptr;
}

TEST_F(CutSceneTest, ReleasingAnimationEventsClearsTheTextureAnimationOfTheirMaterials)
{
    std::vector<RYMTL> materials(3);
    for (RYMTL& m : materials) {
        std::memset(&m, 0, sizeof m);
        m.desc.texAnimMapTID = 5;
        m.desc.texAnimCurvesTID = 6;
        // The specular map stands for the material's other fields, which the release must leave
        // alone.
        m.desc.specularMapTID = 7;
    }
    RyMaterialSet set;
    set.materials.data = materials.data();
    // With capacity equal to count, adding a material would need new storage, which the count and
    // data checks below would reveal.
    set.materials.count = set.materials.capacity = 3;
    RyGScene scene;
    scene.materials = &set;

    Cu2 image(12);
    image.Events({0, 0, 1}, {{CU2_EVENT_ANIMATION, 0xFFFF}, {CU2_EVENT_INITIAL, 0xFFFF}});
    Player pl(Load(image));
    ASSERT_NE(pl.data, nullptr);
    // Materials 1 and 3; 9 lies past the scene's set, which must not grow.
    CutSceneAnimationRecord active{1, &scene, {1, 0, 9}};
    // Its type has the animation flag but the record is not active, so material 2 keeps its map.
    CutSceneAnimationRecord idle{0, &scene, {2, 0, 0}};
    CutSceneAnimationRecord third{1, &scene, {3, 0, 0}};
    pl.events[0] = {4, -1, &active};
    pl.events[1] = {4, -1, &idle};
    pl.events[2] = {4, -1, &third}; // a type without the animation flag
    CutScene_ReleaseEventStates(pl.p.events, &pl.data->events);
    EXPECT_EQ(materials[0].desc.texAnimMapTID, 0);
    EXPECT_EQ(materials[0].desc.texAnimCurvesTID, 0);
    EXPECT_EQ(materials[0].desc.specularMapTID, 7);
    EXPECT_EQ(materials[1].desc.texAnimMapTID, 5);
    // Material 3 is named by an active record, but the event's type lacks the animation flag, so
    // the record is not acted on.
    EXPECT_EQ(materials[2].desc.texAnimMapTID, 5);
    EXPECT_EQ(set.materials.count, 3u);
    EXPECT_EQ(set.materials.data, materials.data());
    for (const CutSceneEventState& e : pl.events)
        EXPECT_EQ(e.state, 0);

    // A record without an object, or no record at all, changes nothing.
    CutSceneAnimationRecord orphan{1, nullptr, {2, 0, 0}};
    pl.events[0] = {4, -1, &orphan};
    pl.events[1] = {4, -1, nullptr};
    CutScene_ReleaseEventStates(pl.p.events, &pl.data->events);
    EXPECT_EQ(materials[1].desc.texAnimMapTID, 5);
}

} // namespace
