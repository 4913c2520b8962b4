#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelServices.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/levels/SuperCounter.h"

#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Recorded {
    std::vector<std::string> shown; // "collected/total@scale"
    std::vector<int32_t> sounds;
    std::vector<int32_t> completions;
};
Recorded* gRec = nullptr;
float gCentre[3] = {};
struct FakeGizmo {
    const char* name;
    float position[3];
};
std::vector<FakeGizmo>* gGizmos = nullptr;

void* FindGizmo(WorldInfo*, const char* name)
{
    for (FakeGizmo& g : *gGizmos)
        if (strcmp(g.name, name) == 0)
            return &g;
    return nullptr;
}
bool GizmoPosition(void* gizmo, float out[3])
{
    memcpy(out, static_cast<FakeGizmo*>(gizmo)->position, sizeof(float) * 3);
    return true;
}
bool Centre(float out[3])
{
    memcpy(out, gCentre, sizeof gCentre);
    return true;
}
void Show(const float*, int32_t collected, int32_t total, const uint8_t*, float scale)
{
    gRec->shown.push_back(std::to_string(collected) + "/" + std::to_string(total) + "@" + std::to_string(scale));
}
void Sfx(int32_t id, float) { gRec->sounds.push_back(id); }
// The global messages named "supercount_...", in list order, with their values.
std::vector<std::pair<std::string, float>> SuperCountMessages()
{
    std::vector<std::pair<std::string, float>> out;
    KUBOMessageSys* sys = KUBOMessageSys::Get();
    for (KUBOMessage* m = sys ? sys->globals.messages.First() : nullptr; m; m = CSListHeader<KUBOMessage>::Next(m)) {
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

class SuperCounterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gLevelServices;
        gLevelServices = LevelServices{};
        gLevelServices.findGizmo = FindGizmo;
        gLevelServices.gizmoPosition = GizmoPosition;
        gLevelServices.playersCentre = Centre;
        gLevelServices.showCounter = Show;
        gLevelServices.playGameSfx = Sfx;
        gRec = &rec_;
        gGizmos = &gizmos_;
        for (int i = 0; i < 3; ++i) {
            levels_[i] = LevelRecord{};
            levels_[i].index = static_cast<int16_t>(i);
            levels_[i].name[0] = static_cast<char>('a' + i);
        }
        gLevels = levels_;
        gLevelCount = 3;
        strcpy(chars_[0].name, "Hero");
        strcpy(chars_[1].name, "AVeryLongCharacterNameOf30Char");
        gCharList = chars_;
        gCharListCount = 2;
        world_.level = &levels_[1];
        world_.area = &area_;
    }
    void TearDown() override
    {
        gLevelServices = saved_;
        LevelsTest_ClearCatalogues();
        gSuperCounters = nullptr;
        gSuperCounterCount = 0;
        gSuperCounterLastGlobal = -1;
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
    LevelServices saved_;
    Recorded rec_;
    std::vector<FakeGizmo> gizmos_;
    LevelRecord levels_[3];
    CharListEntry chars_[2];
    AreaRecord area_;
    WorldInfo world_;
    std::string text_;
};

TEST_F(SuperCounterTest, BlockLines)
{
    SuperCounterRecord rec;
    EXPECT_EQ(ReadBlock(&rec, "pickup p1\npickup p2 in_level nosuch draw_at_gizmo d\nsupercounter_end\n"), 1);
    EXPECT_EQ(rec.entryCount, 0);
    std::string text = "id 3\ncolour 1 2 3\nall_together\nno_save\n"
                       "pickup " + std::string(40, 'n') + " in_level a in_level B in_level c in_level a in_level b "
                       "draw_at_gizmo dr character hero\n";
    for (int i = 0; i < 12; ++i)
        text += "pickup q" + std::to_string(i) + " in_level b\n";
    EXPECT_EQ(ReadBlock(&rec, text + "supercounter_end\n"), 2);
    EXPECT_EQ(rec.saveId, 3);
    EXPECT_EQ(rec.colour[2], 3);
    EXPECT_EQ(rec.flags, kSuperCounterAllTogether | kSuperCounterNoSave);
    ASSERT_EQ(rec.entryCount, 10);
    EXPECT_EQ(strlen(rec.entries[0].name), 31u);
    EXPECT_EQ(rec.entries[0].levels[0], 0);
    EXPECT_EQ(rec.entries[0].levels[1], 1);
    EXPECT_EQ(rec.entries[0].levels[3], 0); // four slots: the fifth level is ignored
    EXPECT_STREQ(rec.entries[0].drawAtName, "dr");
    EXPECT_EQ(rec.entries[0].character, 0);
    EXPECT_EQ(rec.entries[0].area, 255);
    EXPECT_STREQ(rec.entries[9].name, "q8");
}

TEST_F(SuperCounterTest, LastPickupCompletesTheSetAndAFullRecordCountsNothing)
{
    gizmos_ = {{"p1", {0, 0, 0}}, {"p2", {0, 0, 0}}};
    SuperCounterRecord counters[1];
    ReadBlock(&counters[0], "pickup p1 in_level b\npickup p2 in_level b\nsupercounter_end\n");
    area_.superCounters = counters;
    area_.superCounterCount = 1;
    SuperCounters_BindGizmos(&world_);
    ASSERT_EQ(counters[0].entries[1].pickup, &gizmos_[1]);
    EXPECT_EQ(SuperCounters_FindEntry("P2", &world_, nullptr), &counters[0]);

    SuperCounterGizmo gizmo;
    gizmo.flags = kGizmoSetCompleting;
    gizmo.completion = Completion;
    SuperCounters_OnPickup(&world_, &gizmos_[0], &gizmo);
    EXPECT_EQ(counters[0].collected, 1);
    EXPECT_FALSE(gizmo.flags & kGizmoSetCompleting);
    SuperCounters_OnPickup(&world_, &gizmos_[1], &gizmo);
    EXPECT_EQ(counters[0].collected, 2);
    EXPECT_TRUE(gizmo.flags & kGizmoSetCompleting);
    EXPECT_EQ(rec_.completions, (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(rec_.shown.back(), "2/2@" + std::to_string(0.75f));
    EXPECT_EQ(rec_.sounds, (std::vector<int32_t>{127, 127}));
    SuperCounters_OnPickup(&world_, &gizmos_[1], &gizmo);
    EXPECT_EQ(counters[0].collected, 2);
    EXPECT_EQ(rec_.shown.size(), 2u);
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
    gCurrentAreaIndex = 1;
    gizmos_ = {{"p1", {0, 0, 0}}, {"p2", {0, 0, 0}}};
    SuperCounterRecord counters[2];
    ReadBlock(&counters[0], "id 3\npickup p1 in_level b\nsupercounter_end\n");
    ReadBlock(&counters[1], "id 200\npickup p2 in_level b\nsupercounter_end\n");
    area_.superCounters = counters;
    area_.superCounterCount = 2;
    SuperCounters_BindGizmos(&world_);
    SuperCounterGizmo gizmo;
    uint8_t* entry = AreaSave_Entry(1);
    ASSERT_NE(entry, nullptr);
    const std::vector<uint8_t> before(gSaveData.areas, gSaveData.areas + 2 * SaveLayout::kAreaEntryBytes);
    SuperCounters_OnPickup(&world_, &gizmos_[0], &gizmo);
    EXPECT_EQ(entry[3], before[SaveLayout::kAreaEntryBytes + 3] + 1);
    SuperCounters_OnPickup(&world_, &gizmos_[1], &gizmo);
    EXPECT_EQ(counters[1].collected, 1);
    std::vector<uint8_t> after(gSaveData.areas, gSaveData.areas + 2 * SaveLayout::kAreaEntryBytes);
    after[SaveLayout::kAreaEntryBytes + 3] = before[SaveLayout::kAreaEntryBytes + 3];
    EXPECT_EQ(after, before) << "only the counted byte changed";
    gCurrentAreaIndex = keptArea;
}

TEST_F(SuperCounterTest, DrawAtGizmosPickTheNearestToThePlayers)
{
    gizmos_ = {{"p", {0, 0, 0}}, {"far", {100, 0, 0}}, {"near", {10, 0, 0}}};
    SuperCounterRecord area[1], global[1];
    ReadBlock(&area[0], "pickup p in_level b draw_at_gizmo far\nsupercounter_end\n");
    ReadBlock(&global[0], "pickup p in_level b draw_at_gizmo near\npickup x in_level b\nsupercounter_end\n");
    global[0].flags |= kSuperCounterGlobal;
    area_.superCounters = area;
    area_.superCounterCount = 1;
    gSuperCounters = global;
    gSuperCounterCount = 1;
    SuperCounters_BindGizmos(&world_);
    gCentre[0] = 12;
    SuperCounterGizmo gizmo;
    SuperCounters_OnPickup(&world_, &gizmos_[0], &gizmo);
    EXPECT_EQ(area[0].collected, 0);
    EXPECT_EQ(global[0].collected, 1);
    EXPECT_EQ(gSuperCounterLastGlobal, 0);
    EXPECT_EQ(gSuperCounterSaved[0].words[3], 1);
    gCentre[0] = 95;
    SuperCounters_OnPickup(&world_, &gizmos_[0], &gizmo);
    EXPECT_EQ(area[0].collected, 1);
    gSuperCounterSaved[0] = {};
}

TEST_F(SuperCounterTest, AreaAndCharacterCountsWithSavedBits)
{
    gAreas = &area_;
    gAreaCount = 1;
    strcpy(area_.name, "zone");
    SuperCounterRecord counters[2];
    ReadBlock(&counters[0], "pickup a in_area zone\npickup b in_area zone\nsupercounter_end\n");
    ReadBlock(&counters[1], "pickup c in_level a character hero\npickup d in_level a character hero\n"
                            "pickup e in_level a character AVeryLongCharacterNameOf30Char\nsupercounter_end\n");
    SuperCounterSaved saved[2] = {};
    const float at[3] = {};
    EXPECT_EQ(SuperCounters_OnAreaPickup(at, 0, counters, nullptr, 2), 0);
    EXPECT_EQ(SuperCounters_OnAreaPickup(at, 5, counters, saved, 2), 0);
    EXPECT_EQ(SuperCounters_OnAreaPickup(at, 0, counters, saved, 2), 2);
    EXPECT_EQ(SuperCounters_OnAreaPickup(at, 0, counters, saved, 2), 1); // the first entry is already counted
    EXPECT_EQ(counters[0].collected, 1);
    EXPECT_EQ(saved[0].words[0], 1);

    EXPECT_EQ(SuperCounters_OnCharacterCollected(0, at, 0, counters, saved, 2), 1);
    EXPECT_EQ(SuperCounters_OnCharacterCollected(0, at, 0, counters, saved, 2), 1);
    EXPECT_EQ(saved[1].words[0], 3);
    EXPECT_EQ(SuperCounters_OnCharacterCollected(0, at, 0, counters, saved, 2), 0);
    EXPECT_EQ(SuperCounters_OnCharacterCollected(1, at, 0, counters, saved, 2), 1);
    EXPECT_EQ(counters[1].collected, 3);
    EXPECT_EQ(saved[1].words[2] & 1, 1);

    // The messages go into the run's global list, where scripts and flows read them.
    saved[1].words[0] = 3; // both of the hero's entries
    SuperCounters_CreateMessages(-1, 0, counters, saved, 2);
    const std::vector<std::pair<std::string, float>> messages = SuperCountMessages();
    ASSERT_EQ(messages.size(), 2u) << "one message per character";
    std::map<std::string, float> byName(messages.begin(), messages.end());
    EXPECT_EQ(byName["supercount_Hero"], 1.0f);
    const std::string cut = std::string("supercount_") + std::string(chars_[1].name).substr(0, 15);
    ASSERT_EQ(byName.count(cut), 1u) << "the name is cut to 26 characters";
    EXPECT_EQ(byName[cut], 0.0f);
    KUBOMessageSys_Destroy();
    gAreas = nullptr;
    gAreaCount = 0;
}

} // namespace
