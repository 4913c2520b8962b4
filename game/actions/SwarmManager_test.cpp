#include "game/actions/SwarmManager.h"
#include "game/actions/SwarmLevelPathsTestSupport_test.h"
#include "game/actions/SwarmMemberDrawsTestSupport_test.h"

#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/app/KuboGame.h"
#include "game/levels/LevelPaths.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/RyRandomTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every cell of the group's swarm grid with its floor at the height.
void FloorAt(VadadazGroup* group, float height)
{
    SwarmGrid* grid = group->swarm.grid;
    ASSERT_NE(grid, nullptr);
    for (int32_t z = 0; z < grid->cellsZ; ++z)
        for (int32_t x = 0; x < grid->cellsX; ++x)
            grid->rows[z][x].floorHeight = height;
}

class SwarmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gVadadazServices;
        savedLevel_ = RyShaderModelLevel;
    }
    void TearDown() override
    {
        gVadadazServices = saved_;
        RyShaderModelLevel = savedLevel_;
        VadadazSwarm_ClearSettings();
    }
    static VadadazSettings ReadLine(const char* line)
    {
        std::string text = line;
        text += "\n";
        RyParser* p = RyParOpenMem("swarm", text.data(), static_cast<uint32_t>(text.size()));
        VadadazSettings s;
        RyParNextLine(p);
        char word[64];
        RyParReadWord(p, word, sizeof word); // the keyword
        VadadazSettings_Read(p, &s);
        RyParClose(p);
        return s;
    }
    VadadazServices saved_;
    // The engine's shared generator the draws come from, seeded for each test and put back after it.
    ry::test::EngineRandomKept random_{20240611u};
    int32_t savedLevel_ = 0;
};

TEST_F(SwarmTest, TheSettingsLineReadsItsWordsAndTheDensityOfTheGraphicsLevel)
{
    RyShaderModelLevel = 5;
    VadadazSettings s = ReadLine("VadadazManager MarchTest Wii 50% NextGen 0.25 Unknown MexicanWave 8");
    EXPECT_EQ(s.marchTest, 1);
    EXPECT_FLOAT_EQ(s.density, 0.5f);
    EXPECT_FLOAT_EQ(s.wavePeriod, 8.0f);
    RyShaderModelLevel = 6;
    s = ReadLine("VadadazManager Wii 50% NextGen 0.25");
    EXPECT_FLOAT_EQ(s.density, 0.25f);
    s = ReadLine("VadadazManager Wii 50%");
    EXPECT_FLOAT_EQ(s.density, 1.0f);
    // Test modes; a word without its number keeps the default.
    s = ReadLine("VadadazManager velmartestcrowd MexicanWave");
    EXPECT_EQ(s.testMode, 2);
    EXPECT_FLOAT_EQ(s.wavePeriod, 0.0f);
    EXPECT_EQ(ReadLine("VadadazManager VelmarTestBox").testMode, 1);
    RyShaderModelLevel = 2;
    EXPECT_FLOAT_EQ(ReadLine("VadadazManager Wii").density, 1.0f);
    EXPECT_FLOAT_EQ(ReadLine("VadadazManager Wii many").density, 1.0f);
}

TEST_F(SwarmTest, APausedWorldUpdatesInTheRebuildFrameAndTheNextOnly)
{
    VadadazSettings settings;
    cVadadazManager m(nullptr, &settings);
    ThingProcessData data;
    data.paused = 1;
    data.frameTime = 0.02f;
    m.rebuildRequest = 1;
    std::vector<int> ran;
    for (int frame = 0; frame < 3; ++frame) {
        m.started = 0;
        VadadazManager_Update(&m, &data);
        ran.push_back(m.started);
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 1, 0}));
    EXPECT_FLOAT_EQ(m.rebuildValue, 1.0f);
    // Unpaused it always runs.
    data.paused = 0;
    m.started = 0;
    VadadazManager_Update(&m, &data);
    EXPECT_EQ(m.started, 1);
}

TEST_F(SwarmTest, TheMemberStepGetsTheClampedFrameTime)
{
    VadadazSettings settings;
    cVadadazManager m(nullptr, &settings);
    ThingProcessData data;
    for (auto [given, stepped] : {std::pair{0.5f, 0.1f}, {0.0001f, 0.001f}, {0.04f, 0.04f}}) {
        data.frameTime = given;
        VadadazManager_Update(&m, &data);
        EXPECT_FLOAT_EQ(m.lastMemberStep, stepped) << given;
    }
}

TEST_F(SwarmTest, AHopRisesFirstAndLandsWhenItFirstDropsBelowTheGround)
{
    VadadazMemberType types[kVadadazMemberTypes];
    KrawlyBigBugDovanTest m;
    const float start[3] = {0.0f, 0.0f, 0.0f};
    VadadazMember_Init(&m, types, start, 0, 8);
    m.behaviour = kVadadazHopBehaviour;
    // A member of no group has no grid under it: flat ground at 0.
    VadadazMember_Step(&m, 0.125f);
    EXPECT_EQ(m.position[1], 0.125f); // vertical speed 1.0 on the ground rises
    EXPECT_EQ(m.landed, 0);
    int steps = 1;
    while (!m.landed && steps < 100) {
        VadadazMember_Step(&m, 0.125f);
        ++steps;
    }
    EXPECT_EQ(m.landed, 1);
    EXPECT_EQ(m.position[1], 0.0f);
    // Back exactly at 0 after the 9th step (not below), below after the 10th.
    EXPECT_EQ(steps, 10);
    EXPECT_GT(m.position[2], 0.0f); // moved along heading 0 (+z)
    // Landed: it stays put.
    const float z = m.position[2];
    VadadazMember_Step(&m, 0.1f);
    EXPECT_EQ(m.position[2], z);
}

TEST_F(SwarmTest, MemberEventsSwitchBehaviourAndAimOnlyWithWhatTheyNeed)
{
    VadadazMemberType types[kVadadazMemberTypes];
    KrawlyBigBugDovanTest m;
    const float start[3] = {0.0f, 0.0f, 0.0f};
    VadadazMember_Init(&m, types, start, 0x1234, 8);
    m.restart = 0;
    VadadazMemberEvent kind3;
    kind3.kind = 3;
    EXPECT_TRUE(VadadazMember_HandleEvent(&m, kind3));
    EXPECT_EQ(m.behaviour, kVadadazHopBehaviour);
    EXPECT_EQ(m.heading, 0x1234);
    EXPECT_EQ(m.restart, 1);
    // With a character it aims at it, give or take a random tenth of a half turn, and the restart is taken.
    const auto off = [](uint16_t heading, uint16_t aim) { return std::abs(int32_t(int16_t(uint16_t(heading - aim)))); };
    const float at[3] = {1.0f, 0.0f, 0.0f};
    kind3.characterPosition = at;
    EXPECT_TRUE(VadadazMember_HandleEvent(&m, kind3));
    EXPECT_LE(off(m.heading, 0x4000), 1820);
    EXPECT_EQ(m.restart, 0);
    EXPECT_FLOAT_EQ(m.verticalSpeed, 1.0f);
    // Kind 2 aims against the object's direction; kind 5 waves; others are not the member's.
    m.restart = 1;
    const float dir[3] = {0.0f, 0.0f, 1.0f};
    VadadazMemberEvent kind2;
    kind2.kind = 2;
    kind2.objectDirection = dir;
    VadadazMember_HandleEvent(&m, kind2);
    EXPECT_LE(off(m.heading, 0x8000), 1820);
    // The offsets are the engine generator's: the same seed aims the same way.
    uint16_t aimed[2] = {};
    for (uint16_t& heading : aimed) {
        RyRandSeed(99u);
        VadadazMember_HandleEvent(&m, kind2);
        heading = m.heading;
    }
    EXPECT_EQ(aimed[0], aimed[1]);
    VadadazMemberEvent kind5;
    kind5.kind = 5;
    EXPECT_TRUE(VadadazMember_HandleEvent(&m, kind5));
    EXPECT_EQ(m.behaviour, kVadadazWaveBehaviour);
    VadadazMemberEvent kind1;
    kind1.kind = 1;
    EXPECT_FALSE(VadadazMember_HandleEvent(&m, kind1));
}

bool FoundEverything(const char*, const char* anim, VadadazFoundAnim* out)
{
    out->frameCount = 10.0f;
    out->animationId = static_cast<int32_t>(std::strlen(anim));
    return true;
}

TEST_F(SwarmTest, OnlyTheFourNamedAnimationEntriesLoad)
{
    VadadazSettings settings;
    cVadadazManager m(nullptr, &settings);
    // With no animation lookup no type loads: its members are never drawn.
    gVadadazServices.findAnimation = nullptr;
    VadadazManager_LoadMemberTypes(&m);
    for (int t = 0; t < kVadadazMemberTypes; ++t) {
        EXPECT_EQ(m.Types()[t].loaded, 0) << t;
        for (int e = 0; e < kVadadazAnimEntries; ++e)
            EXPECT_LT(m.Types()[t].entries[e].animationId, 0) << t << " " << e;
    }
    gVadadazServices.findAnimation = FoundEverything;
    VadadazManager_LoadMemberTypes(&m);
    for (int t = 0; t < kVadadazMemberTypes; ++t) {
        const VadadazMemberType& type = m.Types()[t];
        EXPECT_EQ(type.loaded, t < 9 ? 1 : 0) << t;
        for (int e = 0; e < kVadadazAnimEntries; ++e) {
            const bool named = t < 9 && (e <= 2 || e == 4);
            EXPECT_EQ(type.entries[e].animationId >= 0, named) << t << " " << e;
        }
        if (t < 9) {
            EXPECT_EQ(type.entries[0].loop, 1u); // Idle loops
            EXPECT_EQ(type.entries[1].loop, 0u); // Clap once
        }
    }
    // A hopping member (entry 5) has no animation and is not drawn.
    KrawlyBigBugDovanTest member;
    const float p[3] = {};
    VadadazMember_Init(&member, m.Types(), p, 0, 0);
    member.behaviour = kVadadazHopBehaviour;
    VadadazMember_Step(&member, 0.02f);
    EXPECT_EQ(member.animId, kVadadazNoAnimId);
}

TEST_F(SwarmTest, CrowdMembersIdleThenClap)
{
    VadadazMemberType types[kVadadazMemberTypes];
    for (int e : {0, 1}) {
        types[8].entries[e].frameCount = 30.0f;
        types[8].entries[e].animationId = e;
        types[8].entries[e].loop = e == 0;
    }
    const float p[3] = {};
    // A crowd member's first step on the seeded engine generator.
    const auto started = [&](uint32_t seed, KrawlyBigBugDovanTest* m) {
        RyRandSeed(seed);
        VadadazMember_Init(m, types, p, 0, 8);
        m->behaviour = kVadadazCrowd;
        VadadazMember_Step(m, 0.0f);
    };
    // Two to five cycles, a rate of 25 to 35, a random time within the animation's length, and now and then a
    // clap first; the same seed starts the same way.
    uint32_t idleSeed = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        KrawlyBigBugDovanTest a, b;
        started(seed, &a);
        started(seed, &b);
        EXPECT_TRUE(a.animState == kVadadazIdle || a.animState == kVadadazClap);
        EXPECT_GE(a.cycles, 2);
        EXPECT_LE(a.cycles, 5);
        EXPECT_GE(a.rate, 25.0f);
        EXPECT_LT(a.rate, 35.0f);
        EXPECT_GE(a.animTime, 0.0f);
        EXPECT_LT(a.animTime, 30.0f);
        EXPECT_EQ(a.animState, b.animState);
        EXPECT_EQ(a.cycles, b.cycles);
        EXPECT_EQ(a.rate, b.rate);
        EXPECT_EQ(a.animTime, b.animTime);
        if (!idleSeed && a.animState == kVadadazIdle)
            idleSeed = seed;
    }
    ASSERT_NE(idleSeed, 0u);
    KrawlyBigBugDovanTest m;
    started(idleSeed, &m);
    for (int i = 0; i < 200 && m.animState == kVadadazIdle; ++i)
        VadadazMember_Step(&m, 0.1f);
    EXPECT_EQ(m.animState, kVadadazClap);
    for (int i = 0; i < 200 && m.animState == kVadadazClap; ++i)
        VadadazMember_Step(&m, 0.1f);
    EXPECT_EQ(m.animState, kVadadazIdle);
    EXPECT_FLOAT_EQ(m.animTime, 0.0f);
}

VadadazPackSpec GridSpec(int32_t columns, int32_t rows, float spacing)
{
    VadadazPackSpec s;
    s.columns = columns;
    s.rows = rows;
    s.spacing = spacing;
    std::strcpy(s.name, "VelTest");
    return s;
}

TEST_F(SwarmTest, AGridPackPlacesItsMembersAroundTheOriginAndTheFitKeepsThem)
{
    VadadazSettings settings;
    cVadadazManager m(nullptr, &settings);
    SwarmPack* pack = VadadazManager_AddPack(&m, GridSpec(3, 3, 2.0f));
    ASSERT_NE(pack, nullptr);
    VadadazPack_Populate(pack);
    ASSERT_EQ(VadadazPack_MemberCount(pack), 9);
    std::vector<std::pair<float, float>> places;
    for (KrawlyBigBugDovanTest* k = pack->members; k; k = k->nextInPack) {
        places.emplace_back(k->position[0], k->position[2]);
        EXPECT_EQ(k->behaviour, kVadadazCrowd);
        EXPECT_EQ(k->heading, 0x8000);
        EXPECT_EQ(k->type, &m.Types()[8]);
    }
    for (float x : {-2.0f, 0.0f, 2.0f})
        for (float z : {-2.0f, 0.0f, 2.0f})
            EXPECT_EQ(std::count(places.begin(), places.end(), std::pair{x, z}), 1) << x << " " << z;
    // On their layout points the fit changes nothing.
    VadadazPack_FitFormation(pack);
    EXPECT_EQ(pack->fittedYaw, 0);
    EXPECT_FLOAT_EQ(pack->placement[12], 0.0f);
    EXPECT_FLOAT_EQ(pack->placement[14], 0.0f);
    // Moved together, the fit follows the translation; turned, the yaw.
    for (KrawlyBigBugDovanTest* k = pack->members; k; k = k->nextInPack)
        k->position[0] += 1.0f;
    VadadazPack_FitFormation(pack);
    EXPECT_FLOAT_EQ(pack->placement[12], 1.0f);
    EXPECT_EQ(pack->fittedYaw, 0);
    // A single column lies at 0.
    SwarmPack* column = VadadazManager_AddPack(&m, GridSpec(1, 2, 2.0f));
    VadadazPack_Populate(column);
    for (KrawlyBigBugDovanTest* k = column->members; k; k = k->nextInPack)
        EXPECT_EQ(k->position[0], 0.0f);
    // Pack values are handed out in turn.
    EXPECT_EQ(pack->packValue, 0u);
    EXPECT_EQ(column->packValue, 1u);
}

TEST_F(SwarmTest, ChainDensityPlacesEveryOrEverySecondPointFacingTheFirst)
{
    VadadazSettings settings;
    cVadadazManager m(nullptr, &settings);
    const float points[5][3] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}};
    const int32_t types[1] = {2};
    for (auto [density, expected] : {std::pair{1.0f, std::vector<float>{4, 3, 2, 1}}, {0.5f, {3, 1}}}) {
        VadadazPackSpec s;
        SwarmPack* pack = VadadazManager_AddPack(&m, s);
        pack->chainSource = pack; // a chain pack; not a grid
        VadadazPack_PopulateChain(pack, points, 5, types, 1, density);
        std::vector<float> zs;
        for (KrawlyBigBugDovanTest* k = pack->members; k; k = k->nextInPack) {
            zs.push_back(k->position[2]);
            EXPECT_EQ(k->heading, 0x8000); // towards the first point (-z)
            EXPECT_EQ(k->type, &m.Types()[2]);
        }
        EXPECT_EQ(zs, expected) << density;
    }
}

TEST_F(SwarmTest, ObjectNamesGiveTypesStepsAndNames)
{
    VadadazMemberType types[kVadadazMemberTypes];
    for (int t : {0, 1, 8})
        types[t].loaded = 1;
    VadadazTypeList list;
    VadadazPack_ParseMemberTypes(&list, types, "CrowdUBUG@4");
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.types[0], 0);
    EXPECT_EQ(list.types[1], 1);
    EXPECT_FLOAT_EQ(VadadazPackName_Step("CrowdUBUG@4"), 0.25f);
    VadadazPack_ParseMemberTypes(&list, types, "KMarchSPDMEX");
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.types[0], 8);
    EXPECT_EQ(list.wave, 1);
    VadadazPack_ParseMemberTypes(&list, types, "Crowd_qq");
    EXPECT_EQ(list.count, 3); // every loaded type
    VadadazPack_ParseMemberTypes(&list, types, "crowdallub");
    EXPECT_EQ(list.count, 4);
    // At most 32 types are kept.
    std::string many = "Crowd";
    for (int i = 0; i < 40; ++i)
        many += "ZG";
    VadadazPack_ParseMemberTypes(&list, types, many.c_str());
    EXPECT_EQ(list.count, 32);
    for (auto [name, step] : {std::pair{"x@500", 0.005f}, {"x@0", 0.02f}, {"x@", 0.02f}, {"x", 0.02f}, {"x@200", 0.005f}})
        EXPECT_FLOAT_EQ(VadadazPackName_Step(name), step) << name;
    char out[32];
    EXPECT_TRUE(VadadazPackName_Between("KMarch[Def]{y2FoyerStairs}", '[', ']', out));
    EXPECT_STREQ(out, "Def");
    EXPECT_TRUE(VadadazPackName_Between("KMarch[Def]{y2FoyerStairs}", '{', '}', out));
    EXPECT_STREQ(out, "y2FoyerStairs");
    EXPECT_FALSE(VadadazPackName_Between("KMarch[Def", '[', ']', out));
    EXPECT_TRUE(VadadazPackName_Between(("[" + std::string(40, 'a') + "]").c_str(), '[', ']', out));
    EXPECT_EQ(std::strlen(out), 31u);
    // A pack name is cut to 47 characters.
    VadadazSettings settings;
    cVadadazManager m(nullptr, &settings);
    VadadazPackSpec s;
    std::memset(s.name, 'n', sizeof s.name);
    SwarmPack* pack = VadadazManager_AddPack(&m, s);
    EXPECT_EQ(std::strlen(pack->name), 47u);
}

TEST_F(SwarmTest, MembersMovedOverARemovedOneKeepThePackChain)
{
    VadadazSettings settings;
    cVadadazManager m(nullptr, &settings);
    SwarmPack* pack = VadadazManager_AddPack(&m, GridSpec(2, 2, 1.0f));
    VadadazPack_Populate(pack);
    KrawlyBigBugDovanTest* block = static_cast<KrawlyBigBugDovanTest*>(pack->store.members);
    // The last record moves over the first; the chain names its new place.
    KrawlyBigBugDovanTest* last = &block[3];
    const float x = last->position[0], z = last->position[2];
    block[0].~KrawlyBigBugDovanTest();
    last->MoveInto(&block[0]);
    last->~KrawlyBigBugDovanTest();
    block[0].Relocate(last);
    --pack->store.memberCount;
    EXPECT_EQ(VadadazPack_MemberCount(pack), 3);
    bool found = false;
    for (KrawlyBigBugDovanTest* k = pack->members; k; k = k->nextInPack) {
        EXPECT_NE(k, last);
        found = found || (k == &block[0] && k->position[0] == x && k->position[2] == z);
    }
    EXPECT_TRUE(found);
    VadadazMember_Retire(&block[0]);
    EXPECT_EQ(VadadazPack_MemberCount(pack), 2);
    EXPECT_EQ(block[0].position[2], -1000.0f);
}

TEST_F(SwarmTest, ALevelWithoutSettingsGetsNoManager)
{
    LevelContainer* level = LevelContainer_Create("Level", nullptr);
    EXPECT_EQ(VadadazManager_Create(level), nullptr);
    EXPECT_EQ(level->things.First(), nullptr);
    delete level;
}

TEST_F(SwarmTest, TheFactoryRefusesEmptyBlocksAndCountsItsMemory)
{
    cGameKreepyKrawlyComplexHandler h;
    EXPECT_EQ(h.AllocateMembers(0), nullptr);
    EXPECT_EQ(h.GetBlockSize(3), 3 * h.GetMemberSize());
    KrawlyBigBugDovanTest* block = h.AllocateMembers(3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(h.totalBytes, h.GetBlockSize(3));
    EXPECT_EQ(block[2].restart, 1); // made with the member class
    for (int i = 0; i < 3; ++i)
        block[i].~KrawlyBigBugDovanTest();
    h.FreeMembers(block);
}

// From the level's settings line to members stepping in the frame loop.
TEST_F(SwarmTest, EndToEndTheLevelsManagerRebuildsAGridPackUnderTheFrameLoop)
{
    ry::test::FrameworkGlobalsKept kept;
    GameFramework framework;
    gGameFramework = &framework;
    gLevelContainerManager = &framework.levelContainers;
    LevelContainer* level = LevelContainer_Create("Level", nullptr);

    std::string text = "VadadazManager Wii 50%\n";
    RyParser* p = RyParOpenMem("level", text.data(), static_cast<uint32_t>(text.size()));
    RyParNextLine(p);
    char word[64];
    RyParReadWord(p, word, sizeof word);
    RyShaderModelLevel = 4;
    VadadazManager_LevelKeyword(p, nullptr);
    RyParClose(p);
    ASSERT_NE(gLevelSwarm.settings, nullptr);
    EXPECT_FLOAT_EQ(gLevelSwarm.settings->density, 0.5f);

    // The game's level-thing type makes it in the level's container.
    const uint32_t listeners = framework.listeners.count;
    DovanGame dovan;
    const LevelThingType* types = nullptr;
    dovan.GetLevelThingTypes(&types, nullptr);
    ASSERT_STREQ(types[0].name, "VadadazManager");
    LevelContainer* current = gCurrentLevelContainer;
    gCurrentLevelContainer = level;
    cVadadazManager* m = static_cast<cVadadazManager*>(types[0].factory());
    gCurrentLevelContainer = current;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(gLevelSwarm.manager, m);
    EXPECT_EQ(level->things.First(), m);
    EXPECT_EQ(framework.listeners.count, listeners + 1);
    LevelContainer::SetThingsBit1(level, 1);

    ThingProcessData data;
    data.frameTime = 0.5f;
    framework.ProcessThings(&data);
    EXPECT_EQ(m->started, 1);

    // An object event about a placeable (its class named in the running
    // registry) asks for a rebuild; another class or an unknown number does not.
    ed::test::RegistryScope registry;
    const int32_t other = EdClassRegistry_IndexOf(
        registry.get(), EdClassRegistry_AddClass(registry.get(), "Other", nullptr, 0, nullptr, nullptr, 1.0f));
    const int32_t placeable = EdClassRegistry_IndexOf(
        registry.get(), EdClassRegistry_AddClass(registry.get(), "Placeable", nullptr, 0, nullptr, nullptr, 1.0f));
    ASSERT_GE(other, 0);
    ASSERT_GE(placeable, 0);
    int object = 0;
    framework.SendCreateEvent(&object, other, nullptr, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(m->rebuildRequest, 0);
    framework.SendCreateEvent(&object, placeable + 1, nullptr, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(m->rebuildRequest, 0);
    framework.SendCreateEvent(&object, placeable, nullptr, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(m->rebuildRequest, 1);
    framework.ProcessThings(&data);
    EXPECT_EQ(m->rebuildRequest, 0);
    EXPECT_EQ(m->packCount, 0);

    // The level's world-loaded event loads the member types, whose models
    // draw into the render core.
    swarmtest::MemberDraws draws;
    ASSERT_TRUE(draws.Load(std::vector<std::string>(kVadadazTypeNames, kVadadazTypeNames + 9)));
    gVadadazServices.findAnimation = swarmtest::MemberDraws::Found;
    ThingLevelData loaded;
    loaded.levelContainer = level;
    FrameworkListenerList_Dispatch(&framework.listeners, kEventLevelWorldLoaded, &loaded);
    EXPECT_EQ(m->Types()[8].loaded, 1);

    SwarmPack* pack = VadadazManager_AddPack(m, GridSpec(3, 3, 2.0f));
    framework.ProcessThings(&data); // populates; the members step in the same frame
    ASSERT_EQ(VadadazPack_MemberCount(pack), 9);
    EXPECT_FLOAT_EQ(m->lastMemberStep, 0.1f);
    // Crowd members took their restart and are in their idle cycle.
    for (KrawlyBigBugDovanTest* k = pack->members; k; k = k->nextInPack) {
        EXPECT_EQ(k->restart, 0);
        EXPECT_EQ(k->animState, kVadadazIdle);
        EXPECT_EQ(k->animId, 4); // loaded at the level's world-loaded event
    }
    // Drawn members stand at their positions turned to their headings; a
    // paused render draws nothing. The camera looks down on them all.
    draws.Camera(pack->members->position[0], pack->members->position[2], 30.0f);
    ThingRenderData render;
    const std::vector<swarmtest::DrawnMember> drawn = draws.Render(m, &render);
    ASSERT_EQ(drawn.size(), 9u);
    EXPECT_FLOAT_EQ(drawn[0].at[0], pack->members->position[0]);
    EXPECT_FLOAT_EQ(drawn[0].at[2], pack->members->position[2]);
    // The pack's yaw is 0 and its members' headings half a turn from it:
    // drawn from the direction table, they face +z.
    EXPECT_NEAR(drawn[0].forward[0], 0.0f, 1e-6f);
    EXPECT_NEAR(drawn[0].forward[2], 1.0f, 1e-6f);
    EXPECT_NEAR(drawn[0].right[0], 1.0f, 1e-6f);
    render.paused = 1;
    EXPECT_TRUE(draws.Render(m, &render).empty());
    // Then the fit runs on the populated pack: the members stand on their points.
    framework.ProcessThings(&data);
    EXPECT_EQ(pack->fittedYaw, 0);
    EXPECT_EQ(pack->actionResult, 1u);

    delete m;
    EXPECT_EQ(gLevelSwarm.manager, nullptr);
    EXPECT_EQ(framework.listeners.count, listeners);
    delete level;
}

} // namespace

namespace {

std::vector<std::vector<float>> gWaves;
void RecordWave(cVadadazManager*, const float* d) { gWaves.push_back({d[0], d[1], d[2]}); }

TEST_F(SwarmTest, TheCrowdControllerHandlesTheFirstHundredCrowdsAndDrivesTheWave)
{
    // The level's 130 "Crowd" paths, each a chain of five points along +z, and one path of another name.
    swarm_test::SwarmLevelPaths paths;
    for (int32_t i = 0; i < 130; ++i)
        paths.Add("CrowdSPD", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}});
    paths.Add("KMarchSPD", {{0, 0, 0}, {0, 0, 1}});
    gVadadazServices.sendWave = RecordWave;
    gWaves.clear();
    VadadazSettings settings;
    settings.testMode = 2;
    settings.density = 0.5f;
    settings.wavePeriod = 4.0f;
    cVadadazManager m(nullptr, &settings);
    m.Types()[8].loaded = 1;
    ThingProcessData data;
    data.frameTime = 1.0f;
    VadadazManager_Update(&m, &data); // state 0: the handlers are made
    ASSERT_NE(m.crowdController, nullptr);
    EXPECT_EQ(m.crowdController->count, 100);
    EXPECT_EQ(m.crowdController->crowd, 1);
    EXPECT_EQ(m.packCount, 0);
    // Each crowd's definition has its group, a swarm record over the chain's box.
    ASSERT_EQ(m.groupCount, 100);
    EXPECT_EQ(m.groups->definition->poolSize, 7); // max(2, 4 x 0.5 + 5)
    ASSERT_NE(m.groups->swarm.grid, nullptr);
    EXPECT_EQ(m.groups->swarm.path, nullptr);
    EXPECT_EQ(m.crowdController->handlers[0]->group, m.groups);
    VadadazManager_Update(&m, &data); // state 1: enabled, and each builds its pack
    EXPECT_EQ(m.crowdController->state, 2);
    EXPECT_EQ(m.packCount, 100);
    SwarmPack* first = m.packHead;
    EXPECT_STREQ(first->name, "VelTest");
    EXPECT_EQ(static_cast<uint16_t>(first->yaw), 0x4000);
    EXPECT_EQ(VadadazPack_MemberCount(first), 2); // every second of four points
    EXPECT_EQ(first->members->type, &m.Types()[8]);
    EXPECT_TRUE(gWaves.empty());
    VadadazManager_Update(&m, &data); // state 2: a quarter turn a second
    ASSERT_EQ(gWaves.size(), 1u);
    EXPECT_NEAR(gWaves[0][0], 0.0f, 1e-3f);
    EXPECT_NEAR(gWaves[0][2], 1.0f, 1e-3f);
    // A handler going away takes its pack with it; a rebuild takes them all.
    KrawlyPackHandler* h = m.crowdController->handlers[0];
    m.crowdController->handlers[0] = m.crowdController->handlers[--m.crowdController->count];
    delete h;
    EXPECT_EQ(m.packCount, 99);
    m.rebuildRequest = 1;
    VadadazManager_Update(&m, &data);
    EXPECT_EQ(m.packCount, 0);
    ASSERT_NE(m.crowdController, nullptr); // made again, in state 0 next
    EXPECT_EQ(m.groupCount, 100) << "the old groups went with the rebuild";
    EXPECT_EQ(m.crowdController->count, 100);
}

// A crowd built over its level path gets the closed track round the path's
// points: an open path closes on its second point, one that ends where it
// starts is kept as it is.
TEST_F(SwarmTest, ACrowdBuiltFromItsPathRunsRoundTheClosedTrackOfThatPath)
{
    swarm_test::SwarmLevelPaths paths;
    paths.Add("CrowdSPD", {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 1, 2}});
    paths.Add("CrowdSPDring", {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0.05f, 0, 0.05f}});
    VadadazSettings settings;
    settings.testMode = 2;
    cVadadazManager m(nullptr, &settings);
    m.Types()[8].loaded = 1;
    ThingProcessData data;
    data.frameTime = 0.02f;
    VadadazManager_Update(&m, &data); // the handlers are made
    ASSERT_NE(m.crowdController, nullptr);
    ASSERT_EQ(m.crowdController->count, 2);
    auto* open = static_cast<KrawlyCrowdHandler*>(m.crowdController->handlers[0]);
    auto* ring = static_cast<KrawlyCrowdHandler*>(m.crowdController->handlers[1]);
    EXPECT_EQ(open->track.PointCount(), 0) << "no track before the pack is built";
    VadadazManager_Update(&m, &data); // each builds its pack
    ASSERT_EQ(open->built, 1);
    EXPECT_STREQ(ShortString_Text(open->track.name), "CrowdSPD");
    ASSERT_EQ(open->track.PointCount(), 4);
    EXPECT_EQ(open->track.points[0], 2.0f); // the path's second point first
    EXPECT_EQ(open->track.points[2], 0.0f);
    EXPECT_EQ(open->track.points[12], open->track.points[0]) << "closed on its first point";
    EXPECT_EQ(open->track.points[14], open->track.points[2]);
    EXPECT_FLOAT_EQ(open->track.length, 2.0f + 2.0f + std::sqrt(8.0f));
    EXPECT_FLOAT_EQ(open->track.centroid[0], 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(open->track.centroid[2], 4.0f / 3.0f);
    ASSERT_EQ(ring->built, 1);
    EXPECT_EQ(ring->track.PointCount(), 3) << "ends within 0.1 of its start: already closed";
    EXPECT_FLOAT_EQ(ring->track.centroid[0], 2.0f);
    EXPECT_FLOAT_EQ(ring->track.centroid[2], 1.0f);
}

TEST_F(SwarmTest, AMarchWithoutAPathIsNotBuiltAndTriesAgain)
{
    // The level's one march path has a single point: no spline.
    swarm_test::SwarmLevelPaths paths;
    paths.Add("KMarchSPD", {{0, 0, 0}});
    paths.Add("CrowdSPD", {{0, 0, 0}, {0, 0, 1}});
    VadadazSettings settings;
    settings.marchTest = 1;
    cVadadazManager m(nullptr, &settings);
    ThingProcessData data;
    data.frameTime = 0.02f;
    for (int i = 0; i < 3; ++i)
        VadadazManager_Update(&m, &data);
    ASSERT_NE(m.marchController, nullptr);
    EXPECT_EQ(m.marchController->count, 1);
    EXPECT_EQ(m.marchController->state, 2);
    EXPECT_EQ(m.marchController->handlers[0]->enabled, 1);
    EXPECT_EQ(m.marchController->handlers[0]->built, 0);
    EXPECT_EQ(m.packCount, 0);
    ASSERT_EQ(m.groupCount, 1);
    EXPECT_EQ(m.groups->swarm.path, nullptr) << "no path spline: a group without a corridor";
}

} // namespace

namespace {

// The steering turn of a path walker, which moves against its heading's
// direction: a target straight along the motion needs no turn, one behind
// turns by the large step, and the side decides the sign.
TEST(SwarmSteering, TheTurnFollowsTheSideAndTheRatioOfTheOffset)
{
    VadadazSteering s;
    s.fineLimit = 4.0f, s.fineGain = 100.0f, s.smallStep = 50.0f, s.largeStep = 400.0f;
    // Direction (0, 1): the walker moves along -z.
    struct Case {
        float ox, oz, factor, turn;
    } cases[] = {
        {0.0f, -5.0f, 1.0f, 0.0f},         // straight along the motion
        {0.0f, 5.0f, 1.0f, -400.0f},       // straight behind: the large step, never scaled
        {-1.0f, -1.0f, 1.0f, 400.0f},      // cross -1, ratio 1: below the root of three
        {-1.0f, -1.0f, 3.0f, 1200.0f},     // lost: three times
        {-1.0f, -2.0f, 1.0f, 50.0f},       // ratio 2: the small step
        {-1.0f, -10.0f, 1.0f, 40.0f},      // ratio 10: the fine turn 4 x 100 / 10
        {1.0f, -1.0f, 1.0f, -400.0f},      // the other side, ratio 1
        {1.0f, -2.0f, 3.0f, -150.0f},      // ratio 2, lost
        {1.0f, -10.0f, 1.0f, -40.0f},      // ratio 10
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(VadadazSteer_Turn(s, 0.0f, 1.0f, c.ox, c.oz, c.factor), c.turn) << c.ox << ", " << c.oz;
}

// A corridor of nodes one unit apart along -z, two units wide.
constexpr int32_t kPathNodes = 12;
class NodeCorridor : public SwarmSpline {
public:
    const char* Name() const override { return "walk"; }
    int32_t PointCount() const override { return kPathNodes; }
    void PointMatrix(int32_t i, float* m) const override
    {
        const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -static_cast<float>(i), 1};
        std::memcpy(m, rows, sizeof rows);
    }
    float PointWidth(int32_t) const override { return 1.0f; }
};
NodeCorridor gNodeCorridor;

// The member's group walks the corridor its march definition was given:
// the group's own corridor answers which node a place is on and where the
// next target lies, and its definition the steering.
TEST_F(SwarmTest, APathWalkerSteersOntoThePathAndWalksItsNodesToTheEnd)
{
    gVadadazServices.objectSpline = [](void*) -> const SwarmSpline* { return &gNodeCorridor; };
    VadadazSettings settings;
    cVadadazManager manager(nullptr, &settings);
    RySceneSpline object;
    object.name = "KMarchSPD";
    VadadazDefinition* d = VadadazDefinition_Create(&manager, &object, 1);
    ASSERT_NE(d, nullptr);
    VadadazGroup* group = VadadazManager_AddGroup(&manager, d);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->swarm.path, nullptr);
    SwarmPack pack;
    pack.memberSystem = group;
    ASSERT_NO_FATAL_FAILURE(FloorAt(group, 0.25f));
    KrawlyBigBugDovanTest m;
    const float start[3] = {0.9f, 3.0f, -0.2f};
    VadadazMember_Init(&m, nullptr, start, 0x4000, 0); // moving along -x, across the corridor
    m.pack = &pack;
    m.speeds[0] = 0.02f, m.speeds[1] = 0.01f;
    m.behaviour = kVadadazFollowPath;
    const float lastNode = -static_cast<float>(kPathNodes - 1);
    const int32_t lastSegment = group->swarm.path->count - 1;
    float deepest = 0.0f;
    bool reachedLast = false, startedAgain = false;
    for (int32_t i = 0; i < 2000 && !startedAgain; ++i) {
        VadadazMember_Step(&m, 1.0f / 60.0f);
        deepest = std::min(deepest, m.position[2]);
        ASSERT_LE(std::fabs(m.position[0]), 1.5f) << "step " << i;
        reachedLast = reachedLast || m.pathNode == lastSegment;
        startedAgain = reachedLast && m.pathNode == 0;
    }
    EXPECT_LT(deepest, lastNode + 0.5f) << "it walked the corridor's nodes to its end";
    EXPECT_TRUE(startedAgain) << "past the last segment the column walks its corridor again from the start";
    EXPECT_GT(m.position[2], -1.5f) << "put back at the start";
    EXPECT_FLOAT_EQ(m.position[1], 0.25f) << "on the ground";
    EXPECT_EQ(m.animState, kVadadazWalk);

    // A walker of no group has no corridor and stays where it is.
    m.pack = nullptr;
    const float at[3] = {m.position[0], m.position[1], m.position[2]};
    VadadazMember_Step(&m, 1.0f / 60.0f);
    EXPECT_EQ(std::memcmp(at, m.position, sizeof at), 0);
    VadadazManager_Clear(&manager);
}

} // namespace

namespace {

class SwarmMessageTest : public gizmo_test::GizmoFixture {};

TEST_F(SwarmMessageTest, TheManagersMessagesAreItsLevelsOwn)
{
    LevelContainer container{"Level", nullptr}, other{"Other", nullptr};
    WorldInfo* savedWorld = gCurrentWorld;
    LevelContainer* savedContainer = world.container;
    world.container = &container;
    gCurrentWorld = &world;
    VadadazSettings settings;
    {
        cVadadazManager manager(&container, &settings);
        KUBOMessage* m = VadadazManager_FindMessage(&manager, "CrowdCheer");
        ASSERT_NE(m, nullptr);
        // The same message a script names with the level's scope.
        KUBOMessageSys* ms = KUBOMessageSys::Get();
        uintptr_t scope = 0;
        const char* bare = KUBOMessageSys::ParseScope(ms, &world, "Level.crowdcheer", &scope, 0, 0);
        EXPECT_EQ(KUBOMessageSys::FindOrCreateMessage(ms, &world, bare, scope, nullptr), m);
        EXPECT_EQ(VadadazManager_FindMessage(&manager, "CrowdCheer"), m) << "found again, not made twice";
        m->value = 3.0f;
        EXPECT_FLOAT_EQ(VadadazManager_GetMessageValue(m), 3.0f);
        EXPECT_FLOAT_EQ(VadadazManager_GetMessageValue(nullptr), -1.0f);
        EXPECT_EQ(VadadazManager_FindMessage(&manager, nullptr), nullptr);
        cVadadazManager elsewhere(&other, &settings);
        EXPECT_EQ(VadadazManager_FindMessage(&elsewhere, "CrowdCheer"), nullptr) << "not the current level's";
    }
    world.container = savedContainer;
    gCurrentWorld = savedWorld;
}

TEST(NamedEntryListTest, OneNodePerExactNameInTheOrderAdded)
{
    NamedEntryList list;
    int a = 1, b = 2;
    NamedEntry* idle = NamedEntryList_FindOrAdd(&list, "Idle", &a);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(NamedEntryList_FindOrAdd(&list, "Idle", &b), idle) << "the existing node, its value kept";
    EXPECT_EQ(idle->value, &a);
    NamedEntry* lower = NamedEntryList_FindOrAdd(&list, "idle", &b);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(lower, idle) << "names compare exactly";
    EXPECT_EQ(list.head, idle);
    EXPECT_EQ(idle->next, lower);
    EXPECT_EQ(NamedEntryList_Find(&list, "idle"), lower);
    EXPECT_EQ(NamedEntryList_Find(&list, "Walk"), nullptr);
    EXPECT_EQ(NamedEntryList_FindOrAdd(&list, nullptr, &a), nullptr);
    char name[] = "Clap";
    NamedEntry* clap = NamedEntryList_FindOrAdd(&list, name, nullptr);
    name[0] = 'X';
    EXPECT_STREQ(clap->name, "Clap") << "the node holds its own copy";
    NamedEntry_FreeName(clap);
    EXPECT_EQ(clap->name, nullptr);
    EXPECT_EQ(NamedEntryList_Find(&list, "Clap"), nullptr);
    NamedEntryList_Free(&list);
    EXPECT_EQ(list.head, nullptr);
}

} // namespace

namespace {

TEST_F(SwarmTest, TheGameListsTheLevelsPathsAsCrowdChains)
{
    RyPoint3 points[5];
    for (int32_t i = 0; i < 5; ++i)
        points[i] = RyPoint3{0.0f, 0.0f, static_cast<float>(i)};
    RySceneSpline paths[3];
    const char* names[3] = {"CrowdSPD", "crowdSPD[stand]", "KMarchSPD"};
    PathRecord records[3] = {};
    for (int32_t i = 0; i < 3; ++i) {
        paths[i].name = names[i];
        paths[i].points.data = points;
        paths[i].points.count = 5;
        paths[i].pointCount = 5;
        records[i].path = &paths[i];
    }
    auto world = std::make_unique<WorldInfo>();
    world->paths = records;
    world->pathCount = 3;
    WorldInfo* savedWorld = gCurrentWorld;
    gCurrentWorld = world.get();
    VadadazSettings settings;
    settings.testMode = 2;
    cVadadazManager m(nullptr, &settings);
    m.Types()[8].loaded = 1;
    ThingProcessData data;
    data.frameTime = 1.0f;
    VadadazManager_Update(&m, &data);
    ASSERT_NE(m.crowdController, nullptr);
    EXPECT_EQ(m.crowdController->count, 2) << "the two paths named like crowds, without case";
    VadadazManager_Update(&m, &data);
    ASSERT_EQ(m.packCount, 2);
    EXPECT_EQ(VadadazPack_MemberCount(m.packHead), 4) << "a member on every chain point after the first";
    float box[3] = {};
    for (KrawlyBigBugDovanTest* member = m.packHead->members; member; member = member->nextInPack)
        box[0] = std::fmax(box[0], member->position[2]);
    EXPECT_FLOAT_EQ(box[0], 4.0f) << "standing on the path's own points";
    VadadazManager_Clear(&m);
    gCurrentWorld = savedWorld;
}

} // namespace

namespace {

// A march path of two points either side of x = 0.
class TwoPoints : public SwarmSpline {
public:
    const char* Name() const override { return "march"; }
    int32_t PointCount() const override { return 2; }
    void PointMatrix(int32_t i, float* m) const override
    {
        const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, i == 0 ? -2.0f : 2.0f, 0.5f, 0, 1};
        std::memcpy(m, rows, sizeof rows);
    }
    float PointWidth(int32_t) const override { return 1.0f; }
};
TwoPoints gTwoPoints;

// Without an object spline a march object is a level path: its points, each
// facing the next along the ground, walk the march; the adjuster of its brace
// name goes over it, and a path of one point gives no spline.
TEST_F(SwarmTest, AMarchObjectsOwnLevelPathIsItsSpline)
{
    gVadadazServices.objectSpline = nullptr;
    VadadazSettings settings;
    cVadadazManager m(nullptr, &settings);
    std::vector<RyPoint3> points = {{1, 0.5f, 0}, {1, 0.5f, 3}, {5, 0.5f, 3}};
    RySceneSpline path;
    path.name = "KMarchSPD";
    path.points.data = points.data();
    path.points.count = uint32_t(points.size());
    VadadazDefinition* d = VadadazDefinition_Create(&m, &path, 1);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->settings.spline, &d->objectPath);
    EXPECT_STREQ(d->settings.spline->Name(), "KMarchSPD");
    ASSERT_EQ(d->settings.spline->PointCount(), 3);
    const float along[3][2] = {{0, 1}, {1, 0}, {1, 0}}; // the last faces as the one before it
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        float p[16];
        d->settings.spline->PointMatrix(i, p);
        EXPECT_FLOAT_EQ(p[12], points[i].x);
        EXPECT_FLOAT_EQ(p[13], points[i].y);
        EXPECT_FLOAT_EQ(p[14], points[i].z);
        EXPECT_FLOAT_EQ(p[8], along[i][0]);
        EXPECT_FLOAT_EQ(p[10], along[i][1]);
        EXPECT_FLOAT_EQ(p[0], along[i][1]) << "across, at right angles on the ground";
        EXPECT_FLOAT_EQ(p[2], -along[i][0]);
        EXPECT_FLOAT_EQ(d->settings.spline->PointWidth(i), 0.0f);
    }
    EXPECT_GT(d->poolSize, 10) << "the pool follows the path's length";

    path.name = "KMarchSPD{HackY2Corridor}";
    d = VadadazDefinition_Create(&m, &path, 1);
    ASSERT_EQ(d->settings.spline, &d->adjustedPath);
    EXPECT_EQ(d->adjustedPath.source, &d->objectPath);
    float p[16];
    d->settings.spline->PointMatrix(0, p);
    EXPECT_FLOAT_EQ(p[13], -0.5f) << "x above 0 goes down";

    path.name = "KMarchSPD";
    path.points.count = 1;
    d = VadadazDefinition_Create(&m, &path, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->settings.spline, nullptr);
    VadadazManager_Clear(&m);
}

TEST_F(SwarmTest, AMarchsBraceNameSelectsThePointAdjusterOfItsPath)
{
    gVadadazServices.objectSpline = [](void*) -> const SwarmSpline* { return &gTwoPoints; };
    VadadazSettings settings;
    cVadadazManager m(nullptr, &settings);
    RySceneSpline object; // the march's level path, named by each case
    struct Case {
        const char* name;
        bool adjusted;
        float y[2];
    } cases[] = {
        {"KMarchSPD{HackY2Corridor}", true, {0.5f, -0.5f}}, // only the point right of x = 0 goes down
        {"KMarchSPD{y2foyerstairs}", true, {0.5f, 0.5f}},   // an adjuster that changes nothing
        {"KMarchSPD{Unknown}", false, {0.5f, 0.5f}},
        {"KMarchSPD", false, {0.5f, 0.5f}},
    };
    for (const Case& k : cases) {
        object.name = k.name;
        VadadazDefinition* d = VadadazDefinition_Create(&m, &object, 1);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->settings.spline == &d->adjustedPath, k.adjusted) << k.name;
        ASSERT_NE(d->settings.spline, nullptr);
        EXPECT_EQ(d->settings.spline->PointCount(), 2);
        for (int32_t i = 0; i < 2; ++i) {
            float p[16];
            d->settings.spline->PointMatrix(i, p);
            EXPECT_FLOAT_EQ(p[13], k.y[i]) << k.name << " " << i;
            EXPECT_FLOAT_EQ(p[12], i == 0 ? -2.0f : 2.0f);
        }
    }
    VadadazManager_Clear(&m);
}

// The ground under a member is its grid cell's sampled floor: the cell that
// holds the point, the edge cell outside the grid, and no plane without a
// grid or for a point that is not a number.
TEST_F(SwarmTest, TheGroundUnderAPointIsItsGridCellsFloor)
{
    gVadadazServices.objectSpline = [](void*) -> const SwarmSpline* { return &gNodeCorridor; };
    VadadazSettings settings;
    cVadadazManager manager(nullptr, &settings);
    RySceneSpline object;
    object.name = "KMarchSPD";
    VadadazDefinition* d = VadadazDefinition_Create(&manager, &object, 1);
    ASSERT_NE(d, nullptr);
    VadadazGroup* group = VadadazManager_AddGroup(&manager, d);
    ASSERT_NE(group, nullptr);
    SwarmGrid* grid = group->swarm.grid;
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->cellsX, 2);
    ASSERT_GE(grid->cellsZ, 2);
    for (int32_t z = 0; z < grid->cellsZ; ++z)
        for (int32_t x = 0; x < grid->cellsX; ++x)
            grid->rows[z][x].floorHeight = static_cast<float>(x) + 100.0f * static_cast<float>(z);
    const float c = grid->cellSize;
    const float x0 = grid->origin[0], z0 = grid->origin[2];
    struct Case {
        float x, z;
        float height, fx, fz;
    };
    const Case cases[] = {
        {x0 + 0.25f * c, z0 + 0.5f * c, 0.0f, 0.25f, 0.5f},
        {x0 + 1.5f * c, z0 + 1.75f * c, 101.0f, 0.5f, 0.75f},
        {x0 - 3.0f * c, z0 + 1.5f * c, 100.0f, -3.0f, 0.5f}, // before the first column: its cell
        {grid->farCorner[0] + c, z0 + 0.5f * c, static_cast<float>(grid->lastX), 2.0f, 0.5f},
    };
    for (const Case& k : cases) {
        VadadazGroundPlane plane;
        float fx = -1.0f, fz = -1.0f;
        ASSERT_TRUE(VadadazGrid_CellPlane(grid, k.x, k.z, &plane, &fx, &fz)) << k.x << " " << k.z;
        EXPECT_FLOAT_EQ(plane.height, k.height) << k.x << " " << k.z;
        EXPECT_EQ(plane.slopeX, 0.0f);
        EXPECT_EQ(plane.slopeZ, 0.0f);
        EXPECT_NEAR(fx, k.fx, 1e-4f) << k.x;
        EXPECT_NEAR(fz, k.fz, 1e-4f) << k.z;
    }
    VadadazGroundPlane plane;
    float fx = 0.0f, fz = 0.0f;
    EXPECT_FALSE(VadadazGrid_CellPlane(nullptr, 0.0f, 0.0f, &plane, &fx, &fz));
    EXPECT_FALSE(VadadazGrid_CellPlane(grid, std::nanf(""), 0.0f, &plane, &fx, &fz));
    EXPECT_FALSE(VadadazGrid_CellPlane(grid, 0.0f, std::numeric_limits<float>::infinity(), &plane, &fx, &fz));
    VadadazManager_Clear(&manager);
}

} // namespace
