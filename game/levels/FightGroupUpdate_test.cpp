#include "game/levels/FightGroups.h"
#include "game/levels/FightGroupsTestSupport_test.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A recording level: locators are indices, members are group bytes (0 once
// killed), players stand in a set of AI areas.
struct Level {
    std::vector<int32_t> locators{0, 1, 2, 3};
    std::vector<bool> blocked = std::vector<bool>(4, false);
    uint8_t members[64] = {};
    int32_t memberCount = 0;
    std::vector<int32_t> spawnedAt;
    std::vector<uint16_t> revived;
    bool playerInArea = true;
    float dt = 0.1f;
    std::map<std::string, float> messages;
    std::vector<FightGroupIcon> shown;
};
Level* gLevel = nullptr;

class FightGroupUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gFightGroupServices;
        gLevel = &level_;
        FightGroupServices s;
        s.levelLoaded = [] { return true; };
        s.currentArea = [] { return uint16_t(1); };
        s.resolveCharacter = [](const char* name, bool player) {
            return uint16_t(std::string(name) == "Hero" && player ? 7 : std::string(name) == "Imp" ? 2 : 0xFFFF);
        };
        s.findLocatorSet = [](const char* name) { return std::string(name) == "Doors" ? (void*)gLevel : nullptr; };
        s.locatorCount = [](void*) { return uint32_t(gLevel->locators.size()); };
        s.locatorAt = [](void*, uint32_t i) { return (void*)&gLevel->locators[i]; };
        s.findAIArea = [](const char*) { return uint16_t(5); };
        s.message = [](const char* name) { return &gLevel->messages[name]; };
        s.forEachMember = [](uint8_t b, void (*fn)(CharacterInstance*, void*), void* ctx) {
            int32_t n = 0;
            for (int32_t i = 0; i < gLevel->memberCount; ++i)
                if (gLevel->members[i] == b && b) {
                    ++n;
                    fn(reinterpret_cast<CharacterInstance*>(&gLevel->members[i]), ctx);
                }
            return n;
        };
        s.frameTime = [] { return gLevel->dt; };
        s.random01 = [] { return 0.0f; };
        s.randomInt = [] { return 0u; };
        s.isAlive = [](CharacterInstance* c) { return *reinterpret_cast<uint8_t*>(c) != 0; };
        s.playerInArea = [](uint16_t) { return gLevel->playerInArea; };
        s.locatorIsFree = [](FightGroup*, void* at) { return !gLevel->blocked[size_t(*static_cast<int32_t*>(at))]; };
        s.spawnAt = [](FightGroup* g, void* at) -> CharacterInstance* {
            gLevel->spawnedAt.push_back(*static_cast<int32_t*>(at));
            if (g->flags & kFightGroupSpawnPlayer)
                gLevel->revived.push_back(g->creature);
            uint8_t& b = gLevel->members[gLevel->memberCount++];
            b = uint8_t(g->number + 1);
            return reinterpret_cast<CharacterInstance*>(&b);
        };
        s.showIcons = [](const FightGroupIcon* icons, int32_t n) { gLevel->shown.assign(icons, icons + n); };
        gFightGroupServices = s;
    }
    void TearDown() override
    {
        gFightGroupServices = saved_;
        gLevel = nullptr;
    }

    FightGroup* Create(std::initializer_list<const char*> words) { return FightGroupTest_Run(&m_, words, 3); }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            FightGroupManager_Update(&m_);
    }
    int32_t Alive(const FightGroup* g) const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < level_.memberCount; ++i)
            n += level_.members[i] == g->number + 1;
        return n;
    }
    void KillOne(const FightGroup* g)
    {
        for (int32_t i = 0; i < level_.memberCount; ++i)
            if (level_.members[i] == g->number + 1) {
                level_.members[i] = 0;
                return;
            }
    }

    FightGroupManager m_;
    Level level_;
    FightGroupServices saved_;
};

TEST_F(FightGroupUpdate, MaxSpawnBoundsTheTotalAndMaxActiveTheLiving)
{
    FightGroup* g = Create({"GroupName=W", "CreatureName=Imp", "EnterLocSet=Doors", "MaxSpawn=4", "MaxActive=3",
                            "MinTime=0", "MaxTime=0", "Activate"});
    ASSERT_NE(g, nullptr);
    int32_t most = 0;
    for (int32_t round = 0; round < 40; ++round) {
        Frames(3);
        most = std::max(most, Alive(g));
        if (round % 2)
            KillOne(g);
    }
    EXPECT_EQ(level_.spawnedAt.size(), 4u);
    EXPECT_LE(most, 3);
    EXPECT_EQ(g->spawned, 4);
}

TEST_F(FightGroupUpdate, AnAreaGroupWaitsForAPlayerInsideIt)
{
    FightGroup* g = Create({"GroupName=A", "CreatureName=Imp", "EnterLocSet=Doors", "AreaName=Yard", "MaxActive=2",
                            "MinTime=0", "MaxTime=0", "Activate"});
    level_.playerInArea = false;
    Frames(10);
    EXPECT_TRUE(level_.spawnedAt.empty());
    level_.playerInArea = true;
    Frames(5);
    EXPECT_FALSE(level_.spawnedAt.empty());
    EXPECT_EQ(g->aiArea, 5);
}

TEST_F(FightGroupUpdate, NoFreeLocatorRetriesEveryHalfSecond)
{
    FightGroup* g = Create({"GroupName=B", "CreatureName=Imp", "EnterLocSet=Doors", "MaxActive=1", "MinTime=0",
                            "MaxTime=0", "Activate"});
    level_.blocked.assign(4, true);
    Frames(3); // idle, wave start, the failed try
    EXPECT_EQ(g->state, 2);
    EXPECT_FLOAT_EQ(g->spawnTimer, 0.5f);
    EXPECT_TRUE(level_.spawnedAt.empty());
    level_.blocked[2] = false;
    Frames(4); // 0.4 s: still waiting
    EXPECT_TRUE(level_.spawnedAt.empty());
    Frames(2);
    EXPECT_EQ(level_.spawnedAt, std::vector<int32_t>{2});
}

TEST_F(FightGroupUpdate, AKillJumpPastTheEventCountFiresOnce)
{
    FightGroup* g = Create({"GroupName=K", "CreatureName=Imp", "EnterLocSet=Doors", "MaxActive=4", "InstantSpawn",
                            "KillEventCount=2", "OnKillEvent=SetAIMessage=Fired", "Activate"});
    Frames(3);
    ASSERT_EQ(Alive(g), 4); // the whole first wave in one go
    for (int32_t i = 0; i < 3; ++i)
        KillOne(g);
    Frames(1);
    EXPECT_EQ(g->killed, 3);
    EXPECT_FLOAT_EQ(level_.messages["Fired"], 1.0f);
    level_.messages["Fired"] = 0.0f;
    KillOne(g);
    Frames(3);
    EXPECT_FLOAT_EQ(level_.messages["Fired"], 0.0f);
}

TEST_F(FightGroupUpdate, InstantSpawnFillsTheFirstWaveInOneFrame)
{
    FightGroup* g = Create({"GroupName=I", "CreatureName=Imp", "EnterLocSet=Doors", "MaxActive=3", "InstantSpawn",
                            "Activate"});
    Frames(2); // idle -> wave start -> spawning
    EXPECT_EQ(g->state, 2);
    EXPECT_EQ(level_.spawnedAt.size(), 0u);
    Frames(1);
    EXPECT_EQ(level_.spawnedAt, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(FightGroupUpdate, SpawnPlayerRevivesTheNamedPlayer)
{
    FightGroup* g = Create({"GroupName=P", "CreatureName=Hero", "SpawnPlayer", "EnterLocSet=Doors", "MaxActive=3",
                            "Activate"});
    EXPECT_EQ(g->maxActive, 1);
    EXPECT_EQ(g->creature, 7);
    Frames(3);
    EXPECT_EQ(level_.revived, std::vector<uint16_t>{7});
}

TEST_F(FightGroupUpdate, IconsOfAllGroupsFormOneRowOfAtMost24)
{
    FightGroup* a = Create({"GroupName=A", "CreatureName=Imp", "EnterLocSet=Doors", "MaxActive=1", "KillTarget=20",
                            "DrawIcon", "Activate"});
    FightGroup* b = Create({"GroupName=B", "CreatureName=Imp", "EnterLocSet=Doors", "MaxActive=1", "KillTarget=10",
                            "DrawIcon", "Activate"});
    Frames(2);
    a->iconFade = b->iconFade = 0.0f;
    a->killed = 5;
    FightGroupIcon row[kFightGroupIconRow];
    EXPECT_EQ(FightGroupManager_DrawIcons(&m_, row), 24);
    EXPECT_EQ(level_.shown.size(), 24u);
    EXPECT_FALSE(row[0].done);
    EXPECT_TRUE(row[19].done);
    EXPECT_FLOAT_EQ(row[19].alpha, 0.25f);
    EXPECT_FALSE(row[20].done); // the second group follows in order
}

TEST_F(FightGroupUpdate, TheActivationMessageSwitchesTheGroupOnAndRunsOnActivate)
{
    FightGroup* g = Create({"GroupName=M", "ActivateMsg=Go", "OnActivate=SetAIMessage=On",
                            "OnDeactivate=SetAIMessage=Off"});
    Frames(2);
    EXPECT_FALSE(g->flags & kFightGroupActive);
    level_.messages["Go"] = 1.0f;
    Frames(1);
    EXPECT_TRUE(g->flags & kFightGroupActive);
    EXPECT_FLOAT_EQ(level_.messages["On"], 1.0f);
    level_.messages["Go"] = 0.0f;
    FightGroup_SetActive(g, false);
    Frames(1);
    EXPECT_FLOAT_EQ(level_.messages["Off"], 1.0f);
}

} // namespace
