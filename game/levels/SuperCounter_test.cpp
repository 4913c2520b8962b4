/*
 * Checks how super counters are read from text, matched to pickups, counted, shown, saved and
 * sounded. The main fixture builds a small world of three levels, two characters, one player and a
 * private world-text pool, then points the game's globals at them. Tests turn text into a
 * SuperCounterRecord, hang it on the area or the global list, bind its entries to gizmos by name
 * and send pickups, so reading and binding must come before counting. A second fixture skips the
 * text and fills a record by hand to check the sound. The globals outlive each test, so both
 * fixtures and several tests put them back.
 */
#include "game/chartypes/CharList.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/hud/WorldText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/levels/SuperCounter.h"

#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Recorded {
    std::vector<int32_t> completions;
};
// The completion callback is a plain function with no user pointer, so it reaches the running
// test's record through this global. SetUp points it at the fixture's rec_ before a test can cause
// a completion.
Recorded* gRec = nullptr;
// The global messages named "supercount_...", in list order, with their values.
std::vector<std::pair<std::string, float>> SuperCountMessages()
{
    std::vector<std::pair<std::string, float>> out;
    KUBOMessageSys* sys = KUBOMessageSys::Get();
    for (KUBOMessage* m = sys ? sys->globals.messages.First() : nullptr; m; m = CSListHeader<KUBOMessage>::Next(m)) {
        // 11 is the length of "supercount_" without its terminator, so this compares the prefix
        // alone and passes over other global messages.
        if (std::strncmp(m->name, "supercount_", 11) != 0)
            continue;
        EXPECT_TRUE(m->flags & kMessageDefined) << m->name;
        EXPECT_EQ(m->outputCount, 2) << m->name;
        EXPECT_EQ(m->outputs[1], 1) << m->name;
        out.emplace_back(m->name, m->value);
    }
    return out;
}
void Completion(SuperCounterGizmo*, int32_t value) { gRec->completions.push_back(value); }

// The counters over the real gizmo system (the pickups and draw-at gizmos are
// its gizmos, found by name), the first player's position and the world text.
class SuperCounterTest : public gizmo_test::GizmoFixture {
protected:
    // The old player, slot and text-pool values are stored before they are replaced, and before
    // the assertion at the end: TearDown still runs when SetUp fails fatally and would otherwise
    // restore the wrong values.
    void SetUp() override
    {
        GizmoFixture::SetUp();
        gRec = &rec_;
        for (int i = 0; i < 3; ++i) {
            levels_[i] = LevelRecord{};
            levels_[i].index = static_cast<int16_t>(i);
            // Gives the levels the one-letter names "a", "b" and "c" with indices 0, 1 and 2,
            // which is what "in_level" in the test texts resolves to.
            levels_[i].name[0] = static_cast<char>('a' + i);
        }
        gLevels = levels_;
        gLevelCount = 3;
        strcpy(chars_[0].name, "Hero");
        strcpy(chars_[1].name, "AVeryLongCharacterNameOf30Char");
        gCharList = chars_;
        gCharListCount = 2;
        // The current level is "b", so the tests that go through SuperCounters_OnPickup write
        // their entries with "in_level b".
        world_.level = &levels_[1];
        world_.area = &area_;
        world_.gizmoSys = sys;
        savedPlayers_ = gPlayerTable.count;
        savedSlot_ = PlayerSlots[0];
        gPlayerTable.count = 1;
        PlayerSlots[0] = &player_;
        savedPool_ = gWorldTextPool;
        savedTextCursor_ = gWorldTextCursor;
        uint8_t* cursor = textPool_.data();
        uint8_t* end = textPool_.data() + textPool_.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
    }
    // The counter lists may point at arrays local to a test body, which are gone by now, and the
    // text pool lies in a member about to be destroyed. Both have to be unhooked here, before the
    // next test looks at them.
    void TearDown() override
    {
        gWorldTextPool = savedPool_;
        gWorldTextCursor = savedTextCursor_;
        gPlayerTable.count = savedPlayers_;
        PlayerSlots[0] = savedSlot_;
        LevelsTest_ClearCatalogues();
        gSuperCounters = nullptr;
        gSuperCounterCount = 0;
        gSuperCounterLastGlobal = -1;
        GizmoFixture::TearDown();
    }
    // A gizmo of the level at x along the first axis.
    void* Gizmo(const char* name, float x = 0.0f)
    {
        gizmo_test::TestGizmo* g = Place(gizmo_test::kTypeA, name);
        g->position[0] = x;
        return Gizmo_Handle(g);
    }
    // The counter texts shown, "collected/total@clamp radius", in the order added.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            if (gWorldTextPool[i].inUse)
                out.push_back(std::string(gWorldTextPool[i].text) + "@" + std::to_string(gWorldTextPool[i].clampRadius));
        return out;
    }
    // Reads one block; the reader's last answer.
    int32_t ReadBlock(SuperCounterRecord* rec, std::string text)
    {
        text_ = std::move(text);
        RyParser* p = RyParOpenMem("block", text_.data(), static_cast<uint32_t>(text_.size()));
        SuperCounter_Clear(rec);
        int32_t r = 0;
        char word[64];
        while (r == 0 && RyParNextLine(p) > 0)
            if (RyParReadWord(p, word, sizeof word))
                r = SuperCounter_ReadLine(rec, p);
        RyParCloseFile(p);
        return r;
    }
    Recorded rec_;
    LevelRecord levels_[3];
    CharListEntry chars_[2];
    AreaRecord area_;
    WorldInfo world_;
    std::string text_;
    CharacterInstance player_;
    int32_t savedPlayers_ = 0;
    CharacterInstance* savedSlot_ = nullptr;
    // The 16 bytes beyond the entries leave room for the allocator to round its start address up.
    std::vector<uint8_t> textPool_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 16);
    WorldTextEntry* savedPool_ = nullptr;
    int32_t savedTextCursor_ = 0;
};

TEST_F(SuperCounterTest, BlockLines)
{
    SuperCounterRecord rec;
    // Neither pickup is kept: the first names no place and the second names a level that is not in
    // the catalogue. The end line then answers 1 for a block with no entries, against 2 for the
    // filled block below.
    EXPECT_EQ(ReadBlock(&rec, "pickup p1\npickup p2 in_level nosuch draw_at_gizmo d\nsupercounter_end\n"), 1);
    EXPECT_EQ(rec.entryCount, 0);
    std::string text = "id 3\ncolour 1 2 3\nall_together\nno_save\n"
                       "pickup " + std::string(40, 'n') + " in_level a in_level B in_level c in_level a in_level b "
                       "draw_at_gizmo dr character hero\n";
    // With the long-named pickup this makes 13 entries for a record that holds 10. Entry 0 is the
    // long name and q0 to q8 take 1 to 9, so q9, q10 and q11 are dropped.
    for (int i = 0; i < 12; ++i)
        text += "pickup q" + std::to_string(i) + " in_level b\n";
    EXPECT_EQ(ReadBlock(&rec, text + "supercounter_end\n"), 2);
    EXPECT_EQ(rec.saveId, 3);
    EXPECT_EQ(rec.colour[2], 3);
    EXPECT_EQ(rec.flags, kSuperCounterAllTogether | kSuperCounterNoSave);
    ASSERT_EQ(rec.entryCount, 10);
    // The 40-character name is cut to 31, leaving room for the terminator.
    EXPECT_EQ(strlen(rec.entries[0].name), 31u);
    EXPECT_EQ(rec.entries[0].levels[0], 0);
    // The text says "B" while the level is named "b": level names match without regard to case.
    EXPECT_EQ(rec.entries[0].levels[1], 1);
    EXPECT_EQ(rec.entries[0].levels[3], 0); // four slots: the fifth level is ignored
    EXPECT_STREQ(rec.entries[0].drawAtName, "dr");
    EXPECT_EQ(rec.entries[0].character, 0);
    // No "in_area" was given, and 255 marks an entry without an area.
    EXPECT_EQ(rec.entries[0].area, 255);
    EXPECT_STREQ(rec.entries[9].name, "q8");
}

TEST_F(SuperCounterTest, LastPickupCompletesTheSetAndAFullRecordCountsNothing)
{
    void* const p1 = Gizmo("p1");
    void* const p2 = Gizmo("p2");
    SuperCounterRecord counters[1];
    ReadBlock(&counters[0], "pickup p1 in_level b\npickup p2 in_level b\nsupercounter_end\n");
    area_.superCounters = counters;
    area_.superCounterCount = 1;
    SuperCounters_BindGizmos(&world_);
    ASSERT_EQ(counters[0].entries[1].pickup, p2);
    EXPECT_EQ(SuperCounters_FindEntry("P2", &world_, nullptr), &counters[0]);

    SuperCounterGizmo gizmo;
    // The flag starts set so that the first pickup, which leaves the set at 1 of 2, can be seen to
    // clear it. The second pickup completes the set and raises it again.
    gizmo.flags = kGizmoSetCompleting;
    gizmo.completion = Completion;
    SuperCounters_OnPickup(&world_, p1, &gizmo);
    EXPECT_EQ(counters[0].collected, 1);
    EXPECT_FALSE(gizmo.flags & kGizmoSetCompleting);
    SuperCounters_OnPickup(&world_, p2, &gizmo);
    EXPECT_EQ(counters[0].collected, 2);
    EXPECT_TRUE(gizmo.flags & kGizmoSetCompleting);
    // Two pickups lead to three completion calls, and the value 1 arrives last, once the set is
    // full.
    EXPECT_EQ(rec_.completions, (std::vector<int32_t>{0, 0, 1}));
    // Shown() also formats the radius with std::to_string, so building the expected suffix the
    // same way gives equal text.
    const std::string scale = "@" + std::to_string(0.75f);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1/2" + scale, "2/2" + scale}));
    // The record already stands at 2 of 2, so picking p2 up again neither raises the count nor
    // adds a third text.
    SuperCounters_OnPickup(&world_, p2, &gizmo);
    EXPECT_EQ(counters[0].collected, 2);
    EXPECT_EQ(Shown().size(), 2u);
}

// A counter with a save id counts its pickups in that byte of the current
// area's save entry; an id past the entry counts nowhere.
TEST_F(SuperCounterTest, ASavedCounterCountsInTheCurrentAreasSaveEntry)
{
    ScopedSaveData save;
    AreaRecord areas[2];
    gAreas = areas;
    gAreaCount = 2;
    const int32_t keptArea = gCurrentAreaIndex;
    // Area 1 is made current, not 0, so that a count landing in the first save entry would show up
    // as a difference.
    gCurrentAreaIndex = 1;
    void* const p1 = Gizmo("p1");
    void* const p2 = Gizmo("p2");
    SuperCounterRecord counters[2];
    ReadBlock(&counters[0], "id 3\npickup p1 in_level b\nsupercounter_end\n");
    ReadBlock(&counters[1], "id 200\npickup p2 in_level b\nsupercounter_end\n");
    area_.superCounters = counters;
    area_.superCounterCount = 2;
    SuperCounters_BindGizmos(&world_);
    SuperCounterGizmo gizmo;
    uint8_t* entry = AreaSave_Entry(1);
    ASSERT_NE(entry, nullptr);
    // Copies both areas' entries, so the comparison at the end also catches a stray write into the
    // neighbouring area.
    const std::vector<uint8_t> before(gSaveData.areas, gSaveData.areas + 2 * SaveLayout::kAreaEntryBytes);
    SuperCounters_OnPickup(&world_, p1, &gizmo);
    EXPECT_EQ(entry[3], before[SaveLayout::kAreaEntryBytes + 3] + 1);
    SuperCounters_OnPickup(&world_, p2, &gizmo);
    EXPECT_EQ(counters[1].collected, 1);
    std::vector<uint8_t> after(gSaveData.areas, gSaveData.areas + 2 * SaveLayout::kAreaEntryBytes);
    // Puts the one byte that was meant to change back to its old value. The two copies then match
    // only if the pickup with id 200 wrote nothing in either entry.
    after[SaveLayout::kAreaEntryBytes + 3] = before[SaveLayout::kAreaEntryBytes + 3];
    EXPECT_EQ(after, before) << "only the counted byte changed";
    gCurrentAreaIndex = keptArea;
}

TEST_F(SuperCounterTest, DrawAtGizmosPickTheNearestToThePlayers)
{
    void* const p = Gizmo("p");
    Gizmo("far", 100.0f);
    Gizmo("near", 10.0f);
    SuperCounterRecord area[1], global[1];
    ReadBlock(&area[0], "pickup p in_level b draw_at_gizmo far\nsupercounter_end\n");
    // The second entry keeps this record from being full after one count. The later pickup
    // therefore goes to the area's record because of distance, not because this one has no room
    // left.
    ReadBlock(&global[0], "pickup p in_level b draw_at_gizmo near\npickup x in_level b\nsupercounter_end\n");
    global[0].flags |= kSuperCounterGlobal;
    area_.superCounters = area;
    area_.superCounterCount = 1;
    gSuperCounters = global;
    gSuperCounterCount = 1;
    SuperCounters_BindGizmos(&world_);
    // At 12 the player is 2 from "near" and 88 from "far", so the global record gets the pickup.
    // Moved to 95, the distances are 85 and 5, and the area's record gets it.
    player_.position[0] = 12;
    SuperCounterGizmo gizmo;
    SuperCounters_OnPickup(&world_, p, &gizmo);
    EXPECT_EQ(area[0].collected, 0);
    EXPECT_EQ(global[0].collected, 1);
    EXPECT_EQ(gSuperCounterLastGlobal, 0);
    // For a global counter, words[3] of its saved record holds the count.
    EXPECT_EQ(gSuperCounterSaved[0].words[3], 1);
    player_.position[0] = 95;
    SuperCounters_OnPickup(&world_, p, &gizmo);
    EXPECT_EQ(area[0].collected, 1);
    // Each count shows at its draw-at gizmo.
    ASSERT_TRUE(gWorldTextPool[0].inUse && gWorldTextPool[1].inUse);
    EXPECT_EQ(gWorldTextPool[0].start[0], 10.0f);
    EXPECT_EQ(gWorldTextPool[1].start[0], 100.0f);
    // The fixture does not reset the saved global counts, so the test clears the one it changed.
    gSuperCounterSaved[0] = {};
}

TEST_F(SuperCounterTest, AreaAndCharacterCountsWithSavedBits)
{
    // The area catalogue has to be in place before the blocks are read, because "in_area zone" is
    // looked up by name at that moment.
    gAreas = &area_;
    gAreaCount = 1;
    strcpy(area_.name, "zone");
    SuperCounterRecord counters[2];
    ReadBlock(&counters[0], "pickup a in_area zone\npickup b in_area zone\nsupercounter_end\n");
    ReadBlock(&counters[1], "pickup c in_level a character hero\npickup d in_level a character hero\n"
                            "pickup e in_level a character AVeryLongCharacterNameOf30Char\nsupercounter_end\n");
    SuperCounterSaved saved[2] = {};
    const float at[3] = {};
    // Without saved records nothing can be counted and the answer is 0. The next call gets 0 as
    // well, because no entry belongs to area 5.
    EXPECT_EQ(SuperCounters_OnAreaPickup(at, 0, counters, nullptr, 2), 0);
    EXPECT_EQ(SuperCounters_OnAreaPickup(at, 5, counters, saved, 2), 0);
    EXPECT_EQ(SuperCounters_OnAreaPickup(at, 0, counters, saved, 2), 2);
    EXPECT_EQ(SuperCounters_OnAreaPickup(at, 0, counters, saved, 2), 1); // the first entry is already counted
    EXPECT_EQ(counters[0].collected, 1);
    EXPECT_EQ(saved[0].words[0], 1);

    // The hero has two entries, so two calls succeed and set bits 0 and 1 of words[0], giving 3.
    // The third call finds both taken and answers 0. The other character's single entry is marked
    // in words[2] instead.
    EXPECT_EQ(SuperCounters_OnCharacterCollected(0, at, 0, counters, saved, 2), 1);
    EXPECT_EQ(SuperCounters_OnCharacterCollected(0, at, 0, counters, saved, 2), 1);
    EXPECT_EQ(saved[1].words[0], 3);
    EXPECT_EQ(SuperCounters_OnCharacterCollected(0, at, 0, counters, saved, 2), 0);
    EXPECT_EQ(SuperCounters_OnCharacterCollected(1, at, 0, counters, saved, 2), 1);
    EXPECT_EQ(counters[1].collected, 3);
    EXPECT_EQ(saved[1].words[2] & 1, 1);
    // The saved counts keep up, so putting the counts back loses none.
    EXPECT_EQ(saved[0].words[3], 1);
    EXPECT_EQ(saved[1].words[3], 3);

    // The messages go into the run's global list, where scripts and flows read them.
    saved[1].words[0] = 3; // both of the hero's entries
    SuperCounters_CreateMessages(-1, 0, counters, saved, 2);
    const std::vector<std::pair<std::string, float>> messages = SuperCountMessages();
    // Three character entries give two messages because the hero's two share one, and the area
    // counter passed along with them adds none.
    ASSERT_EQ(messages.size(), 2u) << "one message per character";
    std::map<std::string, float> byName(messages.begin(), messages.end());
    // The value is 1 although two of the hero's entries are marked, so it is not a tally of
    // entries.
    EXPECT_EQ(byName["supercount_Hero"], 1.0f);
    const std::string cut = std::string("supercount_") + std::string(chars_[1].name).substr(0, 15);
    // This has to come before the lookup below: operator[] on a map inserts 0 for a missing key,
    // so a message that was never made would pass as 0.
    ASSERT_EQ(byName.count(cut), 1u) << "the name is cut to 26 characters";
    EXPECT_EQ(byName[cut], 0.0f);
    // Drops the messages just created so that a later test does not find them in the global list.
    KUBOMessageSys_Destroy();
    gAreas = nullptr;
    gAreaCount = 0;
}

} // namespace

namespace {

// Each count plays the counter's game sound (id 127) on the real sound thing.
class SuperCounterSound : public ry::test::SoundPlayerTest {
protected:
    // Maps game sound 127 to the test sample "hit", so a count can be heard as a voice of that
    // sample. TearDown undoes both globals before the base class takes its sound objects down.
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        savedSound_ = gSoundSystem;
        gSoundSystem = sound_.get();
        savedSample_ = gGameSfx.samples[127];
        gGameSfx.samples[127] = int16_t(Index("hit"));
    }
    void TearDown() override
    {
        gGameSfx.samples[127] = savedSample_;
        gSoundSystem = savedSound_;
        SoundPlayerTest::TearDown();
    }
    SoundInterface* savedSound_ = nullptr;
    int16_t savedSample_ = -1;
};

TEST_F(SuperCounterSound, EachCountPlaysTheCounterSound)
{
    // A pickup is recognised by its address alone, so the address of a plain int serves as one and
    // no gizmo system is needed.
    int pickup = 0;
    LevelRecord level;
    level.index = 1;
    WorldInfo world;
    world.level = &level;
    SuperCounterRecord counters[1];
    // Two entries leave the counter at 1 of 2 after the first pickup. It still has room when the
    // unknown pickup arrives, so the silence then comes from the failed match.
    counters[0].entryCount = 2;
    counters[0].entries[0].pickup = &pickup;
    counters[0].entries[0].levels[0] = 1;
    counters[0].entries[1].levels[0] = 1;
    gSuperCounters = counters;
    gSuperCounterCount = 1;
    SuperCounterGizmo gizmo;
    EXPECT_EQ(Voices("hit"), 0);
    SuperCounters_OnPickup(&world, &pickup, &gizmo);
    EXPECT_EQ(counters[0].collected, 1);
    EXPECT_EQ(Voices("hit"), 1);
    int other = 0;
    SuperCounters_OnPickup(&world, &other, &gizmo);
    EXPECT_EQ(Voices("hit"), 1) << "a pickup of no counter counts and sounds nothing";
    gSuperCounters = nullptr;
    gSuperCounterCount = 0;
    gSuperCounterLastGlobal = -1;
}

} // namespace
