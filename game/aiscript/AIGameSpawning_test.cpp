// Creature spawning through the game's action table, making real characters
// of the pool (through the character code's own creation) at AI locators of
// a real level record; scripts are given by a recording assignment.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILocatorSetPicks.h"
#include "gameapi/ai/AIScriptMoves.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/ryspline.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using chartest::CharacterMakeTest;

// The script instances the recording assignment hands out, with the names asked for.
struct Scripts {
    AIScriptInstance instances[kCharacterPoolSize] = {};
    std::vector<std::string> names;
};
Scripts* gScripts = nullptr;

class AIGameSpawning : public CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        Keep(gCurrentWorld);
        Keep(gAILocatorSetHooks);
        Keep(gAIGameMotion);
        Keep(gAIGameSelectedSpline);
        for (CharacterInstance*& p : PlayerSlots)
            Keep(p), p = nullptr;
        gScripts = &scripts_;
        gCharacterServices.assignScript = [](CharacterInstance* c, const char* name) {
            gScripts->names.push_back(name ? name : "");
            AIScriptInstance& s = gScripts->instances[c->index];
            AIFormation_Free(s.formation); // a record used again
            s = AIScriptInstance{};
            c->ai.creature.scriptInstance = &s;
        };
        AIGame_SetCharTypeLookups(AIGameTest_TypePlaceByName, AIGameTest_TypeIdOfPlace);
        level_.flags = 0;
        levelWorld_.level = &level_;
        gCurrentWorld = &levelWorld_;
        system_.levelData = &data_;
        gAILocatorSetHooks = {};
    }
    void TearDown() override
    {
        for (AIScriptInstance& s : scripts_.instances)
            if (s.formation)
                AIFormation_Free(s.formation), s.formation = nullptr;
        AIGame_SetCharTypeLookups(nullptr, nullptr);
        gScripts = nullptr;
        CharacterMakeTest::TearDown();
    }
    AIConvexLocator* Locator(const char* name, float x, float z, int32_t heading = 0)
    {
        auto* l = new AIConvexLocator(-1);
        l->SetName(name);
        const float at[3] = {x, 0.0f, z};
        l->SetPosition(at);
        l->heading = heading;
        data_.locators.Append(l);
        return l;
    }
    int32_t Run(const char* row, std::vector<std::string> words)
    {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        for (const AIScriptCommand* r = AIGame_ActionTable; r->name; ++r)
            if (std::strcmp(r->name, row) == 0)
                return r->handler(&system_, &caller_, nullptr, argv.data(), int32_t(argv.size()), 1);
        ADD_FAILURE() << row;
        return -1;
    }
    std::vector<CharacterInstance*> Created() const
    {
        std::vector<CharacterInstance*> out;
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            if (pool->instances[i].stateFlags & kCharInUse)
                out.push_back(&pool->instances[i]);
        return out;
    }

    Scripts scripts_;
    LevelRecord level_{};
    WorldInfo levelWorld_{};
    AIManager data_;
    AISystem system_{};
    AIScriptInstance caller_{};
};

TEST_F(AIGameSpawning, GroupSizesFromTheirThreeWords)
{
    Locator("Post", 2.0f, 3.0f);
    struct Case {
        std::vector<std::string> words;
        size_t made;
    } cases[] = {
        {{"groupsize=0"}, 0},
        {{"mingroupsize=2", "maxgroupsize=1"}, 1},                  // a smaller maximum keeps the plain size
        {{"mingroupsize=2", "maxgroupsize=1", "groupsize=3"}, 3},
        {{"mingroupsize=2"}, 2},                                     // no maximum: the minimum
        {{"mingroupsize=3", "maxgroupsize=3"}, 3},
        {{"groupsize=2", "type=nobody"}, 0},                        // no type
    };
    for (Case& c : cases) {
        std::vector<std::string> words = c.words;
        if (words.back() != "type=nobody")
            words.push_back("type=type1");
        words.push_back("locator=Post");
        const size_t before = Created().size();
        EXPECT_EQ(Run("CreateCreatures", words), 1);
        EXPECT_EQ(Created().size() - before, c.made) << c.words[0];
    }
    // No spawn source at all: nothing.
    const size_t before = Created().size();
    Run("CreateCreatures", {"type=type1", "groupsize=2"});
    EXPECT_EQ(Created().size(), before);
}

TEST_F(AIGameSpawning, AGroupMakesOneFormationAtOnePoint)
{
    Locator("A", 4.0f, 0.0f, 16384);
    Run("CreateCreatures", {"type=type2", "groupsize=3", "locator=A", "script=Guard", "addtoset=5"});
    std::vector<CharacterInstance*> made = Created();
    ASSERT_EQ(made.size(), 3u);
    AIFormation* f = made[0]->ai.creature.scriptInstance->formation;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->across, 2);
    EXPECT_FLOAT_EQ(f->xSpacing, 0.8f);
    EXPECT_FLOAT_EQ(f->zSpacing, 0.8f);
    for (int32_t k = 0; k < 3; ++k) {
        AIScriptInstance* s = made[k]->ai.creature.scriptInstance;
        EXPECT_EQ(s->formation, f);
        EXPECT_EQ(s->formationRank, k);
        EXPECT_EQ(made[k]->typeId, 2);
        EXPECT_EQ(made[k]->position[0], 4.0f);
        EXPECT_EQ(made[k]->yaw, 16384);
        EXPECT_EQ(made[k]->ai.spawnGroup, 5);
    }
    EXPECT_EQ(scripts_.names, (std::vector<std::string>{"Guard", "Guard", "Guard"}));
}

TEST_F(AIGameSpawning, NotGroupedEachCreatureChoosesItsOwnLocator)
{
    Locator("A", 4.0f, 0.0f);
    Locator("B", 8.0f, 0.0f);
    Locator("C", 12.0f, 0.0f);
    Run("CreateCreatures", {"type=type1", "type=type3", "groupsize=3", "locator=A", "locator=B", "locator=C",
                            "not_grouped"});
    std::vector<CharacterInstance*> made = Created();
    ASSERT_EQ(made.size(), 3u);
    std::set<float> xs;
    for (CharacterInstance* c : made) {
        xs.insert(c->position[0]);
        EXPECT_EQ(c->ai.creature.scriptInstance->formation, nullptr);
        EXPECT_TRUE(c->typeId == 1 || c->typeId == 3);
    }
    EXPECT_EQ(xs.size(), 3u);
}

TEST_F(AIGameSpawning, TheRangeLimitAndTheHubKeepCreaturesAway)
{
    Locator("Far", 20.0f, 0.0f);
    Locator("Farther", 0.0f, -30.0f);
    CharacterInstance* lead = Make(0, 0.0f, 0.0f);
    PlayerSlots[0] = lead;
    const size_t before = Created().size();
    Run("CreateCreatures", {"type=type1", "locator=Far", "locator=Farther", "max_range_to_player=10"});
    Run("CreateCreatures", {"type=type1", "locator=Far", "locator=Farther", "max_range_to_player=10",
                            "nearest_player"});
    EXPECT_EQ(Created().size(), before);
    Run("CreateCreatures", {"type=type1", "locator=Far", "locator=Farther", "max_range_to_player=25",
                            "nearest_player"});
    ASSERT_EQ(Created().size(), before + 1);
    EXPECT_EQ(Created().back()->position[0], 20.0f) << "the nearer of the two";

    // In a hub level the type the player uses is never made.
    level_.flags = kLevelHub;
    const size_t inHub = Created().size();
    Run("CreateCreatures", {"type=type0", "locator=Far", "groupsize=2"});
    EXPECT_EQ(Created().size(), inHub);
    Run("CreateCreatures", {"type=type3", "locator=Far"});
    EXPECT_EQ(Created().size(), inHub + 1);
}

TEST_F(AIGameSpawning, NoItemsWithNoneInheritedLocatorsAndCapabilities)
{
    AIConvexLocator* a = Locator("A", 1.0f, 0.0f);
    AIConvexLocator* b = Locator("B", 2.0f, 0.0f);
    auto* set = new AIConvexLocatorSet;
    set->name = ShortString_Create("Ring");
    data_.locatorSets.Append(set);
    AIConvexLocatorSet_AddLocator(set, a);
    AIConvexLocatorSet_AddLocator(set, b);
    set->members[0].mark = kAILocatorFree;
    set->members[1].mark = 7;
    // Character 7 holds its entry; a new creature holds the locator its script took.
    gAILocatorSetHooks.holds = [](uint16_t index, AIConvexLocator* l) -> int32_t {
        if (index == 7)
            return 1;
        const CharacterInstance& c = gCharacterInstances[index % kCharacterPoolSize];
        return (c.stateFlags & kCharInUse) && c.ai.creature.scriptInstance && c.ai.creature.scriptInstance->locator == l;
    };
    int32_t gifts = 0;
    static int32_t* giftCount = nullptr;
    giftCount = &gifts;
    gCharacterServices.giveDefaultItems = [](CharacterInstance*) { ++*giftCount; };
    gCharacterServices.giveItem = [](CharacterInstance*, void*) { *giftCount += 100; };
    Run("CreateCreatures", {"type=type1", "locator_set=Ring", "itemtype=NONE", "no_gun"});
    std::vector<CharacterInstance*> made = Created();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(gifts, 0) << "NONE: no items at all";
    AIScriptInstance* s = made[0]->ai.creature.scriptInstance;
    EXPECT_EQ(s->locator, a) << "the one free entry";
    EXPECT_EQ(s->locatorSet, set);
    EXPECT_EQ(set->members[0].mark, made[0]->index);
    EXPECT_EQ(set->members[1].mark, 7);
    EXPECT_EQ(made[0]->behaviourFlags[0] & 0x200u, 0u);
    // The set is used up: nothing more comes from it; no item word gives the defaults.
    Run("CreateCreatures", {"type=type1", "locator_set=Ring"});
    EXPECT_EQ(Created().size(), 1u);
    Run("CreateCreatures", {"type=type1", "locator=B", "dont_inherit_locator", "scale=2"});
    made = Created();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(gifts, 1);
    EXPECT_EQ(made[1]->ai.creature.scriptInstance->locator, nullptr);
    EXPECT_FLOAT_EQ(made[1]->scale, 2.0f);
}

TEST_F(AIGameSpawning, SplineCreaturesShareOneTypeAndOneSpline)
{
    static float points[3][6] = {{0, 0, 0, 0, 0, 10}, {5, 0, 0, 5, 0, 10}, {9, 0, 0, 9, 0, 10}};
    static RySpline splines[3] = {{"road_a", points[0], 2}, {"road_b", points[1], 2}, {"road_c", points[2], 2}};
    gAIGameMotion.findSplines = [](const char*, const RySpline** out, int32_t max) -> int32_t {
        int32_t n = 0;
        for (; n < 3 && n < max; ++n)
            out[n] = &splines[n];
        return n;
    };
    EXPECT_EQ(Run("CreateSplineCreatures", {"type=type1", "type=type2", "type=type3", "splines=road", "groupsize=4"}),
              1);
    std::vector<CharacterInstance*> made = Created();
    ASSERT_EQ(made.size(), 4u);
    for (CharacterInstance* c : made) {
        EXPECT_EQ(c->typeId, made[0]->typeId);
        EXPECT_EQ(c->path, made[0]->path);
        EXPECT_NE(c->path, nullptr);
    }
    // Without a spline, without a type, or with a count below one: nothing.
    gAIGameSelectedSpline = nullptr;
    for (std::vector<std::string> words : {std::vector<std::string>{"type=type1", "use_selected_spline"},
                                           std::vector<std::string>{"splines=road"},
                                           std::vector<std::string>{"type=type1", "splines=road", "groupsize=0"}}) {
        Run("CreateSplineCreatures", words);
        EXPECT_EQ(Created().size(), 4u) << words.back();
    }
    gAIGameSelectedSpline = &splines[2];
    Run("CreateSplineCreatures", {"type=type1", "splines=road", "use_selected_spline"});
    ASSERT_EQ(Created().size(), 5u);
    EXPECT_EQ(Created().back()->path, &splines[2]);
}

TEST_F(AIGameSpawning, FormationRowsSwitchTheMoveBit)
{
    AIFormation* f = AIFormation_Create(2, 1.0f, 1.0f, 0);
    ASSERT_NE(f, nullptr);
    caller_.formation = f;
    Run("FormationMove", {});
    EXPECT_EQ(f->flags & 0x8u, 0x8u);
    Run("BreakFormation", {});
    EXPECT_EQ(f->flags & 0x8u, 0u);
    caller_.formation = nullptr;
    EXPECT_EQ(Run("FormationMove", {}), 1);
    AIFormation_Free(f);
}

TEST_F(AIGameSpawning, ARiderTakesOverTheMountMadeForIt)
{
    struct Begin {
        CharacterInstance* taker;
        CharacterInstance* target;
    };
    static std::vector<Begin> begins;
    begins.clear();
    Keep(gAIGameTakeOvers);
    gAIGameTakeOvers.begin = [](CharacterInstance* t, CharacterInstance* g, int32_t, int32_t) {
        begins.push_back({t, g});
    };
    AIConvexLocator* post = Locator("Stable", 6.0f, 1.0f, 8192);
    AIConvexLocator* after = Locator("Field", 0.0f, 9.0f);
    Run("CreateRider", {"locator=Stable", "setlocator_afterspawn=Field", "TakeOverType=type2",
                        "TakeOverScript=Horse", "type=type1", "script=Rider", "addtoset=4", "keepLastTakeOver"});
    std::vector<CharacterInstance*> made = Created();
    ASSERT_EQ(made.size(), 2u);
    CharacterInstance* mount = made[0]->typeId == 2 ? made[0] : made[1];
    CharacterInstance* rider = mount == made[0] ? made[1] : made[0];
    EXPECT_EQ(mount->position[0], 6.0f);
    EXPECT_EQ(mount->yaw, 8192);
    EXPECT_EQ(mount->playerIndex, -1) << "no player index for the mount";
    EXPECT_EQ(rider->ai.spawnGroup, 4);
    EXPECT_EQ(mount->ai.spawnGroup, 0);
    EXPECT_EQ(scripts_.names, (std::vector<std::string>{"Horse", "Rider"}));
    EXPECT_EQ(mount->ai.creature.scriptInstance->locator, after);
    EXPECT_EQ(rider->ai.creature.scriptInstance->locator, after);
    EXPECT_EQ(rider->behaviourFlags[7] & 0x10u, 0x10u);
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_EQ(begins[0].taker, rider);
    EXPECT_EQ(begins[0].target, mount);
    (void)post;
    // A mount type that names nothing makes nothing; without a mount or caller, no rider.
    Run("CreateRider", {"TakeOverType=nothing", "type=type1"});
    Run("CreateRider", {"type=type1"});
    EXPECT_EQ(Created().size(), 2u);
}

TEST_F(AIGameSpawning, AMainBodyAndItsTrailerAreMadeAndCoupled)
{
    Locator("Depot", 6.0f, 1.0f);
    Run("CreateCoupled", {"mainbody=type2", "MBScript=Engine", "trailer=type1", "TScript=Wagon", "join_locator=3",
                          "couple_point=2", "addtoset=5", "locator=Depot", "always_tag_main", "dont_rotate_coupled"});
    std::vector<CharacterInstance*> made = Created();
    ASSERT_EQ(made.size(), 2u);
    CharacterInstance* body = made[0]->typeId == 2 ? made[0] : made[1];
    CharacterInstance* trailer = body == made[0] ? made[1] : made[0];
    EXPECT_EQ(trailer->typeId, 1);
    EXPECT_EQ(body->position[0], 6.0f) << "at the locator";
    EXPECT_EQ(scripts_.names, (std::vector<std::string>{"Engine", "Wagon"}));
    EXPECT_EQ(trailer->ai.spawnGroup, 5) << "the set is the trailer's";
    EXPECT_EQ(body->ai.spawnGroup, 0);
    EXPECT_EQ(body->coupledObject, trailer);
    EXPECT_EQ(body->coupleLocator, 3);
    EXPECT_EQ(body->couplePoint, 2);
    EXPECT_EQ(trailer->couplingFlags, kCoupleAlwaysTagMain | kCoupleDontRotate);
}

TEST_F(AIGameSpawning, CouplingNeedsAJoinLocatorAndAScaleNeedsBothBodies)
{
    auto* set = new AIConvexLocatorSet;
    set->name = ShortString_Create("Yard");
    data_.locatorSets.Append(set);
    AIConvexLocatorSet_AddLocator(set, Locator("Y0", 3.0f, 4.0f));
    struct Case {
        std::vector<std::string> words;
        size_t made;
        bool coupled;
        float scale; // of every body made, 0 when kept
    } cases[] = {
        {{"mainbody=type2", "trailer=type1"}, 2, false, 0.0f}, // no join locator: made, not coupled
        {{"mainbody=type2", "trailer=type1", "join_locator=0", "scale=2"}, 2, true, 2.0f},
        {{"mainbody=type2", "scale=2", "join_locator=1"}, 1, false, 0.0f}, // a scale needs a trailer
        {{"mainbody=nothing", "trailer=type1", "join_locator=1"}, 0, false, 0.0f}, // no caller: no main body
        {{"mainbody=type2", "locator_set=Yard", "dont_set_on_surface"}, 1, false, 0.0f},
    };
    CharacterInstance* lastBody = nullptr;
    for (const Case& c : cases) {
        const std::vector<CharacterInstance*> before = Created();
        Run("CreateCoupled", c.words);
        std::vector<CharacterInstance*> made;
        for (CharacterInstance* k : Created())
            if (std::find(before.begin(), before.end(), k) == before.end())
                made.push_back(k);
        ASSERT_EQ(made.size(), c.made) << c.words.back();
        CharacterInstance* body = nullptr;
        for (CharacterInstance* k : made)
            if (k->typeId == 2)
                body = k;
        if (body) {
            EXPECT_EQ(body->coupledObject != nullptr, c.coupled) << c.words.back();
        }
        lastBody = body;
        for (CharacterInstance* k : made) {
            if (c.scale != 0.0f) {
                EXPECT_FLOAT_EQ(k->scale, c.scale) << c.words.back();
            }
        }
    }
    // The set: the caller's and the main body's current set, and its first locator the place.
    CharacterInstance* body = lastBody;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->position[0], 3.0f);
    EXPECT_EQ(caller_.locatorSet, set);
    EXPECT_EQ(body->ai.creature.scriptInstance->locatorSet, set);
}

TEST_F(AIGameSpawning, TheLastMemberAloneInItsRowBecomesCommander)
{
    Locator("A", 4.0f, 0.0f);
    Run("CreateCreatures", {"type=type2", "groupsize=3", "locator=A"}); // two across: the third stands alone
    std::vector<CharacterInstance*> made = Created();
    ASSERT_EQ(made.size(), 3u);
    constexpr uint32_t kCommander = 0x100000;
    auto order = [&](CharacterInstance* c) {
        AIScriptInstance* s = c->ai.creature.scriptInstance;
        for (const AIScriptCommand* r = AIGame_ActionTable; r->name; ++r)
            if (std::strcmp(r->name, "SetFormationCommander") == 0)
                r->handler(&system_, s, &c->ai.creature, nullptr, 0, 1);
        return (c->ai.creature.aiFlags & kCommander) != 0;
    };
    EXPECT_FALSE(order(made[0]));
    EXPECT_FALSE(order(made[1]));
    EXPECT_TRUE(order(made[2]));
    // Four across two: the last one shares its row.
    Locator("B", 8.0f, 0.0f);
    Run("CreateCreatures", {"type=type2", "groupsize=4", "locator=B"});
    made = Created();
    ASSERT_EQ(made.size(), 7u);
    EXPECT_FALSE(order(made.back()));
}

} // namespace
