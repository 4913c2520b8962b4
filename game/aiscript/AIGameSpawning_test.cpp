// Creature spawning through the game's action table, making real characters
// of the pool (through the character code's own creation) at AI locators of
// a real level record; scripts are given by a recording assignment.

#include "game/characters/ControlSwap.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"
#include "ry2api/ry3d/ryframestate.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/actions/CharAction.h"
#include "game/characters/Coupling.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharTable.h"
#include "game/actions/SpecialMoves.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/actions/RideSeats.h"
#include "game/hub/HubState.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"
#include "game/specials/KuboSpecial.h"
#include "game/chartypes/CharCollection.h"
#include "game/progress/SaveData.h"
#include "tools/testmain/TestSupport.h"
#include "gameapi/levels/ResourceLoader.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelPaths.h"
#include "game/levels/LevelTable.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILocatorSetPicks.h"
#include "gameapi/ai/AIScriptMoves.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/ryspline.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using chartest::CharacterMakeTest;

// The level's own scripts the spawned creatures are given by name.
struct LevelScripts {
    // Builds the doubly linked script list by hand, since spawned creatures are given their
    // scripts by name from `AILevelData`. Each new node takes the current `last` as its `prev`
    // before `last` moves on to it, so these steps can't be swapped.
    LevelScripts()
    {
        for (const char* name : {"Guard", "Horse", "Rider", "Engine", "Wagon"}) {
            scripts.push_back(std::make_unique<AIScript>());
            AIScript& s = *scripts.back();
            // The name points straight at a string literal, so nothing may write to it or free it;
            // the cast only satisfies the non-const field.
            s.name = const_cast<char*>(name);
            s.prev = data.scripts.last;
            (data.scripts.last ? data.scripts.last->next : data.scripts.first) = &s;
            data.scripts.last = &s;
        }
    }
    // The list in `data` holds raw pointers to these scripts. Holding them through `unique_ptr`
    // keeps their addresses fixed while the vector grows; a plain vector of `AIScript` would leave
    // the links dangling after a reallocation.
    std::vector<std::unique_ptr<AIScript>> scripts;
    AILevelData data;
};

// The name of the script the character runs ("" for none).
std::string ScriptOf(const CharacterInstance* c)
{
    // A missing instance, script or name gives the same empty string, so a comparison with an
    // expected name fails cleanly instead of reading through null.
    const AIScriptInstance* s = c->ai.creature.scriptInstance;
    return s && s->script && s->script->name ? s->script->name : "";
}

// Drives the spawning rows the way a level script would. `Run` finds a row in the action table and
// calls its handler with this fixture's system and calling script, and `Created` reads the result
// back from the character pool. Creatures pile up within one test, so the tests compare counts or
// snapshots from before and after a call.
class AIGameSpawning : public CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        // These globals are handed to `Keep` while they still hold their old values, ahead of the
        // assignments below and those in the test bodies. A test that changes another global has
        // to keep it itself, as the camera test does.
        Keep(gCurrentWorld);
        Keep(gAILocatorSetHooks);
        Keep(gAIGameMotion);
        Keep(gAIGameSelectedSpline);
        for (CharacterInstance*& p : PlayerSlots)
            Keep(p), p = nullptr;
        // These lookups turn words such as "type=type1" into a character type. They are set to
        // null again in `TearDown`, so no other fixture sees them.
        AIGame_SetCharTypeLookups(AIGameTest_TypePlaceByName, AIGameTest_TypeIdOfPlace);
        // Flags of 0 mean an ordinary level. The hub test sets `kLevelHub` here and clears it
        // again part-way through, to compare both behaviours.
        level_.flags = 0;
        levelWorld_.level = &level_;
        levelWorld_.aiData = &scripts_.data;
        gCurrentWorld = &levelWorld_;
        system_.levelData = &data_;
        // Starts with no hooks set. The locator set test installs its own `holds`, and because the
        // whole struct was kept above, that lambda does not stay behind after the test.
        gAILocatorSetHooks = {};
    }
    void TearDown() override
    {
        // Frees the formations that grouped spawns left on the pool's characters. It has to run
        // before the base fixture's `TearDown`, since it still walks the pool. A formation that a
        // test creates by itself and puts only on `caller_` is not found here.
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            if (AIFormation*& f = pool->instances[i].ai.script.formation)
                AIFormation_Free(f), f = nullptr;
        AIGame_SetCharTypeLookups(nullptr, nullptr);
        CharacterMakeTest::TearDown();
    }
    // Adds a named locator at ground height, y = 0, to the system's level data, where the
    // "locator=" words look it up. Headings are in units of 65536 to a full turn, so 16384 is a
    // quarter turn. A test that needs another height sets the position again on the returned
    // pointer.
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
    // Takes the words by value because the handler wants writable `char*` arguments. The pointers
    // lead into these local strings and so hold only until the call returns. The creature argument
    // is null, so a row that would fall back on the calling creature has none.
    int32_t Run(const char* row, std::vector<std::string> words)
    {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        // The table ends at a row without a name, and names must match exactly. An unknown row
        // fails the test and gives -1, which differs from the 1 that the handlers are expected to
        // return.
        for (const AIScriptCommand* r = AIGame_ActionTable; r->name; ++r)
            if (std::strcmp(r->name, row) == 0)
                return r->handler(&system_, &caller_, nullptr, argv.data(), int32_t(argv.size()), 1);
        ADD_FAILURE() << row;
        return -1;
    }
    // Collects the characters in use in slot order, not in order of creation. `back()` is
    // therefore the newest creature only as long as new ones go into higher slots than the earlier
    // ones, which several tests rely on.
    std::vector<CharacterInstance*> Created() const
    {
        std::vector<CharacterInstance*> out;
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            if (pool->instances[i].stateFlags & kCharInUse)
                out.push_back(&pool->instances[i]);
        return out;
    }

    // `levelWorld_` and `system_` point at `scripts_`, `level_` and `data_`, so all of them live
    // in the fixture, which lasts through `TearDown`.
    LevelScripts scripts_;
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
    // Creatures from earlier cases stay in the pool, nine in all by the end of the table, so each
    // case is judged by the growth in the count and not by the total.
    for (Case& c : cases) {
        std::vector<std::string> words = c.words;
        // The case that names an unknown type must not get a valid one as well, or it would make
        // creatures after all. The test looks only at the last word, so a "type=nobody" has to
        // stand last in its case.
        if (words.back() != "type=nobody")
            words.push_back("type=type1");
        words.push_back("locator=Post");
        const size_t before = Created().size();
        // The row returns 1 even when it makes nothing, as with a group size of 0. The return
        // value tells that the command is done, not that it had a result.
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
    // One call exercises placement, script, set and formation together. Every member starts at the
    // same locator; their ranks, not their first positions, tell them apart.
    Run("CreateCreatures", {"type=type2", "groupsize=3", "locator=A", "script=Guard", "addtoset=5"});
    std::vector<CharacterInstance*> made = Created();
    ASSERT_EQ(made.size(), 3u);
    AIFormation* f = made[0]->ai.creature.scriptInstance->formation;
    ASSERT_NE(f, nullptr);
    // Three members stand two across: ranks 0 and 1 fill the first row and rank 2 begins the
    // second.
    EXPECT_EQ(f->across, 2);
    EXPECT_FLOAT_EQ(f->xSpacing, 0.8f);
    EXPECT_FLOAT_EQ(f->zSpacing, 0.8f);
    for (int32_t k = 0; k < 3; ++k) {
        AIScriptInstance* s = made[k]->ai.creature.scriptInstance;
        EXPECT_EQ(s->formation, f);
        // Comparing rank with the index in `made` works because the group is created in rank order
        // and `Created` lists it in slot order.
        EXPECT_EQ(s->formationRank, k);
        EXPECT_EQ(made[k]->typeId, 2);
        EXPECT_EQ(made[k]->position[0], 4.0f);
        EXPECT_EQ(made[k]->yaw, 16384);
        EXPECT_EQ(made[k]->ai.spawnGroup, 5);
    }
    for (const CharacterInstance* c : made)
        EXPECT_EQ(ScriptOf(c), "Guard");
}

TEST_F(AIGameSpawning, NotGroupedEachCreatureChoosesItsOwnLocator)
{
    Locator("A", 4.0f, 0.0f);
    Locator("B", 8.0f, 0.0f);
    Locator("C", 12.0f, 0.0f);
    // With two "type=" words either type may be picked for a creature, so the check below accepts
    // 1 or 3 and does not fix the choice.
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
    // A set drops duplicates, so three different x values for three creatures show that no locator
    // was used twice.
    EXPECT_EQ(xs.size(), 3u);
}

TEST_F(AIGameSpawning, OffAndOnScreenCreaturesChooseByTheFramesCameraView)
{
    Keep(ryFrameState.currentCamera);
    // Two in front of B looking along +z: the view is two wide either side at the locators, so B is seen and A
    // and C, four to each side, are not.
    ryFrameState.currentCamera = ry::test::CameraAt(8.0f, 0.0f, -2.0f, 1.0f, 1.0f);
    // The camera stands at x = 8, so with a view two wide to either side the seen part at z = 0
    // runs from x = 6 to x = 10. Only B lies inside it; A at 4 and C at 12 are two units beyond
    // its edges.
    Locator("A", 4.0f, 0.0f);
    Locator("B", 8.0f, 0.0f);
    Locator("C", 12.0f, 0.0f);
    // Three creatures are asked for but only two locators are out of view, so the group comes up
    // one short instead of doubling up or using B.
    Run("CreateCreatures", {"type=type1", "groupsize=3", "locator=A", "locator=B", "locator=C", "not_grouped",
                            "off_screen"});
    std::set<float> xs;
    for (CharacterInstance* c : Created())
        xs.insert(c->position[0]);
    EXPECT_EQ(xs, (std::set<float>{4.0f, 12.0f})) << "never where the player looks";
    Run("CreateCreatures", {"type=type1", "groupsize=2", "locator=A", "locator=B", "locator=C", "not_grouped",
                            "on_screen"});
    xs.clear();
    for (CharacterInstance* c : Created())
        xs.insert(c->position[0]);
    // The count and the set of places are needed together. The set alone would hide two creatures
    // on one locator, while the count alone would not show where they stand. Two unseen places
    // plus one seen one make 3, although the second call asked for two more.
    EXPECT_EQ(Created().size(), 3u) << "one seen locator: one more creature";
    EXPECT_EQ(xs, (std::set<float>{4.0f, 8.0f, 12.0f}));
}

// A hub level's loaded records, its collection and its area list: types 1 to 3
// are loaded and collected, type 0 is the player's.
struct HubTypes {
    // Swaps in a small world of four types, with every global it touches saved first. The area
    // list is built last, because it depends on the records, the loader, the collection, the save
    // data and the player slots set up before it.
    HubTypes()
    {
        keptTable = gCharTable;
        keptLoader = gResourceLoader;
        // The old table now lives only in `keptTable`, so creating a new one cannot touch it.
        gCharTable = nullptr;
        CharTable_Create(4, 10, nullptr, nullptr);
        for (int16_t i = 0; i < 4; ++i) {
            records[i].id = i;
            // Each record has the same context as `loader.current` below, which makes these types
            // count as loaded in the current level.
            records[i].context = &level;
            CharTable_AddRecord(nullptr, &records[i]);
        }
        loader.current = &level;
        gResourceLoader = &loader;
        Collection_Clear();
        for (int16_t t = 0; t < 4; ++t) {
            collected[t].type = t;
            // Collection index and type number are the same here, so type 2 is found in entry 2.
            gCollection.typeIndex[t] = uint16_t(t);
        }
        gCollection.records = collected;
        gCollection.count = 4;
        kept(gSaveData, SaveData{}); // no save: every collected type is available
        // Both players' slots hold a type-0 character while the list is built.
        CharacterInstance* const slots[2] = {PlayerSlots[0], PlayerSlots[1]};
        // The list must be built while both slots hold a type-0 character, so that the type counts
        // as used. The slots get their former values back directly afterwards, since `players` are
        // plain members and not characters of the pool.
        players[0].typeId = players[1].typeId = 0;
        PlayerSlots[0] = &players[0], PlayerSlots[1] = &players[1];
        const int16_t area[] = {2, 0, 3, 0, -1};
        Hub_BuildAreaCharacterList(area);
        PlayerSlots[0] = slots[0], PlayerSlots[1] = slots[1];
    }
    // Undoes the set-up while the members still exist: the table and the collection refer to
    // records stored in this object, so they must let go of them before it is destroyed. The loop
    // also covers record 1, which the test has removed by then.
    ~HubTypes()
    {
        gHubAreaCharacters[0] = HubCharacterEntry{};
        for (CharRecord& r : records)
            CharTable_RemoveRecord(nullptr, &r);
        CharTable_Destroy();
        gCharTable = keptTable;
        gResourceLoader = keptLoader;
        gCollection.records = nullptr;
        Collection_Clear();
    }
    // Being the first member, it is destroyed last, so the save data is put back only after the
    // destructor body has finished with the collection.
    ry::test::KeptGlobals kept;
    CharTable* keptTable;
    ResourceLoader* keptLoader;
    CharacterInstance players[2];
    ResContext level{};
    ResourceLoader loader{};
    CharRecord records[4];
    CollectionRecord collected[4];
};

TEST_F(AIGameSpawning, TheRangeLimitAndTheHubKeepCreaturesAway)
{
    HubTypes hubTypes;
    Locator("Far", 20.0f, 0.0f);
    Locator("Farther", 0.0f, -30.0f);
    CharacterInstance* lead = Make(0, 0.0f, 0.0f);
    PlayerSlots[0] = lead;
    // Taken after the lead character is made, so that the player is not mistaken for a spawned
    // creature.
    const size_t before = Created().size();
    // The lead stands at the origin, so the two locators are 20 and 30 away. A limit of 10 rules
    // out both, with or without "nearest_player"; the limit of 25 further down lets in only "Far".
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
    // Counted anew because the range part has just added one creature; the hub checks below are
    // relative to this.
    const size_t inHub = Created().size();
    Run("CreateCreatures", {"type=type0", "locator=Far", "groupsize=2"});
    EXPECT_EQ(Created().size(), inHub);
    Run("CreateCreatures", {"type=type3", "locator=Far"});
    EXPECT_EQ(Created().size(), inHub + 1);
    // A hub type whose record is not loaded is no type; the free character of the hub's list is one.
    CharTable_RemoveRecord(nullptr, &hubTypes.records[1]);
    Run("CreateCreatures", {"type=type1", "locator=Far"});
    EXPECT_EQ(Created().size(), inHub + 1);
    // A snapshot of the pointers is needed here because the type is what is being checked, so the
    // new creature has to be found by its absence from the old list and not by its slot.
    const std::vector<CharacterInstance*> beforeFree = Created();
    Run("CreateCreatures", {"type=randommap", "locator=Far"});
    ASSERT_EQ(Created().size(), inHub + 2);
    for (CharacterInstance* c : Created())
        if (std::find(beforeFree.begin(), beforeFree.end(), c) == beforeFree.end()) {
            EXPECT_EQ(c->typeId, 2) << "the first of the list no player uses";
        }
    level_.flags = 0;
    // The hub list itself is still filled at this point. Only the level flag has changed, so it is
    // the flag that decides whether "randommap" names a type.
    Run("CreateCreatures", {"type=randommap", "locator=Far"});
    EXPECT_EQ(Created().size(), inHub + 2) << "outside a hub it names nothing";
}

TEST_F(AIGameSpawning, ZipUpCreaturesEachTakeAPointOfTheirOwn)
{
    // Three usable points (straight up, at 45 degrees, level) and one that is not.
    ZipUpPoint points[4];
    const char* names[] = {"zip_a", "zip_b", "zip_c", "zip_d"};
    // The starts lie ten apart along x, at 0, 10, 20 and 30, so a creature's x position alone
    // tells which point it took.
    for (int32_t i = 0; i < 4; ++i) {
        std::strcpy(points[i].name, names[i]);
        points[i].start[0] = float(10 * i);
        points[i].flags = kZipUpUsable;
    }
    // The climb angle is measured from the vertical. Point 0 rises 3 with no sideways move, giving
    // 0. Point 1 goes 3 across and 3 up, which is 45 degrees or 0x2000. Point 2 goes 3 across and
    // nothing up, giving 0x4000.
    points[0].top[0] = 0.0f, points[0].top[1] = 3.0f;
    points[0].end[0] = 1.0f; // steps off along +x
    points[1].top[0] = 13.0f, points[1].top[1] = 3.0f;
    points[1].end[0] = 10.0f, points[1].end[2] = -1.0f;
    points[2].top[0] = 23.0f;
    points[2].end[0] = 20.0f, points[2].end[2] = 1.0f;
    // Overwrites the flags given in the loop, so the usable bit is gone while another bit is set.
    // A check for any non-zero flags would wrongly accept this point.
    points[3].flags = 0x40;
    // The array is local to the test while the world belongs to the fixture, so the pointer and
    // count are reset at the end.
    levelWorld_.zipUpPoints = points;
    levelWorld_.zipUpPointCount = 4;
    static const char* const kAnims[] = {"idle", "up"};
    CharAnim_SetActionNameTables(kAnims, 2, nullptr);

    // Grouped or not, one creature per point, and the call stops when none is left.
    EXPECT_EQ(Run("CreateCreatures", {"type=type1", "zipup=zip", "groupsize=5"}), 1);
    // Five were asked for, but "zip" finds just three usable points, so the call ends at three.
    std::vector<CharacterInstance*> made = Created();
    ASSERT_EQ(made.size(), 3u);
    std::set<const void*> taken;
    for (CharacterInstance* c : made) {
        const CharActionBlock& a = c->typeBlock.action;
        EXPECT_EQ(a.id, 69);
        EXPECT_EQ(a.animation, 1) << "up";
        EXPECT_EQ(c->zipFlag, 1);
        taken.insert(a.targetRecord);
        const auto* p = static_cast<const ZipUpPoint*>(a.targetRecord);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p, &points[3]) << "not usable";
        EXPECT_EQ(c->position[0], p->start[0]);
        // Marking the point as in use is what keeps the next creature of the same call from
        // picking it.
        EXPECT_EQ(p->flags & kZipUpInUse, kZipUpInUse);
        // The order in which points are chosen is not fixed, so the index is worked out from the
        // address and used to look up the expected angles.
        const int32_t k = int32_t(p - points);
        const uint16_t yaw[] = {0x4000, 0x8000, 0};
        const int16_t climb[] = {0, 0x2000, 0x4000};
        // The yaw follows the step from start to end: +x gives 0x4000, -z gives 0x8000 and +z
        // gives 0. For point 1 that is from x = 10, z = 0 to x = 10, z = -1; its top at x = 13
        // plays no part.
        EXPECT_EQ(c->targetYaw, yaw[k]) << k;
        EXPECT_EQ(int16_t(a.angles[0]), climb[k]) << k;
    }
    EXPECT_EQ(taken.size(), 3u) << "no two share a point";
    // A name that matches no usable point makes nothing.
    Run("CreateCreatures", {"type=type1", "zipup=zip_d", "not_grouped", "groupsize=2"});
    EXPECT_EQ(Created().size(), 3u);
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
    levelWorld_.zipUpPoints = nullptr;
    levelWorld_.zipUpPointCount = 0;
}

TEST_F(AIGameSpawning, ArrivalsByZipDownBalloonAndTheCheapMark)
{
    AIConvexLocator* post = Locator("Post", 2.0f, 3.0f);
    const float high[3] = {2.0f, 4.5f, 3.0f};
    // `Locator` puts everything at y = 0, so the height is set here. The balloon case needs a
    // height other than zero to show that it is taken from the locator.
    post->SetPosition(high);
    static const char* const kAnims[] = {"idle", "grapple_down", "up", "ballooning", "fall"};
    CharAnim_SetActionNameTables(kAnims, 5, nullptr);
    struct Case {
        std::vector<std::string> words;
        int32_t has;    // the one animation the type has
        int16_t action; // the arrival's action, -1 when it has none
        int16_t anim;
    } cases[] = {
        {{"zipdown"}, 2, 52, 2},                 // the first it has of the three
        {{"zipdown"}, 1, 52, 1},
        {{"zipdown"}, -1, 52, 4},                // none of them: "fall"
        {{"zipdown", "fall_chance=1"}, 2, -1, 0}, // it simply falls
        {{"ballooning"}, -1, kActionBallooning, 0},
    };
    // Every case reuses type 1 with a different set of animations, so the old ones are cleared
    // first; otherwise an earlier case's animation could be picked in place of the expected one.
    for (const Case& c : cases) {
        // The type's model has the one animation.
        world.types[1].anims.clear();
        // A value of -1 leaves the model with no animation at all, which leads to "fall", index 4,
        // even though the type doesn't have that one either.
        if (c.has >= 0)
            world.types[1].anims[c.has] = CharAnimInfo{};
        // Called again after every change to `anims`, as the definition's entries are made
        // separately from the map that was just edited.
        chartest::MakeEntries(world.definitions[1].get());
        std::vector<std::string> words = c.words;
        words.insert(words.end(), {"type=type1", "locator=Post", "CheapAsChips"});
        const size_t before = Created().size();
        Run("CreateCreatures", words);
        ASSERT_EQ(Created().size(), before + 1) << c.words.back();
        CharacterInstance* made = Created().back();
        const CharActionBlock& a = made->typeBlock.action;
        // A negative action stands for a creature that just drops: with "fall_chance=1" it must
        // not be in action 52, but which other action it has is left open.
        if (c.action < 0) {
            EXPECT_NE(a.id, 52) << c.words.back();
        } else {
            EXPECT_EQ(a.id, c.action) << c.words.back();
        }
        if (c.action == 52) {
            EXPECT_EQ(a.animation, c.anim) << c.has;
            EXPECT_EQ(a.point[1], made->bottomPoint[1]) << "the base body point";
        }
        if (c.action == kActionBallooning) {
            EXPECT_FLOAT_EQ(a.height, 4.5f) << "the locator's height";
        }
        // Both bits are expected in every case, so "CheapAsChips" works independently of the way
        // the creature arrives.
        EXPECT_EQ(made->cheapFlags, 0x1040u);
    }
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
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
    // The members are in the order they were added, so entry 0 is A and entry 1 is B. A starts out
    // free and B is marked as belonging to character 7.
    set->members[0].mark = kAILocatorFree;
    set->members[1].mark = 7;
    // Character 7 holds its entry; a new creature holds the locator its script took.
    gAILocatorSetHooks.holds = [](uint16_t index, AIConvexLocator* l) -> int32_t {
        // There is no real character 7 here. Without this answer its mark would look abandoned,
        // and the set could hand out B as well.
        if (index == 7)
            return 1;
        // The remainder keeps the array access in range for whatever mark is passed in, including
        // values that are no character index.
        const CharacterInstance& c = gCharacterInstances[index % kCharacterPoolSize];
        return (c.stateFlags & kCharInUse) && c.ai.creature.scriptInstance && c.ai.creature.scriptInstance->locator == l;
    };
    Run("CreateCreatures", {"type=type1", "locator_set=Ring", "itemtype=NONE", "no_gun"});
    std::vector<CharacterInstance*> made = Created();
    ASSERT_EQ(made.size(), 1u);
    AIScriptInstance* s = made[0]->ai.creature.scriptInstance;
    EXPECT_EQ(s->locator, a) << "the one free entry";
    EXPECT_EQ(s->locatorSet, set);
    // Taking the locator writes the creature's own index into the entry. Together with the `holds`
    // hook this is what makes the entry count as taken in the next call.
    EXPECT_EQ(set->members[0].mark, made[0]->index);
    EXPECT_EQ(set->members[1].mark, 7);
    EXPECT_EQ(made[0]->behaviourFlags[0] & 0x200u, 0u);
    // The set is used up: nothing more comes from it.
    Run("CreateCreatures", {"type=type1", "locator_set=Ring"});
    EXPECT_EQ(Created().size(), 1u);
    // B is named directly, so its mark in the set does not stand in the way. The creature is still
    // placed by B, but with "dont_inherit_locator" its script is left without a current locator.
    Run("CreateCreatures", {"type=type1", "locator=B", "dont_inherit_locator", "scale=2"});
    made = Created();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->ai.creature.scriptInstance->locator, nullptr);
    EXPECT_FLOAT_EQ(made[1]->scale, 2.0f);
}

TEST_F(AIGameSpawning, SplineCreaturesShareOneTypeAndOneSpline)
{
    // The level's three paths named "road".
    static RyPoint3 points[3][2] = {{{0, 0, 0}, {0, 0, 10}}, {{5, 0, 0}, {5, 0, 10}}, {{9, 0, 0}, {9, 0, 10}}};
    // The paths, like the points, are static because the world keeps plain pointers to them. All
    // three have the same name, so "splines=road" offers a choice of three.
    static RySceneSpline roads[3];
    static PathRecord records[3];
    for (int32_t i = 0; i < 3; ++i) {
        roads[i].name = "road", roads[i].points.data = points[i], roads[i].points.count = 2, roads[i].pointCount = 2;
        records[i] = {&roads[i], nullptr, nullptr, 0, 0};
    }
    levelWorld_.paths = records;
    levelWorld_.pathCount = 3;
    // Clears the world's path fields when the test body ends, also when an `ASSERT_` returns
    // early, so that the fixture's `TearDown` finds no paths.
    struct Unhook {
        WorldInfo& world;
        ~Unhook() { world.paths = nullptr, world.pathCount = 0; }
    } unhook{levelWorld_};
    EXPECT_EQ(Run("CreateSplineCreatures", {"type=type1", "type=type2", "type=type3", "splines=road", "groupsize=4"}),
              1);
    std::vector<CharacterInstance*> made = Created();
    ASSERT_EQ(made.size(), 4u);
    // One of three types and one of three splines are chosen once for the whole call. Everything
    // is compared with the first creature, because which ones are chosen is not known in advance.
    for (CharacterInstance* c : made) {
        EXPECT_EQ(c->typeId, made[0]->typeId);
        EXPECT_EQ(c->path, made[0]->path);
        EXPECT_NE(c->path, nullptr);
    }
    // Without a spline, without a type, or with a count below one: nothing.
    gAIGameSelectedSpline = nullptr;
    // Each set of words leaves out or spoils one condition while the rest stay valid, so a single
    // creature too many points to the check that failed.
    for (std::vector<std::string> words : {std::vector<std::string>{"type=type1", "use_selected_spline"},
                                           std::vector<std::string>{"splines=road"},
                                           std::vector<std::string>{"type=type1", "splines=road", "groupsize=0"}}) {
        Run("CreateSplineCreatures", words);
        EXPECT_EQ(Created().size(), 4u) << words.back();
    }
    // The spline "SelectRandomSpline" chose before is taken over the named ones.
    static float chosenPoints[6] = {2, 0, 0, 2, 0, 10};
    static RySpline chosen = {"chosen", chosenPoints, 2};
    gAIGameSelectedSpline = &chosen;
    // Both sources are named in one call. Had the named spline won, the path would be one of the
    // three roads and not `chosen`.
    Run("CreateSplineCreatures", {"type=type1", "splines=road", "use_selected_spline"});
    ASSERT_EQ(Created().size(), 5u);
    EXPECT_EQ(Created().back()->path, &chosen);
}

TEST_F(AIGameSpawning, FormationRowsSwitchTheMoveBit)
{
    AIFormation* f = AIFormation_Create(2, 1.0f, 1.0f, 0);
    ASSERT_NE(f, nullptr);
    // These rows take no words; they act on the formation of the script that calls them, so it is
    // put on `caller_`.
    caller_.formation = f;
    Run("FormationMove", {});
    EXPECT_EQ(f->flags & 0x8u, 0x8u);
    Run("BreakFormation", {});
    EXPECT_EQ(f->flags & 0x8u, 0u);
    // Without a formation the row must still return 1 and do nothing. Clearing the pointer first
    // also means that `caller_` does not refer to the formation once it is freed below, which the
    // test does itself.
    caller_.formation = nullptr;
    EXPECT_EQ(Run("FormationMove", {}), 1);
    AIFormation_Free(f);
}

TEST_F(AIGameSpawning, ARiderTakesOverTheMountMadeForIt)
{
    AIConvexLocator* post = Locator("Stable", 6.0f, 1.0f, 8192);
    AIConvexLocator* after = Locator("Field", 0.0f, 9.0f);
    Run("CreateRider", {"locator=Stable", "setlocator_afterspawn=Field", "TakeOverType=type2",
                        "TakeOverScript=Horse", "type=type1", "script=Rider", "addtoset=4", "keepLastTakeOver"});
    std::vector<CharacterInstance*> made = Created();
    ASSERT_EQ(made.size(), 2u);
    // The two are told apart by type, so the test does not depend on whether mount or rider is
    // made first.
    CharacterInstance* mount = made[0]->typeId == 2 ? made[0] : made[1];
    CharacterInstance* rider = mount == made[0] ? made[1] : made[0];
    EXPECT_EQ(mount->position[0], 6.0f);
    EXPECT_EQ(mount->yaw, 8192);
    EXPECT_EQ(mount->playerIndex, -1) << "no player index for the mount";
    // "addtoset" applies to the rider alone; the mount stays in group 0.
    EXPECT_EQ(rider->ai.spawnGroup, 4);
    EXPECT_EQ(mount->ai.spawnGroup, 0);
    // Each was made with its own script; the take-over then hands control, and with it the script, across:
    // the mount now runs the rider's.
    EXPECT_EQ(ScriptOf(mount), "Rider");
    EXPECT_EQ(ScriptOf(rider), "Horse");
    // The creatures are placed by "Stable", but their scripts continue with "Field" as the current
    // locator. The take-over swaps the scripts, so both are checked.
    EXPECT_EQ(mount->ai.creature.scriptInstance->locator, after);
    EXPECT_EQ(rider->ai.creature.scriptInstance->locator, after);
    EXPECT_EQ(rider->behaviourFlags[7] & 0x10u, 0x10u);
    // The rider took the mount over at once: their take-over links point at each other.
    EXPECT_EQ(TakeOver_Partner(rider), mount);
    EXPECT_EQ(TakeOver_Partner(mount), rider);
    (void)post;
    // A mount type that names nothing makes nothing; without a mount or caller, no rider.
    Run("CreateRider", {"TakeOverType=nothing", "type=type1"});
    // `Run` passes no creature, so there is nothing that could serve as the mount when
    // "TakeOverType" is missing.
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
    // Type 2 is the main body by the words above, whichever slot it ended up in.
    CharacterInstance* body = made[0]->typeId == 2 ? made[0] : made[1];
    CharacterInstance* trailer = body == made[0] ? made[1] : made[0];
    EXPECT_EQ(trailer->typeId, 1);
    EXPECT_EQ(body->position[0], 6.0f) << "at the locator";
    EXPECT_EQ(ScriptOf(body), "Engine");
    EXPECT_EQ(ScriptOf(trailer), "Wagon");
    EXPECT_EQ(trailer->ai.spawnGroup, 5) << "the set is the trailer's";
    EXPECT_EQ(body->ai.spawnGroup, 0);
    // The coupling is recorded on the main body, with the trailer as its object; the flags from
    // the words are stored on the trailer instead.
    EXPECT_EQ(body->coupledObject, trailer);
    EXPECT_EQ(body->coupleLocator, 3);
    EXPECT_EQ(body->couplePoint, 2);
    // Compared as a whole and not bit by bit, so an extra coupling flag would fail the test too.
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
    // Only the last case names a place. The others show that this row, unlike "CreateCreatures",
    // also makes bodies when no locator is given.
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
        // The case with an unknown main body makes nothing, so `body` is null there and the
        // coupling is not looked at.
        if (body) {
            EXPECT_EQ(body->coupledObject != nullptr, c.coupled) << c.words.back();
        }
        // Overwritten in each round, so after the loop it holds the body from the locator set
        // case. That case therefore has to stay last in the table.
        lastBody = body;
        for (CharacterInstance* k : made) {
            // A 0 in the table skips the comparison, because the scale a body has by default is
            // not stated here.
            if (c.scale != 0.0f) {
                EXPECT_FLOAT_EQ(k->scale, c.scale) << c.words.back();
            }
        }
    }
    // The set: the caller's and the main body's current set, and its first locator the place.
    CharacterInstance* body = lastBody;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->position[0], 3.0f);
    // The command also changes the script that called it: the set it spawned from becomes that
    // script's current set.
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
    // Gives the order to one creature, through its own script and creature data. `Run` won't do
    // here, since it passes `caller_` and no creature, and the row judges the creature it is
    // called for.
    auto order = [&](CharacterInstance* c) {
        AIScriptInstance* s = c->ai.creature.scriptInstance;
        for (const AIScriptCommand* r = AIGame_ActionTable; r->name; ++r)
            if (std::strcmp(r->name, "SetFormationCommander") == 0)
                r->handler(&system_, s, &c->ai.creature, nullptr, 0, 1);
        return (c->ai.creature.aiFlags & kCommander) != 0;
    };
    // Ranks 0 and 1 share the first row and are refused. Rank 2 is both the last and alone in its
    // row, so only it gets the flag.
    EXPECT_FALSE(order(made[0]));
    EXPECT_FALSE(order(made[1]));
    EXPECT_TRUE(order(made[2]));
    // Four across two: the last one shares its row.
    Locator("B", 8.0f, 0.0f);
    Run("CreateCreatures", {"type=type2", "groupsize=4", "locator=B"});
    made = Created();
    ASSERT_EQ(made.size(), 7u);
    // With four members the second row holds ranks 2 and 3. The last one has a neighbour, so being
    // last is not enough.
    EXPECT_FALSE(order(made.back()));
}

} // namespace

namespace {

// The position of a row is the type number used below: 0 is the test gizmo, 1 the obstacle and 2
// the ledge. Changing the order means changing `Open` and the `Make` calls as well; the null row
// ends the table.
constexpr GizmoTypeTableRow kSpawnGizmoTypes[] = {{gizmo_test::RegisterTestA, nullptr},
                                                  {GizObstacle_Register, nullptr},
                                                  {Ledge_Register, nullptr},
                                                  {nullptr, nullptr}};

// A level gizmo system beside the spawning fixture's characters: an obstacle
// type (1) and the ledge pieces (2).
struct SpawnGizmos : gizmo_test::GizmoFixture {
    const GizmoTypeTableRow* Types() const override { return kSpawnGizmoTypes; }
    // Only there so that the fixture can be created as an ordinary object inside another test. The
    // framework does not run it as a test, so `Open` and `Close` have to call `SetUp` and
    // `TearDown`.
    void TestBody() override {}
    void Open()
    {
        // The type ids are globals, so their old values are saved before anything is registered
        // and put back in `Close`.
        keptObstacle = GizmoObstacle_TypeId;
        keptLedge = GizmoLedge_TypeId;
        SetUp();
        GizmoObstacle_TypeId = 1;
        GizmoLedge_TypeId = 2;
    }
    void Close()
    {
        TearDown();
        GizmoObstacle_TypeId = keptObstacle;
        GizmoLedge_TypeId = keptLedge;
    }
    template <typename T> T* Make(int32_t type, const char* name, const float* at)
    {
        // The cast gives null when the type number does not lead to a `T`, or when no gizmo was
        // created. The callers check for null before using the result.
        auto* g = dynamic_cast<T*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, type), &world, at, 0, 0));
        if (g)
            std::strncpy(g->name, name, sizeof g->name - 1);
        return g;
    }
    WorldInfo* World() { return &world; }
    int32_t keptObstacle = -1, keptLedge = -1;
};

constexpr GizmoTypeTableRow kSpawnItemTypes[] = {{gizmo_test::RegisterTestA, nullptr},
                                                 {GizItem_Register, "GizItems"},
                                                 {nullptr, nullptr}};

// The level's item gizmos (type 1) made from the item types "Sword" (index 0)
// and "Key", their scene objects the level's specials "sword_obj" and
// "key_obj"; the level's scripts stay the spawning fixture's.
struct SpawnItems : gizmo_test::GizmoFixture {
    const GizmoTypeTableRow* Types() const override { return kSpawnItemTypes; }
    void TestBody() override {}
    void Open(AILevelData* scripts)
    {
        // Saved before `SetUp`, in whose course the item type is registered, so that `Close` can
        // put back the earlier value.
        keptType = gGizItemType;
        SetUp();
        // Done after `SetUp`, so that this gizmo world refers to the same scripts as the spawning
        // fixture.
        world.aiData = scripts;
        // The scene objects must be in the level before the templates are created at the end,
        // because each item type names its object by these names.
        specials.emplace(world);
        specials->Add("sword_obj");
        specials->Add("key_obj");
        ItemTypes_RemoveAll();
        static const char kText[] = "item_type Sword\n obj sword_obj\n}\nitem_type Key\n obj key_obj\n}\n";
        uint8_t* c = region;
        uint8_t* e = region + sizeof region;
        // The size leaves out the text's closing zero byte. The two pointers mark the free part of
        // `region` and are passed by address so that the loader can move them; the buffer has to
        // last as long as the types are in use.
        types = ItemTypes_LoadMem("t", reinterpret_cast<const uint8_t*>(kText), sizeof kText - 1, &c, &e);
        ItemTypes_AddContainer(nullptr, types);
        GizItemManager_CreateTypeTemplates(&world, types);
    }
    void Close()
    {
        TearDown();
        specials.reset(); // after the items have let go of their instances
        ItemTypes_RemoveAll();
        gGizItemType = keptType;
    }
    // The names of the item types the character carries.
    static std::vector<std::string> Carried(CharacterInstance* c)
    {
        std::vector<std::string> out;
        // A slot without an item or type shows up as "?" instead of being passed over, so a
        // half-filled slot makes the comparison fail.
        for (const ItemSlot* s = c->typeBlock.items.itemList.first; s; s = s->next)
            out.push_back(s->item && s->item->type ? s->item->type->name : "?");
        return out;
    }
    alignas(16) uint8_t region[16384] = {};
    ItemTypeTable* types = nullptr;
    int32_t keptType = -1;
    // Optional because it can only be built once the world has been set up, and has to be gone at
    // a fixed moment in `Close`, earlier than a normal member would be.
    std::optional<gizmo_test::LevelSpecials> specials;
};

// NONE gives no items at all; no item word gives the type's default items;
// a named item type gives that item.
TEST_F(AIGameSpawning, NoneGivesNoItemsAndNoItemWordTheTypesDefaultItems)
{
    SpawnItems items;
    items.Open(&scripts_.data);
    ASSERT_NE(items.types, nullptr);
    // This `world` is the spawning fixture's, where the character types live, not the one inside
    // `items`. The 0 is the index of "Sword" in the item text.
    world.params[1].defaultItems[0] = 0; // Sword
    Locator("A", 1.0f, 0.0f);
    // The two tables are read in step: the words at index i must lead to the items at index i. The
    // empty middle entry is the case with no item word at all.
    const std::vector<std::vector<std::string>> cases = {{"itemtype=NONE"}, {}, {"itemtype=Key"}};
    const std::vector<std::vector<std::string>> carried = {{}, {"Sword"}, {"Key"}};
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::string> words = {"type=type1", "locator=A", "dont_inherit_locator"};
        words.insert(words.end(), cases[i].begin(), cases[i].end());
        const std::vector<CharacterInstance*> before = Created();
        Run("CreateCreatures", words);
        std::vector<CharacterInstance*> made = Created();
        ASSERT_EQ(made.size(), before.size() + 1) << i;
        // Dereferencing the result directly is allowed because the assertion above has made
        // certain that there is exactly one new creature to find.
        CharacterInstance* c = *std::find_if(made.begin(), made.end(), [&](CharacterInstance* m) {
            return std::find(before.begin(), before.end(), m) == before.end();
        });
        EXPECT_EQ(SpawnItems::Carried(c), carried[i]) << i;
    }
    items.Close();
}

TEST_F(AIGameSpawning, CreaturesHangOnALedgeOrRideAnObjectOfTheLevel)
{
    SpawnGizmos gizmos;
    gizmos.Open();
    const float origin[3] = {};
    GizmoLedge* sill = gizmos.Make<GizmoLedge>(2, "sill", origin);
    ASSERT_NE(sill, nullptr);
    sill->key = '4';
    sill->Reset(gizmos.World());
    // Made without a position, so the rider's place is expected to come from the seat's offset
    // alone.
    auto* crank = gizmos.Make<GizmoObstacle>(1, "crank", nullptr);
    ASSERT_NE(crank, nullptr);
    Seats_Clear();
    // Fills one seat by hand, with the crank as its object and no occupant yet. The offset of 5
    // along x is where the rider has to appear.
    gRideSeats[0].object = crank;
    gRideSeats[0].state = 1;
    const float seat[3] = {5.0f, 0.0f, 0.0f};
    std::memcpy(gRideSeats[0].offset, seat, sizeof seat);
    Keep(gSpecialMoveActions);
    // The id is set here so that the test has a fixed number to expect for the rider's action.
    gSpecialMoveActions.rideObject = 103;
    static const char* const kAnims[] = {"idle", "ledge_grab", "ledge_idle"};
    CharAnim_SetActionNameTables(kAnims, 3, nullptr);
    for (int32_t t : {1, 2}) { // the models have "ledge_grab" alone
        // With only index 1 in the model, "ledge_grab" is the one ledge animation that can become
        // current; "ledge_idle" is in the name table but not in the model.
        world.types[size_t(t)].anims = {{1, CharAnimInfo{}}};
        chartest::MakeEntries(world.definitions[size_t(t)].get());
    }

    // On the ledge: the grab search from where it is made, then the hang facing the ledge.
    Run("CreateCreatures", {"type=type1", "ledge=sill", "xoffset=0.05", "zoffset=0.3", "LedgeGrabFltMax"});
    std::vector<CharacterInstance*> made = Created();
    ASSERT_EQ(made.size(), 1u);
    CharacterInstance* hanging = made[0];
    EXPECT_EQ(hanging->controlMode, 6) << "the ledge request";
    EXPECT_EQ(hanging->controlValue, 1.0e9f) << "an unlimited grab range";
    EXPECT_EQ(hanging->typeBlock.action.id, 87);
    EXPECT_EQ(hanging->actionGizmo, Gizmo_Handle(sill));
    EXPECT_EQ(hanging->typeBlock.action.animation, 1) << "ledge_grab, made current at once";
    // The creature must already face the ledge on its first frame, so the actual yaw is equal to
    // the target and does not turn towards it.
    EXPECT_EQ(hanging->yaw, hanging->targetYaw);

    // Riding: the object's free seat, at its seat point.
    Run("CreateCreatures", {"type=type2", "rideobject=crank"});
    made = Created();
    ASSERT_EQ(made.size(), 2u);
    // The hanging creature is known from before, so the rider is simply the other one, whichever
    // slot it got.
    CharacterInstance* rider = made[0] == hanging ? made[1] : made[0];
    EXPECT_EQ(gRideSeats[0].occupant, rider);
    EXPECT_EQ(rider->typeBlock.action.id, 103);
    EXPECT_EQ(rider->position[0], 5.0f);
    // No such object and no other source: nothing.
    Run("CreateCreatures", {"type=type2", "rideobject=pump"});
    EXPECT_EQ(Created().size(), 2u);

    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
    // The seat still points at the crank, so the seats are cleared before `Close` takes the gizmos
    // down.
    Seats_Clear();
    gizmos.Close();
}

} // namespace
