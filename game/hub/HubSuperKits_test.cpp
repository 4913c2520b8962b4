// The inn's super-kit labels over real spell-it gizmos of a real gizmo
// system, added to the real world-text pool, and drawn through the panel's
// drawing table from the real string banks and episode summary.

#include "game/app/LoadedThingsTestSupport_test.h"
#include "game/hub/HubScripts.h"
#include "game/hud/PanelPrintsTestSupport_test.h"

#include "game/app/KuboGameFramework.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "game/hub/HubLevels.h"
#include "game/hub/HubPanels.h"
#include "game/hud/WorldText.h"
#include "game/levels/Episodes.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rystringbank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace gizmo_test;

// The null row ends the table. Another type stands ahead of the spell-it one, so the tests reach
// the kits' manager through gGizmoSpellItType and not through a fixed index.
constexpr GizmoTypeTableRow kKitTypes[] = {{RegisterTestA, nullptr}, {GizSpellIt_Register, nullptr}, {nullptr, nullptr}};

struct Drawn {
    std::string text;
    // size holds the horizontal scale of the print; the vertical one is not compared.
    float x, y, size;
    uint8_t r, g, b, alpha;
};

// The label code works on globals: player slots, the text pool, the announced word and the clock.
// The fixture swaps its own values in and puts the former ones back, so no test sees what another
// announced.
class SuperKitLabels : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kKitTypes; }
    void SetUp() override
    {
        // Read ahead of GizmoFixture::SetUp, so that the id kept is the one from before this
        // fixture's types are registered.
        savedType_ = gGizmoSpellItType;
        savedAnnounced_ = gSuperKitsAnnounced;
        savedPool_ = gWorldTextPool;
        for (int32_t i = 0; i < 2; ++i)
            savedSlots_[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        GizmoFixture::SetUp();
        world.gizmoSys = sys;
        savedFramework_ = gGameFramework;
        savedTotalTime_ = gKuboGameFramework.frame.totalTime;
        gGameFramework = &gKuboGameFramework;
        gSuperKitsAnnounced = 0;
        uint8_t* c = pool_.data();
        uint8_t* e = pool_.data() + pool_.size();
        ASSERT_EQ(WorldText_AllocPool(&c, &e), 1);
        // Done here and again in TearDown, so that nothing kept of the names in one test is met by
        // the next.
        SuperKit_ForgetNames();
    }
    void TearDown() override
    {
        // Cleared before the base TearDown, because the labels still point at kits of the gizmo
        // system it takes down.
        gHubScripts = HubScriptState{};
        GizmoFixture::TearDown();
        gGizmoSpellItType = savedType_;
        gGameFramework = savedFramework_;
        gKuboGameFramework.frame.totalTime = savedTotalTime_;
        gSuperKitsAnnounced = savedAnnounced_;
        gWorldTextPool = savedPool_;
        // The cursor is not saved in SetUp: it goes back to the start instead of to its former
        // value.
        gWorldTextCursor = 0;
        for (int32_t i = 0; i < 2; ++i)
            PlayerSlots[i] = savedSlots_[i];
        SuperKit_ForgetNames();
    }
    // Makes a kit the way the game does, through its manager, then writes the name that
    // HubLabels_FindSuperKits goes by. The number at the name's end picks the label slot, counted
    // from 0: "iSUPER_SPELL_Y3" lands in labels[2].
    GizmoSpellIt* Kit(const char* name, float x, float z)
    {
        const float at[3] = {x, 0.0f, z};
        auto* manager = GizmoSys_GetManager(sys, gGizmoSpellItType);
        // The cast holds because the manager asked is the spell-it type's own.
        auto* kit = static_cast<GizmoSpellIt*>(GizmoManager::CreateGizmo(manager, &world, at, 0, 0));
        std::snprintf(kit->name, sizeof kit->name, "%s", name);
        for (int32_t i = 0; i < 3; ++i)
            kit->position[i] = at[i];
        return kit;
    }
    // The labels the pool holds, by slot: their alpha (-1 none).
    std::vector<int32_t> Labels() const
    {
        std::vector<int32_t> alpha(4, -1);
        for (int32_t i = 0; i < kWorldTextEntries; ++i) {
            const WorldTextEntry& e = gWorldTextPool[i];
            // Other labels share the pool, so the draw function tells which entries belong to
            // kits. user1 is the kit's slot and is bounded before it indexes the four results.
            if (e.inUse && e.draw == SuperKitLabel_Draw && e.user1 < 4)
                alpha[e.user1] = e.alpha;
        }
        return alpha;
    }
    hudtest::PanelPrints prints_; // what the real printer drew
    // The labels, each where it was asked for: the hub's boxes of the line factor.
    std::vector<Drawn> Printed() const
    {
        std::vector<Drawn> out;
        for (const hudtest::Printed& p : prints_.Asked(0, true, kHubLineFactor, 0))
            out.push_back({p.text, p.x, p.y, p.horizontal, p.r, p.g, p.b, p.a});
        return out;
    }
    // The gold brick icon, the world's loaded thing: its draws are read back.
    game::test::LoadedThings<1> brick_{{kHubGoldBrickSpecial}, &world};
    // One scale for each brick draw since the last Clear, so a single comparison checks both how
    // often the icon was drawn and how large.
    std::vector<float> IconScales() const
    {
        std::vector<float> out;
        for (const game::test::ThingDraw& d : brick_.Draws())
            out.push_back(d.scale);
        return out;
    }
    game::test::PageStack pages_{31}; // the game's menu stack, the notice menu among its pages
    // Zeroed, so a player put in a slot stands at the origin until a test moves it: 50 units from
    // both kits of the first test, right on the kit in the inn's.
    CharacterInstance players_[2] = {};
    // Storage for the pool allocated in SetUp. TearDown puts the old pool pointer back before this
    // member is destroyed.
    std::vector<uint8_t> pool_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);

private:
    int32_t savedType_ = -1;
    GameFramework* savedFramework_ = nullptr;
    float savedTotalTime_ = 0.0f;
    uint32_t savedAnnounced_ = 0;
    WorldTextEntry* savedPool_ = nullptr;
    CharacterInstance* savedSlots_[2] = {};
};

TEST_F(SuperKitLabels, ACompletedKitIsAnnouncedOnceWhereverThePlayersStand)
{
    // Kits 1 and 3 leave a gap, which shows that the slot follows the number in the name and not
    // the order in which kits are found.
    GizmoSpellIt* first = Kit("iSUPER_SPELL_Y1", 50.0f, 0.0f);
    GizmoSpellIt* third = Kit("iSUPER_SPELL_Y3", -50.0f, 0.0f);
    HubLabels_FindSuperKits(&world);
    ASSERT_EQ(gHubScripts.labels[0], first);
    EXPECT_EQ(gHubScripts.labels[1], nullptr);
    ASSERT_EQ(gHubScripts.labels[2], third);

    PlayerSlots[0] = &players_[0]; // far from both kits
    HubLabels_UpdateSuperKits();
    EXPECT_TRUE(pages_.Pages().empty()) << "nothing completed yet";

    // Completed while the player was away: announced at the next update.
    first->state = kSpellItBuilding;
    // Kit 1 is only being built, so the word must come out as 4: bit 2 for the kit in slot 2, and
    // no bit 0.
    third->state = kSpellItFinished;
    HubLabels_UpdateSuperKits();
    EXPECT_EQ(HubLabels_AnnouncedSuperKits(), 1u << 2);
    EXPECT_EQ(gSuperKitsAnnounced, 1u << 2) << "kept in the session word";
    EXPECT_TRUE(pages_.Pages().empty()) << "no notice menu page is built: the announcement opens nothing";
    HubLabels_UpdateSuperKits();
    EXPECT_EQ(HubLabels_AnnouncedSuperKits(), 1u << 2) << "announced once";
    EXPECT_EQ(Labels(), (std::vector<int32_t>{-1, -1, -1, -1})) << "no player within reach";
}

// The label is full at 1.5 units and gone at 2. At 1.75 half of the last half unit is left: 0.25 /
// 0.5 * 128 = 64.
TEST_F(SuperKitLabels, TheNearerPlayerFadesTheLabelOverTheLastHalfUnit)
{
    Kit("iSUPER_SPELL_Y2", 0.0f, 0.0f);
    HubLabels_FindSuperKits(&world);
    struct Case {
        float first, second; // distances along x; below 0 no such player
        int32_t alpha;
    } cases[] = {
        {1.0f, -1.0f, 128}, {1.75f, -1.0f, 64}, {2.0f, -1.0f, -1}, {3.0f, 1.75f, 64}, {1.5f, 5.0f, 128},
    };
    for (const Case& c : cases) {
        // Without this, Labels() would still read the entry left by the case before.
        WorldText_Clear();
        players_[0].position[0] = c.first;
        players_[1].position[0] = c.second;
        players_[0].position[1] = players_[1].position[1] = 40.0f; // height does not count
        PlayerSlots[0] = &players_[0];
        // A distance of -1 is written to players_[1] as well, which would put that player 1 unit
        // from the kit; the null slot is what keeps them out.
        PlayerSlots[1] = c.second < 0.0f ? nullptr : &players_[1];
        HubLabels_UpdateSuperKits();
        EXPECT_EQ(Labels()[1], c.alpha) << c.first << ", " << c.second;
    }
}

TEST_F(SuperKitLabels, AnAnnouncedKitShowsItsNameAndAnyOtherItsYearsProgress)
{
    ry::test::FileLayerRoot files;
    files.Write("text.txt", "LABEL PLATFORM TYPE ENGLISH\n"
                            "SUPERKIT1 All game \"The Flying Car\"\n"
                            "YEAR2 All level \"Second Year\"\n");
    RyStringBankSetCurrent(0);
    ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
    EpisodeRecord episodes[2];
    EpisodeRecord* const savedEpisodes = gEpisodes;
    const int32_t savedCount = gEpisodeCount;
    uint8_t savedOptions[kOptCount];
    std::memcpy(savedOptions, gEpisodeSummaryOptions, sizeof savedOptions);
    // With every other option off, the achieved flag alone is counted, which gives the 0/1 and 1/1
    // below.
    std::memset(gEpisodeSummaryOptions, 0, sizeof gEpisodeSummaryOptions);
    gEpisodeSummaryOptions[kOptEpisodeAchieved] = 1;
    const uint8_t savedAchieved = gEpisodeAchieved[1];
    gEpisodes = episodes;
    gEpisodeCount = 2;

    // Handed straight to the draw function without a place in the pool, so colour, alpha and slot
    // are the test's own choice.
    WorldTextEntry entry{};
    entry.red = entry.green = entry.blue = 255;
    entry.alpha = 128;
    const float at[3] = {0.2f, 0.4f, 1.0f};

    // Kit 1 announced: its name in the entry's colour, pulsing.
    gSuperKitsAnnounced = 1u << 0;
    gKuboGameFramework.frame.totalTime = 3.75f; // the pulse at its mean
    entry.user1 = 0;
    SuperKitLabel_Draw(nullptr, &entry, at, 2.0f);
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_EQ(Printed()[0].text, "The Flying Car");
    EXPECT_NEAR(Printed()[0].size, 1.5f, 1e-4f);
    EXPECT_NEAR(Printed()[0].alpha, 115, 1) << "0.9 of 128 at the pulse's mean";
    EXPECT_EQ(IconScales(), (std::vector<float>{1.2f}));

    // An announced kit whose text is missing shows its key.
    gSuperKitsAnnounced |= 1u << 3;
    entry.user1 = 3;
    prints_.Clear();
    SuperKitLabel_Draw(nullptr, &entry, at, 1.0f);
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_EQ(Printed()[0].text, "SUPERKIT4");

    // Kit 2 not announced: the second year's name above, its count below, red until reached.
    entry.user1 = 1;
    gEpisodeAchieved[1] = 0;
    prints_.Clear();
    brick_.Clear();
    SuperKitLabel_Draw(nullptr, &entry, at, 1.0f);
    // The anchor is at y 0.4: the name goes 0.1 above it and the count 0.1 below.
    ASSERT_EQ(Printed().size(), 2u);
    EXPECT_EQ(Printed()[0].text, "Second Year");
    EXPECT_NEAR(Printed()[0].y, 0.5f, 1e-4f);
    EXPECT_NEAR(Printed()[0].size, 0.6f, 1e-4f);
    EXPECT_EQ(Printed()[1].text, "0/1");
    EXPECT_NEAR(Printed()[1].y, 0.3f, 1e-4f);
    EXPECT_EQ((std::vector<int>{Printed()[1].r, Printed()[1].g, Printed()[1].b}),
              (std::vector<int>{255, 31, 15}));
    EXPECT_EQ(IconScales(), (std::vector<float>{0.5f}));
    gEpisodeAchieved[1] = 1;
    prints_.Clear();
    SuperKitLabel_Draw(nullptr, &entry, at, 1.0f);
    ASSERT_EQ(Printed().size(), 2u);
    EXPECT_EQ(Printed()[1].text, "1/1");
    EXPECT_EQ((std::vector<int>{Printed()[1].r, Printed()[1].g, Printed()[1].b}),
              (std::vector<int>{15, 255, 15}));
    // The episode's own name wins over the year's text.
    episodes[1].nameText = "Chapter Two";
    prints_.Clear();
    SuperKitLabel_Draw(nullptr, &entry, at, 1.0f);
    ASSERT_FALSE(Printed().empty());
    EXPECT_EQ(Printed()[0].text, "Chapter Two");

    // episodes lives on this function's stack, so the globals must let go of it before the test
    // returns.
    gEpisodeAchieved[1] = savedAchieved;
    gEpisodes = savedEpisodes;
    gEpisodeCount = savedCount;
    std::memcpy(gEpisodeSummaryOptions, savedOptions, sizeof savedOptions);
    RyStringBankLoad("none", "LABEL", "ENGLISH");
}

TEST_F(SuperKitLabels, TheInnsFrameStepRunsTheKitLabels)
{
    GizmoSpellIt* kit = Kit("iSUPER_SPELL_Y4", 0.0f, 0.0f);
    LevelRecord inn;
    LevelRecord* const savedHub = gHubLevels[0];
    gHubLevels[0] = &inn;
    // The last argument picks the step: 0 finds the kits and fills the label slots, 2 is the
    // update that reads them, so 0 has to come first.
    Hub_RunLabelScript(&world, 1, 0);
    EXPECT_EQ(gHubScripts.labels[3], kit);
    kit->state = kSpellItFinished;
    PlayerSlots[0] = &players_[0];
    Hub_RunLabelScript(&world, 1, 2);
    EXPECT_EQ(HubLabels_AnnouncedSuperKits(), 1u << 3);
    // The player stands on the kit, so one step both announces it and shows its label at full
    // alpha.
    EXPECT_EQ(Labels()[3], 128);
    gHubLevels[0] = savedHub;
}

TEST_F(SuperKitLabels, TheBanksLockLabelsReachThePoolToo)
{
    Kit("V2_LOCKSP", 0.0f, 0.0f);
    HubLabels_FindLocks(&world);
    PlayerSlots[0] = &players_[0];
    HubLabels_UpdateLocks();
    int32_t found = 0;
    for (int32_t i = 0; i < kWorldTextEntries; ++i) {
        const WorldTextEntry& e = gWorldTextPool[i];
        // Lock labels are told apart by their own draw function; the 2 in "V2_LOCKSP" becomes slot
        // 1.
        if (e.inUse && e.draw == LockLabel_Draw) {
            ++found;
            EXPECT_EQ(e.user1, 1u);
            EXPECT_EQ(e.alpha, 128);
        }
    }
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(pages_.Pages().empty()) << "locks are never announced";
}

} // namespace
