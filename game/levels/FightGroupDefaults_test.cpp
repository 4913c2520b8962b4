// The fight groups on the running game's own services: groups made by the
// script's words spawn real characters of the pool at the AI locators of the
// level's locator set, count them through the character code's live-member
// counts, kill them, and wait for a player inside their AI area.

#include "game/characters/ControlSwap.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"
#include "game/levels/FightGroups.h"
#include "game/levels/FightGroupLevelTestSupport_test.h"
#include "game/levels/FightGroupsTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/chartypes/CharCollection.h"
#include "game/progress/SaveData.h"
#include "ry2api/rycore/ryparse.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/framework/ShortString.h"

#include "game/characters/Riders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The fight groups' own level, as the other fight-group tests use it.
class FightGroupDefaults : public FightGroupLevel {};

// Follows one group through its whole life: two members stand at once, a third replaces the first
// one killed, and the kill target of 3 completes it.
TEST_F(FightGroupDefaults, SpawnsAtTheSetsLocatorsAndCountsKills)
{
    // MaxActive=2 limits how many stand at the same time, MaxSpawn=3 how many are made in total.
    // Both times are 0 so that the few frames run here are enough.
    FightGroup* g = Create({"GroupName=Imps", "CreatureName=type1", "EnterLocSet=Gate", "MaxActive=2", "MaxSpawn=3",
                            "KillTarget=3", "InstantSpawn", "Activate", "MinTime=0", "MaxTime=0"});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->creature, 1);
    EXPECT_EQ(g->enterSet, set_);
    EXPECT_EQ(g->area, 2);
    Frames(3);
    std::vector<CharacterInstance*> made = Members(g);
    ASSERT_EQ(made.size(), 2u);
    // The members take the set's locators in order, at x 0 and x 10.
    EXPECT_EQ(made[0]->position[0], 0.0f);
    EXPECT_EQ(made[1]->position[0], 10.0f);
    EXPECT_EQ(made[0]->typeId, 1);
    // The live count is asked by group byte, hence the number plus one.
    EXPECT_EQ(FightGroup_LiveMembers(uint8_t(g->number + 1)), 2);

    // A kill leaves one alive; the next creature takes the free locator.
    Character_Killed(made[0], 5, nullptr, 0, 0, 0.0f, 0);
    // Character_Killed only starts the death. The test clears the active bit itself to end it,
    // which also frees the locator, since LocatorIsFree skips inactive characters.
    made[0]->stateFlags &= ~kCharActive;
    Frames(4);
    EXPECT_EQ(g->killed, 1);
    // The two first members and the replacement make 3, the limit set by MaxSpawn.
    EXPECT_EQ(g->spawned, 3);
    EXPECT_EQ(Members(g).size(), 2u);

    // "KillAll" kills through the character code; the group is then complete.
    FightGroup_Command(&m_, g, "KillAll", 0);
    for (CharacterInstance* c : Members(g))
        EXPECT_NE(c->stateFlags >> 24, 0u) << "killed members are dying";
    // Ending both deaths by hand brings the kills from 1 to 3 in the frames that follow.
    for (CharacterInstance* c : Members(g))
        c->stateFlags &= ~kCharActive;
    Frames(2);
    EXPECT_EQ(g->killed, 3);
    EXPECT_TRUE(g->flags2 & kFightGroup2Complete);
}

TEST_F(FightGroupDefaults, ALocatorTakenByACharacterIsSkipped)
{
    Make(0, 0.0f, 0.0f); // stands on the first locator
    // The bystander belongs to no group but is active at distance 0 from the first locator, so
    // LocatorIsFree refuses it and the member appears at x 10.
    FightGroup* g = Create({"GroupName=Imps", "CreatureName=type1", "EnterLocSet=Gate", "MaxActive=1", "Activate"});
    Frames(3);
    std::vector<CharacterInstance*> made = Members(g);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->position[0], 10.0f);
}

TEST_F(FightGroupDefaults, WaitsForALivePlayerInsideItsArea)
{
    auto* area = new AIConvexArea;
    area->name = ShortString_Create("aYard"); // matched after its first character
    data_.areas.Append(area);
    FightGroup* g = Create({"GroupName=Imps", "CreatureName=type1", "EnterLocSet=Gate", "MaxActive=1", "Activate",
                            "AreaName=Yard"});
    // The area is the first in the list, so its number is 0 and bit 0 of a player's areaMask
    // stands for it.
    ASSERT_EQ(g->aiArea, 0);
    CharacterInstance* hero = Make(2, 50.0f, 50.0f);
    // PlayerInArea needs this bit as well as the active one, and it looks only at characters in
    // PlayerSlots.
    hero->stateFlags |= kCharPlayerControlled;
    PlayerSlots[0] = hero;
    Frames(3);
    // The player is alive and controlled, but areaMask has no bit for the area yet, so the group
    // holds back.
    EXPECT_TRUE(Members(g).empty());
    // Setting bit 0 puts the player inside area 0; the position stays the same, as only the mask
    // is read.
    hero->areaMask = 1;
    Frames(3);
    EXPECT_EQ(Members(g).size(), 1u);
}

TEST_F(FightGroupDefaults, ACloseToPlayerGroupTakesTheFreeLocatorNearestThePlayersInTurn)
{
    // Each player is 1 away in x from a locator, at 20 and at 10, and 3 away in z. That makes a
    // squared distance of 1 + 9 = 10, far enough that the players do not block the locators they
    // are nearest to.
    CharacterInstance* a = Make(2, 21.0f, 3.0f);
    CharacterInstance* b = Make(2, 9.0f, -3.0f);
    a->stateFlags |= kCharPlayerControlled;
    b->stateFlags |= kCharPlayerControlled;
    PlayerSlots[0] = a;
    PlayerSlots[1] = b;
    FightGroup* g = Create({"GroupName=Imps", "CreatureName=type1", "EnterLocSet=Gate", "MaxActive=2", "InstantSpawn",
                            "SpawnCloseToPlayer", "Activate"});
    Frames(3);
    std::vector<CharacterInstance*> made = Members(g);
    ASSERT_EQ(made.size(), 2u);
    // Taking the locators in list order would have put this member at x 0, as in the first test.
    EXPECT_EQ(made[0]->position[0], 20.0f) << "nearest the first player";
    EXPECT_EQ(made[1]->position[0], 10.0f) << "then nearest the second";
}

TEST_F(FightGroupDefaults, NamesResolveToNothingAndSuchAGroupNeverSpawns)
{
    // Unknown names do not stop the group from being made; each one leaves its field at the none
    // value or null.
    FightGroup* g = Create({"GroupName=Ghosts", "CreatureName=nobody", "EnterLocSet=Nowhere", "MaxActive=2", "Activate",
                            "AreaName=Nowhere"});
    EXPECT_EQ(g->creature, kFightGroupNone);
    EXPECT_EQ(g->enterSet, nullptr);
    EXPECT_EQ(g->aiArea, kFightGroupNone);
    g->aiArea = kFightGroupNone;
    Frames(5);
    // The group is active, yet not a single character has been made, not even one that was removed
    // again.
    EXPECT_EQ(gCharacterCount, 0);
}

// The level's AI script makes the group through its "CreateFightGroup" row; the
// group's kill event switches on the next wave's group.
TEST_F(FightGroupDefaults, AScriptsGroupSpawnsCountsItsKillsAndRunsItsKillEvent)
{
    // The script command is given no manager, so the global one has to point to the fixture's
    // before the handler runs.
    gFightGroupManager = &m_;
    std::vector<std::string> args = {"GroupName=Second", "CreatureName=type2", "EnterLocSet=Gate", "MaxActive=1"};
    // Looks the command up by name in the action table, which ends at a row with a null name, and
    // passes the words as writable pointers into the caller's strings. A missing row gives -1,
    // which the tests for 1 would catch.
    auto run = [](std::vector<std::string>& words) {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        for (const AIScriptCommand* r = AIGame_ActionTable; r->name; ++r)
            if (std::strcmp(r->name, "CreateFightGroup") == 0)
                return r->handler(nullptr, nullptr, nullptr, argv.data(), int32_t(argv.size()), 1);
        return -1;
    };
    ASSERT_EQ(run(args), 1);
    FightGroup* second = FightGroup_FindByName(&m_, "Second");
    ASSERT_NE(second, nullptr);
    // The group was defined without "Activate", so it waits until something switches it on.
    EXPECT_FALSE(second->flags & kFightGroupActive);
    // The event's value contains an equals sign and a space of its own: everything after
    // "OnKillEvent=" is kept as the command, which names the other group and activates it.
    args = {"GroupName=First", "CreatureName=type1", "EnterLocSet=Gate", "MaxActive=2", "MaxSpawn=2",
            "InstantSpawn", "Activate", "KillEventCount=2", "OnKillEvent=GroupName=Second Activate"};
    ASSERT_EQ(run(args), 1);
    FightGroup* first = FightGroup_FindByName(&m_, "First");
    ASSERT_NE(first, nullptr);
    Frames(3);
    std::vector<CharacterInstance*> wave = Members(first);
    ASSERT_EQ(wave.size(), 2u) << "the wave stands at the set's locators";
    // Clearing the active bit is enough for the group to count a kill; Character_Killed is not
    // called here.
    for (CharacterInstance* c : wave)
        c->stateFlags &= ~kCharActive;
    // One frame counts both kills, reaches the KillEventCount of 2 and runs the event.
    Frames(1);
    EXPECT_EQ(first->killed, 2);
    EXPECT_TRUE(second->flags & kFightGroupActive) << "the kill event ran";
    Frames(3);
    EXPECT_EQ(Members(second).size(), 1u);
}

} // namespace

namespace {

// "CompleteIfPurchased" over the real character collection: a group whose
// creature is a player character of a collected type (no save data: every
// collected type is available) is complete as soon as it is switched on and
// runs its kill event; one of a type outside the collection waits to spawn.
TEST_F(FightGroupDefaults, AGroupOfABoughtPlayerCharacterCompletesWhenSwitchedOn)
{
    Keep(gSaveData);
    gSaveData = SaveData{};
    Collection_Clear();
    // Only type2 is in the collection, which is what separates the two groups below.
    std::string text = "collect type2\n";
    std::vector<uint8_t> arena(16 * sizeof(CollectionRecord) + 8);
    uint8_t* cursor = arena.data();
    RyParser* p = RyParOpenMem("collection.txt", text.data(), uint32_t(text.size()));
    Collection_Read(p, &cursor, arena.data() + arena.size());
    RyParCloseFile(p);
    ASSERT_TRUE(Collection_IsLoaded());
    CharacterInstance* hero = Make(2, 50.0f, 50.0f);
    CharacterInstance* other = Make(1, 60.0f, 50.0f);
    for (CharacterInstance* c : {hero, other})
        c->stateFlags |= kCharPlayerControlled;
    // The characters are put in the player slots because the groups' creatures are meant to be
    // player characters.
    PlayerSlots[0] = hero;
    PlayerSlots[1] = other;

    // This group has no "Activate", so finding it active later shows that the event of the bought
    // group ran.
    FightGroup* next = Create({"GroupName=Next"});
    FightGroup* bought = Create({"GroupName=Bought", "CreatureName=type2", "EnterLocSet=Gate", "MaxActive=1",
                                 "MaxSpawn=3", "KillEventCount=3", "CompleteIfPurchased",
                                 "OnKillEvent=GroupName=Next Activate", "Activate"});
    FightGroup* unbought = Create({"GroupName=Unbought", "CreatureName=type1", "EnterLocSet=Gate", "MaxActive=1",
                                   "MaxSpawn=3", "CompleteIfPurchased", "Activate"});
    ASSERT_TRUE(next && bought && unbought);
    Frames(1);
    // Completion by purchase sets killed and spawned to MaxSpawn, 3 each, after a single frame.
    // That also reaches the KillEventCount of 3.
    EXPECT_EQ(bought->killed, 3);
    EXPECT_EQ(bought->spawned, 3);
    EXPECT_TRUE(bought->flags2 & kFightGroup2Complete);
    EXPECT_TRUE(next->flags & kFightGroupActive) << "its kill event ran";
    EXPECT_FALSE(unbought->flags2 & kFightGroup2Complete);
    EXPECT_EQ(unbought->killed, 0);
    // The collection's records lie in the local arena, so it is cleared before that memory goes
    // away.
    Collection_Clear();
}

} // namespace

namespace {

// A group with a take-over character makes it at the member's locator and
// links the two: the member takes it over, or, with "CoupleToCreature", it
// takes the member over; out of a plain group it loses the group bit 27.
TEST_F(FightGroupDefaults, ATakeOverCharacterIsMadeBesideEachMemberAndLinkedToIt)
{
    for (bool couple : {false, true}) {
        const std::string name = couple ? "GroupName=Coupled" : "GroupName=Riders";
        // The vector holds plain pointers, so the name string has to outlive it; both last for one
        // pass of the loop.
        std::vector<const char*> words = {name.c_str(), "CreatureName=type1", "TakeOverObj=type2",
                                          "EnterLocSet=Gate", "MaxActive=1", "InstantSpawn", "Activate", "MinTime=0", "MaxTime=0"};
        if (couple)
            words.push_back("CoupleToCreature");
        // The first word, "GroupName=...", is given no group and returns the one it makes. Each
        // later word is applied to the group returned before it, and the definition is finished
        // only after the last word.
        FightGroup* g = nullptr;
        for (const char* w : words)
            g = FightGroup_Command(&m_, g, w, 3);
        FightGroup_FinishDefinition(g);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->takeOverObject, 2);
        Frames(3);
        std::vector<CharacterInstance*> members = Members(g);
        ASSERT_EQ(members.size(), 1u) << couple;
        CharacterInstance* member = members[0];
        CharacterInstance* made = nullptr;
        // The take-over character is recognised by its type, as no other active character in this
        // test has type 2.
        for (int32_t i = 0; i < gCharacterCount; ++i)
            if (gCharacterInstances[i].typeId == 2 && (gCharacterInstances[i].stateFlags & kCharActive))
                made = &gCharacterInstances[i];
        ASSERT_NE(made, nullptr) << couple;
        EXPECT_EQ(made->position[0], member->position[0]) << "at the member's locator";
        EXPECT_FALSE(made->stateFlags & (1u << 27));
        // The rider is the one that takes the other over, so the roles swap with
        // "CoupleToCreature".
        CharacterInstance* rider = couple ? made : member;
        CharacterInstance* mount = couple ? member : made;
        EXPECT_EQ(TakeOver_Partner(rider), mount) << couple;
        // The offset of 10 skips "GroupName=" and leaves the bare name, for example "Riders".
        FightGroupManager_Destroy(&m_, name.c_str() + 10, 1);
        // Characters and partner links outlive the group, so both are reset here; otherwise the
        // second pass could find those of the first.
        for (int32_t i = 0; i < gCharacterCount; ++i)
            gCharacterInstances[i].stateFlags &= ~kCharActive;
        TakeOver_Partner(rider) = nullptr;
        TakeOver_Partner(mount) = nullptr;
    }
}

TEST_F(FightGroupDefaults, ACoupledObjectRidesTheMemberOrItsTakeOverCharacterAndItsOwnTakeOverTakesItOver)
{
    // The member's and the mount's models carry the coupling locator 5.
    game::test::LocatorModel memberModel(6), mountModel(6);
    // Types 1 and 2 are the two possible carriers, so each gets a model with the locator that
    // "CoupledLocIndex=5" names.
    memberModel.Lend(*world.definitions[1]);
    mountModel.Lend(*world.definitions[2]);
    // Each case adds its own words to a common definition and states who should carry the coupled
    // object. In the last one there is neither "CoupleToCreature" nor a take-over character, so
    // SpawnCoupled finds no carrier and makes nothing.
    struct Case {
        const char* name;
        std::vector<const char*> extra;
        bool coupled;     // a coupled object is made
        bool onMember;    // carried by the member, else by the take-over character
        bool ownTakeOver; // a type-0 character takes the coupled object over
    } cases[] = {
        {"GroupName=OnMember", {"CoupleToCreature"}, true, true, false},
        {"GroupName=OnMount", {"TakeOverObj=type2", "CoupledTakeOverObj=type0"}, true, false, true},
        {"GroupName=Nothing", {}, false, false, false},
    };
    for (const Case& c : cases) {
        // Every role has its own type: 1 the member, 2 the mount, 3 the coupled object and 0 the
        // character that takes the object over.
        std::vector<const char*> words = {c.name, "CreatureName=type1", "CoupledObj=type3", "CoupledLocIndex=5",
                                          "EnterLocSet=Gate", "MaxActive=1", "InstantSpawn", "Activate",
                                          "MinTime=0", "MaxTime=0"};
        words.insert(words.end(), c.extra.begin(), c.extra.end());
        FightGroup* g = nullptr;
        for (const char* w : words)
            g = FightGroup_Command(&m_, g, w, 3);
        FightGroup_FinishDefinition(g);
        ASSERT_NE(g, nullptr) << c.name;
        Frames(3);
        std::vector<CharacterInstance*> members = Members(g);
        ASSERT_EQ(members.size(), 1u) << c.name;
        // Sorting the active characters by type gives each role its slot. The member is left out,
        // so slot 1 stays empty unless another type 1 was made.
        CharacterInstance* of[4] = {};
        for (int32_t i = 0; i < gCharacterCount; ++i) {
            CharacterInstance& ch = gCharacterInstances[i];
            if ((ch.stateFlags & kCharActive) && ch.typeId >= 0 && ch.typeId < 4 && &ch != members[0])
                of[ch.typeId] = &ch;
        }
        CharacterInstance* coupled = of[3];
        EXPECT_EQ(coupled != nullptr, c.coupled) << c.name;
        if (coupled) {
            CharacterInstance* host = c.onMember ? members[0] : of[2];
            ASSERT_NE(host, nullptr) << c.name;
            EXPECT_EQ(coupled->attachment.mode, kAttachRider) << c.name;
            EXPECT_EQ(coupled->attachment.partner, host) << c.name;
            EXPECT_EQ(coupled->attachment.hostLocator, 5) << c.name;
            EXPECT_TRUE(coupled->attachment.flags & kAttachBySpawnGroup) << c.name;
            EXPECT_EQ(coupled->position[0], 0.0f) << "made at the origin";
            // The type-0 character exists only where "CoupledTakeOverObj" was given, and its
            // partner is the coupled object, not the carrier.
            EXPECT_EQ(of[0] != nullptr, c.ownTakeOver) << c.name;
            if (of[0]) {
                EXPECT_EQ(TakeOver_Partner(of[0]), coupled) << c.name;
            }
        }
        FightGroupManager_Destroy(&m_, c.name + 10, 1);
        // The next case reuses the same pool, so active bits, take-over links and attachments are
        // all cleared; an old type-3 character would otherwise pass for a coupled object in the
        // last case.
        for (int32_t i = 0; i < gCharacterCount; ++i) {
            gCharacterInstances[i].stateFlags &= ~kCharActive;
            TakeOver_Partner(&gCharacterInstances[i]) = nullptr;
            Character_ClearAttachment(&gCharacterInstances[i]);
        }
    }
}

} // namespace
